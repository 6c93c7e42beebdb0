/*
 * Shows the palette's formats as sample rows and carries out the edits made on them. Painting and
 * range tests ask GetFormatPalette each time, and row n of the list stands for format n + 1. The
 * editing operations outside the class find the pane through a global pointer, change the palette,
 * then call PaletteChanged, which refills the rows and sets the highlight. FRemembered carries the
 * highlighted row across a refill. Applying a format goes through the format brush and the command
 * manager, not straight to the document.
 */
#include "ui/commands/formatpanes/FormatPalettePane.h"

#include <algorithm>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/formats/Styles.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/HotKeyEdit.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ListBoxEx.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/StdCtrls.h"
#include "ui/commands/customize/HotKeyDialog.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/FormatSamples.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TFormatPalManager* gPane = nullptr;

// Sizes, pixels at 96 dpi.
constexpr int32_t kMargin = 4, kTitle = 20, kButton = 22, kGap = 4;
// General "Flags": popup descriptions over the formats.
constexpr uint32_t gfPaletteDescriptions = 0x400;
// The command state flag raised while a palette format is applied: the
// brush's apply leaves the selection as it is.
constexpr uint32_t csfApplyingPaletteFormat = 0x10000;

// The rows are refilled first, because SetHighlighted selects a row that must already be in the
// list. Without a pane only the user interface is marked for updating.
void PaletteChanged(int32_t highlight) {
  if (TFormatPalManager* pane = GetFormatPalManager()) {
    pane->RebuildList();
    pane->SetHighlighted(highlight);
  }
  MarkUiDirty();
}

// Gives 0 when there is no pane, which Item answers with null, so the operations below then do
// nothing.
int32_t HighlightedItem() {
  TFormatPalManager* pane = GetFormatPalManager();
  return pane ? pane->Highlighted() : 0;
}

}  // namespace

TFormatPalManager* GetFormatPalManager() { return gPane; }

TFormatPalManager::TFormatPalManager(TComponent* owner) : TCustomControl(owner) {
  gPane = this;
  SetFocusable(false);
  FList = new TNonFlickListBox(this);
  FList->SetParent(this);
  FList->Style = TListBoxStyle::lbOwnerDrawFixed;
  FList->SetItemHeight(FormatSampleRowHeight());
  FList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) { DrawRow(index, rect, state); };
  FList->OnSelect = [this](TListBox*) {
    FRemembered = FList->ItemIndex();
    // With the brush tool active a single click is enough to change what the brush holds;
    // otherwise it only moves the highlight.
    if (GetMouseFormatTool() == mftFormatBrush && Highlighted() > 0) LoadPaletteFormatIntoBrush(Highlighted());
    MarkUiDirty();
  };
  FList->OnDblClick = [this](TControl*) { DoubleClick(); };
  FDescriptions = new TCheckBox(this);
  FDescriptions->SetParent(this);
  FDescriptions->SetCaption(Txt(txtFpPopupDescriptions));
  FDescriptions->OnClick = [this](TControl*) {
    if (FDescriptions->Checked())
      GeneralOptions.FlagsDOn |= gfPaletteDescriptions;
    else
      GeneralOptions.FlagsDOn &= ~gfPaletteDescriptions;
  };
  FUp = new TButton(this);
  FUp->SetParent(this);
  FUp->SetCaption("\u25B2");
  FUp->Hint = Txt(txtFpMoveUp);
  FUp->ShowHint = true;
  FUp->OnClick = [this](TControl*) { MoveHighlighted(-1); };
  FDown = new TButton(this);
  FDown->SetParent(this);
  FDown->SetCaption("\u25BC");
  FDown->Hint = Txt(txtFpMoveDown);
  FDown->ShowHint = true;
  FDown->OnClick = [this](TControl*) { MoveHighlighted(1); };
  (void)GetFormatPalette();
  // The rows must exist before the first one can be highlighted. An empty palette gets 0, no
  // highlight.
  RebuildList();
  SetHighlighted(GetFormatPalette().Count() > 0 ? 1 : 0);
  Layout();
}

TFormatPalManager::~TFormatPalManager() {
  // The test keeps a pane created later registered when an older one is destroyed after it.
  if (gPane == this) gPane = nullptr;
}

// At 96 dpi a client area of 200 by 300 gives a list 192 wide and 250 high from y 20. The bottom
// row starts at 274, with the check box 144 wide and the buttons at x 148 and 174. The lower
// bounds of 0 keep sizes from going negative in a very small pane.
void TFormatPalManager::Layout() {
  const int32_t m = ScaleByDpi(kMargin), top = ScaleByDpi(kTitle), button = ScaleByDpi(kButton), gap = ScaleByDpi(kGap);
  const int32_t w = std::max(0, ClientWidth() - 2 * m);
  const int32_t listHeight = std::max(0, ClientHeight() - top - button - 2 * gap);
  FList->SetBounds(m, top, w, listHeight);
  const int32_t y = top + listHeight + gap;
  FDescriptions->SetBounds(m, y, std::max(0, w - 2 * button - gap), button);
  FUp->SetBounds(m + w - 2 * button - gap, y, button, button);
  FDown->SetBounds(m + w - button, y, button, button);
}

