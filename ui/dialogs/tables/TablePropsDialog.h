// The Table Properties dialog: table width, alignment, indent and default
// cell margins; row heights and flags; column and cell widths; cell
// alignment and margins; cell borders and shading.  It edits a copy of the
// row records of the table that holds the selection; its Previous and Next
// buttons move the document's selection, so it always edits the selected
// rows, columns or cells.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "foundation/forms/BaseForms.h"
#include "ui/dialogs/tables/TableGeometry.h"

class TBitmap;
class TCheckBox;
class TColorPalComboBox;
class TComboBox;
class TDoc;
class TPopupMenu;
class TRadioButton;
class TTableRow;
class TUpDownEdit;

// The border zones of the Borders page: the outside edges of the target
// block, then the inside horizontal and vertical edges.
enum TBorderZone : int { bzLeft, bzTop, bzRight, bzBottom, bzInnerH, bzInnerV, bzCount };
constexpr uint8_t bzOutside = 15, bzInside = 48, bzAll = 63;
// What a zone shows when its cells differ.
constexpr int32_t BorderMixed = int32_t(0x80000000);

// The pages, in order.
enum TTablePropsPage : int { tpTable, tpRow, tpColumn, tpCell, tpBorders, tpShading, tpPageCount };

// A cell of the working rows: row index in the table, cell index in it.
struct TCellRef {
  int32_t Row, Cell;
  bool operator<(const TCellRef& o) const { return Row != o.Row ? Row < o.Row : Cell < o.Cell; }
  bool operator==(const TCellRef& o) const { return Row == o.Row && Cell == o.Cell; }
};

class TTablePropsForm : public TStdDlgForm {
 public:
  TTablePropsForm(TComponent* owner, TDoc* doc);
  ~TTablePropsForm() override;
  const char* ClassName() const override { return "TTablePropsForm"; }

  // The table's rows and one record per row, in order (both stay the
  // caller's), and the width the table may fill (0: none known, percent
  // widths are then not offered).
  void SetRows(const std::vector<TTableRow*>& rows, std::vector<TRowDefinition>* records, int32_t available,
               int32_t firstPar);

  // Refreshes the pages from the working rows; nil is the first fill.  The
  // sender keeps what the user typed.
  void UpdateControls(TControl* sender);
  void ControlChange(TControl* sender);
  void DlgButtonClick(TControl* sender) override;
  // "Default...": after a question the edited rows become the template new
  // tables take.
  void DefBtnClick();
  void ShowPage(int page);
  int PageIndex() const { return FPage; }

  // Applies a typed width that waits; false when none did.
  bool CommitPendingWidth();
  // Checks the edits the user changed; false (the edit focused) at the
  // first that is neither valid nor blank.
  bool ValidateChangedEdits();

  // The rows the selection touches (the caret's row), ascending.
  std::vector<int32_t> GetSelectedRows() const;
  std::vector<TColumnInterval> GetColumnIntervals() const;
  std::vector<int32_t> GetSelectedColumns() const;
  // The cells the pages change: the selected cells or the caret's, or the
  // whole table; continuation cells of vertical merges only when asked.
  std::vector<TCellRef> GetTargetCells(bool withContinuations, bool wholeTable) const;
  // Selects the next (previous) row or column in the document, wrapping
  // round at the ends.
  void NavigateRows(bool forward);
  void NavigateColumns(bool forward);

  // The Borders page: what the six zones show, the zones to clear and to
  // set (bit sets) applied to the target cells and offered to their
  // neighbours, and a click on a zone held for heldMs.
  const TBorderSide& Zone(int zone) const { return FZones[zone]; }
  bool TwoPreviewRows() const { return FTwoRows; }
  bool TwoPreviewColumns() const { return FTwoColumns; }
  // fromClipboard: the zones to set take the border clipboard's entries
  // (an entry never copied, or copied from a mixed zone, leaves its zone).
  void ApplyBorders(uint8_t clear, uint8_t set, bool fromClipboard = false);
  void ClickZone(int zone, uint32_t heldMs);
  // The preview's menu: Copy Border, Copy All Borders, Paste Border and
  // Paste All Borders over a zone (-1: none), and which of them are on.
  void CopyZone(int zone);
  void CopyAllZones();
  void PasteZone(int zone);
  void PasteAllZones();
  void BorderMenuStates(int zone, bool states[4]) const;
  void PresetClick(int preset);  // remove all, inside, outside, all
  std::string ZoneHint(int zone) const;
  int32_t ChosenBorderWidth() const;
  TButton* PresetButton(int i) const { return FPresets[i]; }

  const std::vector<TRowDefinition*>& WorkingRows() const { return FWorking; }
  int32_t Available() const { return FAvailable; }

