// The save commands: Save As with its dialog, the refusals that bring the
// dialog back, moving a file, saving in place with the file kept open,
// copies that leave the document alone, failed writes and the batch
// conversion.
#include "document/files/saving/SaveCommands.h"

#include "document/files/saving/BatchConversion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "document/files/backup/BackupCopies.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/core/TextFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "tests/document/files/dispatcher/DispatcherTestSupport.h"

namespace savecommandstest {

namespace {

using SaveCommands = DispatcherTest;

TFileDialogScript::TStep Choose(const std::string& path, bool tick = false) {
  return [path, tick](TRunningFileDialog& d) {
    const size_t slash = path.rfind('/');
    d.SetFolder(path.substr(0, slash));
    d.SelectFiles({path.substr(slash + 1)});
    if (tick) d.SetCheckBoxChecked(true);
    d.Accept();
  };
}

TFileDialogScript::TStep Cancel() {
  return [](TRunningFileDialog& d) { d.Reject(); };
}

TEST_F(SaveCommands, SaveAsGivesAnUntitledDocumentItsFile) {
  ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  TDoc& doc = *D().OpenDocuments()[0];
  DocState(doc).SetModified(true);
  const std::string target = Folders.Path("work/Report.rtf");
  TFileDialogScript::Instance().Push(Choose(target));
  EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  EXPECT_EQ(DocFiles(doc).FilePath, target);
  EXPECT_FALSE(DocState(doc).Modified);
  EXPECT_FALSE(DocCore(doc).Mode(mfNeverSaved));
  EXPECT_NE(ReadFileBytes(target).find("{\\rtf1"), std::string::npos);
  // The file is held while the document is open.
  EXPECT_TRUE(IsFileLocked(target));
  EXPECT_EQ(RecentFileLists().RecentDocs[0], target);
}

TEST_F(SaveCommands, AnOpenDocumentsFileIsNotOverwritten) {
  const std::string other = WriteRtf("work/other.rtf", "Other");
  const std::string before = ReadFileBytes(other);
  ASSERT_TRUE(D().OpenDocument(other, dfDetect, 0));
  ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  TDoc& doc = *D().OpenDocuments()[1];
  const std::string path = DocFiles(doc).FilePath;
  // The dialog's own question about replacing the file, then the refusal.
  TMessageBoxScript::Instance().Begin({idYes, idOK});
  TFileDialogScript::Instance().Push(Choose(other));
  TFileDialogScript::Instance().Push(Cancel());
  EXPECT_EQ(DocFiles(doc).SaveAs(std::string(), true), scCancelled);
  ASSERT_EQ(ShownTexts().size(), 2u);
  EXPECT_EQ(ShownTexts()[1], Format(Txt(txtCannotOverwriteOpenDocument), {std::string("other.rtf")}));
  EXPECT_EQ(TFileDialogScript::Instance().Runs(), 2);
  EXPECT_EQ(DocFiles(doc).FilePath, path);
  EXPECT_EQ(ReadFileBytes(other), before);
}

TEST_F(SaveCommands, AReadOnlyDocumentIsSavedUnderAnotherName) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  {
    const TDocDispFlagsScope readOnly(ddfOpenReadOnly);
    ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  }
  TDoc& doc = *D().OpenDocuments()[0];
  ASSERT_TRUE(DocCore(doc).Mode(mfReadOnly));
  const std::string before = ReadFileBytes(a);
  // Save tells why and offers the dialog; its own path is refused again.
  TMessageBoxScript::Instance().Begin({idOK, idYes, idOK});
  TFileDialogScript::Instance().Push(Choose(a));
  TFileDialogScript::Instance().Push(Cancel());
  EXPECT_EQ(DocFiles(doc).Save(), scCancelled);
  const std::string message = Format(Txt(txtOpenedAsReadOnly), {a});
  ASSERT_EQ(ShownTexts().size(), 3u);
  EXPECT_EQ(ShownTexts()[0], message);
  EXPECT_EQ(ShownTexts()[2], message);
  EXPECT_EQ(ReadFileBytes(a), before);
  // Another name works and the document is no longer read-only.
  const std::string b = Folders.Path("work/b.rtf");
  TFileDialogScript::Instance().Push(Choose(b));
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  EXPECT_EQ(DocFiles(doc).FilePath, b);
  EXPECT_FALSE(DocCore(doc).Mode(mfReadOnly));
  EXPECT_EQ(ReadFileBytes(a), before);
}

TEST_F(SaveCommands, MovingAnUnchangedFileRenamesIt) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  const std::string bytes = ReadFileBytes(a);
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  TDoc& doc = *D().OpenDocuments()[0];
  const std::string b = Folders.Path("work/moved.rtf");
  TFileDialogScript::Instance().Push(Choose(b, true));
  EXPECT_EQ(DocFiles(doc).SaveAs(std::string(), true), scSaved);
  EXPECT_FALSE(std::filesystem::exists(a));
  // The same bytes: moved, not written again.
  EXPECT_EQ(ReadFileBytes(b), bytes);
  EXPECT_EQ(DocFiles(doc).FilePath, b);
  EXPECT_TRUE(IsFileLocked(b));
}

