// Document projects: reading a project file into open documents (bare
// names, portable paths, the active and read-only marks), files that are
// no project, projects that do not nest, documents that refuse to close,
// the line limit, and rewriting the file only when it changes.
#include "document/files/projects/DocumentProjects.h"

#include <gtest/gtest.h>

#include <thread>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/files/PortablePaths.h"
#include "tests/document/files/dispatcher/DispatcherTestSupport.h"

namespace {

using DocumentProjects = DispatcherTest;

// Gives the paths in the dispatcher's own order, so the comparisons below check the order of the
// open documents as well as which ones are open.
std::vector<std::string> OpenPaths() {
  std::vector<std::string> paths;
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) paths.push_back(DocFiles(*doc).FilePath);
  return paths;
}

TEST_F(DocumentProjects, OpensItsDocumentsWithTheirMarks) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("project/b.rtf", "B");
  const std::string c = WriteRtf("data/sub/c.rtf", "C");
  // c lies in the user data folder: a "%" path.
  const std::string cInData = GetProgramFolder(4) + "sub/c.rtf";
  // copy_file does not create missing parent folders, so "sub" has to exist before c is copied
  // there.
  std::filesystem::create_directories(GetProgramFolder(4) + "sub");
  std::filesystem::copy_file(c, cInData);
  const std::string encoded = EncodePortablePath(cInData);
  // Guards the premise of the test: with a plain path here, the project would not exercise the
  // portable form at all.
  ASSERT_EQ(encoded[0], '%');
  const std::string project = Folders.Path("project/Set.kdpr");
  // The lines cover a full path, a star for the active document with a bare name looked up beside
  // the project file (b.rtf lies in project/), a blank line that yields no document, and a
  // portable path with the read-only suffix "!r" and no line end after it.
  WriteFileBytes(project, a + "\r\n*b.rtf\r\n\r\n" + encoded + "!r");

  EXPECT_TRUE(D().OpenPath(project));
  EXPECT_EQ(OpenPaths(), (std::vector<std::string>{a, b, cInData}));
  // The star decides: b is active although it is neither the first nor the last document listed.
  EXPECT_EQ(DocFiles(*GetActiveDoc()).FilePath, b);
  EXPECT_TRUE(DocCore(*D().OpenDocuments()[2]).Mode(mfReadOnly));
  EXPECT_TRUE(DocFiles(*D().OpenDocuments()[2]).ReadOnlyByChoice);
  EXPECT_FALSE(DocCore(*D().OpenDocuments()[0]).Mode(mfReadOnly));
  ASSERT_NE(D().Project, nullptr);
  EXPECT_EQ(D().Project->Path, project);
  // Out of the recent lists.
  EXPECT_EQ(RecentFileLists().RecentDocs.Count(), 0);
  EXPECT_EQ(DocDispFlags(), 0);

  // Opening it again does nothing; the project writes back what it read.
  EXPECT_FALSE(D().OpenPath(project));
  // What is written is normalised rather than copied: a and the bare b.rtf come out as encoded
  // paths, the blank line is gone, and the last line has no line end.
  EXPECT_EQ(BuildProjectText(D().OpenDocuments(), GetActiveDoc()),
            EncodePortablePath(a) + "\r\n*" + EncodePortablePath(b) + "\r\n" + encoded + "!r");
}

TEST_F(DocumentProjects, AFileWithControlBytesIsNoProject) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string project = Folders.Path("work/Tab.kdpr");
  // The path itself names an existing file, so the tab before the line end is the one reason for
  // the refusal, which comes without a message.
  WriteFileBytes(project, a + "\t\r\n");
  EXPECT_FALSE(D().OpenPath(project));
  EXPECT_TRUE(D().OpenDocuments().empty());
  EXPECT_EQ(D().Project, nullptr);
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(DocumentProjects, ProjectsDoNotNestAndStartupKeepsTheOpenDocuments) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string inner = Folders.Path("work/Inner.kdpr");
  WriteFileBytes(inner, a);
  const std::string outer = Folders.Path("work/Outer.kdpr");
  // Inner names a as well, so the list of open documents would look the same if inner had been
  // opened; the check of the project's path tells the two apart.
  WriteFileBytes(outer, inner + "\r\n" + a);
  EXPECT_TRUE(D().OpenPath(outer));
  EXPECT_EQ(OpenPaths(), std::vector<std::string>{a});
  EXPECT_EQ(D().Project->Path, outer);

  // During start-up a project is refused while documents are open.
  const TDocDispFlagsScope startup(ddfStartupDocuments);
  EXPECT_FALSE(D().OpenPath(inner));
  EXPECT_EQ(D().Project->Path, outer);
}

