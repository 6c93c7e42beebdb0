/*
 * Asks the document for the run of neighbouring paragraphs that share one border box or one shaded
 * area, and compares the first and last paragraph index of that run. The paragraphs come from
 * short descriptions in markup, except for the header and footer ones, which a story builder adds.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/stories/StoryBuilder.h"
#include "foundation/core/List.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// The query returns its range through two output arguments, packed here into a pair that can be
// compared. Each paragraph of a group should give the same pair.
std::pair<int32_t, int32_t> Border(TDoc& doc, int32_t i) {
  std::pair<int32_t, int32_t> g;
  DocFormats(doc).GetBorderGroup(i, g.first, g.second);
  return g;
}

std::pair<int32_t, int32_t> Shading(TDoc& doc, int32_t i) {
  std::pair<int32_t, int32_t> g;
  DocFormats(doc).GetShadingGroup(i, g.first, g.second);
  return g;
}

TEST(BorderGroups, NeighboursWithTheSameBordersAndIndentsFormOneGroup) {
  TFakeDocHost host;
  struct TCase {
    const char* Description;
    int32_t Par;
    std::pair<int32_t, int32_t> Group;
  };
  // Indents may differ a little: 100 and 103 still join, 100 and 104 do not. A positive first-line
  // indent is ignored, but a negative one moves the box's left edge, so -360 against 0 separates.
  // Paragraphs without borders form groups as well, as the last case shows.
  const TCase cases[] = {
      {"[border=1 left=100]a\n[border=1 left=103]b", 0, {0, 1}},
      {"[border=1 left=100]a\n[border=1 left=104]b", 0, {0, 0}},
      {"[border=1 first=0]a\n[border=1 first=360]b", 1, {0, 1}},
      {"[border=1 first=-360]a\n[border=1 first=0]b", 1, {1, 1}},
      {"[border=1 right=50]a\n[border=1 right=52]b\n[border=2]c\n[border=2]d", 1, {0, 1}},
      {"[border=1]a\n[border=1]b\n[border=2]c\n[border=2]d", 3, {2, 3}},
      {"a\nb\n[border=1]c", 0, {0, 1}},
  };
  for (const TCase& c : cases) {
    TTestDoc t(c.Description);
    EXPECT_EQ(Border(t.Doc(), c.Par), c.Group) << c.Description;
  }
}

TEST(BorderGroups, AShadingGroupTakesShadedNeighbours) {
  TFakeDocHost host;
  TTestDoc t("[shading=0]a\n[shading=5 left=2]b\n[shading=-1]c\n[shading=3]d");
  // Shading 0 still counts as shaded and -1 does not, so the group ends before c and leaves d
  // alone.
  EXPECT_EQ(Shading(t.Doc(), 0), std::make_pair(0, 1));
  EXPECT_EQ(Shading(t.Doc(), 3), std::make_pair(3, 3));
}

TEST(BorderGroups, AGroupStaysInsideItsCellSectionAndContainer) {
  TFakeDocHost host;
  // A section break between two bordered paragraphs.
  TSection* made = new TSection(nullptr);
  // The markup needs the section's handle, so the section is made first without a document and
  // attached to it below.
  TTestDoc t("[border=1]a{sect=" + std::to_string(made->Handle()) + "}\n[border=1]b\n[border=1 table=1]c{cell}\n" +
             "[border=1 table=1]d{cell}\n[border=1 table=1]{row 0 1000 2000}");
  TDoc& doc = t.Doc();
  made->Doc = &doc;
  DocSections(doc).Sections->Insert(0, made);
  // The section was inserted straight into the list; the flag makes the document rebuild its
  // section table, on which the group limits depend.
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  EXPECT_EQ(Border(doc, 0), std::make_pair(0, 0));
  EXPECT_EQ(Border(doc, 2), std::make_pair(2, 2));
  EXPECT_EQ(Border(doc, 3), std::make_pair(3, 3));

  // Two containers next to each other in the header and footer story.
  TStoryBuilder builder(doc);
  for (int slot : {hfHeader, hfFooter}) {
    TPar* a = DocCore(doc).NewPar();
    ParFormatSetProp(a->Format, ppBorderSet, 1);
    TPar* b = DocCore(doc).NewPar();
    ParFormatSetProp(b->Format, ppBorderSet, 1);
    builder.AddHeaderFooter(*DocSections(doc).GetSection(1), slot, {a, b});
  }
  builder.Commit();
  const int32_t h = DocCore(doc).StoryStart(stHeadersFooters);
  // All four paragraphs have equal borders, so only the containers can part them into two pairs.
  EXPECT_EQ(Border(doc, h + 1), std::make_pair(h, h + 1));
  EXPECT_EQ(Border(doc, h + 2), std::make_pair(h + 2, h + 3));
}

}  // namespace
