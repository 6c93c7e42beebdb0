// Typing, deleting and replacing: the text operations of the dispatcher and
// the deletion core that every edit uses, with its rules for story ends,
// tables, paragraph joins, notes, sections, field marks and hyperlinks.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/editing/postedit/PostActions.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/StoryRecords.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "platform/input/KeyboardLayouts.h"

namespace {

// The document's default language swapped with the stored one.
class TChangeDefLangOperation : public TSubOperation {
 public:
  TChangeDefLangOperation(TDoc& doc, int32_t language) : TSubOperation(doc), Language(language) {}
  void Undo() override { std::swap(TypingStateOf(*Doc).DefaultLanguage, Language); }
  int32_t Language;
};

// What one DeleteSelection shares with the ranges it deletes.
struct TDeletion {
  uint32_t Flags;
  int32_t Deleted = 0;
  std::vector<int32_t> TouchedTables;  // first paragraphs
};

int32_t ParLength(TDoc& doc, int32_t par) { return DocCore(doc).GetParLength(par); }

// Another paragraph of the story follows the paragraph (a table may end its
// story, and the next story's paragraphs follow in the document).
bool StoryGoesOnAfter(TDoc& doc, int32_t par) {
  return par < DocCore(doc).GetStoryEnd(DocCore(doc).GetStoryOfPar(par));
}

// A field mark taken out of a range before it is deleted, to be put back
// at the range's start.
struct TMovedMark {
  TField* Field;
  uint8_t Mark;  // 1 start, 2 end
};

// The fields of which exactly one mark lies inside start..end (strictly:
// marks at the range's ends stay in the text) lose that mark before the
// deletion; it comes back at the start afterwards, so that no field is
// left with one mark.  When the range's edges are kept (text typed over a
// selection goes into a field whose marks stand at its ends), a field
// whose text goes whole stays unless one of its marks lies inside.
std::vector<TMovedMark> DetachCutMarks(TDoc& doc, const TTextPos& start, const TTextPos& end, bool edgesKept) {
  std::vector<TMovedMark> moved;
  TTextRange range;
  MakeRangeFromPositions(range, start, end);
  // Paragraphs taken whole to the story's end go with the marks before
  // their first character: those at the start count as inside.
  const bool startTaken =
      TInsDelOperation::TakesWholeParsToStoryEnd(doc, DocCore(doc).GetStoryOfPar(start.Par), start, end);
  auto inside = [&](const TTextPos& p) {
    return (startTaken ? ComparePos(p, start) >= 0 : ComparePos(p, start) > 0) && ComparePos(p, end) < 0;
  };
  for (TField* f : DocFields(doc).GetFieldsInRange(range)) {
    const TTextPos a = f->Range.Start.Pos, b = f->Range.End.Pos;
    // A field whose whole text goes is destroyed (a bookmark stays, empty;
    // note texts and header and footer containers are never taken).
    const bool destroyed = f->Kind != fkBookmark && f->Kind != fkNoteBody && f->Kind != fkHeaderFooter &&
                           ComparePos(a, b) < 0 && ComparePos(a, start) >= 0 && ComparePos(b, end) <= 0 &&
                           (!edgesKept || inside(a) || inside(b));
    if (destroyed && !(inside(a) && inside(b))) {
      auto* record = new TInsDelFieldOperation(doc, 1, f);
      record->StartPos = a;
      record->EndPos = b;
      record->ExecuteAndRecord();
      continue;
    }
    const bool startIn = inside(a), endIn = inside(b);
    if (startIn == endIn) continue;
    auto* record = new TInsDelFieldOperation(doc, 1, f);
    record->MarkFlags = startIn ? 1 : 2;
    record->StartPos = f->Range.Start.Pos;
    record->EndPos = f->Range.End.Pos;
    moved.push_back({f, record->MarkFlags});
    record->ExecuteAndRecord();
  }
  return moved;
}

void ReattachMarks(TDoc& doc, const std::vector<TMovedMark>& moved, const TTextPos& at) {
  for (const TMovedMark& m : moved) {
    auto* record = new TInsDelFieldOperation(doc, 0, m.Field);
    record->MarkFlags = m.Mark;
    // An end mark goes right behind the character before; a start mark
    // behind the codes there, just before the next character.  The range's
    // other edge may have brought the field's other mark there: the record
    // keeps the marks in order.
    record->StartPos = at;
    record->EndPos = at;
    record->StartMarkIndex = 1 << 20;
    record->EndMarkIndex = 0;
    record->ExecuteAndRecord();
  }
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
}

// Where the text behind a deletion from start begins: at the start, or,
// when whole paragraphs went to the end of the story, before the mark of
// the paragraph that ends the story now.
TTextPos PosBehindDeletion(TDoc& doc, int story, const TTextPos& start) {
  TTextPos pos = start;
  if (start.Par > DocCore(doc).GetStoryEnd(story) && start.Par > DocCore(doc).StoryStart(story))
    DocSelection(doc).SetPosBeforeParMark(pos, start.Par - 1);
  return pos;
}

}  // namespace

void DeleteTextKeepingFields(TDoc& doc, int story, const TTextPos& start, const TTextPos& end) {
  const std::vector<TMovedMark> moved = DetachCutMarks(doc, start, end, DocCore(doc).Mode(mfFieldEdgesDetached));
  (new TInsDelOperation(doc, story, start, end))->ExecuteAndRecord();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  if (!moved.empty()) ReattachMarks(doc, moved, PosBehindDeletion(doc, story, start));
}

