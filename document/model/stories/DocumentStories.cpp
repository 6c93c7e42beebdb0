// TDoc: the fields of the header, footer and note stories, the containers
// a section shows and the numbering of notes.
#include <algorithm>
#include <map>
#include <memory>

#include "document/model/doc/Document.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

constexpr uint8_t kAutoNumbered = 1;

// Calls fn(field, isStart) for every field mark of the paragraph whose
// field exists, in text order.
template <typename Fn>
void ForEachFieldMark(const TPar& par, Fn fn) {
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  while (p < end) {
    if (IsCodeAt(p) && IsFieldMark(CodeAt(p)))
      if (TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)))) fn(f, CodeAt(p) == icFieldStart);
    p += ItemSizeAt(p);
  }
}

}  // namespace

int PageHeaderFooterSlot(const TPageParams& params, bool firstPageOfSection, int32_t pageIndex, bool footer) {
  int slot = hfHeader;
  if (firstPageOfSection && params.TitlePage == 1)
    slot = hfFirstHeader;
  else if (params.OddEvenHeaders == 1 && (pageIndex + 1) % 2 == 0)
    slot = hfEvenHeader;
  return footer ? slot + 1 : slot;
}

TField* TDoc::NewStoryField(uint8_t kind) {
  auto field = std::make_unique<TField>(kind);
  TField* result = field.get();
  StoryFields.push_back(std::move(field));
  return result;
}

TField* TDoc::GetHeaderFooter(int32_t section, int slot, int32_t* sectionOut) {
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

void TDoc::ListNoteReferences(std::vector<TField*>& list) {
  list.clear();
  const int32_t last = GetStoryEnd(stMain);
  for (int32_t p = 0; p <= last; ++p) {
    const TPar& par = *GetPar(p);
    if (!(par.Flags & pfFieldMarks) && (par.Flags & pfNormalized)) continue;
    ForEachFieldMark(par, [&](TField* f, bool isStart) {
      if (isStart && f->Kind == fkNoteReference) list.push_back(f);
    });
  }
}

bool TDoc::RenumberNotes() {
  UpdateSectionTable();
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
  const int32_t mainEnd = GetStoryEnd(stMain);
  int32_t sectionIndex = 0;
  for (int32_t p = 0; p <= mainEnd; ++p) {
    while (sectionIndex < SectionCount() - 1 && GetSection(sectionIndex)->LastPar < p) ++sectionIndex;
    TSection& section = *GetSection(sectionIndex);
    if (sectionIndex != sectionOfCounters) {
      // Counters start at the first section and restart where a section
      // asks for it; endnotes restart only by section.
      const TNoteSettings* settings[2] = {&section.Footnotes, &section.Endnotes};
      for (int k = 0; k < 2; ++k)
        if (sectionOfCounters < 0 || settings[k]->Restart != 0) counters[k] = settings[k]->StartNumber;
      sectionOfCounters = sectionIndex;
    }
    ForEachFieldMark(*GetPar(p), [&](TField* reference, bool isStart) {
      if (!isStart || reference->Kind != fkNoteReference || !reference->Link) return;
      const int k = reference->Link->NoteClass == 1 ? 1 : 0;
      int32_t& counter = counters[k];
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
