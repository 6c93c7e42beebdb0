#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "document/files/pipeline/FormatDetection.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/security/EncryptedDocuments.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "tests/support/TestSupport.h"

namespace safecopytest {

namespace {

namespace fs = std::filesystem;

// Writes a set number of bytes, then fails like a full disk.
long BytesLeft = 0;
long FailingWrite(int fd, const void* data, size_t count) {
  if (BytesLeft <= 0) {
    errno = ENOSPC;
    return -1;
  }
  const long n = ::write(fd, data, std::min<size_t>(count, static_cast<size_t>(BytesLeft)));
  if (n > 0) BytesLeft -= n;
  return n;
}

std::string LongRtf(const char* word) {
  std::string rtf = "{\\rtf1\\ansi";
  for (int i = 0; i < 4000; ++i) rtf += "\\pard " + std::string(word) + " " + std::to_string(i) + " of the text\\par ";
  return rtf + "}";
}

// A document opened from a file and then edited.
struct TEditedDoc {
  TRtfRead Read;
  explicit TEditedDoc(const std::string& path, const std::string& rtf = "{\\rtf1 edited text\\par}") : Read(rtf) {
    DocFiles(Doc()).FilePath = path;
    Edit();
  }
  TDoc& Doc() { return *Read.Doc; }
  void Edit() {
    ++DocUndo(Doc()).UndoIndex;
    DocState(Doc()).SetModified(true);
    DocCore(Doc()).SetMode(mfChangedSinceSafeCopy, true);
  }
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

struct SafeCopies : ::testing::Test {
  TTempFolders Temp;
  void SetUp() override { TMessageBoxScript::Instance().Begin(); }
  void TearDown() override {
    SetSaveWriteFunction(nullptr);
    EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
    TMessageBoxScript::Instance().End();
  }
};

TEST_F(SafeCopies, WrittenWhenDueAndPrivate) {
  const std::string path = Temp.Path("docs/Letter.rtf");
  {
    // Never modified: no safe copy.
    TRtfRead unmodified("{\\rtf1 text\\par}");
    DocCore(*unmodified.Doc).SetMode(mfChangedSinceSafeCopy, true);
    DocFiles(*unmodified.Doc).WriteSafeCopy();
    EXPECT_TRUE(DocFiles(*unmodified.Doc).SafeCopyPath.empty());
  }
  TEditedDoc edited(path);
  TDoc& doc = edited.Doc();
  DocFiles(doc).Format = dfDocx;
  DocFiles(doc).WriteSafeCopy();
  const std::string copy = DocFiles(doc).SafeCopyPath;
  ASSERT_FALSE(copy.empty());
  EXPECT_TRUE(DocFiles(doc).SafeCopyExists);
  EXPECT_FALSE(DocCore(doc).Mode(mfChangedSinceSafeCopy));
  EXPECT_EQ(DocUndo(doc).SafeCopyUndoIndex, DocUndo(doc).UndoIndex);
  // A copy only: the document stays modified and keeps its name and format.
  EXPECT_TRUE(DocState(doc).IsModifiedOrNew());
  EXPECT_EQ(DocFiles(doc).FilePath, path);
  EXPECT_EQ(DocFiles(doc).Format, dfDocx);
  // In the running copy's private folder, for this user alone.
  EXPECT_EQ(copy.rfind(GetSafeCopyFolder() + "~Kst", 0), 0u);
  EXPECT_EQ(fs::path(copy).extension(), ".kad");
  EXPECT_EQ(ModeOf(GetSafeCopyFolder()), 0700u);
  EXPECT_EQ(ModeOf(copy), 0600u);

  // The copy names the document and its format, for restoring.
  const std::string first = ReadFileBytes(copy);
  EXPECT_NE(first.find("{\\*\\autosavedorigname " + path + "}"), std::string::npos);
  EXPECT_NE(first.find("{\\*\\autosavedorigfmt DOCX}"), std::string::npos);
  {
    const TDocPtr restoredOwner{NewHeadlessDoc()};
    TDoc& restored = *restoredOwner;
    DocFiles(restored).SafeCopyRestore = true;
    TReaderContext context(restored, first);
    ASSERT_TRUE(ReadRtf(context));
    EXPECT_EQ(DocFiles(restored).FilePath, path);
    EXPECT_EQ(context.RecordedFormat, dfDocx);
  }

  // Not rewritten until the document changes again; then the same file is.
  WriteFileBytes(copy, "untouched");
  DocFiles(doc).WriteSafeCopy();
  EXPECT_EQ(ReadFileBytes(copy), "untouched");
  edited.Edit();
  DocFiles(doc).WriteSafeCopy();
  EXPECT_EQ(DocFiles(doc).SafeCopyPath, copy);
  EXPECT_EQ(ReadFileBytes(copy), first);
  EXPECT_EQ(ModeOf(copy), 0600u);
  // Nothing while the document is being saved.
  edited.Edit();
  DocCore(doc).SetMode(mfSaving, true);
  WriteFileBytes(copy, "untouched");
  DocFiles(doc).WriteSafeCopy();
  EXPECT_EQ(ReadFileBytes(copy), "untouched");
  DocCore(doc).SetMode(mfSaving, false);
}

TEST_F(SafeCopies, SavingOrClosingTheDocumentRemovesIt) {
  std::string copy;
  {
    TEditedDoc edited(Temp.Path("closed.rtf"));
    DocFiles(edited.Doc()).WriteSafeCopy();
    copy = DocFiles(edited.Doc()).SafeCopyPath;
    ASSERT_TRUE(fs::exists(copy));
  }
  EXPECT_FALSE(fs::exists(copy));
  // A session that ended without a question keeps it for the next start.
  {
    TEditedDoc edited(Temp.Path("ended.rtf"));
    DocFiles(edited.Doc()).WriteSafeCopy();
    copy = DocFiles(edited.Doc()).SafeCopyPath;
    DocFiles(edited.Doc()).KeepSafeCopy = true;
  }
  EXPECT_TRUE(fs::exists(copy));
  fs::remove(copy);

  const std::string path = Temp.Path("saved.rtf");
  TEditedDoc edited(path);
  TDoc& doc = edited.Doc();
  DocFiles(doc).WriteSafeCopy();
  copy = DocFiles(doc).SafeCopyPath;
  ASSERT_TRUE(fs::exists(copy));
  TDocSavingOptions options;
  options.FileName = path;
  options.Range = MainTextRange(doc);
  ASSERT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(DocFiles(doc).SafeCopyPath.empty());
  EXPECT_FALSE(DocFiles(doc).SafeCopyExists);
  EXPECT_EQ(DocUndo(doc).SafeCopyUndoIndex, NoUndoIndex);
  // Saved and unchanged: none is made until it changes again.
  DocFiles(doc).WriteSafeCopy();
  EXPECT_TRUE(DocFiles(doc).SafeCopyPath.empty());
}

TEST_F(SafeCopies, RewriteFailingHalfWayKeepsTheEarlierCopy) {
  TEditedDoc edited(Temp.Path("long.rtf"), LongRtf("first"));
  TDoc& doc = edited.Doc();
  DocFiles(doc).WriteSafeCopy();
  const std::string copy = DocFiles(doc).SafeCopyPath;
  const std::string earlier = ReadFileBytes(copy);
  ASSERT_GT(earlier.size(), 100000u);

  // Changed, then the disk fills half-way through the rewrite; the user
  // cancels the retry.
  DocFiles(doc).Author = u"Second Author";
  edited.Edit();
  BytesLeft = 70000;
  SetSaveWriteFunction(FailingWrite);
  TMessageBoxScript::Instance().Begin({idCancel});
  DocFiles(doc).WriteSafeCopy();
  SetSaveWriteFunction(nullptr);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(ReadFileBytes(copy), earlier);
  EXPECT_EQ(DocFiles(doc).SafeCopyPath, copy);
  EXPECT_TRUE(DocFiles(doc).SafeCopyExists);
  EXPECT_TRUE(DocCore(doc).Mode(mfChangedSinceSafeCopy));
  // Nothing of the failed rewrite is left beside it.
  for (const auto& e : fs::directory_iterator(fs::path(copy).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".saving"), std::string::npos) << e.path();
  // The next pass writes it.
  DocFiles(doc).WriteSafeCopy();
  EXPECT_NE(ReadFileBytes(copy).find("Second Author"), std::string::npos);
  EXPECT_FALSE(DocCore(doc).Mode(mfChangedSinceSafeCopy));
}

TEST_F(SafeCopies, FirstCopyFailingLeavesNone) {
  TEditedDoc edited(Temp.Path("long.rtf"), LongRtf("first"));
  // Other tests may leave copies in the shared temp folder; only new ones count.
  const auto copies = [] {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(GetSafeCopyFolder()))
      if (e.path().extension() == ".kad") found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<fs::path> before = copies();
  BytesLeft = 1000;
  SetSaveWriteFunction(FailingWrite);
  TMessageBoxScript::Instance().Begin({idCancel});
  DocFiles(edited.Doc()).WriteSafeCopy();
  SetSaveWriteFunction(nullptr);
  EXPECT_TRUE(DocFiles(edited.Doc()).SafeCopyPath.empty());
  EXPECT_FALSE(DocFiles(edited.Doc()).SafeCopyExists);
  EXPECT_EQ(copies(), before);
}

TEST_F(SafeCopies, EncryptedDocumentsStayEncrypted) {
  TEditedDoc edited(Temp.Path("secret.cod"), "{\\rtf1 secret words\\par}");
  TDoc& doc = edited.Doc();
  DocFiles(doc).Format = dfEncrypted;
  // Without a password there is nothing to encrypt with: plain RTF.
  DocFiles(doc).WriteSafeCopy();
  EXPECT_EQ(ReadFileBytes(DocFiles(doc).SafeCopyPath).rfind("{\\rtf1", 0), 0u);
  // With one, the safe copy is encrypted with the document's password.
  DocFiles(doc).Password = GetEncryptionManager().Scramble("secret password");
  edited.Edit();
  DocFiles(doc).WriteSafeCopy();
  const std::string bytes = ReadFileBytes(DocFiles(doc).SafeCopyPath);
  EXPECT_EQ(bytes.rfind(EncryptedSignature, 0), 0u);
  EXPECT_EQ(bytes.find("secret words"), std::string::npos);
  std::string plain;
  ASSERT_TRUE(VerifyEncryptedFile(bytes, DocFiles(doc).Password, &plain));
  EXPECT_NE(plain.find("secret words"), std::string::npos);
  EXPECT_NE(plain.find("autosavedorigfmt COD"), std::string::npos);
}

}  // namespace

}  // namespace safecopytest
