// The Document Properties dialog hands the eight texts back only on OK; the
// Apply Document Template dialog keeps at most one step of its own in the
// undo list while it previews, leaves nothing behind on Cancel and applies
// once on OK without a preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/documents/DocumentDialogs.h"

namespace {

TEST(DocumentProperties, OkReadsTheEightTextsBackAndCancelChangesNothing) {
  TDocProps props;
  props.Title = u"Old title";
  // Line ends take three forms on the way: "\r" in the property, "\n" in the control, and "\r\n"
  // in the text that OK reads back.
  props.Comments = u"one\rtwo";
  props.Auto.Revision = 7;
  {
    TDocPropertiesForm form(nullptr, props);
    EXPECT_EQ(form.Caption(), "Document Properties");
    EXPECT_EQ(form.Edit(0)->Text(), "Old title");
    EXPECT_EQ(form.Comments()->Caption(), "one\ntwo");
  }
  TModalDriver driver;
  driver.Then([] {
    TDocPropertiesForm* form = FindOpenForm<TDocPropertiesForm>();
    ASSERT_NE(form, nullptr);
    form->Edit(0)->SetText("New title");
    form->Edit(2)->SetText("Ann Author");
    form->Edit(6)->SetText("alpha, beta");
    form->Comments()->SetCaption("first\nsecond");
    SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  // The dialog writes into the object it is given; the same copy goes through Cancel and then OK,
  // so the second run also starts from unchanged texts.
  TDocProps copy = props;
  EXPECT_FALSE(ShowDocPropertiesDialog(copy));
  EXPECT_EQ(copy.Title, u"Old title");
  driver.Then([] {
    TDocPropertiesForm* form = FindOpenForm<TDocPropertiesForm>();
    form->Edit(0)->SetText("New title");
    form->Edit(2)->SetText("Ann Author");
    form->Comments()->SetCaption("first\nsecond");
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(ShowDocPropertiesDialog(copy));
  EXPECT_EQ(copy.Title, u"New title");
  EXPECT_EQ(copy.Author, u"Ann Author");
  EXPECT_EQ(copy.Comments, u"first\r\nsecond");
  // Revision has no edit box, so OK must write the texts into the given properties and not replace
  // them as a whole.
  EXPECT_EQ(copy.Auto.Revision, 7) << "what the program keeps is untouched";
}

// Writes two templates that differ in style name and page width, the two marks by which the tests
// tell which one has been applied.
struct ApplyTemplate : TFolderFixture {
  std::string Folder;
  uint32_t SavedFlags = 0;
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    // The tests switch the preview bit in the global options, so the flags are kept here and put
    // back in TearDown.
    SavedFlags = GeneralOptions.Flags;
    Folder = GetTemplatesFolder();
    ASSERT_TRUE(EnsureTemplatesFolder());
    WriteTemplate("Wide.rtf", "Wide", 15000);
    WriteTemplate("Narrow.rtf", "Narrow", 9000);
  }
  void TearDown() override {
    GeneralOptions.Flags = SavedFlags;
    TFolderFixture::TearDown();
  }
  void WriteTemplate(const std::string& name, const std::string& style, int width) {
    // A small RTF file with one named bold style and its own paper width; RTF gives paper sizes in
    // twips.
    WriteFileBytes(Folder + name, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s1\\b " +
                                      style + ";}}\\paperw" + std::to_string(width) +
                                      "\\paperh16000\\pard\\s1 Text\\par}");
  }
  static void SetPreview(bool on) {
    if (on)
      GeneralOptions.Flags |= gfApplyTemplatePreview;
    else
      GeneralOptions.Flags &= ~gfApplyTemplatePreview;
  }
  static int32_t Width(TDoc& doc) {
    // The section table is brought up to date before section 0 is read, since applying or undoing
    // a template may have changed the sections.
    DocSections(doc).UpdateSectionTable();
    return DocSections(doc).GetSection(0)->PageParams.PageWidth;
  }
  static bool HasStyle(TDoc& doc, const char16_t* name) {
    for (int32_t i = 0; i < DocFormats(doc).Styles->Count(); ++i)
      if (DocFormats(doc).Styles->Style(i)->InternalName == name) return true;
    return false;
  }
  // Gives a negative number when the template is not listed, which is why callers check for at
  // least 0.
  static int Row(TApplyTemplateForm& form, const std::string& name) {
    return form.List()->Items().IndexOf("Template \"" + name + "\"");
  }
  // Selects the row and then reports the change by hand, as a user's choice would.
  static void Pick(TApplyTemplateForm& form, int row) {
    form.List()->SetItemIndex(row);
    form.ControlChange();
  }
  // A document may have no undo list yet, which counts as no steps.
  static int32_t Steps(TDoc& doc) { return DocUndo(doc).UndoList ? DocUndo(doc).UndoList->Count() : 0; }
};

TEST_F(ApplyTemplate, TheDocumentItselfIsNeverACandidate) {
  TTestDoc target{"x"};
  DocFiles(target.Doc()).FilePath = Folder + "Wide.rtf";
  for (const std::string& path : ApplyTemplateCandidates(target.Doc()))
    EXPECT_NE(path, DocFiles(target.Doc()).FilePath);
  // With an empty list the loop above would check nothing and still pass.
  EXPECT_FALSE(ApplyTemplateCandidates(target.Doc()).empty());
}

TEST_F(ApplyTemplate, PreviewsKeepOneStepAndCancelLeavesNothingToRedo) {
  TTestDoc target{"x"};
  TDoc& doc = target.Doc();
  const int32_t width = Width(doc), steps = Steps(doc);
  // Set before the form is built, because its preview box takes its first state from this flag.
  SetPreview(true);
  TApplyTemplateForm form(nullptr, doc);
  const int wide = Row(form, "Wide.rtf"), narrow = Row(form, "Narrow.rtf"), normal = Row(form, "Normal.rtf");
  ASSERT_GE(wide, 0);
  ASSERT_GE(narrow, 0);
  // Five choices in a row, with a repeat and a return, end on Narrow. Each preview takes back the
  // one before it, so there is one new step, not five, and no Wide style is left.
  for (int row : {wide, narrow, wide, normal, narrow}) Pick(form, row);
  EXPECT_TRUE(form.PreviewApplied());
  EXPECT_EQ(Steps(doc), steps + 1);
  EXPECT_EQ(Width(doc), 9000);
  EXPECT_TRUE(HasStyle(doc, u"Narrow"));
  EXPECT_FALSE(HasStyle(doc, u"Wide"));
  SimulateClick(form.DlgButtons()->Button(dbkCancel), 3, 3);
  EXPECT_EQ(Steps(doc), steps);
  EXPECT_EQ(Width(doc), width);
  EXPECT_FALSE(HasStyle(doc, u"Narrow"));
  // A step that has been undone can normally be redone; Cancel has to remove the preview from that
  // side too.
  EXPECT_EQ(DocUndo(doc).GetNextRedoId(), 0) << "nothing of the dialog is left to redo";
}

TEST_F(ApplyTemplate, OkWithoutPreviewAppliesTheChosenTemplateOnce) {
  TTestDoc target{"x"};
  TDoc& doc = target.Doc();
  const int32_t steps = Steps(doc);
  SetPreview(false);
  {
    TApplyTemplateForm form(nullptr, doc);
    EXPECT_FALSE(form.PreviewBox()->Checked());
    Pick(form, Row(form, "Wide.rtf"));
    EXPECT_FALSE(form.PreviewApplied());
    // Without the preview, choosing a row alone leaves the document as it was.
    EXPECT_EQ(Steps(doc), steps);
    SimulateClick(form.DlgButtons()->Button(dbkOK), 3, 3);
    EXPECT_EQ(form.ModalResult(), mrOk);
  }
  EXPECT_EQ(Steps(doc), steps + 1);
  EXPECT_EQ(Width(doc), 15000);
  EXPECT_TRUE(HasStyle(doc, u"Wide"));
  // One Undo takes the template away again, so OK put the whole change into a single step.
  DocUndo(doc).Undo();
  EXPECT_FALSE(HasStyle(doc, u"Wide"));
}

}  // namespace
