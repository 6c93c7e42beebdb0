/*
 * Turns the text typed in the Go To window into an item index, lists where the items of a kind
 * start, and moves the caret there. CollectGoToItems walks the document anew at each call and
 * returns the starts with the index of the item at the caret; GoToTargetIndex works from that
 * index and the count. Indexes are zero-based while typed numbers begin at 1. The stories are
 * taken to lie in the order main text, footnotes, endnotes, headers and footers, and the helpers
 * at the top find the limits.
 */
#include "ui/commands/viewforms/GoToTargets.h"

#include <algorithm>
#include <climits>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"

namespace {

// A counter bigger than any document holds; larger numbers are cut to it.
constexpr int64_t kLargest = 1'000'000'000;

int32_t MainTextEnd(TDoc& doc) {
  // A story start of zero or less counts as no such story, and the text then runs to the last
  // paragraph.
  const int32_t notes = DocCore(doc).StoryStart(stFootnotes);
  return notes > 0 ? std::min(notes, DocCore(doc).ParCount()) : DocCore(doc).ParCount();
}

int32_t NoteTextEnd(TDoc& doc) {
  const int32_t headers = DocCore(doc).StoryStart(stHeadersFooters);
  return headers > 0 ? std::min(headers, DocCore(doc).ParCount()) : DocCore(doc).ParCount();
}

// The paragraphs of the main text and the notes.
template <typename F>
void ForBodyPars(TDoc& doc, F fn) {
  const int32_t end = NoteTextEnd(doc);
  for (int32_t p = 0; p < end; ++p) fn(p);
}

// The lines of the main text in reading order, with the page of each.
struct TLineItem {
  TTextPos Start;
  int32_t Page;
  bool HoldsCaret;
};

std::vector<TLineItem> MainLines(TDoc& doc) {
  std::vector<TLineItem> lines;
  const int32_t end = MainTextEnd(doc);
  for (int32_t p = 0; p < end; ++p) {
    const int32_t count = DocCore(doc).GetPar(p)->GetLineCount();
    for (int32_t l = 0; l < count; ++l) {
      TLine* line = DocCore(doc).GetLine(p, l);
      if (!line) continue;
      // The caret's line is clamped to the paragraph's lines, so an out-of-range line number still
      // matches one of them.
      const bool caret =
          p == DocSelection(doc).Caret.Pos.Par && l == std::clamp(DocSelection(doc).Caret.Line, 0, count - 1);
      lines.push_back({MakePos(p, line->FirstChar), GetDocViewService().PageOfLine(doc, *line), caret});
    }
  }
  return lines;
}

}  // namespace

// Blank text means the next item. A signed number moves relative to the current item and stops at
// the limits, while a plain number outside them is refused, as is a lone sign. On false the target
// is left unchanged.
bool GoToTargetIndex(std::string text, int32_t current, int32_t min, int32_t max, int32_t& target) {
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) {
    target = current + 1;
    return true;
  }
  char sign = 0;
  if (text[0] == '+' || text[0] == '-') {
    sign = text[0];
    text.erase(text.begin());
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  int64_t n = 0;
  // Cutting at each digit keeps the 64-bit product small, however long the text is.
  for (char c : text) n = std::min(kLargest, n * 10 + (c - '0'));
  const int64_t lo = min, hi = std::max(min, max);
  if (sign == '-') {
    // From the fifth item (current 4), "-2" gives 4 - 2 + 1 = 3, hence index 2; "-9" stops at 1,
    // hence index 0.
    target = static_cast<int32_t>(std::max<int64_t>(lo, current - n + 1) - 1);
  } else if (sign == '+') {
    // With current 4 and a maximum of 6, "+1" gives 6, hence index 5, and "+2" is held at the same
    // place.
    target = static_cast<int32_t>(std::min<int64_t>(hi, current + n + 1) - 1);
  } else {
    if (n < lo || n > hi) return false;
    target = static_cast<int32_t>(n - 1);
  }
  return true;
}

