// The list box: a column of items of one fixed height, one of them selected,
// drawn by the list itself or by its owner, scrolled by a vertical scroll
// bar of the windowing system (which a list may hide).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/base/StringList.h"

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed };

// States of an item being drawn.
constexpr uint32_t odSelected = 1, odFocused = 2, odDisabled = 4, odComboBoxEdit = 8;

struct TListBoxBar;

class TListBox : public TCustomControl {
 public:
  explicit TListBox(TComponent* owner);
  ~TListBox() override;
  const char* ClassName() const override { return "TListBox"; }

  // The items (objects travel with them).  Change them through the list's
  // own operations, or call ItemsChanged after changing them directly.
  TStringList& Items() { return FItems; }
  const TStringList& Items() const { return FItems; }
  int Count() const { return FItems.Count(); }
  int AddItem(const std::string& s, void* obj = nullptr);
  void InsertItem(int index, const std::string& s, void* obj = nullptr);
  void DeleteItem(int index);
  void Clear();
  void SetItems(const TStringList& items);
  void ItemsChanged();

  // The selected item, -1 for none; setting it scrolls it into view.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int i);
  // The first item shown.
  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int i);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int h);
  TListBoxStyle Style = TListBoxStyle::lbStandard;
  // More than one: the items run down each of that many columns of equal
  // width, one column after the other, and a horizontal scroll bar moves
  // through the columns (the top index is then the first item of the first
  // column shown).
  int Columns = 0;
  bool MultiColumn() const { return Columns > 1; }
  // Whether the system scroll bar shows when the items do not fit.
  bool ScrollBarShown() const { return FShowScrollBar; }
  void SetScrollBarShown(bool v);
  // The area the items are drawn in: the client inside the border, left of
  // a shown scroll bar.
  TRect ItemsRect() const;
  // Whole rows that fit in the items area.
  int VisibleRows() const;
  // The items shown at once: the rows, times the columns of a multi-column
  // list.
  int VisibleItemCount() const;
  // The height that shows rows whole rows with the frame (and, for a
  // multi-column list, its scroll bar).
  int32_t HeightForRows(int rows) const;
  TRect ItemRect(int index) const;
  // The item under a point, or -1.
  int ItemAtPos(int32_t x, int32_t y) const;
  // Scrolls so that the item shows.
  void MakeVisible(int index);

  // Draws an item of an owner-drawn list; the canvas brush and font are set
  // for its state (highlight colours when selected).
  std::function<void(TListBox*, int index, const TRect& rect, uint32_t state)> OnDrawItem;
  // The user changed the selection (mouse or keys).
  std::function<void(TListBox*)> OnSelect;

  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  TKeyUse KeyUse() const override;
  void KeyPress(char16_t& ch) override;
  bool MouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;
  void Resize() override;

 protected:
  // Fills the background before the items are drawn: the whole items area.
  virtual void EraseBackground(TCanvas& canvas);
  // Draws one item (the default draws its text).
  virtual void DrawItem(int index, const TRect& rect, uint32_t state);
  // Called after the items were drawn.
  virtual void AfterPaint() {}
  // A selection by the user: sets it and tells OnSelect and OnClick.
  void UserSelect(int index);
  TColor BackgroundColor() const;
  // The selection moves with the pointer while the button is down.
  bool FTracking = false;

 private:
  void UpdateScrollBar();
  // The rows of a multi-column list (at least one) and its column width.
  int ColumnRows() const;
  int32_t ColumnWidth() const;
  TStringList FItems;
  int FItemIndex = -1;
  int FTopIndex = 0;
  int FItemHeight = 16;
  bool FShowScrollBar = true;
  TListBoxBar* FBar = nullptr;
  bool FSyncingBar = false;
};
