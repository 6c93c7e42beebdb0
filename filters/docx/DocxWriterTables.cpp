// The DOCX writer's tables ("w:tbl" from the rows of the model), section
// properties ("w:sectPr") and the header and footer parts.
#include <algorithm>
#include <set>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/Field.h"
#include "document/model/text/Paragraph.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/docx/internal/DocxWriteState.h"
#include "filters/xml/XML.h"

namespace {

bool Defined(int32_t v) { return v != UndefinedProp; }

// The left edge and the cells' right edges of a row, as written.
std::vector<int32_t> RowEdges(TDoc& doc, const TRowDefinition& def) {
  // The left edge always goes in, so front() and back() are valid even for a row without cells,
  // and cell k lies between edges k and k + 1. The running maximum below turns 0, 100, 80, 200
  // into 0, 100, 100, 200, which keeps spans from being negative.
  std::vector<int32_t> edges{def.Left};
  for (const int32_t edge : WrittenCellEdges(doc, def)) edges.push_back(edge);
  // Edges never run backwards.
  for (size_t i = 1; i < edges.size(); ++i) edges[i] = std::max(edges[i], edges[i - 1]);
  return edges;
}

// Binary search, so the grid must be sorted. Callers pass edges that were put into the grid
// themselves, so the match is exact: in 0, 100, 250 the edge 100 gives 1.
int GridIndex(const std::vector<int32_t>& grid, int32_t x) {
  const auto at = std::lower_bound(grid.begin(), grid.end(), x);
  return static_cast<int>(at - grid.begin());
}

void ValIntW(TXML* parent, const char* name, int32_t value) { parent->AddWChild(name)->AddWAttrInt("val", value); }

// "dxa" marks a width in twentieths of a point.
void AddDxa(TXML* parent, const char* name, int32_t value) {
  TXML* e = parent->AddWChild(name);
  e->AddWAttrInt("w", value);
  e->AddWAttr("type", "dxa");
}

// Row may be null and is not owned here; readers then fall back to EmptyRowDefinition.
struct TWrittenRow {
  const TTableRow* Row;
  TTextRange Part;  // the row's part inside the written range
  std::vector<int32_t> Edges;
};

// The static object outlives the call, so callers can hold the returned reference for as long as
// they like.
const TRowDefinition& EmptyRowDefinition() {
  static const TRowDefinition def{};
  return def;
}

// The table-level properties of a row: all of them, or those that differ
// from the first row's.
void WriteTableProps(const TRowDefinition* first, const TRowDefinition& row, TXML* element) {
  TXML* margins = element->AddWChild("tblCellMar");
  // Row margins are left, top, right, bottom.
  static constexpr struct {
    int Side;
    const char* Name;
  } sides[] = {{0, "left"}, {2, "right"}, {1, "top"}, {3, "bottom"}};
  for (const auto& s : sides) {
    const int32_t v = row.Padding[s.Side];
    // A null first means the properties are for the whole table, so each defined side is written.
    // Otherwise a side equal to the first row's is left out.
    if (Defined(v) && (!first || first->Padding[s.Side] != v)) AddDxa(margins, s.Name, v);
  }
  if (!first || first->Alignment != row.Alignment) {
    static constexpr const char* jc[] = {"left", "center", "right"};
    // An alignment outside 0 to 2 writes no element, which also keeps the array index in bounds.
    if (row.Alignment >= 0 && row.Alignment <= 2) element->AddWChild("jc")->AddWVal(jc[row.Alignment]);
  }
  // Unlike margins and alignment, the width is not compared with the first row's, so a later row
  // repeats it even when it is the same.
  if (row.PreferredWidth > 0 && row.PreferredWidthType != 1 && row.PreferredWidthType != 3) {
    TXML* width = element->AddWChild("tblW");
    width->AddWAttr("type", "pct");
    width->AddWAttrInt("w", row.PreferredWidth);
  }
  const bool shaded = Defined(row.BgColor) && row.BgColor != AutoColor;
  // The second condition lets a row with AutoColor still write its shading when the first row has
  // another colour, so that it overrides the table's.
  if (shaded || (first && first->BgColor != row.BgColor && Defined(row.BgColor))) {
    TXML* shd = element->AddWChild("shd");
    shd->AddWVal("clear");
    shd->AddWAttr("fill", DocxColor(row.BgColor));
  }
}

}  // namespace

