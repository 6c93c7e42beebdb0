// Conversions between tables and text: text cut into cells at a separator
// or at paragraph marks, a table turned back into paragraphs, and a table
// made from typed text lined up with the table above it.
#include <algorithm>
#include <cmath>
#include <memory>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/tables/TableEditing.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Tabs.h"
#include "document/model/tables/TableTemplate.h"
#include "document/model/tables/TableText.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"

namespace {

// The characters of a paragraph by offset; an object counts as its
// character kind (special characters, cell and row ends, section breaks).
std::u16string CharsOf(const TPar& par) {
  // Format codes and field marks fall to the default case and add nothing, so index k of the
  // result is also offset k of a text position in the paragraph, and callers cut and delete at
  // these indexes. The paragraph's end mark is the last entry, which is why the separator and tab
  // loops stop one short of the size.
  std::u16string chars;
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  while (p < end) {
    if (IsCodeAt(p)) {
      switch (CodeAt(p)) {
        case icSpecialChar: chars.push_back(static_cast<char16_t>(CodeValueAt(p) & 0xFF)); break;
        case icSectionBreak: chars.push_back(chSectionBreak); break;
        case icCellEnd: chars.push_back(chCellEnd); break;
        case icRowEnd: chars.push_back(chRowEnd); break;
        case icShape: chars.push_back(chShape); break;
        default: break;
      }
      p += InlineCodeSize;
    } else {
      chars.push_back(CharAt(p));
      p += 2;
    }
  }
  return chars;
}

// The format change that makes paragraphs table paragraphs.
TParFormat TableLevelChange(int32_t level) {
  // Every property starts undefined, and RecordParFormat leaves undefined ones alone, so only what
  // is set here changes. Level 0 takes paragraphs out of a table and leaves their keep and
  // page-break settings as they are.
  TParFormat change = UndefinedParFormat();
  ParFormatSetProp(change, ppTableLevel, level);
  if (level != 0) {
    ParFormatSetProp(change, ppKeepWithNext, 0);
    ParFormatSetProp(change, ppKeepTogether, 0);
    ParFormatSetProp(change, ppPageBreakBefore, 0);
  }
  return change;
}

// Rounds to the nearest whole number, halves away from zero: 7 / 2 gives 4 and -7 / 2 gives -4.
// The numerator is 64 bits wide so that a product of two widths does not overflow; b must not be
// zero.
int32_t RoundDiv(int64_t a, int64_t b) {
  return static_cast<int32_t>(std::llround(static_cast<double>(a) / static_cast<double>(b)));
}

// The definition of a new row of the given cell count from a row template:
// a copy, and when the counts differ the cells beyond the template's copy
// its last one and the right edges are spread evenly over its width.
TRowDefinition RowFromTemplate(const TRowDefinition& templ, int32_t columns) {
  TRowDefinition d = templ;
  // The merge marks belong to the template's own neighbours; copied along, they would tie the new
  // cells into a merge that does not exist in the new table.
  for (int32_t c = 0; c < d.CellCount(); ++c) d.Cells[c].MergeFirst = d.Cells[c].Merged = 0;
  if (templ.CellCount() == columns || templ.CellCount() < 1) return d;
  const TTableCell last = d.Cells[templ.CellCount() - 1];
  (void)d.SetCellCount(std::min(columns, templ.CellCount()));
  while (d.CellCount() < columns)
    if (!d.AddCell(last)) break;
  const int32_t right = templ.Cells[templ.CellCount() - 1].RightEdge;
  // Without a known left and right edge there is no width to spread, so the cells keep the edges
  // they were copied with.
  if (templ.Left == UndefinedProp || right == UndefinedProp) return d;
  const int32_t width = right - templ.Left;
  // Each edge is computed from the left edge, not from the one before, so rounding does not add
  // up. A template from 0 to 9000 with three cells, asked for four, gives 2250, 4500, 6750 and
  // 9000.
  for (int32_t k = 0; k < d.CellCount(); ++k)
    d.Cells[k].RightEdge = templ.Left + RoundDiv(static_cast<int64_t>(width) * (k + 1), columns);
  return d;
}

// The definition of a new row without a row template: the default one with
// the settings of the default table template.
TRowDefinition DefaultRow(int32_t columns, const std::vector<TTemplateRow>& templ, int32_t k, int32_t rows) {
  if (templ.empty()) return MakeDefaultRowDefinition(columns);
  TRowDefinition d = MakeDefaultRowDefinition(columns);
  const TRowDefinition& first = templ.front().Def;
  const TRowDefinition& t = templ[TemplateIndexFor(k, rows, static_cast<int32_t>(templ.size()))].Def;
  // Alignment, left edge and preferred width come from the template's first row for every new row,
  // so the rows line up; height, keep, header and padding come from the template row matched to
  // row k.
  d.Alignment = first.Alignment;
  d.Left = first.Left;
  SetRowPreferredWidth(d, first.PreferredWidth);
  d.Height = t.Height;
  d.Keep = t.Keep;
  d.Header = t.Header;
  std::copy(t.Padding, t.Padding + 4, d.Padding);
  for (int32_t c = 0; c < columns; ++c) {
    // Columns are matched to the template's cells by the same index mapping as the rows, so a
    // small template can serve a table of any size. Only padding, alignment, borders and colour
    // are taken from the cell.
    const TTableCell& source = t.Cells[TemplateIndexFor(c, columns, t.CellCount())];
    TTableCell& cell = d.Cells[c];
    std::copy(source.Padding, source.Padding + 4, cell.Padding);
    cell.VertAlign = source.VertAlign;
    std::copy(source.Borders, source.Borders + 4, cell.Borders);
    cell.BgColor = source.BgColor;
  }
  return d;
}

}  // namespace

