#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "tests/support/FakeParServices.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TextCheckpointScope.h"

namespace fieldindextest {

namespace {

std::string Pos(const TTextPos& p) { return std::to_string(p.Par) + "," + std::to_string(p.Offset); }

std::string Range(const TTextRange& r) { return Pos(r.Start.Pos) + "-" + Pos(r.End.Pos); }

// Paragraph 0: "ab[link: cd[page: ef] gh] ij"; paragraph 1 holds the
// bookmarks and a locked range; paragraph 2 an index entry.
const char* const Doc =
    "ab{<link:0:88}cd{<page:0:33}ef{>page}gh{>link}ij\n"
    "{<Zeta}one{>Zeta} {<alpha}two {<hidden}x{>hidden}{>alpha}{<lock:6}three{>lock}\n"
    "{<xe:0:4}{>xe}entry";

class FieldIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    T = std::make_unique<TTestDoc>(Doc);
    T->Field("Zeta").Code = u"Zeta";
    T->Field("alpha").Code = u"alpha";
    T->Field("hidden").Code = u"_Hidden";
    T->Field("hidden").Flags = 0x02;
  }
  std::unique_ptr<TTestDoc> T;
};

}  // namespace

TEST_F(FieldIndexTest, RangesComeFromTheMarksAndNestingIsKnown) {
  TDoc& doc = T->Doc();
  EXPECT_EQ(DocFields(doc).FieldCount(), 7);
  TField& link = T->Field("link");
  TField& page = T->Field("page");
  EXPECT_EQ(Range(*DocFields(doc).GetFieldRangePtr(&link)), "0,2-0,8");
  EXPECT_EQ(Range(*DocFields(doc).GetFieldRangePtr(&page)), "0,4-0,6");
  EXPECT_EQ(page.OpenAtStart, &link);
  EXPECT_EQ(page.OpenAtEnd, &link);
  EXPECT_EQ(link.OpenAtEnd, nullptr);
  EXPECT_EQ(DocFields(doc).GetField(0), &link);
  EXPECT_EQ(DocFields(doc).GetField(1), &page);
}

TEST_F(FieldIndexTest, TheInnermostFieldAtAPosition) {
  TDoc& doc = T->Doc();
  TTextRange r;
  EXPECT_EQ(DocFields(doc).FindFieldAt(MakePos(0, 5), &r, nullptr, 255, 255), &T->Field("page"));
  EXPECT_EQ(Range(r), "0,4-0,6");
  EXPECT_EQ(DocFields(doc).FindFieldAt(MakePos(0, 3), nullptr, nullptr, 255, 255), &T->Field("link"));
  EXPECT_EQ(DocFields(doc).FindFieldOfTypeAt(MakePos(0, 5), 88), &T->Field("link"));
  EXPECT_EQ(DocFields(doc).FindFieldAt(MakePos(0, 8), nullptr, nullptr, 255, 255), nullptr);  // the end is outside
  DocCore(doc).SetMode(mfFieldEndInclusive, true);
  EXPECT_EQ(DocFields(doc).FindFieldAt(MakePos(0, 8), nullptr, nullptr, 255, 255), &T->Field("link"));
  DocCore(doc).SetMode(mfFieldEndInclusive, false);
  TFieldTypeSet noPages;
  noPages.set(33);
  EXPECT_EQ(DocFields(doc).FindFieldAt(MakePos(0, 5), nullptr, &noPages, 255, 255), &T->Field("link"));
  // Bookmarks are found only by kind.
  EXPECT_EQ(DocFields(doc).FindFieldAt(MakePos(1, 1), nullptr, nullptr, 255, 255), nullptr);
  EXPECT_EQ(DocFields(doc).FindFieldOfKindAt(MakePos(1, 1), fkBookmark), &T->Field("Zeta"));
}

