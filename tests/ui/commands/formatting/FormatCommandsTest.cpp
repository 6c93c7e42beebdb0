// The font, paragraph and value commands on a test document: the toggles
// and their exclusions, the tools' colours, the copied formats, the Format
// Brush as the target, the paragraph switches, styles by name, the
// character values of the boxes and the gallery lists.
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "document/editing/formatting/CopiedFormats.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/editing/PointerTools.h"
#include "ui/commands/formatting/DialogCommands.h"
#include "ui/commands/formatting/FontCommands.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/formatting/ListFormatCommands.h"
#include "ui/commands/formatting/ListGallery.h"
#include "ui/commands/formatting/ParagraphCommands.h"
#include "ui/commands/formatting/ValueCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"

namespace {

// Each test builds a document from a markup string, makes it the command target, runs commands by
// number or name and reads back single properties or the whole document as markup. The brush, the
// copied font format, the mouse tool and the command registrations are global, so the fixture sets
// them up before each test and clears them after it. The later tests build on the same fixture and
// put scripted dialogs in place of real ones, to see both what a command hands to a dialog and
// what it does with the answer.
class FormatCommands : public ::testing::Test {
 protected:
  // The command families go in before the commands that are registered on top of them, and
  // TearDown takes them out in the opposite order. The brush and the copied format are emptied
  // here too, because some tests depend on starting with nothing copied and nothing in the brush.
  void SetUp() override {
    ResetCommandState();
    InstallCommandFamilies();
    RegisterFontCommands();
    RegisterParagraphCommands();
    RegisterFormatValueCommands();
    GetFormatBrush() = TFormatBrush{};
    ParFormatBrush().Valid = 0;
    CopiedFontFormat() = TCopiedFontFormat{};
  }
  void TearDown() override {
    // A non-null Doc means that one document is still pushed as the target. Tests that pop inside
    // a loop set Doc to null afterwards, so the target is not popped twice; a test that stops
    // early at an ASSERT leaves it set and is popped here. Test still owns the document at this
    // point.
    if (Doc) PopCommandTargetDoc();
    SetMouseFormatTool(mftNone);
    GetFormatBrush() = TFormatBrush{};
    UnregisterFormatValueCommands();
    UnregisterParagraphCommands();
    UnregisterFontCommands();
    UninstallCommandFamilies();
    ResetCommandState();
  }
  // The test document, the command target, with a selection.
  TDoc& Make(const std::string& description, int32_t startPar, int32_t start, int32_t endPar, int32_t end) {
    // Assigning here destroys the document of an earlier call. A test that calls Make repeatedly
    // must therefore pop the old target first, or the target stack would keep a pointer to a
    // document that is gone.
    Test = std::make_unique<TTestDoc>(description);
    Doc = &Test->Doc();
    PushCommandTargetDoc(Doc);
    DocSelection(*Doc).SetSelection(startPar, start, endPar, end, 0);
    return *Doc;
  }
  // Gives the document back in the markup that Make reads, so one string comparison covers text
  // and formatting together. Properties at their defaults are left out, which is why a cleared
  // paragraph reads simply as "a".
  std::string Describe() { return Test->DescribeAll(); }
  // A command as the user runs it; the selection's formats are read again
  // as a window's edit does.
  void Run(TCommandId id) {
    ExecuteCommand(id);
    // Commands judge by the formats the selection is known to have. Without this call a second
    // command in the same test could decide from what was read before the first one.
    DocSelection(*Doc).SelectionChanged();
  }

