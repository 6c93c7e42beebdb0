// The Bookmarks chooser: its list in either order, the edit tied to the
// list, the OK checks; and the hyperlink dialog's two bookmark buttons and
// its missing-bookmark question, which run it.
#include "ui/dialogs/links/BookmarkDialog.h"

#include <gtest/gtest.h>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "foundation/core/CharClasses.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/links/HyperlinkDialog.h"

namespace bookmarkdialogtest {

namespace {

// The bit of GeneralOptions.Flags that holds the chooser's order: set means by name, clear means
// by location.
constexpr uint32_t gfSortByName = 1u << 17;
// With this bit set, the hyperlink dialog writes file paths relative to the document's folder.
constexpr uint32_t gfRelativeLinkPaths = 0x80;

// Zeta, Alpha and Mid in that order in the text.
struct TMarkedDoc {
  // Each pair of braces encloses one bookmark in the builder's notation. The names go into the
  // Code of the fields by hand, so the index has to be rebuilt afterwards for lookups to find
  // them.
  TMarkedDoc() : T{"{<Zeta}a{>Zeta} {<Alpha}b{>Alpha} {<Mid}c{>Mid}."} {
    for (const char* name : {"Zeta", "Alpha", "Mid"}) T.Field(name).Code = Utf8ToUtf16(name);
    DocFields(T.Doc()).RebuildFieldIndex();
  }
  TTestDoc T;
};

// The general flags as they were, whatever a test sets.
struct TKeptFlags {
  TKeptFlags() : Saved(GeneralOptions.Flags) {}
  // Running in the destructor, this also restores the flags when a failed ASSERT leaves the test
  // early.
  ~TKeptFlags() { GeneralOptions.Flags = Saved; }
  uint32_t Saved;
};

// Queues the answers to the message boxes for the life of the object. Asked must be called while
// it lives, since it reads the messages from the shared script. The answers are used up in order.
struct TScript {
  explicit TScript(std::deque<int32_t> answers) { TMessageBoxScript::Instance().Begin(std::move(answers)); }
  ~TScript() { TMessageBoxScript::Instance().End(); }
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (const TShownMessage& m : TMessageBoxScript::Instance().Shown()) texts.push_back(m.Text);
    return texts;
  }
};

template <class TForm>
bool PressOk(TForm& form) {
  // The result is set first, as the button would do. A refusing dialog takes it back inside
  // DlgButtonClick, so a result that is still mrOk means the dialog closes. The template serves
  // both the bookmark and the hyperlink form.
  form.SetModalResult(mrOk);
  form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
  return form.ModalResult() == mrOk;
}

std::vector<std::string> Rows(TListBox& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.Count(); ++i) rows.push_back(list.Items()[i]);
  return rows;
}

// Flags is a member, so each test gets the general flags saved before it starts and restored after
// it ends.
struct TBookmarkDialog : ::testing::Test {
  void SetUp() override { InitCharClasses(); }
  TKeptFlags Flags;
};

}  // namespace

