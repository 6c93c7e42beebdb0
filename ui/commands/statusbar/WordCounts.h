// The counts the status bar and the writing target show: the whole
// document's (main text and notes), counted again only when its text
// changed, and the selection's.
#pragma once
#include <cstdint>

class TDoc;

struct TWordCounts {
  int32_t CharsNoSpaces = 0;
  int32_t Chars = 0;
  int32_t Words = 0;
  int32_t InUnit(uint8_t unit) const { return unit == 0 ? CharsNoSpaces : unit == 1 ? Chars : Words; }
};

// The stamp of the document's text state (changes with every operation,
// undo and redo).
int64_t TextStamp(const TDoc& doc);
// Counts the whole document, whatever is selected.
TWordCounts CountWholeDocument(TDoc& doc);
// Counts what is selected (the whole document without a selection).
TWordCounts CountSelection(TDoc& doc);
// Brings the document's stored counts up to date when its text changed;
// true when it counted.
bool RefreshDocumentCounts(TDoc& doc);
// The document's stored counts.
TWordCounts StoredCounts(const TDoc& doc);
// After counting: the progress towards an open writing target; true when
// the target was reached just now.
bool UpdateWritingTarget(TDoc& doc);
