// The table commands of the object family: inserting tables, rows, columns
// and cells, selecting cells, columns, rows and tables, merging, splitting,
// distributing, cell alignment, header rows, gridlines, the conversions
// between tables and text, and Table Properties.  The commands with a
// dialog open it through the table dialogs the program registers; without
// them they run with the counts, directions and separator the options
// remember, and Table Properties is not available.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommands.h"
#include "ui/commands/objects/TableDialogs.h"

namespace {

// General flags: the remembered directions of Insert Cells (down) and
// Delete Cells (left).
constexpr uint32_t gfInsertCellsDown = 0x4000, gfDeleteCellsLeft = 0x2000;
// The [View] flag that shows table gridlines.
constexpr uint32_t vfGridlines = 0x04;

int32_t Clamp(int32_t value, int32_t low, int32_t high, int32_t fallback) {
  return value < low || value > high ? fallback : value;
}

// The separator and columns of selected text that becomes a table: tabs
// when a paragraph holds one (as many columns as the most tabs in a
// paragraph give), else one paragraph a cell in one column.
void ProposeTextTable(TDoc& doc, TTextToTableRequest& request) {
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  int32_t tabs = -1, pars = 0;
  for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par; ++p) {
    if (p == span.End.Pos.Par && span.End.Pos.Offset == 0 && p > span.Start.Pos.Par) break;
    ++pars;
    int32_t count = 0;
    for (int32_t i = 0, n = DocCore(doc).GetParLength(p); i < n; ++i)
      if (DocCore(doc).GetParChar(p, i) == u'\t') ++count;
    tabs = std::max(tabs, count);
  }
  if (tabs > 0) {
    request.Separator = u'\t';
    request.Columns = std::min(tabs + 1, MaxRowCells);
  } else {
    request.Separator = 2;
    request.Columns = 1;
  }
  request.Rows = std::max(pars, 1);
}

// What Insert Table tells about a selection it converts (the conversion
// goes on): several separate ranges, or a bookmark or field that the
// selection cuts.
void WarnAboutSelection(TDoc& doc) {
  if (DocSelection(doc).Selection->Count() > 1) {
    std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> copy(CloneFragment(*DocSelection(doc).Selection),
                                                                          ReleaseFragment);
    DocSelection(doc).NormalizeFragment(*copy);
    if (copy->Count() > 1) ShowMessageBox(Txt(txtMultipleSelectionRefused), mkInformation, mbOK);
  }
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  for (TField* field : DocFields(doc).GetFieldsInRange(span)) {
    if ((field->Kind != fkField && field->Kind != fkBookmark) || IsEmptyRange(field->Range)) continue;
    const bool encloses =
        ComparePos(field->Range.Start.Pos, span.Start.Pos) < 0 && ComparePos(field->Range.End.Pos, span.End.Pos) > 0;
    if (!encloses) {
      ShowMessageBox(Txt(txtTableCutsFields), mkInformation, mbOK);
      return;
    }
  }
}

// The default table template opened for editing: read when it exists, else
// a new document under its path with a table of 10 by 10; its table is
// selected and the user told how to use it.
void EditDefaultTable() {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  const std::string path = GetDefaultTablePath();
  TDoc* doc = dispatcher.FindOpenDocument(path, true);
  if (!doc && FileExists(path)) {
    (void)dispatcher.OpenDocument(path, 7, odNoRecentLists);
    doc = dispatcher.FindOpenDocument(path, true);
  }
  if (!doc && (doc = dispatcher.NewDocumentQuietly()) != nullptr) {
    DocFiles(*doc).FilePath = path;
    DocCore(*doc).SetMode(mfNeverSaved, false);
    PendingWork(pwDocBarRebuild) = 1;
    UpdateDocWindowCaptions(doc);
  }
  if (!doc) return;
  dispatcher.ActivateDocument(*doc);
  int32_t first = 0;
  while (first < DocCore(*doc).ParCount() && !DocTables(*doc).IsTablePar(first)) ++first;
  if (first >= DocCore(*doc).ParCount()) {
    DocSelection(*doc).PlaceCaret(0, 0, 0, 4);
    TInsertTableRequest request;
    request.Rows = request.Columns = 10;
    DocState(*doc).DoDataOperation(ocInsertTable, &request);
    DocFiles(*doc).HasTables = true;
    for (first = 0; first < DocCore(*doc).ParCount() && !DocTables(*doc).IsTablePar(first);) ++first;
  }
  if (first < DocCore(*doc).ParCount()) {
    TTextRange table{};
    DocTables(*doc).GetTableRange(first, table);
    DocSelection(*doc).SetSelectionRange(table, 0);
  }
  DocState(*doc).SetModified(false);
  DocUndo(*doc).ClearUndoList();
  ShowMessageBox(Txt(txtTableEditDefaultsInfo), mkInformation, mbOK);
}

