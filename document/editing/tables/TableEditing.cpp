/*
 * Supplies the recorded steps from which table commands are built: inserting, deleting and moving
 * text, changing end marks, paragraph formats and row definitions, and reading a table into a list
 * of rows. The text and format helpers mark the page dirty at the first paragraph touched, run an
 * undoable operation, and then clear the table caches, so that the next question about rows or
 * cells sees the new text. Paragraph numbers held by a caller, including those in a row list, are
 * not adjusted and must be collected again or shifted after an insertion or deletion.
 */
#include "document/editing/tables/TableEditing.h"

#include <algorithm>
#include <map>
#include <memory>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/tables/TableOperations.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/TextIds.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"

// Sets the same caret and empty selection twice: in the post actions and in the document itself,
// so that code running before the post actions already sees it. A position behind the last
// paragraph, as after deleting a table at the end, goes to the start of the last one.
void QueueTableCaret(TDoc& doc, const TTextPos& pos) {
  TTextPos p = pos;
  if (p.Par >= DocCore(doc).ParCount()) p = MakePos(DocCore(doc).ParCount() - 1, 0);
  if (p.Par < 0) p = MakePos(0, 0);
  TPostActions& post = DocState(doc).GetPostActions();
  post.Caret = TCaretPos{p, 0, LineNotLocated};
  post.Selection->Reset();
  MakeEmptyRange(*post.Selection->GetItem(0), p.Par, p.Offset);
  DocSelection(doc).Caret = post.Caret;
  DocSelection(doc).Selection->Reset();
  MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), p.Par, p.Offset);
}

// Does the same for a range, with the caret at its start. Unlike the caret version it does not
// clamp, so both positions must exist.
void QueueTableSelection(TDoc& doc, const TTextPos& start, const TTextPos& end) {
  TPostActions& post = DocState(doc).GetPostActions();
  post.Caret = TCaretPos{start, 0, LineNotLocated};
  post.Selection->Reset();
  MakeRangeFromPositions(*post.Selection->GetItem(0), start, end);
  DocSelection(doc).Caret = post.Caret;
  DocSelection(doc).Selection->Reset();
  MakeRangeFromPositions(*DocSelection(doc).Selection->GetItem(0), start, end);
}

namespace {

void RecordInsertInStory(TDoc& doc, int story, const TTextPos& pos, const TMemory& text) {
  // The position may lie one paragraph behind the story, where text is appended; the page to
  // redraw is then that of the story's last paragraph.
  DocState(doc).MarkPageDirty(std::min(pos.Par, DocCore(doc).GetStoryEnd(story)));
  (new TInsDelOperation(doc, story, pos, text))->ExecuteAndRecord();
  DocTables(doc).ClearTableCaches();
}

}  // namespace

void RecordInsertText(TDoc& doc, const TTextPos& pos, const TMemory& text) {
  RecordInsertInStory(doc, DocCore(doc).GetStoryOfPar(std::min(pos.Par, DocCore(doc).ParCount() - 1)), pos, text);
}

// Inserts at the start of the next paragraph but names the story of par itself. Behind a story's
// last paragraph, par + 1 already belongs to the next story, and RecordInsertText would choose
// that one.
void RecordInsertBehind(TDoc& doc, int32_t par, const TMemory& text) {
  RecordInsertInStory(doc, DocCore(doc).GetStoryOfPar(par), MakePos(par + 1, 0), text);
}

void RecordDeleteText(TDoc& doc, const TTextPos& start, const TTextPos& end) {
  // An empty or reversed range is no error: nothing is deleted and no undo record is made.
  if (ComparePos(start, end) >= 0) return;
  DocState(doc).MarkPageDirty(start.Par);
  DeleteTextKeepingFields(doc, DocCore(doc).GetStoryOfPar(start.Par), start, end);
  DocTables(doc).ClearTableCaches();
}

