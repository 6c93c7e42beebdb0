/*
 * Turns settings values to and from text and keeps them in an INI file. The base class builds its
 * conversions (packed bytes, wide text, paths, hexadecimal blocks) on a few virtual calls, so they
 * work with either store. In read mode Load takes in the whole file once, and SelectSection picks
 * the group that later reads search. In write mode lines collect in a pooled buffer in call order
 * until Save writes them out, once. A section must be selected before its keys are read or
 * written, and a prefix pushed before the selection it is meant for.
 */
#include "foundation/settings/SettingsStorage.h"

#include <algorithm>
#include <cstring>

#include "foundation/core/Memory.h"
#include "foundation/files/PortablePaths.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

// A default no settings value can have: values never hold line breaks.
const std::string kAbsent("\r\n");

// The text of a settings file.  A file with a byte order mark is decoded by
// it; without one each line on its own is UTF-8 when it is valid UTF-8 and
// Windows-1252 otherwise, so one stray byte from a hand edit does not turn
// every other value into mojibake that would be saved back.
std::string DecodeSettingsFileText(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF" || bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
    return TStringList::DecodeText(bytes);
  std::string out;
  out.reserve(bytes.size());
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // The line feed stays part of the line, so the decoded pieces join up with their line breaks
    // unchanged.
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(start, end - start);
    if (IsValidUtf8(line))
      out += line;
    else
      out += Cp1252ToUtf8(line);
    start = end;
  }
  return out;
}

