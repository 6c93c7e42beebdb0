// Typing into a document and ending the program with changes: typed keys
// reach the document, closing asks about the changes, and an end the
// system asks for keeps them in a safe copy that the next start offers.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The safe copies in a folder of the test's tree.
int CountSafeCopies(const TTempFolders& tmp, const char* folder = "state") {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(tmp.Path(folder), ec))
    if (e.path().extension() == ".kad" && fs::file_size(e.path(), ec) > 0) ++n;
  return n;
}

TEST(Closing, TypedKeysReachTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Start."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type(u"Say \u00E9ab\U0001D538c, ok");
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()),
              "Say \xC3\xA9"
              "ab\xF0\x9D\x94\xB8"
              "c, okStart.");
    // Enter and Tab run their commands through the hot keys.
    kdr.Type("\nNext\t");
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()),
              "Say \xC3\xA9"
              "ab\xF0\x9D\x94\xB8"
              "c, ok\r\nNext\tStart.");
    EXPECT_TRUE(DocState(*kdr.ActiveDoc()).Modified);
  }));
}

TEST(Closing, CloseAndExitAskAndCancelKeepsEverythingOpenAndDontSaveDiscards) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  const std::string original = MakeRtf({"Dear reader."});
  WriteFileBytes(path, original);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type("Hello ");
    kdr.Answer({idCancel});
    EXPECT_FALSE(kdr.CloseMainWindow());
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("letter.rtf"), std::string::npos) << kdr.Shown()[0].Text;
    ASSERT_EQ(kdr.OpenDocs().size(), 1u);
    EXPECT_TRUE(DocState(*kdr.ActiveDoc()).Modified);
    // Exit asks the same question; Don't Save ends the program.
    kdr.Answer({idNo});
    kdr.Command(cmdExit);
    EXPECT_TRUE(kdr.Ending());
    EXPECT_EQ(kdr.Shown().size(), 2u);
  }));
  EXPECT_EQ(ReadFileBytes(path), original);
  EXPECT_EQ(CountSafeCopies(tmp), 0) << "a discarded change left a safe copy";
}

TEST(Closing, SaveOnCloseWritesTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Dear reader."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type("Hello ");
    kdr.Answer({idYes});
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    EXPECT_EQ(kdr.ReadDocumentText(path), "Hello Dear reader.");
  }));
}

TEST(Closing, ASaveThatFailsOnCloseKeepsTheProgramAndTheChanges) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Dear reader."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type("Hello ");
    // The document's folder is gone: a file stands in its place.
    fs::rename(tmp.Path("documents"), tmp.Path("moved"));
    WriteFileBytes(tmp.Path("documents"), "not a folder");
    kdr.Answer({idYes, idOK, idOK, idOK});
    EXPECT_FALSE(kdr.CloseMainWindow());
    ASSERT_GE(kdr.Shown().size(), 2u) << "the failed save is reported";
    ASSERT_EQ(kdr.OpenDocs().size(), 1u);
    EXPECT_TRUE(DocState(*kdr.ActiveDoc()).Modified);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Hello Dear reader.");
  }));
}

TEST(Closing, TheSystemsRequestToEndKeepsTheChangesForTheNextStart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/draft.rtf");
  const std::string original = MakeRtf({"Draft."});
  WriteFileBytes(path, original);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type("Unsaved ");
    // As a log-off or a kill would: no question is asked.
    ::raise(SIGTERM);
    EXPECT_TRUE(kdr.WaitFor([&] { return kdr.Ending(); }));
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  EXPECT_EQ(ReadFileBytes(path), original);
  // Kept in the profile's state folder, which the system's start leaves
  // alone; the temporary folder, which it clears, holds none.
  EXPECT_EQ(CountSafeCopies(tmp), 1);
  EXPECT_EQ(CountSafeCopies(tmp, "temp"), 0);
  fs::remove_all(tmp.Path("temp"));
  fs::create_directories(tmp.Path("temp"));
  {
    // Another profile of the same user (another home folder) sharing the
    // temporary folder is offered nothing.
    TTempFolders other;
    SetSpecialFolderOverride(TSpecialFolder::sfTemp, tmp.Path("temp"));
    EXPECT_TRUE(RunKdr(other, std::vector<std::string>{}, [&](TKdrSession& kdr) {
      EXPECT_TRUE(kdr.Shown().empty());
      EXPECT_TRUE(kdr.OpenDocs().size() <= 1u);
    }));
  }
  EXPECT_EQ(CountSafeCopies(tmp), 1);
  // The next start offers the copy; restored, it holds the typed text.
  TKdrRunOptions restart;
  restart.StartupAnswers = {idYes};
  EXPECT_TRUE(RunKdr(tmp, restart, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Unsaved Draft.");
    EXPECT_TRUE(DocState(*kdr.ActiveDoc()).Modified);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, path);
    // Ended again by the system, the changes are kept once more.
    ::raise(SIGTERM);
    EXPECT_TRUE(kdr.WaitFor([&] { return kdr.Ending(); }));
  }));
  EXPECT_EQ(CountSafeCopies(tmp), 1);
  // The file is saved anew (by another program) after the copy was made:
  // the copy does not silently take its place.  Both open, and the user is
  // told.
  const std::string newer = MakeRtf({"Saved elsewhere."});
  WriteFileBytes(path, newer);
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
  restart.StartupAnswers = {idYes, idOK};
  EXPECT_TRUE(RunKdr(tmp, restart, [&](TKdrSession& kdr) {
    std::vector<TDoc*> docs = kdr.OpenDocs();
    ASSERT_EQ(docs.size(), 2u);
    TDoc* restored = DocFiles(*docs[0]).FilePath == path ? docs[1] : docs[0];
    TDoc* file = DocFiles(*docs[0]).FilePath == path ? docs[0] : docs[1];
    EXPECT_EQ(DocFiles(*file).FilePath, path);
    EXPECT_EQ(kdr.DocText(*file), "Saved elsewhere.");
    EXPECT_FALSE(DocState(*file).Modified);
    EXPECT_NE(DocFiles(*restored).FilePath, path);
    EXPECT_EQ(kdr.DocText(*restored), "Unsaved Draft.");
    EXPECT_TRUE(DocState(*restored).Modified);
  }));
  EXPECT_EQ(ReadFileBytes(path), newer);
}

}  // namespace
