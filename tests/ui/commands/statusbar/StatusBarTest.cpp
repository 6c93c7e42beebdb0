/*
 * Checks how a TStatusFacts record becomes what the status bar shows, and how the bar reacts to
 * its size and the mouse. The StatusBarTexts and StatusBarZoom tests call plain functions that
 * turn facts or a track position into texts, hints, menu names, glyph cells and zoom values. The
 * fixture tests put a real bar into a form, hand it facts through Fill, set the width and then
 * read back rectangles, visibility and messages. Clicks are observed through the bar's callbacks,
 * which the tests replace with recorders. The facts are filled in again after each change, and
 * field rectangles are read after the width is set.
 */
#include "ui/commands/statusbar/StatusBar.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "foundation/controls/HyperBox.h"
#include "foundation/core/NumberFormat.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Forms.h"
#include "platform/testing/TestInput.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/statusbar/ContextPanel.h"

namespace {

// Facts of an open document with everything else at its default. The expected texts build on those
// defaults: print layout, page 1, section 1 of 1, zoom 100.
TStatusFacts Doc() {
  TStatusFacts f;
  f.HasDocument = true;
  return f;
}

}  // namespace

TEST(StatusBarTexts, FieldTextsFollowTheDocumentState) {
  struct TCase {
    const char* What;
    int Kind;
    TStatusFacts Facts;
    std::string Expected;
  };
  std::vector<TCase> cases;
  // Starts each case from an ordinary open document and applies one change, so a row shows only
  // what matters to it. The facts are stored by value and the cases do not influence each other.
  auto add = [&](const char* what, int kind, auto change, std::string expected) {
    TStatusFacts f = Doc();
    change(f);
    cases.push_back({what, kind, f, std::move(expected)});
  };
  add(
      "page and section", sbPage,
      [](TStatusFacts& f) { f.Page = 3, f.PageTotal = 12, f.Section = 2, f.SectionCount = 4; }, "Page 3/12   Sec 2/4");
  add(
      "draft shows the section only", sbPage,
      [](TStatusFacts& f) { f.PrintLayout = false, f.Section = 2, f.SectionCount = 3; }, "Sec 2/3");
  // The "+" says that the total may still grow. It needs both an unfinished pagination and a large
  // total: 1500 gets it here, 40 further down does not.
  add(
      "pagination still running past 1000 pages", sbPage,
      [](TStatusFacts& f) { f.PageTotal = 1500, f.PaginationComplete = false; }, "Page 1/1500+   Sec 1/1");
  // Here pagination is not marked as unfinished; reaching the page limit is enough for the "+".
  add(
      "page limit reached", sbPage, [](TStatusFacts& f) { f.PageTotal = 1000, f.PageLimitReached = true; },
      "Page 1/1000+   Sec 1/1");
  add(
      "running pagination below 1000 pages is exact", sbPage,
      [](TStatusFacts& f) { f.PageTotal = 40, f.PaginationComplete = false; }, "Page 1/40   Sec 1/1");
  add(
      "modified", sbModified, [](TStatusFacts& f) { f.Modified = true; }, "Modified");
  add(
      "unmodified", sbModified, [](TStatusFacts&) {}, "");
  // The expected text uses the same grouping function as the bar, so the test does not depend on
  // which grouping character is in use.
  add(
      "words grouped", sbWords, [](TStatusFacts& f) { f.Words = 1234567; }, "Words: " + FormatNumberGrouped(1234567));
  add(
      "characters", sbChars, [](TStatusFacts& f) { f.Chars = 980; }, "Chars: 980");
  add(
      "characters without spaces", sbCharsNoSpaces, [](TStatusFacts& f) { f.CharsNoSpaces = 1000; },
      "Chars: " + FormatNumberGrouped(1000));
  add(
      "file size", sbFileSize, [](TStatusFacts& f) { f.FileSize = 20480; }, FormatNumberGrouped(20480) + " bytes");
  add(
      "no file counted", sbFileSize, [](TStatusFacts&) {}, "");
  // 3723999 ms are 3723 whole seconds: one hour, two minutes and three seconds. The remaining 999
  // ms are cut off, not rounded up to 4 seconds.
  add(
      "writing time", sbWritingTime, [](TStatusFacts& f) { f.WritingTimeMs = 3723999; }, "01:02:03");
  add(
      "writing time of an hour and a few seconds", sbWritingTime, [](TStatusFacts& f) { f.WritingTimeMs = 3605000; },
      "01:00:05");
  add(
      "no target", sbTarget, [](TStatusFacts&) {}, "");
  add(
      "target in words", sbTarget, [](TStatusFacts& f) { f.TargetAmount = 1000, f.TargetProgress = 10; },
      "   10 of 1000 words   ");
  add(
      "target in characters", sbTarget,
      [](TStatusFacts& f) { f.TargetAmount = 500, f.TargetProgress = 20, f.TargetUnit = 1; }, "   20 of 500 chars   ");
  // The stored progress may be negative; only its display stops at 0. The hint test below shows
  // that the sign is still used for a note.
  add(
      "more removed than added shows 0", sbTarget, [](TStatusFacts& f) { f.TargetAmount = 50, f.TargetProgress = -7; },
      "   0 of 50 words   ");
  // kTargetReached is a marker and not a word count, so the target amount is shown in its place.
  add(
      "reached shows the target", sbTarget,
      [](TStatusFacts& f) { f.TargetAmount = 50, f.TargetProgress = kTargetReached; }, "   50 of 50 words   ");
  add(
      "zoom", sbZoom, [](TStatusFacts& f) { f.Zoom = 125; }, "125%");
  add(
      "caret line on its page", sbLine, [](TStatusFacts& f) { f.LineTop = "2.5 cm", f.Line = 7, f.Column = 12; },
      "At 2.5 cm  Line 7  Col 12");
  // The distance from the top is given as well and must be ignored, because the draft view has no
  // page to measure from.
  add(
      "caret line in its story (draft)", sbLine,
      [](TStatusFacts& f) { f.PrintLayout = false, f.LineTop = "2.5 cm", f.Line = 70, f.Column = 1; },
      "Line 70   Col 1");
  add(
      "caret not placed yet", sbLine, [](TStatusFacts&) {}, "");
  add(
      "insert mode", sbInsert, [](TStatusFacts&) {}, "Ins");
  add(
      "overwrite mode", sbInsert, [](TStatusFacts& f) { f.Overwrite = true; }, "Ovr");
  // 100 characters in 70 seconds are 85.7 per minute, cut to 85.
  add(
      "writing speed truncated", sbWritingSpeed, [](TStatusFacts& f) { f.TypedChars = 100, f.WritingTimeMs = 70000; },
      "85 chars/min");
  add(
      "writing speed from 15 seconds on", sbWritingSpeed,
      [](TStatusFacts& f) { f.TypedChars = 10, f.WritingTimeMs = 15000; }, "40 chars/min");
  // One millisecond less than in the case before: the limit of 15 seconds is inclusive.
  add(
      "no writing speed before 15 seconds", sbWritingSpeed,
      [](TStatusFacts& f) { f.TypedChars = 10, f.WritingTimeMs = 14999; }, "");
  add(
      "no writing speed without typing", sbWritingSpeed, [](TStatusFacts& f) { f.WritingTimeMs = 600000; }, "");
  add(
      "language", sbLanguage, [](TStatusFacts& f) { f.Language = "English (United States)"; },
      "English (United States)");
  // Built without Doc(), so HasDocument stays false. Modified and the word count are set on
  // purpose, to show that a missing document outweighs them.
  TStatusFacts none;
  none.Modified = true;
  none.Words = 5;
  cases.push_back({"no document, no text", sbModified, none, ""});
  cases.push_back({"no document, no count", sbWords, none, ""});
  for (const TCase& c : cases) EXPECT_EQ(StatusFieldText(c.Kind, c.Facts), c.Expected) << c.What;
}

