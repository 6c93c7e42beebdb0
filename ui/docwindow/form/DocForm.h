// The window of one open document: the document area in which the pages are
// painted, its two scroll bars and, while split view is on, the inactive pane
// and the splitter.  The document creates its window through the window
// factory (RegisterDocWindowFactory) and the window points back to it; the
// document's view of the window (TDocWindow) is a small adapter the form
// owns.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/model/text/TextPositions.h"
#include "foundation/forms/BaseForms.h"
#include "platform/base/Types.h"

class TDoc;
class TDocWindow;
class TScrollBarEx;
class TBitmap;
class TCanvas;
class TSVInactivePane;
class TSVResizer;
class TRuler;
class TPage;
class THintWindow;
struct TSplitViewState;
struct TDocHitInfo;
struct TCaretPos;
struct TObjectDrags;
class TField;

// Bits of the window flag word (TDocForm::Flags).
enum : uint32_t {
  dfTextDrag = 0x1,
  dfDragCopies = 0x2,
  dfOleDragIn = 0x4,
  dfOleDragSource = 0x8,
  dfDragAnnounced = 0x10,
  dfSelecting = 0x20,
  dfKeyboardExtend = 0x40,
  dfBlockSelecting = 0x80,
  dfClickInSelection = 0x100,
  dfPictureResize = 0x200,
  dfBorderDrag = 0x400,
  dfCaretWanted = 0x800,
  dfCaretShown = 0x1000,
  dfCaretImage = 0x2000,
  dfSettingScrollBars = 0x4000,
  dfThumbHint = 0x8000,
  dfPanning = 0x10000,
  dfMiddleScrolling = 0x40000,
  dfLinkClickWaits = 0x80000,
  dfCapsLockPressed = 0x100000,
  dfNumLockPressed = 0x200000,
  dfKeyboardMenu = 0x400000,
  dfKeyboardState = 0x800000,
  dfShapeMove = 0x1000000,
  dfShapeResize = 0x2000000,
  dfAnchorDrag = 0x4000000,
  dfVertexDrag = 0x8000000,
  dfScrollOriginDrawn = 0x10000000,
};
// A pointer operation runs when any of these is set.
// Where a key goes after the window's own first look (KeyBeforeHotKeys):
// on to the hot keys, consumed, or straight to the window past the hot keys.
enum TKeyRoute : uint8_t { krHotKeys = 0, krConsumed = 1, krControl = 2 };

constexpr uint32_t dfPointerOperations = dfTextDrag | dfBlockSelecting | dfPictureResize | dfBorderDrag | dfPanning |
                                         dfMiddleScrolling | dfShapeMove | dfShapeResize | dfAnchorDrag | dfVertexDrag;

// The drags of shapes and pictures (objects/).
constexpr uint32_t dfObjectDrags =
    dfPictureResize | dfBorderDrag | dfShapeMove | dfShapeResize | dfAnchorDrag | dfVertexDrag;

// Units of a selection drag.
constexpr uint8_t suCharacters = 0, suSentences = 1, suLines = 2, suParagraphs = 3, suWords = 4, suCells = 5,
                  suColumns = 6, suRows = 7;

// The step of the scroll bars' arrows, pixels.
constexpr int32_t ScrollLineStep = 16;

// Wheel distances below a notch (120) gather until they make one (a
// touchpad's small steps); a turn the other way, or other keys, start
// gathering afresh.
class TWheelGather {
 public:
  // Adds a distance turned with the keys (1 Shift, 4 Ctrl); gives the whole
  // notches gathered (with the distance's sign) and keeps what is left over
  // for the next turn.
  int32_t Add(int32_t delta, uint32_t modifiers);
  int32_t Gathered() const { return FGathered; }

 private:
  int32_t FGathered = 0;
  uint32_t FModifiers = 0;
};

// Automatic scrolling while a drag runs past the document area: the
// remembered pointer (client pixels), the keys sent with the simulated
// moves, the tick of the last pointer move, and whether its timer runs.
struct TAutoScroll {
  TPoint Point{};
  TShiftState Keys = 0;
  uint32_t Tick = 0;
  bool Running = false;
  void Remember(TPoint pointer, TShiftState keys, uint32_t tick);
};