// Works in two passes: it collects the rows first, because the shared column grid needs the edges
// of all of them, then writes the table. The result is the position where the caller goes on, at
// the start of the paragraph after the last one handled.
TTextPos TDocxWriter::WriteDocxTable(const TTextRange& range, TXML* container) {
  // The rows, each with its part inside the written range.
  std::vector<TWrittenRow> rows;
  int32_t par = range.Start.Pos.Par;
  const TTextPos& end = range.End.Pos;
  // A range that ends at offset 0 of a paragraph does not take in that paragraph, unless it also
  // starts there. With a range from paragraph 5 to offset 0 of paragraph 9, no row is begun at 9.
  while (par < DocCore(D).ParCount() && DocTables(D).IsTablePar(par) &&
         (par < end.Par || (par == end.Par && (end.Offset > 0 || par == range.Start.Pos.Par)))) {
    TTextRange rowRange{};
    DocTables(D).GetRowRange(par, rowRange);
    TWrittenRow row{DocTables(D).GetTableRow(par), {}, {}};
    if (!IntersectRanges(&row.Part, rowRange, range)) break;
    row.Edges = RowEdges(D, row.Row ? row.Row->Def : EmptyRowDefinition());
    rows.push_back(row);
    // Moves on by at least one paragraph, so the loop ends even if a row range does not reach past
    // par.
    const int32_t next = std::max(rowRange.End.Pos.Par + 1, par + 1);
    par = next;
  }
  if (rows.empty()) {
    // Not a row after all: a plain paragraph.
    const int32_t p = range.Start.Pos.Par;
    // An end of -1 is passed when the range goes on past this paragraph; otherwise its own end
    // offset applies.
    WriteDocxParagraph(p, range.Start.Pos.Offset, p == end.Par ? end.Offset : -1, container, p == end.Par);
    return {p + 1, 0};
  }

  // Raised only after the early return above, so that the decrement at the end always balances it.
  ++TableDepth;
  TXML* tbl = container->AddWChild("tbl");
  int32_t indent = INT32_MAX;
  // The set sorts and merges the edges of all rows. Rows with edges 0, 100, 300 and 0, 200, 300
  // give the grid 0, 100, 200, 300, that is three columns of 100, and the second cell of the first
  // row then spans two.
  std::set<int32_t> gridEdges;
  for (const TWrittenRow& r : rows) {
    indent = std::min(indent, r.Edges.front());
    gridEdges.insert(r.Edges.begin(), r.Edges.end());
  }
  const std::vector<int32_t> grid(gridEdges.begin(), gridEdges.end());
  const TRowDefinition& firstDef = rows.front().Row ? rows.front().Row->Def : EmptyRowDefinition();

  TXML* tblPr = tbl->AddWChild("tblPr");
  WriteTableProps(nullptr, firstDef, tblPr);
  TXML* ind = tblPr->AddWChild("tblInd");
  ind->AddWAttr("type", "dxa");
  // The leftmost edge of all rows, which is also the first grid edge.
  ind->AddWAttrInt("w", indent);
  tblPr->AddWChild("tblLayout")->AddWAttr("type", "fixed");
  TXML* tblGrid = tbl->AddWChild("tblGrid");
  for (size_t i = 1; i < grid.size(); ++i) tblGrid->AddWChild("gridCol")->AddWAttrInt("w", grid[i] - grid[i - 1]);

  const int32_t lastWrittenPar = end.Par;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TWrittenRow& row = rows[r];
    const TRowDefinition& def = row.Row ? row.Row->Def : EmptyRowDefinition();
    TXML* tr = tbl->AddWChild("tr");
    // The first row's properties are already the table's, so only later rows carry exceptions.
    if (r > 0) WriteTableProps(&firstDef, def, tr->AddWChild("tblPrEx"));
    TXML* trPr = tr->AddWChild("trPr");
    // Grid columns left free on either side of the row. In the grid 0, 100, 200, 300 a row from
    // 100 to 200 gets gridBefore 1, gridAfter 4 - 1 - 2 = 1 and wBefore 100.
    const int before = GridIndex(grid, row.Edges.front());
    if (before > 0) ValIntW(trPr, "gridBefore", before);
    const int after = static_cast<int>(grid.size()) - 1 - GridIndex(grid, row.Edges.back());
    if (after > 0) ValIntW(trPr, "gridAfter", after);
    if (row.Edges.front() != indent) AddDxa(trPr, "wBefore", row.Edges.front() - indent);
    TXML* height = trPr->AddWChild("trHeight");
    // The sign of the height holds the rule and the absolute value the size: -400 is written as
    // 400 with "exact", 400 as "atLeast", 0 as "auto".
    height->AddWAttrInt("val", std::abs(def.Height));
    height->AddWAttr("hRule", def.Height == 0 ? "auto" : def.Height < 0 ? "exact" : "atLeast");
    if (def.Keep) trPr->AddWChild("cantSplit");
    if (def.Header) trPr->AddWChild("tblHeader");

    // The cells of the row's written part.
    const int32_t rowEnd = DocTables(D).GetRowEndPar(row.Part.Start.Pos.Par);
    int32_t cellPar = row.Part.Start.Pos.Par;
    // Stops before the paragraph that ends the row, which gets no cell of its own.
    while (cellPar <= row.Part.End.Pos.Par && cellPar < rowEnd) {
      const int32_t cellIndex = DocTables(D).GetCellIndex(cellPar);
      TTextRange cellRange{};
      DocTables(D).GetCellRange(cellPar, cellRange);
      TTextRange part{};
      if (!IntersectRanges(&part, cellRange, row.Part)) break;
      TXML* tc = tr->AddWChild("tc");
      TXML* tcPr = tc->AddWChild("tcPr");
      // A cell index without a definition still gets its "tc" and its text, but no span, margins,
      // merge or borders.
      const bool hasCell = cellIndex >= 0 && cellIndex < def.CellCount();
      if (hasCell && static_cast<size_t>(cellIndex) + 1 < row.Edges.size()) {
        // Counts the grid columns between the cell's left and right edges. One column is the
        // format's default, so only larger spans are written.
        const int span = GridIndex(grid, row.Edges[static_cast<size_t>(cellIndex) + 1]) -
                         GridIndex(grid, row.Edges[static_cast<size_t>(cellIndex)]);
        if (span > 1) ValIntW(tcPr, "gridSpan", span);
      }
      TXML* mar = tcPr->AddWChild("tcMar");
      if (hasCell) {
        const TTableCell& cell = def.Cells[cellIndex];
        // Cell margins are top, left, right, bottom.
        static constexpr struct {
          int Side;
          const char* Name;
        } sides[] = {{1, "left"}, {2, "right"}, {0, "top"}, {3, "bottom"}};
        for (const auto& s : sides)
          if (Defined(cell.Padding[s.Side])) AddDxa(mar, s.Name, cell.Padding[s.Side]);
        if (cell.RelativeWidth) {
          TXML* item = tcPr->AddChild("kdr:tcRelativeWidth");
          item->Tag = 1;
        }
        // MergeFirst wins when both flags are set.
        if (cell.MergeFirst || cell.Merged)
          tcPr->AddWChild("vMerge")->AddWVal(cell.MergeFirst ? "restart" : "continue");
        tcPr->AddWChild("vAlign")->AddWVal(cell.VertAlign == 1 ? "center" : cell.VertAlign == 2 ? "bottom" : "top");
        TXML* borders = tcPr->AddWChild("tcBorders");
        static constexpr struct {
          int Side;
          const char* Name;
        } borderSides[] = {{0, "left"}, {2, "right"}, {1, "top"}, {3, "bottom"}};
        // Borders are indexed left, top, right, bottom, unlike the cell margins above, so the two
        // side tables can't be shared.
        for (const auto& s : borderSides) WriteBorder(cell.Borders[s.Side], borders->AddWChild(s.Name));
        if (Defined(cell.BgColor) && cell.BgColor != AutoColor) {
          TXML* shd = tcPr->AddWChild("shd");
          shd->AddWVal("clear");
          shd->AddWAttr("fill", DocxColor(cell.BgColor));
        }
      }
      // The cell's paragraphs, written as plain paragraphs.
      for (int32_t p = part.Start.Pos.Par; p <= part.End.Pos.Par; ++p) {
        // Only the first and last paragraphs of the part can be cut; those between are written
        // whole.
        const int32_t from = p == part.Start.Pos.Par ? part.Start.Pos.Offset : 0;
        const int32_t to = p == part.End.Pos.Par ? part.End.Pos.Offset : -1;
        WriteDocxParagraph(p, from, to, tc, p == lastWrittenPar);
      }
      bool hasParagraph = false;
      // Looks for a paragraph by name, since "tcPr" is always a child and a count would never be
      // zero. The format requires block content in each cell, so an empty one gets a bare
      // paragraph.
      for (int i = 0; i < tc->Count(); ++i) hasParagraph = hasParagraph || tc->Child(i)->Name == "w:p";
      if (!hasParagraph) tc->AddWChild("p");
      // Goes to the paragraph after the cell's end, and at least one further, so the loop can't
      // stall.
      cellPar = std::max(DocTables(D).GetCellEndPar(cellPar) + 1, cellPar + 1);
    }
  }
  --TableDepth;

  // A range that ends inside the last row ends with it.
  return {rows.back().Part.End.Pos.Par + 1, 0};
}