TEST_F(SaveCommands, MovingAChangedFileWritesTheNewOneAndDeletesTheOld) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  const std::string bytes = ReadFileBytes(a);
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  TDoc& doc = *D().OpenDocuments()[0];
  DocState(doc).SetModified(true);
  const std::string b = Folders.Path("work/moved.rtf");
  TFileDialogScript::Instance().Push(Choose(b, true));
  EXPECT_EQ(DocFiles(doc).SaveAs(std::string(), true), scSaved);
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_NE(ReadFileBytes(b), bytes);
  EXPECT_FALSE(DocState(doc).Modified);
}

TEST_F(SaveCommands, SavingInPlaceKeepsTheNewFileOpen) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  const std::string bytes = ReadFileBytes(a);
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  TDoc& doc = *D().OpenDocuments()[0];
  ASSERT_NE(DocFiles(doc).FileHandle, nullptr);
  DocState(doc).SetModified(true);
  EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(TFileDialogScript::Instance().Runs(), 0);
  EXPECT_NE(ReadFileBytes(a), bytes);
  EXPECT_FALSE(DocState(doc).Modified);
  // The file written replaced the old one: the document holds the new one.
  EXPECT_TRUE(IsFileLocked(a));
  EXPECT_EQ(DocFiles(doc).SizeAtOpen, static_cast<int64_t>(ReadFileBytes(a).size()));
}

TEST_F(SaveCommands, ACopyLeavesTheDocumentAsItWas) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  TDoc& doc = *D().OpenDocuments()[0];
  DocState(doc).SetModified(true);
  const std::string copy = Folders.Path("work/copy.rtf");
  EXPECT_EQ(DocFiles(doc).SaveCopyToPath(copy, 0), scSaved);
  EXPECT_NE(ReadFileBytes(copy).find("Alpha"), std::string::npos);
  EXPECT_EQ(DocFiles(doc).FilePath, a);
  EXPECT_TRUE(DocState(doc).Modified);
  EXPECT_EQ(RecentFileLists().RecentDocs.IndexOf(copy), -1);
  // Save Copy As: the same, and the copy enters the recent list.
  const std::string second = Folders.Path("work/second.rtf");
  TFileDialogScript::Instance().Push(Choose(second));
  EXPECT_EQ(DocFiles(doc).SaveCopyAs(), scSaved);
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(DocFiles(doc).FilePath, a);
  EXPECT_TRUE(DocState(doc).Modified);
  EXPECT_EQ(RecentFileLists().RecentDocs[0], second);
}

TEST_F(SaveCommands, AFailedWriteKeepsTheOldName) {
  ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  TDoc& doc = *D().OpenDocuments()[0];
  const std::string path = DocFiles(doc).FilePath;
  DocState(doc).SetModified(true);
  // The folder does not exist: the writer asks, Cancel gives up.  The
  // message says why.
  TMessageBoxScript::Instance().Push(idCancel);
  EXPECT_EQ(DocFiles(doc).SaveAs(Folders.Path("nowhere/x.rtf"), false), scNotCreated);
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_NE(ShownTexts()[0].find(std::strerror(ENOENT)), std::string::npos) << ShownTexts()[0];
  EXPECT_EQ(ShownTexts()[0].find("security software"), std::string::npos) << ShownTexts()[0];
  EXPECT_EQ(DocFiles(doc).FilePath, path);
  EXPECT_TRUE(DocCore(doc).Mode(mfNeverSaved));
  EXPECT_TRUE(DocState(doc).Modified);
  EXPECT_FALSE(std::filesystem::exists(Folders.Path("nowhere/x.rtf")));
}

}  // namespace