namespace {

// A cell-end or row-end mark lies in start..end.
bool RangeHoldsCellMarks(TDoc& doc, const TTextPos& start, const TTextPos& end) {
  for (int32_t p = start.Par; p <= end.Par && p < DocCore(doc).ParCount(); ++p) {
    if (!DocTables(doc).IsTablePar(p)) continue;
    const char16_t last = GetParEndChar(*DocCore(doc).GetPar(p));
    if (last != chCellEnd && last != chRowEnd) continue;
    const int32_t markAt = ParLength(doc, p) - 1;
    if (ComparePos(MakePos(p, markAt), start) >= 0 && ComparePos(MakePos(p, markAt + 1), end) <= 0) return true;
  }
  return false;
}

// The range takes every table it touches whole (from the table's first
// paragraph to past its last).
bool RangeTakesWholeTables(TDoc& doc, const TTextPos& start, const TTextPos& end) {
  for (int32_t p = start.Par; p <= end.Par && p < DocCore(doc).ParCount(); ++p) {
    if (!DocTables(doc).IsTablePar(p)) continue;
    const int32_t first = DocTables(doc).GetTableStartPar(p), last = DocTables(doc).GetTableEndPar(p);
    if (ComparePos(start, MakePos(first, 0)) > 0 || ComparePos(end, MakePos(last + 1, 0)) < 0) return false;
    p = last;
  }
  return true;
}

// A range's end past a table's last mark is the start of the paragraph
// after the table (in the table's story: a table can end its story).
TTextPos RangeEndPastTable(TDoc& doc, TTextPos end) {
  if (end.Par >= 0 && end.Par < DocCore(doc).ParCount() && StoryGoesOnAfter(doc, end.Par) &&
      DocTables(doc).IsTablePar(end.Par) && !DocTables(doc).IsTablePar(end.Par + 1) &&
      end.Offset >= ParLength(doc, end.Par))
    end = MakePos(end.Par + 1, 0);
  return end;
}

// A selection kept for typing over that holds tables between ends outside
// tables takes them whole: its replacement removes them as the Delete key
// does.
bool HoldsWholeTables(TDoc& doc, const TTextRange& r) {
  const TTextPos end = RangeEndPastTable(doc, r.End.Pos);
  if (r.Start.Pos.Par < 0 || end.Par >= DocCore(doc).ParCount() || DocTables(doc).IsTablePar(r.Start.Pos.Par) ||
      DocTables(doc).IsTablePar(end.Par))
    return false;
  for (int32_t p = r.Start.Pos.Par + 1; p < end.Par; ++p)
    if (DocTables(doc).IsTablePar(p)) return true;
  return false;
}

// The range's end lies past the mark of its table's last row: past the row
// end itself or past the mark of the row's last cell.
bool EndsWithTable(TDoc& doc, const TTextPos& end) {
  if (end.Par < 0 || end.Par >= DocCore(doc).ParCount() || !DocTables(doc).IsTablePar(end.Par) ||
      end.Offset < ParLength(doc, end.Par))
    return false;
  const int32_t rowEnd = DocTables(doc).IsRowEndPar(end.Par) ? end.Par : end.Par + 1;
  return rowEnd < DocCore(doc).ParCount() && DocTables(doc).IsRowEndPar(rowEnd) &&
         rowEnd == DocTables(doc).GetTableEndPar(end.Par);
}

// The fragment holds a cell or row end: table rows to paste.
bool FragmentHoldsTableMarks(const TMemory& fragment) {
  const uint8_t* p = fragment.Data();
  const int32_t length = fragment.Length();
  constexpr int32_t formatSize = static_cast<int32_t>(sizeof(TParFormat));
  for (int32_t at = 0; at + 2 <= length;) {
    if (IsCodeAt(p + at)) {
      if (at + InlineCodeSize <= length && (CodeAt(p + at) == icCellEnd || CodeAt(p + at) == icRowEnd)) return true;
      at += InlineCodeSize;
      continue;
    }
    const bool boundary = CharAt(p + at) == chParSeparator;
    at += 2;
    if (boundary && at + 2 + formatSize <= length && CharAt(p + at) == chParFormatFollows) at += 2 + formatSize;
  }
  return false;
}

// The paragraph gets a style: its index and the style's paragraph
// properties, recorded.
void GiveParStyle(TDoc& doc, int32_t par, int32_t style) {
  if (!DocFormats(doc).Styles->IsValidIndex(style)) return;
  TParFormat change = UndefinedParFormat();
  ApplyStyleChain(*DocFormats(doc).Styles->Style(style), nullptr, &change, 0);
  ParFormatSetProp(change, ppStyle, style);
  // Table and list membership are the paragraph's own.
  for (int n : {ppTableLevel, ppList, ppListLevel}) ParFormatClearProp(change, n);
  TFormatParsOperation::ForRange(doc, par, par, change)->ExecuteAndRecord();
}

// Deletes the paragraphs of a note body or a header or footer container:
// moved to the end of its story first, where whole paragraphs go without
// touching their neighbours.
void DeleteStoryBlock(TDoc& doc, TField* body) {
  TTextRange r;
  DocFields(doc).GetFieldRange(body, r);
  const std::vector<TField*>& present = DocFields(doc).FieldIndex->Fields;
  if (std::find(present.begin(), present.end(), body) == present.end()) return;
  const int story = DocCore(doc).GetStoryOfPar(r.Start.Pos.Par);
  if (story == stMain || r.End.Pos.Par < r.Start.Pos.Par) return;
  const int32_t first = r.Start.Pos.Par, count = r.End.Pos.Par - first + 1;
  const int32_t end = DocCore(doc).StoryStart(story) + DocCore(doc).StoryCounts[story];
  if (first + count < end) (new TMoveParsOperation(doc, first, count, end))->ExecuteAndRecord();
  (new TInsDelOperation(doc, story, MakePos(end - count, 0), MakePos(end, 0)))->ExecuteAndRecord();
}

void DeleteRange(TDoc& doc, TDeletion& d, TTextPos start, TTextPos end);

// Empties every cell from the start's to the end's, last first.
void EmptyCells(TDoc& doc, TDeletion& d, const TTextPos& start, const TTextPos& end) {
  std::vector<TTextRange> cells;
  for (int32_t p = start.Par; p <= end.Par;) {
    if (DocTables(doc).IsRowEndPar(p)) {
      ++p;
      continue;
    }
    TTextRange cell;
    DocTables(doc).GetCellRange(p, cell);
    cells.push_back(cell);
    p = cell.End.Pos.Par + 1;
  }
  TPushedMode noWholeCells(DocCore(doc), mfDeleteCellContents, false);
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    TTextPos last = it->End.Pos;
    --last.Offset;
    if (ComparePos(it->Start.Pos, last) < 0) DeleteRange(doc, d, it->Start.Pos, last);
  }
}

