// The paragraph's layout services: its lines are broken here, from a given
// line on, for a width.
#include <algorithm>
#include <cstring>

#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/ListLabelLayout.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

// Reads an undefined property as the fallback, so the indent sums below never take in the
// UndefinedProp marker.
int32_t PropOr(const TParFormat& f, int n, int32_t fallback) {
  const int32_t v = ParFormatGetProp(f, n);
  return v == UndefinedProp ? fallback : v;
}

bool IsDraftView(const TDoc* doc) {
  return doc && (DocView(*doc).ViewMode == vmDraft || DocView(*doc).ViewMode == vmDraftWrapped);
}

// Entry n of the document's character-format table as it is stored (size
// and kerning in document units).
TCharFormat StoredFormat(const TDoc& doc, int32_t n) {
  TCharFormat f;
  const TDocCore& core = DocCore(doc);
  if (n < 0 || n >= core.CharFormatCount()) return GetDefaultCharFormat();
  // The table is raw bytes, so the record is copied out. The offset is computed in size_t, which
  // keeps the product out of 32-bit arithmetic.
  std::memcpy(&f, core.CharFormats->Data() + size_t(n) * sizeof(TCharFormat), sizeof f);
  return f;
}

}  // namespace

// Works in twips and converts to document units only at the end. With a left indent of 720 and a
// first indent of -360, character 0 starts at 360 and the following lines at 720.
int32_t TPar::GetLineIndent(int32_t c) {
  const int32_t left = PropOr(Format, ppLeftIndent, 0);
  const int32_t first = PropOr(Format, ppFirstIndent, 0);
  int32_t indent = left;
  if (c == 0 || StartsWithBreaksOnly(c)) indent += first;
  // In draft view an indent left of zero shifts the whole paragraph right by the same amount,
  // which keeps the hang. Left 200 with first -500 gives least -300, so the first line starts at 0
  // and the others at 500.
  if (IsDraftView(Doc) && !(Flags & pfListLabel)) {
    const int32_t least = std::min(left, left + first);
    if (least < 0) indent -= least;
  }
  return TwipsToDocUnits(indent, DocZoom(Doc));
}

// Appends a line that starts where the last one ended. The previous line must already be laid out,
// since its ByteLength and Count give the new start, and Doc must be set.
TLine* TPar::NewLine() {
  if (!Lines) Lines = NewList();
  TLine* line = AcquireLine();
  if (Lines->Count() > 0) {
    const TLine& last = *static_cast<const TLine*>(Lines->Last());
    line->ByteOffset = last.ByteOffset + last.ByteLength;
    line->FirstChar = last.FirstChar + last.Count;
  }
  // Remembers the format in force at the line's start, so that LayoutLines can later restart from
  // this line without scanning the text before it.
  line->StartFormat = DocCore(*Doc).InternCharFormat(LayoutFormat());
  line->Flags = lfFieldShading;
  line->Par = this;
  line->Index = line->VisualRow = Lines->Count();
  Lines->Add(line);
  return line;
}

