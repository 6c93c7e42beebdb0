/*
 * Drives the note dialog in two ways. Some tests build the form directly and work its controls and
 * its Data member, without a modal loop. Others go through ExecuteFootnoteDialog, where a
 * TModalDriver holds steps that run while the call blocks, and then check the result code and the
 * data passed in. Both start from the same fixture record, whose footnote and endnote settings
 * differ on purpose, so a value shown or stored for the wrong kind of note is noticed.
 */
#include "ui/dialogs/notes/FootnoteDialog.h"

#include <gtest/gtest.h>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"

namespace footnotedialogtest {

namespace {

// Index 0 of Settings holds the footnote record and index 1 the endnote record, while
// Options.Story counts from 1, so Story 1 goes with Settings[0]. Restart 2 selects the third
// numbering choice, which the endnote list lacks, and endnotes starting at 3 in lower roman show
// as "iii".
TNoteDialogData Fixture() {
  TNoteDialogData d;
  d.Options.Story = 1;
  d.MarkFormats[0] = d.MarkFormats[1] = GetDefaultCharFormat();
  d.Settings[0] = DefaultFootnoteSettings();
  d.Settings[1] = DefaultEndnoteSettings();
  d.Settings[0].Restart = 2;
  d.Settings[1].NumberFormat = 2;  // lower roman
  d.Settings[1].StartNumber = 3;
  return d;
}

// The selection is set from code and OnChange is then called by hand, so the form's handler runs
// as it would after a user's choice and the edit reaches Data.
void Choose(TComboBox* box, int index) {
  box->SetItemIndex(index);
  if (box->OnChange) box->OnChange(box);
}

}  // namespace

TEST(FootnoteDialog, SwitchingToEndnotesShowsTheirSettings) {
  TFootnoteForm d(nullptr, nullptr, Fixture(), false, false);
  EXPECT_EQ(d.Caption(), "Footnote & Endnote");
  auto* numbering = d.Find<TComboBox>("NumberingCmbBx");
  EXPECT_EQ(numbering->Count(), 3);
  EXPECT_EQ(numbering->ItemIndex(), 2);
  EXPECT_EQ(d.Find<TComboBox>("NumFmtCmbBx")->Items()[0], "1, 2, 3, 4, 5, 6, 7, ...");
  EXPECT_TRUE(d.Find<TComboBox>("FootLocatCmbBx")->Enabled());
  EXPECT_FALSE(d.Find<TComboBox>("EndLocatCmbBx")->Enabled());
  auto* end = d.Find<TRadioButton>("EndRadBtn");
  // Checking the button and clicking it are separate steps; the assertions below depend on the
  // form having reloaded its lists from Settings[1].
  end->SetChecked(true);
  end->Click();
  EXPECT_EQ(d.Data.Options.Story, 2);
  EXPECT_EQ(numbering->Count(), 2);  // no "Restart each page" for endnotes
  EXPECT_EQ(d.Find<TComboBox>("NumFmtCmbBx")->ItemIndex(), 2);
  EXPECT_EQ(d.Find<TUpDownEdit>("StartAtUpDnEdt")->Text(), "iii");
  EXPECT_TRUE(d.Find<TComboBox>("EndLocatCmbBx")->Enabled());
  // Edits go to the endnote record only.
  Choose(d.Find<TComboBox>("NumFmtCmbBx"), 3);
  EXPECT_EQ(d.Data.Settings[1].NumberFormat, 3);
  EXPECT_EQ(d.Data.Settings[0].NumberFormat, 0);
  Choose(d.Find<TComboBox>("EndLocatCmbBx"), 1);
  // The list index is not the stored value: item 1 of the endnote location list is kept as
  // Position 3.
  EXPECT_EQ(d.Data.Settings[1].Position, 3);
}

TEST(FootnoteDialog, InsideAFootnoteOnlyTheSettingsCanBeApplied) {
  TTestDoc t{"a\nb\n#footnotes\nf"};
  // This position lies in the note text "f", past the body paragraphs "a" and "b". It has to be
  // set before the dialog opens, since the caret's place is what turns Insert and the custom mark
  // off.
  DocSelection(t.Doc()).Caret.Pos = TTextPos{2, 0};
  TNoteDialogData data = Fixture();
  TModalDriver driver;
  // The step is only queued here. It runs once the dialog is up inside ExecuteFootnoteDialog, and
  // its click on Apply is what lets that call return.
  driver.Then([&] {
    TFootnoteForm* d = FindOpenForm<TFootnoteForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Find<TButton>("InsertBtn")->Enabled());
    EXPECT_FALSE(d->Find<TEdit>("CustomMarkEdt")->Enabled());
    EXPECT_TRUE(d->Find<TButton>("ConvertBtn")->Enabled());
    d->Find<TUpDownEdit>("StartAtUpDnEdt")->SetText("5");
    d->Find<TButton>("ApplyBtn")->Click();
  });
  EXPECT_EQ(ExecuteFootnoteDialog(&t.Doc(), data, false, false), ndApply);
  EXPECT_EQ(data.Settings[0].StartNumber, 5);
}

