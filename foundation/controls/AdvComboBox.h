// The combo box of the dialogs: it keeps its change notifications quiet
// while its list is open and right after a cancelled choice, opens its list
// on Up and Down, and can show a hint window beside its open list.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/controls/ComboBox.h"
#include "platform/controls/HintWindow.h"

class TAdvComboBox : public TComboBox {
 public:
  explicit TAdvComboBox(TComponent* owner);
  const char* ClassName() const override { return "TAdvComboBox"; }

  bool SelectionCancelled() const { return FSelectionCancelled; }
  // Hooks of a combo-box hint: the list opens, the list closed.
  std::function<void(TAdvComboBox*)> DropDownHook;
  std::function<void(TAdvComboBox*)> CloseUpHook;

  void KeyDown(uint16_t& key, TShiftState shift) override;

 protected:
  void DoSelChange() override;
  void DoSelEndCancel() override;
  void DoDropDown() override;
  void DoCloseUp() override;
  void DoSetEditText(const std::string& text) override;

 private:
  bool FSelectionCancelled = false;
};

// A hint window beside a combo box's open list that shows the item under
// the selection, drawn by a callback.  It belongs to the combo's owner and
// must not outlive the combo.
class TComboBoxHint : public THintWindow {
 public:
  using TDrawHint = std::function<void(TComboBoxHint*, int itemIndex)>;
  TComboBoxHint(TAdvComboBox* combo, TDrawHint draw, int32_t width, int32_t height);
  ~TComboBoxHint() override;
  const char* ClassName() const override { return "TComboBoxHint"; }

  TAdvComboBox* Combo() const { return FCombo; }
  int ShownIndex() const { return FShownIndex; }
  void Paint() override;

 private:
  void Open();
  void Close();
  void Idle(bool& done);

  TAdvComboBox* FCombo;
  int FShownIndex = -1;
  int32_t FWidth, FHeight;
  TDrawHint FDraw;
  std::function<void(bool&)> FPreviousIdle;
  bool FChained = false;
};