namespace {

TEST_F(SaveCommands, BatchConversionKeepsTheFolderTree) {
  const std::string a = WriteRtf("source/a.rtf", "A");
  const std::string deep = WriteRtf("source/one/two/deep.doc", "Deep");
  WriteRtf("source/one/skip.odt", "no");
  WriteRtf("source/.hidden/h.rtf", "no");
  const std::vector<std::string> files = GatherBatchFiles(Folders.Path("source"), {".rtf", ".doc"}, true);
  EXPECT_EQ(files, (std::vector<std::string>{a, deep}));
  EXPECT_EQ(GatherBatchFiles(Folders.Path("source"), {".rtf", ".doc"}, false), std::vector<std::string>{a});

  EXPECT_EQ(ConvertDocuments(files, Folders.Path("source"), Folders.Path("target"), dfRtf), 2);
  const std::string converted = Folders.Path("target/one/two/deep.rtf");
  ASSERT_TRUE(std::filesystem::exists(converted));
  EXPECT_NE(ReadFileBytes(converted).find("Deep"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Folders.Path("target/a.rtf")));
  EXPECT_EQ(BatchConversionMode(), 0);
  // Nothing stays open and nothing was asked.
  EXPECT_FALSE(IsFileLocked(converted));
  EXPECT_TRUE(ShownTexts().empty());
}

// A converted file that is there already is replaced only after a Yes: No
// passes that document over, Cancel ends the run.
TEST_F(SaveCommands, BatchConversionAsksBeforeReplacingAConvertedFile) {
  const std::string a = WriteRtf("source/a.rtf", "A");
  const std::string b = WriteRtf("source/b.rtf", "B");
  const std::string c = WriteRtf("source/c.rtf", "C");
  for (const char* name : {"target/a.rtf", "target/b.rtf"}) WriteRtf(name, "Old");
  const std::string oldBytes = ReadFileBytes(Folders.Path("target/a.rtf"));
  TMessageBoxScript::Instance().Begin({idNo, idYes});
  EXPECT_EQ(ConvertDocuments({a, b, c}, Folders.Path("source"), Folders.Path("target"), dfRtf), 2);
  EXPECT_EQ(ShownTexts().size(), 2u);
  EXPECT_EQ(ReadFileBytes(Folders.Path("target/a.rtf")), oldBytes);
  EXPECT_NE(ReadFileBytes(Folders.Path("target/b.rtf")).find("B"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(Folders.Path("target/c.rtf")));
  // Cancel: nothing after it is written.
  std::filesystem::remove(Folders.Path("target/c.rtf"));
  TMessageBoxScript::Instance().Begin({idCancel});
  EXPECT_EQ(ConvertDocuments({a, c}, Folders.Path("source"), Folders.Path("target"), dfRtf), 0);
  EXPECT_FALSE(std::filesystem::exists(Folders.Path("target/c.rtf")));
}

TEST_F(SaveCommands, ACancelledPasswordStopsTheBatchBeforeWriting) {
  const std::string a = WriteRtf("source/a.rtf", "A");
  // The password dialog answers Cancel (no dialog is registered).
  EXPECT_EQ(ConvertDocuments({a}, Folders.Path("source"), Folders.Path("target"), dfEncrypted), 0);
  EXPECT_FALSE(std::filesystem::exists(Folders.Path("target/a.cod")));
}

// With backups on, both Save and Save As copy the file they overwrite into
// the backup folder first.
TEST_F(SaveCommands, SaveAndSaveAsBackUpTheFileTheyOverwrite) {
  const std::string savedFolder = LoadSaveOptions.BackupFolder;
  const int32_t savedInterval = LoadSaveOptions.BackupMinDiff;
  LoadSaveOptions.Flags = lsBackups;
  LoadSaveOptions.BackupFolder = Folders.Path("backups");
  LoadSaveOptions.BackupMinDiff = 0;
  const auto backups = [&] {
    std::vector<std::string> contents;
    if (!std::filesystem::exists(Folders.Path("backups"))) return contents;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Folders.Path("backups")))
      if (e.is_regular_file()) contents.push_back(ReadFileBytes(e.path().string()));
    std::sort(contents.begin(), contents.end());
    return contents;
  };
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  const std::string other = WriteRtf("work/other.rtf", "Other");
  const std::string alpha = ReadFileBytes(a), otherBytes = ReadFileBytes(other);
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  TDoc& doc = *D().OpenDocuments()[0];
  DocState(doc).SetModified(true);
  EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  EXPECT_EQ(backups(), std::vector<std::string>{alpha});
  // Save As over another file: that file's bytes are kept too.
  TMessageBoxScript::Instance().Push(idYes);
  TFileDialogScript::Instance().Push(Choose(other));
  EXPECT_EQ(DocFiles(doc).SaveAs(std::string(), true), scSaved);
  EXPECT_EQ(backups(), (std::vector<std::string>{alpha, otherBytes}));
  EXPECT_NE(ReadFileBytes(other), otherBytes);
  LoadSaveOptions.BackupFolder = savedFolder;
  LoadSaveOptions.BackupMinDiff = savedInterval;
}

