#include "document/model/doc/TypingAnimation.h"

#include "document/model/doc/Document.h"

TTypingAnimation& TypingAnimationOf(TDoc& doc) {
  if (!doc.TypingAnimation) doc.TypingAnimation = std::make_shared<TTypingAnimation>();
  return *doc.TypingAnimation;
}

TDoc*& AnimatingDocument() {
  static TDoc* animating = nullptr;
  return animating;
}

bool StopTypingAnimationFrames(TDoc& doc) {
  TTypingAnimation* a = doc.TypingAnimation.get();
  if (!a || a->State <= taFirstFrame) return false;
  a->State = taIdle;
  a->Background.reset();
  if (AnimatingDocument() == &doc) AnimatingDocument() = nullptr;
  return true;
}
