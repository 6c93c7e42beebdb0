// The Options pages Load/Save, Colors, Spellcheck, Text Layout and
// Accessibility: what their own controls store, the live previews and what
// Cancel puts back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/controls/ColorPal.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/texts/LanguagePack.h"
#include "platform/base/Streams.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ModalDriver.h"
#include "ui/dialogs/options/DocColorItems.h"
#include "ui/dialogs/options/GuiColorPicker.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/options/OptionsMorePages.h"
#include "ui/dialogs/settings/PlainTextFilesDialog.h"

namespace {

// Page indexes as ShowOptionsDialog() takes them and form.Page() reports them, so the same
// constants open a page and check which one is showing.
constexpr int kLoadSave = 3, kColors = 4, kSpellcheck = 5, kTextLayout = 6, kAccessibility = 7;
// Slots of the colour scheme.
constexpr int32_t csSelection = 1, csPageBackground = 3, csPageMargin = 14;
// The first two are bits of EditOptions.Flags; scAsYouType is a bit of GeneralOptions.SCFlags, so
// it must not be mixed into the same mask.
constexpr uint32_t efVizavEriz = 0x1000, efVizavErizOffWithSpelling = 0x2000, scAsYouType = 0x80;

// Stands in for the application behind the dialog. Repaints and relayouts are counted, while the
// applied changes are only kept as the latest set.
class CountingHost : public TOptionsDialogHost {
 public:
  // Overwritten by each apply, so in a test with several runs it describes the last OK and has to
  // be read before the next one.
  TOptionsChanges Last;
  int Repaints = 0, Relayouts = 0;
  void OptionsApplied(const TOptionsChanges& changes) override { Last = changes; }
  void RelayoutWindows() override { ++Relayouts; }
  void RepaintDocuments() override { ++Repaints; }
};

// Counts interface colour refreshes. Tests compare against a count taken just before the step they
// check, since earlier steps may refresh too.
class CountingObserver : public TColorModeObserver {
 public:
  int Refreshes = 0;
  void InterfaceColorsChanged() override { ++Refreshes; }
};

// Each test starts from default settings in its own folder, with the host, the observer and the
// message box script in place. The options, color modes and seams are process-wide, so whatever a
// test changes there has to be reset by SetUp or TearDown.
class OptionsPagesTest : public TFolderFixture {
 protected:
  // The switches are reset before InitSettingsObjects(), and the objects exist before the host and
  // observer are attached. The script begins with no answers; a test that expects message boxes
  // calls Begin() again with its own list.
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    SettingsSwitches() = TSettingsSwitches();
    InitSettingsObjects();
    OptionalMessageStates().fill(0);
    SetOptionsDialogHost(&Host);
    SetColorModeObserver(&Observer);
    TMessageBoxScript::Instance().Begin();
  }
  // The seams hold the addresses of Host and Observer, which are members of this fixture, so they
  // are cleared before the fixture goes away. The settings are initialised once more after the
  // storage is closed, so the next test does not inherit changed options.
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    SetColorModeObserver(nullptr);
    SetOptionsDialogHost(nullptr);
    CloseSettingsStorage();
    SettingsSwitches() = TSettingsSwitches();
    SetInterfaceLanguageCode("");
    InitSettingsObjects();
    TFolderFixture::TearDown();
  }

  // Opens the dialog on a page and runs drive while it is modal. The step has to be queued first,
  // because ShowOptionsDialog() returns only once the dialog is closed; drive must therefore end
  // by pressing OK or Cancel. The result is true after OK and false after Cancel, and Done()
  // catches a dialog that closed without the step having run.
  bool Run(int page, const std::function<void(TOptionsForm6&)>& drive) {
    Driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      drive(*form);
    });
    const bool ok = ShowOptionsDialog(page);
    EXPECT_TRUE(Driver.Done());
    return ok;
  }
  static void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }
  // Finds a control by name and type on whichever page it lies, not just the one showing. A
  // failure is reported with EXPECT because the ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  template <class T>
  static T* Part(TOptionsForm6& form, const char* name) {
    T* part = form.Find<T>(name);
    EXPECT_NE(part, nullptr) << name;
    return part;
  }
  // Sets the index and then calls the handler itself, so the page reacts as it would to a user's
  // choice. The box must have an OnChange handler. PickColor() and SelectItem() work the same way.
  static void Pick(TComboBox* box, int index) {
    box->SetItemIndex(index);
    box->OnChange(box);
  }
  static void PickColor(TColorPalComboBox* box, TColor color) {
    box->SetSelectedColor(color);
    box->OnChange(box);
  }
  static void SelectItem(TListBox* list, int row) {
    list->SetItemIndex(row);
    list->OnSelect(list);
  }
  // Saves the settings and reads the key back from the file, so it checks what was written and not
  // just the value in memory. A missing key comes back as an empty string, which fails a
  // comparison with any expected number.
  std::string SavedValue(const char* section, const char* key) {
    EXPECT_TRUE(SaveSettings(true));
    TIniFile ini(SettingsFilePath(), TIniFile::imRead);
    ini.SelectSection(section);
    return ini.ReadValue(key, "");
  }

  // The dialog reaches these two through the pointers set in SetUp(), so they have to live as long
  // as the fixture.
  CountingHost Host;
  CountingObserver Observer;
  TModalDriver Driver;
};

