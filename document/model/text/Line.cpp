#include "document/model/text/Line.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/model/formats/Sections.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// Free lines kept for reuse.
// Never destroyed: the pooled lines stay reachable until the process ends
// (a destroyed pool would run before the leak check at exit).
std::vector<TLine*>& FreeLinePool() {
  static auto* pool = new std::vector<TLine*>;
  return *pool;
}

// The lines given back while a box still listed them, until the box lets
// them go.  Never destroyed, like the pool.
std::unordered_set<TLine*>& LinesSetAside() {
  static auto* lines = new std::unordered_set<TLine*>;
  return *lines;
}

// The background spans of the lines being painted.  Never destroyed, like
// the pool.
std::unordered_map<const TLine*, TMemory*>& SpanTable() {
  static auto* table = new std::unordered_map<const TLine*, TMemory*>;
  return *table;
}

// The footnote and endnote references of the lines that end one.  Never
// destroyed, like the pool.
struct TNoteRefs {
  void* Footnote = nullptr;
  void* Endnote = nullptr;
};
std::unordered_map<const TLine*, TNoteRefs>& NoteTable() {
  static auto* table = new std::unordered_map<const TLine*, TNoteRefs>;
  return *table;
}

const TNoteRefs* FindNoteRefs(const TLine* line) {
  const auto& table = NoteTable();
  if (table.empty()) return nullptr;
  const auto found = table.find(line);
  return found == table.end() ? nullptr : &found->second;
}

// The widest spread of x positions a packed array holds.
constexpr int64_t PackedSpan = 0xFFFF;

// Whether the positions go in steps: every step to a position that does
// not begin a group of 16 is 0 to 255.  Taken a group at a time, without a
// test of the position's place per position: every line laid out passes
// here.
bool StepsFitBytes(const int32_t* xs, int32_t count) {
  uint64_t over = 0;
  for (int32_t first = 0; first < count; first += 16) {
    const int32_t end = std::min(first + 16, count);
    // A step back is a difference below zero, past 255 as unsigned.
    for (int32_t n = first + 1; n < end; ++n) over |= uint64_t(int64_t(xs[n]) - xs[n - 1]) >> 8;
  }
  return over == 0;
}

// Room for `count` positions while a form changes (kept: every line's refit
// would allocate one).
std::vector<int32_t>& Scratch(int32_t count) {
  static thread_local std::vector<int32_t> scratch;
  if (scratch.size() < static_cast<size_t>(count)) scratch.resize(static_cast<size_t>(count));
  return scratch;
}

}  // namespace

// ---- TXPositions

int32_t TXPositions::StepBytes(int32_t count) {
  const int32_t rest = count % 16;
  return 4 + count / 16 * StepGroupBytes + (rest ? 1 + rest : 0);
}

void TXPositions::Clear() {
  if (Packed())
    delete[] reinterpret_cast<uint16_t*>(Bits & ~uintptr_t(3));
  else
    delete[] reinterpret_cast<int32_t*>(Bits);
  Bits = 0;
}

int32_t TXPositions::Bytes(int32_t count) const {
  if (!Bits) return 0;
  if (PackedInSteps()) return StepBytes(count);
  return Packed() ? (2 + count) * 2 : Room();
}

void TXPositions::CopyTo(int32_t* out, int32_t count) const {
  if (!PackedInSteps()) {
    for (int32_t k = 1; k <= count; ++k) out[k - 1] = (*this)[k];
    return;
  }
  const auto* p = reinterpret_cast<const uint16_t*>(Bits & ~uintptr_t(3));
  const int32_t lowest = static_cast<int32_t>(p[0] | uint32_t(p[1]) << 16);
  const auto* groups = reinterpret_cast<const uint8_t*>(p + 2);
  for (int32_t first = 0; first < count; first += 16) {
    const uint8_t* group = groups + (first >> 4) * StepGroupBytes;
    int32_t x = lowest + (group[0] | group[1] << 8);
    out[first] = x;
    const int32_t end = std::min(first + 16, count);
    for (int32_t n = first + 1; n < end; ++n) {
      x += group[1 + n - first];
      out[n] = x;
    }
  }
}

