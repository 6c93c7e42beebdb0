// Find and replace in the running program: Ctrl+F and Ctrl+H open the
// Find/Replace window, what is typed into it is searched for in the active
// document, and replacements come out in the saved file.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/Document.h"
#include "foundation/forms/MessageBoxes.h"
#include "document/model/text/CompoundFragment.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/proofing/find/FindReplaceForm.h"

namespace {

TEST(FindReplace, CtrlFThenTypedTextAndFindNextSelectsTheWordInTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"The quick brown fox", "jumps over the dog"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Key('F', ssCtrl);
    kdr.Idle();
    TFindReplaceForm* form = GetFindReplaceForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Visible());
    EXPECT_EQ(form->ActivePage, 0);
    ASSERT_EQ(FocusedControl(), form->FindBox());
    kdr.Type("over");
    EXPECT_EQ(form->FindBox()->Caption(), "over");
    // Enter presses the default button, Find Next.
    kdr.Key(VK_RETURN);
    kdr.Idle();
    ASSERT_TRUE(doc.HasSelection());
    EXPECT_EQ(doc.Selection->GetItem(0)->Start.Pos, MakePos(1, 6));
    EXPECT_EQ(doc.Selection->GetItem(0)->End.Pos, MakePos(1, 10));
    EXPECT_TRUE(kdr.Shown().empty());
    // F3 in the document repeats it: no match after this one; not going on
    // from the top, it says so.
    kdr.Answer({idNo, idOK});
    form->Close();
    kdr.Idle();
    kdr.Key(VK_F3);
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_NE(kdr.Shown()[1].Text.find("No (other) instance"), std::string::npos);
  }));
}

TEST(FindReplace, CtrlHReplaceAllChangesEveryMatchSaysHowManyAndTheFileKeepsIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/pets.rtf");
  WriteFileBytes(path, MakeRtf({"a cat and a cat", "the cat sat"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    doc.SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Key('H', ssCtrl);
    kdr.Idle();
    TFindReplaceForm* form = GetFindReplaceForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Visible());
    EXPECT_EQ(form->ActivePage, 1);
    kdr.Type("cat");
    // Tab goes on to the replacement box.
    kdr.Key(VK_TAB);
    ASSERT_EQ(FocusedControl(), form->ReplaceBox());
    kdr.Type("dog");
    EXPECT_EQ(form->ReplaceBox()->Caption(), "dog");
    kdr.Answer({idOK});
    form->Find<TButton>("RplcAllBtn")->Click();
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("Replaced 3 occurrence(s)"), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_EQ(kdr.DocText(doc), "a dog and a dog\r\nthe dog sat");
    EXPECT_TRUE(form->Visible());
    form->Close();
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.ReadDocumentText(path), "a dog and a dog\r\nthe dog sat");
    // One undo takes every replacement back.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "a cat and a cat\r\nthe cat sat");
  }));
}

}  // namespace
