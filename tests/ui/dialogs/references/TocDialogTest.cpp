/*
 * Runs the table-of-contents dialogs against small test documents and compares the field code and
 * options that come out. ExecuteTocDialog enters a modal loop, so its tests queue a TModalDriver
 * step beforehand; the others construct a form, set its controls and call its OK handler
 * themselves. Choices travel from the controls into a TTOC_Options record, which BuildTocField
 * turns into field code. GeneralOptions, the message box script and the template source outlive a
 * single test, so small guard objects put them back when a scope ends.
 */
#include "ui/dialogs/references/TocDialog.h"

#include <gtest/gtest.h>

#include "document/editing/contents/TocTemplates.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "platform/base/SysUtils.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"

namespace tocdialogtest {

namespace {

const char* kHeadings = "Intro\n[p16=0]Alpha\nText a.\n[p16=1]Beta\n[p16=0]Gamma\nEnd.";

// Returns the first table-of-contents field in index order, or nullptr when the document has none.
// The tests assert on the result before they read Code.
TField* Toc(TDoc& doc) {
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkField && DocFields(doc).GetField(i)->TypeId == ftToc)
      return DocFields(doc).GetField(i);
  return nullptr;
}

void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// The state is set before Click, so the form's handler runs with the new value already in the box.
// The tests rely on the box ending up as "on" says.
void Tick(TCheckBox* box, bool on) {
  box->SetChecked(on);
  box->Click();
}

// Copies GeneralOptions when declared and writes the copy back at the end of the scope, even when
// an ASSERT returns early. It has to stand before the first change to the options.
struct TKeepOptions {
  TGeneralOptions Saved = GeneralOptions;
  ~TKeepOptions() { GeneralOptions = Saved; }
};

struct TScript {
  explicit TScript(std::deque<int32_t> answers) { TMessageBoxScript::Instance().Begin(std::move(answers)); }
  ~TScript() { TMessageBoxScript::Instance().End(); }
};

}  // namespace

TEST(TocDialog, TheDefaultOptionsMakeTheDefaultTableAsOneStep) {
  TKeepOptions keep;
  GeneralOptions.TOC.clear();
  TTestDoc t{kHeadings};
  DocSelection(t.Doc()).Caret.Pos = MakePos(0, 5);
  TModalDriver driver;
  // The step must be queued before ExecuteTocDialog, which does not return until the dialog
  // closes. An ASSERT in here leaves just the lambda, and the checks after the call still run.
  driver.Then([] {
    TTOCForm* form = FindOpenForm<TTOCForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Find<TCheckBox>("ShowTitleChkBx")->Checked());
    EXPECT_EQ(form->Find<TEdit>("TitleEdt")->Text(), "Table Of Contents");
    EXPECT_TRUE(form->Find<TCheckBox>("PageNumChkBx")->Checked());
    EXPECT_TRUE(form->Find<TCheckBox>("RightAlignChkBx")->Checked());
    // The digit after \r in the field code is this index plus one, so index 1 shows up as \r2 in
    // the code below.
    EXPECT_EQ(form->Find<TComboBox>("LeaderCmbBx")->ItemIndex(), 1);
    EXPECT_EQ(form->Find<TComboBox>("FormatCmbBx")->Items()[0], "This document");
    Press(*form, dbkOK);
  });
  // A single Undo has to lead back to exactly this index; a table inserted as two undo steps would
  // leave it one too high.
  const int32_t before = DocUndo(t.Doc()).UndoIndex;
  ASSERT_TRUE(ExecuteTocDialog(t.Doc(), nullptr));
  ASSERT_NE(Toc(t.Doc()), nullptr);
  EXPECT_EQ(Toc(t.Doc())->Code, u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"Table Of Contents\"");
  EXPECT_EQ(GeneralOptions.TOC, Toc(t.Doc())->Code);
  // One step (the text it takes back is checked in the running program).
  DocUndo(t.Doc()).Undo();
  EXPECT_EQ(DocUndo(t.Doc()).UndoIndex, before);
}

