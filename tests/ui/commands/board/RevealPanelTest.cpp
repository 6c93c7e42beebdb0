// The Reveal Formatting pane on small fixture documents: the description
// it builds (golden texts of the caret, a selection, direct-only mode with
// its style blocks, a missing font, unused styles) and what its links do
// (removing direct formatting as one undo step, Ctrl+click locking without
// moving the selection, fragment lists that stay expanded per document,
// nothing kept of a closed document).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapeProps.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/ScopedSeam.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/RevealPanel.h"
#include "ui/commands/board/RevealText.h"
#include "ui/commands/formatpanes/StyleDialogs.h"
#include "ui/commands/formatting/FormatDialogs.h"

namespace {

// Fixture for the pane tests. A test opens a document, sets a selection and calls Show; it then
// reads the text through Shown or Section and presses links through Click or Fold. Those two
// refresh the pane after the click, so the next check sees the new description and fresh links.
class RevealPane : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    // Both options are global and change what is described, so they start cleared; a test that
    // needs one sets it before Show.
    GeneralOptions.Flags &= ~(gfRevealKeepsFragment | gfRevealDirectOnly);
    // One bit for each section, set while the section is open. With all bits set the sections
    // start unfolded; clicking the header of section 0 clears bit 0.
    GeneralOptions.CBCats[1] = 0xff;
  }
  // The panel is destroyed before the base class takes down its part.
  void TearDown() override {
    Panel.reset();
    TDocWindowTest::TearDown();
  }
  // The pane over the described document, refreshed.
  TRevealPanel& Show(TDoc& doc) {
    // Refresh works on the active document, so that is set first. The panel is made once and then
    // reused, which lets a test switch between two documents and look at the state kept for each.
    SetActiveDoc(&doc);
    if (!Panel) {
      Panel = std::make_unique<TRevealPanel>(nullptr);
      Panel->SetBounds(0, 0, 400, 800);
    }
    Panel->Refresh();
    return *Panel;
  }
  // Reads the box anew on each call and converts to UTF-8, so the expectations can be ordinary
  // strings.
  std::string Shown() { return Utf16ToUtf8(PlainRevealText(Panel->Box()->Text)); }
  // The text of one section, from its title to the next.
  std::string Section(const std::string& title) {
    const std::string all = Shown();
    // The leading space and the colon belong to the title of an open section. A folded section
    // shows its title without the colon, so it is not found and the result is empty.
    const size_t at = all.find(" " + title + ":");
    if (at == std::string::npos) return {};
    // A section ends at two blank lines followed by the space before the next title. With the
    // title's space at 10 and the end at 50, the result starts at 11 and has 50 - 10 - 1 = 39
    // characters. The last section runs to the end of the text.
    size_t end = all.find("\n\n\n ", at);
    return all.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  // The link of an id whose fragment starts at the position (par -1: the
  // first of the id).
  const THyperBoxHLink* Link(int32_t id, int32_t par = -1, int32_t offset = 0) {
    for (const THyperBoxHLink& link : Panel->Box()->Links()) {
      if (link.Id1 != id) continue;
      if (par < 0) return &link;
      const TCompoundFragment* f = Panel->Shown().FragmentOf(link.Id2);
      if (!f) continue;
      const TRevealLinkParam& p = Panel->Shown().Params[static_cast<size_t>(link.Id2)];
      // A link for one entry of an expanded list carries that range's index; a link for a whole
      // fragment has a negative one and is matched by its first range. For bold at 1 to 3 and 4 to
      // 6, the fragment is found at offset 1 and its second entry at offset 4.
      const TTextRange& r = *f->GetItem(p.Range >= 0 ? p.Range : 0);
      if (r.Start.Pos.Par == par && r.Start.Pos.Offset == offset) return &link;
    }
    return nullptr;
  }
  // The expand or collapse picture of the list whose key starts so.
  void Fold(const std::string& key) {
    for (const THyperBoxHLink& link : Panel->Box()->Links())
      if ((link.Id1 == rlExpand || link.Id1 == rlCollapse) &&
          Panel->Shown().Params[static_cast<size_t>(link.Id2)].Key.rfind(key, 0) == 0) {
        // Copied because the click and the refresh may rebuild the links that the loop is walking;
        // for the same reason the function returns straight afterwards.
        const THyperBoxHLink copy = link;
        Panel->LinkClick(copy, false);
        Panel->Refresh();
        return;
      }
    // This marks the test as failed but doesn't stop it; the shown text is added to make a changed
    // key easy to spot.
    ADD_FAILURE() << "no list " << key << " in\n" << Shown();
  }
  void Click(int32_t id, int32_t par = -1, int32_t offset = 0, bool ctrl = false) {
    const THyperBoxHLink* link = Link(id, par, offset);
    // A failed ASSERT leaves only this helper, so the test goes on after a missing link and its
    // later checks may fail as a consequence.
    ASSERT_NE(link, nullptr) << id << " at " << par << "," << offset << " in\n" << Shown();
    // The click gets a copy because the pointer goes into the box's links, which can be replaced
    // while the click is handled.
    const THyperBoxHLink copy = *link;
    Panel->LinkClick(copy, ctrl);
    Panel->Refresh();
  }
  // A document with the default style list, Normal in the test font.
  TDoc& OpenStyled(const std::string& description) {
    const int32_t font = TestFont;
    // Gives Normal, style 0, the font and size of the fixture text. The text then differs from its
    // style only by what the description adds; otherwise the direct-only texts would list font and
    // size as well.
    return Open(description, 500, 400, [font](TDoc& d) {
      DocFormats(d).Styles->InitDefault();
      DocFormats(d).Styles->Style(0)->CharFormat[cpFont] = font;
      DocFormats(d).Styles->Style(0)->CharFormat[cpSize] = 24;
    });
  }
  void SelectAll(TDoc& doc) {
    // The last paragraph's index; the document must have at least one paragraph, or this would be
    // -1.
    const int32_t last = DocCore(doc).ParCount() - 1;
    DocSelection(doc).SetSelection(0, 0, last, DocCore(doc).GetParLength(last), 0);
    DocSelection(doc).PlaceCaret(last, DocCore(doc).GetParLength(last), 0, 4);
    // Set a second time so that the whole text is selected at the end, whatever placing the caret
    // did to the first selection.
    DocSelection(doc).SetSelection(0, 0, last, DocCore(doc).GetParLength(last), 0);
  }
  std::unique_ptr<TRevealPanel> Panel;
};