namespace {

// The paragraph's lines from first on flow row by row around the context's
// exclusions.
void WrapLines(TPar& par, TLineCursor& cursor, const char16_t* text, int32_t width, TWrapContext& w) {
  TList& lines = *par.Lines;
  const int32_t firstNew = lines.Count();
  // Row numbers continue after the lines that were kept. Fragments side by side share one
  // VisualRow, so it can fall behind Index.
  int32_t row = lines.Count() > 0 ? static_cast<const TLine*>(lines.Last())->VisualRow + 1 : 0;
  int32_t rowLeft = 0;
  int32_t lastRowStart = -1;
  while (cursor.Remaining > 0) {
    bool clear = true;
    for (const TRect& e : w.Exclusions) clear = clear && e.Bottom <= w.Y;
    if (clear) {
      // Below every exclusion the rest is broken as usual.
      bool firstLine = true;
      lastRowStart = lines.Count();
      do {
        TLine* line = par.NewLine();
        line->AvailableWidth = width;
        line->VisualRow = row++;
        // Only the first of these lines is tied to a y; the ones after it carry neither the flag
        // nor a place.
        if (firstLine) {
          line->Flags |= lfWrapPlaced;
          line->Y = w.Y;
          firstLine = false;
        }
        line->Layout(cursor, text);
        if (line->ByteLength == 0 && cursor.Remaining > 0) {
          lines.DropLast();
          ReleaseLine(line);
          break;
        }
      } while (cursor.Remaining > 0);
      break;
    }
    // The row's left edge: the indent, moved past the exclusions that hold
    // it (again after the row moved down: an exclusion above no longer
    // holds it).
    {
      // The next character to place decides whether GetLineIndent adds the first-line indent.
      const int32_t c = lines.Count() > 0 ? static_cast<const TLine*>(lines.Last())->FirstChar +
                                                static_cast<const TLine*>(lines.Last())->Count
                                          : 0;
      rowLeft = DocUnitsToTwips(par.GetLineIndent(c), DocZoom(par.Doc));
      // Passes repeat because one move can land in an exclusion tested earlier. From 100, with
      // [300,400) listed before [50,300), the first pass gives 300 and the second 400. Each move
      // goes right, so the loop ends.
      for (bool moved = true; moved;) {
        moved = false;
        for (const TRect& e : w.Exclusions)
          if (rowLeft >= e.Left && rowLeft < e.Right && w.Y >= e.Top && w.Y < e.Bottom) {
            rowLeft = e.Right;
            moved = true;
          }
      }
    }
    w.LinePlaces.clear();
    w.BandHeight = 0;
    w.RowMoved = false;
    w.Left = rowLeft;
    const int32_t rowStart = lines.Count();
    int32_t x = rowLeft;
    // Fills the row from left to right, one line for each free stretch, until the text ends or x
    // reaches the right limit.
    while (cursor.Remaining > 0 && x < w.Right) {
      TLine* line = par.NewLine();
      line->Flags |= lfBesideShapes | lfWrapPlaced | (lines.Count() - 1 == rowStart ? lfRowStart : 0);
      line->Y = w.Y;
      // Provisional: once the row is complete, this is replaced by the left edge of the next
      // exclusion.
      line->AvailableWidth = w.Right;
      line->VisualRow = row;
      // Places are pushed and popped in step with the lines, so that LinePlaces[i - rowStart]
      // belongs to line i when the row is finished.
      w.LinePlaces.push_back(Rect(x, w.Y, x, w.Y));
      w.NextX = INT32_MAX;
      w.PlaceWidth = 1;
      line->Layout(cursor, text, &w);
      const bool empty = line->ByteLength == 0;
      if (empty) {
        lines.DropLast();
        ReleaseLine(line);
        w.LinePlaces.pop_back();
      }
      const int32_t next = w.NextX == INT32_MAX ? w.Right : w.NextX;
      if (empty && next <= x) break;  // no progress in this row
      x = next;
    }
    if (lines.Count() == rowStart) {
      // Nothing fitted: down to the next exclusion bottom, then on until a
      // stretch of the row's width and the least height is free.
      par.Flags |= pfWrapsShape;
      int32_t y = INT32_MAX;
      for (const TRect& e : w.Exclusions)
        if (e.Bottom > w.Y) y = std::min(y, e.Bottom);
      if (y == INT32_MAX) break;
      // Each blocked pass moves y to a bottom that lies below it, so the search ends. With
      // exclusions spanning 0 to 500 and 400 to 800 across the row, y goes from 500 to 800. The
      // row number stays, as no line was placed.
      for (bool blocked = true; blocked;) {
        blocked = false;
        const TRect stretch = Rect(w.Left, y, w.Right, y + std::max(w.MinHeight, 1));
        int32_t below = INT32_MAX;
        for (const TRect& e : w.Exclusions)
          if (RectsMeet(stretch, e)) {
            blocked = true;
            below = std::min(below, e.Bottom);
          }
        if (blocked) y = below;
      }
      w.Y = y;
      continue;
    }
    // The row's lines share its height; each reaches to the next exclusion.
    int32_t ascent = 0, textAscent = 0, descent = 0;
    // The largest ascent and descent go to every line of the row, so that the fragments sit on one
    // baseline. This must precede ComputeMetrics, which LayoutLines calls after all rows are done.
    for (int32_t i = rowStart; i < lines.Count(); ++i) {
      const TLine& l = *static_cast<const TLine*>(lines.Items(i));
      ascent = std::max(ascent, l.Ascent);
      textAscent = std::max(textAscent, l.TextAscent);
      descent = std::max(descent, l.Descent);
    }
    for (int32_t i = rowStart; i < lines.Count(); ++i) {
      TLine& l = *static_cast<TLine*>(lines.Items(i));
      const TRect& place = w.LinePlaces[static_cast<size_t>(i - rowStart)];
      // The limit is an x in box coordinates, not a distance from the place. For a place at 1000
      // with the right limit at 9000 and exclusions starting at 4000 and 6000 in the band, it is
      // 4000.
      int32_t limit = w.Right;
      const TRect band = Rect(place.Left, w.Y, w.Right, w.Y + std::max(w.BandHeight, 1));
      for (const TRect& e : w.Exclusions)
        if (e.Left >= place.Left && RectsMeet(band, e)) limit = std::min(limit, e.Left);
      l.AvailableWidth = limit;
      l.Ascent = ascent;
      l.TextAscent = textAscent;
      l.Descent = descent;
    }
    lastRowStart = rowStart;
    // Moves down by at least one twip, even when the row reported no height.
    w.Y += std::max(w.BandHeight, 1);
    ++row;
  }
  // The first row is that of the lines added by this call, not necessarily the paragraph's. A
  // single row gets both flags; a tail broken below the exclusions gets no last-row flag.
  if (lines.Count() > firstNew) {
    TLine& first = *static_cast<TLine*>(lines.Items(firstNew));
    if (first.Flags & lfBesideShapes)
      for (int32_t i = firstNew; i < lines.Count(); ++i) {
        TLine& l = *static_cast<TLine*>(lines.Items(i));
        if (l.VisualRow != first.VisualRow) break;
        l.Flags |= lfFirstRow;
      }
    if (lastRowStart >= 0 && static_cast<const TLine*>(lines.Items(lastRowStart))->Flags & lfBesideShapes)
      for (int32_t i = lastRowStart; i < lines.Count(); ++i) static_cast<TLine*>(lines.Items(i))->Flags |= lfLastRow;
  }
}

}  // namespace