TEST_F(FieldIndexTest, FieldsInARangeIncludeThoseOpenAroundIt) {
  TDoc& doc = T->Doc();
  TTextRange r;
  MakeRange(r, 0, 5, 0, 5);
  const auto inside = DocFields(doc).GetFieldsInRange(r);
  EXPECT_NE(std::find(inside.begin(), inside.end(), &T->Field("link")), inside.end());
  EXPECT_NE(std::find(inside.begin(), inside.end(), &T->Field("page")), inside.end());
  std::vector<TField*> collected;
  MakeRange(r, 0, 0, 1, 3);
  DocFields(doc).CollectFields(nullptr, &r, collected, 255, fkBookmark);
  EXPECT_EQ(collected, (std::vector<TField*>{&T->Field("Zeta")}));
  collected.clear();
  DocFields(doc).CollectFields(nullptr, &r, collected, 88, 255);
  EXPECT_EQ(collected, (std::vector<TField*>{&T->Field("link")}));
}

// A field that opens long before a range and closes inside it is listed
// however many fields open and close between its start and the range's;
// so is one that encloses the range.  Fields that close before the range
// are not.
TEST(FieldIndex, FieldsInARangeIncludeOneOpenedFarBefore) {
  InitCharClasses();
  TTestDoc t(
      "{<long:0:88}{<wide:1}a{<one:0:88}b{>one}\n"
      "{<two:0:88}c{>two}\n"
      "{<three:0:88}d{>three}\n"
      "e{>long}f{<in:0:88}g{>in}h{>wide}");
  TDoc& doc = t.Doc();
  auto names = [&](int32_t par, int32_t from, int32_t to) {
    TTextRange r;
    MakeRange(r, par, from, par, to);
    std::string out;
    for (TField* f : DocFields(doc).GetFieldsInRange(r))
      for (const char* name : {"long", "wide", "one", "two", "three", "in"})
        if (f == &t.Field(name)) out += std::string(out.empty() ? "" : " ") + name;
    return out;
  };
  const std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>> cases = {
      {3, 0, 1, "long wide"},     // the end of long, inside wide
      {3, 0, 3, "long wide in"},  // and a field that starts in the range
      {3, 4, 5, "wide"},          // past long's end and in's
      {2, 0, 1, "long wide three"},
  };
  for (const auto& [par, from, to, expected] : cases) {
    SCOPED_TRACE(std::to_string(par) + ":" + std::to_string(from) + "-" + std::to_string(to));
    EXPECT_EQ(names(par, from, to), expected);
  }
}

TEST_F(FieldIndexTest, BookmarkNamesIgnoreCaseAndHideTheHidden) {
  TDoc& doc = T->Doc();
  EXPECT_EQ(DocFields(doc).GetBookmarkNames(), (std::vector<std::u16string>{u"Zeta", u"alpha"}));
  const uint32_t flags = GeneralOptions.Flags;
  GeneralOptions.Flags |= 1u << 17;
  EXPECT_EQ(DocFields(doc).GetBookmarkNames(), (std::vector<std::u16string>{u"alpha", u"Zeta"}));
  GeneralOptions.Flags = flags;
  EXPECT_EQ(DocFields(doc).FindBookmark(u"ZETA"), &T->Field("Zeta"));
  EXPECT_EQ(DocFields(doc).FindBookmark(u"Alpha"), &T->Field("alpha"));
  EXPECT_FALSE(DocFields(doc).BookmarkExists(u"_Hidden"));
  EXPECT_FALSE(DocFields(doc).BookmarkExists(u"missing"));
}

TEST_F(FieldIndexTest, SuggestedBookmarkNames) {
  TTestDoc t("2024 plan\n?!\nplan\n{<used}x{>used}");
  t.Field("used").Code = u"Bookmark_1";
  TDoc& doc = t.Doc();
  auto suggest = [&](int32_t par, int32_t from, int32_t to) {
    TTextRange r;
    MakeRange(r, par, from, par, to);
    std::u16string name;
    DocFields(doc).SuggestBookmarkName(r, name);
    return name;
  };
  EXPECT_EQ(suggest(0, 0, 9), u"_2024_plan");
  EXPECT_EQ(suggest(1, 0, 2), u"Bookmark_2");
  DocSelection(doc).Caret.Pos = MakePos(2, 1);
  EXPECT_EQ(suggest(2, 1, 1), u"lan");
}