TEST(StatusBarTexts, HintsJoinTheirPartsWithAFullStop) {
  struct TCase {
    const char* What;
    int Kind;
    TStatusFacts Facts;
    std::string Expected;
  };
  std::vector<TCase> cases;
  // The same scheme as in the test above, with hints as the expected texts.
  auto add = [&](const char* what, int kind, auto change, std::string expected) {
    TStatusFacts f = Doc();
    change(f);
    cases.push_back({what, kind, f, std::move(expected)});
  };
  // Two carriage returns separate the paragraphs of a hint; the pieces kept in variables are
  // shared by several cases.
  const std::string caret = "Caret position in document.\r\rClick to go to another document location.";
  const std::string options = "\r\rRight-click for options.";
  add(
      "caret", sbPage, [](TStatusFacts&) {}, caret);
  add(
      "caret with bookmarks", sbLine, [](TStatusFacts& f) { f.HasBookmarks = true; },
      caret + "\r\rRight-click to go to a bookmarked location.");
  // The bookmarks exist, but while a header or footer is edited the hint falls back to the plain
  // one.
  add(
      "bookmarks are not offered in a header", sbPage,
      [](TStatusFacts& f) { f.HasBookmarks = true, f.EditingHeaderFooter = true; }, caret);
  add(
      "unmodified", sbModified, [](TStatusFacts&) {}, "Modified/Unmodified");
  add(
      "modified gains a full stop before its extra", sbModified, [](TStatusFacts& f) { f.Modified = true; },
      "Modified/Unmodified.\r\rClick to save changes.");
  add(
      "typing mode", sbInsert, [](TStatusFacts&) {}, "Insert/Overwrite mode.\r\rClick to toggle.");
  add(
      "language", sbLanguage, [](TStatusFacts&) {}, "Current language.\r\rClick to change." + options);
  const std::string statistics = ".\r\rClick to open the dialog with detailed statistics.";
  add(
      "words of the document", sbWords, [](TStatusFacts&) {}, "Number of words in document" + statistics);
  // Both a selection and several chosen documents are present: for the word count the selection
  // wins.
  add(
      "words of the selection", sbWords, [](TStatusFacts& f) { f.HasSelection = true, f.SelectedDocuments = 2; },
      "Number of words in selection" + statistics);
  add(
      "words of selected documents", sbWords, [](TStatusFacts& f) { f.SelectedDocuments = 2; },
      "Number of words in selected documents" + statistics);
  // The same combination as for the words, but a file size has no meaning for a selection, so here
  // the chosen documents win.
  add(
      "file size of selected documents", sbFileSize,
      [](TStatusFacts& f) { f.HasSelection = true, f.SelectedDocuments = 3; },
      "Combined file size of selected documents" + statistics);
  add(
      "writing time", sbWritingTime, [](TStatusFacts&) {}, "Writing time (Hours:Minutes:Seconds)." + options);
  // The hint follows the field's text: while there is no speed to show, it says how to get one.
  add(
      "writing speed not shown yet", sbWritingSpeed, [](TStatusFacts&) {},
      "Writing speed.\r\rType more text to make this information available." + options);
  add(
      "writing speed shown", sbWritingSpeed, [](TStatusFacts& f) { f.TypedChars = 100, f.WritingTimeMs = 60000; },
      "Writing speed." + options);
  const std::string target =
      "Writing target.\r\rClick to specify the amount of words or characters that you want to add to this document.";
  add(
      "target", sbTarget, [](TStatusFacts& f) { f.TargetAmount = 10, f.TargetProgress = 3; }, target);
  // The target field shows 0 in this state, so the hint is where the user learns why.
  add(
      "more removed than added", sbTarget, [](TStatusFacts& f) { f.TargetAmount = 10, f.TargetProgress = -3; },
      target + "\r\rNote: after setting the writing target, you removed more text than added.");
  add(
      "zoom", sbZoom, [](TStatusFacts&) {}, "Zoom level.\r\rClick to open the Zoom dialog.");
  add(
      "pictures only", sbIcons, [](TStatusFacts&) {}, "");
  for (const TCase& c : cases) EXPECT_EQ(StatusFieldHint(c.Kind, c.Facts), c.Expected) << c.What;
  // Without a document only the two global fields have hints.
  EXPECT_EQ(StatusFieldHint(sbModified, TStatusFacts()), "");
  EXPECT_EQ(StatusFieldHint(sbNotifications, TStatusFacts()), "Notifications");
  EXPECT_EQ(StatusFieldHint(sbColorMode, TStatusFacts()), "Color mode");
}

