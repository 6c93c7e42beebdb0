// The open pipeline: access questions, format questions, readers by format,
// memory blocks and the normal form after loading.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/PostLoad.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/Streams.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

namespace openpipelinetest {

namespace {

// Loads documents from files and memory blocks and checks the result, the message boxes shown and
// the state left in the document; the last tests call the steps that follow reading directly, on
// documents built by hand. TMessageBoxScript::Begin comes before a load: it sets the answers to
// the boxes and starts a new list, which Shown returns afterwards. Quoted puts the path in place
// of "%s" to build the text expected there. The list of denied files and the table of readers
// outlive a single document, so the tests that use them clear or reset them.
std::string Quoted(const std::string& pattern, const std::string& path) {
  const size_t at = pattern.find("%s");
  return pattern.substr(0, at) + path + pattern.substr(at + 2);
}

// The options are local, so the format the load writes back into them is lost; tests that check it
// call LoadDocument themselves.
bool LoadFile(TDoc& doc, const std::string& path, TDocFormat format = dfDetect) {
  TDocOpeningOptions options;
  options.FileName = path;
  options.Format = format;
  return DocFiles(doc).LoadDocument(options);
}

std::vector<std::string> Shown() {
  std::vector<std::string> texts;
  for (const TShownMessage& m : TMessageBoxScript::Instance().Shown()) texts.push_back(m.Text);
  return texts;
}

// Looks only at the top level of the temporary folder, and counts each ".tmp" file there, whoever
// made it.
int TempCopiesLeft() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GetTempFolder()))
    if (entry.path().extension() == ".tmp") ++n;
  return n;
}

// The stream "other" lives to the end of the test, so all three loads meet the same lock.
TEST(OpenPipeline, FileLockedByAnotherCopy) {
  TTempFolders folders;
  const std::string path = folders.Path("locked.rtf");
  WriteFileBytes(path, "{\\rtf1 Locked text\\par}");
  TFileStream other(path, fmOpenReadWrite | fmShareDenyWrite);
  const std::string question = Quoted("File \"%s\" is used by another program. Make a copy?", path);
  {
    // No: nothing is read, nothing else is said.
    TMessageBoxScript::Instance().Begin({idNo});
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_FALSE(LoadFile(doc, path));
    // Comparing the whole list checks the number of boxes as well as the text.
    EXPECT_EQ(Shown(), std::vector<std::string>{question});
    // Loading has to be cleared on the refused path too, or the document would still count as
    // being loaded.
    EXPECT_FALSE(DocFiles(doc).Loading);
  }
  {
    // Yes: the document is read from a temporary copy, which is gone after
    // the load; the document does not hold a file.
    TMessageBoxScript::Instance().Begin({idYes});
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_TRUE(LoadFile(doc, path));
    EXPECT_EQ(Shown(), std::vector<std::string>{question});
    EXPECT_TRUE(DocFiles(doc).OpenedAsCopy);
    // The document keeps the path of the original, though its text came from the copy. With no
    // file held, the size at opening stays 0, whereas a file opened directly records its length.
    EXPECT_EQ(DocFiles(doc).FileHandle, nullptr);
    EXPECT_EQ(DocFiles(doc).FilePath, path);
    EXPECT_EQ(DocFiles(doc).SizeAtOpen, 0);
    EXPECT_EQ(TempCopiesLeft(), 0);
    TParText text(*DocCore(doc).GetPar(0));
    // The \x02 at the end is the paragraph mark, which is part of the paragraph's text.
    EXPECT_EQ(std::u16string(text.Text), u"Locked text\x02");
  }
  {
    // Without the question the copy is made at once.
    TMessageBoxScript::Instance().Begin();
    // Begin was given no answers, so a box that still came up would show in the list checked
    // below.
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).NoSharingQuestion = true;
    EXPECT_TRUE(LoadFile(doc, path));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(DocFiles(doc).OpenedAsCopy);
  }
}

