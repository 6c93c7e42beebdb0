/*
 * Translates between clipboard formats and the values that copy and paste work with. For a paste,
 * PasteKindOf reduces the offered formats to one kind, and PreferredFormatOf then names the format
 * to fetch for that kind. The other functions build or read small blocks of data: the native flag
 * word, the HTML block with its offsets, the locale and the text of a link file. Apart from
 * registering formats, nothing here keeps state, and unusable input mostly gives zero or an empty
 * string.
 */
#include "document/editing/clipboard/ClipboardFormats.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/system/Clipboard.h"

// Formats are compared by the results of separate calls, so one name has to give the same number
// each time.
uint32_t RtfClipFormat() { return RegisterClipboardFormat("Rich Text Format"); }
uint32_t HtmlClipFormat() { return RegisterClipboardFormat("HTML Format"); }
uint32_t NativeClipFormat() { return RegisterClipboardFormat("KDR Data"); }
uint32_t FileGroupClipFormat() { return RegisterClipboardFormat("FileGroupDescriptor"); }
uint32_t FileContentsClipFormat() { return RegisterClipboardFormat("FileContents"); }

uint32_t ClipLibraryDragFormat() {
  // The process id keeps the format private to this running copy.
  static const uint32_t format = RegisterClipboardFormat("KSTCLIPLIB" + std::to_string(::getpid()));
  return format;
}

std::vector<uint32_t> PasteFallbackFormats() {
  // Plain text comes first here while PasteKindOf puts RTF first; the two orders are separate, and
  // changing one does not change the other.
  return {CF_UNICODETEXT, RtfClipFormat(), HtmlClipFormat(), CF_ENHMETAFILE, CF_DIB, CF_HDROP};
}

uint16_t MakeNativeWord(const TNativeWordInput& in) {
  uint16_t word = 0;
  if (in.BlockSelection) word |= nfBlock;
  // Whole words are possible only for a single plain range with word boundaries at its ends; two
  // ranges set the flag even if each covers whole words.
  if (in.BlockSelection || in.Picture || in.RangeCount != 1 || !in.RangeOnWordBoundaries) word |= nfNotWholeWords;
  // The table selection type goes into the high byte, so type 2 adds 0x0200. Without RTF written,
  // neither the cell flag nor the type is set.
  if (in.RtfWritten && in.CellSelection)
    word = static_cast<uint16_t>(word | nfTableCells | (static_cast<uint16_t>(in.TableSelectionType) << 8));
  return word;
}

uint16_t ReadNativeWord(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  // Low byte first: 04 02 reads as 0x0204. The unsigned casts keep a byte above 0x7F from
  // spreading its sign into the high byte.
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8));
}

uint8_t EffectiveClipFormatsSetting(uint8_t stored) {
  const uint8_t bits = stored & 0x0F;
  // Only the low four bits count, and all four set means the same as none: 0x0F and 0x1F give 0,
  // 0x05 stays 5.
  return bits == 0x0F ? 0 : bits;
}

std::string MakeClipboardHtml(std::string_view page) {
  static constexpr std::string_view kStart = "<!--StartFragment-->\r\n";
  static constexpr std::string_view kEnd = "<!--EndFragment-->\r\n";
  if (page.empty()) return std::string();
  const size_t start = page.find(kStart);
  const size_t end = page.find(kEnd);
  if (start == std::string_view::npos || end == std::string_view::npos || end < 2) return std::string();
  const size_t h = HtmlClipHeaderLength;
  char header[HtmlClipHeaderLength + 1];
  // Offsets count bytes from the start of the block, header included. Ten padded digits fix the
  // header at 105 bytes, so its length is known before the numbers are. A start marker at 20 in
  // the page, 22 bytes long, gives StartFragment 147; an end marker at 100 gives EndFragment 203,
  // leaving out the two bytes of the line break before it.
  const int n = std::snprintf(header, sizeof header,
                              "Version:0.9\r\nStartHTML:%.10zu\r\nEndHTML:%.10zu\r\nStartFragment:%.10zu\r\n"
                              "EndFragment:%.10zu\r\n",
                              h, h + page.size(), h + start + kStart.size(), h + end - 2);
  // A header of another length would make every offset wrong, so nothing is returned. Whoever
  // edits the header text must adjust HtmlClipHeaderLength with it.
  if (n != static_cast<int>(h)) return std::string();
  std::string block(header, h);
  block.append(page);
  return block;
}

