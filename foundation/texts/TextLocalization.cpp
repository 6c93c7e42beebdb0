/*
 * Keeps a table of built-in English interface texts beside a current one whose entries a language
 * pack may replace, and translates name lists and forms as well. InstallTranslatedTexts parses the
 * pack's texts into one string and SetTxt points current entries into it, so Txt hands out
 * pointers without copying. Name lists are loaded at the first lookup of their kind and kept until
 * ResetNameLists; a lookup that finds no translation falls back to the built-in binary table.
 * LocalizeFormOnCreate reads a form's own resource and then lays the pack's filtered version over
 * it, class by class.
 */
#include "foundation/texts/TextLocalization.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "foundation/texts/FormText.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "platform/controls/FormReader.h"
#include "platform/controls/Forms.h"
#include "platform/base/Resources.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"

struct TBuiltInText {
  uint16_t Id;
  const char* Text;
};
extern const TBuiltInText kBuiltInTexts[];
extern const int kBuiltInTextCount;

namespace {

constexpr uint16_t kFirstId = 100;
constexpr uint16_t kLastId = 2999;

// Both arrays are indexed directly by id, so slots 0 to 99 exist but stay unused. A null entry
// means the id has no text; Txt and EnglishTxt turn it into "".
struct TTable {
  std::array<const char*, kLastId + 1> Current{};
  std::array<const char*, kLastId + 1> English{};
  TTable() {
    // The id is used as an index unchecked, so a built-in id must not exceed kLastId.
    for (int i = 0; i < kBuiltInTextCount; ++i) English[kBuiltInTexts[i].Id] = kBuiltInTexts[i].Text;
    Current = English;
  }
};

TTable& Table() {
  static TTable t;
  return t;
}

// Text stores of the packs loaded so far: the text variables point into
// them, so they live until the program ends.
std::vector<std::unique_ptr<std::string>>& TextStores() {
  static std::vector<std::unique_ptr<std::string>> stores;
  return stores;
}

// ---------------------------------------------------------------- escapes

const std::pair<const char*, char> kEscapes[] = {
    {";", 59}, {"[", 91}, {"a", 1}, {"acmdstart", 2}, {"acmdend", 3}, {"afnprt", 4}, {"adblclk", 5},
    {"collapse", 6}, {"expand", 7}, {"unchecked", 8}, {"checked", 9}, {"tab", 9}, {"collapseexpandstub", 11},
    {"b", 12}, {"br", 13}, {"textcolor", 14}, {"graytext", 15}, {"backcolor", 16}, {"hr", 17}, {"img", 18},
    {"colorbox", 19}, {"indent", 20}, {"bigindent", 21}, {"center", 22}, {"ralign", 23}, {"acmdprm", 58}};

// The length of the longest name, "collapseexpandstub"; a longer name added to the table would not
// be matched unless this grows with it.
constexpr size_t kMaxEscapeName = 18;

// "[" and ";" count as name characters because they are escape names themselves: "[[]" gives a
// plain "[" and "[;]" a plain ";".
bool IsEscapeNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '[' || c == ';'; }

// Copies the text and replaces each known bracketed name, in either case, by its one byte. An
// unknown or unclosed name stays as written, and the scan goes on right after its "[". So "[[br]"
// gives "[" and byte 13: "[br" is no name, but the second bracket starts a valid one.
void AppendUnescaped(std::string& out, std::string_view t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '[') {
      size_t j = i + 1;
      while (j < t.size() && j - i - 1 < kMaxEscapeName && IsEscapeNameChar(t[j])) ++j;
      if (j < t.size() && t[j] == ']' && j > i + 1) {
        std::string name(t.substr(i + 1, j - i - 1));
        for (char& c : name)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        const auto* e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [&](const auto& x) { return name == x.first; });
        if (e != std::end(kEscapes)) {
          out += e->second;
          // Moves to the closing bracket; the loop's own increment then steps past it.
          i = j;
          continue;
        }
      }
    }
    out += t[i];
  }
}

// ---------------------------------------------------------------- name lists

constexpr const char* kNameListFiles[] = {"Commands.txt", "CommandHints.txt", "Events.txt"};

struct TNameLists {
  std::array<TTranslatedNameList, 3> Lists;
  // Set once a load was tried, even if it failed, so a pack without the file is not searched again
  // at each lookup.
  std::array<bool, 3> Loaded{};
};

TNameLists& NameLists() {
  static TNameLists lists;
  return lists;
}

