/*
 * Checks the address helpers: splitting an address into its parts, resolving a relative one
 * against a base, telling web addresses from file names, and handling schemes and shortcut files.
 * The table-driven tests put the input into the failure message, so a failing row names itself.
 * Parts flattens a split address into one string, which lets a single comparison cover all the
 * fields. One test changes the settings reached through FileHelperSettings and puts the defaults
 * back at its end.
 */
#include <gtest/gtest.h>

#include "foundation/files/FileHelperSettings.h"
#include "foundation/files/UrlUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// std::to_string turns the two flags into digits, so the text ends in two characters: "10" is an
// absolute path without the file scheme, "11" one with it, "00" neither.
std::string Parts(const TURLComponents& c) {
  return c.Scheme + "|" + c.Host + "|" + c.Path + "|" + c.Parameters + "|" + c.Query + "|" + c.Anchor + "|" +
         std::to_string(c.AbsolutePath) + std::to_string(c.FileScheme);
}

// The path loses its leading slash and AbsolutePath keeps that fact instead: "/abs/path" gives
// "abs/path" with the flags "10", while "a/b" keeps "00".
TEST(UrlUtilsTest, AddressesSplitIntoTheirParts) {
  struct Case {
    const char* text;
    const char* parts;  // scheme|host|path|parameters|query|anchor|absolute file
  } cases[] = {
      {"https://example.com/a/b.html?x=1#top", "https|example.com|a/b.html||x=1|top|10"},
      {"  HTTP://Example.com  ", "http|Example.com|||||00"},  // scheme as in the list, trimmed
      {"C:\\docs\\a.htm", "C||\\docs\\a.htm||||00"},             // a drive letter
      {"//host/p", "http|host|p||||10"},
      {"ftp://u@ftp.example.org/pub;type=i", "ftp|u@ftp.example.org|pub|type=i|||10"},
      {"file:///home/u/My%20Doc.rtf", "file|home|u/My%20Doc.rtf||||11"},  // "///" becomes "//"
      {"file:\\\\server\\share\\a.txt", "file|server|share/a.txt||||11"},
      {"mailto:someone@example.com?subject=Hi", "mailto||someone@example.com||subject=Hi||00"},
      {"a/b;p?q#f?g", "||a/b|p|q|f?g|00"},  // the anchor is cut first
      {"/abs/path", "||abs/path||||10"},
      {"httpx://nope", "|nope|httpx:||||00"},  // not a known scheme: "httpx:" stays as the path
      {"", "||||||00"},
  };
  for (const Case& c : cases) {
    // A fresh structure for each row, so no field of the row before can hide one that ParseUrl
    // left unset.
    TURLComponents u;
    ParseUrl(c.text, u);
    EXPECT_EQ(Parts(u), c.parts) << c.text;
  }
}

// RFC 3986, section 5.4, against the base it uses.  The parameter cases
// follow RFC 1808, which treats ";" as the start of the parameters.
TEST(UrlUtilsTest, RelativeAddressesResolveAgainstTheBase) {
  const char* base = "http://a/b/c/d;p?q";
  struct Case {
    const char* relative;
    const char* result;
  } cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
      {";x", "http://a/b/c/d;x"},               // RFC 1808
      {"/./g", "http://a/./g"},                 // RFC 1808: an absolute path is taken as it is
      {"g;x=1/./y", "http://a/b/c/g;x=1/./y"},  // RFC 1808
  };
  for (const Case& c : cases) {
    TURLComponents u;
    std::string text;
    CombineUrl(base, c.relative, u, text);
    EXPECT_EQ(text, c.result) << c.relative;
  }
}

// The same u and text serve all the calls, so a later call has to replace what an earlier one left
// in them.
TEST(UrlUtilsTest, CombiningKeepsHostsSchemesAndEmptyBases) {
  TURLComponents u;
  std::string text;
  CombineUrl("https://h.example/a/b/c.html", "../d.html", u, text);
  EXPECT_EQ(text, "https://h.example/a/d.html");
  // The parts handed back are those of the combined address, not of the relative text: "../d.html"
  // leaves a/b/ for a/ and gives a/d.html.
  EXPECT_EQ(Parts(u), "https|h.example|a/d.html||||10");
  CombineUrl("https://h.example/a/b/c.html", "#top", u, text);
  EXPECT_EQ(text, "https://h.example/a/b/c.html#top");
  CombineUrl("https://h.example/a/", "ftp://other/x", u, text);
  EXPECT_EQ(text, "ftp://other/x");
  CombineUrl("http://a/b", "//g/x", u, text);  // a relative text with "//" has a scheme
  EXPECT_EQ(text, "//g/x");
  EXPECT_EQ(u.Host, "g");
  CombineUrl("", " rel.png ", u, text);
  EXPECT_EQ(text, "rel.png");
  CombineUrl("/home/u/page.htm", "pics/a.png", u, text);  // a local page
  EXPECT_EQ(text, "/home/u/pics/a.png");
}

