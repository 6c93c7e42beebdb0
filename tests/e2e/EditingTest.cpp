// Editing in the running program: what is typed shows in the document
// window at once, and typed words come back out one undo step at a time.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/docwindow/form/DocForm.h"

namespace editingtest {

namespace {

TEST(Editing, TypedTextShowsInTheDocumentWindow) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello", "world"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 5), 0, 0}, 4);
    kdr.Idle();
    TBitmap before(1, 1);
    GrabWindowImage(*window, before);
    // The caret's place in the window; the text goes in to the right of it
    // on its line.
    const TPoint at = window->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
    const int32_t line = std::max(DocSelection(doc).CaretGeometry[1], 10);
    const TRect typedArea{at.X + 2, at.Y, at.X + 80, at.Y + line};
    kdr.Type(" there");
    ASSERT_EQ(kdr.DocText(doc), "Hello there\r\nworld");
    TBitmap typed(1, 1);
    GrabWindowImage(*window, typed);
    // More than the caret that moved.
    EXPECT_GT(ChangedPixels(before, typed, typedArea), 60);
    // The paragraph before the text did not change.
    EXPECT_EQ(ChangedPixels(before, typed, TRect{std::max(at.X - 30, 0), at.Y, at.X - 2, at.Y + line}), 0);
  }));
}

// Dark pixels of a window picture inside a rectangle.
int32_t InkIn(const TBitmap& picture, const TRect& r) {
  int32_t ink = 0;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) {
      const uint32_t c = picture.Pixel(x, y);
      if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128) ++ink;
    }
  return ink;
}

TEST(Editing, TheCaretAtTheEndOfALongLineStandsAtTheDrawnText) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  WriteFileBytes(path, MakeRtf({"The quick brown fox jumps over the lazy dog and runs far away"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 61), 0, 0}, 4);
    window->HideDocCaret();
    kdr.Idle();
    TBitmap picture(1, 1);
    GrabWindowImage(*window, picture);
    const TPoint at = window->DocToClient(
        TPoint{DocSelection(doc).CaretX + DocSelection(doc).CaretGeometry[2], DocSelection(doc).CaretY});
    const int32_t line = std::max(DocSelection(doc).CaretGeometry[1], 10);
    // The last letter ends just before the caret, and nothing is drawn
    // after it.
    EXPECT_GT(InkIn(picture, TRect{at.X - 4, at.Y, at.X, at.Y + line}), 0) << at.X;
    EXPECT_EQ(InkIn(picture, TRect{at.X + 2, at.Y, at.X + 40, at.Y + line}), 0) << at.X;
  }));
}

TEST(Editing, OneUndoTakesBackATypedWord) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 5), 0, 0}, 4);
    kdr.Type(" big world");
    ASSERT_EQ(kdr.DocText(doc), "Hello big world");
    // The word with the space before it, then the word before that with
    // its space.
    ASSERT_TRUE(kdr.ClickMenu(cmdUndo));
    EXPECT_EQ(kdr.DocText(doc), "Hello big");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "Hello");
    EXPECT_FALSE(kdr.MenuEnabled(cmdUndo));
    // Redo makes the first word again with its space.
    ASSERT_TRUE(kdr.ClickMenu(cmdRedo));
    EXPECT_EQ(kdr.DocText(doc), "Hello big");
  }));
}

// After Ctrl+Z, Ctrl+Y, a paste and an undo from the menu the window's
// caret stands where the document's caret went, without waiting for the
// next key.
TEST(Editing, TheCaretMovesWithUndoAndRedo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 5), 0, 0}, 4);
    kdr.Type(" big world");
    kdr.Idle();
    ASSERT_EQ(kdr.DocText(doc), "Hello big world");
    const auto drawnAtCaret = [&] {
      return window->CaretPos() == window->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
    };
    EXPECT_TRUE(drawnAtCaret());
    const TPoint typed = window->CaretPos();
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    ASSERT_EQ(kdr.DocText(doc), "Hello big");
    EXPECT_TRUE(drawnAtCaret());
    EXPECT_LT(window->CaretPos().X, typed.X);
    kdr.Key('Y', ssCtrl);
    kdr.Idle();
    ASSERT_EQ(kdr.DocText(doc), "Hello big world");
    EXPECT_TRUE(drawnAtCaret());
    EXPECT_EQ(window->CaretPos(), typed);
    // A paste by its hot key, and its undo from the menu.
    kdr.Key('A', ssCtrl);
    kdr.Key('C', ssCtrl);
    kdr.Key(VK_END, ssCtrl);
    kdr.Key('V', ssCtrl);
    kdr.Idle();
    ASSERT_EQ(kdr.DocText(doc), "Hello big world Hello big world\r\n");
    EXPECT_TRUE(drawnAtCaret());
    EXPECT_NE(window->CaretPos(), typed);
    ASSERT_TRUE(kdr.ClickMenu(cmdUndo));
    kdr.Idle();
    ASSERT_EQ(kdr.DocText(doc), "Hello big world");
    EXPECT_TRUE(drawnAtCaret());
    EXPECT_EQ(window->CaretPos(), typed);
  }));
}

}  // namespace

}  // namespace editingtest
