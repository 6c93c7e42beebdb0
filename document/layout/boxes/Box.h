// The box tree of the page layout.  A document's layout is one tree per
// page: a box is a rectangle in twips placed relative to its parent's
// top-left corner; it holds child boxes (the items of its list, in order of
// placement), lines of paragraphs, or both.
//
//   TPage                       the page (kind 3)
//     header area               area kind 3 (flag bfArea)
//     section body ...          one per section on the page (bfSectionBody)
//       column frame ...        one per column (bfColumn)
//         area ...              main text, footnotes, endnotes (bfArea)
//           line box ...        lines of paragraphs (bfLineBox)
//           table box ...       one table's part on this page (kind 2)
//             cell box ...      one cell of one row (kind 1), holding line
//                               boxes; one row-end box closes each row
//     footer area               area kind 3, bfFooterArea
//
// Boxes come from per-kind pools (NewBox) and go back there (ReleaseBox).
// Every measure is in twips unless its name says pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/text/TextPositions.h"
#include "foundation/core/List.h"
#include "platform/base/Types.h"

class TDoc;
class TLine;
class TPage;
class TSection;
class TField;
class TTableRow;
class TCompoundFragment;
class TMemory;
struct TTableCell;
struct TPageSnapshot;

// Box kinds.
constexpr uint8_t bkBox = 0, bkCell = 1, bkTable = 2, bkPage = 3;

// Area kinds: the story whose text a box holds.
constexpr uint8_t akMain = 0, akFootnotes = 1, akEndnotes = 2, akHeaderFooter = 3, akNone = 255;
// A set of area kinds: bit n for kind n (0 to 7).  A box of kind akNone
// passes every filter; a kind above 7 passes none.
using TAreaSet = uint8_t;
constexpr TAreaSet AreaBit(uint8_t kind) { return kind < 8 ? TAreaSet(1u << kind) : TAreaSet(0); }
constexpr TAreaSet asMainAndNotes = 0x07;
bool AreaInSet(uint8_t areaKind, TAreaSet set);

// Box flags, byte 1: the role of the box.
constexpr uint32_t bfSectionBody = 0x01;
constexpr uint32_t bfColumn = 0x02;
constexpr uint32_t bfArea = 0x04;
constexpr uint32_t bfLineBox = 0x08;
constexpr uint32_t bfTable = 0x10;
constexpr uint32_t bfCell = 0x20;
constexpr uint32_t bfCellBegins = 0x40;  // no earlier portion of the same cell
constexpr uint32_t bfCellEnds = 0x80;    // the cell's content ends in this portion
// Byte 2.
constexpr uint32_t bfFirstRow = 0x100;    // cell of the first row placed in its table box
constexpr uint32_t bfRowEnd = 0x200;      // the box after a row's cells, holding the row-end mark
constexpr uint32_t bfMergedCont = 0x400;  // covered by a vertically merged cell: never painted nor hit
constexpr uint32_t bfTableBegins = 0x800;
constexpr uint32_t bfTableEnds = 0x1000;
constexpr uint32_t bfRestoring = 0x2000;       // page: a snapshot is restored for a retry (shapes kept)
constexpr uint32_t bfFooterArea = 0x4000;      // laid out from its top, aligned to the bottom
constexpr uint32_t bfRepeatsHeading = 0x8000;  // page: a table continues here with heading rows
// Byte 3.
constexpr uint32_t bfDropCap = 0x10000;  // line box of an enlarged first letter

// The column index of a column frame when there is only one column (or the
// view is not print layout).
constexpr uint8_t NoColumnIndex = 255;

class TBox : public TList {
 public:
  TBox(TDoc* doc, TBox* parent, uint8_t kind);
  ~TBox() override;
  TBox(const TBox&) = delete;
  TBox& operator=(const TBox&) = delete;

  // Children.
  int ChildCount() const { return Count(); }
  TBox* Child(int i) const { return static_cast<TBox*>(Items(i)); }
  TBox* LastChild() const { return Count() > 0 ? Child(Count() - 1) : nullptr; }
  // Lines (nil for boxes that never hold lines).
  int LineCount() const { return Lines ? Lines->Count() : 0; }
  TLine* Line(int i) const { return static_cast<TLine*>(Lines->Items(i)); }

  int32_t Width() const { return Twips.Right - Twips.Left; }
  int32_t Height() const { return Twips.Bottom - Twips.Top; }
  // Height less the top and bottom inner margins.
  int32_t InnerHeight() const { return Height() - Margins.Top - Margins.Bottom; }
  bool Is(uint32_t flag) const { return (Flags & flag) != 0; }