void InsertTable(TDoc& doc) {
  if (GetTableDialogs().Has(TTableDialog::InsertTable)) {
    if (GetTableDialogs().InsertTable(doc) == TInsertTableOutcome::EditDefaultTable) EditDefaultTable();
    return;
  }
  if (DocSelection(doc).HasSelection()) {
    WarnAboutSelection(doc);
    TTextToTableRequest request;
    ProposeTextTable(doc, request);
    DocState(doc).DoDataOperation(ocConvertTextToTable, &request);
    DocFiles(doc).HasTables = true;
    return;
  }
  TInsertTableRequest request;
  request.Columns = Clamp(GeneralOptions.TblData[0], 1, MaxRowCells, 5);
  request.Rows = Clamp(GeneralOptions.InsTableRows, 1, 0x4000, 5);
  DocState(doc).DoDataOperation(ocInsertTable, &request);
  // The table commands look for tables only in documents that have some.
  DocFiles(doc).HasTables = true;
}

void SplitCells(TDoc& doc) {
  if (GetTableDialogs().Has(TTableDialog::SplitCells)) return GetTableDialogs().SplitCells(doc);
  TSplitCellsRequest request;
  request.Columns = Clamp(GeneralOptions.TblData[1], 1, MaxRowCells, 2);
  request.Rows = Clamp(GeneralOptions.TblData[2], 1, MaxRowCells, 1);
  if (request.Columns == 1 && request.Rows == 1) {
    // Nothing to split; the next split proposes two columns.
    GeneralOptions.TblData[1] = 2;
    return;
  }
  DocState(doc).DoDataOperation(ocSplitCells, &request);
}

void DeleteCells(TDoc& doc) {
  if (GetTableDialogs().Has(TTableDialog::DeleteCells)) return GetTableDialogs().DeleteCells(doc);
  uint8_t mode = static_cast<uint8_t>(DocTables(doc).GetTableSelectionType());
  if (mode == 0) mode = (GeneralOptions.Flags & gfDeleteCellsLeft) ? dcdShiftLeft : dcdShiftUp;
  DocState(doc).DoDataOperation(ocDeleteCells, &mode);
}

// The cell, row or table of the caret becomes the selection.
void SelectCell(TDoc& doc) {
  TTextRange range{};
  DocTables(doc).GetCellRange(DocSelection(doc).Caret.Pos.Par, range);
  DocSelection(doc).SetSelection(range.Start.Pos.Par, range.Start.Pos.Offset, range.End.Pos.Par,
                                 DocCore(doc).GetParLength(range.End.Pos.Par), 0);
  ApplyFormatToolToSelection();
}

void SelectColumn(TDoc& doc) {
  int32_t left = 0, right = 0;
  DocTables(doc).GetCellXBounds(DocSelection(doc).Caret.Pos.Par, left, right);
  TTextRange table{};
  DocTables(doc).GetTableRange(DocSelection(doc).Caret.Pos.Par, table);
  TCompoundFragment* cells = DocTables(doc).GetColumnCells(table, UndefinedProp, UndefinedProp, left, right);
  if (!IsCaretFragment(cells)) {
    DocSelection(doc).Selection->Assign(*cells);
    DocSelection(doc).SelectionChanged();
    DocView(doc).Repaint();
  }
  ReleaseFragment(cells);
  ApplyFormatToolToSelection();
}

void SelectRow(TDoc& doc) {
  TTextRange range{};
  DocTables(doc).GetRowRange(DocSelection(doc).Caret.Pos.Par, range);
  DocSelection(doc).SetSelectionRange(range, 0);
  ApplyFormatToolToSelection();
}

void SelectTable(TDoc& doc) {
  TTextRange range{};
  DocTables(doc).GetTableRange(DocSelection(doc).Caret.Pos.Par, range);
  DocSelection(doc).SetSelectionRange(range, 0);
  DocSelection(doc).SnapAnchorToSelection();
  ApplyFormatToolToSelection();
}