void TXPositions::Reserve(int32_t bytes, int32_t kept) {
  const int32_t room = Room();
  if (Bits && !Packed() && room >= bytes) return;
  const int32_t size = bytes <= 320 ? 320 : (std::max(bytes, room + room / 2) + 31) / 32 * 32;
  auto* grown = new int32_t[static_cast<size_t>(size / 4)];
  if (Bits && !Packed())
    std::memcpy(grown + 1, reinterpret_cast<const int32_t*>(Bits) + 1, static_cast<size_t>(std::max(kept, 0)) * 4);
  else if (Bits)
    CopyTo(grown + 1, kept);
  Clear();
  grown[0] = size;
  Bits = reinterpret_cast<uintptr_t>(grown);
}

void TXPositions::Widen(int32_t count) {
  auto* wide = new int32_t[static_cast<size_t>(count + 1)];
  CopyTo(wide + 1, count);
  Clear();
  wide[0] = (count + 1) * 4;
  Bits = reinterpret_cast<uintptr_t>(wide);
}

void TXPositions::Fit(int32_t count) {
  if (!Bits || PackedInSteps() || count < 1) return;
  if (Packed()) {
    // 16 bits: in steps when they allow.
    const auto* p = reinterpret_cast<const uint16_t*>(Bits - 1);
    const int32_t lowest = static_cast<int32_t>(p[0] | uint32_t(p[1]) << 16);
    for (int32_t n = 1; n < count; ++n)
      if (n % 16 != 0 && uint32_t(p[2 + n] - p[1 + n]) > 0xFF) return;
    std::vector<int32_t>& xs = Scratch(count);
    for (int32_t n = 0; n < count; ++n) xs[static_cast<size_t>(n)] = lowest + p[2 + n];
    Pack(xs.data(), count, lowest, true);
    return;
  }
  const int32_t* x = reinterpret_cast<const int32_t*>(Bits);
  const int32_t* xs = x + 1;
  int32_t lowest = xs[0], highest = xs[0];
  const bool steps = StepsFitBytes(xs, count);
  if (steps) {
    // Each group rises from its first position to its last.
    for (int32_t first = 0; first < count; first += 16) {
      lowest = std::min(lowest, xs[first]);
      highest = std::max(highest, xs[std::min(first + 16, count) - 1]);
    }
  } else {
    for (int32_t n = 1; n < count; ++n) {
      lowest = std::min(lowest, xs[n]);
      highest = std::max(highest, xs[n]);
    }
  }
  if (int64_t(highest) - lowest <= PackedSpan)
    Pack(xs, count, lowest, steps);
  else if (x[0] > (count + 1) * 4)
    Widen(count);
}

void TXPositions::Pack(const int32_t* xs, int32_t count, int32_t lowest, bool steps) {
  uint16_t* packed;
  if (steps) {
    const int32_t bytes = StepBytes(count);
    packed = new uint16_t[static_cast<size_t>((bytes + 1) / 2)];
    auto* groups = reinterpret_cast<uint8_t*>(packed + 2);
    for (int32_t first = 0; first < count; first += 16) {
      uint8_t* group = groups + (first >> 4) * StepGroupBytes;
      const auto distance = static_cast<uint16_t>(int64_t(xs[first]) - lowest);
      group[0] = static_cast<uint8_t>(distance & 0xFF);
      group[1] = static_cast<uint8_t>(distance >> 8);
      const int32_t end = std::min(first + 16, count);
      for (int32_t n = first + 1; n < end; ++n)
        group[1 + n - first] = static_cast<uint8_t>(uint32_t(xs[n]) - uint32_t(xs[n - 1]));
    }
  } else {
    packed = new uint16_t[static_cast<size_t>(count + 2)];
    for (int32_t n = 0; n < count; ++n) packed[2 + n] = static_cast<uint16_t>(int64_t(xs[n]) - lowest);
  }
  packed[0] = static_cast<uint16_t>(uint32_t(lowest) & 0xFFFF);
  packed[1] = static_cast<uint16_t>(uint32_t(lowest) >> 16);
  Clear();
  Bits = reinterpret_cast<uintptr_t>(packed) | (steps ? 3 : 1);
}