// Dialogs that record what they were opened with and answer a set change.
struct TAnsweringDialogs : TFormatDialogs {
  // Answers yes for each kind of dialog, so the links get as far as opening one.
  bool Has(TFormatDialog) override { return true; }
  // Notes the help id and the incoming format before changing anything, so a test can check what
  // the link started from. With Answer off it returns false and leaves the format alone, as a
  // cancelled dialog would.
  bool FontFormat(TCharFormat& format, uint32_t, uint32_t help) override {
    Opened.push_back(help);
    FontStart = format;
    if (!Answer) return false;
    format[cpItalic] = 1;
    return true;
  }
  bool ParFormat(TParFormat& format, uint32_t, uint32_t help) override {
    Opened.push_back(help);
    ParStart = format;
    if (!Answer) return false;
    // The new indent differs from the fixture's 720, so a changed paragraph can be told from an
    // untouched one.
    ParFormatSetProp(format, ppLeftIndent, 1440);
    // A style the dialog must not carry over.
    ParFormatSetProp(format, ppStyle, 3);
    return true;
  }
  bool Language(uint32_t& language, const std::string& caption, uint32_t help) override {
    Opened.push_back(help);
    LanguageStart = language;
    Caption = caption;
    if (!Answer) return false;
    // The tests look for this value to tell changed text from text that was left alone.
    language = 1031;
    return true;
  }
  bool Answer = true;
  // Help ids in the order the dialogs were opened; the tests expect 9000 for font, 10000 for
  // paragraph and 16000 for language.
  std::vector<uint32_t> Opened;
  TCharFormat FontStart{};
  TParFormat ParStart{};
  uint32_t LanguageStart = 0;
  std::string Caption;
};

TEST_F(RevealPane, DescriptionsOfSmallFixtures) {
  // A font that isn't installed still gets an entry with a handle, so text can carry it and the
  // description can mark it as unavailable.
  const int32_t missing = FindFontByName(u"Surely Missing Font Kx", DEFAULT_CHARSET)->Handle;
  const int32_t arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  const std::string font = "{font=" + std::to_string(TestFont) + "}";
  // In the expected texts "[#]" is how a picture link reads as plain text. A line that counts 2
  // fragments has one, the picture that expands its list, while a line with 1 fragment has nothing
  // to expand.
  const struct {
    const char* Name;
    std::string Description;
    bool Caret;  // at offset 2 of the first paragraph, else everything selected
    const char* Title;
    // The indents show how a hanging first line is told. With left=720 and first=-360 the left
    // indent is given where the first line starts, 720 - 360 = 360, and the outdent is 360 too. At
    // 1440 units to the inch that is 0.25 inch or 0.635 cm, so both read 0.64 cm.
    std::string Expected;
  } cases[] = {
      {"a caret between two formats lists both", "ab{b}cd{/b}ef", true, "Font formatting",
       "Font formatting:\nThe text at the current cursor position is formatted with font: Kestrane Test Fixed, font "
       "size: 12 pt.\n\nThe text at the current cursor position includes:\n1 fragment formatted with not bold\n1 "
       "fragment formatted with bold"},
      {"a selection in three fonts, one missing",
       "aa{font=" + std::to_string(arial) + "}bb{font=" + std::to_string(missing) + "}cc" + font + "dd", false,
       "Font formatting",
       "Font formatting:\nThe selection is formatted with font size: 12 pt.\n\nThe selection includes:\n1 fragment "
       "formatted with font: Arial\n2 fragments formatted with font: Kestrane Test Fixed [#]\n1 fragment formatted "
       "with font: Surely Missing Font Kx (unavailable on this system)"},
      {"a paragraph property of part of the selection", "one\n[left=720 first=-360]two", false, "Paragraph formatting",
       "Paragraph formatting:\nThe selection is formatted with single line spacing, left alignment.\n\nThe "
       "selection includes:\n1 fragment formatted with no first line indent/outdent, left indent: 0 cm\n1 "
       "fragment formatted with first line outdent: 0.64 cm, left indent: 0.64 cm"},
      {"tabs and breaks are counted", "a{tab}b{tab}c{br}d", false, "Objects and special characters",
       "Objects and special characters:\n   line breaks: 1\n   tab characters: 2 [#]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = Open(c.Description);
    if (c.Caret)
      DocSelection(doc).PlaceCaret(0, 2, 0, 4);
    else
      SelectAll(doc);
    Show(doc);
    EXPECT_EQ(Section(c.Title), c.Expected);
    // The pane is dropped before the document it describes is closed; the next case gets a new
    // pane over a new document.
    Panel.reset();
    Close(Form, Doc);
  }
}

TEST_F(RevealPane, DirectOnlyModeGroupsByStyleAndHidesWhatTheStyleGives) {
  GeneralOptions.Flags |= gfRevealDirectOnly;
  // Bold covers one word and italic one whole paragraph. With both paragraphs selected neither
  // property covers all the Normal text, so each is listed as a fragment.
  TDoc& doc = OpenStyled("This {b}is{/b} plain\n{i}all italic");
  SelectAll(doc);
  Show(doc);
  EXPECT_EQ(Section("Font formatting"),
            "Font formatting:\n\nThe Normal paragraphs include fragments with direct formatting:\n\n1 fragment "
            "formatted with bold [#] [#]\n1 fragment formatted with italic [#] [#]");
  EXPECT_EQ(Section("Paragraph formatting"),
            "Paragraph formatting:\nNo direct paragraph formatting. The paragraph formatting of the selection "
            "completely corresponds to the paragraph formatting of the associated paragraph style(s).");
  // One paragraph entirely italic, its mark included: told once for the
  // style's paragraphs.
  DocSelection(doc).SetSelection(1, 0, 1, DocCore(doc).GetParLength(1), 0);
  Panel->Refresh();
  EXPECT_EQ(Section("Font formatting"),
            "Font formatting:\n\nThe Normal paragraphs are entirely formatted with the following direct "
            "formatting:\nitalic [#] [#]");
}

TEST_F(RevealPane, UnusedStylesLeaveOutStylesUnderUsedOnes) {
  TDoc& doc = OpenStyled("text");
  TStyleList& styles = *DocFormats(doc).Styles;
  const int32_t base = styles.AddStyle();
  styles.Style(base)->DisplayName = u"Base";
  const int32_t child = styles.AddStyle();
  styles.Style(child)->DisplayName = u"Child";
  // This makes the chain Child on Base. The paragraph uses Child only, and Base has to count as
  // used through it.
  styles.Style(child)->BasedOn = base;
  const int32_t lone = styles.AddStyle();
  styles.Style(lone)->DisplayName = u"Lone";
  // Takes the paragraph away from Normal, which is why style 0 is expected among the unused ones.
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppStyle, child);
  Show(doc);
  const std::vector<int32_t>& unused = Panel->Shown().UnusedStyles;
  auto has = [&](int32_t s) { return std::find(unused.begin(), unused.end(), s) != unused.end(); };
  EXPECT_TRUE(has(lone));
  EXPECT_TRUE(has(0)) << "Normal is not used by the paragraph";
  EXPECT_FALSE(has(child));
  EXPECT_FALSE(has(base)) << "its derived style is in use";
  EXPECT_NE(Shown().find("Unused styles:"), std::string::npos);
  EXPECT_NE(Shown().find("Lone"), std::string::npos);
}