void DeleteRange(TDoc& doc, TDeletion& d, TTextPos start, TTextPos end) {
  const uint32_t flags = d.Flags;
  // 1: canonical ends.  A start past its paragraph's mark is the start of
  // the next paragraph.
  if (start.Offset >= ParLength(doc, start.Par) && start.Par + 1 < DocCore(doc).ParCount())
    start = MakePos(start.Par + 1, 0);
  if (end.Par >= DocCore(doc).ParCount()) end = DocText(doc).GetParEndPos(DocCore(doc).ParCount() - 1);
  if (end.Offset == 0 && end.Par > start.Par) end = DocText(doc).GetParEndPos(end.Par - 1);
  end.Offset = std::min(end.Offset, ParLength(doc, end.Par));
  if (ComparePos(end, start) < 0) return;
  const int story = DocCore(doc).GetStoryOfPar(start.Par);
  const int32_t storyFirst = DocCore(doc).StoryStart(story), storyLast = DocCore(doc).GetStoryEnd(story);
  // A range goes no further than the story it starts in (the main text
  // ends before the notes), and a note's body and a header or footer end as
  // a story does: no further than the block it starts in, keeping the
  // block's last paragraph mark (behind which the block's end mark stands).
  int32_t blockLast = storyLast;
  if (story != stMain) {
    TTextRange block;
    if (DocFields(doc).FindFieldAt(MakeParStartPos(start.Par), &block, nullptr, 255,
                                   story == stHeadersFooters ? fkHeaderFooter : fkNoteBody) &&
        block.End.Pos.Par >= start.Par)
      blockLast = std::min(storyLast, block.End.Pos.Par);
  }
  if (end.Par > blockLast) end = DocText(doc).GetParEndPos(blockLast);
  // 2: no way into a table from the middle of a paragraph.
  if (start.Offset > 0 && !DocTables(doc).IsTablePar(start.Par) && DocTables(doc).IsTablePar(end.Par)) return;
  // 3: whole cells are emptied.
  if (DocCore(doc).Mode(mfDeleteCellContents) && DocTables(doc).IsTablePar(start.Par) &&
      DocTables(doc).IsTablePar(end.Par) && DocTables(doc).InSameTable(start.Par, end.Par)) {
    TTextRange first, last;
    DocTables(doc).GetCellRange(start.Par, first);
    DocTables(doc).GetCellRange(end.Par, last);
    if (start == first.Start.Pos && end == last.End.Pos) {
      EmptyCells(doc, d, start, end);
      return;
    }
  }
  // 4: a range that ends at its paragraph's end.
  if (!(flags & dfExactEnd) && end.Offset >= ParLength(doc, end.Par) && end.Par <= storyLast) {
    if (start.Offset > 0 && end.Par + 1 <= blockLast && DocTables(doc).IsTablePar(end.Par + 1) &&
        !DocTables(doc).IsTablePar(end.Par)) {
      --end.Offset;  // the mark before a table stays
    } else if (end.Par == blockLast) {
      bool back = !(flags & dfAllowStoryEnd) || story != stMain || start.Par == storyFirst || start.Offset > 0;
      if (!back) {
        TSection* section = DocSections(doc).GetSectionOfPar(start.Par);
        back = DocTables(doc).IsTablePar(end.Par) ||
               (DocTables(doc).IsTablePar(start.Par) && start.Par != DocTables(doc).GetTableStartPar(start.Par)) ||
               (start.Par > 0 && DocTables(doc).IsTablePar(start.Par - 1)) ||
               (DocSections(doc).SectionCount() > 1 && section && section->FirstPar == start.Par);
      }
      if (back)
        end.Offset = std::max(0, end.Offset - 1);
      else
        end = MakePos(end.Par + 1, 0);
    } else {
      end = MakePos(end.Par + 1, 0);
    }
  }
  if (ComparePos(end, start) < 0) end = start;
  // 6: a cell keeps its end mark; a table goes only as a whole.
  if (!DocCore(doc).Mode(mfCheckingTable) && RangeHoldsCellMarks(doc, start, end) &&
      !(DocCore(doc).Mode(mfDeleteCellContents) && RangeTakesWholeTables(doc, start, end)))
    return;
  // 7
  const int32_t endParClamped = std::min(end.Par, DocCore(doc).ParCount() - 1);
  const bool crossesTable = (DocTables(doc).IsTablePar(start.Par) || DocTables(doc).IsTablePar(endParClamped)) &&
                            start.Par != endParClamped &&
                            !(DocTables(doc).IsTablePar(start.Par) && DocTables(doc).IsTablePar(endParClamped) &&
                              DocTables(doc).InSameTable(start.Par, endParClamped));
  const bool spans = end.Par > start.Par;
  // 8: the joined paragraph keeps the first paragraph's look, unless the
  // range runs from outside a table into it: the paragraph before the table
  // goes and the cell's text stays in its cell, in the cell's own format
  // (the other paragraph's would take it out of the table).
  if (!(flags & dfNoFormatCarry) && spans && !crossesTable && end.Par <= storyLast &&
      (start.Offset > 0 || ((flags & dfListFormatCarry) && DocLists(doc).GetParList(start.Par)))) {
    TParFormat format = DocCore(doc).GetPar(start.Par)->Format;
    if (!ParFormatsEqual(format, DocCore(doc).GetPar(end.Par)->Format))
      TFormatParsOperation::ForRange(doc, end.Par, end.Par, format)->ExecuteAndRecord();
  }
  // 9: an empty range deletes nothing.
  if (start == end) {
    DocFormats(doc).DeletedCharFormat = DocFormats(doc).DeletionPointFormat =
        DocFormats(doc).GetParCharFormat(start.Par, start.Offset);
    return;
  }
  // 10
  TTextRange range;
  MakeRangeFromPositions(range, start, end);
  const std::vector<TField*> links = CollectEqualHyperlinks(doc, range);
  std::vector<TField*> references;
  if (!(flags & dfNoNoteCleanup) && story == stMain)
    for (TField* f : DocFields(doc).GetFieldsInRange(range))
      if (f->Kind == fkNoteReference && ComparePos(f->Range.Start.Pos, start) >= 0 &&
          ComparePos(f->Range.End.Pos, end) <= 0)
        references.push_back(f);
  // 11: headers and footers of a section that goes pass to the one that
  // stays.
  if (story == stMain && !(flags & dfKeepSections) && spans) {
    TSection* first = DocSections(doc).GetSectionOfPar(start.Par);
    TSection* last = DocSections(doc).GetSectionOfPar(std::min(end.Par, storyLast));
    if (first && last && first != last) {
      TField* kept[HeaderFooterCount];
      TField* given[HeaderFooterCount];
      std::copy(first->HeadersFooters, first->HeadersFooters + HeaderFooterCount, kept);
      std::copy(last->HeadersFooters, last->HeadersFooters + HeaderFooterCount, given);
      bool moved = false;
      for (int slot = 0; slot < HeaderFooterCount; ++slot)
        if (kept[slot] && !given[slot]) {
          given[slot] = kept[slot];
          kept[slot] = nullptr;
          moved = true;
        }
      if (moved) {
        DocSections(doc).ChangeSectHeaders(first, kept);
        DocSections(doc).ChangeSectHeaders(last, given);
      }
    }
  }
  // The sections the range may take away (step 18).
  std::vector<TSection*> sectionsBefore;
  if (story == stMain && spans) {
    DocSections(doc).UpdateSectionTable();
    for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i)
      sectionsBefore.push_back(DocSections(doc).GetSection(i));
  }
  // 12: fields cut by the range keep both marks.
  const std::vector<TMovedMark> moved = DetachCutMarks(doc, start, end, DocCore(doc).Mode(mfFieldEdgesDetached));
  // 14: the formats the deletion leaves behind, then the deletion.
  DocFormats(doc).DeletedCharFormat = DocFormats(doc).GetParCharFormat(start.Par, start.Offset + 1);
  DocFormats(doc).DeletionPointFormat = DocFormats(doc).GetParCharFormat(start.Par, start.Offset);
  const int32_t removedPars = end.Par - start.Par;
  const bool wholePars = start.Offset == 0 && end.Offset == 0 && spans;
  (new TInsDelOperation(doc, story, start, end))->ExecuteAndRecord();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  DocTables(doc).ClearTableCaches();
  // 15: the caret.
  const bool storyEndsBefore = start.Par > DocCore(doc).GetStoryEnd(story);
  const TTextPos caret = PosBehindDeletion(doc, story, start);
  if (!moved.empty()) ReattachMarks(doc, moved, caret);
  for (int32_t& t : d.TouchedTables)
    if (t > start.Par) t = std::max(start.Par, t - removedPars);
  SetEditCaret(doc, caret);
  // 17: smart spacing.
  if ((flags & ifSmartSpaces) && !storyEndsBefore && !wholePars) {
    TSpaceFixResult ignored;
    DocText(doc).FixSpacesAt(start, ignored);
  }
  // 18: the note texts of deleted references.
  if (!references.empty()) {
    (new TRenumberNotesOperation(doc))->ExecuteAndRecord();
    std::stable_sort(references.begin(), references.end(), [](TField* a, TField* b) {
      return (a->Link && a->Link->NoteClass) > (b->Link && b->Link->NoteClass);
    });
    for (auto it = references.rbegin(); it != references.rend(); ++it)
      if ((*it)->Link) DeleteStoryBlock(doc, (*it)->Link);
    (new TRenumberNotesOperation(doc))->ExecuteAndRecord();
    SetEditCaret(doc, caret);
  }
  // The header and footer texts of sections that went and that no section
  // shows any more go too.
  if (!(flags & dfNoNoteCleanup) && !sectionsBefore.empty()) {
    DocSections(doc).UpdateSectionTable();
    if (DocSections(doc).SectionCount() < static_cast<int32_t>(sectionsBefore.size())) {
      std::vector<TSection*> now;
      for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i) now.push_back(DocSections(doc).GetSection(i));
      auto shown = [&](TField* container) {
        for (TSection* s : now)
          if (std::find(std::begin(s->HeadersFooters), std::end(s->HeadersFooters), container) !=
              std::end(s->HeadersFooters))
            return true;
        return false;
      };
      for (TSection* gone : sectionsBefore)
        if (std::find(now.begin(), now.end(), gone) == now.end())
          for (TField* container : gone->HeadersFooters)
            if (container && !shown(container)) DeleteStoryBlock(doc, container);
      SetEditCaret(doc, caret);
    }
  }
  // 19
  FollowHyperlinkTexts(doc, links);
  if (!(flags & ifKeepObjects)) DocFormats(doc).CheckDropCaps(std::min(start.Par, DocCore(doc).ParCount() - 1));
  ++d.Deleted;
  if (crossesTable) {
    const int32_t at = std::min(start.Par, DocCore(doc).ParCount() - 1);
    if (DocTables(doc).IsTablePar(at))
      d.TouchedTables.push_back(DocTables(doc).GetTableStartPar(at));
    else if (at > 0 && DocTables(doc).IsTablePar(at - 1))
      d.TouchedTables.push_back(DocTables(doc).GetTableStartPar(at - 1));
  }
}

