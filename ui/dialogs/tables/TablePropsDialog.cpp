// The dialog: its pages and tabs, the refresh and the changes handed to
// the pages, OK, "Default..." and the command.  The pages are in
// TablePropsTablePage.cpp, TablePropsRowPage.cpp, TablePropsCellPages.cpp
// (Column and Cell), TablePropsBorders.cpp and TablePropsShading.cpp; the
// rows and cells they edit in TablePropsSelection.cpp.
#include "ui/dialogs/tables/TablePropsDialog.h"

#include <algorithm>
#include <utility>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/tables/InsertTableDialog.h"
#include "ui/dialogs/tables/TablePropsParts.h"

using namespace table_props;

namespace {

constexpr uint32_t kHelpContext = 37630;

// The page of the last OK and the targets of the two target lists, for the
// program's run.
int gLastPage = 0;
// Used as item indexes by SetRows, which clamps them, because the list has a single item when the
// whole table is selected.
int gBorderTarget = 0, gShadingTarget = 0;

// Both name lists must follow the order of TTablePropsPage, since the constructor pairs page and
// tab by index.
const char* const kPageNames[tpPageCount] = {"TablePage", "RowPage", "ColumnPage", "CellPage", "BordersPage",
                                             "ShadingPage"};
const char* const kTabNames[tpPageCount] = {"TableTab", "RowTab", "ColumnTab", "CellTab", "BordersTab", "ShadingTab"};

// A unit beyond millimeters falls back to the first name in the text.
std::string UnitName() {
  const uint8_t unit = CurrentMeasurementUnit();
  return TextPart(Txt(txtTableUnitNames), unit <= muMillimeters ? unit : 0u);
}

}  // namespace

// Names zero-based rows or columns for the user, counting from one. The items must be ascending:
// {2} gives the single form with 3, {1, 2, 3} the range form with 2 and 4, and {0, 2} the count
// form with 2. An empty list gives an empty label.
std::string table_props::RunLabel(uint16_t id, const std::vector<int32_t>& items) {
  if (items.empty()) return std::string();
  bool contiguous = true;
  for (size_t i = 1; i < items.size(); ++i) contiguous = contiguous && items[i] == items[i - 1] + 1;
  // Through the program's formatter: a translated text with other
  // placeholders formats without reading past its arguments.
  if (items.size() == 1) return Format(TextPart(Txt(id), 0), {TFormatArg(items[0] + 1)});
  if (contiguous) return Format(TextPart(Txt(id), 1), {TFormatArg(items.front() + 1), TFormatArg(items.back() + 1)});
  return Format(TextPart(Txt(id), 2), {TFormatArg(static_cast<int32_t>(items.size()))});
}

TCheckBoxState table_props::StateOf(bool checked) {
  return checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
}

// The control must be a TUpDownEdit, as the cast is not checked. The text is tested separately, so
// a blank edit has no value whatever IsValid says of it.
bool table_props::HasValue(TControl* edit) {
  TUpDownEdit* e = static_cast<TUpDownEdit*>(edit);
  return e->IsValid() && !e->Text().empty();
}

void ResetTablePropsMemory() {
  gLastPage = 0;
  gBorderTarget = gShadingTarget = 0;
}

// ------------------------------------------------------------ construction

