// The ranges of paragraphs, stories and the whole document, and the
// paragraphs the window shows.
#include <algorithm>

#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"

bool TDoc::IsParHidden(int32_t par) { return GetDocViewService().IsParHidden(*this, par); }

int32_t TDoc::VisibleParIndex(int32_t par) { return GetDocViewService().VisibleParIndex(*this, par); }

void TDoc::GetParRange(int32_t par, TTextRange& range) const { MakeRange(range, par, 0, par, GetParLength(par)); }

TTextPos TDoc::GetParEndPos(int32_t par) const { return MakePos(par, GetParLength(par)); }

void TDoc::GetDocRange(TTextRange& range) const {
  const int32_t last = ParCount() - 1;
  MakeRange(range, 0, 0, last, GetParLength(last));
}

void TDoc::GetStoryRange(int story, TTextRange& range) const {
  const int32_t first = StoryStart(story);
  const int32_t last = GetStoryEnd(story);
  if (last < first) {
    MakeRange(range, first, 0, first, 0);
    return;
  }
  MakeRange(range, first, 0, last, GetParLength(last));
}

bool TDoc::GetHeaderFooterRange(TTextRange& range) const {
  if (!EditedHeaderFooter) return false;
  range = EditedHeaderFooter->Range;
  return true;
}

void TDoc::GetCurrentStoryRange(TTextRange& range) const {
  if (GetHeaderFooterRange(range)) return;
  GetStoryRange(GetStoryOfPar(Caret.Pos.Par), range);
}

void TDoc::GetMainAndNotesRange(TTextRange& range) const {
  if (GetHeaderFooterRange(range)) return;
  const int32_t last = std::max(0, GetStoryEnd(stEndnotes));
  MakeRange(range, 0, 0, last, GetParLength(last));
}
