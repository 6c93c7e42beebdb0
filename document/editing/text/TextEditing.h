// What the text cores share: the per-document typing state, the caret and
// selection that an edit leaves, and the hyperlinks that follow their
// edited text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"

class TDoc;
class TField;
class TMemory;

struct TTypingState {
  // The end of a selection that stays put while the other end moves.
  TCaretPos Anchor{};
  // The ranges of a multi-selection kept for the next added range, and the
  // selection as made (before hidden paragraphs were taken out).
  std::vector<TTextRange> KeptRanges;
  std::vector<TTextRange> FullSelection;
  // The find start anchor: Start.Pos.Par 0x80000000 while unset.
  TTextRange FindStart{{{INT32_MIN, 0}, 0, 0}, {}};
  // The document's default language, which every new text takes (0:
  // none; operation 24 sets it), and the stored paste language.
  int32_t DefaultLanguage = 0;
  int32_t PasteLanguage = 0;
  // Nested deletions: the ranges deleted so far by the running
  // DeleteSelection.
  int32_t DeletedRanges = 0;
};
TTypingState& TypingStateOf(TDoc& doc);

// The white-space characters of smart spacing and blank paragraphs.
bool IsWhiteSpaceChar(char16_t c);

// The byte of a paragraph text at which text inserted at a character
// offset goes: behind the character before it and the field marks there.
int32_t InsertionByteOf(const TMemory& text, int32_t offset);

// Deletes start..end of a story as one record, the fields kept whole as
// the Delete key keeps them: a field whose whole text goes loses both its
// marks, one that the range cuts keeps the mark inside it at the start.
void DeleteTextKeepingFields(TDoc& doc, int story, const TTextPos& start, const TTextPos& end);

// The caret an edit leaves: the document's caret and the post-edit caret.
void SetEditCaret(TDoc& doc, const TTextPos& pos);
// No selection after the edit: the post-edit selection (and the
// document's, so that later steps of the operation see it) is the caret.
void ClearEditSelection(TDoc& doc);
// The post-edit selection becomes one range.
void SetEditSelection(TDoc& doc, const TTextPos& start, const TTextPos& end);

// Hyperlink fields within one paragraph whose shown text equals their
// address (with "#" and the bookmark when they have one) and that overlap
// the range without being exactly it.
std::vector<TField*> CollectEqualHyperlinks(TDoc& doc, const TTextRange& range);
// Each of them that is still in the document and whose shown text now
// differs takes that text as its address (a screen tip that equalled the
// old address follows), recorded.
void FollowHyperlinkTexts(TDoc& doc, const std::vector<TField*>& links);
