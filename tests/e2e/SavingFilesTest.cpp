// Saving from the window keeps a file as it is unless the user chose to
// write it: Ctrl+S on a file of a format the program only reads leads to
// Save As, Ctrl+S on a file it writes rewrites it in its own format, a file
// whose name is as long as the system allows is saved in place, and a name
// typed with an extension in Save As chooses the format the extension
// names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/FileDialog.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string StemOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

TEST(SavingFiles, CtrlSOnAFileTheProgramOnlyReadsGoesToSaveAs) {
  // The saved copy holds the whole document (an OpenDocument file's text
  // comes back with the default character style named: its text is
  // compared).
  const struct {
    const char* Source;
    const char* Name;
    bool Whole;
  } files[] = {{"/tests/data/foreign/features.html", "page.html", true},
               {"/tests/data/foreign/features.odt", "paper.odt", false},
               {"/tools/fuzz/seeds/wri/two-paragraphs.wri", "note.wri", true}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.Name);
    TTempFolders tmp;
    const std::string folder = tmp.Path("documents");
    const std::string path = folder + "/" + f.Name;
    WriteFileBytes(path, ReadFileBytes(SourceDir() + f.Source));
    const std::string before = ReadFileBytes(path);
    const std::string saved = folder + "/" + StemOf(f.Name) + ".rtf";
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc* doc = kdr.ActiveDoc();
      ASSERT_NE(doc, nullptr);
      kdr.Type("Edited ");
      std::string proposed;
      int32_t type = 0;
      TFileDialogScript::Instance().Begin({[&](TRunningFileDialog& d) {
        proposed = d.FileNameText();
        type = d.TypeIndex();
        d.SetFolder(folder);
        d.SetFileNameText(proposed);
        d.Accept();
      }});
      kdr.Answer({idOK});
      kdr.Key('S', ssCtrl);
      kdr.Idle();
      TFileDialogScript::Instance().End();
      ASSERT_EQ(kdr.Shown().size(), 1u);
      EXPECT_NE(kdr.Shown()[0].Text.find("doesn't support saving documents"), std::string::npos) << kdr.Shown()[0].Text;
      EXPECT_EQ(proposed, StemOf(f.Name) + ".rtf");
      EXPECT_EQ(type, FormatToSaveFilterIndex(dfRtf));
      EXPECT_EQ(DocFiles(*doc).FilePath, saved);
      EXPECT_EQ(DocFiles(*doc).Format, dfRtf);
      EXPECT_FALSE(DocState(*doc).Modified);
      if (f.Whole)
        EXPECT_EQ(kdr.ReadDocumentDump(saved), kdr.DocDump(*doc));
      else
        EXPECT_EQ(kdr.ReadDocumentText(saved), kdr.DocText(*doc));
    }));
    // The file read stays as it was.
    EXPECT_EQ(ReadFileBytes(path), before);
  }
}

TEST(SavingFiles, CtrlSRewritesAFileTheProgramWritesInItsOwnFormat) {
  const struct {
    const char* Source;
    const char* Name;
    TDocFormat Format;
    std::string Signature;
  } files[] = {{"/tests/data/foreign/features.doc", "paper.doc", dfDoc, "\xD0\xCF\x11\xE0"},
               {"/tests/data/foreign/features.docx", "paper.docx", dfDocx, "PK\x03\x04"},
               {"/tests/data/foreign/features.rtf", "paper.rtf", dfRtf, "{\\rtf1"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.Name);
    TTempFolders tmp;
    const std::string path = tmp.Path(std::string("documents/") + f.Name);
    WriteFileBytes(path, ReadFileBytes(SourceDir() + f.Source));
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc* doc = kdr.ActiveDoc();
      ASSERT_NE(doc, nullptr);
      EXPECT_EQ(DocFiles(*doc).Format, f.Format);
      kdr.Type("Edited ");
      kdr.Key('S', ssCtrl);
      kdr.Idle();
      EXPECT_TRUE(kdr.Shown().empty());
      EXPECT_FALSE(DocState(*doc).Modified);
      EXPECT_EQ(DocFiles(*doc).Format, f.Format);
      EXPECT_EQ(ReadFileBytes(path).substr(0, f.Signature.size()), f.Signature);
      EXPECT_EQ(kdr.ReadDocumentText(path), kdr.DocText(*doc));
    }));
  }
  // Plain text stays plain text, with its line breaks.
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/notes.txt");
  WriteFileBytes(path, "first\n\nsecond");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("Edited ");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_EQ(DocFiles(*doc).Format, dfPlainText);
  }));
  EXPECT_EQ(ReadFileBytes(path), "Edited first\n\nsecond");
}

