// The in-memory document.  Its paragraphs of all stories lie in one flat
// list, story after story: main text, footnotes, endnotes, headers and
// footers, with one paragraph count per story.
#pragma once
#include <cstdint>

#include "document/model/FormatRecords.h"

class TList;
class TMemory;
class TPar;
class TLine;

enum TStory : int { stMain = 0, stFootnotes = 1, stEndnotes = 2, stHeadersFooters = 3 };
constexpr int StoryCount = 4;

class TDoc {
 public:
  // A document with one empty paragraph (no paragraph mark yet) in the main
  // story.
  TDoc();
  ~TDoc();
  TDoc(const TDoc&) = delete;
  TDoc& operator=(const TDoc&) = delete;

  // A new empty paragraph of this document, not yet in its list.
  TPar* NewPar();
  TPar* GetPar(int32_t index) const;
  int32_t ParCount() const;
  // Character count of a paragraph.
  int32_t GetParLength(int32_t index) const;
  char16_t GetParChar(int32_t index, int32_t charIndex) const;
  TLine* GetLine(int32_t parIndex, int32_t lineIndex) const;
  // Index of the first paragraph of a story.
  int32_t StoryStart(int story) const;

  // The table of the character formats in use, in layout units (size and
  // kerning times 16).  Entries are appended and never change; the result
  // is the index of an equal entry or of the new one.
  int32_t InternCharFormat(const TCharFormat& format);
  // Entry n with size and kerning back in half-points.
  TCharFormat GetCharFormat(int32_t index) const;
  int32_t CharFormatCount() const;

  // The number of documents created so far in this run, this one included.
  int32_t Serial;
  TList* Pars;
  int32_t StoryCounts[StoryCount] = {0, 0, 0, 0};
  TMemory* CharFormats;
};