// Save As offers the properties first when the option is on; Cancel in the
// properties cancels the save, and plain text or the option off offers
// nothing.
TEST_F(SaveCommands, SaveAsOffersThePropertiesFirstWhenTheOptionIsOn) {
  static int offers = 0;
  static bool answer = true;
  offers = 0;
  SetDocPropertiesEditor([](TDocProps& props) {
    ++offers;
    props.Author = u"Offered";
    return answer;
  });
  const uint32_t savedFlags = LoadSaveOptions.Flags;
  ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  TDoc& doc = *D().OpenDocuments()[0];
  DocState(doc).SetModified(true);
  struct TCase {
    bool Option;
    int32_t Format;
    bool Answer;
    int Offers;
    int Result;
  };
  const TCase cases[] = {{false, dfRtf, true, 0, scCancelled},
                         {true, 6, true, 0, scCancelled},
                         {true, dfRtf, false, 1, scCancelled},
                         {true, dfRtf, true, 1, scSaved}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Offers * 10 + c.Result);
    offers = 0;
    answer = c.Answer;
    LoadSaveOptions.Flags = c.Option ? (savedFlags | 0x04) : (savedFlags & ~0x04u);
    const int32_t format = DocFiles(doc).Format;
    DocFiles(doc).Format = c.Format;
    // Where the offer lets the save go on, the dialog is cancelled unless
    // the case saves.
    if (c.Answer)
      TFileDialogScript::Instance().Push(c.Result == scSaved ? Choose(Folders.Path("work/P.rtf")) : Cancel());
    EXPECT_EQ(DocFiles(doc).SaveAs(std::string(), true), c.Result);
    DocFiles(doc).Format = format;
    EXPECT_EQ(offers, c.Offers);
  }
  EXPECT_EQ(DocInfo(doc).Properties.Author, u"Offered");
  LoadSaveOptions.Flags = savedFlags;
  SetDocPropertiesEditor(nullptr);
}

// Save As Template keeps to the templates folder: a path outside it is
// refused with the folder named and the dialog comes again; the copy is
// written there and the document keeps its own file.
TEST_F(SaveCommands, SaveAsTemplateWritesACopyInsideTheTemplatesFolderOnly) {
  const std::string path = WriteRtf("work/letter.rtf", "Letter");
  ASSERT_TRUE(D().OpenDocument(path, dfDetect, 0));
  TDoc& doc = *D().OpenDocuments()[0];
  const std::string folder = GetTemplatesFolder();
  TMessageBoxScript::Instance().Begin({idOK});
  TFileDialogScript::Instance().Push(Choose(Folders.Path("work/outside.rtf")));
  TFileDialogScript::Instance().Push(Choose(folder + "Letter Template.rtf"));
  EXPECT_EQ(SaveAsTemplate(doc), scSaved);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find(folder), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Folders.Path("work/outside.rtf")));
  EXPECT_NE(ReadFileBytes(folder + "Letter Template.rtf").find("Letter"), std::string::npos);
  EXPECT_EQ(DocFiles(doc).FilePath, path);
  // Cancel writes nothing.
  TFileDialogScript::Instance().Push(Cancel());
  EXPECT_EQ(SaveAsTemplate(doc), scCancelled);
}

}  // namespace

