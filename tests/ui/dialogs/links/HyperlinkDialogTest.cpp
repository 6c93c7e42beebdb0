/*
 * Exercises the hyperlink dialog from typed address to finished field: the questions that OK asks,
 * the field code and link text that result, and the relative paths. A test builds a small
 * document, places the caret or a selection, and opens the form on it, which then decides whether
 * it inserts or edits. PressOk only checks and confirms; the document changes when Apply is called
 * after it, so the two must run in that order. Message boxes are answered from a script that is
 * queued before OK is pressed.
 */
#include "ui/dialogs/links/HyperlinkDialog.h"

#include <gtest/gtest.h>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "platform/base/SysUtils.h"
#include "document/model/objects/Field.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"

namespace hyperlinkdialogtest {

namespace {

// Keeps only fields that match in both Kind and TypeId, so bookmarks, which are also in the field
// list, are left out. The pointers belong to the document.
std::vector<TField*> Links(TDoc& doc) {
  std::vector<TField*> out;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkField && DocFields(doc).GetField(i)->TypeId == ftHyperlink)
      out.push_back(DocFields(doc).GetField(i));
  return out;
}

// Gives the code of the last link, or a readable marker when there is none, so a failed comparison
// prints something useful and does not read an empty vector.
std::u16string Code(TDoc& doc) {
  const std::vector<TField*> links = Links(doc);
  return links.empty() ? u"(none)" : links.back()->Code;
}

// Reads the text the link covers in the document, not its code, by asking for the range of the
// field first.
std::string ShownText(TDoc& doc, TField* field) {
  TTextRange range{};
  DocFields(doc).GetFieldRange(field, range);
  std::u16string text;
  DocText(doc).GetMultiParText(range, 0, text);
  return Utf16ToUtf8(text);
}

// Presses OK: true when the dialog would close.
bool PressOk(THyperlinkForm& form) {
  // The row's OK button sets the result before the dialog decides.
  form.SetModalResult(mrOk);
  // A dialog that refuses resets the result during this call, which is how the last line can tell
  // the two outcomes apart.
  form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
  return form.ModalResult() == mrOk;
}

struct THyperlinkDialog : ::testing::Test {
  void SetUp() override { InitCharClasses(); }
};

// The constructor starts the script and the destructor ends it, so answers left over from one case
// do not reach the next.
struct TScript {
  explicit TScript(std::deque<int32_t> answers) { TMessageBoxScript::Instance().Begin(std::move(answers)); }
  ~TScript() { TMessageBoxScript::Instance().End(); }
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (const TShownMessage& m : TMessageBoxScript::Instance().Shown()) texts.push_back(m.Text);
    return texts;
  }
};

}  // namespace

TEST_F(THyperlinkDialog, AddressesAskTheirQuestionsAndBuildTheirCodes) {
  struct TCase {
    const char* Address;
    std::deque<int32_t> Answers;
    std::vector<const char*> Questions;  // a piece of each message, in order
    const char16_t* Code;                // nullptr: the dialog stays open
    const char* Shown;
  };
  // The part after # is the bookmark: a known one passes without a question, and Report#1.doc is
  // ambiguous and has to be confirmed. Only a complete escape such as %20 raises a question; in
  // files/a b%2.doc a dot follows the single digit, so none is asked. A null Code goes with an
  // answer that keeps the dialog open.
  const TCase cases[] = {
      {"www.example.com", {}, {}, u"HYPERLINK \"www.example.com\"", "www.example.com"},
      {"#Intro", {}, {}, u"HYPERLINK \\l \"Intro\"", "Intro"},
      {"#Missing", {idYes}, {"\"Missing\" bookmark could not be found"}, u"HYPERLINK \\l \"Missing\"", "Missing"},
      {"#Missing", {idCancel}, {"\"Missing\" bookmark could not be found"}, nullptr, ""},
      {"report.doc#Intro", {}, {}, u"HYPERLINK \"report.doc\" \\l \"Intro\"", "report.doc#Intro"},
      {"Report#1.doc",
       {idYes},
       {"bookmark named \"1.doc\" within a document called \"Report\""},
       u"HYPERLINK \"Report\" \\l \"1.doc\"",
       "Report#1.doc"},
      {"Report#1.doc", {idNo}, {"bookmark named \"1.doc\""}, nullptr, ""},
      {"a%20b.doc", {idYes}, {"(\"%20\")"}, u"HYPERLINK \"a%20b.doc\"", "a%20b.doc"},
      {"a%20b.doc", {idNo}, {"(\"%20\")"}, nullptr, ""},
      {"files/a b%2.doc", {}, {}, u"HYPERLINK \"files/a b%2.doc\"", "files/a b%2.doc"},
      {"", {idOK}, {"cannot be blank"}, nullptr, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Address) + " answered " + std::to_string(c.Answers.size()));
    // Each case needs a new document, since Apply changes it. The bookmark Intro is there so that
    // #Intro can be found and #Missing cannot.
    TTestDoc t{"See {<Intro}here{>Intro}."};
    t.Field("Intro").Code = u"Intro";
    DocFields(t.Doc()).RebuildFieldIndex();
    // At the start of the text the caret touches neither a link nor an address, so the dialog
    // opens to insert.
    DocSelection(t.Doc()).Caret.Pos = MakePos(0, 0);
    TScript script(c.Answers);
    THyperlinkForm form(nullptr, t.Doc(), nullptr);
    EXPECT_EQ(form.Caption(), "Insert Hyperlink");
    EXPECT_FALSE(form.Find<TButton>("RmvBtn")->Visible());
    form.Find<TEdit>("URLEdt")->SetText(c.Address);
    const bool closes = PressOk(form);
    const std::vector<std::string> asked = script.Asked();
    // An ASSERT, because the loop below uses the same index for both lists.
    ASSERT_EQ(asked.size(), c.Questions.size());
    for (size_t i = 0; i < asked.size(); ++i) EXPECT_NE(asked[i].find(c.Questions[i]), std::string::npos) << asked[i];
    EXPECT_EQ(closes, c.Code != nullptr);
    // Apply belongs only to a confirmed dialog, so a refused case ends here.
    if (!closes) continue;
    form.Apply();
    ASSERT_EQ(Links(t.Doc()).size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(Code(t.Doc())), Utf16ToUtf8(c.Code));
    EXPECT_EQ(ShownText(t.Doc(), Links(t.Doc())[0]), c.Shown);
  }
}