TEST(FootnoteDialog, APickedSymbolKeepsItsFontUntilTypedOver) {
  // The picker is installed for the whole process, and the symbol button is visible only while one
  // is set. Hence it must be in place before the form is built, and it is cleared further down
  // before the second form.
  SetSymbolPicker([](char16_t& code, std::u16string& font) {
    code = 0x2021;
    font = u"Symbol";
    return true;
  });
  TFootnoteForm d(nullptr, nullptr, Fixture(), false, false);
  ASSERT_TRUE(d.Find<TButton>("SymbBtn")->Visible());
  d.SymbolClick();
  d.StoreMark();
  EXPECT_EQ(d.Data.Options.CustomMark, u"\u2021");
  EXPECT_EQ(d.Data.Options.MarkFont, u"Symbol");
  d.Find<TEdit>("CustomMarkEdt")->SetText("*");
  // The font belongs to the picked character. Once the edit holds a typed "*", storing the mark
  // again must drop "Symbol", or the asterisk would be inserted in the wrong font.
  d.StoreMark();
  EXPECT_EQ(d.Data.Options.CustomMark, u"*");
  EXPECT_TRUE(d.Data.Options.MarkFont.empty());
  SetSymbolPicker(nullptr);
  TFootnoteForm without(nullptr, nullptr, Fixture(), false, false);
  EXPECT_FALSE(without.Find<TButton>("SymbBtn")->Visible());
}

TEST(FootnoteDialog, FormatOnlyModeAndAnInvalidStartNumber) {
  TNoteDialogData data = Fixture();
  data.Options.CustomMark = u"kept";
  TModalDriver driver;
  driver.Then([&] {
    TFootnoteForm* d = FindOpenForm<TFootnoteForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->Find<TButton>("InsertBtn")->Visible());
    EXPECT_FALSE(d->Find<TEdit>("CustomMarkEdt")->Visible());
    EXPECT_EQ(d->Find<TButton>("ApplyBtn")->Caption(), "OK");
    d->Find<TUpDownEdit>("StartAtUpDnEdt")->SetText("20000");
    // The answer is queued before the click because the refusal of 20000 shows a message box,
    // which would otherwise have no scripted reply.
    TMessageBoxScript::Instance().Push(idOK);
    d->Find<TButton>("ApplyBtn")->Click();  // refused: stays open
  });
  // This second step can find the form only because the refused Apply left it open; 7 is then
  // accepted and ends the same ExecuteFootnoteDialog call.
  driver.Then([&] {
    TFootnoteForm* d = FindOpenForm<TFootnoteForm>();
    ASSERT_NE(d, nullptr);
    d->Find<TUpDownEdit>("StartAtUpDnEdt")->SetText("7");
    d->Find<TButton>("ApplyBtn")->Click();
  });
  // Format-only mode, the third argument, works without a document, so null is passed. The mark
  // edit is hidden in this mode, and the mark already in the data has to survive Apply.
  EXPECT_EQ(ExecuteFootnoteDialog(nullptr, data, true, false), ndApply);
  EXPECT_EQ(data.Settings[0].StartNumber, 7);
  EXPECT_EQ(data.Options.CustomMark, u"kept");
  // Cancel writes nothing back.
  driver.Then([&] {
    TFootnoteForm* d = FindOpenForm<TFootnoteForm>();
    d->Find<TUpDownEdit>("StartAtUpDnEdt")->SetText("9");
    d->Find<TButton>("CancelBtn")->Click();
  });
  EXPECT_EQ(ExecuteFootnoteDialog(nullptr, data, true, false), ndCancel);
  EXPECT_EQ(data.Settings[0].StartNumber, 7);
}

// With one footnote and no endnotes, only footnote-to-endnote conversion is offered and it is
// preselected. Swapping stays disabled too, as there is nothing on the other side to exchange.
TEST(ConvertNotesDialog, ChoicesFollowTheNotesTheDocumentHas) {
  TTestDoc t{"a\n#footnotes\nf"};
  TConvertNotesForm d(nullptr, t.Doc());
  EXPECT_TRUE(d.Find<TRadioButton>("F2ERadBtn")->Enabled());
  EXPECT_TRUE(d.Find<TRadioButton>("F2ERadBtn")->Checked());
  EXPECT_FALSE(d.Find<TRadioButton>("E2FRadBtn")->Enabled());
  EXPECT_FALSE(d.Find<TRadioButton>("SwapRadBtn")->Enabled());
}

}  // namespace footnotedialogtest
