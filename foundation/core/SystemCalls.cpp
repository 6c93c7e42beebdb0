/*
 * Thin helpers over memory, files, shared libraries, window messages, drawing and rectangles, plus
 * an ordinal text comparison. The two file openers turn an Exception into a null result, so
 * callers test the pointer. The animation choice is the state shared here: two file-level flags,
 * used without a lock, that the set, disable and restore functions pass between them. Most
 * rectangle functions build on one another, so a change in InflateRectXY or PtInRectXY reaches
 * their callers too.
 */
#include "foundation/core/SystemCalls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "platform/input/App.h"
#include "platform/base/CharCase.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

bool g_animation = true;
bool g_savedAnimation = true;

// With a length given, zeros inside the text count as characters; any negative length means
// zero-terminated.
int32_t LengthOf(const char16_t* text, int32_t length) {
  if (!text) return 0;
  if (length >= 0) return length;
  int32_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

int32_t CompareTextOrdinal(const char16_t* text1, int32_t length1, const char16_t* text2, bool ignoreCase,
                           int32_t length2) {
  const int32_t n1 = LengthOf(text1, length1);
  const int32_t n2 = LengthOf(text2, length2);
  const int32_t n = n1 < n2 ? n1 : n2;
  for (int32_t i = 0; i < n; ++i) {
    char16_t a = text1[i];
    char16_t b = text2[i];
    // Folds to upper case, while CompareNoCase in TextCase folds to lower, so the orders differ:
    // "_" (0x5F) sorts after "a" here (0x41) and before it there (0x61).
    if (ignoreCase && a != b) {
      a = UpperCaseChar16(a);
      b = UpperCaseChar16(b);
    }
    if (a != b) return a < b ? -1 : 1;
  }
  return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

void ZeroMemory(void* block, size_t size) {
  if (block && size) std::memset(block, 0, size);
}

TPoint PointFromLong(int32_t value) {
  // 0xFFFE0003 gives x 3 and y -2: the cast and the shift of the signed value both keep the sign.
  return TPoint{static_cast<int16_t>(value & 0xFFFF), value >> 16};
}

int32_t LongFromPoint(const TPoint& point) {
  return static_cast<int32_t>(MakeLong(static_cast<uint16_t>(point.X), static_cast<uint16_t>(point.Y)));
}

void* GetProcAddressOf(const std::string& library, const std::string& function) {
  // RTLD_NOW makes a library with unresolved functions fail here, not at a later call. The handle
  // is not closed, so the address stays valid.
  void* lib = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  return ::dlsym(lib, function.c_str());
}

std::unique_ptr<TFileStream> OpenFileForRead(const std::string& name, uint32_t access, uint32_t share) {
  try {
    // Just bits 0-1 of access and bits 4-7 of share get through.
    return std::make_unique<TFileStream>(name, (access & 3) | (share & 0xF0));
  } catch (const Exception&) {
    return nullptr;
  }
}

std::unique_ptr<TFileStream> CreateFileForWrite(const std::string& name) {
  try {
    return std::make_unique<TFileStream>(name, fmCreate);
  } catch (const Exception&) {
    return nullptr;
  }
}

void SetCurrentDir(const std::string& path) {
  if (!path.empty() && ::chdir(path.c_str()) != 0) {
    // The current folder stays as it was.
  }
}

void SetWindowAnimation(bool on) { g_animation = on; }
bool WindowAnimation() { return g_animation; }

void DisableWindowAnimation() {
  // There is one saved value, so pairs must not nest: a second call before the restore would save
  // false and lose the earlier choice.
  g_savedAnimation = g_animation;
  g_animation = false;
}

void RestoreWindowAnimation() { g_animation = g_savedAnimation; }

void ShowWindowNoAnimation(TForm* form, bool show) {
  if (!form) return;
  DisableWindowAnimation();
  form->SetVisible(show);
  RestoreWindowAnimation();
}

bool SnapToDefaultButton() { return false; }

intptr_t SendSimpleMessage(THandle target, uint32_t msg) { return SendMessage(target, msg, 0, 0); }

void DrawThickFocusFrame(TCanvas& canvas, TRect rect, const TBrushSpec& brush) {
  constexpr int32_t kBorderWidth = 1;
  const TBrushSpec old = canvas.Brush;
  canvas.Brush = brush;
  for (int32_t i = 0; i < kBorderWidth; ++i) {
    canvas.FrameRect(rect);
    InflateRectBy(rect, -1);
  }
  canvas.Brush = old;
}

void InflateRectXY(TRect& rect, int32_t dx, int32_t dy) {
  rect.Left -= dx;
  rect.Top -= dy;
  rect.Right += dx;
  rect.Bottom += dy;
}

void InflateRectBy(TRect& rect, int32_t d) { InflateRectXY(rect, d, d); }

void OffsetRectBy(TRect& rect, int32_t dx, int32_t dy) {
  OffsetRectX(rect, dx);
  OffsetRectY(rect, dy);
}

void OffsetRectX(TRect& rect, int32_t dx) {
  rect.Left += dx;
  rect.Right += dx;
}

void OffsetRectY(TRect& rect, int32_t dy) {
  rect.Top += dy;
  rect.Bottom += dy;
}

bool IsRectEmpty(const TRect& rect) { return !(rect.Left < rect.Right && rect.Top < rect.Bottom); }

bool RectsEqual(const TRect& a, const TRect& b) { return a == b; }

bool RectContainsTopLeft(const TRect& outer, const TRect& inner) {
  return PtInRectXY(outer, inner.Left, inner.Top);
}

bool PointInBounds(const TRect& rect, int32_t left, int32_t top, int32_t bottom, int32_t right) {
  return rect.Left >= left && rect.Left < right && rect.Top >= top && rect.Top < bottom;
}

bool PtInRectXY(const TRect& rect, int32_t x, int32_t y) {
  // Half-open, so an empty rectangle holds no point.
  return x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
}