// Follows two values from the controls to the edit copy, then to the live options after OK and
// last to the settings file.
TEST_F(OptionsPagesTest, SafeguardBoxAndMinutesAndThePlainTextFilesDialog) {
  ASSERT_TRUE(Run(kLoadSave, [&](TOptionsForm6& form) {
    EXPECT_EQ(form.HelpContext(), 24003u);
    auto* box = Part<TCheckBox>(form, "SafeguardChkBx");
    auto* minutes = Part<TUpDownEdit>(form, "SafeguardEdt");
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(minutes->Text(), "3");
    // The box has no value of its own: it is ticked while AutoSave is above 0. Unticking stores 0,
    // so the 3 minutes are not remembered but set afresh by the next tick.
    SimulateClick(box, 3, 3);
    EXPECT_EQ(form.Edit().LoadSave->AutoSave, 0);
    EXPECT_EQ(minutes->Text(), "") << "blank at 0";
    SimulateClick(box, 3, 3);
    EXPECT_EQ(form.Edit().LoadSave->AutoSave, 3) << "ticking sets 3 minutes";
    minutes->SetText("15");
    EXPECT_EQ(form.Edit().LoadSave->AutoSave, 15);

    // "Save Plain Text Files As..." edits the edit copy's two values.
    Driver.Then([] {
      TTxtSettingsForm* txt = FindOpenForm<TTxtSettingsForm>();
      ASSERT_NE(txt, nullptr);
      SimulateClick(txt->AlwaysButton(), 3, 3);
      txt->LineEnds()->SetItemIndex(2);
      Press(*txt, dbkOK);
    });
    // This click opens a second modal dialog on top of the first, so its step had to be queued
    // beforehand. The lines below run only after that step has pressed OK there.
    SimulateClick(Part<TButton>(form, "TxtFilesBtn"), 3, 3);
    EXPECT_EQ(form.Edit().LoadSave->TxtEncoding, 1);
    EXPECT_EQ(LoadSaveOptions.TxtEncoding, -1) << "the live options wait for OK";
    Press(form, dbkOK);
  }));
  // The inner OK reached only the edit copy; it is the OK of the Options dialog that copies it
  // here. Line end 2 is the index chosen in the inner dialog's list.
  EXPECT_EQ(LoadSaveOptions.AutoSave, 15);
  EXPECT_EQ(LoadSaveOptions.TxtEncoding, 1);
  EXPECT_EQ(LoadSaveOptions.TxtLineEnd, 2);
  EXPECT_EQ(SavedValue("LoadSave", "AutoSave"), "15");
  EXPECT_EQ(SavedValue("LoadSave", "TxtEncoding"), "1");
  EXPECT_EQ(SavedValue("LoadSave", "TxtLineEnd"), "2");
}

