// The document dispatcher: opening, creating and closing documents, the
// open list and the active document, a file opened twice, the question
// before a changed document is read again or closed, the limit of open
// documents and the format helpers.
#include "document/files/dispatcher/DocDispatcher.h"

#include <gtest/gtest.h>

#include "document/editing/clipboard/Paste.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "tests/document/files/dispatcher/DispatcherTestSupport.h"

namespace {

using Dispatcher = DispatcherTest;

// Opens two files, then closes them in reverse, checking after each step that the list, the active
// document and the recent lists agree.
TEST_F(Dispatcher, OpenAndCloseKeepTheListAndTheActiveDocument) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  const std::string b = WriteRtf("work/b.rtf", "Beta");
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  ASSERT_TRUE(D().OpenDocument(b, dfDetect, 0));
  // ASSERT rather than EXPECT, because the next lines index the list and would read past its end
  // if a document were missing.
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  TDoc* docA = D().OpenDocuments()[0];
  TDoc* docB = D().OpenDocuments()[1];
  EXPECT_EQ(DocFiles(*docA).FilePath, a);
  EXPECT_EQ(FirstParText(*docB), "Beta");
  EXPECT_EQ(GetActiveDoc(), docB);
  EXPECT_EQ(D().OpenedCount, 2);
  // Entry 0 is the newest: b was opened last and stands before a.
  EXPECT_EQ(RecentFileLists().RecentDocs[0], b);

  // Closing the active document makes the one active before it active.
  D().CloseDocument(docB, true);
  EXPECT_EQ(D().OpenDocuments(), std::vector<TDoc*>{docA});
  EXPECT_EQ(GetActiveDoc(), docA);
  EXPECT_EQ(RecentFileLists().RecentlyClosed[0], b);
  D().CloseDocument(docA, true);
  EXPECT_TRUE(D().OpenDocuments().empty());
  EXPECT_EQ(GetActiveDoc(), nullptr);
}

TEST_F(Dispatcher, OpeningAnOpenFileActivatesTheFirstDocument) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  const std::string b = WriteRtf("work/b.rtf", "Beta");
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  ASSERT_TRUE(D().OpenDocument(b, dfDetect, 0));
  TDoc* first = D().OpenDocuments()[0];
  // The same file by another spelling of its path.
  EXPECT_FALSE(D().OpenDocument(Folders.Path("work/../work/./a.rtf"), dfDetect, 0));
  // False here means that no document was added, not that something failed: the list still has two
  // entries, the first document became active and no message was shown.
  EXPECT_EQ(D().OpenDocuments().size(), 2u);
  EXPECT_EQ(GetActiveDoc(), first);
  // The entry moves to the front under the path first used, not under the spelling with "..".
  EXPECT_EQ(RecentFileLists().RecentDocs[0], a);
  EXPECT_TRUE(ShownTexts().empty());
  // OpenPath the same way.
  D().ActivateDocument(*D().OpenDocuments()[1]);
  EXPECT_FALSE(D().OpenPath(a));
  EXPECT_EQ(GetActiveDoc(), first);
}

// Opens the same path three times while its document is marked as changed: answered No, under the
// start-up flag, and answered Yes.
TEST_F(Dispatcher, AChangedDocumentIsReadAgainOnlyWhenTheUserAgrees) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  TDoc* edited = D().OpenDocuments()[0];
  DocState(*edited).SetModified(true);

  // No: the edited document stays.
  TMessageBoxScript::Instance().Push(idNo);
  EXPECT_FALSE(D().OpenDocument(a, dfDetect, 0));
  ASSERT_EQ(D().OpenDocuments().size(), 1u);
  EXPECT_EQ(D().OpenDocuments()[0], edited);
  EXPECT_TRUE(DocState(*edited).Modified);
  ASSERT_EQ(ShownTexts().size(), 1u);
  EXPECT_NE(ShownTexts()[0].find("a.rtf"), std::string::npos);

  // During start-up nothing is asked.
  {
    // The flag holds for this block only; it has to be gone before the Yes case below, which needs
    // the question again. No answer is pushed, and the message count staying at 1 shows that none
    // was needed.
    const TDocDispFlagsScope startup(ddfStartupDocuments);
    EXPECT_FALSE(D().OpenDocument(a, dfDetect, 0));
    EXPECT_EQ(ShownTexts().size(), 1u);
  }

  // Yes: the file is read again into a new, unchanged document.
  TMessageBoxScript::Instance().Push(idYes);
  EXPECT_TRUE(D().OpenDocument(a, dfDetect, 0));
  // Still one document: the newly read one took the place of the old one. From here on the test
  // goes through the list and no longer uses the pointer "edited".
  ASSERT_EQ(D().OpenDocuments().size(), 1u);
  EXPECT_FALSE(DocState(*D().OpenDocuments()[0]).Modified);
  EXPECT_EQ(GetActiveDoc(), D().OpenDocuments()[0]);
}