// The first document holds its file open for as long as its handle lives, so a second load in the
// same process meets the lock as another program would.
TEST(OpenPipeline, OwnFileIsKeptOpenAndLocked) {
  TTempFolders folders;
  const std::string path = folders.Path("own.txt");
  WriteFileBytes(path, "text");
  const TDocPtr firstOwner{NewHeadlessDoc()};
  TDoc& first = *firstOwner;
  ASSERT_TRUE(LoadFile(first, path));
  EXPECT_NE(DocFiles(first).FileHandle, nullptr);
  // The four bytes of "text".
  EXPECT_EQ(DocFiles(first).SizeAtOpen, 4);
  EXPECT_FALSE(DocCore(first).Mode(mfReadOnly));
  // A second load of the same file meets the first one's lock.
  TMessageBoxScript::Instance().Begin({idNo});
  const TDocPtr secondOwner{NewHeadlessDoc()};
  TDoc& second = *secondOwner;
  EXPECT_FALSE(LoadFile(second, path));
  EXPECT_EQ(Shown().size(), 1u);
  // Read-only opening keeps no handle.
  DocFiles(first).FileHandle.reset();
  // The flag holds until this object is destroyed at the end of the test. The first document's
  // handle was released just before, so its lock cannot affect this load.
  TDocDispFlagsScope readOnly(ddfOpenReadOnly);
  const TDocPtr thirdOwner{NewHeadlessDoc()};
  TDoc& third = *thirdOwner;
  EXPECT_TRUE(LoadFile(third, path));
  EXPECT_TRUE(DocCore(third).Mode(mfReadOnly));
  EXPECT_EQ(DocFiles(third).FileHandle, nullptr);
}

// Covers a folder, a missing file and, for an ordinary user, a file without read permission; all
// of them must give the same message.
TEST(OpenPipeline, UnreadableFilesGiveTheMessageAndNoCrash) {
  TTempFolders folders;
  const std::string folder = folders.Path("folder");
  std::filesystem::create_directory(folder);
  std::vector<std::string> paths = {folder, folders.Path("missing.rtf")};
  const std::string unreadable = folders.Path("unreadable.rtf");
  WriteFileBytes(unreadable, "{\\rtf1 secret}");
  ::chmod(unreadable.c_str(), 0);
  if (::geteuid() != 0) paths.push_back(unreadable);  // the superuser reads it anyway
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Retry once, then Cancel.
    TMessageBoxScript::Instance().Begin({idRetry, idCancel});
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    EXPECT_FALSE(LoadFile(doc, path));
    const std::string message = Quoted("Cannot open file \"%s\".", path);
    EXPECT_EQ(Shown(), (std::vector<std::string>{message, message}));
    EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Buttons, mbRetryCancel);
    EXPECT_FALSE(DocFiles(doc).Loading);
  }
}

TEST(OpenPipeline, FileWithoutWriteAccessOpensReadOnlyWithoutAQuestion) {
  TTempFolders folders;
  const std::string path = folders.Path("fixed.txt");
  WriteFileBytes(path, "fixed");
  ::chmod(path.c_str(), 0444);
  // Mode 0444 does not stop the superuser, so the file is also made immutable. The test is skipped
  // only when it runs as superuser and that is not possible; for other users the mode is enough.
  TImmutableFile immutable(path);
  if (::geteuid() == 0 && !immutable.Usable()) GTEST_SKIP() << "the superuser can write the file here";
  TMessageBoxScript::Instance().Begin();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  EXPECT_TRUE(LoadFile(doc, path));
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(DocCore(doc).Mode(mfReadOnly));
  EXPECT_EQ(DocFiles(doc).FileHandle, nullptr);
  EXPECT_EQ(ReadFileBytes(path), "fixed");
}