  std::unique_ptr<TTestDoc> Test;
  // Borrowed from Test, and also the sign for TearDown that a target is still pushed.
  TDoc* Doc = nullptr;
};

TEST_F(FormatCommands, TogglesSetMixedValuesInvertWholeOnesAndClearWhatTheyExclude) {
  const struct {
    const char* Text;
    TCommandId Command;
    int Prop;
    int32_t After;
    // A property the new value excludes, and its value afterwards (-1:
    // none).
    int Other;
    int32_t OtherAfter;
  } cases[] = {
      // Partly bold becomes all bold; all bold becomes plain.
      {"ab{b}cd{/b}ef", 12120, cpBold, 1, -1, 0},
      {"{b}abcdef{/b}", 12120, cpBold, 0, -1, 0},
      // Underline: a double underline becomes single, a single one goes.
      {"{ul=3}abcdef{ul=0}", 12160, cpUnderline, 1, -1, 0},
      {"{ul=1}abcdef{ul=0}", 12160, cpUnderline, 0, -1, 0},
      // Small caps clear all caps, strike clears double strike.
      {"{caps}abcdef{/caps}", 12210, cpSmallCaps, 1, cpAllCaps, 0},
      {"{dstrike}abcdef{/dstrike}", 12170, cpStrike, 1, cpDoubleStrike, 0},
      // Superscript over subscript, and off again.
      {"{script=2}abcdef{script=0}", 12180, cpScript, 1, -1, 0},
      {"{script=1}abcdef{script=0}", 12180, cpScript, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // Markup takes up no positions, so 0 to 6 selects all six letters in every case.
    TDoc& doc = Make(c.Text, 0, 0, 0, 6);
    ASSERT_TRUE(IsCommandEnabled(c.Command)) << GetCommandManager().GetUnavailableReasonText();
    Run(c.Command);
    // Both ends are checked because a toggle must treat the selection as a whole. In
    // "ab{b}cd{/b}ef" the offsets 0 and 5 are the plain ones; they become 1 only if the mixed
    // selection was set rather than each run inverted.
    for (int32_t at : {0, 5}) {
      EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, at)[c.Prop], c.After) << at;
      if (c.Other >= 0) {
        EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, at)[c.Other], c.OtherAfter) << at;
      }
    }
    // Both steps are needed before the next round: the pop while the document still exists, and
    // the null so that TearDown does not pop again.
    PopCommandTargetDoc();
    Doc = nullptr;
  }
}

// Sizes are in half points: 24 is 12 points, so growing by a point gives 26 and shrinking gives
// 22. Every case gets a new document, so no step adds to the one before it.
TEST_F(FormatCommands, SizeSpacingAndRaiseStepFromWhatTheTextHas) {
  const struct {
    TCommandId Command;
    int Prop;
    int32_t After;
  } cases[] = {
      {12240, cpSize, 26},    // grow by a point
      {12220, cpSize, 22},    // shrink by a point
      {12360, cpSpacing, 2},  // expand
      {12380, cpOffset, 1},   // raise
      {12400, cpOffset, -1},  // lower
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    TDoc& doc = Make("{size=24}abc", 0, 0, 0, 3);
    ASSERT_TRUE(IsCommandEnabled(c.Command)) << GetCommandManager().GetUnavailableReasonText();
    Run(c.Command);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 1)[c.Prop], c.After);
    PopCommandTargetDoc();
    Doc = nullptr;
  }
}

TEST_F(FormatCommands, TheHighlightToolsColourGoesOnAndComesOffTextThatHasIt) {
  ToolbarState().HighlightColor = 0x00FFFF;
  // The first selection is exactly "def", which has the tool's colour throughout, so the command
  // takes it off and leaves AutoColor. The second covers all six letters, none of which has the
  // colour by then, so the same command puts it on all of them.
  TDoc& doc = Make("abc{highlight=0xFFFF}def{highlight=0xFF000000}", 0, 3, 0, 6);
  Run(cmdApplyHighlight);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 4)[cpHighlight], AutoColor);
  DocSelection(doc).SetSelection(0, 0, 0, 6, 0);
  Run(cmdApplyHighlight);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 1)[cpHighlight], 0x00FFFF);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 4)[cpHighlight], 0x00FFFF);
}

TEST_F(FormatCommands, PasteFontFormatWaitsForACopiedFormatAndAppliesIt) {
  TDoc& doc = Make("{i}{size=40}abc{size=24}{/i}def", 0, 0, 0, 2);
  // Nothing has been copied yet, as SetUp emptied the copied format. Copying then reads italic and
  // size 40 from "ab", and pasting must bring both to "def", which began upright at size 24.
  EXPECT_FALSE(IsCommandEnabled(cmdPasteFontFormat));
  ExecuteCommand(cmdCopyFontFormat);
  ASSERT_TRUE(IsCommandEnabled(cmdPasteFontFormat));
  DocSelection(doc).SetSelection(0, 3, 0, 6, 0);
  ExecuteCommand(cmdPasteFontFormat);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 4)[cpItalic], 1);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 4)[cpSize], 40);
}