// Works in place: the text is first cut loose into whole paragraphs firstPar to lastPar, their
// breaks are made harmless, and then each round of the row loop turns some of them into cells and
// inserts the missing cells and the row end behind them. Since every insertion moves the text
// below, p and lastPar are carried along by hand. The table is checked and selected only when all
// rows stand.
void TDocTables::ConvertTextToTable(int32_t columns, int32_t rows, char16_t separator) {
  TDoc& doc = Doc();
  if (columns < 1 || rows < 1) return;
  if (columns > MaxRowCells) {
    ShowColumnLimitMessage();
    return;
  }
  if (DashChars.Contains(separator)) separator = u'-';
  TTextPos start, end;
  if (DocSelection(doc).HasSelection()) {
    start = DocSelection(doc).Selection->GetItem(0)->Start.Pos;
    end = DocSelection(doc).Selection->Last()->End.Pos;
  } else {
    start = MakePos(DocSelection(doc).Caret.Pos.Par, 0);
    // With no selection the caret's whole paragraph is taken, up to but not including its end
    // mark, which is the last character counted by GetParLength.
    end = MakePos(DocSelection(doc).Caret.Pos.Par, std::max(0, GetParLength(DocSelection(doc).Caret.Pos.Par) - 1));
  }
  // Text that holds a table, or begins or ends in one, is not made into a
  // table: its cells and rows would become cells of the new rows, their
  // row records lost.
  for (int32_t p = start.Par; p <= end.Par; ++p)
    if (IsTablePar(p)) return;
  TPushedMode keepLanguage(*this, mfKeepLanguage);
  const int story = GetStoryOfPar(start.Par);
  // In a header, footer or note the table stays within the container's
  // paragraphs, as in the story.
  TField* container = TableContainerOfPar(doc, start.Par);
  TTextRange held;
  if (container) DocFields(doc).GetFieldRange(container, held);
  int32_t last = container ? held.End.Pos.Par : GetStoryEnd(story);
  if (container && ComparePos(end, MakePos(last, std::max(0, GetParLength(last) - 1))) > 0)
    end = MakePos(last, std::max(0, GetParLength(last) - 1));
  // Text in front of the start stays behind as its own paragraph, and the rest moves one paragraph
  // down. With a start at paragraph 5, offset 10, and an end at paragraph 5, offset 25, the range
  // becomes paragraph 6, offsets 0 to 15. An end in a later paragraph keeps its offset.
  if (start.Offset > 0) {
    RecordParBreak(doc, start, GetPar(start.Par)->Format);
    if (end.Par == start.Par) end.Offset -= start.Offset;
    ++end.Par;
    ++last;
    start = MakePos(start.Par + 1, 0);
  }
  int32_t lastPar = end.Par;
  // An end at offset 0 takes nothing from its paragraph, so the one before is the last. An end
  // inside a paragraph splits it, and the tail stays text below the table.
  if (end.Offset == 0 && end.Par > start.Par) {
    lastPar = end.Par - 1;
  } else if (end.Offset > 0 && end.Offset < GetParLength(end.Par) - 1) {
    RecordParBreak(doc, end, GetPar(end.Par)->Format);
  } else if (end.Par >= last) {
    // A paragraph outside the table always follows it.
    RecordParBreak(doc, MakePos(end.Par, std::max(0, GetParLength(end.Par) - 1)), GetPar(end.Par)->Format);
  }
  if (lastPar < start.Par) return;
  const int32_t firstPar = start.Par;

  // Section breaks join their sections; column and page breaks become line
  // breaks.
  for (int32_t p = lastPar; p >= firstPar; --p) {
    // The reference serves only for the test of the end mark. The paragraph is fetched again
    // further down, because removing a section break may have changed it.
    const TPar& par = *GetPar(p);
    if (GetParEndChar(par) == chSectionBreak) {
      DocSections(doc).UpdateSectionTable();
      TSection* section = GetPar(p)->GetEndingSection();
      TSection* next = DocSections(doc).GetSectionOfPar(p + 1);
      if (section && next && section != next) DocSections(doc).RemoveSectionBreak(next, section);
    }
    const std::u16string chars = CharsOf(*GetPar(p));
    for (int32_t k = static_cast<int32_t>(chars.size()) - 1; k >= 0; --k)
      if (chars[k] == chColumnBreak || chars[k] == chPageBreak) DocText(doc).RecordBreakKindChange(p, k, chLineBreak);
  }

  // The row template: the table right above the text, else right below it.
  const TTableRow* templateRow = nullptr;
  if (firstPar > StoryStart(story) && IsTablePar(firstPar - 1))
    templateRow = GetTableRow(firstPar - 1);
  else if (lastPar < GetStoryEnd(story) && IsTablePar(lastPar + 1))
    templateRow = GetTableRow(lastPar + 1);
  // The definition is copied, so the rows built in the loop do not depend on the neighbouring
  // row's record while text is inserted around it. The default table template is read only when
  // there is no such neighbour.
  const TRowDefinition templateDef = templateRow ? templateRow->Def : TRowDefinition{};
  const std::vector<TTemplateRow> tableTemplate =
      templateRow ? std::vector<TTemplateRow>{} : ReadDefaultTableTemplate();

  // While the loop runs, cell ends stand without their row end, so table checks have to wait until
  // the rows are complete.
  PushModeOn(mfTableCheckSuspended);
  try {
    int32_t p = firstPar;
    // At the top of each round p is the first paragraph not yet used. With five paragraphs, three
    // columns and two rows, the first round takes three and adds a row end; the second takes two
    // and adds one empty cell and a row end. Rows left over when the text runs out consist of
    // empty cells only.
    for (int32_t r = 0; r < rows; ++r) {
      const int32_t rowFirst = p;
      int32_t cells = 0;
      if (separator == chParMark) {
        while (cells < columns && p <= lastPar) {
          RecordEndKind(doc, p, chCellEnd);
          ++p;
          ++cells;
        }
      } else if (p <= lastPar) {
        const std::u16string chars = CharsOf(*GetPar(p));
        std::vector<int32_t> cuts;
        // At most columns - 1 cuts are made, so surplus separators stay in the last cell:
        // "a;b;c;d" with three columns is cut at offsets 1 and 3 into "a", "b" and "c;d".
        for (int32_t k = 0;
             k + 1 < static_cast<int32_t>(chars.size()) && static_cast<int32_t>(cuts.size()) < columns - 1; ++k)
          if (chars[k] == separator) cuts.push_back(k);
        const TParFormat format = GetPar(p)->Format;
        // Cutting from right to left keeps the offsets still to be cut valid, and the part to the
        // left remains paragraph p throughout. The separator is deleted first, so it lands in
        // neither part.
        for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
          RecordDeleteText(doc, MakePos(p, *it), MakePos(p, *it + 1));
          RecordParBreak(doc, MakePos(p, *it), format);
        }
        const int32_t parts = static_cast<int32_t>(cuts.size()) + 1;
        if (separator == chTab) {
          // Tabs at the start of the last part go.
          const int32_t last = p + parts - 1;
          const std::u16string rest = CharsOf(*GetPar(last));
          int32_t n = 0;
          while (n + 1 < static_cast<int32_t>(rest.size()) && rest[n] == chTab) ++n;
          if (n > 0) RecordDeleteText(doc, MakePos(last, 0), MakePos(last, n));
        }
        for (int32_t k = 0; k < parts; ++k) RecordEndKind(doc, p + k, chCellEnd);
        lastPar += parts - 1;
        p += parts;
        cells = parts;
      }
      // The row's record.
      TRowDefinition def =
          templateRow ? RowFromTemplate(templateDef, columns) : DefaultRow(columns, tableTemplate, r, rows);
      TTableRow* row = NewTableRow();
      row->Def = def;
      // The inserted cells take their format from the row's first cell. A row without text takes
      // it from the paragraph it is inserted in front of, which exists because a paragraph outside
      // the table was secured above.
      const TParFormat rowFormat =
          MakeNewTableParFormat(GetPar(cells > 0 ? rowFirst : std::min(p, ParCount() - 1))->Format);
      std::unique_ptr<TMemory> text(NewMemory());
      const TTextPos at = MakePos(p, 0);
      const TCharFormat charFormat = cells > 0
                                         ? DocFormats(doc).GetParCharFormat(p - 1, std::max(0, GetParLength(p - 1) - 1))
                                         : DocFormats(doc).GetParCharFormat(p, 0);
      for (int32_t c = cells; c < columns; ++c) AppendEmptyCell(*text, rowFormat, charFormat);
      // The row end is no list item even where the text was one.
      AppendFormatCode(*text, icRowEnd, static_cast<int32_t>(row->Handle()));
      AppendParBreakWithFormat(*text, RowEndParFormat());
      RecordInsertText(doc, at, *text);
      // The empty cells plus the row end, one paragraph each: two filled cells of three columns
      // give 3 - 2 + 1 = 2.
      const int32_t added = columns - cells + 1;
      p += added;
      lastPar += added;
      RecordParFormat(doc, rowFirst, p - 1, TableLevelChange(1));
    }
    // The table ends at the last row end; text beyond the rows stays text.
    const int32_t tableEnd = p - 1;
    // The mode has to end before CheckTable, which is the check that was held back. The
    // container's end is moved after that, when the end of the table can be found.
    PopMode();
    CheckTable(firstPar);
    if (container) EndContainerBehindTable(doc, *container, firstPar);
    // Drop caps cannot stand in a table.
    for (int32_t k = tableEnd; k >= firstPar; --k) DocFormats(doc).CheckDropCaps(k);
    QueueTableSelection(doc, MakePos(firstPar, 0), MakePos(tableEnd, GetParLength(tableEnd)));
    return;
  } catch (...) {
    PopMode();
    throw;
  }
}

