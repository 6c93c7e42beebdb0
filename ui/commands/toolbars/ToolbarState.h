// What the toolbars read of the program around them: where the band lies,
// whether the toolbars auto-hide, start-up and customisation state, the
// Format Brush, and the questions a bar asks of the windows (a menu or
// drop-down open, the application active).  The main window keeps it
// current; until it does, the values say: a top band, start-up finished,
// no customisation, no menu open, the application active.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/base/Types.h"

constexpr uint8_t bpTop = 0, bpLeft = 1, bpRight = 2;

struct TToolbarState {
  uint8_t BandPosition = bpTop;
  bool AutoHide = false;
  bool StartupFinished = true;
  bool Customising = false;
  int CustomisedBar = -1;
  // The band bar clicked while customising (-1 none); the dialog takes it.
  int ClickedBar = -1;
  bool ApplicationActive = true;
  bool MainWindowEnabled = true;
  // A menu, the colour drop-down or a drop-down box is open.
  bool MenuActive = false;
  // The bar that owns the open menu or drop-down (-1 none or not a band bar).
  int MenuOwnerBar = -1;
  bool MouseCaptured = false;
  bool DocumentBusy = false;
  // The colours the colour buttons show and apply.
  TColor HighlightColor = 0x00FFFF;
  TColor FontColor = 0x0000FF;
  bool Vertical() const { return BandPosition != bpTop; }
};

TToolbarState& ToolbarState();