TEST(TocDialog, PageNumberChoicesEnableEachOtherAndGoIntoTheCode) {
  TTestDoc t{kHeadings};
  // Without numbers \n is written whatever the other two say. Numbers without right alignment give
  // \p with a space. With both on, \r takes the leader index plus one: 3 gives \r4 and 0 gives
  // \r1.
  struct TCase {
    bool Numbers, Right;
    int Leader;
    const char16_t* Code;
  } cases[] = {
      {false, true, 1, u"TOC \\h \\o \"1-3\" \\u \\n \\e \"Table Of Contents\""},
      {true, false, 1, u"TOC \\h \\o \"1-3\" \\u \\p \" \" \\e \"Table Of Contents\""},
      {true, true, 3, u"TOC \\h \\o \"1-3\" \\u \\r4 \\e \"Table Of Contents\""},
      {true, true, 0, u"TOC \\h \\o \"1-3\" \\u \\r1 \\e \"Table Of Contents\""},
  };
  for (const TCase& c : cases) {
    TTOC_Options options = ParseTocField(u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"Table Of Contents\"");
    std::string templ;
    TTOCForm form(nullptr, t.Doc(), options, templ);
    auto* leader = form.Find<TComboBox>("LeaderCmbBx");
    leader->SetItemIndex(c.Leader);
    leader->OnChange(leader);
    Tick(form.Find<TCheckBox>("RightAlignChkBx"), c.Right);
    Tick(form.Find<TCheckBox>("PageNumChkBx"), c.Numbers);
    EXPECT_EQ(form.Find<TCheckBox>("RightAlignChkBx")->Enabled(), c.Numbers);
    EXPECT_EQ(form.Find<TComboBox>("LeaderCmbBx")->Enabled(), c.Numbers && c.Right);
    // No modal loop runs here, so the result is set and the handler called directly; afterwards
    // the choices stand in options, which the form was given at construction.
    form.SetModalResult(mrOk);
    form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
    EXPECT_EQ(Utf16ToUtf8(BuildTocField(options)), Utf16ToUtf8(c.Code));
  }
  // Without a title the box is off and no title is written; a title shown
  // again comes back with the standard text when it was emptied.
  TTOC_Options options = ParseTocField(u"TOC \\o \"1-2\"");
  std::string templ;
  TTOCForm form(nullptr, t.Doc(), options, templ);
  EXPECT_FALSE(form.Find<TCheckBox>("ShowTitleChkBx")->Checked());
  EXPECT_FALSE(form.Find<TEdit>("TitleEdt")->Enabled());
  Tick(form.Find<TCheckBox>("ShowTitleChkBx"), true);
  EXPECT_TRUE(form.Find<TEdit>("TitleEdt")->Enabled());
  form.Find<TEdit>("TitleEdt")->SetText("Inhalt \"A\"");
  form.SetModalResult(mrOk);
  form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
  EXPECT_EQ(BuildTocField(options), u"TOC \\h \\o \"1-2\" \\u \\p \" \" \\e \"Inhalt \\\"A\\\"\"");
}

TEST(TocDialog, ModifyingATableKeepsTheProgramWideOptions) {
  TKeepOptions keep;
  GeneralOptions.TOC = u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"Table Of Contents\"";
  TTestDoc t{kHeadings};
  DocSelection(t.Doc()).Caret.Pos = MakePos(0, 0);
  TTOC_Options two = ParseTocField(u"TOC \\h \\o \"1-2\" \\n");
  DocState(t.Doc()).DoDataOperation(ocGenerateToc, &two);
  TField* toc = Toc(t.Doc());
  ASSERT_NE(toc, nullptr);
  TModalDriver driver;
  driver.Then([] {
    TTOCForm* form = FindOpenForm<TTOCForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->Find<TCheckBox>("PageNumChkBx")->Checked());
    Tick(form->Find<TCheckBox>("PageNumChkBx"), true);
    Press(*form, dbkOK);
  });
  ASSERT_TRUE(ExecuteTocDialog(t.Doc(), toc));
  ASSERT_NE(Toc(t.Doc()), nullptr);
  // Ticking the numbers removes \n. The table had no \r, so the numbers come without right
  // alignment, hence \p with a space; the levels 1-2 and the missing title are kept.
  EXPECT_EQ(Toc(t.Doc())->Code, u"TOC \\h \\o \"1-2\" \\u \\p \" \"");
  EXPECT_EQ(GeneralOptions.TOC, u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"Table Of Contents\"");
}