  // Structure.
  TBox* GetColumn();
  // The column's child of that area kind; made (and appended) when missing.
  TBox* GetAreaBox(uint8_t areaKind);
  TBox* GetColumnOrArea();
  TBox* GetCellBox();
  TBox* GetTableBox();
  // True when other is a proper ancestor.
  bool HasAncestor(const TBox* other) const;
  bool IsInFooterArea() const;
  // Neither the box nor a descendant holds a line.
  bool IsEmpty() const;
  // Empty, first in its column's flow and the column's body first on the
  // page: nothing of the main flow precedes it on the page.
  bool IsAtPageTop() const;
  // Every line of the line boxes of the set belongs to a paragraph of the
  // range's paragraphs.
  bool LinesWithinRange(TAreaSet set, const TTextRange& range) const;
  // First (last) line of the tree; an empty set means no filter.
  TLine* GetFirstLine(TAreaSet set) const;
  TLine* GetLastLine(TAreaSet set) const;
  // The lines of the tree in tree order, as a pooled list (give it back
  // with ReleaseList); a box of a kind outside the set is skipped with its
  // subtree (an empty set keeps only boxes of kind akNone).
  TList* GetLines(TAreaSet set) const;
  int32_t CountLines(TAreaSet set) const;
  // Lines before the line in tree order among line boxes of the same class
  // (header and footer areas, or all others).
  int32_t CountLinesBefore(const TLine* line) const;
  // The smallest index of a line of the paragraph in the tree; INT32_MAX
  // when none.
  int32_t GetFirstLineIndexOfPar(int32_t par) const;
  // The section of the first main-text or note line of the tree.
  TSection* GetSection() const;
  // The width for breaking the paragraph's lines in this box, twips.
  int32_t GetTextWidth(int32_t par) const;
  bool IsCellSelected() const;

  // Coordinates.  The base point plus the offsets of every box from this
  // one up to, not including, the ancestor (nil: the page included).
  TPoint GetOriginTwips(TPoint base, const TBox* ancestor) const;
  TPoint GetOriginPixels(TPoint base, const TBox* ancestor) const;
  // Document pixel coordinates (a page's pixel rectangle is its place on
  // the canvas).
  TPoint GetDocPixelOrigin() const { return GetOriginPixels({}, nullptr); }
  TPoint ToDocPixels(int32_t x, int32_t y) const { return GetOriginPixels(TPoint{x, y}, nullptr); }
  TPoint ToPagePixels(TPoint p) const;
  // The pixel rectangles of the tree at the document's zoom.
  void UpdatePixelRects();

  // Vertical stacking of the children.
  void StackAreaChildren();
  void AlignChildrenTop();
  void AlignChildrenCenter();
  void AlignChildrenBottom(bool moveShapes);

  TDoc* Doc;
  uint32_t Flags = 0;
  uint8_t Kind;
  uint8_t AreaKind = akNone;
  uint8_t ColumnIndex = NoColumnIndex;
  TBox* Parent;
  TPage* Page;
  TList* Lines = nullptr;  // of TLine
  TRect Twips{};           // relative to the parent (a page: 0, 0, width, height)
  TRect Pixels{};          // at the zoom; a page: its place on the canvas
  int32_t HeightLimit = INT32_MAX;
  TRect Margins{};  // inner margins, twips
  TRect MarginsPx{};
  uint16_t ColumnRuleHeight = 0;  // section body: height of the line between columns
  uint16_t ColumnSpare = 0;       // column frame: room left below its content
  int32_t FillPos = 0;            // line box: the top of the next line
};

class TCellBox : public TBox {
 public:
  explicit TCellBox(TDoc* doc, TBox* parent);
  ~TCellBox() override;

  TTableCell* Entry() const;
  // Vertical alignment: content centred, at the bottom or at the top.
  void AlignContent();

  int32_t CellIndex = 0;  // -1 for a row-end box
  TTextRange CellRange{};
  int32_t EntryIndex = 0;  // the cell's entry in Row
  int32_t MergeEnd = 0;    // last layout row number a merged cell spans
  TTableRow* Row = nullptr;
  // The first paragraph of the cell's row and its row-end paragraph (a cell
  // box is made for every cell placed, so it keeps only these of the row's
  // range: 288 bytes in malloc's chunks instead of 304).
  int32_t RowFirstPar = 0;
  int32_t RowEndPar = 0;
  // The row the cell stands in and the paragraphs of the row kept above.
  void SetRow(TTableRow* row, const TTextRange& rowRange) {
    Row = row;
    RowFirstPar = rowRange.Start.Pos.Par;
    RowEndPar = rowRange.End.Pos.Par;
  }
  // Borders as the table layout resolved them, twips: the widths of the
  // vertical edges at the cell's left and right, its own top and bottom,
  // and the shared border heights above and below its row.
  int32_t BorderLeft = 0, BorderRight = 0, BorderTop = 0, BorderBottom = 0;
  int32_t SharedAbove = 0, SharedBelow = 0;
  // Pixel widths of the four borders (left, top, right, bottom).
  int32_t BorderPx[4] = {0, 0, 0, 0};
};

