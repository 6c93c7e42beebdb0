// The Find/Replace window and what its replacements keep: the options and
// their check boxes, tabs typed into the boxes, the histories, More/Less,
// the special-symbol menus, the scope label, Esc during a search, and
// Replace All over matches that hold fields and bookmarks.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/text/CompoundFragment.h"
#include "filters/clipboard/ClipboardIo.h"
#include "foundation/CommandIds.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/search/FindReplace.h"
#include "proofing/search/SearchPattern.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"
#include "foundation/forms/DlgButtons.h"
#include "document/model/formats/Styles.h"
#include "platform/controls/ListBox.h"
#include "tests/support/ModalDriver.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/proofing/find/FindFormatCommands.h"
#include "ui/dialogs/styles/StyleNameDialog.h"
#include "ui/proofing/find/FindReplaceForm.h"

namespace {

// The search object, the settings and the window are global, so SetUp brings them to a known state
// and TearDown puts the saved settings back. The window is created last, once the collapsed size
// is set, and freed first, before the document and the search state it works on are reset.
class FindReplaceForm : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallClipboardIo();
    GetFindReplace().Search.FindCriteria.Clear();
    GetFindReplace().Search.ReplaceCriteria.Clear();
    GetFindReplace() = TFindReplace{};
    SavedHistories = GeneralOptions.Histories;
    GeneralOptions.Histories = 10;
    // Every window starts collapsed (More/Less keeps its state here).
    SavedSize = FindReplaceSettings.Size;
    FindReplaceSettings.Size = 0;
    TMessageBoxScript::Instance().Begin();
    Form = &CreateFindReplaceForm();
  }
  void TearDown() override {
    FreeFindReplaceForm();
    TMessageBoxScript::Instance().End();
    // Doc is destroyed after TearDown, so the active document is unset while it still exists.
    SetActiveDoc(nullptr);
    GeneralOptions.Histories = SavedHistories;
    FindReplaceSettings.Size = SavedSize;
    GetFindReplace().Search.FindCriteria.Clear();
    GetFindReplace().Search.ReplaceCriteria.Clear();
    GetFindReplace() = TFindReplace{};
  }
  // Builds a document from its description and makes it the active one. A second call destroys the
  // document before it, so a reference from an earlier call must not be kept.
  TDoc& Open(const std::string& description) {
    Doc = std::make_unique<TTestDoc>(description);
    DocState(Doc->Doc()).Window = new TFakeDocWindow;
    // The no-window mode is switched off after the fake window has been attached in the line
    // above.
    DocCore(Doc->Doc()).SetMode(mfNoWindow, false);
    SetActiveDoc(&Doc->Doc());
    return Doc->Doc();
  }
  // Normalizes the paragraphs before describing them, so that two texts compare by content and not
  // by how an edit left their pieces. Needs a document from Open.
  std::string Text() {
    for (int32_t p = 0; p < DocCore(Doc->Doc()).ParCount(); ++p) DocCore(Doc->Doc()).GetPar(p)->Normalize();
    return Doc->DescribeAll();
  }
  // Copies the drop-down entries in their order, the newest first.
  std::vector<std::string> Items(TComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->Count(); ++i) items.push_back(box->Items()[i]);
    return items;
  }

  TFakeDocHost Host;
  TFindReplaceForm* Form = nullptr;
  std::unique_ptr<TTestDoc> Doc;
  int32_t SavedHistories = 0;
  decltype(FindReplaceSettings.Size) SavedSize{};
};