void TDocxWriter::WriteSectPr(const TSection& section, TXML* parent) {
  const TPageParams& g = section.PageParams;
  TXML* sectPr = parent->AddWChild("sectPr");
  TXML* size = sectPr->AddWChild("pgSz");
  size->AddWAttrInt("w", g.PageWidth);
  size->AddWAttrInt("h", g.PageHeight);
  if (g.Orientation == 1) size->AddWAttr("orient", "landscape");
  TXML* margins = sectPr->AddWChild("pgMar");
  margins->AddWAttrInt("top", g.TopMargin);
  margins->AddWAttrInt("right", g.RightMargin);
  margins->AddWAttrInt("bottom", g.BottomMargin);
  margins->AddWAttrInt("left", g.LeftMargin);
  margins->AddWAttrInt("header", g.HeaderDistance);
  margins->AddWAttrInt("footer", g.FooterDistance);
  margins->AddWAttrInt("gutter", 0);
  if (g.TitlePage == 1) sectPr->AddWChild("titlePg");

  const TSectionProps& p = section.Props;
  // Keeps the count between 1 and MaxColumns, so 0 is written as one column, and bounds the index
  // into p.Columns below.
  const int columns = std::clamp(p.ColumnCount, 1, MaxColumns);
  TXML* cols = sectPr->AddWChild("cols");
  if (!p.EqualWidth && columns > 1) cols->AddWAttr("equalWidth", "0");
  if (p.LineBetween == 1) cols->AddWAttr("sep", "1");
  cols->AddWAttrInt("space", p.Spacing);
  if (columns > 1) {
    cols->AddWAttrInt("num", columns);
    if (!p.EqualWidth)
      for (int i = 0; i < columns; ++i) {
        TXML* col = cols->AddWChild("col");
        col->AddWAttrInt("w", p.Columns[i].Width);
        // The last column has no gap after it.
        if (i + 1 < columns) col->AddWAttrInt("space", p.Columns[i].Spacing);
      }
  }
  // The model keeps the break kind in the section before the break, while the file's "type" tells
  // how the section itself starts. So the kind is taken from the previous section; the check on
  // FirstPar avoids looking up paragraph -1.
  const TSection* previous = section.FirstPar > 0 ? DocSections(D).GetSectionOfPar(section.FirstPar - 1) : nullptr;
  if (section.Index > 0 && previous && previous != &section) {
    const uint8_t kind = previous->Props.BreakKind;
    // Other kinds write nothing, which the format reads as a break to the next page.
    if (kind == sbContinuous || kind == sbEvenPage || kind == sbOddPage)
      sectPr->AddWChild("type")->AddWVal(kind == sbContinuous ? "continuous"
                                         : kind == sbEvenPage ? "evenPage"
                                                              : "oddPage");
  }
  if (g.NoEndnotes == 1) sectPr->AddWChild("noEndnote");
  {
    static constexpr const char* formats[] = {"decimal", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman"};
    TXML* numbering = sectPr->AddWChild("pgNumType");
    // Formats above 4 fall back to "decimal".
    numbering->AddWAttr("fmt", formats[section.PageNumberFormat <= 4 ? section.PageNumberFormat : 0]);
    // -1 means that no start number is set.
    if (section.PageNumberStart != -1) numbering->AddWAttrInt("start", section.PageNumberStart);
  }
  const auto notes = [&](const char* name, const TNoteSettings& s) {
    TXML* pr = sectPr->AddWChild(name);
    // These codes differ from the page number formats above: 1 is "upperRoman" here but
    // "lowerLetter" there.
    const char* format = s.NumberFormat == 1   ? "upperRoman"
                         : s.NumberFormat == 2 ? "lowerRoman"
                         : s.NumberFormat == 3 ? "upperLetter"
                         : s.NumberFormat == 4 ? "lowerLetter"
                         : s.NumberFormat == 9 ? "chicago"
                                               : "decimal";
    pr->AddWChild("numFmt")->AddWVal(format);
    static constexpr const char* restarts[] = {"continuous", "eachSect", "eachPage"};
    pr->AddWChild("numRestart")->AddWVal(restarts[s.Restart <= 2 ? s.Restart : 0]);
    ValIntW(pr, "numStart", s.StartNumber);
    static constexpr const char* positions[] = {"sectEnd", "pageBottom", "beneathText", "docEnd"};
    pr->AddWChild("pos")->AddWVal(positions[s.Position <= 3 ? s.Position : 0]);
  };
  notes("footnotePr", section.Footnotes);
  notes("endnotePr", section.Endnotes);
  if (g.LineNumberStep > 0) {
    TXML* lines = sectPr->AddWChild("lnNumType");
    lines->AddWAttrInt("countBy", g.LineNumberStep);
    if (g.LineNumberDistance > 0) lines->AddWAttrInt("distance", g.LineNumberDistance);
    // The written start is one less than the model's, so 1 becomes 0.
    lines->AddWAttrInt("start", g.LineNumberStart - 1);
    if (g.LineNumberRestart == 1) lines->AddWAttr("restart", "newSection");
    if (g.LineNumberRestart == 2) lines->AddWAttr("restart", "continuous");
  }
  for (const int index : {0, 1, 2, 3, 4, 5}) WriteHeaderFooterReference(section, index, sectPr);
}

// Slots 0, 1 and 4 are the even, default and first-page headers, and 2, 3 and 5 the footers in the
// same order. The part gets its number only after all the early returns, so skipped slots use up
// none.
void TDocxWriter::WriteHeaderFooterReference(const TSection& section, int index, TXML* sectPr) {
  TField* container = section.HeadersFooters[index];
  if (!container) return;
  if ((Save.Options.Flags & sfFragment) && DocSections(D).EditedHeaderFooter) return;
  // Sections that do not end inside the written range get no header or footer parts.
  if (!section.EndsInRange(Range)) return;
  const TTextRange* found = DocFields(D).GetFieldRangePtr(container);
  if (!found) return;
  const TTextRange range = *found;
  if (range.Start.Pos.Par < 0 || range.End.Pos.Par >= DocCore(D).ParCount() || range.Start.Pos.Par > range.End.Pos.Par)
    return;
  const bool empty = range.Start.Pos.Par == range.End.Pos.Par && DocCore(D).GetParLength(range.Start.Pos.Par) <= 1 &&
                     !DocCore(D).GetPar(range.Start.Pos.Par)->FloatingShapes;
  // A section without a reference inherits the previous section's header, so an empty one is
  // normally written to stop that. When the written range starts within or after this section's
  // first paragraph, no earlier section precedes it in the output and the empty part can go.
  if (empty && Range.Start.Pos.Par >= section.FirstPar) return;

  const bool header = index == 0 || index == 1 || index == 4;
  const int32_t number = header ? HeaderCounter++ : FooterCounter++;
  const std::string kind = header ? "header" : "footer";
  const std::string file = kind + std::to_string(number) + ".xml";
  TXML* part = AddPart("word/" + file, header ? "w:hdr" : "w:ftr");
  part->PreserveSpace = 1;
  SetStoryNamespaces(part);
  AddOverride("/word/" + file, BuildWmlContentType(kind));
  // The same part is named in three ways: "word/header1.xml" as a part, "/word/header1.xml" for
  // its content type, and "header1.xml" here, relative to the document. The returned id ties the
  // reference below to it.
  const std::string id = AddRelationship(Document, BuildRelationshipType(kind), file);
  TXML* reference = sectPr->AddWChild(header ? "headerReference" : "footerReference");
  reference->AddWAttr("type", index == 0 || index == 2 ? "even" : index == 1 || index == 3 ? "default" : "first");
  reference->AddAttr("r:id", id);
  WriteDocxRange(range, part, part);
  // The part needs at least one paragraph even if the range wrote nothing.
  if (part->Count() == 0) part->AddWChild("p");
}