void TFormatPalManager::Resize() {
  TCustomControl::Resize();
  Layout();
}

void TFormatPalManager::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
  TFontSpec font = Font();
  font.Style = fsBold;
  font.Color = InterfaceColors.Text;
  c.Font = font;
  // The title is drawn without a background of its own, over the panel color just filled in; the
  // solid style is put back for later drawing.
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(ScaleByDpi(kMargin), ScaleByDpi(3), Txt(txtFpFormats));
  c.Brush.Style = TBrushStyle::bsSolid;
}

int32_t TFormatPalManager::Highlighted() const {
  const int32_t row = FList->ItemIndex();
  // The row is checked against the palette and not the list, since the list may still show more
  // rows than the palette has until it is rebuilt.
  return row >= 0 && row < GetFormatPalette().Count() ? row + 1 : 0;
}

void TFormatPalManager::SetHighlighted(int32_t item) {
  const int32_t count = GetFormatPalette().Count();
  // Format 3 is row 2; a number outside 1..Count clears the highlight with -1.
  const int32_t row = item >= 1 && item <= count ? item - 1 : -1;
  FRemembered = row;
  FList->SetItemIndex(row);
}

void TFormatPalManager::RebuildList() {
  const TFormatPalette& palette = GetFormatPalette();
  // Read before the refill so that the list can be scrolled back to the same place.
  const int32_t top = FList->TopIndex();
  TStringList items;
  for (int32_t i = 1; i <= palette.Count(); ++i) items.Add(Utf16ToUtf8(palette.Item(i)->DisplayName));
  FList->SetItems(items);
  FList->SetTopIndex(std::min(top, std::max(0, FList->Count() - 1)));
  // When the remembered row is gone, the last one takes its place: row 4 of a list that now has 4
  // rows becomes row 3. An empty list gives -1.
  FList->SetItemIndex(FRemembered < FList->Count() ? FRemembered : FList->Count() - 1);
  FList->Invalidate();
}

void TFormatPalManager::Refresh() {
  // Only the counts are compared. A change that keeps the count, such as a move or a new name, has
  // to call RebuildList itself.
  if (FList->Count() != GetFormatPalette().Count()) RebuildList();
  FDescriptions->SetChecked((GeneralOptions.FlagsDOn & gfPaletteDescriptions) != 0);
  const int32_t item = Highlighted();
  FUp->SetEnabled(item > 1);
  FDown->SetEnabled(item > 0 && item < GetFormatPalette().Count());
  // The frames depend on the active tool and on the brush, which can change without any change to
  // the rows.
  FList->Invalidate();
}

void TFormatPalManager::MoveHighlighted(int32_t step) {
  const int32_t item = Highlighted();
  // Move refuses a target of 0 or Count + 1, so the first format cannot go up nor the last one
  // down.
  if (item == 0 || !GetFormatPalette().Move(item, item + step)) return;
  // Set before the rebuild, which selects from it: format 3 moved up becomes format 2, row 1.
  FRemembered = item + step - 1;
  RebuildList();
  MarkUiDirty();
}

void TFormatPalManager::DrawRow(int32_t index, const TRect& rect, uint32_t state) {
  const TFormatPalette& palette = GetFormatPalette();
  const TStyle* item = palette.Item(index + 1);
  if (!item) return;
  // While the brush tool is active the frame marks the format the brush holds, not the selected
  // row, so no row is framed when the brush was filled from elsewhere.
  const bool brush = GetMouseFormatTool() == mftFormatBrush;
  TSampleFrame frame = TSampleFrame::None;
  if (brush && palette.IsInBrush(index + 1))
    frame = TSampleFrame::InBrush;
  else if (!brush && (state & odSelected))
    frame = TSampleFrame::Selected;
  DrawFormatSample(FList->Canvas(), rect, item->DisplayName, PaletteSampleFormat(item->CharFormat), frame);
}

void TFormatPalManager::DoubleClick() {
  if (Highlighted() == 0) {
    FocusActiveDocument();
    return;
  }
  // The click that selected the row has already loaded the format into the brush.
  if (GetMouseFormatTool() == mftFormatBrush) return;
  TDoc* doc = GetActiveDoc();
  ExecuteCommand(doc && DocSelection(*doc).HasSelection() ? cmdApplyPaletteItem : cmdLoadIntoBrush);
}

// ---------------------------------------------------------------- operations

void AddPaletteFormat(const TCharFormat* charFormat) {
  const int32_t item = GetFormatPalette().Add(charFormat);
  PaletteChanged(item);
}

