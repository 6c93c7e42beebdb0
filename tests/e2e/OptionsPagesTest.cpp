// The Options pages beyond View and Edit in the running program: a
// Load/Save and a Spellcheck option changed reach the settings file at exit
// and the next start; the Colors page, opened from View > Color Mode >
// Customize..., shows a dark mode and a page colour in the document window
// before OK, and the next start opens in them; "More Options..." of the
// spelling menus opens the Spellcheck page.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "foundation/CommandIds.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/settings/CaretOptionsDialog.h"
#include "ui/dialogs/settings/DocFormatsDialog.h"
#include "ui/dialogs/settings/PlainTextFilesDialog.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/SpellcheckersDialog.h"

namespace optionspagestest {

namespace {

// Each constant is a single bit: lsSaveCaret is bit 3 (0x08) of LoadSaveOptions.Flags,
// scDoubledWords is bit 6 (0x40) of GeneralOptions.SCFlags. The settings file holds each flag word
// as one integer, so the tests mask out their bit and leave the other bits unchecked.
constexpr uint32_t lsSaveCaret = 1u << 3, scDoubledWords = 1u << 6;
// Written as 0x00BBGGRR: blue 0x30, green 0x70, red 0xB0. The colour test depends on a value that
// the window does not show beforehand, and it asserts that first.
constexpr TColor kPageColor = 0x3070B0;
// The slot of a colour scheme that holds the page background. It has the same number as the item
// picked in the Colors page's list, so list order and slot order must agree here.
constexpr int32_t csPageBackground = 3;

// The click lands 3 pixels inside the button's top left corner. It may close the dialog, so the
// driver steps make it their last use of the form.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// The handler is called by hand after the index is set, so the page switch does not depend on
// SetItemIndex raising the event itself. The tests use page 3 for Load/Save, 4 for Colors and 5
// for Spellcheck.
void ShowPage(TOptionsForm6& form, int page) {
  form.Categories()->SetItemIndex(page);
  if (form.Categories()->OnSelect) form.Categories()->OnSelect(form.Categories());
}

// False means either an unticked box or no check box of that name; true needs both the box and its
// tick.
bool Ticked(TOptionsForm6& form, const char* name) {
  auto* box = dynamic_cast<TCheckBox*>(form.Control(name));
  return box && box->Checked();
}

// Opens the file anew on each call, so the answer is what is on disk and not what the program
// holds in memory. A missing key gives an empty string.
std::string IniValue(const char* section, const char* key) {
  TIniFile ini(SettingsFilePath(), TIniFile::imRead);
  ini.SelectSection(section);
  return ini.ReadValue(key, "");
}

// How many pixels of the image have the colour (0x00BBGGRR).
int32_t PixelsOf(const TBitmap& image, TColor color) {
  // Each comparison adds 0 or 1. The match is exact, so a pixel blended with a neighbouring colour
  // is not counted.
  int32_t n = 0;
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) n += image.Pixel(x, y) == color;
  return n;
}

// Both runs get the same TTempFolders, which is what carries the settings file from the first to
// the second. The first run changes the options and exits; the second reads the file and then the
// dialog.
TEST(OptionsPages, LoadSaveAndSpellcheckOptionsReachTheSettingsFileAndTheNextStart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some words here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    // A click toggles a box, so the starting states have to be known. One bit starts clear and the
    // other set, so the test covers both setting and clearing a flag.
    ASSERT_EQ(LoadSaveOptions.Flags & lsSaveCaret, 0u);
    ASSERT_NE(GeneralOptions.SCFlags & scDoubledWords, 0u);
    TModalDriver driver;
    // The step is queued before the menu click, because the dialog has been opened and closed
    // again by the time the checks after ClickMenu run.
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      ShowPage(*form, 3);
      // The help context follows the page, 24003 for page 3, so this also shows that the page
      // switch took effect.
      EXPECT_EQ(form->HelpContext(), 24003u);
      TControl* caret = form->Control("SaveCaretChkBx");
      ASSERT_TRUE(caret && caret->Visible());
      EXPECT_EQ(caret->Caption(), "Save cursor &position to document files");
      SimulateClick(caret, 3, 3);
      // The tick made on page 3 is still pending here; the single OK below commits the changes of
      // both pages.
      ShowPage(*form, 5);
      TControl* doubled = form->Control("DoubledWordsChkBx");
      ASSERT_TRUE(doubled && doubled->Visible());
      SimulateClick(doubled, 3, 3);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "the dialog did not open";
    // The options in memory change with OK, before anything is read back from disk.
    EXPECT_NE(LoadSaveOptions.Flags & lsSaveCaret, 0u);
    EXPECT_EQ(GeneralOptions.SCFlags & scDoubledWords, 0u);
    // The settings are written at exit, so the window has to close before the second run can find
    // them.
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    int32_t flags = 0, sc = 0;
    // Parsing is asserted before the bits are tested: with a missing key the value would stay 0,
    // and the check for a cleared bit would pass for the wrong reason.
    ASSERT_TRUE(ParseSettingsInteger(IniValue("LoadSave", "Flags"), flags));
    ASSERT_TRUE(ParseSettingsInteger(IniValue("General", "SCFlags"), sc));
    EXPECT_NE(static_cast<uint32_t>(flags) & lsSaveCaret, 0u);
    EXPECT_EQ(static_cast<uint32_t>(sc) & scDoubledWords, 0u);
    // The spelling menus' "More Options..." opens the Spellcheck page,
    // which shows what was saved.
    bool doubled = true, caret = false;
    // Like the two flags above, this starts at a value the checks below reject, so a step that did
    // not run cannot pass.
    int page = -1;
    TModalDriver driver;
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      page = form->Page();
      doubled = Ticked(*form, "DoubledWordsChkBx");
      // This box belongs to the Load/Save page while Spellcheck is showing; controls of a page out
      // of view can still be read by name.
      caret = Ticked(*form, "SaveCaretChkBx");
      Press(*form, dbkCancel);
    });
    kdr.Command(cmdMoreSpellingOptions);
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(page, 5);
    EXPECT_FALSE(doubled);
    EXPECT_TRUE(caret);
  }));
}