TEST(TocEntriesDialog, RefusesAnUnknownBookmarkAndCustomStylesWithoutLevels) {
  TTestDoc t{"{<Part}Alpha{>Part}\n[p16=0]Beta"};
  DocFormats(t.Doc()).Styles->InitDefault();
  // The bookmark's name is held in Code. It is assigned directly here, so the field index is
  // rebuilt before the form has to find the name.
  t.Field("Part").Code = u"Part";
  DocFields(t.Doc()).RebuildFieldIndex();
  TTOC_Options options;
  TTOCEntryForm form(nullptr, t.Doc(), options);
  EXPECT_TRUE(form.Find<TRadioButton>("OutlStyleRadBtn")->Checked());
  EXPECT_EQ(form.Find<TComboBox>("CollectLevCmbBx")->ItemIndex(), 2);
  EXPECT_FALSE(form.Find<TListBox>("StyleLstBx")->Enabled());
  // Tries to leave with OK. A refusal shows as a result other than mrOk after the handler, and
  // resetting it first allows several attempts on the same form.
  auto ok = [&] {
    form.SetModalResult(mrNone);
    form.SetModalResult(mrOk);
    form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
    return form.ModalResult() == mrOk;
  };
  {
    // One answer for the one warning expected. The scope ends the script, so the next one counts
    // its boxes from zero.
    TScript script({idOK});
    form.Find<TComboBox>("BookmarkCmbBx")->SetText(" Nowhere ");
    EXPECT_FALSE(ok());
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
              "The \"Nowhere\" bookmark could not be found in this document.");
  }
  // With a bookmark that exists, the next refusal can come from the missing style levels alone.
  form.Find<TComboBox>("BookmarkCmbBx")->SetText(" Part ");
  auto* custom = form.Find<TRadioButton>("CustomRadBtn");
  custom->SetChecked(true);
  custom->Click();
  EXPECT_TRUE(form.Find<TListBox>("StyleLstBx")->Enabled());
  EXPECT_FALSE(form.Find<TComboBox>("CollectLevCmbBx")->Enabled());
  {
    TScript script({idOK});
    EXPECT_FALSE(ok());
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Please specify TOC levels for custom styles.");
  }
  // Two styles with their levels, written level by level: the second row's
  // style at level 1 first.
  auto* list = form.Find<TListBox>("StyleLstBx");
  ASSERT_GE(list->Count(), 2);
  // The arguments are row and level: row 0 gets level 2 and row 1 level 1, which makes the order
  // by level the reverse of the rows.
  form.SetLevel(0, 2);
  form.SetLevel(1, 1);
  EXPECT_EQ(list->Items()[0].substr(list->Items()[0].size() - 3), "(2)");
  EXPECT_TRUE(ok());
  form.Store(options);
  EXPECT_EQ(options.Bookmark, u"Part");
  EXPECT_EQ(options.UseOutlineLevels, 0);
  const std::u16string styles = options.Styles;
  // Styles is a flat list of name,level pairs. The level 1 pair is followed by another, which
  // gives ",1,", and the level 2 pair ends the text.
  EXPECT_NE(styles.find(u",1,"), std::u16string::npos) << Utf16ToUtf8(styles);
  EXPECT_EQ(styles.substr(styles.size() - 2), u",2");
}

TEST(TocEntriesDialog, CustomStylesThatTheDocumentLacksOpenInOutlineMode) {
  TTestDoc t{"Alpha"};
  // The document has no style of this name, so the form falls back to outline levels. The list
  // index is the last level less one: 1-5 shows as 4.
  TTOC_Options options = ParseTocField(u"TOC \\t \"No Such Style,1\" \\o \"1-5\"");
  TTOCEntryForm form(nullptr, t.Doc(), options);
  EXPECT_TRUE(form.Find<TRadioButton>("OutlStyleRadBtn")->Checked());
  EXPECT_EQ(form.Find<TComboBox>("CollectLevCmbBx")->ItemIndex(), 4);
  // Levels beyond nine come clamped.
  TTOC_Options deep = ParseTocField(u"TOC \\o \"1-12\"");
  TTOCEntryForm clamped(nullptr, t.Doc(), deep);
  EXPECT_GE(clamped.Find<TComboBox>("CollectLevCmbBx")->ItemIndex(), 0);
  EXPECT_LE(clamped.Find<TComboBox>("CollectLevCmbBx")->ItemIndex(), 8);
}

