// TDoc: the fields of the header, footer and note stories, the containers
// a section shows and the numbering of notes.
#include <algorithm>
#include <map>
#include <memory>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/objects/ObjectHandles.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/core/Memory.h"

namespace {

constexpr uint8_t kAutoNumbered = 1;

// Calls fn(field, isStart) for every field mark of the paragraph whose
// field exists, in text order.
template <typename Fn>
void ForEachFieldMark(const TPar& par, Fn fn) {
  const uint8_t* p = par.Text->ConstData();
  const uint8_t* end = p + par.Text->Length();
  while (p < end) {
    if (IsCodeAt(p) && IsFieldMark(CodeAt(p)))
      if (TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)))) fn(f, CodeAt(p) == icFieldStart);
    p += ItemSizeAt(p);
  }
}

// The same, with the index of the character that follows each mark.
template <typename Fn>
void ForEachFieldMarkAt(const TPar& par, Fn fn) {
  const uint8_t* p = par.Text->ConstData();
  const uint8_t* end = p + par.Text->Length();
  int32_t chars = 0;
  for (; p < end; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p) || IsObjectCode(CodeAt(p))) {
      ++chars;
      continue;
    }
    if (IsFieldMark(CodeAt(p)))
      if (TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p))))
        fn(f, CodeAt(p) == icFieldStart, chars);
  }
}

// The page that shows character n of a paragraph on the pages; -1 when the
// paragraph is not placed.
int32_t PageOfChar(TDoc& doc, int32_t par, int32_t n) {
  TPar& p = *DocCore(doc).GetPar(par);
  if (!p.IsPlaced()) return -1;
  const TLine* found = nullptr;
  for (int32_t i = 0; i < p.GetLineCount(); ++i) {
    const TLine* line = DocCore(doc).GetLine(par, i);
    if (!line) break;
    if (line->FirstChar > n && found) break;
    found = line;
  }
  return found ? GetDocViewService().PageOfLine(doc, *found) : -1;
}

}  // namespace

int PageHeaderFooterSlot(const TPageParams& params, bool firstPageOfSection, int32_t pageIndex, bool footer) {
  int slot = hfHeader;
  if (firstPageOfSection && params.TitlePage == 1)
    slot = hfFirstHeader;
  else if (params.OddEvenHeaders == 1 && (pageIndex + 1) % 2 == 0)
    slot = hfEvenHeader;
  if (!footer) return slot;
  return slot == hfFirstHeader ? hfFirstFooter : slot == hfEvenHeader ? hfEvenFooter : hfFooter;
}

TField* TDocFields::NewStoryField(uint8_t kind) {
  auto field = std::make_unique<TField>(kind);
  TField* result = field.get();
  StoryFields.push_back(std::move(field));
  return result;
}

TField* TDocSections::GetHeaderFooter(int32_t section, int slot, int32_t* sectionOut) {
  if (sectionOut) *sectionOut = -1;
  if (slot < 0 || slot >= HeaderFooterCount) return nullptr;
  for (int32_t i = std::min(section, SectionCount() - 1); i >= 0; --i) {
    if (TField* container = GetSection(i)->HeadersFooters[slot]) {
      if (sectionOut) *sectionOut = i;
      return container;
    }
  }
  return nullptr;
}

void TDocNotes::ListNoteReferences(std::vector<TField*>& list) {
  list.clear();
  const int32_t last = GetStoryEnd(stMain);
  for (int32_t p = 0; p <= last; ++p) {
    const TPar& par = *GetPar(p);
    if (!(par.Flags & pfFieldMarks) && (par.Flags & pfNormalized)) continue;
    if (CountTextItems(*par.Text).FieldMarks == 0) continue;
    ForEachFieldMark(par, [&](TField* f, bool isStart) {
      if (isStart && f->Kind == fkNoteReference) list.push_back(f);
    });
  }
}

bool TDocNotes::RenumberNotes() {
  TDoc& doc = Doc();
  DocSections(doc).UpdateSectionTable();
  // Only note references are numbered: without one registered, no text
  // need be walked.
  if (!THandleTable<TField>::Any([](const TField& f) { return f.Kind == fkNoteReference && f.Link; })) return false;
  // The note-number fields of each body, from the note stories.
  std::map<TField*, std::vector<TField*>> numbers;
  if (StoryCounts[stFootnotes] > 0 || StoryCounts[stEndnotes] > 0) {
    const int32_t last = GetStoryEnd(stEndnotes);
    TField* body = nullptr;
    for (int32_t p = StoryStart(stFootnotes); p <= last; ++p) {
      ForEachFieldMark(*GetPar(p), [&](TField* f, bool isStart) {
        if (f->Kind == fkNoteBody) body = isStart ? f : nullptr;
        if (isStart && f->Kind == fkNoteNumber && body) numbers[body].push_back(f);
      });
    }
  }
  bool changed = false;
  int32_t counters[2] = {0, 0};
  int32_t sectionOfCounters = -1;
  // In print layout, footnotes that restart on each page follow the pages
  // as far as they are laid out (the pagination numbers the rest).
  int32_t footnotePage = -1;
  const bool byPage = DocView(doc).ViewMode == vmPrintLayout;
  const int32_t mainEnd = GetStoryEnd(stMain);
  int32_t sectionIndex = 0;
  for (int32_t p = 0; p <= mainEnd; ++p) {
    while (sectionIndex < DocSections(doc).SectionCount() - 1 && DocSections(doc).GetSection(sectionIndex)->LastPar < p)
      ++sectionIndex;
    TSection& section = *DocSections(doc).GetSection(sectionIndex);
    if (sectionIndex != sectionOfCounters) {
      // Counters start at the first section and restart where a section
      // asks for it; endnotes restart only by section.
      const TNoteSettings* settings[2] = {&section.Footnotes, &section.Endnotes};
      for (int k = 0; k < 2; ++k)
        if (sectionOfCounters < 0 || settings[k]->Restart != 0) counters[k] = settings[k]->StartNumber;
      sectionOfCounters = sectionIndex;
    }
    ForEachFieldMarkAt(*GetPar(p), [&](TField* reference, bool isStart, int32_t at) {
      if (!isStart || reference->Kind != fkNoteReference || !reference->Link) return;
      const int k = reference->Link->NoteClass == 1 ? 1 : 0;
      int32_t& counter = counters[k];
      if (k == 0 && byPage && section.Footnotes.Restart == 2) {
        const int32_t page = PageOfChar(doc, p, at);
        if (page >= 0 && page != footnotePage) counter = section.Footnotes.StartNumber;
        if (page >= 0) footnotePage = page;
      }
      if (!(reference->Flags & kAutoNumbered)) {
        reference->Number = counter - 1;
        return;
      }
      const TNoteSettings& settings = k == 1 ? section.Endnotes : section.Footnotes;
      std::u16string text = FormatNumberInStyle(counter, settings.NumberFormat);
      reference->Number = counter++;
      if (reference->Result != text) {
        reference->Result = text;
        changed = true;
      }
      const auto own = numbers.find(reference->Link);
      if (own == numbers.end()) return;
      for (TField* number : own->second) {
        if (number->Result == text) continue;
        number->Result = text;
        changed = true;
      }
    });
  }
  return changed;
}
