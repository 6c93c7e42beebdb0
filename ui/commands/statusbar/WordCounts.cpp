/*
 * Counts characters and words for the status bar and tracks the writing target.
 * RefreshDocumentCounts compares a stamp of the undo state with the stored one and recounts the
 * whole document when they differ. StoredCounts and UpdateWritingTarget work from the stored
 * numbers, so a refresh has to come first for them to be current.
 */
#include "ui/commands/statusbar/WordCounts.h"

#include "document/editing/statistics/DocStatistics.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "ui/commands/statusbar/StatusBar.h"

namespace {

TWordCounts Count(TDoc& doc) {
  TDocStatistics s;
  TPushedMode quick(DocCore(doc), mfQuickCount);
  DocInfo(doc).CountStatistics(false, s);
  return TWordCounts{s.CharsWithoutSpaces, s.CharsWithSpaces, s.Words};
}

// Hides the selection for the life of the object.
class TNoSelection {
 public:
  // The destructor puts the pointer back, so the selection returns however the count ends.
  explicit TNoSelection(TDoc& doc) : FDoc(doc), FSaved(DocSelection(doc).Selection) {
    DocSelection(doc).Selection = nullptr;
  }
  ~TNoSelection() { DocSelection(FDoc).Selection = FSaved; }
  TNoSelection(const TNoSelection&) = delete;
  TNoSelection& operator=(const TNoSelection&) = delete;

 private:
  TDoc& FDoc;
  TCompoundFragment* FSaved;
};

}  // namespace

int64_t TextStamp(const TDoc& doc) {
  // The operation id fills the upper 32 bits, the undo index the lower: id 3 with index 2 gives 3
  // * 2^32 + 2. The unsigned cast keeps a negative index out of the upper half.
  return (static_cast<int64_t>(DocUndo(doc).GetLastOperationId()) << 32) |
         static_cast<uint32_t>(DocUndo(doc).UndoIndex);
}

TWordCounts CountWholeDocument(TDoc& doc) {
  TNoSelection none(doc);
  return Count(doc);
}

TWordCounts CountSelection(TDoc& doc) { return Count(doc); }

bool RefreshDocumentCounts(TDoc& doc) {
  const int64_t stamp = TextStamp(doc);
  if (DocInfo(doc).CountedStamp == stamp) return false;
  const TWordCounts counts = CountWholeDocument(doc);
  DocInfo(doc).CountedCharsNoSpaces = counts.CharsNoSpaces;
  DocInfo(doc).CountedChars = counts.Chars;
  DocInfo(doc).CountedWords = counts.Words;
  DocInfo(doc).CountedStamp = stamp;
  return true;
}

TWordCounts StoredCounts(const TDoc& doc) {
  return TWordCounts{DocInfo(doc).CountedCharsNoSpaces, DocInfo(doc).CountedChars, DocInfo(doc).CountedWords};
}

bool UpdateWritingTarget(TDoc& doc) {
  // An amount below 1 means no target; a reached one stays reached, so true comes once.
  if (DocInfo(doc).WritingTargetAmount < 1 || DocInfo(doc).WritingTargetProgress == kTargetReached) return false;
  // With a base of 1000, a count of 1200 is a progress of 200.
  DocInfo(doc).WritingTargetProgress =
      StoredCounts(doc).InUnit(DocInfo(doc).WritingTargetUnit) - DocInfo(doc).WritingTargetBase;
  if (DocInfo(doc).WritingTargetProgress < DocInfo(doc).WritingTargetAmount) return false;
  DocInfo(doc).WritingTargetProgress = kTargetReached;
  return true;
}