namespace {

struct TocTemplates : TFolderFixture {};

// A template whose "toc 1" style carries the first tab stops and "toc 2"
// to "toc 9" the others (RTF tab words, empty for none).
std::string TocTemplate(const std::string& tabs1, const std::string& tabs) {
  // Style numbers run in step with the levels: \s19 is toc 1, and 18 + level gives \s20 up to \s27
  // for toc 9.
  std::string styles = "{\\s19" + tabs1 + " toc 1;}";
  for (int level = 2; level <= 9; ++level)
    styles += "{\\s" + std::to_string(18 + level) + tabs + " toc " + std::to_string(level) + ";}";
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}" + styles + "}\\pard\\plain Text.\\par}";
}

}  // namespace

TEST_F(TocTemplates, TheTemplatesTabStopsDecideRightAlignmentAndTheLeader) {
  RunFrom(true);
  ASSERT_TRUE(EnsureTemplatesFolder());
  const std::string folder = GetTemplatesFolder();
  // \tqr makes a right tab, and \tlhyph, \tldot and \tlul fill it with hyphens, dots or an
  // underline. In Mixed.rtf toc 1 has another leader than toc 2 to toc 9.
  WriteFileBytes(folder + "Bare.rtf", TocTemplate("", ""));
  WriteFileBytes(folder + "Dashes.rtf", TocTemplate("\\tqr\\tlhyph\\tx9000", "\\tqr\\tlhyph\\tx9000"));
  WriteFileBytes(folder + "Mixed.rtf", TocTemplate("\\tqr\\tldot\\tx9000", "\\tqr\\tlul\\tx9000"));
  TTestDoc t{kHeadings};
  TTOC_Options options = ParseTocField(u"TOC \\o \"1-3\" \\r2 \\e \"Contents\"");
  std::string templ;
  TTOCForm form(nullptr, t.Doc(), options, templ);
  TComboBox* format = form.Find<TComboBox>("FormatCmbBx");
  TCheckBox* right = form.Find<TCheckBox>("RightAlignChkBx");
  TComboBox* leader = form.Find<TComboBox>("LeaderCmbBx");
  std::vector<std::string> listed;
  for (int i = 0; i < format->Count(); ++i) listed.push_back(format->Items()[i]);
  EXPECT_EQ(listed, (std::vector<std::string>{"This document", "Bare.rtf", "Dashes.rtf", "Mixed.rtf"}));
  auto choose = [&](const std::string& name) {
    for (int i = 0; i < format->Count(); ++i)
      if (format->Items()[i] == name) {
        format->SetItemIndex(i);
        format->OnChange(format);
      }
  };
  choose("Dashes.rtf");
  EXPECT_TRUE(right->Checked());
  EXPECT_EQ(leader->ItemIndex(), 2) << "hyphens";
  EXPECT_EQ(form.Options.TabLeader, 2);
  // Styles that disagree: no choice shown, the leader kept, a digit
  // written.
  choose("Mixed.rtf");
  // Both kinds of tab in Mixed.rtf are right tabs, so the alignment is not in dispute, just the
  // leader. The 2 set by Dashes.rtf stays and is written as \r3, so this step must follow that
  // one.
  EXPECT_TRUE(right->Checked());
  EXPECT_EQ(leader->ItemIndex(), -1);
  EXPECT_EQ(form.Options.TabLeader, 2);
  EXPECT_NE(BuildTocField(form.Options).find(u"\\r3"), std::u16string::npos);
  choose("Bare.rtf");
  EXPECT_FALSE(right->Checked()) << "no tab stops: no right alignment";
  EXPECT_FALSE(leader->Enabled());
  EXPECT_EQ(form.Template, "Bare.rtf");
}

