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
    default: return codePage >= 1250 && codePage <= 1258 ? "CP" + std::to_string(codePage) : std::string("CP1252");
  }
}

// Converts with iconv into raw output bytes; an unmappable or incomplete
// sequence gives one replacement character (in the target encoding) and the
// conversion goes on after its first byte.
bool Convert(std::string_view bytes, const char* to, int codePage, std::string_view replacement, std::string& out) {
  iconv_t cd = iconv_open(to, IconvName(codePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(bytes);
  char* src = in.data();
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, sizeof buf - dstLeft);
    if (rc == static_cast<size_t>(-1)) {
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
  if (!Convert(bytes, "UTF-16LE", codePage, std::string_view("\xFD\xFF", 2), raw)) return false;
  out.resize(raw.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(uint8_t(raw[2 * i]) | uint8_t(raw[2 * i + 1]) << 8);
  return true;
}

// Single-byte pages decode through a table made once per page.
using TByteTable = std::array<char16_t, 256>;

const TByteTable& ByteTable(int codePage) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<TByteTable>> tables;
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<TByteTable>& t = tables[codePage];
  if (!t) {
    t = std::make_unique<TByteTable>();
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      std::u16string one;
      (*t)[b] = ConvertToUtf16(std::string_view(&c, 1), codePage, one) && one.size() == 1 ? one[0] : char16_t(0xFFFD);
    }
  }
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
  if (!IsDoubleByteCodePage(codePage)) {
    const TByteTable& table = ByteTable(IsKnownCodePage(codePage) ? codePage : 1252);
    out.reserve(bytes.size());
    for (const char c : bytes) out += table[static_cast<uint8_t>(c)];
    return out;
  }
  if (!ConvertToUtf16(bytes, codePage, out)) return CodePageToUtf16(bytes, 1252);
  return out;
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