// A file whose writing is refused opens read-only; only a file that is not
// read-only itself is listed as denied (once, however often it is opened).
TEST(OpenPipeline, FilesOpenedReadOnlyForLackOfRightsAreListedAsDenied) {
  struct TCase {
    const char* Name;
    mode_t Mode;
    bool Listed;
  };
  // Both files are immutable, so writing is refused in both cases and only the mode differs. With
  // 0644 the file looks writable and the refusal is listed; with 0444 it is plainly read-only and
  // is not.
  const TCase cases[] = {{"writable but refused", 0644, true}, {"read-only itself", 0444, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolders folders;
    const std::string path = folders.Path("held.txt");
    WriteFileBytes(path, "held");
    ::chmod(path.c_str(), c.Mode);
    // Comes after chmod, since the mode of an immutable file cannot be changed. Declared after the
    // folders, it is also destroyed before them.
    TImmutableFile immutable(path);
    if (!immutable.Usable()) GTEST_SKIP() << "files cannot be made immutable here";
    // The list belongs to the dispatcher and is shared by all documents, so it is emptied before
    // the case and again after it.
    std::vector<std::string>& denied = GetDocDispatcher().DeniedFiles;
    denied.clear();
    TMessageBoxScript::Instance().Begin();
    // Two loads of the same path must still leave one entry.
    for (int i = 0; i < 2; ++i) {
      const TDocPtr docOwner{NewHeadlessDoc()};
      TDoc& doc = *docOwner;
      EXPECT_TRUE(LoadFile(doc, path));
      EXPECT_TRUE(DocCore(doc).Mode(mfReadOnly));
    }
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(denied, c.Listed ? std::vector<std::string>{path} : std::vector<std::string>{});
    denied.clear();
  }
}

TEST(OpenPipeline, FilesOpenedReadOnlyOnRequestAreNotDenied) {
  TTempFolders folders;
  const std::string path = folders.Path("plain.txt");
  WriteFileBytes(path, "plain");
  GetDocDispatcher().DeniedFiles.clear();
  // Here the file could be written, and read-only is what the caller asked for, so nothing was
  // denied.
  TDocDispFlagsScope readOnly(ddfOpenReadOnly);
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  EXPECT_TRUE(LoadFile(doc, path));
  EXPECT_TRUE(DocCore(doc).Mode(mfReadOnly));
  EXPECT_TRUE(GetDocDispatcher().DeniedFiles.empty());
}

// The file is named .rtf and announced as RTF but holds plain text. The three blocks answer the
// question with No, with Yes, and switch it off.
TEST(OpenPipeline, GivenFormatThatDoesNotMatch) {
  TTempFolders folders;
  const std::string path = folders.Path("text.rtf");
  WriteFileBytes(path, "only text");
  const std::string question = "File \"" + path +
                               "\" is not a valid file in format \"Rich Text Format\". Attempt to detect real "
                               "format of the file?";
  {
    TMessageBoxScript::Instance().Begin({idNo});
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TDocOpeningOptions options;
    options.FileName = path;
    options.Format = dfRtf;
    EXPECT_FALSE(DocFiles(doc).LoadDocument(options));
    // Declining leaves dfRefused in the options in place of the format that was asked for.
    EXPECT_EQ(options.Format, dfRefused);
    EXPECT_EQ(Shown(), std::vector<std::string>{question});
  }
  {
    TMessageBoxScript::Instance().Begin({idYes});
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TDocOpeningOptions options;
    options.FileName = path;
    options.Format = dfRtf;
    EXPECT_TRUE(DocFiles(doc).LoadDocument(options));
    // After Yes, the detected format replaces the given one both in the caller's options and in
    // the document.
    EXPECT_EQ(options.Format, dfPlainText);
    EXPECT_EQ(DocFiles(doc).Format, dfPlainText);
  }
  {
    TMessageBoxScript::Instance().Begin();
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    // With the question switched off the load ends as after No, only without a box.
    DocFiles(doc).NoFormatQuestion = true;
    TDocOpeningOptions options;
    options.FileName = path;
    options.Format = dfRtf;
    EXPECT_FALSE(DocFiles(doc).LoadDocument(options));
    EXPECT_EQ(options.Format, dfRefused);
    EXPECT_TRUE(Shown().empty());
  }
}

// Ignores the bytes of the file and appends a fixed text, so finding that text in the document
// proves that this reader ran. It adds no paragraph mark; the one seen later comes from loading a
// whole document.
bool FakeDocxReader(TReaderContext& context) {
  AppendTextToParagraph(context, u"from the filter");
  return true;
}

TEST(OpenPipeline, FormatsWithoutAReaderAreNotAvailable) {
  TTempFolders folders;
  const std::string path = folders.Path("doc.docx");
  // The content type alone is enough for the file to be detected as DOCX; no document part is
  // needed.
  WriteFileBytes(path, TTestZip()
                           .Add("[Content_Types].xml",
                                "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")
                           .Bytes());
  TMessageBoxScript::Instance().Begin();
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TDocOpeningOptions options;
    options.FileName = path;
    EXPECT_FALSE(DocFiles(doc).LoadDocument(options));
    // Detection succeeds even though no reader exists, so the format is reported while the load
    // fails.
    EXPECT_EQ(options.Format, dfDocx);
    EXPECT_EQ(Shown(), std::vector<std::string>{Quoted("Error opening document \"%s\".", path)});
    // A failed load leaves the document with its one empty paragraph, not with none.
    EXPECT_EQ(DocCore(doc).ParCount(), 1);
    EXPECT_EQ(DocCore(doc).GetParLength(0), 0);
  }
  // A registered reader is used.
  RegisterDocumentReader(dfDocx, FakeDocxReader);
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).WholeDocument = true;
    TDocOpeningOptions options;
    options.FileName = path;
    EXPECT_TRUE(DocFiles(doc).LoadDocument(options));
    EXPECT_EQ(DocFiles(doc).Format, dfDocx);
    TParText text(*DocCore(doc).GetPar(0));
    EXPECT_EQ(std::u16string(text.Text), u"from the filter\x02");
  }
  // The table of readers outlives this test; without the reset, later DOCX loads would go through
  // the fake reader.
  ResetDocumentReaders();
}

