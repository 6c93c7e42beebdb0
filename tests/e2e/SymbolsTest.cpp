// Symbols in the running program: Insert > Symbol... opens the symbol
// window, which inserts characters in the chosen font while it stays open;
// the note dialog's "&Symbol..." picks the custom mark with the picker.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HotKeyEdit.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/files/FileUtils.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/customize/HotKeyDialog.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace symbolstest {

namespace {

// Three UTF-8 bytes make one heart. The same code appears below in decimal as 9829 (2*4096 + 6*256
// + 6*16 + 5), in the clip's file name and in the SYMBOL fields.
const std::string kHearts = "\xE2\x99\xA5\xE2\x99\xA5";  // U+2665 twice

// The search goes on one byte after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The font box takes a font as a click in its list would.
bool ChooseFont(TInsertSymbolForm& form, const std::string& name) {
  // The name must match a list entry exactly. False means that the font is not in the list, and
  // the tests stop there, since they check for this very font later.
  TComboBox* box = form.FontBox();
  for (int i = 0; i < box->Count(); ++i)
    if (box->Items()[i] == name) {
      box->SetItemIndex(i);
      // The handler is called by hand after the index is set, so that the form takes up the new
      // font.
      if (box->OnChange) box->OnChange(box);
      return true;
    }
  return false;
}

// Hexadecimal, then the code typed into the emptied code box.
void TypeHexCode(TKdrSession& kdr, TInsertSymbolForm& form, std::string_view code) {
  // The number base has to be chosen before the code is typed: 2665 read as decimal would be
  // 0xA69, another character.
  TRadioButton* hex = form.Find<TRadioButton>("HexBtn");
  hex->SetChecked(true);
  hex->Click();
  // Emptied first, so that the typed digits do not join a code already in the box. The keys go to
  // the control with the focus, hence SetFocus and Idle before Type.
  form.CodeBox()->SetText("");
  form.CodeBox()->SetFocus();
  kdr.Idle();
  kdr.Type(code);
}

TEST(Symbols, TheSymbolWindowInsertsCharactersInItsFontAndStaysOpen) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertSymbol));
    kdr.Idle();
    // This window is not modal: ClickMenu returns while it is open, so the test works on it
    // directly and needs no TModalDriver.
    TInsertSymbolForm* form = TInsertSymbolForm::Window();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->StayOnTop());
    ASSERT_TRUE(ChooseFont(*form, "DejaVu Sans"));
    TypeHexCode(kdr, *form, "2665");
    EXPECT_EQ(form->CodeBox()->Text(), "2665");
    EXPECT_EQ(form->CharMap()->Current(), 0x2665);
    TButton* insert = form->Find<TButton>("InsertBtn");
    ASSERT_TRUE(insert->Enabled());
    // Two clicks, two hearts, both before the text because the caret is still at the start of the
    // document.
    SimulateClick(insert, 5, 5);
    SimulateClick(insert, 5, 5);
    kdr.Idle();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(kdr.DocText(*doc), kHearts + "Text.");
    // Send to Clipboard copies the symbol; Add to Clip Library saves it in
    // the library's "Symbols" folder.
    Clipboard().Clear();
    SimulateClick(form->Find<TButton>("CopyBtn"), 5, 5);
    kdr.Idle();
    EXPECT_EQ(Clipboard().AsText(), u"\u2665");
    SimulateClick(form->Find<TButton>("ClipBtn"), 5, 5);
    kdr.Idle();
    // The clip is named after the font and the decimal code padded to five digits, so 9829 becomes
    // 09829.
    EXPECT_TRUE(FileExists(GetClipLibrary().RootPath() + "Symbols/DejaVu Sans (#09829).rtf"));
    // Neither copying nor saving a clip may insert anything into the document.
    EXPECT_EQ(kdr.DocText(*doc), kHearts + "Text.");
    SimulateClick(form->Find<TButton>("CloseBtn"), 5, 5);
    kdr.Idle();
    EXPECT_FALSE(form->Visible());
    // Closing only hides the window. The same object is kept, and with it the character chosen,
    // which is checked when it is shown again.
    EXPECT_EQ(TInsertSymbolForm::Window(), form);
    const std::string rtf = SaveAndRead(kdr, *doc);
    EXPECT_NE(rtf.find("DejaVu Sans"), std::string::npos);
    EXPECT_EQ(kdr.ReadDocumentText(path), kHearts + "Text.");
    // Each insertion is one step.
    kdr.Command(cmdUndo);
    kdr.Idle();
    EXPECT_EQ(kdr.DocText(*doc), "\xE2\x99\xA5Text.");
    // Shown again, it is the same window on the same character.
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertSymbol));
    kdr.Idle();
    EXPECT_EQ(TInsertSymbolForm::Window(), form);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->CharMap()->Current(), 0x2665);
  }));
  // Reopened, the two characters are in DejaVu Sans.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(kdr.DocText(*doc), kHearts + "Text.");
    // Offsets count characters, not UTF-8 bytes: 0 and 1 are the two hearts, and "Text." begins at
    // 2.
    for (int32_t offset : {0, 1}) {
      const TCharFormat format = DocFormats(*doc).GetParCharFormat(0, offset);
      // The format holds a font handle, which has to be resolved before the name can be compared.
      const TRegFont* font = RegFontFromHandle(format[cpFont]);
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->Name, u"DejaVu Sans") << offset;
    }
  }));
}

