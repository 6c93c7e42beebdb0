#include "ui/dialogs/tables/TablePropsDialog.h"

#include <algorithm>
#include <map>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/Document.h"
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
#include "platform/graphics/Graphics.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/common/FormatDialogSupport.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/tables/InsertTableDialog.h"

namespace {

constexpr uint32_t kHelpContext = 37630;
constexpr int32_t kMaxLength = 31680;
// Percent widths in tenths of a percent.
constexpr int32_t kTableMinTenths = 50, kTableMaxTenths = 2000, kCellMinTenths = 10, kCellMaxTenths = 1000;

// The page of the last OK and the targets of the two target lists, for the
// program's run.
int gLastPage = 0;
int gBorderTarget = 0, gShadingTarget = 0;

const char* const kPageNames[tpPageCount] = {"TablePage", "RowPage", "ColumnPage", "CellPage", "BordersPage",
                                             "ShadingPage"};
const char* const kTabNames[tpPageCount] = {"TableTab", "RowTab", "ColumnTab", "CellTab", "BordersTab",
                                            "ShadingTab"};
const char* const kDefMargins[4] = {"DefLMarginEdt", "DefTMarginEdt", "DefRMarginEdt", "DefBMarginEdt"};
// The cell margin edits, left, top, right, bottom, and the cell record's
// order of margins (top, left, right, bottom).
const char* const kCellMargins[4] = {"CellLMarginEdt", "CellTMarginEdt", "CellRMarginEdt", "CellBMarginEdt"};
constexpr int kCellMarginSlot[4] = {1, 0, 2, 3};

std::string UnitName() {
  const uint8_t unit = CurrentMeasurementUnit();
  return TextPart(Txt(txtTableUnitNames), unit <= muMillimeters ? unit : 0u);
}

// "Row 2", "Rows 2-4" or "3 rows" for ascending indices.
std::string RunLabel(uint16_t id, const std::vector<int32_t>& items) {
  if (items.empty()) return std::string();
  bool contiguous = true;
  for (size_t i = 1; i < items.size(); ++i) contiguous = contiguous && items[i] == items[i - 1] + 1;
  // Through the program's formatter: a translated text with other
  // placeholders formats without reading past its arguments.
  if (items.size() == 1) return Format(TextPart(Txt(id), 0), {TFormatArg(items[0] + 1)});
  if (contiguous) return Format(TextPart(Txt(id), 1), {TFormatArg(items.front() + 1), TFormatArg(items.back() + 1)});
  return Format(TextPart(Txt(id), 2), {TFormatArg(static_cast<int32_t>(items.size()))});
}

bool IsContinuation(const TTableCell& c) { return c.Merged && !c.MergeFirst; }

// A preferred width is a percentage (type 2); none leaves the cells' widths.
void SetPreferredWidth(const std::vector<TRowDefinition*>& rows, int32_t preferred) {
  for (TRowDefinition* r : rows) {
    r->PreferredWidth = preferred;
    r->PreferredWidthType = preferred ? 2 : 0;
  }
}

TCheckBoxState StateOf(bool checked) {
  return checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
}

}  // namespace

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
  measure("LeftIndentEdt", -kMaxLength);
  for (const char* n : kDefMargins) measure(n, 0);
  for (const char* n : kCellMargins) measure(n, 0);
  measure("RowHeightEdt", 0);
  for (const char* n : {"TableWidthEdt", "ColWidthEdt", "CellWidthEdt"}) measure(n, MinCellWidth);
  for (const char* n : {"TableWidthCmbBx", "ColWidthCmbBx", "CellWidthCmbBx", "RowHeightCmbBx", "ShadingCmbBx"}) {
    TComboBox* box = FormPart<TComboBox>(this, n);
    box->SetStyle(TComboBoxStyle::csDropDownList);
    box->OnChange = [this](TControl* c) { ControlChange(c); };
  }
  TComboBox* rule = Control<TComboBox>("RowHeightCmbBx");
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
  lineColor->Palette()->SpecialColors[0] = clAutomatic;
  lineColor->Palette()->SpecialShownColors[0] = DocPaletteColor(0, 0x000000);
  lineColor->Palette()->SpecialCaptions[0] = Txt(txtAuto);
  lineColor->Palette()->ShowSpecial[0] = true;
  lineColor->SetSelectedColor(clAutomatic);
  lineColor->OnChange = [this](TControl*) { CommitPendingWidth(); };
  FPreview = std::make_unique<TBitmap>();
  TPaintBox* preview = FormPart<TPaintBox>(this, "BorderPaintBox");
  preview->OnPaint = [this, preview](TControl*) {
    if (FPreview->Width() != preview->Width() || FPreview->Height() != preview->Height()) DrawBorderPreview();
    preview->Canvas().Draw(0, 0, *FPreview);
  };
  preview->OnMouseDown = [this](TControl*, TMouseButton b, TShiftState, int32_t, int32_t) {
    if (b == TMouseButton::mbLeft) FPressTick = GetTickCount();
  };
  preview->OnMouseUp = [this](TControl* c, TMouseButton b, TShiftState, int32_t x, int32_t y) {
    const int zone = ZoneAt(x, y);
    if (b == TMouseButton::mbLeft && zone >= 0) ClickZone(zone, FPressTick ? GetTickCount() - FPressTick : 0);
    if (b == TMouseButton::mbLeft) FPressTick = 0;
    if (b == TMouseButton::mbRight) {
      FHotZone = zone;
      const TPoint p = c->ClientToScreen(TPoint{x, y});
      FBorderMenu->Popup(p.X, p.Y);
    }
  };
  // Copying and pasting borders between zones, tables and dialogs.
  FBorderMenu = MakeBorderCopyMenu(
      this,
      [this](int item) {
        if (item == 0) CopyZone(FHotZone);
        if (item == 1) CopyAllZones();
        if (item == 3) PasteZone(FHotZone);
        if (item == 4) PasteAllZones();
      },
      [this](bool states[4]) { BorderMenuStates(FHotZone, states); });
  preview->OnMouseMove = [this, preview](TControl*, TShiftState, int32_t x, int32_t y) {
    const int zone = ZoneAt(x, y);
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
    FPresets[i]->SetBounds(preview->Left() + (preview->Width() - 7 * side) / 2 + i * 2 * side,
                           preview->Top() + preview->Height() + 6, side, side);
    FPresets[i]->OnClick = [this, i](TControl*) { PresetClick(i); };
  }
  ShowPresetPictures(0);

  TButton* def = FormPart<TButton>(this, "DefBtn");
  def->OnClick = [this](TControl*) { DefBtnClick(); };
  // The template cannot be made from itself.
  def->SetEnabled(!doc || doc->FilePath != GetDefaultTablePath());

  // The start page: the remembered one, or for a block of cells the Column
  // page, for rows the Row page.
  int page = gLastPage;
  const int kind = doc ? doc->GetTableSelectionType() : 0;
  if (page < tpCell && kind == 1) page = tpColumn;
  if (page < tpCell && kind == 2) page = tpRow;
  ShowPage(std::min(page, tpPageCount - 1));
}

TTablePropsForm::~TTablePropsForm() = default;

