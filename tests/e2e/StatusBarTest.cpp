// The status bar of the running program over a long document: the caret's
// page and the page total, the language, the spelling indicator and the
// modified state as the user moves and types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"

namespace statusbartest {

namespace {

// 30 full pages of one-line paragraphs (a page of the default letter size
// holds 45 lines of 12-point Liberation Serif).
constexpr int kLinesPerPage = 45;
std::string ThirtyPages() {
  std::vector<std::string> pars;
  for (int i = 0; i < 30 * kLinesPerPage; ++i)
    pars.push_back(std::string(i == 0 ? "\\lang1033 " : "") + "Paragraph " + std::to_string(i) + ".");
  return MakeRtf(pars);
}

std::string PageText(int page) { return "Page " + std::to_string(page) + "/30   Sec 1/1"; }

// Pixels of the field that differ from the bar's background.
int InkIn(TMainForm& main, int kind) {
  TStatusBar& bar = *main.StatusBar();
  TBitmap image(1, 1);
  GrabWindowImage(bar, image);
  const TRect r = bar.GetFieldRect(kind);
  const TColor background = image.Pixel(r.Left + 1, r.Bottom - 2);
  int ink = 0;
  for (int32_t y = r.Top + 1; y < r.Bottom - 1; ++y)
    for (int32_t x = r.Left + 1; x < r.Right - 1; ++x) ink += image.Pixel(x, y) != background;
  return ink;
}

TEST(StatusBar, ThePageFieldKnowsTheWholeDocumentAndFollowsTheCaret) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, ThirtyPages());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The rest of the pages come in the background once the user rests.
    EXPECT_TRUE(kdr.WaitFor([&] { return kdr.StatusField(sbPage) == PageText(1); })) << kdr.StatusField(sbPage);
    kdr.Key(VK_END, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.StatusField(sbPage), PageText(30));
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.StatusField(sbPage), PageText(1));
    // Page Down: the field names the page of the caret's paragraph.
    for (int i = 0; i < 12 && DocSelection(*doc).Caret.Pos.Par < kLinesPerPage; ++i) {
      kdr.Key(VK_NEXT);
      kdr.Idle();
    }
    ASSERT_GE(DocSelection(*doc).Caret.Pos.Par, kLinesPerPage);
    EXPECT_EQ(kdr.StatusField(sbPage), PageText(DocSelection(*doc).Caret.Pos.Par / kLinesPerPage + 1));

    // Line and column, when the field is switched on.
    ViewOptions.SBarPanels3 = (ViewOptions.SBarPanels3 ? ViewOptions.SBarPanels3 : kDefaultStatusFields) | 2u;
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Key(VK_RIGHT);
    kdr.Key(VK_RIGHT);
    kdr.Idle();
    const std::string line = kdr.StatusField(sbLine);
    EXPECT_EQ(line.substr(0, 3), "At ");
    EXPECT_NE(line.find("Line 1  Col 3"), std::string::npos) << line;
  }));
}

TEST(StatusBar, LanguageSpellingAndModifiedOfTheActiveDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/short.rtf");
  WriteFileBytes(path, MakeRtf({"\\lang1033 A short letter.", "Its second paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    // Room for every field of the left group.
    kdr.Main().SetBounds(0, 0, 1200, 500);
    kdr.Idle();
    EXPECT_EQ(kdr.StatusField(sbLanguage), LanguageName(1033));
    EXPECT_NE(kdr.StatusField(sbLanguage), "");
    // The spelling field shows its indicator and says what it means.
    TStatusBar& bar = *kdr.Main().StatusBar();
    ASSERT_TRUE(bar.FieldVisible(sbSpelling));
    EXPECT_GE(SpellingGlyphCell(bar.Facts()), 23);
    EXPECT_NE(StatusFieldHint(sbSpelling, bar.Facts()), "");
    EXPECT_GT(InkIn(kdr.Main(), sbSpelling), 10);
    // Typing marks the document modified.
    EXPECT_EQ(kdr.StatusField(sbModified), "");
    kdr.Type("Hello");
    kdr.Idle();
    EXPECT_EQ(kdr.StatusField(sbModified), "Modified");
  }));
}

}  // namespace

}  // namespace statusbartest
