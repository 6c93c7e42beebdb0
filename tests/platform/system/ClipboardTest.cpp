/*
 * Exercises the clipboard from both sides: as this program, with numbered formats and data
 * objects, and as another program, with MIME types and raw bytes. On the way between them, format
 * numbers are translated to MIME types and back, text changes its encoding, file lists become URI
 * lists and HTML gains or loses its offset header. Tests that read the clipboard first put content
 * of their own on it. Change notices come as messages, so the loop has to run before they are
 * counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/App.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/ForeignData.h"

namespace {

// The type must match in full, parameters included, among those another program is offered.
bool Offers(const std::string& mime) {
  const auto t = ForeignClipboardTypes();
  return std::find(t.begin(), t.end(), mime) != t.end();
}

TEST(ClipboardFormats, NamedFormatsMapToMimeTypes) {
  const uint32_t rtf = RegisterClipboardFormat("Rich Text Format");
  // Names are compared without regard to case, and the spelling registered first is the one given
  // back below.
  EXPECT_EQ(RegisterClipboardFormat("rich text format"), rtf);
  // Registered formats start at 0xC000, clear of the predefined CF_ numbers.
  EXPECT_GE(rtf, 0xC000u);
  EXPECT_EQ(GetClipboardFormatName(rtf), "Rich Text Format");
  // A name without a standard type gets a private one made from it: lower case, with hyphens for
  // spaces, so that "Fragment 2" becomes "fragment-2".
  const uint32_t own = RegisterClipboardFormat("Kestrane Fragment 2");
  struct TCase {
    uint32_t Format;
    std::string Mime;
  } cases[] = {{CF_UNICODETEXT, "text/plain"},
               {CF_TEXT, "text/plain"},
               {CF_HDROP, "text/uri-list"},
               {rtf, "text/rtf"},
               {RegisterClipboardFormat("HTML Format"), "text/html"},
               {CF_BITMAP, "image/png"},
               {CF_LOCALE, "application/x-kestrane-locale"},
               {own, "application/x-kestrane-kestrane-fragment-2"}};
  for (const TCase& c : cases) EXPECT_EQ(ClipboardFormatMimeType(c.Format), c.Mime) << c.Format;
  EXPECT_EQ(ClipboardFormatOfMimeType("application/x-kestrane-kestrane-fragment-2"), own);
  // RTF has two MIME names: both are read as the same format, but text/rtf is the one written.
  EXPECT_EQ(ClipboardFormatOfMimeType("application/rtf"), rtf);
  // The charset parameter does not hinder the match. CF_TEXT and CF_UNICODETEXT share text/plain,
  // and the way back picks the Unicode one.
  EXPECT_EQ(ClipboardFormatOfMimeType("text/plain;charset=utf-8"), CF_UNICODETEXT);
  // Pictures travel as PNG only.
  EXPECT_EQ(ClipboardFormatOfMimeType("image/png"), CF_BITMAP);
  // Zero means that no format belongs to the type.
  EXPECT_EQ(ClipboardFormatOfMimeType("image/bmp"), 0u);
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
}

TEST(ClipboardFormats, HtmlFormatHeaderIsMadeAndTakenOff) {
  const std::string html = "<html><body><b>bold</b></body></html>";
  const std::string withHeader = HtmlFormatFromHtml(html);
  ASSERT_EQ(withHeader.compare(0, 12, "Version:0.9\r"), 0);
  const std::string back = HtmlFromHtmlFormat(withHeader);
  // The markers are set just inside the body and remain after the header is taken off.
  EXPECT_NE(back.find("<!--StartFragment--><b>bold</b><!--EndFragment-->"), std::string::npos);
  // The fragment offsets point at the fragment.
  const size_t s = static_cast<size_t>(std::stoul(withHeader.substr(withHeader.find("StartFragment:") + 14, 10)));
  // The label is 12 characters long, and the ten characters after it hold the offset in decimal.
  const size_t e = static_cast<size_t>(std::stoul(withHeader.substr(withHeader.find("EndFragment:") + 12, 10)));
  // The offsets count from the start of the whole data, header included, so they index withHeader
  // directly.
  EXPECT_EQ(withHeader.substr(s, e - s), "<b>bold</b>");
  // Offsets past the end, or none at all, never read outside the data.
  EXPECT_EQ(HtmlFromHtmlFormat("Version:0.9\r\nStartHTML:999999\r\nEndHTML:5\r\n<p>x</p>"), "<p>x</p>");
  // The start offset must equal the length of this header: 13 bytes for the version line, 22 for
  // StartHTML and 16 for EndHTML make 51.
  const std::string head = "Version:0.9\r\nStartHTML:0000000051\r\nEndHTML:999999\r\n";
  ASSERT_EQ(head.size(), 51u);
  EXPECT_EQ(HtmlFromHtmlFormat(head + "<p>y</p>"), "<p>y</p>");  // the end past the data: up to its end
  // Data without a header gives an empty string, not the text itself.
  EXPECT_EQ(HtmlFromHtmlFormat("<p>no header</p>"), "");
  EXPECT_EQ(HtmlFromHtmlFormat(""), "");
}

// Several formats at once, read back by this program and by others.
TEST(Clipboard, SeveralFormatsRoundTripAtOnce) {
  const uint32_t rtf = RegisterClipboardFormat("Rich Text Format");
  const uint32_t html = RegisterClipboardFormat("HTML Format");
  const uint32_t own = RegisterClipboardFormat("Kestrane Internal");
  int rendered = 0;
  TDataObject d;
  d.SetText(u"Gr\u00FC\u00DFe \U0001F600");
  d.SetData(rtf, "{\\rtf1 Gr\\'fc\\'dfe}");
  d.SetData(html, HtmlFormatFromHtml("<p>Gr\xC3\xBC\xC3\x9F"
                                     "e</p>"));
  // The callback supplies the data when it is asked for and counts its runs. The length 4 is
  // passed because the data holds a zero byte, where a plain C string would end.
  d.SetDelayed(own, [&] {
    ++rendered;
    return std::string("\x01\x02\x00\x03", 4);
  });
  d.SetFiles({"/tmp/a b.rtf", "/tmp/c.txt"});
  Clipboard().SetDataObject(d);
  EXPECT_EQ(rendered, 0);  // nobody asked yet

  EXPECT_EQ(Clipboard().AsText(), u"Gr\u00FC\u00DFe \U0001F600");
  EXPECT_EQ(Clipboard().GetData(rtf), "{\\rtf1 Gr\\'fc\\'dfe}");
  EXPECT_EQ(Clipboard().GetData(own), std::string("\x01\x02\x00\x03", 4));
  // Only the read of this format ran the callback; reading the text and the RTF before it did not.
  EXPECT_EQ(rendered, 1);
  EXPECT_EQ(Clipboard().GetDataObject().Files(), (std::vector<std::string>{"/tmp/a b.rtf", "/tmp/c.txt"}));

  // Another program sees the standard types, HTML without its header.
  for (const char* m :
       {"text/plain", "text/rtf", "text/html", "text/uri-list", "application/x-kestrane-kestrane-internal"})
    EXPECT_TRUE(Offers(m)) << m;
  // The text was set as UTF-16 and leaves as UTF-8: the emoji, a surrogate pair inside, becomes
  // four bytes.
  EXPECT_EQ(ReadForeignClipboard("text/plain"),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xF0\x9F\x98\x80");
  EXPECT_EQ(ReadForeignClipboard("text/rtf"), "{\\rtf1 Gr\\'fc\\'dfe}");
  EXPECT_EQ(ReadForeignClipboard("text/html").find("Version:"), std::string::npos);
  EXPECT_NE(ReadForeignClipboard("text/html").find("<p>Gr"), std::string::npos);
  // Paths become file URIs with the space written as %20, and each line ends in CR LF, the last
  // one too.
  EXPECT_EQ(ReadForeignClipboard("text/uri-list"), "file:///tmp/a%20b.rtf\r\nfile:///tmp/c.txt\r\n");
}

TEST(Clipboard, DataOfOtherProgramsIsReadInOurFormats) {
  PutForeignClipboard({{"text/plain;charset=utf-8", "plain \xE2\x82\xAC"},
                       {"text/html", "<b>x</b>"},
                       {"application/rtf", "{\\rtf1 x}"},
                       {"text/uri-list", "file:///home/u/a%20b.rtf\r\nhttps://example.org/x\r\n"},
                       {"image/png", "\x89PNG"}});
  const TDataObject d = Clipboard().GetDataObject();
  EXPECT_EQ(d.Text(), u"plain \u20AC");
  EXPECT_TRUE(Clipboard().HasFormat(RegisterClipboardFormat("Rich Text Format")));
  EXPECT_EQ(d.GetData(RegisterClipboardFormat("Rich Text Format")), "{\\rtf1 x}");
  const std::string html = d.GetData(RegisterClipboardFormat("HTML Format"));
  EXPECT_EQ(html.compare(0, 8, "Version:"), 0);
  // The foreign HTML has no body element, so the markers enclose all of it.
  EXPECT_EQ(HtmlFromHtmlFormat(html), "<!--StartFragment--><b>x</b><!--EndFragment-->");
  // The %20 is turned back into a space, and the https entry is left out because it names no local
  // file.
  EXPECT_EQ(d.Files(), std::vector<std::string>{"/home/u/a b.rtf"});  // only local files
}

TEST(Clipboard, ListenersLearnOfEveryChange) {
  struct TListener : TMessageTarget {
    int Updates = 0;
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_CLIPBOARDUPDATE) ++Updates;
    }
  } listener;
  ASSERT_TRUE(AddClipboardFormatListener(listener.Handle()));
  Clipboard().SetAsText(u"one");
  Application->ProcessMessages();
  EXPECT_EQ(listener.Updates, 1);
  PutForeignClipboard({{"text/plain", "two"}});
  Application->ProcessMessages();
  EXPECT_EQ(listener.Updates, 2);
  EXPECT_EQ(Clipboard().AsText(), u"two");
  // Once removed, the listener hears nothing of the Clear below, and its count stays at 2.
  EXPECT_TRUE(RemoveClipboardFormatListener(listener.Handle()));
  Clipboard().Clear();
  Application->ProcessMessages();
  EXPECT_EQ(listener.Updates, 2);
  EXPECT_FALSE(Clipboard().HasFormat(CF_UNICODETEXT));
}

// Password managers mark a copied secret; the mark is read from any
// program's data and travels under its own MIME type.
TEST(Clipboard, ThePasswordManagersSecretMarkIsTold) {
  const uint32_t hint = PasswordHintClipFormat();
  EXPECT_EQ(ClipboardFormatMimeType(hint), "x-kde-passwordManagerHint");
  EXPECT_EQ(ClipboardFormatOfMimeType("x-kde-passwordManagerHint"), hint);
  struct TCase {
    std::string Value;
    bool Secret;
  };
  // A line break after the word is tolerated, but the word must otherwise stand alone: "secretive"
  // only begins with it and does not count.
  for (const TCase& c : {TCase{"secret", true}, TCase{"secret\n", true}, TCase{"public", false}, TCase{"", false},
                         TCase{"secretive", false}}) {
    PutForeignClipboard({{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", c.Value}});
    EXPECT_EQ(IsSecretClipData(Clipboard().GetDataObject()), c.Secret) << c.Value;
  }
  // Without any mark the same text is ordinary data.
  PutForeignClipboard({{"text/plain", "hunter2"}});
  EXPECT_FALSE(IsSecretClipData(Clipboard().GetDataObject()));
  TDataObject own;
  own.SetText(u"pin");
  own.SetData(hint, "secret");
  Clipboard().SetDataObject(own);
  EXPECT_EQ(ReadForeignClipboard("x-kde-passwordManagerHint"), "secret");
  // Takes the marked text off again, so that it does not stay on the clipboard after the test.
  Clipboard().Clear();
}

}  // namespace
