// The edit family's commands on a document in a window: deletions by key,
// word and line with their undo steps, the note mark that stays, the unit
// selections and the special characters.
#include "foundation/CommandIds.h"
#include "ui/commands/editing/EditCommands.h"

#include <gtest/gtest.h>

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "foundation/core/List.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"
#include "ui/commands/editing/LinkLayoutValueCommands.h"
#include "ui/commands/editing/TypingCommands.h"
#include "ui/commands/editing/UndoCommands.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// Each test opens a document from a short text description, makes it the command target and runs
// commands through the registered executors, the same lookup for every command id. The tests then
// read the text back through Text() and PlainPar(), or query the document's facets directly.
class EditCommandsTest : public TDocWindowTest {
 protected:
  // The window fixture comes up first, then the command families, then the edit and undo commands.
  // TearDown goes through the same steps backwards.
  void SetUp() override {
    TDocWindowTest::SetUp();
    InstallCommandFamilies();
    RegisterEditCommands();
    RegisterUndoCommands();
  }
  void TearDown() override {
    // Pops only what OpenTarget pushed. A test that has popped its target itself clears Pushed, so
    // the target is not popped twice.
    if (Pushed) PopCommandTargetDoc();
    UnregisterUndoCommands();
    UnregisterEditCommands();
    UninstallCommandFamilies();
    TDocWindowTest::TearDown();
  }
  // Pushed is a flag, not a count: a test that opens a second document must first pop the target
  // and clear the flag, as WordAndLineDeletions does in its loop.
  TDoc& OpenTarget(const std::string& description) {
    TDoc& doc = Open(description);
    PushCommandTargetDoc(&doc);
    Pushed = true;
    return doc;
  }
  // Executes with a null value, as for a command without an argument. A missing executor ends only
  // this helper, since ASSERT returns from the function it stands in; the calling test goes on.
  void Run(TCommandId id, int times = 1) {
    for (int i = 0; i < times; ++i) {
      TCommandExecutor* executor = FindCommandExecutor(id);
      ASSERT_NE(executor, nullptr) << id;
      executor->Execute(id, nullptr);
    }
  }
  // Offsets count from 0, and the offset equal to the text's length stands just before the
  // paragraph mark: in "one" that is 3.
  void Caret(TDoc& doc, int32_t par, int32_t offset) {
    DocSelection(doc).SetCaret(TCaretPos{MakePos(par, offset), 0, 0}, 4);
  }
  // The text of the document, paragraphs joined by "\n", without format
  // codes.
  std::string Text() {
    std::string text;
    for (int32_t par = 0; par < DocCore(Doc->Doc()).ParCount(); ++par) {
      if (par > 0) text += '\n';
      text += PlainPar(par);
    }
    return text;
  }
  std::string PlainPar(int32_t par) {
    std::string text;
    TDoc& doc = Doc->Doc();
    // The length includes the paragraph mark, so the loop stops one short: "one" has length 4 and
    // three characters are read. Each character is narrowed to char, so this suits plain ASCII
    // text only; the tests for dashes and quotes read GetParChar instead.
    for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(par); ++i)
      text += static_cast<char>(DocCore(doc).GetParChar(par, i));
    return text;
  }
  bool Pushed = false;
};

TEST_F(EditCommandsTest, KeyDeletionsInsideAWordUndoAsOneStep) {
  EditOptions.Flags |= 0x02;  // undo groups typing
  TDoc& doc = OpenTarget("ab cdefg hi");
  Caret(doc, 0, 3);
  // The word "cdefg" covers offsets 3 to 7, so five deletions remove exactly it and leave the
  // spaces on both sides. The single undo below must bring back all five letters.
  Run(cmdDelete, 5);
  ASSERT_EQ(Text(), "ab  hi");
  Run(cmdUndo);
  EXPECT_EQ(Text(), "ab cdefg hi");
  // Backspace the same way, from the end of the word; a paragraph mark
  // taken by Backspace is a step of its own.
  Caret(doc, 0, 8);
  Run(cmdBackspace, 3);
  ASSERT_EQ(Text(), "ab cd hi");
  Run(cmdUndo);
  EXPECT_EQ(Text(), "ab cdefg hi");
}

TEST_F(EditCommandsTest, BackspaceAndDeleteJoinParagraphsButStopAtTheStoryEdges) {
  TDoc& doc = OpenTarget("one\ntwo");
  Caret(doc, 1, 0);
  // At offset 0 Backspace takes the mark of the paragraph before. The caret ends at the seam,
  // offset 3 of the joined paragraph.
  Run(cmdBackspace);
  EXPECT_EQ(Text(), "onetwo");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 3));
  Run(cmdUndo);
  ASSERT_EQ(Text(), "one\ntwo");
  Caret(doc, 0, 3);
  Run(cmdDelete);
  EXPECT_EQ(Text(), "onetwo");
  // Nothing before the first character, nothing after the last mark.
  Caret(doc, 0, 0);
  Run(cmdBackspace);
  Caret(doc, 0, 6);
  Run(cmdDelete);
  EXPECT_EQ(Text(), "onetwo");
}

