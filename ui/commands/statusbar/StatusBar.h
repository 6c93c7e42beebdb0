// The status bar along the bottom of the main window: up to 21 fields about
// the active document and two global ones, or instead a message alone or
// behind a progress bar.  The interface refresh fills the texts
// (TStatusBar::Fill); painting, hit testing and clicks read what it left.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "foundation/seams/MainWindowService.h"
#include "platform/controls/Controls.h"

// Field kinds.
enum : int {
  sbPage = 0,
  sbLine = 1,
  sbModified = 2,
  sbInsert = 3,
  sbIcons = 4,
  sbLanguage = 5,
  sbSpelling = 6,
  sbCharsNoSpaces = 7,
  sbChars = 8,
  sbWords = 9,
  sbFileSize = 10,
  sbWritingTime = 11,
  sbWritingSpeed = 12,
  sbTarget = 13,
  sbDraft = 14,
  sbDraftWrap = 15,
  sbPrintLayout = 16,
  sbZoomSlider = 17,
  sbZoom = 18,
  sbColorMode = 19,
  sbNotifications = 20,
  sbFieldCount = 21
};
constexpr uint8_t sbNone = 255;
// The default field set ("SBarPanels3").
constexpr uint32_t kDefaultStatusFields = 0x1FC075;
// Progress marking a reached writing target.
constexpr int32_t kTargetReached = 0x7FFFFFFF;

// What the bar shows about the active document, gathered by the refresh.
struct TStatusFacts {
  bool HasDocument = false;
  bool PrintLayout = true;
  int32_t Page = 1, PageTotal = 1;
  bool PageLimitReached = false, PaginationComplete = true;
  int32_t Section = 1, SectionCount = 1;
  bool Modified = false;
  bool ReadOnly = false;
  std::string Language;
  int32_t CharsNoSpaces = 0, Chars = 0, Words = 0;
  int64_t FileSize = -1;  // -1: no document's file counted
  double WritingTimeMs = 0;
  int32_t TargetAmount = 0, TargetProgress = 0;
  uint8_t TargetUnit = 2;
  int32_t Zoom = 100;
  uint8_t ViewMode = 0;
  // The caret's line: its top on the page as a measurement text (print
  // layout), its number (within the page in print layout, within the story
  // in the draft views) and the caret's column, 1-based; 0 while the
  // layout has not placed the caret (the field stays empty).
  std::string LineTop;
  int32_t Line = 0, Column = 0;
  bool Overwrite = false;
  int32_t TypedChars = 0;
  // For the hints.
  bool HasBookmarks = false, EditingHeaderFooter = false, HasSelection = false;
  int32_t SelectedDocuments = 0;
  bool PrintPreview = false;
  // The status icons shown (bit 0 safe copy, 1 restored, 2 encrypted).
  uint8_t Icons = 0;
  // Spelling as you type ("SCFlags" bit 7), the document's background
  // spelling state (1 idle, 2 clean, 3 text without spellchecker, 4
  // misspellings, 5 checking) and the frame of the turning indicator.
  bool SpellAsYouType = false;
  uint8_t SpellState = 1;
  int32_t SpellFrame = 0;
  // The highlighting of the instances of the selected text: its cursor (-1
  // off, -2 finished, else searching), steps and hits; and whether the Find
  // pane shows the hits instead.
  int32_t InstanceCursor = -1, InstanceSteps = 0, InstanceHits = 0;
  bool FindPaneShowsHits = false;
};

// The text of a field (empty for the fields that draw a picture).
std::string StatusFieldText(int kind, const TStatusFacts& facts);
// The hint of a field from its texts alone (the zoom slider's and the view
// buttons' depend on the pointer and the commands; empty for them).
std::string StatusFieldHint(int kind, const TStatusFacts& facts);
// The context panel's sentence about the instances of the selected text:
// hits found so far, whether the search finished, its step counter and
// whether a header or footer is edited; empty when there is nothing to say.
std::string ContextPanelText(int32_t hits, bool finished, int32_t step, bool headerFooter);
// The glyph cell of the spelling field: 23 while checking as you type is
// off, else 23 + the spelling state (28 to 33 while checking, turning with
// the frame); -1 in print preview (nothing is drawn).
int32_t SpellingGlyphCell(const TStatusFacts& facts);
// The hint of a status icon slot (0 to 2), empty when that icon is not
// shown.
std::string StatusIconHint(int slot, const TStatusFacts& facts);
// The context panel's whole text (sentence and links) for the facts; empty
// when the panel hides.
std::string ContextPanelFullText(const TStatusFacts& facts);
// The context menu a right click on a field opens: "STATBAR",
// "STATBAR_SPLCHCK", "STATBAR_WRITINGDATA", "bookmarks" (the list of
// bookmarks), "language" (the language drop-down) or "" (none).
std::string FieldMenuName(int field, const TStatusFacts& facts, bool languagesKnown);
// Milliseconds as "hh:mm:ss", each part truncated.
std::string FormatElapsedTime(double ms);
// The page total: N, or max(N, 1000) and "+" while the total is not final.
std::string PageTotalText(int32_t total, bool limitReached, bool complete);
// The zoom for a point dx pixels right of the track's left end on a track
// of half width h; s2 is the snap zone around the centre.
int32_t ZoomOnTrack(int32_t dx, int32_t h, int32_t s2);

class TContextPanel;
class TPopupMenu;