TEST_F(FormatCommands, WithTheFormatBrushOnItsCommandsChangeTheBrushNotTheText) {
  TDoc& doc = Make("abc", 0, 0, 0, 3);
  SetMouseFormatTool(mftFormatBrush);
  ASSERT_TRUE(IsFormatBrushCommand(9080));
  // Left alignment goes into the brush, then comes out again.
  ExecuteCommand(cmdAlignLeft);
  // Left alignment is itself the value 0, so "set to left" and "not in the brush" are different
  // states. That is why the second press is checked with ParFormatIsUndefined and not by comparing
  // values.
  EXPECT_EQ(ParFormatGetProp(GetFormatBrush().ParFormat, ppAlignment), 0);
  ExecuteCommand(cmdAlignLeft);
  EXPECT_TRUE(ParFormatIsUndefined(GetFormatBrush().ParFormat, ppAlignment));
  // Bold likewise: on, then off (0), then taken off the brush.
  ExecuteCommand(cmdBold);
  // A character toggle in the brush has three states, 1, 0 and UndefinedProp, where 0 means that
  // the brush will turn bold off and UndefinedProp that it leaves bold alone. On text the same
  // command has only two outcomes.
  EXPECT_EQ(GetFormatBrush().CharFormat[cpBold], 1);
  ExecuteCommand(cmdBold);
  EXPECT_EQ(GetFormatBrush().CharFormat[cpBold], 0);
  ExecuteCommand(cmdBold);
  EXPECT_EQ(GetFormatBrush().CharFormat[cpBold], UndefinedProp);
  // Subscript the same way.
  for (int32_t expected : {2, 0, UndefinedProp}) {
    ExecuteCommand(cmdSubscript);
    EXPECT_EQ(GetFormatBrush().CharFormat[cpScript], expected);
  }
  // All of "abc" is selected the whole time, so any command that reached the text as well as the
  // brush would show up here.
  EXPECT_EQ(Describe(), "abc");
  (void)doc;
}

TEST_F(FormatCommands, TheFormatBrushTakesTheParagraphFormatOnlyWhenTheSelectionTakesInAParagraphEnd) {
  TDoc& doc = Make("[align=2]{b}abc{/b}\ndef", 0, 0, 0, 3);
  RegisterPointerToolCommands();
  struct TCase {
    const char* Name;
    int32_t EndPar, EndOffset;
    bool TakesParagraph;
  };
  const TCase cases[] = {
      {"a bare caret", 0, 1, false},
      {"within the paragraph", 0, 2, false},
      {"over its end", 1, 1, true},
  };
  for (const TCase& c : cases) {
    // Starting each case with no tool lets the assert below prove that the command itself turned
    // the brush on.
    SetMouseFormatTool(mftNone);
    DocSelection(doc).SetSelection(0, 1, c.EndPar, c.EndOffset, 0);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 0);
    ExecuteCommand(cmdFormatBrushTool);
    ASSERT_EQ(GetMouseFormatTool(), mftFormatBrush) << c.Name;
    EXPECT_EQ(GetFormatBrush().CharFormat[cpBold], 1) << c.Name;
    // Alignment 2 is the first paragraph's own, so finding it in the brush means that the
    // paragraph format was picked up. Only the case ending at paragraph 1, offset 1 crosses the
    // paragraph's end; the other two take bold alone.
    EXPECT_EQ(ParFormatGetProp(GetFormatBrush().ParFormat, ppAlignment) == 2, c.TakesParagraph) << c.Name;
    EXPECT_TRUE(GetFormatBrush().StyleName.empty()) << c.Name;
  }
  // Applied over the second paragraph, the brush gives it the alignment.
  DocSelection(doc).SetSelection(1, 0, 1, 3, 0);
  // This uses what the last case left in the brush, the one case that took the paragraph format.
  // If another case came last, there would be no alignment 2 to apply.
  DocFormats(doc).ApplyFormatBrush();
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppAlignment), 2);
  SetMouseFormatTool(mftNone);
}

