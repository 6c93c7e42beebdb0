#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "filters/html/HtmlTree.h"
#include "filters/xml/XML.h"
#include "platform/base/SysUtils.h"

namespace {

class HtmlTree : public ::testing::Test {
 protected:
  void SetUp() override { CreateXmlAttributeStore(); }
  void TearDown() override {
    ReleaseXmlTree(FRoot);
    FreeXmlAttributeStore();
  }
  TXML* Build(std::string_view html) {
    ReleaseXmlTree(FRoot);
    FRoot = BuildHtmlTree(html, FTags);
    return FRoot;
  }
  // The tree in a compact form: elements as name(children), text in
  // quotes, attributes as [name=value].
  static std::string Describe(const TXML* node) {
    std::string out;
    if (node->Tag == HtmlTextTag) return "\"" + Utf16ToUtf8(node->Text) + "\"";
    out = node->Name;
    for (int32_t i = node->FirstAttr; i >= 0 && i <= node->LastAttr; ++i)
      out += std::string("[") + XmlAttrName(i) + "=" + Utf16ToUtf8(XmlAttrValueView(i)) + "]";
    if (node->Count() > 0) {
      out += "(";
      for (int i = 0; i < node->Count(); ++i) out += (i ? " " : "") + Describe(node->Child(i));
      out += ")";
    }
    return out;
  }
  std::string Tree(std::string_view html) { return Describe(Build(html)); }

  THtmlTagTable FTags;
  TXML* FRoot = nullptr;
};

TEST_F(HtmlTree, TagNumbersFollowTheSortedTableAndNewNamesKeepTheirs) {
  const std::pair<const char*, int32_t> known[] = {
      {"a", 0},       {"b", 9},     {"BODY", 16}, {"br", 17},   {"code", 23},   {"h1", 47},
      {"h9", 55},     {"head", 56}, {"hr", 58},   {"html", 59}, {"img", 62},    {"li", 68},
      {"ol", 79},     {"p", 83},    {"pre", 86},  {"q", 88},    {"script", 94}, {"style", 102},
      {"table", 107}, {"td", 109},  {"th", 113},  {"tr", 117},  {"ul", 121},    {"wbr", 124}};
  for (const auto& [name, number] : known) EXPECT_EQ(FTags.Lookup(name), number) << name;
  const int32_t first = FTags.Lookup("o:p");
  EXPECT_EQ(first, HtmlKnownTagCount);
  EXPECT_EQ(FTags.Lookup("blink"), HtmlKnownTagCount + 1);
  EXPECT_EQ(FTags.Lookup("O:P"), first);
}

TEST_F(HtmlTree, TreesOfMarkup) {
  const std::pair<const char*, const char*> cases[] = {
      // The second "p" is a child of the first, but closing it returns to
      // the first one's parent.
      {"<p>one<p>two</p>three", "(p(\"one\" p(\"two\")) \"three\")"},
      {"<li>a<li>b", "(li(\"a\" li(\"b\")))"},
      // Three spellings of an empty "br".
      {"x<br>y<br/>z<br />w", "(\"x\" br \"y\" br \"z\" br \"w\")"},
      // Unquoted values end at a space or ">"; quoted ones keep everything.
      {"<td width=100 title=\"a <b> = / c\">", "(td[width=100][title=a <b> = / c])"},
      // White space does not end an attribute name.
      {"<td nowrap class=x>", "(td[nowrapclass=x])"},
      // Single quotes are no quotes.
      {"<p title='a b'>", "(p[title='a][b=])"},
      // An unquoted address keeps its slashes; "/>" still ends the element.
      {"<img src=images/a.png/>t", "(img[src=images/a.png] \"t\")"},
      // Tag names keep letters and digits only; "<" before a space or digit
      // is text.
      {"<o:p>x</o:p> a < b <3", "(op(\"x\") \" a < b <3\")"},
      // End tags that match nothing are ignored; comments and declarations
      // go.
      {"<!DOCTYPE html><b>x</i><!-- <p>no</p> -->y</b>", "(b(\"xy\"))"},
      // Attribute names in lower case; references decoded in values.
      {"<A HREF=\"?a=1&amp;b=2\">", "(A[href=?a=1&b=2])"},
  };
  for (const auto& [html, tree] : cases) EXPECT_EQ(Tree(html), tree) << html;
}

TEST_F(HtmlTree, CharacterReferencesAreDecodedOnce) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"&amp;lt;", u"&lt;"},
      {u"&#65;&#x41;&#X41;", u"AAA"},
      {u"&AMP; &amp &unknown; &#9; &#0; &#x110000;", u"&AMP; &amp &unknown; &#9; &#0; &#x110000;"},
      {u"&quot;&apos;&lt;&gt;&nbsp;", u"\"'<>\u00A0"},
      {u"&#xD800; &#; &#x;", u"&#xD800; &#; &#x;"},
      {u"a&b&&c;", u"a&b&&c;"},
      // The names of HTML 4, with their case; numbers of C1 codes as the
      // Windows Western code page has them, as browsers read them.
      {u"&bull;&middot;&copy;&mdash;&eacute;&Eacute;&euro;&AElig;&zwnj;",
       u"\u2022\u00B7\u00A9\u2014\u00E9\u00C9\u20AC\u00C6\u200C"},
      {u"&Bull; &middot &nosuch;", u"&Bull; &middot &nosuch;"},
      {u"&#150;&#x93;&#147;&#129;", u"\u2013\u201C\u201C\u0081"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(DecodeHtmlReferences(text), decoded) << Utf16ToUtf8(text);
}

