// Typing into a document and ending the program with changes: typed keys
// reach the document, closing asks about the changes, and an end the
// system asks for keeps them in a safe copy that the next start offers.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "document/model/doc/Document.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The safe copies in the test's temporary folders.
int CountSafeCopies(const TTempFolders& tmp) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(tmp.Path("temp"), ec))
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
    EXPECT_TRUE(kdr.ActiveDoc()->Modified);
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
    EXPECT_TRUE(kdr.ActiveDoc()->Modified);
    // Exit asks the same question; Don't Save ends the program.
    kdr.Answer({idNo});
    kdr.Command(360);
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
    EXPECT_TRUE(kdr.ActiveDoc()->Modified);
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
  EXPECT_EQ(CountSafeCopies(tmp), 1);
  // The next start offers the copy; restored, it holds the typed text.
  TKdrRunOptions restart;
  restart.StartupAnswers = {idYes};
  EXPECT_TRUE(RunKdr(tmp, restart, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Unsaved Draft.");
    EXPECT_TRUE(kdr.ActiveDoc()->Modified);
  }));
}

}  // namespace
