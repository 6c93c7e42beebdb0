/*
 * Turns a line-based text description of a dialog into the binary template that Windows reads,
 * then puts the system's message font into it. LoadDialogTemplate ties the steps together: it
 * tries the translation, falls back on the resource, and hands the converted bytes to
 * ReplaceDialogFont. The conversion builds in a local buffer and swaps it into the result at the
 * end, so a bad line leaves no half-built template. Items must start on 4-byte boundaries, both
 * when first written and after the font name has changed length.
 */
#include "foundation/texts/DialogTemplates.h"

#include <cstring>

#include "foundation/texts/LanguagePack.h"
#include "platform/base/Resources.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/SystemFonts.h"

namespace {

constexpr uint32_t kDialogStyle = 0x90C820C4;  // pop-up, visible, caption, system menu, context help,
                                                // set font, modal frame, 3-D look
constexpr uint16_t kPointSize = 8;
// The template stores its item count in 16 bits.
constexpr size_t kMaxItems = 0xFFFF;

// A 32-bit integer: optional blanks and sign, then decimal digits or "$"
// and hexadecimal digits.
bool ParseNumber(std::string_view s, int64_t& v) {
  s = TrimControlChars(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  // Ten characters hold any 32-bit decimal number and keep x far from overflow, as ten hexadecimal
  // digits are 40 bits at most.
  if (s.empty() || s.size() > 10) return false;
  int64_t x = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    x = x * base + d;
  }
  if (negative) x = -x;
  // Hexadecimal gives the 32-bit pattern ($FFFFFFFF is -1); decimal must fit.
  if (base == 16) {
    // The sign is applied before the cut to 32 bits: $90C820C4 becomes a negative number with the
    // same bits, and -$FFFFFFFF becomes 1.
    if (x > 0xFFFFFFFFLL || x < -0xFFFFFFFFLL) return false;
    x = static_cast<int32_t>(static_cast<uint32_t>(x));
  } else if (x < INT32_MIN || x > INT32_MAX) {
    return false;
  }
  v = x;
  return true;
}

// A 16-bit field: -1 (65535) and values that do not fit are invalid.
bool Word(std::string_view s, uint16_t& w) {
  int64_t v;
  // Other negative values are stored as their 16-bit pattern, so -2 gives 0xFFFE. $FFFFFFFF parses
  // as -1 and is refused as well.
  if (!ParseNumber(s, v) || v < -32768 || v > 0xFFFF || v == -1 || v == 0xFFFF) return false;
  w = static_cast<uint16_t>(v);
  return true;
}

// Decimal input ends at 2147483647, so a style with the top bit set is written in hexadecimal:
// $80000000 parses as a negative number and the cast restores its bits.
bool DWord(std::string_view s, uint32_t& d) {
  int64_t v;
  if (!ParseNumber(s, v) || v == -1) return false;
  d = static_cast<uint32_t>(v);
  return true;
}

void Put16(std::vector<uint8_t>& t, uint16_t v) {
  t.push_back(static_cast<uint8_t>(v));
  t.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& t, uint32_t v) {
  Put16(t, static_cast<uint16_t>(v));
  Put16(t, static_cast<uint16_t>(v >> 16));
}
void PutText(std::vector<uint8_t>& t, std::string_view utf8) {
  for (char16_t c : Utf8ToUtf16(utf8)) Put16(t, c);
  Put16(t, 0);
}

}  // namespace

std::vector<std::string> ParseDialogTemplateLine(std::string_view line) {
  std::vector<std::string> fields;
  bool quoted = false;
  size_t start = 0;
  // Runs one step past the end so that the last field is closed like the others. Even an empty
  // line yields one field, which keeps front() below valid.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] == '"') quoted = !quoted;
    if (i == line.size() || (line[i] == ',' && !quoted)) {
      fields.emplace_back(TrimControlChars(line.substr(start, i - start)));
      start = i + 1;
    }
  }
  std::string& first = fields.front();
  if (first.size() < 2 || first.front() != '"' || first.back() != '"') return {};
  std::string text;
  // Inner quotes go too, so a caption cannot contain one. The line "Print, all", 200, 100 gives
  // the fields Print, all and 200 and 100.
  for (char c : first)
    if (c != '"') text += c;
  first = text;
  return fields;
}