TEST_F(HtmlTree, WhiteSpaceIsNormalisedOutsidePre) {
  const std::pair<const char*, const char*> cases[] = {
      {"<p>a  \r\n  b</p>", "(p(\"a b\"))"},
      {"<p>a\tb</p><pre>x\ty\r\n  z</pre>", "(p(\"a b\") pre(\"x y\r  z\"))"},
      {"<p>  lead <b> mid </b> trail  </p>", "(p(\"lead\" b(\" mid\") \" trail\"))"},
      {"<p>a <br> b</p>", "(p(\"a\" br \"b\"))"},
      {"<div> <p> x </p> </div>", "(div(\"\" p(\"x\") \"\"))"},
  };
  for (const auto& [html, tree] : cases) EXPECT_EQ(Tree(html), tree) << html;
}

TEST_F(HtmlTree, Utf8IsCheckedAndNeverReadPastTheData) {
  // A four-byte character becomes a surrogate pair.
  Build("<p>\xF0\x9F\x98\x80</p>");
  EXPECT_EQ(FRoot->Child(0)->Child(0)->Text, u"\U0001F600");
  const std::pair<std::string, std::u16string> cases[] = {
      {"a\xC3(b", u"a\uFFFD(b"},                    // a lead byte without its continuation
      {"a\xE2\x82", u"a\uFFFD\uFFFD"},              // cut off at the end of the data
      {"a\x80z", u"a\uFFFDz"},                      // a stray continuation byte
      {"a\xC0\xAFz", u"a\uFFFD\uFFFDz"},            // an overlong form
      {"a\xED\xA0\x80z", u"a\uFFFD\uFFFD\uFFFDz"},  // an encoded surrogate
      {std::string("a\0b", 3), u"a"},               // a zero byte ends the input
  };
  for (const auto& [bytes, text] : cases) {
    // The bytes at the very end of a buffer of their own, so that reading
    // past them is caught by the sanitizers.
    const std::string heap = "<p>" + bytes;
    const std::unique_ptr<char[]> exact(new char[heap.size()]);
    std::memcpy(exact.get(), heap.data(), heap.size());
    Build(std::string_view(exact.get(), heap.size()));
    ASSERT_EQ(FRoot->Count(), 1);
    EXPECT_EQ(FRoot->Child(0)->Child(0)->Text, text);
  }
}

TEST_F(HtmlTree, HostileMarkupStaysBounded) {
  // Deep nesting: elements below the limit are dropped, their text kept.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  deep += "bottom";
  TXML* root = Build(deep);
  int depth = 0;
  TXML* n = root;
  while (n->Count() > 0 && n->Child(0)->Tag != HtmlTextTag) {
    n = n->Child(0);
    ++depth;
  }
  EXPECT_EQ(depth, HtmlMaxDepth);
  ASSERT_EQ(n->Count(), 1);
  EXPECT_EQ(n->Child(0)->Text, u"bottom");

  // A huge attribute value is kept up to the limit.
  const std::string big(3 << 20, 'x');
  root = Build("<img alt=\"" + big + "\">after");
  std::u16string alt;
  ASSERT_TRUE(root->Child(0)->GetAttrW("alt", alt));
  EXPECT_EQ(alt.size(), big.size());

  // An unterminated comment swallows the rest; an unterminated tag too.
  EXPECT_EQ(Tree("<p>kept<!-- never closed <p>lost"), "(p(\"kept\"))");
  EXPECT_EQ(Tree("<p>kept<b class=\"open"), "(p(\"kept\" b))");
}

TEST_F(HtmlTree, ClipboardFraming) {
  size_t at = 0;
  EXPECT_FALSE(FindHtmlStart("Version:0.9\r\n<html>", at));
  EXPECT_FALSE(FindHtmlStart("StartHTML:0000000099\r\n<p>", at));  // past the data
  EXPECT_FALSE(FindHtmlStart("StartHTML:\r\n<p>", at));            // no number
  EXPECT_FALSE(FindHtmlStart(std::string("\0StartHTML:1", 12), at));
  ASSERT_TRUE(FindHtmlStart("Version:0.9\r\nStartHTML:0000000024\r\n<p>x", at));
  EXPECT_EQ(at, 24u);
  EXPECT_FALSE(FindHtmlStart("StartHTML:99999999999999999999999 ", at));
}

}  // namespace