TEST(OpenPipeline, MemoryBlocksAndTheFinalMark) {
  const std::string rtf = "{\\rtf1 one\\par two\\par}";
  // ParCount is the number of complete paragraphs the load reports in the options. The document
  // itself holds two paragraphs in each case, but the pasted one reports 1 because its last
  // paragraph has lost its mark.
  struct {
    bool Whole;
    uint16_t Flags;
    int32_t ParCount;
    std::u16string LastText;
  } cases[] = {
      // The empty paragraph after the last mark is dropped.
      {true, 0, 2, u"two\x02"},
      {false, 0, 2, u"two\x02"},
      // Content pasted into another document loses its final mark.
      {false, ddfInternalPaste, 1, u"two"},
  };
  for (const auto& c : cases) {
    // A new scope in each round, so the paste flag of one case does not reach the next.
    TDocDispFlagsScope flags(c.Flags);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).WholeDocument = c.Whole;
    TDocOpeningOptions options;
    InitMemoryOpeningOptions(options, rtf.data(), static_cast<int32_t>(rtf.size()), "clip");
    ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
    EXPECT_EQ(options.Format, dfRtf);
    EXPECT_EQ(options.ParCount, c.ParCount);
    ASSERT_EQ(DocCore(doc).ParCount(), 2);
    // The count kept for the main story has to agree with the number of paragraphs in the
    // document.
    EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 2);
    TParText text(*DocCore(doc).GetPar(1));
    EXPECT_EQ(std::u16string(text.Text), c.LastText);
    EXPECT_TRUE(DocFiles(doc).FilePath.empty());
  }
  // Text without a final mark: a whole document gets one; a fragment counts
  // only complete paragraphs.
  const std::string open = "{\\rtf1 one\\par two}";
  for (bool whole : {true, false}) {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).WholeDocument = whole;
    TDocOpeningOptions options;
    InitMemoryOpeningOptions(options, open.data(), static_cast<int32_t>(open.size()));
    ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
    EXPECT_EQ(options.ParCount, whole ? 2 : 1);
    // A whole document has a mark added after "two". The fragment is left as it is, so its last
    // character is the "o" of that word.
    EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(1)), whole ? chParMark : u'o');
  }
}

// Text typed before the caret first moves takes the format at the caret of
// the document just read, not an empty one (no font, size 0).
TEST(OpenPipeline, TheTypingFormatOfAFreshDocumentIsTheFormatAtTheCaret) {
  // RTF gives sizes in half-points, so \fs40 is 20 points and appears as 40 in the format. The
  // title uses the second font of the table, so falling back on the first would not go unnoticed.
  const std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}\\pard\\f1\\fs40\\b Title\\par}";
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFiles(doc).WholeDocument = true;
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, rtf.data(), static_cast<int32_t>(rtf.size()));
  ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
  ASSERT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
  // Fills TypingFormat, which the checks below read.
  DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, false);
  EXPECT_EQ(DocFormats(doc).TypingFormat[cpSize], 40);
  EXPECT_EQ(DocFormats(doc).TypingFormat[cpBold], 1);
  // The document gives fonts their numbers, so the expected one is taken from the first character
  // and not written out here.
  EXPECT_EQ(DocFormats(doc).TypingFormat[cpFont], DocFormats(doc).GetCharFormatAt(MakePos(0, 0))[cpFont]);
  EXPECT_NE(DocFormats(doc).TypingFormat[cpFont], 0);
}