TEST(StatusBarTexts, ContextPanelSpeaksOfTheInstancesFound) {
  // The literals are cut after an escape wherever a digit follows, because a hexadecimal escape
  // takes in every hex digit after it: "\x02" and "2" written together would become a single
  // character.
  const std::string links =
      "        \x01\x02"
      "2\x03[\x0c...\x0c]\x01   \x01\x02"
      "3\x03[\x0c?\x0c]\x01   \x01\x02"
      "4\x03[\x0cX\x0c]\x01";
  // Finished with several hits: the count is the link that selects them.
  EXPECT_EQ(ContextPanelText(1234, true, 9, false),
            "The document contains \x01\x02"
            "1\x03\x0c" +
                FormatNumberGrouped(1234) + "\x0c instances\x01 of the selected text." + links);
  // The last argument chooses between document and header/footer. The step counter is 0 here and
  // does not matter once the search has finished.
  EXPECT_EQ(ContextPanelText(3, true, 0, true),
            "The active header/footer contains \x01\x02"
            "1\x03\x0c"
            "3\x0c instances\x01 of the selected text." +
                links);
  // While searching: no link, a spinner that turns with the step counter.
  EXPECT_EQ(ContextPanelText(5, false, 5, false),
            "The document contains \x0c"
            "5\x0e"
            "255\x0e ...  \x0e\x0e\x0c instances of the selected text." +
                links);
  // With step 4 the dots stand one place further left than with step 5 above. A single hit uses
  // the singular and, unlike a finished search with one hit, is still reported.
  EXPECT_EQ(ContextPanelText(1, false, 4, true),
            "The active header/footer contains \x0c"
            "1\x0e"
            "255\x0e...   \x0e\x0e\x0c instance of the selected text." +
                links);
  // Nothing to say: a single finished hit, or a search that only just started.
  EXPECT_EQ(ContextPanelText(1, true, 9, false), "");
  EXPECT_EQ(ContextPanelText(0, true, 9, false), "");
  // Seven hits are already known, but at step 2 the search is too young for the panel; this keeps
  // it from flashing up during short searches.
  EXPECT_EQ(ContextPanelText(7, false, 2, false), "");
}