TEST_F(RevealPane, UnusedStyleLinksEditAndDeleteThroughTheStyleDialogs) {
  struct TRecordingDialogs : TStyleDialogs {
    bool Has() override { return true; }
    int32_t EditStyle(TDoc&, int32_t style) override {
      Edited.push_back(style);
      return style;
    }
    // Reports success without removing anything, so the indexes copied from the pane stay valid
    // for the later clicks.
    bool DeleteStyles(TDoc&, const std::vector<int32_t>& styles) override {
      Deleted.push_back(styles);
      return true;
    }
    std::vector<int32_t> Edited;
    std::vector<std::vector<int32_t>> Deleted;
  } dialogs;
  // Declared after the dialogs object and therefore destroyed before it, so the seam is gone by
  // the time the object it points to goes.
  TScopedSeam<TStyleDialogs> seam(SetStyleDialogs, GetStyleDialogs, &dialogs);
  TDoc& doc = OpenStyled("text");
  Show(doc);
  // A copy, because each click refreshes the pane and with it the list behind Shown().
  const std::vector<int32_t> unused = Panel->Shown().UnusedStyles;
  ASSERT_GT(unused.size(), 1u);
  // Every unused style's name edits it; each but Normal has a delete picture.
  Click(rlEditUnusedStyle);
  EXPECT_EQ(dialogs.Edited, std::vector<int32_t>{unused[0]});
  Click(rlDeleteUnusedStyle);
  ASSERT_EQ(dialogs.Deleted.size(), 1u);
  // Normal can't be deleted, so the first delete picture belongs to the first unused style other
  // than 0. If the list began 0, 10, the click would delete 10; if it began 10, 11, also 10.
  EXPECT_EQ(dialogs.Deleted[0], std::vector<int32_t>{unused[0] == 0 ? unused[1] : unused[0]});
  Click(rlDeleteAllUnusedStyles);
  ASSERT_EQ(dialogs.Deleted.size(), 2u);
  EXPECT_EQ(dialogs.Deleted[1], unused);

  // A style block's name edits its style.
  GeneralOptions.Flags |= gfRevealDirectOnly;
  TDoc& bold = OpenStyled("{b}all bold");
  SelectAll(bold);
  Show(bold);
  Click(rlEditStyleOfChars);
  // The 0 is Normal, the style of the bold paragraph, added after the edit made earlier in the
  // test.
  EXPECT_EQ(dialogs.Edited, (std::vector<int32_t>{unused[0], 0}));
}

TEST_F(RevealPane, StyleLinkHintsNameWhatTheStyleGivesBeyondTheDefaults) {
  TDoc& doc = OpenStyled("text");
  TStyleList& styles = *DocFormats(doc).Styles;
  const int32_t strong = styles.AddStyle();
  TStyle& s = *styles.Style(strong);
  s.DisplayName = u"Strong";
  s.BasedOn = 0;
  s.CharFormat[cpBold] = 1;
  // One character and one paragraph property, so the hints for the three link kinds can be told
  // apart by "bold" and "left indent".
  ParFormatSetProp(s.ParFormat, ppLeftIndent, 720);
  const std::string click = "Click to edit the style's default formatting";
  const std::string head = "Default formatting of the \"Strong\" style:\r\r";
  struct TCase {
    int32_t Link;
    bool Bold, Indent;
  };
  // The name in a sentence tells both kinds, a style block only its own.
  for (const TCase& c :
       {TCase{rlStyle, true, true}, TCase{rlEditStyleOfChars, true, false}, TCase{rlEditStyleOfPars, false, true}}) {
    SCOPED_TRACE(c.Link);
    const std::string hint = RevealStyleHint(doc, strong, c.Link);
    EXPECT_EQ(hint.rfind(head, 0), 0u) << hint;
    // The ending is a full stop, two returns, the click text and another full stop, which makes 4
    // characters more than the click text. With its 44 characters the last 48 are compared. The
    // style's own description below ends without the first full stop, hence 3.
    EXPECT_EQ(hint.substr(hint.size() - click.size() - 4), ".\r\r" + click + ".") << hint;
    EXPECT_EQ(hint.find("bold") != std::string::npos, c.Bold) << hint;
    EXPECT_EQ(hint.find("left indent") != std::string::npos, c.Indent) << hint;
    EXPECT_EQ(hint.find("not "), std::string::npos) << "the defaults are left out: " << hint;
  }
  // An unused style's name tells the style's own description, base first.
  const std::string unused = RevealStyleHint(doc, strong, rlEditUnusedStyle);
  EXPECT_EQ(unused.rfind("Normal", 0), 0u) << unused;
  EXPECT_EQ(unused.substr(unused.size() - click.size() - 3), "\r\r" + click + ".") << unused;
  // A style that gives nothing of a kind, or no style at all: only what a
  // click does.
  ParFormatSetProp(s.ParFormat, ppLeftIndent, UndefinedProp);
  // Strong is based on Normal, so an indent left there would still be inherited and named in the
  // hint; both have to be undefined.
  ParFormatSetProp(styles.Style(0)->ParFormat, ppLeftIndent, UndefinedProp);
  EXPECT_EQ(RevealStyleHint(doc, strong, rlEditStyleOfPars), click);
  // No style has the index 999; the function must fall back to the plain text and not look the
  // style up.
  EXPECT_EQ(RevealStyleHint(doc, 999, rlStyle), click);

  // In the pane: the caret's style names itself, a delete picture says so.
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppStyle, strong);
  Show(doc);
  const THyperBoxHLink* style = Link(rlStyle);
  ASSERT_NE(style, nullptr) << Shown();
  // The pane's own hint has to start like the one RevealStyleHint built directly, which ties the
  // link to the right style.
  EXPECT_EQ(Panel->LinkHint(*style).rfind(head, 0), 0u);
  const THyperBoxHLink* remove = Link(rlDeleteUnusedStyle);
  ASSERT_NE(remove, nullptr) << Shown();
  EXPECT_EQ(Panel->LinkHint(*remove), "Click to delete the style");
}

