// What the line breaker asks of automatic hyphenation, which the proofing
// layer brings: the document's hyphenation settings, and the hyphenation
// points of the word that overflows a line.  Until proofing registers its
// hyphenator, the null hyphenator hyphenates nothing.
#pragma once
#include <cstdint>
#include <vector>

class TDoc;
class TPar;

struct THyphenationSettings {
  // Words are hyphenated automatically.
  bool Automatic = false;
  // The largest number of consecutive hyphenated lines, 0 for no limit.
  int32_t ConsecutiveLimit = 0;
  // The hyphenation zone in twips (0 none): a word is hyphenated only when
  // moving it whole to the next line would leave more room than this at
  // the line's end.
  int32_t Zone = 0;
};

// The word found around a position and where it may be hyphenated.
struct THyphenatedWord {
  int32_t Start = 0;  // first character of the word in the paragraph
  int32_t End = 0;    // exclusive
  // Characters of the paragraph after which the word may be broken with a
  // hyphen, ascending.
  std::vector<int32_t> Points;
};

class THyphenator {
 public:
  virtual ~THyphenator() = default;
  virtual THyphenationSettings Settings(TDoc& doc) = 0;
  // Finds the word that holds character overflow of the paragraph (the
  // word must start before the line's end and end after character
  // lastBreak, the line's last break opportunity) and its hyphenation
  // points, after the rules of its language; false when the word is not to
  // be hyphenated or has no point.
  virtual bool HyphenateWordAt(TDoc& doc, TPar& par, int32_t overflow, int32_t lastBreak, THyphenatedWord& word) = 0;
};

class TNullHyphenator : public THyphenator {
 public:
  THyphenationSettings Settings(TDoc&) override { return {}; }
  bool HyphenateWordAt(TDoc&, TPar&, int32_t, int32_t, THyphenatedWord&) override { return false; }
};

THyphenator& GetHyphenator();
// Registers a hyphenator (nil puts the null one back); the caller keeps
// ownership.
void SetHyphenator(THyphenator* hyphenator);