// Keeps the lines before first and breaks the rest again. The start offset and format must be read
// from the old lines before these are released, and the layout format must be in force before
// NewLine records it.
void TPar::LayoutLines(int32_t first, int32_t width, TWrapContext* wrap) {
  if (!Lines) Lines = NewList();
  StampLines();
  const int32_t count = Lines->Count();
  first = std::clamp(first, 0, count);
  // Kept lines may have set the flag, so only a layout from the start clears it.
  if (first == 0) Flags &= ~pfWrapsShape;
  CacheParText(this);
  TParText text(*this);

  // Where the scan starts and the format in force there.
  int32_t offset = 0;
  // Three starts: the paragraph's beginning with the default format, an existing line with its
  // stored format, or behind the last line. In the last case the codes inside that line are
  // replayed: if it covers bytes 40 to 60, they are applied to its start format and the scan
  // begins at 60. An empty list always takes the first branch, so count - 1 is valid here.
  if (first == 0) {
    SetLayoutFormat(*Doc, GetDefaultCharFormat());
  } else if (first < count) {
    const TLine& line = *static_cast<const TLine*>(Lines->Items(first));
    offset = line.ByteOffset;
    SetLayoutFormatInUnits(*Doc, StoredFormat(*Doc, line.StartFormat));
  } else {
    const TLine& last = *static_cast<const TLine*>(Lines->Items(count - 1));
    offset = std::min(last.ByteOffset + last.ByteLength, Text->Length());
    SetLayoutFormatInUnits(*Doc, StoredFormat(*Doc, last.StartFormat));
    ApplyLayoutFormatCodes(*Doc, Text->Data() + last.ByteOffset, Text->Data() + offset);
  }
  GetTabManager().ExpandTabs(*this);
  // Forgetting first forces a fresh selection, even if the format equals the one last selected.
  ForgetLayoutFonts();
  SelectLayoutFont();
  for (int32_t i = count - 1; i >= first; --i) ReleaseLine(static_cast<TLine*>(Lines->Items(i)));
  Lines->SetCount(first);

  TLineCursor cursor{Text->Data() + offset, Text->Length() - offset};
  int32_t dropChars = 0, dropHeight = 0;
  if (first == 0 && (Flags & pfDropCap) && GetLineObjectServices().GetDropCap(*this, dropChars, dropHeight) &&
      dropChars > 0) {
    // The drop cap's characters alone make line 0; the rest is laid out
    // beside it by a later call from line 1.
    TPushedMode mode(DocCore(*Doc), mfDropCapLine);
    TLine* line = NewLine();
    line->Flags |= lfDropCap;
    line->AvailableWidth = width;
    TLineCursor dropCursor{cursor.P, std::min(CharToOffset(dropChars), cursor.Remaining)};
    line->Layout(dropCursor, text.Text);
    // The height is stored negated, and the return skips ComputeMetrics for this line.
    line->Height = -dropHeight;
    return;
  }
  if (wrap) {
    WrapLines(*this, cursor, text.Text, width, *wrap);
  } else {
    // Runs at least once, so a paragraph without text still gets a line.
    do {
      TLine* line = NewLine();
      line->AvailableWidth = width;
      line->Layout(cursor, text.Text);
      if (line->ByteLength == 0 && cursor.Remaining > 0) {
        // Nothing could be placed: never loop.
        Lines->DropLast();
        ReleaseLine(line);
        break;
      }
    } while (cursor.Remaining > 0);
  }
  for (int32_t i = first; i < Lines->Count(); ++i) {
    TLine& line = *static_cast<TLine*>(Lines->Items(i));
    line.ComputeMetrics(text.Text);
    // A rule's full-width band that meets an exclusion: the paragraph wraps.
    if (wrap && (line.Flags & lfHorizontalRule) && !(Flags & pfWrapsShape)) {
      const TRect band = Rect(wrap->Left, line.Y, wrap->Right, line.Y + std::max(line.Height, 1));
      for (const TRect& e : wrap->Exclusions)
        if (RectsMeet(band, e)) Flags |= pfWrapsShape;
    }
  }
}

// With layOut false it only drops the lines and marks the paragraph as not laid out; width is then
// unused. Otherwise width is the full text width: 9000 with a right indent of 720 breaks the lines
// at 8280.
void TPar::Relayout(bool layOut, int32_t width) {
  FreeLines();
  if (!layOut) {
    Flags &= ~(pfLaidOut | pfNormalized);
    return;
  }
  Normalize();
  // A label that the numbering changed is laid out before the paragraph
  // that starts behind it.
  if (HasListLabel() && !(ListLabel->Flags & pfLaidOut))
    if (TAutoListPar* label = GetListLabelPar(*this)) LayOutListLabel(*label);
  int32_t right = PropOr(Format, ppRightIndent, 0);
  // Draft view ignores a negative right indent, so lines don't run past the given width.
  if (right < 0 && IsDraftView(Doc)) right = 0;
  LayoutLines(0, width - right);
  Flags |= pfLaidOut;
}
