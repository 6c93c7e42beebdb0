// What the desktop tells about itself: system colours, the message font,
// the standard message icons, the screen's resolution, monitors and work
// areas, the task bar, wrapped-text measuring and the plain fallback
// message box.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/base/Types.h"

class TControl;

enum class TSysColor {
  BtnFace, BtnShadow, BtnHighlight, BtnText, Window, WindowText, InfoBk, InfoText, Highlight, HighlightText,
  GrayText, WindowFrame
};
TColor GetSysColor(TSysColor c);

// The font of message boxes.
TFontSpec GetMessageFont();
// Resolution of the screen in pixels per inch (96 when unknown).
int32_t GetScreenDpi();

enum class TSystemIcon { Warning, Error, Information, Question };
// Width of the standard icons (32 at 96 pixels per inch).
int32_t GetSystemIconSize();
// The icon drawn on the button-face colour, size x size pixels.
TBitmap GetSystemIcon(TSystemIcon icon, int32_t size);

// The rectangle and the work area (without the task bar and panels) of the
// monitor that shows the control's window, or of the primary monitor when
// control is null or not on any.
TRect GetMonitorRect(const TControl* control = nullptr);
TRect GetMonitorWorkArea(const TControl* control = nullptr);

// The edge of the primary monitor on which a task bar that hides itself
// automatically sits; tbeNone when there is none (or the desktop does not
// tell).  Tests may set what it answers.
enum class TTaskbarEdge { tbeNone, tbeLeft, tbeTop, tbeRight, tbeBottom };
TTaskbarEdge GetAutoHideTaskbarEdge();
void SetAutoHideTaskbarEdgeForTest(TTaskbarEdge edge, bool active);

// Size of a text drawn word-wrapped into a rectangle of the given width
// (tabs expanded, explicit line breaks kept).
TSize MeasureWrappedText(const TFontSpec& font, std::string_view utf8, int32_t width);

// A plain message box of the windowing system with an error icon and no
// caption: the fallback when the program's own box cannot be shown.  Asks
// the message-box script first.  Returns 2.
int32_t ShowPlainMessageBox(std::string_view utf8);

// A message box of the windowing system with a caption, an icon and a set of
// buttons, modal for the whole application.  Asks the message-box script
// first (the message's Kind is the icon, its Buttons the set).  Answers
// with the button pressed; closing the box answers sbaCancel.
enum class TSystemBoxButtons { sbbOK, sbbYesNo, sbbAbortRetryIgnore };
enum : int32_t { sbaOK = 1, sbaCancel = 2, sbaAbort = 3, sbaRetry = 4, sbaIgnore = 5, sbaYes = 6, sbaNo = 7 };
int32_t ShowSystemMessageBox(std::string_view text, std::string_view caption, TSystemIcon icon,
                             TSystemBoxButtons buttons);