// The failed open shows one message and leaves the list, the active document and the counter as
// they were.
TEST_F(Dispatcher, AFileThatCannotBeReadAddsNothing) {
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_FALSE(D().OpenDocument(Folders.Path("work/missing.rtf"), dfDetect, 0));
  EXPECT_TRUE(D().OpenDocuments().empty());
  EXPECT_EQ(GetActiveDoc(), nullptr);
  EXPECT_EQ(D().OpenedCount, 0);
  EXPECT_EQ(ShownTexts().size(), 1u);
}

TEST_F(Dispatcher, TheViewModeFollowsTheExtension) {
  // SetUp saves these two modes but does not reset them, so the test sets both, to different
  // values that tell the two cases apart.
  LiveOptions().NewDocViewMode = vmPrintLayout;
  LiveOptions().NewDocViewModeTxt = vmDraftWrapped;
  struct TCase {
    const char* Name;
    uint8_t ViewMode;
  };
  // Every file gets the same RTF content, so a difference in view mode can come only from the
  // name. "b.RTF" shows that case does not matter, and "e" that a name without an extension gets
  // the text mode.
  const TCase cases[] = {{"work/a.rtf", vmPrintLayout},
                         {"work/b.RTF", vmPrintLayout},
                         {"work/c.txt", vmDraftWrapped},
                         {"work/d.log", vmDraftWrapped},
                         {"work/e", vmDraftWrapped}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(D().OpenDocument(WriteRtf(c.Name, "x"), dfDetect, 0));
    // The documents of earlier rounds stay open, so the one just opened is at the back of the
    // list.
    EXPECT_EQ(DocView(*D().OpenDocuments().back()).ViewMode, c.ViewMode);
  }
}

TEST_F(Dispatcher, TheUntouchedStartupDocumentGivesWayToTheFirstFileOpened) {
  // ORed in, so the bit set by SetUp stays on. TearDown puts the saved flags back.
  GeneralOptions.Flags |= 0x1000000;
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  const std::string b = WriteRtf("work/b.rtf", "Beta");
  ASSERT_NE(D().NewDocumentQuietly(), nullptr);
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  // Two documents were made but one is left: a.rtf took the place of the untouched one.
  ASSERT_EQ(D().OpenDocuments().size(), 1u);
  EXPECT_EQ(DocFiles(*D().OpenDocuments()[0]).FilePath, a);
  // Only the first document opened replaces it.
  ASSERT_TRUE(D().OpenDocument(b, dfDetect, 0));
  EXPECT_EQ(D().OpenDocuments().size(), 2u);
}

// The counterpart of the test above: the same flag and the same steps, but the document is marked
// as changed first, so it keeps its place and the file is added behind it.
TEST_F(Dispatcher, AChangedStartupDocumentStays) {
  GeneralOptions.Flags |= 0x1000000;
  TDoc* startup = D().NewDocumentQuietly();
  ASSERT_NE(startup, nullptr);
  DocState(*startup).SetModified(true);
  ASSERT_TRUE(D().OpenDocument(WriteRtf("work/a.rtf", "Alpha"), dfDetect, 0));
  EXPECT_EQ(D().OpenDocuments().size(), 2u);
  EXPECT_EQ(D().OpenDocuments()[0], startup);
}

