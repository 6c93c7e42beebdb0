// The ranges a document window paints over its text beside the selection:
// the other occurrences of the selected word and the hits the find pane
// lists.  Find and replace, which knows them, lends them for each paint.
#pragma once

class TDoc;
class TCompoundFragment;

struct TSearchMarks {
  // The other occurrences of the selected text (the selected one is
  // painted as the selection).
  const TCompoundFragment* Occurrences = nullptr;
  // The find pane's hits.
  const TCompoundFragment* Hits = nullptr;
};

// Fills the marks of a document for one paint; nil marks paint nothing.
using TSearchMarksSource = void (*)(TDoc& doc, TSearchMarks& marks);
void SetSearchMarksSource(TSearchMarksSource source);  // nil: none
TSearchMarksSource GetSearchMarksSource();

// The highlight kinds the marks are blended with (kind 0 is the selection).
constexpr int kOccurrenceHighlightKind = 1;
constexpr int kFindHitHighlightKind = 2;

// The marks of the paint that runs (set by the document's paint for its
// time; the line painter reads them).
void SetPaintedSearchMarks(const TSearchMarks* marks);
const TSearchMarks* PaintedSearchMarks();