void TTablePropsForm::SetRows(const std::vector<TTableRow*>& rows, std::vector<TRowDefinition>* records,
                              int32_t available, int32_t firstPar) {
  FRows = rows;
  FRecords = records;
  FOpened = *records;
  FAvailable = std::max(available, 0);
  FFirstPar = firstPar;
  FWorking.clear();
  TComboBox* units = Control<TComboBox>("TableWidthCmbBx");
  units->Clear();
  // Percent of nothing is no width: without a width to fill only the unit
  // is offered.
  if (FAvailable > 0) units->AddItem(TextPart(Txt(txtTableTargets), 3), reinterpret_cast<void*>(1));
  units->AddItem(UnitName(), nullptr);
  for (const char* n : {"ColWidthCmbBx", "CellWidthCmbBx"}) {
    TComboBox* box = Control<TComboBox>(n);
    box->Clear();
    box->AddItem(TextPart(Txt(txtTableTargets), 3), reinterpret_cast<void*>(1));
    box->AddItem(UnitName(), nullptr);
  }
  // The target lists of borders and shading: the cells, unless the whole
  // table is selected, and the whole table.
  const bool wholeTable = FDoc && FDoc->GetTableSelectionType() == 3;
  if (FDoc && FDoc->HasSelection() && FDoc->GetTableSelectionType() == 0) gShadingTarget = gBorderTarget = 0;
  for (auto [name, remembered] : {std::pair{"BorderCmbBx", gBorderTarget}, std::pair{"ShadingCmbBx", gShadingTarget}}) {
    TComboBox* target = Control<TComboBox>(name);
    target->Clear();
    if (!wholeTable) target->AddItem(TextPart(Txt(txtTableTargets), FDoc && FDoc->HasSelection() ? 0 : 1), nullptr);
    target->AddItem(TextPart(Txt(txtTableTargets), 2), reinterpret_cast<void*>(1));
    target->SetItemIndex(wholeTable ? 0 : std::min(remembered, target->Count() - 1));
  }
}

// ------------------------------------------------------------ pages

void TTablePropsForm::ShowPage(int page) {
  if (page < 0 || page >= tpPageCount) return;
  FPage = page;
  for (int p = 0; p < tpPageCount; ++p) {
    FPages[p]->SetVisible(p == page);
    FTabs[p]->SetDefault(false);
    FTabs[p]->SetEnabled(p != page);
  }
}

// ------------------------------------------------------------ selection

int32_t TTablePropsForm::RowIndexOf(const TTableRow* row) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i] == row) return static_cast<int32_t>(i);
  return -1;
}

int32_t TTablePropsForm::RowStartPar(int32_t row) const {
  int32_t p = FFirstPar;
  for (int32_t i = 0; i < row && FDoc; ++i) p = FDoc->GetRowEndPar(p) + 1;
  return p;
}

std::vector<int32_t> TTablePropsForm::GetSelectedRows() const {
  std::set<int32_t> rows;
  if (FDoc) {
    auto add = [&](int32_t par) {
      if (par >= 0 && par < FDoc->ParCount() && FDoc->IsTablePar(par)) {
        const int32_t i = RowIndexOf(FDoc->GetTableRow(par));
        if (i >= 0) rows.insert(i);
      }
    };
    if (FDoc->HasSelection()) {
      for (int32_t i = 0; i < FDoc->Selection->Count(); ++i) {
        const TTextRange& r = *FDoc->Selection->GetItem(i);
        for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) add(p);
      }
    } else {
      add(FDoc->Caret.Pos.Par);
    }
  }
  if (rows.empty()) rows.insert(0);
  return {rows.begin(), rows.end()};
}

std::vector<TCellRef> TTablePropsForm::GetTargetCells(bool withContinuations, bool wholeTable) const {
  std::set<TCellRef> cells;
  if (!wholeTable && FDoc) {
    const bool caretOnRowEnd = !FDoc->HasSelection() && FDoc->IsRowEndPar(FDoc->Caret.Pos.Par);
    if (!caretOnRowEnd)
      for (int32_t start : FDoc->GetSelectedCellStarts()) {
        const int32_t row = RowIndexOf(FDoc->GetTableRow(start));
        const int32_t cell = FDoc->GetCellIndex(start);
        if (row >= 0 && cell >= 0 && cell < FWorking[static_cast<size_t>(row)]->CellCount())
          cells.insert({row, cell});
      }
  }
  if (cells.empty())
    for (size_t r = 0; r < FWorking.size(); ++r)
      for (int32_t c = 0; c < FWorking[r]->CellCount(); ++c) cells.insert({static_cast<int32_t>(r), c});
  std::vector<TCellRef> out;
  for (const TCellRef& c : cells)
    if (withContinuations || !IsContinuation(FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell])) out.push_back(c);
  return withContinuations ? WithContinuations(out) : out;
}

std::vector<TCellRef> TTablePropsForm::WithContinuations(std::vector<TCellRef> cells) const {
  std::set<TCellRef> all(cells.begin(), cells.end());
  for (const TCellRef& c : cells) {
    const TTableCell& first = FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell];
    if (!first.MergeFirst) continue;
    for (size_t r = static_cast<size_t>(c.Row) + 1; r < FWorking.size(); ++r) {
      const TRowDefinition& row = *FWorking[r];
      int32_t found = -1;
      for (int32_t k = 0; k < row.CellCount() && found < 0; ++k)
        if (IsContinuation(row.Cells[k]) && std::abs(row.Cells[k].RightEdge - first.RightEdge) <= EdgeTolerance)
          found = k;
      if (found < 0) break;
      all.insert({static_cast<int32_t>(r), found});
    }
  }
  return {all.begin(), all.end()};
}

std::vector<TColumnInterval> TTablePropsForm::GetColumnIntervals() const { return ColumnIntervalsOf(FWorking); }

std::vector<int32_t> TTablePropsForm::GetSelectedColumns() const {
  const std::vector<TColumnInterval> columns = GetColumnIntervals();
  std::set<int32_t> chosen;
  for (const TCellRef& c : GetTargetCells(false, false)) {
    const TRowDefinition& row = *FWorking[static_cast<size_t>(c.Row)];
    const int32_t i = FindColumn(columns, CellLeft(row, c.Cell), row.Cells[c.Cell].RightEdge);
    if (i >= 0) chosen.insert(i);
  }
  if (chosen.empty()) chosen.insert(0);
  return {chosen.begin(), chosen.end()};
}

std::vector<TCellRef> TTablePropsForm::ColumnCells(const std::vector<int32_t>& columns) const {
  const std::vector<TColumnInterval> intervals = GetColumnIntervals();
  std::vector<TCellRef> cells;
  for (size_t r = 0; r < FWorking.size(); ++r)
    for (int32_t c = 0; c < FWorking[r]->CellCount(); ++c) {
      const int32_t i = FindColumn(intervals, CellLeft(*FWorking[r], c), FWorking[r]->Cells[c].RightEdge);
      if (std::find(columns.begin(), columns.end(), i) != columns.end())
        cells.push_back({static_cast<int32_t>(r), c});
    }
  return cells;
}

void TTablePropsForm::NavigateRows(bool forward) {
  if (!FDoc || FWorking.size() < 2) return;
  CommitPendingWidth();
  const std::vector<int32_t> rows = GetSelectedRows();
  const int32_t count = static_cast<int32_t>(FWorking.size());
  const int32_t target = forward ? (rows.back() + 1) % count : (rows.front() + count - 1) % count;
  TTextRange range{};
  FDoc->GetRowRange(RowStartPar(target), range);
  FDoc->SetSelectionRange(range, 0);
  FDoc->CaretToSelectionStart();
  FDoc->ScrollCaretIntoView(0);
  FNavigated = true;
  UpdateControls(Control<TControl>(forward ? "RowNextBtn" : "RowPrevBtn"));
}