bool IsWordChar(TDoc& doc, const TTextPos& pos) {
  if (pos.Offset < 0 || pos.Offset >= ParLength(doc, pos.Par)) return false;
  const char16_t c = DocCore(doc).GetParChar(pos.Par, pos.Offset);
  return c >= 0x20 && !IsWordDelimiter(c);
}

// The range neither starts nor ends inside a word.
bool IsWholeWords(TDoc& doc, const TTextRange& r) {
  const TTextPos s = r.Start.Pos, e = r.End.Pos;
  const bool startsInside = s.Offset > 0 && IsWordChar(doc, MakePos(s.Par, s.Offset - 1)) && IsWordChar(doc, s);
  const bool endsInside = e.Offset > 0 && IsWordChar(doc, MakePos(e.Par, e.Offset - 1)) && IsWordChar(doc, e);
  return !startsInside && !endsInside;
}

// Text is never typed into a row-end paragraph: the caret goes past it, or,
// when the table ends its story, to the end of the row's last cell.  A
// caret behind a paragraph's mark (the end of a selection of whole cells)
// stands at the start of the next paragraph first.
void MoveTypingCaretOffRowEnd(TDoc& doc) {
  const int32_t caretPar = DocSelection(doc).Caret.Pos.Par;
  if (DocSelection(doc).Caret.Pos.Offset >= ParLength(doc, caretPar) && StoryGoesOnAfter(doc, caretPar))
    SetEditCaret(doc, MakePos(caretPar + 1, 0));
  const TTextPos at = DocSelection(doc).Caret.Pos;
  if (!DocTables(doc).IsRowEndPar(at.Par)) return;
  TTextPos pos = DocTables(doc).GetPosPastRowEnd(at);
  if (pos == at && at.Par > 0 && DocTables(doc).IsTablePar(at.Par - 1))
    pos = MakePos(at.Par - 1, ParLength(doc, at.Par - 1) - 1);
  if (pos != at) SetEditCaret(doc, pos);
}

}  // namespace