TEST_F(EditCommandsTest, WordAndLineDeletions) {
  struct TCase {
    TCommandId Id;
    int32_t Offset;
    // The expected text of the first paragraph. Offset 9 lies behind the "t" of "three", so
    // deleting to the previous boundary takes that one letter; deleting the next word from 4 takes
    // "two" and leaves both spaces. After the line deletion "next" has moved up to be the first
    // paragraph.
    const char* After;
  } cases[] = {
      // To the previous or next word boundary ("one two three").
      {cmdDeletePrevWord, 9, "one two hree"},
      {cmdDeleteNextWord, 4, "one  three"},
      {cmdDeleteToLineStart, 4, "two three"},
      {cmdDeleteToLineEnd, 4, "one "},
      {cmdDeleteLine, 4, "next"},
  };
  for (const TCase& c : cases) {
    TDoc& doc = OpenTarget("one two three\nnext");
    Caret(doc, 0, c.Offset);
    Run(c.Id);
    EXPECT_EQ(PlainPar(0), c.After) << c.Id << " at " << c.Offset;
    // Only the whole line takes its paragraph's mark with it.
    EXPECT_EQ(DocCore(doc).ParCount(), c.Id == cmdDeleteLine ? 1 : 2) << c.Id;
    // Each round has its own document, so the target is popped before the window closes and no
    // closed document stays on the target stack.
    PopCommandTargetDoc();
    Pushed = false;
    Close(Form, Doc);
  }
}

TEST_F(EditCommandsTest, ANotesLastMarkIsNotDeletedAndTheUserIsTold) {
  TDoc& doc = OpenTarget("Hello");
  Caret(doc, 0, 5);
  TInsertNote_Options footnote;
  footnote.Story = stFootnotes;
  // Inserting the note also moves the caret into it, so the text typed next lands in the note; the
  // assertion on the caret's paragraph confirms this.
  DocState(doc).DoDataOperation(ocInsertNote, &footnote);
  std::u16string text = u"note";
  DocState(doc).DoDataOperation(ocTypeText, &text);
  const int32_t notePar = DocCore(doc).StoryStart(stFootnotes);
  ASSERT_EQ(DocSelection(doc).Caret.Pos.Par, notePar);
  // Taken after the typing and including the mark, so an equal length later means that neither
  // text nor mark was lost.
  const int32_t length = DocCore(doc).GetParLength(notePar);
  // Delete at the note's end, and a selection that covers its mark.
  Caret(doc, notePar, length - 1);
  // Two answers, one for each refused deletion. The script has to be running before the commands
  // show their boxes, and Shown() is read before End().
  TMessageBoxScript::Instance().Begin({idOK, idOK});
  Run(cmdDelete);
  DocSelection(doc).SetSelection(notePar, 0, notePar, length, 0);
  Run(cmdDelete);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(DocCore(doc).GetParLength(notePar), length);
  // Backspace at the note's first character stays inside the note.
  Caret(doc, notePar, 0);
  Run(cmdBackspace);
  EXPECT_EQ(DocCore(doc).GetParLength(notePar), length);
  // Only the first five characters are compared, which leaves open what the note insertion added
  // behind them.
  EXPECT_EQ(PlainPar(0).substr(0, 5), "Hello");
}

TEST_F(EditCommandsTest, UnitSelectionsSelectFromTheCaret) {
  TDoc& doc = OpenTarget("Alpha beta. Gamma delta.\nnext");
  struct TCase {
    TCommandId Id;
    int32_t Offset;
    // To is exclusive: "beta" occupies 6 to 9 and ends at 10. In the second case the caret is at
    // the mark, 24, and the selection skips the full stop at 23 to take "delta", 18 to 22.
    int32_t From, To;
  } cases[] = {
      {cmdSelectWord, 7, 6, 10},       // "beta"
      {cmdSelectWord, 24, 18, 23},     // at the mark: the word before
      {cmdSelectParagraph, 3, 0, 25},  // with its mark
  };
  for (const TCase& c : cases) {
    Caret(doc, 0, c.Offset);
    Run(c.Id);
    ASSERT_TRUE(DocSelection(doc).HasSelection()) << c.Id;
    const TTextRange r = *DocSelection(doc).Selection->GetItem(0);
    EXPECT_EQ(r.Start.Pos, MakePos(0, c.From)) << c.Id;
    EXPECT_EQ(r.End.Pos.Offset, c.To) << c.Id;
  }
  // The caret is in the second paragraph, yet the selection must start in the first, as both
  // belong to one section.
  Caret(doc, 1, 1);
  Run(cmdSelectSection);
  ASSERT_TRUE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(0, 0));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos.Par, 1);
}

