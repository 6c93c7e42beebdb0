// The paragraph's layout services: its lines are broken here, from a given
// line on, for a width.
#include <algorithm>
#include <cstring>

#include "document/layout/lines/LineBreaker.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Tabs.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

int32_t PropOr(const TParFormat& f, int n, int32_t fallback) {
  const int32_t v = ParFormatGetProp(f, n);
  return v == UndefinedProp ? fallback : v;
}

bool IsDraftView(const TDoc* doc) { return doc && (doc->ViewMode == vmDraft || doc->ViewMode == vmDraftWrapped); }

// Entry n of the document's character-format table as it is stored (size
// and kerning in document units).
TCharFormat StoredFormat(const TDoc& doc, int32_t n) {
  TCharFormat f;
  if (n < 0 || n >= doc.CharFormatCount()) return GetDefaultCharFormat();
  std::memcpy(&f, doc.CharFormats->Data() + size_t(n) * sizeof(TCharFormat), sizeof f);
  return f;
}

}  // namespace

int32_t TPar::GetLineIndent(int32_t c) {
  const int32_t left = PropOr(Format, ppLeftIndent, 0);
  const int32_t first = PropOr(Format, ppFirstIndent, 0);
  int32_t indent = left;
  if (c == 0 || StartsWithBreaksOnly(c)) indent += first;
  if (IsDraftView(Doc) && !(Flags & pfListLabel)) {
    const int32_t least = std::min(left, left + first);
    if (least < 0) indent -= least;
  }
  return TwipsToDocUnits(indent, Doc);
}

TLine* TPar::NewLine() {
  if (!Lines) Lines = NewList();
  TLine* line = AcquireLine();
  if (Lines->Count() > 0) {
    const TLine& last = *static_cast<const TLine*>(Lines->Last());
    line->ByteOffset = last.ByteOffset + last.ByteLength;
    line->FirstChar = last.FirstChar + last.Count;
  }
  line->StartFormat = Doc->InternCharFormat(LayoutFormat());
  line->Flags = lfFieldShading;
  line->Par = this;
  line->Index = line->VisualRow = Lines->Count();
  Lines->Add(line);
  return line;
}

void TPar::LayoutLines(int32_t first, int32_t width) {
  if (!Lines) Lines = NewList();
  const int32_t count = Lines->Count();
  first = std::clamp(first, 0, count);
  if (first == 0) Flags &= ~pfWrapsShape;
  CacheParText(this);
  TParText text(*this);

  // Where the scan starts and the format in force there.
  int32_t offset = 0;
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
    TPushedMode mode(*Doc, mfDropCapLine);
    TLine* line = NewLine();
    line->Flags |= lfDropCap;
    line->AvailableWidth = width;
    TLineCursor dropCursor{cursor.P, std::min(CharToOffset(dropChars), cursor.Remaining)};
    line->Layout(dropCursor, text.Text);
    line->Height = -dropHeight;
    return;
  }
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
  for (int32_t i = first; i < Lines->Count(); ++i) static_cast<TLine*>(Lines->Items(i))->ComputeMetrics(text.Text);
}

void TPar::Relayout(bool layOut, int32_t width) {
  FreeLines();
  if (!layOut) {
    Flags &= ~(pfLaidOut | pfNormalized);
    return;
  }
  Normalize();
  int32_t right = PropOr(Format, ppRightIndent, 0);
  if (right < 0 && IsDraftView(Doc)) right = 0;
  LayoutLines(0, width - right);
  Flags |= pfLaidOut;
}
