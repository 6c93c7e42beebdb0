// The Options dialog's pages Load/Save, Colors, Spellcheck, Text Layout and
// Accessibility beyond their table-driven boxes: the user files folder, the
// safeguard interval, the colour modes and document colours (previewed on
// the whole interface at once), the spelling underline and the coupling of
// spelling as you type with Vizav Eriz, the interface language and size,
// the text rendering (applied at once) and the text cursor.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/settings/ColorModes.h"
#include "platform/base/Types.h"

class TButton;
class TCheckBox;
class TColorPalComboBox;
class TComboBox;
class TControl;
class TEdit;
class TGlobalDynamicOptions;
class TGUIColorPalComboBox;
class TList;
class TListBox;
class TOptionsForm6;
class TRadioButton;
class TScrollBar;
class TStringList;
class TUpDownEdit;

// The interface languages offered (code, name); English has no code.
struct TInterfaceLanguage {
  const char* Code;
  const char* Name;
};
constexpr int InterfaceLanguageCount = 7;
const TInterfaceLanguage& InterfaceLanguage(int index);

// The document colour items in the order the list shows them (slot numbers).
constexpr int32_t DocColorItemOrder[15] = {0, 1, 2, 3, 14, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

class TOptionsMorePages {
 public:
  TOptionsMorePages(TOptionsForm6& form, TGlobalDynamicOptions& edit);
  ~TOptionsMorePages();
  TOptionsMorePages(const TOptionsMorePages&) = delete;
  TOptionsMorePages& operator=(const TOptionsMorePages&) = delete;

  // Sets the pages' own controls from the edit copy (`typing`: the number
  // edit being typed in is left alone).
  void Fill(const TControl* typing);
  // Takes the pages' own controls into the edit copy; the table's bits are
  // already taken.  Returns false when the change was refused (the control
  // was put back).
  void Take(TControl* sender);
  // The pages' buttons; true when the button was one of theirs.
  bool ButtonClick(TControl* sender);
  // The safeguard edit: valid, or "Safeguard every" unticked.
  bool SafeguardValid() const;
  TUpDownEdit* SafeguardEdit() const { return FSafeguard; }

  // OK or Cancel: the interface colour picker closes, applying a change it
  // still holds.
  void ClosePicker();
  // Cancel: what was previewed goes back (colour modes, contrast, spelling
  // underline, text rendering).
  void Revert();
  // After OK: a changed folder, interface size or language asks for a
  // restart; on Yes the system data file takes folder and size.
  // True when the main window must close for the restart.
  bool AfterOk();
  // Whether OK must lay the documents out again (the justification options).
  bool JustificationChanged() const;
  bool ColorsChanged() const { return FColorsChanged; }
  // A question of the pages is open: the changes it causes are not taken.
  bool Busy() const { return FFilling; }

  // The edited colour modes (the live ones while the dialog is open).
  int CurrentMode() const;
  // The edited user files folder (empty: the default) and language code.
  const std::string& EditedFolder() const { return FFolder; }
  void SetEditedFolder(const std::string& folder) { FFolder = folder; }
  const std::string& EditedLanguage() const { return FLanguage; }
  int32_t EditedScale() const { return FScale; }
  // The preset whose colours equal the current mode's, or -1.
  int MatchingPreset() const;

 private:
  void Browse();
  void PlainTextFiles();
  void TextCursor();
  void LanguageChosen();
  void ColorsChangedNow();
  void DrawColorItem(int index, const TRect& rect, uint32_t state);
  void SpellAsYouTypeClicked();
  void PreviewSpellingUnderline();

  TOptionsForm6& FForm;
  TGlobalDynamicOptions& FEdit;
  TEdit* FFolderEdit;
  TCheckBox* FSafeguardBox;
  TUpDownEdit* FSafeguard;
  TComboBox* FMode;
  TCheckBox* FAutoMode;
  TGUIColorPalComboBox* FGuiColor;
  TComboBox* FPreset;
  TListBox* FItems;
  TColorPalComboBox* FItemColor;
  TButton* FRestore;
  TCheckBox* FSpellAsYouType;
  TScrollBar* FBoldness;
  TColorPalComboBox* FUnderlineColor;
  TComboBox* FLanguageBox;
  TComboBox* FScaleBox;
  TComboBox* FRender;
  TComboBox* FAccels;
  TRadioButton* FCurPos[4];

  // Saved at open for Cancel and for what OK compares.
  TEditedColorModes FSavedModes;
  uint8_t FSavedBlend = 0;
  uint32_t FSavedSCUL = 0;
  int32_t FSavedRender = 0;
  uint32_t FSavedJustify = 0;
  std::string FSavedFolder, FSavedLanguage;
  int32_t FSavedScale = 100;

  std::string FFolder, FLanguage;
  int32_t FScale = 100;
  TList* FPresets = nullptr;
  std::unique_ptr<TStringList> FPresetNames;
  bool FColorsChanged = false;
  bool FFilling = false;
};
