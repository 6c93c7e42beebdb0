#include "document/model/text/TextCheckpoints.h"

#include <algorithm>
#include <array>
#include <vector>

#include "document/model/text/CharRuns.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"

namespace {

// Characters between two checkpoints made by a walk.
constexpr int32_t kSpacing = 256;
// Buffers with a table, per thread.
constexpr size_t kTables = 4;

int32_t MinLength = 4096;
thread_local uint64_t FullBuilds = 0;

// The state at an item boundary: what the items before Byte hold and the
// raw format they leave.
struct TPoint {
  int32_t Char = 0;
  int32_t Byte = 0;
  int32_t Notes = 0;
  int32_t Breaks = 0;
  int32_t Marks = 0;
  int32_t Shapes = 0;
  TCharFormat Format{};
};

// One buffer's checkpoints: the first at byte 0, the last at the end of
// the buffer, those between at the first byte of a character, about
// kSpacing characters apart.  Char and Byte never decrease.
struct TTable {
  uint64_t Version = 0;  // of the content the table was made for; 0: none
  int32_t Length = 0;
  uint64_t LastUse = 0;
  TCharFormat Defaults{};
  std::vector<TPoint> Points;
  // The last item ends with the buffer.  A buffer cut inside an item is
  // walked (every question walks it, as without a table).
  bool WellFormed = false;
};

struct TTables {
  std::array<TTable, kTables> Slots;
  uint64_t Clock = 0;
};

TTables& Tables() {
  thread_local TTables tables;
  return tables;
}

bool IsCharItem(const uint8_t* p) { return !IsCodeAt(p) || IsObjectCode(CodeAt(p)); }

// Steps over the item at the state's byte.
void Step(const uint8_t* data, TPoint& s) {
  const uint8_t* p = data + s.Byte;
  if (!IsCodeAt(p)) {
    ++s.Char;
    s.Byte += 2;
    return;
  }
  const uint8_t code = CodeAt(p);
  if (IsFormatCode(code)) {
    s.Format[code] = CodeValueAt(p);
  } else if (IsObjectCode(code)) {
    ++s.Char;
    const char16_t c = ObjectCodeChar(code, CodeValueAt(p));
    if (c == chNoteReference) ++s.Notes;
    if (c == chPageBreak || c == chColumnBreak) ++s.Breaks;
    if (code == icShape) ++s.Shapes;
  } else if (IsFieldMark(code)) {
    ++s.Marks;
  }
  s.Byte += InlineCodeSize;
}

// Walks from the state up to byte stop (or the end), adding a checkpoint
// at each character kSpacing or more behind the last one.
void ScanTo(const TMemory& text, TPoint& s, int32_t stop, int32_t& lastChar, std::vector<TPoint>& out) {
  const uint8_t* data = text.Data();
  const int32_t end = std::min(stop, text.Length());
  while (s.Byte < end) {
    if (s.Char - lastChar >= kSpacing && IsCharItem(data + s.Byte)) {
      out.push_back(s);
      lastChar = s.Char;
    }
    Step(data, s);
  }
}

// The last checkpoint, a walk's state at the end of the buffer.
TPoint EndPoint(const TMemory& text, TPoint s) {
  s.Byte = text.Length();
  return s;
}

void Build(TTable& t, const TMemory& text) {
  ++FullBuilds;
  t.Points.clear();
  TPoint s;
  s.Format = t.Defaults;
  t.Points.push_back(s);
  int32_t lastChar = 0;
  ScanTo(text, s, text.Length(), lastChar, t.Points);
  t.WellFormed = s.Byte == text.Length();
  t.Points.push_back(EndPoint(text, s));
}

// Mends the table of the buffer's previous version.  The first bytes up
// to the window's start and its last KeptTail bytes are as they were: the
// checkpoints in the first part stay, the walk starts at the last of them
// and goes on until it stands on a moved checkpoint of the tail with the
// same format, from which the rest is moved without a walk.
void Mend(TTable& t, const TMemory& text, const TMemory::TChangeWindow& window) {
  const int32_t oldLength = t.Length, newLength = text.Length();
  const int32_t delta = newLength - oldLength;
  const int32_t from = std::max(0, std::min({window.From, oldLength, newLength}));
  const int32_t tail = std::max(0, std::min({window.KeptTail, oldLength, newLength}));
  if (from == 0 && tail == 0) {
    Build(t, text);
    return;
  }
  std::vector<TPoint>& old = t.Points;
  // The last checkpoint at or before the first changed byte.
  size_t keep = 0;
  while (keep + 1 < old.size() && old[keep + 1].Byte <= from) ++keep;
  TPoint s = old[keep];
  int32_t lastChar = s.Char;
  std::vector<TPoint> fresh;
  size_t k = keep + 1;
  while (k < old.size() && old[k].Byte < oldLength - tail) ++k;
  for (;;) {
    while (k + 1 < old.size() && old[k].Byte + delta < s.Byte) ++k;
    const bool last = k + 1 >= old.size();
    const int32_t target = last ? newLength : old[k].Byte + delta;
    ScanTo(text, s, target, lastChar, fresh);
    if (s.Byte >= newLength) {
      t.WellFormed = s.Byte == newLength;
      fresh.push_back(EndPoint(text, s));
      old.erase(old.begin() + static_cast<ptrdiff_t>(keep) + 1, old.end());
      break;
    }
    if (s.Byte == target && CharFormatsEqual(s.Format, old[k].Format)) {
      const TPoint& at = old[k];
      const TPoint moved{s.Char - at.Char,     delta, s.Notes - at.Notes, s.Breaks - at.Breaks, s.Marks - at.Marks,
                         s.Shapes - at.Shapes, {}};
      for (size_t j = k; j < old.size(); ++j) {
        old[j].Char += moved.Char;
        old[j].Byte += moved.Byte;
        old[j].Notes += moved.Notes;
        old[j].Breaks += moved.Breaks;
        old[j].Marks += moved.Marks;
        old[j].Shapes += moved.Shapes;
      }
      old.erase(old.begin() + static_cast<ptrdiff_t>(keep) + 1, old.begin() + static_cast<ptrdiff_t>(k));
      break;
    }
    // Not on this checkpoint, or another format there: the next one.
    ++k;
  }
  old.insert(old.begin() + static_cast<ptrdiff_t>(keep) + 1, fresh.begin(), fresh.end());
}

// The table of a buffer brought up to its version, or nil for a short one.
const TTable* TableFor(const TMemory& text) {
  if (text.Length() < MinLength) return nullptr;
  TTables& tables = Tables();
  const TCharFormat defaults = GetDefaultCharFormat();
  // Versions never repeat: the table of this content has its version, and
  // the table of the buffer's earlier content the version its window
  // started at.
  const uint64_t version = text.Version();
  const TMemory::TChangeWindow window = text.ChangeWindow();
  TTable* table = nullptr;
  TTable* oldest = &tables.Slots[0];
  for (TTable& slot : tables.Slots) {
    if (slot.Version != 0 && slot.Version == version) {
      table = &slot;
      break;
    }
    if (slot.Version != 0 && slot.Version == window.Since) table = &slot;
    if (slot.LastUse < oldest->LastUse) oldest = &slot;
  }
  const bool sameDefaults = table && CharFormatsEqual(table->Defaults, defaults);
  if (!table || !sameDefaults || table->Version != version) {
    if (table && sameDefaults && window.Since == table->Version) {
      Mend(*table, text, window);
    } else {
      if (!table) table = oldest;
      table->Defaults = defaults;
      Build(*table, text);
    }
    table->Version = version;
    table->Length = text.Length();
    text.StartChangeWindow();
    if (!table->WellFormed) {
      table->Version = 0;
      return nullptr;
    }
  }
  table->LastUse = ++tables.Clock;
  return table;
}

// The last checkpoint whose member (Char or Byte) is at most value.
template <class Key>
const TPoint& LastAtMost(const TTable& t, int32_t value, Key key) {
  const auto it =
      std::upper_bound(t.Points.begin(), t.Points.end(), value, [&](int32_t v, const TPoint& p) { return v < key(p); });
  return it == t.Points.begin() ? t.Points.front() : *(it - 1);
}

TCharPlace PlaceFrom(const TMemory& text, TPoint s, int32_t index) {
  const uint8_t* data = text.Data();
  const int32_t length = text.Length();
  while (s.Byte < length) {
    if (!IsCodeAt(data + s.Byte)) {
      // A run of characters at once: the format stays, each is one
      // character on.
      const int32_t runEnd = static_cast<int32_t>(SkipCharRun(data + s.Byte, data + length) - data);
      const int32_t chars = (runEnd - s.Byte) / 2;
      if (index >= s.Char && index - s.Char < chars) return TCharPlace{s.Byte + 2 * (index - s.Char), s.Format};
      s.Char += chars;
      s.Byte = runEnd;
      continue;
    }
    if (s.Char == index && IsCharItem(data + s.Byte)) return TCharPlace{s.Byte, s.Format};
    Step(data, s);
  }
  return TCharPlace{length, s.Format};
}

TCharFormat FormatFrom(const TMemory& text, TPoint s, int32_t upTo) {
  const uint8_t* data = text.Data();
  const int32_t end = std::min(upTo, text.Length());
  while (s.Byte < end) {
    if (IsCodeAt(data + s.Byte))
      Step(data, s);
    else
      s.Byte = static_cast<int32_t>(SkipCharRun(data + s.Byte, data + end) - data);  // characters change no format
  }
  return s.Format;
}

}  // namespace

