// The combo box: an edit field or a shown item with a button that drops a
// list of items down.  Its notifications follow the windowing system's
// order: while the list is open every change of the highlighted item is a
// selection change; closing it by choosing ends the selection (then a last
// selection change when the item differs from the one at opening), closing
// it otherwise cancels it (and the item goes back, with a selection change
// when it had changed).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/ListBox.h"

enum class TComboBoxStyle { csDropDown, csDropDownList, csOwnerDrawFixed };

class TForm;
struct TComboEdit;

class TComboBox : public TCustomControl {
 public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;
  const char* ClassName() const override { return "TComboBox"; }

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle s);

  TStringList& Items() { return FItems; }
  const TStringList& Items() const { return FItems; }
  int Count() const { return FItems.Count(); }
  int AddItem(const std::string& s, void* obj = nullptr);
  void Clear();
  void SetItems(const TStringList& items);
  void ItemsChanged();

  // The chosen item, -1 for none; setting it shows its text.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int i);
  // The edit field's text, or the chosen item's.
  std::string Caption() const override;
  void SetCaption(const std::string& s) override;
  // Selects the whole text of the edit field.
  void SelectAll();
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int h);
  int DropDownCount = 8;
  // Width of the open list; 0: the combo's width.
  int DropDownWidth = 0;

  bool DroppedDown() const { return FDroppedDown; }
  // Opens the list (DoDropDown first).
  virtual void DropDown();
  // Closes the open list, choosing its highlighted item or not.
  void CloseUp(bool choose);
  // The list shown when dropped down (null before the first time).
  TListBox* DropDownList() const { return FList; }
  // The area showing the chosen item (inside the border, left of the
  // button).
  TRect EditRect() const;

  // Text or selection changed.
  std::function<void(TControl*)> OnChange;
  std::function<void(TControl*)> OnSelect;
  std::function<void(TControl*)> OnDropDown;
  std::function<void(TControl*)> OnCloseUp;
  // Draws an owner-drawn item, in the list or (state odComboBoxEdit) in
  // the combo itself.
  std::function<void(TComboBox*, TCanvas& canvas, int index, const TRect& rect, uint32_t state)> OnDrawItem;

  bool SetProperty(const std::string& name, const TPropValue& value) override;
  // A text too wide for the box shows whole as its hint; otherwise the
  // control's own hint.
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  // With an edit field the text box's keys edit; Up, Down, Page Up and
  // Page Down choose an item, F4 and Alt with Up or Down open the list.
  bool WantsKey(const TKeyStroke& stroke) const override;
  bool MouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;
  void Resize() override;
  void DoEnter() override;
  void DoExit() override;

 protected:
  // The notifications; the defaults fire the events.
  virtual void DoSelChange();
  virtual void DoSelEndOk() {}
  virtual void DoSelEndCancel() {}
  virtual void DoDropDown();
  virtual void DoCloseUp();
  // The combo putting the chosen item's text into its edit field.
  virtual void DoSetEditText(const std::string& text);
  // Draws the chosen item in the combo itself (list styles); the default
  // draws its text, or asks OnDrawItem when owner-drawn.
  virtual void DrawEditArea(TCanvas& canvas, const TRect& rect, uint32_t state);
  // A change of the edit field's text by the user.
  virtual void DoEditChange();
  // The user chose another item with the list closed (keys, wheel).
  void StepSelection(int index);

 private:
  void ListSelect();
  void PlaceEdit();
  TComboBoxStyle FStyle = TComboBoxStyle::csDropDown;
  TStringList FItems;
  int FItemIndex = -1;
  int FItemHeight = 16;
  bool FDroppedDown = false;
  int FDropIndex = -1;
  TForm* FPopup = nullptr;
  TListBox* FList = nullptr;
  TComboEdit* FEdit = nullptr;
  bool FSettingText = false;
};
