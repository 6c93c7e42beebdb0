/*
 * Exercises the index dialog and the index entry dialog, which load a field code into controls and
 * build a code from them again. Table-driven cases open a fresh form on a code, change some
 * controls and compare the result. Documents come from marked-up text in which a field named Part
 * serves as a known bookmark once its code is set and the field index rebuilt. Message boxes take
 * their answers from a script, and the last test runs the entry dialog modally through a driver.
 */
#include "ui/dialogs/references/IndexDialog.h"

#include <gtest/gtest.h>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "platform/base/SysUtils.h"
#include "document/model/objects/Field.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"

namespace indexdialogtest {

namespace {

// Ties the message script to a scope, so that it also ends when a failed assertion leaves the test
// early. Last returns an empty string if no message was shown, which the tests read as accepted
// input.
struct TScript {
  explicit TScript(std::deque<int32_t> answers) { TMessageBoxScript::Instance().Begin(std::move(answers)); }
  ~TScript() { TMessageBoxScript::Instance().End(); }
  std::string Last() const {
    const auto& shown = TMessageBoxScript::Instance().Shown();
    return shown.empty() ? std::string() : shown.back().Text;
  }
};

// The code without its language switch.
std::string WithoutLanguage(const std::u16string& code) {
  const std::string c = Utf16ToUtf8(code);
  const size_t at = c.find(" \\z ");
  return at == std::string::npos ? c : c.substr(0, at);
}

void Tick(TCheckBox* box, bool on) {
  box->SetChecked(on);
  box->Click();
}

}  // namespace

TEST(IndexDialog, CodesOpenInTheControlsAndComeBackFromThem) {
  TTestDoc t{"{<Part}Alpha{>Part} beta."};
  t.Field("Part").Code = u"Part";
  // Has to follow the change of the field's code, so that looking up the bookmark finds the new
  // one.
  DocFields(t.Doc()).RebuildFieldIndex();
  // Code opens the form, Change edits its controls if given, and Built is the code expected back.
  // An untouched form may still correct its input: 99 columns come back as 4. Setting the columns
  // to Auto drops the switch altogether.
  struct TCase {
    const char16_t* Code;
    std::function<void(TIndexForm&)> Change;
    const char* Built;
  } cases[] = {
      {u"INDEX \\c \"2\"", nullptr, "INDEX \\c \"2\""},
      {u"INDEX \\c \"2\"", [](TIndexForm& f) { f.Find<TUpDownEdit>("ColUpDnEdt")->SetText("Auto"); }, "INDEX"},
      {u"INDEX \\c \"99\"", nullptr, "INDEX \\c \"4\""},
      {u"INDEX \\e \"\t\" \\y2",
       [](TIndexForm& f) {
         // Run-in entries leave no room for aligned page numbers, so the \e and \y switches both
         // disappear from the code and their controls are disabled.
         auto* run = f.Find<TRadioButton>("RunInBtn");
         run->SetChecked(true);
         run->Click();
         EXPECT_FALSE(f.Find<TCheckBox>("AlignNumChkBx")->Enabled());
         EXPECT_FALSE(f.Find<TComboBox>("TabLeaderCmbBx")->Enabled());
       },
       "INDEX \\r"},
      {u"INDEX",
       [](TIndexForm& f) {
         // Aligning the numbers enables the leader box; its index 2 is written as \y3, along with
         // a tab as the separator.
         Tick(f.Find<TCheckBox>("AlignNumChkBx"), true);
         EXPECT_TRUE(f.Find<TComboBox>("TabLeaderCmbBx")->Enabled());
         f.Find<TComboBox>("TabLeaderCmbBx")->SetItemIndex(2);
       },
       "INDEX \\e \"\t\" \\y3"},
      {u"INDEX \\h \"A\" \\f \"x\\\"y\" \\b Part", nullptr, "INDEX \\h \"A\" \\f \"x\\\"y\" \\b Part"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Code));
    TIndexForm form(nullptr, t.Doc(), c.Code, true);
    if (c.Change) c.Change(form);
    EXPECT_EQ(WithoutLanguage(form.BuildCode(false)), c.Built);
    // The default code and the preview never keep the identifier or the
    // bookmark.
    for (const std::string& other : {Utf16ToUtf8(form.BuildCode(true)), Utf16ToUtf8(form.PreviewCode())}) {
      EXPECT_EQ(other.find("\\f"), std::string::npos) << other;
      EXPECT_EQ(other.find("\\b"), std::string::npos) << other;
    }
  }
  // Columns stay off (and at 0) where the document does not allow them.
  TIndexForm noColumns(nullptr, t.Doc(), u"INDEX \\c \"3\"", false);
  EXPECT_FALSE(noColumns.Find<TUpDownEdit>("ColUpDnEdt")->Enabled());
  EXPECT_EQ(WithoutLanguage(noColumns.BuildCode(false)), "INDEX");
}