TEST_F(RevealPane, ComparingTwoSelectionsStepByStep) {
  TDoc& doc = OpenStyled("This is {b}bold{/b} text\nplain words\nplain words");
  Show(doc);
  // Without a selection the command waits for the first fragment, with
  // the OK button greyed until there is one.
  StartFormatComparison(doc);
  TFormatRunState& state = FormatRunState(doc);
  EXPECT_EQ(state.CompareState, 1);
  Panel->Refresh();
  EXPECT_FALSE(Panel->ScopeBox()->Visible());
  EXPECT_NE(Shown().find("Comparing formatting:"), std::string::npos);
  EXPECT_NE(Shown().find("Please select the first fragment"), std::string::npos) << Shown();
  EXPECT_EQ(Link(rlCompareRecord), nullptr) << "OK needs a selection";
  // "This is " takes 8 characters, so offsets 8 to 12 are exactly the bold word.
  DocSelection(doc).SetSelection(0, 8, 0, 12, 0);
  Panel->Refresh();
  Click(rlCompareRecord);
  EXPECT_EQ(state.CompareState, 2);
  EXPECT_FALSE(DocSelection(doc).HasSelection()) << "the caret waits at the fragment's start";
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 8));
  EXPECT_NE(Shown().find("The first selection fragment has been recorded."), std::string::npos) << Shown();

  // The same selection again is refused with a message.
  DocSelection(doc).SetSelection(0, 8, 0, 12, 0);
  Panel->Refresh();
  // Scripts one answer, so the refusal is recorded and returns at once. The state must still be 2
  // afterwards, ready for another selection.
  TMessageBoxScript::Instance().Begin({1});
  Click(rlCompareRecord);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Please make a selection different from the first recorded selection.");
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(state.CompareState, 2);

  // A different one shows the differences, each side with its apply link.
  DocSelection(doc).SetSelection(1, 0, 1, 5, 0);
  Panel->Refresh();
  Click(rlCompareRecord);
  EXPECT_EQ(state.CompareState, 3);
  const std::string text = Shown();
  EXPECT_NE(text.find("Formatting differences:"), std::string::npos) << text;
  EXPECT_NE(text.find("The fragment #1 is formatted with bold."), std::string::npos) << text;
  EXPECT_NE(text.find("The fragment #2 is formatted with not bold."), std::string::npos) << text;
  EXPECT_NE(text.find("Apply the above formatting to the fragment #2."), std::string::npos) << text;
  EXPECT_EQ(text.find("differently formatted"), std::string::npos) << "both fragments are uniform";

  // Fragment #1's formatting given to #2 in one undo step.
  const int32_t undo = DocUndo(doc).UndoIndex;
  // Presses the first apply link, which gives fragment #1's bold to #2. Offset 2 lies inside the
  // recorded "plain" and changes; offset 7 lies in "words" and must not.
  Click(rlCompareApply);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(1, 2)[cpBold], 1);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(1, 7)[cpBold], 0) << "only the recorded fragment";
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
  EXPECT_NE(Shown().find("are identically formatted."), std::string::npos) << Shown();
  DocUndo(doc).Undo();
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(1, 2)[cpBold], 0);

  // Close ends the comparison and the pane describes again.
  Panel->Refresh();
  Click(rlCompareEnd);
  EXPECT_EQ(state.CompareState, 0);
  EXPECT_TRUE(Panel->ScopeBox()->Visible());
  EXPECT_NE(Shown().find("Font formatting:"), std::string::npos);
}

TEST_F(RevealPane, CompareFormattingStartsFromTheSelection) {
  TDoc& doc = OpenStyled("one {b}two{/b} three\nfour");
  Show(doc);
  TFormatRunState& state = FormatRunState(doc);
  // Two ranges are compared at once; a mixed one is pointed out.
  DocSelection(doc).SetSelection(0, 0, 0, 7, 0);
  DocSelection(doc).Selection->Add(1, 0, 1, 4);
  StartFormatComparison(doc);
  EXPECT_EQ(state.CompareState, 3);
  Panel->Refresh();
  EXPECT_NE(Shown().find("Note that the selected fragment #1 includes differently formatted subfragments."),
            std::string::npos)
      << Shown();
  // While a comparison is shown the command starts a new one from one
  // range; while waiting it starts over.
  DocSelection(doc).SetSelection(1, 0, 1, 4, 0);
  StartFormatComparison(doc);
  // With state 3 and one range selected, that range becomes the first fragment of a new
  // comparison, which then waits for the second.
  EXPECT_EQ(state.CompareState, 2);
  EXPECT_EQ(state.Compared[0]->GetItem(0)->Start.Pos, MakePos(1, 0));
  DocSelection(doc).SetSelection(0, 0, 0, 3, 0);
  StartFormatComparison(doc);
  // The command given in state 2 goes back to 1 although a range is selected; it doesn't take that
  // range as the second fragment.
  EXPECT_EQ(state.CompareState, 1);
  // Cancel while waiting.
  Panel->Refresh();
  Click(rlCompareEnd);
  EXPECT_EQ(state.CompareState, 0);
  // The same formatting on both sides.
  DocSelection(doc).SetSelection(0, 0, 0, 3, 0);
  DocSelection(doc).Selection->Add(1, 0, 1, 4);
  StartFormatComparison(doc);
  Panel->Refresh();
  EXPECT_NE(Shown().find("The selected fragment #1 and fragment #2 are identically formatted."), std::string::npos)
      << Shown();
  EXPECT_EQ(Link(rlCompareApply), nullptr);
  // Applying in a read-only document only says so.
  state.CompareState = 3;
  DocCore(doc).SetMode(mfReadOnly, true);
  TMessageBoxScript::Instance().Begin({1});
  EXPECT_FALSE(ApplyComparedFormatting(doc, 1));
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  TMessageBoxScript::Instance().End();
  DocCore(doc).SetMode(mfReadOnly, false);
}

