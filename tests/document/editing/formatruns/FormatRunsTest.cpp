// Formatting runs, the similar-format selection, the occurrence highlight,
// the Spotlight range and the range preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestSupport.h"

namespace formatrunstest {

namespace {

// The ranges of a fragment as "par:offset-par:offset" joined by spaces.
std::string Ranges(const TCompoundFragment& f) {
  std::string out;
  for (int32_t i = 0; i < f.Count(); ++i) {
    const TTextRange& r = *f.GetItem(i);
    if (!out.empty()) out += ' ';
    out += std::to_string(r.Start.Pos.Par) + ":" + std::to_string(r.Start.Pos.Offset) + "-" +
           std::to_string(r.End.Pos.Par) + ":" + std::to_string(r.End.Pos.Offset);
  }
  return out;
}

void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  DocSelection(doc).Caret = TCaretPos{MakePos(endPar, endOffset), 0, 0};
  // The current formats of the selection, as selecting would set them.
  DocFormats(doc).CurrentCharFormat = DocFormats(doc).GetCharFormatAt(MakePos(startPar, startOffset + 1));
  DocFormats(doc).SelectionParFormat = DocCore(doc).GetPar(startPar)->Format;
}

class TStatusRecorder : public NullMainWindowService {
 public:
  void ShowStatusMessage(TStatusMessageKind, std::string_view text) override { Messages.emplace_back(text); }
  std::vector<std::string> Messages;
};

class FormatRuns : public ::testing::Test {
 protected:
  FormatRuns() : Status(SetMainWindowService, GetMainWindowService, &Recorder) {}
  TFakeDocHost Host;
  TLineLayoutService View;
  TStatusRecorder Recorder;
  TScopedSeam<TMainWindowService> Status;
};

TEST_F(FormatRuns, RunsOfPropertiesAndSpecialCharacters) {
  TTestDoc t(
      "[left=720]ab {b}cd{/b}{tab}e\n"
      "[left=720]{b}fg{/b}\\u2014h");
  TDoc& doc = t.Doc();
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> all(AcquireFragment(), ReleaseFragment);
  DocSelection(doc).GetAllStoryRanges(*all);
  DocFormats(doc).CollectFormatRuns(*all);
  TFormatRunState& state = FormatRunState(doc);
  // Bold runs in both paragraphs, the text between them not bold, and one
  // run of upright text over the paragraph boundary.
  TRunEntry* bold = state.Tables[frCharacter].Find(cpBold, 1);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(Ranges(*bold->Fragment), "0:3-0:5 1:0-1:2");
  TRunEntry* plain = state.Tables[frCharacter].Find(cpBold, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Ranges(*plain->Fragment), "0:0-0:3 0:5-0:8 1:2-1:5");
  TRunEntry* upright = state.Tables[frCharacter].Find(cpItalic, 0);
  ASSERT_NE(upright, nullptr);
  EXPECT_EQ(Ranges(*upright->Fragment), "0:0-1:5");
  // The indent is one run over both paragraphs, keyed by the first-line
  // indent.
  const int32_t noFirstIndent = 0;
  TRunEntry* indent = state.Tables[frParagraph].Find(ppLeftIndent, 720, &noFirstIndent);
  ASSERT_NE(indent, nullptr);
  EXPECT_EQ(Ranges(*indent->Fragment), "0:0-1:5");
  // The tab and the em dash, one range per character.
  TRunEntry* tab = state.Tables[frSpecial].Find(chTab, chTab);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(Ranges(*tab->Fragment), "0:5-0:6");
  TRunEntry* dash = state.Tables[frSpecial].Find(0x2014, 0x2014);
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(Ranges(*dash->Fragment), "1:2-1:3");
  // The indent covers everything: it is in the summary; bold is not.
  EXPECT_EQ(ParFormatGetProp(state.ParSummary, ppLeftIndent), 720);
  EXPECT_EQ(state.CharSummary[cpBold], UndefinedProp);
}

TEST_F(FormatRuns, SimilarFontFormattingSelectsEveryEqualRun) {
  TTestDoc t(
      "plain {b}{i}bold italic{/i}{/b} text\n"
      "more {b}{i}again{/i}{/b} and {b}bold only{/b}\n"
      "[align=1]{b}{i}centred{/i}{/b}");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const uint32_t revealFlags = GeneralOptions.Flags;
  Select(doc, 0, 6, 0, 17);
  DocFormats(doc).SelectSimilarFormatting(true, false);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:6-0:17 1:5-1:10 2:0-2:7");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 6));
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0], "3 similarly formatted fragment(s) found.");
  // Font and paragraph formatting: the centred paragraph is left out.
  Select(doc, 0, 6, 0, 17);
  DocFormats(doc).SelectSimilarFormatting(true, true);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:6-0:17 1:5-1:10");
  ASSERT_EQ(Recorder.Messages.size(), 2u);
  EXPECT_EQ(Recorder.Messages[1], "2 similarly formatted fragment(s) found.");
  // Paragraph formatting only, at a caret in the centred paragraph: no
  // other paragraph is centred.
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  boxes.Begin({idOK});
  Select(doc, 2, 3, 2, 3);
  DocFormats(doc).SelectSimilarFormatting(false, true);
  EXPECT_EQ(boxes.Shown().size(), 1u);
  boxes.End();
  EXPECT_TRUE(IsCaretFragment(DocSelection(doc).Selection));
  // The Reveal pane's options are back as they were.
  EXPECT_EQ(GeneralOptions.Flags, revealFlags);
}