void TTablePropsForm::NavigateColumns(bool forward) {
  const std::vector<TColumnInterval> columns = GetColumnIntervals();
  if (!FDoc || columns.size() < 2) return;
  CommitPendingWidth();
  const std::vector<int32_t> chosen = GetSelectedColumns();
  const int32_t count = static_cast<int32_t>(columns.size());
  const int32_t target = forward ? (chosen.back() + 1) % count : (chosen.front() + count - 1) % count;
  TTextRange table{};
  FDoc->GetTableRange(FFirstPar, table);
  TCompoundFragment* cells = FDoc->GetColumnCells(table, UndefinedProp, UndefinedProp,
                                                  columns[static_cast<size_t>(target)].Left,
                                                  columns[static_cast<size_t>(target)].Right);
  if (!IsCaretFragment(cells)) {
    FDoc->Selection->Assign(*cells);
    FDoc->NormalizeFragment(*FDoc->Selection);
    FDoc->SelectionChanged();
    FDoc->Repaint();
    FDoc->CaretToSelectionStart();
    FDoc->ScrollCaretIntoView(0);
  }
  ReleaseFragment(cells);
  FNavigated = true;
  UpdateControls(Control<TControl>(forward ? "ColNextBtn" : "ColPrevBtn"));
}

// ------------------------------------------------------------ refresh

void TTablePropsForm::UpdateControls(TControl* sender) {
  if (!FRecords) return;
  const bool first = FWorking.empty() || sender == nullptr;
  if (FWorking.empty())
    for (TRowDefinition& r : *FRecords) FWorking.push_back(&r);
  FRefreshing = true;
  Load(sender, first);
  FRefreshing = false;
  FNavigated = false;
}

void TTablePropsForm::Load(TControl* sender, bool first) {
  LoadTablePage(sender, first);
  LoadRowPage(sender, first || FNavigated);
  const std::vector<int32_t> columns = GetSelectedColumns();
  TButton* prev = Control<TButton>("ColPrevBtn");
  TButton* next = Control<TButton>("ColNextBtn");
  const bool several = GetColumnIntervals().size() > 1;
  prev->SetEnabled(several);
  next->SetEnabled(several);
  Control<TLabel>("ColLbl")->SetCaption(RunLabel(txtTableColumnLabels, columns));
  LoadWidth(Control<TUpDownEdit>("ColWidthEdt"), Control<TComboBox>("ColWidthCmbBx"), ColumnCells(columns), sender,
            first || FNavigated);
  LoadWidth(Control<TUpDownEdit>("CellWidthEdt"), Control<TComboBox>("CellWidthCmbBx"),
            GetTargetCells(false, false), sender, first || FNavigated);
  LoadCellPage(sender);
  LoadBordersPage(sender);
  LoadShadingPage(sender);
}

void TTablePropsForm::LoadTablePage(TControl* sender, bool first) {
  TUpDownEdit* width = Control<TUpDownEdit>("TableWidthEdt");
  TComboBox* units = Control<TComboBox>("TableWidthCmbBx");
  const bool percent = FAvailable > 0 && FWorking.front()->PreferredWidth != 0;
  if (sender != units) units->SetItemIndex(percent ? 0 : units->Count() - 1);
  const bool showPercent = units->ItemIndex() == 0 && FAvailable > 0;
  if (sender != width && (first || FNavigated || sender == units)) {
    SetWidthUnit(width, showPercent, true);
    const int32_t w = TableWidthOf(FWorking);
    if (showPercent)
      width->SetValue(static_cast<int32_t>(int64_t(w) * 1000 / FAvailable));
    else
      width->SetValueInTwips(w);
  }
  int32_t align = FWorking.front()->Alignment;
  for (const TRowDefinition* r : FWorking)
    if (r->Alignment != align) align = -1;
  const char* aligns[3] = {"AlignLeftRadBtn", "AlignCenterRadBtn", "AlignRightRadBtn"};
  for (int i = 0; i < 3; ++i) Control<TRadioButton>(aligns[i])->SetChecked(align == i);
  TUpDownEdit* indent = Control<TUpDownEdit>("LeftIndentEdt");
  indent->SetEnabled(align == 0);
  if (first) {
    indent->SetValueInTwips(TableLeftOf(FWorking));
    for (int i = 0; i < 4; ++i) {
      TUpDownEdit* e = Control<TUpDownEdit>(kDefMargins[i]);
      const int32_t v = FWorking.front()->Padding[i];
      bool same = v != UndefinedProp;
      for (const TRowDefinition* r : FWorking) same = same && r->Padding[i] == v;
      if (same)
        e->SetValueInTwips(v);
      else
        e->SetBlank(true);
    }
  }
}

void TTablePropsForm::LoadRowPage(TControl* sender, bool reload) {
  const std::vector<int32_t> rows = GetSelectedRows();
  Control<TLabel>("RowLbl")->SetCaption(RunLabel(txtTableRowLabels, rows));
  Control<TButton>("RowPrevBtn")->SetEnabled(FWorking.size() > 1);
  Control<TButton>("RowNextBtn")->SetEnabled(FWorking.size() > 1);
  auto differ = [&](auto field, const std::vector<TRowDefinition*>& defs) {
    for (int32_t r : rows)
      if (field(*defs[static_cast<size_t>(r)]) != field(*defs[static_cast<size_t>(rows.front())])) return true;
    return false;
  };
  std::vector<TRowDefinition*> opened;
  for (TRowDefinition& r : FOpened) opened.push_back(&r);
  const auto height = [](const TRowDefinition& d) { return d.Height; };
  const auto keep = [](const TRowDefinition& d) { return d.Keep; };
  const auto header = [](const TRowDefinition& d) { return d.Header; };
  const TRowDefinition& lead = *FWorking[static_cast<size_t>(rows.front())];

  TCheckBox* check = Control<TCheckBox>("RowHeightChkBx");
  TComboBox* rule = Control<TComboBox>("RowHeightCmbBx");
  TUpDownEdit* edit = Control<TUpDownEdit>("RowHeightEdt");
  if (reload && sender != check) {
    check->SetAllowGrayed(differ(height, opened));
    check->SetState(differ(height, FWorking) ? TCheckBoxState::cbGrayed : StateOf(lead.Height != 0));
  }
  const bool on = check->State() == TCheckBoxState::cbChecked;
  rule->SetEnabled(on);
  edit->SetEnabled(on);
  if (reload || sender == check || sender == rule) {
    if (sender != rule) rule->SetItemIndex(on && lead.Height < 0 ? 1 : 0);
    if (sender != edit) {
      if (!on)
        edit->SetValueInTwips(0);
      else if (differ(height, FWorking))
        edit->SetBlank(true);
      else
        edit->SetValueInTwips(std::abs(lead.Height));
    }
  }
  if (rule->ItemIndex() < 0) rule->SetItemIndex(0);

  TCheckBox* split = Control<TCheckBox>("CantSplitChkBx");
  if (sender != split) {
    split->SetAllowGrayed(differ(keep, opened));
    split->SetState(differ(keep, FWorking) ? TCheckBoxState::cbGrayed : StateOf(lead.Keep == 0));
  }
  TCheckBox* head = Control<TCheckBox>("HeaderRowChkBx");
  if (sender != head) {
    head->SetAllowGrayed(differ(header, opened));
    head->SetState(differ(header, FWorking) ? TCheckBoxState::cbGrayed : StateOf(lead.Header != 0));
  }
  bool contiguous = true;
  for (size_t i = 1; i < rows.size(); ++i) contiguous = contiguous && rows[i] == rows[i - 1] + 1;
  const bool atTop = rows.front() == 0 || FWorking[static_cast<size_t>(rows.front() - 1)]->Header;
  head->SetEnabled(contiguous && atTop);
}

