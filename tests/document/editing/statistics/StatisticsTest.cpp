/*
 * Checks the figures a document reports about itself: words, sentences, characters and paragraphs,
 * the text report built from them, the accumulated editing time, the dominant language and whether
 * its window is busy. Most tests build a small document from a markup string, set the state in
 * question through the document's facets and compare the result with numbers worked out by hand.
 * Some of that state is global: the character classes, the clock and the stored writing data
 * outlive a single document. The tests that change it put it back at their end, so that later
 * tests start from the same ground.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/editing/statistics/DocStatistics.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/stories/StoryBuilder.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsBlobs.h"
#include "platform/base/Clock.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestSupport.h"

namespace {

// Apostrophes inside words, as the default options have it.
class Statistics : public ::testing::Test {
 protected:
  // The tables are filled first and the apostrophe setting is laid over them, so the order
  // matters. The destructor fills them afresh, which keeps the setting from reaching other tests.
  Statistics() {
    InitCharClasses();
    SetApostropheIsDelimiter(0);
  }
  ~Statistics() override { InitCharClasses(); }
  TFakeDocHost host;
};

// A negative mode counts without any special mode. Otherwise the mode is on only during the count
// and is switched off afterwards, so the same document can be counted again in another mode.
TDocStatistics Count(TDoc& doc, int mode = -1) {
  TDocStatistics s;
  if (mode >= 0) DocCore(doc).SetMode(mode, true);
  DocInfo(doc).CountStatistics(false, s);
  if (mode >= 0) DocCore(doc).SetMode(mode, false);
  return s;
}

// The whole caret is reset before its position is set, so nothing left from an earlier placement
// affects the insertion. Story 2 makes an endnote, as the counts after the call below show.
void AddNote(TDoc& doc, int32_t par, int32_t offset, uint8_t story) {
  DocSelection(doc).Caret = TCaretPos{};
  DocSelection(doc).Caret.Pos = MakePos(par, offset);
  TInsertNote_Options o;
  o.Story = story;
  RunOperation(doc, [&] { DocNotes(doc).InsertNote(o); });
}

TEST_F(Statistics, CountsOfFixturesMatchTheCountsMadeByHand) {
  struct TCase {
    const char* Text;
    int32_t Words, Sentences, CharsWithoutSpaces, CharsWithSpaces, Paragraphs;
  };
  // In the second text "5.6" gives two words, so with 1234, No, 7 and up there are six. Its
  // characters are 8 and 6 without spaces, 14 together, and three spaces make 17; the paragraph
  // break adds none. The empty text still has one paragraph.
  const TCase cases[] = {
      // An apostrophe joins, a hyphen parts a word.
      {"It's a well-known fact.", 5, 1, 20, 23, 1},
      // Numbers are words; a sentence of digits and punctuation is not one.
      {"1234 5.6!\nNo 7 up.", 6, 1, 14, 17, 2},
      // Tabs and line breaks are no characters; a non-breaking space and
      // hyphen are (the space not without spaces), and both part words.
      {"a{tab}b{br}c{nbsp}d{nbhy}e", 5, 1, 6, 7, 1},
      // Text inside a field counts like any other; marks do not.
      {"see {<F:0:33}12{>F} now", 3, 1, 8, 10, 1},
      {"", 0, 0, 0, 0, 1},
  };
  for (const TCase& c : cases) {
    TUndoTestDoc d(c.Text);
    const TDocStatistics s = Count(d.Doc());
    EXPECT_EQ(s.Words, c.Words) << c.Text;
    EXPECT_EQ(s.Sentences, c.Sentences) << c.Text;
    EXPECT_EQ(s.CharsWithoutSpaces, c.CharsWithoutSpaces) << c.Text;
    EXPECT_EQ(s.CharsWithSpaces, c.CharsWithSpaces) << c.Text;
    EXPECT_EQ(s.Paragraphs, c.Paragraphs) << c.Text;
  }
}

TEST_F(Statistics, NotesAreCountedHeadersAndFootersAreNot) {
  // An empty main text with one footnote, and a header.
  TUndoTestDoc d("{nopar}\n#headers\nheader words here");
  TDoc& doc = d.Doc();
  {
    // The paragraph starts without its mark, so the reference can be appended first and the mark
    // put behind it. The body is handed to the builder before Commit, and the count comes after
    // that.
    TStoryBuilder builder(doc);
    TField* reference = builder.AddNoteReference(*DocCore(doc).GetPar(0), false);
    DocCore(doc).GetPar(0)->AppendCode(icSpecialChar, chParMark);
    TPar* body = DocCore(doc).NewPar();
    body->AppendText(u"Three little words.");
    builder.AddNoteBody(*reference, {body});
    builder.Commit();
  }
  TDocStatistics s = Count(doc);
  EXPECT_EQ(s.Footnotes, 1);
  EXPECT_EQ(s.Endnotes, 0);
  // The three words are those of the note; counting the header would give six. "Three little
  // words." has 19 characters, and the two paragraphs are the empty main one and the note's.
  EXPECT_EQ(s.Words, 3);
  EXPECT_EQ(s.Sentences, 1);
  EXPECT_EQ(s.Paragraphs, 2);
  EXPECT_EQ(s.CharsWithSpaces, 19);

  // An endnote inserted by the user counts as one; its empty body adds a
  // paragraph and the space after its number.
  AddNote(doc, 0, 1, 2);
  s = Count(doc);
  EXPECT_EQ(s.Footnotes, 1);
  EXPECT_EQ(s.Endnotes, 1);
  EXPECT_EQ(s.Words, 3);
  EXPECT_EQ(s.Paragraphs, 3);
  EXPECT_EQ(s.CharsWithSpaces, 20);
}

TEST_F(Statistics, ASelectionCountsItsRangesOnly) {
  TUndoTestDoc d("one two three\nfour five");
  TDoc& doc = d.Doc();
  // After Reset the first item is overwritten in place and the other two are added, which selects
  // "two", "four" and "five". Their 3 + 4 + 4 characters make 11, and each range counts as a
  // paragraph, although two of them lie in the same one.
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 4, 0, 7);
  DocSelection(doc).Selection->Add(1, 0, 1, 4);
  DocSelection(doc).Selection->Add(1, 5, 1, 9);
  const TDocStatistics s = Count(doc);
  EXPECT_EQ(s.Words, 3);
  EXPECT_EQ(s.CharsWithSpaces, 11);
  EXPECT_EQ(s.Paragraphs, 3);

  std::string text, caption;
  BuildStatisticsReport(doc, text, caption);
  EXPECT_EQ(text.substr(0, text.find('\r')), "Selected fragments: 3");
  EXPECT_EQ(caption, "Selection Statistics");
}

TEST_F(Statistics, TheReducedAndQuickCountsLeaveTheirPartsOut) {
  TUndoTestDoc d("Alpha beta. Gamma!\nDelta");
  TDoc& doc = d.Doc();
  const TDocStatistics full = Count(doc);
  EXPECT_EQ(full.Words, 4);
  // "Delta" counts as a sentence without any closing punctuation, ended by its paragraph alone.
  EXPECT_EQ(full.Sentences, 3);
  EXPECT_EQ(full.Paragraphs, 2);
  for (int mode : {mfReducedCount, mfQuickCount}) {
    const TDocStatistics s = Count(doc, mode);
    EXPECT_EQ(s.Words, 4) << mode;
    EXPECT_EQ(s.CharsWithSpaces, full.CharsWithSpaces) << mode;
    EXPECT_EQ(s.Sentences, 0) << mode;
    EXPECT_EQ(s.Paragraphs, 0) << mode;
  }
}

TEST_F(Statistics, TheReportListsTheCountsFormatAndSize) {
  TUndoTestDoc d("One two.");
  TDoc& doc = d.Doc();
  DocView(doc).ViewMode = vmDraft;
  DocCore(doc).SetMode(mfNeverSaved, true);
  std::string text, caption;
  BuildStatisticsReport(doc, text, caption);
  EXPECT_EQ(caption, "Document Statistics");
  // The whole text is compared, so the order of the lines, the empty lines before the file size
  // and the carriage returns as separators are fixed too.
  EXPECT_EQ(text,
            "Words: 2\rSentences: 1\rChar. (without spaces): 7\rChar. (with spaces): 8\rParagraphs: 1\rLines: 0\r"
            "Footnotes: 0\rEndnotes: 0\rTables: 0\rPictures: 0\r\r\rFile size: (unsaved document)\r"
            "Format: Rich Text Format");
  DocCore(doc).SetMode(mfNeverSaved, false);
  DocInfo(doc).Properties.Auto.FileSize = 12345;
  // The revision is set before both reports below, so the format alone decides whether its line
  // appears: plain text leaves it out, RTF shows it.
  DocInfo(doc).Properties.Auto.Revision = 3;
  DocFiles(doc).Format = dfPlainText;
  DocFiles(doc).TextEncoding = 0;
  BuildStatisticsReport(doc, text, caption);
  EXPECT_NE(text.find("File size: 12 345 bytes\rFormat: Plain Text / UTF-8 (without BOM)"), std::string::npos) << text;
  EXPECT_EQ(text.find("Revision"), std::string::npos);
  DocFiles(doc).Format = dfRtf;
  BuildStatisticsReport(doc, text, caption);
  EXPECT_NE(text.find("\rRevision number: 3"), std::string::npos) << text;
}

TEST(EditingTime, LongPausesCountAsOneSecond) {
  TManualClock clock(5000);
  TClock* old = SetClock(&clock);
  TUndoTestDoc d("a");
  TDoc& doc = d.Doc();
  struct TStep {
    // Totals are in milliseconds and build on each other: 1000, then 1000 + 5000, then 1000 more
    // for the 40 s pause, then the full 30000. A pause of exactly 30 s therefore still counts in
    // full.
    uint32_t Wait;
    double Total;
  };
  // The first key counts 1 s; then 5 s; then 40 s counts 1 s; 30 s counts.
  const TStep steps[] = {{0, 1000}, {5000, 6000}, {40000, 7000}, {30000, 37000}};
  for (const TStep& step : steps) {
    clock.Advance(step.Wait);
    DocInfo(doc).AccumulateEditingTime();
    EXPECT_DOUBLE_EQ(DocInfo(doc).EditingTime, step.Total) << step.Wait;
  }
  // The manual clock is a local object, so the former clock must be back in place before this
  // function returns.
  SetClock(old);
}

TEST(DominantLanguage, TheLanguageOfMostParagraphsWins) {
  TFakeDocHost host;
  struct TCase {
    const char* Text;
    int32_t Language;
  };
  // In the last text 1031 comes first but its last paragraph is the fourth, while 1036 ends at the
  // third and wins. The first appearance therefore does not settle a tie.
  const TCase cases[] = {
      {"{c22=1031}a\n{c22=1031}b\n{c22=1036}c", 1031},
      {"{c22=1036}a\n{c22=1031}b\n{c22=1031}c", 1031},
      // Two each: the language whose last paragraph comes first.
      {"{c22=1036}a\n{c22=1036}b\n{c22=1031}c\n{c22=1031}d", 1036},
      {"{c22=1031}a\n{c22=1036}b\n{c22=1036}c\n{c22=1031}d", 1036},
  };
  for (const TCase& c : cases) {
    TUndoTestDoc d(c.Text);
    EXPECT_EQ(DocInfo(d.Doc()).GetDominantLanguage(), c.Language) << c.Text;
  }
}

TEST(EditingTime, SavingStoresWholeSecondsKeystrokesAndTheDayUnderThePath) {
  const std::vector<TDocBlob> kept = GeneralOptions.WritingData.Entries;
  struct TCase {
    double Milliseconds;
    int32_t Seconds;
  };
  // Halves round to even.
  const TCase cases[] = {{0, 0}, {1499.9, 1}, {2500, 2}, {3500, 4}, {61000.4, 61}};
  // 2500 ms is 2.5 s and becomes 2, while 3500 ms is 3.5 s and becomes 4; rounding halves up would
  // give 3 for the former.
  TUndoTestDoc d("a");
  TDoc& doc = d.Doc();
  DocFiles(doc).FilePath = "/tmp/kestrane-editing-time.rtf";
  for (const TCase& c : cases) {
    DocInfo(doc).EditingTime = c.Milliseconds;
    DocInfo(doc).KeyStrokes = 7;
    DocInfo(doc).StoreEditingTime();
    const std::string* record = GeneralOptions.WritingData.Find(DocFiles(doc).FilePath);
    ASSERT_NE(record, nullptr);
    // A record is three 32-bit integers in the order seconds, keystrokes, day. They are copied out
    // because a string's bytes need not be aligned for integers.
    ASSERT_EQ(record->size(), 12u);
    int32_t words[3];
    std::memcpy(words, record->data(), sizeof words);
    EXPECT_EQ(words[0], c.Seconds) << c.Milliseconds;
    EXPECT_EQ(words[1], 7);
    EXPECT_EQ(words[2], TodayDayNumber());
  }
  // One entry per path, however often the document is saved.
  EXPECT_EQ(GeneralOptions.WritingData.Entries.size(), kept.size() + 1);
  GeneralOptions.WritingData.Entries = kept;
}

TEST(WindowBusy, DragAndSelectionStatesAndRulersHoldBackWork) {
  struct TBusyWindow : TFakeDocWindow {
    uint32_t StateFlags() override { return States; }
    bool RulerDragging() override { return Ruler; }
    uint32_t States = 0;
    bool Ruler = false;
  };
  struct TCase {
    uint32_t States;
    bool Ruler;
    bool Busy, BusyForPaint;
  };
  // State 0x20 holds back general work but not painting, and 0x2 holds back neither. Combined with
  // 0x40000 it does not cancel the busy state, and a dragged ruler is enough with no state set.
  const TCase cases[] = {
      {0, false, false, false},           {0x1, false, true, true},        {0x20, false, true, false},
      {0x2, false, false, false},         {0x01000000, false, true, true}, {0, true, true, true},
      {0x40000 | 0x2, false, true, true},
  };
  TTestDoc t("a");
  TDoc& doc = t.Doc();
  EXPECT_FALSE(DocState(doc).IsWindowBusy());  // no window
  auto* window = new TBusyWindow;
  DocState(doc).Window = window;
  for (const TCase& c : cases) {
    window->States = c.States;
    window->Ruler = c.Ruler;
    EXPECT_EQ(DocState(doc).IsWindowBusy(), c.Busy) << std::hex << c.States << " " << c.Ruler;
    EXPECT_EQ(DocState(doc).IsWindowBusyForPaint(), c.BusyForPaint) << std::hex << c.States << " " << c.Ruler;
  }
}

}  // namespace