TEST_F(RevealPane, ObjectsListFloatingPicturesAndBrokenBookmarkLinks) {
  TShape* a = new TShape(nullptr);
  TShape* b = new TShape(nullptr);
  TDoc& doc =
      Open("{<L:0:88}gone{>L} text\n{<ok}x{>ok} {<G:0:88}good{>G}\n{<T:0:32}third{>T}\nfourth", 500, 400, [&](TDoc& d) {
        // The anchor moves on by two paragraphs, so the first picture is anchored in paragraph 0
        // and the second in paragraph 2.
        int32_t par = 0;
        for (TShape* s : {a, b}) {
          DocObjects(d).AddShape(s);
          DocObjects(d).FloatingShapes.push_back(s);
          s->Props.WrapKind = wkNone;
          s->AnchorPar = DocCore(d).GetPar(par);
          s->AnchorOffset = 0;
          par += 2;
        }
      });
  // The first link points to a bookmark that is missing, the second to one
  // that exists.
  std::vector<TField*> links;
  // The parsed description gives the fields no codes of their own, so the bookmark is named here
  // and the two hyperlink fields are collected to get their targets below.
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* f = DocFields(doc).GetField(i);
    if (f->Kind == fkBookmark) f->Code = u"ok";
    if (f->TypeId == ftHyperlink && f->Kind == fkField) links.push_back(f);
  }
  ASSERT_EQ(links.size(), 2u);
  // Sorted by position because the tests below rely on links[0] being the one in paragraph 0,
  // whatever order GetField returns them in.
  std::sort(links.begin(), links.end(),
            [](TField* x, TField* y) { return x->Range.Start.Pos.Par < y->Range.Start.Pos.Par; });
  links[0]->Code = BuildHyperlinkField(u"", u"missing", u"");
  links[1]->Code = BuildHyperlinkField(u"", u"ok", u"");
  ASSERT_TRUE(DocFields(doc).BookmarkExists(u"ok"));

  // With this option the description covers the whole document and not just the caret's place, so
  // both pictures and both links are counted. It also keeps the description in place while the
  // following clicks select single objects.
  GeneralOptions.Flags |= gfRevealKeepsFragment;
  Show(doc);
  std::string objects = Section("Objects and special characters");
  EXPECT_NE(objects.find("floating pictures: 2"), std::string::npos) << objects;
  EXPECT_NE(objects.find("Broken bookmark links:\n      #1"), std::string::npos) << objects;
  EXPECT_EQ(objects.find("Broken bookmark links:\n      #1\n      #2"), std::string::npos)
      << "the link to an existing bookmark is not broken";
  // Hyperlinks are counted among the objects, other fields by name.
  EXPECT_NE(objects.find("hyperlinks: 2"), std::string::npos) << objects;
  EXPECT_NE(objects.find("Fields:"), std::string::npos) << objects;
  ASSERT_NE(Link(rlFieldFirst + ftTime), nullptr) << objects;
  // The time field stands in paragraph 2, so the selection has to move there.
  Click(rlFieldFirst + ftTime);
  ASSERT_TRUE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par, 2) << "the field's link selects it";
  Show(doc);
  objects = Section("Objects and special characters");

  // The count selects every picture, each number one of them.
  Click(rlShapes);
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{a, b}));
  // The numbers for single pictures are shown only after their list is expanded; until then there
  // is just the count.
  Fold("shapes");
  Click(rlShape);
  EXPECT_EQ(DocObjects(doc).SelectedShapes, (std::vector<TShape*>{a}));
  // A broken link's number selects the link.
  DocObjects(doc).SelectedShapes.clear();
  Click(rlRange);
  ASSERT_TRUE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par, 0);

  // The caret in the last paragraph: no picture and no link there.
  GeneralOptions.Flags &= ~gfRevealKeepsFragment;
  // An empty range and the caret at the same place. With the option off only the caret's
  // surroundings count, and the last paragraph has neither anchor nor field.
  DocSelection(doc).SetSelection(3, 2, 3, 2, 0);
  DocSelection(doc).PlaceCaret(3, 2, 0, 4);
  Panel->Refresh();
  objects = Section("Objects and special characters");
  EXPECT_EQ(objects.find("floating pictures"), std::string::npos) << objects;
  EXPECT_EQ(objects.find("Broken bookmark links"), std::string::npos) << objects;
  EXPECT_EQ(objects.find("Fields"), std::string::npos) << objects;
}

TEST_F(RevealPane, RemovingDirectFormattingIsOneUndoStep) {
  GeneralOptions.Flags |= gfRevealDirectOnly;
  // The characters a to f take offsets 0 to 5, so the bold ranges are 1 to 3 and 4 to 6. A link is
  // addressed by the start of its range.
  TDoc& doc = OpenStyled("a{b}bc{/b}d{b}ef{/b}\n[left=720 first=-360]x");
  SelectAll(doc);
  Show(doc);
  // One range of the two bold ones.
  Fold("font/bold/");
  const int32_t undo = DocUndo(doc).UndoIndex;
  Click(rlRemoveCharDirectRange, 0, 4);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 5)[cpBold], 0);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpBold], 1) << "the other range keeps its bold";
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 4)) << "the caret goes to what changed";
  DocUndo(doc).Undo();
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 5)[cpBold], 1);

  // The whole fragment, then the paragraph's indents (the first-line
  // indent comes along with the left indent).
  SelectAll(doc);
  Panel->Refresh();
  // The fragment is found by its first range at offset 1, but the click clears both ranges. The
  // undo above took the index back, so this step again ends at undo + 1.
  Click(rlRemoveCharDirect, 0, 1);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpBold], 0);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 5)[cpBold], 0);
  SelectAll(doc);
  Panel->Refresh();
  Click(rlRemoveParDirect, 1, 0);
  // A second step on top of the bold removal; the two undos below take them back one at a time,
  // paragraph first.
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 2);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppLeftIndent), 0);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppFirstIndent), 0);
  DocUndo(doc).Undo();
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppLeftIndent), 720);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppFirstIndent), -360);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpBold], 1);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 5)[cpBold], 1);
}

