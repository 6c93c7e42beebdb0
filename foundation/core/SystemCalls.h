// Small wrappers of system calls and rectangle arithmetic that every part of
// the program uses, and the program's ordinal text comparison.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Types.h"

class TCanvas;
class TFileStream;
class TForm;
struct TBrushSpec;

// Ordinal comparison of two UTF-16 texts (a length of -1: up to the first
// zero; a null text is empty), optionally ignoring case code unit by code
// unit.  -1, 0 or 1.  Allocates nothing.
int32_t CompareTextOrdinal(const char16_t* text1, int32_t length1, const char16_t* text2, bool ignoreCase,
                           int32_t length2);

// Low 16 bits in bits 0-15, high 16 bits in bits 16-31.
constexpr uint32_t MakeLong(uint16_t low, uint16_t high) { return uint32_t(low) | (uint32_t(high) << 16); }
// Red in bits 0-7, green 8-15, blue 16-23.
constexpr TColor MakeRGB(uint8_t r, uint8_t g, uint8_t b) { return RGBColor(r, g, b); }
void ZeroMemory(void* block, size_t size);
// x from the signed low 16 bits, y from the value shifted right by 16.
TPoint PointFromLong(int32_t value);
// The low 16 bits of x in the low word, those of y in the high word.
int32_t LongFromPoint(const TPoint& point);

// Loads the shared library and gives the function's address; null when
// either is missing.  The library stays loaded.
void* GetProcAddressOf(const std::string& library, const std::string& function);

// An existing file opened for reading (mode and share as TFileStream takes
// them); null when it cannot be opened.
std::unique_ptr<TFileStream> OpenFileForRead(const std::string& name, uint32_t access, uint32_t share);
// A file created or emptied for reading and writing; null on failure.
std::unique_ptr<TFileStream> CreateFileForWrite(const std::string& name);
// Changes the current folder unless the path is empty.
void SetCurrentDir(const std::string& path);

// The minimise and restore animation of windows.  The desktop animates as it
// likes; the program keeps the choice so that a remembered setting can be
// put back.
void SetWindowAnimation(bool on);
bool WindowAnimation();
void DisableWindowAnimation();
void RestoreWindowAnimation();
// Shows (show true) or hides the form with the animation switched off.
void ShowWindowNoAnimation(TForm* form, bool show);
// The desktop setting that moves the pointer to a dialog's default button
// (this desktop has none: false).
bool SnapToDefaultButton();
// Sends a message with both parameters zero.
intptr_t SendSimpleMessage(THandle target, uint32_t msg);
// Frames the rectangle once per pixel of the system's border width,
// shrinking it by one pixel each time.
void DrawThickFocusFrame(TCanvas& canvas, TRect rect, const TBrushSpec& brush);

// Left and top move by minus the amount, right and bottom by plus.
void InflateRectXY(TRect& rect, int32_t dx, int32_t dy);
void InflateRectBy(TRect& rect, int32_t d);
void OffsetRectBy(TRect& rect, int32_t dx, int32_t dy);
void OffsetRectX(TRect& rect, int32_t dx);
void OffsetRectY(TRect& rect, int32_t dy);
// True unless left < right and top < bottom.
bool IsRectEmpty(const TRect& rect);
bool RectsEqual(const TRect& a, const TRect& b);
// The inner rectangle's top-left corner lies in the outer one (right and
// bottom exclusive).
bool RectContainsTopLeft(const TRect& outer, const TRect& inner);
// The rectangle's top-left corner lies in the bounds (right and bottom
// exclusive).
bool PointInBounds(const TRect& rect, int32_t left, int32_t top, int32_t bottom, int32_t right);
// The point lies in the rectangle (right and bottom exclusive).
bool PtInRectXY(const TRect& rect, int32_t x, int32_t y);