TEST_F(FormatRuns, NoOtherSimilarRunShowsTheMessage) {
  TTestDoc t("plain {b}{i}bold italic{/i}{/b} text\nmore {b}bold{/b}");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  boxes.Begin({idOK});
  Select(doc, 0, 6, 0, 17);
  DocFormats(doc).SelectSimilarFormatting(true, false);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:6-0:17");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, "The document contains no fragments formatted similarly to the current selection.");
  EXPECT_EQ(boxes.Shown()[0].Kind, mkInformation);
  boxes.End();
  EXPECT_TRUE(Recorder.Messages.empty());
}

// ---------------------------------------------------------------------------
// Occurrence highlight

TEST_F(FormatRuns, OccurrencesOfTheSelectedWord) {
  TTestDoc t(
      "the cat and the dog\n"
      "another cat, cathedral\n"
      "A{cell}\ncat{cell}\n{row 0 1000 2000}");
  TDoc& doc = t.Doc();
  struct TCase {
    const char* Title;
    int32_t StartPar, StartOffset, EndPar, EndOffset;
    bool Scans;
    std::string Found;
  } cases[] = {
      {"a word found twice more (not inside a longer word)", 0, 4, 0, 7, true, "0:4-0:7 1:8-1:11 3:0-3:3"},
      {"a word found nowhere else", 0, 8, 0, 11, true, "0:8-0:11"},
      {"a cell's text without its cell end", 3, 0, 3, 4, true, "0:4-0:7 1:8-1:11 3:0-3:3"},
      {"two paragraphs", 0, 4, 1, 3, false, ""},
      {"a cut word", 0, 5, 0, 7, false, ""},
      {"punctuation only", 1, 11, 1, 12, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    DocSelection(doc).Selection->Reset();
    MakeRange(*DocSelection(doc).Selection->GetItem(0), c.StartPar, c.StartOffset, c.EndPar, c.EndOffset);
    DocFormats(doc).StartOccurrenceHighlight();
    TFormatRunState& state = FormatRunState(doc);
    EXPECT_EQ(state.ScanState >= 0, c.Scans);
    while (StepOccurrenceScan(doc, 0)) {
    }
    if (c.Scans) {
      EXPECT_EQ(state.ScanState, -2);
      EXPECT_EQ(Ranges(*state.Occurrences), c.Found);
    }
    DocFormats(doc).StopOccurrenceHighlight();
    EXPECT_EQ(state.ScanState, -1);
  }
  // A selection longer than 1024 characters starts no scan.
  TTestDoc longText(std::string(1030, 'x'));
  Select(longText.Doc(), 0, 0, 0, 1025);
  DocFormats(longText.Doc()).StartOccurrenceHighlight();
  EXPECT_EQ(FormatRunState(longText.Doc()).ScanState, -1);
}

TEST_F(FormatRuns, HighlightOptionAndSpotlightStopTheScan) {
  TTestDoc t("the cat and the cat");
  TDoc& doc = t.Doc();
  Select(doc, 0, 4, 0, 7);
  const uint32_t flags = EditOptions.Flags;
  EditOptions.Flags |= efNoOccurrenceHighlight;
  DocFormats(doc).StartOccurrenceHighlight();
  EXPECT_EQ(FormatRunState(doc).ScanState, -1);
  EditOptions.Flags = flags;
  DocFormats(doc).StartOccurrenceHighlight();
  EXPECT_GE(FormatRunState(doc).ScanState, 0);
  while (StepOccurrenceScan(doc, 0)) {
  }
  // Selecting the occurrences makes them the selection.
  DocFormats(doc).SelectOccurrences();
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:4-0:7 0:16-0:19");
  EXPECT_EQ(FormatRunState(doc).ScanState, -1);
}

TEST_F(FormatRuns, HighlightLayersSwapInPlaceOfTheSelection) {
  TTestDoc t("the cat and the cat\nno cat here\nonly dog");
  TDoc& doc = t.Doc();
  Select(doc, 0, 4, 0, 7);
  // Nothing to paint before the scan has finished, and no locked ranges.
  DocFormats(doc).StartOccurrenceHighlight();
  EXPECT_FALSE(DocFormats(doc).BeginHighlightLayer(2));
  EXPECT_FALSE(DocFormats(doc).BeginHighlightLayer(1));
  EXPECT_FALSE(DocFormats(doc).BeginHighlightLayer(3));
  while (StepOccurrenceScan(doc, 0)) {
  }
  // The other occurrences are painted; the selected one stays the
  // selection's.
  ASSERT_TRUE(DocFormats(doc).BeginHighlightLayer(2));
  EXPECT_TRUE(DocCore(doc).Mode(mfHighlightLayer));
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:16-0:19 1:3-1:6");
  DocFormats(doc).SwapHighlightLayer(2);
  EXPECT_FALSE(DocCore(doc).Mode(mfHighlightLayer));
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:4-0:7");
  // A word found only once is not painted as a layer.
  Select(doc, 2, 5, 2, 8);
  DocFormats(doc).StartOccurrenceHighlight();
  while (StepOccurrenceScan(doc, 0)) {
  }
  EXPECT_FALSE(DocFormats(doc).BeginHighlightLayer(2));
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "2:5-2:8");
}

