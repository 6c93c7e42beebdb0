// The document window in the running program: its scroll bars, the close
// question of a modified document and files dropped from the file manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestPictures.h"
#include "foundation/controls/ScrollBarEx.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/split/SplitView.h"
#include "platform/testing/TestInput.h"

namespace docwindowtest {

namespace {

// Characters of the main text that stand for pictures.
int32_t PictureCount(TDoc& doc) {
  int32_t n = 0;
  // The loop takes the story's end as the index of its last paragraph, so the bound is inclusive;
  // with < a picture in the last paragraph would be missed.
  for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    // The comparison adds 1 for a picture character and 0 for others, so two pictures in one
    // paragraph count as two.
    for (int32_t i = 0; i < par.CharCount; ++i) n += par.GetChar(i) == chShape;
  }
  return n;
}

// About thirty pages of plain paragraphs.
std::string LongRtf() {
  std::vector<std::string> paragraphs;
  std::string line;
  // The sentence has 51 characters with its closing space, so a paragraph holds 612 besides its
  // number, and the 150 paragraphs about 92,000.
  for (int i = 0; i < 12; ++i) line += "A sentence that fills the line of a long document. ";
  for (int i = 0; i < 150; ++i) paragraphs.push_back(std::to_string(i + 1) + ". " + line);
  return MakeRtf(paragraphs);
}

}  // namespace

TEST(DocWindow, ALongDocumentShowsItsVerticalBarWhoseArrowScrolls) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, LongRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDocForm* form = kdr.ActiveWindow();
    // A failed ASSERT returns from the lambda only, not from the test body, so the code after
    // RunKdr still runs.
    ASSERT_NE(form, nullptr);
    kdr.Idle();
    TScrollBarEx* bar = form->VertScrollBar;
    ASSERT_TRUE(bar->Visible());
    EXPECT_GT(bar->Width(), 0);
    // The range grows while the pages are laid out in the background.
    kdr.WaitFor([&] { return bar->Max > 10 * bar->Page; });
    // The result of the wait is not looked at; this check is what fails the test when the range
    // never grows past ten pages of the bar.
    EXPECT_GT(bar->Max, 10 * bar->Page);
    const int32_t before = DocView(*kdr.ActiveDoc()).ViewOrigin.Y;
    // A click on the down arrow scrolls one step.
    const TRect down = bar->PartRect(sbpSecondArrow);
    // An arrow rectangle without height would put the click below on no real target, so the test
    // stops here first.
    ASSERT_LT(down.Top, down.Bottom);
    SimulateClick(bar, (down.Left + down.Right) / 2, (down.Top + down.Bottom) / 2);
    kdr.Idle();
    EXPECT_GT(DocView(*kdr.ActiveDoc()).ViewOrigin.Y, before);
    // The bar and the view must agree exactly: the position is compared with the origin's Y
    // without any conversion.
    EXPECT_EQ(bar->Position, DocView(*kdr.ActiveDoc()).ViewOrigin.Y);
  }));
}

TEST(DocWindow, ClosingAModifiedDocumentsWindowAsksAndCancelKeepsItWhileSaveWrites) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  const std::string original = MakeRtf({"Dear reader."});
  WriteFileBytes(path, original);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    kdr.Type("Hello ");
    // The answer is queued before Close, since the question comes up while the window is closing.
    kdr.Answer({idCancel});
    form->Close();
    kdr.Idle();
    // The list of shown boxes grows over the session: one entry after the cancelled close, two
    // after the second close further down.
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("letter.rtf"), std::string::npos) << kdr.Shown()[0].Text;
    ASSERT_EQ(kdr.OpenDocs().size(), 1u);
    ASSERT_EQ(kdr.ActiveWindow(), form);
    EXPECT_TRUE(form->Visible());
    // Cancel must leave the disk alone too, so the file is compared byte for byte with what was
    // written before the start.
    EXPECT_EQ(ReadFileBytes(path), original);
    // Save: the document is written and its window goes.
    kdr.Answer({idYes});
    form->Close();
    kdr.Idle();
    EXPECT_EQ(kdr.Shown().size(), 2u);
    EXPECT_TRUE(kdr.OpenDocs().empty());
  }));
  // A second run, started without a document, reads the file back, so the text must come from
  // disk. The typing went in at the start, which gives "Hello " before "Dear reader."
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{},
                     [&](TKdrSession& kdr) { EXPECT_EQ(kdr.ReadDocumentText(path), "Hello Dear reader."); }));
}