// The page hint while the vertical thumb is dragged: the page and the text
// shown, the width the hint has grown to, and its window while open.
struct TThumbHint {
  static constexpr int32_t NoPage = static_cast<int32_t>(0x80000000);
  int32_t Page = NoPage;
  std::string Shown;
  int32_t Width = 0;
  std::unique_ptr<THintWindow> Window;
  TThumbHint();
  ~TThumbHint();
  // A new window that shows nothing yet.
  void Open();
  void Close();
};

// Work left for the main window's idle pass (form/DeferredWork.h): a
// relayout, a refresh of both scroll bars, the requests to scroll the caret
// into view (served one a pass) and a caret placement (paragraph -1: none).
struct TDeferredWindowWork {
  bool Relayout = false;
  bool ScrollBars = false;
  int32_t CaretScrolls = 0;
  int32_t CaretPar = -1;
  int32_t CaretOffset = 0;
  // Takes the waiting caret placement and clears it; false when none waits.
  bool TakeCaretPlacement(int32_t& par, int32_t& offset);
};

// A block selection made with Alt: the anchor and the current position,
// and their x in document pixels.
struct TBlockSelection {
  TCaretPos Anchor{}, Current{};
  int32_t AnchorX = 0, CurrentX = 0;
};

// A drag dropping into the window: the last answer to a drag from outside,
// whether the drop is accepted, and the text position under the pointer.
struct TDropTarget {
  uint32_t Effect = 0;
  bool Accepted = false;
  TCaretPos Pos{};
};

// The last press of the left button and the selection drag it started.
struct TPointerPress {
  static constexpr int32_t Moved = static_cast<int32_t>(0x80000000);
  // Client pixels of the last press (X Moved once a selection drag has
  // moved the drag distance), of the start of a text drag, and of the
  // last double click with its tick (0 none).
  TPoint Point{};
  TPoint DragStart{};
  TPoint DoubleClickPoint{};
  uint32_t DoubleClickTick = 0;
  // The running selection drag's unit (suCharacters ...), the position of
  // its press, and the word (or character) of a double click.
  uint8_t Unit = 0;
  TCaretPos Pos{};
  TTextRange AnchorRange{};
  // The running selection drag adds its range to the ranges selected
  // before it (Ctrl).
  bool AddingRange = false;
  // The first paragraph of the cell whose strip started the drag.
  int32_t StripPar = -1;
};

// The window's client rectangles: the document area with its width and
// height (set together), the active and inactive panes and the splitter
// between them (empty without split view).
struct TDocAreas {
  TRect Doc{};
  int32_t DocWidth = 0;
  int32_t DocHeight = 0;
  TRect ActivePane{};
  TRect InactivePane{};
  TRect Splitter{};
  void SetDoc(const TRect& area);
};

// The keys and typing in progress.
struct TKeyState {
  static constexpr int32_t NoColumn = static_cast<int32_t>(0x80000000);
  // The virtual key of the last key-down (0 after a typed character).
  uint16_t Last = 0;
  // Key-downs since the last key-up (more than 1: the key repeats).
  int32_t DownCount = 0;
  // The keyboard navigation column (NoColumn none).
  int32_t NavigationColumn = NoColumn;
  // The first half of a character beyond the first plane, waiting for its
  // second half (0 none).
  char16_t PendingHighSurrogate = 0;
  // The character of a pending dead key (0 none), and an Enter that came
  // during it: 0x80 with its modifiers (1 Shift, 2 Alt, 4 Ctrl), 0 none.
  char16_t DeadChar = 0;
  uint8_t DeferredEnter = 0;
};

// The rulers of the window (nil while not made): the horizontal one above
// the document area and the vertical one at its left (print layout).
struct TFormRulers {
  TRuler* Horz = nullptr;
  TRuler* Vert = nullptr;
  // Refreshes the visible rulers from the document.
  void Update();
  // One of them is being dragged.
  bool Dragging() const;
  void Invalidate();
  // Ends a ruler drag without completing it.
  void CancelDrag();
};

