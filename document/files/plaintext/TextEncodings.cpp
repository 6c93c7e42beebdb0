/*
 * Detects the encoding of a text sample and converts single characters between bytes and code
 * points. DetectTextEncoding relies on byte order marks and the UTF-8 byte pattern first and falls
 * back on GuessCodePage, which compares the average letter weight the sample gets in each code
 * page. DecodeTextChar and EncodeTextChar share the code-page tables with that scoring; TablesOf
 * builds them on first use and they are only read afterwards. Malformed input does not stop
 * decoding but yields a replacement character.
 */
#include "document/files/plaintext/TextEncodings.h"

#include <array>
#include <mutex>
#include <unordered_map>

#include "foundation/texts/TextLocalization.h"
#include "platform/base/CodePages.h"

namespace {

// Given for malformed input, and also stored in the code-page tables for a byte that has no single
// character.
constexpr char32_t Replacement = 0xFFFD;

// Indexed by the encoding's value, so the order here must follow TTextEncoding.
const uint16_t kEncodingNames[TextEncodingCount] = {
    txtEncodingUtf8, txtEncodingUtf8Bom, txtEncodingUtf16, txtEncodingUtf16BE, txtEncoding1250, txtEncoding1251,
    txtEncoding1252, txtEncoding1253,    txtEncoding1254,  txtEncoding1255,    txtEncoding1256, txtEncoding1257};

// The first byte value that each code page's letter table covers.
constexpr int kBases[8] = {65, 129, 65, 162, 65, 224, 193, 65};

bool IsIn(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

// How typical a character is as a letter of the languages written in a code
// page: the vowels of the main languages weigh most.  In the Latin pages the
// plain vowels lead and accented letters, which are rarer, weigh little.
uint8_t LetterWeight(int codePage, uint8_t byte, char16_t c) {
  static constexpr std::u16string_view kPlainVowels = u"aeiouyAEIOUY";
  static constexpr std::u16string_view kAccentedVowels =
      u"àáâãäåæèéêëìíîïòóôõöøùúûüýÿÀÁÂÃÄÅÆÈÉÊËÌÍÎÏÒÓÔÕÖØÙÚÛÜÝŸąęėįųūīēāőűěůĄĘĖĮŲŪĪĒĀŐŰĚŮıœŒ";
  static constexpr std::u16string_view kCyrillicVowels = u"ЕеИиУуЫыЭэЮюЯяЁёІіЇїЄєЎў";
  static constexpr std::u16string_view kGreekVowels = u"ΕεΗηΙιΟοΥυΩωΆάΈέΉήΊίΌόΎύΏώϊϋΐΰ";
  // The accented range contains two signs that are not letters, the multiplication sign (D7) and
  // the division sign (F7).
  const bool plainLetter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  const bool accentedLetter = c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
  switch (codePage) {
    case 1251:
      if (IsIn(c, u"АаОо")) return 12;
      if (IsIn(c, kCyrillicVowels)) return 9;
      return c >= 0x400 && c <= 0x4FF ? 4 : 0;
    case 1253:
      if (IsIn(c, u"ΑαΆά")) return 12;
      if (IsIn(c, kGreekVowels)) return 9;
      return c >= 0x370 && c <= 0x3FF ? 4 : 0;
    // This page and the next pick their heaviest letters by byte value instead of by character.
    case 1255:
      if (byte == 0xE9 || byte == 0xE4 || byte == 0xE5) return 12;
      return c >= 0x5D0 && c <= 0x5EA ? 5 : 0;
    case 1256:
      if (byte == 0xC7 || byte == 0xE1 || byte == 0xE4) return 12;
      return c >= 0x620 && c <= 0x6FF ? 5 : 0;
    default:  // the Latin pages 1250, 1252, 1254, 1257
      // The Latin pages agree on ASCII letters, so the higher weight for e and a lets 1252 lead on
      // mostly unaccented text. These two page-specific tests must precede the general ones, which
      // would return 10 for e and 1 for the dotted capital I.
      if (codePage == 1252 && IsIn(c, u"eEaA")) return 12;
      if (codePage == 1254 && c == 0x130) return 8;  // İ
      if (IsIn(c, kPlainVowels)) return 10;
      if (plainLetter) return 3;
      if (IsIn(c, kAccentedVowels)) return 2;
      return accentedLetter ? 1 : 0;
  }
}

// One page's letter weights for every byte value (0 below the base), and
// its table of characters.
struct TCodePageTables {
  std::array<uint8_t, 256> Weights{};
  std::array<char16_t, 256> Chars{};
  // The reverse of Chars, for encoding; characters the page lacks have no entry.
  std::unordered_map<char16_t, uint8_t> Bytes;
};

// Takes a code-page encoding only: the index is its distance from teCp1250, so the encodings must
// follow the page numbers 1250 to 1257 without gaps. The first call fills all eight tables, and
// call_once makes other threads wait until they are complete.
const TCodePageTables& TablesOf(TTextEncoding encoding) {
  static std::array<TCodePageTables, 8> tables;
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 8; ++i) {
      const int codePage = 1250 + i;
      TCodePageTables& t = tables[i];
      for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const std::u16string u = CodePageToUtf16(std::string_view(&byte, 1), codePage);
        const char16_t c = u.size() == 1 ? u[0] : char16_t(Replacement);
        t.Chars[b] = c;
        // When two bytes give the same character, the lower one is kept for encoding.
        if (c != Replacement && !t.Bytes.contains(c)) t.Bytes[c] = static_cast<uint8_t>(b);
        if (b >= kBases[i]) t.Weights[b] = LetterWeight(codePage, static_cast<uint8_t>(b), c);
      }
    }
  });
  return tables[encoding - teCp1250];
}

