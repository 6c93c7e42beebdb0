// The main window's document area: the document windows are its child
// windows.  A window is maximised (it fills the area, as every window did
// before; the default), normal (a place of its own inside the area, under a
// caption strip with its file type's icon, its name and the minimise,
// maximise and close buttons) or minimised (only the caption strip, in a
// row at the bottom of the area).  The area cascades and tiles the windows,
// minimises them all and undoes that.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class TDoc;
class TDocForm;
class TForm;
class TWinControl;

// Window states of a document window (the order of the commands 90160 to
// 90162).
constexpr uint8_t dwsNormal = 0, dwsMinimized = 1, dwsMaximized = 2;

// The document area of the main form, made on first use as its
// client-aligned child; null without a main form.
TWinControl* DocumentAreaOf(TForm* main);
// The area's client size (0, 0 without one).
TSize DocumentAreaSize();
// The height of a caption strip, pixels.
int32_t CaptionStripHeight();

// A new document window joins the area: maximised, or normal at the next
// cascade place when the active window is not maximised.
void AttachDocWindow(TDocForm& form);
// The window is going: its strip goes with it; the closing hook hears of
// its document first.
void DetachDocWindow(TDocForm& form);
// The window was shown or hidden by others (the Vedovo Ruda's): its strip
// follows.
void DocWindowShownChanged(TDocForm& form, bool shown);

uint8_t DocWindowState(const TDocForm& form);
// Changes the state.  Restoring a maximised window restores every
// maximised window (they share the maximised state); restoring a
// minimised one gives it back the state it had before.
void SetDocWindowState(TDocForm& form, uint8_t state);
// The place of the window in its normal state (caption strip included,
// area pixels); while it is normal also its present place.
TRect DocWindowNormalPlace(const TDocForm& form);
void SetDocWindowNormalPlace(TDocForm& form, const TRect& place);
// Raises the window and its caption strip above the other windows.
void RaiseDocWindow(TDocForm& form);
// The caption strip of a window (null when it has none) and the middle of
// one of its buttons: 0 close, 1 maximise, 2 minimise (restore while
// minimised), strip pixels.
class TControl;
TControl* CaptionStripOf(const TDocForm& form);
TPoint CaptionStripButton(const TDocForm& form, int button);
// Repaints the caption strips whose name or activity changed.
void RefreshCaptionStrips();

// The windows of the area, bottom of the stack first.
std::vector<TDocForm*> DocWindowsInOrder();

// Window arrangement: every window that is not minimised becomes normal and
// gets its place; the active one ends on top.
void CascadeDocWindows();
// Tiles them: horizontal puts them one above the other, otherwise side by
// side (more windows make a grid).
void TileDocWindows(bool horizontal);
// The places of the arrangement for n windows in an area (pure; the
// commands and their tests use it).
std::vector<TRect> CascadePlaces(int32_t count, int32_t width, int32_t height, int32_t step);
std::vector<TRect> TilePlaces(int32_t count, int32_t width, int32_t height, bool horizontal);

// Minimise all: every window that is not minimised remembers its state and
// is marked; true when any was minimised.  Undo: every marked window gets
// its remembered state back unless it has it already; true when any
// changed.
bool MinimizeAllDocWindows();
bool UndoMinimizeAllDocWindows();
// True when some window is not minimised; when some window carries the
// mark of Minimize all.
bool SomeDocWindowNotMinimized();
bool DocWindowsMinimizedByAll();

// Who hears that a document window goes (side-by-side viewing); nil: none.
using TDocWindowClosingHook = void (*)(TDoc& doc);
void SetDocWindowClosingHook(TDocWindowClosingHook hook);
// Who hears that the area changed its size (side-by-side viewing arranges
// its pair again); nil: none.
using TDocumentAreaResizeHook = void (*)();
void SetDocumentAreaResizeHook(TDocumentAreaResizeHook hook);