// Line breaks of any kind become "||"; used on everything written.
std::string WithoutLineBreaks(std::string_view text) {
  if (text.find_first_of("\r\n") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "||";
      // CR LF counts as one break: "a\r\nb" becomes "a||b", while "a\n\rb" becomes "a||||b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string DecodeSettingsPath(const std::string& text) { return DecodePortablePath(text); }
std::string EncodeSettingsPath(const std::string& path) { return EncodePortablePath(path); }

// ---------------------------------------------------------------- helpers

std::string EncodeHex(const void* block, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(length * 2, '0');
  const uint8_t* p = static_cast<const uint8_t*>(block);
  for (size_t i = 0; i < length; ++i) {
    out[2 * i] = kDigits[p[i] >> 4];
    out[2 * i + 1] = kDigits[p[i] & 15];
  }
  return out;
}

std::string DecodeHex(std::string_view text) {
  std::string out(text.size() / 2, '\0');
  // An odd last digit is ignored: "4a4" gives the single byte 0x4A.
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = HexDigitValue(text[2 * i]);
    const int lo = HexDigitValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) break;
    out[i] = static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// On failure value is left untouched, so a caller may use it only after true.
bool ParseSettingsInteger(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
      const int d = HexDigitValue(text[i]);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint64_t>(d);
      // Testing after each digit keeps v small enough that the next multiplication cannot overflow
      // 64 bits. The full 32-bit range is accepted and reinterpreted as signed: "$FFFFFFFF" gives
      // -1.
      if (v > 0xFFFFFFFFull) return false;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // The limit is one above INT32_MAX because the sign is applied later: "-2147483648" is valid,
    // while "2147483648" passes here and is refused by the INT32_MAX test below.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// ---------------------------------------------------------------- TSettingsStorage

void TSettingsStorage::PushSectionPrefix(std::string_view text) {
  // The stack keeps the prefix length from before the push, so a pop merely cuts the text back.
  // With "Sounds\" pushed first and another prefix after it, the stack holds 0 and 7.
  FPrefixStack.push_back(FPrefix.size());
  FPrefix += text;
}

void TSettingsStorage::PopSectionPrefix() {
  if (FPrefixStack.empty()) return;
  FPrefix.resize(FPrefixStack.back());
  FPrefixStack.pop_back();
}

// The integer is read without limits because the range applies to each byte separately. With the
// value 0x0A05, minimum 0x0100, maximum 0x0406 and def 0x0201, field 0 keeps 5, but field 1 holds
// 10, which is above 4, and gets 2.
void TSettingsStorage::ReadPackedBytes(std::string_view name, uint8_t* f0, uint8_t* f1, uint8_t* f2, uint8_t* f3,
                                       uint32_t def, uint32_t minimum, uint32_t maximum) {
  const uint32_t v = static_cast<uint32_t>(ReadInt(name, static_cast<int32_t>(def)));
  uint8_t* fields[4] = {f0, f1, f2, f3};
  for (int i = 0; i < 4 && fields[i]; ++i) {
    const int shift = 8 * i;
    const uint8_t b = static_cast<uint8_t>(v >> shift);
    const uint8_t lo = static_cast<uint8_t>(minimum >> shift), hi = static_cast<uint8_t>(maximum >> shift);
    *fields[i] = (b < lo || b > hi) ? static_cast<uint8_t>(def >> shift) : b;
  }
}

bool TSettingsStorage::ValueExists(std::string_view name) { return ReadValue(name, kAbsent) != kAbsent; }

std::u16string TSettingsStorage::ReadWideString(std::string_view name, std::u16string_view def) {
  // Reading with kAbsent as the default tells a missing key from one stored with an empty value,
  // which must stay empty instead of becoming def.
  const std::string v = ReadValue(name, kAbsent);
  if (v == kAbsent) return std::u16string(def);
  return Utf8ToUtf16(v);
}

std::string TSettingsStorage::ReadPath(std::string_view name) { return DecodeSettingsPath(ReadString(name)); }

std::string TSettingsStorage::ReadBinary(std::string_view name) { return DecodeHex(ReadString(name)); }

void TSettingsStorage::ReadBinaryFixed(std::string_view name, void* record, const void* def, size_t size) {
  const std::string v = ReadString(name);
  // DecodeHex does not report bad digits, so length and digits are checked first. The length check
  // also guarantees that the copy below has size bytes to take.
  if (v.size() == 2 * size) {
    bool hex = true;
    for (char c : v) hex = hex && HexDigitValue(c) >= 0;
    if (hex) {
      const std::string bytes = DecodeHex(v);
      std::memcpy(record, bytes.data(), size);
      return;
    }
  }
  // The caller may pass the record itself as def to keep its present contents on a bad value.
  if (record != def) std::memmove(record, def, size);
}

void TSettingsStorage::WritePackedBytes(std::string_view name, const uint8_t* f0, const uint8_t* f1,
                                        const uint8_t* f2, const uint8_t* f3, uint32_t def) {
  const uint8_t* fields[4] = {f0, f1, f2, f3};
  uint32_t v = 0;
  for (int i = 0; i < 4 && fields[i]; ++i) v |= static_cast<uint32_t>(*fields[i]) << (8 * i);
  // Bytes without a field count as 0 in the comparison, so def must have 0 there too. Two fields
  // holding 2 and 1 pack to 0x0102 and are written as 258.
  if (v != def) WriteInteger(name, static_cast<int32_t>(v));
}

void TSettingsStorage::WriteWideString(std::string_view name, std::u16string_view value) {
  WriteValue(name, Utf16ToUtf8(value));
}

void TSettingsStorage::WritePath(std::string_view name, const std::string& path) {
  if (!path.empty()) WriteValue(name, EncodeSettingsPath(path));
}

void TSettingsStorage::WriteBinary(std::string_view name, const void* block, size_t length) {
  WriteValue(name, EncodeHex(block, length));
}

// ---------------------------------------------------------------- TIniFile

struct TIniFile::TGroup {
  // Key lines until the group is split, then the keys, sorted, each with
  // the index of its value as its object.
  TStringList Keys;
  std::vector<std::string> Values;
  std::vector<std::string> Order;  // the keys in file order
};

// The section list is made case-sensitive and sorted before Load fills it, since Load and
// FindGroup look names up with Find.
TIniFile::TIniFile(std::string path, TMode mode) : FPath(std::move(path)), FMode(mode) {
  FSections.CaseSensitive = true;
  FSections.SetSorted(true);
  if (FMode == imRead)
    Load();
  else
    FBuffer = AcquirePooledMemory();
}

// A store not yet saved is written here, where no result can be returned; a caller that needs the
// outcome calls Save first. The section list holds plain pointers, so the groups are deleted by
// hand.
TIniFile::~TIniFile() {
  if (FMode == imWrite) {
    if (!FSaved) Save();
    ReleasePooledMemory(FBuffer);
  }
  for (int i = 0; i < FSections.Count(); ++i) delete static_cast<TGroup*>(FSections.Objects(i));
}

void TIniFile::Load() {
  TStringList lines;
  try {
    TFileStream file(FPath, fmOpenRead | fmShareDenyWrite);
    std::string bytes(static_cast<size_t>(std::max<int64_t>(0, file.Size())), '\0');
    file.ReadBuffer(bytes.data(), bytes.size());
    lines.SetText(DecodeSettingsFileText(bytes));
  } catch (const Exception&) {
    return;  // a missing or unreadable file: every read gives its default
  }
  TGroup* group = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    if (line.size() <= 2) continue;
    if (line[0] == '[') {
      const std::string name = line.substr(1, line.size() - 2);
      int index;
      // A header that occurs again continues the group already there, so the keys of both places
      // end up together.
      if (FSections.Find(name, index)) {
        group = static_cast<TGroup*>(FSections.Objects(index));
      } else {
        group = new TGroup;
        FSections.Add(name, group);
      }
      continue;
    }
    // Lines before the first header belong to no section and are dropped.
    if (group) group->Keys.Add(line);
  }
  for (int s = 0; s < FSections.Count(); ++s) {
    TGroup* g = static_cast<TGroup*>(FSections.Objects(s));
    TStringList keys;
    keys.CaseSensitive = true;
    for (int i = 0; i < g->Keys.Count(); ++i) {
      const std::string& line = g->Keys[i];
      // Only the first "=" separates: "A=b=c" is key "A" with value "b=c". Lines without one are
      // skipped.
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      g->Values.push_back(line.substr(eq + 1));
      g->Order.push_back(line.substr(0, eq));
      // Sorting reorders the keys but not Values, so each key carries the index of its value in
      // the object pointer. That pointer is a number and must not be dereferenced or freed.
      keys.Add(line.substr(0, eq), reinterpret_cast<void*>(static_cast<intptr_t>(g->Values.size() - 1)));
    }
    keys.Duplicates = TDuplicates::dupAccept;
    keys.SetSorted(true);
    g->Keys = std::move(keys);
  }
}

TIniFile::TGroup* TIniFile::FindGroup(std::string_view fullName) const {
  int index;
  if (!FSections.Find(fullName, index)) return nullptr;
  return static_cast<TGroup*>(FSections.Objects(index));
}

void TIniFile::SelectSection(std::string_view name) {
  // The prefix is joined in at selection time; pushing or popping one later does not move the
  // current section.
  const std::string full = FPrefix + std::string(name);
  if (FMode == imRead) {
    FCurrent = FindGroup(full);
    return;
  }
  // Selecting the section being written goes on writing it: a second header
  // of the same name would hide its keys from the reader, which takes the
  // first section of a name.
  if (FBuffer->Length() > 2 && full == FWriteSection) return;
  FWriteSection = full;
  if (FBuffer->Length() > 2) {
    // A header with no keys after it is cut off again. Selecting "A" and then "B" leaves only
    // "[B]"; had "A" received a key, a blank line would separate the two sections.
    if (FLastLineIsHeader)
      FBuffer->SetLength(static_cast<int32_t>(FLastLineStart));
    else
      FBuffer->AppendString("\r\n");
  }
  AppendLine("[" + WithoutLineBreaks(full) + "]");
  // Must follow AppendLine, which clears the flag.
  FLastLineIsHeader = true;
}

std::string TIniFile::ReadValue(std::string_view name, const std::string& def) {
  if (!FCurrent) return def;
  int index;
  if (!FCurrent->Keys.Find(name, index)) return def;
  return FCurrent->Values[static_cast<size_t>(reinterpret_cast<intptr_t>(FCurrent->Keys.Objects(index)))];
}

// A stored value equal to def is accepted even outside the range. With minimum 1, maximum 10 and
// def 0, "0" gives 0, "-5" gives 1 and "50" gives 10; an empty or malformed value gives def.
int32_t TIniFile::ReadInteger(std::string_view name, int32_t minimum, int32_t maximum, int32_t def) {
  const std::string v = ReadValue(name, std::string());
  int32_t value;
  if (v.empty() || !ParseSettingsInteger(v, value)) return def;
  if (value == def) return value;
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return value;
}

// Clamping to 0..1 makes "5" true and "-1" false; a word such as "true" is no integer and gives
// def.
bool TIniFile::ReadBool(std::string_view name, bool def) { return ReadInteger(name, 0, 1, def ? 1 : 0) != 0; }

void TIniFile::AppendLine(std::string_view text) {
  FLastLineStart = static_cast<size_t>(FBuffer->Length());
  FBuffer->AppendString(text);
  FBuffer->AppendString("\r\n");
  FLastLineIsHeader = false;
}

// Names must not contain "=" or start with "[", because Load would split the line there or take it
// for a header.
void TIniFile::WriteValue(std::string_view name, std::string_view value) {
  if (FMode != imWrite || FSaved) return;
  std::string line = WithoutLineBreaks(name);
  line += '=';
  line += WithoutLineBreaks(value);
  AppendLine(line);
}

void TIniFile::WriteInteger(std::string_view name, int32_t value) { WriteValue(name, std::to_string(value)); }

void TIniFile::WriteBool(std::string_view name, bool value) { WriteValue(name, value ? "1" : "0"); }

std::string TIniFile::PendingBytes() const {
  if (!FBuffer) return std::string();
  std::string_view data = FBuffer->AsStringView();
  while (!data.empty() && (data.back() == '\r' || data.back() == '\n')) data.remove_suffix(1);
  std::string out;
  // The mark is added only for non-ASCII text, and makes the next Load decode the file as a whole
  // instead of line by line.
  if (!IsAscii(data)) out = "\xEF\xBB\xBF";
  out += data;
  return out;
}

bool TIniFile::Save() {
  if (FMode != imWrite || FSaved) return FLastError.empty();
  // Set before the attempt, so a failed save is not repeated by the destructor, and a second call
  // returns the first result.
  FSaved = true;
  const std::string bytes = PendingBytes();
  try {
    SaveFileAtomically(FPath, bytes.data(), bytes.size());
  } catch (const Exception& e) {
    // An empty LastError means success to later calls, so a failure without a message needs a
    // substitute text.
    FLastError = e.Message.empty() ? "error" : e.Message;
    return false;
  }
  return true;
}

// The name is used as given, without the pushed prefix. An unknown section gives an empty list.
std::vector<std::string> TIniFile::SectionKeys(std::string_view section) const {
  const TGroup* g = FindGroup(section);
  return g ? g->Order : std::vector<std::string>();
}