void TDocText::AdjustRangeEnd(const TTextPos& start, TTextPos& end, uint32_t flags) {
  if (start.Par < 0 || start.Par >= ParCount()) return;
  const int story = GetStoryOfPar(start.Par);
  TTextRange storyRange;
  GetStoryRange(story, storyRange);
  if (!(end == storyRange.End.Pos) || end.Offset == 0) return;
  bool keep = false;
  if (flags & dfAllowStoryEnd) {
    TSection* section = DocSections(Doc()).GetSectionOfPar(start.Par);
    keep = start.Offset == 0 && start.Par != storyRange.Start.Pos.Par &&
           !(DocSections(Doc()).SectionCount() > 1 && section && section->FirstPar == start.Par);
  }
  if (!keep) --end.Offset;
}

void TDocText::DeleteSelection(const TCompoundFragment* fragment, const TTextPos& start, const TTextPos& end,
                               uint32_t flags) {
  TDoc& doc = Doc();
  TDeletion d{flags, 0, {}};
  PushModeOn(mfTableCheckSuspended);
  try {
    if (fragment) {
      TCompoundFragment* copy = CloneFragment(*fragment);
      DocSelection(doc).NormalizeFragment(*copy);
      for (int32_t i = copy->Count() - 1; i >= 0; --i) {
        TTextRange r = *copy->GetItem(i);
        if (d.Deleted > 0) {
          if (ComparePos(r.End.Pos, DocSelection(doc).Caret.Pos) > 0) r.End.Pos = DocSelection(doc).Caret.Pos;
          if (ComparePos(r.Start.Pos, DocSelection(doc).Caret.Pos) > 0) r.Start.Pos = DocSelection(doc).Caret.Pos;
        }
        if (IsEmptyRange(r)) continue;
        if (flags & dfSmartSpacesForWords)
          d.Flags = IsWholeWords(doc, r) ? (flags | ifSmartSpaces) : (flags & ~ifSmartSpaces);
        DeleteRange(doc, d, r.Start.Pos, r.End.Pos);
      }
      ReleaseFragment(copy);
    } else {
      DeleteRange(doc, d, start, end);
    }
  } catch (...) {
    PopMode();
    throw;
  }
  PopMode();
  for (int32_t t : d.TouchedTables)
    if (t >= 0 && t < ParCount() && DocTables(doc).IsTablePar(t)) (void)DocTables(doc).CheckTable(t);
  if ((d.Deleted > 0 || Mode(mfWholeStoryDeletion)) && !Mode(mfNestedEdit)) {
    if (Mode(mfWholeStoryDeletion)) {
      const int32_t par = DocSelection(doc).Caret.Pos.Par;
      const int story = GetStoryOfPar(par);
      if (story != stMain || ParFormatGetProp(GetPar(par)->Format, ppStyle) == 0) {
        TCharFormat reset = GetDefaultCharFormat();
        (new TFormatFontOperation(doc, MakePos(par, 0), GetParEndPos(par), reset))->ExecuteAndRecord();
      } else {
        GiveParStyle(doc, par, 0);
      }
      // The fields left empty in the story the deletion emptied: while a
      // header or footer is edited, that header or footer only.  A field
      // that still shows text stays: the headers and footers a deletion
      // over the whole story does not cross keep their text and fields.
      TTextRange storyRange;
      GetCurrentStoryRange(storyRange);
      auto holdsText = [&](TField* f) {
        std::u16string text;
        GetMultiParText(*DocFields(doc).GetFieldRangePtr(f), 0, text);
        return !text.empty();
      };
      std::vector<TField*> empty;
      for (TField* f : DocFields(doc).GetFieldsInRange(storyRange))
        if (f->Kind != fkNoteBody && f->Kind != fkHeaderFooter && GetStoryOfPar(f->Range.Start.Pos.Par) == story &&
            !holdsText(f))
          empty.push_back(f);
      for (TField* f : empty) DocFields(doc).RemoveField(f);
    }
    ClearEditSelection(doc);
  }
}