// Compares three images of the document window: before the dialog, while it is open with the
// choices made, and after a restart on the same folders.
TEST(OptionsPages, ADarkModeAndAPageColourShowBeforeOkAndAtTheNextStart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some words here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    // Dark has to be a real change, so the run must start in the light mode.
    ASSERT_EQ(GeneralOptions.ColorMode, cmLight);
    kdr.Idle();
    // The bitmaps start at 1 by 1 and take their real size from the grab. The second is declared
    // out here because the driver step fills it and the checks after the dialog read it.
    TBitmap before(1, 1), during(1, 1);
    GrabWindowImage(*window, before);
    ASSERT_EQ(PixelsOf(before, kPageColor), 0);
    TModalDriver driver;
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      // No ShowPage comes first: the Customize command itself has to land on the Colors page.
      EXPECT_EQ(form->Page(), 4);
      auto* mode = form->Find<TComboBox>("ColorModeCmbBx");
      // The mode's constant serves as its index in the list. The mode is chosen before the colour,
      // so the colour goes into the dark scheme, where the second run looks for it.
      mode->SetItemIndex(cmDark);
      mode->OnChange(mode);
      auto* items = form->Find<TListBox>("DocColorsLstBx");
      items->SetItemIndex(3);  // "Page background"
      // The item is selected before the colour is set, since the colour box acts on the selected
      // item. The handlers are called directly, as setting a value from code is not taken to raise
      // them.
      items->OnSelect(items);
      auto* color = form->Find<TColorPalComboBox>("DocColorCmbBx");
      color->SetSelectedColor(kPageColor);
      color->OnChange(color);
      // Gives the document window a chance to repaint behind the open dialog; without it the grab
      // could still hold the old picture.
      kdr.Idle();
      GrabWindowImage(*window, during);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdCustomizeColors));
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "the dialog did not open";
    EXPECT_GT(PixelsOf(during, kPageColor), 1000) << "the page shows its new colour before OK";
    EXPECT_EQ(GeneralOptions.ColorMode, cmDark);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    // These two checks ask just whether the keys were written. The values are tested through the
    // loaded options and the colour scheme below.
    EXPECT_FALSE(IniValue("ColorScheme", "ColorMode").empty());
    EXPECT_FALSE(IniValue("ColorScheme", "Mode1CS").empty());
    EXPECT_EQ(GeneralOptions.ColorMode, cmDark);
    EXPECT_EQ(static_cast<TColor>(LiveColorMode(cmDark).Scheme.Slots[csPageBackground]), kPageColor);
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    kdr.Idle();
    TBitmap image(1, 1);
    GrabWindowImage(*window, image);
    EXPECT_GT(PixelsOf(image, kPageColor), 1000) << "the page opens in its colour";
  }));
}

