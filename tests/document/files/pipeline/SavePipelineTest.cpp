/*
 * Saves small RTF documents to a file, to memory or to one-line text, and checks both the bytes
 * written and what the save does to the document's own state. The usual path reads RTF into a
 * document, saves it through DocFiles, reads the bytes back and compares normalised dumps, so the
 * reader takes part in judging the writer. Failures come from a replaceable write function and
 * from folder or file permissions, while a message box script supplies the answers a user would
 * give. The write function, the script, the registered writers and GeneralOptions are shared by
 * the whole program, so a test that changes one must put it back. The limits of the failing write
 * have to be set before the save starts, since it counts them down as it runs.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestSeams.h"
#include "platform/base/SysUtils.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TestSupport.h"

namespace savepipelinetest {

namespace {

namespace fs = std::filesystem;

// Flags keeps its default, so a save with these options counts as a save of the document itself; a
// test that wants a copy adds sfCopy.
TDocSavingOptions FileOptions(TDoc& doc, const std::string& path, TDocFormat format = dfRtf) {
  TDocSavingOptions options;
  options.Destination = sdFile;
  options.FileName = path;
  options.Format = format;
  options.Range = MainTextRange(doc);
  return options;
}

// Counts every direct entry, subfolders included, so a partial file left by a save shows up as one
// too many.
size_t FilesInFolder(const std::string& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A document of many paragraphs, so that its RTF is several output buffers long.
std::string LongRtf() {
  // The loop adds about 179,000 bytes: 41 fixed characters and one to four digits for each of the
  // 4000 paragraphs. A limit of 70000 bytes therefore falls well inside the text.
  std::string rtf = "{\\rtf1\\ansi";
  for (int i = 0; i < 4000; ++i) rtf += "\\pard\\b paragraph " + std::to_string(i) + " with some text\\b0\\par ";
  return rtf + "}";
}

// Writes at most a set number of bytes in all, then fails like a full disk
// (a set number of times, or for ever).
long BytesLeft = 0;
// A negative count never runs down, so writes go on failing; 0 lets writes through once BytesLeft
// is used up.
int FailuresLeft = 0;
// The write that reaches the limit is cut short and reports the smaller count, and only the next
// call fails. With BytesLeft 1, a request for 100 bytes writes 1 and returns 1; the following call
// returns -1 with ENOSPC. The caller thus meets both a partial write and an error.
long FailingWrite(int fd, const void* data, size_t count) {
  if (BytesLeft <= 0 && FailuresLeft != 0) {
    if (FailuresLeft > 0) --FailuresLeft;
    errno = ENOSPC;
    return -1;
  }
  // Reached with no bytes and no failures left: the limit is over and a retried save can write as
  // much as it needs.
  if (BytesLeft <= 0) return ::write(fd, data, count);
  const long n = ::write(fd, data, std::min<size_t>(count, static_cast<size_t>(BytesLeft)));
  // A failed write returns -1, and subtracting that would raise the allowance.
  if (n > 0) BytesLeft -= n;
  return n;
}

// The dump of a read document once normalised (repeated format codes
// removed), as the open pipeline leaves it.
std::string NormalizedDump(const TRtfRead& read) {
  // This changes the document itself, so tests call it on the source only after the save they
  // check.
  for (int i = 0; i < DocCore(*read.Doc).ParCount(); ++i) DocCore(*read.Doc).GetPar(i)->Normalize();
  return read.Dump();
}

struct SavePipeline : ::testing::Test {
  TTempFolders Temp;
  std::string Root;
  void SetUp() override {
    // The trailing slash matters: Path() joins by plain concatenation.
    Root = Temp.Path("saves/");
    fs::create_directories(Root);
  }
  // Runs even when an ASSERT ends the test body early, so neither the failing write function nor a
  // half-used script reaches the next test.
  void TearDown() override {
    SetSaveWriteFunction(nullptr);
    Script().End();
  }
  TMessageBoxScript& Script() { return TMessageBoxScript::Instance(); }
  std::string Path(const std::string& name) const { return Root + name; }
};

TEST_F(SavePipeline, FileSaveReadsBackAndReplacesALongerFile) {
  TRtfRead source("{\\rtf1\\ansi\\pard\\qc{\\b Title}\\par\\uc0\\pard body \\u1078 text\\par}");
  ASSERT_TRUE(source.Ok);
  const std::string path = Path("doc.rtf");
  // Far longer than the RTF to be saved, so any part of the old file left behind the new text
  // would show.
  WriteFileBytes(path, std::string(200000, 'x'));
  // Set to something other than RTF so that the change to dfRtf after the save can be seen.
  DocFiles(*source.Doc).Format = dfDoc;
  DocState(*source.Doc).SetModified(true);
  ASSERT_EQ(DocFiles(*source.Doc).SaveDocument(FileOptions(*source.Doc, path)), srWritten);
  const std::string saved = ReadFileBytes(path);
  ASSERT_LT(saved.size(), 200000u);
  EXPECT_EQ(saved.front(), '{');
  EXPECT_EQ(saved.back(), '}');
  // Searches only the last two bytes, because the body has an x of its own in "text".
  EXPECT_EQ(saved.find('x', saved.size() - 2), std::string::npos);
  TRtfRead back(saved);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(NormalizedDump(back), NormalizedDump(source));
  // A save records the saved state; nothing but the file is left behind.
  EXPECT_EQ(DocFiles(*source.Doc).Format, dfRtf);
  EXPECT_FALSE(DocState(*source.Doc).Modified);
  EXPECT_EQ(FilesInFolder(Root), 1u);
}

TEST_F(SavePipeline, ACopyLeavesTheSavedStateAlone) {
  TRtfRead source("{\\rtf1 copy\\par}");
  // Both values differ from what a normal save would record, so either one changing would give the
  // copy away.
  DocFiles(*source.Doc).Format = dfDoc;
  DocState(*source.Doc).SetModified(true);
  TDocSavingOptions options = FileOptions(*source.Doc, Path("copy.rtf"));
  options.Flags = sfCopy;
  ASSERT_EQ(DocFiles(*source.Doc).SaveDocument(options), srWritten);
  EXPECT_EQ(DocFiles(*source.Doc).Format, dfDoc);
  EXPECT_TRUE(DocState(*source.Doc).Modified);
}

TEST_F(SavePipeline, MemoryTargetReceivesTheRtf) {
  TRtfRead source("{\\rtf1 one\\par two\\par}");
  TMemory memory;
  // The target starts with other bytes, so the comparison also shows whether the save replaced
  // them.
  memory.AssignString("old content");
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Range = MainTextRange(*source.Doc);
  options.Flags = sfCopy;
  ASSERT_EQ(DocFiles(*source.Doc).SaveDocument(options), srWritten);
  TRtfRead back(std::string(memory.AsStringView()));
  EXPECT_EQ(NormalizedDump(back), NormalizedDump(source));
  EXPECT_EQ(FilesInFolder(Root), 0u);
}

// A document kept on one line in a settings value reads back the same: a
// line break that ended a control word must not join it to the next word.
TEST_F(SavePipeline, OneLineRtfKeepsControlWordsApart) {
  // What a line break turns into depends on what stands before it. After a control word it becomes
  // a space, since "\par" and "Text" would otherwise join into the unknown word "\parText". After
  // a brace, plain text or an escaped backslash it is dropped. A single backslash before a line
  // break is itself a paragraph end in RTF, so it is written out as "\par ".
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"\\par\nText", "\\par Text"},    {"\\fs24\r\nx", "\\fs24 x"}, {"\\li-360\ny", "\\li-360 y"},
      {"{\\b}\nz", "{\\b}z"},           {"a\\\nb", "a\\par b"},      {"\\\\\nc", "\\\\c"},
      {"text\r\n\r\nmore", "textmore"},
  };
  for (const auto& c : cases) EXPECT_EQ(OneLineRtf(c.In), c.Out) << c.In;
  TRtfRead source("{\\rtf1\\ansi\\pard\\qc{\\b Title}\\par\\pard\\li720 body text\\par\\pard last\\par}");
  ASSERT_TRUE(source.Ok);
  const std::string stored = DocumentAsRtfText(*source.Doc, true);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
  TRtfRead back(stored);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(NormalizedDump(back), NormalizedDump(source));
}

TEST_F(SavePipeline, FailedSavesLeaveTheOldFileByteIdentical) {
  TRtfRead source(LongRtf());
  ASSERT_TRUE(source.Ok);
  const std::string old = "{\\rtf1 the old file\\par}";

  // Cut short after the first output buffer, in the middle of the data.
  for (const long limit : {0L, 1L, 70000L}) {
    SCOPED_TRACE(limit);
    const std::string path = Path("cut.rtf");
    // Written afresh for each limit, so every round starts from the same old file.
    WriteFileBytes(path, old);
    DocState(*source.Doc).SetModified(true);
    BytesLeft = limit;
    // The failure has to outlast the Retry: BytesLeft stays at 0 after the first attempt, so the
    // second one fails at its first write and a second box appears.
    FailuresLeft = -1;
    SetSaveWriteFunction(&FailingWrite);
    // The error box offers Retry; Cancel ends the save.
    Script().Begin({idRetry, idCancel});
    EXPECT_EQ(DocFiles(*source.Doc).SaveDocument(FileOptions(*source.Doc, path)), srFailed);
    ASSERT_EQ(Script().Shown().size(), 2u);
    EXPECT_EQ(Script().Shown()[0].Buttons, mbRetryCancel);
    // rfind with position 0 is a test for the start of the text; whatever follows the file name in
    // the message is left open.
    EXPECT_EQ(Script().Shown()[0].Text.rfind("Error writing file \"" + path + "\".", 0), 0u);
    Script().End();
    SetSaveWriteFunction(nullptr);
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_TRUE(DocState(*source.Doc).Modified);
    EXPECT_EQ(FilesInFolder(Root), 1u) << "the unfinished file is removed";
  }

  // A folder in which no file can be created: a new document cannot be
  // saved there (an existing file is written in place, SaveInPlaceTest).
  const std::string folder = Path("locked");
  fs::create_directories(folder);
  const std::string existing = folder + "/doc.rtf";
  const std::string path = folder + "/new.rtf";
  WriteFileBytes(existing, old);
  {
    // The folder is locked only inside this block; the checks after it run once the guard is gone.
    TReadOnlyFolder lock(folder);
    // Leaves the whole test, but the rounds with the failing write have already been checked by
    // then.
    if (!lock.Usable()) GTEST_SKIP() << "this system lets the test write into any folder";
    Script().Begin({idCancel});
    EXPECT_EQ(DocFiles(*source.Doc).SaveDocument(FileOptions(*source.Doc, path)), srFailed);
    ASSERT_EQ(Script().Shown().size(), 1u);
    EXPECT_EQ(Script().Shown()[0].Text.rfind("Cannot create file \"" + path + "\".", 0), 0u);
  }
  EXPECT_EQ(ReadFileBytes(existing), old);
  EXPECT_EQ(FilesInFolder(folder), 1u);
}

// A file without write permission is never replaced, by a new file renamed
// over it (its folder takes new files) nor in place (it has other names):
// the save says the file is read-only and fails, the file and its folder
// stay as they were.
TEST_F(SavePipeline, AReadOnlyFileIsNotReplaced) {
  TRtfRead source("{\\rtf1\\ansi new text\\par}");
  ASSERT_TRUE(source.Ok);
  const std::string old = "{\\rtf1 the old file\\par}";
  // The two rounds cover the two ways a save can replace a file: renaming a new one over it, or
  // writing in place when a hard link gives it a second name.
  for (const bool otherName : {false, true}) {
    SCOPED_TRACE(otherName ? "with another name" : "alone");
    TTempFolders temp;
    fs::create_directories(temp.Path("kept"));
    const std::string path = temp.Path("kept/fixed.rtf");
    WriteFileBytes(path, old);
    if (otherName) fs::create_hard_link(path, temp.Path("kept/other.rtf"));
    ::chmod(path.c_str(), 0444);
    DocState(*source.Doc).SetModified(true);
    // One answer is enough: the message reports the refusal and the save ends without a Retry.
    Script().Begin({idOK});
    EXPECT_EQ(DocFiles(*source.Doc).SaveDocument(FileOptions(*source.Doc, path)), srFailed);
    ASSERT_EQ(Script().Shown().size(), 1u);
    EXPECT_EQ(Script().Shown()[0].Text, "The file \"" + path + "\" is read-only. Choose another name.");
    Script().End();
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_TRUE(DocState(*source.Doc).Modified);
    EXPECT_EQ(FilesInFolder(temp.Path("kept")), otherName ? 2u : 1u);
    ::chmod(path.c_str(), 0644);
  }
}

TEST_F(SavePipeline, RetryAfterAFailedWriteFinishesTheSave) {
  TRtfRead source(LongRtf());
  const std::string path = Path("retry.rtf");
  WriteFileBytes(path, "old");
  BytesLeft = 70000;
  // The first attempt writes 70000 bytes and fails, the first Retry fails at once, and the second
  // finds FailuresLeft at 0 and writes everything. That makes two boxes.
  FailuresLeft = 2;
  SetSaveWriteFunction(&FailingWrite);
  Script().Begin({idRetry, idRetry});
  EXPECT_EQ(DocFiles(*source.Doc).SaveDocument(FileOptions(*source.Doc, path)), srWritten);
  EXPECT_EQ(Script().Shown().size(), 2u);
  // The same document saved to memory, where the write function plays no part, gives the bytes to
  // expect. A retry that repeated or skipped a part would differ from them.
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Range = MainTextRange(*source.Doc);
  options.Flags = sfCopy;
  ASSERT_EQ(DocFiles(*source.Doc).SaveDocument(options), srWritten);
  EXPECT_EQ(ReadFileBytes(path), std::string(memory.AsStringView()));
  EXPECT_EQ(FilesInFolder(Root), 1u);
}

TEST_F(SavePipeline, FormatsWithoutAWriterAreNotAvailable) {
  TRtfRead source("{\\rtf1 text\\par}");
  const std::string path = Path("doc.out");
  WriteFileBytes(path, "old");
  for (const TDocFormat format : {dfDoc, dfDocx, dfOdt, dfWri, dfHtml}) {
    SCOPED_TRACE(format);
    // The refusal must come before the target is touched, hence the check that "old" is still
    // there.
    EXPECT_EQ(DocFiles(*source.Doc).SaveDocument(FileOptions(*source.Doc, path, format)), srNotAvailable);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_NE(SaveFormatNotAvailableMessage(format).find("doesn't support saving"), std::string::npos);
  }
  EXPECT_EQ(FilesInFolder(Root), 1u);
  // A registered writer is used for its format.
  RegisterDocWriter(dfWri, [](TWriterContext& context) {
    context.OutputWriteString("written");
    return 0;
  });
  EXPECT_EQ(DocFiles(*source.Doc).SaveDocument(FileOptions(*source.Doc, path, dfWri)), srWritten);
  // Registration outlasts the test, so the writer is taken out again. The check before it is not
  // fatal, so this line is reached even when the save goes wrong.
  RegisterDocWriter(dfWri, nullptr);
  EXPECT_EQ(ReadFileBytes(path), "written");
  EXPECT_FALSE(IsSaveFormatAvailable(dfWri));
}

TEST_F(SavePipeline, AnotherReaderFindsTheSameText) {
  std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of the written RTF is skipped";
  TRtfRead source(
      "{\\rtf1\\ansi\\uc0\\pard First {\\b bold} paragraph.\\par Accents caf\\'e9 \\u1046\\u1080 \\u945 "
      "\\u12354 \\{braces\\} \\\\backslash\\par}");
  const std::string path = Path("check.rtf");
  ASSERT_EQ(DocFiles(*source.Doc).SaveDocument(FileOptions(*source.Doc, path)), srWritten);
  // A profile folder of its own keeps the conversion apart from the user's settings and from an
  // instance that is already running. The output takes its name from the input, so check.rtf
  // becomes out/check.txt.
  ASSERT_TRUE(RunProgramAndWait(office, {"--headless", "-env:UserInstallation=file://" + Path("profile"),
                                         "--convert-to", "txt:Text (encoded):UTF8", "--outdir", Path("out"), path}));
  std::string text = ReadFileBytes(Path("out/check.txt"));
  // Drops the UTF-8 byte order mark, if the converter wrote one, because the expected text has
  // none.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::u16string want = source.Text();
  // Code 2 is the paragraph mark in the document's text; the converted file has a line break
  // there. Carriage returns and line breaks at the very end are then removed, so only the text and
  // its inner breaks are compared.
  for (char16_t& c : want)
    if (c == 2) c = u'\n';
  std::string got;
  for (const char c : text)
    if (c != '\r') got += c;
  while (!got.empty() && got.back() == '\n') got.pop_back();
  std::string expected = Utf16ToUtf8(want);
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  EXPECT_EQ(got, expected);
}

}  // namespace

namespace {

TEST_F(SavePipeline, FormatLossIsAskedOncePerDocumentForPlainText) {
  struct TCase {
    const char* Name;
    const char* Rtf;
    bool Lost;
  };
  // Formatting counts as lost only where it varies within the text; a look shared by the whole
  // document does not. Page breaks and non-breaking spaces have characters of their own in plain
  // text, while a line break inside a paragraph counts as a loss.
  const TCase cases[] = {
      {"uniform formatting, however rich", "{\\rtf1\\pard\\qc\\b\\i one\\par two\\tab three\\par}", false},
      {"one bold word", "{\\rtf1 plain {\\b bold} plain\\par}", true},
      {"paragraph formats that vary", "{\\rtf1\\pard one\\par\\pard\\qc two\\par}", true},
      {"only widow control varies", "{\\rtf1\\pard\\widctlpar one\\par\\pard\\nowidctlpar two\\par}", false},
      {"a line break", "{\\rtf1 one\\line two\\par}", true},
      {"a page break and a non-breaking space", "{\\rtf1 one\\page two\\~three\\par}", false},
  };
  for (const TCase& c : cases) {
    TRtfRead read(c.Rtf);
    ASSERT_TRUE(read.Ok) << c.Name;
    EXPECT_EQ(HasFormattingLostInPlainText(*read.Doc, nullptr, dfPlainText), c.Lost) << c.Name;
    EXPECT_FALSE(HasFormattingLostInPlainText(*read.Doc, nullptr, dfRtf)) << c.Name;
  }
  // The whole document: asked once; "No" stops the save, then no question.
  TRtfRead read("{\\rtf1 plain {\\b bold} plain\\par}");
  Script().Begin({idNo});
  // True means that the save must stop. The second call returns false without a box, although the
  // first answer was No, because the document remembers that it was asked.
  EXPECT_TRUE(DocFiles(*read.Doc).ConfirmSaveLoss(nullptr, dfPlainText));
  EXPECT_FALSE(DocFiles(*read.Doc).ConfirmSaveLoss(nullptr, dfPlainText));
  EXPECT_EQ(Script().Shown().size(), 1u);
  // A selection is asked every time and never sets the flag.
  TRtfRead other("{\\rtf1 plain {\\b bold} plain\\par}");
  TTextRange range = MainTextRange(*other.Doc);
  // Begin also starts the list of shown boxes anew, so each count below covers only its own part.
  Script().Begin({idYes, idYes});
  EXPECT_FALSE(DocFiles(*other.Doc).ConfirmSaveLoss(&range, dfPlainText));
  EXPECT_FALSE(DocFiles(*other.Doc).ConfirmSaveLoss(&range, dfPlainText));
  EXPECT_EQ(Script().Shown().size(), 2u);
  EXPECT_FALSE(DocFiles(*other.Doc).LossQuestionAsked);
  // A format that cannot be written is refused with a message.
  Script().Begin({idOK});
  EXPECT_TRUE(DocFiles(*other.Doc).ConfirmSaveLoss(nullptr, dfOdt));
  ASSERT_EQ(Script().Shown().size(), 1u);
  EXPECT_NE(Script().Shown()[0].Text.find("doesn't support saving"), std::string::npos);
}

TEST_F(SavePipeline, ASaveRecordsTheSavedStateTheAuthorAndTheRecentFile) {
  TRtfRead read("{\\rtf1 text\\par}");
  TDoc& doc = *read.Doc;
  const std::u16string savedName = GeneralOptions.UsrName;
  GeneralOptions.UsrName = u"Saver";
  // The two indexes start apart, so they can be equal afterwards only if the save moved the saved
  // one.
  DocUndo(doc).UndoIndex = 3;
  DocUndo(doc).SavedUndoIndex = 1;
  DocState(doc).SetModified(true);
  const std::string path = Path("saved.rtf");
  ASSERT_EQ(DocFiles(doc).SaveDocument(FileOptions(doc, path)), srWritten);
  // Put back straight after the save; LastSavedBy has its value by then.
  GeneralOptions.UsrName = savedName;
  EXPECT_EQ(DocFiles(doc).LastSavedBy, u"Saver");
  EXPECT_FALSE(DocState(doc).Modified);
  EXPECT_EQ(DocUndo(doc).SavedUndoIndex, DocUndo(doc).UndoIndex);
  const TFileList& recent = RecentFileLists().RecentDocs;
  ASSERT_GT(recent.Count(), 0);
  EXPECT_EQ(recent.Strings(0), path);
}

TEST_F(SavePipeline, SavingTheDocumentsOwnFileStoresItsEditingTime) {
  TRtfRead read("{\\rtf1 text\\par}");
  TDoc& doc = *read.Doc;
  const std::string path = Path("timed.rtf");
  // Only a save to this path counts as saving the document's own file.
  DocFiles(doc).FilePath = path;
  DocInfo(doc).EditingTime = 62500;  // halves go to the even second
  DocInfo(doc).KeyStrokes = 7;
  // A copy, or a file other than the document's, stores nothing.
  TDocSavingOptions copy = FileOptions(doc, Path("copy.rtf"));
  copy.Flags = sfCopy;
  ASSERT_EQ(DocFiles(doc).SaveDocument(copy), srWritten);
  // A full save, not a copy, but to another path. The last save below relies on FilePath still
  // naming timed.rtf after it.
  ASSERT_EQ(DocFiles(doc).SaveDocument(FileOptions(doc, Path("other.rtf"))), srWritten);
  EXPECT_EQ(GeneralOptions.WritingData.Find(Path("copy.rtf")), nullptr);
  EXPECT_EQ(GeneralOptions.WritingData.Find(Path("other.rtf")), nullptr);
  EXPECT_EQ(GeneralOptions.WritingData.Find(path), nullptr);
  ASSERT_EQ(DocFiles(doc).SaveDocument(FileOptions(doc, path)), srWritten);
  const std::string* record = GeneralOptions.WritingData.Find(path);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->size(), 12u);
  // Puts a 32-bit number together from four bytes, lowest first: 3E 00 00 00 gives 62. The cast to
  // uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher bits.
  auto word = [&](size_t i) {
    uint32_t w = 0;
    for (size_t b = 0; b < 4; ++b) w |= uint32_t(uint8_t((*record)[i * 4 + b])) << (8 * b);
    return w;
  };
  // 62500 is 62.5 thousands, which rounds to the even 62; rounding halves up would give 63.
  EXPECT_EQ(word(0), 62u);
  EXPECT_EQ(word(1), 7u);
  // This word has no fixed value to compare with, so it is only required not to be zero.
  EXPECT_GT(word(2), 0u);
}

}  // namespace

}  // namespace savepipelinetest
