// Find and replace in the running program: Ctrl+F and Ctrl+H open the
// Find/Replace window, what is typed into it is searched for in the active
// document, and replacements come out in the saved file.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/search/SearchEngine.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "foundation/forms/DlgButtons.h"
#include "platform/controls/Menus.h"
#include "tests/support/ModalDriver.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/styles/StyleNameDialog.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/proofing/find/FindFormatCommands.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

// Ctrl+F and Ctrl+H open the Find pane by default; these scenarios are of
// the window.
void UseFindDialog() { EditOptions.Flags &= ~efUseFindPane; }

TEST(FindReplace, CtrlFThenTypedTextAndFindNextSelectsTheWordInTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"The quick brown fox", "jumps over the dog"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    UseFindDialog();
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
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(1, 6));
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(1, 10));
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
    UseFindDialog();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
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

// Replace All with the caret in the middle, Yes to going on from the top:
// the second pass stops where the first began, so the replacement, which
// holds the found text, is not replaced again.
TEST(FindReplace, ReplaceAllFromTheMiddleReplacesEachMatchOnce) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/dogs.rtf");
  WriteFileBytes(path, MakeRtf({"dog the dog"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    UseFindDialog();
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 4), 0, 0}, 4);
    kdr.Key('H', ssCtrl);
    TFindReplaceForm* form = GetFindReplaceForm();
    ASSERT_NE(form, nullptr);
    kdr.Type("dog");
    kdr.Key(VK_TAB);
    kdr.Type("dogs");
    kdr.Answer({idYes, idOK});
    form->Find<TButton>("RplcAllBtn")->Click();
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_NE(kdr.Shown()[1].Text.find("Replaced 2 occurrence(s)"), std::string::npos) << kdr.Shown()[1].Text;
    EXPECT_EQ(kdr.DocText(doc), "dogs the dogs");
    form->Close();
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.ReadDocumentText(path), "dogs the dogs");
    // One Ctrl+Z takes both passes back.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), "dog the dog");
  }));
}

}  // namespace

namespace {

// "see" followed by a footnote reference, twice.
std::string NotesRtf() {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
         "\\pard Please see{\\super\\chftn{\\footnote\\pard{\\super\\chftn} First note.}} and also "
         "see{\\super\\chftn{\\footnote\\pard{\\super\\chftn} Second note.}} again.\\par}";
}

int32_t NoteReferences(TDoc& doc, int32_t par, bool& allBold) {
  int32_t notes = 0;
  for (int32_t i = 0; i < DocCore(doc).GetParLength(par); ++i)
    if (DocCore(doc).GetParChar(par, i) == chNoteReference) {
      ++notes;
      allBold = allBold && DocFormats(doc).GetParCharFormat(par, i + 1)[cpBold] == 1;
    }
  return notes;
}

}  // namespace

TEST(FindReplace, ReplaceAllOfTheFoundTextKeepsTheFootnotesAndGivesThemTheReplacementFormat) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/notes.rtf");
  WriteFileBytes(path, NotesRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    UseFindDialog();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    const std::string before = kdr.DocText(doc);
    bool bold = true;
    ASSERT_EQ(NoteReferences(doc, 0, bold), 2);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Key('H', ssCtrl);
    kdr.Idle();
    TFindReplaceForm* form = GetFindReplaceForm();
    ASSERT_NE(form, nullptr);
    kdr.Type("see^2");
    kdr.Key(VK_TAB);
    kdr.Type("^&");
    // Bold as the replacement format (the format bar's font criteria).
    form->MoreLessButton()->Click();
    form->ReplaceFormatBox()->SetChecked(true);
    TCharFormat bolded;
    CharFormatClear(bolded);
    bolded[cpBold] = 1;
    GetFindReplace().Search.ReplaceCriteria.CharFormat = bolded;
    kdr.Answer({idOK});
    form->Find<TButton>("RplcAllBtn")->Click();
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("Replaced 2 occurrence(s)"), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_EQ(kdr.DocText(doc), before);
    bold = true;
    EXPECT_EQ(NoteReferences(doc, 0, bold), 2);
    EXPECT_TRUE(bold);
    // Both "see" bold, the text between them not.
    const std::u16string par0 = [&] {
      std::u16string t;
      for (int32_t i = 0; i < DocCore(doc).GetParLength(0); ++i) t += DocCore(doc).GetParChar(0, i);
      return t;
    }();
    const size_t first = par0.find(u"see"), second = par0.find(u"see", first + 1);
    ASSERT_NE(second, std::u16string::npos);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, static_cast<int32_t>(first) + 1)[cpBold], 1);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, static_cast<int32_t>(second) + 3)[cpBold], 1);
    EXPECT_NE(DocFormats(doc).GetParCharFormat(0, static_cast<int32_t>(first) + 6)[cpBold], 1);
    form->Close();
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("First note."), std::string::npos);
    EXPECT_NE(saved.find("Second note."), std::string::npos);
    // One undo: the plain text back.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(doc), before);
    EXPECT_NE(DocFormats(doc).GetParCharFormat(0, static_cast<int32_t>(first) + 1)[cpBold], 1);
  }));
}