TTablePropsForm::TTablePropsForm(TComponent* owner, TDoc* doc)
    : TStdDlgForm(owner, DialogFormChain("TTablePropsForm")), FDoc(doc) {
  SetHelpContext(kHelpContext);
  for (int p = 0; p < tpPageCount; ++p) {
    FPages[p] = FormPart<TPanel>(this, kPageNames[p]);
    FTabs[p] = FormPart<TButton>(this, kTabNames[p]);
    SetPageSelector(FTabs[p], FPages[p]);
    // The page number is captured by value, because the handler runs long after the loop has
    // ended.
    FTabs[p]->OnClick = [this, p](TControl*) { ShowPage(p); };
  }
  // Measures in the current unit.
  auto measure = [this](const char* name, int32_t low) {
    TUpDownEdit* e = FormPart<TUpDownEdit>(this, name);
    e->UseMeasurementUnitTail();
    e->Min = ToCurrentUnit(low);
    e->Max = ToCurrentUnit(kMaxLength);
    e->OnChange = [this](TControl* c) { ControlChange(c); };
    return e;
  };
  // The indent is the one measure that may be negative, so a table can start left of the margin.
  measure("LeftIndentEdt", -kMaxLength);
  for (const char* n : kDefMargins) measure(n, 0);
  for (const char* n : kCellMargins) measure(n, 0);
  measure("RowHeightEdt", 0);
  // These start in the measurement unit; for the column and cell widths LoadWidth later switches
  // tail and limits when the cells are in percent.
  for (const char* n : {"TableWidthEdt", "ColWidthEdt", "CellWidthEdt"}) measure(n, MinCellWidth);
  for (const char* n : {"TableWidthCmbBx", "ColWidthCmbBx", "CellWidthCmbBx", "RowHeightCmbBx", "ShadingCmbBx"}) {
    TComboBox* box = FormPart<TComboBox>(this, n);
    box->SetStyle(TComboBoxStyle::csDropDownList);
    box->OnChange = [this](TControl* c) { ControlChange(c); };
  }
  TComboBox* rule = Control<TComboBox>("RowHeightCmbBx");
  // One text holds the entries of several lists: parts 0 and 1 name the cells as target, 2 the
  // whole table, 3 percent, and 4 and 5 the two row height rules.
  rule->AddItem(TextPart(Txt(txtTableTargets), 4));
  rule->AddItem(TextPart(Txt(txtTableTargets), 5));
  for (const char* n : {"AlignLeftRadBtn", "AlignCenterRadBtn", "AlignRightRadBtn", "VAlignTopRadBtn",
                        "VAlignCenterRadBtn", "VAlignBottomRadBtn"})
    FormPart<TRadioButton>(this, n)->OnClick = [this](TControl* c) { ControlChange(c); };
  for (const char* n : {"RowHeightChkBx", "CantSplitChkBx", "HeaderRowChkBx", "SameMarginsChkBx"})
    FormPart<TCheckBox>(this, n)->OnClick = [this](TControl* c) { ControlChange(c); };
  FormPart<TButton>(this, "RowPrevBtn")->OnClick = [this](TControl*) { NavigateRows(false); };
  FormPart<TButton>(this, "RowNextBtn")->OnClick = [this](TControl*) { NavigateRows(true); };
  FormPart<TButton>(this, "ColPrevBtn")->OnClick = [this](TControl*) { NavigateColumns(false); };
  FormPart<TButton>(this, "ColNextBtn")->OnClick = [this](TControl*) { NavigateColumns(true); };
  TColorPalComboBox* shade = FormPart<TColorPalComboBox>(this, "ShadingColorCmbBx");
  TColorPal* pal = shade->Palette();
  // The automatic colour stands for no shading here: it is captioned None and shown in a palette
  // colour, with white as the fallback.
  pal->SpecialColors[0] = clAutomatic;
  pal->SpecialShownColors[0] = DocPaletteColor(3, 0xFFFFFF);
  pal->SpecialCaptions[0] = Txt(txtNone);
  pal->ShowSpecial[0] = true;
  shade->OnChange = [this](TControl* c) { ControlChange(c); };
  // Borders: the target list, the width and colour to apply, the preview
  // and the four presets under it.
  FormPart<TComboBox>(this, "BorderCmbBx")->SetStyle(TComboBoxStyle::csDropDownList);
  Control<TComboBox>("BorderCmbBx")->OnChange = [this](TControl* c) { ControlChange(c); };
  FillBorderWidthList(*FormPart<TComboBox>(this, "BorderWidthCmbBx"));
  Control<TComboBox>("BorderWidthCmbBx")->SetItemIndex(1);
  // Choosing what to apply changes nothing yet, but a typed width waits no
  // longer.
  Control<TComboBox>("BorderWidthCmbBx")->OnChange = [this](TControl*) { CommitPendingWidth(); };
  TColorPalComboBox* lineColor = FormPart<TColorPalComboBox>(this, "BorderColorCmbBx");
  // The same special colour is captioned Auto for lines and shown with black as the fallback.
  lineColor->Palette()->SpecialColors[0] = clAutomatic;
  lineColor->Palette()->SpecialShownColors[0] = DocPaletteColor(0, 0x000000);
  lineColor->Palette()->SpecialCaptions[0] = Txt(txtAuto);
  lineColor->Palette()->ShowSpecial[0] = true;
  lineColor->SetSelectedColor(clAutomatic);
  lineColor->OnChange = [this](TControl*) { CommitPendingWidth(); };
  FPreview = std::make_unique<TBitmap>();
  TPaintBox* preview = FormPart<TPaintBox>(this, "BorderPaintBox");
  preview->OnPaint = [this, preview](TControl*) {
    // The sample is kept as a bitmap and redrawn here only when the box has another size;
    // otherwise painting just copies it.
    if (FPreview->Width() != preview->Width() || FPreview->Height() != preview->Height()) DrawBorderPreview();
    preview->Canvas().Draw(0, 0, *FPreview);
  };
  preview->OnMouseDown = [this](TControl*, TMouseButton b, TShiftState, int32_t, int32_t) {
    if (b == TMouseButton::mbLeft) FPressTick = GetTickCount();
  };
  // The zone is taken where the button is released, not where it was pressed, and the click gets
  // the time the button was held.
  preview->OnMouseUp = [this](TControl* c, TMouseButton b, TShiftState, int32_t x, int32_t y) {
    const int zone = ZoneAt(x, y);
    if (b == TMouseButton::mbLeft && zone >= 0) ClickZone(zone, FPressTick ? GetTickCount() - FPressTick : 0);
    // Cleared so that a release without a press of its own counts as held for 0 ms.
    if (b == TMouseButton::mbLeft) FPressTick = 0;
    if (b == TMouseButton::mbRight) {
      // Set before the menu opens, because the menu's handlers below act on this zone. It may be
      // -1, for none.
      FHotZone = zone;
      const TPoint p = c->ClientToScreen(TPoint{x, y});
      FBorderMenu->Popup(p.X, p.Y);
    }
  };
  // Copying and pasting borders between zones, tables and dialogs.
  FBorderMenu = MakeBorderCopyMenu(
      this,
      [this](int item) {
        // The item numbers skip 2, so the paste commands are 3 and 4, although only four states
        // are filled in below.
        if (item == 0) CopyZone(FHotZone);
        if (item == 1) CopyAllZones();
        if (item == 3) PasteZone(FHotZone);
        if (item == 4) PasteAllZones();
      },
      [this](bool states[4]) { BorderMenuStates(FHotZone, states); });
  preview->OnMouseMove = [this, preview](TControl*, TShiftState, int32_t x, int32_t y) {
    const int zone = ZoneAt(x, y);
    // Without this test every mouse move inside a zone would commit and set the hint again.
    if (zone == FHotZone) return;
    FHotZone = zone;
    CommitPendingWidth();
    preview->Hint = zone < 0 ? std::string() : ZoneHint(zone);
    preview->ShowHint = zone >= 0;
  };
  const uint16_t presetHints[4] = {txtFmtDlgRemoveAllBorders, txtFmtDlgSetInsideBorders, txtFmtDlgSetOutsideBorders,
                                   txtFmtDlgSetAllBorders};
  const int32_t side = ScaleByUiFont(25);
  for (int i = 0; i < 4; ++i) {
    FPresets[i] = new TButton(this);
    FPresets[i]->SetParent(preview->Parent());
    FPresets[i]->Hint = Txt(presetHints[i]);
    FPresets[i]->ShowHint = true;
    // Four buttons with gaps of one button width take 7 sides and are centred under the sample.
    // With a side of 25 and a sample 275 wide they start 50, 100, 150 and 200 from its left edge.
    FPresets[i]->SetBounds(preview->Left() + (preview->Width() - 7 * side) / 2 + i * 2 * side,
                           preview->Top() + preview->Height() + 6, side, side);
    FPresets[i]->OnClick = [this, i](TControl*) { PresetClick(i); };
    // In the Tab order under the sample, after the boxes above it.
    PlaceInTabOrderAfter(FPresets[i], i ? FPresets[i - 1] : Control<TWinControl>("BorderColorCmbBx"));
  }
  // Starts with the pictures for a single cell, as no rows are known yet.
  ShowPresetPictures(0);

  TButton* def = FormPart<TButton>(this, "DefBtn");
  def->OnClick = [this](TControl*) { DefBtnClick(); };
  // The template cannot be made from itself.
  def->SetEnabled(!doc || DocFiles(*doc).FilePath != GetDefaultTablePath());

  // The start page: the remembered one, or for a block of cells the Column
  // page, for rows the Row page.
  int page = gLastPage;
  // The kinds used in this file are 0 for no table selection, 1 for cells, 2 for rows and 3 for
  // the whole table.
  const int kind = doc ? DocTables(*doc).GetTableSelectionType() : 0;
  // Only the first three pages give way to the selection. With cells selected, a remembered Table
  // page opens as Column, while a remembered Borders page stays.
  if (page < tpCell && kind == 1) page = tpColumn;
  if (page < tpCell && kind == 2) page = tpRow;
  ShowPage(std::min(page, tpPageCount - 1));
}