TEST(IndexDialog, AnUnknownBookmarkKeepsTheDialogOpen) {
  TTestDoc t{"{<Part}Alpha{>Part}"};
  t.Field("Part").Code = u"Part";
  DocFields(t.Doc()).RebuildFieldIndex();
  // The document has no bookmark of this name, so OK leads to one message, answered by the single
  // idOK below.
  TIndexForm form(nullptr, t.Doc(), u"INDEX \\b Nowhere", true);
  TScript script({idOK});
  form.SetModalResult(mrOk);
  form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
  EXPECT_NE(form.ModalResult(), mrOk);
  EXPECT_EQ(script.Last(), "The \"Nowhere\" bookmark could not be found in this document.");
  // The same form must recover: once a known bookmark is entered, OK goes through without another
  // message.
  form.Find<TComboBox>("BookmarkCmbBx")->SetText("Part");
  form.SetModalResult(mrOk);
  form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
  EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST(IndexEntryDialog, EntriesAreCheckedBeforeTheyAreMarked) {
  TTestDoc t{"{<Part}Alpha{>Part} beta."};
  t.Field("Part").Code = u"Part";
  DocFields(t.Doc()).RebuildFieldIndex();
  // Other is the text for the control belonging to the chosen reference type, and an empty Code
  // means that nothing may be marked. Colons separate entry levels: "a : b" is accepted with its
  // spaces, but a level that is empty or blank, as in "a::b", " :a" or "a:", is refused.
  struct TCase {
    const char* Entry;
    int Reference;  // 0 current page, 1 cross-reference, 2 page range
    const char* Other;
    bool All;
    std::deque<int32_t> Answers;
    const char* Message;  // empty: accepted
    const char* Code;
  } cases[] = {
      {"mammals:bears", 0, "", false, {}, "", "XE \"mammals:bears\""},
      {"a : b", 0, "", true, {}, "", "XE \"a : b\""},
      {"a::b", 0, "", false, {idOK}, "Invalid entry text.", ""},
      {"a : : b", 0, "", false, {idOK}, "Invalid entry text.", ""},
      {" :a", 0, "", false, {idOK}, "Invalid entry text.", ""},
      {"a:", 0, "", false, {idOK}, "Invalid entry text.", ""},
      {"  ", 0, "", false, {idOK}, "The entry is empty.", ""},
      {"bears", 1, "See mammals", true, {idOK}, "only when the reference type is \"Current page\"", ""},
      {"bears", 1, "", false, {idOK}, "The cross-reference is empty.", ""},
      {"bears", 1, "See \"big\" cats", false, {}, "", "XE \"bears\" \\t \"See \\\"big\\\" cats\""},
      {"bears", 2, " ", false, {idOK}, "No bookmark name.", ""},
      {"bears", 2, "Part", false, {}, "", "XE \"bears\" \\r \"Part\""},
      {"bears", 2, "Later", false, {idNo}, "There is no bookmark with name \"Later\"", ""},
      {"bears", 2, "Later", false, {idYes}, "There is no bookmark with name \"Later\"", "XE \"bears\" \\r \"Later\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Entry) + " / " + c.Other);
    // The 0 opens the form for a new entry; the next test passes 1 to modify one. A new form for
    // each case keeps an earlier Result from leaking in.
    TXEForm form(nullptr, t.Doc(), u"XE \"\"", 0);
    EXPECT_EQ(form.Caption(), "Mark Index Entry");
    form.Find<TEdit>("XEEdt")->SetText(c.Entry);
    const char* buttons[3] = {"Ref1Btn", "Ref2Btn", "Ref3Btn"};
    form.Find<TRadioButton>(buttons[c.Reference])->SetChecked(true);
    if (c.Reference == 1) form.Find<TEdit>("CrossRefEdt")->SetText(c.Other);
    if (c.Reference == 2) form.Find<TComboBox>("BookmarkCmbBx")->SetText(c.Other);
    // Must be in place before MarkClick, which may ask at once. For the unknown bookmark "Later"
    // the answer decides: idNo leaves the entry unmarked, idYes marks it with that name.
    TScript script(c.Answers);
    form.MarkClick(c.All);
    if (*c.Message) {
      EXPECT_NE(script.Last().find(c.Message), std::string::npos) << script.Last();
    } else {
      EXPECT_TRUE(script.Last().empty()) << script.Last();
    }
    // A refused entry must leave Result at xeCancel, an accepted one must change it.
    EXPECT_EQ(form.Result != xeCancel, *c.Code != 0);
    if (*c.Code) {
      EXPECT_EQ(form.Result, c.All ? xeMarkAll : xeMark);
      // Quotes inside a cross-reference come back escaped with a backslash.
      EXPECT_EQ(Utf16ToUtf8(form.BuildCode()), c.Code);
    }
  }
}

TEST(IndexEntryDialog, ModifyModeAndMarkAllCountsTheNewEntries) {
  TTestDoc t{"Bears and cats.\nMore bears here.\nNo animals."};
  // In an entry code \b and \i tick the two format boxes, unlike the index code, where \b names a
  // bookmark.
  TXEForm modify(nullptr, t.Doc(), u"XE \"bears\" \\f \"z\" \\b \\i", 1);
  EXPECT_EQ(modify.Caption(), "Modify Index Entry");
  EXPECT_FALSE(modify.Find<TButton>("MarkAllBtn")->Visible());
  EXPECT_EQ(modify.Find<TButton>("MarkBtn")->Caption(), "OK");
  EXPECT_EQ(modify.Find<TComboBox>("IDCmbBx")->Text(), "z");
  EXPECT_TRUE(modify.Find<TCheckBox>("BChkBx")->Checked());
  EXPECT_TRUE(modify.Find<TCheckBox>("IChkBx")->Checked());
  // The code has no cross-reference, so the edit merely offers a beginning while the current page
  // stays chosen.
  EXPECT_EQ(modify.Find<TEdit>("CrossRefEdt")->Text(), "See ");
  EXPECT_TRUE(modify.Find<TRadioButton>("Ref1Btn")->Checked());

  // Paragraphs and columns count from 0: columns 5 to 10 of "More bears here." cover "bears",
  // which the dialog then offers as the entry.
  DocSelection(t.Doc()).SetSelection(1, 5, 1, 10, 0);
  TModalDriver driver;
  driver.Then([] {
    TXEForm* form = FindOpenForm<TXEForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Find<TEdit>("XEEdt")->Text(), "bears");
    // Begun by hand because a TScript would end with this step, while the shown messages are read
    // after the dialog has closed. The matching End is the test's last statement.
    TMessageBoxScript::Instance().Begin({idOK});
    form->Find<TButton>("MarkAllBtn")->Click();
  });
  ASSERT_TRUE(RunNewIndexEntry(t.Doc()));
  const auto& shown = TMessageBoxScript::Instance().Shown();
  ASSERT_EQ(shown.size(), 1u);
  // The document starts without fields, so each index entry found now was added by this run. The
  // message is checked against that count, not against a fixed number.
  int entries = 0;
  for (int32_t i = 0; i < DocFields(t.Doc()).FieldCount(); ++i)
    entries += DocFields(t.Doc()).GetField(i)->IsIndexEntry() ? 1 : 0;
  EXPECT_EQ(shown[0].Text, "New entries added: " + std::to_string(entries));
  EXPECT_GE(entries, 1);
  TMessageBoxScript::Instance().End();
}

}  // namespace indexdialogtest