  // Controls, by name as the form has them.
  template <class T>
  T* Control(const char* name) const {
    return const_cast<TTablePropsForm*>(this)->Find<T>(name);
  }

 private:
  // The refresh and the changes, handed to the pages (TablePropsDialog.cpp).
  void Load(TControl* sender, bool first);
  void ApplyChange(TControl* sender);
  // The working rows and the selection (TablePropsSelection.cpp).
  std::vector<TCellRef> ColumnCells(const std::vector<int32_t>& columns) const;
  std::vector<TCellRef> WithContinuations(std::vector<TCellRef> cells) const;
  int32_t RowStartPar(int32_t row) const;
  int32_t RowIndexOf(const TTableRow* row) const;
  // The Table page (TablePropsTablePage.cpp); its change is true when
  // nothing else can have changed.
  void LoadTablePage(TControl* sender, bool first);
  void ApplyTableWidth();
  bool ApplyTablePageChange(TControl* sender);
  // The Row page (TablePropsRowPage.cpp).
  void LoadRowPage(TControl* sender, bool reload);
  void ApplyRowPageChange(TControl* sender);
  // The Column and Cell pages (TablePropsCellPages.cpp).
  void LoadColumnPage(TControl* sender, bool reload);
  void LoadWidth(TUpDownEdit* edit, TComboBox* units, const std::vector<TCellRef>& cells, TControl* sender,
                 bool reload);
  void LoadCellPage(TControl* sender);
  void ApplyCellWidth(TUpDownEdit* edit, TComboBox* units, const std::vector<TCellRef>& cells);
  void SetWidthUnit(TUpDownEdit* edit, bool percent, bool table);
  void ApplyCellPagesChange(TControl* sender);
  // The Shading page (TablePropsShading.cpp).
  int32_t ShadingTarget() const;
  void LoadShadingPage(TControl* sender);
  void ApplyShadingChange(TControl* sender);
  // The Borders page (TablePropsBorders.cpp).
  int32_t BorderTarget() const;
  void LoadBordersPage(TControl* sender);
  void DrawBorderPreview();
  // The cells beside a cell across one side (0 left .. 3 bottom).
  std::vector<TCellRef> Neighbours(const TCellRef& cell, int side) const;
  void OfferSide(const TCellRef& neighbour, int facing, const TBorderSide& side, bool wholeTable,
                 const std::vector<TCellRef>& targets);
  int ZoneAt(int32_t x, int32_t y) const;
  // The preset buttons' pictures for the sample's layout (0 one cell, 1 two
  // rows, 2 two columns, 3 two by two).
  void ShowPresetPictures(int layout);

  TDoc* FDoc;
  std::vector<TTableRow*> FRows;
  std::vector<TRowDefinition>* FRecords = nullptr;
  std::vector<TRowDefinition> FOpened;  // the records as the dialog found them
  std::vector<TRowDefinition*> FWorking;
  int32_t FAvailable = 0;
  int32_t FFirstPar = 0;
  int FPage = 0;
  bool FRefreshing = false;
  bool FNavigated = false;
  bool FApplyingPending = false;
  TControl* FPendingWidth = nullptr;
  std::set<TControl*> FChanged;
  TBorderSide FZones[bzCount];
  TRect FZoneRects[bzCount];
  bool FTwoRows = false, FTwoColumns = false;
  int FHotZone = -1;
  uint32_t FPressTick = 0;
  std::unique_ptr<TBitmap> FPreview;
  TButton* FPresets[4] = {};
  TPopupMenu* FBorderMenu = nullptr;
  int FPresetLayout = -1;
  TButton* FTabs[tpPageCount];
  TControl* FPages[tpPageCount];
};

// The Table Properties command: the rows of the table at the selection
// start, the dialog on copies of their records, and on OK one undoable
// "format table" operation.
void ExecuteTablePropertiesDialog(TDoc& doc);

// Writes rows as the default table template: an open template document is
// closed first (after the question about its changes; false when the user
// keeps it), and the file is written through the save pipeline, which
// replaces the old one only once the new one is complete.  False when
// nothing was written.
bool WriteDefaultTableTemplate(const std::vector<TRowDefinition>& rows);

// The page remembered from the last OK of the program's run.
void ResetTablePropsMemory();
// The picture of a preset button (0 remove all, 1 inside, 2 outside, 3 all)
// for a sample layout (0 one cell, 1 two rows, 2 two columns, 3 two by
// two), size pixels square.
void DrawTablePresetGlyph(TBitmap& bmp, int preset, int layout, int32_t size);
// Empties the table borders' clipboard, which lasts for the program's run.
void ResetTableBorderClipboard();