// Defined here because the header only declares TBitmap, and the unique_ptr needs the complete
// type to delete it.
TTablePropsForm::~TTablePropsForm() = default;

// Must be called before the first UpdateControls. The records must outlive the dialog and must not
// be resized meanwhile, since the working rows become pointers to their elements.
void TTablePropsForm::SetRows(const std::vector<TTableRow*>& rows, std::vector<TRowDefinition>* records,
                              int32_t available, int32_t firstPar) {
  FRows = rows;
  FRecords = records;
  FOpened = *records;
  FAvailable = std::max(available, 0);
  FFirstPar = firstPar;
  // An empty list makes the next UpdateControls take its rows from the new records.
  FWorking.clear();
  TComboBox* units = Control<TComboBox>("TableWidthCmbBx");
  units->Clear();
  // Percent of nothing is no width: without a width to fill only the unit
  // is offered.
  if (FAvailable > 0) units->AddItem(TextPart(Txt(txtTableTargets), 3), reinterpret_cast<void*>(1));
  // Without the percent item the unit moves up to index 0, so in this list the index alone does
  // not tell the unit; the item's data does, being 1 for percent and null for the unit.
  units->AddItem(UnitName(), nullptr);
  // These lists have both items in any case, so LoadWidth and ApplyCellWidth can rely on index 0
  // being percent.
  for (const char* n : {"ColWidthCmbBx", "CellWidthCmbBx"}) {
    TComboBox* box = Control<TComboBox>(n);
    box->Clear();
    box->AddItem(TextPart(Txt(txtTableTargets), 3), reinterpret_cast<void*>(1));
    box->AddItem(UnitName(), nullptr);
  }
  // The target lists of borders and shading: the cells, unless the whole
  // table is selected, and the whole table.
  const bool wholeTable = FDoc && DocTables(*FDoc).GetTableSelectionType() == 3;
  // A selection that is not one of table cells drops the remembered targets. This has to come
  // before the loop below, which copies their values.
  if (FDoc && DocSelection(*FDoc).HasSelection() && DocTables(*FDoc).GetTableSelectionType() == 0)
    gShadingTarget = gBorderTarget = 0;
  for (auto [name, remembered] : {std::pair{"BorderCmbBx", gBorderTarget}, std::pair{"ShadingCmbBx", gShadingTarget}}) {
    TComboBox* target = Control<TComboBox>(name);
    target->Clear();
    if (!wholeTable)
      target->AddItem(TextPart(Txt(txtTableTargets), FDoc && DocSelection(*FDoc).HasSelection() ? 0 : 1), nullptr);
    target->AddItem(TextPart(Txt(txtTableTargets), 2), reinterpret_cast<void*>(1));
    // With the whole table selected its item is the only one, at index 0; otherwise the remembered
    // index is limited to the last item.
    target->SetItemIndex(wholeTable ? 0 : std::min(remembered, target->Count() - 1));
  }
}