bool ParseInt32(std::string_view s, int32_t& v) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Ten digits are enough for any 32-bit value and cannot overflow the 64-bit sum; the range test
  // below then rejects, for example, 2147483648 but accepts -2147483648.
  if (s.empty() || s.size() > 10) return false;
  int64_t x = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    x = x * 10 + (c - '0');
  }
  if (negative) x = -x;
  if (x < INT32_MIN || x > INT32_MAX) return false;
  v = static_cast<int32_t>(x);
  return true;
}

// Collects all lines first and fills the list only when every one was good, so a false result
// leaves the list untouched.
bool ParseNameList(std::string_view bytes, TTranslatedNameList& list) {
  TStringList lines;
  lines.SetText(TStringList::DecodeText(bytes));
  std::vector<std::pair<int32_t, std::string>> items;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string_view line = lines[i];
    // Without a ";" find gives npos and substr keeps the whole line. The cut comes before the
    // search for "~", so a "~" inside a comment does not make an entry, and a text cannot contain
    // ";".
    line = line.substr(0, line.find(';'));
    const size_t tilde = line.find('~');
    if (tilde == std::string_view::npos) continue;
    int32_t id;
    const std::string_view text = TrimControlChars(line.substr(tilde + 1));
    if (!ParseInt32(TrimControlChars(line.substr(0, tilde)), id) || text.empty()) return false;
    items.emplace_back(id, std::string(text));
  }
  // Lookups search by id; a file that does not give its ids in order is
  // sorted here (of one id given twice, the first counts).
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [id, text] : items) {
    list.Ids.push_back(id);
    list.Texts.push_back(std::move(text));
  }
  return true;
}

// ---------------------------------------------------------------- built-in name tables

uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Number of ids of a table whose header and reference block fit its size.
uint32_t TableCount(const TResourceData& t) {
  if (!t || t.Size < 4) return 0;
  const uint32_t n = Get32(t.Data);
  // Each id needs 8 bytes after the count, 4 for itself and 4 for its reference. Dividing the size
  // instead of multiplying n keeps a huge count from overflowing: a table of 20 bytes can hold at
  // most 2 ids. A count that does not fit makes the table empty.
  return n <= (t.Size - 4) / 8 ? n : 0;
}

int32_t TableId(const TResourceData& t, uint32_t i) { return static_cast<int32_t>(Get32(t.Data + 4 + 4 * size_t(i))); }

std::string TableText(const TResourceData& t, uint32_t n, uint32_t i) {
  const uint32_t ref = Get32(t.Data + 4 + 4 * size_t(n) + 4 * size_t(i));
  // The low 10 bits are the length, so a text has at most 1023 bytes. A reference of 102405 means
  // offset 100 and length 5.
  const size_t offset = ref >> 10, length = ref & 1023;
  // The length is compared with what remains after the offset, so the test does not depend on a
  // sum that might wrap; a reference outside the table gives an empty text.
  if (offset > t.Size || length > t.Size - offset) return {};
  return std::string(reinterpret_cast<const char*>(t.Data + offset), length);
}

bool TranslatedText(int32_t id, uint8_t kind, std::string& text) {
  // Returns before LoadNameList, so this kind does not cause a pack file to be read.
  if (kind == nlBuiltInOnly) return false;
  const TTranslatedNameList& list = LoadNameList(kind);
  // Needs the ids sorted, as ParseNameList leaves them; of equal ids it finds the first, which the
  // stable sort kept in file order.
  const auto it = std::lower_bound(list.Ids.begin(), list.Ids.end(), id);
  if (it == list.Ids.end() || *it != id) return false;
  text = list.Texts[static_cast<size_t>(it - list.Ids.begin())];
  return true;
}

// ---------------------------------------------------------------- translated forms

constexpr int32_t kMaxTranslatedPosition = 16384;
constexpr size_t kMaxTranslatedText = 8192;
constexpr size_t kMaxTranslatedItems = 4096;

bool SameName(const std::string& a, const char* b) { return a.size() == std::strlen(b) && SameText(a, b); }

// What a translated form may change: texts, and sizes and positions within
// bounds.  Everything else stays as the built-in form has it.
bool TranslatedPropertyFilter(TComponent*, const std::string& name, TPropValue& v) {
  if (SameName(name, "Caption") || SameName(name, "Text") || SameName(name, "Hint"))
    return v.Kind == TPropValue::vkString && v.Str.size() <= kMaxTranslatedText;
  if (SameName(name, "Left") || SameName(name, "Top"))
    return v.Kind == TPropValue::vkInteger && v.Int >= -kMaxTranslatedPosition && v.Int <= kMaxTranslatedPosition;
  if (SameName(name, "Width") || SameName(name, "Height") || SameName(name, "ClientWidth") ||
      SameName(name, "ClientHeight"))
    return v.Kind == TPropValue::vkInteger && v.Int >= 0 && v.Int <= kMaxTranslatedPosition;
  if (SameName(name, "Items.Strings") || SameName(name, "Lines.Strings")) {
    // One wrong item refuses the whole list; it is not shortened to the good items.
    if (v.Kind != TPropValue::vkList || v.Items.size() > kMaxTranslatedItems) return false;
    for (const TPropValue& item : v.Items)
      if (item.Kind != TPropValue::vkString || item.Str.size() > kMaxTranslatedText) return false;
    return true;
  }
  return false;
}

}  // namespace