namespace {

TFileDialogScript::TStep Type(const std::string& folder, const std::string& name, int32_t type) {
  return [folder, name, type](TRunningFileDialog& d) {
    d.SetFolder(folder);
    d.SelectType(type);
    d.SetFileNameText(name);
    d.Accept();
  };
}

TEST_F(SaveCommands, FormatsThatCannotBeWrittenInPlaceGoToSaveAs) {
  // A web page, an OpenDocument file and a Write file are read, never
  // written: Save says so and offers Save As in the default format, and
  // the file stays as it was.
  for (const TDocFormat format : {dfHtml, dfOdt, dfWri}) {
    const std::string path = WriteRtf("work/page" + std::to_string(format) + DocFormatExtension(format), "Page");
    const std::string before = ReadFileBytes(path);
    ASSERT_TRUE(D().OpenDocument(path, dfDetect, 0));
    TDoc& doc = *D().FindOpenDocument(path, false);
    DocFiles(doc).Format = format;
    DocState(doc).SetModified(true);
    std::string proposed;
    TMessageBoxScript::Instance().Begin({idOK});
    TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
      proposed = d.FileNameText();
      d.Reject();
    });
    EXPECT_EQ(DocFiles(doc).Save(), scCancelled) << format;
    ASSERT_EQ(ShownTexts().size(), 1u) << format;
    EXPECT_EQ(ShownTexts()[0], Format(Txt(txtSaveFormatNotSupported), {DocFormatInterfaceName(format)})) << format;
    EXPECT_EQ(proposed, "page" + std::to_string(format) + ".rtf") << format;
    EXPECT_EQ(ReadFileBytes(path), before) << format;
    EXPECT_EQ(DocFiles(doc).Format, format);
    TMessageBoxScript::Instance().End();
  }
  EXPECT_EQ(DocFormatInterfaceName(dfHtml), "Web Page (HTML)");
}

TEST_F(SaveCommands, AFileNamedAsLongAsTheSystemAllowsIsSavedInPlace) {
  const std::string name = std::string(251, 'n') + ".rtf";
  ASSERT_EQ(name.size(), 255u);
  const std::string path = WriteRtf("work/" + name, "Old");
  ASSERT_TRUE(D().OpenDocument(path, dfDetect, 0));
  TDoc& doc = *D().FindOpenDocument(path, false);
  DocText(doc).InsertPlainText(u"New ", TTextPos{0, 0}, 0);
  DocState(doc).SetModified(true);
  ASSERT_TRUE(DocState(doc).Modified);
  EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_FALSE(DocState(doc).Modified);
  const std::string saved = ReadFileBytes(path);
  EXPECT_LT(saved.find("New "), saved.find("Old\\par"));
  // Nothing is left beside it.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folders.Path("work"))) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(SaveCommands, ATypedExtensionChoosesTheFormatItNames) {
  ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  TDoc& doc = *D().OpenDocuments()[0];
  DocText(doc).InsertPlainText(u"Plain words", TTextPos{0, 0}, 0);
  const std::string folder = Folders.Path("work");
  const int32_t rtf = FormatToSaveFilterIndex(dfRtf);
  // "notes.txt" with the list at RTF: plain text, the list following.
  TFileDialogScript::Instance().Push(Type(folder, "notes.txt", rtf));
  ASSERT_EQ(DocFiles(doc).SaveAs(std::string(), true), scSaved);
  EXPECT_EQ(DocFiles(doc).FilePath, folder + "/notes.txt");
  EXPECT_EQ(DocFiles(doc).Format, dfPlainText);
  EXPECT_NE(ReadFileBytes(folder + "/notes.txt").find("Plain words"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(folder + "/notes.txt").find("rtf"), std::string::npos);
  // An extension no format has stays part of the name: the list's format
  // adds its own.
  const std::string other = Folders.Path("other");
  std::filesystem::create_directories(other);
  TFileDialogScript::Instance().Push(Type(other, "minutes.v2", rtf));
  ASSERT_EQ(DocFiles(doc).SaveAs(std::string(), true), scSaved);
  EXPECT_EQ(DocFiles(doc).FilePath, other + "/minutes.v2.rtf");
  EXPECT_EQ(DocFiles(doc).Format, dfRtf);
  EXPECT_EQ(ReadFileBytes(other + "/minutes.v2.rtf").substr(0, 6), "{\\rtf1");
}

}  // namespace

}  // namespace savecommandstest