TEST_F(FormatCommands, ParagraphSwitchesFollowWhatTheParagraphsHave) {
  const struct {
    const char* Text;
    TCommandId Command;
    const char* After;
  } cases[] = {
      // Space before: 240 goes, mixed gets 240.
      {"[before=240]a\n[before=240]b", 9240, "a\nb"},
      {"[before=240]a\nb", 9240, "[before=240]a\n[before=240]b"},
      // Keep with next: mixed sets it on all, all set clears it.
      {"[keepnext=1]a\nb", 9270, "[keepnext=1]a\n[keepnext=1]b"},
      {"[keepnext=1]a\n[keepnext=1]b", 9270, "a\nb"},
      // Alignment, line spacing and the first line indent.
      {"a\nb", 9081, "[align=1]a\n[align=1]b"},
      {"a\nb", 9220, "[spacing=480]a\n[spacing=480]b"},
      {"a\n[first=360]b", 9170, "[first=720]a\n[first=720]b"},
      // The left indent steps by a quarter inch.
      {"a\n[left=360]b", 9100, "[left=360]a\n[left=720]b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // The selection runs from the start of the first paragraph to the end of the second, so both
    // are changed. Switches bring the two to one value: with first indents of none and 360, both
    // become 720. The left indent step works on each paragraph separately, so none and 360 become
    // 360 and 720.
    Make(c.Text, 0, 0, 1, 1);
    ASSERT_TRUE(IsCommandEnabled(c.Command)) << GetCommandManager().GetUnavailableReasonText();
    Run(c.Command);
    EXPECT_EQ(Describe(), c.After);
    PopCommandTargetDoc();
    Doc = nullptr;
  }
}

TEST_F(FormatCommands, AStyleByNameIsAppliedAndAnUnknownNameAsksBeforeItBecomesAStyle) {
  TDoc& doc = Make("Title\nBody", 0, 0, 0, 2);
  // The built-in styles must exist before Heading 1 is looked up. Its name is then taken from the
  // style itself, so the test does not depend on how the name is spelled.
  DocFormats(doc).Styles->InitDefault();
  const int32_t styles = DocFormats(doc).Styles->Count();
  const std::u16string heading =
      DocFormats(doc).Styles->Style(DocFormats(doc).Styles->FindByBuiltInId(bsHeading1))->DisplayName;
  // No answers are scripted because a known name must not ask anything. Two selected letters are
  // enough for the style to go on the whole first paragraph, while the second keeps its own.
  TMessageBoxScript::Instance().Begin({});
  ExecuteParamCommand(cmdStyleBox, &heading);
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_EQ(DocCore(doc).GetPar(0)->GetStyle()->BuiltInId, bsHeading1);
  EXPECT_NE(DocCore(doc).GetPar(1)->GetStyle()->BuiltInId, bsHeading1);
  TMessageBoxScript::Instance().End();
  // An unknown name: No changes nothing, Yes makes the style from the
  // selection and applies it.
  const std::u16string name = u"Remark";
  DocSelection(doc).SetSelection(1, 0, 1, 2, 0);
  // The answers are used in order: the first run gets No and must leave the style count alone, the
  // second gets Yes and adds exactly one style.
  TMessageBoxScript::Instance().Begin({idNo, idYes});
  ExecuteParamCommand(cmdStyleBox, &name);
  EXPECT_EQ(DocFormats(doc).Styles->Count(), styles);
  ExecuteParamCommand(cmdStyleBox, &name);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  TMessageBoxScript::Instance().End();
  ASSERT_EQ(DocFormats(doc).Styles->Count(), styles + 1);
  // Indexes start at 0, so the old count is the index of a style added at the end: after ten
  // styles, the new one is number 10.
  EXPECT_EQ(DocFormats(doc).Styles->FindByName(name), styles);
  EXPECT_EQ(DocCore(doc).GetPar(1)->GetStyle()->DisplayName, name);
  // A blank name with one style selected is refused with a message.
  const std::u16string blank;
  TMessageBoxScript::Instance().Begin({idOK});
  ExecuteParamCommand(cmdStyleBox, &blank);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(DocCore(doc).GetPar(1)->GetStyle()->DisplayName, name);
}

TEST_F(FormatCommands, TheBoxesValuesSetOneCharacterPropertyAndMinusOneLeavesIt) {
  TDoc& doc = Make("{color=0xFF}abc{color=0xFF000000}def", 0, 0, 0, 6);
  const int32_t size = 36, keep = -1, green = 0x00FF00;
  ExecuteParamCommand(cmdFontSizeBox, &size);
  // With -1 the command must leave two different colours as they are, 0xFF on "abc" and AutoColor
  // on "def". The green that follows replaces both, which shows that the command does work on this
  // selection.
  ExecuteParamCommand(cmdFontColorValue, &keep);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 1)[cpSize], 36);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 1)[cpColor], 0xFF);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 4)[cpColor], AutoColor);
  ExecuteParamCommand(cmdFontColorValue, &green);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 1)[cpColor], green);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 4)[cpColor], green);
  const std::u16string arial = u"Arial";
  ExecuteParamCommand(cmdFontNameBox, &arial);
  // The character format stores the font manager's handle and not the name, so the expected value
  // is looked up by name.
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 1)[cpFont], FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle);
  const int32_t level = 2;
  ExecuteParamCommand(cmdOutlineLevelBox, &level);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppOutlineLevel), 2);
}