namespace {

// The selection made ready for text to go in (see PrepareSelectionForTyping);
// without intoLastCell a selection that ends with a cell's mark keeps its
// end for the text.
void PrepareSelectionForInsertion(TDoc& doc, bool intoLastCell) {
  if (!DocSelection(doc).HasSelection()) return;
  const TTextRange first = *DocSelection(doc).Selection->GetItem(0);
  auto toCaret = [&](const TTextPos& pos) {
    SetEditCaret(doc, pos);
    ClearEditSelection(doc);
  };
  if (DocSelection(doc).Selection->Count() > 1 || DocNotes(doc).RangeSpansNote(first)) {
    toCaret(first.End.Pos);
    return;
  }
  if (DocCore(doc).Mode(mfCheckingTable)) return;
  const TTextPos s = first.Start.Pos, e = first.End.Pos;
  // Text that ends with the mark of the paragraph before a table: the mark
  // stays (else the typed text would begin the table's first cell).
  if (!DocTables(doc).IsTablePar(s.Par) && !DocTables(doc).IsTablePar(e.Par) && e.Par + 1 < DocCore(doc).ParCount() &&
      DocTables(doc).IsTablePar(e.Par + 1) && e.Offset >= ParLength(doc, e.Par)) {
    const TTextPos end = MakePos(e.Par, ParLength(doc, e.Par) - 1);
    if (ComparePos(s, end) >= 0)
      toCaret(end);
    else
      SetEditSelection(doc, s, end);
    return;
  }
  if (!DocTables(doc).IsTablePar(s.Par) && !DocTables(doc).IsTablePar(RangeEndPastTable(doc, e).Par)) return;
  TTextRange cell;
  DocTables(doc).GetCellRange(DocTables(doc).IsTablePar(s.Par) ? s.Par : e.Par, cell);
  const bool withinCell = DocTables(doc).IsTablePar(s.Par) && DocTables(doc).IsTablePar(e.Par) &&
                          DocTables(doc).InSameCell(s.Par, e.Par) && ComparePos(e, cell.End.Pos) < 0 &&
                          ComparePos(s, cell.Start.Pos) >= 0;
  if (withinCell) return;
  if (DocTables(doc).IsTablePar(s.Par) && RangesEqual(first, cell)) {
    TTextPos end = e;
    --end.Offset;
    if (end == s) {
      toCaret(s);
      return;
    }
    if (end.Offset == 0 && end.Par > s.Par) end = DocText(doc).GetParEndPos(end.Par - 1);
    SetEditSelection(doc, s, end);
    return;
  }
  // The typed text goes at the end of the selection; one that ends with a
  // cell's (or a row's) end mark inside the table ends in that cell's text,
  // not in the cell after it.  Past the table's last row it goes after the
  // table, and pasted rows go in before the row after the selection.
  TTextPos at = e;
  const char16_t endMark = DocTables(doc).IsTablePar(at.Par) ? GetParEndChar(*DocCore(doc).GetPar(at.Par)) : 0;
  if (intoLastCell && (endMark == chCellEnd || endMark == chRowEnd) && at.Offset >= ParLength(doc, at.Par) &&
      !EndsWithTable(doc, at)) {
    at.Offset = ParLength(doc, at.Par) - 1;
    if (DocTables(doc).IsRowEndPar(at.Par) && at.Par > s.Par && DocTables(doc).IsTablePar(at.Par - 1))
      at = MakePos(at.Par - 1, ParLength(doc, at.Par - 1) - 1);
  }
  // Behind the story's last mark there is no paragraph to take the text:
  // it goes before that mark (not behind it, inside no paragraph).
  if (at.Par == DocCore(doc).GetStoryEnd(DocCore(doc).GetStoryOfPar(at.Par)) && at.Offset >= ParLength(doc, at.Par))
    at.Offset = ParLength(doc, at.Par) - 1;
  toCaret(at);
}

// Where table rows go for the caret: never into a cell's text or before a
// row's end mark, which would cut the row.  In a row they go in before it;
// from its row-end paragraph before the row after it, or past the table's
// last row behind the table (behind the end of its story too, where the
// table ends it); behind a paragraph's mark at the start of the next.
TTextPos RowsInsertionPoint(TDoc& doc, const TTextPos& caret) {
  if (DocTables(doc).IsRowEndPar(caret.Par)) return MakePos(caret.Par + 1, 0);
  if (DocTables(doc).IsTablePar(caret.Par)) return MakePos(DocTables(doc).GetRowStartPar(caret.Par), 0);
  if (caret.Offset >= ParLength(doc, caret.Par) && StoryGoesOnAfter(doc, caret.Par)) return MakePos(caret.Par + 1, 0);
  return caret;
}

}  // namespace

void TDocText::PrepareSelectionForTyping() { PrepareSelectionForInsertion(Doc(), true); }

TTextPos TDocText::PrepareFragmentInsertion(const TMemory& fragment) {
  TDoc& doc = Doc();
  const bool rows = FragmentHoldsTableMarks(fragment);
  PrepareSelectionForInsertion(doc, !rows);
  if (DocSelection(doc).HasSelection()) return DocSelection(doc).Selection->GetItem(0)->Start.Pos;
  if (rows) return RowsInsertionPoint(doc, DocSelection(doc).Caret.Pos);
  MoveTypingCaretOffRowEnd(doc);
  return DocSelection(doc).Caret.Pos;
}

