// The reference dialogs in the running program, opened from their menus:
// each insertion is one undo step, and what it made is in the saved file.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "document/editing/fields/FieldUpdate.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/saving/SaveCommands.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/files/ZipReader.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/DocMap.h"
#include "ui/dialogs/links/BookmarkDialog.h"
#include "ui/dialogs/links/HyperlinkDialog.h"
#include "ui/dialogs/references/IndexDialog.h"
#include "ui/dialogs/references/TocDialog.h"

namespace referencedialogstest {

namespace {

// Walks the document's whole field list and keeps the entries that are both of kind fkField and of
// the wanted type, in list order. The pointers still belong to the document, so the tests call
// this again after each insertion, update or undo instead of holding on to an earlier result.
std::vector<TField*> FieldsOfType(TDoc& doc, uint8_t type) {
  std::vector<TField*> out;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkField && DocFields(doc).GetField(i)->TypeId == type)
      out.push_back(DocFields(doc).GetField(i));
  return out;
}

// Counts by moving one character past the start of each match, so overlapping matches count too:
// "aa" is found twice in "aaa". An empty search string would match at every place and at the end,
// which gives the text's length plus one.
int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The dark pixels of a preview, by place.
std::vector<int32_t> Ink(const TBitmap& b) {
  // Each dark pixel is stored as y * width + x: in a bitmap 10 wide, the pixel at x 3, y 2 is 23.
  // Two results can therefore be compared only when both bitmaps have the same width. Dark means
  // that the low byte of the pixel is under 0x80; the other colour bytes are not looked at.
  std::vector<int32_t> dark;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if ((b.Pixel(x, y) & 0xFF) < 0x80) dark.push_back(y * b.Width() + x);
  return dark;
}

// Goes through a mouse click on the button, so the dialog closes by its own OK path. Callers make
// this their last use of the form.
void PressOk(TStdDlgForm& form) { SimulateClick(form.DlgButtons()->Button(dbkOK), 3, 3); }

// In the Bookmarks chooser that runs now: the row of that name, then OK.
void ChooseBookmark(const std::string& name) {
  // A failed ASSERT here leaves only this helper, not the test that called it. The caller notices
  // through the address that the hyperlink dialog should have received.
  TBookmarkForm* chooser = FindOpenForm<TBookmarkForm>();
  ASSERT_NE(chooser, nullptr);
  TListBox* list = chooser->NameList();
  // The click lands two pixels below the top of the matching row. If no row has the name, nothing
  // is clicked, and the check of the name box after the loop is what reports it.
  for (int i = 0; i < list->Count(); ++i)
    if (list->Items()[i] == name) SimulateClick(list, 5, list->ItemRect(i).Top + 2);
  EXPECT_EQ(chooser->NameEdt()->Text(), name);
  PressOk(*chooser);
}

}  // namespace

// Nothing is selected when the dialog opens: the caret only stands within the address, and the
// dialog has to find the whole address around it. The link must then wrap the typed text without
// changing it.
TEST(ReferenceDialogs, ATypedWebAddressBecomesALinkThroughTheHyperlinkDialog) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/link.rtf");
  WriteFileBytes(path, MakeRtf({""}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // No blank after the address: AutoCorrect leaves it as text.
    kdr.Type("Visit www.example.com");
    // The caret back inside the address.
    for (int i = 0; i < 4; ++i) kdr.Key(VK_LEFT, 0);
    // Four steps left from the end pass ".com", so the caret now stands between "example" and
    // ".com".
    kdr.Idle();
    // The saved text from before the link. The save after the undo must equal it exactly, so a
    // leftover style, field or format would show even where the visible text is the same.
    const std::string before = SaveAndRead(kdr, doc);
    TModalDriver driver;
    // The step is queued before the menu click because the dialog is modal: the click returns only
    // once the dialog has closed, and the step runs in between, in the dialog's own loop.
    driver.Then([&] {
      THyperlinkForm* form = FindOpenForm<THyperlinkForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Find<TEdit>("URLEdt")->Text(), "www.example.com");
      PressOk(*form);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertHyperlink));
    kdr.Idle();
    // The checks inside a step count only if the step ran. Without this line a dialog that never
    // opened would skip them in silence.
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    ASSERT_EQ(FieldsOfType(doc, ftHyperlink).size(), 1u);
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("HYPERLINK \"www.example.com\""), std::string::npos) << saved;
    // Reading the file back as text gives what the field shows and not its code, so the sentence
    // must be the one that was typed.
    EXPECT_EQ(kdr.ReadDocumentText(path), "Visit www.example.com");
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(FieldsOfType(doc, ftHyperlink).empty());
    EXPECT_EQ(SaveAndRead(kdr, doc), before) << "one Ctrl+Z takes the link back";
  }));
}

