#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "tests/support/SectionTestDoc.h"
#include "tests/support/TestDocBuilder.h"

namespace documentparagraphstest {

namespace {

// Main text a0..a2, footnotes f0 f1, endnotes e0, headers h0 h1.
const char* const FourStories = "a0\na1\na2\n#footnotes\nf0\nf1\n#endnotes\ne0\n#headers\nh0\nh1";

// New paragraphs holding the given texts.
std::vector<TPar*> MakePars(TDoc& doc, std::initializer_list<const char*> texts, TTestDoc& builder) {
  std::vector<TPar*> pars;
  for (const char* t : texts) {
    TPar* par = DocCore(doc).NewPar();
    par->CharCount = builder.AppendItems(*par->Text, t);
    pars.push_back(par);
  }
  return pars;
}

// Every paragraph reports its own position, and the stored indexes agree.
void ExpectIndexesRight(TDoc& doc) {
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) ASSERT_EQ(DocCore(doc).GetPar(i)->GetIndex(), i);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) ASSERT_EQ(DocCore(doc).GetPar(i)->Index, i);
}

std::string Texts(TTestDoc& t) {
  std::string out;
  for (int i = 0; i < t.ParCount(); ++i) out += (i ? " " : "") + t.Describe(i);
  return out;
}

TEST(ParagraphRanges, InsertIntoEachStoryKeepsCountsAndIndexes) {
  const struct {
    int Story;
    int32_t Where;  // relative to the story's first paragraph
    int32_t Counts[StoryCount];
    const char* Texts;
  } cases[] = {
      {stMain, 0, {5, 2, 1, 2}, "x y a0 a1 a2 f0 f1 e0 h0 h1"},
      {stMain, 3, {5, 2, 1, 2}, "a0 a1 a2 x y f0 f1 e0 h0 h1"},
      {stFootnotes, 1, {3, 4, 1, 2}, "a0 a1 a2 f0 x y f1 e0 h0 h1"},
      {stEndnotes, 0, {3, 2, 3, 2}, "a0 a1 a2 f0 f1 x y e0 h0 h1"},
      {stEndnotes, 1, {3, 2, 3, 2}, "a0 a1 a2 f0 f1 e0 x y h0 h1"},
      {stHeadersFooters, 2, {3, 2, 1, 4}, "a0 a1 a2 f0 f1 e0 h0 h1 x y"},
  };
  for (const auto& c : cases) {
    TTestDoc t(FourStories);
    TDoc& doc = t.Doc();
    ExpectIndexesRight(doc);
    std::vector<TPar*> pars = MakePars(doc, {"x", "y"}, t);
    DocCore(doc).InsertPars(DocCore(doc).StoryStart(c.Story) + c.Where, c.Story, pars.data(), 2);
    for (int s = 0; s < StoryCount; ++s)
      EXPECT_EQ(DocCore(doc).StoryCounts[s], c.Counts[s]) << c.Texts << " story " << s;
    EXPECT_EQ(Texts(t), c.Texts);
    ExpectIndexesRight(doc);
  }
}

TEST(ParagraphRanges, DeleteKeepsCountsAndIndexesAlsoAcrossStories) {
  const struct {
    int32_t Index, Count;
    int32_t Counts[StoryCount];
    const char* Texts;
  } cases[] = {
      {0, 1, {2, 2, 1, 2}, "a1 a2 f0 f1 e0 h0 h1"},
      {4, 1, {3, 1, 1, 2}, "a0 a1 a2 f0 e0 h0 h1"},
      {5, 1, {3, 2, 0, 2}, "a0 a1 a2 f0 f1 h0 h1"},
      {7, 1, {3, 2, 1, 1}, "a0 a1 a2 f0 f1 e0 h0"},
      {2, 5, {2, 0, 0, 1}, "a0 a1 h1"},
      {0, 8, {0, 0, 0, 0}, ""},
  };
  for (const auto& c : cases) {
    TTestDoc t(FourStories);
    TDoc& doc = t.Doc();
    ExpectIndexesRight(doc);
    // Some paragraphs of the range are kept by the caller.
    TList kept;
    DocCore(doc).DeletePars(c.Index, c.Count, &kept);
    EXPECT_EQ(kept.Count(), c.Count);
    for (int i = 0; i < kept.Count(); ++i) EXPECT_EQ(static_cast<TPar*>(kept.Items(i))->GetIndex(), -1);
    kept.FreeItems();
    for (int s = 0; s < StoryCount; ++s)
      EXPECT_EQ(DocCore(doc).StoryCounts[s], c.Counts[s]) << c.Texts << " story " << s;
    EXPECT_EQ(Texts(t), c.Texts);
    ExpectIndexesRight(doc);
  }
}

// The sections of the document as "first-last" paragraph pairs in list
// order.
std::string SectionTable(TDoc& doc) {
  DocSections(doc).UpdateSectionTable();
  std::string out;
  for (int i = 0; i < DocSections(doc).SectionCount(); ++i) {
    const TSection* s = DocSections(doc).GetSection(i);
    out += (i ? " " : "") + std::to_string(s->FirstPar) + "-" + std::to_string(s->LastPar);
  }
  return out;
}

