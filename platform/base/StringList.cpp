/*
 * Keeps strings paired with untyped pointers in one vector and converts them to and from plain,
 * delimited and file text. The parsers clear the list and then feed each piece to Add, so sorting
 * and the Duplicates rule apply to loaded text as well. While FSorted is set, Add and IndexOf go
 * through Find, whose binary search needs the items to be in Compare order. Loading runs from
 * bytes through DecodeText to SetText, and saving runs from Text through EncodeText to the stream
 * or file.
 */
#include "platform/base/StringList.h"

#include <algorithm>

#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {
// Letters are folded to lower case, so '_' (0x5F) sorts before them. Bytes are compared unsigned,
// which puts non-ASCII UTF-8 after ASCII. When one string is a prefix of the other, the shorter
// comes first.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

int TStringList::Compare(std::string_view a, std::string_view b) const {
  if (CaseSensitive) {
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return CompareNoCase(a, b);
}

void TStringList::SetString(int i, const std::string& s) { FItems[static_cast<size_t>(i)].Str = s; }

int TStringList::Add(const std::string& s, void* obj) {
  if (!FSorted) {
    FItems.push_back({s, obj});
    return Count() - 1;
  }
  int index;
  // Find sets index even when it finds nothing, so the insertion below can use it directly. With
  // dupAccept an equal string goes in front of its existing equals, because Find returns the first
  // of them.
  if (Find(s, index)) {
    if (Duplicates == TDuplicates::dupIgnore) return -1;
    if (Duplicates == TDuplicates::dupError) throw Exception("String list does not allow duplicates");
  }
  FItems.insert(FItems.begin() + index, {s, obj});
  return index;
}

void TStringList::Insert(int index, const std::string& s, void* obj) {
  // An index outside the list is pulled to the nearest end: 9 in a list of three items appends at
  // 3.
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, {s, obj});
}

void TStringList::Delete(int index) {
  if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
}

// The list does not own its objects: the pointers are dropped and nothing they point to is
// deleted.
void TStringList::Clear() { FItems.clear(); }

void TStringList::Exchange(int a, int b) { std::swap(FItems[static_cast<size_t>(a)], FItems[static_cast<size_t>(b)]); }

// The index to counts positions after the removal, so it is where the item ends up: moving 0 to 2
// in A B C D gives B C A D. Neither index is checked.
void TStringList::Move(int from, int to) {
  if (from == to) return;
  TItem item = FItems[static_cast<size_t>(from)];
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, item);
}

int TStringList::IndexOf(std::string_view s) const {
  if (FSorted) {
    int i;
    return Find(s, i) ? i : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(FItems[static_cast<size_t>(i)].Str, s) == 0) return i;
  return -1;
}

bool TStringList::Find(std::string_view s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = Compare(FItems[static_cast<size_t>(mid)].Str, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // A match also moves hi down, so with dupAccept the search goes on to the left and ends with
      // lo at the first of several equal items.
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one match is enough: lo = mid is now above hi, which ends
        // the loop with index on the match.
        if (Duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  // The stable sort keeps items that compare equal, such as "a" and "A" when case is ignored, in
  // their previous order.
  std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem& a, const TItem& b) { return Compare(a.Str, b.Str) < 0; });
}

void TStringList::CustomSort(int (*compare)(const TStringList& list, int a, int b)) {
  // Sort a permutation so the callback sees the list as it stands.
  std::vector<int> order(FItems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<TItem> sorted;
  sorted.reserve(FItems.size());
  for (int i : order) sorted.push_back(FItems[static_cast<size_t>(i)]);
  FItems.swap(sorted);
}

void TStringList::AddStrings(const TStringList& other) {
  for (const auto& item : other.FItems) Add(item.Str, item.Obj);
}

void TStringList::Assign(const TStringList& other) {
  if (this == &other) return;
  // Only the items are taken over; sorting, delimiters and the other settings stay those of this
  // list. Hence the new sort below, since other may be in a different order.
  FItems = other.FItems;
  if (FSorted) Sort();
}

void TStringList::SetSorted(bool v) {
  if (v && !FSorted) {
    FSorted = true;
    Sort();
  }
  FSorted = v;
}

std::string TStringList::Names(int i) const {
  const std::string& s = Strings(i);
  // The first separator splits the line, so "a=b=c" has the name "a" and the value "b=c". A line
  // without one has neither.
  const size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int i) const {
  const std::string& s = Strings(i);
  const size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = Strings(i);
    const size_t p = s.find(NameValueSeparator);
    // The name is compared as a view, without copying, and by the list's own case rule. Lines
    // without a separator are passed over, and the first match wins.
    if (p != std::string::npos && Compare(std::string_view(s).substr(0, p), name) == 0) return i;
  }
  return -1;
}