// The length told by the lead byte's high bits; 0 for a continuation byte (80 to BF) and for F8 to
// FF, which cannot start a sequence. The decoded value is not judged here.
int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// Needs pos inside the bytes. It moves on by at least one byte and returns true even for malformed
// input, so a decoding loop comes to its end.
bool DecodeUtf8(std::string_view bytes, size_t& pos, char32_t& ch) {
  const uint8_t lead = static_cast<uint8_t>(bytes[pos]);
  const int length = Utf8SequenceLength(lead);
  if (length == 0) {
    ++pos;
    ch = Replacement;
    return true;
  }
  if (length == 1) {
    ++pos;
    ch = lead;
    return true;
  }
  // The mask strips the length bits: for three bytes 0x7F >> 3 leaves 0x0F. E2 82 AC thus starts
  // with 2, grows to 0x82 and ends as 0x20AC.
  char32_t value = lead & (0x7F >> length);
  int taken = 1;
  for (; taken < length; ++taken) {
    if (pos + taken >= bytes.size()) break;
    const uint8_t next = static_cast<uint8_t>(bytes[pos + taken]);
    if ((next & 0xC0) != 0x80) break;
    value = (value << 6) | (next & 0x3F);
  }
  // Only bytes that fitted the sequence are consumed. In E2 82 41 the first two become one
  // replacement character and 41 is then read as the letter A.
  pos += taken;
  if (taken < length) {
    ch = Replacement;
    return true;
  }
  // The smallest value that needs each length. A longer form than necessary is refused: C0 80
  // would give 0, below 0x80, and becomes the replacement character instead of a null.
  static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = Replacement;
  ch = value;
  return true;
}

}  // namespace

std::string TextEncodingName(TTextEncoding e) {
  return e >= 0 && e < TextEncodingCount ? Txt(kEncodingNames[e]) : std::string();
}

// The names come in one localized text where each CR or LF ends a name, so a single character must
// separate them. An index outside the styles gives an empty string.
std::string LineBreakStyleName(int style) {
  const std::string names = Txt(txtLineBreakStyles);
  size_t start = 0;
  for (int index = 0; start <= names.size(); ++index) {
    size_t end = names.find_first_of("\r\n", start);
    if (end == std::string::npos) end = names.size();
    if (index == style)
      return style >= 0 && style < LineBreakStyleCount ? names.substr(start, end - start) : std::string();
    start = end + 1;
  }
  return {};
}

// teUtf8 has no mark although its characters are encoded like those of teUtf8Bom; the mark is all
// that separates the two.
std::string_view ByteOrderMark(TTextEncoding e) {
  switch (e) {
    case teUtf8Bom: return "\xEF\xBB\xBF";
    case teUtf16LE: return "\xFF\xFE";
    case teUtf16BE: return "\xFE\xFF";
    default: return {};
  }
}

// Checks the pattern of lead and continuation bytes, not the values they encode. Pure ASCII and an
// empty block pass.
bool IsValidUtf8Block(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const int length = Utf8SequenceLength(static_cast<uint8_t>(bytes[i]));
    if (length == 0) return false;
    for (int k = 1; k < length; ++k) {
      if (i + k >= bytes.size()) return true;  // cut off by the end of the block
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Averages the weights over the bytes from 65 (A) up, so spaces and digits do not dilute the
// score. In 1252 the letters e and t give (12 + 3) / 2 = 7, while in 1251 they count with weight
// 0. The division drops the fraction, which makes ties likely.
int32_t ScoreCodePage(TTextEncoding encoding, std::string_view bytes) {
  const TCodePageTables& tables = TablesOf(encoding);
  int64_t count = 0, sum = 0;
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 65) continue;
    ++count;
    sum += tables.Weights[b];
  }
  return count == 0 ? 0 : static_cast<int32_t>(sum / count);
}