TGoToItems CollectGoToItems(TDoc& doc, int32_t kind) {
  TGoToItems items;
  const TTextPos caret = DocSelection(doc).Caret.Pos;
  switch (kind) {
    case gkPage: {
      // Page numbers and the page count are read below, so pagination has to reach the end first.
      GetDocViewService().PaginateToEnd(doc);
      const int32_t pages = std::max(1, GetDocViewService().PageCount(doc));
      std::vector<int32_t> first(static_cast<size_t>(pages), -1);
      const std::vector<TLineItem> lines = MainLines(doc);
      for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t page = lines[i].Page;
        if (page >= 0 && page < pages && first[static_cast<size_t>(page)] < 0) first[static_cast<size_t>(page)] = static_cast<int32_t>(i);
        if (lines[i].HoldsCaret && page >= 0) items.Current = page;
      }
      // A page without lines of the main text is passed over forwards.
      int32_t next = -1;
      // Walking backwards lets a page take the start of the next filled one: 0, -1, 12, -1 becomes
      // 0, 12, 12, -1. The trailing -1 then falls back to the last line's start.
      for (int32_t p = pages - 1; p >= 0; --p) {
        if (first[static_cast<size_t>(p)] >= 0) next = first[static_cast<size_t>(p)];
        first[static_cast<size_t>(p)] = next;
      }
      for (int32_t p = 0; p < pages; ++p) {
        const int32_t i = first[static_cast<size_t>(p)];
        items.Starts.push_back(i >= 0 ? lines[static_cast<size_t>(i)].Start : (lines.empty() ? MakePos(0, 0) : lines.back().Start));
      }
      // No line of the main text held the caret, as when it stands in a note; the caret's own page
      // is used instead.
      if (items.Current < 0) items.Current = std::clamp(DocSelection(doc).Caret.Page, 0, pages - 1);
      break;
    }
    case gkSection: {
      const int32_t sections = DocSections(doc).SectionCount();
      const TSection* own = DocSections(doc).GetSectionOfPar(caret.Par);
      for (int32_t s = 0; s < sections; ++s) {
        const TSection* section = DocSections(doc).GetSection(s);
        if (section == own) items.Current = s;
        // A section that no main text paragraph belongs to keeps the document start, so indexes
        // still match section numbers.
        TTextPos start = MakePos(0, 0);
        const int32_t end = MainTextEnd(doc);
        for (int32_t p = 0; p < end; ++p)
          if (DocSections(doc).GetSectionOfPar(p) == section) {
            start = MakePos(p, 0);
            break;
          }
        items.Starts.push_back(start);
      }
      break;
    }
    case gkParagraph:
      // The current one is the number of counted paragraphs before the
      // caret's.
      items.Current = 0;
      ForBodyPars(doc, [&](int32_t p) {
        // Hidden paragraphs and those of length 1 or less are not counted. With lengths 5, 1, 8
        // and the caret in the third, the starts are paragraphs 0 and 2 and the current index is
        // 1.
        if (DocCore(doc).GetParLength(p) <= 1 || GetDocViewService().IsParHidden(doc, p)) return;
        if (p < caret.Par) ++items.Current;
        items.Starts.push_back(MakePos(p, 0));
      });
      break;
    case gkLine: {
      GetDocViewService().PaginateToEnd(doc);
      for (const TLineItem& line : MainLines(doc)) {
        // The count before the push is the index this line is about to get; notes and tables use
        // the same step.
        if (line.HoldsCaret) items.Current = items.Count();
        items.Starts.push_back(line.Start);
      }
      break;
    }
    case gkFootnote:
    case gkEndnote: {
      const int32_t from = DocCore(doc).StoryStart(kind == gkFootnote ? stFootnotes : stEndnotes);
      const int32_t to = kind == gkFootnote ? DocCore(doc).StoryStart(stEndnotes) : NoteTextEnd(doc);
      DocFields(doc).RebuildFieldIndex();
      std::vector<TField*> notes;
      for (TField* f : DocFields(doc).FieldIndex->Fields)
        if (f->Kind == fkNoteBody && f->Range.Start.Pos.Par >= from && f->Range.Start.Pos.Par < to) notes.push_back(f);
      // The later numbering follows text order, which the index is not relied on to give.
      std::sort(notes.begin(), notes.end(),
                [](const TField* a, const TField* b) { return PosBefore(a->Range.Start.Pos, b->Range.Start.Pos); });
      for (TField* note : notes) {
        // Both ends belong to the note, so a caret on its first or last position still counts as
        // inside.
        if (!PosBefore(caret, note->Range.Start.Pos) && !PosBefore(note->Range.End.Pos, caret))
          items.Current = items.Count();
        items.Starts.push_back(note->Range.Start.Pos);
      }
      break;
    }
    case gkTable:
      ForBodyPars(doc, [&](int32_t p) {
        // A table start is a table paragraph whose predecessor is none, so a run of adjacent table
        // paragraphs counts once.
        if (!DocTables(doc).IsTablePar(p) || (p > 0 && DocTables(doc).IsTablePar(p - 1))) return;
        // The last table starting at or before the caret is current, even when the caret is
        // already past its end.
        if (p <= caret.Par) items.Current = items.Count();
        items.Starts.push_back(MakePos(p, 0));
      });
      break;
    default: break;
  }
  return items;
}

void MoveCaretForGoTo(TDoc& doc, const TTextPos& pos) {
  // Without paragraphs there is no place for a caret.
  if (DocCore(doc).ParCount() <= 0) return;
  DocSelection(doc).PlaceCaret(pos.Par, pos.Offset, LineNotLocated, 4 | 0x10);
  DocSelection(doc).SelectionChanged();
  DocSelection(doc).ScrollCaretIntoView(0);
  GetDocViewService().Repaint(doc);
}
