// Fast navigation in the running program: three quick Ctrl presses open the
// pop-up, a digit marks the place and closes it; Ctrl and the digit come
// back to the mark from another document; F5 (Go to last edit) returns to
// where the jump started.  A set digit's button frees it and the pop-up
// stays until Escape.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/editing/fields/FieldOperations.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Controls.h"
#include "platform/controls/FormList.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/viewforms/FastNavForm.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Three presses and releases of Ctrl alone, as a user makes them; the
// steps run in the pop-up that the third opens (a failure when none opens,
// and the pop-up is closed when the steps leave it open).
void TripleCtrl(TKdrSession& kdr, TModalDriver& driver, const std::function<void(TFastNavForm&)>& steps) {
  kdr.Key(VK_CONTROL, ssCtrl);
  kdr.Key(VK_CONTROL, ssCtrl);
  bool ran = false;
  driver.Then([&] {
    ran = true;
    TFastNavForm* form = FindOpenForm<TFastNavForm>();
    ASSERT_NE(form, nullptr) << "three Ctrl presses did not open the pop-up";
    steps(*form);
    if (FindOpenForm<TFastNavForm>() == form && form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
  });
  kdr.Key(VK_CONTROL, ssCtrl);
  EXPECT_TRUE(ran);
}

}  // namespace