TEST_F(TBookmarkDialog, ListsByLocationOrNameAndKeepsTheSelectionWhenResorted) {
  TMarkedDoc d;
  // The order is forced to location, because the flag may carry any value from earlier.
  GeneralOptions.Flags &= ~gfSortByName;
  TBookmarkForm form(nullptr, d.T.Doc(), u"Mid");
  EXPECT_EQ(form.Caption(), "Bookmarks");
  EXPECT_TRUE(form.ByLocation()->Checked());
  EXPECT_EQ(Rows(*form.NameList()), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
  // Mid is the third bookmark in the text, hence row 2; sorted by name it moves to row 1 and has
  // to stay selected there.
  EXPECT_EQ(form.NameList()->ItemIndex(), 2);
  EXPECT_EQ(form.NameEdt()->Text(), "Mid");
  EXPECT_TRUE(form.DlgButtons()->Button(dbkOK)->Enabled());
  // By name: the flag the sort commands set, the same name selected.
  form.ByName()->SetChecked(true);
  // The button is checked first and then clicked, so the handler finds the new state.
  form.ByName()->Click();
  EXPECT_TRUE(GeneralOptions.Flags & gfSortByName);
  EXPECT_EQ(Rows(*form.NameList()), (std::vector<std::string>{"Alpha", "Mid", "Zeta"}));
  EXPECT_EQ(form.NameList()->ItemIndex(), 1);
  // A chooser opened now lists by name.
  TBookmarkForm again(nullptr, d.T.Doc(), u"");
  EXPECT_TRUE(again.ByName()->Checked());
  // An empty starting name selects no row and leaves the edit blank.
  EXPECT_EQ(again.NameList()->ItemIndex(), -1);
  EXPECT_EQ(again.NameEdt()->Text(), "");
}

TEST_F(TBookmarkDialog, TheEditFollowsTheListAndMovesIt) {
  // Twenty names, more than the list shows at once.
  std::string text;
  // The names are padded to two digits, Mark00 to Mark19, so the number in a name equals its row
  // in the list.
  for (int i = 0; i < 20; ++i) {
    const std::string name = (i < 10 ? "Mark0" : "Mark") + std::to_string(i);
    text += "{<" + name + "}x{>" + name + "} ";
  }
  TTestDoc t{text};
  for (int i = 0; i < 20; ++i) {
    const std::string name = (i < 10 ? "Mark0" : "Mark") + std::to_string(i);
    t.Field(name).Code = Utf8ToUtf16(name);
  }
  DocFields(t.Doc()).RebuildFieldIndex();
  GeneralOptions.Flags &= ~gfSortByName;
  TBookmarkForm form(nullptr, t.Doc(), u"Mark00");
  // If all twenty rows fitted, the list could not scroll and the check of the top row below would
  // mean nothing.
  ASSERT_LT(form.NameList()->VisibleRows(), 20);
  // The arrow keys in the edit move in the list, which fills the edit.
  uint16_t key = VK_DOWN;
  // The key goes straight to the edit's handler. It moves the list from row 0 to row 1, and the
  // edit then takes the name found there.
  form.NameEdt()->OnKeyDown(form.NameEdt(), key, 0);
  EXPECT_EQ(form.NameList()->ItemIndex(), 1);
  EXPECT_EQ(form.NameEdt()->Text(), "Mark01");
  // A typed beginning brings the first name that matches to the top.
  form.NameEdt()->SetText("mark05");
  // The match ignores case: mark05 finds Mark05 in row 5, which scrolls to the top.
  EXPECT_EQ(form.NameList()->TopIndex(), 5);
  EXPECT_EQ(form.NameList()->ItemIndex(), 1) << "typing does not select";
}

TEST_F(TBookmarkDialog, OkTakesANameOfTheListAndRefusesOthers) {
  struct TCase {
    const char* Typed;
    const char* Message;  // a piece of it; nullptr: none, the dialog closes
    const char16_t* Result;
  };
  // The result takes the spelling of the list, so alpha yields Alpha. Blank and unknown names each
  // raise one message of their own and keep the dialog open.
  const TCase cases[] = {
      {"Alpha", nullptr, u"Alpha"},
      {"alpha", nullptr, u"Alpha"},
      {"", "cannot be blank", nullptr},
      {"Beta", "The \"Beta\" bookmark could not be found in this document.", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    TMarkedDoc d;
    // One answer is queued for every case, even for those that should not ask; the check on asked
    // tells them apart.
    TScript script({idOK});
    TBookmarkForm form(nullptr, d.T.Doc(), u"");
    form.NameEdt()->SetText(c.Typed);
    const bool closes = PressOk(form);
    EXPECT_EQ(closes, c.Result != nullptr);
    const std::vector<std::string> asked = script.Asked();
    if (c.Message) {
      // An ASSERT, because the next line reads the first message.
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_NE(asked[0].find(c.Message), std::string::npos) << asked[0];
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(form.Result(), c.Result);
    }
  }
}

TEST_F(TBookmarkDialog, ADoubleClickTakesTheRowAndNoBookmarksLeaveOkOff) {
  TMarkedDoc d;
  TBookmarkForm form(nullptr, d.T.Doc(), u"");
  // The row is selected before the handler is called, as the first click of a double click would
  // do.
  form.NameList()->SetItemIndex(0);
  form.NameList()->OnDblClick(form.NameList());
  EXPECT_EQ(form.ModalResult(), mrOk);
  EXPECT_EQ(form.Result(), Utf8ToUtf16(form.NameList()->Items()[0]));

  TTestDoc empty{"No marks."};
  // Without bookmarks there is nothing to choose, so OK has to be disabled from the start.
  TBookmarkForm none(nullptr, empty.Doc(), u"");
  EXPECT_EQ(none.NameList()->Count(), 0);
  EXPECT_FALSE(none.DlgButtons()->Button(dbkOK)->Enabled());
}

// ------------------------------------------------------------ the hyperlink dialog's buttons

namespace {

struct THyperlinkBookmarks : ::testing::Test {
  void SetUp() override { InitCharClasses(); }
  // The choosers are global and hold references to locals of the test that set them, so none may
  // stay for the next test.
  void TearDown() override {
    SetLinkBookmarkChooser(nullptr);
    SetLinkDocumentChooser(nullptr);
  }
  TKeptFlags Flags;
  TTempFolders Tmp;
};

}  // namespace

TEST_F(THyperlinkBookmarks, TheActiveDocumentsButtonNeedsBookmarksAndFillsTheAddress) {
  TTestDoc plain{"No marks."};
  {
    // Only the button for the active document depends on its bookmarks; the other one reads a file
    // and stays enabled.
    THyperlinkForm form(nullptr, plain.Doc(), nullptr);
    EXPECT_FALSE(form.Find<TButton>("BookmarkBtn")->Enabled());
    EXPECT_TRUE(form.Find<TButton>("OtherDocBtn")->Enabled());
  }
  TMarkedDoc d;
  std::u16string offered;
  // The name works in both directions: it comes in as the bookmark to select and goes out as the
  // one chosen, and true accepts the choice.
  SetLinkBookmarkChooser([&](TDoc& doc, std::u16string& name) {
    EXPECT_EQ(&doc, &d.T.Doc());
    offered = name;
    name = u"Alpha";
    return true;
  });
  THyperlinkForm form(nullptr, d.T.Doc(), nullptr);
  TButton* button = form.Find<TButton>("BookmarkBtn");
  ASSERT_TRUE(button->Enabled());
  // The dialog strips the # before offering the name and puts it back in front of the chosen one,
  // so #Mid is offered as Mid and Alpha returns as #Alpha.
  form.Find<TEdit>("URLEdt")->SetText("#Mid");
  button->Click();
  EXPECT_EQ(offered, u"Mid") << "the typed bookmark is the one selected";
  EXPECT_EQ(form.Find<TEdit>("URLEdt")->Text(), "#Alpha");
}

TEST_F(THyperlinkBookmarks, NoAtTheMissingBookmarkQuestionChoosesOneAndStaysOpen) {
  TMarkedDoc d;
  int runs = 0;
  SetLinkBookmarkChooser([&](TDoc&, std::u16string& name) {
    ++runs;
    name = u"Zeta";
    return true;
  });
  // No is the answer that leads to the chooser; its choice replaces the address, but OK still does
  // not close the dialog.
  TScript script({idNo});
  THyperlinkForm form(nullptr, d.T.Doc(), nullptr);
  form.Find<TEdit>("URLEdt")->SetText("#Gone");
  EXPECT_FALSE(PressOk(form));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(form.Find<TEdit>("URLEdt")->Text(), "#Zeta");
  // Cancel only returns.
  TScript cancel({idCancel});
  form.Find<TEdit>("URLEdt")->SetText("#Gone");
  EXPECT_FALSE(PressOk(form));
  // The count is still 1, so Cancel did not open the chooser a second time.
  EXPECT_EQ(runs, 1);
}

TEST_F(THyperlinkBookmarks, AnotherDocumentIsReadForItsBookmarksAndLeftAsItWas) {
  const std::string folder = Tmp.Path("docs/");
  ASSERT_TRUE(CreateDirectoryPath(folder + "sub"));
  const std::string marked = folder + "sub/target.rtf";
  // A bookmark named Intro around one word. The same string is compared with the file later to
  // show that reading did not change it.
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard{\\*\\bkmkstart Intro}Intro{\\*\\bkmkend Intro}\\par}";
  WriteFileBytes(marked, rtf);
  const std::string bare = folder + "bare.rtf";
  WriteFileBytes(bare, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Nothing marked.\\par}");

  TTestDoc t{"Text."};
  // The document needs a path, since its folder is the base for relative addresses.
  DocFiles(t.Doc()).FilePath = folder + "letter.rtf";
  std::string next;
  std::vector<std::string> started;
  // Records the path the dialog starts from and answers with next, which each step below sets
  // before it clicks.
  SetLinkDocumentChooser([&](std::string& path) {
    started.push_back(path);
    path = next;
    return true;
  });
  std::vector<std::u16string> listed;
  // The document passed in is the one read from the chosen file, not the active one, so its names
  // come from that file.
  SetLinkBookmarkChooser([&](TDoc& doc, std::u16string& name) {
    listed = DocFields(doc).GetBookmarkNames();
    if (listed.empty()) return false;
    name = listed[0];
    return true;
  });
  THyperlinkForm form(nullptr, t.Doc(), nullptr);
  TButton* other = form.Find<TButton>("OtherDocBtn");
  TEdit* url = form.Find<TEdit>("URLEdt");

  // The full path, then relative to the document's folder.
  GeneralOptions.Flags &= ~gfRelativeLinkPaths;
  // The first click has the flag clear and must give the full path; setting it for the second
  // click shortens the same file to sub/target.rtf, as the document lies in docs.
  next = marked;
  other->Click();
  EXPECT_EQ(listed, std::vector<std::u16string>{u"Intro"});
  EXPECT_EQ(url->Text(), marked + "#Intro");
  GeneralOptions.Flags |= gfRelativeLinkPaths;
  other->Click();
  EXPECT_EQ(url->Text(), "sub/target.rtf#Intro");
  EXPECT_EQ(started.back(), marked) << "the dialog starts at the file chosen last";
  EXPECT_EQ(ReadFileBytes(marked), rtf);

  // No bookmarks: said so, the address stays.
  {
    TScript script({idOK});
    listed.clear();
    next = bare;
    other->Click();
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0], "This document contains no bookmarks.");
    EXPECT_TRUE(listed.empty()) << "the chooser does not run";
    EXPECT_EQ(url->Text(), "sub/target.rtf#Intro");
  }
  // A file that cannot be read ends there (the reader said why).
  {
    // Several answers are queued because this test does not fix how many messages the failed read
    // shows; only the unchanged address matters.
    TScript script({idCancel, idCancel, idCancel});
    next = folder + "missing.rtf";
    other->Click();
    EXPECT_EQ(url->Text(), "sub/target.rtf#Intro");
  }
}

}  // namespace bookmarkdialogtest
