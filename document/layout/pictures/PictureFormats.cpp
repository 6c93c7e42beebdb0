/*
 * Tells a picture's format from its leading bytes. DetectPictureFormat tries the binary signatures
 * first and the SVG text scan last, and the first match wins. A match says only that the start
 * looks right, not that the picture will decode. The helpers work on views of the caller's bytes
 * and keep nothing.
 */
#include "document/layout/pictures/PictureFormats.h"

#include <cstring>

namespace {

// Reads little-endian on every host. A read past the end gives 0, which equals none of the values
// compared below, so short input fails to match; U16 does the same.
uint32_t U32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

bool StartsWith(std::string_view b, std::string_view s) { return b.substr(0, s.size()) == s; }

bool LooksLikeSvg(std::string_view b) {
  // Only the start of the text is looked at.
  b = b.substr(0, 4096);
  if (StartsWith(b, "\xEF\xBB\xBF")) b.remove_prefix(3);
  size_t i = 0;
  while (i < b.size()) {
    while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) ++i;
    if (i >= b.size() || b[i] != '<') return false;
    const std::string_view rest = b.substr(i);
    // The character after the name must end it, so an element such as "<svgfoo" is not taken for
    // the root.
    if (StartsWith(rest, "<svg"))
      return rest.size() > 4 && (rest[4] == ' ' || rest[4] == '>' || rest[4] == '\t' || rest[4] == '\r' ||
                                 rest[4] == '\n' || rest[4] == '/');
    size_t end;
    if (StartsWith(rest, "<!--"))
      end = rest.find("-->"), end = end == std::string_view::npos ? end : end + 3;
    else if (StartsWith(rest, "<?") || StartsWith(rest, "<!"))
      end = rest.find('>'), end = end == std::string_view::npos ? end : end + 1;
    else
      return false;
    // A comment or declaration that does not close within the examined bytes ends the scan as not
    // SVG.
    if (end == std::string_view::npos) return false;
    i += end;
  }
  return false;
}

}  // namespace

TPictureFormat DetectPictureFormat(std::string_view b) {
  if (StartsWith(b, "\x89PNG\r\n\x1A\n")) return TPictureFormat::Png;
  if (StartsWith(b, "\xFF\xD8\xFF")) return TPictureFormat::Jpeg;
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return TPictureFormat::Gif;
  // The bytes 20 45 4D 46 (" EMF") read little-endian give 0x464D4520.
  if (U32(b, 0) == 1 && U32(b, 40) == 0x464D4520 && b.size() >= 88) return TPictureFormat::Emf;
  // The 22-byte placeable header stands before the 18-byte metafile header, and both must fit.
  if (U32(b, 0) == 0x9AC6CDD7 && b.size() >= 22 + 18) return TPictureFormat::Wmf;
  if ((U16(b, 0) == 1 || U16(b, 0) == 2) && U16(b, 2) == 9 && (U16(b, 4) == 0x100 || U16(b, 4) == 0x300) &&
      b.size() >= 18)
    return TPictureFormat::Wmf;
  if (StartsWith(b, "BM") && b.size() >= 26) return TPictureFormat::Bmp;
  if (LooksLikeSvg(b)) return TPictureFormat::Svg;
  return TPictureFormat::Unknown;
}