TEST_F(FormatRuns, CentringASelectionBringsItIntoView) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "paragraph " + std::to_string(i) + "\n";
  TTestDoc t(text + "end");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  View.Extent = TSize{2000, 20000};
  // One line a paragraph: paragraph 25 is the second line of page 6.
  View.CharsPerLine = 20;
  for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) View.LayOut(doc, par);
  TTextRange target;
  MakeRange(target, 25, 0, 25, 9);
  EXPECT_FALSE(DocSelection(doc).IsRangeVisible(target));
  Select(doc, 25, 0, 25, 9);
  DocSelection(doc).CenterSelectionInView();
  EXPECT_TRUE(DocSelection(doc).IsRangeVisible(target));
  // The line is nearer the middle of the window than either edge.
  const int32_t lineTop = 6000 + 16;
  EXPECT_GT(lineTop - DocView(doc).ViewOrigin.Y, 150);
  EXPECT_LT(lineTop - DocView(doc).ViewOrigin.Y, 450);
  // The first paragraph is out of view now.
  MakeRange(target, 0, 0, 0, 4);
  EXPECT_FALSE(DocSelection(doc).IsRangeVisible(target));
}

// ---------------------------------------------------------------------------
// Spotlight range and range preview

TEST_F(FormatRuns, SpotlightRange) {
  TTestDoc t(
      "intro text\n"
      "A{cell}\nB{cell}\n{row 0 1000 2000}\n"
      "after");
  TDoc& doc = t.Doc();
  TTextRange range;
  // A caret: its paragraph.
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 3), 0, 0};
  DocFormats(doc).GetSpotlightRange(range);
  EXPECT_EQ(range.Start.Pos, MakePos(0, 0));
  EXPECT_EQ(range.End.Pos, MakePos(0, 11));
  // A selection from a cell to behind the table covers the whole row at
  // its start.
  Select(doc, 2, 0, 4, 2);
  DocFormats(doc).GetSpotlightRange(range);
  EXPECT_EQ(range.Start.Pos, MakePos(1, 0));
  EXPECT_EQ(range.End.Pos, MakePos(4, 2));
  // Two cells of one row: whole rows too; one cell: as selected.
  Select(doc, 1, 0, 2, 1);
  DocFormats(doc).GetSpotlightRange(range);
  EXPECT_EQ(range.Start.Pos, MakePos(1, 0));
  EXPECT_EQ(range.End.Pos, MakePos(3, 1));
  Select(doc, 1, 0, 1, 1);
  DocFormats(doc).GetSpotlightRange(range);
  EXPECT_EQ(range.End.Pos, MakePos(1, 1));
}