TEST(ReferenceDialogs, TheTableOfContentsDialogInsertsTheDefaultTable) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/contents.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                 "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}}"
                 "\\pard\\plain Contents.\\par"
                 "\\pard\\plain\\s1\\outlinelevel0 Alpha\\par\\pard\\plain Text a.\\par"
                 "\\pard\\plain\\s1\\outlinelevel0 Beta\\par\\pard\\plain Text b.\\par"
                 "\\pard\\plain\\s1\\outlinelevel0 Gamma\\par\\pard\\plain Text c.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // The length of a paragraph includes its end mark, so length - 1 is the place just before the
    // mark. "Contents." has 9 characters and a length of 10, which puts the caret at 9, after the
    // full stop.
    DocSelection(doc).PlaceCaret(0, DocCore(doc).GetParLength(0) - 1, 0, 4);
    kdr.Idle();
    const std::string before = SaveAndRead(kdr, doc);
    TModalDriver driver;
    driver.Then([&] {
      TTOCForm* form = FindOpenForm<TTOCForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->Find<TCheckBox>("ShowTitleChkBx")->Checked());
      EXPECT_TRUE(form->Find<TCheckBox>("RightAlignChkBx")->Checked());
      // An empty preview would have no dark pixels; the limit of 50 asks for real drawing without
      // fixing what it looks like.
      EXPECT_GT(Ink(form->Preview()).size(), 50u) << "the preview shows a sample table";
      PressOk(*form);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertToc));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    ASSERT_EQ(FieldsOfType(doc, ftToc).size(), 1u);
    // The whole code is compared, so a change to any default of the dialog shows here. The \o
    // "1-3" part takes in heading levels 1 to 3.
    EXPECT_EQ(FieldsOfType(doc, ftToc)[0]->Code, u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"Table Of Contents\"");
    const std::string saved = SaveAndRead(kdr, doc);
    // RTF writes a backslash in text as two, and the C++ literal doubles each again, so the one
    // backslash of the field code is four here.
    EXPECT_NE(saved.find("TOC \\\\h \\\\o \"1-3\" \\\\u \\\\r2 \\\\e \"Table Of Contents\""), std::string::npos)
        << saved;
    const std::string reopened = kdr.ReadDocumentText(path);
    // Each heading must be there twice, once as an entry of the table and once as the heading
    // itself. The title has no such partner in the text and is there once.
    for (const char* h : {"Alpha", "Beta", "Gamma"}) EXPECT_EQ(Occurrences(reopened, h), 2) << h << reopened;
    EXPECT_EQ(Occurrences(reopened, "Table Of Contents"), 1);
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(FieldsOfType(doc, ftToc).empty());
    EXPECT_EQ(SaveAndRead(kdr, doc), before) << "one Ctrl+Z takes the table back";
  }));
}

