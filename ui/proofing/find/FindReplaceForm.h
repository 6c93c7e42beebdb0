// The Find/Replace dialog: the floating window, above the main window, in
// which the user states a search (find and replacement texts with their
// histories, the options, the scope) and runs it.  Made once at start-up and
// hidden rather than freed; its texts and options are the program's one
// find state (GetFindReplace).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "proofing/search/FindReplace.h"

class TButton;
class TCommandBar;
class TCheckBox;
class TComboBox;
class TLabel;
class TPaintBox;
class TPanel;
class TPopupMenu;
class TRadioButton;

class TFindReplaceForm : public TFloatingNonModalForm, public TFindReplaceUi {
 public:
  explicit TFindReplaceForm(TComponent* owner);
  ~TFindReplaceForm() override;
  const char* ClassName() const override { return "TFindReplaceForm"; }

  // 0 the Find page, 1 the Replace page.
  uint8_t ActivePage = 0;
  // 1 while the options and the format boxes are shown ("More").
  uint8_t Expanded = 0;
  // Cleared while the controls are laid out: their change handlers do
  // nothing then.
  bool Ready = false;

  // Commands Find and Replace: the page, the word at the caret when the
  // option asks, and the window shown with the find box active.
  void ShowFindDialog(int page);
  // Refreshes the controls from the state; resize also sets the height.
  void UpdateControls(bool resize);
  void ControlChange(TControl* sender);
  // Puts the special-symbol menu of the side (0 find, 1 replacement) up,
  // and what one of its items does (index into the mark table, -1 the
  // character picker).
  // The find pane's boxes use the same menu: target is the box the symbol
  // goes into and anchor the button the menu opens at (nil: the window's).
  void ShowSymbolMenu(int side, TComboBox* target = nullptr, TControl* anchor = nullptr);
  void InsertSymbol(int side, int index);
  TPopupMenu* SymbolMenu() const { return FSymbolMenu; }
  void UpdateScopeLabel();
  // A tab in a box becomes "^t".
  void ReplaceTabsInBox(TComboBox* box);

  // The buttons.
  void FindNextClick();
  void FindAllClick();
  void ReplaceClick();
  void ReplaceAllClick();

  TComboBox* FindBox() const { return FFindBox; }
  TComboBox* ReplaceBox() const { return FReplaceBox; }
  TCheckBox* WholeWordsBox() const { return FWholeWords; }
  TCheckBox* MatchBox() const { return FMatch; }
  TCheckBox* WildcardBox() const { return FWildcards; }
  TCheckBox* FindFormatBox() const { return FFindFmt; }
  TCheckBox* ReplaceFormatBox() const { return FRplcFmt; }
  TComboBox* DirectionBox() const { return FDirection; }
  TButton* MoreLessButton() const { return FMoreLess; }
  TButton* SymbolButton(int side) const { return FSymbolBtns[side]; }
  // The format criteria bar of a side (null before it was first shown) and
  // its button of a command (the find side's id: 12001, 9001, 9301, 12441).
  TCommandBar* FormatBar(int side) const { return FFormatBars[side]; }
  TControl* FormatButton(int side, int32_t findCommand) const;
  void UpdateFormatHints(int side);
  TLabel* ScopeLabel() const { return FScopeLbl; }
  TRadioButton* SelectionRadio() const { return FSelRad; }
  TRadioButton* WholeDocRadio() const { return FWholeRad; }
  void SelectPage(int page);

  // TFindReplaceUi
  void FocusBox(int which) override;
  bool ShowsFormatControls() override { return Expanded != 0; }
  bool FormatTicked() override;
  int ScopeChoice() override;
  void RefreshScopeLabel() override { UpdateScopeLabel(); }

 protected:
  void DoClose(TCloseAction& action) override;

 private:
  // The boxes' texts into the find state, and the histories back into the
  // boxes' lists.
  void TakeTexts();
  void ShowHistories();
  void PaintTabs();
  bool FSettingText = false;
  TPaintBox* FTabs;
  TLabel* FScopeLbl;
  TLabel* FScopeLbl2;
  TRadioButton* FSelRad;
  TRadioButton* FWholeRad;
  TLabel* FFindLbl;
  TComboBox* FFindBox;
  TCheckBox* FFindFmt;
  TLabel* FReplaceLbl;
  TComboBox* FReplaceBox;
  TCheckBox* FRplcFmt;
  TPanel* FOptPanel;
  TCheckBox* FWholeWords;
  TCheckBox* FMatch;
  TCheckBox* FWildcards;
  TComboBox* FDirection;
  TButton* FFindNext;
  TButton* FFindAll;
  TButton* FReplace;
  TButton* FReplaceAll;
  TButton* FMoreLess;
  // The direction of the chevron the More/Less button shows (-1 none yet).
  int8_t FMoreLessGlyphUp = -1;
  TButton* FClose;
  TButton* FSymbolBtns[2] = {nullptr, nullptr};
  TCommandBar* FFormatBars[2] = {nullptr, nullptr};
  TPopupMenu* FSymbolMenu = nullptr;
  int FSymbolSide = 0;
  TComboBox* FSymbolTarget = nullptr;
};

// The one dialog (null before start-up made it).
TFindReplaceForm* GetFindReplaceForm();
// Made once (start-up); freed at shut-down.
TFindReplaceForm& CreateFindReplaceForm(TComponent* owner = nullptr);
void FreeFindReplaceForm();