TEST(OpenPipeline, CaretReadFromTheFileIsClamped) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  // The context has no data to read; it only serves to append text to the document.
  TReaderContext context(doc, "");
  AppendTextToParagraph(context, u"abc");
  AppendSpecialChar(context, chParMark);
  // The document is one paragraph, "abc" and its mark, so the valid offsets are 0 to 3, with 3
  // just before the mark. The two values are limited separately: {-3, 1} becomes {0, 1} with its
  // offset kept, and {5, 9} becomes {0, 3}.
  struct {
    int32_t Par, Offset, ExpectedPar, ExpectedOffset;
  } cases[] = {{-3, 1, 0, 1}, {5, 9, 0, 3}, {0, -2, 0, 0}, {0, 4, 0, 3}, {0, 2, 0, 2}};
  for (const auto& c : cases) {
    int32_t par = c.Par, offset = c.Offset;
    ClampLoadedCaret(context, par, offset);
    EXPECT_EQ(par, c.ExpectedPar);
    EXPECT_EQ(offset, c.ExpectedOffset);
  }
}

TEST(PostLoad, BorderSides) {
  const TBorderSide fallback{40, 1, 0, 80, {0, 0, 0}};
  // Widths are brought into the range 10 to 120, so 2 becomes 10 and 200 becomes 120. Style 3
  // turns into 1, while 255 stays. Style 0 takes the default's style 1 and width 40 if there is
  // one, and otherwise becomes 255 with width 0.
  struct {
    int32_t Style, Width;
    bool WithDefault;
    int32_t ExpectedStyle, ExpectedWidth;
  } cases[] = {
      {3, 2, false, 1, 10},   {3, 200, false, 1, 120}, {1, 60, false, 1, 60}, {255, 30, false, 255, 30},
      {0, 30, false, 255, 0}, {0, 30, true, 1, 40},    {1, 4, false, 1, 10},
  };
  for (const auto& c : cases) {
    // TBorderSide takes the width before the style, the reverse of the order in the cases.
    TBorderSide side{c.Width, c.Style, 0, 80, {0, 0, 0}};
    NormalizeBorderSide(side, c.WithDefault ? &fallback : nullptr);
    EXPECT_EQ(side.Style, c.ExpectedStyle);
    EXPECT_EQ(side.Width, c.ExpectedWidth);
  }
}

TEST(PostLoad, NormalStyleComesFirst) {
  // Moving the style at 2 to the front makes it 0 and shifts those before it up by one: 0 becomes
  // 1 and 1 becomes 2. Those after it keep their numbers, and -1, which refers to no style, stays.
  EXPECT_EQ(MapStyleIndexAfterMove(2, 2), 0);
  EXPECT_EQ(MapStyleIndexAfterMove(0, 2), 1);
  EXPECT_EQ(MapStyleIndexAfterMove(1, 2), 2);
  EXPECT_EQ(MapStyleIndexAfterMove(3, 2), 3);
  EXPECT_EQ(MapStyleIndexAfterMove(-1, 2), -1);

  const TDocPtr docOwner{NewHeadlessDoc()};

  TDoc& doc = *docOwner;
  TStyleList& styles = *DocFormats(doc).Styles;
  styles.InitDefault();
  const int32_t normal = styles.FindByBuiltInId(bsNormal);
  ASSERT_GE(normal, 0);
  // Move Normal to the third place by hand, with a paragraph and a style
  // that refer to it and to the style before it.
  TStyle* moved = styles.Style(normal);
  styles.Delete(normal);
  styles.Insert(2, moved);
  TStyle* first = styles.Style(0);
  // At this point 2 is Normal and 1 is the style just before it. After the move these references
  // must read 0 and 2, and still lead to the same styles.
  first->BasedOn = 2;
  first->Next = 1;
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppStyle, 2);
  TReaderContext context(doc, "");
  FixStylesAfterLoad(context);
  EXPECT_EQ(styles.Style(0), moved);
  EXPECT_EQ(styles.Style(1), first);
  EXPECT_EQ(first->BasedOn, 0);
  EXPECT_EQ(first->Next, 2);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), 0);
}