// Turns each chosen row back into text, one row at a time from the bottom up: the table level is
// taken off, the row end deleted, and the cell ends become paragraph marks or the separator. The
// resulting paragraph ranges are collected and selected at the end.
void TDocTables::ConvertTableToText(char16_t separator) {
  TDoc& doc = Doc();
  const int32_t anchor = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par
                                                          : DocSelection(doc).Caret.Pos.Par;
  if (!IsTablePar(anchor)) return;
  std::vector<TRowInfo> rows = CollectTableRows(doc, anchor);
  if (rows.empty()) return;
  // Whole selected rows, else every row of the table.
  std::vector<TRowInfo> chosen;
  if (DocSelection(doc).HasSelection() && GetTableSelectionType() == 2) {
    for (const TRowInfo& r : rows)
      for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
        const TTextRange& s = *DocSelection(doc).Selection->GetItem(i);
        if (s.Start.Pos.Par <= r.RowEnd && s.End.Pos.Par >= r.First) {
          chosen.push_back(r);
          // One touching range is enough; a row lying under two ranges would otherwise be
          // converted twice.
          break;
        }
      }
  } else {
    chosen = rows;
  }
  if (chosen.empty()) return;
  std::vector<std::pair<int32_t, int32_t>> converted;  // first and last paragraph, top to bottom
  // The paragraph numbers in the row list were collected before any change. Going upwards, each
  // conversion shifts only the rows below, so the numbers of the rows still to come hold.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    const TRowInfo& r = *it;
    TParFormat change = TableLevelChange(0);
    if (separator == chTab) {
      TTabTable tabs;
      const TRowDefinition& d = r.Row->Def;
      // Tab stops stand at the inner cell edges, measured from the row's left edge, so the text
      // keeps its columns. A left edge of 100 with right edges 2100, 4100 and 6100 gives stops at
      // 2000 and 4000; the last edge needs none.
      for (int32_t c = 0; c + 1 < d.CellCount(); ++c)
        if (d.Cells[c].RightEdge != UndefinedProp && d.Left != UndefinedProp)
          AddTabStop(tabs, d.Cells[c].RightEdge - d.Left, 0, 0);
      ParFormatSetProp(change, ppTabTable, GetTabManager().Intern(tabs));
    }
    int32_t removed = 0;
    {
      TPushedMode checkSuspended(*this, mfTableCheckSuspended);
      {
        TPushedMode noRowEnd(*this, mfNoRowEndFormat);
        RecordParFormat(doc, r.First, r.RowEnd, change);
      }
      RecordDeleteText(doc, MakePos(r.RowEnd, 0), MakePos(r.RowEnd + 1, 0));
      const int32_t cells = static_cast<int32_t>(r.CellEnds.size());
      // From the last cell to the first, because joining a cell with the next removes a paragraph
      // and would shift the ends to the right of it. The last cell always gets a paragraph mark,
      // so each row ends its own paragraph.
      for (int32_t c = cells - 1; c >= 0; --c) {
        const int32_t p = r.CellEnds[c];
        if (separator == chParMark || c == cells - 1) {
          RecordEndKind(doc, p, chParMark);
        } else {
          // The cell end joins the cell with the next one, with the
          // separator between them.
          const int32_t at = GetParLength(p) - 1;
          RecordDeleteText(doc, MakePos(p, at), MakePos(p + 1, 0));
          std::unique_ptr<TMemory> sep(NewMemory());
          // Characters below 32 are stored in the text as special-character codes, others as plain
          // two-byte characters.
          if (separator < 32)
            AppendFormatCode(*sep, icSpecialChar, separator);
          else
            sep->AppendBytes(&separator, 2);
          RecordInsertText(doc, MakePos(p, at), *sep);
          ++removed;
        }
      }
      // With cells at paragraphs 10 to 12, a row end at 13 and a tab as separator, two joins leave
      // paragraph 10 alone, and ranges further down move up by three. The entry just added starts
      // at or above the row end, so the shift passes it by.
      converted.insert(converted.begin(), {r.First, r.RowEnd - 1 - removed});
      // The rows below moved up.
      for (auto& [first, last] : converted)
        if (first > r.RowEnd) first -= removed + 1, last -= removed + 1;
    }
    // The paragraph now right below the converted text. If it is still in a table, the remaining
    // rows form a table that starts here and has to be checked.
    const int32_t after = r.RowEnd - removed;
    if (after < ParCount() && IsTablePar(after)) CheckTable(after);
  }
  TPostActions& post = DocState(doc).GetPostActions();
  post.Selection->SetCount(0);
  for (const auto& [first, last] : converted) post.Selection->Add(first, 0, last, GetParLength(last));
  post.Selection->Normalize();
  post.Caret = TCaretPos{MakePos(converted.front().first, 0), 0, LineNotLocated};
  DocSelection(doc).Selection->Assign(*post.Selection);
  DocSelection(doc).Caret = post.Caret;
}

