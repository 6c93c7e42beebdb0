/*
 * Creates each document's animation state on first request, while one static pointer is shared by
 * all documents.
 */
#include "document/model/doc/TypingAnimation.h"

#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"

TTypingAnimation& TypingAnimationOf(TDoc& doc) {
  if (!DocView(doc).TypingAnimation) DocView(doc).TypingAnimation = std::make_shared<TTypingAnimation>();
  return *DocView(doc).TypingAnimation;
}

TDoc*& AnimatingDocument() {
  static TDoc* animating = nullptr;
  return animating;
}

bool StopTypingAnimationFrames(TDoc& doc) {
  TTypingAnimation* a = DocView(doc).TypingAnimation.get();
  // States 0 to 3 stay untouched, so an armed or placed character is kept.
  if (!a || a->State <= taFirstFrame) return false;
  a->State = taIdle;
  a->Background.reset();
  // Another document's claim on the shared pointer must survive.
  if (AnimatingDocument() == &doc) AnimatingDocument() = nullptr;
  return true;
}
