// Drag and drop of data: the source side, the drag threshold and the seam
// that tests drive a drag through.  Drop targets are controls
// (TWinControl::SetDropTarget).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/base/Types.h"
#include "platform/controls/Controls.h"
#include "platform/system/Clipboard.h"

// How far (pixels, each way) the pointer moves with a button down before a
// drag begins.
int32_t DragThreshold();
// The longest time between two clicks that still makes a double click,
// milliseconds.
uint32_t GetDoubleClickTime();
// The pointer left the square of the threshold around the start.
bool BeyondDragThreshold(TPoint start, TPoint now);

// Drags the data from the control until it is dropped or the drag is
// cancelled (Esc, or released over nothing that takes it); allowed is the
// set of effects the source permits.  Gives the effect the target chose:
// deNone when nothing was dropped, deMove when the source is to remove the
// data it gave.  The mouse capture of the source ends.
uint32_t DoDragDrop(TControl* source, const TDataObject& data, uint32_t allowed);

// What DoDragDrop runs instead of the system's drag (tests); null puts the
// system's drag back.
using TDragRunner = std::function<uint32_t(TControl* source, const TDataObject& data, uint32_t allowed)>;
void SetDragRunner(TDragRunner runner);