void TXPositions::UnpackSteps(int32_t count) {
  auto* packed = new uint16_t[static_cast<size_t>(count + 2)];
  const auto* p = reinterpret_cast<const uint16_t*>(Bits & ~uintptr_t(3));
  packed[0] = p[0];
  packed[1] = p[1];
  const int32_t lowest = static_cast<int32_t>(p[0] | uint32_t(p[1]) << 16);
  std::vector<int32_t>& xs = Scratch(count);
  CopyTo(xs.data(), count);
  for (int32_t n = 0; n < count; ++n)
    packed[2 + n] = static_cast<uint16_t>(int64_t(xs[static_cast<size_t>(n)]) - lowest);
  Clear();
  Bits = reinterpret_cast<uintptr_t>(packed) | 1;
}

void TXPositions::Set(int32_t n, int32_t x, int32_t count) {
  assert(Bits && n >= 0 && n < count);
  if (PackedInSteps()) UnpackSteps(count);
  if (Packed()) {
    auto* p = reinterpret_cast<uint16_t*>(Bits - 1);
    const int64_t distance = int64_t(x) - static_cast<int32_t>(p[0] | uint32_t(p[1]) << 16);
    if (distance >= 0 && distance <= PackedSpan) {
      p[2 + n] = static_cast<uint16_t>(distance);
      return;
    }
    Widen(count);
  }
  reinterpret_cast<int32_t*>(Bits)[1 + n] = x;
}

void TXPositions::Shift(int32_t first, int32_t last, int32_t delta, int32_t count) {
  if (!Bits || delta == 0) return;
  if (Packed() && first <= 0 && last >= count - 1) {
    auto* p = reinterpret_cast<uint16_t*>(Bits & ~uintptr_t(3));
    const int64_t lowest = int64_t(static_cast<int32_t>(p[0] | uint32_t(p[1]) << 16)) + delta;
    if (lowest >= std::numeric_limits<int32_t>::min() && lowest <= std::numeric_limits<int32_t>::max() - PackedSpan) {
      p[0] = static_cast<uint16_t>(uint32_t(lowest) & 0xFFFF);
      p[1] = static_cast<uint16_t>(uint32_t(lowest) >> 16);
      return;
    }
  }
  for (int32_t n = std::max(first, 0); n <= std::min(last, count - 1); ++n) Set(n, (*this)[1 + n] + delta, count);
}

void TXPositions::Assign(const int32_t* xs, int32_t count) {
  Clear();
  auto* wide = new int32_t[static_cast<size_t>(count + 1)];
  std::memcpy(wide + 1, xs, static_cast<size_t>(count) * 4);
  wide[0] = (count + 1) * 4;
  Bits = reinterpret_cast<uintptr_t>(wide);
  Fit(count);
}

// ---- TLine

static_assert(sizeof(void*) != 8 || sizeof(TLine) <= 88, "a line record grew past 88 bytes");

TLine::~TLine() {
  FreeBackgroundSpans();
  FreeNoteRefs();
}

void* TLine::FootnoteRef() const {
  const TNoteRefs* refs = FindNoteRefs(this);
  return refs ? refs->Footnote : nullptr;
}

void* TLine::EndnoteRef() const {
  const TNoteRefs* refs = FindNoteRefs(this);
  return refs ? refs->Endnote : nullptr;
}

void TLine::SetFootnoteRef(void* field) {
  if (field || FindNoteRefs(this)) NoteTable()[this].Footnote = field;
}

void TLine::SetEndnoteRef(void* field) {
  if (field || FindNoteRefs(this)) NoteTable()[this].Endnote = field;
}

void TLine::FreeNoteRefs() {
  auto& table = NoteTable();
  if (!table.empty()) table.erase(this);
}

TMemory& TLine::MakeBackgroundSpans() {
  TMemory*& spans = SpanTable()[this];
  if (!spans) spans = new TMemory;
  return *spans;
}

const TMemory* TLine::GetBackgroundSpans() const {
  const auto& table = SpanTable();
  if (table.empty()) return nullptr;
  const auto found = table.find(this);
  return found == table.end() ? nullptr : found->second;
}

void TLine::FreeBackgroundSpans() {
  auto& table = SpanTable();
  if (table.empty()) return;
  const auto found = table.find(this);
  if (found == table.end()) return;
  delete found->second;
  table.erase(found);
}