TEST_F(EditCommandsTest, SpecialCharactersReplaceTheSelection) {
  TDoc& doc = OpenTarget("a-b");
  DocSelection(doc).SetSelection(0, 1, 0, 2, 0);
  Run(cmdInsertShortDash);  // short dash
  EXPECT_EQ(DocCore(doc).GetParChar(0, 1), u'\x2013');
  Caret(doc, 0, 3);
  Run(cmdInsertRightGermanQuote);  // "right German quote"
  EXPECT_EQ(DocCore(doc).GetParChar(0, 3), u'\x201C');
  // The caret is not set again: the dash must land at 4, directly behind the quote just inserted
  // at 3. With "a", the short dash, "b" and the paragraph mark that makes a length of 6.
  Run(cmdInsertLongDash);  // long dash
  EXPECT_EQ(DocCore(doc).GetParChar(0, 4), u'\x2014');
  EXPECT_EQ(DocCore(doc).GetParLength(0), 6);
}

// Stands in for the paragraph and font format pastes: each types a letter.
class TTypingFormatPastes : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdPasteParFormat || id == cmdPasteFontFormat; }
  void Execute(TCommandId id, const void*) override {
    // Different letters make the order of the two pastes visible in the text: "PF" means that the
    // paragraph format came first.
    std::u16string text = id == cmdPasteParFormat ? u"P" : u"F";
    DocState(*GetCommandTargetDoc()).DoDataOperation(ocTypeText, &text);
  }
};

TEST_F(EditCommandsTest, PasteAllFormattingUndoesInOneStep) {
  TTypingFormatPastes pastes;
  // Both formats copied: the pastes are available.
  const TParFormatClipboard savedPar = ParFormatBrush();
  // Both brushes are shared state outside the document, so they are saved here and put back after
  // the command has run.
  const TFormatBrush savedBrush = GetFormatBrush();
  ParFormatBrush().Valid = 1;
  GetFormatBrush().CharFormat[cpBold] = 1;
  AddCommandFamilyPart(TCommandFamily::Paragraph, &pastes);
  AddCommandFamilyPart(TCommandFamily::Font, &pastes);
  TDoc& doc = OpenTarget("text");
  Caret(doc, 0, 4);
  Run(cmdPasteAllFormatting);
  // The families were given the address of a local object, so it is removed before the first
  // assertion that could leave the test early.
  RemoveCommandFamilyPart(TCommandFamily::Paragraph, &pastes);
  RemoveCommandFamilyPart(TCommandFamily::Font, &pastes);
  ParFormatBrush() = savedPar;
  GetFormatBrush() = savedBrush;
  ASSERT_EQ(Text(), "textPF");
  Run(cmdUndo);
  EXPECT_EQ(Text(), "text");
}

TEST_F(EditCommandsTest, CycleThroughCaseGoesLowerHeadingUpperLower) {
  TDoc& doc = OpenTarget("say word now");
  // Offset 6 is inside "word", and without a selection only that word changes.
  Caret(doc, 0, 6);
  for (const char* expected : {"say Word now", "say WORD now", "say word now"}) {
    Run(cmdCycleCase);
    EXPECT_EQ(Text(), expected);
  }
  // A selection is converted as a whole.
  DocSelection(doc).SetSelection(0, 0, 0, 8, 0);
  Run(cmdCycleCase);
  EXPECT_EQ(Text(), "Say Word now");
}

TEST_F(EditCommandsTest, MovingParagraphsWithABookmarkIsRefusedAndChangesNothing) {
  TDoc& doc = OpenTarget("one\ntw{<m}o{>m}\nthree");
  Caret(doc, 1, 0);
  TMessageBoxScript::Instance().Begin({idOK});
  Run(cmdMoveUp);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  TMessageBoxScript::Instance().End();
  EXPECT_EQ(Text(), "one\ntwo\nthree");
  // The refusal concerns the paragraph being moved: "three" has no bookmark and may pass the
  // bookmarked "two".
  Caret(doc, 2, 0);
  Run(cmdMoveUp);  // up
  EXPECT_EQ(Text(), "one\nthree\ntwo");
}