TCharPlace FindCharPlace(const TMemory& text, int32_t index) {
  if (const TTable* t = TableFor(text))
    return PlaceFrom(text, LastAtMost(*t, index, [](const TPoint& p) { return p.Char; }), index);
  TPoint s;
  s.Format = GetDefaultCharFormat();
  return PlaceFrom(text, s, index);
}

TCharFormat FindFormatAtByte(const TMemory& text, int32_t upTo) {
  if (const TTable* t = TableFor(text))
    return FormatFrom(text, LastAtMost(*t, upTo, [](const TPoint& p) { return p.Byte; }), upTo);
  TPoint s;
  s.Format = GetDefaultCharFormat();
  return FormatFrom(text, s, upTo);
}

TTextCounts CountTextItems(const TMemory& text) {
  TPoint s;
  if (const TTable* t = TableFor(text)) {
    s = t->Points.back();
  } else {
    const uint8_t* data = text.Data();
    while (s.Byte < text.Length()) Step(data, s);
  }
  return TTextCounts{s.Char, s.Notes, s.Breaks, s.Marks, s.Shapes};
}

void SetTextCheckpointMinLength(int32_t bytes) { MinLength = std::max(0, bytes); }

int32_t TextCheckpointMinLength() { return MinLength; }

uint64_t TextCheckpointFullBuilds() { return FullBuilds; }