void TTablePropsForm::SetWidthUnit(TUpDownEdit* edit, bool percent, bool table) {
  if (percent) {
    edit->SetTailString("%");
    edit->SetSepDigits(1);
    edit->Min = table ? kTableMinTenths : kCellMinTenths;
    edit->Max = table ? kTableMaxTenths : kCellMaxTenths;
  } else {
    edit->UseMeasurementUnitTail();
    edit->Min = ToCurrentUnit(MinCellWidth);
    edit->Max = ToCurrentUnit(kMaxLength);
  }
}

void TTablePropsForm::LoadWidth(TUpDownEdit* edit, TComboBox* units, const std::vector<TCellRef>& cells,
                                TControl* sender, bool reload) {
  if (cells.empty()) return;
  const TRowDefinition& r0 = *FWorking[static_cast<size_t>(cells.front().Row)];
  const uint8_t relative = r0.Cells[cells.front().Cell].RelativeWidth;
  const int32_t width = CellWidth(r0, cells.front().Cell);
  bool sameFlag = true, sameWidth = true;
  for (const TCellRef& c : cells) {
    const TRowDefinition& r = *FWorking[static_cast<size_t>(c.Row)];
    sameFlag = sameFlag && (r.Cells[c.Cell].RelativeWidth != 0) == (relative != 0);
    sameWidth = sameWidth && CellWidth(r, c.Cell) == width;
  }
  if (sender != units) units->SetItemIndex(sameFlag ? (relative ? 0 : 1) : -1);
  edit->SetEnabled(units->ItemIndex() >= 0);
  if (sender == edit || !(reload || sender == units)) return;
  const bool percent = units->ItemIndex() == 0;
  SetWidthUnit(edit, percent, false);
  const int32_t tableWidth = TableWidthOf(FWorking);
  if (!sameWidth || units->ItemIndex() < 0 || (percent && tableWidth <= 0))
    edit->SetBlank(true);
  else if (percent)
    edit->SetValue(static_cast<int32_t>(int64_t(width) * 1000 / tableWidth));
  else
    edit->SetValueInTwips(width);
}

void TTablePropsForm::LoadCellPage(TControl* sender) {
  const std::vector<TCellRef> cells = GetTargetCells(false, false);
  if (cells.empty()) return;
  auto cellAt = [&](const TCellRef& c) -> const TTableCell& {
    return FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell];
  };
  int32_t valign = cellAt(cells.front()).VertAlign;
  for (const TCellRef& c : cells)
    if (cellAt(c).VertAlign != valign) valign = -1;
  const char* names[3] = {"VAlignTopRadBtn", "VAlignCenterRadBtn", "VAlignBottomRadBtn"};
  for (int i = 0; i < 3; ++i) Control<TRadioButton>(names[i])->SetChecked(valign == i);
  bool allUndefined = true, differ = false;
  for (const TCellRef& c : cells)
    for (int m = 0; m < 4; ++m) {
      allUndefined = allUndefined && cellAt(c).Padding[m] == UndefinedProp;
      differ = differ || cellAt(c).Padding[m] != cellAt(cells.front()).Padding[m];
    }
  TCheckBox* same = Control<TCheckBox>("SameMarginsChkBx");
  if (sender != same)
    same->SetState(differ ? TCheckBoxState::cbGrayed : StateOf(allUndefined));
  const bool own = same->State() == TCheckBoxState::cbUnchecked;
  for (int i = 0; i < 4; ++i) {
    TUpDownEdit* e = Control<TUpDownEdit>(kCellMargins[i]);
    e->SetEnabled(own);
    if (e == sender) continue;
    const int32_t v = cellAt(cells.front()).Padding[kCellMarginSlot[i]];
    bool common = own && v != UndefinedProp;
    for (const TCellRef& c : cells) common = common && cellAt(c).Padding[kCellMarginSlot[i]] == v;
    if (common)
      e->SetValueInTwips(v);
    else
      e->SetBlank(true);
  }
}

int32_t TTablePropsForm::BorderTarget() const {
  const TComboBox* box = Control<TComboBox>("BorderCmbBx");
  const int i = box->ItemIndex();
  return i >= 0 && box->Items().Objects(i) ? 1 : 0;
}

int32_t TTablePropsForm::ShadingTarget() const {
  const TComboBox* box = Control<TComboBox>("ShadingCmbBx");
  const int i = box->ItemIndex();
  return i >= 0 && box->Items().Objects(i) ? 1 : 0;
}

void TTablePropsForm::LoadShadingPage(TControl* sender) {
  TColorPalComboBox* color = Control<TColorPalComboBox>("ShadingColorCmbBx");
  if (sender == color) return;
  const std::vector<TCellRef> cells = GetTargetCells(false, ShadingTarget() == 1);
  if (cells.empty()) return;
  const int32_t shade = FWorking[static_cast<size_t>(cells.front().Row)]->Cells[cells.front().Cell].BgColor;
  bool same = true;
  for (const TCellRef& c : cells) same = same && FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell].BgColor == shade;
  color->SetSelectedColor(same ? static_cast<TColor>(shade) : clNoColor);
}

// ------------------------------------------------------------ changes

void TTablePropsForm::ControlChange(TControl* sender) {
  if (!sender || FWorking.empty()) return;
  if (FRefreshing) {
    FChanged.erase(sender);
    return;
  }
  FChanged.insert(sender);
  const bool widthEdit = sender == Control<TControl>("TableWidthEdt") || sender == Control<TControl>("ColWidthEdt") ||
                         sender == Control<TControl>("CellWidthEdt");
  if (widthEdit) {
    // Applied when another control changes, or at OK.
    FPendingWidth = sender;
    return;
  }
  if (FPendingWidth && FPendingWidth != sender) CommitPendingWidth();
  ApplyChange(sender);
  UpdateControls(sender);
}

bool TTablePropsForm::CommitPendingWidth() {
  if (!FPendingWidth || FApplyingPending) return false;
  TControl* pending = FPendingWidth;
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
    UpdateControls(pending);
  }
  FApplyingPending = false;
  return true;
}

void TTablePropsForm::ApplyTableWidth() {
  TUpDownEdit* edit = Control<TUpDownEdit>("TableWidthEdt");
  const bool percent = Control<TComboBox>("TableWidthCmbBx")->ItemIndex() == 0 && FAvailable > 0;
  const int32_t width = TableWidthOf(FWorking);
  if (width <= 0) return;
  float factor;
  int32_t preferred = 0;
  if (percent) {
    const int32_t tenths = edit->Value();
    preferred = tenths * 5;
    const int32_t hundredths = static_cast<int32_t>(int64_t(width) * 10000 / FAvailable);
    if (hundredths <= 0) return;
    factor = static_cast<float>(tenths * 10) / static_cast<float>(hundredths);
  } else {
    factor = static_cast<float>(edit->GetValueInTwips()) / static_cast<float>(width);
  }
  SetPreferredWidth(FWorking, preferred);
  ScaleTable(FWorking, factor);
}

