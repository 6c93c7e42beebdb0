// Document templates: the templates folder, the built-in templates written
// when missing, default template names, template paths and new documents
// made from templates.
#include "document/files/templates/DocumentTemplates.h"

#include <gtest/gtest.h>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/texts/TextLocalization.h"
#include "tests/document/files/dispatcher/DispatcherTestSupport.h"

namespace {

using Templates = DispatcherTest;

// Matches either name of a style without regard to ASCII case, so "heading 1" also finds "Heading
// 1". Letters outside ASCII have to match exactly.
bool HasStyle(TDoc& doc, const std::u16string& name) {
  const std::string wanted = LowerCaseAscii(Utf16ToUtf8(name));
  for (int i = 0; i < DocFormats(doc).Styles->Count(); ++i) {
    const TStyle* style = DocFormats(doc).Styles->Style(i);
    if (LowerCaseAscii(Utf16ToUtf8(style->InternalName)) == wanted ||
        LowerCaseAscii(Utf16ToUtf8(style->DisplayName)) == wanted)
      return true;
  }
  return false;
}

TEST_F(Templates, DefaultTemplatesAreWrittenOnceAndNeverOverwritten) {
  const std::string folder = GetTemplatesFolder();
  EXPECT_EQ(folder, GetProgramFolder(4) + "Templates/");
  EnsureDefaultTemplates();
  // These two files are the built-in bytes unchanged, whereas Normal.rtf gets a font name filled
  // in and is therefore checked by its content.
  EXPECT_EQ(ReadFileBytes(folder + "Plain.rtf"), LoadBuiltInTemplate("PLAIN"));
  EXPECT_EQ(ReadFileBytes(folder + "Vedovo Ruda.rtf"), LoadBuiltInTemplate("NORMAL"));
  // Only the first "%" of the text is the font.
  const std::string normal = ReadFileBytes(folder + "Normal.rtf");
  EXPECT_NE(normal.find("\\fprq0 Arial;"), std::string::npos);
  EXPECT_EQ(normal.find('%'), std::string::npos);
  // The user's own Normal.rtf stays as it is.
  WriteFileBytes(folder + "Normal.rtf", "{\\rtf1 mine\\par}");
  // One file is changed and another missing, so the second call shows that each file is judged by
  // itself: the missing one is written, the existing one is left alone.
  std::filesystem::remove(folder + "Plain.rtf");
  EnsureDefaultTemplates();
  EXPECT_EQ(ReadFileBytes(folder + "Normal.rtf"), "{\\rtf1 mine\\par}");
  EXPECT_TRUE(std::filesystem::exists(folder + "Plain.rtf"));
}

TEST_F(Templates, NothingIsWrittenWhenSettingsAreNotSaved) {
  // Parsed before EnsureDefaultTemplates, which has to know of the option when it decides whether
  // to write.
  ParseCommandLine({"kdr", "-dss"});
  EnsureDefaultTemplates();
  EXPECT_FALSE(std::filesystem::exists(GetTemplatesFolder() + "Normal.rtf"));
}

TEST_F(Templates, TheDefaultTemplateOfEachFormat) {
  TDefDocTemplates& t = LiveOptions().DefDocTemplates;
  // Unset names are the built-in ones.
  EXPECT_EQ(GetDefaultTemplateName(dfRtf), "Normal.rtf");
  EXPECT_EQ(GetDefaultTemplateName(dfPlainText), "Plain.rtf");
  // The slots are, in order, RTF, DOC, DOCX, encrypted and plain text, as the cases below show.
  t.Templates[0] = u"General.rtf";
  t.Templates[1] = u"Word.doc";
  t.Templates[2] = u"sub/Word.docx";
  t.Templates[3] = u"Secret.rtf";
  t.Templates[4] = u"Text.txt";
  struct TCase {
    int32_t Format;
    const char* Name;
  };
  // Formats without a slot of their own (dfOdt, dfWri and dfDetect here) use the RTF one, slot 0.
  const TCase cases[] = {{dfRtf, "General.rtf"},    {dfDoc, "Word.doc"},         {dfDocx, "sub/Word.docx"},
                         {dfOdt, "General.rtf"},    {dfEncrypted, "Secret.rtf"}, {dfWri, "General.rtf"},
                         {dfPlainText, "Text.txt"}, {dfDetect, "General.rtf"}};
  for (const TCase& c : cases) EXPECT_EQ(GetDefaultTemplateName(c.Format), c.Name) << c.Format;
}

TEST_F(Templates, TemplateNamesAndPaths) {
  const std::string folder = GetTemplatesFolder();
  struct TCase {
    std::string Name, Path;
  };
  // An empty name means Normal.rtf, a relative name is taken from the templates folder with its
  // subfolder kept, and an absolute path is returned as it is. The test writes none of these
  // files, so the path follows from the name alone.
  const TCase cases[] = {{"", folder + "Normal.rtf"},
                         {"Letter.rtf", folder + "Letter.rtf"},
                         {"sub/Letter.rtf", folder + "sub/Letter.rtf"},
                         {"/elsewhere/Letter.rtf", "/elsewhere/Letter.rtf"}};
  for (const TCase& c : cases) EXPECT_EQ(TemplatePath(c.Name), c.Path) << c.Name;

  EXPECT_TRUE(IsBuiltInTemplatePath(folder + "Normal.rtf"));
  EXPECT_TRUE(IsBuiltInTemplatePath(folder + "Plain.rtf"));
  // The name alone is not enough: a Normal.rtf in a subfolder is the user's own.
  EXPECT_FALSE(IsBuiltInTemplatePath(folder + "sub/Normal.rtf"));
  EXPECT_TRUE(IsInTemplatesFolder(folder + "sub/Letter.rtf"));
  // The reverse of TemplatePath: the relative name leads back to the same file.
  EXPECT_EQ(GetTemplateRelativeName(folder + "sub/Letter.rtf"), "sub/Letter.rtf");
  // A neighbouring folder whose name starts like the templates folder's is
  // not inside it.
  const std::string sibling = folder.substr(0, folder.size() - 1) + "2/Letter.rtf";
  // The final slash is cut before "2/Letter.rtf" is added, giving "Templates2/Letter.rtf".
  // Comparing against "Templates" without its slash would wrongly accept it.
  EXPECT_FALSE(IsInTemplatesFolder(sibling));
  // The folder itself is not a template inside it.
  EXPECT_FALSE(IsInTemplatesFolder(folder));
}

TEST_F(Templates, ListedWithTheBuiltInOnesSorted) {
  const std::string folder = GetTemplatesFolder();
  // Creates the templates folder as well as the subfolder, so the files can be written right away.
  std::filesystem::create_directories(folder + "sub");
  WriteFileBytes(folder + "sub/Memo.docx", "x");
  WriteFileBytes(folder + "Letter.rtf", "x");
  WriteFileBytes(folder + "notes.md", "x");
  // Only the last extension counts, so this backup is left out although ".rtf" occurs in its name.
  WriteFileBytes(folder + "Letter.rtf.bak", "x");
  // Normal.rtf and Plain.rtf are listed although the test never wrote them. Files in subfolders
  // are sorted in by their full path.
  const std::vector<std::string> expected = {folder + "Letter.rtf", folder + "Normal.rtf", folder + "Plain.rtf",
                                             folder + "sub/Memo.docx"};
  EXPECT_EQ(ListTemplateFiles(), expected);
}

TEST_F(Templates, ANewDocumentWithoutNormalRtfHasTheBuiltInStyles) {
  // Guards the premise: if the file existed, the styles below could come from it and the test
  // would prove nothing.
  ASSERT_FALSE(std::filesystem::exists(GetTemplatesFolder() + "Normal.rtf"));
  ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  TDoc& doc = *D().OpenDocuments()[0];
  EXPECT_TRUE(HasStyle(doc, u"heading 1"));
  EXPECT_TRUE(HasStyle(doc, u"heading 3"));
  EXPECT_TRUE(DocCore(doc).Mode(mfNeverSaved));
  EXPECT_FALSE(DocState(doc).Modified);
  // Only the start and the extension of the made-up name are checked; what stands between them is
  // left open.
  EXPECT_EQ(DocFiles(doc).FilePath.substr(DocFiles(doc).FilePath.rfind('/') + 1, 3), "Doc");
  EXPECT_EQ(DocFiles(doc).FilePath.substr(DocFiles(doc).FilePath.size() - 4), ".rtf");
  // A missing Normal.rtf is replaced silently, unlike a missing template that was asked for by
  // name.
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(Templates, ANewDocumentTakesTheTemplatesText) {
  const std::string folder = GetTemplatesFolder();
  std::filesystem::create_directories(folder + "sub");
  WriteFileBytes(folder + "sub/Letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear Sir,\\par}");
  // The empty name passed to NewDocument asks for the default template, and for RTF that is slot
  // 0.
  LiveOptions().DefDocTemplates.Templates[0] = u"sub/Letter.rtf";
  ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  TDoc& doc = *D().OpenDocuments()[0];
  EXPECT_EQ(FirstParText(doc), "Dear Sir,");
  // The template file is not the new document's.
  EXPECT_NE(DocFiles(doc).FilePath, folder + "sub/Letter.rtf");
  // The text came from the template, not from the user, so there is nothing to save yet.
  EXPECT_FALSE(DocState(doc).Modified);
}

TEST_F(Templates, AnExplicitTemplateLendsItsFormatAndExtension) {
  const std::string folder = GetTemplatesFolder();
  std::filesystem::create_directories(folder);
  // A plain text template.
  WriteFileBytes(folder + "Notes.txt", "Remember\n");
  // RTF is asked for, but the template named here is plain text; its format and extension win, as
  // the checks below show.
  ASSERT_TRUE(D().NewDocument("Notes.txt", dfRtf, true));
  TDoc& doc = *D().OpenDocuments()[0];
  EXPECT_EQ(DocFiles(doc).Format, dfPlainText);
  EXPECT_EQ(DocFiles(doc).FilePath.substr(DocFiles(doc).FilePath.size() - 4), ".txt");
  EXPECT_EQ(FirstParText(doc), "Remember");
}

TEST_F(Templates, AMissingTemplateIsReportedAndNormalUsed) {
  TMessageBoxScript::Instance().Push(idOK);
  // The result is still a usable document: after the message Normal.rtf takes the place of the
  // missing template.
  TDoc* doc = LoadTemplateDocument("gone/Letter.rtf");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_NE(ShownTexts()[0].find("gone/Letter.rtf"), std::string::npos);
  EXPECT_TRUE(HasStyle(*doc, u"heading 2"));
  // The document carries the path of the template really used, so a caller can tell that it was
  // replaced.
  EXPECT_EQ(DocFiles(*doc).FilePath, GetTemplatesFolder() + "Normal.rtf");
  // What LoadTemplateDocument returns goes back through FreeTemplateDocument and is not deleted
  // directly, because it may be a document the user has open, as the next test shows.
  FreeTemplateDocument(doc);
}

TEST_F(Templates, AnOpenTemplateIsUsedAsItIs) {
  // Writes Normal.rtf first, as there would be no file to open otherwise.
  EnsureDefaultTemplates();
  const std::string normal = GetTemplatesFolder() + "Normal.rtf";
  ASSERT_TRUE(D().OpenDocument(normal, dfDetect, 0));
  TDoc* open = D().OpenDocuments()[0];
  TDoc* loaded = LoadTemplateDocument("Normal.rtf");
  // The very same object, not a second copy read from disk, so unsaved edits in the window count
  // as part of the template.
  EXPECT_EQ(loaded, open);
  // Freeing it leaves the open document alone.
  FreeTemplateDocument(loaded);
  // Asked before the pointer is followed on the next line, which would be invalid had the document
  // been freed.
  EXPECT_TRUE(D().IsOpen(open));
  EXPECT_EQ(DocFiles(*open).FilePath, normal);
}

}  // namespace

namespace {

TEST_F(Templates, ChoosingATemplateOutsideTheFolderIsRefused) {
  const std::string folder = GetTemplatesFolder();
  std::filesystem::create_directories(folder + "sub");
  WriteFileBytes(folder + "sub/Memo.rtf", "{\\rtf1 m\\par}");
  const std::string outside = WriteRtf("work/Loose.rtf", "x");
  auto choose = [](const std::string& path) {
    // The path is captured by value because the script runs this function later, when the argument
    // of choose may be gone.
    return [path](TRunningFileDialog& d) {
      const size_t slash = path.rfind('/');
      d.SetFolder(path.substr(0, slash));
      d.SelectFiles({path.substr(slash + 1)});
      d.Accept();
    };
  };
  // The dialogs run in the order queued. The first choice lies outside the folder and is refused
  // with a message, after which the dialog opens again and takes the second: two runs and one
  // message.
  TFileDialogScript::Instance().Push(choose(outside));
  TFileDialogScript::Instance().Push(choose(folder + "sub/Memo.rtf"));
  TMessageBoxScript::Instance().Push(idOK);
  std::string name;
  EXPECT_TRUE(ChooseDocumentTemplate(name));
  // The name is relative to the templates folder, the same form that TemplatePath accepts.
  EXPECT_EQ(name, "sub/Memo.rtf");
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_NE(ShownTexts()[0].find(folder), std::string::npos);
  EXPECT_EQ(TFileDialogScript::Instance().Runs(), 2);
  // Cancel gives false.
  TFileDialogScript::Instance().Push([](TRunningFileDialog& d) { d.Reject(); });
  EXPECT_FALSE(ChooseDocumentTemplate(name));
}

void AppendWord(void* context, TDoc& doc) {
  *static_cast<int*>(context) += 1;
  // The callback marks the document as changed itself. The field set next gives the written file a
  // word the test can search for, and the context counts the calls.
  DocState(doc).SetModified(true);
  DocFiles(doc).LastSavedBy = u"Changed";
}

TEST_F(Templates, SetAsDefaultChangesTheTemplateFileOrTheOpenWindow) {
  EnsureDefaultTemplates();
  const std::string normal = GetTemplatesFolder() + "Normal.rtf";
  const std::string before = ReadFileBytes(normal);
  int calls = 0;
  // No: nothing changes.
  TMessageBoxScript::Instance().Push(idNo);
  ChangeDefaultTemplate("Use this font?", AppendWord, &calls);
  // The question comes before the change, so after No the callback has not run at all.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ReadFileBytes(normal), before);
  // Yes: the file is written with the change.
  TMessageBoxScript::Instance().Push(idYes);
  ChangeDefaultTemplate("Use this font?", AppendWord, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(ReadFileBytes(normal).find("Changed"), std::string::npos);
  // One question for each call and nothing more: the write itself is not announced. The question
  // names the template it would change.
  ASSERT_EQ(ShownTexts().size(), 2u);
  EXPECT_NE(ShownTexts()[1].find("\"Normal.rtf\""), std::string::npos);
  // Open in a window: changed there and left unsaved.
  ASSERT_TRUE(D().OpenDocument(normal, dfDetect, 0));
  TDoc* open = D().OpenDocuments()[0];
  // Read after the file was written and opened, so the comparison below shows whether the second
  // Yes touched the disk.
  const std::string saved = ReadFileBytes(normal);
  TMessageBoxScript::Instance().Push(idYes);
  ChangeDefaultTemplate("Use this font?", AppendWord, &calls);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(DocState(*open).Modified);
  // The change is in the window alone; it is up to the user to save it, together with any other
  // edits there.
  EXPECT_EQ(ReadFileBytes(normal), saved);
  EXPECT_TRUE(D().IsOpen(open));
}

}  // namespace

// A plain-text file takes its format's default template: its styles, its
// first section's page setup and zoom, and every paragraph the template's
// first paragraph format and font.  A text file in the templates folder is
// read as it is.
TEST_F(Templates, PlainTextTakesTheDefaultTemplatesFormats) {
  const std::string folder = GetTemplatesFolder();
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder + "Typed.rtf",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                 "{\\stylesheet{\\s0\\sb120 Normal;}{\\s1 Typewritten;}}\\viewscale150"
                 "\\margl500\\margr600\\pard\\s1\\li300\\f1\\fs20 x\\par}");
  // Slot 4 is the template for plain text, here an RTF file, since plain text itself cannot hold
  // styles or margins.
  LiveOptions().DefDocTemplates.Templates[4] = u"Typed.rtf";
  const std::string text = "first line\r\nsecond line\r\n";
  // The same text is loaded twice, once from outside the templates folder and once from inside it;
  // the location is the only difference that matters.
  for (const std::string& path : {Folders.Path("notes.txt"), folder + "Typed.txt"}) {
    SCOPED_TRACE(path);
    WriteFileBytes(path, text);
    TDocPtr owner(NewHeadlessDoc());
    TDoc& doc = *owner;
    TDocOpeningOptions options;
    options.Source = osFile;
    options.FileName = path;
    options.Format = dfPlainText;
    ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
    const bool templated = path == Folders.Path("notes.txt");
    // Comparing with templated checks both directions at once: the outside file must have the
    // template's value, and the file in the folder must not.
    EXPECT_EQ(HasStyle(doc, u"Typewritten"), templated);
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.LeftMargin == 500, templated);
    EXPECT_EQ(DocZoom(doc).Zoom == 150, templated);
    // Both lines are checked because the template has just one paragraph: its format has to be
    // applied to each paragraph of the text, not only to the first.
    for (int32_t p : {0, 1}) {
      const TPar& par = *DocCore(doc).GetPar(p);
      EXPECT_EQ(ParFormatGetProp(par.Format, ppLeftIndent) == 300, templated) << p;
      // RTF gives \fs in half-points, so 20 is a 10 point font. It is read at the end offset of
      // the text, so the font has to reach the end of the paragraph.
      EXPECT_EQ(CharFormatAtByte(*par.Text, par.Text->Length())[cpSize] == 20, templated) << p;
    }
    // The template lends formats only; its own text "x" does not appear.
    EXPECT_EQ(FirstParText(doc), "first line");
  }
}
