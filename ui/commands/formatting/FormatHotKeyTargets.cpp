/*
 * Answers the hot keys from the command target document and the formatting tools, and passes the
 * remaining questions on to the targets that were active before. The document is looked up again
 * on each call, so without one the queries answer false or -1 and the actions do nothing.
 * Registration has to come first, because the forwarding methods need the saved pointer.
 */
#include "ui/commands/formatting/FormatHotKeyTargets.h"

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Styles.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

class TFormatHotKeyTargets : public THotKeyTargets {
 public:
  // Not owned. Null means that these targets are not registered; both functions at the end test
  // it.
  THotKeyTargets* Earlier = nullptr;

  bool HasActiveDocument() override { return GetCommandTargetDoc() != nullptr; }
  bool ActiveDocumentCanEdit() override {
    TDoc* doc = GetCommandTargetDoc();
    // A document without a form counts as not editable.
    TDocForm* form = doc ? DocFormOf(doc) : nullptr;
    return form && form->CanEdit();
  }
  bool ActiveDocumentHasSelection() override {
    TDoc* doc = GetCommandTargetDoc();
    return doc && doc->HasSelection();
  }
  int32_t FindStyleByShortcut(uint32_t key) override {
    TDoc* doc = GetCommandTargetDoc();
    // Key 0 gets -1 without a search, as a missing document does.
    if (!doc || !doc->Styles || key == 0) return -1;
    return doc->Styles->FindByShortcut(static_cast<int32_t>(key));
  }
  void ApplyStyle(int32_t style) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    const uint8_t withCharFormat = 1;
    doc->DoRangeOperation(ocApplyStyle, &style, &withCharFormat);
  }
  void InsertSymbol(uint32_t code, const std::string& font) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    // The font name arrives as UTF-8, while the operation takes UTF-16.
    const std::u16string name = Utf8ToUtf16(font);
    doc->DoRangeOperation(ocInsertSymbol, &code, &name);
  }
  void SetCurrentFontColor(uint32_t color) override {
    // Changes the tool's colour only; the selected text stays as it is.
    ToolbarState().FontColor = static_cast<TColor>(color);
    MarkUiDirty();
  }
  void SetCurrentHighlightColor(uint32_t color) override {
    ToolbarState().HighlightColor = static_cast<TColor>(color);
    MarkUiDirty();
  }
  uint8_t MouseToolMode() override { return GetMouseFormatTool(); }

  // What other parts answer.
  void InsertCharByCode(const std::string& code) override { Earlier->InsertCharByCode(code); }
  bool GoToFastNavMark(int digit) override { return Earlier->GoToFastNavMark(digit); }
  int32_t FindFormatPaletteItem(uint32_t key) override { return Earlier->FindFormatPaletteItem(key); }
  void ApplyFormatPaletteItem(int32_t item) override { Earlier->ApplyFormatPaletteItem(item); }
  void StartFormatBrushWith(int32_t item) override { Earlier->StartFormatBrushWith(item); }
  bool FullScreen() override { return Earlier->FullScreen(); }
  void EndCommandBarHover() override { Earlier->EndCommandBarHover(); }
  void NoteUserActivity() override { Earlier->NoteUserActivity(); }
};

TFormatHotKeyTargets g_targets;

}  // namespace

void RegisterFormatHotKeyTargets() {
  // A second registration would save g_targets as its own predecessor, and each forwarded call
  // would then call itself without end.
  if (g_targets.Earlier) return;
  g_targets.Earlier = &HotKeyTargets();
  SetHotKeyTargets(&g_targets);
}

void UnregisterFormatHotKeyTargets() {
  if (!g_targets.Earlier) return;
  SetHotKeyTargets(g_targets.Earlier);
  // Cleared last, since forwarding needs it until the earlier targets are active again; a later
  // registration can then start afresh.
  g_targets.Earlier = nullptr;
}