TEST_F(EditCommandsTest, NextHeadingGoesToTheNextHeadingParagraphAndStaysAfterTheLast) {
  TDoc& doc = OpenTarget("Intro\ntext\nPart\nmore");
  // The other paragraphs keep style 0, an ordinary one.
  if (DocFormats(doc).Styles->Count() == 0)
    DocFormats(doc).Styles->Style(DocFormats(doc).Styles->AddStyle())->BuiltInId = bsNormal;
  // Added when at least one style exists, so the heading gets an index other than 0 and the
  // paragraphs left at style 0 do not become headings.
  const int32_t heading = DocFormats(doc).Styles->AddStyle();
  DocFormats(doc).Styles->Style(heading)->BuiltInId = bsHeading1;
  for (int32_t par : {0, 2}) ParFormatSetProp(DocCore(doc).GetPar(par)->Format, ppStyle, heading);
  GeneralOptions.NavObjType = 2;
  Caret(doc, 1, 2);
  Run(cmdBrowseNext);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(2, 0));
  Run(cmdBrowseNext);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(2, 0));
  Run(cmdBrowsePrevious);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
}

TEST_F(EditCommandsTest, ASectionBreakStartsANewSectionAndUndoesInOneStep) {
  TDoc& doc = OpenTarget("abcd");
  // The count is read from the section table, which is brought up to date before each reading. The
  // test compares with the count at the start instead of assuming a number.
  DocSections(doc).UpdateSectionTable();
  const int32_t sections = DocSections(doc).Sections->Count();
  Caret(doc, 0, 2);
  Run(cmdInsertSectionBreakNextPage);  // next page
  DocSections(doc).UpdateSectionTable();
  EXPECT_EQ(DocSections(doc).Sections->Count(), sections + 1);
  EXPECT_EQ(Text(), "ab\ncd");
  Run(cmdUndo);
  DocSections(doc).UpdateSectionTable();
  EXPECT_EQ(DocSections(doc).Sections->Count(), sections);
  EXPECT_EQ(Text(), "abcd");
}

// Stands in for the table split: records that it ran.
class TRecordingSplit : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdSplitTable; }
  // Leaves the document untouched, so unchanged text after Enter shows that no paragraph end was
  // typed beside the split.
  void Execute(TCommandId, const void*) override { ++Runs; }
  int Runs = 0;
};

TEST_F(EditCommandsTest, EnterAtATablesFirstPositionSplitsTheTableInstead) {
  TRecordingSplit split;
  AddCommandFamilyPart(TCommandFamily::Object, &split);
  RegisterTypingCommands();
  TDoc& doc = OpenTarget("A{cell}\n{row 0 1000}\nafter");
  ASSERT_TRUE(DocTables(doc).IsTablePar(0));
  DocFiles(doc).HasTables = true;  // as a reader leaves it
  Caret(doc, 0, 0);
  Run(cmdParagraphEnd);
  // The run count and the text are kept here, before the second Enter alters the document. That
  // one must raise the paragraphs from 3 to 4 without another split.
  const int splitRuns = split.Runs;
  const std::string afterEnter = Text();
  // Inside the cell Enter types a paragraph end as ever.
  Caret(doc, 0, 1);
  Run(cmdParagraphEnd);
  const int32_t pars = DocCore(doc).ParCount();
  UnregisterTypingCommands();
  RemoveCommandFamilyPart(TCommandFamily::Object, &split);
  EXPECT_EQ(splitRuns, 1);
  EXPECT_EQ(afterEnter, "A\n\nafter");
  EXPECT_EQ(split.Runs, 1);
  EXPECT_EQ(pars, 4);
}

}  // namespace

TEST_F(EditCommandsTest, TheLinkValueGoesToTheLinkOpenerWhichRefusesOtherSchemes) {
  OpenTarget("text");
  // A null value must be tolerated. This runs before the scripts begin, so it does not enter their
  // records.
  FindCommandExecutor(cmdOpenLinkValue)->Execute(cmdOpenLinkValue, nullptr);
  TShellScript::Instance().Begin({true});
  TMessageBoxScript::Instance().Begin({idOK});
  // One target for each outcome: the https link makes one shell request, the other scheme one
  // message box, and the empty value neither.
  for (const char16_t* target : {u"https://example.org/a", u"javascript:alert(1)", u""}) {
    const std::u16string value = target;
    FindCommandExecutor(cmdOpenLinkValue)->Execute(cmdOpenLinkValue, &value);
  }
  // The records are copied before End() closes the scripts, then checked.
  const auto requests = TShellScript::Instance().Requests();
  const auto shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  TShellScript::Instance().End();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Action, TShellAction::saOpenUrl);
  EXPECT_EQ(requests[0].Target, "https://example.org/a");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Text.find("javascript:alert(1)"), std::string::npos) << shown[0].Text;
}
