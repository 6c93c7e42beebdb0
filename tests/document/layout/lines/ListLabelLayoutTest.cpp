#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/layout/lines/ListLabelLayout.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"

namespace listlabellayouttest {

namespace {

// The test font at 12 points: every character 128 document units (120
// twips) wide.
constexpr int32_t W = 128;

std::vector<int32_t> FirstLineX(TPar& par) {
  std::vector<int32_t> x;
  if (par.GetLineCount() == 0) return x;
  const TLine& line = *static_cast<const TLine*>(par.Lines->Items(0));
  for (int32_t k = 0; k <= line.Count; ++k) x.push_back(line.XBefore(k));
  return x;
}

class ListLabelLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    Font = std::make_unique<TTestFontScope>();
    Manager = std::make_unique<TFontManager>();
    TestFont = FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle;
  }
  void TearDown() override {
    Doc.reset();
    Manager.reset();
    Font.reset();
    SetDefaultFormatFonts(0, 0);
  }
  // Paragraphs in the test font with a hanging indent (first line at 3
  // characters, text at 6), in one simple list whose level 0 shows text,
  // laid out 40 characters wide.
  TAutoList& Build(int pars, int32_t start, const char* levelText, uint8_t alignment, uint8_t follow) {
    std::string description;
    for (int i = 0; i < pars; ++i)
      description += "[left=720 first=-360]{font=" + std::to_string(TestFont) + "}text" + (i + 1 < pars ? "\n" : "");
    Doc = std::make_unique<TTestDoc>(description);
    TAutoList* list = DocLists(Doc->Doc()).AddAutoList(NewAutoList());
    list->Simple = 1;
    TListLevel& level = list->Levels[0];
    level.StartNumber = start;
    level.LevelText = std::u16string(1, u'\0') + Utf16(levelText);
    level.Alignment = alignment;
    level.Follow = follow;
    for (int i = 0; i < pars; ++i) {
      DocLists(Doc->Doc()).SetParList(i, list, 0);
      Doc->Par(i).Relayout(true, 40 * 120);
    }
    return *list;
  }
  static std::u16string Utf16(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  int32_t TestFont = 0;
};

TEST_F(ListLabelLayoutTest, LabelsStandBeforeTheTextByAlignmentAndFollowCharacter) {
  struct TCase {
    const char* Name;
    int32_t Start;
    uint8_t Alignment, Follow;
    std::vector<int32_t> LabelX;
    int32_t Shift;
  };
  // The label starts at the first-line indent (3 W); a tab after it
  // reaches the hanging indent (6 W) or, from there, the next default stop
  // (12 W).  The owner's text starts behind the label's width less the
  // shift.
  const TCase cases[] = {
      {"left, tab", 1, laLeft, lfTab, {3 * W, 4 * W, 5 * W, 6 * W}, 0},
      {"left, space", 1, laLeft, lfSpace, {3 * W, 4 * W, 5 * W, 6 * W}, 0},
      {"left, nothing", 10, laLeft, lfNothing, {3 * W, 4 * W, 5 * W, 6 * W}, 0},
      // "10." ends at the indent; the tab is as wide as a lone tab there.
      {"right, tab", 10, laRight, lfTab, {0, W, 2 * W, 3 * W, 6 * W}, 3 * W},
      {"right, space", 10, laRight, lfSpace, {-W, 0, W, 2 * W, 3 * W}, 4 * W},
      // Centred: half the number's width; the lone tab is measured from
      // the indent raised by that half.
      {"centred, tab", 10, laCentre, lfTab, {3 * W / 2, 5 * W / 2, 7 * W / 2, 9 * W / 2, 6 * W}, 3 * W / 2},
      {"centred, nothing", 10, laCentre, lfNothing, {3 * W / 2, 5 * W / 2, 7 * W / 2, 9 * W / 2}, 3 * W / 2},
  };
  for (const TCase& c : cases) {
    Build(1, c.Start, ".", c.Alignment, c.Follow);
    UpdateListLabels(Doc->Doc());
    TPar& par = Doc->Par(0);
    TAutoListPar* label = GetListLabelPar(par);
    ASSERT_NE(label, nullptr) << c.Name;
    EXPECT_EQ(FirstLineX(*label), c.LabelX) << c.Name;
    EXPECT_EQ(label->LabelShift, c.Shift) << c.Name;
    const int32_t labelWidth = c.LabelX.back() - c.LabelX.front();
    ASSERT_EQ(FirstLineX(par).size(), 6u) << c.Name;
    EXPECT_EQ(FirstLineX(par).front(), 3 * W + labelWidth - c.Shift) << c.Name;
    EXPECT_FALSE(DocCore(Doc->Doc()).Mode(mfListLabelsStale)) << c.Name;
  }
}

TEST_F(ListLabelLayoutTest, OnlyChangedLabelsAreLaidOutAgain) {
  Build(2, 1, ".", laLeft, lfTab);
  UpdateListLabels(Doc->Doc());
  TPar& second = Doc->Par(1);
  const TLine* labelLine = static_cast<const TLine*>(GetListLabelPar(second)->Lines->Items(0));
  const TLine* ownerLine = static_cast<const TLine*>(second.Lines->Items(0));
  DocCore(Doc->Doc()).SetMode(mfListLabelsStale, true);
  UpdateListLabels(Doc->Doc());
  EXPECT_EQ(GetListLabelPar(second)->Lines->Items(0), labelLine);
  EXPECT_EQ(second.Lines->Items(0), ownerLine);

  // Taking the first paragraph out renumbers the second, whose text then
  // follows its new label; the first loses its label's width.
  DocLists(Doc->Doc()).SetParList(0, nullptr, 0);
  UpdateListLabels(Doc->Doc());
  EXPECT_EQ(DocLists(Doc->Doc()).GetListLabelText(1), u"1. ");
  ASSERT_FALSE(FirstLineX(Doc->Par(0)).empty());
  ASSERT_FALSE(FirstLineX(second).empty());
  EXPECT_EQ(FirstLineX(Doc->Par(0)).front(), 3 * W);
  EXPECT_EQ(FirstLineX(second).front(), 6 * W);
  EXPECT_TRUE(second.Flags & pfLaidOut);
}

TEST_F(ListLabelLayoutTest, LayingOutAParagraphLaysOutItsChangedLabelFirst) {
  Build(1, 1, ".", laLeft, lfTab);
  DocLists(Doc->Doc()).RenumberListLabels();
  TPar& par = Doc->Par(0);
  par.Relayout(true, 40 * 120);
  TAutoListPar* label = GetListLabelPar(par);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->Flags & pfLaidOut);
  ASSERT_FALSE(FirstLineX(par).empty());
  EXPECT_EQ(FirstLineX(par).front(), 6 * W);
}