TEST_F(THyperlinkDialog, ACaretInATypedAddressProposesThatRun) {
  TTestDoc t{"Visit www.example.com/a-b today."};
  // The address begins at offset 6, so 12 lies in the middle of it. The dialog has to widen the
  // caret to the whole run, up to the blank.
  DocSelection(t.Doc()).Caret.Pos = MakePos(0, 12);
  {
    THyperlinkForm form(nullptr, t.Doc(), nullptr);
    EXPECT_EQ(form.Find<TEdit>("URLEdt")->Text(), "www.example.com/a-b");
    EXPECT_EQ(form.Find<TEdit>("TextEdt")->Text(), "www.example.com/a-b");
    // Opening the form selects the run in the document, so that Apply turns this text into the
    // link and does not insert a second copy.
    ASSERT_TRUE(DocSelection(t.Doc()).HasSelection());
    ASSERT_TRUE(PressOk(form));
    form.Apply();
  }
  ASSERT_EQ(Links(t.Doc()).size(), 1u);
  EXPECT_EQ(Code(t.Doc()), u"HYPERLINK \"www.example.com/a-b\"");
  EXPECT_EQ(ShownText(t.Doc(), Links(t.Doc())[0]), "www.example.com/a-b");

  // An e-mail address is proposed the same way, and Cancel puts the caret
  // back where the dialog found it.
  TTestDoc mail{"Write to ann.lee@example.org please."};
  DocSelection(mail.Doc()).Caret.Pos = MakePos(0, 12);
  THyperlinkForm form(nullptr, mail.Doc(), nullptr);
  EXPECT_EQ(form.Find<TEdit>("URLEdt")->Text(), "ann.lee@example.org");
  // Called directly, as no modal loop runs here. It has to undo the selection that opening the
  // form made.
  form.Cancelled();
  EXPECT_FALSE(DocSelection(mail.Doc()).HasSelection());
}

