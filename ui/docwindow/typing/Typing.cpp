// Typed characters and characters entered by their code.
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/base/CodePages.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/plaintext/TextEncodings.h"
#include "document/model/doc/Document.h"
#include "foundation/texts/LangManager.h"
#include "platform/base/SysUtils.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/typing/CharCodes.h"

namespace {

// The glyphs of code page 437 for the codes 1 to 31.
const char16_t kOemLow[31] = {0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
                              0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
                              0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The optional hyphen a soft hyphen becomes.
constexpr char16_t OptionalHyphen = 31;

// A byte of the keyboard layout's ANSI code page.
char16_t AnsiChar(uint32_t byte) {
  const uint32_t page = KeyboardLayoutCodePage();
  if (byte >= 0x80 && page >= 1250 && page <= 1257) {
    const std::string bytes(1, static_cast<char>(byte));
    size_t pos = 0;
    char32_t ch = 0;
    if (DecodeTextChar(bytes, pos, static_cast<TTextEncoding>(page - 1246), ch) && ch <= 0xFFFF)
      return static_cast<char16_t>(ch);
  }
  if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
  return static_cast<char16_t>(byte);
}

bool IsHexDigit(char16_t c) { return c < 128 && std::isxdigit(static_cast<unsigned char>(c)); }

}  // namespace

char16_t CharForCode(std::string code) {
  if (code.empty()) return 0;
  bool hex = false;
  int prefix = 0;  // 0 none, 1 "0" (ANSI), 2 "00" (Unicode)
  if (code[0] == 'X' || code[0] == 'x') {
    hex = true;
    code.erase(0, 1);
  }
  if (!code.empty() && code[0] == '0') {
    prefix = 1;
    code.erase(0, 1);
    if (!code.empty() && code[0] == '0') {
      prefix = 2;
      code.erase(0, 1);
    }
  }
  if (code.empty() || code.size() > (hex ? 8u : 10u)) return 0;
  for (char c : code)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)))) return 0;
  const unsigned long long value = std::strtoull(code.c_str(), nullptr, hex ? 16 : 10);
  if (value >= 256 && value <= 65533) prefix = 2;
  if (value == 0 || (prefix != 0 && value < 32)) return 0;
  if (prefix == 2) return value <= 65533 ? static_cast<char16_t>(value) : 0;
  if (value >= 256) return 0;
  if (prefix == 1) return AnsiChar(static_cast<uint32_t>(value));
  if (value < 32) return kOemLow[value - 1];
  if (value < 128) return static_cast<char16_t>(value);
  const char16_t c = Oem437Char(static_cast<unsigned char>(value));
  return c == 0x00AD ? OptionalHyphen : c;
}

void TDocForm::TypeChar(uint32_t ch) {
  if (!CanEdit() || ch < 32) return;
  TDoc& doc = *FDoc;
  if (doc.CheckReadOnly()) return;
  Flags &= ~(dfCapsLockPressed | dfNumLockPressed);
  std::u16string text;
  if (ch > 0xFFFF) {
    ch -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (ch >> 10));
    text += static_cast<char16_t>(0xDC00 + (ch & 0x3FF));
  } else {
    text += static_cast<char16_t>(ch);
  }
  doc.DoDataOperation(ocTypeText, &text);
  // Undo takes typed words back whole.
  MarkLastOperation(doc, TypedCharOperationFlags(ch));
  RecreateCaret();
}

bool TDocForm::TypeUnit(char16_t unit) {
  const char16_t high = PendingHighSurrogate;
  PendingHighSurrogate = 0;
  if (unit >= 0xD800 && unit < 0xDC00) {
    // The second half follows in the next unit (a lone first half before
    // it is dropped).
    PendingHighSurrogate = unit;
    return true;
  }
  if (unit >= 0xDC00 && unit < 0xE000) {
    // A second half without its first is no character.
    if (high) TypeChar(0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
    return true;
  }
  if (unit < 32) return false;
  TypeChar(unit);
  return true;
}

void TDocForm::KeyPress(char16_t& ch) {
  DeadChar = 0;
  TCommandForm::KeyPress(ch);
  if (!ch || !CanEdit()) return;
  // Control characters (Enter, Tab, Backspace) are the key handling's.
  if (TypeUnit(ch)) ch = 0;
}

void TDocForm::TextInput(std::u16string_view text) {
  DeadChar = 0;
  if (!CanEdit()) {
    TCommandForm::TextInput(text);
    return;
  }
  for (char16_t unit : text) TypeUnit(unit);
}

void TDocForm::InsertCharByCode(const std::string& code) {
  if (!CanEdit() || code.empty()) return;
  TDoc& doc = *FDoc;
  if (doc.CheckReadOnly()) return;
  if (code != "X" && code != "x") {
    if (const char16_t c = CharForCode(code)) TypeChar(c);
    return;
  }
  // Alt+X: the hexadecimal digits before the caret become their character;
  // a character that is not one becomes its code.
  if (doc.HasSelection()) return;
  const TCaretPos caret = doc.Caret;
  if (caret.Pos.Offset <= 0) return;
  int32_t start = caret.Pos.Offset;
  while (start > 0 && caret.Pos.Offset - start < 4 && IsHexDigit(doc.GetParChar(caret.Pos.Par, start - 1))) --start;
  const int32_t length = caret.Pos.Offset - start;
  std::u16string replacement;
  int32_t replaced = 1;
  if (length >= 2) {
    std::string digits;
    for (int32_t i = start; i < caret.Pos.Offset; ++i) digits += static_cast<char>(doc.GetParChar(caret.Pos.Par, i));
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
    if (value < 32 || value > 0xFFFF) return;
    replacement = std::u16string(1, static_cast<char16_t>(value));
    replaced = length;
  } else {
    const char16_t c = doc.GetParChar(caret.Pos.Par, caret.Pos.Offset - 1);
    if (c < 32) return;
    static const char digits[] = "0123456789abcdef";
    for (int shift = 12; shift >= 0; shift -= 4) replacement += static_cast<char16_t>(digits[(c >> shift) & 0xF]);
  }
  doc.SetSelection(caret.Pos.Par, caret.Pos.Offset - replaced, caret.Pos.Par, caret.Pos.Offset, 1);
  doc.DoDataOperation(ocTypeText, &replacement);
  RecreateCaret();
}
