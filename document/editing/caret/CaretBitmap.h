// The caret's shape: its width and colour for insert and overtype mode, the
// optional indicator mark drawn above and below it, and the slanted caret of
// italic text.  The geometry is computed from the caret options and the
// caret font; rendering draws it into the program's one caret bitmap, which
// the window shows with exclusive-or (a black pixel leaves the screen as it
// is).
#pragma once
#include <cstdint>

class TDoc;
class TBitmap;

// The caret options of the "Edit" settings: "CaretFlags" unpacked (each
// byte outside its range takes its default) and the three colours.
struct TCaretOptions {
  uint8_t Flags = 2;          // 1 indicator, 2 big cursor at navigation targets, 4 circle mark
  uint8_t Width = 0;          // 0-20; 0 the system caret width
  uint8_t OvertypeWidth = 5;  // 0-20
  uint8_t IndicatorSize = 1;  // 0-9
  uint32_t Color = 0;
  uint32_t OvertypeColor = 0xff;
  uint32_t IndicatorColor = 0xff00;
};
TCaretOptions UnpackCaretOptions(uint32_t caretFlags, uint32_t color, uint32_t overtypeColor, uint32_t indicatorColor);
// From the live "Edit" options.
TCaretOptions CurrentCaretOptions();

// What the caret font gives the shape: the cell height, the descent in
// pixels, and whether it is italic and in small capitals.
struct TCaretFont {
  int32_t Height = 0;
  int32_t Descent = 0;
  bool Italic = false;
  bool SmallCaps = false;
};

// Bitmap width and height, hot-spot x (from the bitmap's left edge to the
// insertion line) and y (height of the upper indicator mark).
struct TCaretGeometry {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t HotX = 0;
  int32_t HotY = 0;
};

// What else decides the shape.
struct TCaretShapeState {
  bool Overtype = false;
  // A navigation jump was just made (or the Go To dialog is active): the
  // big indicator may show.
  bool NavigationTarget = false;
  // The option "Italic cursors and mouse pointers".
  bool ItalicCursors = false;
  int32_t Dpi = 96;
  int32_t SystemCaretWidth = 2;
};

// Computes the geometry and, with render, draws the caret into the bitmap
// (resized to it).
TCaretGeometry RenderCaretBitmap(const TCaretOptions& options, const TCaretFont& font, const TCaretShapeState& state,
                                 TBitmap* render);

// The program's caret bitmap (the active document's caret).
TBitmap& CaretBitmap();
// The system caret width in pixels scaled by the interface scale (at least
// 1; 2 when the system gives none).
int32_t SystemCaretWidth();