TEST_F(Dispatcher, NoMoreThanAHundredDocuments) {
  // Fills the list exactly to the limit. The number streamed at the end tells which document
  // failed.
  for (int i = 0; i < MaxOpenDocuments; ++i) ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false)) << i;
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  // One OK for each refused call. OpenDocument, NewDocument and OpenPath are tried in turn, and
  // the three messages counted below show that each reports the limit once.
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_FALSE(D().OpenDocument(a, dfDetect, 0));
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_FALSE(D().NewDocument(std::string(), dfRtf, false));
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_FALSE(D().OpenPath(a));
  ASSERT_EQ(ShownTexts().size(), 3u);
  // The number is written out instead of using MaxOpenDocuments, so a change of that constant
  // makes this test fail.
  EXPECT_EQ(ShownTexts()[0], Format(Txt(txtTooManyDocuments), {100}));
  EXPECT_EQ(D().OpenDocuments().size(), 100u);
  // A restored safe copy still opens, and so does everything while the
  // limit is lifted.
  EXPECT_TRUE(D().OpenDocument(a, dfDetect, odRestoredSafeCopy));
  {
    const TDocDispFlagsScope lifted(ddfNoDocumentLimit);
    EXPECT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  }
  // 100 from the loop, one safe copy and one made while the limit was lifted. The three refused
  // calls added nothing.
  EXPECT_EQ(D().OpenDocuments().size(), 102u);
}

TEST_F(Dispatcher, ClosingAChangedDocumentAsks) {
  ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  TDoc* doc = D().OpenDocuments()[0];
  // Unchanged: closes without a question.
  EXPECT_TRUE(D().QueryCloseDocument(*doc));
  EXPECT_TRUE(ShownTexts().empty());

  DocState(*doc).SetModified(true);
  // Cancel forbids closing and No allows it. No does not clear the changed mark either, so the Yes
  // cases below are asked again.
  TMessageBoxScript::Instance().Push(idCancel);
  EXPECT_FALSE(D().QueryCloseDocument(*doc));
  TMessageBoxScript::Instance().Push(idNo);
  EXPECT_TRUE(D().QueryCloseDocument(*doc));
  ASSERT_EQ(ShownTexts().size(), 2u);
  // The message carries the file name without its folder: what follows the last slash. Were there
  // no slash, rfind would give npos, npos + 1 wraps to 0 and the whole path would be taken.
  const std::string name = DocFiles(*doc).FilePath.substr(DocFiles(*doc).FilePath.rfind('/') + 1);
  EXPECT_EQ(ShownTexts()[0], Format(Txt(txtSaveChangesQuestion), {name}));

  // Yes saves first: the untitled document asks for a name; a cancelled
  // dialog keeps it open, a save lets it close.
  TMessageBoxScript::Instance().Push(idYes);
  EXPECT_FALSE(D().QueryCloseDocument(*doc));
  const std::string target = Folders.Path("work/Saved.rtf");
  TMessageBoxScript::Instance().Push(idYes);
  // Runs while QueryCloseDocument is waiting in the dialog. It holds "target" by reference, which
  // is fine because the call returns before the variable goes out of scope.
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    d.SetFileNameText(target);
    d.Accept();
  });
  EXPECT_TRUE(D().QueryCloseDocument(*doc));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(DocFiles(*doc).FilePath, target);
  EXPECT_FALSE(DocState(*doc).Modified);
}

TEST_F(Dispatcher, FindingDocuments) {
  const std::string a = WriteRtf("work/a.rtf", "Alpha");
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  TDoc* doc = D().OpenDocuments()[0];
  EXPECT_EQ(D().FindOpenDocument(a, false), doc);
  // The doubled slash still leads to the open document, so the paths are not compared letter by
  // letter as given.
  EXPECT_EQ(D().FindOpenDocument(Folders.Path("work//a.rtf"), true), doc);
  // Names differ by case on this system: another file.
  EXPECT_EQ(D().FindOpenDocument(Folders.Path("work/A.rtf"), true), nullptr);
  EXPECT_TRUE(D().IsDocumentOpen(a));
  EXPECT_EQ(D().FindDocumentBySerial(DocState(*doc).Serial), doc);
  // One document is open, so a serial 1000 higher cannot belong to another one.
  EXPECT_EQ(D().FindDocumentBySerial(DocState(*doc).Serial + 1000), nullptr);
}