// The hot key of a format from the Hot Key dialog.  A key another format
// holds moves to this one only when the user agrees; the dialog itself
// settles keys of commands and symbols.
bool EditPaletteHotKey(TFormatPalette& palette, int32_t item) {
  // The style is used without a null test, so the caller must pass an existing format, as
  // EditPaletteFormat does.
  TStyle* style = palette.Item(item);
  const std::string target = Format(Txt(txtHotKeyPaletteItem), {Utf16ToUtf8(style->DisplayName)});
  THotKeyForm form(nullptr, static_cast<uint32_t>(style->Shortcut), target);
  form.SetCaption(target);
  if (form.ShowModal() != mrOk) return false;
  const auto key = static_cast<int32_t>(form.KeyBox()->HotKey());
  // An unchanged key counts as no edit, so the palette is not marked modified for it.
  if (key == style->Shortcut) return false;
  // Key 0 takes the hot key away and cannot collide with another format, so no holder is looked
  // for.
  if (const int32_t other = key != 0 ? palette.FindByShortcut(key) : -1; other >= 0 && other != item) {
    THotKeyManager* keys = GetHotKeyManager();
    const std::string keyText = keys ? keys->HotKeyToText(static_cast<uint32_t>(key)) : std::string();
    const std::string holder = Format(Txt(txtHotKeyPaletteItem), {Utf16ToUtf8(palette.Item(other)->DisplayName)});
    if (ShowMessageBox(Format(Txt(txtHotKeyReassign), {keyText, holder, target}), mkConfirm, mbYesNo) != idYes)
      return false;
    // The former holder loses the key before this format gets it, so that FindByShortcut does not
    // stop at the wrong one of two.
    palette.Item(other)->Shortcut = 0;
  }
  style->Shortcut = key;
  // Menus and tool tips show the keys.
  PendingWork(pwCommandBars) = 1;
  return true;
}

void EditPaletteFormat(int32_t command) {
  TFormatPalette& palette = GetFormatPalette();
  const int32_t item = HighlightedItem();
  TStyle* style = palette.Item(item);
  if (!style) return;
  bool changed = false;
  switch (command) {
    case cmdEditFont: {
      // The dialog works on a copy, and the style is written only when it reports a change.
      TCharFormat format = style->CharFormat;
      if ((changed = GetFormatDialogs().FontFormat(format, 1, 9100))) style->CharFormat = format;
      break;
    }
    case cmdEditParagraph: {
      TParFormat format = style->ParFormat;
      if ((changed = GetFormatDialogs().ParFormat(format, 1, 10100))) {
        // Whatever the dialog left in ppStyle, the format must name its own index again, the rule
        // Renumber keeps.
        ParFormatSetProp(format, ppStyle, item);
        style->ParFormat = format;
      }
      break;
    }
    case cmdEditName: {
      std::string name = Utf16ToUtf8(style->DisplayName);
      // The refusal is shown while the dialog asks, and the edited format is exempt from the
      // duplicate test. Rename repeats the test before it stores the name.
      const auto check = [&](const std::string& text) {
        const std::string refusal = palette.CheckName(Utf8ToUtf16(text), item);
        if (!refusal.empty()) (void)InfoMsg(refusal);
        return refusal.empty();
      };
      if ((changed = TStrEditForm::Execute(name, Txt(txtFpNameTitle), check)))
        changed = palette.Rename(item, Utf8ToUtf16(name));
      break;
    }
    case cmdEditHotKey: changed = EditPaletteHotKey(palette, item); break;
    default: break;
  }
  if (!changed) return;
  // Font, paragraph and hot key edits write to the style directly, past the palette's own methods,
  // so the flag has to be raised here or they would not be saved.
  palette.MarkModified();
  PaletteChanged(item);
}

void DeletePaletteFormat() {
  TFormatPalette& palette = GetFormatPalette();
  const int32_t item = HighlightedItem();
  if (!palette.Item(item) || !ConfirmYesNo(Txt(txtFpConfirmDelete))) return;
  (void)palette.Delete(item);
  // The highlight stays in place on the format that moved up; deleting 5 of 5 highlights 4, and
  // deleting the only format gives 0.
  PaletteChanged(std::min(item, palette.Count()));
}

void RestoreDefaultPalette() {
  if (!ConfirmYesNo(Txt(txtFpConfirmRestore))) return;
  // This also clears the modified flag, so SettingsValue returns nothing until the next edit.
  GetFormatPalette().LoadDefault();
  PaletteChanged(1);
}

bool ApplyPaletteFormat(TDoc& doc, int32_t item) {
  (void)doc;
  const TFormatPalette& palette = GetFormatPalette();
  if (!palette.Item(item)) return false;
  // The format replaces what the brush held, and it stays there after the command has run.
  palette.LoadIntoBrush(item);
  uint32_t& flags = CommandStateFlags();
  flags |= csfApplyingPaletteFormat;
  ExecuteCommand(cmdApplyBrush);
  // The flag must cover this one command only; left raised, a later ordinary brush apply would be
  // treated as coming from the palette.
  flags &= ~csfApplyingPaletteFormat;
  FocusActiveDocument();
  return true;
}

void LoadPaletteFormatIntoBrush(int32_t item) {
  const TFormatPalette& palette = GetFormatPalette();
  if (!palette.Item(item)) return;
  // The tool is switched on before the load, so the brush ends up with the palette format whatever
  // the command put into it.
  if (GetMouseFormatTool() != mftFormatBrush) ExecuteCommand(cmdFormatBrushTool);
  palette.LoadIntoBrush(item);
  MarkUiDirty();
  FocusActiveDocument();
}