void TDocText::TypeText(std::u16string_view text, uint32_t flags) {
  TDoc& doc = Doc();
  PrepareSelectionForTyping();
  if (DocSelection(doc).HasSelection()) {
    const TTextRange r = *DocSelection(doc).Selection->GetItem(0);
    std::optional<TPushedMode> wholeTables;
    if (HoldsWholeTables(doc, r)) wholeTables.emplace(*this, mfDeleteCellContents);
    ReplaceRange(r.Start.Pos, r.End.Pos, text, flags);
    return;
  }
  MoveTypingCaretOffRowEnd(doc);
  DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, false);
  if (flags & ipSectionBreakEscapes) {
    // Text the program built (a section break command): its escapes count.
    std::unique_ptr<TMemory> buffer(NewMemory());
    buffer->AppendWideString(text);
    InsertPlainText(*buffer, DocSelection(doc).Caret.Pos, flags);
  } else {
    InsertPlainText(text, DocSelection(doc).Caret.Pos, flags);
  }
  // Overtype: the typed character takes the place of the next one, never
  // of the paragraph mark.
  const int32_t length = ParLength(doc, DocSelection(doc).Caret.Pos.Par);
  if (OvertypeMode == 1 && text.size() == 1 && (text[0] == u'\t' || text[0] >= 0x20) && !Mode(mfPasting) &&
      DocSelection(doc).Caret.Pos.Offset < length - 1)
    DeleteSelection(nullptr, DocSelection(doc).Caret.Pos,
                    MakePos(DocSelection(doc).Caret.Pos.Par, DocSelection(doc).Caret.Pos.Offset + 1),
                    flags & ~ifSmartSpaces);
  // Enter at the end of a paragraph: the new one takes the next style; on an
  // empty list item the list ends.
  if (text == u"\r" && DocSelection(doc).Caret.Pos.Offset == ParLength(doc, DocSelection(doc).Caret.Pos.Par) - 1) {
    const int32_t par = DocSelection(doc).Caret.Pos.Par;
    const int32_t style = ParFormatGetProp(GetPar(par)->Format, ppStyle);
    if (DocFormats(doc).Styles->IsValidIndex(style)) {
      const int32_t next = DocFormats(doc).Styles->Style(style)->Next;
      if (next != style && DocFormats(doc).Styles->IsValidIndex(next)) {
        GiveParStyle(doc, par, next);
        SetMode(mfKeepCurrentFormat, false);
      }
    }
    const int32_t before = par - 1;
    if (before >= StoryStart(GetStoryOfPar(par)) && ParLength(doc, before) == 1 && DocLists(doc).GetParList(before)) {
      TParFormat change = UndefinedParFormat();
      ParFormatSetProp(change, ppList, 0);
      ParFormatSetProp(change, ppListLevel, 0);
      TFormatParsOperation::ForRange(doc, before, par, change)->ExecuteAndRecord();
      ClearEditSelection(doc);
      SetMode(mfKeepCurrentFormat, true);
    }
  }
}

void TDocText::TypeFragment(const TMemory& fragment, int32_t parBreakCount, uint32_t flags) {
  TDoc& doc = Doc();
  const TTextPos at = PrepareFragmentInsertion(fragment);
  if (DocSelection(doc).HasSelection()) {
    const TTextRange r = *DocSelection(doc).Selection->GetItem(0);
    std::optional<TPushedMode> wholeTables;
    if (HoldsWholeTables(doc, r)) wholeTables.emplace(*this, mfDeleteCellContents);
    ReplaceRangeWithFragment(r.Start.Pos, r.End.Pos, fragment, parBreakCount, flags);
    return;
  }
  // The caret's story: rows that go behind a table at its story's end
  // stand behind the story's last paragraph.
  InsertFragment(fragment, at, parBreakCount, GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), flags);
}

void TDocText::ReplaceRange(const TTextPos& start, const TTextPos& from, std::u16string_view text, uint32_t flags) {
  TDoc& doc = Doc();
  TTextPos end = from;
  AdjustRangeEnd(start, end, flags);
  // A drop cap whose letters are replaced comes back over the new ones.
  DocFormats(doc).SaveDropCapForEdit(start);
  // The paragraph formats to hand on to the new paragraphs.
  std::vector<TParFormat> formats;
  const bool spans = end.Par > start.Par || (end.Offset >= ParLength(doc, end.Par) && end.Par + 1 < ParCount());
  if (Mode(mfKeepParFormatsOnReplace) && spans && text.find(u'\r') != std::u16string_view::npos)
    for (int32_t p = start.Par; p <= end.Par; ++p) formats.push_back(GetPar(p)->Format);
  if (!Mode(mfKeepHyperlinkOnReplace)) {
    TTextRange range;
    MakeRangeFromPositions(range, start, end);
    for (TField* f : DocFields(doc).GetFieldsInRange(range))
      if (f->Kind == fkField && f->TypeId == ftHyperlink && RangesEqual(f->Range, range)) {
        DocFields(doc).RemoveField(f);
        break;
      }
  }
  DocFormats(doc).GetTypingFormat(start, true);
  const int32_t highlight = DocFormats(doc).TypingFormat[cpHighlight];
  SetMode(mfFieldEdgesDetached, true);
  DeleteSelection(nullptr, start, end, flags & ~ifSmartSpaces);
  if (start.Offset == 0) DocFormats(doc).FormatBeforeCaret = DocFormats(doc).DeletionPointFormat;
  DocFormats(doc).FormatAfterCaret = DocFormats(doc).DeletionPointFormat;
  if (!Mode(mfTypingFormatFromParEnd)) {
    DocFormats(doc).TypingFormat = DocFormats(doc).DeletedCharFormat;
    DocFormats(doc).TypingFormat[cpHighlight] = highlight;
    int32_t language = DocFormats(doc).TypingFormat[cpLanguage];
    SetTypingLanguage(language);
    DocFormats(doc).TypingFormat[cpLanguage] = language;
  }
  PushModeOn(mfNoMarksOutOnInsert);
  InsertPlainText(text, start, flags);
  PopMode();
  SetMode(mfFieldEdgesDetached, false);
  if (!formats.empty()) {
    const int32_t first = start.Par, last = DocSelection(doc).Caret.Pos.Par;
    for (int32_t p = first; p <= last; ++p) {
      const size_t k = p == last
                           ? formats.size() - 1
                           : std::min(static_cast<size_t>(p - first), formats.size() >= 2 ? formats.size() - 2 : 0);
      if (!ParFormatsEqual(GetPar(p)->Format, formats[k]))
        TFormatParsOperation::ForRange(doc, p, p, formats[k])->ExecuteAndRecord();
    }
  }
  DocFormats(doc).RestoreDropCapAfterEdit();
  if (!(flags & ifSelectInserted)) ClearEditSelection(doc);
}