bool DialogTemplateFromText(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  TStringList list;
  list.SetText(TStringList::DecodeText(text));
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string_view l = TrimControlChars(list[i]);
    if (!l.empty() && l[0] != ';') lines.emplace_back(l);
  }
  // A template needs its header line and at least two items.
  if (lines.size() < 3 || lines.size() - 1 > kMaxItems) return false;

  std::vector<uint8_t> t;
  Put32(t, kDialogStyle);
  Put32(t, 0);
  // This matches the items appended below because a bad item line ends the conversion instead of
  // being skipped.
  Put16(t, static_cast<uint16_t>(lines.size() - 1));
  Put16(t, 0);
  Put16(t, 0);
  const std::vector<std::string> header = ParseDialogTemplateLine(lines[0]);
  uint16_t width, height;
  if (header.size() != 3 || !Word(header[1], width) || !Word(header[2], height) || width == 0 || height == 0)
    return false;
  Put16(t, width);
  Put16(t, height);
  Put16(t, 0);  // no menu
  Put16(t, 0);  // the standard dialog class
  PutText(t, header[0]);
  // The point size must stand directly before the face name: the layout wants it there, and
  // ReplaceDialogFont overwrites the two bytes before the placeholder.
  Put16(t, kPointSize);
  PutText(t, "%F");

  for (size_t i = 1; i < lines.size(); ++i) {
    // Everything is written in 16-bit units, so the size is at most 2 bytes off and one zero word
    // aligns the item.
    if (t.size() % 4) Put16(t, 0);
    const std::vector<std::string> f = ParseDialogTemplateLine(lines[i]);
    uint16_t x, y, w, h, id, cls;
    uint32_t style, exStyle;
    if (f.size() != 9 || !Word(f[1], x) || !Word(f[2], y) || !Word(f[3], w) || !Word(f[4], h) ||
        !DWord(f[5], style) || !DWord(f[6], exStyle) || !Word(f[7], id) || !Word(f[8], cls))
      return false;
    Put32(t, style);
    Put32(t, exStyle);
    Put16(t, x);
    Put16(t, y);
    Put16(t, w);
    Put16(t, h);
    Put16(t, id);
    // 0xFFFF announces that the next word is the number of a predefined window class, not the
    // start of a class name.
    Put16(t, 0xFFFF);
    Put16(t, cls);
    PutText(t, f[0]);
    Put16(t, 0);  // no creation data
  }
  out.swap(t);
  return true;
}

bool LoadTranslatedDialogTemplate(const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  std::string bytes;
  return ReadPackFileBytes(path, bytes) && DialogTemplateFromText(bytes, out);
}

void ReplaceDialogFont(std::vector<uint8_t>& t, const std::string& faceName, int32_t pointSize) {
  static const uint8_t kPlaceholder[4] = {0x25, 0x00, 0x46, 0x00};  // "%F" in UTF-16
  // Starts at 2 so that the point size before the placeholder exists; the 6 bytes are the two
  // characters and their closing zero.
  for (size_t at = 2; at + 6 <= t.size(); at += 2) {
    if (std::memcmp(t.data() + at, kPlaceholder, 4) != 0) continue;
    const uint16_t size = static_cast<uint16_t>(pointSize);
    t[at - 2] = static_cast<uint8_t>(size);
    t[at - 1] = static_cast<uint8_t>(size >> 8);
    // The placeholder, its zero and the padding up to the first item go;
    // the face name, its zero and the padding the name needs come instead,
    // so the items begin on the 4-byte boundary after the name.
    size_t end = at + 6;
    while (end % 4 && end + 2 <= t.size() && t[end] == 0 && t[end + 1] == 0) end += 2;
    std::vector<uint8_t> face;
    for (char16_t c : Utf8ToUtf16(faceName)) Put16(face, c);
    Put16(face, 0);
    // One zero word is always enough, as both lengths are even. With at 32, "Tahoma" takes 14
    // bytes and ends at 46, so the word brings the items to 48.
    if ((at + face.size()) % 4) Put16(face, 0);
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(at), t.begin() + static_cast<std::ptrdiff_t>(end));
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), face.begin(), face.end());
    return;
  }
}

std::vector<uint8_t> LoadDialogTemplate(const std::string& name) {
  std::vector<uint8_t> t;
  std::string path;
  // The first call supplies the path the second one reads. A translation that does not convert
  // leads to the built-in template just as a missing one does.
  if (!ExtractPackFile("Dialogs/_" + name + ".txt", path) || !LoadTranslatedDialogTemplate(path, t)) {
    const TResourceData res = FindResource("DIALOG", name);
    if (res && !DialogTemplateFromText(res.AsText(), t)) t.clear();
  }
  if (!t.empty()) {
    const TSystemFontInfo font = SystemMessageFont();
    ReplaceDialogFont(t, font.FaceName, font.PointSize);
  }
  return t;
}
