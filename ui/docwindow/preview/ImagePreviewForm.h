// The full-size picture window: a picture shown modally, either in a
// sizable window that keeps its aspect ratio, or borderless over the whole
// work area at its natural size (a rendered page), with scroll bars when it
// is larger.  A click or Escape closes it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/Types.h"
#include "platform/controls/Forms.h"

class TBitmap;
class TScrollBar;

// The first size of the sizable window: the room is the work area less the
// margin and the window frame; the picture is scaled down (never up) to
// fit it, the client is at least the minimum width (a narrow picture grows
// to it unless that would make it taller than the room), and a picture that
// did not fit opens maximised.
struct TPictureWindowFit {
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  bool Maximized = false;
};
TPictureWindowFit FitPictureWindow(TSize picture, TSize room, int32_t allowance, int32_t minClientWidth);
// The largest rectangle with the picture's aspect ratio inside the area,
// centred in it; the picture's own size when it fits (never enlarged unless
// grow is set).
TRect FitPictureRect(TSize picture, const TRect& area, bool grow);

class TImagePreviewForm : public TForm {
 public:
  // The picture is not owned and must outlive the window.
  TImagePreviewForm(const TBitmap& picture, bool sizable);
  ~TImagePreviewForm() override;
  const char* ClassName() const override { return "TImagePreviewForm"; }

  bool Sizable() const { return FSizable; }
  const TBitmap& Picture() const { return FPicture; }
  // Where the picture is drawn in the client area (sizable) or its scroll
  // offset (borderless).
  TRect PictureRect() const { return FPictureRect; }
  TPoint ScrollOffset() const;
  // The zoom shown in the caption of the sizable window, in percent.
  int32_t ZoomPercent() const;
  TScrollBar* HorzBar() const { return FHorz; }
  TScrollBar* VertBar() const { return FVert; }

  void Resize() override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  void PlaceControls();
  void Scroll(TScrollBar* bar, int32_t position);
  const TBitmap& FPicture;
  bool FSizable;
  TScrollBar* FHorz = nullptr;
  TScrollBar* FVert = nullptr;
  TRect FPictureRect{};
};

// Shows the picture modally; sizable: in the window that keeps the aspect
// ratio (path: the file it came from, for the window's icon; may be
// empty), else borderless at its natural size.  Nothing for an empty
// picture.
void ShowPictureWindow(const TBitmap& picture, const std::string& path, bool sizable);