TEST(StatusBarTexts, ElapsedTimeTakesTheRemainderOfTheMinute) {
  EXPECT_EQ(FormatElapsedTime(0), "00:00:00");
  EXPECT_EQ(FormatElapsedTime(59999), "00:00:59");
  EXPECT_EQ(FormatElapsedTime(3600000 + 3000), "01:00:03");
  // 100 hours, one minute and one second: the hours are neither wrapped at a day nor cut to two
  // digits.
  EXPECT_EQ(FormatElapsedTime(100.0 * 3600000 + 61000), "100:01:01");
  // A negative time is shown as zero.
  EXPECT_EQ(FormatElapsedTime(-5), "00:00:00");
}

TEST(StatusBarZoom, TrackPositionsMapToZoomValues) {
  // Half width 100, snap zone 2.
  struct {
    // Position 100 is the middle. The left half runs from 10 to 100 %, so 50 gives 10 + 90 * 0.5 =
    // 55; the right half runs from 100 to 500 %, so 175 gives 100 + 400 * 0.75 = 400. Values
    // between are brought to steps: 52 lies at 56.8 and gives 55, 151 lies at 304 and gives 310.
    // Positions 98 to 102 snap to 100, while 97 is already outside the zone.
    int32_t Dx, Expected;
  } cases[] = {{100, 100}, {98, 100}, {102, 100}, {0, 10},    {200, 500}, {50, 55},
               {51, 55},   {52, 55},  {151, 310}, {175, 400}, {97, 95}};
  for (auto& c : cases) EXPECT_EQ(ZoomOnTrack(c.Dx, 100, 2), c.Expected) << c.Dx;
  // A track without width cannot divide by its half width.
  EXPECT_EQ(ZoomOnTrack(0, 0, 2), 100);
  EXPECT_EQ(ZoomOnTrack(7, 0, 2), 100);
}

// Holds a form with a status bar in it. The form is never shown to a user; its size and alignment
// are driven by hand so that the bar's layout can be checked at chosen widths.
class StatusBarFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 900, 200);
    // The form is the owner of the bar as well as its parent, and the fixture does not delete the
    // bar itself.
    Bar = new TStatusBar(Form.get());
    Bar->SetParent(Form.get());
    Form->AlignControls();
  }
  // Resizes the form and aligns its controls at once, so the bar has its new width when this
  // returns. The bar spans the form: at a width of 1200 its last field ends at 1200.
  void SetWidth(int32_t width) {
    Form->SetBounds(0, 0, width, 200);
    Form->AlignControls();
  }
  std::unique_ptr<TForm> Form;
  TStatusBar* Bar = nullptr;
};

TEST_F(StatusBarFixture, NarrowBarsDropTheLeftFieldsFromTheRight) {
  TStatusFacts f = Doc();
  // Sets the lowest 21 bits, so that all the fields tested here are asked for and only the lack of
  // room can hide one.
  Bar->FieldSet = 0x1FFFFF;
  // Off by default, which would hide the notifications field for a reason other than width.
  Bar->NotificationShown = true;
  // Without a target the field has no text to show, and the target is the field that must be seen
  // to go first.
  f.TargetAmount = 100;
  Bar->Fill(f);
  SetWidth(2000);
  Bar->FitFields();
  // At 2000 there is room for everything, so the mask of fields hidden for lack of space is empty.
  EXPECT_EQ(Bar->AutoHidden(), 0u);
  SetWidth(600);
  Bar->FitFields();
  // The writing target goes first, the caret position last; the right
  // group stays.
  EXPECT_FALSE(Bar->FieldVisible(sbTarget));
  // Relies on the order of the field kinds: 0 to sbTarget form the left group, sbDraft to
  // sbNotifications the right one.
  for (int k = sbDraft; k <= sbNotifications; ++k) EXPECT_TRUE(Bar->FieldVisible(k)) << k;
  // Far too narrow even for the right group, which nevertheless stays; only left fields are given
  // up.
  SetWidth(50);
  Bar->FitFields();
  for (int k = 0; k <= sbTarget; ++k) EXPECT_FALSE(Bar->FieldVisible(k)) << k;
  for (int k = sbDraft; k <= sbNotifications; ++k) EXPECT_TRUE(Bar->FieldVisible(k)) << k;
  // Fields left visible lie in kind order, the right group at the right edge.
  SetWidth(1200);
  const TRect page = Bar->GetFieldRect(sbPage), zoom = Bar->GetFieldRect(sbZoom);
  EXPECT_LT(page.Right, zoom.Left);
  EXPECT_EQ(Bar->GetFieldRect(sbNotifications).Right, 1200);
}

TEST_F(StatusBarFixture, HiddenNotificationsAndSpellingOfReadOnlyDocuments) {
  TStatusFacts f = Doc();
  // The spelling field disappears for a document that cannot be edited. The notifications field is
  // hidden because NotificationShown was not set.
  f.ReadOnly = true;
  Bar->Fill(f);
  Bar->FitFields();
  EXPECT_FALSE(Bar->FieldVisible(sbNotifications));
  EXPECT_FALSE(Bar->FieldVisible(sbSpelling));
  EXPECT_TRUE(Bar->FieldVisible(sbZoom));
}