TEST_F(FieldIndexTest, LockedRangesAndIndexEntries) {
  TDoc& doc = T->Doc();
  const TCompoundFragment& locked = DocFields(doc).GetLockedRanges();
  ASSERT_EQ(locked.Count(), 1);
  EXPECT_EQ(Range(*locked.GetItem(0)), "1,9-1,14");
  ASSERT_EQ(DocFields(doc).GetIndexEntries().size(), 1u);
  EXPECT_EQ(DocFields(doc).GetIndexEntries()[0], &T->Field("xe"));
}

TEST_F(FieldIndexTest, APartialRebuildMovesPositionsOnly) {
  TDoc& doc = T->Doc();
  ASSERT_EQ(DocFields(doc).FieldCount(), 7);
  // Typing two characters before the link in paragraph 0.
  TPar& par = T->Par(0);
  par.Text->InsertBytes(u"xy", 0, 4);
  par.CharCount += 2;
  par.TextChanged();
  DocFields(doc).MarkFieldPositionsDirty(0, 0);
  EXPECT_EQ(Range(*DocFields(doc).GetFieldRangePtr(&T->Field("link"))), "0,4-0,10");
  EXPECT_EQ(Range(*DocFields(doc).GetFieldRangePtr(&T->Field("Zeta"))), "1,0-1,3");
  EXPECT_EQ(DocFields(doc).FieldCount(), 7);
}

// A partial update followed by an edit that asks for a whole rebuild: the
// edit's paragraph is read too (the partial request used to stand in for
// the whole one, and fields moved or added elsewhere were not found).
TEST_F(FieldIndexTest, APartialUpdateDoesNotNarrowALaterWholeRebuild) {
  TDoc& doc = T->Doc();
  ASSERT_EQ(DocFields(doc).FieldCount(), 7);
  DocFields(doc).MarkFieldPositionsDirty(0, 0);
  TPar& par = T->Par(2);
  par.Text->InsertBytes(u"zz", 0, 4);
  par.CharCount += 2;
  par.TextChanged();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  EXPECT_EQ(Range(*DocFields(doc).GetFieldRangePtr(&T->Field("xe"))), "2,2-2,2");
}

// Paragraphs edited since they were tidied: one without marks or shapes is
// left as it is (with its checkpoint table it need not be walked), one with
// marks or an inline shape is tidied, so the marks' positions and the
// shape's place follow the edit.
TEST(FieldIndexEdits, EditedParagraphsWithMarksOrShapesAreTidiedBeforeTheyAreRead) {
  InitCharClasses();
  TAllTables tables;
  TFakeParServices services;
  TTestDoc t("ab{<m}cd{>m}\nplain{b}{b} text\nx{shape=5}y");
  TDoc& doc = t.Doc();
  for (int i = 0; i < 3; ++i) t.Par(i).Normalize();
  const auto typeAt = [&](int par, int32_t byte) {
    t.Par(par).Text->InsertBytes(u"zz", byte, 4);
    t.Par(par).CharCount += 2;
    t.Par(par).TextChanged();
  };
  typeAt(0, 0);
  typeAt(1, 0);
  typeAt(2, 0);
  services.Placed.clear();
  DocFields(doc).MarkFieldPositionsDirty(0, 2);
  EXPECT_EQ(Range(*DocFields(doc).GetFieldRangePtr(&t.Field("m"))), "0,4-0,6");
  EXPECT_TRUE(t.Par(0).Flags & pfNormalized);
  EXPECT_FALSE(t.Par(1).Flags & pfNormalized);
  EXPECT_TRUE(t.Par(2).Flags & pfNormalized);
  ASSERT_EQ(services.Placed.size(), 1u);
  EXPECT_EQ(std::get<2>(services.Placed[0]), 3);
}

}  // namespace fieldindextest
