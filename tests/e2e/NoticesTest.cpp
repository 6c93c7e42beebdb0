// Notices of the status bar's indicator about the user's documents.  A
// document naming a font this system lacks: once the program has rested,
// the indicator announces the missing font; the strip lists it, and its
// link shows the text set in that font in the Find pane.  A document whose
// writing is refused opens read-only and is named as denied.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/managers/FontManager.h"
#include "foundation/controls/HyperBox.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Fonts.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/search/FindReplace.h"
#include "proofing/search/SearchEngine.h"
#include "services/notifications/NotificationStrip.h"
#include "services/notifications/Notifications.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestFont.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

constexpr const char* kMissing = "Kestrane Absent Serif";

std::string DocumentWithMissingFont() {
  return std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\froman ") + kMissing +
         ";}}\\f0\\fs24 Plain words, {\\f1 words set in the absent font}, and plain again.\\par\n"
         "Only plain text here.}";
}

// Waits until the program has posted an entry of the kind; null when none came.
const TNotification* WaitForEntry(TKdrSession& kdr, int kind, int32_t timeout = 15000) {
  const TNotification* entry = nullptr;
  kdr.WaitFor(
      [&] {
        entry = nullptr;
        for (const auto& e : ShownNotifications())
          if (e->Kind == kind) entry = e.get();
        return entry != nullptr;
      },
      timeout);
  return entry;
}

const THyperBoxHLink* StripLink(int32_t code) {
  TNotificationForm* strip = NotificationStripWindow();
  if (!strip) return nullptr;
  for (const THyperBoxHLink& link : strip->Box()->Links())
    if (link.Id1 == code) return &link;
  return nullptr;
}

TEST(MissingFonts, TheStripNamesTheFontAndItsLinkFindsTheTextSetInIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/fonts.rtf");
  WriteFileBytes(path, DocumentWithMissingFont());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    const TNotification* entry = WaitForEntry(kdr, nkFontsMissing);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Fonts, std::vector<std::string>{kMissing});
    EXPECT_EQ(NotificationIndicator(), 2);

    // The indicator opens the strip; it names the font as a link with its hint.
    TNotificationForm* strip = OpenNotificationStrip(kdr);
    ASSERT_NE(strip, nullptr);
    EXPECT_NE(strip->Box()->Text.find(Utf8ToUtf16(kMissing)), std::u16string::npos);
    const THyperBoxHLink* link = StripLink(nlShowFontFragments);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(NotificationLinkHint(link->Id1, NotificationLinkData(link->Id1, static_cast<uint32_t>(link->Id2))),
              std::string("Show document fragments formatted with the \"") + kMissing + "\" font");

    // A click on the font: the strip closes and, at the next idle pass, the
    // Find pane searches for that font alone and lists the one fragment.
    ASSERT_TRUE(strip->Box()->OnLinkClick);
    strip->Box()->OnLinkClick(strip->Box(), *link, TPoint{0, 0}, false);
    kdr.Idle();
    EXPECT_EQ(NotificationStripWindow(), nullptr);
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Visible());
    EXPECT_TRUE(panel->FindBox()->Caption().empty());
    EXPECT_TRUE(panel->FormatBox(0)->Checked());
    EXPECT_EQ(GetFindReplace().Search.FindCriteria.CharFormat[cpFont],
              FindFontByName(Utf8ToUtf16(kMissing), 0)->Handle);
    EXPECT_TRUE(GetFindReplace().FindText.empty());
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (1):"; }))
        << panel->ResultsLabel()->Caption();
    EXPECT_NE(panel->ResultList()->Text.find(u"words set in the absent font"), std::u16string::npos)
        << Utf16ToUtf8(panel->ResultList()->Text);
    // The entry stays until the user dismisses it.
    bool stays = false;
    for (const auto& e : ShownNotifications()) stays |= e->Kind == nkFontsMissing;
    EXPECT_TRUE(stays);
  }));
}

// A font installed while the program runs: once the fonts are read again
// (the main window's font timer does so when the system's fonts change),
// the notice of the missing font goes and the text set in it is laid out
// in it.
TEST(MissingFonts, AFontInstalledMeanwhileEndsItsNoticeAndTheTextTakesIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/fonts.rtf");
  WriteFileBytes(path, std::string("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fmodern ") +
                           TestFontFamily + ";}}\\f0\\fs24 {\\f1 iiiiiiiiii}\\par}");
  const std::string fontFile = tmp.Path("documents/KestraneTestFixed.ttf");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const TNotification* entry = WaitForEntry(kdr, nkFontsMissing);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Fonts, std::vector<std::string>{TestFontFamily});
    // The width of the ten narrow letters, from the caret at their end.
    auto width = [&] {
      DocSelection(*doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 0);
      kdr.Idle();
      const int32_t start = DocSelection(*doc).CaretX;
      DocSelection(*doc).SetCaret(TCaretPos{MakePos(0, 10), 0, 0}, 0);
      kdr.Idle();
      return DocSelection(*doc).CaretX - start;
    };
    const int32_t before = width();
    WriteFileBytes(fontFile, TestFontBytes());
    ASSERT_TRUE(AddPrivateFontFile(fontFile));
    ASSERT_NE(FontManager(), nullptr);
    FontManager()->RefreshFonts();
    kdr.Idle();
    bool shown = false;
    for (const auto& e : ShownNotifications()) shown |= e->Kind == nkFontsMissing;
    EXPECT_FALSE(shown);
    // Fixed-pitch letters are wider than the substitute's narrow "i".
    EXPECT_GT(width(), before);
    // The rested program does not announce the font again.
    EXPECT_EQ(WaitForEntry(kdr, nkFontsMissing, 1500), nullptr);
  }));
}

TEST(DeniedFiles, ADocumentWhoseWritingIsRefusedOpensReadOnlyAndIsNamed) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/held.rtf");
  WriteFileBytes(path, MakeRtf({"Held text."}));
  ::chmod(path.c_str(), 0644);
  TImmutableFile immutable(path);
  if (!immutable.Usable()) GTEST_SKIP() << "files cannot be made immutable here";
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_TRUE(DocCore(*kdr.ActiveDoc()).Mode(mfReadOnly));
    const TNotification* entry = WaitForEntry(kdr, nkAccessDenied);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->Text.find(path), std::string::npos) << entry->Text;
    TNotificationForm* strip = OpenNotificationStrip(kdr);
    ASSERT_NE(strip, nullptr);
    EXPECT_NE(strip->Box()->Text.find(Utf8ToUtf16(path)), std::u16string::npos);
  }));
}

}  // namespace