namespace {

// The byte of a cell's text at which its text starts (startSide) or just
// behind which it ends, with the codes at that end (before its first
// character, or behind its last up to the cell's end mark) when field marks
// stand among them and each of their fields lies in the cell whole; -1 when
// no field mark stands there, or one of a field that reaches out of the
// cell.
int32_t CellTextEdgeByMarks(TDoc& doc, int32_t first, int32_t last, bool startSide) {
  // Each field's marks in the cell: +1 for a start, +2 for an end.
  std::map<int32_t, int> marks;
  for (int32_t p = first; p <= last; ++p) {
    const TMemory& text = *DocCore(doc).GetPar(p)->Text;
    for (int32_t at = 0; at < text.Length(); at += ItemSizeAt(text.Data() + at))
      if (IsCodeAt(text.Data() + at) && IsFieldMark(CodeAt(text.Data() + at)))
        marks[CodeValueAt(text.Data() + at)] |= CodeAt(text.Data() + at) == icFieldStart ? 1 : 2;
  }
  const TMemory& text = *DocCore(doc).GetPar(startSide ? first : last)->Text;
  const uint8_t* d = text.Data();
  // The codes at that end: before the first character, or between the
  // last character and the cell's end mark.
  int32_t from = 0, to = 0;
  if (startSide) {
    // Codes that are not objects take no character offset, so a position by offset cannot tell
    // which side of them is meant; hence the search by bytes.
    while (to + InlineCodeSize <= text.Length() && IsCodeAt(d + to) && !IsObjectCode(CodeAt(d + to)))
      to += InlineCodeSize;
  } else {
    // The cell's end mark: the last object code.
    to = text.Length();
    // Codes may also follow the end mark. They are stepped over first, then the mark itself, which
    // leaves "to" at the mark's first byte.
    while (to >= InlineCodeSize && CodeEndsAt(d + to) && !IsObjectCode(CodeAt(d + to - InlineCodeSize)))
      to -= InlineCodeSize;
    to -= InlineCodeSize;
    from = to;
    while (from >= InlineCodeSize && CodeEndsAt(d + from) && !IsObjectCode(CodeAt(d + from - InlineCodeSize)))
      from -= InlineCodeSize;
  }
  // All those codes go, with the format codes among them.
  bool taken = false;
  for (int32_t at = from; at < to; at += InlineCodeSize) {
    if (!IsFieldMark(CodeAt(d + at))) continue;
    // 3 means that both marks were found in the cell. A field that starts here and ends in the
    // next cell has only 1, and taking its start mark would leave the end mark alone.
    if (marks[CodeValueAt(d + at)] != 3) return -1;
    taken = true;
  }
  return !taken ? -1 : startSide ? from : to;
}

}  // namespace

// Removes a cell's text but keeps its last end mark, and returns by how many paragraphs the text
// below moved up. If text is given, it receives a copy of what was removed; for a cell that is
// already empty it is left untouched and the result is 0.
int32_t TakeCellText(TDoc& doc, int32_t first, std::unique_ptr<TMemory>* text) {
  const int32_t last = DocTables(doc).GetCellEndPar(first);
  const int32_t end = DocCore(doc).GetParLength(last) - 1;
  if (last == first && end <= 0) return 0;
  DocState(doc).MarkPageDirty(first);
  auto* record = new TInsDelOperation(doc, DocCore(doc).GetStoryOfPar(first), MakePos(first, 0), MakePos(last, end));
  // The fields around the text, or at its ends, go with it.
  const int32_t startByte = CellTextEdgeByMarks(doc, first, last, true);
  const int32_t endByte = CellTextEdgeByMarks(doc, first, last, false);
  if (startByte >= 0 || endByte >= 0) {
    const TMemory& head = *DocCore(doc).GetPar(first)->Text;
    const TMemory& tail = *DocCore(doc).GetPar(last)->Text;
    int32_t behindLast = 0;
    // The place found is the start of the last character, so its size is added to get behind it.
    // When the last paragraph holds only its end mark there is no such character, and the byte
    // stays 0.
    if (end > 0) {
      behindLast = FindCharPlace(tail, end - 1).Byte;
      behindLast += ItemSizeAt(tail.Data() + behindLast);
    }
    // The operation was made from character positions; here its bounds become bytes. A side
    // without usable field marks keeps the bound of its first or last character.
    record->TakeBytes(startByte >= 0 ? startByte : FindCharPlace(head, 0).Byte, endByte >= 0 ? endByte : behindLast);
  }
  record->ExecuteAndRecord();
  // A copy, because the record needs its own text to undo the deletion.
  if (text) text->reset(record->Stored->Clone());
  DocTables(doc).ClearTableCaches();
  return last - first;
}