const char* Txt(uint16_t id) {
  if (id < kFirstId || id > kLastId) return "";
  const char* t = Table().Current[id];
  return t ? t : "";
}

const char* EnglishTxt(uint16_t id) {
  if (id < kFirstId || id > kLastId) return "";
  const char* t = Table().English[id];
  return t ? t : "";
}

void SetTxt(uint16_t id, const char* text) {
  if (id < kFirstId || id > kLastId || !text) return;
  // Only the pointer is stored, so the caller's text must outlive its use in the table.
  Table().Current[id] = text;
}

void ResetTxts() { Table().Current = Table().English; }

bool IsBuiltInTextId(uint16_t id) { return id >= kFirstId && id <= kLastId && Table().English[id]; }

// Works in two passes: the first parses entries into one string and remembers offsets, the second
// checks and installs them. For example, "100 ; note", "Hello", "World" and an empty line give id
// 100 the text "HelloWorld". If an id occurs twice, the later entry counts. Ids not installed here
// keep their current text, so call ResetTxts first if an earlier pack's texts must not remain.
int InstallTranslatedTexts(std::string_view src) {
  const size_t n = src.size();
  size_t p = 0;
  if (src.substr(0, 3) == "\xEF\xBB\xBF") p = 3;
  auto store = std::make_unique<std::string>();
  store->reserve(131072);
  // These two bytes keep every text away from offset 0, which below means that the pack gave no
  // text for the id.
  store->append(2, '\0');
  std::array<uint32_t, kLastId + 1> offsets{};

  auto isLineEnd = [&](size_t q) { return q < n && (src[q] == '\r' || src[q] == '\n'); };
  auto toLineEnd = [&](size_t& q) {
    while (q < n && src[q] != '\r' && src[q] != '\n') ++q;
  };
  auto afterBlanks = [&](size_t q) {
    while (q < n && (src[q] == ' ' || src[q] == '\t')) ++q;
    return q;
  };
  auto isCommentLine = [&](size_t q) {
    q = afterBlanks(q);
    return q < n && src[q] == ';';
  };
  auto isBlankLine = [&](size_t q) {
    q = afterBlanks(q);
    return q >= n || isLineEnd(q);
  };

  while (true) {
    // Between entries: blanks, control bytes, line ends and comment lines.
    while (p < n) {
      if (static_cast<unsigned char>(src[p]) <= 0x20) {
        ++p;
      } else if (src[p] == ';') {
        toLineEnd(p);
      } else {
        break;
      }
    }
    if (p >= n) break;
    // The id; anything else ends the reading.
    const size_t digits = p;
    while (p < n && src[p] >= '0' && src[p] <= '9') ++p;
    // Nine digits at most keep stol within a 32-bit long, so it cannot throw for range.
    if (p == digits || p - digits > 9) break;
    const long id = std::stol(std::string(src.substr(digits, p - digits)));
    // The range is tested before the cast; otherwise 65636 would wrap to 100 and replace that
    // text.
    const bool known = id <= kLastId && IsBuiltInTextId(static_cast<uint16_t>(id));
    // Blanks and a comment after the id; then line ends, blank lines and
    // comment lines before the text.
    p = afterBlanks(p);
    if (p < n && src[p] == ';') toLineEnd(p);
    while (p < n) {
      if (isLineEnd(p)) {
        // The text may follow on the id's own line or start on a later one; blanks that begin a
        // later line stay part of the text.
        ++p;
      } else if (isCommentLine(p) || (p > 0 && isLineEnd(p - 1) && isBlankLine(p))) {
        toLineEnd(p);
      } else {
        break;
      }
    }
    // The text: its line, and every following line that is not empty, a
    // comment line or the end, joined with nothing between them.
    std::string raw;
    while (true) {
      const size_t start = p;
      toLineEnd(p);
      raw.append(src.substr(start, p - start));
      if (p >= n) break;
      size_t q = p + 1;  // one line end: CR, LF, CR LF or LF CR
      // Only a differing second byte belongs to the same line end. Two LFs in a row therefore
      // leave an empty line, which ends the text.
      if (q < n && isLineEnd(q) && src[q] != src[p]) ++q;
      p = q;
      if (p >= n || isBlankLine(p) || isCommentLine(p)) break;
    }
    // Tested only after the text was read, so an unknown id is skipped whole and reading goes on
    // at the next entry.
    if (!known) continue;
    if (store->size() % 2) store->push_back('\0');
    // An offset and not a pointer, because appending later texts may move the string's buffer.
    offsets[static_cast<size_t>(id)] = static_cast<uint32_t>(store->size());
    AppendUnescaped(*store, raw);
    store->push_back('\0');
  }

  // The variables are set once the store no longer grows.
  int installed = 0;
  for (uint16_t id = kFirstId; id <= kLastId; ++id) {
    if (!offsets[id]) continue;
    const char* text = store->data() + offsets[id];
    if (!SamePlaceholders(EnglishTxt(id), text)) continue;
    SetTxt(id, text);
    ++installed;
  }
  // Moving the unique_ptr leaves the string where it is, so the installed pointers stay valid,
  // also when the vector grows. With nothing installed no pointer leads into the store, and it is
  // freed.
  if (installed) TextStores().push_back(std::move(store));
  return installed;
}