TEST(FastNavigation, ADigitMarksAPlaceCtrlDigitComesBackAndF5Returns) {
  TTempFolders tmp;
  const std::string a = tmp.Path("documents/a.rtf"), b = tmp.Path("documents/b.rtf");
  WriteFileBytes(a, MakeRtf({"Alpha one", "Alpha two", "Alpha three"}));
  WriteFileBytes(b, MakeRtf({"Beta one", "Beta two", "Beta three", "Beta four"}));
  EXPECT_TRUE(RunKdr(tmp, {a, b}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    TDoc& docB = *kdr.ActiveDoc();
    ASSERT_EQ(DocFiles(docB).FilePath, b);
    TDoc& docA = *kdr.OpenDocs().front();
    DocSelection(docB).SetCaret(TCaretPos{MakePos(2, 5), 0, 0}, 4);
    kdr.Idle();

    bool shown = false;
    TModalDriver driver;
    TripleCtrl(kdr, driver, [&](TFastNavForm& form) {
      shown = form.Visible();
      // The digit key, to the pop-up.
      SimulateKey(&form, '3', 0, u'3');
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(FindOpenForm<TFastNavForm>(), nullptr) << "a free digit closes the pop-up";
    ASSERT_EQ(FastNavSlot(3).Doc, &docB);
    EXPECT_EQ(kdr.DocText(docB), "Beta one\r\nBeta two\r\nBeta three\r\nBeta four") << "nothing was typed";

    // Away to the other document, then Ctrl+3 comes back to the mark.
    ActivateDocWindow(docA);
    kdr.Idle();
    DocSelection(docA).SetCaret(TCaretPos{MakePos(1, 2), 0, 0}, 4);
    kdr.Key(VK_END, ssCtrl);
    ASSERT_EQ(kdr.ActiveDoc(), &docA);
    const TTextPos awayAt = DocSelection(docA).Caret.Pos;
    EXPECT_EQ(awayAt.Par, 2);
    kdr.Key('3', ssCtrl);
    EXPECT_EQ(kdr.ActiveDoc(), &docB);
    EXPECT_EQ(DocSelection(docB).Caret.Pos, MakePos(2, 5));
    // F5 goes back to where the jump started.
    kdr.Key(VK_F5);
    EXPECT_EQ(kdr.ActiveDoc(), &docA);
    EXPECT_EQ(DocSelection(docA).Caret.Pos, awayAt);

    // The pop-up again, over the marked digit: its button frees it and the
    // pop-up stays; Escape closes it.
    bool stayed = false;
    TripleCtrl(kdr, driver, [&](TFastNavForm& form) {
      EXPECT_NE(form.Button(2)->Hint.find("b.rtf (page 1)"), std::string::npos) << form.Button(2)->Hint;
      SimulateClick(form.Button(2), 5, 5);
      kdr.Idle();
      stayed = FindOpenForm<TFastNavForm>() == &form && form.Visible();
      EXPECT_TRUE(form.Button(2)->Hint.empty());
      SimulateKey(&form, VK_ESCAPE);
    });
    EXPECT_TRUE(stayed) << "freeing a digit closed the pop-up";
    EXPECT_EQ(FindOpenForm<TFastNavForm>(), nullptr);
    EXPECT_EQ(FastNavSlot(3).Doc, nullptr);
    // Without its mark, Ctrl+3 no longer leaves the document.
    kdr.Key('3', ssCtrl);
    EXPECT_EQ(kdr.ActiveDoc(), &docA);
  }));
}

// After Ctrl and a digit the caret is drawn at the mark and keeps following
// the typing; after F5 it is drawn where the jump started.  The platform
// caret is compared with the document's caret, and the picture where the
// caret stood before the jump is compared with a full repaint (a caret
// image left behind there differs).
TEST(FastNavigation, TheCaretIsDrawnAtTheMarkAndFollowsTypingAfterAJump) {
  TTempFolders tmp;
  const std::string a = tmp.Path("documents/a.rtf");
  WriteFileBytes(a, MakeRtf({"One", "Two", "Three", "Four"}));
  EXPECT_TRUE(RunKdr(tmp, {a}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    kdr.ClickDocument(form->Areas.Doc.Left + 40, form->Areas.Doc.Top + 40);
    kdr.Key(VK_END, ssCtrl);
    kdr.Idle();
    const TTextPos markAt = DocSelection(doc).Caret.Pos;
    ASSERT_EQ(markAt.Par, 3);

    TModalDriver driver;
    TripleCtrl(kdr, driver, [&](TFastNavForm& popup) { SimulateKey(&popup, '3', 0, u'3'); });
    ASSERT_EQ(FastNavSlot(3).Doc, &doc);
    kdr.Idle();

    // The platform caret stands where the document's caret is, and shows.
    auto caretDrawnAtDocCaret = [&](const char* when) {
      kdr.Idle();
      EXPECT_TRUE(form->CaretVisible()) << when;
      EXPECT_EQ(form->CaretPos(), form->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY}))
          << when;
    };
    kdr.Key(VK_HOME, ssCtrl);
    caretDrawnAtDocCaret("after Ctrl+Home");
    const TPoint homeCaret = form->CaretPos();
    const TRect homeRect{homeCaret.X, homeCaret.Y, homeCaret.X + DocSelection(doc).CaretGeometry[0],
                         homeCaret.Y + DocSelection(doc).CaretGeometry[1]};

    kdr.Key('3', ssCtrl);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, markAt);
    caretDrawnAtDocCaret("after the jump");
    // Nothing of the caret stays at the start: with the caret hidden, the
    // picture there is what a full repaint gives.
    form->HideDocCaret();
    const TBitmap left = form->BackImage();
    form->Invalidate();
    kdr.Idle();
    form->HideDocCaret();
    EXPECT_EQ(ChangedPixels(left, form->BackImage(), homeRect), 0) << "a caret image stayed at the start";
    (void)form->RequestShowCaret();

    // F5 returns to where the jump started, and the caret is drawn there.
    kdr.Key(VK_F5);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
    caretDrawnAtDocCaret("after F5");

    // Again to the mark; the caret follows what is typed there.
    kdr.Key('3', ssCtrl);
    caretDrawnAtDocCaret("after the second jump");
    const int32_t before = form->CaretPos().X;
    kdr.Type("x");
    EXPECT_EQ(kdr.DocText(doc), "One\r\nTwo\r\nThree\r\nFourx");
    caretDrawnAtDocCaret("after typing at the mark");
    EXPECT_GT(form->CaretPos().X, before) << "the caret did not move with the typed character";

    // The big cursor of the jump shrinks back once a caret blink has
    // passed.
    kdr.Key('3', ssCtrl);
    EXPECT_NE(DocSelection(doc).NavigationStamp, 0u);
    const int32_t bigWidth = DocSelection(doc).CaretGeometry[0];
    kdr.Wait(static_cast<int32_t>(GetCaretBlinkTime()) + 100);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).NavigationStamp, 0u);
    EXPECT_LE(DocSelection(doc).CaretGeometry[0], bigWidth);
    caretDrawnAtDocCaret("after the big cursor shrank");
  }));
}