TEST(UrlUtilsTest, WebAndMailAddressesAreTold) {
  struct Case {
    const char* text;
    bool web;
  } cases[] = {
      {"www.example.com", true},  {"WWW.EXAMPLE.COM", true},   {"john@mail.de", true},
      {"http://localhost", false},  // no domain dot
      {"http://127.0.0.1/", true}, {"example.org", true},      {"Example.ORG", false},  // capitals: an extension
      {"report.docx", false},       {"3.14", false},            {"readme.txt", false},
      {"a.b", false},               {"", false},                {"ftp:files.example.net", true},
      {"mailto:x@y.co", true},      {"end.", false},            {"x.c0m", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.text), c.web) << c.text;
  // A single digit after the last dot passes, as the end of a numeric address would; a single
  // letter or nothing does not.
  EXPECT_TRUE(LooksLikeDomain("a.1"));
  EXPECT_FALSE(LooksLikeDomain("a1."));
  EXPECT_FALSE(LooksLikeDomain("a.b"));
}

TEST(UrlUtilsTest, KnownDomainsComeFromTheSettingsWhenGiven) {
  EXPECT_TRUE(HasKnownTopLevelDomain("shop.com"));
  // The list given here replaces the built-in one and does not add to it: shop.com, known a moment
  // ago, is unknown afterwards.
  FileHelperSettings().KnownTopLevelDomains = {"shop"};
  EXPECT_TRUE(HasKnownTopLevelDomain("my.shop"));
  EXPECT_FALSE(HasKnownTopLevelDomain("shop.com"));
  // The settings outlive this test, so the defaults must return, or later tests in the same
  // process would know no domain but "shop". The checks above are EXPECT and not ASSERT, so a
  // failing one still reaches this line.
  FileHelperSettings() = TFileHelperSettings();
}

TEST(UrlUtilsTest, SchemesAreAddedAndRemoved) {
  EXPECT_EQ(EnsureUrlScheme("www.example.com"), "www.example.com");  // "www" counts as a scheme
  EXPECT_EQ(EnsureUrlScheme("example.com"), "http://example.com");
  EXPECT_EQ(EnsureUrlScheme("HTTPS://x.org"), "HTTPS://x.org");
  EXPECT_EQ(StripFileScheme("file:///tmp/a.txt"), "/tmp/a.txt");
  EXPECT_EQ(StripFileScheme("FILE:///tmp/a.txt"), "/tmp/a.txt");
  EXPECT_EQ(StripFileScheme("/tmp/a.txt"), "/tmp/a.txt");
}

// The first line that starts exactly with "URL=" wins: " URL=no" has a space before it,
// "URL=later" comes too late, and a lowercase key does not count. The line end, "\r" included, is
// not part of the address.
TEST(UrlUtilsTest, InternetShortcutsGiveTheirAddress) {
  const std::string contents = "[InternetShortcut]\r\nIDList=\r\n URL=no\r\nURL=https://example.com/x\r\nURL=later\r\n";
  // With the contents handed over, the path may be empty.
  EXPECT_EQ(ReadUrlFile("", &contents), "https://example.com/x");
  const std::string none = "[InternetShortcut]\nurl=lowercase\n";
  EXPECT_EQ(ReadUrlFile("", &none), "");
  TTempFolders folders;
  // The three bytes in front are the UTF-8 byte order mark, which must not keep the file from
  // being read.
  WriteFileBytes(folders.Path("a.url"), "\xEF\xBB\xBF[InternetShortcut]\nURL=http://b.example/\n");
  EXPECT_EQ(ReadUrlFile(folders.Path("a.url")), "http://b.example/");
  // A file that does not exist gives an empty address, not an exception.
  EXPECT_EQ(ReadUrlFile(folders.Path("missing.url")), "");
}

}  // namespace