void TTablePropsForm::ApplyCellWidth(TUpDownEdit* edit, TComboBox* units, const std::vector<TCellRef>& cells) {
  const int unit = units->ItemIndex();
  if (unit < 0) return;
  const int32_t tableWidth = TableWidthOf(FWorking);
  std::map<int32_t, std::vector<int32_t>> byRow;
  for (const TCellRef& c : cells) byRow[c.Row].push_back(c.Cell);
  for (auto& [row, targets] : byRow) {
    TRowDefinition& def = *FWorking[static_cast<size_t>(row)];
    if (unit == 0)
      SetCellPercentWidths(def, targets, edit->Value(), tableWidth);
    else
      SetCellWidths(def, targets, edit->GetValueInTwips());
  }
}

void TTablePropsForm::ApplyChange(TControl* sender) {
  auto is = [&](const char* name) { return sender == Control<TControl>(name); };
  auto valid = [](TControl* c) {
    TUpDownEdit* e = static_cast<TUpDownEdit*>(c);
    return e->IsValid() && !e->Text().empty();
  };
  const std::vector<int32_t> rows = GetSelectedRows();
  if (is("TableWidthCmbBx")) {
    const bool percent = Control<TComboBox>("TableWidthCmbBx")->ItemIndex() == 0 && FAvailable > 0;
    const int32_t preferred =
        percent ? static_cast<int32_t>(int64_t(TableWidthOf(FWorking)) * 10000 / FAvailable / 2) : 0;
    SetPreferredWidth(FWorking, preferred);
    FNavigated = true;
    return;
  }
  const char* aligns[3] = {"AlignLeftRadBtn", "AlignCenterRadBtn", "AlignRightRadBtn"};
  for (int i = 0; i < 3; ++i)
    if (is(aligns[i]))
      for (TRowDefinition* r : FWorking) r->Alignment = i;
  if (is("LeftIndentEdt") && valid(sender))
    MoveTable(FWorking, static_cast<TUpDownEdit*>(sender)->GetValueInTwips() - TableLeftOf(FWorking));
  for (int i = 0; i < 4; ++i)
    if (is(kDefMargins[i]) && valid(sender))
      for (TRowDefinition* r : FWorking) r->Padding[i] = static_cast<TUpDownEdit*>(sender)->GetValueInTwips();

  // Rows.
  if (is("RowHeightChkBx")) {
    const TCheckBoxState s = Control<TCheckBox>("RowHeightChkBx")->State();
    for (int32_t r : rows)
      FWorking[static_cast<size_t>(r)]->Height =
          s == TCheckBoxState::cbGrayed ? FOpened[static_cast<size_t>(r)].Height : 0;
    FNavigated = true;
  }
  const bool exactly = Control<TComboBox>("RowHeightCmbBx")->ItemIndex() == 1;
  if (is("RowHeightEdt") && valid(sender)) {
    const int32_t h = static_cast<TUpDownEdit*>(sender)->GetValueInTwips();
    for (int32_t r : rows) FWorking[static_cast<size_t>(r)]->Height = exactly ? -h : h;
  }
  if (is("RowHeightCmbBx"))
    for (int32_t r : rows) {
      int32_t& h = FWorking[static_cast<size_t>(r)]->Height;
      h = exactly ? -std::abs(h) : std::abs(h);
    }
  if (is("CantSplitChkBx") || is("HeaderRowChkBx")) {
    const bool keep = is("CantSplitChkBx");
    const TCheckBoxState s = static_cast<TCheckBox*>(sender)->State();
    for (int32_t r : rows) {
      TRowDefinition& d = *FWorking[static_cast<size_t>(r)];
      const TRowDefinition& o = FOpened[static_cast<size_t>(r)];
      uint8_t& flag = keep ? d.Keep : d.Header;
      if (s == TCheckBoxState::cbGrayed)
        flag = keep ? o.Keep : o.Header;
      else if (keep)
        flag = s == TCheckBoxState::cbChecked ? 0 : 1;
      else
        flag = s == TCheckBoxState::cbChecked ? 1 : 0;
    }
  }

  // Widths' units.
  for (const char* n : {"ColWidthCmbBx", "CellWidthCmbBx"})
    if (is(n)) {
      const uint8_t relative = static_cast<TComboBox*>(sender)->ItemIndex() == 0 ? 1 : 0;
      const std::vector<TCellRef> cells =
          is("ColWidthCmbBx") ? ColumnCells(GetSelectedColumns()) : GetTargetCells(true, false);
      for (const TCellRef& c : cells) FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell].RelativeWidth = relative;
      FNavigated = true;
    }

  // Cells.
  const std::vector<TCellRef> cells = GetTargetCells(true, false);
  auto cellAt = [&](const TCellRef& c) -> TTableCell& { return FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell]; };
  const char* valigns[3] = {"VAlignTopRadBtn", "VAlignCenterRadBtn", "VAlignBottomRadBtn"};
  for (int i = 0; i < 3; ++i)
    if (is(valigns[i]))
      for (const TCellRef& c : cells) cellAt(c).VertAlign = static_cast<uint8_t>(i);
  if (is("SameMarginsChkBx")) {
    const bool same = Control<TCheckBox>("SameMarginsChkBx")->State() != TCheckBoxState::cbUnchecked;
    const TRowDefinition& first = *FWorking.front();
    for (const TCellRef& c : cells)
      for (int i = 0; i < 4; ++i) cellAt(c).Padding[kCellMarginSlot[i]] = same ? UndefinedProp : first.Padding[i];
  }
  for (int i = 0; i < 4; ++i)
    if (is(kCellMargins[i]) && valid(sender))
      for (const TCellRef& c : cells)
        cellAt(c).Padding[kCellMarginSlot[i]] = static_cast<TUpDownEdit*>(sender)->GetValueInTwips();

  // Shading: a row's own shading first goes down to its unshaded cells.
  if (is("ShadingColorCmbBx")) {
    const TColor color = Control<TColorPalComboBox>("ShadingColorCmbBx")->SelectedColor();
    if (color == clNoColor) return;
    const std::vector<TCellRef> targets = GetTargetCells(true, ShadingTarget() == 1);
    std::set<int32_t> shadedRows;
    for (const TCellRef& c : targets) shadedRows.insert(c.Row);
    for (int32_t r : shadedRows) {
      TRowDefinition& d = *FWorking[static_cast<size_t>(r)];
      if (d.BgColor == AutoColor) continue;
      for (int32_t k = 0; k < d.CellCount(); ++k)
        if (d.Cells[k].BgColor == AutoColor) d.Cells[k].BgColor = d.BgColor;
      d.BgColor = AutoColor;
    }
    for (const TCellRef& c : targets) cellAt(c).BgColor = static_cast<int32_t>(color);
  }
}

// ------------------------------------------------------------ OK