TEST(DocWindow, APictureFileDroppedFromTheFileManagerIsSavedWithTheDocumentAndTheFileStays) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  const std::string png = tmp.Path("pictures/red.png");
  const std::string bytes = RedPngBytes(30, 20);
  WriteFileBytes(path, MakeRtf({"Dear reader."}));
  WriteFileBytes(png, bytes);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    kdr.Idle();
    // The file manager offers the file as a URI list and as its text.
    const std::string uri = "file://" + png;
    const TPoint at{form->Areas.Doc.Left + 40, form->Areas.Doc.Top + 40};
    // The source allows copy and move, and the window has to answer copy: a source told of a move
    // may delete its file.
    EXPECT_EQ(SimulateForeignDrop(form, at, {{"text/uri-list", uri + "\r\n"}, {"text/plain", uri}}, deCopy | deMove),
              deCopy);
    kdr.Idle();
    // Exactly one picture, although the same file was offered in two formats.
    EXPECT_EQ(PictureCount(*kdr.ActiveDoc()), 1);
    // The plain text format carries the same URI, so finding "file:" in the text would mean that
    // it was inserted as words.
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()).find("file:"), std::string::npos);
    // Saved as the user saves it.
    if (FindCommandExecutor(cmdSave))
      kdr.Command(cmdSave);
    else
      EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).Save(), scSaved);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  EXPECT_EQ(ReadFileBytes(png), bytes);
  // \pngblip is the RTF keyword for embedded PNG data, so the picture is in the document itself.
  // The failure message is cut to 3000 bytes to stay readable.
  EXPECT_NE(ReadFileBytes(path).find("\\pngblip"), std::string::npos) << ReadFileBytes(path).substr(0, 3000);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(PictureCount(*kdr.ActiveDoc()), 1);
    EXPECT_NE(kdr.DocText(*kdr.ActiveDoc()).find("Dear reader."), std::string::npos);
  }));
}

TEST(DocWindow, ASplitWindowKeepsTheInterfaceRefreshingAfterAPaneSwitchAndRendersItsOtherPaneWhenIdle) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/split.rtf");
  WriteFileBytes(path, MakeRtf({"First line.", "Second line."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_TRUE(doc && form);
    kdr.Command(cmdSplit);
    kdr.Idle();
    ASSERT_TRUE(form->IsSplit());
    kdr.Command(cmdSwitchPane);
    kdr.Idle();
    EXPECT_EQ(form->Split().Side, 1);
    // Typing after the switch still refreshes the interface.
    const uint32_t refreshes = kdr.Main().RefreshCount();
    // The bitmap is dereferenced on the next line, so it has to exist by now.
    ASSERT_TRUE(form->Split().Bitmap);
    // Taken before the typing, as the old picture for the pixel comparison below.
    const TBitmap before(*form->Split().Bitmap);
    kdr.Type("Typed ");
    kdr.Idle();
    EXPECT_GT(kdr.Main().RefreshCount(), refreshes);
    // The other pane's picture follows the edit once the user rests.
    EXPECT_TRUE(kdr.WaitFor([&] { return !DocCore(*doc).Mode(mfInactivePaneStale); }, 3000));
    // Only the inactive pane's rectangle is compared, so changes elsewhere in the window cannot
    // satisfy the check.
    EXPECT_GT(ChangedPixels(before, *form->Split().Bitmap, form->Areas.InactivePane), 0);
    kdr.Command(cmdSave);
    kdr.Idle();
    EXPECT_NE(kdr.ReadDocumentText(path).find("Typed "), std::string::npos);
  }));
}

}  // namespace docwindowtest
