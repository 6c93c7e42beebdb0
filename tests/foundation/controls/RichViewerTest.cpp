/*
 * Checks how a text viewer measures styled text, breaks it into lines and shrinks to fit. Inline
 * codes that begin with a caret change style or end a paragraph. The tests measure a sample with
 * WidthOf, derive a viewer width from it, set the text again and compare the resulting lines.
 * Breaking depends on the interface language, which is shared state, so the fixture resets it
 * after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/texts/LanguagePack.h"
#include "foundation/controls/RichViewer.h"
#include "foundation/texts/TextLocalization.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"
#include "platform/controls/Forms.h"

namespace {

struct RichViewerTest : ::testing::Test {
  TForm Form{nullptr};
  TRichViewer* Viewer = nullptr;
  void SetUp() override {
    Form.SetBounds(0, 0, 600, 400);
    Viewer = new TRichViewer(&Form);
    Viewer->SetParent(&Form);
    Viewer->SetBounds(0, 0, 400, 100);
    Form.Show();
  }
  void TearDown() override {
    CloseLanguagePack();
    SetInterfaceLanguageCode("");
    ResetTxts();
  }
  std::vector<std::u16string> Lines() const {
    std::vector<std::u16string> out;
    for (const auto& l : Viewer->Lines())
      out.push_back(Viewer->Text().substr(static_cast<size_t>(l.Start), static_cast<size_t>(l.Length)));
    return out;
  }
  // Leaves the viewer 400 wide with this text in it, so a caller must set its own width and text
  // afterwards.
  int32_t WidthOf(const std::u16string& text) {
    Viewer->SetWidth(400);
    Viewer->SetText(text);
    return Viewer->Lines().at(0).Width;
  }
  int CountRed() {
    Viewer->Repaint();
    TBitmap& b = Viewer->BackImage();
    int n = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) {
        const TColor c = b.Pixel(x, y);
        // Loose limits, so that blended pixels at the edges of red letters count as well.
        n += GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100;
      }
    return n;
  }
};

TEST_F(RichViewerTest, CodesSwitchStylesAndTakeNoRoom) {
  const int32_t plain = WidthOf(u"mmm mmm");
  EXPECT_GT(WidthOf(u"^bmmm^b mmm"), plain);  // only the first word is bold
  EXPECT_LT(WidthOf(u"^bmmm^b mmm"), WidthOf(u"^bmmm mmm"));
  EXPECT_EQ(WidthOf(u"^xmmm mmm"), plain);  // an unknown code shows nothing
  EXPECT_EQ(WidthOf(u"^Rmmm^d mmm"), plain);
  // Counts in the text that the last WidthOf call left in the viewer.
  EXPECT_GT(CountRed(), 10);
  WidthOf(u"mmm mmm");
  EXPECT_EQ(CountRed(), 0);
  Viewer->SetText(u"one^ptwo^pthree");
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"one^p", u"two^p", u"three"}));
}

TEST_F(RichViewerTest, ArticlesAndPunctuationNeverEndALineInEnglish) {
  // Wide enough for "xxxx a " but not for "xxxx a yyyyyy".
  const int32_t first = WidthOf(u"xxxx a");
  const int32_t all = WidthOf(u"xxxx a yyyyyy");
  ASSERT_LT(first + 6, all);
  // The line gets the text width plus both margins and 6 pixels to spare; the assertion above
  // makes sure that 6 more cannot hold the whole text.
  Viewer->SetWidth(first + 2 * Viewer->Margin() + 6);
  Viewer->SetText(u"xxxx a yyyyyy");
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"xxxx ", u"a\u00a0yyyyyy"}));
  // With a language pack in use the rule is off.
  TTempFolders folders;
  TTestZip pack;
  pack.Add("General.txt", "246 Kestrane deinstallieren\n");
  std::filesystem::create_directories(LanguagePackFolder());
  // The pack must be in the folder before LoadLanguagePack looks for the language code set below.
  WriteFileBytes(LanguagePackFolder() + "de.zip", pack.Bytes());
  SetInterfaceLanguageCode("de");
  LoadLanguagePack();
  ASSERT_EQ(CurrentLanguageCode(), "de");
  Viewer->SetText(u"xxxx a yyyyyy");
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"xxxx a ", u"yyyyyy"}));

  // A space before a closing mark does not break.
  Viewer->SetWidth(WidthOf(u"xxxx yyyy") + 2 * Viewer->Margin() + 2);
  Viewer->SetText(u"xxxx yyyy !");
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"xxxx ", u"yyyy\u00a0!"}));
}

TEST_F(RichViewerTest, WordsBreakAfterCjkCharactersAndLongWordsStayWhole) {
  // A character goes on a line only when the one after it fits too.
  Viewer->SetWidth(WidthOf(u"\u4e00\u4e00\u4e00\u4e00") + 2 * Viewer->Margin() + 1);
  Viewer->SetText(u"\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00");
  // The fourth character would fit, but the fifth would not, so the line ends after three.
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"\u4e00\u4e00\u4e00", u"\u4e00\u4e00\u4e00"}));
  Viewer->SetWidth(30);
  Viewer->SetText(u"abcdefghijkl mn");
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"abcdefghijkl ", u"mn"}));
}

TEST_F(RichViewerTest, FitWidthFindsTheNarrowestWidthWithTheSameLineCount) {
  Viewer->SetWidth(WidthOf(u"one two three four five") / 2 + 40);
  Viewer->SetText(u"one two three four five");
  ASSERT_EQ(Viewer->Lines().size(), 2u);
  // The minimum of 10 is far below the result, so the line count alone decides the width.
  Viewer->FitWidth(10);
  const int32_t fitted = Viewer->Width();
  EXPECT_EQ(Viewer->Lines().size(), 2u);
  Viewer->SetWidth(fitted - 1);
  EXPECT_GT(Viewer->Lines().size(), 2u);  // one pixel less needs a third line
  Viewer->SetWidth(fitted);
  Viewer->FitWidth(fitted + 50);  // a minimum above the width leaves it as it is
  EXPECT_EQ(Viewer->Width(), fitted);
}

}  // namespace
