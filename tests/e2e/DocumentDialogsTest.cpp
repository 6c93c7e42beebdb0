// File > Document Properties and Apply Document Template in the running
// program: the properties typed in the dialog are saved with the document
// and come back when it is opened again; a template picked in the dialog
// gives the document its page width and styles in one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/files/plaintext/TextEncodings.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/dialogs/documents/DocumentDialogs.h"
#include "ui/dialogs/documents/TextConvDialog.h"

namespace documentdialogstest {

namespace {

// The next file dialog goes to the path's folder and takes its name.
void ChooseFile(const std::string& path) {
  TFileDialogScript& script = TFileDialogScript::Instance();
  if (!script.Active()) script.Begin();
  script.Push([path](TRunningFileDialog& d) {
    const size_t slash = path.rfind('/');
    d.SetFolder(path.substr(0, slash));
    d.SelectFiles({path.substr(slash + 1)});
    d.Accept();
  });
}

constexpr int kFirstCustomBar = 7;

TEST(DocumentDialogs, PropertiesTypedInTheDialogAreSavedAndReadBack) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/props.rtf");
  WriteFileBytes(path, MakeRtf({"Body text"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    TModalDriver driver;
    driver.Then([] {
      TDocPropertiesForm* form = FindOpenForm<TDocPropertiesForm>();
      ASSERT_NE(form, nullptr);
      form->Edit(0)->SetText("Quarterly report");
      form->Edit(2)->SetText("Ann Author");
      form->Edit(6)->SetText("sales, north");
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdDocumentProperties));
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(DocInfo(doc).Properties.Title, u"Quarterly report");
    EXPECT_TRUE(DocState(doc).Modified);
    kdr.Command(cmdUndo);
    EXPECT_EQ(DocInfo(doc).Properties.Title, u"");
    kdr.Command(cmdRedo);
    EXPECT_EQ(DocInfo(doc).Properties.Title, u"Quarterly report");
    kdr.Command(cmdSave);
    kdr.Idle();
    EXPECT_NE(ReadFileBytes(path).find("Quarterly report"), std::string::npos);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    EXPECT_EQ(DocInfo(doc).Properties.Title, u"Quarterly report");
    EXPECT_EQ(DocInfo(doc).Properties.Author, u"Ann Author");
    EXPECT_EQ(DocInfo(doc).Properties.Keywords, u"sales, north");
  }));
}

TEST(DocumentDialogs, ATemplatePickedWithPreviewIsAppliedAsOneStep) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Dear friend,"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    WriteFileBytes(GetTemplatesFolder() + "Letterhead.rtf",
                   "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1\\b Letterhead;}}"
                   "\\paperw10000\\paperh14000\\pard\\s1 Text\\par}");
    GeneralOptions.Flags |= gfApplyTemplatePreview;
    const int32_t steps = DocUndo(doc).UndoList ? DocUndo(doc).UndoList->Count() : 0;
    // It is on no menu and no bar of its own: the user puts it on a bar
    // in Customize Toolbars (the File commands of the first custom bar)
    // and clicks the button.
    kdr.Command(cmdCustomizeToolbars);
    TCustomizeToolbarsForm* customize = CustomizeToolbarsForm();
    ASSERT_NE(customize, nullptr);
    customize->SelectBar(kFirstCustomBar);
    customize->SetBarShown(true);
    const std::vector<int32_t> offered = customize->AvailableCommands();
    const auto at = std::find(offered.begin(), offered.end(), cmdApplyDocumentTemplate);
    ASSERT_NE(at, offered.end());
    TListBox* commands = customize->CommandList();
    // Scrolled to, as the user does, and clicked.
    const int row = static_cast<int>(at - offered.begin());
    commands->MakeVisible(row);
    const TRect item = commands->ItemRect(row);
    SimulateClick(commands, (item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2);
    SimulateClick(FormPart<TButton>(customize, "AddBtn"), 3, 3);
    SimulateClick(customize->DlgButtons()->Button(dbkOK), 3, 3);
    kdr.Idle();
    TControl* button = BandButtonOf(kFirstCustomBar, cmdApplyDocumentTemplate);
    ASSERT_NE(button, nullptr);
    TModalDriver driver;
    driver.Then([] {
      TApplyTemplateForm* form = FindOpenForm<TApplyTemplateForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->PreviewBox()->Checked());
      const int row = form->List()->Items().IndexOf("Template \"Letterhead.rtf\"");
      ASSERT_GE(row, 0);
      const TRect r = form->List()->ItemRect(row);
      SimulateClick(form->List(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      EXPECT_TRUE(form->PreviewApplied());
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    SimulateClick(button, button->Width() / 2, button->Height() / 2);
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    DocSections(doc).UpdateSectionTable();
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.PageWidth, 10000);
    EXPECT_EQ(DocUndo(doc).UndoList ? DocUndo(doc).UndoList->Count() : 0, steps + 1);
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\\paperw10000"), std::string::npos);
    EXPECT_NE(saved.find("Letterhead;"), std::string::npos);
  }));
}

