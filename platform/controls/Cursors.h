// Pointer shapes by number.  1-9 are the desktop's own: 1 arrow, 2 sizing
// north-east/south-west, 3 north-south, 4 north-west/south-east, 5
// west-east, 6 wait, 7 no, 8 hand, 9 text cursor.  From 10 up they are the
// program's own pictures: "CURSOR" resources named by their number, small
// text pictures with a hot spot (ParseCursorPicture), made into pointer
// shapes at the interface scale.  A number without a picture shows the
// arrow.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

class TControl;
class TCanvas;

// A cursor picture: Width x Height cells, each 0 transparent, 1 black or
// 2 white, row by row; the hot spot in cells.
struct TCursorPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t HotX = 0;
  int32_t HotY = 0;
  std::vector<uint8_t> Cells;
};

// Reads a picture: lines starting with ";" are comments, a line
// "hotspot X Y" gives the hot spot, every other non-empty line is a row of
// cells ("." transparent, "X" black, "o" white).  At most 64 x 64 cells;
// false for anything else (the picture is then not used).
bool ParseCursorPicture(std::string_view text, TCursorPicture& picture);

// The picture of an own cursor from the resources; false when there is
// none or it cannot be read.
bool FindCursorPicture(int32_t id, TCursorPicture& picture);

// Shows the pointer shape over the control; scale in percent (100: one
// pixel a cell).
void SetControlCursorId(TControl& control, int32_t id, int32_t scale);

// Hides the pointer over the control (a grid that follows a held button),
// or gives it back the control's own shape; whether it is hidden.
void SetControlCursorHidden(TControl& control, bool hidden);
bool ControlCursorHidden(TControl& control);

// Draws an own cursor's picture with its top-left at (x, y), one cell
// scale / 100 pixels; nothing when it has none.
void DrawCursorPicture(TCanvas& canvas, int32_t id, int32_t x, int32_t y, int32_t scale);