// ------------------------------------------------------------ pages

void TTablePropsForm::ShowPage(int page) {
  // A page number out of range leaves the current page as it is.
  if (page < 0 || page >= tpPageCount) return;
  FPage = page;
  for (int p = 0; p < tpPageCount; ++p) {
    FPages[p]->SetVisible(p == page);
    FTabs[p]->SetDefault(false);
    // The tab of the shown page is disabled, which marks it as current and keeps it from being
    // clicked again.
    FTabs[p]->SetEnabled(p != page);
  }
}

// ------------------------------------------------------------ refresh

void TTablePropsForm::UpdateControls(TControl* sender) {
  // Before SetRows there is nothing to show.
  if (!FRecords) return;
  // Decided before the working rows are filled, because afterwards the first fill could no longer
  // be told by the empty list.
  const bool first = FWorking.empty() || sender == nullptr;
  // The working rows point into the caller's records, so every edit lands there at once, and it is
  // up to the caller to drop them on Cancel.
  if (FWorking.empty())
    for (TRowDefinition& r : *FRecords) FWorking.push_back(&r);
  // Filling a control can fire its change handler. ControlChange sees this flag and does not take
  // the new content for the user's input.
  FRefreshing = true;
  Load(sender, first);
  FRefreshing = false;
  // Cleared only now, as Load reads it to decide which widths and heights to reload.
  FNavigated = false;
}