// A table of contents inserted with the caret at the start of the first
// heading goes in before the heading with no empty paragraph above it: no
// heading without text is left for the Headings pane, and a saved Word file
// begins with the table.
TEST(ReferenceDialogs, ATableOfContentsAtTheFirstHeadingLeavesNoEmptyHeading) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/contents.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                 "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}}"
                 "\\pard\\plain\\s1\\outlinelevel0 Alpha\\par\\pard\\plain Text a.\\par"
                 "\\pard\\plain\\s1\\outlinelevel0 Beta\\par\\pard\\plain Text b.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Key(VK_HOME, ssCtrl);
    // The style number of the first heading, read while paragraph 0 is still that heading. After
    // the insertion paragraph 0 is the table's title, and the loop below finds the headings by
    // this number.
    const int32_t heading = ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle);
    const int32_t pars = DocCore(doc).ParCount();
    TModalDriver driver;
    driver.Then([&] {
      ASSERT_NE(FindOpenForm<TTOCForm>(), nullptr);
      PressOk(*FindOpenForm<TTOCForm>());
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertToc));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    ASSERT_EQ(FieldsOfType(doc, ftToc).size(), 1u);
    // The title and two entries, then the headings as they were.
    EXPECT_EQ(DocFields(doc).GetFieldRangePtr(FieldsOfType(doc, ftToc)[0])->Start.Pos, MakePos(0, 0));
    // Three new paragraphs: the title, the Alpha entry and the Beta entry. A fourth would be the
    // empty paragraph that this test rules out.
    EXPECT_EQ(DocCore(doc).ParCount(), pars + 3);
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
      if (ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppStyle) == heading) {
        // A paragraph of length 1 holds nothing but its end mark, so a heading with text must be
        // longer than that.
        EXPECT_GT(DocCore(doc).GetParLength(p), 1) << "an empty heading at paragraph " << p;
      }
    }
    // "Table Of Contents" is 17 characters long, so this compares the very start of the document
    // with the title.
    EXPECT_EQ(kdr.DocText(doc).substr(0, 17), "Table Of Contents");
    // Saved as a Word file: its first paragraph is the table's title.
    const std::string docx = tmp.Path("documents/contents.docx");
    // The document was opened as RTF. Its format is switched to docx just for the copy and put
    // back after it, so that the document goes on with the format it had.
    const uint8_t format = DocFiles(doc).Format;
    DocFiles(doc).Format = dfDocx;
    ASSERT_EQ(DocFiles(doc).SaveCopyToPath(docx, 0), scSaved);
    DocFiles(doc).Format = format;
    std::string xml;
    {
      // The block ends the life of the zip reader and of the file stream under it as soon as the
      // XML is in memory; the string is declared outside so that it outlives them.
      TFileStream file(docx, fmOpenRead);
      TUnpackedZip zip(file, "/");
      ASSERT_TRUE(zip.ExtractToMemory("/word/document.xml", xml));
    }
    const size_t body = xml.find("<w:body>");
    ASSERT_NE(body, std::string::npos) << xml;
    // The search text has no closing bracket, so that a text element with attributes is found too.
    // When the first paragraph is empty, the first text comes after that paragraph's end and the
    // comparison fails. It also fails when there is no text at all, as npos is the largest value.
    const size_t firstText = xml.find("<w:t", body);
    const size_t firstParEnd = xml.find("</w:p>", body);
    EXPECT_LT(firstText, firstParEnd) << "the first paragraph is empty: " << xml.substr(body, 400);
  }));
}