// The dialog is opened on Text Layout on purpose: the check on OK covers pages that are not
// showing and has to bring the user to the one with the bad value.
TEST_F(OptionsPagesTest, AnInvalidSafeguardIntervalKeepsTheDialogOpenUnlessUnticked) {
  TMessageBoxScript::Instance().Begin({idOK});
  bool stayed = false;
  ASSERT_TRUE(Run(kTextLayout, [&](TOptionsForm6& form) {
    // 121 is refused as an interval. The single idOK in the script answers the message box this
    // raises.
    Part<TUpDownEdit>(form, "SafeguardEdt")->SetText("121");
    Press(form, dbkOK);
    // Read straight after the refused OK, because the second OK gives the form its final result.
    stayed = form.ModalResult() == mrNone;
    EXPECT_EQ(form.Page(), kLoadSave);
    // Unticking makes the interval 0, so the bad text no longer counts and the next OK goes
    // through.
    SimulateClick(Part<TCheckBox>(form, "SafeguardChkBx"), 3, 3);
    Press(form, dbkOK);
  }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(LoadSaveOptions.AutoSave, 0);
}

TEST_F(OptionsPagesTest, BinaryPicturesNeedCompactRtf) {
  Run(kLoadSave, [&](TOptionsForm6& form) {
    TControl* binary = form.Control("BinaryPicsChkBx");
    EXPECT_TRUE(binary->Enabled());
    // The compact box starts ticked, so one click clears it and the dependent box is disabled at
    // once, without waiting for OK.
    SimulateClick(form.Control("CompactRtfChkBx"), 3, 3);
    EXPECT_FALSE(binary->Enabled());
    Press(form, dbkCancel);
  });
}

TEST_F(OptionsPagesTest, TheBuiltInPresetsHoldFifteenColoursEach) {
  TStringList names;
  TList* list = BuildColorSchemeList(names);
  ASSERT_EQ(list->Count(), 17);
  EXPECT_EQ(names.Strings(0), "Standard");
  const auto* standard = static_cast<const TColorScheme*>(list->Items(0));
  // The standard preset stores no colours at all. NotSet means the item uses its default, which is
  // why it can also serve as the way back from the other presets.
  for (int32_t slot = 0; slot < ColorSchemeSlots; ++slot) EXPECT_EQ(standard->Slots[slot], TColorScheme::NotSet);
  // "Deep Blue" sets thirteen items, "Seaward Wind" nine; the rest take
  // their defaults.
  const auto* deepBlue = static_cast<const TColorScheme*>(list->Items(1));
  // Thirteen items fill slots 0 to 12, so 12 is the last one set and 13 the first left unset.
  EXPECT_EQ(deepBlue->Slots[0], 0x00E6D8AD);
  EXPECT_EQ(deepBlue->Slots[12], 0x00808080);
  EXPECT_EQ(deepBlue->Slots[13], TColorScheme::NotSet);
  const auto* seaward = static_cast<const TColorScheme*>(list->Items(7));
  EXPECT_EQ(seaward->Slots[8], 0x00B8AB34);
  for (int32_t slot = 9; slot < ColorSchemeSlots; ++slot) EXPECT_EQ(seaward->Slots[slot], TColorScheme::NotSet);
  // The list and its schemes belong to the caller. The three scheme pointers above are dangling
  // from here on.
  FreeListAndItems(list);
  // A colour string cut short or with other than hexadecimal digits leaves
  // its items unset.
  TColorScheme damaged;
  // Each slot takes eight hexadecimal digits. The 20 characters split into "00FF0000", which is
  // read, "0012345G", which is dropped for its G, and "00AB", which is too short. A bad item does
  // not undo the good ones before it.
  ColorSchemeFromText(damaged, "00FF00000012345G00AB");
  EXPECT_EQ(damaged.Slots[0], 0x00FF0000);
  EXPECT_EQ(damaged.Slots[1], TColorScheme::NotSet);
  EXPECT_EQ(damaged.Slots[2], TColorScheme::NotSet);
}

// Previews write to the live modes while the dialog is open, so Cancel has two things to put back:
// which mode is chosen and the colours inside the custom mode.
TEST_F(OptionsPagesTest, CustomColoursPreviewAtOnceAndCancelBringsBackModesAndColours) {
  ASSERT_EQ(GeneralOptions.ColorMode, cmLight);
  // A copy, not a reference: it has to keep the colours from before the dialog for the comparison
  // at the end.
  const TColorMode custom = LiveColorMode(cmCustom);
  EXPECT_FALSE(Run(kColors, [&](TOptionsForm6& form) {
    EXPECT_EQ(form.HelpContext(), 24004u);
    Pick(Part<TComboBox>(form, "ColorModeCmbBx"), cmCustom);
    EXPECT_EQ(GeneralOptions.ColorMode, cmCustom) << "the mode is previewed";
    // Taken after the mode change, which may refresh the interface itself, so that the growth
    // checked below comes from the colour alone.
    const int refreshes = Observer.Refreshes;
    SelectItem(Part<TListBox>(form, "DocColorsLstBx"), 3);  // "Page background"
    PickColor(Part<TColorPalComboBox>(form, "DocColorCmbBx"), 0x00FF00);
    EXPECT_EQ(LiveColorMode(cmCustom).Scheme.Slots[csPageBackground], 0x00FF00);
    EXPECT_GT(Observer.Refreshes, refreshes) << "the interface shows it at once";
    Press(form, dbkCancel);
  }));
  EXPECT_EQ(GeneralOptions.ColorMode, cmLight);
  EXPECT_TRUE(ColorModesEqual(LiveColorMode(cmCustom), custom));
}

TEST_F(OptionsPagesTest, SystemColorPresetsAndRestoreDefaultColors) {
  ASSERT_TRUE(Run(kColors, [&](TOptionsForm6& form) {
    auto* restore = Part<TButton>(form, "RestoreColorsBtn");
    auto* preset = Part<TComboBox>(form, "PresetCmbBx");
    auto* items = Part<TListBox>(form, "DocColorsLstBx");
    auto* color = Part<TColorPalComboBox>(form, "DocColorCmbBx");
    // A reference to the live mode, so every check below sees the preview as it stands at that
    // moment.
    TColorMode& light = LiveColorMode(cmLight);
    EXPECT_FALSE(restore->Enabled());
    EXPECT_EQ(preset->ItemIndex(), 0) << "the light mode shows the standard colours";

    Pick(preset, 1);  // "Deep Blue"
    EXPECT_EQ(light.Scheme.Slots[0], 0x00E6D8AD);
    EXPECT_TRUE(restore->Enabled());

    // "System Color" stores the unset value and shows the item's default.
    SelectItem(items, 1);  // "Selection"
    PickColor(color, clAutomatic);
    // Only this slot went back to unset while the others keep the Deep Blue colours. The scheme
    // now equals neither Standard nor Deep Blue, which is why the preset box shows no choice.
    EXPECT_EQ(light.Scheme.Slots[csSelection], TColorScheme::NotSet);
    EXPECT_EQ(color->Palette()->SpecialShownColors[0], 0xF7DFC8u);
    EXPECT_EQ(EffectiveItemColor(light.Scheme, csSelection), 0xF7DFC8u);
    EXPECT_EQ(preset->ItemIndex(), -1) << "no preset has these colours";

    Pick(preset, 0);  // "Standard"
    for (int32_t slot = 0; slot < ColorSchemeSlots; ++slot) EXPECT_EQ(light.Scheme.Slots[slot], TColorScheme::NotSet);

    auto* gui = Part<TGUIColorPalComboBox>(form, "GuiColorCmbBx");
    gui->Palette()->ChooseSwatch(6);  // 0xC0C0C0
    gui->Palette()->Tick();
    EXPECT_EQ(light.InterfaceColor, 0xC0C0C0u);
    // The scheme is all unset again after "Standard", so here the interface colour alone makes the
    // mode differ from the built-in one.
    EXPECT_TRUE(restore->Enabled());
    SimulateClick(restore, 3, 3);
    EXPECT_TRUE(ColorModesEqual(light, BuiltInColorMode(cmLight)));
    EXPECT_FALSE(restore->Enabled());
    // List rows are not slot numbers: "Page margin" is row 4 but slot 14, while "Page background"
    // happens to be 3 in both.
    SelectItem(items, 4);  // "Page margin"
    PickColor(color, 0x0000FF);
    EXPECT_EQ(light.Scheme.Slots[csPageMargin], 0x0000FF);
    EXPECT_TRUE(restore->Enabled());
    Press(form, dbkOK);
  }));
  // The scheme is saved as one string of eight digits per slot. Slot 14 starts at character 14 * 8
  // = 112, and as substr() has no length here, the match also proves that it is the last slot.
  EXPECT_EQ(SavedValue("ColorScheme", "Mode0CS").substr(14 * 8), "000000FF");
}

// Two boxes share one level: it starts at 1, ticking black and white gives 2, and the text
// adjustment box brings it to 0 and disables the other. The holder is changed while the dialog is
// still open, so Cancel has to restore it.
TEST_F(OptionsPagesTest, TheContrastBoxesSetTheBlendLevel) {
  ASSERT_TRUE(Run(kColors, [&](TOptionsForm6& form) {
    EXPECT_EQ(GetOptionsHolder()->ShadingBlendLevel, 1);
    SimulateClick(form.Control("BlackWhiteChkBx"), 3, 3);
    EXPECT_EQ(GetOptionsHolder()->ShadingBlendLevel, 2);
    SimulateClick(form.Control("AdjustTextChkBx"), 3, 3);
    EXPECT_EQ(GetOptionsHolder()->ShadingBlendLevel, 0);
    EXPECT_FALSE(form.Control("BlackWhiteChkBx")->Enabled());
    Press(form, dbkOK);
  }));
  EXPECT_EQ(GetOptionsHolder()->ShadingBlendLevel, 0);
  Run(kColors, [&](TOptionsForm6& form) {
    // The second run opens with level 0, as saved by the first. Turning the adjustment back gives
    // 2 and not the initial 1.
    SimulateClick(form.Control("AdjustTextChkBx"), 3, 3);
    EXPECT_EQ(GetOptionsHolder()->ShadingBlendLevel, 2);
    Press(form, dbkCancel);
  });
  EXPECT_EQ(GetOptionsHolder()->ShadingBlendLevel, 0) << "Cancel puts the level back";
}

TEST_F(OptionsPagesTest, SpellingAsYouTypeAndVizavErizGoTogether) {
  // Puts both bits in a known state: Vizav Eriz on, and no note that spelling switched it off.
  EditOptions.Flags = (EditOptions.Flags | efVizavEriz) & ~efVizavErizOffWithSpelling;
  // No: the box stays ticked and Vizav Eriz on.
  TMessageBoxScript::Instance().Begin({idNo});
  ASSERT_TRUE(Run(kSpellcheck, [&](TOptionsForm6& form) {
    auto* box = Part<TCheckBox>(form, "SpellAsYouTypeChkBx");
    // The click would untick the box, but that raises a question first; answering No puts the tick
    // back.
    SimulateClick(box, 3, 3);
    EXPECT_TRUE(box->Checked());
    Press(form, dbkOK);
  }));
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(GeneralOptions.SCFlags & scAsYouType, 0u);
  EXPECT_NE(EditOptions.Flags & efVizavEriz, 0u);

  // Yes switches both off; ticking again offers Vizav Eriz back.
  TMessageBoxScript::Instance().Begin({idYes, idYes});
  ASSERT_TRUE(Run(kSpellcheck, [&](TOptionsForm6& form) {
    auto* box = Part<TCheckBox>(form, "SpellAsYouTypeChkBx");
    SimulateClick(box, 3, 3);
    EXPECT_FALSE(box->Checked());
    // Only the second bit is left. It records that Vizav Eriz went off together with spelling, and
    // ticking the box again uses it to offer the option back and then clears it.
    EXPECT_EQ(form.Edit().Edit->Flags & (efVizavEriz | efVizavErizOffWithSpelling), efVizavErizOffWithSpelling);
    EXPECT_FALSE(form.Control("UnderlineChkBx")->Enabled());
    EXPECT_FALSE(form.Control("ULBoldBar")->Enabled());
    SimulateClick(box, 3, 3);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(form.Edit().Edit->Flags & (efVizavEriz | efVizavErizOffWithSpelling), efVizavEriz);
    Press(form, dbkOK);
  }));
  const auto& shown = TMessageBoxScript::Instance().Shown();
  // Begin() also empties the list of shown boxes, so this counts the two questions of the second
  // run and not the one from the first.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].Text.find("Would you like to also enable"), std::string::npos);
  EXPECT_NE(GeneralOptions.SCFlags & 0x20, 0u) << "bit 5 stays on";
}

// SCUL packs two settings: the top byte holds the bar's position and the lower three bytes the
// colour. 0x020000FF is position 2 with colour 0x0000FF, so moving the bar to 4 gives 0x040000FF.
TEST_F(OptionsPagesTest, TheUnderlinePreviewsAndCancelPutsItBack) {
  const uint32_t before = GeneralOptions.SCUL;
  ASSERT_EQ(before, 0x020000FFu);
  EXPECT_FALSE(Run(kSpellcheck, [&](TOptionsForm6& form) {
    auto* bar = Part<TScrollBar>(form, "ULBoldBar");
    bar->SetPosition(4);
    bar->OnChange(bar);
    EXPECT_EQ(GeneralOptions.SCUL, 0x040000FFu) << "previewed at once";
    EXPECT_GT(Host.Repaints, 0);
    Press(form, dbkCancel);
  }));
  EXPECT_EQ(GeneralOptions.SCUL, before);
  ASSERT_TRUE(Run(kSpellcheck, [&](TOptionsForm6& form) {
    PickColor(Part<TColorPalComboBox>(form, "ULColorCmbBx"), 0x00FF00);
    Press(form, dbkOK);
  }));
  // The new colour fills the lower bytes and the top byte is 2 again, which shows that the 4
  // previewed in the cancelled run left nothing behind.
  EXPECT_EQ(GeneralOptions.SCUL, 0x0200FF00u);
  EXPECT_TRUE(Host.Last.SpellingChanged);
}

// The option is on at the start, so one click clears bit 0 of FlagsDOn. The second run presses OK
// without touching anything, to show that a relayout is asked for only when the option really
// changed.
TEST_F(OptionsPagesTest, TheJustificationOptionsLayDocumentsOutAgain) {
  ASSERT_TRUE(Run(kTextLayout, [&](TOptionsForm6& form) {
    SimulateClick(form.Control("JustifyNbspChkBx"), 3, 3);
    Press(form, dbkOK);
  }));
  EXPECT_TRUE(Host.Last.Relayout);
  EXPECT_EQ(GeneralOptions.FlagsDOn & 1u, 0u);
  ASSERT_TRUE(Run(kTextLayout, [&](TOptionsForm6& form) { Press(form, dbkOK); }));
  EXPECT_FALSE(Host.Last.Relayout);
}

TEST_F(OptionsPagesTest, LanguageRenderingAcceleratorsAndCursorPosition) {
  // A pack on disk for German, none for French.
  const std::string pack = LanguagePackPath("de");
  std::filesystem::create_directories(std::filesystem::path(pack).parent_path());
  WriteFileBytes(pack, "PK");
  // One answer, for the message about the French pack. Choosing German raises none, as its pack is
  // on disk; the count of one after the run checks that.
  TMessageBoxScript::Instance().Begin({idOK});
  EXPECT_FALSE(Run(kAccessibility, [&](TOptionsForm6& form) {
    auto* language = Part<TComboBox>(form, "LanguageCmbBx");
    ASSERT_EQ(language->Count(), 7);
    EXPECT_EQ(language->Items().Strings(language->ItemIndex()), "English");
    // Rows are looked up by name, so the test does not depend on the order of the languages.
    const auto row = [&](const char* name) { return language->Items().IndexOf(name); };
    Pick(language, row("Deutsch"));
    EXPECT_EQ(form.More().EditedLanguage(), "de");
    Pick(language, row("Français"));
    EXPECT_EQ(form.More().EditedLanguage(), "de") << "a missing pack changes nothing";
    // The box returns to the last language that was accepted, here German, and not to the English
    // it opened with.
    EXPECT_EQ(language->Items().Strings(language->ItemIndex()), "Deutsch");

    auto* render = Part<TComboBox>(form, "RenderCmbBx");
    EXPECT_EQ(render->Count(), 3) << "the glyph-run choices need the renderer";
    Pick(render, 1);
    EXPECT_EQ(Host.Relayouts, 1) << "applied at once";
    Pick(Part<TComboBox>(form, "AccelsCmbBx"), 2);
    SimulateClick(form.Control("CurPosTopBtn"), 3, 3);
    Press(form, dbkCancel);
  }));
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  // One relayout came from the preview and the second from Cancel putting the old rendering back.
  EXPECT_EQ(Host.Relayouts, 2) << "Cancel renders as before";
  EXPECT_EQ(InterfaceLanguageCode(), "");
  // The accelerator and cursor choices have no effect when cancelled. The next run makes the same
  // two choices and presses OK, so the difference is due to the button alone.
  EXPECT_EQ(EditOptions.PrefCurPos, 3);

  ASSERT_TRUE(Run(kAccessibility, [&](TOptionsForm6& form) {
    Pick(Part<TComboBox>(form, "AccelsCmbBx"), 2);
    SimulateClick(form.Control("CurPosTopBtn"), 3, 3);
    Press(form, dbkOK);
  }));
  EXPECT_EQ(GeneralOptions.KAccels, 2);
  EXPECT_EQ(EditOptions.PrefCurPos, 0);
}

// The download service as the page sees it: it names the request and
// answers with a result, writing the pack when the result is a success.
class TScriptedDownloads : public TDownloadService {
 public:
  uint8_t Result = drDone;
  std::vector<std::string> Requests;
  // The unchecked download must not be used for packs, so a call fails the test even if the page
  // would cope with the false it returns.
  bool DownloadFile(const std::string&, const std::string&, const std::string&, uint32_t, const std::string&) override {
    ADD_FAILURE() << "a pack is fetched only with its checksum checked";
    return false;
  }
  uint8_t DownloadChecked(const std::string& scheme, const std::string& host, const std::string& path, uint32_t,
                          const std::string& target) override {
    // Recorded before the result is looked at, so failed downloads are counted as requests too.
    Requests.push_back(scheme + "://" + host + "/" + path + " -> " + target);
    // The file appears only on success, as the page then expects to find the pack at the target
    // path.
    if (Result == drDone) WriteFileBytes(target, "PK");
    return Result;
  }
};

// Each case picks French, answers the download question and checks the language, the messages and
// the request. The service and the web host are process-wide and are put back at the end, the
// service because it points to a local object.
TEST_F(OptionsPagesTest, AMissingPackIsDownloadedOnYesAndKeptOnlyWhenItsChecksumMatches) {
  TScriptedDownloads downloads;
  SetDownloadService(&downloads);
  const std::string old = ProgramWebHost();
  SetProgramWebHost("kestrane.test");
  GeneralOptions.Flags |= 0x20000;  // a newer pack was asked for
  struct TCase {
    const char* Name;
    int32_t Answer;
    uint8_t Result;
    const char* Edited;  // the edited language afterwards
    const char* Says;    // the second message, if any
  };
  // The matching case has to stay last: it leaves the French pack on disk, and with a pack present
  // the page no longer asks.
  const TCase cases[] = {
      {"declined", idNo, drDone, "", nullptr},
      {"no checksum published", idYes, drNoChecksum, "", "cannot be checked now"},
      {"checksum mismatch", idYes, drMismatch, "", "is damaged and was deleted"},
      {"cut transfer", idYes, drFailed, "", nullptr},
      {"matching", idYes, drDone, "fr", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    downloads.Result = c.Result;
    downloads.Requests.clear();
    // The idOK is for the second message and stays unused in the cases that show only the
    // question.
    TMessageBoxScript::Instance().Begin({c.Answer, idOK});
    EXPECT_FALSE(Run(kAccessibility, [&](TOptionsForm6& form) {
      auto* language = Part<TComboBox>(form, "LanguageCmbBx");
      Pick(language, language->Items().IndexOf("Français"));
      EXPECT_EQ(form.More().EditedLanguage(), c.Edited);
      // An empty language code stands for the built-in English, so that is what the box must fall
      // back to when no pack arrived.
      EXPECT_EQ(language->Items().Strings(language->ItemIndex()), *c.Edited ? "Français" : "English");
      Press(form, dbkCancel);
    }));
    const auto& shown = TMessageBoxScript::Instance().Shown();
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Would you like to download the \"Français\" user interface pack?");
    EXPECT_EQ(shown.size(), c.Says ? 2u : 1u);
    if (c.Says && shown.size() == 2) {
      EXPECT_NE(shown[1].Text.find(c.Says), std::string::npos) << shown[1].Text;
    }
    EXPECT_EQ(downloads.Requests.size(), c.Answer == idYes ? 1u : 0u);
    if (!downloads.Requests.empty()) {
      EXPECT_EQ(downloads.Requests[0], "https://kestrane.test/lang/fr.zip -> " + LanguagePackPath("fr"));
    }
  }
  // The last case cleared the bit when its pack arrived, and the Cancel that followed did not set
  // it again.
  EXPECT_EQ(GeneralOptions.Flags & 0x20000, 0u) << "the newer pack is here";
  SetProgramWebHost(old);
  SetDownloadService(nullptr);
}

// The restart question comes after OK. Cancelling it still lets the dialog close with true, but
// the language in use stays the empty code, even though the Polish pack is on disk.
TEST_F(OptionsPagesTest, ANewLanguageAsksForARestartAndNoKeepsTheOneInUse) {
  const std::string pack = LanguagePackPath("pl");
  std::filesystem::create_directories(std::filesystem::path(pack).parent_path());
  WriteFileBytes(pack, "PK");
  TMessageBoxScript::Instance().Begin({idCancel});
  ASSERT_TRUE(Run(kAccessibility, [&](TOptionsForm6& form) {
    auto* language = Part<TComboBox>(form, "LanguageCmbBx");
    Pick(language, language->Items().IndexOf("Polski"));
    Press(form, dbkOK);
  }));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u) << "the restart question";
  EXPECT_EQ(InterfaceLanguageCode(), "");
}

}  // namespace
