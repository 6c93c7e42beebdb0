// The frames of the typed-character animation: the picture under the area
// is kept, and every frame puts it back, draws the character a little
// smaller than the frame before and copies the area to the window.
#include <algorithm>

#include "document/layout/paint/LinePainter.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/TypingAnimation.h"
#include "platform/base/Clock.h"
#include "platform/graphics/Graphics.h"

namespace {

// The least time between two frames.
constexpr uint32_t kFrameMs = 25;

TRect Overlap(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

int32_t FrameStep(int32_t size) { return std::min(size * 5, std::max(20, size / 11)); }

}  // namespace

void TDocView::StepTypingAnimation() {
  TDoc& doc = Doc();
  TTypingAnimation* a = TypingAnimation.get();
  if (!a || a->State < taFirstFrame) return;
  if (a->State >= taDone) {
    FinishTypingAnimation(nullptr);
    return;
  }
  const uint32_t now = GetTickCount();
  if (a->State == taFirstFrame) {
    // Only one document animates at a time.
    TDoc*& animating = AnimatingDocument();
    if (animating && animating != &Doc()) DocView(*animating).FinishTypingAnimation(nullptr);
    animating = &doc;
    // The picture under the area as the last paint left it (the character
    // drawn as a space), within the painted bitmap.
    a->Background.reset();
    TServiceBitmap* sb = ServiceBitmap();
    if (sb && sb->Allocated()) {
      a->Rect = Overlap(a->Rect, Rect(0, 0, sb->Width(), sb->Height()));
      if (a->Rect.Right > a->Rect.Left && a->Rect.Bottom > a->Rect.Top) {
        a->Background = std::make_shared<TBitmap>(a->Rect.Right - a->Rect.Left, a->Rect.Bottom - a->Rect.Top);
        a->Background->Canvas().CopyRect(Rect(0, 0, a->Background->Width(), a->Background->Height()), sb->Bitmap(),
                                         a->Rect);
      }
    }
  } else if (now - a->LastFrame < kFrameMs) {
    return;
  }
  if (a->Background) {
    const TRect local = Rect(0, 0, a->Background->Width(), a->Background->Height());
    TBitmap frame(local.Right, local.Bottom);
    frame.Canvas().CopyRect(local, *a->Background, local);
    const int32_t size = a->Format[cpSize] == UndefinedProp || a->Format[cpSize] <= 0 ? 24 : a->Format[cpSize];
    const int32_t grown = size + (taDone - a->State) * FrameStep(size);
    const TPoint shift{-a->Rect.Left, -a->Rect.Top};
    const TRect cell = Rect(a->CharRect.Left + shift.X, a->CharRect.Top + shift.Y, a->CharRect.Right + shift.X,
                            a->CharRect.Bottom + shift.Y);
    const int32_t textTop = (DocState(doc).Window ? DocState(doc).Window->ClientOffset().Y : 0) + shift.Y;
    DrawAnimationChar(doc, frame.Canvas(), a->Char, a->Format, grown, a->Color, cell, local, textTop);
    if (TCanvas* out = DocState(doc).Window ? DocState(doc).Window->PaintCanvas() : nullptr)
      out->CopyRect(a->Rect, frame, local);
  }
  a->LastFrame = now;
  ++a->State;
}

void TDocView::FinishTypingAnimation(TCanvas* dc) {
  TTypingAnimation* a = TypingAnimation.get();
  // An armed animation stays for the character being typed.  One whose
  // character the painter has left out (from the first frame on) ends, and
  // the character is painted in its place.
  if (!a || a->State < taFirstFrame) return;
  a->State = taIdle;
  a->Background.reset();
  if (AnimatingDocument() == &Doc()) AnimatingDocument() = nullptr;
  if (!Mode(mfNoRepaint)) PaintDocument(dc, nullptr);
}