bool TTablePropsForm::ValidateChangedEdits() {
  CommitPendingWidth();
  const bool leftAligned = Control<TRadioButton>("AlignLeftRadBtn")->Checked();
  std::vector<const char*> order = {"TableWidthEdt"};
  if (leftAligned) order.push_back("LeftIndentEdt");
  for (const char* n : kDefMargins) order.push_back(n);
  for (const char* n : {"RowHeightEdt", "ColWidthEdt", "CellWidthEdt"}) order.push_back(n);
  for (const char* n : kCellMargins) order.push_back(n);
  for (const char* n : order) {
    TUpDownEdit* e = Control<TUpDownEdit>(n);
    if (!e->Enabled() || !FChanged.count(e)) continue;
    if (!e->ValidateOrBlank()) {
      for (int p = 0; p < tpPageCount; ++p)
        if (e->Parent() == FPages[p] || (e->Parent() && e->Parent()->Parent() == FPages[p])) ShowPage(p);
      e->SetFocus();
      return false;
    }
  }
  return true;
}

void TTablePropsForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (!ValidateChangedEdits()) {
    SetModalResult(mrNone);
    return;
  }
  gLastPage = FPage;
  gShadingTarget = ShadingTarget();
  gBorderTarget = BorderTarget();
}

// ------------------------------------------------------------ borders

namespace {

TBorderSide NoBorder() {
  TBorderSide s;
  s.Width = 0;
  s.Style = BorderNone;
  s.Color = AutoColor;
  return s;
}

bool Stronger(const TBorderSide& a, const TBorderSide& b) { return CompareBorderSides(a, b) > 0; }

bool SameSide(const TBorderSide& a, const TBorderSide& b) {
  return a.Width == b.Width && a.Style == b.Style && a.Color == b.Color;
}

constexpr int kFacing[4] = {bsRight, bsBottom, bsLeft, bsTop};

// The borders copied from the preview, one entry per zone (entry 0 also
// holds a single copied border), for the rest of the program's run.
struct TTableBorderClip {
  TTableBorderClip() {
    for (TBorderSide& e : Entries) {
      e = NoBorder();
      e.Style = -1;  // nothing copied
    }
  }
  TBorderSide Entries[bzCount];
  bool All = false;
};

TTableBorderClip& BorderClip() {
  static TTableBorderClip clip;
  return clip;
}

}  // namespace

void ResetTableBorderClipboard() { BorderClip() = TTableBorderClip(); }

std::vector<TCellRef> TTablePropsForm::Neighbours(const TCellRef& cell, int side) const {
  std::vector<TCellRef> out;
  const TRowDefinition& row = *FWorking[static_cast<size_t>(cell.Row)];
  if (side == bsLeft || side == bsRight) {
    const int32_t k = cell.Cell + (side == bsLeft ? -1 : 1);
    if (k >= 0 && k < row.CellCount()) out.push_back({cell.Row, k});
    return out;
  }
  const int32_t r = cell.Row + (side == bsTop ? -1 : 1);
  if (r < 0 || r >= static_cast<int32_t>(FWorking.size())) return out;
  const int32_t left = CellLeft(row, cell.Cell), right = row.Cells[cell.Cell].RightEdge;
  const TRowDefinition& other = *FWorking[static_cast<size_t>(r)];
  for (int32_t k = 0; k < other.CellCount(); ++k)
    if (CellLeft(other, k) < right - EdgeTolerance && other.Cells[k].RightEdge > left + EdgeTolerance)
      out.push_back({r, k});
  return out;
}

void TTablePropsForm::LoadBordersPage(TControl* sender) {
  const std::vector<TCellRef> targets = GetTargetCells(false, BorderTarget() == 1);
  auto isTarget = [&](const TCellRef& c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); };
  for (TBorderSide& z : FZones) z.Style = -1;
  FTwoRows = FTwoColumns = false;
  for (const TCellRef& c : targets) {
    const TTableCell& cell = FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell];
    for (int side = 0; side < 4; ++side) {
      const std::vector<TCellRef> around = Neighbours(c, side);
      bool inner = false;
      for (const TCellRef& n : around) inner = inner || isTarget(n);
      if (inner) (side == bsLeft || side == bsRight ? FTwoColumns : FTwoRows) = true;
      TBorderSide& zone = FZones[inner ? (side == bsLeft || side == bsRight ? bzInnerV : bzInnerH) : side];
      auto fold = [&zone](const TBorderSide& v) {
        if (zone.Style == -1)
          zone = v;
        else if (zone.Style != BorderMixed && !SameSide(zone, v))
          zone.Style = BorderMixed;
      };
      if (around.empty()) fold(cell.Borders[side]);
      for (const TCellRef& n : around) {
        const TBorderSide& facing = FWorking[static_cast<size_t>(n.Row)]->Cells[n.Cell].Borders[kFacing[side]];
        fold(Stronger(facing, cell.Borders[side]) ? facing : cell.Borders[side]);
      }
    }
  }
  for (TBorderSide& z : FZones)
    if (z.Style == -1) z = NoBorder();
  // Inside presets need inside edges; the pictures show the sample's cells.
  FPresets[1]->SetVisible(FTwoRows || FTwoColumns);
  FPresets[2]->SetVisible(FTwoRows || FTwoColumns);
  ShowPresetPictures((FTwoRows ? 1 : 0) + (FTwoColumns ? 2 : 0));
  // A width list with nothing chosen takes the strongest shown line's.
  TComboBox* widths = Control<TComboBox>("BorderWidthCmbBx");
  if (widths->ItemIndex() < 0 && sender != widths) {
    int found = 1;
    for (int z = bzCount - 1; z >= 0; --z)
      if (FZones[z].Style != BorderMixed && FZones[z].Style != BorderNone) {
        for (int i = 0; i < BorderWidthCount; ++i)
          if (BorderWidths[i] == FZones[z].Width) found = i;
        Control<TColorPalComboBox>("BorderColorCmbBx")->SetSelectedColor(static_cast<TColor>(FZones[z].Color));
        break;
      }
    widths->SetItemIndex(found);
  }
  DrawBorderPreview();
}

int32_t TTablePropsForm::ChosenBorderWidth() const {
  const int i = Control<TComboBox>("BorderWidthCmbBx")->ItemIndex();
  return BorderWidths[i >= 0 && i < BorderWidthCount ? i : 1];
}

void TTablePropsForm::OfferSide(const TCellRef& n, int facing, const TBorderSide& side, bool wholeTable,
                                const std::vector<TCellRef>& targets) {
  TBorderSide& present = FWorking[static_cast<size_t>(n.Row)]->Cells[n.Cell].Borders[facing];
  auto assign = [&present](const TBorderSide& v) {
    present.Width = v.Width;
    present.Style = v.Style;
    present.Color = v.Color;
  };
  if (wholeTable) return assign(side);
  // The cells across the neighbour's edge: when all are targets the edge
  // is theirs; otherwise a stronger line of the neighbour only gives way
  // to a line that none of them beats.
  const std::vector<TCellRef> across = Neighbours(n, facing);
  bool allTargets = !across.empty();
  for (const TCellRef& a : across)
    allTargets = allTargets && std::find(targets.begin(), targets.end(), a) != targets.end();
  if (allTargets) return assign(side);
  if (!Stronger(present, side)) return;
  for (const TCellRef& a : across) {
    const TBorderSide& theirs = FWorking[static_cast<size_t>(a.Row)]->Cells[a.Cell].Borders[kFacing[facing]];
    if (Stronger(side, theirs)) return;
  }
  assign(side);
}