TEST_F(Dispatcher, FormatHelpers) {
  EXPECT_EQ(FormatToSaveFilterIndex(dfRtf), 1);
  EXPECT_EQ(FormatToSaveFilterIndex(dfDocx), 3);
  EXPECT_EQ(FormatToSaveFilterIndex(dfEncrypted), 4);
  EXPECT_EQ(FormatToSaveFilterIndex(dfPlainText), 5);
  // Converts each format to its filter index and back. This also covers dfDoc, whose index is not
  // checked above.
  for (int32_t format : {dfRtf, dfDoc, dfDocx, dfEncrypted, dfPlainText})
    EXPECT_EQ(SaveFilterIndexToFormat(FormatToSaveFilterIndex(format)), format);
  EXPECT_FALSE(IsWritableFormat(dfOdt));
  EXPECT_FALSE(IsWritableFormat(dfWri));
  EXPECT_EQ(FormatFromShortName("DOCX"), dfDocx);
  // The short name must be in upper case. An unknown one gives the lowest int32_t value,
  // -2147483648, which is none of the indexes or formats a caller would expect by accident.
  EXPECT_EQ(FormatFromShortName("docx"), static_cast<int32_t>(0x80000000u));
  struct TCase {
    const char* Path;
    uint8_t PictureType;
    bool Document;
  };
  // 255 stands for "not a picture". The extension is read without regard to case and from the last
  // part of the path only: "/a.png/x" has a dot in its folder name but counts as having no
  // extension.
  const TCase cases[] = {{"/a/photo.JPEG", 3, false}, {"/a/photo.jpg", 3, false}, {"/a/x.svg", 6, false},
                         {"/a/x.bmp", 0, false},      {"/a/x.Docx", 255, true},   {"/a/x", 255, false},
                         {"/a.png/x", 255, false},    {"/a/x.cod", 255, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(GetPictureFileType(c.Path), c.PictureType);
    EXPECT_EQ(IsPictureFile(c.Path), c.PictureType != 255);
    EXPECT_EQ(HasDocumentExtension(c.Path), c.Document);
  }
  EXPECT_TRUE(IsProjectFile("/a/Set.KDPR"));
  EXPECT_TRUE(IsSafeFileType("/a/page.HTML"));
  EXPECT_FALSE(IsSafeFileType("/a/run.sh"));
}

TEST_F(Dispatcher, TheOpenListSortsByFileName) {
  const std::string b = WriteRtf("work/b.rtf", "B");
  const std::string a = WriteRtf("other/A.rtf", "A");
  ASSERT_TRUE(D().OpenDocument(b, dfDetect, 0));
  ASSERT_TRUE(D().OpenDocument(a, dfDetect, 0));
  // The names of entries j and i, compared without regard to case.
  EXPECT_LT(D().CompareOpenDocumentsByName(0, 1), 0);
  EXPECT_GT(D().CompareOpenDocumentsByName(1, 0), 0);
  EXPECT_EQ(D().CompareOpenDocumentsByName(0, 0), 0);
}

TEST_F(Dispatcher, TheDocumentBarMovesAndSortsTheOpenListAndClosingLeavesTheSelection) {
  const std::string b = WriteRtf("work/b.rtf", "B");
  const std::string a2 = WriteRtf("other/a.rtf", "A");
  const std::string a1 = WriteRtf("work/A.rtf", "A");
  ASSERT_TRUE(D().OpenDocument(b, dfDetect, 0));
  ASSERT_TRUE(D().OpenDocument(a2, dfDetect, 0));
  ASSERT_TRUE(D().OpenDocument(a1, dfDetect, 0));
  const std::vector<TDoc*> opened = D().OpenDocuments();
  // The index is the place after the move: b, a, A becomes a, A, b.
  D().MoveOpenDocument(*opened[0], 2);
  EXPECT_EQ(D().OpenDocuments(), (std::vector<TDoc*>{opened[1], opened[2], opened[0]}));
  // An index past the end counts as the last place.
  D().MoveOpenDocument(*opened[0], 99);
  EXPECT_EQ(D().OpenDocuments().back(), opened[0]);
  // Equal names keep the order in which the documents were made.
  D().MoveOpenDocument(*opened[2], 0);
  ASSERT_EQ(D().OpenDocuments().front(), opened[2]);
  D().SortOpenDocumentsByName();
  EXPECT_EQ(D().OpenDocuments(), (std::vector<TDoc*>{opened[1], opened[2], opened[0]}));
  // Closing must also take the document out of the selection, or a pointer to a closed document
  // would stay there.
  D().SelectedDocuments = {opened[0], opened[1]};
  D().CloseDocument(opened[1], true);
  EXPECT_EQ(D().SelectedDocuments, (std::vector<TDoc*>{opened[0]}));
}

}  // namespace

