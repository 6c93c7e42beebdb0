/*
 * Connects the hot key manager to the open document, the Format Palette, the toolbars and the main
 * window. One object answers the manager's questions, such as whether a style has this key, and
 * carries out what it then decides. It keeps no document of its own: each call that needs one asks
 * for the active window again. Registering installs the object as the manager's targets, and
 * unregistering detaches it before it is destroyed.
 */
#include "ui/commands/hotkeys/HotKeyTargetParts.h"

#include <memory>
#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/UserActivity.h"
#include "platform/base/SysUtils.h"
#include "platform/input/Keys.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/FormatPalettePane.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// The finders return -1 for "no match", which lets the manager go on to the next kind of key. The
// actions return nothing, and they test again what they depend on, such as a document being there.
class TProgramHotKeyTargets : public THotKeyTargets {
 public:
  bool HasActiveDocument() override { return GetActiveDocForm() != nullptr; }
  bool ActiveDocumentCanEdit() override {
    TDocForm* form = GetActiveDocForm();
    return form && form->CanEdit();
  }
  bool ActiveDocumentHasSelection() override {
    TDoc* doc = Doc();
    return doc && DocSelection(*doc).HasSelection();
  }
  void InsertCharByCode(const std::string& code) override {
    if (TDocForm* form = GetActiveDocForm(); form && form->CanEdit()) form->InsertCharByCode(code);
  }
  // Ctrl+digit goes to the mark of the digit; without one, the key runs
  // its command.
  bool GoToFastNavMark(int digit) override {
    if (!GetDocDispatcher().GoToFastNavMark(digit)) return false;
    // The window's caret moves to the mark (the jump moved only the
    // document's) and shows there.
    if (TDocForm* form = GetActiveDocForm()) form->RecreateCaret();
    return true;
  }
  int32_t FindStyleByShortcut(uint32_t key) override {
    TDoc* doc = Doc();
    // A zero key means no key at all, so it is answered before the style table is searched.
    if (!doc || !DocFormats(*doc).Styles || key == 0) return -1;
    return DocFormats(*doc).Styles->FindByShortcut(static_cast<int32_t>(key));
  }
  void ApplyStyle(int32_t style) override {
    TDoc* doc = Doc();
    // The index is tested against the styles of the document active now, because it arrives as a
    // bare number.
    if (!doc || !DocFormats(*doc).Styles || !DocFormats(*doc).Styles->IsValidIndex(style)) return;
    // A style's shortcut applies the whole style, its character format too.
    int32_t index = style;
    // The operation takes both values by address, so they are locals that live until it returns.
    const uint8_t withCharFormat = 1;
    DocState(*doc).DoRangeOperation(ocApplyStyle, &index, &withCharFormat);
  }
  int32_t FindFormatPaletteItem(uint32_t key) override {
    // The palette is asked for only when it exists, so that looking up a key does not depend on it
    // having been opened.
    if (key == 0 || !FormatPaletteExists()) return -1;
    return GetFormatPalette().FindByShortcut(static_cast<int32_t>(key));
  }
  void ApplyFormatPaletteItem(int32_t item) override {
    // The result is dropped because the manager treats the key as used whether or not the format
    // could be applied.
    if (TDoc* doc = Doc(); doc && !DocState(*doc).CheckReadOnly()) (void)ApplyPaletteFormat(*doc, item);
  }
  void StartFormatBrushWith(int32_t item) override { LoadPaletteFormatIntoBrush(item); }
  void InsertSymbol(uint32_t code, const std::string& font) override {
    TDoc* doc = Doc();
    if (!doc) return;
    uint32_t c = code;
    // The font name arrives as UTF-8 and is passed on as UTF-16. Both it and the code are handed
    // over by address, as in ApplyStyle.
    std::u16string face = Utf8ToUtf16(font);
    DocState(*doc).DoRangeOperation(ocInsertSymbol, &c, &face);
  }
  // The colour the Font Color and Highlight tools apply next, kept in the
  // settings too.
  void SetCurrentFontColor(uint32_t color) override {
    // The toolbar state and the stored option must change together, or the colour shown now and
    // the one saved would differ. The refresh comes last, when both hold the new value.
    ToolbarState().FontColor = static_cast<TColor>(color);
    GeneralOptions.FontCol = color;
    GetCommandHost().MarkUiDirty();
  }
  void SetCurrentHighlightColor(uint32_t color) override {
    ToolbarState().HighlightColor = static_cast<TColor>(color);
    GeneralOptions.HiliteCol = color;
    GetCommandHost().MarkUiDirty();
  }
  uint8_t MouseToolMode() override { return GetMouseFormatTool(); }
  bool FullScreen() override { return GetCommandHost().IsFullScreen(); }
  void EndCommandBarHover() override {
    TCommandBarBand* band = CommandBarBand();
    if (!band) return;
    // Slots without a bar give null and are passed over.
    for (int i = 0; i < 32; ++i)
      if (TCommandBar* bar = band->Bar(i)) bar->CancelHover();
  }
  void NoteUserActivity() override { ::NoteUserActivity(); }
  // For a control that is not a document window the answer is 0, which lets the key go on to the
  // hot keys. The key hook takes 1 as "used" and other non-zero answers as "leave it to others".
  int KeyBeforeHotKeys(TControl* control, const TKeyStroke& stroke) override {
    auto* form = dynamic_cast<TDocForm*>(control);
    return form ? form->KeyBeforeHotKeys(stroke.Key, stroke.Shift) : 0;
  }

 private:
  // The active window can change between two keys, so the document is looked up on each call and
  // not stored.
  static TDoc* Doc() {
    TDocForm* form = GetActiveDocForm();
    return form ? form->Doc() : nullptr;
  }
};

std::unique_ptr<TProgramHotKeyTargets> g_targets;

}  // namespace

void RegisterHotKeyTargetParts() {
  // A second call keeps the existing object but installs it again, which also puts it back after
  // other targets were set.
  if (!g_targets) g_targets = std::make_unique<TProgramHotKeyTargets>();
  SetHotKeyTargets(g_targets.get());
}

void UnregisterHotKeyTargetParts() {
  // Targets that someone else installed meanwhile stay in place. The detaching has to come before
  // the reset, or the manager would keep a pointer to a destroyed object.
  if (g_targets && &HotKeyTargets() == g_targets.get()) SetHotKeyTargets(nullptr);
  g_targets.reset();
}