TEST_F(FormatCommands, GalleryListsGoOnComeOffAndReplaceEachOther) {
  TDoc& doc = Make("a\nb", 0, 0, 1, 1);
  Run(cmdBullets);
  TAutoList* bullets = DocLists(doc).GetParList(0);
  ASSERT_NE(bullets, nullptr);
  // The pointers are compared because the two paragraphs must belong to one list, not to two lists
  // that look alike; numbering runs through a shared list.
  EXPECT_EQ(DocLists(doc).GetParList(1), bullets);
  EXPECT_EQ(bullets->GetKind(), lkSimpleBulleted);
  EXPECT_EQ(GetCommandChecked(cmdBullets), csChecked);
  // Numbering replaces the bullets; numbering again takes the list off.
  Run(cmdNumbering);
  ASSERT_NE(DocLists(doc).GetParList(0), nullptr);
  EXPECT_EQ(DocLists(doc).GetParList(0)->GetKind(), lkSimpleNumbered);
  Run(cmdNumbering);
  EXPECT_EQ(DocLists(doc).GetParList(0), nullptr);
  EXPECT_EQ(DocLists(doc).GetParList(1), nullptr);
  // The outline list is the List Gallery's default outline list: "1)",
  // "a)", "i)" ...
  Run(cmdOutlineList);
  ASSERT_NE(DocLists(doc).GetParList(0), nullptr);
  EXPECT_EQ(DocLists(doc).GetParList(0)->GetKind(), lkOutline);
  // The character U+0001 holds the place of the number of the level with index 1, and the
  // parenthesis follows it. With lower case letters the first number at that level reads "a)".
  EXPECT_EQ(DocLists(doc).GetParList(0)->Levels[1].LevelText, std::u16string(u"\u0001)", 2));
  EXPECT_EQ(DocLists(doc).GetParList(0)->Levels[1].NumberType, ntLowerLetter);
}

TEST_F(FormatCommands, AGalleryEntryGoesOnWhateverTheSelectionHasAndNoneTakesTheListOff) {
  TDoc& doc = Make("a\nb", 0, 0, 1, 1);
  GetListGallery();
  const std::vector<TAutoList*>& bullets = GalleryKindLists(gkBullets);
  ASSERT_GE(bullets.size(), 2u);
  // Does for commands with a value what Run does for plain ones, including the fresh reading of
  // the selection's formats that the next entry depends on.
  auto runEntry = [&](TCommandId id, int32_t entry) {
    ExecuteParamCommand(id, &entry);
    DocSelection(*Doc).SelectionChanged();
  };
  runEntry(9320, 1);
  ASSERT_NE(DocLists(doc).GetParList(0), nullptr);
  // Lists are compared by content here, so the check holds whether or not the document uses the
  // gallery's own object. Further down, where nothing may change, the pointer itself is compared.
  EXPECT_TRUE(AutoListsEqual(*DocLists(doc).GetParList(0), *bullets[1], 0));
  EXPECT_EQ(DocLists(doc).GetParList(1), DocLists(doc).GetParList(0));
  // The same entry again keeps it (an entry is no toggle); another entry
  // replaces it.
  runEntry(9320, 1);
  ASSERT_NE(DocLists(doc).GetParList(0), nullptr);
  EXPECT_TRUE(AutoListsEqual(*DocLists(doc).GetParList(0), *bullets[1], 0));
  runEntry(9320, 0);
  EXPECT_TRUE(AutoListsEqual(*DocLists(doc).GetParList(0), *bullets[0], 0));
  // An entry the gallery lacks does nothing; "(None)" takes the list off.
  const TAutoList* before = DocLists(doc).GetParList(0);
  runEntry(9321, 100000);
  EXPECT_EQ(DocLists(doc).GetParList(0), before);
  runEntry(9320, -1);
  EXPECT_EQ(DocLists(doc).GetParList(0), nullptr);
  EXPECT_EQ(DocLists(doc).GetParList(1), nullptr);
  // An outline entry from a paragraph without a list.
  runEntry(9322, 0);
  ASSERT_NE(DocLists(doc).GetParList(0), nullptr);
  EXPECT_EQ(DocLists(doc).GetParList(0)->GetKind(), lkOutline);
}