// The check box and the stored option are two states: while wildcards are on, the box shows
// unticked and disabled, but its bit stays in Options. A search must therefore not read
// soWholeWords without looking at soWildcards.
TEST_F(FindReplaceForm, WildcardsDisableWholeWordsAndGiveItsStoredStateBack) {
  Form->WholeWordsBox()->Toggle();
  EXPECT_EQ(GetFindReplace().Options, soWholeWords);
  Form->WildcardBox()->Toggle();
  EXPECT_FALSE(Form->WholeWordsBox()->Checked());
  EXPECT_FALSE(Form->WholeWordsBox()->Enabled());
  // The option itself is kept for when wildcards are off again.
  EXPECT_EQ(GetFindReplace().Options, soWholeWords | soWildcards);
  Form->WildcardBox()->Toggle();
  EXPECT_TRUE(Form->WholeWordsBox()->Checked());
  EXPECT_TRUE(Form->WholeWordsBox()->Enabled());
  // The direction box sets the backward bit.
  Form->DirectionBox()->SetItemIndex(0);
  // Index 0 is the backward direction. The handler is called by hand after the index has been set,
  // as with the text boxes in the tests below.
  Form->ControlChange(Form->DirectionBox());
  EXPECT_TRUE(GetFindReplace().Options & soBackward);
}

TEST_F(FindReplaceForm, ATabPastedIntoABoxShowsAsItsCaretCode) {
  Form->FindBox()->SetCaption("a\tb");
  // The change handler rewrites the box as well as the stored text: the three characters with a
  // tab become the four of "a^tb", so the search gets the code and not the raw tab.
  Form->ControlChange(Form->FindBox());
  EXPECT_EQ(Form->FindBox()->Caption(), "a^tb");
  EXPECT_EQ(GetFindReplace().FindText, u"a^tb");
}

TEST_F(FindReplaceForm, HistoriesKeepAsManyEntriesAsTheSettingSays) {
  Open("one two three");
  TMessageBoxScript::Instance().Push(idOK);
  // Three searches run per case, so the number kept is the smaller of 3 and the limit: 0, 2 and 3.
  struct TCase {
    int32_t Histories;
    size_t Kept;
  };
  for (const TCase c : {TCase{0, 0}, TCase{2, 2}, TCase{10, 3}}) {
    GeneralOptions.Histories = c.Histories;
    // Starts the round with an empty history; otherwise entries of the round before would count
    // towards this limit.
    GetFindReplace().FindHistory.clear();
    for (const char* word : {"one", "two", "three"}) {
      Form->FindBox()->SetCaption(word);
      Form->ControlChange(Form->FindBox());
      // Puts the caret back to the start, so that each word is looked for from the same place.
      DocSelection(Doc->Doc()).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
      // The search is what files the text in the history; setting the box alone does not.
      Form->FindNextClick();
    }
    EXPECT_EQ(Items(Form->FindBox()).size(), c.Kept) << c.Histories;
  }
  EXPECT_EQ(Items(Form->FindBox()), (std::vector<std::string>{"three", "two", "one"}));
  // The same text again goes to the top once; without Exact match the case
  // does not make it another entry.
  Form->FindBox()->SetCaption("ONE");
  Form->ControlChange(Form->FindBox());
  Form->FindNextClick();
  // "ONE" takes the place of "one", so there are still three entries and the new spelling is the
  // one kept.
  EXPECT_EQ(Items(Form->FindBox()), (std::vector<std::string>{"ONE", "three", "two"}));
}

// The criteria can be seen and edited only in the expanded window. Collapsing has to drop them, or
// a search would go on filtering by formats the user no longer sees.
TEST_F(FindReplaceForm, CollapsingClearsBothFormatCriteria) {
  Form->MoreLessButton()->Click();
  ASSERT_EQ(Form->Expanded, 1);
  // The button says what it does next, its chevron beside the words.
  EXPECT_EQ(Form->MoreLessButton()->Caption(), "Less");
  EXPECT_TRUE(Form->MoreLessButton()->HasGlyph());
  EXPECT_TRUE(Form->FindFormatBox()->Visible());
  Form->FindFormatBox()->Toggle();
  // Written straight into the criteria, without a dialog, one property on each side, so that the
  // test notices if collapsing clears just one of them.
  GetFindReplace().Search.FindCriteria.CharFormat[cpBold] = 1;
  GetFindReplace().Search.ReplaceCriteria.CharFormat[cpItalic] = 1;
  EXPECT_FALSE(GetFindReplace().Search.FindCriteria.IsEmpty());
  Form->MoreLessButton()->Click();
  EXPECT_EQ(Form->Expanded, 0);
  EXPECT_TRUE(GetFindReplace().Search.FindCriteria.IsEmpty());
  EXPECT_TRUE(GetFindReplace().Search.ReplaceCriteria.IsEmpty());
  EXPECT_FALSE(Form->FindFormatBox()->Checked());
  EXPECT_FALSE(Form->FindFormatBox()->Visible());
}