TEST_F(StatusBarFixture, ProgressAndMessages) {
  EXPECT_EQ(Bar->ProgressSegments(5), 0);  // an empty range draws nothing
  Bar->SetProgressRange(0, 40);
  // A position beyond the range is held at its upper end, here 40.
  Bar->SetProgress(100);
  EXPECT_EQ(Bar->ProgressPosition(), 40);
  EXPECT_EQ(Bar->ProgressSegments(10), 5);
  Bar->ShowMessage(TStatusMessageKind::Progress, "Loading");
  EXPECT_EQ(Bar->MessageKind(), TStatusMessageKind::Progress);
  // Ending a message clears its text together with its kind, so an old text cannot come back with
  // the next message.
  Bar->ShowMessage(TStatusMessageKind::None, "");
  EXPECT_EQ(Bar->MessageKind(), TStatusMessageKind::None);
  EXPECT_EQ(Bar->MessageText(), "");
  // A text message without text would blank the bar: the fields show.
  Bar->ShowMessage(TStatusMessageKind::Text, "Move to where?");
  EXPECT_EQ(Bar->MessageKind(), TStatusMessageKind::Text);
  Bar->ShowMessage(TStatusMessageKind::Text, "");
  EXPECT_EQ(Bar->MessageKind(), TStatusMessageKind::None);
  EXPECT_EQ(Bar->MessageText(), "");
}

TEST_F(StatusBarFixture, ZoomSliderPartsAndClicks) {
  TStatusFacts f = Doc();
  Bar->Fill(f);
  SetWidth(900);
  const auto parts = Bar->GetZoomParts(true);
  // The parts come in a fixed order: 0 the minus button, 1 the track, 2 the thumb, 3 the plus
  // button. ZoomPartAt answers with the same numbers.
  const TRect& track = parts[1];
  const int32_t mid = (track.Left + track.Right) / 2;
  const int32_t y = (track.Top + track.Bottom) / 2;
  // The two ends and the middle of the track give the fixed points of the scale, 10, 100 and 500
  // %.
  EXPECT_EQ(Bar->ZoomAt(track.Left), 10);
  EXPECT_EQ(Bar->ZoomAt(track.Left + (track.Right - track.Left) / 2), 100);
  EXPECT_EQ(Bar->ZoomAt(track.Right), 500);
  // The thumb wins over the track; the buttons lie at the ends.
  EXPECT_EQ(Bar->ZoomPartAt(TPoint{parts[2].Left + 1, y}), 2);
  EXPECT_EQ(Bar->ZoomPartAt(TPoint{parts[0].Left + 1, y}), 0);
  EXPECT_EQ(Bar->ZoomPartAt(TPoint{parts[3].Left + 1, y}), 3);
  // 20 pixels right of the middle is clear of the thumb, which sits in the middle at 100 %, so the
  // track itself is hit.
  EXPECT_EQ(Bar->ZoomPartAt(TPoint{mid + 20, y}), 1);
  // At 100 % the thumb sits on the centre of the track.
  EXPECT_NEAR((parts[2].Left + parts[2].Right) / 2, mid, 2);
}

TEST_F(StatusBarFixture, FieldClicksRunTheirCommands) {
  std::vector<int32_t> run;
  bool target = false;
  Bar->OnCommand = [&](int32_t id) { run.push_back(id); };
  Bar->OnWritingTarget = [&] { target = true; };
  for (int k : {sbModified, sbWords, sbFileSize, sbDraft, sbDraftWrap, sbPrintLayout, sbZoom, sbIcons})
    Bar->ClickField(k);
  // Eight clicks, seven commands: the words and file size fields share 600, and sbIcons runs
  // nothing.
  EXPECT_EQ(run, (std::vector<int32_t>{180, 600, 600, 8100, 8102, 8101, 6200}));
  // The writing target has a callback of its own and does not go through OnCommand.
  Bar->ClickField(sbTarget);
  EXPECT_TRUE(target);
}