class TDocForm : public TCommandForm {
 public:
  // Made by the document's constructor through the window factory: not shown.
  explicit TDocForm(TDoc& doc);
  ~TDocForm() override;
  const char* ClassName() const override { return "TDocForm"; }

  // The document shown; nil once the document let go of its window.
  TDoc* Doc() const { return FDoc; }
  // The document's view of this window.
  TDocWindow& View() { return *FView; }

  // The program is not terminating, the form is not being destroyed and it
  // still has its document.
  bool CanEdit() const;

  // ---- Layout
  // Lays the controls out for a client rectangle.
  void ArrangeControls(const TRect& client);
  // ArrangeControls for the current client rectangle, the document's own
  // zoom applied again, the caret made again.
  void Relayout();
  // The active pane without rulers and scroll bars.
  TRect ComputeDocArea(const TRect& client);
  // The active pane of a client rectangle; with split view also the inactive
  // pane and the splitter (empty otherwise).
  TRect SplitClientRect(const TRect& client, TRect* inactive = nullptr, TRect* splitter = nullptr) const;
  // The document is rendered into a bitmap of that size instead of a window.
  void SetViewSize(int32_t width, int32_t height);
  // Intersects r with the document area; false when they do not meet.
  bool ClipToDocArea(TRect& r) const;
  void UpdateScrollPages();
  // Takes the document's scroll ranges and origin into the bars.
  void UpdateScrollBars();
  // Refreshes the visible rulers from the document.
  void UpdateRulers();
  // One of the rulers is being dragged.
  bool RulerDragging() const;

  // ---- Coordinates
  TPoint ClientToDoc(TPoint p) const;
  TPoint DocToClient(TPoint p) const;

  // ---- Painting and scrolling
  void Paint() override;
  void ScrollContents(int32_t dx, int32_t dy);
  // The view origin moved without the contents scrolling (the paint that
  // follows shows it): the caret, the bars and the rulers follow.
  void ViewMovedUnderCaret();
  // A scroll bar moved by the user.
  void ScrollBarScroll(TScrollBarEx* bar);
  // The wheel: modifiers 1 Shift, 4 Ctrl (Alt not included), the absolute
  // distance, the lines per notch (-1 pages) and the direction (-1 up).
  void DoMouseWheel(uint32_t modifiers, int32_t distance, int32_t linesPerNotch, int32_t direction);
  // Wheel distances below a notch (120) gather until they make one (a
  // touchpad's small steps); what is left over waits for the next event.
  bool MouseWheel(TShiftState shift, int32_t delta, TPoint pos) override;
  const TWheelGather& Wheel() const { return FWheel; }

  // Automatic scrolling while a drag runs past the document area: the
  // mouse-move handling reports the pointer (client pixels) and the keys to
  // send with the simulated moves; timer 3 scrolls.
  void StartAutoScroll(TPoint pointer, TShiftState keys);
  void StopAutoScroll();
  // One tick of timer 3.
  void AutoScrollStep();
  // While a table border or handle drags, a new view origin (document
  // pixels) is kept where the guide line stays reachable.
  void LimitBorderDragScroll(TPoint& origin);
  const TAutoScroll& AutoScroll() const { return FAutoScroll; }

  // ---- The page hint while the vertical thumb is dragged
  // (painting/ThumbHint.cpp).
  void ThumbTrack(int32_t position);
  void ThumbTrackEnd();
  const TThumbHint& ThumbHint() const { return FThumbHint; }

  // ---- Caret
  bool WantsCaret() const;
  bool RequestShowCaret();
  void ShowCaretNow();
  void HideDocCaret();
  void RecreateCaret();
  // Removes every inverted overlay (the caret image among them).
  void RemoveOverlays();

  // ---- Hit testing (hittest/HitTest.cpp)
  bool HitTest(int32_t x, int32_t y, TDocHitInfo& info);