void TTablePropsForm::Load(TControl* sender, bool first) {
  // The Table page gets only the first flag, so moving to another row or column does not make it
  // reload.
  LoadTablePage(sender, first);
  LoadRowPage(sender, first || FNavigated);
  LoadColumnPage(sender, first || FNavigated);
  LoadWidth(Control<TUpDownEdit>("CellWidthEdt"), Control<TComboBox>("CellWidthCmbBx"),
            GetTargetCells(false, false), sender, first || FNavigated);
  LoadCellPage(sender);
  LoadBordersPage(sender);
  LoadShadingPage(sender);
}

// ------------------------------------------------------------ changes

void TTablePropsForm::ControlChange(TControl* sender) {
  if (!sender || FWorking.empty()) return;
  if (FRefreshing) {
    // The control now shows the value of the rows, so it no longer counts as edited and is passed
    // over by the check at OK.
    FChanged.erase(sender);
    return;
  }
  FChanged.insert(sender);
  // Typed widths wait, since applying each keystroke would resize cells to half-typed values: 120
  // would pass through 1 and 12.
  const bool widthEdit = sender == Control<TControl>("TableWidthEdt") || sender == Control<TControl>("ColWidthEdt") ||
                         sender == Control<TControl>("CellWidthEdt");
  if (widthEdit) {
    // Applied when another control changes, or at OK.
    FPendingWidth = sender;
    return;
  }
  // The waiting width goes in first, so that the sender's change works on rows that already have
  // it.
  if (FPendingWidth && FPendingWidth != sender) CommitPendingWidth();
  ApplyChange(sender);
  UpdateControls(sender);
}

// True means that a waiting width was taken up, not that it was applied: blank or invalid text is
// dropped here. Its edit stays in FChanged, so the check at OK still finds invalid text.
bool TTablePropsForm::CommitPendingWidth() {
  if (!FPendingWidth || FApplyingPending) return false;
  TControl* pending = FPendingWidth;
  // Cleared before the work, and the flag below is set, so that a handler fired by the refresh
  // cannot apply the same width twice.
  FPendingWidth = nullptr;
  FApplyingPending = true;
  TUpDownEdit* edit = static_cast<TUpDownEdit*>(pending);
  if (edit->IsValid() && !edit->Text().empty()) {
    if (pending == Control<TControl>("TableWidthEdt"))
      ApplyTableWidth();
    else if (pending == Control<TControl>("ColWidthEdt"))
      ApplyCellWidth(edit, Control<TComboBox>("ColWidthCmbBx"), ColumnCells(GetSelectedColumns()));
    else
      ApplyCellWidth(edit, Control<TComboBox>("CellWidthCmbBx"), GetTargetCells(true, false));
    // Passing the edit as the sender keeps its typed text while the other controls follow the new
    // widths.
    UpdateControls(pending);
  }
  FApplyingPending = false;
  return true;
}

// Each page takes the change of its own controls.
void TTablePropsForm::ApplyChange(TControl* sender) {
  // A true result means the Table page has dealt with the change fully, and the other pages are
  // not asked.
  if (ApplyTablePageChange(sender)) return;
  ApplyRowPageChange(sender);
  ApplyCellPagesChange(sender);
  ApplyShadingChange(sender);
}

// ------------------------------------------------------------ OK

bool TTablePropsForm::ValidateChangedEdits() {
  // A waiting width is applied first, so that the rows are complete when the check succeeds.
  CommitPendingWidth();
  const bool leftAligned = Control<TRadioButton>("AlignLeftRadBtn")->Checked();
  std::vector<const char*> order = {"TableWidthEdt"};
  // The indent counts only for a left-aligned table, so a bad value there does not block the other
  // alignments.
  if (leftAligned) order.push_back("LeftIndentEdt");
  for (const char* n : kDefMargins) order.push_back(n);
  for (const char* n : {"RowHeightEdt", "ColWidthEdt", "CellWidthEdt"}) order.push_back(n);
  for (const char* n : kCellMargins) order.push_back(n);
  for (const char* n : order) {
    TUpDownEdit* e = Control<TUpDownEdit>(n);
    // Disabled edits and those the user did not touch are not checked, so a value that came with
    // the table cannot keep the dialog from closing.
    if (!e->Enabled() || !FChanged.count(e)) continue;
    if (!e->ValidateOrBlank()) {
      // The edit may sit directly on its page or one container deeper. The page has to be shown
      // before the focus is set, because a control on a hidden page cannot take it.
      for (int p = 0; p < tpPageCount; ++p)
        if (e->Parent() == FPages[p] || (e->Parent() && e->Parent()->Parent() == FPages[p])) ShowPage(p);
      e->SetFocus();
      return false;
    }
  }
  return true;
}