// An empty result can mean a missing name or an empty value; IndexOfName tells them apart.
std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, const std::string& value) {
  const int i = IndexOfName(name);
  const std::string line = std::string(name) + NameValueSeparator + value;
  // An empty value removes the first line with that name instead of storing "name=".
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(line);
  } else {
    SetString(i, line);
  }
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& item : FItems) {
    out += item.Str;
    out += LineBreak;
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  Clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    Add(std::string(text.substr(i, j - i)));
    // Taking CR and then LF makes CR LF a single break. "a\r\n\r\nb" gives "a", "" and "b", while
    // a break at the very end adds no empty item.
    if (j < text.size() && text[j] == '\r') ++j;
    if (j < text.size() && text[j] == '\n') ++j;
    i = j;
  }
}

std::string TStringList::DelimitedText() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = Strings(i);
    // A lone empty item is written as two quote characters, because empty output would read back
    // as a list with no items.
    bool quote = s.empty() && Count() == 1;
    for (char c : s)
      if (static_cast<unsigned char>(c) <= ' ' || c == QuoteChar || c == Delimiter) quote = true;
    if (i) out += Delimiter;
    if (quote) {
      out += QuoteChar;
      for (char c : s) {
        // A quote character inside an item is doubled, which SetDelimitedText turns back into one.
        if (c == QuoteChar) out += QuoteChar;
        out += c;
      }
      out += QuoteChar;
    } else {
      out += s;
    }
  }
  return out;
}

void TStringList::SetDelimitedText(std::string_view text) {
  Clear();
  size_t i = 0;
  // The delimiter is not skipped even when it is itself a blank such as a tab; otherwise empty
  // items between two tabs would vanish.
  const auto skipBlanks = [&] {
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ' && text[i] != Delimiter) ++i;
  };
  skipBlanks();
  while (i < text.size()) {
    std::string item;
    // Quoted items may hold blanks and delimiters. Unquoted ones end at either, so "a b,c" gives
    // three items. A missing closing quote lets the item run to the end of the text.
    if (text[i] == QuoteChar) {
      ++i;
      while (i < text.size()) {
        if (text[i] == QuoteChar) {
          if (i + 1 < text.size() && text[i + 1] == QuoteChar) {
            item += QuoteChar;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ' && text[i] != Delimiter) item += text[i++];
    }
    Add(item);
    skipBlanks();
    if (i < text.size() && text[i] == Delimiter) {
      ++i;
      skipBlanks();
    }
  }
}

std::string TStringList::CommaText() const {
  // This method is const, so the comma and quote settings are applied to a temporary list.
  TStringList copy;
  copy.FItems = FItems;
  copy.Delimiter = ',';
  copy.QuoteChar = '"';
  return copy.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
  const char d = Delimiter, q = QuoteChar;
  Delimiter = ',';
  QuoteChar = '"';
  SetDelimitedText(text);
  Delimiter = d;
  QuoteChar = q;
}

std::string TStringList::DecodeText(std::string_view b) {
  // The marks are tested before the contents, since they settle the encoding. The Windows-1252
  // fallback comes last because it accepts any bytes.
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    // Malformed sequences behind the mark become U+FFFD.
    const std::string_view text = b.substr(3);
    return IsValidUtf8(text) ? std::string(text) : Utf16ToUtf8(Utf8ToUtf16(text));
  }
  const bool le = b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE';
  const bool be = b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF';
  if (le || be) {
    std::u16string w;
    w.reserve(b.size() / 2);
    // Starts behind the two-byte mark; an odd byte at the end is dropped. The little-endian bytes
    // 41 00 give lo 0x41 and hi 0, which is U+0041.
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      const auto lo = static_cast<unsigned char>(b[le ? i : i + 1]);
      const auto hi = static_cast<unsigned char>(b[le ? i + 1 : i]);
      w += static_cast<char16_t>(lo | (hi << 8));
    }
    return Utf16ToUtf8(w);
  }
  if (IsValidUtf8(b)) return std::string(b);
  return Cp1252ToUtf8(b);
}

std::string TStringList::EncodeText(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return "\xEF\xBB\xBF" + std::string(text);
}

void TStringList::LoadFromStream(TStream& stream) {
  // Reads from the current position to the end, not the whole stream; a position past the end
  // counts as nothing to read.
  const int64_t size = stream.Size() - stream.Position();
  std::string bytes(static_cast<size_t>(std::max<int64_t>(0, size)), '\0');
  stream.ReadBuffer(bytes.data(), bytes.size());
  SetText(DecodeText(bytes));
}

void TStringList::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

void TStringList::SaveToStream(TStream& stream) const {
  const std::string bytes = EncodeText(Text());
  stream.WriteBuffer(bytes.data(), bytes.size());
}

void TStringList::SaveToFile(const std::string& fileName) const {
  const std::string bytes = EncodeText(Text());
  SaveFileAtomically(fileName, bytes.data(), bytes.size());
}