// The rows of the selection with their first and last paragraphs, in
// order, each once; without a selection the caret's row.
struct TRowSpan {
  TTableRow* Row;
  int32_t First, Last;
};
std::vector<TRowSpan> GatherRows(TDoc& doc) {
  std::vector<TRowSpan> rows;
  auto add = [&](int32_t par) {
    if (!DocTables(doc).IsTablePar(par)) return;
    TTableRow* row = DocTables(doc).GetTableRow(par);
    if (!row) return;
    for (const TRowSpan& r : rows)
      if (r.Row == row) return;
    rows.push_back({row, DocTables(doc).GetRowStartPar(par), DocTables(doc).GetRowEndPar(par)});
  };
  if (DocSelection(doc).HasSelection()) {
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) add(p);
    }
  } else {
    add(DocSelection(doc).Caret.Pos.Par);
  }
  return rows;
}

// Changes the selected cells (or the caret's) in one undo step for all
// their rows; alignment, when not -1, aligns their paragraphs too.
void ChangeSelectedCells(TDoc& doc, const std::function<void(TTableCell&)>& change, int32_t alignment) {
  const std::vector<TRowSpan> rows = GatherRows(doc);
  if (rows.empty()) return;
  std::map<TTableRow*, TRowDefinition> defs;
  for (const TRowSpan& r : rows) defs[r.Row] = r.Row->Def;
  for (int32_t cellStart : DocTables(doc).GetSelectedCellStarts()) {
    TTableRow* row = DocTables(doc).GetTableRow(cellStart);
    const auto it = defs.find(row);
    const int32_t cell = DocTables(doc).GetCellIndex(cellStart);
    if (it == defs.end() || cell < 0 || cell >= it->second.CellCount()) continue;
    change(it->second.Cells[cell]);
  }
  TRowsFormatRequest request;
  for (const TRowSpan& r : rows) {
    request.Rows.push_back(r.Row);
    request.Defs.push_back(defs[r.Row]);
  }
  request.Alignment = alignment;
  request.Par = rows.front().First;
  DocState(doc).DoDataOperation(ocFormatTableRows, &request);
}

// The vertical alignment of the selected cells (or the caret's) and the
// horizontal alignment of their paragraphs, from the 3 x 3 grid.
void AlignCells(TDoc& doc, int32_t grid) {
  ChangeSelectedCells(
      doc, [grid](TTableCell& cell) { cell.VertAlign = static_cast<uint8_t>(grid / 3); }, grid % 3);
}

// The shading colour of the selected cells (or the caret's); AutoColor
// takes the shading away.  One undo step for all the rows.
void ShadeCells(TDoc& doc, int32_t colour) {
  ChangeSelectedCells(
      doc, [colour](TTableCell& cell) { cell.BgColor = colour; }, -1);
}

}  // namespace

int32_t CommonCellShading(TDoc& doc) {
  std::vector<int32_t> starts = DocTables(doc).GetSelectedCellStarts();
  if (starts.empty() && DocTables(doc).IsTablePar(DocSelection(doc).Caret.Pos.Par))
    starts.push_back(DocTables(doc).GetCellStartPar(DocSelection(doc).Caret.Pos.Par));
  int32_t common = UndefinedProp;
  bool first = true;
  for (int32_t cellStart : starts) {
    TTableRow* row = DocTables(doc).GetTableRow(cellStart);
    const int32_t cell = DocTables(doc).GetCellIndex(cellStart);
    if (!row || cell < 0 || cell >= row->Def.CellCount()) continue;
    const int32_t colour = row->Def.Cells[cell].BgColor;
    if (first) {
      common = colour;
      first = false;
    } else if (colour != common) {
      return UndefinedProp;
    }
  }
  return common;
}

namespace {

// Repeat as header row: switched on for a run of rows at the top of the
// table (or after header rows) when one of them is not a header row yet,
// else switched off.
void ToggleHeaderRows(TDoc& doc) {
  const std::vector<TRowSpan> rows = GatherRows(doc);
  if (rows.empty()) return;
  bool contiguous = true;
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i].First != rows[i - 1].Last + 1) contiguous = false;
  const int32_t first = rows.front().First;
  bool atTop = first == DocTables(doc).GetTableStartPar(first);
  if (!atTop) {
    TTableRow* before = DocTables(doc).GetTableRow(first - 1);
    atTop = before && before->Def.Header;
  }
  bool someNotHeader = false;
  for (const TRowSpan& r : rows)
    if (!r.Row->Def.Header) someNotHeader = true;
  const uint8_t flag = contiguous && atTop && someNotHeader ? 1 : 0;
  TRowsFormatRequest request;
  for (const TRowSpan& r : rows) {
    request.Rows.push_back(r.Row);
    request.Defs.push_back(r.Row->Def);
    request.Defs.back().Header = flag;
  }
  request.Par = first;
  DocState(doc).DoDataOperation(ocFormatTableRows, &request);
}