TEST(ParagraphRanges, SectionsFollowTheirBreaks) {
  TSectionTestDoc d("a{S}\nb\nc{S}\nd\ne\n#footnotes\nf");
  TDoc& doc = d.Doc();
  EXPECT_EQ(SectionTable(doc), "0-0 1-2 3-4");
  TSection* first = DocSections(doc).GetSection(0);
  TSection* second = DocSections(doc).GetSection(1);
  first->PageParams.PageWidth = 5000;

  // Taking out the paragraphs with the second break unlists its section;
  // putting them back elsewhere lists it before the section that holds the
  // insertion point.
  TList kept;
  DocCore(doc).DeletePars(1, 2, &kept);
  EXPECT_EQ(SectionTable(doc), "0-0 1-2");
  EXPECT_FALSE(DocSections(doc).Sections->Contains(second));
  DocCore(doc).InsertPars(0, stMain, reinterpret_cast<TPar* const*>(kept.List()), kept.Count());
  kept.Clear();
  EXPECT_EQ(DocSections(doc).GetSection(0), second);
  EXPECT_EQ(DocSections(doc).GetSection(1), first);
  EXPECT_EQ(SectionTable(doc), "0-1 2-2 3-4");
  EXPECT_EQ(first->PageParams.PageWidth, 5000);
  ExpectIndexesRight(doc);

  // Appended behind the main text, the break's section comes before the
  // last section.
  DocCore(doc).DeletePars(0, 2, &kept);
  EXPECT_EQ(SectionTable(doc), "0-0 1-2");
  DocCore(doc).InsertPars(DocCore(doc).GetStoryEnd(stMain) + 1, stMain, reinterpret_cast<TPar* const*>(kept.List()),
                          kept.Count());
  kept.Clear();
  EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 5);
  EXPECT_EQ(SectionTable(doc), "0-0 1-4 5-4");

  // Deleting frees the sections of the breaks; the last section stays.
  DocCore(doc).DeletePars(0, DocCore(doc).StoryCounts[stMain]);
  EXPECT_EQ(DocSections(doc).SectionCount(), 1);
  EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 0);
  EXPECT_EQ(DocCore(doc).StoryCounts[stFootnotes], 1);
}

TEST(ParagraphRanges, IndexesBehindAnInsertionAreRenumberedOnceAndAppendsStayValid) {
  TTestDoc t("a\nb\nc");
  TDoc& doc = t.Doc();
  ExpectIndexesRight(doc);
  EXPECT_EQ(DocCore(doc).ParIndexesValidBelow(), 3);

  // Appending gives the new paragraphs their indexes and leaves nothing
  // stale, however many are appended.
  for (int i = 0; i < 1000; ++i) {
    TPar* par = DocCore(doc).NewPar();
    DocCore(doc).InsertPars(DocCore(doc).ParCount(), stMain, &par, 1);
    ASSERT_EQ(DocCore(doc).ParIndexesValidBelow(), DocCore(doc).ParCount());
  }
  // Insertions in the middle only move the mark of valid indexes down; no
  // index is looked for or rewritten until a query, which renumbers the
  // stale tail once.
  for (int i = 0; i < 1000; ++i) {
    TPar* par = DocCore(doc).NewPar();
    DocCore(doc).InsertPars(1, stMain, &par, 1);
  }
  EXPECT_EQ(DocCore(doc).ParIndexesValidBelow(), 1);
  TPar* last = DocCore(doc).GetPar(DocCore(doc).ParCount() - 1);
  EXPECT_EQ(last->Index, 1002);  // stale
  EXPECT_EQ(last->GetIndex(), DocCore(doc).ParCount() - 1);
  EXPECT_EQ(DocCore(doc).ParIndexesValidBelow(), DocCore(doc).ParCount());
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) ASSERT_EQ(DocCore(doc).GetPar(i)->Index, i);
  EXPECT_EQ(DocCore(doc).StoryCounts[stMain], DocCore(doc).ParCount());
}

// The table queries answer with the paragraph numbers of the list as it is
// after paragraphs were put in or taken out before a table.
TEST(ParagraphRanges, TableQueriesFollowInsertionsAndDeletionsBeforeTheTable) {
  TTestDoc t("x\na{cell}\nb{cell}\n{row 0 1200 2400}\ny");
  TDoc& doc = t.Doc();
  TTextRange cell, table;
  DocTables(doc).GetCellRange(2, cell);
  DocTables(doc).GetTableRange(1, table);
  ASSERT_EQ(cell.Start.Pos.Par, 2);
  std::vector<TPar*> pars = MakePars(doc, {"p", "q"}, t);
  DocCore(doc).InsertPars(0, stMain, pars.data(), 2);
  DocTables(doc).GetCellRange(4, cell);
  EXPECT_EQ(cell.Start.Pos.Par, 4);
  EXPECT_EQ(cell.End.Pos.Par, 4);
  DocTables(doc).GetTableRange(3, table);
  EXPECT_EQ(table.Start.Pos.Par, 3);
  EXPECT_EQ(table.End.Pos.Par, 5);
  EXPECT_EQ(DocTables(doc).GetRowEndPar(3), 5);
  DocCore(doc).DeletePars(0, 3, nullptr);
  DocTables(doc).GetTableRange(0, table);
  EXPECT_EQ(table.Start.Pos.Par, 0);
  EXPECT_EQ(table.End.Pos.Par, 2);
  EXPECT_EQ(DocTables(doc).GetRowEndPar(1), 2);
}

}  // namespace

}  // namespace documentparagraphstest