TEST(SavingFiles, AFileWithTheLongestNameTheSystemAllowsIsSaved) {
  TTempFolders tmp;
  const std::string name = std::string(251, 'n') + ".rtf";
  ASSERT_EQ(name.size(), 255u);
  const std::string path = tmp.Path("documents/" + name);
  WriteFileBytes(path, MakeRtf({"Old text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("New ");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_FALSE(DocState(*doc).Modified);
    EXPECT_EQ(kdr.ReadDocumentDump(path), kdr.DocDump(*doc));
    EXPECT_EQ(kdr.ReadDocumentText(path), "New Old text.");
  }));
  // Nothing is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tmp.Path("documents")))
    if (entry.is_regular_file()) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{name});
}

TEST(SavingFiles, ATypedExtensionChoosesItsFormatInSaveAs) {
  TTempFolders tmp;
  const std::string folder = tmp.Path("documents");
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("Dear Ann,");
    int32_t typeAfter = 0;
    // "letter.docx" typed while the list says RTF.
    TFileDialogScript::Instance().Begin({[&](TRunningFileDialog& d) {
      d.SetFolder(folder);
      d.SelectType(FormatToSaveFilterIndex(dfRtf));
      d.SetFileNameText("letter.docx");
      d.Accept();
      typeAfter = d.TypeIndex();
    }});
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveAs));
    kdr.Idle();
    TFileDialogScript::Instance().End();
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_EQ(typeAfter, FormatToSaveFilterIndex(dfDocx));
    EXPECT_EQ(DocFiles(*doc).FilePath, folder + "/letter.docx");
    EXPECT_EQ(DocFiles(*doc).Format, dfDocx);
    EXPECT_EQ(ReadFileBytes(folder + "/letter.docx").substr(0, 2), "PK");
    EXPECT_EQ(kdr.ReadDocumentText(folder + "/letter.docx"), kdr.DocText(*doc));
  }));
  EXPECT_FALSE(fs::exists(folder + "/letter.docx.rtf"));
}

// Save As of a document that lies in the folder the dialog starts in: the
// proposed name is the document's own, which the dialog's list shows
// selected.  Another type chosen in the list renames the proposal, and Save
// writes that new file beside the original, which stays as it was, without
// asking to replace anything.
TEST(SavingFiles, AnotherTypeChosenInSaveAsSavesANewFileBesideTheOriginal) {
  TTempFolders tmp;
  const std::string folder = tmp.Path("documents");
  const std::string original = folder + "/features.docx";
  WriteFileBytes(original, ReadFileBytes(SourceDir() + "/tests/data/foreign/features.docx"));
  const std::string before = ReadFileBytes(original);
  EXPECT_TRUE(RunKdr(tmp, {original}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    std::string proposed, startFolder;
    TFileDialogScript::Instance().Begin({[&](TRunningFileDialog& d) {
      proposed = d.FileNameText();
      startFolder = d.CurrentFolder();
      d.SelectType(FormatToSaveFilterIndex(dfRtf));
      d.Accept();
    }});
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveAs));
    kdr.Idle();
    TFileDialogScript::Instance().End();
    EXPECT_EQ(proposed, "features.docx");
    EXPECT_EQ(startFolder, folder) << "the test needs the dialog to start beside the original";
    EXPECT_TRUE(kdr.Shown().empty()) << "a question: " << (kdr.Shown().empty() ? "" : kdr.Shown()[0].Text);
    EXPECT_EQ(DocFiles(*doc).FilePath, folder + "/features.rtf");
    EXPECT_EQ(DocFiles(*doc).Format, dfRtf);
  }));
  EXPECT_EQ(ReadFileBytes(folder + "/features.rtf").compare(0, 5, "{\\rtf"), 0);
  EXPECT_EQ(ReadFileBytes(original), before) << "the original was written over";
}

}  // namespace