void TDocText::ReplaceRangeWithFragment(const TTextPos& start, const TTextPos& from, const TMemory& fragment,
                                        int32_t parBreakCount, uint32_t flags) {
  TDoc& doc = Doc();
  TTextPos end = from;
  AdjustRangeEnd(start, end, flags);
  SetMode(mfFieldEdgesDetached, true);
  DeleteSelection(nullptr, start, end, flags & ~ifSmartSpaces);
  if (start.Offset == 0) DocFormats(doc).FormatBeforeCaret = DocFormats(doc).DeletionPointFormat;
  DocFormats(doc).FormatAfterCaret = DocFormats(doc).DeletionPointFormat;
  PushModeOn(mfNoMarksOutOnInsert);
  InsertFragment(fragment, start, parBreakCount, GetStoryOfPar(start.Par), flags);
  PopMode();
  SetMode(mfFieldEdgesDetached, false);
  if (!(flags & ifSelectInserted)) ClearEditSelection(doc);
}

namespace {

// The field flags of an overtype marker: the marker bit and the hidden bit.
constexpr uint8_t kOvertypeMarkerFlags = 6;

bool IsOvertypeMarker(const TField& f) {
  return f.Kind == fkBookmark && (f.Flags & 4) && !f.Code.empty() && f.Code[0] == u'\x01';
}

}  // namespace

void TDocText::BeginMultiOvertype() {
  TDoc& doc = Doc();
  const bool cells = DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection);
  TPushedMode wholeCells(*this, mfDeleteCellContents, cells);
  TCompoundFragment* ranges;
  if (cells) {
    TCompoundFragment* rows = DocTables(doc).SplitRangesByRow(*DocSelection(doc).Selection);
    ranges = DocTables(doc).ExpandRangesToCells(*rows);
    ReleaseFragment(rows);
  } else {
    ranges = CloneFragment(*DocSelection(doc).Selection);
    DocSelection(doc).NormalizeFragment(*ranges);
  }
  DocFields(doc).RebuildFieldIndex();
  std::vector<TField*> old;
  for (TField* f : DocFields(doc).FieldIndex->Fields)
    if (IsOvertypeMarker(*f)) old.push_back(f);
  for (TField* f : old) DocFields(doc).RemoveField(f);
  for (int32_t i = ranges->Count() - 1; i >= 0; --i) {
    TField* marker = DocFields(doc).NewStoryField(fkBookmark);
    marker->Code = u"\x01" + Utf8ToUtf16(std::to_string(i));
    marker->Flags = kOvertypeMarkerFlags;
    auto* record = new TInsDelFieldOperation(doc, 0, marker);
    record->StartPos = record->EndPos = ranges->GetItem(i)->Start.Pos;
    record->EndMarkIndex = 1;  // right behind its start mark
    record->ExecuteAndRecord();
  }
  SetMode(mfFieldIndexDirty, true);
  DeleteSelection(ranges, TTextPos{}, TTextPos{}, 0);
  ReleaseFragment(ranges);
  DocUndo(doc).AddSubOperation(new TDeactivate_OvertypeMulSelection_Operation(doc));
}

void TDocText::FlushDeferredRefresh() {
  if (!Mode(mfOvertypeMultiSelection)) return;
  SetMode(mfOvertypeMultiSelection, false);
  GetDocViewService().Repaint(Doc());
}

int32_t TDocText::GetCurrentLanguage() {
  TDoc& doc = Doc();
  if (DocSelection(doc).HasSelection() && DocFormats(doc).CurrentCharFormat[cpLanguage] != UndefinedProp)
    return DocFormats(doc).CurrentCharFormat[cpLanguage];
  const TTextPos s = DocSelection(doc).GetSelStartPos().Pos;
  return DocFormats(doc).GetLanguageAt(s.Par, s.Offset + 1);
}

void TDocText::SetTypingLanguage(int32_t& language) {
  if (Mode(mfKeepLanguage)) return;
  TTypingState& state = TypingStateOf(Doc());
  int32_t chosen = 0;
  if (Mode(mfPasteLanguage)) chosen = state.PasteLanguage;
  if (chosen == 0) {
    const int32_t own = DocFormats(Doc()).CurrentCharFormat[cpLanguage];
    if (own != UndefinedProp && own != 0 && !Mode(mfKeyboardLayoutSwitched))
      chosen = own;
    else
      chosen = static_cast<int32_t>(CurrentKeyboardLayout() & 0xFFFF);
  }
  if (state.DefaultLanguage != 0) chosen = state.DefaultLanguage;
  if (chosen != 0) language = chosen;
}

void TDocText::SetDefaultLanguage(int32_t language) {
  TDoc& doc = Doc();
  TTypingState& state = TypingStateOf(doc);
  if (language == state.DefaultLanguage || !DocUndo(doc).CurrentOperation()) return;
  (new TChangeDefLangOperation(doc, language))->ExecuteAndRecord();
  DocState(doc).SaveSelectionToPostActions();
}
