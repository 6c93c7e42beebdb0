// The Edit Style dialog: one style of a copied style list, its name,
// based-on and next styles, hot key and, through the format dialogs, its
// character, paragraph, tab, list and border formats.  It works on a
// working copy whose owner is the list; the caller copies it into the list
// on OK.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TAutoList;
class TButton;
class TComboBox;
class TEdit;
class THotKey;
class TLabel;
class TStyle;
class TStyleHotKeyMoves;

// The longest style name.
constexpr size_t MaxStyleNameLength = 255;

class TEditStyleForm : public TStdDlgForm {
 public:
  // moves collects the keys the style takes from their holders (nil: such
  // keys are refused).
  TEditStyleForm(TComponent* owner, TStyle& style, bool isNew, TStyleHotKeyMoves* moves);
  ~TEditStyleForm() override;
  const char* ClassName() const override { return "TEditStyleForm"; }

  TEdit* NameEdt() const { return FName; }
  TComboBox* BasedOnCmbBx() const { return FBasedOn; }
  TComboBox* NextCmbBx() const { return FNext; }
  THotKey* HotKeyBox() const { return FHotKey; }
  TButton* ListBtn() const { return FListBtn; }
  TLabel* DescLbl() const { return FDesc; }

  void NameChange();
  void BasedOnChange();
  void NextChange();
  void HotKeyExit();
  void FontClick();
  void ParagraphClick();
  void TabsClick();
  void ListClick();
  void BordersClick();
  void DlgButtonClick(TControl* sender) override;

 private:
  int32_t Index() const;
  void FillControls();
  bool CheckHotKey(uint32_t key);

  TStyle& FStyle;
  bool FNew;
  TStyleHotKeyMoves* FMoves;
  const int32_t FInitialShortcut;
  bool FFilling = false;
  std::vector<std::unique_ptr<TAutoList>> FSavedLists;
  TEdit* FName;
  TComboBox* FBasedOn;
  TComboBox* FNext;
  THotKey* FHotKey;
  TButton* FListBtn;
  TLabel* FDesc;
};

// True on OK; style is the working copy (its owner the list it belongs to,
// its paragraph format naming its index).
bool ExecuteEditStyleDialog(TStyle& style, bool isNew, TStyleHotKeyMoves* moves);
