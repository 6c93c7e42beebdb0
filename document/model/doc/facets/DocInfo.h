// The information facet of a document (see DocumentCore.h): its
// properties, its statistics, the editing time and keystrokes, the writing
// target with the counts kept for it at idle time, the dominant language
// and the word frequencies.  The statistics and the editing time are the
// editing layer's (document/editing/statistics/), the property change an
// operation of document/editing/sections/, the writing target the status
// bar's (ui/commands/statusbar/).
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocumentCore.h"

struct TDocStatistics;
struct TWordFrequencyCache;

class TDocInfo : public virtual TDocCore {
 public:
  // ---- Properties.  DocPropsChanged tells the page fields that show them
  // to update.
  TDocProps Properties;
  bool DocPropsChanged = false;
  // The user's part of the properties; the program's part stays.  Runs
  // inside an open operation (DoOperation opens it) and records its change
  // there.
  void ChangeDocProps(const TDocProps& props);

  // ---- Statistics, editing time and the dominant language.
  // Counts what the selection, or the main text with the notes, holds (see
  // TDocStatistics); mode flag mfReducedCount leaves paragraphs, lines,
  // tables and sentences out, mfQuickCount also pages (and pagination) and
  // counts words directly.
  void CountStatistics(bool showProgress, TDocStatistics& statistics);
  // At every keystroke and keyboard command: the time since the previous
  // one is added, 1 s instead for the first and after more than 30 s.
  void AccumulateEditingTime();
  // At saving: the program-wide list of editing times gets, under the
  // document's file path, the editing time in whole seconds, the keystroke
  // count and today's day number.
  void StoreEditingTime();
  // The language of most paragraphs (by their first character) of the
  // main text and the notes; of languages with as many, the one whose last
  // paragraph comes earliest.
  int32_t GetDominantLanguage();
  // Milliseconds; the tick of the previous keystroke (0 before the first);
  // the keystrokes counted by the document window.
  double EditingTime = 0;
  uint32_t LastKeyStamp = 0;
  int32_t KeyStrokes = 0;
  // The word and phrase frequencies (WordFrequencies in the editing layer);
  // nil until built.
  std::unique_ptr<TWordFrequencyCache> WordFrequencyCache;

  // ---- Writing target and background counts (the commands layer:
  // ui/commands/statusbar/).  Target amount (0: none), the count in its
  // unit when it was set, the amount added since (0x7FFFFFFF once reached)
  // and its unit (0 characters without spaces, 1 with spaces, 2 words).
  int32_t WritingTargetAmount = 0;
  int32_t WritingTargetBase = 0;
  int32_t WritingTargetProgress = 0;
  uint8_t WritingTargetUnit = 2;
  // The counts of the whole document (main text and notes) counted at idle
  // time, and the text state they were counted for (-1: count again).
  int32_t CountedCharsNoSpaces = 0;
  int32_t CountedChars = 0;
  int32_t CountedWords = 0;
  int64_t CountedStamp = -1;

 protected:
  // The word frequencies are the word-list services' (WordListServices.h).
  TDocInfo();
  ~TDocInfo();
};