  // ---- Keyboard and typing (keyboard/, typing/)
  void KeyDown(uint16_t& key, TShiftState shift) override;
  TKeyUse KeyUse() const override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  // The keys the window takes before the hot keys (tables, list items, an
  // Enter during a dead key); the hot-key manager asks first.
  TKeyRoute KeyBeforeHotKeys(uint16_t key, TShiftState shift);
  // A dead key is pending (its character), or none (0).
  void DeadKey(char16_t ch) { Keys.DeadChar = ch; }
  // Escape: the first of wrap-point editing, a drag, a mouse tool, full
  // screen and print preview ends.
  void EscapeChain();
  // Ctrl released in the window: a text drag becomes a move again; three
  // quick releases open the fast-navigation pop-up.
  void CtrlReleased(TShiftState shift);
  // A key that carries one character (a letter, or one half of a character
  // beyond the first plane) types it like committed text.
  void KeyPress(char16_t& ch) override;
  void TextInput(std::u16string_view text) override;
  // Types one character (a code point) at the caret; fromKey: it came from
  // a key (its sound is the key's), else from code.
  void TypeChar(uint32_t ch, bool fromKey = false);
  // Types the text at every typing point of a multiple selection; false
  // when there are none.
  bool TypeAtTypingPoints(const std::u16string& text);
  // Types one UTF-16 unit of typed text: a character, or one half of a
  // character beyond the first plane (the halves meet across calls).  False
  // for a control character, which is left to the key handling.
  bool TypeUnit(char16_t unit);
  // Inserts the character of a code ("X" alone: Alt+X at the caret).
  void InsertCharByCode(const std::string& code);
  // Alt+X: the code before the caret (or selected) becomes its character,
  // else the character before the caret (or selected) its code.
  void AltX();

  // ---- Drag and drop (dragdrop/DocDragDrop.cpp)
  // The window as a drop target: data dragged in from another window of
  // the program or from another program is pasted at the drop point through
  // the paste of the clipboard's data (the drop's data standing in for the
  // clipboard).
  void DragOver(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) override;
  void DragLeave() override;
  void DragDrop(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) override;
  // Drags the selection out of the window; a move dropped elsewhere deletes
  // it, undone and redone together with the drop.  Gives the effect.
  uint32_t StartOleDrag();
  // Moves (copy: copies) the selection to a caret position of the same
  // story as one undo step; false when nothing changed (a drop inside the
  // selection only places the caret there).
  bool DropSelectionAt(const TCaretPos& target, bool copy);
  // Ends any drag or pointer operation without completing it.
  void CancelMode();
  // The status-bar message of a running text drag: where to move or copy.
  void ShowDragStatus();

  // ---- Mouse input (mouse/MouseInput.cpp): the left button places the
  // caret, selects by characters (words after a double click, lines and
  // paragraphs beside the text), extends with Shift and drags the
  // selection.
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  // Puts the caret at a position (out of hidden paragraphs), keeping the
  // selection.
  void PlaceCaretAt(const TCaretPos& pos);
  // Extends the selection from the anchor to a position in the running
  // selection unit (characters, or whole words).
  void ExtendSelectionTo(const TCaretPos& pos);
  // The last press and the selection drag it started.
  TPointerPress Press;
  // The end of the selection that stays put while the pointer or the
  // keyboard moves the other: the document's own, so that a Shift+click
  // extends what the keyboard selected and follows the document's edits.
  TCaretPos& SelAnchor();

  // ---- Context menus (mouse/ContextMenus.cpp)
  // Shift+F10 and the Menu key: the context menu of what lies at the caret
  // (the caret first moved into the selection), opened below the caret
  // line so that the line stays in view.
  void KeyboardContextMenu();
  // The caret line across the client width, client pixels.
  TRect CaretLineRect();
  // While a keyboard menu opens: the rectangle it keeps clear (client
  // pixels); null otherwise.
  const TRect* KeyboardMenuRect() const { return FKeyboardMenuRect; }

