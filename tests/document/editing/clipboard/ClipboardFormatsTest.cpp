// The clipboard formats as bytes and the paste questions over a format
// list: the "HTML Format" header, "SourceURL:", the locale, the native word,
// the written-formats setting and the paste kind and preferred format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "platform/system/Clipboard.h"
#include "foundation/files/UrlUtils.h"

namespace {

int64_t HeaderNumber(const std::string& block, const std::string& key) {
  const size_t at = block.find(key + ":");
  if (at == std::string::npos) return -1;
  return std::stoll(block.substr(at + key.size() + 1, 10));
}

TEST(ClipboardHtml, HeaderOffsetsPointAtPageAndFragment) {
  const std::string page = "<html><body>\r\n<!--StartFragment-->\r\n<p>x</p>\r\n<!--EndFragment-->\r\n</body></html>";
  const std::string block = MakeClipboardHtml(page);
  ASSERT_EQ(block.size(), HtmlClipHeaderLength + page.size());
  EXPECT_EQ(block.substr(0, 35), "Version:0.9\r\nStartHTML:0000000105\r\n");
  EXPECT_EQ(block.substr(HtmlClipHeaderLength), page);
  EXPECT_EQ(HeaderNumber(block, "StartHTML"), 105);
  EXPECT_EQ(HeaderNumber(block, "EndHTML"), static_cast<int64_t>(block.size()));
  const int64_t start = HeaderNumber(block, "StartFragment");
  const int64_t end = HeaderNumber(block, "EndFragment");
  EXPECT_EQ(block.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)), "<p>x</p>");
  // The platform's reading of the header agrees.
  EXPECT_EQ(HtmlFromHtmlFormat(block), page);
}

TEST(ClipboardHtml, NoBlockWithoutPageOrMarkers) {
  EXPECT_EQ(MakeClipboardHtml(""), "");
  EXPECT_EQ(MakeClipboardHtml("<p>no markers</p>"), "");
  EXPECT_EQ(MakeClipboardHtml("<!--StartFragment-->\r\nonly the start"), "");
}

TEST(ClipboardHtml, SourceUrl) {
  struct TCase {
    const char* Block;
    const char* Url;
  };
  const TCase cases[] = {
      {"Version:0.9\r\nSourceURL:https://example.org/a?b=1#c\r\n<html>", "https://example.org/a?b=1#c"},
      {"Version:0.9\r\nSourceURL:  http://x.test/  \r\n<html>", "http://x.test/"},
      {"Version:0.9\r\nStartHTML:10\r\n<html>", ""},
      // A key inside the page is not the header's.
      {"Version:0.9\r\n<html>SourceURL:http://evil.test/", ""},
      // The value stops at the first byte that cannot be in an address.
      {"SourceURL:http://a.test/x\x01y\r\n", "http://a.test/x"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ReadHtmlSourceUrl(c.Block), c.Url) << c.Block;
}

TEST(ClipboardValues, LocaleNativeWordAndSetting) {
  EXPECT_EQ(ReadClipLocale(LocaleBytes(9)), 0x0409);
  EXPECT_EQ(ReadClipLocale(LocaleBytes(0x0809)), 0x0809);
  EXPECT_EQ(ReadClipLocale(std::string("\x09\x04", 2)), 0) << "too short";
  EXPECT_EQ(ReadNativeWord(std::string("\x06\x02", 2)), 0x0206);
  EXPECT_EQ(ReadNativeWord("x"), 0);
  EXPECT_EQ(EffectiveClipFormatsSetting(15), 0);
  EXPECT_EQ(EffectiveClipFormatsSetting(5), 5);
}

TEST(ClipboardValues, NativeWord) {
  struct TCase {
    const char* Title;
    TNativeWordInput In;
    uint16_t Word;
  };
  TNativeWordInput whole;
  TNativeWordInput twoRanges = whole;
  twoRanges.RangeCount = 2;
  TNativeWordInput cut = whole;
  cut.RangeOnWordBoundaries = false;
  TNativeWordInput block = whole;
  block.BlockSelection = true;
  TNativeWordInput cells = whole;
  cells.RtfWritten = true;
  cells.CellSelection = true;
  cells.TableSelectionType = 2;
  TNativeWordInput cellsNoRtf = cells;
  cellsNoRtf.RtfWritten = false;
  const TCase cases[] = {
      {"one range of whole words", whole, 0},
      {"two ranges", twoRanges, nfNotWholeWords},
      {"cut into a word", cut, nfNotWholeWords},
      {"block", block, nfBlock | nfNotWholeWords},
      {"cells with RTF carry the selection type", cells, 0x0200 | nfTableCells},
      {"cells without RTF", cellsNoRtf, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(MakeNativeWord(c.In), c.Word) << c.Title;
}

TEST(PasteQuestions, KindAndPreferredFormat) {
  const uint32_t rtf = RtfClipFormat(), html = HtmlClipFormat();
  struct TCase {
    const char* Title;
    std::vector<uint32_t> Formats;
    bool Drop;
    uint8_t Kind;
    uint32_t Preferred;
  };
  const TCase cases[] = {
      {"nothing", {}, false, pkNothing, CF_ENHMETAFILE},
      {"text alone", {CF_UNICODETEXT}, false, pkText, CF_UNICODETEXT},
      {"text before a bitmap", {CF_UNICODETEXT, CF_BITMAP}, false, pkPicture, CF_BITMAP},
      {"RTF wins whatever the order", {CF_BITMAP, CF_UNICODETEXT, rtf}, false, pkRtf, rtf},
      {"HTML without RTF", {CF_UNICODETEXT, html}, false, pkHtml, html},
      {"files", {CF_HDROP, CF_UNICODETEXT}, false, pkFiles, CF_HDROP},
      {"a dropped DIB", {CF_DIB}, true, pkPicture, CF_DIB},
      {"a dropped link file", {FileGroupClipFormat()}, true, pkText, FileGroupClipFormat()},
      {"a link file on the clipboard is not text", {FileGroupClipFormat()}, false, pkNothing, CF_ENHMETAFILE},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    const uint8_t kind = PasteKindOf(c.Formats, c.Drop);
    EXPECT_EQ(kind, c.Kind);
    EXPECT_EQ(PreferredFormatOf(c.Formats, kind, c.Drop), c.Preferred);
  }
}

TEST(PasteQuestions, LinkFilesAndAddresses) {
  EXPECT_EQ(LinkFileText("[InternetShortcut]\r\nURL=https://example.org/\r\n"), "https://example.org/");
  EXPECT_EQ(LinkFileText(std::string("plain text\0tail", 15)), "plain text");
  EXPECT_EQ(LinkFileText("URL=\r\nno address"), "URL=\r\nno address");
  for (const char* ok : {"http://a", "HTTPS://a", "mailto:x@y", "ftp://f"}) EXPECT_TRUE(IsAllowedLinkAddress(ok)) << ok;
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "no scheme", ""})
    EXPECT_FALSE(IsAllowedLinkAddress(bad)) << bad;
}

}  // namespace