// The document starts without a TOC 1 style, the template brings one with a look that is easy to
// tell, and the inserted table must carry that style into the document. Undo has to remove the
// style along with the table.
TEST(ReferenceDialogs, TheTableOfContentsTakesItsStylesFromTheChosenTemplate) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/styled.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                 "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}}"
                 "\\pard\\plain Start.\\par"
                 "\\pard\\plain\\s1\\outlinelevel0 Alpha\\par\\pard\\plain Text a.\\par"
                 "\\pard\\plain\\s1\\outlinelevel0 Beta\\par\\pard\\plain Text b.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    // The folder has to exist before the template is written into it, and the template has to be
    // there before the dialog opens, as its list of formats must offer it by file name.
    ASSERT_TRUE(EnsureTemplatesFolder());
    // A template whose first TOC level is bold 14 pt with a dotted right tab.
    WriteFileBytes(GetTemplatesFolder() + "Report.rtf",
                   "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
                   "{\\s19\\sbasedon0\\snext0\\tqr\\tldot\\tx8000\\b\\fs28 toc 1;}}\\pard\\plain Text.\\par}");
    TDoc& doc = *kdr.ActiveDoc();
    // A negative result means the style is not there. This has to hold at the start, or the same
    // check after the undo would prove nothing.
    ASSERT_LT(DocFormats(doc).Styles->FindByBuiltInId(bsToc1), 0) << "the document has no TOC styles of its own";
    DocSelection(doc).PlaceCaret(0, DocCore(doc).GetParLength(0) - 1, 0, 4);
    kdr.Idle();
    TModalDriver driver;
    driver.Then([&] {
      TTOCForm* form = FindOpenForm<TTOCForm>();
      ASSERT_NE(form, nullptr);
      TComboBox* format = form->Find<TComboBox>("FormatCmbBx");
      const std::vector<int32_t> before = Ink(form->Preview());
      // Stays -1 if the template is not in the list. The check after the loop also refuses row 0,
      // so the template must come after some other first choice.
      int report = -1;
      for (int i = 0; i < format->Count(); ++i)
        if (format->Items()[i] == "Report.rtf") report = i;
      ASSERT_GT(report, 0);
      format->SetItemIndex(report);
      // The row is set from code, so the test calls the change handler itself, as a user's choice
      // would, before it looks at the preview.
      format->OnChange(format);
      EXPECT_NE(Ink(form->Preview()), before) << "the preview shows the template's style";
      PressOk(*form);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertToc));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    ASSERT_EQ(FieldsOfType(doc, ftToc).size(), 1u);
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("TOC \\\\h \\\\o"), std::string::npos) << saved;
    // The style sheet holds the template's TOC 1: bold, 14 pt.
    const size_t toc1 = saved.find(" TOC 1;");
    ASSERT_NE(toc1, std::string::npos) << saved;
    // A style's group in the RTF style sheet has its properties first and its name last, so the
    // text from the nearest opening brace before the name up to the name is what TOC 1 is made of.
    const std::string entry = saved.substr(saved.rfind('{', toc1), toc1 - saved.rfind('{', toc1));
    EXPECT_NE(entry.find("\\b"), std::string::npos) << entry;
    // RTF gives font sizes in half points, so 28 is the template's 14 pt.
    EXPECT_NE(entry.find("\\fs28"), std::string::npos) << entry;
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(FieldsOfType(doc, ftToc).empty());
    EXPECT_LT(DocFormats(doc).Styles->FindByBuiltInId(bsToc1), 0) << "the same Ctrl+Z takes the styles back";
  }));
}