// Puts text with formats of its own in front of a cell's content. Codes ahead of it lead from the
// format at that place to the default, which the text counts from, and codes behind it lead back,
// so the content that follows keeps its look.
void RecordInsertCellText(TDoc& doc, int32_t first, const TMemory& text) {
  const TMemory& target = *DocCore(doc).GetPar(first)->Text;
  // The format where the text goes in: that of the codes before the
  // cell's first character (its end mark when the cell is empty).
  int32_t at = 0;
  while (at + InlineCodeSize <= target.Length() && IsCodeAt(target.Data() + at) &&
         !IsObjectCode(CodeAt(target.Data() + at)))
    at += InlineCodeSize;
  const TCharFormat reached = CharFormatAtByte(target, at);
  const TCharFormat base = GetDefaultCharFormat();
  // The text's last paragraph part, whose codes count from the default.
  int32_t lastPart = 0;
  const uint8_t* p = text.Data();
  for (int32_t q = 0; q < text.Length();) {
    if (IsCodeAt(p + q)) {
      q += InlineCodeSize;
      continue;
    }
    const bool boundary = CharAt(p + q) == chParSeparator;
    q += 2;
    if (!boundary) continue;
    // The paragraph format is stored as raw bytes in the text. They have to be skipped whole, or
    // bytes in them could be taken for codes or separators.
    if (q + 2 <= text.Length() && CharAt(p + q) == chParFormatFollows)
      q += 2 + static_cast<int32_t>(sizeof(TParFormat));
    lastPart = q;
  }
  std::unique_ptr<TMemory> last(NewMemory());
  last->AppendBytes(p + lastPart, text.Length() - lastPart);
  // Each paragraph part counts from the default format, so the last part alone decides in which
  // format the text ends.
  const TCharFormat end = CharFormatAtByte(*last, last->Length());
  std::unique_ptr<TMemory> wrapped(NewMemory());
  AppendCharFormatCodes(*wrapped, base, &reached);
  wrapped->AppendMemory(text);
  AppendCharFormatCodes(*wrapped, reached, &end);
  RecordInsertText(doc, MakePos(first, 0), *wrapped);
}

// The header, footer or note text that holds paragraph par; nil in the main
// text.
TField* TableContainerOfPar(TDoc& doc, int32_t par) {
  const int story = DocCore(doc).GetStoryOfPar(par);
  if (story == stMain) return nullptr;
  return DocFields(doc).FindFieldOfKindAt(MakeParStartPos(par),
                                          story == stHeadersFooters ? fkHeaderFooter : fkNoteBody);
}

// Moves the end of a header, footer or note behind a table that took over its last paragraph. The
// field is taken out and put in again with the same start and its end at the first paragraph below
// the table. Nothing happens if it already ends there or further down, or if no paragraph follows.
void EndContainerBehindTable(TDoc& doc, TField& container, int32_t tablePar) {
  const int32_t after = DocTables(doc).GetTableEndPar(tablePar) + 1;
  TTextRange range;
  DocFields(doc).GetFieldRange(&container, range);
  if (range.End.Pos.Par >= after || after >= DocCore(doc).ParCount()) return;
  auto* out = new TInsDelFieldOperation(doc, 1, &container);
  out->MarkFlags = 2;
  out->StartPos = range.Start.Pos;
  out->EndPos = range.End.Pos;
  out->ExecuteAndRecord();
  auto* in = new TInsDelFieldOperation(doc, 0, &container);
  in->MarkFlags = 2;
  in->StartPos = range.Start.Pos;
  in->EndPos = MakePos(after, 0);
  in->EndMarkIndex = 0;
  in->ExecuteAndRecord();
}