TEST_F(StatusBarFixture, ZoomButtonsStepOnAClickAndRepeatWhileHeld) {
  // Time stands still unless the test advances it, so the repeat delays can be checked to the
  // millisecond without waiting.
  TScopedManualClock clock;
  TStatusFacts f = Doc();
  Bar->Fill(f);
  SetWidth(900);
  const auto parts = Bar->GetZoomParts(true);
  const TPoint plus{parts[3].Left + 1, (parts[3].Top + parts[3].Bottom) / 2};
  const TPoint minus{parts[0].Left + 1, plus.Y};
  // Reads the value back from the bar's own facts. The local f keeps its old zoom, as the bar
  // updates only its own copy.
  const auto zoom = [&] { return Bar->Facts().Zoom; };
  // A short click steps once, on release.
  SimulateMouseDown(Bar, TMouseButton::mbLeft, plus.X, plus.Y);
  // Pressing alone changes nothing yet, because it is not known whether this will be a click or a
  // hold.
  EXPECT_EQ(zoom(), 100);
  SimulateMouseUp(Bar, TMouseButton::mbLeft, plus.X, plus.Y);
  EXPECT_EQ(zoom(), 110);
  // Held: the first repeat after 350 ms, then every 50 ms; the release
  // adds no step.
  SimulateMouseDown(Bar, TMouseButton::mbLeft, plus.X, plus.Y);
  // After 300 ms the call to ZoomRepeat does nothing; after 351 ms it makes one step, from 110 to
  // 120. The test calls ZoomRepeat itself in place of a timer.
  for (uint32_t ms : {300u, 51u}) {
    clock.Clock.Advance(ms);
    Bar->ZoomRepeat();
  }
  EXPECT_EQ(zoom(), 120);
  // 40 ms after the last step is too early. The 11 ms that follow make it 51 and allow the next
  // step, to 130.
  clock.Clock.Advance(40);
  Bar->ZoomRepeat();
  EXPECT_EQ(zoom(), 120);
  clock.Clock.Advance(11);
  Bar->ZoomRepeat();
  EXPECT_EQ(zoom(), 130);
  SimulateMouseUp(Bar, TMouseButton::mbLeft, plus.X, plus.Y);
  EXPECT_EQ(zoom(), 130);
  // The limits hold.
  f.Zoom = 10;
  // Filling replaces the zoom the bar had reached by clicking, so the limit tests start from
  // exactly 10 and 500.
  Bar->Fill(f);
  SimulateMouseDown(Bar, TMouseButton::mbLeft, minus.X, minus.Y);
  SimulateMouseUp(Bar, TMouseButton::mbLeft, minus.X, minus.Y);
  EXPECT_EQ(zoom(), 10);
  f.Zoom = 500;
  Bar->Fill(f);
  SimulateMouseDown(Bar, TMouseButton::mbLeft, plus.X, plus.Y);
  SimulateMouseUp(Bar, TMouseButton::mbLeft, plus.X, plus.Y);
  EXPECT_EQ(zoom(), 500);
}

TEST_F(StatusBarFixture, ViewButtonsAreHintedWithTheirCommandCaptions) {
  Bar->Fill(Doc());
  SetWidth(900);
  const TRect draft = Bar->GetFieldRect(sbDraft);
  // Receives the area for which the hint holds; for a field it begins at the field's left edge.
  TRect bound;
  EXPECT_EQ(Bar->HintAt(draft.Left + 2, draft.Top + 2, bound), "Draft View");
  EXPECT_EQ(bound.Left, draft.Left);
  const TRect print = Bar->GetFieldRect(sbPrintLayout);
  EXPECT_EQ(Bar->HintAt(print.Left + 2, print.Top + 2, bound), "Print Layout View");
  const TRect zoom = Bar->GetFieldRect(sbZoom);
  // The zoom percentage field has a hint text of its own, while the view buttons beside it take
  // the caption of their command.
  EXPECT_EQ(Bar->HintAt(zoom.Left + 2, zoom.Top + 2, bound), "Zoom level.\r\rClick to open the Zoom dialog.");
}

TEST_F(StatusBarFixture, ZoomSliderHintsFollowThePartUnderThePointer) {
  Bar->Fill(Doc());
  SetWidth(900);
  const std::array<TRect, 4> parts = Bar->GetZoomParts();
  TRect bound;
  // Asks in the centre of a part, where neighbouring parts cannot interfere.
  auto hintIn = [&](const TRect& r) { return Bar->HintAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, bound); };
  EXPECT_EQ(hintIn(parts[0]), "Zoom out");
  EXPECT_EQ(hintIn(parts[3]), "Zoom in");
  EXPECT_EQ(hintIn(parts[2]), "Zoom");
  // Over the track the hint names the zoom there and starts at the pointer.
  const int32_t x = parts[1].Left + 2;
  EXPECT_EQ(Bar->HintAt(x, (parts[1].Top + parts[1].Bottom) / 2, bound),
            "Zoom " + std::to_string(Bar->ZoomAt(x)) + "%");
  // The zoom named in the hint changes along the track, so the area begins at the pointer and not
  // at the left end of the track; a hint for the whole track would soon be out of date.
  EXPECT_EQ(bound.Left, x);
  // Without a document the document's fields say nothing.
  Bar->Fill(TStatusFacts());
  // The rectangle still comes from the time when a document was open; the place is the same, only
  // the facts are gone.
  EXPECT_EQ(hintIn(parts[0]), "");
}