// Covers both places a bookmark can come from. A bookmark of this document gives a link with no
// file part; a bookmark of another file gives the file and the bookmark. Both links are made in
// one session, and the undo at the end has to take back the two of them.
TEST(ReferenceDialogs, TheHyperlinkDialogLinksToABookmarkChosenHereOrInAnotherFile) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/links.rtf");
  const std::string other = tmp.Path("documents/other.rtf");
  const std::string otherRtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard{\\*\\bkmkstart Target}Far{\\*\\bkmkend Target}\\par}";
  WriteFileBytes(other, otherRtf);
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                 "\\pard{\\*\\bkmkstart Intro}Intro{\\*\\bkmkend Intro}\\par"
                 "\\pard See here and there.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // "here": the active document's bookmark.
    DocSelection(doc).SetSelection(1, 4, 1, 8, 0);
    // The selection runs from offset 4 up to, but not including, 8. In "See here and there." that
    // is the word "here".
    kdr.Idle();
    const std::string before = SaveAndRead(kdr, doc);
    TModalDriver driver;
    // This step and the next overlap. The click on the bookmark button does not return while the
    // chooser is open, so the second step runs inside the first; only then does the first go on
    // and read the address box. Both must be queued before the menu click.
    driver.Then([&] {
      THyperlinkForm* form = FindOpenForm<THyperlinkForm>();
      ASSERT_NE(form, nullptr);
      TButton* button = form->Find<TButton>("BookmarkBtn");
      ASSERT_TRUE(button->Enabled());
      // The chooser runs inside this click; the next step runs in its loop.
      SimulateClick(button, 5, 5);
      EXPECT_EQ(form->Find<TEdit>("URLEdt")->Text(), "#Intro");
      PressOk(*form);
    });
    driver.Then([&] { ChooseBookmark("Intro"); });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertHyperlink));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "a dialog did not open";
    ASSERT_EQ(FieldsOfType(doc, ftHyperlink).size(), 1u);
    // The "#" in the address box does not reach the field code: what follows it becomes the \l
    // part, and as nothing stands before it there is no file name.
    EXPECT_EQ(FieldsOfType(doc, ftHyperlink)[0]->Code, u"HYPERLINK \\l \"Intro\"");

    // "there": a bookmark of a file that is not open.
    DocSelection(doc).SetSelection(1, 13, 1, 18, 0);
    // Offsets 13 to 18 are "there" as counted in the original sentence. They still fit after the
    // first link because its field code takes up no places in the paragraph.
    kdr.Idle();
    // The file dialog is answered by a script of its own, apart from the modal driver. The script
    // has to be in place before the click on the other-document button, which asks for the file
    // first and then shows that file's bookmarks.
    TFileDialogScript::Instance().Begin();
    TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
      d.SetFolder(tmp.Path("documents"));
      d.SelectFiles({"other.rtf"});
      d.Accept();
    });
    driver.Then([&] {
      THyperlinkForm* form = FindOpenForm<THyperlinkForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->Find<TButton>("OtherDocBtn"), 5, 5);
      // Only the end of the address is looked for, as a folder may stand before the file name.
      EXPECT_NE(form->Find<TEdit>("URLEdt")->Text().find("other.rtf#Target"), std::string::npos);
      PressOk(*form);
    });
    driver.Then([&] { ChooseBookmark("Target"); });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertHyperlink));
    kdr.Idle();
    TFileDialogScript::Instance().End();
    EXPECT_TRUE(driver.Done()) << "a dialog did not open";
    ASSERT_EQ(FieldsOfType(doc, ftHyperlink).size(), 2u);
    const std::string saved = SaveAndRead(kdr, doc);
    EXPECT_NE(saved.find("HYPERLINK \\\\l \"Intro\""), std::string::npos) << saved;
    // Here the address is split at the "#": the file name stays in the first quotes, and Target
    // follows as the \l part.
    EXPECT_NE(saved.find("other.rtf\" \\\\l \"Target\""), std::string::npos) << saved;
    EXPECT_EQ(ReadFileBytes(other), otherRtf) << "the other file is only read";
    EXPECT_NE(kdr.ReadDocumentText(path).find("See here and there."), std::string::npos);
    // Each link is one step.
    kdr.Key('Z', ssCtrl);
    // Two links take two undos. The result is compared with the save from before the first link,
    // so neither step may leave anything behind.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(FieldsOfType(doc, ftHyperlink).empty());
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
  }));
}

// The text marks Zebra before Ant, so an index that only followed the document's order would fail
// the check at the end. The caret stands at the start of "End.", after both marks.
TEST(ReferenceDialogs, TheIndexDialogPreviewsItsLayoutAndInsertsTheIndex) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/index.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                 "\\pard Zebra{\\field{\\*\\fldinst XE \"Zebra\"}{\\fldrslt }} and "
                 "ant{\\field{\\*\\fldinst XE \"Ant\"}{\\fldrslt }}.\\par\\pard End.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    const std::string before = SaveAndRead(kdr, doc);
    TModalDriver driver;
    driver.Then([&] {
      TIndexForm* form = FindOpenForm<TIndexForm>();
      ASSERT_NE(form, nullptr);
      const std::vector<int32_t> indented = Ink(form->Preview());
      EXPECT_GT(indented.size(), 50u) << "the sample index is drawn";
      TRadioButton* runIn = form->Find<TRadioButton>("RunInBtn");
      SimulateClick(runIn, 3, 3);
      // If the click had missed the button, the comparison of the two previews below would say
      // nothing about the run-in layout, so the test stops here.
      ASSERT_TRUE(runIn->Checked());
      const std::vector<int32_t> runInInk = Ink(form->Preview());
      EXPECT_GT(runInInk.size(), 50u);
      EXPECT_NE(runInInk, indented) << "run-in entries are drawn otherwise";
      PressOk(*form);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertIndex));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialog did not open";
    ASSERT_EQ(FieldsOfType(doc, ftIndex).size(), 1u);
    // The \r part of an INDEX field asks for run-in entries. This shows that the choice made in
    // the dialog reached the field and not just the preview.
    EXPECT_NE(FieldsOfType(doc, ftIndex)[0]->Code.find(u"\\r"), std::u16string::npos);
    const std::string text = kdr.DocText(doc);
    // The page number is part of the search because "Zebra" is also a word of the body text, ahead
    // of the index; "Zebra, 1" is found only in the entry.
    EXPECT_LT(text.find("Ant, 1"), text.find("Zebra, 1")) << text;
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(FieldsOfType(doc, ftIndex).empty());
    EXPECT_EQ(SaveAndRead(kdr, doc), before) << "one Ctrl+Z takes the index back";
  }));
}

