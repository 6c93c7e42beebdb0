// Block paste: content copied from a column selection goes in line by
// line, each of its lines at the same horizontal place on the following
// layout lines from the caret down.  Paragraphs are added at the end of the
// story (or of the caret's cell) when the lines run out.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/PasteInternal.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      if (i + 1 < text.size()) lines.emplace_back();
      continue;
    }
    lines.back() += c;
  }
  return lines;
}

namespace {

class TBlockWalk {
 public:
  explicit TBlockWalk(TDoc& doc) : FDoc(doc) {}

  // The laid-out lines of a paragraph (laid out here when they are not).
  int32_t LineCount(int32_t par) {
    TPar& p = *DocCore(FDoc).GetPar(par);
    if (!(p.Flags & pfLaidOut) || p.GetLineCount() == 0) p.Relayout(true, WidthFor(par));
    return p.GetLineCount();
  }

  // The x of a position on its line, and the line's index.
  int32_t XOf(const TTextPos& pos, int32_t& lineIndex) {
    lineIndex = 0;
    if (LineCount(pos.Par) == 0) return 0;
    TPar& p = *DocCore(FDoc).GetPar(pos.Par);
    lineIndex = std::max(0, p.FindLineOfChar(pos.Offset, INT32_MAX, false));
    const TLine* line = DocCore(FDoc).GetLine(pos.Par, lineIndex);
    if (!line) return 0;
    return line->XBefore(std::clamp(pos.Offset - line->FirstChar, 0, line->Count));
  }

  // The position on a line nearest to x, never behind the paragraph mark.
  TTextPos At(int32_t par, int32_t lineIndex, int32_t x) {
    TPar& p = *DocCore(FDoc).GetPar(par);
    const int32_t last = std::max(0, p.CharCount - 1);
    const TLine* line = DocCore(FDoc).GetLine(par, lineIndex);
    if (!line) return MakePos(par, 0);
    int32_t n = 0;
    while (n < line->Count && line->XBefore(n) < x) ++n;
    if (n > 0 && line->XBefore(n) - x > x - line->XBefore(n - 1)) --n;
    int32_t offset = line->FirstChar + n;
    // A wrapped line ends before the next line's first character.
    if (n == line->Count && line->Count > 0 && lineIndex + 1 < p.GetLineCount()) --offset;
    return MakePos(par, std::clamp(offset, 0, last));
  }

 private:
  int32_t WidthFor(int32_t par) {
    int32_t width = 9360;
    if (TSection* section = DocSections(FDoc).GetSectionOfPar(par)) {
      const TPageParams& pp = section->PageParams;
      width = std::max(1, pp.PageWidth - pp.LeftMargin - pp.RightMargin);
    }
    if (DocTables(FDoc).IsTablePar(par) && !DocTables(FDoc).IsRowEndPar(par)) {
      int32_t left = 0, right = 0;
      DocTables(FDoc).GetCellXBounds(par, left, right);
      if (right > left) width = right - left;
    }
    return width;
  }

  TDoc& FDoc;
};

}  // namespace

// 3399.
void TPasteState::PasteBlock() {
  // The lines to paste: the text's lines, or the carrier's paragraphs.
  std::vector<std::u16string> lines;
  int32_t count = 0;
  if (PlainText) {
    lines = SplitLines(PlainContent);
    count = static_cast<int32_t>(lines.size());
  } else if (Carrier) {
    count = std::max(1, std::min(Result.ParCount + 1, DocCore(*Carrier).StoryCounts[stMain]));
  }
  if (count <= 0) return;
  if (count > MaxBlockLines) {
    // More lines than any column selection gives: an ordinary paste.
    Mode = pmPaste;
    InsertNormal();
    return;
  }

  TTextPos start = DocSelection(Target).Caret.Pos;
  if (DocSelection(Target).HasSelection()) {
    start = InsertionStart();
    DocSelection(Target).ClearSelection(0);
  }
  if (start.Par < 0 || start.Par >= DocCore(Target).ParCount()) return;
  const int story = DocCore(Target).GetStoryOfPar(start.Par);
  const bool inCell = DocTables(Target).IsTablePar(start.Par) && !DocTables(Target).IsRowEndPar(start.Par);
  const int32_t boundEnd = inCell ? DocTables(Target).GetCellEndPar(start.Par) : DocCore(Target).GetStoryEnd(story);

  // One insertion point per line, from the start's line down.
  TBlockWalk walk(Target);
  int32_t lineIndex = 0;
  const int32_t x = walk.XOf(start, lineIndex);
  std::vector<TTextPos> points;
  points.push_back(start);
  int32_t par = start.Par;
  int32_t lastReached = start.Par;
  ++lineIndex;
  while (static_cast<int32_t>(points.size()) < count && par <= boundEnd) {
    if (lineIndex >= walk.LineCount(par)) {
      // The next paragraph that holds text of its own.
      do {
        ++par;
      } while (par <= boundEnd &&
               (DocTables(Target).IsRowEndPar(par) || DocTables(Target).IsMergedCellContinuation(par)));
      lineIndex = 0;
      continue;
    }
    points.push_back(walk.At(par, lineIndex, x));
    lastReached = par;
    ++lineIndex;
  }
  // Paragraphs for the lines left over, at the end of the last paragraph
  // reached.
  const int32_t missing = count - static_cast<int32_t>(points.size());
  if (missing > 0) {
    const TTextPos end = MakePos(lastReached, std::max(0, DocCore(Target).GetParLength(lastReached) - 1));
    DocFormats(Target).GetTypingFormat(end, true);
    DocText(Target).InsertPlainText(std::u16string(static_cast<size_t>(missing), u'\r'), end, 0);
    for (int32_t i = 1; i <= missing; ++i) points.push_back(MakePos(lastReached + i, 0));
  }

  // From the last line to the first, so that earlier points stay where they
  // are.
  std::unique_ptr<TCarrierMerge> merge;
  if (!PlainText) merge = std::make_unique<TCarrierMerge>(Target, *Carrier, count - 1);
  for (int32_t i = count - 1; i >= 0; --i) {
    const TTextPos at = points[static_cast<size_t>(i)];
    if (PlainText) {
      if (lines[static_cast<size_t>(i)].empty()) continue;
      TPushedMode language(DocCore(Target), mfClipboardLanguage, Data.Source == psClipboard);
      DocFormats(Target).GetTypingFormat(at, true);
      DocText(Target).InsertPlainText(lines[static_cast<size_t>(i)], at, 0);
    } else {
      if (ParHoldsNothing(*Carrier, i)) continue;
      std::unique_ptr<TMemory> fragment(NewMemory());
      merge->AppendText(*fragment, i);
      if (fragment->Length() == 0) continue;
      DocFormats(Target).GetTypingFormat(at, true);
      DocText(Target).InsertFragment(*fragment, at, 0, story, 0);
    }
  }
  DocLists(Target).MergePastedLists();
}