TEST(PostLoad, StyleLanguagesListsAndRowEndParagraphs) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFormats(doc).Styles->InitDefault();
  TStyle& normal = *DocFormats(doc).Styles->Style(0);
  normal.CharFormat[cpLanguage] = 1031;
  ParFormatClearProp(normal.ParFormat, ppList);
  // The built-in numbers of the headings follow each other, so this is the second level. Its
  // paragraph is expected to get outline level 1, as levels count from 0.
  const int32_t heading = DocFormats(doc).Styles->FindByBuiltInId(bsHeading1 + 1);
  ASSERT_GT(heading, 0);
  TReaderContext context(doc, "");
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppStyle, heading);
  AppendTextToParagraph(context, u"Title");
  AppendSpecialChar(context, chParMark);
  // A paragraph holding a row end after a character format.
  AppendReaderParagraph(context);
  context.CurrentPar->AppendCode(icFont + 1, 24);
  context.CurrentPar->AppendCode(icRowEnd, 0);
  {
    TDocDispFlagsScope keep(ddfKeepStyleLanguage);
    // This run must come first: the flag keeps the language, and the second run, without it,
    // clears it for good. The second run also works on a document that has already been through
    // these steps.
    FixStylesAfterLoad(context);
    EXPECT_EQ(normal.CharFormat[cpLanguage], 1031);
  }
  FixStylesAfterLoad(context);
  EXPECT_EQ(normal.CharFormat[cpLanguage], UndefinedProp);
  // The list property was cleared above; in Normal it must end as a definite 0, not as undefined.
  EXPECT_EQ(ParFormatGetProp(normal.ParFormat, ppList), 0);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppOutlineLevel), 1);
  TPar& row = *DocCore(doc).GetPar(1);
  EXPECT_EQ(std::memcmp(&row.Format, &RowEndParFormat(), sizeof(TParFormat)), 0);
  // Two codes were appended, the character format and the row end; only the row end may remain, so
  // the length is that of a single code.
  ASSERT_EQ(row.Text->Length(), InlineCodeSize);
  EXPECT_EQ(CodeAt(row.Text->Data()), icRowEnd);
}

// Values equal to those of the base style become undefined and so are inherited, while values of
// the style's own stay.
TEST(PostLoad, CompleteStyleFormatsBecomeDifferences) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFormats(doc).Styles->InitDefault();
  TStyleList& styles = *DocFormats(doc).Styles;
  TStyle& normal = *styles.Style(0);
  normal.CharFormat[cpSize] = 24;
  const int32_t index = styles.AddStyle();
  TStyle& derived = *styles.Style(index);
  derived.BasedOn = 0;
  derived.CharFormat[cpSize] = 24;  // the same as its base
  derived.CharFormat[cpBold] = 1;   // its own
  ParFormatSetProp(normal.ParFormat, ppAlignment, 1);
  ParFormatSetProp(derived.ParFormat, ppAlignment, 1);
  ParFormatSetProp(derived.ParFormat, ppStyle, index);
  TReaderContext context(doc, "");
  // Tells FixStylesAfterLoad that the styles hold complete formats, so it has to be set before the
  // call.
  context.StylesRelative = false;
  FixStylesAfterLoad(context);
  EXPECT_EQ(derived.CharFormat[cpSize], UndefinedProp);
  EXPECT_EQ(derived.CharFormat[cpBold], 1);
  // The style's own number is kept when the rest of its paragraph format is reduced, since it
  // names the style and is not inherited from the base.
  EXPECT_EQ(ParFormatGetProp(derived.ParFormat, ppStyle), index);
  EXPECT_EQ(ParFormatGetProp(derived.ParFormat, ppAlignment), UndefinedProp);
}

}  // namespace

}  // namespace openpipelinetest