namespace {
bool IsUrlChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The search also matches the string's own terminator, so a zero byte has to be ruled out
  // separately.
  return std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]_~", c) != nullptr && c != 0;
}
}  // namespace

std::string ReadHtmlSourceUrl(std::string_view block) {
  static constexpr std::string_view kKey = "SourceURL:";
  // Only the part before the first tag is searched, so the same words in the page itself are not
  // taken for the header field.
  const size_t headerEnd = std::min(block.find('<'), block.size());
  const size_t at = block.substr(0, headerEnd).find(kKey);
  if (at == std::string_view::npos) return std::string();
  size_t i = at + kKey.size();
  std::string url;
  while (i < headerEnd && (block[i] == ' ' || IsUrlChar(static_cast<unsigned char>(block[i])))) url += block[i++];
  // Spaces inside the address stay and those around it go: "SourceURL: a b " gives "a b".
  const size_t first = url.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = url.find_last_not_of(' ');
  return url.substr(first, last - first + 1);
}

int32_t ReadClipLocale(std::string_view bytes) {
  if (bytes.size() < 4) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
  // A number up to 1023 holds a primary language only, so the default sublanguage is added: 9
  // becomes 0x409, which is 1033.
  if (v <= 1023) v |= 0x400;
  return static_cast<int32_t>(v & 0x7FFFFFFF);
}

// The reverse of ReadClipLocale for numbers from 1024 up: 1033 becomes 09 04 00 00.
std::string LocaleBytes(int32_t language) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(language) >> (8 * i)) & 0xFF);
  return b;
}

namespace {
bool Listed(const std::vector<uint32_t>& formats, uint32_t f) {
  return std::find(formats.begin(), formats.end(), f) != formats.end();
}
}  // namespace

uint8_t PasteKindOf(const std::vector<uint32_t>& formats, bool fromDrop) {
  if (Listed(formats, RtfClipFormat())) return pkRtf;
  if (Listed(formats, HtmlClipFormat())) return pkHtml;
  uint8_t kind = pkNothing;
  for (uint32_t f : formats) {
    if (f == CF_BITMAP || f == CF_METAFILEPICT || f == CF_DIB || f == CF_ENHMETAFILE) return pkPicture;
    if (f == CF_HDROP) return pkFiles;
    if (fromDrop && f == FileGroupClipFormat()) return pkText;
    // Text is only remembered and the loop goes on, so a picture or files later in the list still
    // win: CF_UNICODETEXT followed by CF_DIB gives pkPicture.
    if (f == CF_UNICODETEXT) kind = pkText;
  }
  return kind;
}

int64_t TextFormatOf(const std::vector<uint32_t>& formats, bool fromDrop) {
  for (uint32_t f : formats)
    if (f == CF_UNICODETEXT || (fromDrop && f == FileGroupClipFormat())) return f;
  // Outside the range of uint32_t, so it cannot be mistaken for a format.
  return -1;
}

uint32_t PreferredFormatOf(const std::vector<uint32_t>& formats, uint8_t kind, bool fromDrop) {
  switch (kind) {
    case pkText: {
      const int64_t f = TextFormatOf(formats, fromDrop);
      return f < 0 ? 0 : static_cast<uint32_t>(f);
    }
    case pkRtf: return RtfClipFormat();
    case pkHtml: return HtmlClipFormat();
    case pkFiles: return CF_HDROP;
    default: break;
  }
  if (Listed(formats, CF_BITMAP)) return CF_BITMAP;
  // Reached by any kind without a case above. For the clipboard the list is not asked again, so
  // one with just CF_DIB also gets CF_ENHMETAFILE; a drop goes through the listed formats.
  if (!fromDrop) return CF_ENHMETAFILE;
  if (Listed(formats, CF_ENHMETAFILE)) return CF_ENHMETAFILE;
  if (Listed(formats, CF_DIB)) return CF_DIB;
  return CF_METAFILEPICT;
}

std::string LinkFileText(std::string_view contents) {
  const std::string text(contents.substr(0, std::min(contents.find('\0'), contents.size())));
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + from, end - from);
    // The key must start the line and have something after it. The empty line between a carriage
    // return and its line feed is passed over by the same length test.
    if (line.size() > 4 && line.substr(0, 4) == "URL=") return std::string(line.substr(4));
    from = end + 1;
  }
  // With no such line, the contents up to the first zero byte are the result.
  return text;
}