TEST_F(THyperlinkDialog, EditingShowsTheCodeAndAnAddressTextAsEmpty) {
  TTestDoc t{"Go {<L:0:88}www.example.com{>L} now."};
  // The \o switch carries the tip, which has to survive the change of address further down.
  t.Field("L").Code = u"HYPERLINK \"www.example.com\" \\o \"Tip\"";
  DocSelection(t.Doc()).Caret.Pos = MakePos(0, 6);
  THyperlinkForm form(nullptr, t.Doc(), nullptr);
  EXPECT_EQ(form.Caption(), "Edit Hyperlink");
  // The form works on the existing field, so Apply changes its code and adds no second link.
  EXPECT_EQ(form.Edited(), &t.Field("L"));
  EXPECT_TRUE(form.Find<TButton>("RmvBtn")->Visible());
  EXPECT_EQ(form.Find<TEdit>("TipEdt")->Text(), "Tip");
  EXPECT_EQ(form.Find<TEdit>("URLEdt")->Text(), "www.example.com");
  // The shown text equals the address: the box is empty, and OK fills it
  // from the new address.
  EXPECT_EQ(form.Find<TEdit>("TextEdt")->Text(), "");
  form.Find<TEdit>("URLEdt")->SetText("www.example.net");
  ASSERT_TRUE(PressOk(form));
  // Taken after OK but before Apply, so that a single Undo has to lead back to exactly this value.
  const int32_t before = DocUndo(t.Doc()).UndoIndex;
  form.Apply();
  EXPECT_EQ(t.Field("L").Code, u"HYPERLINK \"www.example.net\" \\o \"Tip\"");
  ASSERT_EQ(Links(t.Doc()).size(), 1u);
  EXPECT_EQ(ShownText(t.Doc(), &t.Field("L")), "www.example.net");
  // One undo step for the code and the text.
  DocUndo(t.Doc()).Undo();
  EXPECT_EQ(DocUndo(t.Doc()).UndoIndex, before);
}

TEST_F(THyperlinkDialog, ASelectionWithABreakStaysTheLinkText) {
  TTestDoc t{
      "one{tab}two",
  };
  // Selects all seven characters: three letters, the tab, three letters.
  DocSelection(t.Doc()).SetSelection(0, 0, 0, 7, 0);
  THyperlinkForm form(nullptr, t.Doc(), nullptr);
  EXPECT_TRUE(form.TextIsSelection());
  EXPECT_FALSE(form.Find<TEdit>("TextEdt")->Enabled());
  // The box shows a fixed phrase and is disabled, because the selected text itself, tab included,
  // becomes the link text.
  EXPECT_EQ(form.Find<TEdit>("TextEdt")->Text(), "(Current document selection)");
  form.Find<TEdit>("URLEdt")->SetText("https://example.com");
  ASSERT_TRUE(PressOk(form));
  form.Apply();
  ASSERT_EQ(Links(t.Doc()).size(), 1u);
  EXPECT_EQ(ShownText(t.Doc(), Links(t.Doc())[0]), "one\ttwo");
}

TEST_F(THyperlinkDialog, RelativePathsAgainstTheDocumentsFolder) {
  struct TCase {
    const char* Path;
    const char* Folder;
    const char* Relative;
  } cases[] = {
      {"/home/a/docs/x.rtf", "/home/a/docs", "x.rtf"},
      {"/home/a/docs/sub/x.rtf", "/home/a/docs", "sub/x.rtf"},
      {"/home/a/other/x.rtf", "/home/a/docs", "../other/x.rtf"},
      {"/x.rtf", "/home/a", "../../x.rtf"},
      {"/home/a/x.rtf", "", "/home/a/x.rtf"},
  };
  // The common leading folders drop out, and each folder left over in the base becomes one step
  // up: from /home/a/docs to /home/a/other/x.rtf that is ../other/x.rtf. With an empty folder the
  // path stays as it is.
  for (const TCase& c : cases) EXPECT_EQ(RelativeToFolder(c.Path, c.Folder), c.Relative) << c.Path;

  TTestDoc t{"text"};
  DocFiles(t.Doc()).FilePath = "/home/a/docs/this.rtf";
  // The flags are saved here and put back at the end, since this fixture does not restore them.
  const uint32_t flags = GeneralOptions.Flags;
  GeneralOptions.Flags |= 0x80;
  // Answers the file button with a fixed path in a sibling folder of docs, so the relative form
  // needs one step up.
  SetLinkFileChooser([](std::string& path) {
    path = "/home/a/pics/p.png";
    return true;
  });
  {
    THyperlinkForm form(nullptr, t.Doc(), nullptr);
    EXPECT_TRUE(form.Find<TCheckBox>("RelPathChkBx")->Checked());
    form.Find<TButton>("FileBtn")->Click();
    EXPECT_EQ(form.Find<TEdit>("URLEdt")->Text(), "../pics/p.png");
    // The check box is the option itself.
    form.Find<TCheckBox>("RelPathChkBx")->SetChecked(false);
    // The click has to follow SetChecked, as its handler passes the new state on to the option.
    form.Find<TCheckBox>("RelPathChkBx")->Click();
    EXPECT_EQ(GeneralOptions.Flags & 0x80, 0u);
    form.Find<TButton>("FileBtn")->Click();
    EXPECT_EQ(form.Find<TEdit>("URLEdt")->Text(), "/home/a/pics/p.png");
  }
  SetLinkFileChooser(nullptr);
  GeneralOptions.Flags = flags;
}

}  // namespace hyperlinkdialogtest
