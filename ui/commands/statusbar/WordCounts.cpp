#include "ui/commands/statusbar/WordCounts.h"

#include "document/editing/statistics/DocStatistics.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/ModeFlags.h"
#include "ui/commands/statusbar/StatusBar.h"

namespace {

TWordCounts Count(TDoc& doc) {
  TDocStatistics s;
  TPushedMode quick(doc, mfQuickCount);
  doc.CountStatistics(false, s);
  return TWordCounts{s.CharsWithoutSpaces, s.CharsWithSpaces, s.Words};
}

// Hides the selection for the life of the object.
class TNoSelection {
 public:
  explicit TNoSelection(TDoc& doc) : FDoc(doc), FSaved(doc.Selection) { doc.Selection = nullptr; }
  ~TNoSelection() { FDoc.Selection = FSaved; }
  TNoSelection(const TNoSelection&) = delete;
  TNoSelection& operator=(const TNoSelection&) = delete;

 private:
  TDoc& FDoc;
  TCompoundFragment* FSaved;
};

}  // namespace

int64_t TextStamp(const TDoc& doc) {
  return (static_cast<int64_t>(doc.GetLastOperationId()) << 32) | static_cast<uint32_t>(doc.UndoIndex);
}

TWordCounts CountWholeDocument(TDoc& doc) {
  TNoSelection none(doc);
  return Count(doc);
}

TWordCounts CountSelection(TDoc& doc) { return Count(doc); }

bool RefreshDocumentCounts(TDoc& doc) {
  const int64_t stamp = TextStamp(doc);
  if (doc.CountedStamp == stamp) return false;
  const TWordCounts counts = CountWholeDocument(doc);
  doc.CountedCharsNoSpaces = counts.CharsNoSpaces;
  doc.CountedChars = counts.Chars;
  doc.CountedWords = counts.Words;
  doc.CountedStamp = stamp;
  return true;
}

TWordCounts StoredCounts(const TDoc& doc) {
  return TWordCounts{doc.CountedCharsNoSpaces, doc.CountedChars, doc.CountedWords};
}

bool UpdateWritingTarget(TDoc& doc) {
  if (doc.WritingTargetAmount < 1 || doc.WritingTargetProgress == kTargetReached) return false;
  doc.WritingTargetProgress = StoredCounts(doc).InUnit(doc.WritingTargetUnit) - doc.WritingTargetBase;
  if (doc.WritingTargetProgress < doc.WritingTargetAmount) return false;
  doc.WritingTargetProgress = kTargetReached;
  return true;
}