// The table of contents of formatted headings: a heading's bold word stays
// bold in its entry; a heading demoted in the Headings pane takes the
// Heading 2 style and a second-level entry; an entry the user makes italic
// makes its TOC style italic, which Update Entire Table keeps.
TEST(ReferenceDialogs, ContentsOfFormattedHeadingsKeepTheirLookAndAnUpdateKeepsAnEditedTocStyle) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/contents.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                 "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}{\\s2\\outlinelevel1 heading 2;}}"
                 "\\pard\\plain Contents.\\par"
                 "\\pard\\plain\\s1\\outlinelevel0 Alpha {\\b bold}\\par\\pard\\plain Text a.\\par"
                 "\\pard\\plain\\s1\\outlinelevel0 Beta\\par\\pard\\plain Text b.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // Beta one level down in the Headings pane.
    if (!ViewOptions.ControlBoard[0]) {
      ASSERT_TRUE(kdr.ClickMenu(cmdControlBoard));
    }
    // The Headings pane has to be showing with its rows made before the test can ask where a row
    // is.
    kdr.Idle();
    TDocMap* map = GetDocMap();
    ASSERT_TRUE(map && map->Showing());
    ASSERT_EQ(map->Rows().size(), 2u);
    // Row 0 is Alpha and row 1 is Beta. Press and release are sent to the pane at the same point,
    // the middle of the row's text, so they make a plain click that selects Beta and not a drag.
    const TRect beta = map->RowTextRect(1);
    map->MouseDown(TMouseButton::mbLeft, 0, (beta.Left + beta.Right) / 2, (beta.Top + beta.Bottom) / 2);
    map->MouseUp(TMouseButton::mbLeft, 0, (beta.Left + beta.Right) / 2, (beta.Top + beta.Bottom) / 2);
    kdr.Idle();
    kdr.Command(cmdDemoteHeadings);  // Demote
    kdr.Idle();
    // Paragraphs count from 0: "Contents.", Alpha, "Text a.", Beta. The number 3 holds only here,
    // before the table goes in. Heading styles have ids in a row, so bsHeading1 + 1 is Heading 2.
    ASSERT_EQ(DocCore(doc).GetPar(3)->GetStyle()->BuiltInId, bsHeading1 + 1) << "Beta takes the Heading 2 style";
    // Insert > Table of Contents with the dialog's defaults.
    DocSelection(doc).PlaceCaret(0, DocCore(doc).GetParLength(0) - 1, 0, 4);
    kdr.Idle();
    TModalDriver driver;
    driver.Then([&] {
      ASSERT_NE(FindOpenForm<TTOCForm>(), nullptr);
      PressOk(*FindOpenForm<TTOCForm>());
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertToc));
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    ASSERT_EQ(FieldsOfType(doc, ftToc).size(), 1u);
    // The field begins at the title, and the entries follow it one paragraph each. These numbers
    // are used again after the update, which works because the remade table has the same number of
    // paragraphs in the same place.
    const int32_t title = DocFields(doc).GetFieldRangePtr(FieldsOfType(doc, ftToc)[0])->Start.Pos.Par;
    const int32_t alpha = title + 1, entryBeta = title + 2;
    EXPECT_EQ(DocCore(doc).GetPar(alpha)->GetStyle()->BuiltInId, bsToc1);
    EXPECT_EQ(DocCore(doc).GetPar(entryBeta)->GetStyle()->BuiltInId, bsToc1 + 1) << "Beta is listed one level down";
    // In the entry "Alpha bold" offset 1 lies in the plain word and offset 7 in the bold one,
    // which begins at 6.
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(alpha, 1)[cpBold], 0);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(alpha, 7)[cpBold], 1) << "the bold word stays bold";
    // The Beta entry made italic: its whole paragraph, then Ctrl+I.
    DocSelection(doc).PlaceCaret(entryBeta, 0, 0, 4);
    kdr.Key(VK_END, ssShift);
    kdr.Key('I', ssCtrl);
    kdr.Idle();
    // Update Entire Table from the table's menu.
    DocSelection(doc).PlaceCaret(alpha, 2, 0, 4);
    kdr.Idle();
    kdr.Command(cmdUpdateToc);
    kdr.Idle();
    ASSERT_EQ(FieldsOfType(doc, ftToc).size(), 1u);
    // The update makes the entries anew, so italic set on the old entry's text alone would be
    // gone. That it is still there shows the TOC 2 style carries it; the Alpha entry uses TOC 1
    // and has to stay upright.
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(entryBeta, 1)[cpItalic], 1) << "the remade entry is italic";
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(alpha, 1)[cpItalic], 0);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(alpha, 7)[cpBold], 1);
    // On disk: the TOC 2 style is italic and the bold word bold.
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
    std::string saved = ReadFileBytes(path);
    // Lower case throughout, so the search does not depend on how the writer spells the style's
    // name. The cast to unsigned char is needed because tolower is undefined for the negative
    // values a plain char can have.
    for (char& c : saved) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t toc2 = saved.find("toc 2;");
    ASSERT_NE(toc2, std::string::npos) << saved;
    const size_t styleStart = saved.rfind('{', toc2);
    EXPECT_NE(saved.substr(styleStart, toc2 - styleStart).find("\\i"), std::string::npos)
        << saved.substr(styleStart, toc2 - styleStart);
    EXPECT_NE(saved.find("\\s2"), std::string::npos) << "Beta is saved in Heading 2";
    // Once in the heading and once in its entry.
    EXPECT_EQ(Occurrences(kdr.ReadDocumentText(path), "bold"), 2);
  }));
}

