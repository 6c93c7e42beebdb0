// The "Symbols & Characters" window: find a character in any installed font
// and insert it, keep favourite symbols, give a symbol a hot key, insert the
// special characters, save a symbol as a clip or copy it.  One non-modal
// window lives from its first use to the end of the run (closing hides
// it); PickSymbol runs a temporary modal picker with a reduced layout.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "ui/dialogs/symbols/CharMap.h"

class TButton;
class TComboBox;
class TEdit;
class THintWindow;
class TListBox;
class TPanel;
class TRadioButton;

// Modes: the non-modal window; a picker of a symbol in any font; a picker
// of a character of one given font.
constexpr uint8_t smWindow = 0, smPickAny = 1, smPickOfFont = 2;

class TInsertSymbolForm : public TFormEx {
 public:
  TInsertSymbolForm(TComponent* owner, bool window, int32_t code, const std::u16string& font);
  ~TInsertSymbolForm() override;
  const char* ClassName() const override { return "TInsertSymbolForm"; }
  // The program's non-modal window (null before its first use), and the
  // picker while it runs.
  static TInsertSymbolForm* Window();
  static TInsertSymbolForm* Picker();

  uint8_t Mode = smWindow;
  TCharMap* CharMap() const { return FMap; }
  TCharMap* FavCharMap() const { return FFav; }
  TCharMap* ActiveGrid() const { return FActive; }
  void SetActiveGrid(TCharMap* grid);
  TComboBox* FontBox() const { return FFontBox; }
  TComboBox* SubsetBox() const { return FSubsetBox; }
  TEdit* CodeBox() const { return FCode; }
  TEdit* HotKeyBox() const { return FHotKey; }
  TListBox* SpecialList() const { return FSpecial; }
  THintWindow* Preview() const { return FPreview; }

  // The main grid on a font (an unavailable one gives "Arial") and a code.
  void SetFontAndChar(const std::u16string& font, int32_t code);
  // The installed fonts changed: the font box is filled again.
  void RefreshFontList();
  void UpdateFontRow();
  void UpdateControls();
  // 0 "Character Map", 1 "Special Characters".
  void ShowPage(int page);
  int Page() const { return FPage; }

  // The code in the code box, 0x80000000 when it is no number.
  int32_t TypedCode() const;
  void ShowCode(int32_t code);
  // What the controls do.
  void FontChanged();
  void SubsetChanged();
  void CodeChanged();
  void BaseClicked(bool hex);
  // Insert (the button, or a double-click on a grid).
  void InsertClick(TCharMap* doubleClicked = nullptr);
  void ReportMissingCode(int32_t code);
  void AddFavourite();
  void DeleteFavourite();
  // The font of the entry the typed code stands for: the selected
  // favourite's, or the main grid's; false when neither holds it.
  bool EntryFont(int32_t code, std::u16string& font) const;
  void ChangeHotKey();
  // Add to Clip Library (clip true) or Send to Clipboard.
  void ClipOrCopy(bool clip);
  // The favourites as lines, in the grid's order.
  std::vector<std::string> FavouriteLines() const;
  // The font and character and the favourites go into the settings records.
  void StoreSettings() const;

  // The result of a picker: the code (0 cancelled) and font.
  int32_t ResultCode() const;
  std::u16string ResultFont() const;
  // The picker's reduced layout (ofFont: mode 2 with a list of characters).
  void LayOutPicker(bool ofFont);

 protected:
  void DoClose(TCloseAction& action) override;

 private:
  void Preview(TCharMap* grid, bool shown, TPoint cell);
  void PreviewMouse(TMouseButton button, TShiftState shift, int32_t x, int32_t y, bool up);
  void PaintPreview();
  void DrawSpecialItem(int index, const TRect& rect, uint32_t state);
  void FillSubsets();

  TCharMap* FMap;
  TCharMap* FFav;
  TCharMap* FActive;
  TComboBox* FFontBox;
  TComboBox* FSubsetBox;
  TEdit* FCode;
  TRadioButton* FDec;
  TRadioButton* FHex;
  TEdit* FHotKey;
  TButton* FHotKeyBtn;
  TButton* FAddFav;
  TButton* FDelFav;
  TButton* FInsert;
  TButton* FClose;
  TButton* FClip;
  TButton* FCopy;
  TListBox* FSpecial;
  TPanel* FMapPage;
  TPanel* FSpecPage;
  TRadioButton* FMapTab;
  TRadioButton* FSpecTab;
  THintWindow* FPreview;
  TCharMap* FPreviewGrid = nullptr;
  bool FReady = false;
  int FPage = 0;
};

// Command 3580: shows the window (made on first use).
void ShowSymbolDialog();
// The window on a font's character, with the large preview shown.
void ShowSymbolDialogAt(const std::u16string& font, int32_t code);
// The modal picker: the chosen code (0 on Cancel) and, through font, its
// font.  allowed (or null) replaces the font's characters.
int32_t PickSymbol(std::u16string& font, int32_t code, const std::vector<int32_t>* allowed, uint8_t mode);
// Shut-down frees the window.
void FreeSymbolDialog();
// Puts the window's font, character and favourites into the settings
// records (before the settings are saved).
void StoreSymbolDialogSettings();