TEST_F(ListLabelLayoutTest, PictureBulletIsMeasuredAtTheLabelsScale) {
  TAutoList& list = Build(1, 1, "", laLeft, lfTab);
  list.Levels[0].NumberType = ntBullet;
  list.Levels[0].LevelText = u"o";
  auto picture = std::make_shared<TPictureBullet>();
  picture->Data = {1};
  picture->Width = picture->Height = 240;  // 16 pixels, like the 12-point font
  list.Levels[0].Picture = picture;
  UpdateListLabels(Doc->Doc());
  TAutoListPar* label = GetListLabelPar(Doc->Par(0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->PictureScale, 85);
  const std::vector<int32_t> x = FirstLineX(*label);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_EQ(x[1] - x[0], TwipsToDocUnits(240 * 85 / 100));
}

// A picture bullet at three times its font's size (a fixed size of 36
// points for a 16-pixel picture): the label line and the first line of its
// paragraph are tall enough for the whole picture.
TEST_F(ListLabelLayoutTest, AnEnlargedPictureBulletRaisesTheFirstLine) {
  TAutoList& list = Build(1, 1, "", laLeft, lfTab);
  list.Levels[0].NumberType = ntBullet;
  list.Levels[0].LevelText = u"o";
  auto picture = std::make_shared<TPictureBullet>();
  picture->Data = {1};
  picture->Width = 480;
  picture->Height = 240;
  list.Levels[0].Picture = picture;
  list.Levels[0].PictureSize = 72;
  UpdateListLabels(Doc->Doc());
  TPar& par = Doc->Par(0);
  TAutoListPar* label = GetListLabelPar(par);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->PictureScale, 255);
  const int32_t height = TwipsToDocUnits(240 * 255 / 100);
  ASSERT_GT(label->GetLineCount(), 0);
  const TLine& labelLine = *static_cast<const TLine*>(label->Lines->Items(0));
  EXPECT_EQ(labelLine.Ascent, height);
  const std::vector<int32_t> x = FirstLineX(*label);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_EQ(x[1] - x[0], TwipsToDocUnits(480 * 255 / 100));

  par.Relayout(true, 40 * 120);
  ASSERT_GT(par.GetLineCount(), 0);
  const TLine& first = *static_cast<const TLine*>(par.Lines->Items(0));
  EXPECT_GE(first.Ascent, height);
  EXPECT_GE(first.Height, 240 * 255 / 100);
}

}  // namespace

}  // namespace listlabellayouttest