struct TStatusField {
  std::string Text;
  int32_t TextWidth = 0;
  int32_t Width = 0;
};

class TStatusBar : public TCustomControl {
 public:
  explicit TStatusBar(TComponent* owner);
  const char* ClassName() const override { return "TStatusBar"; }

  // The fields switched on (one bit per kind).
  uint32_t FieldSet = kDefaultStatusFields | (1u << sbNotifications);
  // True while a notification is shown (the notifications field hides
  // otherwise).
  bool NotificationShown = false;
  // Some shown notification is unseen; the blink of new ones is off.
  bool NotificationUnseen = false;
  bool NotificationBlinkOff = false;
  // The right edge of the client area of the main window (for the edge
  // lines next to Control Boards); 0: the bar's own width.
  int32_t ClientWidth = 0;

  // Stores the texts of the visible fields; field widths only grow, and
  // the first two are reset when the view mode changes.
  void Fill(const TStatusFacts& facts);
  const TStatusFacts& Facts() const { return FFacts; }
  const TStatusField& Field(int kind) const { return FFields[static_cast<size_t>(kind)]; }

  // Message mode: a progress bar with its text, or a text alone; None, or
  // a text message without text, ends it.  Repaints only when something
  // changed.
  void ShowMessage(TStatusMessageKind kind, const std::string& text);
  TStatusMessageKind MessageKind() const { return FMessageKind; }
  const std::string& MessageText() const { return FMessageText; }
  void SetProgressRange(int32_t minimum, int32_t maximum);
  void SetProgress(int32_t position);
  int32_t ProgressPosition() const { return FPosition; }
  int32_t ProgressMaximum() const { return FMaximum; }
  // The drawn segments (0..20) for a position; 0 for an empty range.
  int32_t ProgressSegments(int32_t position) const;

  // Layout.
  // Works out which fields the width has no room for; repaints the bar
  // when that changes, unless called from the bar's own paint.
  void FitFields(bool inPaint = false);
  uint32_t AutoHidden() const { return FAutoHidden; }
  bool FieldVisible(int kind) const;
  TRect GetFieldRect(int kind);
  uint8_t FieldAt(TPoint p);
  // The zoom slider: minus button, track, thumb, plus button; the track
  // before it is made thinner when trackForZoom is set.
  std::array<TRect, 4> GetZoomParts(bool trackForZoom = false);
  uint8_t ZoomPartAt(TPoint p);
  int32_t ZoomAt(int32_t x);

  // One step of the pressed zoom button (minus: -10 down to 10, plus: +10
  // up to 500); marks that the button repeated.
  void ZoomButtonStep();
  // Timer 1 while a zoom button is held: the first repeat after 350 ms,
  // then every 50 ms.
  void ZoomRepeat();
  bool ZoomButtonHeld() const { return FPressedZoom == 0 || FPressedZoom == 3; }

  // The writing-target blink phase (timer 9).
  bool BlinkPhase = false;
  uint32_t LastBlinkTick = 0;

  // The view buttons are hinted with their command's caption.
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;

  // The right-click on a field: its context menu, or the bookmarks of the
  // caret fields, or the language drop-down.
  void ShowFieldMenu(uint8_t field, TPoint screen);
  // A click on a field of the active document: the command the field runs
  // (0 when it runs none).
  static int32_t FieldCommand(int kind);
  // What a finished click on a field does (tests call it); x is the
  // pointer's position in the bar (the caret field goes to a page on its
  // left half), shift the keys held (Shift switches every document's view).
  void ClickField(int kind, TShiftState shift = 0, int32_t x = -1);
  // Runs a command of the bar (ExecuteCommand by default) and a command
  // with a value (ExecuteParamCommand by default; Go To gets the kind byte).
  std::function<void(int32_t id)> OnCommand;
  std::function<void(int32_t id, int32_t value)> OnParamCommand;
  // Opens the writing target dialog.
  std::function<void()> OnWritingTarget;
  // Opens a context menu by name at a screen point (the menu loader's
  // pop-up menus by default).
  std::function<void(const std::string& name, TPoint screen)> OnMenu;

  // The context panel between the field groups; null until first needed.
  TContextPanel* ContextPanel() const { return FPanel; }
  // Rebuilds the panel's text and places it (the refresh calls it).
  void UpdateContextPanel();

 private:
  int32_t LineWidth() const;
  int32_t EdgeLines() const;
  void DrawField(int kind, const TRect& r);
  void RunCommand(int32_t id);
  void RunParamCommand(int32_t id, int32_t value);
  void OpenMenu(const std::string& name, TPoint screen);

  int32_t FInsetX = 6, FInsetY = 3;
  std::array<TStatusField, sbFieldCount> FFields{};
  TStatusFacts FFacts;
  uint8_t FLastViewMode = 255;
  uint32_t FAutoHidden = 0;
  TStatusMessageKind FMessageKind = TStatusMessageKind::None;
  std::string FMessageText;
  int32_t FMinimum = 0, FMaximum = 0, FPosition = 0;
  bool FInside = false;
  uint8_t FHovered = sbNone, FPressed = sbNone, FPressedZoom = sbNone;
  bool FRepeatStepped = false;
  int32_t FRepeatCount = 0;
  uint32_t FPressTick = 0;
  uint32_t FLastThumbRelease = 0;
  TContextPanel* FPanel = nullptr;
  std::map<std::string, TPopupMenu*> FMenus;
};