  // ---- Pointer tools (mouse/PointerTools.cpp)
  // The tool on (0 normal, 1 Easy Hand, 2 Format Brush, 3 Magnifying Glass,
  // 4 Highlight, 5 Font color, 6 pick format), as the commands say.
  uint8_t PointerTool() const;
  // A press the tool takes itself (panning, zooming); false for the tools
  // whose effect comes at the release, and for the normal pointer.
  bool ToolPress(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  // Easy Hand: the view follows the pointer from where the press was.
  void TrackHandPan(int32_t x, int32_t y);
  // The magnifying glass: a zoom step in or out keeping the point in place
  // (10 with Ctrl, 100 with Shift, else 25).
  void ZoomAtPoint(int32_t x, int32_t y, bool zoomIn, TShiftState shift);
  // Sets the zoom keeping a zoom step record's point in place.
  void ZoomKeepingPoint(int32_t zoom, const struct TZoomStepRecord& record);
  // After a selection made with the Format Brush, Highlight or Font color,
  // the tool's format goes on it.
  void ApplyToolAtRelease();

  // ---- Multi-range and block selections (mouse/MultiSelection.cpp)
  // A press with Ctrl alone outside the selection (or beside the text):
  // adds a range to the selection, or starts it with the sentence there;
  // false when the press is not one of these.
  bool CtrlPress(const TDocHitInfo& hit, bool thirdClick);
  // An Alt press starts a block selection at the hit; a move while it runs
  // selects the characters of every line between the anchor's and the
  // pointer's x.
  void StartBlockSelection(const TDocHitInfo& hit);
  void TrackBlockSelection(int32_t x, int32_t y);

  // ---- List items (mouse/ListItems.cpp): mode 1 a click on a list label
  // (its item; with toggle, that paragraph added to or removed from the
  // selected items), 2 a double click (the items of that list level), 3 a
  // third click (the whole list).
  void SelectListItems(const TTextPos& pos, uint8_t mode, int32_t toggle);
  static constexpr int32_t NoListToggle = static_cast<int32_t>(0x80000000);
  // A click (mode as above) on a list label or a heading's collapse
  // button; false when the hit is on neither.
  bool ListLabelOrCollapseClick(const TDocHitInfo& hit, uint8_t mode, bool ctrl);

  // ---- Table strips (mouse/Strips.cpp): a press on a cell, column or row
  // strip selects the cell (double click: the row; third click: the
  // table), the column or the row (double click: the table; third click:
  // the story) and starts a drag by cells, columns or rows; Ctrl adds the
  // strip's range to the selection or takes a selected one out.  False
  // when the hit is on no strip or other modifier keys are held.
  bool StripPress(const TDocHitInfo& hit, TShiftState shift, bool third, bool doubleClick);
  bool CtrlStripPress(const TDocHitInfo& hit, bool third);
  // A move of a drag by rows or columns inside the strip's table; false
  // when the drag goes on as an ordinary one.
  bool StripDragStep(const TDocHitInfo& hit);
  // The cells of the columns between two paragraphs' cells become the
  // selection.
  void SelectTableColumns(int32_t stripPar, int32_t pointerPar);

  // ---- Collapse buttons (collapse/CollapseButtons.cpp): the heading under
  // the pointer (-1 none) and every collapsed heading show one.
  int32_t HoverHeading() const { return FHoverHeading; }
  void SetHoverHeading(int32_t par);
  // The client rectangle of a heading's button; false when its first line
  // is not laid out.
  bool CollapseButtonRect(int32_t par, TRect& r);
  // Draws the buttons into the document's picture (client coordinates).
  void PaintCollapseButtons(TCanvas& canvas);

  // ---- Links (mouse/LinkClicks.cpp): a press on a link (a HYPERLINK
  // field, or a PAGEREF or NOTEREF field with \h) and its release at the
  // same point follow it; Edit "Flags" bit 0x8000 asks for Ctrl+click.
  // The link a click at the hit would follow; nil when none.
  static TField* LinkFieldOf(const TDocHitInfo& hit);
  // The link option and the Ctrl key agree: a plain click follows links,
  // or Ctrl is held while Ctrl+click is asked for.
  static bool LinkKeysMatch(TShiftState shift);
  // The release of a waiting link click; true when a link was followed.
  bool LinkRelease(const TDocHitInfo& hit, TShiftState shift, TPoint point);
  // Follows a link field: the address through the link opener, a page
  // reference to its bookmark, a note reference to the note's reference
  // mark.
  void FollowLink(TField* link);
  // Ctrl+click on a web address in the text opens it through the link
  // opener; false when the hit is on none.
  bool OpenWebAddressAt(const TDocHitInfo& hit);

  // ---- Hints (mouse/Hints.cpp): a link shows its target, a note
  // reference its note's text, the strip above a page top what a double
  // click does there.
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;
  // The hint for a client point; empty for none.
  std::string HintTextAt(int32_t x, int32_t y);

  // ---- The middle button (mouse/MiddleButton.cpp): a press marks the
  // origin, and while the button is held the view scrolls towards the
  // pointer (the main window's timer 11 steps it).
  void MiddleButtonDown(int32_t x, int32_t y);
  void MiddleButtonUp();
  // One step of the scrolling; nothing unless it runs.
  void MiddleButtonScrollStep();
  // The origin mark: drawn over the window's picture at the scroll origin
  // until erased.
  void DrawScrollOrigin();
  void EraseScrollOrigin();
  void PaintScrollOrigin();

  // ---- The pointer's shape (mouse/Cursors.cpp): what a click would do.
  // The cursor number for the pointer over the hit (the numbers of
  // platform/controls/Cursors.h), 0 when the shape stays.
  int32_t ChooseCursor(const TDocHitInfo& hit, TShiftState shift, TPoint point);
  // Shows a cursor number over the window.
  void ShowCursor(int32_t id);
  // The pointer's shape at the pointer now.
  void RefreshCursor();
  // The cursor number shown (0 none yet).
  int32_t CursorShown() const { return FCursorShown; }

  // ---- Shapes, pictures and tables under the mouse and the keys
  // (objects/): a press on a floating shape selects and drags it, on its
  // handles resizes it, on a selected picture's handle scales the picture,
  // on a table's cell border drags the border; the arrow keys nudge and
  // resize selected shapes, Tab goes through them.
  // The press on a shape, one of its handles or a cell border; false when
  // it is none of them (the text press goes on).
  bool ObjectPress(const TDocHitInfo& hit, TShiftState shift, TPoint point);
  // A press on a handle of the selected inline picture.
  bool PictureHandlePress(const TDocHitInfo& hit, TPoint point);
  // A pointer move while one of the object drags runs.
  void ObjectDragStep(TShiftState shift, int32_t x, int32_t y);
  // The release: what the drag shows goes into the document as one undo
  // step (flags: the flag word as it was; shift: the keys held).
  void ObjectDragRelease(uint32_t flags, TShiftState shift);
  // Removes the drawn frames, outlines and guide lines.
  void RemoveObjectOverlays();
  // Around a paint: before, the drawn overlays are noted as gone; after,
  // they are drawn again.
  void KeepObjectOverlays(bool beforePaint);
  // Arrow keys and Tab while floating shapes (and no text) are selected;
  // false when the key is not one of theirs.
  bool ShapeKey(uint16_t key, TShiftState shift);
  bool CycleShapes(bool backwards);
  // A double click on a shape, its handle or its anchor mark opens the
  // picture format; false when it is on none of them.
  bool ObjectDoubleClick(const TDocHitInfo& hit);
  // A click on a table's insertion mark inserts a row or a column (a row
  // of 63 cells refuses a column with a message); false when the hit is
  // no insertion mark.
  bool InsertMarkPress(const TDocHitInfo& hit);
  // The pointer over the window while no operation runs: the table and
  // insertion mark that the window shows as hovered.
  void PointerHover(const TDocHitInfo& hit);
  // The pointer shape for an object under the pointer (the numbering of
  // TDocForm::CursorShown()); 0 when none is an object's.
  int32_t ObjectPointerShape(const TDocHitInfo& hit, TShiftState shift);
  // A client point in the units of the edited wrap polygon (0-21600 over
  // the shape's width and height).
  TPoint PointToPolygonUnits(TPoint point);
  // The hit test's look at the edited wrap polygon's vertices and edges
  // (point: client pixels).
  void HitWrapPolygon(TPage& page, TPoint pageOrigin, TPoint point, TDocHitInfo& info);
  // The keys held at the last mouse event (the hit test reports a shape
  // behind the text while Alt is held).
  TShiftState PointerKeys = 0;
  TObjectDrags& Drags();

  // ---- Split view (split/SplitView.cpp)
  bool IsSplit() const;
  TSplitViewState& Split();
  // Where a paint copies its picture: the window, or the inactive pane's
  // bitmap while that is rendered.
  TCanvas* PaintTarget();

  // ---- Window events
  void DoEnter() override;
  void DoExit() override;
  // Raises the size to the smallest window first.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void Resize() override;
  // The caption strip of a normal or minimised window follows.
  void SetVisible(bool v) override;
  void WndProc(TMessage& msg) override;
  // Closing the window asks to save a modified document, then closes the
  // document.
  bool CloseQuery() override;
  void DoClose(TCloseAction& action) override;

  // The window flag word.
  uint32_t Flags = 0;
  TDeferredWindowWork Deferred;
  // Client pixels: the document area and the panes.
  TDocAreas Areas;
  // The keys and typing in progress.
  TKeyState Keys;
  TScrollBarEx* VertScrollBar = nullptr;
  TScrollBarEx* HorzScrollBar = nullptr;
  TFormRulers Rulers;
  TSVInactivePane* InactivePane = nullptr;
  TSVResizer* Resizer = nullptr;
  // While the inactive pane is rendered: the bitmap the paint goes to.
  TBitmap* RenderTarget = nullptr;
  // The ranges hidden under collapsed headings (collapse/), valid once
  // built until the document marks them dirty.
  std::vector<std::pair<int32_t, int32_t>> Collapsed;
  bool CollapsedBuilt = false;
  // True while the form has the keyboard: the real focus once the window
  // shows, so that it never differs from where the keys go; a window without
  // a screen has what DoEnter and DoExit told it.
  bool HasFocus() const;
  // Takes the keyboard wherever it was, the window it lies on becoming the
  // active one (a press in the document, a document activated).
  void TakeFocus();

 private:
  bool FFocusTold = false;
  friend class TDocFormView;
  void Detach();
  // The caret's target one line down (up) at the navigation column, and a
  // page down (up); false when there is none.
  bool VerticalTarget(bool down, TCaretPos& target);
  // Up on the first line (Down on the last) of the edited header or
  // footer goes on to the neighbouring one; false when it does not apply.
  bool CrossHeaderFooter(bool down);
  bool PagingTarget(bool down, TCaretPos& target);
  // PgDn and PgUp in the whole-page and two-pages fits: a page (two pages)
  // on or back.
  void WholePagePaging(bool down);
  // The steps and releases of the object drags (objects/).
  void ShapeMoveStep(TShiftState shift, TPoint point);
  void ShapeResizeStep(TShiftState shift, TPoint point);
  void PictureResizeStep(TShiftState shift, TPoint point);
  void ApplyShapeMove();
  void ApplyShapeResize();
  void AnchorDragStep(TShiftState shift, TPoint point);
  void ApplyAnchorDrag();
  // A press on a vertex or an edge of the edited wrap polygon (Ctrl on a
  // vertex removes it); false when the hit is on neither.
  bool WrapPointPress(const TDocHitInfo& hit, TShiftState shift);
  void VertexDragStep(TPoint point);
  void ApplyVertexDrag();
  void ApplyPictureResize();
  // A press on a table: its move or resize handle, an insertion mark or a
  // cell border; false when it starts nothing.
  bool TablePress(const TDocHitInfo& hit, TPoint point);
  bool TableHandlePress(const TDocHitInfo& hit, TPoint point);
  bool TableBorderPress(const TDocHitInfo& hit, TPoint point);
  // The x spans of the selected cells when they are the same in every one
  // of the rows (row-end paragraphs); false otherwise.
  bool SelectedSpansOfRows(const std::vector<int32_t>& rows, std::vector<std::pair<int32_t, int32_t>>& spans);
  void InvertBorderLine();
  void BorderDragStep(TShiftState shift, TPoint point);
  void ApplyBorderDrag(TShiftState shift);
  // Shift+arrow over a selection of whole cells that holds the anchor: the
  // rectangle of cells grows or shrinks; false when the selection is none
  // such.
  bool CellRectangleKey(uint16_t key);
  // The targets of Ctrl+Home and Ctrl+End (Shift: extending).
  void DocumentStartTarget(bool hadSelection, const TTextRange& story, TCaretPos& target);
  void DocumentEndTarget(bool hadSelection, bool extend, const TTextRange& story, TCaretPos& target);
  TDoc* FDoc;
  TWheelGather FWheel;
  TAutoScroll FAutoScroll;
  TThumbHint FThumbHint;
  TDropTarget FDrop;
  TBlockSelection FBlock;
  // Easy Hand: the view origin and the pointer (client pixels) at the press.
  TPoint FPanOrigin{}, FPanPointer{};
  // The middle button's scroll origin (client pixels).
  TPoint FScrollOrigin{};
  // Client pixels of the press of a waiting link click (dfLinkClickWaits).
  TPoint FLinkClickPoint{};
  std::unique_ptr<TDocWindow> FView;
  std::unique_ptr<TSplitViewState> FSplit;
  std::unique_ptr<TObjectDrags> FDrags;
  bool FDestroying = false;
  const TRect* FKeyboardMenuRect = nullptr;
  int32_t FHoverHeading = -1;
  int32_t FCursorShown = 0;
  // PgUp and PgDn: the caret's rectangle (client pixels) the paging keeps
  // at its height on the screen; empty once another key comes.
  TRect FPagingRect{};
};

// The text of the page hint for a page: "Page %d" in print layout, then
// the path of headings at the middle of the view (middleY, document
// pixels), one a line ("\r" between lines); empty when there is nothing to
// show.
std::string ThumbHintText(TDoc& doc, int32_t page, int32_t middleY);

// The document whose selection is being dragged out of its window (nil
// when none).
TDoc* DragSourceDoc();

// The window of the active document; nil without one.
TDocForm* GetActiveDocForm();
// The window of a document; nil when it has none of this kind.
TDocForm* DocFormOf(const TDoc* doc);
// The open document with that serial number (one that has a window); nil
// when none.
TDoc* FindDocumentBySerial(int32_t serial);

// Brings the document's window to the front and makes it the active
// document's (the view option of a vertical split follows its split side).
void ActivateDocWindow(TDoc& doc);
// Gives the keyboard focus to the document's window (nothing when there is
// none or it cannot take the focus): typing goes on there.
void FocusDocWindow(TDoc* doc);
void FocusActiveDocument();

// The releases of Ctrl that count toward the fast-navigation pop-up, for
// every document window: the tick of the last one and how many came
// within the double-click time of each other (0: none counted).
struct TCtrlReleases {
  uint32_t Time = 0;
  uint32_t Count = 0;
};
TCtrlReleases& CtrlReleases();
// What three quick Ctrl releases open: the commands register the
// fast-navigation pop-up (nil puts back the default, which opens nothing).
using TFastNavPopup = void (*)(TDocForm& form);
void SetFastNavPopup(TFastNavPopup popup);

// Who tells a window the document that scrolls with its own (side-by-side
// viewing) and its offset; nil: none scrolls with another.
using TSyncScrollPartnerSource = TDoc* (*)(const TDoc& doc, int32_t& offset);
void SetSyncScrollPartnerSource(TSyncScrollPartnerSource source);

// Registers the window factory: every document made with a window gets a
// TDocForm.
void RegisterDocWindowFactory();
