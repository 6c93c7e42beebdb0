// Structural changes of the paragraph list: inserting and deleting ranges of
// paragraphs with the story counts, the stored paragraph indexes and the
// section list kept in step.
#include <cassert>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

// The sections of the section-break codes of a text, in text order.  In
// fragment form the paragraph format after a boundary is stepped over.
std::vector<TSection*> SectionsOfText(const uint8_t* text, int32_t length) {
  // Offsets, not pointers: an empty text may have no buffer at all.
  std::vector<TSection*> sections;
  for (int32_t at = 0; at + 1 < length;) {
    const uint8_t* p = text + at;
    if (!IsCodeAt(p)) {
      const bool formatFollows = CharAt(p) == chParSeparator && at + 3 < length && CharAt(p + 2) == chParFormatFollows;
      at += formatFollows ? 4 + static_cast<int32_t>(sizeof(TParFormat)) : 2;
      continue;
    }
    if (at + InlineCodeSize > length) break;
    if (CodeAt(p) == icSectionBreak)
      if (TSection* s = TSection::FromHandle(static_cast<uint32_t>(CodeValueAt(p)))) sections.push_back(s);
    at += InlineCodeSize;
  }
  return sections;
}

// Puts the unlisted sections of the document among them into its section
// list, before the section that holds the paragraph.
void ListSections(TDoc& doc, const std::vector<TSection*>& sections, int32_t beforePar) {
  std::vector<TSection*> unlisted;
  for (TSection* s : sections)
    if (s->Doc == &doc && !DocSections(doc).Sections->Contains(s)) unlisted.push_back(s);
  if (unlisted.empty()) return;
  // The section that holds the point, found in the table of the document
  // as it is before the text enters.
  DocSections(doc).UpdateSectionTable();
  int at = DocSections(doc).Sections->Count() - 1;
  if (beforePar <= DocCore(doc).GetStoryEnd(stMain)) {
    for (int i = 0; i < DocSections(doc).SortedSections->Count(); ++i) {
      TSection* s = static_cast<TSection*>(DocSections(doc).SortedSections->Items(i));
      if (beforePar >= s->FirstPar && beforePar <= s->LastPar) {
        at = DocSections(doc).Sections->IndexOf(s);
        break;
      }
    }
  }
  if (at < 0) at = DocSections(doc).Sections->Count() - 1;
  for (TSection* s : unlisted) DocSections(doc).Sections->Insert(at++, s);
  DocCore(doc).SetMode(mfSectionTableDirty, true);
}

}  // namespace

void TDocCore::InvalidateParIndexes(int32_t from) {
  if (from < FParIndexesValidBelow) FParIndexesValidBelow = from < 0 ? 0 : from;
}

void TDocCore::RenumberParIndexes(int32_t from) {
  const int32_t count = Pars->Count();
  for (int32_t i = from < 0 ? 0 : from; i < count; ++i) static_cast<TPar*>(Pars->Items(i))->Index = i;
  FParIndexesValidBelow = count;
}

int32_t TDocCore::IndexOfPar(TPar* par) {
  // A list label's paragraph is never in the list: asking for it must not
  // renumber every paragraph (the painter asks for each label it draws).
  if (par->Flags & pfListLabel) return -1;
  const int32_t count = Pars->Count();
  int32_t i = par->Index;
  if (i >= 0 && i < count && i < FParIndexesValidBelow && Pars->Items(i) == par) return i;
  // The indexes behind the last structural change are renumbered once; when
  // none are stale the list was changed by hand, and all of them are.
  RenumberParIndexes(FParIndexesValidBelow < count ? FParIndexesValidBelow : 0);
  i = par->Index;
  return i >= 0 && i < count && Pars->Items(i) == par ? i : -1;
}

void TDocCore::InsertPars(int32_t index, int story, TPar* const* pars, int32_t count) {
  TDoc& doc = Doc();
  assert(story >= 0 && story < StoryCount);
  assert(index >= StoryStart(story) && index <= StoryStart(story) + StoryCounts[story]);
  if (count <= 0) return;
  if (story == stMain) {
    // The sections go in before the text does, while the section that holds
    // the insertion point can still be found.
    std::vector<TSection*> sections;
    for (int32_t i = 0; i < count; ++i) {
      const std::vector<TSection*> own = SectionsOfText(pars[i]->Text->Data(), pars[i]->Text->Length());
      sections.insert(sections.end(), own.begin(), own.end());
    }
    ListSections(doc, sections, index);
  }
  // Indexes up to the insertion point stay right; the new paragraphs get
  // theirs now, the ones behind them at the next query.
  const bool append = index == Pars->Count() && FParIndexesValidBelow >= index;
  Pars->InsertGap(index, count);
  for (int32_t i = 0; i < count; ++i) {
    pars[i]->Doc = &doc;
    pars[i]->Index = index + i;
    Pars->SetItem(index + i, pars[i]);
  }
  StoryCounts[story] += count;
  ++FParNumbering;
  if (append)
    FParIndexesValidBelow = Pars->Count();
  else
    InvalidateParIndexes(index);
  if (story == stMain) SetMode(mfSectionTableDirty, true);
  // The table caches hold paragraph indexes, which moved.
  DocTables(doc).ClearTableCaches();
}

void TDocCore::DeletePars(int32_t index, int32_t count, TList* into) {
  assert(index >= 0 && count >= 0 && index + count <= Pars->Count());
  if (count <= 0) return;
  // The story counts drop by the overlap of each story with the range.
  int32_t storyStart = 0;
  for (int s = 0; s < StoryCount; ++s) {
    const int32_t storyEnd = storyStart + StoryCounts[s];
    const int32_t from = index > storyStart ? index : storyStart;
    const int32_t to = index + count < storyEnd ? index + count : storyEnd;
    if (to > from) StoryCounts[s] -= to - from;
    storyStart = storyEnd;
  }
  for (int32_t i = 0; i < count; ++i) {
    TPar* par = static_cast<TPar*>(Pars->Items(index + i));
    DocSections(Doc()).UnlistSectionsOfText(par->Text->Data(), par->Text->Length(), into == nullptr);
    par->Index = -1;
    if (into)
      into->Add(par);
    else
      delete par;
  }
  Pars->DeleteRange(index, count);
  ++FParNumbering;
  InvalidateParIndexes(index);
  SetMode(mfSectionTableDirty, true);
  DocTables(Doc()).ClearTableCaches();
}

void TDocSections::ListSectionsOfText(const uint8_t* text, int32_t length, int32_t beforePar) {
  ListSections(Doc(), SectionsOfText(text, length), beforePar);
}

void TDocSections::UnlistSectionsOfText(const uint8_t* text, int32_t length, bool free) {
  for (TSection* s : SectionsOfText(text, length)) {
    if (s->Doc != &Doc() || Sections->Count() < 2 || s == Sections->Last()) continue;
    const int i = Sections->IndexOf(s);
    if (i < 0) continue;
    Sections->Delete(i);
    SortedSections->Remove(s);
    SetMode(mfSectionTableDirty, true);
    if (free) delete s;
  }
}
