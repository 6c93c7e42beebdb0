// What a paragraph offers spelling: the state of its spell checking, kept
// per generation of the spellcheck manager, and its word delimiters.
#include <algorithm>

#include "document/model/doc/Document.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/SpellcheckService.h"

namespace {

constexpr uint32_t PackedCountShift = 28;
constexpr uint32_t PackedCountMask = 0x30000000;

uint32_t PackError(int32_t offset, int32_t length) { return uint32_t(offset) * 64 + uint32_t(length); }
TSpellError UnpackError(uint32_t v) { return {int32_t((v & 0xFFFF) / 64), int16_t(v % 64)}; }

// The scratch array that packed misspellings are unpacked into.
TSpellError Scratch[3];

int32_t ErrorCount(uint32_t header) {
  return (header & sePacked) ? int32_t((header & PackedCountMask) >> PackedCountShift)
                             : int32_t(header & seArrayCountMask);
}

}  // namespace

void TPar::ResetSpellStateIfStale() {
  const int32_t generation = GetSpellcheckService().Generation();
  if (generation == SpellGeneration) return;
  SpellGeneration = generation;
  SpellCheckedFirst = SpellCheckedEnd = 0;
  SpellArray.clear();
  SpellArray.shrink_to_fit();
  SpellHeader = SpellData = 0;
  SpellCache.reset();
  if (Doc && Doc->FirstSpellPendingPar < 0) Doc->FirstSpellPendingPar = GetIndex();
}

void TPar::MarkSpellChecked(int32_t first, int32_t end) {
  if (first == end) return;
  ResetSpellStateIfStale();
  const bool empty = SpellCheckedFirst == 0 && SpellCheckedEnd == 0;
  if (!empty && first <= SpellCheckedEnd && end >= SpellCheckedFirst) {
    SpellCheckedFirst = std::min(SpellCheckedFirst, first);
    SpellCheckedEnd = std::max(SpellCheckedEnd, end);
  } else if (empty) {
    SpellCheckedFirst = first;
    SpellCheckedEnd = end;
  }
}

bool TPar::IsRangeSpellChecked(int32_t first, int32_t end) {
  if (SpellGeneration != GetSpellcheckService().Generation()) return false;
  return first >= SpellCheckedFirst && end <= SpellCheckedEnd;
}

void TPar::AddSpellError(int32_t offset, int32_t length, bool noChecker) {
  ResetSpellStateIfStale();
  if (noChecker) {
    SpellHeader |= seNoChecker;
    return;
  }
  TSpellErrors current;
  GetSpellErrors(current);
  for (int32_t i = 0; i < current.Count; ++i)
    if (current.Entries[i].Offset == offset && current.Entries[i].Length == length) return;
  const uint32_t noCheckerBit = SpellHeader & seNoChecker;
  const int32_t count = current.Count;
  const bool packed = (SpellHeader & sePacked) || count == 0;
  if (packed && count <= 2 && offset >= 0 && offset < 1024 && length >= 0 && length < 64) {
    const uint32_t v = PackError(offset, length);
    if (count == 0) {
      SpellHeader = v;
      SpellData = 0;
    } else if (count == 1) {
      SpellData = (SpellData & 0xFFFF0000u) | v;
    } else {
      SpellData = (SpellData & 0xFFFFu) | (v << 16);
    }
    SpellHeader = (SpellHeader & 0xFFFF) | sePacked | noCheckerBit | (uint32_t(count + 1) << PackedCountShift);
    return;
  }
  if (SpellHeader & sePacked) {
    SpellArray.assign(current.Entries, current.Entries + count);
    SpellData = 0;
  }
  SpellArray.push_back({offset, static_cast<int16_t>(length)});
  SpellHeader = noCheckerBit | (uint32_t(SpellArray.size()) & seArrayCountMask);
}

void TPar::GetSpellErrors(TSpellErrors& out) {
  out.Count = ErrorCount(SpellHeader);
  out.NoChecker = SpellHeader & seNoChecker;
  if (!(SpellHeader & sePacked)) {
    out.Entries = SpellArray.empty() ? nullptr : SpellArray.data();
    return;
  }
  const uint32_t values[3] = {SpellHeader & 0xFFFF, SpellData & 0xFFFF, SpellData >> 16};
  for (int32_t i = 0; i < out.Count; ++i) Scratch[i] = UnpackError(values[i]);
  out.Entries = Scratch;
}

bool TPar::IsWordBreakChar(char16_t c, int32_t charIndex) const {
  const bool apostrophe = c == 0x27 || c == 0x60 || c == 0x2018 || c == 0x2019;
  if (!apostrophe) return IsWordDelimiter(c) != 0;
  // The language in force at the character.
  int32_t language = GetDefaultCharFormat()[cpLanguage];
  int32_t n = 0;
  const uint8_t* p = Text->Data();
  const uint8_t* end = p + Text->Length();
  while (p < end && n <= charIndex) {
    if (!IsCodeAt(p)) {
      ++n;
      p += 2;
      continue;
    }
    const uint8_t code = CodeAt(p);
    if (code == cpLanguage) language = CodeValueAt(p);
    if (IsObjectCode(code)) ++n;
    p += InlineCodeSize;
  }
  const int32_t primary = language & 0x3FF;
  return primary == 12 || primary == 16 || IsWordDelimiter(c) != 0;
}
