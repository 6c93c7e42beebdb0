// Where a save puts its bytes: through symbolic links into the file they
// name, into a file with several names or in a folder that takes no new
// file (in place, the old bytes put back when the write fails), the
// partial files of interrupted saves, and the private settings a document
// carries from one save to the next.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "document/editing/text/TextEditing.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/Clock.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocState.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TestSupport.h"

namespace saveinplacetest {

namespace {

namespace fs = std::filesystem;

TDocSavingOptions FileOptions(TDoc& doc, const std::string& path) {
  TDocSavingOptions options;
  options.Destination = sdFile;
  options.FileName = path;
  options.Format = dfRtf;
  options.Range = MainTextRange(doc);
  return options;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Writes into the file of one inode fail like a full disk after a few
// bytes, as often as asked; other files are written as usual.
ino_t g_failingInode = 0;
int g_failures = 0;
long FailInTarget(int fd, const void* data, size_t count) {
  struct stat st {};
  if (g_failures > 0 && ::fstat(fd, &st) == 0 && st.st_ino == g_failingInode) {
    if (::lseek(fd, 0, SEEK_CUR) == 0) return ::write(fd, data, std::min<size_t>(count, 5));
    --g_failures;
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, count);
}

struct SaveInPlace : ::testing::Test {
  TTempFolders Temp;
  std::string Root;
  TRtfRead Source{"{\\rtf1\\ansi new text\\par}"};
  void SetUp() override {
    Root = Temp.Path("saves/");
    fs::create_directories(Root);
    ASSERT_TRUE(Source.Ok);
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    SetSaveWriteFunction(nullptr);
    EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
    TMessageBoxScript::Instance().End();
  }
  int Save(const std::string& path) { return DocFiles(*Source.Doc).SaveDocument(FileOptions(*Source.Doc, path)); }
};

TEST_F(SaveInPlace, ASaveThroughLinksReplacesTheFileTheyNameAndKeepsTheLinks) {
  fs::create_directories(Root + "real");
  const std::string real = Root + "real/doc.rtf";
  WriteFileBytes(real, "{\\rtf1 old\\par}");
  // A relative link to an absolute one: both are followed.
  ASSERT_EQ(::symlink(real.c_str(), (Root + "abs.rtf").c_str()), 0);
  ASSERT_EQ(::symlink("abs.rtf", (Root + "rel.rtf").c_str()), 0);
  ASSERT_EQ(Save(Root + "rel.rtf"), srWritten);
  EXPECT_TRUE(fs::is_symlink(Root + "rel.rtf"));
  EXPECT_TRUE(fs::is_symlink(Root + "abs.rtf"));
  EXPECT_NE(ReadFileBytes(real).find("new text"), std::string::npos);
  EXPECT_EQ(Entries(Root + "real"), std::vector<std::string>{"doc.rtf"});
  // A link to a file not there yet makes that file.
  ASSERT_EQ(::symlink((Root + "real/later.rtf").c_str(), (Root + "later.rtf").c_str()), 0);
  ASSERT_EQ(Save(Root + "later.rtf"), srWritten);
  EXPECT_TRUE(fs::is_symlink(Root + "later.rtf"));
  EXPECT_NE(ReadFileBytes(Root + "real/later.rtf").find("new text"), std::string::npos);
}

TEST_F(SaveInPlace, AFileWithSeveralNamesIsWrittenInPlaceAndEveryNameSeesTheText) {
  const std::string path = Root + "doc.rtf";
  WriteFileBytes(path, "{\\rtf1 old, and longer than the new text will be\\par}");
  ASSERT_EQ(::link(path.c_str(), (Root + "other.rtf").c_str()), 0);
  const ino_t inode = Inode(path);
  ASSERT_EQ(Save(path), srWritten);
  EXPECT_EQ(Inode(path), inode);
  EXPECT_EQ(ReadFileBytes(Root + "other.rtf"), ReadFileBytes(path));
  EXPECT_NE(ReadFileBytes(path).find("new text"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(path).back(), '}');
  EXPECT_EQ(Entries(Root), (std::vector<std::string>{"doc.rtf", "other.rtf"}));
}

TEST_F(SaveInPlace, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  const std::string path = Root + "doc.rtf";
  WriteFileBytes(path, "{\\rtf1 old\\par}");
  TReadOnlyFolder guard(Root);
  if (!guard.Usable()) GTEST_SKIP() << "the system lets this test create files anywhere";
  ASSERT_EQ(Save(path), srWritten);
  EXPECT_NE(ReadFileBytes(path).find("new text"), std::string::npos);
  EXPECT_EQ(Entries(Root), std::vector<std::string>{"doc.rtf"});
}

TEST_F(SaveInPlace, AWriteInPlaceThatFailsPutsTheOldBytesBackAndCanBeTriedAgain) {
  const std::string path = Root + "doc.rtf";
  const std::string old = "{\\rtf1 the old file, which the failed save must not damage\\par}";
  WriteFileBytes(path, old);
  ASSERT_EQ(::link(path.c_str(), (Root + "other.rtf").c_str()), 0);
  DocState(*Source.Doc).SetModified(true);
  g_failingInode = Inode(path);
  g_failures = 1;
  SetSaveWriteFunction(&FailInTarget);
  // Cancel: the file has its old bytes, the document stays modified.
  TMessageBoxScript::Instance().Push(idCancel);
  EXPECT_EQ(Save(path), srFailed);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(ReadFileBytes(Root + "other.rtf"), old);
  EXPECT_TRUE(DocState(*Source.Doc).Modified);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find(path), std::string::npos);
  // Retry after the failure writes the new bytes.
  g_failures = 1;
  TMessageBoxScript::Instance().Push(idRetry);
  EXPECT_EQ(Save(path), srWritten);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_NE(ReadFileBytes(Root + "other.rtf").find("new text"), std::string::npos);
  EXPECT_FALSE(DocState(*Source.Doc).Modified);
  EXPECT_EQ(Entries(Root), (std::vector<std::string>{"doc.rtf", "other.rtf"}));
}

TEST(SaveLeftovers, OnlyTheProgramsOwnOldPartialFilesAreRemoved) {
  TTempFolders temp;
  const std::string folder = temp.Path("docs/");
  fs::create_directories(folder);
  const auto make = [&](const std::string& name, int64_t age) {
    WriteFileBytes(folder + name, "x");
    const int64_t when = CurrentUnixTime() - age;
    const utimbuf times{static_cast<time_t>(when), static_cast<time_t>(when)};
    ::utime((folder + name).c_str(), &times);
  };
  make(".doc.rtf.saving123456", 7200);  // a crash's leftover: removed
  make(".doc.rtf.saving42", 60);        // a save of another copy may be running
  make(".doc.rtf.saving12a", 7200);     // not our name
  make("doc.rtf.saving1", 7200);        // not hidden
  make(".saving1", 7200);               // no document name
  make(".notes.saving1234567", 7200);   // too many digits
  make("doc.rtf", 7200);
  // A link of that name is not a file of ours.
  ASSERT_EQ(::symlink((folder + "doc.rtf").c_str(), (folder + ".x.rtf.saving7").c_str()), 0);
  EXPECT_EQ(RemoveSaveLeftovers(folder, 3600), 1);
  EXPECT_EQ(Entries(folder),
            (std::vector<std::string>{".doc.rtf.saving12a", ".doc.rtf.saving42", ".notes.saving1234567", ".saving1",
                                      ".x.rtf.saving7", "doc.rtf", "doc.rtf.saving1"}));
  EXPECT_EQ(RemoveSaveLeftovers(temp.Path("missing/"), 0), 0);
}

// The writing target and the language for new text are the document's own
// settings: a file that carries them keeps them through a save.
TEST(SavedSettings, TheWritingTargetAndTheLanguageForNewTextSurviveASave) {
  TTempFolders temp;
  const std::string path = temp.Path("target.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deflang1033\\deflangcoding1031{\\info\\wrttargtype1\\wrttarg500\\wrttargrelto20}"
                 "Text\\par}");
  TDocOpeningOptions open;
  open.FileName = path;
  open.Format = dfDetect;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  ASSERT_TRUE(DocFiles(doc).LoadDocument(open));
  EXPECT_EQ(DocInfo(doc).WritingTargetUnit, 1);
  EXPECT_EQ(DocInfo(doc).WritingTargetAmount, 500);
  EXPECT_EQ(DocInfo(doc).WritingTargetBase, 20);
  EXPECT_EQ(TypingStateOf(doc).DefaultLanguage, 1031);
  DocFiles(doc).FileHandle.reset();
  ASSERT_EQ(DocFiles(doc).SaveDocument(FileOptions(doc, path)), srWritten);
  const std::string saved = ReadFileBytes(path);
  EXPECT_NE(saved.find("\\deflangcoding1031"), std::string::npos);
  EXPECT_NE(saved.find("\\wrttargtype1\\wrttarg500\\wrttargrelto20"), std::string::npos) << saved;
  // A copy for others does not carry the target.
  TDocSavingOptions copy = FileOptions(doc, temp.Path("copy.rtf"));
  copy.Flags = sfCopy;
  ASSERT_EQ(DocFiles(doc).SaveDocument(copy), srWritten);
  EXPECT_EQ(ReadFileBytes(temp.Path("copy.rtf")).find("\\wrttarg"), std::string::npos);
}

}  // namespace

}  // namespace saveinplacetest
