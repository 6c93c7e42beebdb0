/*
 * Converts menus between three forms: a tree of records, a compact byte string and the indented
 * text of translations. In the bytes an item is a caption length, the caption and a four-byte id;
 * marker bytes open and close the level of its children. The reader throws on malformed data,
 * while the text converter returns false with a line number. Text becomes bytes here, and a tree
 * only when those bytes are read.
 */
#include "ui/commands/menus/MenuRecords.h"

#include <charconv>

namespace {

// These share the byte position of a caption's length, so a caption can have at most 253 bytes
// (0xFD) before its length would be taken for a marker.
constexpr uint8_t kOpenLevel = 0xFE, kCloseLevel = 0xFF;

struct TReader {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;

  // Reads one level; returns when the level's 0xFF was read (true) or the
  // data ended (false).
  bool ReadLevel(TMenuRecords& items, int depth) {
    // Pos is shared by all levels, so after a nested call the outer level goes on right behind the
    // submenu's closing byte.
    while (Pos < Size) {
      const uint8_t b = Data[Pos++];
      if (b == kCloseLevel) {
        if (depth == 0) throw EMenuRecordError("a menu level closes that was never opened");
        return true;
      }
      if (b == kOpenLevel) {
        if (items.empty()) throw EMenuRecordError("a submenu opens before any item");
        if (depth + 1 > MaxMenuDepth) throw EMenuRecordError("menus nest too deeply");
        // The result is not looked at: when the data ends inside a submenu, the outer loops end
        // too and the items read so far are kept.
        ReadLevel(items.back().Children, depth + 1);
        continue;
      }
      const size_t length = b;
      // Comparing with what is left, in two steps, avoids unsigned wrap-around. With 10 bytes
      // left, a caption of 6 leaves exactly the 4 for the id, and one of 7 is refused.
      if (length > Size - Pos || Size - Pos - length < 4) throw EMenuRecordError("a menu item runs past the data");
      TMenuRecord item;
      item.Caption.assign(reinterpret_cast<const char*>(Data + Pos), length);
      Pos += length;
      // The id is stored lowest byte first: 2A 0D 00 00 is 0x0D2A, or 3370.
      item.Id = static_cast<uint32_t>(Data[Pos]) | static_cast<uint32_t>(Data[Pos + 1]) << 8 |
                static_cast<uint32_t>(Data[Pos + 2]) << 16 | static_cast<uint32_t>(Data[Pos + 3]) << 24;
      Pos += 4;
      items.push_back(std::move(item));
    }
    return false;
  }
};

void WriteLevel(const TMenuRecords& items, std::string& out, bool top) {
  for (const TMenuRecord& item : items) {
    const size_t length = std::min(item.Caption.size(), MaxMenuCaptionBytes);
    out.push_back(static_cast<char>(length));
    out.append(item.Caption, 0, length);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((item.Id >> shift) & 0xFF));
    if (!item.Children.empty()) {
      out.push_back(static_cast<char>(kOpenLevel));
      WriteLevel(item.Children, out, false);
    }
  }
  // The top level gets no closing byte, since the reader refuses one at depth 0.
  if (!top) out.push_back(static_cast<char>(kCloseLevel));
}

bool Fail(std::string* error, int line, const std::string& message) {
  if (error) *error = "line " + std::to_string(line) + ": " + message;
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

TMenuRecords ReadMenuRecords(const uint8_t* data, size_t size) {
  TMenuRecords items;
  // Null data counts as empty, whatever size says, and gives no items.
  if (!data) size = 0;
  TReader reader{data, size};
  reader.ReadLevel(items, 0);
  return items;
}

std::string WriteMenuRecords(const TMenuRecords& items) {
  std::string out;
  WriteLevel(items, out, true);
  return out;
}

// A line is "caption~id", its leading spaces give its level, and a ";" starts a remark. Without
// "~" the id is 0. On failure records holds whatever was written before the faulty line, so it is
// of use only when the result is true.
bool MenuTextToRecords(std::string_view text, std::string& records, std::string* error) {
  records.clear();
  // A byte order mark at the start is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The blanks of the lines whose levels are open, outermost first.
  std::vector<size_t> indents;
  int lineNo = 0;
  bool any = false;
  while (!text.empty()) {
    ++lineNo;
    const size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (const size_t c = line.find(';'); c != std::string_view::npos) line = line.substr(0, c);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    if (line.empty()) continue;
    // Only spaces count towards the level; a leading tab becomes part of the caption.
    size_t blanks = 0;
    while (blanks < line.size() && line[blanks] == ' ') ++blanks;
    line.remove_prefix(blanks);
    std::string_view caption = line;
    int64_t id = 0;
    if (const size_t t = line.find('~'); t != std::string_view::npos) {
      caption = line.substr(0, t);
      const std::string_view idText = Trim(line.substr(t + 1));
      const char* end = idText.data() + idText.size();
      const auto r = std::from_chars(idText.data(), end, id);
      // Signed and unsigned 32-bit values are both accepted, so -1 and 4294967295 give the same
      // four bytes. Trailing characters after the digits are refused.
      if (idText.empty() || r.ec != std::errc() || r.ptr != end || id < INT32_MIN || id > UINT32_MAX)
        return Fail(error, lineNo, "the command id is not an integer");
    }
    if (caption.empty()) return Fail(error, lineNo, "an item has no caption");
    if (caption.size() > MaxMenuCaptionBytes) return Fail(error, lineNo, "a caption is too long");
    if (!any) {
      indents.push_back(blanks);
    } else if (blanks > indents.back()) {
      // The number of open levels is the depth of the new one, so the limit is the same as the
      // reader's.
      if (indents.size() > static_cast<size_t>(MaxMenuDepth)) return Fail(error, lineNo, "menus nest too deeply");
      records.push_back(static_cast<char>(kOpenLevel));
      indents.push_back(blanks);
    } else {
      // Close every level whose opening line was at least as deep as this
      // one; the line then belongs to the innermost level still open.
      while (indents.size() > 1 && indents[indents.size() - 2] >= blanks) {
        records.push_back(static_cast<char>(kCloseLevel));
        indents.pop_back();
      }
      indents.back() = std::min(indents.back(), blanks);
    }
    any = true;
    records.push_back(static_cast<char>(caption.size()));
    records.append(caption);
    const uint32_t u = static_cast<uint32_t>(id);
    for (int shift = 0; shift < 32; shift += 8) records.push_back(static_cast<char>((u >> shift) & 0xFF));
  }
  if (!any) return Fail(error, lineNo, "the menu has no items");
  // Levels still open at the end get no closing bytes; ReadLevel accepts the end of the data in
  // their place.
  return true;
}
