// The start-up documents: safe copies found and restored or thrown away,
// the documents of the last run, the command line, the dialogs' folders,
// the empty start-up document and window placements.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "document/model/doc/ModeFlags.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/FileDialogs.h"
#include "tests/document/files/dispatcher/DispatcherTestSupport.h"

namespace {

using StartupDocuments = DispatcherTest;

// A safe copy of a document of the given path, as a crashed run leaves it.
std::string MakeSafeCopyOf(const std::string& path, const std::string& text) {
  std::unique_ptr<TDoc> doc(NewHeadlessDoc());
  TDocOpeningOptions options;
  options.FileName = path;
  EXPECT_TRUE(doc->LoadDocument(options));
  doc->SetMode(mfChangedSinceSafeCopy, true);
  doc->SetModified(true);
  (void)text;
  doc->WriteSafeCopy();
  const std::string copy = doc->SafeCopyPath;
  // The crashed run left it behind: the document no longer holds it.
  doc->SafeCopyHandle.reset();
  doc->SafeCopyPath.clear();
  doc->SafeCopyExists = false;
  return copy;
}

TEST_F(StartupDocuments, FindsTheSafeCopiesNoRunningCopyHolds) {
  const std::string temp = GetTempFolder();
  WriteFileBytes(temp + "~Kst1.kad", "{\\rtf1 a\\par}");
  WriteFileBytes(temp + "~Kst2.KAD", "{\\rtf1 b\\par}");
  WriteFileBytes(temp + "~Kst3.kad", "");
  WriteFileBytes(temp + "~Kst4.tmp", "{\\rtf1 c\\par}");
  WriteFileBytes(temp + "~Kst5.kad", "{\\rtf1 d\\par}");
  std::filesystem::create_directory(temp + "~Kst6.kad");
  // Another running copy holds this one.
  const int held = ::open((temp + "~Kst5.kad").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  EXPECT_TRUE(D().FindSafeCopies());
  std::vector<std::string> found = D().FoundSafeCopies;
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{temp + "~Kst1.kad", temp + "~Kst2.KAD"}));
  // The empty one is gone without a word; the held one stays.
  EXPECT_FALSE(std::filesystem::exists(temp + "~Kst3.kad"));
  EXPECT_TRUE(std::filesystem::exists(temp + "~Kst5.kad"));
  ::close(held);
}