TTextEncoding GuessCodePage(std::string_view bytes, TTextEncoding defaultEncoding) {
  int32_t scores[TextEncodingCount] = {};
  TTextEncoding best = teCp1257;
  // Going downwards with a strict comparison, a tie keeps the higher page. The tests after the
  // loop override that: the default encoding wins a tie for the best score, then 1252.
  for (TTextEncoding e = teCp1257; e >= teCp1250; --e) {
    scores[e] = ScoreCodePage(e, bytes);
    if (scores[e] > scores[best]) best = e;
  }
  if (IsCodePageEncoding(defaultEncoding) && scores[defaultEncoding] == scores[best]) return defaultEncoding;
  if (scores[teCp1252] == scores[best]) return teCp1252;
  return best;
}

TTextEncoding DetectTextEncoding(std::string_view bytes, TTextEncoding defaultEncoding, size_t& bomLength) {
  bomLength = 0;
  // Tested before the general UTF-8 check, which a marked text would also pass and then be
  // reported without its mark.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bomLength = 3;
    return teUtf8Bom;
  }
  if (IsValidUtf8Block(bytes)) return teUtf8;
  if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
    // Read low byte first, FF FE gives 0xFEFF and means little-endian; FE FF gives 0xFFFE and
    // means big-endian. Neither byte can start a UTF-8 sequence, so the check above has not
    // claimed such a text.
    const uint16_t first = static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
    if (first == 0xFEFF || first == 0xFFFE) {
      bomLength = 2;
      return first == 0xFEFF ? teUtf16LE : teUtf16BE;
    }
  }
  return GuessCodePage(bytes, defaultEncoding);
}

// False only at the end of the bytes; otherwise pos moves past what was read. As pos is the only
// state, a caller can look ahead with a copy of it, as ReadPlainText does after a line break.
bool DecodeTextChar(std::string_view bytes, size_t& pos, TTextEncoding encoding, char32_t& ch) {
  if (pos >= bytes.size()) return false;
  if (IsUtf16Encoding(encoding)) {
    auto unitAt = [&](size_t at) -> char32_t {
      const uint8_t a = static_cast<uint8_t>(bytes[at]), b = static_cast<uint8_t>(bytes[at + 1]);
      return encoding == teUtf16LE ? char32_t(a | b << 8) : char32_t(a << 8 | b);
    };
    // A single byte left at the end is consumed as one replacement character.
    if (pos + 2 > bytes.size()) {
      pos = bytes.size();
      ch = Replacement;
      return true;
    }
    const char32_t unit = unitAt(pos);
    pos += 2;
    ch = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      ch = Replacement;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      // With no unit left, 0 fails the range test below. When no low surrogate follows, pos stays
      // behind the high one, so the next unit is decoded on its own.
      const char32_t low = pos + 2 <= bytes.size() ? unitAt(pos) : 0;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        pos += 2;
        ch = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      } else {
        ch = Replacement;
      }
    }
    return true;
  }
  if (IsCodePageEncoding(encoding)) {
    ch = TablesOf(encoding).Chars[static_cast<uint8_t>(bytes[pos++])];
    return true;
  }
  return DecodeUtf8(bytes, pos, ch);
}

void EncodeTextChar(std::string& out, char32_t ch, TTextEncoding encoding) {
  if (IsCodePageEncoding(encoding)) {
    if (ch < 128) {
      out += static_cast<char>(ch);
      return;
    }
    const TCodePageTables& tables = TablesOf(encoding);
    // The range check must come before the cast, which would cut 0x10041 down to 0x41 and write
    // the letter A. A character the page lacks is written as a question mark.
    const auto it = ch <= 0xFFFF ? tables.Bytes.find(static_cast<char16_t>(ch)) : tables.Bytes.end();
    out += it != tables.Bytes.end() ? static_cast<char>(it->second) : '?';
    return;
  }
  if (IsUtf16Encoding(encoding)) {
    auto unit = [&](char32_t u) {
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      if (encoding == teUtf16LE) {
        out += lo;
        out += hi;
      } else {
        out += hi;
        out += lo;
      }
    };
    // Splits the 20 bits above 0x10000 into two halves: 0x1F600 leaves 0xF600, which gives D83D
    // and DE00.
    if (ch >= 0x10000) {
      unit(0xD800 + ((ch - 0x10000) >> 10));
      unit(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
      unit(ch);
    }
    return;
  }
  // UTF-8, with or without the mark. For 0xE9 the two-byte form takes 0xE9 >> 6 = 3 and the low
  // six bits 0x29, giving C3 A9.
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | ch >> 6);
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | ch >> 12);
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ch >> 18);
    out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}