namespace {

TEST(FindReplace, TheFontButtonOfTheFormatBarNarrowsTheSearchToBoldText) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/bold.rtf");
  WriteFileBytes(path, MakeRtf({"a plain word and a {\\b word} in bold", "word again"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    UseFindDialog();
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Key('F', ssCtrl);
    kdr.Idle();
    TFindReplaceForm* form = GetFindReplaceForm();
    ASSERT_NE(form, nullptr);
    kdr.Type("word");
    form->MoreLessButton()->Click();
    kdr.Idle();
    form->FindFormatBox()->Toggle();
    kdr.Idle();
    ASSERT_NE(form->FormatBar(0), nullptr);
    ASSERT_TRUE(form->FormatBar(0)->Visible());
    TControl* font = form->FormatButton(0, cmdFindFontFormat);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Hint, "No font format specified to search for");
    // The bar's font button opens the font dialog; bold is asked for.
    TModalDriver driver;
    driver.Then([&] {
      TFontFormatForm* d = FindOpenForm<TFontFormatForm>();
      ASSERT_NE(d, nullptr);
      TCheckBox* bold = d->Find<TCheckBox>("BChkBx");
      bold->SetState(TCheckBoxState::cbChecked);
      bold->OnClick(bold);
      SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
    });
    font->Click();
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(GetFindReplace().Search.FindCriteria.CharFormat[cpBold], 1);
    EXPECT_EQ(font->Hint.rfind("Search for ", 0), 0u) << font->Hint;
    // Find & Select All takes only the bold word.
    kdr.Answer({idOK});
    form->Find<TButton>("FindAllBtn")->Click();
    kdr.Idle();
    ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(0, 19));
    ASSERT_FALSE(kdr.Shown().empty());
    EXPECT_NE(kdr.Shown().back().Text.find("selected 1 occurrence"), std::string::npos) << kdr.Shown().back().Text;

    // "Symbols && Characters..." of the symbol menu puts the chosen
    // character into the box.
    form->ShowSymbolMenu(0);
    TMenuItem* root = form->SymbolMenu()->Items();
    TMenuItem* symbols = root->Items(root->Count() - 1);
    ASSERT_EQ(symbols->Caption(), "Symbols && Characters...");
    driver.Then([&] {
      TInsertSymbolForm* picker = TInsertSymbolForm::Picker();
      ASSERT_NE(picker, nullptr);
      TRadioButton* hex = picker->Find<TRadioButton>("HexBtn");
      hex->SetChecked(true);
      hex->Click();
      picker->CodeBox()->SetText("");
      picker->CodeBox()->SetFocus();
      kdr.Idle();
      kdr.Type("A7");
      picker->Find<TButton>("InsertBtn")->Click();
    });
    symbols->Click();
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(form->FindBox()->Caption(), "word\u00A7");
    form->Close();
  }));
}

TEST(FindReplace, TheStyleButtonOfTheFormatBarAsksForAStyleByNameAndFindsOnlyItsText) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/quote.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s2 Quote;}}"
                 "\\pard\\plain a word in plain text\\par\\pard\\plain\\s2 a quoted word\\par"
                 "\\pard\\plain word again\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    UseFindDialog();
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Key('F', ssCtrl);
    kdr.Idle();
    TFindReplaceForm* form = GetFindReplaceForm();
    ASSERT_NE(form, nullptr);
    kdr.Type("word");
    form->MoreLessButton()->Click();
    kdr.Idle();
    form->FindFormatBox()->Toggle();
    kdr.Idle();
    TControl* style = form->FormatButton(0, cmdFindStyle);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->Hint, "No style specified to search for");
    // The style button opens the Style name dialog; the name selects the
    // listed style, OK takes it.
    TModalDriver driver;
    driver.Then([&] {
      TStyleNameForm* d = FindOpenForm<TStyleNameForm>();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->Caption(), "Style");
      d->Edt()->SetText("Quote");
      EXPECT_NE(d->LstBx()->ItemIndex(), -1) << "the name selects the listed style";
      SimulateClick(d->DlgButtons()->Button(dbkOK), 3, 3);
    });
    style->Click();
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the Style name dialog opened";
    EXPECT_EQ(GetFindReplace().Search.FindCriteria.StyleName, u"Quote");
    EXPECT_EQ(style->Hint, "Search for \"Quote\" style");
    // Find & Select All takes only the word of the Quote paragraph.
    kdr.Answer({idOK});
    form->Find<TButton>("FindAllBtn")->Click();
    kdr.Idle();
    ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(1, 9));
    // Cancel in the dialog keeps the criterion.
    driver.Then([&] {
      ASSERT_NE(FindOpenForm<TStyleNameForm>(), nullptr);
      EXPECT_EQ(FindOpenForm<TStyleNameForm>()->Edt()->Text(), "Quote");
      SimulateClick(FindOpenForm<TStyleNameForm>()->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    style->Click();
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(GetFindReplace().Search.FindCriteria.StyleName, u"Quote");
    form->Close();
  }));
}

}  // namespace