TEST(Symbols, TheNoteDialogPicksItsCustomMarkWithThePicker) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TModalDriver driver;
    // Set by the second step while the first is still waiting in its click, so both steps capture
    // it by reference. If the second step fails early it stays false, and the first one stops
    // before it inserts the note.
    bool picked = false;
    driver.Then([&] {
      TFootnoteForm* notes = FindOpenForm<TFootnoteForm>();
      ASSERT_NE(notes, nullptr);
      TButton* symbol = notes->Find<TButton>("SymbBtn");
      ASSERT_TRUE(symbol->Visible());
      // The picker runs inside this click; the next step runs in its loop.
      symbol->Click();
      ASSERT_TRUE(picked);
      EXPECT_EQ(notes->Find<TEdit>("CustomMarkEdt")->Text(), "\xE2\x99\xA5");
      notes->Find<TButton>("InsertBtn")->Click();
    });
    // Runs nested in the first step's click. Picker() is a different instance from the Window()
    // that the menu command opens.
    driver.Then([&] {
      TInsertSymbolForm* picker = TInsertSymbolForm::Picker();
      ASSERT_NE(picker, nullptr);
      ASSERT_TRUE(ChooseFont(*picker, "DejaVu Sans"));
      TypeHexCode(kdr, *picker, "2665");
      // Recorded before Insert is clicked, because that ends the picker; after the dialogs
      // Picker() must be null.
      picked = picker->CharMap()->Current() == 0x2665;
      picker->Find<TButton>("InsertBtn")->Click();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdNotes));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(TInsertSymbolForm::Picker(), nullptr);
    const std::string rtf = SaveAndRead(kdr, *doc);
    // The mark is saved as a SYMBOL field with its code in decimal, and the font name must be in
    // the file too.
    EXPECT_NE(rtf.find("SYMBOL 9829"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("DejaVu Sans"), std::string::npos);
    // Counts the heart wherever it occurs in the document's text, so more than one is accepted.
    EXPECT_GE(Count(kdr.DocText(*doc), "\xE2\x99\xA5"), 1);
  }));
}

}  // namespace