TEST_F(RevealPane, DialogLinksChangeExactlyTheirFragmentsInOneStep) {
  TAnsweringDialogs dialogs;
  TScopedSeam<TFormatDialogs> seam(SetFormatDialogs, GetFormatDialogs, &dialogs);
  // Two bold ranges, a plain one between them and after them, an indented
  // second paragraph.
  TDoc& doc = Open("a{b}bc{/b}d{b}ef{/b}g\n[left=720 first=-360]x");
  // The offset is a position between characters, and the format is that of the character before
  // it. Offset 1 stands behind the plain "a" although the bold range begins there, so it stays
  // upright while offset 2, behind "b", turns italic.
  auto italic = [&](int32_t par, int32_t offset) {
    return DocFormats(doc).GetParCharFormat(par, offset)[cpItalic] == 1;
  };
  SelectAll(doc);
  Show(doc);
  const int32_t undo = DocUndo(doc).UndoIndex;

  // The bold fragment's description: both bold ranges and nothing else.
  Click(rlFontFragment, 0, 1);
  ASSERT_EQ(dialogs.Opened, std::vector<uint32_t>{9000});
  EXPECT_EQ(dialogs.FontStart[cpBold], 1) << "the dialog starts from the fragment's format";
  // The font dialog starts without a language, which has a dialog of its own.
  EXPECT_EQ(dialogs.FontStart[cpLanguage], UndefinedProp);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  EXPECT_TRUE(italic(0, 2));
  EXPECT_TRUE(italic(0, 5));
  EXPECT_FALSE(italic(0, 1));
  EXPECT_FALSE(italic(0, 4));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 1)) << "the caret goes to what changed";
  DocUndo(doc).Undo();
  EXPECT_FALSE(italic(0, 2));

  // One range of the list, through its format picture.
  SelectAll(doc);
  Panel->Refresh();
  Fold("font/bold/");
  Click(rlFontRange, 0, 4);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  // Only the range from 4 to 6 changed: offset 5 lies in it, offset 2 in the other bold range.
  EXPECT_TRUE(italic(0, 5));
  EXPECT_FALSE(italic(0, 2)) << "the other range is left alone";
  DocUndo(doc).Undo();

  // The summary: the whole analysed selection.
  SelectAll(doc);
  Panel->Refresh();
  Click(rlFontSummary);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  // Positions in plain text, in the second bold range and in the second paragraph, showing that
  // the summary link covers all that was described.
  EXPECT_TRUE(italic(0, 0));
  EXPECT_TRUE(italic(0, 6));
  EXPECT_TRUE(italic(1, 1));
  DocUndo(doc).Undo();

  // The paragraph dialog on the indented paragraph keeps its style.
  SelectAll(doc);
  Panel->Refresh();
  // Emptied so that the comparison below sees just the one dialog opened by the next click.
  dialogs.Opened.clear();
  Click(rlParFragment, 1, 0);
  ASSERT_EQ(dialogs.Opened, std::vector<uint32_t>{10000});
  EXPECT_EQ(ParFormatGetProp(dialogs.ParStart, ppLeftIndent), 720);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppLeftIndent), 1440);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppLeftIndent), 0);
  // The dialog set ppStyle to 3 in the format it returned; that value must be dropped and the
  // paragraph keep style 0.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), 0);
  DocUndo(doc).Undo();
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppLeftIndent), 720);

  // The uniform language, in the dialog titled as the section.
  SelectAll(doc);
  Panel->Refresh();
  dialogs.Opened.clear();
  // Read before the change, both to check the dialog's starting value and to compare after the
  // undo.
  const int32_t language = DocFormats(doc).GetLanguageAt(0, 0);
  Click(rlLanguageSummary);
  ASSERT_EQ(dialogs.Opened, std::vector<uint32_t>{16000});
  EXPECT_EQ(dialogs.LanguageStart, static_cast<uint32_t>(language));
  EXPECT_EQ(dialogs.Caption, "Language");
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  EXPECT_EQ(DocFormats(doc).GetLanguageAt(0, 0), 1031);
  EXPECT_EQ(DocFormats(doc).GetLanguageAt(1, 0), 1031);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocFormats(doc).GetLanguageAt(0, 0), language);

  // Cancelled dialogs change nothing.
  dialogs.Answer = false;
  SelectAll(doc);
  Panel->Refresh();
  Click(rlFontFragment, 0, 1);
  Click(rlParFragment, 1, 0);
  Click(rlLanguageSummary);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo);
}

TEST_F(RevealPane, MixedLanguagesGetAFragmentLinkEach) {
  TAnsweringDialogs dialogs;
  TScopedSeam<TFormatDialogs> seam(SetFormatDialogs, GetFormatDialogs, &dialogs);
  // The second language begins at offset 2, which is how its link is addressed; "ab" keeps the
  // language it had.
  TDoc& doc = Open("ab{lang=1036}cd");
  SelectAll(doc);
  Show(doc);
  Click(rlLanguageFragment, 0, 2);
  EXPECT_EQ(dialogs.LanguageStart, 1036u);
  EXPECT_EQ(DocFormats(doc).GetLanguageAt(0, 3), 1031);
  EXPECT_NE(DocFormats(doc).GetLanguageAt(0, 0), 1031) << "the other language's text is left alone";
}