TEST_F(StartupDocuments, RestoredSafeCopiesTakeTheirDocumentsNames) {
  const std::string original = WriteRtf("work/Letter.rtf", "Saved text");
  const std::string copy = MakeSafeCopyOf(original, "Saved text");
  ASSERT_FALSE(copy.empty());
  ASSERT_TRUE(D().FindSafeCopies());

  TMessageBoxScript::Instance().Push(idYes);
  D().OpenStartupDocuments();
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_NE(ShownTexts()[0].find("(1)"), std::string::npos);
  ASSERT_EQ(D().OpenDocuments().size(), 1u);
  TDoc& doc = *D().OpenDocuments()[0];
  EXPECT_EQ(doc.FilePath, original);
  EXPECT_TRUE(doc.Mode(mfRestoredFromSafeCopy));
  EXPECT_TRUE(doc.Modified);
  EXPECT_EQ(FirstParText(doc), "Saved text");
  // The copy is the restored document's own safe copy now.
  EXPECT_EQ(doc.SafeCopyPath, copy);
  EXPECT_TRUE(doc.SafeCopyExists);
  EXPECT_EQ(RecentFileLists().RecentDocs.Count(), 0);
  EXPECT_TRUE(D().FoundSafeCopies.empty());
  // Closing the restored document removes its safe copy.
  D().CloseDocument(&doc, true);
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(StartupDocuments, DecliningTheOfferDeletesTheSafeCopies) {
  const std::string copy = MakeSafeCopyOf(WriteRtf("work/Letter.rtf", "x"), "x");
  ASSERT_TRUE(D().FindSafeCopies());
  TMessageBoxScript::Instance().Push(idNo);
  D().OpenStartupDocuments();
  EXPECT_TRUE(D().OpenDocuments().empty());
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(StartupDocuments, TheDocumentsOfTheLastRunOpenAgain) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  // A path with ";" is two entries: neither exists, both are reported.
  const std::string c = WriteRtf("work/c;d.rtf", "C");
  D().DocsToReload = EncodePortablePath(a) + ";;" + EncodePortablePath(b) + "!r;" + c;
  D().PathToActivate = a;
  D().WindowPlacements = {b, "10", "20", "300", "400", a, "5", "x", "7", "8"};
  TMessageBoxScript::Instance().Push(idOK);
  TMessageBoxScript::Instance().Push(idOK);
  D().OpenStartupDocuments();
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  TDoc* docA = D().OpenDocuments()[0];
  TDoc* docB = D().OpenDocuments()[1];
  EXPECT_EQ(docA->FilePath, a);
  EXPECT_FALSE(docA->Mode(mfReadOnly));
  EXPECT_TRUE(docB->Mode(mfReadOnly));
  EXPECT_EQ(GetActiveDoc(), docA);
  EXPECT_EQ(ShownTexts().size(), 2u);
  // Out of the recent lists.
  EXPECT_EQ(RecentFileLists().RecentDocs.Count(), 0);
  // Only the placement made of numbers is applied.
  ASSERT_EQ(Host.Bounds.size(), 1u);
  EXPECT_EQ(Host.Bounds[0].Doc, docB);
  EXPECT_EQ(Host.Bounds[0].Left, 10);
  EXPECT_EQ(Host.Bounds[0].Height, 400);
  EXPECT_EQ(DocDispFlags(), 0);
}

TEST_F(StartupDocuments, CommandLineFilesAndTheEmptyStartupDocument) {
  GeneralOptions.Flags |= 0x1000000;
  struct TCase {
    std::vector<std::string> Arguments;
    size_t Open;
  };
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  const TCase cases[] = {
      {{"kdr"}, 1},                                          // the empty document
      {{"kdr", "-n"}, 0},                                    // none with "n"
      {{"kdr", a, b}, 2},                                    // the files, and no empty document
      {{"kdr", a, Folders.Path("work/missing.rtf"), b}, 1},  // the first failure stops
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments.size());
    FreeDocDispatcher();
    TMessageBoxScript::Instance().Begin({idOK});
    ParseCommandLine(c.Arguments);
    D().OpenStartupDocuments();
    EXPECT_EQ(D().OpenDocuments().size(), c.Open);
  }
  // The last file opened is the one to activate.
  EXPECT_EQ(D().PathToActivate, a);
}

TEST_F(StartupDocuments, PrintingTheCommandLineFilesQuits) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  GeneralOptions.Flags |= 0x1000000;
  ParseCommandLine({"kdr", "-p", a, b});
  D().DocsToReload = EncodePortablePath(WriteRtf("work/c.rtf", "C"));
  D().OpenStartupDocuments();
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  ASSERT_EQ(Host.Commands.size(), 2u);
  EXPECT_EQ(Host.Commands[0], std::make_pair(280, D().OpenDocuments()[0]));
  EXPECT_EQ(Host.Commands[1], std::make_pair(280, D().OpenDocuments()[1]));
  EXPECT_TRUE(Host.Quit);
}

TEST_F(StartupDocuments, AMissingLastFolderGivesWayToItsDefault) {
  std::array<std::string, kFolderSlotCount>& folders = DialogFolders();
  const std::array<std::string, kFolderSlotCount> saved = folders;
  const std::string kept = Folders.Path("work");
  folders = {kept, Folders.Path("gone"), "", kept + "/", "", ""};
  D().OpenStartupDocuments();
  const std::string data = GetProgramFolder(4);
  EXPECT_EQ(folders[0], kept + "/");
  EXPECT_EQ(folders[1], data + "Documents/");
  EXPECT_EQ(folders[2], data + "Documents/");
  EXPECT_EQ(folders[3], kept + "/");
  folders = saved;
}

}  // namespace
