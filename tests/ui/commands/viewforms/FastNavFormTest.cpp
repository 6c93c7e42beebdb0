// The fast-navigation pop-up: its buttons in the order of the digit row, a
// free digit marks the active document's place and closes the pop-up, a set
// one is freed and the pop-up stays, the hints tell the page or paragraph of
// a mark, Escape changes nothing.
#include "ui/commands/viewforms/FastNavForm.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/List.h"
#include "platform/controls/FormList.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/ModalDriver.h"
#include "ui/commands/toolbars/CommandBar.h"

namespace {

class FastNavForm : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    SetActiveDoc(nullptr);
    TDocWindowTest::TearDown();
  }
  static void Forget() {
    for (int32_t i = 0; i < FastNavSlotCount; ++i) FastNavSlot(i) = TFastNavSlot{};
    ClearFastNavReturn();
  }
  // Shows the pop-up over the window, runs the steps inside it; the modal
  // result it closed with (mrNone: it stayed open until the steps ended).
  TModalResult Run(const std::function<void(TFastNavForm&)>& steps) {
    TModalResult result = mrNone;
    TModalDriver driver;
    driver.Then([&] {
      TFastNavForm* form = FindOpenForm<TFastNavForm>();
      ASSERT_NE(form, nullptr);
      steps(*form);
      result = form->ModalResult();
      if (result == mrNone) form->SetModalResult(mrCancel);
    });
    ShowFastNavPopup(*Form);
    EXPECT_EQ(FindOpenForm<TFastNavForm>(), nullptr);
    return result;
  }
  void Key(TFastNavForm& form, uint16_t vk) {
    uint16_t key = vk;
    form.KeyDown(key, 0);
  }
};

TEST_F(FastNavForm, TheButtonsFollowTheDigitRowAndAFreeDigitMarksThePlace) {
  TDoc& doc = Open("Alpha beta\ngamma");
  SetActiveDoc(&doc);
  DocSelection(doc).SetSelection(0, 6, 0, 10, 0);
  EXPECT_EQ(Run([&](TFastNavForm& form) {
              const int32_t c = form.ButtonSize(), m = form.Gap();
              EXPECT_EQ(form.ClientWidth(), 13 * m + 10 * c);
              EXPECT_EQ(form.ClientHeight(), 5 * c);
              for (int32_t i = 0; i < 10; ++i) {
                EXPECT_EQ(form.Button(i)->Left(), 2 * m + i * (m + c)) << i;
                EXPECT_EQ(-form.Button(i)->Tag, i == 9 ? 0 : i + 1) << i;
                EXPECT_TRUE(form.Button(i)->Hint.empty()) << i;
              }
              // The rightmost button is 0, and so is the key.
              Key(form, '0');
            }),
            mrOk);
  ASSERT_EQ(FastNavSlot(0).Doc, &doc);
  ASSERT_EQ(FastNavSlot(0).Marks.size(), 1u);
  TTextRange range;
  DocFields(doc).GetFieldRange(FastNavSlot(0).Marks.front(), range);
  EXPECT_EQ(range.Start.Pos, MakePos(0, 6));
  EXPECT_EQ(range.End.Pos, MakePos(0, 10));
  // One undo step, named as marking only.
  ASSERT_GE(DocUndo(doc).UndoIndex, 0);
  EXPECT_TRUE(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex))->IsMarkingOnly());
  EXPECT_EQ(FastNavButtonColor(0), RGBColor(176, 196, 222));
  EXPECT_EQ(FastNavButtonColor(1), RGBColor(255, 250, 205));
}

TEST_F(FastNavForm, ASetDigitIsFreedAndThePopupStays) {
  TDoc& doc = Open("Alpha beta\ngamma");
  SetActiveDoc(&doc);
  int32_t four = 4;
  DocState(doc).DoDataOperation(ocSetFastNavMark, &four);
  ASSERT_EQ(FastNavSlot(4).Doc, &doc);
  EXPECT_EQ(Run([&](TFastNavForm& form) {
              EXPECT_FALSE(form.Button(3)->Hint.empty());
              SimulateClick(form.Button(3), 3, 3);
              EXPECT_EQ(FastNavSlot(4).Doc, nullptr);
              EXPECT_TRUE(form.Button(3)->Hint.empty());
              EXPECT_EQ(form.ModalResult(), mrNone);
              // Escape closes without a change.
              Key(form, VK_ESCAPE);
            }),
            mrCancel);
  EXPECT_EQ(FastNavSlot(4).Doc, nullptr);
}

TEST_F(FastNavForm, AHintTellsThePageInPrintLayoutAndTheParagraphInDraft) {
  TDoc& doc = Open("one\ntwo\nthree");
  DocFiles(doc).FilePath = "/tmp/folder/notes.rtf";
  SetActiveDoc(&doc);
  DocSelection(doc).SetSelection(2, 1, 2, 1, 0);
  DocSelection(doc).Caret = TCaretPos{MakePos(2, 1), 0, 0};
  int32_t seven = 7;
  DocState(doc).DoDataOperation(ocSetFastNavMark, &seven);
  const std::string remove = "\r\rClick to remove this location from fast navigation.";
  EXPECT_EQ(FastNavHint(7), "notes.rtf (page 1)" + remove);
  DocView(doc).ViewMode = vmDraft;
  EXPECT_EQ(FastNavHint(7), "notes.rtf (paragraph 3)" + remove);
  GeneralOptions.Flags |= 0x8000000;
  EXPECT_EQ(FastNavHint(7), "/tmp/folder/notes.rtf (paragraph 3)" + remove);
  DocView(doc).ViewMode = vmPrintLayout;
  EXPECT_EQ(FastNavHint(6), "");
}

}  // namespace