TEST_F(FormatRuns, CancelledPreviewRestoresEverything) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "paragraph " + std::to_string(i) + "\n";
  TTestDoc t(text + "end");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  View.Extent = TSize{2000, 20000};
  const uint32_t viewFlags = ViewOptions.Flags;
  ViewOptions.Flags &= ~vfSpecialSymbols;
  Select(doc, 1, 0, 1, 4);
  DocView(doc).ViewOrigin = TPoint{0, 0};
  TTextRange target;
  MakeRange(target, 25, 0, 25, 9);
  DocFormats(doc).BeginRangePreview(nullptr, target, true);
  DocFormats(doc).StepRangePreview();
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "25:0-25:9");
  EXPECT_TRUE(ViewOptions.Flags & vfSpecialSymbols);
  EXPECT_GT(DocView(doc).ViewOrigin.Y, 0);
  // Later steps only repaint; the preview goes on.
  for (int i = 0; i < 5; ++i) DocFormats(doc).StepRangePreview();
  EXPECT_EQ(FormatRunState(doc).PreviewState, 2);
  DocFormats(doc).CancelRangePreview();
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "1:0-1:4");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 4));
  EXPECT_EQ(DocView(doc).ViewOrigin, (TPoint{0, 0}));
  EXPECT_FALSE(ViewOptions.Flags & vfSpecialSymbols);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
  ViewOptions.Flags = viewFlags;
}

TEST_F(FormatRuns, EndedPreviewKeepsThePlace) {
  TTestDoc t("one\ntwo\nthree");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  Select(doc, 0, 0, 0, 1);
  TTextRange target;
  MakeRange(target, 2, 0, 2, 5);
  DocFormats(doc).BeginRangePreview(nullptr, target, false);
  DocFormats(doc).StepRangePreview();
  DocFormats(doc).EndRangePreview(true);
  EXPECT_TRUE(IsCaretFragment(DocSelection(doc).Selection));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(2, 0));
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
}

}  // namespace

namespace {

TEST_F(FormatRuns, ThousandsOfDistinctFormatsEachGetOneEntry) {
  // Character spacing 1..N, each value twice: in the first and in the
  // second paragraph, so every entry has two ranges to find again.
  constexpr int kFormats = 150000;
  std::string text;
  for (int par = 0; par < 2; ++par) {
    if (par) text += "\n";
    for (int n = 1; n <= kFormats; ++n) text += "{spacing=" + std::to_string(n) + "}x";
  }
  TTestDoc t(text);
  TDoc& doc = t.Doc();
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> all(AcquireFragment(), ReleaseFragment);
  DocSelection(doc).GetAllStoryRanges(*all);
  DocFormats(doc).CollectFormatRuns(*all);
  TRevealedFormatting& chars = FormatRunState(doc).Tables[frCharacter];
  for (int n : {1, 7777, kFormats - 1}) {
    TRunEntry* e = chars.Find(cpSpacing, n);
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(Ranges(*e->Fragment), "0:" + std::to_string(n - 1) + "-0:" + std::to_string(n) +
                                        " 1:" + std::to_string(n - 1) + "-1:" + std::to_string(n));
  }
  // The last run takes in its paragraph's mark.
  ASSERT_NE(chars.Find(cpSpacing, kFormats), nullptr);
  EXPECT_EQ(chars.Find(cpSpacing, kFormats + 1), nullptr);
  // One entry per value, none repeated.  The time this takes (a linear
  // search per run would make it quadratic) is measured by bench_formats.
  EXPECT_EQ(
      std::count_if(chars.Entries.begin(), chars.Entries.end(), [](const TRunEntry& e) { return e.Id == cpSpacing; }),
      kFormats);
}

}  // namespace

}  // namespace formatrunstest