void ToggleGridlines() {
  ViewOptions.Flags ^= vfGridlines;
  GetDocDispatcher().RefreshAllLayouts();
}

class TTableCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdInsertTable:
      case cmdInsertRowsAbove:
      case cmdInsertRowsBelow:
      case cmdInsertColumnsToTheLeft:
      case cmdInsertColumnsToTheRight:
      case cmdInsertCells:
      case cmdSelectCell:
      case cmdSelectColumn:
      case cmdSelectRow:
      case cmdSelectTable:
      case cmdTableGridlines:
      case cmdMergeCells:
      case cmdSplitCells:
      case cmdSplitTable:
      case cmdDeleteCells:
      case cmdDistributeRowsEvenly:
      case cmdDistributeColumnsEvenly:
      case cmdTableToText:
      case cmdRepeatHeaderRows: return true;
      case cmdTableProperties: return GetTableDialogs().Has(TTableDialog::TableProperties);
      default: return id >= cmdAlignTopLeft && id <= cmdAlignBottomRight;
    }
  }
  void Execute(TCommandId id, const void*) override {
    if (id == cmdTableGridlines) {
      ToggleGridlines();
      MarkUiDirty();
      return;
    }
    TDoc* target = BeginDocumentCommand();
    if (!target) return;
    TDoc& doc = *target;
    switch (id) {
      case cmdInsertTable: InsertTable(doc); break;
      case cmdInsertRowsAbove: DocState(doc).DoSimpleOperation(ocInsertRowsAbove); break;
      case cmdInsertRowsBelow: DocState(doc).DoSimpleOperation(ocInsertRowsBelow); break;
      case cmdInsertColumnsToTheLeft: DocState(doc).DoSimpleOperation(ocInsertColumnsLeft); break;
      case cmdInsertColumnsToTheRight: DocState(doc).DoSimpleOperation(ocInsertColumnsRight); break;
      case cmdInsertCells: {
        if (GetTableDialogs().Has(TTableDialog::InsertCells)) {
          GetTableDialogs().InsertCells(doc);
          break;
        }
        uint8_t down = (GeneralOptions.Flags & gfInsertCellsDown) ? 1 : 0;
        DocState(doc).DoDataOperation(ocInsertCells, &down);
        break;
      }
      case cmdSelectCell: SelectCell(doc); break;
      case cmdSelectColumn: SelectColumn(doc); break;
      case cmdSelectRow: SelectRow(doc); break;
      case cmdSelectTable: SelectTable(doc); break;
      case cmdMergeCells: DocState(doc).DoSimpleOperation(ocMergeCells); break;
      case cmdSplitCells: SplitCells(doc); break;
      case cmdSplitTable: DocState(doc).DoSimpleOperation(ocSplitTable); break;
      case cmdDeleteCells: DeleteCells(doc); break;
      case cmdDistributeRowsEvenly: DocState(doc).DoSimpleOperation(ocDistributeRowsEvenly); break;
      case cmdDistributeColumnsEvenly: DocState(doc).DoSimpleOperation(ocDistributeColumnsEvenly); break;
      case cmdTableProperties: GetTableDialogs().TableProperties(doc); break;
      case cmdTableToText:
        if (GetTableDialogs().Has(TTableDialog::TableToText))
          GetTableDialogs().TableToText(doc);
        else
          DocState(doc).DoSimpleOperation(ocConvertTableToText);
        break;
      case cmdRepeatHeaderRows: ToggleHeaderRows(doc); break;
      default:
        if (id >= cmdAlignTopLeft && id <= cmdAlignBottomRight) AlignCells(doc, id - cmdAlignTopLeft);
        break;
    }
    MarkUiDirty();
  }
};

TTableCommands g_tables;

// 215100: the colour chosen in the cell shading drop-down of the tool band.
class TCellShadingCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdCellShadingValue; }
  void Execute(TCommandId, const void* value) override {
    if (!value) return;
    TDoc* target = BeginDocumentCommand();
    if (!target) return;
    ShadeCells(*target, *static_cast<const int32_t*>(value));
    MarkUiDirty();
  }
};

TCellShadingCommand g_cellShading;

}  // namespace

void RegisterTableCommands() {
  AddCommandFamilyPart(TCommandFamily::Object, &g_tables);
  AddCommandFamilyPart(TCommandFamily::DropDown, &g_cellShading);
}

void UnregisterTableCommands() {
  RemoveCommandFamilyPart(TCommandFamily::DropDown, &g_cellShading);
  RemoveCommandFamilyPart(TCommandFamily::Object, &g_tables);
}