TEST_F(FormatCommands, StartRestartsTheNumberingFromTheCaretAndResumeJoinsTheListBefore) {
  // The selection stops in "d", so "e" never joins the list and shows that neither restarting nor
  // resuming reaches past the list's end.
  TDoc& doc = Make("a\nb\nc\nd\ne", 0, 0, 3, 1);
  Run(cmdNumbering);
  TAutoList* numbers = DocLists(doc).GetParList(0);
  ASSERT_NE(numbers, nullptr);
  // The caret in "c": c and d start a list of their own.
  DocSelection(doc).SetCaret(TCaretPos{MakePos(2, 1), 0, 0}, 4);
  // The caret was moved directly and not by a command, so the selection's formats must be read
  // again before the command is asked whether it is available.
  DocSelection(doc).SelectionChanged();
  ASSERT_TRUE(IsCommandEnabled(cmdStartList)) << GetCommandManager().GetUnavailableReasonText();
  Run(cmdStartList);
  TAutoList* restarted = DocLists(doc).GetParList(2);
  ASSERT_NE(restarted, nullptr);
  EXPECT_NE(restarted, numbers);
  EXPECT_EQ(DocLists(doc).GetParList(3), restarted);
  EXPECT_EQ(DocLists(doc).GetParList(1), numbers);
  EXPECT_EQ(DocLists(doc).GetParList(4), nullptr);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(2, 1));
  // Select list takes every paragraph of the caret's list.
  Run(cmdSelectBulletedList);
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(2, 0));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos.Par, 3);
  // Resume: back into the list before.
  DocSelection(doc).SetCaret(TCaretPos{MakePos(3, 0), 0, 0}, 4);
  DocSelection(doc).SelectionChanged();
  ASSERT_TRUE(IsCommandEnabled(cmdResumeList)) << GetCommandManager().GetUnavailableReasonText();
  Run(cmdResumeList);
  // The caret stood in "d", the last paragraph of the restarted list, yet "c" must come back as
  // well: resuming joins the caret's whole list to the one before, not just one paragraph.
  for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(DocLists(doc).GetParList(p), numbers) << p;
}

}  // namespace

namespace {

// Dialogs that record what they were given and answer as scripted.
class TScriptedDialogs : public TFormatDialogs {
 public:
  bool Has(TFormatDialog) override { return true; }
  bool Borders(int32_t& borderSet, int32_t& shading, bool) override {
    // The values are written even when the answer is Cancel, so a command that ignored the result
    // would visibly apply them.
    borderSet = BorderSet;
    shading = Shading;
    return Ok;
  }
  bool Tabs(TFormatTabsRequest& request, int32_t preselected) override {
    Preselected = preselected;
    GivenTabTable = request.TabTable;
    request.DefaultTab = 360;
    return Ok;
  }
  bool FontScaling(int32_t& percent) override {
    percent = Percent;
    return Ok;
  }
  bool PageSettings(TDoc&, TPageParams& params, uint8_t& scope) override {
    // The copy is taken before the margin is changed, so Given holds what the command proposed and
    // not the answer. The whole document as the scope makes the new margin of 1000 reach every
    // section.
    Given = params;
    params.LeftMargin = 1000;
    scope = scWholeDocument;
    return Ok;
  }
  bool ListFormat(TDoc&, const TAutoList* list, std::unique_ptr<TAutoList>&, int32_t&, int32_t&) override {
    ListGiven = list != nullptr;
    if (list) {
      // The indents are read during the call because the command lends them to the list only while
      // the dialog is open. Reading them through a kept pointer afterwards would give the list's
      // own values again.
      GivenFirst = ParFormatGetProp(list->Levels[0].ParFormat, ppFirstIndent);
      GivenLeft = ParFormatGetProp(list->Levels[0].ParFormat, ppLeftIndent);
    }
    return Ok;
  }
  int Notes(TDoc&, TInsertNote_Options& note, TNoteSettings (&)[2], uint8_t&, bool optionsOnly) override {
    OptionsOnly = optionsOnly;
    note.Story = 2;
    // Unlike the other dialogs this one answers with a number: 0 accepts and 1 stands for Cancel
    // here.
    return Ok ? 0 : 1;
  }
  bool Ok = true;
  int32_t BorderSet = 0, Shading = 0, Percent = 100;
  TPageParams Given{};
  bool OptionsOnly = false;
  // The commands pass -1 for "no stop selected", so -2 can only mean that the dialog was not
  // opened.
  int32_t Preselected = -2, GivenTabTable = -1;
  bool ListGiven = false;
  int32_t GivenFirst = 0, GivenLeft = 0;
};

class FormatDialogCommands : public FormatCommands {
 protected:
  void SetUp() override {
    FormatCommands::SetUp();
    // The dialogs are not installed here, so a test can first see the commands without them; each
    // test calls SetFormatDialogs when it needs them.
    RegisterFormatDialogCommands();
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    SetFormatDialogs(nullptr);
    UnregisterFormatDialogCommands();
    FormatCommands::TearDown();
  }
  TScriptedDialogs Dialogs;
};

TEST_F(FormatDialogCommands, CommandsOfMissingDialogsAreNotAvailable) {
  Make("abc", 0, 0, 0, 1);
  for (TCommandId id : {9000, 9280, 9285, 12000, 12300, 260, 3595, 5050}) {
    EXPECT_FALSE(IsCommandEnabled(id)) << id;
    // The call takes no command number, so the reason has to be read straight after the command it
    // belongs to was asked about.
    EXPECT_EQ(GetCommandManager().GetUnavailableReasonText(), UnavailableReasonText(urNotAvailable)) << id;
  }
  SetFormatDialogs(&Dialogs);
  for (TCommandId id : {9000, 9280, 9285, 12000, 12300, 260, 5050}) EXPECT_TRUE(IsCommandEnabled(id)) << id;
}

TEST_F(FormatDialogCommands, WhatTheDialogsGiveBackGoesOnTheSelection) {
  SetFormatDialogs(&Dialogs);
  TDoc& doc = Make("{size=24}abc\ndef", 0, 0, 1, 1);
  // Shading from the borders dialog; Cancel changes nothing.
  Dialogs.Shading = 0x00FF00;
  // The dialog still hands back green shading with this Cancel, so the unchanged description shows
  // that the command looked at the result before using the values.
  Dialogs.Ok = false;
  Run(cmdBorders);
  EXPECT_EQ(Describe(), "{size=24}abc\ndef");
  Dialogs.Ok = true;
  Run(cmdBorders);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppShading), 0x00FF00);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppShading), 0x00FF00);
  // Proportional scaling by half.
  DocSelection(doc).SetSelection(0, 0, 0, 3, 0);
  Dialogs.Percent = 50;
  Run(cmdFontScaling);
  // Half of size 24 is 12, measured on the first paragraph, which is now the whole selection.
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 1)[cpSize], 12);
}

