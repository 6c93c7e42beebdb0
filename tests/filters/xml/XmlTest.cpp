/*
 * Exercises the XML layer end to end: text is parsed into a tree of nodes, searched by name or
 * attribute, and written back, with results compared to exact strings. The fixture creates the
 * shared attribute store before a test and frees it afterwards, so no node may be used beyond the
 * test that made it. Roots made through Parse and New are collected and released together. Global
 * switches change how parser and writer behave; tests set them directly and the fixture clears
 * them. Later tests cover malformed input, escaping, saving, and reuse of nodes from the pool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filters/xml/XML.h"
#include "filters/zip/ZipWriter.h"
#include "foundation/core/BoundedReader.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// One parse or build job: the attribute store and the trees it made.
class XmlTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateXmlAttributeStore(); }
  // The trees are released before the store is freed, because their nodes refer to attributes by
  // index into that store.
  void TearDown() override {
    ReleaseXmlTrees(FTrees);
    FreeXmlAttributeStore();
    // The switches are globals and would leak into the next test. Tests leave them set, and a
    // failing ASSERT leaves a test body early, so the reset has to be here.
    XmlTrimText = XmlOdfSpaces = XmlMixedContent = XmlIndent = 0;
  }
  // Returns null when the text holds no element, and then registers nothing. Trees from earlier
  // calls stay valid until TearDown, so a test may parse again and still hold the first root.
  TXML* Parse(const std::string& text) {
    TXML* root = ParseXml(text);
    if (root) FTrees.push_back(root);
    return root;
  }
  // Registers a root for release. Children must come from AddChild or AddWChild instead: they are
  // released with their root, and a node registered here as well would be released twice.
  TXML* New(const std::string& name) {
    TXML* n = AcquireXmlNode();
    n->Name = name;
    FTrees.push_back(n);
    return n;
  }
  static std::string Write(const TXML* root) {
    std::string out;
    WriteXmlTree(root, out);
    return out;
  }
  // A missing attribute gives a marker text instead of an empty string, so a failure tells absent
  // from empty.
  static std::string Attr(const TXML* n, const std::string& name) {
    std::u16string v;
    return n->GetAttrW(name, v) ? Utf16ToUtf8(v) : "<none>";
  }
  static std::string Text(const TXML* n) { return Utf16ToUtf8(n->Text); }

  std::vector<TXML*> FTrees;
};

// References are resolved on reading and only the necessary ones are written again:
// &#65;&#x42;&#x20AC; becomes A, B and the euro sign, which goes out as the bytes E2 82 AC.
// Apostrophes and double quotes are escaped in attribute values but stay plain in text. In the
// CDATA case the section ends at the first "]]" directly followed by the closing bracket, so the
// two brackets before it belong to the text.
TEST_F(XmlTest, SmallDocumentsSurviveAParseAndWriteRoundTrip) {
  struct TCase {
    const char* Source;
    const char* Written;
  } cases[] = {
      // Namespaces are plain prefixed names and attributes.
      {"<?xml version=\"1.0\"?>\r\n<w:document "
       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<w:body><w:p><w:r><w:t>Hi</w:t></w:r></w:p></w:body></w:document>",
       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<w:body><w:p><w:r><w:t>Hi</w:t></w:r></w:p></w:body></w:document>"},
      // Entities in text and attribute values.
      {"<a t=\"&lt;&amp;&quot;&apos;&gt;\">x &lt; y &amp; &#65;&#x42;&#x20AC; &quot;q&quot;</a>",
       "<a t=\"&lt;&amp;&quot;&apos;&gt;\">x &lt; y &amp; AB\xE2\x82\xAC \"q\"</a>"},
      // CDATA content is text of its element, taken as it is.
      {"<a>one<![CDATA[<b>&amp; ]]]]>two</a>", "<a>one&lt;b&gt;&amp;amp; ]]two</a>"},
      // A value in single quotes stores nothing; quotes in values are escaped.
      {"<a x='single' y=\"it's &quot;so&quot;\"/>", "<a y=\"it&apos;s &quot;so&quot;\"/>"},
      // Non-ASCII text and a character outside the basic plane.
      {"<p>\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80</p>", "<p>\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80</p>"},
      // Comments and processing instructions are dropped, the document type
      // is skipped whole.
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a><!-- note --><?pi x?><b/></a>", "<a><b/></a>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Source);
    const TXML* root = Parse(c.Source);
    ASSERT_NE(root, nullptr);
    const std::string written = Write(root);
    EXPECT_EQ(written, c.Written);
    // Written text parses back to the same tree.
    const TXML* again = Parse(written);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Write(again), written);
  }
}

TEST_F(XmlTest, LookupsChainThroughMissingElements) {
  const TXML* root = Parse("<w:document><w:body><w:p/></w:body></w:document>");
  ASSERT_NE(root, nullptr);
  // There is no w:sectPr here. A failed lookup returns the shared empty node, whose own lookups
  // return it again, so a chain needs no null checks.
  const TXML* pgSz = root->FindChild("w:body")->FindChild("w:sectPr")->FindChild("w:pgSz");
  EXPECT_EQ(pgSz, EmptyXmlNode());
  std::string w = "keep";
  // The two getters differ on a miss: GetAttr leaves the caller's string alone, so a default set
  // beforehand survives, while GetWAttr clears it.
  EXPECT_FALSE(pgSz->GetAttr("w:w", w));
  EXPECT_EQ(w, "keep");
  EXPECT_FALSE(pgSz->GetWAttr("w", w));
  EXPECT_EQ(w, "");
  EXPECT_EQ(root->FindChildEither("w:none", "w:body")->Name, "w:body");
  EXPECT_EQ(EmptyXmlNode()->Link, EmptyXmlNode());
}

TEST_F(XmlTest, AttributesAndLookupsByValue) {
  const TXML* root = Parse(
      "<Relationships><Relationship Id=\"rId1\" Target=\"styles.xml\"/>"
      "<Relationship Id=\"rId2\" Target=\"doc&#233;.xml\"/><w:x w:val=\"left\" w:sz=\"-24\"/></Relationships>");
  ASSERT_NE(root, nullptr);
  const TXML* r2 = root->FindChildWithAttr("Relationship", "Id", "rId2");
  EXPECT_EQ(Attr(r2, "Target"), "doc\xC3\xA9.xml");
  std::string narrow;
  EXPECT_TRUE(r2->GetAttr("Target", narrow));
  EXPECT_EQ(narrow, "doc\xE9.xml");  // the low byte of each unit
  EXPECT_EQ(root->FindChildWithAttr("Relationship", "Id", "rId3"), EmptyXmlNode());
  const TXML* x = root->FindChild("w:x");
  EXPECT_TRUE(x->WAttrEquals("val", "left"));
  EXPECT_FALSE(x->WAttrEquals("val", "Left"));
  // FirstAttr and LastAttr are inclusive indices into the store, so two attributes lie 1 apart. A
  // node without attributes has FirstAttr -1.
  EXPECT_EQ(r2->LastAttr - r2->FirstAttr, 1);
  EXPECT_EQ(std::string(XmlAttrName(r2->FirstAttr)), "Id");
}

// Bad references have two outcomes. Unknown names, invalid digits, zero and values above U+FFFF
// vanish, while the lone surrogate D800 becomes U+FFFD, the bytes EF BF BD. A character above
// U+FFFF survives when it stands in the text as UTF-8; only its numeric reference is dropped.
TEST_F(XmlTest, TextRunsControlsAndReferences) {
  struct TCase {
    const char* Source;
    const char* Text;
  } cases[] = {
      {"<a>one<b/>two</a>", "onetwo"},
      {"<a>x\r\ny\tz</a>", "xy\tz"},  // line breaks vanish, tabs stay
      {"<a>&#10;</a>", "\n"},
      {"<a>[&#x1F600;]</a>", "[]"},  // above U+FFFF: nothing
      {"<a>[&nbsp;]</a>", "[]"},     // unknown names: nothing
      {"<a>[&#x4G;]</a>", "[]"},     // invalid digits: nothing
      {"<a>[&#0;]</a>", "[]"},       // U+0000 is no character
      {"<a>[&#xD800;]</a>", "[\xEF\xBF\xBD]"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Source);
    const TXML* root = Parse(c.Source);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Text(root), c.Text);
  }
  const TXML* root = Parse("<a>one<b/>two</a>");
  // Text on both sides of a child is joined in the parent's Text and makes no node, so b is the
  // only child and the position of the break is lost.
  EXPECT_EQ(root->Count(), 1);
}

TEST_F(XmlTest, MixedContentKeepsEachRunAsAChild) {
  XmlMixedContent = 1;
  const TXML* root = Parse("<a>one<b/>two</a>");
  // With the switch on, the order of text and elements is kept: "one", b and "two" make three
  // children. The runs get the name content:kdr and the parent's own Text stays empty.
  ASSERT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Child(0)->Name, "content:kdr");
  EXPECT_EQ(Text(root->Child(0)), "one");
  EXPECT_EQ(root->Child(1)->Name, "b");
  EXPECT_EQ(Text(root->Child(2)), "two");
  EXPECT_TRUE(root->Text.empty());
}

TEST_F(XmlTest, SpacesAreTrimmedOnlyWhereAsked) {
  const char* source = "<a><t> x </t><u xml:space=\"preserve\"><t> y </t></u><v xml:space=\"default\"> z </v></a>";
  TXML* root = Parse(source);
  EXPECT_EQ(Text(root->FindChild("t")), " x ");
  // The switch acts during parsing, so the source has to be parsed again after setting it.
  XmlTrimText = 1;
  root = Parse(source);
  EXPECT_EQ(Text(root->FindChild("t")), "x");
  // The preserve setting stands on u and is inherited by its child t. An xml:space of default, as
  // on v, leaves trimming on.
  EXPECT_EQ(Text(root->FindChild("u")->FindChild("t")), " y ");
  EXPECT_EQ(Text(root->FindChild("v")), "z");
  XmlTrimText = 0;
  XmlOdfSpaces = 1;
  root = Parse("<office:text> a <text:span> b </text:span><number:text> c </number:text></office:text>");
  // XmlOdfSpaces trims without XmlTrimText, but by element: the text directly in office:text loses
  // its outer spaces, while text:span and number:text keep theirs.
  EXPECT_EQ(Text(root), "a");
  EXPECT_EQ(Text(root->FindChild("text:span")), " b ");
  EXPECT_EQ(Text(root->FindChild("number:text")), " c ");
}

TEST_F(XmlTest, PrivateCommentsBecomeChildren) {
  const TXML* root = Parse("<Properties><!-- kdr:caretPosPar=12 --><!--kdr:caretPosChar=3--></Properties>");
  // The second comment has no space between its opening and "kdr:", so it is dropped like an
  // ordinary comment.
  ASSERT_EQ(root->Count(), 1);
  EXPECT_EQ(root->Child(0)->Name, "kdr:caretPosPar");
  EXPECT_EQ(root->Child(0)->TextAsInt(-1), 12);
  // Values are UTF-8; 8-bit text of older files is widened.
  root = Parse("<P><!-- kdr:a=\xC3\xA9 --><!-- kdr:b=\xE9 --><!-- kdr:c --><!-- kdr:x y=1 --><!-- kdr:x<y=1 --></P>");
  // Only a and b survive of the five: c has no equals sign, and the other two have a space or a
  // "<" in the name. The single byte E9 is not valid UTF-8, so it is read as U+00E9 and gives the
  // same text as C3 A9.
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(Text(root->Child(0)), "\xC3\xA9");
  EXPECT_EQ(Text(root->Child(1)), "\xC3\xA9");
}

TEST_F(XmlTest, AnyEndTagClosesTheOpenElementAndInputMayEndAnywhere) {
  TXML* root = Parse("<a><b>x</c>y</a>");
  ASSERT_EQ(root->Count(), 1);
  EXPECT_EQ(Text(root->Child(0)), "x");
  // The tag </c> closes b although the names differ, so "y" lands in a.
  EXPECT_EQ(Text(root), "y");
  root = Parse("<a><b><c>text");
  EXPECT_EQ(Text(root->FindChild("b")->FindChild("c")), "text");
  EXPECT_EQ(ParseXml("no element"), nullptr);
  EXPECT_EQ(ParseXml(""), nullptr);
  // A zero byte ends the input.
  root = Parse(std::string("<a>x\0<b/></a>", 13));
  // The explicit length of 13 carries the zero byte into the string. Parsing stops there, so b is
  // never seen and a is closed by the end of input.
  EXPECT_EQ(root->Count(), 0);
}

TEST_F(XmlTest, HostileInput) {
  // Nesting: parsed without recursion, refused past the limit.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  // Calls ParseXml directly, as a throw leaves no root to register.
  EXPECT_THROW(ParseXml(deep), EBadInput);
  std::string allowed;
  for (int i = 0; i < XmlMaxDepth; ++i) allowed += "<a>";
  TXML* root = Parse(allowed + "x");
  ASSERT_NE(root, nullptr);
  // Each level costs three characters to open and four to close. Twice the source length covers
  // six of the seven, XmlMaxDepth adds the seventh, and the final 1 is the "x".
  EXPECT_EQ(Write(root).size(), allowed.size() * 2 + XmlMaxDepth + 1);

  // The number of replacement characters follows how far a sequence is valid. E2 82 and F0 9F 98
  // are correct beginnings cut short and give one each. After ED the byte A0 is not allowed, nor
  // is 90 after F4, so there each byte is replaced by itself, giving three and four.
  struct TCase {
    const char* Name;
    std::string Source;
    std::string Text;
  } cases[] = {
      // A reference without ";" keeps its "&" and never swallows markup.
      {"unterminated entity", "<a>x &amp y<b/>z</a>", "x &amp yz"},
      {"entity at the end", "<a>&", "&"},
      {"overlong entity", "<a>&" + std::string(100, 'a') + ";</a>", "&" + std::string(100, 'a') + ";"},
      {"lone continuation byte", "<a>\x80x</a>", "\xEF\xBF\xBDx"},
      {"lead without continuation", "<a>\xC3x</a>", "\xEF\xBF\xBDx"},
      {"lead before the end of the text", "<a>\xE2\x82</a>", "\xEF\xBF\xBD"},
      {"overlong form", "<a>\xC0\xAF</a>", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"encoded surrogate", "<a>\xED\xA0\x80</a>", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "<a>\xF4\x90\x80\x80</a>", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"truncated four bytes", "<a>\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"invalid lead", "<a>\xFF</a>", "\xEF\xBF\xBD"},
      // Entities of a document type are never expanded.
      {"billion laughs",
       "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
       "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
       "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
       "<!ENTITY lol9 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz>[&lol9;]</lolz>",
       "[]"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    root = Parse(c.Source);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Text(root), c.Text);
  }
  // Bad UTF-8 in an attribute value never reads past the closing quote.
  root = Parse("<a v=\"\xE2\x82\" w=\"1\"/>");
  EXPECT_EQ(Attr(root, "v"), "\xEF\xBF\xBD");
  EXPECT_EQ(Attr(root, "w"), "1");
}

TEST_F(XmlTest, WriterEscapesAndNeverWritesWhatXmlForbids) {
  TXML* root = New("r");
  root->AddAttrW("v", u"a\"b'c<&>\x01\tz");
  root->Text = u"x<y>&\"'\x02\x1F\x0B\tend\r\n\xD800";
  TXML* c = root->AddChild("c");
  c->Text = u"\xFFFE\xFFFF\xD83D\xDE00";
  // Control characters, U+FFFE and U+FFFF are dropped, and the lone surrogate becomes U+FFFD. CR
  // and LF go out as references because the parser discards raw line breaks; without that the text
  // would not come back whole. A tab is a reference in the attribute but plain in text.
  EXPECT_EQ(Write(root),
            "<r v=\"a&quot;b&apos;c&lt;&amp;&gt;&#9;z\">x&lt;y&gt;&amp;\"'\tend&#13;&#10;\xEF\xBF\xBD"
            "<c>\xF0\x9F\x98\x80</c></r>");
  // What the writer made is well-formed for the parser again.
  const TXML* again = Parse(Write(root));
  EXPECT_EQ(Attr(again, "v"), "a\"b'c<&>\tz");
  EXPECT_EQ(again->Text, u"x<y>&\"'\tend\r\n\xFFFD");
}

TEST_F(XmlTest, PrivateCommentsNeverHoldTwoDashes) {
  TXML* root = New("Properties");
  TXML* item = root->AddChild("kdr:wrtTarg");
  // Tag 1 makes the writer emit the child as a private comment instead of an element.
  item->Tag = 1;
  item->Text = u"a--b-->c-\x01\xE9";
  TXML* plain = root->AddChild("kdr:appVersion");
  plain->Tag = 1;
  plain->Text = u"4.4.5.6";
  const std::string written = Write(root);
  EXPECT_EQ(written,
            "<Properties><!-- kdr:wrtTarg=a- -b- ->c-\xC3\xA9 --><!-- kdr:appVersion=4.4.5.6 --></Properties>");
  // Cuts out the first comment's content, up to its closing mark. A double dash there would be
  // ill-formed, and one followed by ">" would end the comment early; the writer puts a space
  // between the dashes, so "a--b" becomes "a- -b".
  const std::string inside = written.substr(written.find("<!--") + 4);
  EXPECT_EQ(inside.substr(0, inside.find("-->")).find("--"), std::string::npos);
  const TXML* again = Parse(written);
  ASSERT_EQ(again->Count(), 2);
  EXPECT_EQ(Text(again->FindChild("kdr:appVersion")), "4.4.5.6");
}

TEST_F(XmlTest, WriterForms) {
  TXML* root = New("w:document");
  root->PreserveSpace = 1;
  // A value starting with a slash is completed with the Office schema host, while "urn:x" is
  // written as given.
  root->AddNamespaceAttrs({"xmlns:w", "xmlns:x"}, {"/wordprocessingml/2006/main", "urn:x"});
  TXML* t = root->AddWChild("t");
  // The leading space matters: with PreserveSpace set on the root, it makes the writer add
  // xml:space to this element. The root gets no such attribute itself.
  t->Text = u" edge";
  root->AddWChild("b")->AddWVal("on");
  root->AddWChild("sz")->AddWAttrInt("val", -24);
  TXML* raw = root->AddChild("raw");
  // A leading zero unit marks the text as ready-made markup. The zero is left out, the rest is
  // written unescaped, and a CR LF follows.
  raw->Text = std::u16string(1, u'\0') + u"<x>&</x>";
  EXPECT_EQ(Write(root),
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:x=\"urn:x\">"
            "<w:t xml:space=\"preserve\"> edge</w:t><w:b w:val=\"on\"/><w:sz w:val=\"-24\"/>"
            "<raw><x>&</x>\r\n</raw></w:document>");
  // Set only after the first comparison, which expects output without indenting. A line break then
  // precedes each opening tag and the closing tag of e, but not that of f, where it would become
  // part of the text.
  XmlIndent = 1;
  TXML* e = New("e");
  e->AddChild("f")->SetTextInt(7);
  EXPECT_EQ(Write(e), "\r\n<e>\r\n<f>7</f>\r\n</e>");
}

TEST_F(XmlTest, SaveXmlFileWritesOrDefersToTheZipWriter) {
  TTempFolders t;
  TXML* root = New("a");
  root->Text = u"x";
  root->FileName = t.Path("sub/dir/a.xml");
  SaveXmlFile(root, XmlStandaloneHeader, 0, false);
  EXPECT_EQ(ReadFileBytes(root->FileName), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r<a>x</a>");
  root->FileName = t.Path("b.xml");
  // This call leaves nothing to read on disk; the text is held in ZipMemoryMember under the same
  // path.
  SaveXmlFile(root, "", 1000, true);
  EXPECT_EQ(ReadFileBytes(root->FileName), "");
  EXPECT_EQ(ZipMemoryMember.Path, root->FileName);
  EXPECT_EQ(ZipMemoryMember.Data, "<a>x</a>");
}

TEST_F(XmlTest, ReleasedNodesComeBackCleanFromThePool) {
  // Earlier tests return their nodes to the pool, so it is emptied first; the exact counts below
  // depend on that.
  TrimXmlNodePool();
  // Not made with New, since TearDown would then release this root a second time.
  TXML* root = AcquireXmlNode();
  root->Name = "a";
  root->AddChild("b")->AddAttr("k", "v");
  root->Tag = 5;
  root->Link = root;
  // The addresses are noted before the release and afterwards only compared, never followed.
  std::vector<TXML*> nodes{root, root->Child(0)};
  ReleaseXmlTree(root);
  // Root and child make two. The root's Link to itself is not followed as a child, or the root
  // would be counted twice.
  EXPECT_EQ(XmlNodePoolCount(), 2);
  for (int i = 0; i < 2; ++i) {
    TXML* n = AcquireXmlNode();
    EXPECT_NE(std::find(nodes.begin(), nodes.end(), n), nodes.end());
    EXPECT_EQ(n->Count(), 0);
    EXPECT_EQ(n->FirstAttr, -1);
    EXPECT_EQ(n->Tag, 0);
    EXPECT_EQ(n->Link, nullptr);
    EXPECT_TRUE(n->Name.empty());
    FTrees.push_back(n);
  }
  // Neither the shared empty node nor null may enter the pool. Both pooled nodes were taken out in
  // the loop, so the count has to stay 0.
  ReleaseXmlTree(EmptyXmlNode());
  ReleaseXmlTree(nullptr);
  EXPECT_EQ(XmlNodePoolCount(), 0);
}

}  // namespace