// A two-column index from the Index dialog is a section of two columns,
// and the file keeps it so.
TEST(ReferenceDialogs, ATwoColumnIndexIsSavedAndReopensInTwoColumns) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/index.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                 "\\pard Zebra{\\field{\\*\\fldinst XE \"Zebra\"}{\\fldrslt }} and "
                 "ant{\\field{\\*\\fldinst XE \"Ant\"}{\\fldrslt }}.\\par\\pard End.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    TModalDriver driver;
    driver.Then([&] {
      TIndexForm* form = FindOpenForm<TIndexForm>();
      ASSERT_NE(form, nullptr);
      TUpDownEdit* columns = form->Find<TUpDownEdit>("ColUpDnEdt");
      ASSERT_NE(columns, nullptr);
      // The column count is the only setting changed; the field code, the section and the saved
      // file are then each checked for it.
      columns->SetText("2");
      PressOk(*form);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertIndex));
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    ASSERT_EQ(FieldsOfType(doc, ftIndex).size(), 1u);
    EXPECT_NE(FieldsOfType(doc, ftIndex)[0]->Code.find(u"\\c \"2\""), std::u16string::npos);
    // The section table is brought up to date before it is counted. Three sections are expected:
    // the text before the index, the index, and the text after it. Section 1, counted from 0, is
    // therefore the one with two columns.
    DocSections(doc).UpdateSectionTable();
    ASSERT_EQ(DocSections(doc).SectionCount(), 3);
    EXPECT_EQ(DocSections(doc).GetSection(1)->Props.ColumnCount, 2);
    ASSERT_TRUE(kdr.ClickMenu(cmdSave));
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\\cols2"), std::string::npos) << saved;
    // \sbknone is a section break that starts no new page, so the index stays on the page of the
    // text around it.
    EXPECT_NE(saved.find("\\sbknone"), std::string::npos) << saved;
    // Reopened: the entries read back in their order.
    const std::string text = kdr.ReadDocumentText(path);
    // "Ant" with a capital is not a word of the body, which has "ant", so it can be searched for
    // without a page number. "Zebra" does stand in the body and needs one.
    EXPECT_LT(text.find("Ant"), text.find("Zebra, 1")) << text;
  }));
}

}  // namespace referencedialogstest