void TTablePropsForm::DlgButtonClick(TControl* sender) {
  // The base class handles the button first; the result it leaves tells whether this was OK.
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (!ValidateChangedEdits()) {
    // Taking the result back keeps the dialog open at the edit that failed.
    SetModalResult(mrNone);
    return;
  }
  // Remembered only after a valid OK, so Cancel leaves the earlier page and targets in place.
  gLastPage = FPage;
  gShadingTarget = ShadingTarget();
  gBorderTarget = BorderTarget();
}

// ------------------------------------------------------------ Default...

bool WriteDefaultTableTemplate(const std::vector<TRowDefinition>& rows) {
  // Without rows, or when the open template could not be closed, the old file is not touched.
  if (rows.empty() || !CloseDefaultTableDocument()) return false;
  TDocPtr doc(NewHeadlessDoc());
  TInsertTableRequest request;
  // The request only points to the caller's rows, so they must stay alive until the insertion
  // below is done.
  request.Templates = &rows;
  DocState(*doc).DoDataOperation(ocInsertTable, &request);
  // The pipeline replaces the old file only with a complete new one; a
  // write that fails leaves it and is reported here, with another try.
  const std::string path = GetDefaultTablePath();
  // A retry repeats only the saving, as the document is already built; any other answer gives up.
  for (;;) {
    if (DocFiles(*doc).SaveCopyToPath(path, 0) == 0) return true;
    if (ShowFileAccessError(Utf8ToUtf16(path), 1) != idRetry) return false;
  }
}

void TTablePropsForm::DefBtnClick() {
  // The check also applies a waiting width, so the template gets what the user sees typed.
  if (!FRecords || !ValidateChangedEdits()) return;
  if (ShowMessageBox(Txt(txtTableDefaultQuestion), mkConfirm, mbYesNo) != idYes) return;
  // The template takes the rows as edited so far, whether the dialog is later closed with OK or
  // Cancel.
  std::vector<TRowDefinition> rows;
  for (const TRowDefinition* r : FWorking) rows.push_back(*r);
  (void)WriteDefaultTableTemplate(rows);
}

// ------------------------------------------------------------ the command

void ExecuteTablePropertiesDialog(TDoc& doc) {
  // The table is looked up at the start of the selection, or at the caret when nothing is
  // selected.
  const int32_t par = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetSpan().Start.Pos.Par
                                                       : DocSelection(doc).Caret.Pos.Par;
  if (par < 0 || par >= DocCore(doc).ParCount() || !DocTables(doc).IsTablePar(par)) return;
  std::vector<TTableRow*> rows;
  TTextRange range{};
  DocTables(doc).GetTableRows(par, rows, range);
  if (rows.empty()) return;
  std::vector<TRowDefinition> records;
  records.reserve(rows.size());
  // The dialog edits these copies, so the document's rows stay unchanged until the operation at
  // the end.
  for (TTableRow* r : rows) records.push_back(r->Def);
  // The width the table fills: the layout's, else the section's text width.
  int32_t available = rows.front()->Def.FillWidth;
  if (available <= 0)
    if (TSection* section = DocSections(doc).GetSectionOfPar(range.Start.Pos.Par)) {
      // For example, a page 12240 wide with margins of 1440 on both sides leaves 9360.
      const TPageParams& p = section->PageParams;
      available = p.PageWidth - p.LeftMargin - p.RightMargin;
    }
  {
    // The dialog holds pointers into the records, so its scope ends before they are moved into the
    // request.
    TTablePropsForm dialog(nullptr, &doc);
    dialog.SetRows(rows, &records, available, range.Start.Pos.Par);
    // The first fill must come after SetRows, which supplies the records and the unit lists.
    dialog.UpdateControls(nullptr);
    if (dialog.ShowModal() != mrOk) return;
  }
  // All changes reach the document in this one operation, with rows and records matched by
  // position.
  TRowsFormatRequest request;
  request.Rows = rows;
  request.Defs = std::move(records);
  request.Alignment = -1;
  request.Par = range.Start.Pos.Par;
  DocState(doc).DoDataOperation(ocFormatTableRows, &request);
}