TEST_F(RevealPane, DirectFormattingGoesIntoTheStyleAsOneStep) {
  GeneralOptions.Flags |= gfRevealDirectOnly;
  TDoc& doc = OpenStyled("{b}all bold\n[left=720]indented");
  SelectAll(doc);
  Show(doc);
  const int32_t undo = DocUndo(doc).UndoIndex;
  // Makes sure that the style isn't bold beforehand; otherwise the later check would prove
  // nothing.
  ASSERT_NE(DocFormats(doc).Styles->Style(0)->CharFormat[cpBold], 1);
  Click(rlCharIntoStyle, 0, 0);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  EXPECT_EQ(DocFormats(doc).Styles->Style(0)->CharFormat[cpBold], 1);
  // The bold now comes from the style, so the effective format read here must be the same as
  // before the click.
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpBold], 1) << "the text keeps its look";
  DocUndo(doc).Undo();
  EXPECT_NE(DocFormats(doc).Styles->Style(0)->CharFormat[cpBold], 1);

  // Undo leaves the pane's description behind, so the text is selected and described again before
  // the next link is sought.
  SelectAll(doc);
  Panel->Refresh();
  Click(rlParIntoStyle, 1, 0);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo + 1);
  EXPECT_EQ(ParFormatGetProp(DocFormats(doc).Styles->Style(0)->ParFormat, ppLeftIndent), 720);

  // A read-only document only tells so.
  DocUndo(doc).Undo();
  SelectAll(doc);
  Panel->Refresh();
  // Switched on only after the refresh, so the link is already there and the refusal comes from
  // the click itself.
  DocCore(doc).SetMode(mfReadOnly, true);
  TMessageBoxScript::Instance().Begin({1});
  Click(rlCharIntoStyle, 0, 0);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo);
  DocCore(doc).SetMode(mfReadOnly, false);
}

TEST_F(RevealPane, ThousandsOfFormatsAreDescribedWithoutQuadraticWork) {
  // Each spacing value once in each of two paragraphs: two ranges per item.
  constexpr int kFormats = 20000;
  std::string text;
  for (int par = 0; par < 2; ++par) {
    if (par) text += "\n";
    // One character for each value, so neighbouring characters never share a format. Two
    // paragraphs of 20000 make 40000 runs and 20000 different entries.
    for (int n = 1; n <= kFormats; ++n) text += "{spacing=" + std::to_string(n) + "}x";
  }
  TDoc& doc = OpenStyled(text);
  SelectAll(doc);
  // Calls the text builder directly, without a panel, once for each mode.
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct only" : "all formatting");
    TCompoundFragment* analysed = AcquireFragment();
    BuildRevealFragment(doc, rsSelection, *analysed);
    TRevealOptions options;
    options.Scope = rsSelection;
    options.DirectOnly = direct;
    TRevealText out;
    // The runs of the fragment are collected before the text is built from them. The fragment
    // taken at the top of the loop is given back right after the build, which leaves the text in
    // out.
    DocFormats(doc).CollectFormatRuns(*analysed);
    BuildRevealText(doc, *analysed, options, out);
    ReleaseFragment(analysed);
    const std::string shown = Utf16ToUtf8(PlainRevealText(out.Text));
    // Each value occurs once in each paragraph, so an entry must join the two ranges and count 2.
    // The message is cut to 2000 characters because the full text is huge.
    EXPECT_NE(shown.find("2 fragments formatted with character spacing: 1 pt"), std::string::npos)
        << shown.substr(0, 2000);
  }
  // Direct-only mode groups the entries of equal fragments by a key, not
  // pairwise; bench_formats measures both modes.
}

TEST_F(RevealPane, ReadOnlyDocumentOnlyTellsSo) {
  GeneralOptions.Flags |= gfRevealDirectOnly;
  TDoc& doc = OpenStyled("a{b}bc{/b}d");
  SelectAll(doc);
  Show(doc);
  // Set after Show, so the remove link is present and it is the click that has to refuse.
  DocCore(doc).SetMode(mfReadOnly, true);
  TMessageBoxScript::Instance().Begin({1});
  const int32_t undo = DocUndo(doc).UndoIndex;
  Click(rlRemoveCharDirect, 0, 1);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  TMessageBoxScript::Instance().End();
  // The refusal must leave no empty undo step behind, and the text stays bold.
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 2)[cpBold], 1);
  DocCore(doc).SetMode(mfReadOnly, false);
}

TEST_F(RevealPane, SelectLinksAndCtrlClickLocking) {
  TDoc& doc = Open("a{b}bc{/b}d{b}ef{/b}g");
  SelectAll(doc);
  Show(doc);
  // A plain click selects both bold ranges.
  Click(rlFragment, 0, 1);
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 2);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(1)->Start.Pos, MakePos(0, 4));
  // With several ranges selected the caret goes to the start of the first one.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 1));
  // With Ctrl the not-bold fragment is locked and the selection stays.
  SelectAll(doc);
  Panel->Refresh();
  // A copy of the values, since the object in the selection could change with the click that is
  // being tested.
  TTextRange before = *DocSelection(doc).Selection->GetItem(0);
  // The not-bold fragment has the ranges 0 to 1, 3 to 4 and 6 to 7. With Ctrl these become locked
  // ranges, while the selection stays the one whole range.
  Click(rlFragment, 0, 0, true);
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, before.Start.Pos);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, before.End.Pos);
  const TCompoundFragment& locked = DocFields(doc).GetLockedRanges();
  ASSERT_EQ(locked.Count(), 3) << "a, d and g";
  EXPECT_EQ(locked.GetItem(1)->Start.Pos, MakePos(0, 3));
}

TEST_F(RevealPane, FoldsAndExpandedListsKeepTheirStatePerDocument) {
  TDoc& first = Open("a{b}bc{/b}d{b}ef{/b}g");
  SelectAll(first);
  TDoc& second = OpenInto("x{b}y{/b}z{b}w{/b}", 500, 400, Doc2, Form2);
  SelectAll(second);
  Show(first);
  // Lists start folded, so there is no link for a single range yet.
  EXPECT_EQ(Link(rlRange), nullptr);
  Fold("font/bold/");
  EXPECT_NE(Shown().find("#2"), std::string::npos);
  Show(second);
  EXPECT_EQ(Link(rlRange), nullptr) << "the other document's lists stay folded";
  Show(first);
  Panel->Refresh();
  // Looks for the second bold range by its position in the first document, so a list expanded for
  // the other document couldn't satisfy the check.
  EXPECT_NE(Link(rlRange, 0, 4), nullptr) << "expanded again after the switch";
  // A section fold hides everything but its header.
  Click(rlSectionFirst + 0);
  // The folded header has no colon, so Section finds nothing; the next check looks for the bare
  // title to show that the header itself remains.
  EXPECT_EQ(Section("Font formatting"), "");
  EXPECT_NE(Shown().find(" Font formatting\n"), std::string::npos);
  EXPECT_EQ(GeneralOptions.CBCats[1] & 1, 0);
  // The active document gone: nothing of it is kept.
  SetActiveDoc(nullptr);
  Panel->Refresh();
  // Both the link parameters and the text must go, as the parameters refer to places in the
  // document that was described.
  EXPECT_TRUE(Panel->Shown().Params.empty());
  EXPECT_TRUE(Panel->Box()->Text.empty());
}