void RecordParBreak(TDoc& doc, const TTextPos& pos, const TParFormat& format) {
  std::unique_ptr<TMemory> text(NewMemory());
  AppendFormatCode(*text, icSpecialChar, chParMark);
  AppendParBreakWithFormat(*text, format);
  // The new paragraph's codes count from the default: text cut from the
  // middle of a paragraph keeps the format it had (its own, not the format
  // typing would take at the end of a link).
  if (pos.Offset > 0) {
    // Field results are ignored only while the format is read; the insertion below runs in the
    // normal mode.
    TPushedMode raw(DocCore(doc), mfIgnoreFieldResults);
    AppendCharCodesAt(doc, pos, *text);
  }
  RecordInsertText(doc, pos, *text);
}

void RecordEndKind(TDoc& doc, int32_t par, char16_t kind) {
  // A mark that is already of this kind gets no undo record. The change replaces one character by
  // another, so paragraph numbers and offsets stay valid for the caller.
  if (GetParEndChar(*DocCore(doc).GetPar(par)) == kind) return;
  DocState(doc).MarkPageDirty(par);
  DocText(doc).RecordBreakKindChange(par, DocCore(doc).GetParLength(par) - 1, static_cast<uint8_t>(kind));
  DocTables(doc).ClearTableCaches();
}

void RecordParFormat(TDoc& doc, int32_t first, int32_t last, const TParFormat& change) {
  for (int32_t p = first; p <= last; ++p) {
    // Only properties defined in the change are compared, and a paragraph that already has them
    // all is skipped. Calling this for a whole row with new and old cells therefore records just
    // the paragraphs that differ.
    const TParFormat& f = DocCore(doc).GetPar(p)->Format;
    bool differs = false;
    for (int n = 0; n < ParPropCount && !differs; ++n)
      differs = !ParFormatIsUndefined(change, n) && ParFormatGetProp(f, n) != ParFormatGetProp(change, n);
    if (!differs) continue;
    DocState(doc).MarkPageDirty(p);
    TFormatParsOperation::ForRange(doc, p, p, change)->ExecuteAndRecord();
  }
  DocTables(doc).ClearTableCaches();
}

bool TextCutsFields(TDoc& doc, int32_t first, int32_t last) {
  TTextRange range;
  MakeRangeFromPositions(range, MakePos(first, 0), DocText(doc).GetParEndPos(last));
  return DocSelection(doc).RangeCutsField(range, true);
}

void RecordMovePars(TDoc& doc, int32_t first, int32_t last, int32_t target) {
  // The target is the paragraph in front of which the block goes, numbered as before the move.
  // Moving 4 to 6 in front of 4, 5, 6 or 7 would change nothing or put the block inside itself.
  if (last < first || (target >= first && target <= last + 1)) return;
  DocState(doc).MarkPageDirty(std::min(first, target));
  DocText(doc).MovePars(first, last, target);
  DocTables(doc).ClearTableCaches();
}

bool RecordRowDefinitions(TDoc& doc, const std::vector<TTableRow*>& rows, const std::vector<TRowDefinition>& defs,
                          int32_t tableStart) {
  // Rows and definitions belong together by index, so lists of different length are refused. On a
  // false result nothing has been changed or recorded.
  if (rows.empty() || rows.size() != defs.size()) return false;
  auto record = std::make_unique<TFormatRowsOperation>(doc);
  if (!record->Swap.Capture(rows, defs)) return false;
  record->TableStart = tableStart;
  // Until the capture succeeds the record is owned here and freed on return; from here on it is
  // handed over to the undo handling.
  record.release()->ExecuteAndRecord();
  return true;
}

void AppendEmptyCell(TMemory& text, const TParFormat& format, const TCharFormat& charFormat) {
  const TCharFormat base = GetDefaultCharFormat();
  // The codes come before the end mark, because it is the mark that carries the format of an empty
  // cell. Each call adds exactly one paragraph.
  AppendCharFormatCodes(text, charFormat, &base);
  AppendFormatCode(text, icCellEnd, 0);
  AppendParBreakWithFormat(text, format);
}