class TTableBox : public TBox {
 public:
  explicit TTableBox(TDoc* doc, TBox* parent);
  ~TTableBox() override;

  int32_t FirstPar = 0;
  TRect Outline{};  // the union of the cells, twips (continuations and row ends excluded)
  TRect OutlinePx{};
  TRect MoveHandle{};  // pixels, tables that begin here
  TRect SizeHandle{};  // pixels, tables that end here
  int32_t HeadingRows = 0;
  int32_t HeadingHeight = 0;
  int32_t HeadingEnd = 0;
  // The index of the page that held the table's first portion when this
  // portion was laid out, -1 when none did (where FirstTablePortion looks
  // first).
  int32_t FirstPortionPage = -1;
  // The first children are boxes of rows the layout is done with: nothing
  // changes them any more, so the page's snapshots pass over them (a
  // snapshot per row would copy every row before it).
  int32_t SettledChildren = 0;
};

class TPage : public TBox {
 public:
  explicit TPage(TDoc* doc);
  ~TPage() override;

  // Snapshots of the tree, so that a layout attempt can be undone.
  void PushSnapshot();
  // Puts the tree back as the last snapshot recorded it (the snapshot
  // stays); nothing without one.
  void RestoreSnapshot();
  void DropLastSnapshot();
  // The last snapshot, nil when none; dropping one that others follow
  // leaves them in place.
  TPageSnapshot* LastSnapshot() const { return Snapshots.empty() ? nullptr : Snapshots.back().get(); }
  void DropSnapshot(TPageSnapshot* snapshot);
  int SnapshotCount() const { return static_cast<int>(Snapshots.size()); }

  int32_t GetBodyTop() const;
  int32_t GetBodyBottomMargin() const;
  // Releases the children of the header or footer area whose container is
  // the one being edited.
  void ClearEditedHeaderFooter();

  int32_t PageIndex = 0;
  TSection* Section = nullptr;
  TField* HeaderShown = nullptr;
  TField* FooterShown = nullptr;
  TBox* HeaderArea = nullptr;
  TBox* FooterArea = nullptr;
  int32_t NextFootnote = 0;
  int32_t NextEndnote = 0;
  // The notes the page leaves for the next one, in paragraph indexes of
  // the document's paragraph numbering the page was laid out under.
  TCompoundFragment* PendingFootnotes = nullptr;
  TCompoundFragment* PendingEndnotes = nullptr;
  uint32_t ParNumbering = 0;
  std::vector<std::unique_ptr<TPageSnapshot>> Snapshots;
  // The floating shapes placed on the page (TShape).
  TList* Shapes = nullptr;
  TList* DeferredShapes = nullptr;
  int32_t ViewShift = 0;
  // Twips rectangles of the shapes that the header and footer placed.
  std::vector<TRect> HeaderFooterShapeRects;
};

// A box of the kind from its pool (or new), reset, appended to nothing:
// for kinds 0 to 2 the parent (whose page and document it takes), for a
// page the document.
TBox* NewBox(TBox* parent, uint8_t kind);
TPage* NewPage(TDoc* doc);
TCellBox* NewCellBox(TBox* parent);
TTableBox* NewTableBox(TBox* parent);
// Detaches the box's own lines, releases its children, and stores it in its
// kind's pool, which keeps up to KeptFreeBoxes boxes (a box beyond them is
// destroyed).  The caller removes it from its parent's list.
constexpr int32_t KeptFreeBoxes = 1024;
void ReleaseBox(TBox* box);
// Releases every child and empties the child list.
void ReleaseChildren(TBox* box);
// Destroys the pooled boxes.
void TrimBoxPools();
int32_t BoxPoolCount(uint8_t kind);

// Grows the child by up to amount twips, growing its ancestors as needed.
// With force the child grows by what the ancestors allow and the answer is
// true; without, the request fails (nothing grows) unless everything is
// granted.  A request beyond the child's height limit grants the room left
// under it, and fails even with force when that is below 1.  granted, when
// given, receives the amount added to the child's bottom.
bool RequestHeight(TBox& child, int32_t amount, bool force, int32_t* granted = nullptr);

// The box nearest a point (pixels relative to the page) among the page's
// boxes that hold lines (any box with anyBox), filtered by the area set
// when it is not 0; merged continuation cells are never found.
TBox* FindNearestBox(TPage& page, int32_t x, int32_t y, TAreaSet set, bool anyBox);

// The cell's shading colour: automatic (0xff000000) outside cells and for
// row-end boxes.
int32_t GetCellShadingColor(const TBox& box);