namespace {

TEST(Symbols, ChangeGivesTheSymbolAHotKeyThatTypesItInTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/keys.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    THotKeyManager* keys = GetHotKeyManager();
    ASSERT_NE(keys, nullptr);
    // A key is taken from the list of free ones, so that the test does not take over a key already
    // in use.
    std::vector<uint32_t> free;
    keys->ListFreeHotKeys(free, false);
    ASSERT_FALSE(free.empty());
    const uint32_t key = free[0];
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertSymbol));
    kdr.Idle();
    TInsertSymbolForm* form = TInsertSymbolForm::Window();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ChooseFont(*form, "DejaVu Sans"));
    TypeHexCode(kdr, *form, "2665");
    // The symbol has no key yet; the text must change once the dialog has assigned one.
    EXPECT_EQ(form->Find<TEdit>("HotKeyEdt")->Text(), "(None)");
    TButton* change = form->Find<TButton>("HotKeyBtn");
    ASSERT_TRUE(change->Enabled());
    TModalDriver driver;
    // Queued before the Change button is clicked, because the Hot Key dialog runs inside that
    // click.
    driver.Then([&] {
      THotKeyForm* dialog = FindOpenForm<THotKeyForm>();
      ASSERT_NE(dialog, nullptr);
      dialog->KeyBox()->SetHotKey(key);
      SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);
    });
    SimulateClick(change, 5, 5);
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the Hot Key dialog did not open";
    // The window must show the new key in the same wording that the hot key service gives.
    EXPECT_EQ(form->Find<TEdit>("HotKeyEdt")->Text(), GetHotKeyService().HotKeyToText(key));
    SimulateClick(form->Find<TButton>("CloseBtn"), 5, 5);
    kdr.Idle();
    // The key types the symbol in its font.
    DocSelection(*doc).PlaceCaret(0, 0, 0, 4);
    // The key value is taken apart for kdr.Key: the modifiers are hk flags, and the virtual key is
    // in bits 8 to 15. For example, 0x4100 shifted right by 8 gives 0x41, the letter A.
    TShiftState shift = 0;
    if (key & hkShift) shift |= ssShift;
    if (key & hkAlt) shift |= ssAlt;
    if (key & hkCtrl) shift |= ssCtrl;
    kdr.Key(static_cast<uint16_t>((key >> 8) & 0xFF), shift);
    kdr.Idle();
    // The symbol window is closed by now, so the heart can only have come from the hot key. It
    // must also carry the font that was chosen in the window.
    EXPECT_EQ(kdr.DocText(*doc), "\xE2\x99\xA5Text.");
    const TRegFont* font = RegFontFromHandle(DocFormats(*doc).GetParCharFormat(0, 0)[cpFont]);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name, u"DejaVu Sans");
  }));
}

}  // namespace

namespace {

TEST(Symbols, ADoubleClickOnASymbolFieldOpensTheWindowOnItsCharacter) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/field.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Mark "
                 "{\\field{\\*\\fldinst SYMBOL 9829 \\\\f \"DejaVu Sans\"}{\\fldrslt \\u9829?}} here.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& window = *kdr.ActiveWindow();
    kdr.Idle();
    // Kind is tested as well as TypeId, and the last match would win; the document has just one
    // symbol field.
    TField* field = nullptr;
    for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
      if (DocFields(doc).GetField(i)->Kind == fkField && DocFields(doc).GetField(i)->TypeId == ftSymbol)
        field = DocFields(doc).GetField(i);
    ASSERT_NE(field, nullptr);
    TTextRange range{};
    // The range serves twice: to recognise the character under the mouse, and to check the
    // selection at the end.
    DocFields(doc).GetFieldRange(field, range);
    // A point over the field's character.
    TPoint at{-1, -1};
    // Scans the window in steps of two pixels. Both loops also test at.X, so the scan ends at the
    // first point that fits.
    for (int32_t y = 0; y < window.ClientHeight() && at.X < 0; y += 2)
      for (int32_t x = 0; x < window.ClientWidth() && at.X < 0; x += 2) {
        TDocHitInfo hit;
        window.HitTest(x, y, hit);
        const TTextPos under = hit.ObjectPos.Pos;
        // A point counts only if it is on the line itself and its position lies in the field's
        // range, whose end is exclusive. The character is compared too, so that a hit on another
        // part of the field is not taken.
        if (!hit.BesideLine && hit.InLineHeight && under.Par == range.Start.Pos.Par &&
            under.Offset >= range.Start.Pos.Offset && under.Offset < range.End.Pos.Offset &&
            DocCore(doc).GetParChar(under.Par, under.Offset) == 0x2665)
          at = TPoint{x, y};
      }
    // at keeps its -1 when no point fitted, and there would be nothing to double-click.
    ASSERT_GE(at.X, 0) << "the character is not in the window";
    kdr.DoubleClickDocument(at.X, at.Y);
    TInsertSymbolForm* form = TInsertSymbolForm::Window();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // The test chose neither font nor character here, so both must have been read from the field.
    EXPECT_EQ(form->FontBox()->Text(), "DejaVu Sans");
    EXPECT_EQ(form->CharMap()->Current(), 0x2665);
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    // The selection must cover the field exactly, from its start to its end, and not just the
    // visible heart.
    EXPECT_EQ(ComparePos(DocSelection(doc).Selection->GetItem(0)->Start.Pos, range.Start.Pos), 0)
        << "the field is selected";
    EXPECT_EQ(ComparePos(DocSelection(doc).Selection->GetItem(0)->End.Pos, range.End.Pos), 0);
  }));
}

}  // namespace

}  // namespace symbolstest
