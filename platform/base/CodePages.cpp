/*
 * Decodes 8-bit text with iconv, directly or through tables built from it. UTF-8 output and the
 * double-byte pages convert the whole run in one call of Convert. UTF-16 output of the other pages
 * looks up each byte in a table that is filled once per page and shared by all threads. The two
 * CodePageToUtf16 overloads hand work to each other: one does the double-byte pages, the other the
 * single-byte ones. The remaining functions map charsets and OEM bytes without iconv.
 */
#include "platform/base/CodePages.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/SysUtils.h"

namespace {

std::string IconvName(int codePage) {
  switch (codePage) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case MacRomanCodePage: return "MACINTOSH";
    // Every number without a name of its own ends up as Windows-1252, so an unknown page still
    // converts.
    default: return codePage >= 1250 && codePage <= 1258 ? "CP" + std::to_string(codePage) : std::string("CP1252");
  }
}

// Converts with iconv into raw output bytes; an unmappable or incomplete
// sequence gives one replacement character (in the target encoding) and the
// conversion goes on after its first byte.
bool Convert(std::string_view bytes, const char* to, int codePage, std::string_view replacement, std::string& out) {
  iconv_t cd = iconv_open(to, IconvName(codePage).c_str());
  // The only failure reported is that iconv does not offer this pair of encodings; bad input never
  // makes the result false.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(bytes);
  char* src = in.data();
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // What was converted before an error is kept first, so the replacement lands at the right
    // place in the text.
    out.append(buf, sizeof buf - dstLeft);
    if (rc == static_cast<size_t>(-1)) {
      // The buffer was full, not the input wrong: iconv has already moved src on, and the next
      // round continues there with an empty buffer.
      if (errno == E2BIG) continue;
      out.append(replacement);
      ++src;
      --srcLeft;
    }
  }
  iconv_close(cd);
  return true;
}

bool ConvertToUtf16(std::string_view bytes, int codePage, std::u16string& out) {
  std::string raw;
  // The byte order is named in the encoding so that iconv writes no byte order mark. The
  // replacement is U+FFFD in that same order, low byte first.
  if (!Convert(bytes, "UTF-16LE", codePage, std::string_view("\xFD\xFF", 2), raw)) return false;
  out.resize(raw.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8);
  return true;
}

// Single-byte pages decode through a table made once per page.
using TByteTable = std::array<char16_t, 256>;

const TByteTable& ByteTable(int codePage) {
  // Text comes in many short runs of one page: the table of the last page
  // asked for on this thread is kept at hand (tables live until the end).
  thread_local int lastPage = 0;
  thread_local const TByteTable* last = nullptr;
  // This path takes no lock. It may do so because a finished table is neither changed nor removed,
  // so the kept pointer stays valid.
  if (last && lastPage == codePage) return *last;
  static std::mutex lock;
  static std::map<int, std::unique_ptr<TByteTable>> tables;
  // The lock covers the filling as well, so a second thread asking for the same page waits for a
  // complete table.
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<TByteTable>& t = tables[codePage];
  if (!t) {
    t = std::make_unique<TByteTable>();
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      // An entry becomes U+FFFD unless its byte gives exactly one UTF-16 unit, which lets the
      // reader write one unit per byte.
      std::u16string one;
      (*t)[b] = ConvertToUtf16(std::string_view(&c, 1), codePage, one) && one.size() == 1 ? one[0] : char16_t(0xFFFD);
    }
  }
  lastPage = codePage;
  last = t.get();
  return *t;
}

}  // namespace

bool IsKnownCodePage(int codePage) {
  return (codePage >= 1250 && codePage <= 1258) || codePage == 874 || IsDoubleByteCodePage(codePage) ||
         codePage == MacRomanCodePage;
}

bool IsDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  if (bytes.empty()) return std::string();
  std::string out;
  if (!Convert(bytes, "UTF-8", codePage, "\xEF\xBF\xBD", out)) return Cp1252ToUtf8(bytes);
  return out;
}

std::u16string CodePageToUtf16(std::string_view bytes, int codePage) {
  std::u16string out;
  if (bytes.empty()) return out;
  // Only double-byte pages go on from here. The other overload sends just those and empty input
  // back, so the two calls cannot go round in a circle.
  if (!IsDoubleByteCodePage(codePage)) {
    CodePageToUtf16(bytes, codePage, out);
    return out;
  }
  // If iconv lacks the double-byte page, the bytes are read one by one as Windows-1252.
  if (!ConvertToUtf16(bytes, codePage, out)) return CodePageToUtf16(bytes, 1252);
  return out;
}

void CodePageToUtf16(std::string_view bytes, int codePage, std::u16string& out) {
  if (bytes.empty() || IsDoubleByteCodePage(codePage)) {
    out = CodePageToUtf16(bytes, codePage);
    return;
  }
  // Unknown numbers are replaced before the lookup, so they share the table of 1252 and do not
  // each add one.
  const TByteTable& table = ByteTable(IsKnownCodePage(codePage) ? codePage : 1252);
  out.resize(bytes.size());
  char16_t* dest = out.data();
  // The cast matters where char is signed: byte 0xE9 would otherwise be a negative index.
  for (const char c : bytes) *dest++ = table[static_cast<uint8_t>(c)];
}

int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 77: return MacRomanCodePage;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
  }
}

char16_t Oem437Char(unsigned char byte) {
  static const char16_t upperHalf[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
      0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
      0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  // The table begins at byte 0x80, so byte 0x82 reads entry 2.
  return byte < 0x80 ? static_cast<char16_t>(byte) : upperHalf[byte - 0x80];
}
