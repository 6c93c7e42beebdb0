#pragma once
// The hint of a narrow list: pointing at a row whose text the list cuts off
// shows the whole text in a window laid exactly over the row.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Types.h"

class TListBox;
class THintWindow;

class TListRowHint {
 public:
  explicit TListRowHint(TListBox& list);
  ~TListRowHint();
  TListRowHint(const TListRowHint&) = delete;
  TListRowHint& operator=(const TListRowHint&) = delete;

  // The text of a row as the list draws it ("" for none) and how far from
  // the row's left edge the list draws it.
  std::function<std::u16string(int row)> RowText;
  int32_t TextLeft = 4;

  // The pointer moved over the list (client coordinates).
  void MouseMove(int32_t x, int32_t y);
  // The pointer left the list, or its rows changed or scrolled.
  void Hide();

  bool Showing() const;
  const std::u16string& Text() const { return FText; }
  // Where the hint stands, in screen coordinates.
  TRect Bounds() const { return FBounds; }

 private:
  void Paint();
  TListBox& FList;
  std::unique_ptr<THintWindow> FWindow;
  int FRow = -1;
  std::u16string FText;
  TRect FBounds{};
};