TEST_F(RevealPane, EachDocumentKeepsItsOwnScrollPosition) {
  TDoc& first = Open("a{b}bc{/b}d{i}ef{/i}g");
  SelectAll(first);
  TDoc& second = OpenInto("x{b}y{/b}z", 500, 400, Doc2, Form2);
  SelectAll(second);
  Show(first);
  // A short pane: the description scrolls.
  Panel->SetBounds(0, 0, 400, 120);
  // Called by hand after the new bounds so that the box inside takes the smaller height.
  Panel->Resize();
  Panel->Refresh();
  ASSERT_GT(static_cast<int32_t>(Panel->Box()->Lines().size()), 8);
  Panel->Box()->SetTopLine(4);
  Panel->Box()->OnScroll(Panel->Box());
  ASSERT_EQ(Panel->Box()->TopLine(), 4);
  Show(second);
  EXPECT_EQ(Panel->Box()->TopLine(), 0) << "the other document starts at its top";
  Show(first);
  EXPECT_EQ(Panel->Box()->TopLine(), 4) << "back where it was";
}

TEST_F(RevealPane, TheWholeDocumentLeavesOutTextUnderCollapsedHeadings) {
  GeneralOptions.Flags |= gfRevealKeepsFragment;
  // Bold only in the body hidden under the collapsed heading.
  TDoc& doc = Open("[p16=0 p21=1]One\n[p16=1]Two\nbody {b}bold{/b}\n[p16=0]Next\nend");
  TCompoundFragment* fragment = AcquireFragment();
  BuildRevealFragment(doc, rsDocument, *fragment);
  // Paragraphs 1 and 2 are hidden under the collapsed heading, which splits the document into
  // paragraph 0 and the part from paragraph 3 on.
  ASSERT_EQ(fragment->Count(), 2);
  EXPECT_EQ(fragment->GetItem(0)->Start.Pos, MakePos(0, 0));
  EXPECT_EQ(fragment->GetItem(0)->End.Pos, MakePos(0, DocCore(doc).GetParLength(0)));
  EXPECT_EQ(fragment->GetItem(1)->Start.Pos, MakePos(3, 0));
  ReleaseFragment(fragment);
  Show(doc);
  EXPECT_EQ(Section("Font formatting").find("bold"), std::string::npos) << Shown();
  // Expanded, the bold word is described again.
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppCollapsed, 0);
  // The recorded fragment is let go (it is the state's own) so that the
  // runs are collected again.
  TFormatRunState& state = FormatRunState(doc);
  ReleaseFragment(state.Recorded);
  // Cleared together with the release, so the state can't reach a fragment that was already given
  // back.
  state.Recorded = nullptr;
  Panel->Refresh();
  EXPECT_NE(Section("Font formatting").find("bold"), std::string::npos) << Shown();
}

TEST_F(RevealPane, HoverPreviewsShowWhatASelectLinkNamesOnlyWhenSwitchedOn) {
  // View options are global, so the flags are saved here and restored at the end.
  const uint32_t saved = ViewOptions.Flags;
  TDoc& doc = Open("a{b}bc{/b}d{b}ef{/b}g");
  SelectAll(doc);
  Show(doc);
  // Copied by value, since the same link is used for several calls.
  const THyperBoxHLink bold = *Link(rlFragment, 0, 1);
  TFormatRunState& state = FormatRunState(doc);
  ViewOptions.Flags &= ~vfHoverPreviews;
  Panel->HoverLink(&bold);
  EXPECT_EQ(state.PreviewState, 0) << "hover previews are off";
  ViewOptions.Flags |= vfHoverPreviews;
  Panel->HoverLink(&bold);
  ASSERT_NE(state.PreviewState, 0);
  // Both bold ranges are previewed at once, as a click on this link would select both.
  ASSERT_EQ(state.PreviewFragment->Count(), 2);
  EXPECT_EQ(state.PreviewFragment->GetItem(1)->Start.Pos, MakePos(0, 4));
  // A link that selects nothing, or none, ends the preview; the selection
  // is as it was.
  Panel->HoverLink(Link(rlSectionFirst + 1));
  EXPECT_EQ(state.PreviewState, 0);
  Panel->HoverLink(&bold);
  // A null link stands for the pointer having left the links; the preview started just before must
  // end.
  Panel->HoverLink(nullptr);
  EXPECT_EQ(state.PreviewState, 0);
  // The previews came and went without touching the selection, which is still the one range over
  // the whole paragraph.
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(0, DocCore(doc).GetParLength(0)));
  ViewOptions.Flags = saved;
}

TEST_F(RevealPane, RowEndsOnlyGiveTheUnavailableSentence) {
  TDoc& doc = Open("[table=1]A{cell}\n[table=1]B{cell}\n{row 0 1000 2000}\nafter", 500, 400,
                   [](TDoc& d) { DocFiles(d).HasTables = true; });
  // The two cells are paragraphs 0 and 1, so the row's end is paragraph 2. The checks that follow
  // make sure the fixture really is the case under test before the pane is shown.
  const int32_t rowEnd = 2;
  ASSERT_TRUE(DocTables(doc).IsRowEndPar(rowEnd));
  DocSelection(doc).SetSelection(rowEnd, 0, rowEnd, DocCore(doc).GetParLength(rowEnd), 0);
  ASSERT_TRUE(DocSelection(doc).IsSelectionOnRowEnds());
  Show(doc);
  // The whole text is compared, so no section title may appear beside the sentence.
  EXPECT_EQ(Shown(),
            "\nThe formatting information is unavailable because the selected fragment in the active document "
            "contains only \"end of row\" characters.");
}

}  // namespace