TEST_F(FormatDialogCommands, TheListDialogStartsFromTheIndentsTheParagraphsShareAndTheListStaysAsItWas) {
  SetFormatDialogs(&Dialogs);
  RegisterListFormatCommands();
  TDoc& doc = Make("a\nb\nc", 0, 0, 2, 1);
  Run(cmdNumbering);
  TAutoList* list = DocLists(doc).GetParList(0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(DocLists(doc).GetParList(2), list);
  // The list's own indents are kept from the start, both as the expected fallback and to check
  // that the command puts them back after each dialog.
  const int32_t ownFirst = ParFormatGetProp(list->Levels[0].ParFormat, ppFirstIndent);
  const int32_t ownLeft = ParFormatGetProp(list->Levels[0].ParFormat, ppLeftIndent);
  // "a" and "b" are indented alike, "c" less.
  for (int32_t p = 0; p < 3; ++p) {
    ParFormatSetProp(DocCore(doc).GetPar(p)->Format, ppFirstIndent, -360);
    ParFormatSetProp(DocCore(doc).GetPar(p)->Format, ppLeftIndent, p < 2 ? 1440 : 720);
  }
  // If the list's own left indent were 1440 too, the shared indent and the fallback would look the
  // same and the cases would prove nothing.
  ASSERT_NE(ownLeft, 1440);
  struct TCase {
    int32_t StartPar, Start, EndPar, End;
    int32_t First, Left;
    const char* What;
  };
  const TCase cases[] = {
      {0, 0, 1, 1, -360, 1440, "the selected paragraphs share their indents"},
      {1, 0, 2, 1, ownFirst, ownLeft, "the selected paragraphs differ"},
      {0, 1, 0, 1, ownFirst, ownLeft, "nothing selected: all of the list's paragraphs, which differ"},
  };
  for (const TCase& c : cases) {
    DocSelection(doc).SetSelection(c.StartPar, c.Start, c.EndPar, c.End, 0);
    DocSelection(doc).SelectionChanged();
    Dialogs.ListGiven = false;
    // Cancel keeps the paragraphs and the list unchanged between cases, so each one starts from
    // the same indents of 1440, 1440 and 720.
    Dialogs.Ok = false;
    ASSERT_TRUE(IsCommandEnabled(cmdList)) << GetCommandManager().GetUnavailableReasonText();
    Run(cmdList);
    ASSERT_TRUE(Dialogs.ListGiven) << c.What;
    EXPECT_EQ(Dialogs.GivenFirst, c.First) << c.What;
    EXPECT_EQ(Dialogs.GivenLeft, c.Left) << c.What;
    EXPECT_EQ(ParFormatGetProp(list->Levels[0].ParFormat, ppLeftIndent), ownLeft) << "the list is put back";
    EXPECT_EQ(ParFormatGetProp(list->Levels[0].ParFormat, ppFirstIndent), ownFirst);
  }
  // With every paragraph alike, nothing selected takes them all.
  ParFormatSetProp(DocCore(doc).GetPar(2)->Format, ppLeftIndent, 1440);
  DocSelection(doc).SetSelection(0, 1, 0, 1, 0);
  DocSelection(doc).SelectionChanged();
  Run(cmdList);
  EXPECT_EQ(Dialogs.GivenLeft, 1440);
  UnregisterListFormatCommands();
}

TEST_F(FormatDialogCommands, TheTabsDialogOpensAtARulersStopAndSetsTheDocumentsInterval) {
  SetFormatDialogs(&Dialogs);
  TTabTable stops;
  AddTabStop(stops, 720, 0, 0);
  AddTabStop(stops, 1440, 0, 0);
  // Paragraphs refer to a tab table by its number, so the stops are interned first and the number
  // goes into the markup. The same number must reach the dialog.
  const int32_t table = GetTabManager().Intern(stops);
  TDoc& doc = Make("[tabs=" + std::to_string(table) + "]abc", 0, 0, 0, 1);
  const int32_t at = 1440;
  ExecuteParamCommand(cmdTabsValue, &at);
  EXPECT_EQ(Dialogs.GivenTabTable, table);
  // The value 1440 is a position, not an index: among the stops 720 and 1440 it is found at index
  // 1.
  EXPECT_EQ(Dialogs.Preselected, 1);
  EXPECT_EQ(DocFormats(doc).DefaultTabInterval, 360);
  // From the menu: no stop selected.
  Run(cmdTabs);
  EXPECT_EQ(Dialogs.Preselected, -1);
}

TEST_F(FormatDialogCommands, PageSettingsShowWhatTheSelectedSectionsShareAndGoToTheChosenScope) {
  SetFormatDialogs(&Dialogs);
  // A first section of its own before the document's.
  auto* first = new TSection(nullptr);
  TDoc& doc = Make("abc{sect=" + std::to_string(first->Handle()) + "}\ndef", 0, 0, 1, 1);
  first->Doc = &doc;
  // Copying the page parameters makes the two sections equal, so the left margin of 2000 set below
  // is what they differ in and the top margin stays shared.
  first->PageParams = DocSections(doc).GetSection(0)->PageParams;
  DocSections(doc).Sections->Insert(0, first);
  // The section was inserted by hand, so the table is marked as out of date before it is brought
  // up to date; only then is the count of two sections checked.
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  DocSections(doc).GetSection(1)->PageParams.LeftMargin = 2000;
  const int32_t top = DocSections(doc).GetSection(0)->PageParams.TopMargin;
  ASSERT_EQ(DocSections(doc).GetSection(1)->PageParams.TopMargin, top);
  DocSelection(doc).SetSelection(0, 0, 1, 1, 0);
  Run(cmdPageSettings);
  // A margin on which the selected sections disagree is shown as undefined, while the shared top
  // margin is shown with its value.
  EXPECT_EQ(Dialogs.Given.LeftMargin, UndefinedProp);
  EXPECT_EQ(Dialogs.Given.TopMargin, top);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.LeftMargin, 1000);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.LeftMargin, 1000);
}

TEST_F(FormatDialogCommands, TheNoteDialogInsertsTheChosenKindOfNoteAndRemembersIt) {
  SetFormatDialogs(&Dialogs);
  // The note kind is a global option that the command overwrites, so it is kept here and put back
  // at the end for the tests that follow.
  const int32_t kind = GeneralOptions.NoteKind;
  TDoc& doc = Make("abc", 0, 3, 0, 3);
  const int32_t pars = DocCore(doc).ParCount();
  Run(cmdNoteOptions);
  EXPECT_TRUE(Dialogs.OptionsOnly);
  // The dialog accepted in this run too, so the unchanged paragraph count shows that the options
  // command inserts nothing.
  EXPECT_EQ(DocCore(doc).ParCount(), pars);
  Run(cmdNotes);
  EXPECT_FALSE(Dialogs.OptionsOnly);
  EXPECT_GT(DocCore(doc).ParCount(), pars);  // the endnote's text
  EXPECT_EQ(GeneralOptions.NoteKind, 2);
  GeneralOptions.NoteKind = kind;
}

}  // namespace