void AppendCharCodesAt(TDoc& doc, const TTextPos& pos, TMemory& codes) {
  const TCharFormat base = GetDefaultCharFormat();
  AppendCharFormatCodes(codes, DocFormats(doc).GetParCharFormat(pos.Par, pos.Offset), &base);
}

std::vector<TRowInfo> CollectTableRows(TDoc& doc, int32_t par) {
  if (!DocTables(doc).IsTablePar(par)) return {};
  return CollectTableRowsFrom(doc, DocTables(doc).GetTableStartPar(par), SIZE_MAX);
}

std::vector<TRowInfo> CollectTableRowsFrom(TDoc& doc, int32_t first, size_t count) {
  std::vector<TRowInfo> rows;
  // The table ends where its story's run of table paragraphs does.
  const int32_t storyEnd = DocCore(doc).GetStoryEnd(DocCore(doc).GetStoryOfPar(first));
  for (int32_t p = first; p <= storyEnd && DocTables(doc).IsTablePar(p) && rows.size() < count;) {
    TRowInfo row;
    row.First = p;
    row.RowEnd = DocTables(doc).GetRowEndPar(p);
    row.Row = DocTables(doc).GetTableRow(p);
    // The cells run up to the row end, which has a paragraph of its own and is not listed as a
    // cell. Starts and ends are pairs, equal for a cell of one paragraph.
    for (int32_t q = p; q < row.RowEnd;) {
      const int32_t last = DocTables(doc).GetCellEndPar(q);
      row.CellStarts.push_back(q);
      row.CellEnds.push_back(last);
      q = last + 1;
    }
    const int32_t next = row.RowEnd + 1;
    // A row without a record is left out, so an index in the list counts only rows that have one.
    if (row.Row) rows.push_back(std::move(row));
    p = next;
  }
  return rows;
}

int32_t RowIndexOf(const std::vector<TRowInfo>& rows, int32_t par) {
  // The rows run down the table: the last that begins at or above par.
  const auto after =
      std::upper_bound(rows.begin(), rows.end(), par, [](int32_t p, const TRowInfo& r) { return p < r.First; });
  if (after == rows.begin()) return -1;
  const auto k = static_cast<int32_t>(after - rows.begin()) - 1;
  return par <= rows[static_cast<size_t>(k)].RowEnd ? k : -1;
}

int32_t RowIndexOf(const std::vector<TRowInfo>& rows, const TTableRow* row) {
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k].Row == row) return static_cast<int32_t>(k);
  return -1;
}

// Only right edges are stored for cells, so a cell's left edge is the right edge of the one
// before. It can be UndefinedProp, which callers must test before calculating with it.
int32_t CellLeft(const TRowDefinition& d, int32_t c) { return c == 0 ? d.Left : d.Cells[c - 1].RightEdge; }

int32_t CellEndingAt(const TRowDefinition& d, int32_t x) {
  // An undefined position matches nothing, not even a cell whose own edge is undefined. Other
  // edges are compared with a tolerance, as rounding can set them slightly apart.
  if (x == UndefinedProp) return -1;
  for (int32_t c = 0; c < d.CellCount(); ++c)
    if (d.Cells[c].RightEdge != UndefinedProp && NearlyEqualTwips(d.Cells[c].RightEdge, x)) return c;
  return -1;
}

// The first cell of a merge can carry both marks, so Merged alone does not tell that a cell
// continues another.
bool IsContinuationCell(const TTableCell& cell) { return cell.Merged && !cell.MergeFirst; }

bool IsEmptyCell(TDoc& doc, int32_t first, int32_t last) {
  // The length includes the end mark, so 1 means no text. A cell of several paragraphs counts as
  // filled even when all of them are blank.
  return first == last && DocCore(doc).GetParLength(first) <= 1;
}

void ShowColumnLimitMessage() { InfoMsg(Txt(txtTableColumnLimit)); }