bool TLine::EndsWithBreak() const {
  if (!Par || Count <= 0) return false;
  const char16_t last = Par->GetChar(FirstChar + Count - 1);
  if (last == chColumnBreak || last == chLineBreak || last == chPageBreak) return true;
  return Count > 1 && Par->GetChar(FirstChar + Count - 2) == chPageBreak;
}

bool TLine::EndsWithPageBreak() const {
  if (!Par || Count <= 0) return false;
  const char16_t last = Par->GetChar(FirstChar + Count - 1);
  if (last == chColumnBreak || last == chPageBreak) return true;
  if (Count > 1 && Par->GetChar(FirstChar + Count - 2) == chPageBreak) return true;
  if (last == chSectionBreak) {
    const TSection* section = Par->GetEndingSection();
    return section && section->Props.BreakKind >= sbNextPage && section->Props.BreakKind <= sbOddPage;
  }
  return false;
}

bool TLine::IsOnlyPageBreak() const { return Count == 1 && EndsWithPageBreak(); }

TLine* AcquireLine() {
  std::vector<TLine*>& pool = FreeLinePool();
  if (pool.empty()) return new TLine;
  TLine* line = pool.back();
  pool.pop_back();
  return line;
}

bool TLine::KeepInsidePar() {
  if (!Par || !Par->Text) return false;
  const int32_t chars = std::max(Par->CharCount, 0), bytes = Par->Text->Length();
  const int32_t first = std::clamp(FirstChar, 0, chars), count = std::clamp(Count, 0, chars - first);
  const int32_t offset = std::clamp(ByteOffset, 0, bytes), length = std::clamp(ByteLength, 0, bytes - offset);
  if (first == FirstChar && count == Count && offset == ByteOffset && length == ByteLength) return false;
  // The x positions of the characters kept stay valid; the screen widths
  // are fitted again for them.
  FirstChar = first;
  Count = count;
  ByteOffset = offset;
  ByteLength = length;
  Flags &= ~lfScreenWidthsValid;
  return true;
}

void FitXArray(TLine& line) {
  if (line.Count >= 0) line.XArray.Fit(line.Count + 1);
}

void ReleaseLine(TLine* line) {
  if (!line) return;
  // A line that a box still lists (its paragraph was laid out again before
  // its page) is emptied but set aside until the box lets it go: handed
  // out again from the pool, its next paragraph could free it while the
  // box still lists it.
  void* const box = line->Box;
  // The pool keeps enough lines for the paragraphs an edit lays out again;
  // beyond that, a line that no box holds any more is freed, so that the
  // lines of a closed document (its pages go first) do not stay scattered
  // through the heap between the blocks of the next document (keeping them
  // made its allocations slower and spread its records, the more the larger
  // the document).
  std::vector<TLine*>& pool = FreeLinePool();
  if (!box && pool.size() >= static_cast<size_t>(KeptFreeLines)) {
    delete line;
    return;
  }
  // Nothing of the old line survives but the object: a reused line starts
  // as a new one.
  line->XArray.Clear();
  line->FreeBackgroundSpans();
  line->Par = nullptr;
  line->AvailableWidth = 0;
  line->StartFormat = 0;
  line->Ascent = line->TextAscent = line->Descent = 0;
  line->ByteOffset = line->ByteLength = 0;
  line->Height = line->Y = 0;
  line->FirstChar = line->Count = 0;
  line->Box = nullptr;
  line->Index = 0;
  line->IndexInBox = 0;
  line->Flags = 0;
  line->VisualRow = 0;
  line->LineNumber = 0;
  line->FreeNoteRefs();
  if (box) {
    line->Box = box;
    LinesSetAside().insert(line);
    return;
  }
  pool.push_back(line);
}

void ReleaseLineFromBox(TLine* line, const void* box) {
  if (!line || line->Box != box) return;
  line->Box = nullptr;
  // Only a line given back has no paragraph.
  if (!line->Par && LinesSetAside().erase(line)) ReleaseLine(line);
}

void TrimLinePool() {
  std::vector<TLine*>& pool = FreeLinePool();
  for (TLine* line : pool) delete line;
  pool.clear();
  pool.shrink_to_fit();
}

int32_t LinePoolCount() { return static_cast<int32_t>(FreeLinePool().size()); }