namespace {

TEST_F(Dispatcher, DroppedFilesOpenUpToTheLimit) {
  // One short of the limit, 99 documents, which leaves room for exactly one of the dropped files.
  for (int i = 0; i < MaxOpenDocuments - 1; ++i) ASSERT_TRUE(D().NewDocument(std::string(), dfRtf, false));
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  const std::string c = WriteRtf("work/c.rtf", "C");
  TMessageBoxScript::Instance().Push(idOK);
  // a.rtf becomes the hundredth document, the empty name is passed over without a message, and
  // b.rtf meets the limit. c.rtf is not tried; it would have brought a second message.
  D().DropFiles({a, "", b, c}, dmOpen);
  EXPECT_EQ(D().OpenDocuments().size(), 100u);
  EXPECT_EQ(DocFiles(*D().OpenDocuments().back()).FilePath, a);
  // One limit message: the loop stops there.
  EXPECT_EQ(ShownTexts().size(), 1u);
}

TEST_F(Dispatcher, DroppedFilesAsLinksAreSeparatedBySpaces) {
  const std::string a = WriteRtf("work/a.rtf", "A");
  const std::string b = WriteRtf("work/b.rtf", "B");
  // Without a document one is made for them.
  D().DropFiles({a, b}, dmLink);
  ASSERT_EQ(D().OpenDocuments().size(), 1u);
  // The document holds the paths themselves, not the contents of the files, with one space between
  // them and none at the end.
  EXPECT_EQ(FirstParText(*D().OpenDocuments()[0]), a + " " + b);
}

}  // namespace

namespace {

TEST_F(Dispatcher, APictureOpensAsADocumentNamedAfterIt) {
  const std::string picture = Folders.Path("work/photo.png");
  // Works on a copy in the test's own folder. copy_file fails if the target already exists, so it
  // relies on that folder being fresh.
  std::filesystem::copy_file(SourceDir() + "/tests/data/paint/table.png", picture);
  EXPECT_TRUE(D().OpenPath(picture));
  ASSERT_EQ(D().OpenDocuments().size(), 1u);
  TDoc& doc = *D().OpenDocuments()[0];
  EXPECT_EQ(DocObjects(doc).Shapes.size(), 1u);
  // Putting the picture in does not count as a change, so closing this document would not ask to
  // save it.
  EXPECT_FALSE(DocState(doc).Modified);
  // photo.png in the folder of the untitled name, with its extension.
  const std::string name = DocFiles(doc).FilePath.substr(DocFiles(doc).FilePath.rfind('/') + 1);
  EXPECT_EQ(name, "photo.rtf");
  // rfind with position 0 can match only at the very start, so this checks that the path begins
  // with the documents folder.
  EXPECT_NE(DocFiles(doc).FilePath.rfind(GetDocumentHost().DocumentsFolder(), 0), std::string::npos);
  // A second time the name is taken: the untitled name stays.
  EXPECT_TRUE(D().OpenPath(picture));
  ASSERT_EQ(D().OpenDocuments().size(), 2u);
  EXPECT_NE(
      DocFiles(*D().OpenDocuments()[1]).FilePath.substr(DocFiles(*D().OpenDocuments()[1]).FilePath.rfind('/') + 1),
      "photo.rtf");
  // The commands that centre the picture ran on the new document.
  ASSERT_GE(Host.Commands.size(), 2u);
  // The first two entries come from the first picture, so both name its document, and their order
  // is checked as well.
  EXPECT_EQ(Host.Commands[0], std::make_pair(9081, &doc));
  EXPECT_EQ(Host.Commands[1], std::make_pair(4220, &doc));
}

}  // namespace