namespace {

// The template styles of tables of contents are read from the files.
struct TTemplateFiles {
  // The template source is shared program-wide, so the destructor clears it before another test
  // can read through it.
  TTemplateFiles() { RegisterTocTemplateSource(); }
  ~TTemplateFiles() { SetTocTemplateSource(nullptr); }
};

// Headings in a document whose style list has no TOC styles.
constexpr const char* kBigToc1 =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
    "{\\s19\\sbasedon0\\snext0\\b\\fs56 toc 1;}{\\s20\\sbasedon0\\snext0\\fs56 toc 2;}}\\pard\\plain Text.\\par}";

}  // namespace

TEST_F(TocTemplates, OnlyTemplatesWithTheirOwnTocStylesAreOffered) {
  RunFrom(true);
  ASSERT_TRUE(EnsureTemplatesFolder());
  const std::string folder = GetTemplatesFolder();
  WriteFileBytes(folder + "Big.rtf", kBigToc1);
  WriteFileBytes(folder + "Headings.rtf",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}Text.\\par}");
  WriteFileBytes(folder + "NoSheet.rtf", "{\\rtf1\\ansi Text.\\par}");
  WriteFileBytes(folder + "Notes.txt", "Plain text.");
  WriteFileBytes(folder + "picture.png", "not a template");
  TTestDoc t{kHeadings};
  TTOC_Options options;
  std::string templ;
  TTOCForm form(nullptr, t.Doc(), options, templ);
  TComboBox* format = form.Find<TComboBox>("FormatCmbBx");
  std::vector<std::string> listed;
  for (int i = 0; i < format->Count(); ++i) listed.push_back(format->Items()[i]);
  EXPECT_EQ(listed, (std::vector<std::string>{"This document", "Big.rtf"}));
}

TEST_F(TocTemplates, TheDialogsTableTakesTheTemplatesStylesInOneStep) {
  RunFrom(true);
  TTemplateFiles files;
  TKeepOptions keep;
  ASSERT_TRUE(EnsureTemplatesFolder());
  WriteFileBytes(GetTemplatesFolder() + "Big.rtf", kBigToc1);
  TTestDoc t{kHeadings};
  DocFormats(t.Doc()).Styles->InitDefault();
  // Removes the TOC styles that the defaults brought in, so those found after the dialog must be
  // new. The index is looked up for each id because a deletion can shift the styles behind it.
  for (int32_t id = bsToc1; id <= bsToc9; ++id)
    if (DocFormats(t.Doc()).Styles->FindByBuiltInId(id) >= 0)
      DocFormats(t.Doc()).Styles->DeleteStyle(DocFormats(t.Doc()).Styles->FindByBuiltInId(id));
  const int32_t styles = DocFormats(t.Doc()).Styles->Count();
  GeneralOptions.TOC.clear();
  GeneralOptions.TocTempl = u"Big.rtf";
  DocSelection(t.Doc()).Caret.Pos = MakePos(0, 5);
  TModalDriver driver;
  driver.Then([] {
    TTOCForm* form = FindOpenForm<TTOCForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Find<TComboBox>("FormatCmbBx")->Text(), "Big.rtf");
    Press(*form, dbkOK);
  });
  ASSERT_TRUE(ExecuteTocDialog(t.Doc(), nullptr));
  const int32_t toc1 = DocFormats(t.Doc()).Styles->FindByBuiltInId(bsToc1);
  ASSERT_GE(toc1, 0);
  EXPECT_EQ(DocFormats(t.Doc()).Styles->Style(toc1)->CharFormat[cpBold], 1);
  EXPECT_EQ(DocFormats(t.Doc()).Styles->Style(toc1)->CharFormat[cpSize], 56);
  // Big.rtf defines just toc 1 and toc 2, yet three styles are added, one for each level of the
  // default range 1-3.
  EXPECT_EQ(DocFormats(t.Doc()).Styles->Count(), styles + 3) << "TOC 1 to TOC 3";
  EXPECT_EQ(GeneralOptions.TocTempl, u"Big.rtf");
}

}  // namespace tocdialogtest
