#include "platform/base/CodePages.h"

#include <iconv.h>

#include <cerrno>

#include "platform/base/SysUtils.h"

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  if (bytes.empty()) return std::string();
  std::string name;
  switch (codePage) {
    case 874: name = "CP874"; break;
    case 932: name = "CP932"; break;
    case 936: name = "CP936"; break;
    case 949: name = "CP949"; break;
    case 950: name = "CP950"; break;
    default:
      name = codePage >= 1250 && codePage <= 1258 ? "CP" + std::to_string(codePage) : std::string("CP1252");
      break;
  }
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return Cp1252ToUtf8(bytes);
  std::string out;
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
      // An unmappable or incomplete byte sequence: one replacement
      // character, then go on after the byte.
      out += "\xEF\xBF\xBD";
      ++src;
      --srcLeft;
    }
  }
  iconv_close(cd);
  return out;
}
