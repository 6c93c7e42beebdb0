// The document's paragraph list and its character-format table.
#include <cstring>

#include "document/model/Document.h"
#include "document/model/Line.h"
#include "document/model/Paragraph.h"
#include "foundation/List.h"
#include "foundation/Memory.h"

namespace {

// Only ever counted up, by the constructor, so a serial is not given again after its document is
// deleted; the first document gets 1.
int32_t DocumentCounter = 0;

// Divides a value in layout units back by 16, rounding to the nearest (a
// remainder of 8 rounds away from zero).
int32_t FromLayoutUnits(int32_t v) {
  // The 64-bit copy keeps v + 8 and the negation from overflowing at the ends of the int32_t
  // range. 24 gives 32 / 16 = 2, 23 gives 31 / 16 = 1, and -24 gives -2.
  const int64_t x = v;
  return static_cast<int32_t>(x >= 0 ? (x + 8) / 16 : -((-x + 8) / 16));
}

}  // namespace

TDoc::TDoc() : Serial(++DocumentCounter), Pars(NewList()), CharFormats(NewMemory()) {
  TPar* par = NewPar();
  Pars->Add(par);
  StoryCounts[stMain] = 1;
}

TDoc::~TDoc() {
  // Must run before the list is deleted, since the paragraphs are reached only through it.
  Pars->FreeItems();
  delete Pars;
  delete CharFormats;
}

TPar* TDoc::NewPar() { return new TPar(this); }

TPar* TDoc::GetPar(int32_t index) const { return static_cast<TPar*>(Pars->Items(index)); }

int32_t TDoc::ParCount() const { return Pars->Count(); }

int32_t TDoc::GetParLength(int32_t index) const { return GetPar(index)->CharCount; }

char16_t TDoc::GetParChar(int32_t index, int32_t charIndex) const { return GetPar(index)->GetChar(charIndex); }

TLine* TDoc::GetLine(int32_t parIndex, int32_t lineIndex) const {
  return static_cast<TLine*>(GetPar(parIndex)->Lines->Items(lineIndex));
}

int32_t TDoc::StoryStart(int story) const {
  int32_t start = 0;
  // With counts 5, 2, 0, 3, story 3 starts at 5 + 2 + 0 = 7, and so does the empty story 2.
  for (int s = 0; s < story; ++s) start += StoryCounts[s];
  return start;
}

int32_t TDoc::InternCharFormat(const TCharFormat& format) {
  const int32_t count = CharFormatCount();
  const uint8_t* entries = CharFormats->Data();
  // Compares raw bytes, newest entry first, so the caller's format must already be in layout
  // units.
  for (int32_t i = count - 1; i >= 0; --i)
    if (std::memcmp(entries + i * sizeof(TCharFormat), &format, sizeof(TCharFormat)) == 0) return i;
  CharFormats->AppendBytes(&format, sizeof(TCharFormat));
  return count;
}

TCharFormat TDoc::GetCharFormat(int32_t index) const {
  TCharFormat f;
  std::memcpy(&f, CharFormats->Data() + index * sizeof(TCharFormat), sizeof(TCharFormat));
  f[cpSize] = FromLayoutUnits(f[cpSize]);
  if (f[cpKerning] > 0) f[cpKerning] = FromLayoutUnits(f[cpKerning]);
  return f;
}

int32_t TDoc::CharFormatCount() const { return CharFormats->Length() / static_cast<int32_t>(sizeof(TCharFormat)); }