// ---------------------------------------------------------------- name lists

const TTranslatedNameList& LoadNameList(uint8_t kind) {
  static const TTranslatedNameList empty;
  // Folds 128 to 255 onto 0 to 127; whatever is still beyond the three lists gets the shared empty
  // one.
  kind %= 128;
  if (kind >= NameLists().Lists.size()) return empty;
  TTranslatedNameList& list = NameLists().Lists[kind];
  if (!NameLists().Loaded[kind]) {
    NameLists().Loaded[kind] = true;
    std::string path;
    if (ExtractPackFile(kNameListFiles[kind], path)) {
      std::string bytes;
      if (ReadPackFileBytes(path, bytes) && !ParseNameList(bytes, list)) list = TTranslatedNameList{};
    }
  }
  return list;
}

// Assigns into the same static object, so a reference from LoadNameList stays valid but its list
// becomes empty.
void ResetNameLists() { NameLists() = TNameLists{}; }

std::string LookupNameText(const TResourceData& table, int32_t id, uint8_t kind) {
  std::string text;
  if (TranslatedText(id, kind, text)) return text;
  const uint32_t n = TableCount(table);
  uint32_t lo = 0, hi = n;
  // Binary search over the half-open range from lo to hi; it relies on the table's ids ascending.
  // An empty or damaged table has n = 0 and skips the loop.
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const int32_t m = TableId(table, mid);
    if (m == id) return TableText(table, n, mid);
    if (m < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return {};
}

void FillNameList(const TResourceData& table, TStringList& strings, uint8_t kind) {
  strings.Clear();
  const uint32_t n = TableCount(table);
  // Walks the built-in table only, so an id that just the translation has is not added.
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t id = TableId(table, i);
    std::string text;
    if (!TranslatedText(id, kind, text)) text = TableText(table, n, i);
    // The id travels in the pointer value itself; nothing is allocated, and the object must not be
    // dereferenced.
    strings.Add(text, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  }
}

// ---------------------------------------------------------------- forms

bool LocalizeFormOnCreate(TForm* form, const std::vector<std::string>& classChain) {
  std::vector<TComponent*> read;
  bool found = false;
  for (const std::string& cls : classChain) {
    const TResourceData res = FindResource("RCDATA", cls);
    if (!res) continue;
    // Set before the data is read, so a resource whose text form fails to convert still counts as
    // found.
    found = true;
    TFormReadOptions own;
    own.ReadList = &read;
    own.PixelsPerInch = UiMetrics.Dpi;
    // Data that starts with this signature is read directly; anything else is taken as form text
    // and converted first.
    if (res.Size >= 4 && std::memcmp(res.Data, "TPF0", 4) == 0) {
      ReadComponentData(form, res.Data, res.Size, own);
    } else {
      std::vector<uint8_t> data;
      if (TextFormToBinary(res.AsText(), data)) ReadComponentData(form, data.data(), data.size(), own);
    }
    std::vector<uint8_t> translated;
    // The translation follows its own class's resource at once, so a descendant's resource is read
    // after it and can still change what the ancestor's translation set.
    if (LoadTranslatedForm(cls, translated)) {
      std::vector<TComponent*> again;
      TFormReadOptions pack;
      pack.ExistingOnly = true;
      pack.Filter = TranslatedPropertyFilter;
      // A separate list that is dropped afterwards, so the translation adds no further Loaded()
      // calls to the loop at the end.
      pack.ReadList = &again;
      pack.PixelsPerInch = UiMetrics.Dpi;
      ReadComponentData(form, translated.data(), translated.size(), pack);
    }
  }
  for (TComponent* c : read) c->Loaded();
  return found;
}