void TTablePropsForm::ApplyBorders(uint8_t clear, uint8_t set, bool fromClipboard) {
  const bool wholeTable = BorderTarget() == 1;
  const std::vector<TCellRef> targets = GetTargetCells(true, wholeTable);
  auto isTarget = [&](const TCellRef& c) { return std::find(targets.begin(), targets.end(), c) != targets.end(); };
  TBorderSide line = NoBorder();
  line.Style = BorderSingle;
  line.Width = ChosenBorderWidth();
  line.Color = static_cast<int32_t>(Control<TColorPalComboBox>("BorderColorCmbBx")->SelectedColor());
  if (line.Color == static_cast<int32_t>(clNoColor)) line.Color = AutoColor;
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    const TCellRef c = *it;
    for (int zone = bzCount - 1; zone >= 0; --zone) {
      const uint8_t bit = static_cast<uint8_t>(1u << zone);
      if (!((clear | set) & bit)) continue;
      TBorderSide value = (clear & bit) ? NoBorder() : line;
      if (fromClipboard && !(clear & bit)) {
        const TBorderSide& entry = BorderClip().Entries[zone];
        if (entry.Style < 0) continue;  // never copied, or copied mixed
        value = entry.Style == BorderNone ? NoBorder() : entry;
      }
      for (int side = 0; side < 4; ++side) {
        const std::vector<TCellRef> around = Neighbours(c, side);
        bool inner = false;
        for (const TCellRef& n : around) inner = inner || isTarget(n);
        const int sideZone = inner ? (side == bsLeft || side == bsRight ? bzInnerV : bzInnerH) : side;
        if (sideZone != zone) continue;
        TBorderSide& own = FWorking[static_cast<size_t>(c.Row)]->Cells[c.Cell].Borders[side];
        own.Width = value.Width;
        own.Style = value.Style;
        own.Color = value.Color;
        for (const TCellRef& n : around) OfferSide(n, kFacing[side], value, wholeTable, targets);
      }
    }
  }
}

void TTablePropsForm::ClickZone(int zone, uint32_t heldMs) {
  if (zone < 0 || zone >= bzCount) return;
  CommitPendingWidth();
  const TBorderSide& shown = FZones[zone];
  if (heldMs > 1000) {
    // A long press picks the zone's line up.
    if (shown.Style >= 1 && shown.Style <= 254) {
      for (int i = 0; i < BorderWidthCount; ++i)
        if (BorderWidths[i] == shown.Width) Control<TComboBox>("BorderWidthCmbBx")->SetItemIndex(i);
      Control<TColorPalComboBox>("BorderColorCmbBx")->SetSelectedColor(static_cast<TColor>(shown.Color));
    }
    return;
  }
  const int32_t color = static_cast<int32_t>(Control<TColorPalComboBox>("BorderColorCmbBx")->SelectedColor());
  const bool same = shown.Style == BorderSingle && shown.Width == ChosenBorderWidth() && shown.Color == color;
  const uint8_t bit = static_cast<uint8_t>(1u << zone);
  ApplyBorders(same ? bit : 0, same ? 0 : bit);
  UpdateControls(Control<TControl>("BorderPaintBox"));
}

// The fourteen preset pictures: for each sample layout (one cell, two rows,
// two columns, two by two) the presets it offers, with the lines a preset
// sets solid and the others as grey guides.
void DrawTablePresetGlyph(TBitmap& bmp, int preset, int layout, int32_t size) {
  size = std::max<int32_t>(size, 8);
  bmp.SetSize(size, size);
  bmp.Fill(0xFFFFFF);
  TCanvas& c = bmp.Canvas();
  const int32_t m = size / 8, l = m, t = m, r = size - m, b = size - m, mid = size / 2;
  const int32_t thick = std::max<int32_t>(1, size / 12);
  const bool twoRows = layout == 1 || layout == 3, twoColumns = layout == 2 || layout == 3;
  // Left, top, right, bottom, the inner horizontal and the inner vertical
  // line, as the zones are numbered.
  const TRect lines[bzCount] = {TRect{l, t, l + thick, b},
                                TRect{l, t, r, t + thick},
                                TRect{r - thick, t, r, b},
                                TRect{l, b - thick, r, b},
                                TRect{l, mid - thick / 2, r, mid - thick / 2 + thick},
                                TRect{mid - thick / 2, t, mid - thick / 2 + thick, b}};
  const bool shown[bzCount] = {true, true, true, true, twoRows, twoColumns};
  static const uint8_t kSet[4] = {0, bzInside, bzOutside, bzAll};
  const uint8_t set = kSet[std::clamp(preset, 0, 3)];
  for (int z = 0; z < bzCount; ++z) {
    if (!shown[z]) continue;
    const TRect& rc = lines[z];
    for (int32_t y = rc.Top; y < rc.Bottom; ++y)
      for (int32_t x = rc.Left; x < rc.Right; ++x)
        if ((x + y) % 2 == 0) bmp.SetPixel(x, y, 0xA0A0A0);
  }
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = 0x000000;
  for (int z = 0; z < bzCount; ++z)
    if (shown[z] && (set & (1u << z))) c.FillRect(lines[z]);
}

void TTablePropsForm::ShowPresetPictures(int layout) {
  if (layout == FPresetLayout) return;
  FPresetLayout = layout;
  for (int i = 0; i < 4; ++i) {
    TBitmap glyph;
    DrawTablePresetGlyph(glyph, i, layout, FPresets[i]->Width() * 2 / 3);
    FPresets[i]->SetGlyph(glyph);
  }
}

void TTablePropsForm::BorderMenuStates(int zone, bool states[4]) const {
  const TTableBorderClip& clip = BorderClip();
  const bool hovered = zone >= 0 && zone < bzCount;
  bool anyCopied = false;
  for (const TBorderSide& e : clip.Entries) anyCopied = anyCopied || e.Style >= 0;
  states[0] = hovered && FZones[zone].Style != BorderMixed;
  states[1] = true;
  states[2] = hovered && !clip.All && clip.Entries[0].Style >= 0;
  states[3] = clip.All && anyCopied;
}

void TTablePropsForm::CopyZone(int zone) {
  if (zone < 0 || zone >= bzCount || FZones[zone].Style == BorderMixed) return;
  TTableBorderClip& clip = BorderClip();
  clip.Entries[0] = FZones[zone];
  clip.All = false;
}

void TTablePropsForm::CopyAllZones() {
  TTableBorderClip& clip = BorderClip();
  for (int z = 0; z < bzCount; ++z) clip.Entries[z] = FZones[z];
  clip.All = true;
}

void TTablePropsForm::PasteZone(int zone) {
  bool states[4];
  BorderMenuStates(zone, states);
  if (!states[2] || FWorking.empty()) return;
  TTableBorderClip& clip = BorderClip();
  clip.Entries[zone] = clip.Entries[0];
  ApplyBorders(0, static_cast<uint8_t>(1u << zone), true);
  CommitPendingWidth();
  UpdateControls(Control<TControl>("BorderPaintBox"));
}

void TTablePropsForm::PasteAllZones() {
  bool states[4];
  BorderMenuStates(-1, states);
  if (!states[3] || FWorking.empty()) return;
  ApplyBorders(0, bzAll, true);
  CommitPendingWidth();
  UpdateControls(Control<TControl>("BorderPaintBox"));
}

