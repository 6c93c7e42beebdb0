/*
 * Checks the CSS helpers of the HTML filter one layer at a time: numbers with units, declaration
 * blocks, style sheet rules with selector matching, and the splitting of a value into words. The
 * tests feed literal text to the parsers; only the selector test needs set-up, a single XML node
 * with attributes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/html/HtmlCss.h"
#include "filters/xml/XML.h"
#include "platform/base/SysUtils.h"

namespace {

TEST(HtmlCss, NumbersWithUnits) {
  struct TCase {
    const char* Text;
    bool Valid;
    uint8_t Unit;
    int32_t Twips;
  };
  // em counts the font size (24 half-points here), rem the root size (20).
  const TCase cases[] = {
      {"12pt", true, cuPt, 240},
      {"1in", true, cuIn, 1440},
      {"2.54cm", true, cuCm, 1440},
      {"10mm", true, cuMm, 567},
      {"1pc", true, cuPc, 240},
      {"96px", true, cuPx, 1440},
      {"96", true, cuPx, 1440},
      {"1.5em", true, cuEm, 360},
      {"1rem", true, cuRem, 200},
      {".5in", true, cuIn, 720},
      {"-.5in", true, cuIn, -720},
      {"50%", true, cuPercent, INT32_MIN},
      {"3vw", true, cuOther, INT32_MIN},
      {"PT", false, cuOther, INT32_MIN},
      {"1.2.3pt", false, cuOther, INT32_MIN},
      {"", false, cuOther, INT32_MIN},
      {"-", false, cuOther, INT32_MIN},
      {"1e999pt", true, cuOther, INT32_MIN},
      {"99999999999pt", true, cuPt, 1000000000},
  };
  for (const TCase& c : cases) {
    // Sizes go in as half-points and come out as twips, ten to a half-point: 1.5em of 24 gives 1.5
    // * 240 = 360. A pixel is 15 twips, so 96px makes 1440, and 10mm is 566.9, rounded to 567.
    const TCSS_NumAttrVal v = ParseCssNumber(c.Text, 24, 20);
    EXPECT_EQ(v.Valid != 0, c.Valid) << c.Text;
    // For rejected text the unit and twips in the table are fillers and are not compared.
    if (!c.Valid) continue;
    EXPECT_EQ(v.UnitIndex, c.Unit) << c.Text;
    EXPECT_EQ(v.Twips, c.Twips) << c.Text;
  }
}

TEST(HtmlCss, DeclarationsKeepKnownPropertiesInOrder) {
  std::vector<TCssEntry> entries;
  // Names are trimmed and matched without regard to case. The unknown one is dropped and the empty
  // margin-top still makes an entry, so five declarations give four.
  ParseCssDeclarations(u" COLOR : red ;unknown:1;font-size:12pt !important;margin-top:;\r\nwidth: 5px", entries, 100);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].Prop, cssColor);
  EXPECT_EQ(entries[0].Value, u"red");
  EXPECT_EQ(entries[1].Prop, cssFontSize);
  EXPECT_EQ(entries[1].Value, u"12pt !important");
  EXPECT_EQ(entries[2].Prop, cssMarginTop);
  EXPECT_EQ(entries[2].Value, u"");
  EXPECT_EQ(entries[3].Prop, cssWidth);
  // A cap on what one block may add.
  entries.clear();
  std::u16string many;
  for (int i = 0; i < 1000; ++i) many += u"color:red;";
  ParseCssDeclarations(many, entries, 10);
  EXPECT_EQ(entries.size(), 10u);
}

TEST(HtmlCss, StyleSheetRulesAndSelectors) {
  std::vector<TCssRule> rules;
  // The block without a selector, the empty h1 block and the unclosed tail give no rule. A CSS
  // comment stays in the selector text, and such a selector then matches nothing below.
  ParseCssRules(u" p , .x { color: red } {orphan} h1{} /* c */ div{margin:0} tail {", rules, 100);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].Selectors, "p , .x");
  EXPECT_EQ(rules[0].Declarations, u"color: red");
  EXPECT_EQ(rules[1].Selectors, "/* c */ div");

  // The store is created before the node gets attributes and freed after the node is released;
  // keep that order.
  CreateXmlAttributeStore();
  TXML* p = AcquireXmlNode();
  p->Name = "P";
  p->AddAttr("class", "intro Big");
  p->AddAttr("id", "top");
  const std::pair<const char*, bool> cases[] = {{"*", true},       {"p", true},          {" p ", true},
                                                {"#top", true},    {"#TOP", true},       {".big", true},
                                                {"p.intro", true}, {"div.intro", false}, {".intr", false},
                                                {"", false},       {"div p", false},     {"/* c */ div", false},
                                                {"#other", false}};
  for (const auto& [selector, matches] : cases) EXPECT_EQ(CssSelectorMatches(selector, *p), matches) << selector;
  ReleaseXmlTree(p);
  FreeXmlAttributeStore();
}

TEST(HtmlCss, ValuesSplitIntoWords) {
  // Spaces inside parentheses or quotes do not split. Quotes come off only when they enclose a
  // whole word that is not empty.
  const std::pair<const char16_t*, std::vector<std::u16string>> cases[] = {
      {u"1px solid rgb(1, 2, 3)", {u"1px", u"solid", u"rgb(1, 2, 3)"}},
      {u"12pt \"Times New Roman\",serif", {u"12pt", u"\"Times New Roman\",serif"}},
      {u"\"Arial\"  x", {u"Arial", u"x"}},
      {u"\"\" a", {u"\"\"", u"a"}},
      {u"", {}},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(SplitCssValue(value), words) << Utf16ToUtf8(value);
}

}  // namespace