// The Spellcheck page's "Spellcheckers & Dictionaries..." opens the
// dictionaries dialog over the Options dialog; cancelling both leaves the
// program running with its options.
TEST(OptionsPages, TheSpellcheckPageOpensTheDictionariesDialog) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some words here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    // Two flags keep the failures apart: a disabled button and a dialog that did not open are
    // reported separately.
    bool enabled = false, opened = false;
    TModalDriver driver;
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      ShowPage(*form, 5);
      TControl* button = form->Control("DictionariesBtn");
      ASSERT_NE(button, nullptr);
      enabled = button->Enabled();
      // Each step is queued just before the click that leads to it: Options opens the dictionaries
      // dialog, and closing that one leads back to Options.
      driver.Then([&] {
        TSpellcheckEditForm* dictionaries = FindOpenForm<TSpellcheckEditForm>();
        opened = dictionaries != nullptr;
        // Queued before the dictionaries dialog is cancelled and even if it was not found, so that
        // the Options dialog does not stay open and hold up the test.
        driver.Then([&] {
          if (TOptionsForm6* options = FindOpenForm<TOptionsForm6>()) Press(*options, dbkCancel);
        });
        if (dictionaries) Press(*dictionaries, dbkCancel);
      });
      // With the button disabled no second dialog would come, so the Options dialog is cancelled
      // here instead.
      if (enabled)
        SimulateClick(button, 3, 3);
      else
        Press(*form, dbkCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
    kdr.Idle();
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(FindOpenForm<TOptionsForm6>(), nullptr);
  }));
}