void TTablePropsForm::PresetClick(int preset) {
  static const uint8_t kPresets[4][2] = {{bzAll, 0}, {bzOutside, bzInside}, {bzInside, bzOutside}, {0, bzAll}};
  if (preset < 0 || preset > 3 || FWorking.empty()) return;
  CommitPendingWidth();
  ApplyBorders(kPresets[preset][0], kPresets[preset][1]);
  UpdateControls(FPresets[preset]);
}

std::string TTablePropsForm::ZoneHint(int zone) const {
  if (zone < 0 || zone >= bzCount) return std::string();
  const TBorderSide& z = FZones[zone];
  if (z.Style == BorderMixed) return Txt(txtFmtDlgBorderMixed);
  if (z.Style == BorderNone) return Txt(txtFmtDlgBorderNone);
  std::string hint = Txt(txtFmtDlgBorderHint);
  const std::string width = FormatBorderWidth(z.Width);
  const size_t w = hint.find("%s");
  if (w != std::string::npos) hint.replace(w, 2, width);
  const size_t c = hint.find("%s");
  if (c != std::string::npos) hint.replace(c, 2, DocColorName(static_cast<uint32_t>(z.Color)));
  return hint;
}

int TTablePropsForm::ZoneAt(int32_t x, int32_t y) const {
  for (int z = 0; z < bzCount; ++z) {
    const TRect& r = FZoneRects[z];
    if (r.Right > r.Left && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return z;
  }
  return -1;
}

void TTablePropsForm::DrawBorderPreview() {
  TPaintBox* box = Control<TPaintBox>("BorderPaintBox");
  const int32_t w = std::max(box->Width(), 0), h = std::max(box->Height(), 0);
  FPreview->SetSize(w, h);
  for (TRect& r : FZoneRects) r = TRect{0, 0, 0, 0};
  if (w < 40 || h < 40) return;
  TCanvas& c = FPreview->Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = DocPaletteColor(3, 0xFFFFFF);
  c.FillRect(TRect{0, 0, w, h});
  const int32_t L = 25, T = 12, R = w - 25, B = h - 12;
  const int32_t mx = (L + R) / 2, my = (T + B) / 2;
  // Where each zone's line runs: x0, y0, x1, y1.
  const TRect lines[bzCount] = {TRect{L, T, L, B}, TRect{L, T, R, T},   TRect{R, T, R, B},
                                TRect{L, B, R, B}, TRect{L, my, R, my}, TRect{mx, T, mx, B}};
  FZoneRects[bzLeft] = TRect{L - 5, T, L + 4, B};
  FZoneRects[bzTop] = TRect{L, T - 5, R, T + 4};
  FZoneRects[bzRight] = TRect{R - 5, T, R + 4, B};
  FZoneRects[bzBottom] = TRect{L, B - 5, R, B + 4};
  if (FTwoRows) FZoneRects[bzInnerH] = TRect{L - 1, my - 4, R, my + 5};
  if (FTwoColumns) FZoneRects[bzInnerV] = TRect{mx - 4, T, mx + 5, B};
  for (int z = 0; z < bzCount; ++z) {
    if (z == bzInnerH && !FTwoRows) continue;
    if (z == bzInnerV && !FTwoColumns) continue;
    const TRect& ln = lines[z];
    const TBorderSide& side = FZones[z];
    const bool shown = side.Style != BorderNone && side.Style != BorderMixed;
    const int32_t thick = shown ? std::max<int32_t>(1, side.Width * 96 / 1440) : 1;
    const TColor color = side.Style == BorderMixed ? 0x808080
                         : !shown                  ? 0xC0C0C0
                         : side.Color == AutoColor ? DocPaletteColor(0, 0x000000)
                                                   : static_cast<TColor>(side.Color);
    c.Brush.Color = color;
    const bool vertical = ln.Left == ln.Right;
    const TRect fill = vertical ? TRect{ln.Left - thick / 2, ln.Top, ln.Left - thick / 2 + thick, ln.Bottom}
                                : TRect{ln.Left, ln.Top - thick / 2, ln.Right, ln.Top - thick / 2 + thick};
    if (shown || side.Style == BorderMixed) {
      c.FillRect(fill);
    } else {
      // A dotted guide where there is no line.
      for (int32_t y = fill.Top; y < fill.Bottom; ++y)
        for (int32_t x = fill.Left; x < fill.Right; ++x)
          if ((x + y) % 3 == 0) FPreview->SetPixel(x, y, color);
    }
  }
  c.Brush.Color = 0x808080;
  c.FrameRect(TRect{0, 0, w, h});
  box->Invalidate();
}

// ------------------------------------------------------------ Default...

bool WriteDefaultTableTemplate(const std::vector<TRowDefinition>& rows) {
  if (rows.empty() || !CloseDefaultTableDocument()) return false;
  std::unique_ptr<TDoc> doc(NewHeadlessDoc());
  TInsertTableRequest request;
  request.Templates = &rows;
  doc->DoDataOperation(ocInsertTable, &request);
  // The pipeline replaces the old file only with a complete new one; a
  // write that fails leaves it and is reported here, with another try.
  const std::string path = GetDefaultTablePath();
  for (;;) {
    if (doc->SaveCopyToPath(path, 0) == 0) return true;
    if (ShowFileAccessError(Utf8ToUtf16(path), 1) != idRetry) return false;
  }
}

void TTablePropsForm::DefBtnClick() {
  if (!FRecords || !ValidateChangedEdits()) return;
  if (ShowMessageBox(Txt(txtTableDefaultQuestion), mkConfirm, mbYesNo) != idYes) return;
  std::vector<TRowDefinition> rows;
  for (const TRowDefinition* r : FWorking) rows.push_back(*r);
  (void)WriteDefaultTableTemplate(rows);
}

// ------------------------------------------------------------ the command

void ExecuteTablePropertiesDialog(TDoc& doc) {
  const int32_t par = doc.HasSelection() ? doc.Selection->GetSpan().Start.Pos.Par : doc.Caret.Pos.Par;
  if (par < 0 || par >= doc.ParCount() || !doc.IsTablePar(par)) return;
  std::vector<TTableRow*> rows;
  TTextRange range{};
  doc.GetTableRows(par, rows, range);
  if (rows.empty()) return;
  std::vector<TRowDefinition> records;
  records.reserve(rows.size());
  for (TTableRow* r : rows) records.push_back(r->Def);
  // The width the table fills: the layout's, else the section's text width.
  int32_t available = rows.front()->Def.FillWidth;
  if (available <= 0)
    if (TSection* section = doc.GetSectionOfPar(range.Start.Pos.Par)) {
      const TPageParams& p = section->PageParams;
      available = p.PageWidth - p.LeftMargin - p.RightMargin;
    }
  {
    TTablePropsForm dialog(nullptr, &doc);
    dialog.SetRows(rows, &records, available, range.Start.Pos.Par);
    dialog.UpdateControls(nullptr);
    if (dialog.ShowModal() != mrOk) return;
  }
  TRowsFormatRequest request;
  request.Rows = rows;
  request.Defs = std::move(records);
  request.Alignment = -1;
  request.Par = range.Start.Pos.Par;
  doc.DoDataOperation(ocFormatTableRows, &request);
}
