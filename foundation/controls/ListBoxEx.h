// List boxes with the program's own scroll bar in place of the system's,
// and one that erases only the area below its items.
#pragma once
#include <cstdint>

#include "platform/controls/ListBox.h"

class TScrollBarEx;

// More items than whole rows fit in the list's height.
bool ListBoxHasMoreItemsThanRows(const TListBox* list);

class TListBoxEx : public TListBox {
 public:
  explicit TListBoxEx(TComponent* owner);
  const char* ClassName() const override { return "TListBoxEx"; }
  // The bar stands on the list's parent, over the list's right edge.
  TScrollBarEx* ScrollBar() const { return FBar; }
  void SetParent(TWinControl* parent) override;
  void SetVisible(bool v) override;

 protected:
  void AfterPaint() override;

 private:
  TScrollBarEx* FBar;
};

// 0x80000000: the system's window colour; 0xFF000000: the automatic
// background of the document palette.
constexpr TColor clSystemWindow = 0x80000000;
constexpr TColor clDocAutoBackground = 0xFF000000;

class TNonFlickListBox : public TListBoxEx {
 public:
  explicit TNonFlickListBox(TComponent* owner);
  const char* ClassName() const override { return "TNonFlickListBox"; }
  TColor Background = clSystemWindow;
  // The colour Background stands for.
  TColor BackgroundValue() const;

 protected:
  void EraseBackground(TCanvas& canvas) override;
};
