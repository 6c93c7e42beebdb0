// The ranges of paragraphs, stories and the whole document, and the
// paragraphs the window shows.
#include <algorithm>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"

// Turns paragraph numbers and stories into ranges that run from offset 0 of the first paragraph to
// the full length of the last. The current-story and main-text ranges give way to the header or
// footer being edited, if there is one. Questions about hidden paragraphs are passed on to the
// view service.
bool TDocText::IsParHidden(int32_t par) { return GetDocViewService().IsParHidden(Doc(), par); }

int32_t TDocText::VisibleParIndex(int32_t par) { return GetDocViewService().VisibleParIndex(Doc(), par); }

void TDocText::GetParRange(int32_t par, TTextRange& range) const { MakeRange(range, par, 0, par, GetParLength(par)); }

TTextPos TDocText::GetParEndPos(int32_t par) const { return MakePos(par, GetParLength(par)); }

void TDocText::GetDocRange(TTextRange& range) const {
  const int32_t last = ParCount() - 1;
  MakeRange(range, 0, 0, last, GetParLength(last));
}

void TDocText::GetStoryRange(int story, TTextRange& range) const {
  const int32_t first = StoryStart(story);
  const int32_t last = GetStoryEnd(story);
  // A story without paragraphs ends before it starts; it gives an empty range at its start.
  if (last < first) {
    MakeRange(range, first, 0, first, 0);
    return;
  }
  MakeRange(range, first, 0, last, GetParLength(last));
}

bool TDocText::GetHeaderFooterRange(TTextRange& range) const {
  // The range is left untouched on false, so callers must fill it themselves.
  if (!DocSections(Doc()).EditedHeaderFooter) return false;
  // Through the field index, which an edit may have left to be rebuilt (a
  // cache: the document stays as it is).
  TDoc& doc = const_cast<TDoc&>(Doc());
  DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, range);
  return true;
}

void TDocText::GetCurrentStoryRange(TTextRange& range) const {
  if (GetHeaderFooterRange(range)) return;
  GetStoryRange(GetStoryOfPar(DocSelection(Doc()).Caret.Pos.Par), range);
}

void TDocText::GetMainAndNotesRange(TTextRange& range) const {
  if (GetHeaderFooterRange(range)) return;
  // Runs from the start of the document through the endnotes; the maximum keeps the paragraph
  // number from going negative.
  const int32_t last = std::max(0, GetStoryEnd(stEndnotes));
  MakeRange(range, 0, 0, last, GetParLength(last));
}