// Fits the row at par and those below it to the row directly above, when par is the first
// paragraph of its row in the same table. Nothing is recorded until every row has passed, so a
// refusal leaves the table unchanged.
void TDocTables::MatchPreviousTable(int32_t par) {
  TDoc& doc = Doc();
  if (!IsTablePar(par) || par <= 0 || !IsRowEndPar(par - 1) || !InSameTable(par, par - 1)) return;
  std::vector<TRowInfo> rows = CollectTableRows(doc, par);
  const int32_t k = RowIndexOf(rows, par);
  if (k <= 0) return;
  const TRowDefinition& upper = rows[k - 1].Row->Def;
  const TRowDefinition& first = rows[k].Row->Def;
  const int32_t n = first.CellCount();
  if (n < 1 || upper.CellCount() < 1 || first.Left == UndefinedProp || upper.Left == UndefinedProp) return;
  // The lower rows must all share one cell count and one set of edges, since the scaling below
  // works out every row from the first one's edges.
  for (size_t j = static_cast<size_t>(k); j < rows.size(); ++j) {
    const TRowDefinition& d = rows[j].Row->Def;
    if (d.CellCount() != n || d.Left != first.Left) return;
    for (int32_t c = 0; c < n; ++c)
      if (d.Cells[c].RightEdge != first.Cells[c].RightEdge || d.Cells[c].RightEdge == UndefinedProp) return;
  }
  for (int32_t c = 0; c < upper.CellCount(); ++c)
    if (upper.Cells[c].RightEdge == UndefinedProp) return;
  const int32_t upperWidth = upper.Cells[upper.CellCount() - 1].RightEdge - upper.Left;
  const int32_t ownWidth = first.Cells[n - 1].RightEdge - first.Left;
  std::vector<TTableRow*> changed;
  std::vector<TRowDefinition> defs;
  for (size_t j = static_cast<size_t>(k); j < rows.size(); ++j) {
    TRowDefinition d = rows[j].Row->Def;
    if (n == upper.CellCount()) {
      d.Left = upper.Left;
      for (int32_t c = 0; c < n; ++c) d.Cells[c].RightEdge = upper.Cells[c].RightEdge;
    } else {
      // Different cell counts are matched only when the widths differ by less than a tenth of the
      // upper one: with 9000 above, 8200 passes and 8100 does not.
      if (ownWidth <= 0 || std::abs(upperWidth - ownWidth) >= RoundDiv(upperWidth, 10)) return;
      const int32_t lastEdge = upper.Cells[upper.CellCount() - 1].RightEdge;
      const int32_t ownLast = first.Cells[n - 1].RightEdge;
      // Edges are scaled by their distance from the right edge, so the last one meets the upper
      // row exactly. Own edges 4000 and 8000 under a row from 0 to 8800 become 8800 - 4400 = 4400
      // and 8800.
      d.Left = upper.Left;
      for (int32_t c = 0; c < n; ++c)
        d.Cells[c].RightEdge =
            lastEdge - RoundDiv(static_cast<int64_t>(ownLast - first.Cells[c].RightEdge) * upperWidth, ownWidth);
    }
    changed.push_back(rows[j].Row);
    defs.push_back(d);
  }
  DocState(doc).SaveSelectionToPostActions();
  SnapRowDefinitions(par, defs);
  (void)RecordRowDefinitions(doc, changed, defs);
}