// Side 0 is the text to find and side 1 the replacement. The test ticks a Format box, changes the
// criteria through the dialogs and reads the button hints back, which have to follow the criteria
// after each change.
TEST_F(FindReplaceForm, FormatBarsEditTheCriteriaAndTheirHintsDescribeThem) {
  Open("one two");
  // Page 1 is the Replace page; on page 0 the replacement's bar stays hidden, as the end of the
  // test shows.
  Form->SelectPage(1);
  Form->MoreLessButton()->Click();
  ASSERT_EQ(Form->Expanded, 1);
  // A bar shows only under a ticked Format box.
  EXPECT_FALSE(Form->FormatBar(0) && Form->FormatBar(0)->Visible());
  Form->FindFormatBox()->Toggle();
  ASSERT_NE(Form->FormatBar(0), nullptr);
  EXPECT_TRUE(Form->FormatBar(0)->Visible());
  EXPECT_FALSE(Form->FormatBar(1) && Form->FormatBar(1)->Visible());
  // Looks the button up anew on each call and turns a missing one into a text, so that it shows as
  // a failed comparison instead of a crash.
  auto hint = [&](int side, int32_t command) {
    TControl* button = Form->FormatButton(side, command);
    return button ? button->Hint : std::string("(no button)");
  };
  EXPECT_EQ(hint(0, cmdFindFontFormat), "No font format specified to search for");
  EXPECT_EQ(hint(0, cmdFindParFormat), "No paragraph format specified to search for");
  EXPECT_EQ(hint(0, cmdFindStyle), "No style specified to search for");
  EXPECT_EQ(hint(0, cmdFindLanguage), "No language specified to search for");

  // The font dialog edits every property but the language, which stays.
  GetFindReplace().Search.FindCriteria.CharFormat[cpLanguage] = 0x409;
  TModalDriver driver;
  driver.Then([&] {
    TFontFormatForm* d = FindOpenForm<TFontFormatForm>();
    ASSERT_NE(d, nullptr);
    TCheckBox* bold = d->Find<TCheckBox>("BChkBx");
    bold->SetState(TCheckBoxState::cbChecked);
    // The handler is called by hand after SetState, so that the dialog takes the new state as a
    // user's click.
    bold->OnClick(bold);
    SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(EditFindFontFormat(0));
  EXPECT_EQ(GetFindReplace().Search.FindCriteria.CharFormat[cpBold], 1);
  // A property nobody touched stays undefined instead of becoming 0, so it puts no condition on
  // the search.
  EXPECT_EQ(GetFindReplace().Search.FindCriteria.CharFormat[cpItalic], UndefinedProp);
  EXPECT_EQ(GetFindReplace().Search.FindCriteria.CharFormat[cpLanguage], 0x409);
  // rfind with position 0 is a test for a prefix: the hint must start with these words, whatever
  // it says about the format after them.
  EXPECT_EQ(hint(0, cmdFindFontFormat).rfind("Search for ", 0), 0u) << hint(0, cmdFindFontFormat);
  EXPECT_NE(hint(0, cmdFindLanguage).find("Search for text marked with the \""), std::string::npos);

  // The style comes from the Style name dialog; an empty name clears it,
  // Cancel keeps it.
  TStyle& quote = *DocFormats(Doc->Doc()).Styles->Style(DocFormats(Doc->Doc()).Styles->AddStyle());
  quote.DisplayName = quote.InternalName = u"Quote";
  // Queues the answer for the next Style name dialog. The text and the button are captured by
  // value, because the step runs after this lambda has returned and its parameters are gone.
  auto answerStyle = [&](const std::string& typed, bool ok) {
    driver.Then([&, typed, ok] {
      TStyleNameForm* d = FindOpenForm<TStyleNameForm>();
      ASSERT_NE(d, nullptr);
      d->Edt()->SetText(typed);
      SimulateClick(d->DlgButtons()->Button(ok ? dbkOK : dbkCancel), 3, 3);
    });
  };
  answerStyle("Quote", true);
  ASSERT_TRUE(EditFindStyle(0));
  EXPECT_EQ(GetFindReplace().Search.FindCriteria.StyleName, u"Quote");
  EXPECT_EQ(hint(0, cmdFindStyle), "Search for \"Quote\" style");
  answerStyle("", false);
  // The same empty text is typed twice: with Cancel the style stays "Quote", with OK it is
  // cleared.
  EXPECT_FALSE(EditFindStyle(0));
  EXPECT_EQ(GetFindReplace().Search.FindCriteria.StyleName, u"Quote");
  answerStyle("", true);
  ASSERT_TRUE(EditFindStyle(0));
  EXPECT_TRUE(GetFindReplace().Search.FindCriteria.StyleName.empty());

  // The replacement side has its own bar and texts.
  Form->ReplaceFormatBox()->Toggle();
  ASSERT_NE(Form->FormatBar(1), nullptr);
  EXPECT_TRUE(Form->FormatBar(1)->Visible());
  // Sets the style directly, without a dialog, so no step is queued for it.
  ChooseFindStyle(1, u"Quote");
  EXPECT_EQ(GetFindReplace().Search.ReplaceCriteria.StyleName, u"Quote");
  EXPECT_EQ(hint(1, cmdFindStyle), "Apply \"Quote\" style to found text");
  EXPECT_EQ(hint(1, cmdFindLanguage), "No language specified to mark found text with");
  // The Find page hides the replacement's bar.
  Form->SelectPage(0);
  EXPECT_FALSE(Form->FormatBar(1)->Visible());
  // Four steps were queued, one for the font dialog and three for the style dialog, and all of
  // them must have run.
  EXPECT_TRUE(driver.Done());
}

TEST_F(FindReplaceForm, EachSideOffersItsOwnSpecialSymbols) {
  auto captions = [&](int side) {
    // Both sides share one menu, which is filled again for the side given.
    Form->ShowSymbolMenu(side);
    std::vector<std::string> items;
    TMenuItem* root = Form->SymbolMenu()->Items();
    for (int i = 0; i < root->Count(); ++i) items.push_back(root->Items(i)->Caption());
    return items;
  };
  // Compares whole captions, with the ampersand that marks the access key.
  auto has = [](const std::vector<std::string>& items, const std::string& caption) {
    return std::find(items.begin(), items.end(), caption) != items.end();
  };
  // The replacement side comes second on purpose: the menu is left filled for side 1, and the
  // click further down depends on that.
  const std::vector<std::string> find = captions(0), replace = captions(1);
  EXPECT_TRUE(has(find, "An&y Character"));
  EXPECT_FALSE(has(find, "Find What Text"));
  EXPECT_FALSE(has(find, "Clipboard Contents"));
  EXPECT_TRUE(has(replace, "Find What Text"));
  EXPECT_TRUE(has(replace, "Clipboard Contents"));
  EXPECT_FALSE(has(replace, "An&y Character"));
  EXPECT_EQ(replace.back(), "Symbols && Characters...");
  // An item puts its mark into its side's box.
  Form->ReplaceBox()->SetCaption("x");
  TMenuItem* root = Form->SymbolMenu()->Items();
  for (int i = 0; i < root->Count(); ++i)
    if (root->Items(i)->Caption() == "Find What Text") root->Items(i)->Click();
  // The mark is added after the text already in the box and does not replace it.
  EXPECT_EQ(Form->ReplaceBox()->Caption(), "x^&");
}

// The label and the radio buttons are renewed by UpdateScopeLabel, which the test calls after each
// change of the selection.
TEST_F(FindReplaceForm, TheScopeLabelTellsASelectionScopeFromTheTextToFind) {
  TDoc& doc = Open("one two three four five six seven\nsecond paragraph\nthird paragraph");
  Form->Show();
  // Three words inside a paragraph: the text to find, with the choice of
  // scope offered.
  DocSelection(doc).SetSelection(0, 0, 0, 13, 2);
  // Characters 0 to 13 are "one two three". The radio buttons are offered, but the whole document
  // is preselected, because so short a selection is taken as text to look for.
  Form->UpdateScopeLabel();
  EXPECT_EQ(Form->ScopeLabel()->Caption(), "");
  EXPECT_TRUE(Form->WholeDocRadio()->Visible());
  EXPECT_TRUE(Form->WholeDocRadio()->Checked());
  // Three paragraphs: the selection is the scope.
  DocSelection(doc).SetSelection(0, 0, 2, 5, 2);
  // The selection runs from the start of the first paragraph to the end of "third" in the last
  // one.
  Form->UpdateScopeLabel();
  EXPECT_TRUE(Form->SelectionRadio()->Visible());
  EXPECT_TRUE(Form->SelectionRadio()->Checked());
  // Part of one word offers no choice.
  DocSelection(doc).SetSelection(0, 4, 0, 6, 2);
  // Characters 4 to 6 are the "tw" of "two".
  Form->UpdateScopeLabel();
  EXPECT_FALSE(Form->SelectionRadio()->Visible());
  EXPECT_FALSE(Form->WholeDocRadio()->Visible());
  Form->Hide();
}

// A clock that moves on by itself with every reading, so that a long
// search reaches its polls.
class TTickingClock : public TManualClock {
 public:
  // Each reading is 5 ticks later than the one before, so time passes with the work done and the
  // test never has to wait.
  uint32_t TickCount() override { return Now += 5; }
};

// The text has 20 paragraphs of 12,000 words, enough for the search to poll more than once before
// it ends.
TEST_F(FindReplaceForm, EscDuringFindAllStopsItQuietlyAndClearsTheCancelBit) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "alpha beta gamma delta ";
  std::string description;
  for (int p = 0; p < 20; ++p) description += text + "\n";
  Open(description);
  TTickingClock clock;
  TClock* old = SetClock(&clock);
  Form->Show();
  // The simulated key goes through the normal input path, so the window must be in front and its
  // box must have the focus before the search starts.
  Form->BringToFront();
  Application->ProcessMessages();
  Form->FindBox()->SetFocus();
  ASSERT_EQ(FocusedControl(), Form->FindBox());
  // Esc as the keyboard sends it, at the first poll of the search.
  int polls = 0;
  // Poll is a plain function pointer, and only a lambda without captures converts to one. A static
  // local can be used without a capture, so it carries the address of the counter.
  static int* pollCount = nullptr;
  pollCount = &polls;
  void (*savedPoll)() = GetFindReplace().Search.Control.Poll;
  GetFindReplace().Search.Control.Poll = [] {
    // The counter is raised after the comparison, so the key is sent at the second call, when it
    // stands at 1. PollEscape runs straight afterwards and can see the key in the same poll.
    if ((*pollCount)++ == 1) SimulateSystemKey(VK_ESCAPE, 0, u"\x1b");
    GetFindReplace().PollEscape();
  };
  // "zeta" does not occur in the text, so without Esc the search would run to the end and report
  // that it finished.
  GetFindReplace().FindText = u"zeta";
  int32_t count = -1;
  const bool finished = GetFindReplace().FindAllOrReplaceAll(false, false, &count);
  // Has to be put back before the test returns: the replaced poll writes to a local counter, and
  // the clock is a local too.
  GetFindReplace().Search.Control.Poll = savedPoll;
  SetClock(old);
  EXPECT_FALSE(finished);
  EXPECT_GE(polls, 2);
  // Stopping by Esc must not bring up a message box with a result.
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  // A Cancel bit left set would stop the next search as well.
  EXPECT_FALSE(GetFindReplace().Search.Control.Cancel);
  EXPECT_FALSE(GetFindReplace().Search.Control.Searching);
  // Esc outside a search is the window's again (it closes it).
  Form->Hide();
}

// Document and After use the builder's markup: {b} and {/b} enclose bold text, {<m:1} and {>m} a
// bookmark, {<A:0:88} and {>A} a hyperlink. After is compared with what Text() gives, which leaves
// out the numbers, so {<m:1} comes back as {<m}.
struct TObjectCase {
  const char* Title;
  const char* Document;
  const char* Find;
  const char* Replace;
  uint8_t Options;
  bool Bold;  // bold as the replacement format
  const char* After;
};

TEST_F(FindReplaceForm, ReplaceAllKeepsTheFieldsAndBookmarksOfWhatTheReplacementRefersTo) {
  // In the third case "(a?b)" matches "acb" in "xacby" and the bookmark stays around the "c"
  // inside the new brackets; the description writes "[" as "\[". In the fourth the bold "a" and
  // the plain "b" change places, each with its own format. In the last "^&^&" doubles the "y", but
  // the bookmark stays on the first copy, as there can be no second one.
  const TObjectCase cases[] = {
      {"the found text with a bookmark around it", "go {<m:1}here{>m} now", "here", "^&", 0, true,
       "go {<m}{b}here{>m}{/b} now"},
      {"a hyperlink in the found text", "see {<A:0:88}the site{>A} now", "the site", "^&", 0, true,
       "see {<A}{b}the site{>A}{/b} now"},
      {"a group holding a bookmark, bracketed", "xa{<m:1}c{>m}by", "(a?b)", "[\\1]", soWildcards, false,
       "x\\[a{<m}c{>m}b]y"},
      {"two groups swap and keep their formats", "{b}a{/b}b x", "(a)(b)", "\\2\\1", soWildcards, false, "b{b}a{/b} x"},
      {"the found text twice", "x {<m:1}y{>m} z", "y", "^&^&", 0, false, "x {<m}y{>m}y z"},
  };
  for (const TObjectCase& c : cases) {
    Open(c.Document);
    // Taken from Text() and not from c.Document, because the two differ in form even for the same
    // content.
    const std::string before = Text();
    GetFindReplace() = TFindReplace{};
    // The assignment above replaced the whole object, so the window has to be connected to it
    // again.
    GetFindReplace().SetUi(Form);
    GetFindReplace().Options = c.Options;
    GetFindReplace().FindText = Utf8ToUtf16(c.Find);
    GetFindReplace().ReplaceText = Utf8ToUtf16(c.Replace);
    // Keeps the bold of an earlier case out of those that replace without a format.
    GetFindReplace().Search.ReplaceCriteria.Clear();
    if (c.Bold) GetFindReplace().Search.ReplaceCriteria.CharFormat[cpBold] = 1;
    int32_t count = 0;
    EXPECT_TRUE(GetFindReplace().FindAllOrReplaceAll(true, true, &count)) << c.Title;
    // Counts matches, not inserted copies: "^&^&" gives 1 as well.
    EXPECT_EQ(count, 1) << c.Title;
    EXPECT_EQ(Text(), c.After) << c.Title;
    ASSERT_NE(DocUndo(Doc->Doc()).UndoList, nullptr) << c.Title;
    // The whole run is a single undo entry, so one Undo has to bring back the text together with
    // its fields, bookmarks and formats.
    EXPECT_EQ(DocUndo(Doc->Doc()).UndoList->Count(), 1) << c.Title;
    DocUndo(Doc->Doc()).Undo();
    EXPECT_EQ(Text(), before) << c.Title;
    DocUndo(Doc->Doc()).Redo();
    // Redo has to give the same result as the first run, with the bookmarks and fields in the same
    // places.
    EXPECT_EQ(Text(), c.After) << c.Title;
  }
}

}  // namespace