TEST_F(DocumentProjects, ADocumentThatRefusesToCloseKeepsEverything) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  // The modified mark is what makes closing ask about saving, and so gives the scripted Cancel a
  // question to answer.
  DocState(*D().OpenDocuments()[0]).SetModified(true);
  const std::string project = Folders.Path("work/Set.kdpr");
  WriteFileBytes(project, b);
  TMessageBoxScript::Instance().Push(idCancel);
  EXPECT_FALSE(D().OpenPath(project));
  // Opening a project first closes what is open. Cancel stops that step, so a stays, b is not
  // opened and no project is set.
  EXPECT_EQ(OpenPaths(), std::vector<std::string>{a});
  EXPECT_EQ(D().Project, nullptr);
  // Declining to save lets it close and the project open.
  TMessageBoxScript::Instance().Push(idNo);
  EXPECT_TRUE(D().OpenPath(project));
  EXPECT_EQ(OpenPaths(), std::vector<std::string>{b});
}

TEST_F(DocumentProjects, OnlyTheFirstHundredLinesAreUsed) {
  std::string text;
  // All 150 files exist, so the count of 100 comes from the line limit and not from failed opens;
  // the other 50 lines are passed over without a message.
  for (int i = 0; i < 150; ++i) text += WriteRtf("many/d" + std::to_string(i) + ".rtf", "x") + "\n";
  const std::string project = Folders.Path("many/Many.kdpr");
  WriteFileBytes(project, text);
  EXPECT_TRUE(D().OpenPath(project));
  EXPECT_EQ(D().OpenDocuments().size(), 100u);
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(DocumentProjects, SavedOnlyWhenTheTextChanges) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string project = Folders.Path("work/Set.kdpr");
  // Written without a star, so that the first Save has a difference to write.
  WriteFileBytes(project, EncodePortablePath(a));
  ASSERT_TRUE(D().OpenPath(project));
  // The active document is starred: the file changes once.
  ASSERT_TRUE(D().Project->Save(project));
  EXPECT_EQ(ReadFileBytes(project), "*" + EncodePortablePath(a));
  const auto stamp = std::filesystem::last_write_time(project);
  // Without the pause, a rewrite could fall within the same file time step and go unnoticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(D().Project->Save(project));
  EXPECT_EQ(std::filesystem::last_write_time(project), stamp);

  // A name outside ASCII: UTF-8 with a byte order mark.
  const std::string accented = WriteRtf("work/\xC3\xA9t\xC3\xA9.rtf", "B");
  // The newly opened document becomes the active one, so the star moves from a to it in the next
  // save.
  ASSERT_TRUE(D().OpenDocument(accented, dfDetect, 0));
  ASSERT_TRUE(D().Project->Save(project));
  const std::string bytes = ReadFileBytes(project);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<std::string> lines;
  // The split drops the byte order mark; otherwise it would stick to the first path and the
  // comparison would fail.
  ASSERT_TRUE(SplitProjectLines(bytes, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{EncodePortablePath(a), "*" + EncodePortablePath(accented)}));
}

TEST_F(DocumentProjects, LinesOfHandWrittenFiles) {
  struct TCase {
    std::string Bytes;
    std::vector<std::string> Lines;
  };
  // CR LF, LF and CR alone each end a line, and a final line end adds no empty line. The literal
  // with the byte order mark is in two pieces because "caf" consists of hex digits, which would
  // otherwise be read as part of the \xBF escape.
  const TCase cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       {"caf\xC3\xA9"}},
      {"caf\xE9", {"caf\xC3\xA9"}},  // Windows-1252 without a mark
  };
  for (const TCase& c : cases) {
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitProjectLines(c.Bytes, lines));
    EXPECT_EQ(lines, c.Lines) << c.Bytes;
  }
  std::vector<std::string> lines;
  // The length is given because a string built from the bare literal would end at the zero byte
  // and hold just "a".
  EXPECT_FALSE(SplitProjectLines(std::string("a\0b", 3), lines));
}

}  // namespace
