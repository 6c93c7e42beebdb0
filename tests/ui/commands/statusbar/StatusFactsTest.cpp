// What the status bar reads of a real document: the pagination of the
// layout (pages, the caret's page, background pagination and the kept
// total), the caret's line and column, the language, spelling and icons.
#include "ui/commands/statusbar/StatusFacts.h"

#include <gtest/gtest.h>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/LangManager.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/IdleSteps.h"
#include "ui/commands/statusbar/StatusBar.h"

namespace {

// Paragraphs of one line each; a fixture page holds 8 lines (2400 twips of
// text, lines of 300 twips).
std::string Lines(int count, const std::string& prefix = "{c22=1031}") {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += '\n';
    text += prefix + "line " + std::to_string(i);
  }
  return text;
}

class StatusFacts : public TDocWindowTest {
 protected:
  TStatusFacts Gather() {
    TStatusFacts f;
    GatherStatusFacts(Doc->Doc(), f);
    return f;
  }
  void CaretTo(int32_t par, int32_t offset) {
    TDoc& doc = Doc->Doc();
    DocSelection(doc).PlaceCaret(par, offset, 0, 4);
    DocSelection(doc).SelectionChanged();
  }
};

}  // namespace

TEST_F(StatusFacts, ThePageFieldFollowsTheCaretThroughThePagination) {
  Open(Lines(240));
  TDoc& doc = Doc->Doc();
  ASSERT_EQ(GetPageCount(doc), 30);
  struct TCase {
    int32_t Par;
    const char* Expected;
  };
  for (const TCase& c : {TCase{0, "Page 1/30   Sec 1/1"}, TCase{8, "Page 2/30   Sec 1/1"},
                         TCase{100, "Page 13/30   Sec 1/1"}, TCase{239, "Page 30/30   Sec 1/1"}}) {
    CaretTo(c.Par, 2);
    EXPECT_EQ(StatusFieldText(sbPage, Gather()), c.Expected) << c.Par;
  }
  // The draft views show the section only.
  DocView(doc).ViewMode = vmDraft;
  EXPECT_EQ(StatusFieldText(sbPage, Gather()), "Sec 1/1");
}

TEST_F(StatusFacts, LineAndColumnOnThePageAndInTheStory) {
  Open(Lines(20));
  // Paragraph 9 is the second line of page 2: its top lies one line below
  // the top margin.
  CaretTo(9, 3);
  TStatusFacts f = Gather();
  EXPECT_EQ(f.Line, 2);
  EXPECT_EQ(f.Column, 4);
  EXPECT_EQ(StatusFieldText(sbLine, f), "At " + FormatMeasurement(600) + "  Line 2  Col 4");
  // In a draft view lines are counted from the start of the story.
  DocView(Doc->Doc()).ViewMode = vmDraft;
  EXPECT_EQ(StatusFieldText(sbLine, Gather()), "Line 10   Col 4");
}

TEST_F(StatusFacts, BackgroundPaginationBringsTheRealTotalWhileAnEditKeepsTheOldOne) {
  TScopedManualClock clock;
  Open(Lines(240));
  TDoc& doc = Doc->Doc();
  CaretTo(0, 0);
  EXPECT_EQ(Gather().PageTotal, 30);
  // An edit on page 1 lays out the first pages again: the total shown
  // before stays until pagination catches up.
  DocView(doc).KeepShownPageTotal = true;
  Paginate(doc, 0, 1);
  ASSERT_LT(GetPageCount(doc), 30);
  EXPECT_EQ(StatusFieldText(sbPage, Gather()), "Page 1/30   Sec 1/1");
  // The background waits for the user to rest, then paginates to the end.
  NoteUserActivity();
  const int32_t before = GetPageCount(doc);
  BackgroundLayoutStep(doc);
  EXPECT_EQ(GetPageCount(doc), before);
  clock.Clock.Advance(400);
  for (int i = 0; i < 100 && !DocCore(doc).Mode(mfPaginationComplete); ++i) BackgroundLayoutStep(doc);
  EXPECT_EQ(GetPageCount(doc), 30);
  EXPECT_TRUE(DocCore(doc).Mode(mfPaginationComplete));
  EXPECT_FALSE(DocView(doc).KeepShownPageTotal);
  // Without the kept total a shorter document shows its own count.
  Paginate(doc, 0, 1);
  EXPECT_EQ(Gather().PageTotal, GetPageCount(doc));
  // At the page limit the background stops.
  DocView(doc).PageLimitReached = true;
  const int32_t limited = GetPageCount(doc);
  BackgroundLayoutStep(doc);
  EXPECT_EQ(GetPageCount(doc), limited);
  EXPECT_TRUE(Gather().PageLimitReached);
}

TEST_F(StatusFacts, LanguageSpellingAndIconsOfTheDocument) {
  Open(Lines(3) + "\n{c22=1036}en français");
  TDoc& doc = Doc->Doc();
  CaretTo(1, 2);
  TStatusFacts f = Gather();
  EXPECT_EQ(StatusFieldText(sbLanguage, f), LanguageName(1031));
  EXPECT_NE(f.Language, LanguageName(0));
  CaretTo(3, 2);
  EXPECT_EQ(Gather().Language, LanguageName(1036));
  // A selection over both languages has none.
  DocSelection(doc).SetSelection(2, 0, 3, 3, 0);
  DocSelection(doc).SelectionChanged();
  EXPECT_EQ(Gather().Language, "");

  GeneralOptions.SCFlags |= 0x80;
  DocProofing(doc).SpellState = 4;
  f = Gather();
  EXPECT_EQ(SpellingGlyphCell(f), 27);
  EXPECT_EQ(StatusFieldHint(sbSpelling, f),
            "Automatic spellchecking complete. Potential misspellings detected.\r\rClick to move on to the next item."
            "\r\rRight-click for options.");

  EXPECT_EQ(Gather().Icons, 0);
  DocFiles(doc).SafeCopyExists = true;
  DocCore(doc).SetMode(mfChangedSinceSafeCopy, false);
  DocFiles(doc).Format = dfEncrypted;
  EXPECT_EQ(Gather().Icons, siSafeCopy | siEncrypted);
  // A change after the safe copy takes its icon away.
  DocCore(doc).SetMode(mfChangedSinceSafeCopy, true);
  DocCore(doc).SetMode(mfRestoredFromSafeCopy, true);
  EXPECT_EQ(Gather().Icons, siRestored | siEncrypted);
  EXPECT_EQ(StatusIconHint(1, Gather()), "Restored from Safe Copy");
  EXPECT_EQ(StatusIconHint(0, Gather()), "");
}