// With "Offer document properties on saving" on, Save As of a new document
// shows the properties first, titled from its first sentence.
TEST(DocumentDialogs, SaveAsOffersThePropertiesTitledFromTheText) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    kdr.Command(cmdNew);
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("Harvest plan. Second sentence.");
    LoadSaveOptions.Flags |= 0x04;
    const std::string target = tmp.Path("documents/harvest.rtf");
    TModalDriver driver;
    driver.Then([target] {
      TDocPropertiesForm* form = FindOpenForm<TDocPropertiesForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Edit(0)->Text(), "Harvest plan");
      form->Edit(1)->SetText("Farming");
      ChooseFile(target);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    kdr.Command(cmdSaveAs);
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(DocInfo(*doc).Properties.Subject, u"Farming");
    EXPECT_EQ(DocFiles(*doc).FilePath, target);
    EXPECT_NE(ReadFileBytes(target).find("Farming"), std::string::npos);
  }));
}

// File > Save As Template writes a copy into the templates folder; the
// document stays on its own file.
TEST(DocumentDialogs, SaveAsTemplateWritesACopyIntoTheTemplatesFolder) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/memo.rtf");
  WriteFileBytes(path, MakeRtf({"Memo body"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    const std::string target = GetTemplatesFolder() + "Memo.rtf";
    ChooseFile(target);
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveDocumentAsTemplate));
    kdr.Idle();
    EXPECT_EQ(DocFiles(doc).FilePath, path);
    EXPECT_EQ(kdr.ReadDocumentText(target), "Memo body");
  }));
}

// A UTF-16 text file asks for its encoding when opened; a document saved
// as plain text with the default encoding "ask" asks too, and the file is
// written in the encoding and line breaks chosen.
TEST(DocumentDialogs, TheFileConversionDialogAsksOnOpeningUtf16AndOnSavingPlainText) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/wide.txt");
  WriteFileBytes(path, std::string("\xFF\xFE"
                                   "c\0a\0f\0\xE9\0\r\0\n\0x\0",
                                   16));
  const std::string saved = tmp.Path("documents/narrow.txt");
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TModalDriver driver;
    driver.Then([] {
      TTextConvForm* form = FindOpenForm<TTextConvForm>();
      ASSERT_NE(form, nullptr) << "opening a UTF-16 file asks";
      EXPECT_EQ(form->List()->ItemIndex(), teUtf16LE);
      EXPECT_EQ(form->Preview()->Caption(), "caf\xC3\xA9\nx");
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ChooseFile(path);
    kdr.Command(cmdOpen);
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(kdr.DocText(*doc), "caf\xC3\xA9\r\nx");

    LoadSaveOptions.TxtEncoding = teUndecided;
    driver.Then([] {
      TTextConvForm* form = FindOpenForm<TTextConvForm>();
      ASSERT_NE(form, nullptr) << "saving as plain text asks";
      form->List()->SetItemIndex(teCp1252);
      form->ControlChange();
      // "LF only" chosen as a user does: the box lists the four styles,
      // and Down twice goes from "CR / LF" to it.
      ASSERT_EQ(form->LineBreaks()->Items().Count(), LineBreakStyleCount);
      form->LineBreaks()->SetFocus();
      SimulateKey(form->LineBreaks(), VK_DOWN);
      SimulateKey(form->LineBreaks(), VK_DOWN);
      EXPECT_EQ(form->LineBreaks()->ItemIndex(), lbLf);
      EXPECT_EQ(form->LineBreaks()->Items()[lbLf], "LF only");
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ChooseFile(saved);
    kdr.Command(cmdSaveAs);
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(ReadFileBytes(saved), "caf\xE9\nx");
  }));
}

}  // namespace

}  // namespace documentdialogstest