TEST(StatusBarTexts, SpellingIndicatorAndContextMenusByField) {
  TStatusFacts f = Doc();
  // Cell 23 is the picture for checking switched off. The resting states 1 to 4 follow it directly
  // as cells 24 to 27.
  EXPECT_EQ(SpellingGlyphCell(f), 23);  // checking as you type is off
  EXPECT_EQ(StatusFieldHint(sbSpelling, f), "Automatic spellchecking disabled.\r\rRight-click for options.");
  f.SpellAsYouType = true;
  for (uint8_t state : {1, 2, 3, 4}) {
    f.SpellState = state;
    EXPECT_EQ(SpellingGlyphCell(f), 23 + state);
  }
  // Checking turns through cells 28 to 33.
  f.SpellState = 5;
  // Seven frames for six cells: frame 6 must come back to cell 28.
  for (int32_t frame = 0; frame < 7; ++frame) {
    f.SpellFrame = frame;
    EXPECT_EQ(SpellingGlyphCell(f), 28 + frame % 6);
  }
  EXPECT_EQ(StatusFieldHint(sbSpelling, f), "Automatic spellchecking in progress.\r\rRight-click for options.");
  // The state still says that checking is running, but in print preview there is neither a picture
  // nor a hint; -1 means that nothing is drawn.
  f.PrintPreview = true;
  EXPECT_EQ(SpellingGlyphCell(f), -1);
  EXPECT_EQ(StatusFieldHint(sbSpelling, f), "");

  struct TCase {
    int Field;
    bool Bookmarks, HeaderFooter, Preview;
    const char* Menu;
  };
  // The bookmarks menu appears only while the body text is edited; in a header or footer the
  // general menu comes instead. The field -1 stands for a click beside all fields, which also gets
  // the general menu.
  for (const TCase& c :
       {TCase{sbPage, false, false, false, "STATBAR"}, TCase{sbPage, true, false, false, "bookmarks"},
        TCase{sbLine, true, true, false, "STATBAR"}, TCase{sbSpelling, false, false, false, "STATBAR_SPLCHCK"},
        TCase{sbSpelling, false, false, true, ""}, TCase{sbWritingTime, false, false, false, "STATBAR_WRITINGDATA"},
        TCase{sbWritingSpeed, false, false, false, "STATBAR_WRITINGDATA"},
        TCase{sbZoom, false, false, false, "STATBAR"}, TCase{-1, false, false, false, "STATBAR"}}) {
    TStatusFacts g = Doc();
    g.HasBookmarks = c.Bookmarks;
    g.EditingHeaderFooter = c.HeaderFooter;
    g.PrintPreview = c.Preview;
    EXPECT_EQ(FieldMenuName(c.Field, g, false), c.Menu) << c.Field;
  }
  // The last argument decides whether the language field opens its own menu or the general one.
  EXPECT_EQ(FieldMenuName(sbLanguage, Doc(), true), "language");
  EXPECT_EQ(FieldMenuName(sbLanguage, Doc(), false), "STATBAR");
  EXPECT_EQ(FieldMenuName(sbZoom, TStatusFacts(), false), "");
}

TEST(StatusBarTexts, CountHintsSpeakOfTheirScope) {
  TStatusFacts f = Doc();
  EXPECT_EQ(StatusFieldHint(sbCharsNoSpaces, f),
            "Number of characters (without spaces) in document.\r\rClick to open the dialog with detailed statistics.");
  f.HasSelection = true;
  EXPECT_EQ(StatusFieldHint(sbChars, f),
            "Number of characters (with spaces) in selection.\r\rClick to open the dialog with detailed statistics.");
  // The selection is switched off first, since it would take precedence over the chosen documents.
  f.HasSelection = false;
  f.SelectedDocuments = 2;
  EXPECT_EQ(StatusFieldHint(sbChars, f),
            "Number of characters (with spaces) in selected documents.\r\rClick to open the dialog with detailed "
            "statistics.");
}

