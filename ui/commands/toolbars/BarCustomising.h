// The tool band as the editing surface while the Customize Toolbars dialog
// is open: commands dragged onto the customised bar (from the dialog's list
// of available commands or along the bar), dragged off it to remove them,
// the bar's red edge and its drop-down boxes' right edges dragged to a new
// width, and a vertical band bar's bottom grip dragged to a number of rows.
//
// The bars report each finished gesture as a TBarEdit to the handler the
// dialog sets; the dialog applies it to the active layout and rebuilds the
// bars at its next idle step (never inside the mouse event of a control
// that the rebuild deletes).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/Types.h"

class TCommandBar;
class TControl;
class TToolbarSettings;

enum class TBarEditKind : uint8_t {
  Insert,       // Command into the bar's list at Target (from the list when From < 0, else moved from From)
  Remove,       // the command at From off the bar
  BarWidth,     // the bar's width (horizontal band) or the band's width (vertical band) := Value
  BoxWidth,     // the width of the drop-down box Command on the bar := Value
  Rows,         // the bar's rows in a vertical band := Value
  DefaultRows,  // the bar's stored rows removed
};

struct TBarEdit {
  TBarEditKind Kind = TBarEditKind::Insert;
  int Bar = -1;
  int32_t Command = 0;
  int32_t From = -1;
  int32_t Target = 0;
  int32_t Value = 0;
};

// Applies the edit to the layout (the bar's default contents copied in on
// its first content change); false when it changed nothing.  vertical: the
// band is at the left or right edge.
bool ApplyBarEdit(TToolbarSettings& layout, const TBarEdit& edit, bool vertical);
// A list with the command moved (from >= 0) or inserted (from < 0) so that
// it lands before what stood at target (target past the end: appended).
void MoveCommandInList(std::vector<int32_t>& list, int32_t command, int32_t from, int32_t target);

// What the bars report to (the dialog); null: nothing is reported.
void SetBarEditHandler(std::function<void(const TBarEdit&)> handler);
void ReportBarEdit(const TBarEdit& edit);

// The customised bar of the band (null when none is customised or the band
// does not exist); the document bar is never customised by the mouse.
TCommandBar* CustomisedBandBar();
// The bar or the overflow bar of the customised bar.
bool IsCustomisedBar(const TCommandBar* bar);

// Where a command dropped at the point (the bar's client coordinates) goes:
// the list position it is inserted before, and the caret that marks it.
struct TCommandDropPlace {
  bool Valid = false;
  int32_t Target = 0;
  TRect Caret{};
};
TCommandDropPlace CommandDropPlace(const TCommandBar& bar, TPoint p);
// Whether a drop at target changes the bar: always from the list (from <
// 0); within the bar only when it changes the order.
bool DropChangesBar(int32_t from, int32_t target);

// ---- the command drag (one at a time).  A press on a draggable control
// arms it; it starts when the pointer leaves the drag threshold, shows the
// caret on the customised bar and the pointer shape on the source, and ends
// with the release: a drop on the bar inserts or moves, a release elsewhere
// removes a command that came from the bar.
void ArmCommandDrag(TControl& source, int32_t command, int32_t from, TPoint screen);
// Both take the pointer in screen coordinates; true when a drag is armed
// (the event belongs to it).
bool CommandDragMove(TPoint screen);
bool CommandDragRelease(TPoint screen);
// Ends the drag without a change (the dialog closing, a control going
// away); Esc, wherever the keyboard is, does the same.
void CancelCommandDrag();
bool CommandDragStarted();
// The control a drag is armed on (painted as dragged once started), or
// null.
const TControl* CommandDragSource();

// ---- edge resizing of the customised bar and its boxes, and the row grip
// of a vertical band's customised bar.
// The width of the grips (pixels at the screen's scale).
int32_t CustomisingGrip();
// The edge of the bar that resizes it is under the point (client
// coordinates): the right edge, the left one with the start-edge flag; not
// for the Help bar of a horizontal band.
bool OnBarResizeEdge(const TCommandBar& bar, TPoint p);
// The row grip: the bar's bottom across its width less the grip each side
// (the customised bar of a vertical band, not an overflow bar).
bool OnBarRowGrip(const TCommandBar& bar, TPoint p);
// The rows a row grip drag gives for the pointer's y in the bar (grab:
// the distance of the press from the bar's bottom).
int32_t RowsForGripY(int32_t y, int32_t grab);
// The limits of a bar's width (horizontal band) or the band's width
// (vertical band) and of a drop-down box's width.
void BarWidthLimits(int bar, int32_t& minimum, int32_t& maximum);
void BoxWidthLimits(int32_t& minimum, int32_t& maximum);
