// The pop-up string list: a small borderless window above the others that
// shows a list of strings (bookmark names), lets the user pick one with the
// mouse or the keyboard and hands the chosen index to a callback.  A list
// taller than three quarters of the monitor gets rows of navigation buttons
// above and below its items.  Opened again on the same items, it comes back
// scrolled and selected as it was left.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"

using TBrowseChoice = std::function<void(int32_t index)>;
// The x of a point that asks for a list centred over the main window.
constexpr int32_t kCentreOverMainWindow = INT32_MIN;

// Shows the list at a screen point and returns at once; nothing happens for
// an empty list.  The choice comes later through the callback.
void ShowBrowseStringList(const std::vector<std::string>& items, TPoint screenPoint, TBrowseChoice choice);
// True while a list is open (the status bar then ignores the pointer).
bool BrowseStringListOpen();

class TBrowseStrListForm : public TForm {
 public:
  // Navigation buttons: to the first item, page up, line up (top row); line
  // down, page down, to the last item (bottom row).
  enum : int { nbFirst = 0, nbPageUp, nbLineUp, nbLineDown, nbPageDown, nbLast, nbNone };

  TBrowseStrListForm(const std::vector<std::string>& items, TBrowseChoice choice, int32_t y, int32_t x);
  ~TBrowseStrListForm() override;
  const char* ClassName() const override { return "TBrowseStrListForm"; }

  void Select(int32_t index);
  void Scroll(int code);
  bool CanScroll(int code) const;
  // One tick of the main window's ticker (every 150 ms).
  void Tick();

  int32_t ItemHeight() const { return FItemHeight; }
  int32_t VisibleRows() const { return FVisibleRows; }
  int32_t TopIndex() const { return FTopIndex; }
  int32_t SelectedIndex() const { return FSelected; }
  bool ScrollMode() const { return FScrollMode; }
  const TRect& ListArea() const { return FListArea; }
  const TRect& Button(int code) const { return FButtons[static_cast<size_t>(code)]; }
  const std::string& TypedPrefix() const { return FPrefix; }

  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char16_t& ch) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  bool MouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;

 private:
  void Choose();
  void PlaceCaret();
  int ButtonAt(int32_t x, int32_t y) const;
  int32_t ItemAt(int32_t y) const;

  std::vector<std::string> FItems;
  TBrowseChoice FChoice;
  int32_t FItemHeight = 0, FVisibleRows = 0, FTopIndex = 0, FSelected = 0;
  TRect FListArea{};
  std::array<TRect, 6> FButtons{};
  bool FScrollMode = false;
  int FPressed = nbNone;
  bool FPressSeen = false;
  int32_t FRepeat = 0;
  std::string FPrefix;
  bool FDone = false;
};