// A system dictionary that got user words has a descriptor of its own in
// the spelling folder that names the system's file: its spellchecker
// cannot be uninstalled from the dictionaries dialog, and the system's
// files stay where they are.
TEST(OptionsPages, TheSystemsSpellcheckerCannotBeUninstalled) {
  TTempFolders tmp;
  InstallEnglishDictionary(tmp);
  const std::string system = tmp.Path("common/hunspell/");
  // The child's spelling folder, as it will find it; the folders are found
  // anew for the tests after this one.
  const std::string spelling = GetProgramFolder(5);
  ResetProgramFolders();
  // The descriptor names en_US.dic without a folder, while the file itself lies in the system's
  // folder. The user's own word list lies beside the descriptor. Language 1033 is the Windows
  // identifier for US English.
  WriteFileBytes(spelling + "en_US.ksc",
                 "[General]\nLanguage=1033\nEngine=hunspell\n[Fixed Lexicons]\nCount=1\nLexicon1=en_US.dic\n"
                 "[Editable Lexicons]\nCount=1\nLexicon1=My Dictionary 1.tlx\n");
  WriteFileBytes(spelling + "My Dictionary 1.tlx", "Kestrane");
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some words here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    // Both start at the failing value, so a list without the wanted spellchecker fails the test as
    // well.
    bool listed = false, uninstallEnabled = true;
    TModalDriver driver;
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      ShowPage(*form, 5);
      driver.Then([&] {
        TSpellcheckEditForm* dictionaries = FindOpenForm<TSpellcheckEditForm>();
        // Queued ahead of the assertion below: a failed ASSERT leaves just this step, and the
        // Options dialog still has to be cancelled.
        driver.Then([&] {
          if (TOptionsForm6* options = FindOpenForm<TOptionsForm6>()) Press(*options, dbkCancel);
        });
        ASSERT_NE(dictionaries, nullptr);
        TListBox* list = dictionaries->Spellcheckers();
        for (int i = 0; i < list->Count(); ++i) {
          // Clicks 3 pixels below the top of row i; with rows 16 pixels high, row 2 is clicked at
          // y = 35. A real click selects the row and brings up its dictionaries.
          SimulateClick(list, 3, list->ItemHeight() * i + 3);
          // Skips a row the click did not select, and a spellchecker whose main dictionaries are
          // not exactly the one file en_US.dic.
          if (list->ItemIndex() != i || dictionaries->MainDictionaries()->Count() != 1 ||
              dictionaries->MainDictionaries()->Items()[0] != "en_US.dic")
            continue;
          listed = true;
          uninstallEnabled = dictionaries->UninstallButton()->Enabled();
          // A click on it does nothing.
          SimulateClick(dictionaries->UninstallButton(), 3, 3);
        }
        Press(*dictionaries, dbkCancel);
      });
      SimulateClick(form->Control("DictionariesBtn"), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(listed);
    EXPECT_FALSE(uninstallEnabled);
    // No message box appeared, so the click on the disabled button did not even raise a question.
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  // Compares both system files byte for byte with their source, which shows them neither removed
  // nor altered.
  for (const char* ext : {".dic", ".aff"})
    EXPECT_EQ(ReadFileBytes(system + "en_US" + ext), ReadFileBytes(SourceDir() + "/tests/data/spelling/en_US" + ext));
  EXPECT_TRUE(std::filesystem::exists(spelling + "en_US.ksc"));
  EXPECT_EQ(ReadFileBytes(spelling + "My Dictionary 1.tlx"), "Kestrane");
}

// The option dialogs behind the buttons of the Options pages and the menu:
// what the user picks in each is in the settings file after OK, and the
// next start reads it.  Plain Text Files (Load/Save page): always
// Windows-1252 with LF only; Text Cursor Options (Accessibility page): a
// 3-pixel overwrite cursor; Document Formats & Templates (its menu): new
// documents in DOCX.
TEST(OptionsPages, EachOptionDialogsChoiceIsOnDiskAfterOk) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some words here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    // Two drivers, because the outer step is still running while it opens the inner dialogs. When
    // an inner dialog closes, that step goes on using the same Options form.
    TModalDriver options, inner;
    bool plainShown = false, caretShown = false;
    options.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      ShowPage(*form, 3);
      TControl* plain = form->Control("TxtFilesBtn");
      ASSERT_TRUE(plain && plain->Visible());
      inner.Then([&] {
        TTxtSettingsForm* d = FindOpenForm<TTxtSettingsForm>();
        ASSERT_NE(d, nullptr);
        plainShown = true;
        // Opened on "show the dialog": the choices wait, disabled.
        EXPECT_TRUE(d->AskButton()->Checked());
        EXPECT_FALSE(d->Encodings()->Enabled());
        // The encoding list is disabled until this choice is made, so the click on an encoding has
        // to come after it.
        SimulateClick(d->AlwaysButton(), 3, 3);
        EXPECT_TRUE(d->Encodings()->Enabled());
        // The item is scrolled into view before its rectangle is taken; the click then goes to the
        // centre of that rectangle.
        d->Encodings()->MakeVisible(6);
        const TRect r = d->Encodings()->ItemRect(6);
        SimulateClick(d->Encodings(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        d->LineEnds()->SetItemIndex(2);
        Press(*d, dbkOK);
      });
      SimulateClick(plain, 3, 3);
      // The Accessibility page's text cursor button.
      TControl* caret = nullptr;
      // Looks for the page instead of fixing its number. The button may be found by name while its
      // page is hidden, so visibility ends the search, after at most ten pages.
      for (int page = 0; page < 10 && !(caret && caret->Visible()); ++page) {
        ShowPage(*form, page);
        caret = form->Control("CaretBtn");
      }
      ASSERT_TRUE(caret && caret->Visible());
      inner.Then([&] {
        TCaretOptForm2* d = FindOpenForm<TCaretOptForm2>();
        ASSERT_NE(d, nullptr);
        caretShown = true;
        auto* width = dynamic_cast<TComboBox*>(d->Control("OvrWidthCmbBx"));
        ASSERT_NE(width, nullptr);
        // Item 3 stands for 3 pixels, and the same 3 is expected in CaretFlags[2] afterwards.
        width->SetItemIndex(3);
        if (width->OnChange) width->OnChange(width);
        Press(*d, dbkOK);
      });
      SimulateClick(caret, 3, 3);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
    kdr.Idle();
    ASSERT_TRUE(options.Done());
    EXPECT_TRUE(plainShown);
    EXPECT_TRUE(caretShown);
    EXPECT_EQ(LoadSaveOptions.TxtEncoding, 6);
    EXPECT_EQ(LoadSaveOptions.TxtLineEnd, 2);
    EXPECT_EQ(EditOptions.CaretFlags[2], 3);

    TModalDriver formats;
    formats.Then([&] {
      TDocFmtAssocForm* d = FindOpenForm<TDocFmtAssocForm>();
      ASSERT_NE(d, nullptr);
      // The format is looked up by its caption, so its place in the list does not matter. IndexOf
      // gives a negative number when the caption is missing.
      const int docx = d->DefaultFormat()->Items().IndexOf("MS Word DOCX");
      ASSERT_GE(docx, 0);
      d->DefaultFormat()->SetItemIndex(docx);
      if (d->DefaultFormat()->OnChange) d->DefaultFormat()->OnChange(d->DefaultFormat());
      Press(*d, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdDocFormats));
    kdr.Idle();
    ASSERT_TRUE(formats.Done());
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    (void)kdr;
    EXPECT_EQ(IniValue("LoadSave", "TxtEncoding"), "6");
    EXPECT_EQ(IniValue("LoadSave", "TxtLineEnd"), "2");
    // The default format is stored by its short name, unlike the two options above, which are
    // stored as numbers.
    EXPECT_EQ(IniValue("DefDocTemplates", "DefDocFmt"), DocFormatShortName(2));
    EXPECT_EQ(LoadSaveOptions.TxtEncoding, 6);
    EXPECT_EQ(EditOptions.CaretFlags[2], 3);
  }));
}

}  // namespace

}  // namespace optionspagestest