TEST_F(StatusBarFixture, ClicksOnTheCaretSpellingAndZoomFields) {
  // Both command callbacks write into this one list. Commands without a parameter are entered with
  // -1, so they can be told from those that pass a value, and the order across both kinds is kept.
  std::vector<std::pair<int32_t, int32_t>> run;
  std::vector<std::string> menus;
  Bar->OnParamCommand = [&](int32_t id, int32_t value) { run.push_back({id, value}); };
  Bar->OnCommand = [&](int32_t id) { run.push_back({id, -1}); };
  Bar->OnMenu = [&](const std::string& name, TPoint) { menus.push_back(name); };
  TStatusFacts f = Doc();
  // A second section is what divides the caret field into a page half and a section half.
  f.SectionCount = 2;
  f.Page = 12;
  f.PageTotal = 30;
  Bar->Fill(f);
  SetWidth(900);
  // The caret field goes to a page on its left half, to a section on the
  // right; the line field to a line.
  const TRect page = Bar->GetFieldRect(sbPage);
  // The last argument is the horizontal position of the click in the bar; two pixels inside either
  // edge is surely in the wanted half.
  Bar->ClickField(sbPage, 0, page.Left + 2);
  Bar->ClickField(sbPage, 0, page.Right - 2);
  Bar->ClickField(sbLine);
  // One command with three values: 0 for a page, 1 for a section, 3 for a line.
  EXPECT_EQ(run, (std::vector<std::pair<int32_t, int32_t>>{{203600, 0}, {203600, 1}, {203600, 3}}));
  run.clear();
  // With one section the whole field goes to a page.
  f.SectionCount = 1;
  Bar->Fill(f);
  // The same place as the click that led to a section before, now expected to lead to a page.
  Bar->ClickField(sbPage, 0, page.Right - 2);
  EXPECT_EQ(run.back(), (std::pair<int32_t, int32_t>{203600, 0}));
  // Without checking as you type the spelling field opens its menu.
  Bar->ClickField(sbSpelling);
  EXPECT_EQ(menus, (std::vector<std::string>{"STATBAR_SPLCHCK"}));
  // A right click opens the field's menu.
  const TRect time = Bar->GetFieldRect(sbZoom);
  // The pointer is moved there first, as it would be with a real mouse, before the button is
  // released.
  SimulateMouseMove(Bar, time.Left + 2, time.Top + 2);
  SimulateMouseUp(Bar, TMouseButton::mbRight, time.Left + 2, time.Top + 2);
  EXPECT_EQ(menus.back(), "STATBAR");

  // The zoom thumb: one click does nothing, a second one soon after opens
  // the Zoom dialog.
  TScopedManualClock clock;
  run.clear();
  const auto parts = Bar->GetZoomParts(true);
  const TPoint thumb{(parts[2].Left + parts[2].Right) / 2, (parts[2].Top + parts[2].Bottom) / 2};
  // A full click without any drag: press and release happen at the same point.
  auto click = [&] {
    SimulateMouseMove(Bar, thumb.X, thumb.Y);
    SimulateMouseDown(Bar, TMouseButton::mbLeft, thumb.X, thumb.Y);
    SimulateMouseUp(Bar, TMouseButton::mbLeft, thumb.X, thumb.Y);
  };
  click();
  EXPECT_TRUE(run.empty());
  clock.Clock.Advance(100);
  click();
  EXPECT_EQ(run, (std::vector<std::pair<int32_t, int32_t>>{{6200, -1}}));
  // Too long after the last click to count as a second one, so the command is not run again.
  clock.Clock.Advance(5000);
  click();
  EXPECT_EQ(run.size(), 1u);
}

TEST_F(StatusBarFixture, TheContextPanelShowsBetweenTheFieldGroups) {
  TStatusFacts f = Doc();
  // Wide enough to leave a gap between the left and the right fields, which is where the panel
  // goes.
  SetWidth(1400);
  // Nothing while no instances are highlighted, or only one after the
  // search finished.
  Bar->Fill(f);
  // The panel does not exist until there is something to show.
  EXPECT_EQ(Bar->ContextPanel(), nullptr);
  // In these facts -2 means that the instances are highlighted and the search has finished, while
  // -1, used further down, means that there is no highlighting.
  f.InstanceCursor = -2;
  f.InstanceHits = 1;
  Bar->Fill(f);
  EXPECT_EQ(Bar->ContextPanel(), nullptr);
  f.InstanceHits = 12;
  Bar->Fill(f);
  ASSERT_NE(Bar->ContextPanel(), nullptr);
  // The reference stays in use through the following calls to Fill: the bar hides and shows the
  // same panel instead of making a new one.
  TContextPanel& panel = *Bar->ContextPanel();
  EXPECT_TRUE(panel.Visible());
  EXPECT_NE(Utf16ToUtf8(panel.Box()->Text).find("instances"), std::string::npos);
  // It lies on one line between the last left field and the first right one.
  EXPECT_EQ(panel.Box()->Lines().size(), 1u);
  // Both limits are read from the fields themselves, so the check holds for whatever text widths
  // the font gives.
  EXPECT_GE(panel.Left(), Bar->GetFieldRect(sbSpelling).Right);
  EXPECT_LE(panel.Left() + panel.Width(), Bar->GetFieldRect(sbDraft).Left);
  // The Find pane showing the hits, or the highlighting ending, hides it.
  f.FindPaneShowsHits = true;
  Bar->Fill(f);
  EXPECT_FALSE(panel.Visible());
  f.FindPaneShowsHits = false;
  Bar->Fill(f);
  // Shown again with the same hits as soon as the Find pane lets go of them; the facts have
  // otherwise not changed.
  EXPECT_TRUE(panel.Visible());
  f.InstanceCursor = -1;
  Bar->Fill(f);
  EXPECT_FALSE(panel.Visible());
  // The numbers are those written into the links by ContextPanelText: 1 is the count and 4 the "X"
  // at the end.
  EXPECT_EQ(TContextPanel::LinkHint(4), "Close");
  EXPECT_EQ(TContextPanel::LinkHint(1), "Click to select all the highlighted instances.");
}
