// The tool band: the strip of the 32 command bars under the main menu (or
// at the left or right edge of the main window).  It shows the bars that
// are switched on and, of the context bars, those the command target
// document needs; when they do not fit it scrolls with two arrow buttons.
//
// The main window creates the band (CreateCommandBarBand), calls Fill and
// UpdateState from its interface refresh, RequestRebuild when the toolbars
// must be built again (style, options, view, fonts, theme) and
// CloseAllOverflows when it moves or before menus open.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/Controls.h"

class TCommandBar;
class TCommandBarButton;
class THintWindow;

// The document state that decides which context bars show.
struct TToolBandContext {
  bool DocumentProjectOpen = false;
  bool EditingHeaderFooter = false;
  uint8_t ListKind = 0;  // 0 none or mixed, 1 bulleted, 2 numbered
  bool SideBySide = false;
  bool InOneTable = false;
  bool PicturesSelected = false;  // not by clicking list labels
  bool LinesSelected = false;
  bool TocInSelection = false;
  bool IndexInSelection = false;
  bool HyperlinkInSelection = false;
  bool FootnotesInSelection = false;
  bool EndnotesInSelection = false;
  bool Spotlight = false;
  bool SplitView = false;
  bool PrintPreview = false;
  bool DropCapsInSelection = false;
  // "Change section break type" (15640) and hyperlink Back or Forward (4546,
  // 4547) are enabled.
  bool SectionBreakTypeEnabled = false;
  bool HyperlinkHistoryEnabled = false;
  // The document bar: switched on, embedded in the toolbars, and shown
  // (more than one document open or the view flag allows a single one).
  bool DocumentBarEmbedded = false;
  // Counts for the name labels of the context bars.
  int32_t Hyperlinks = 0, Pictures = 0, Lines = 0, Footnotes = 0, Endnotes = 0, DropCaps = 0;
  bool OutlineList = false;
  bool HasActiveDocument = false;
};
// The provider of the context (the document window registers one); without
// it only the enabled state of 15640, 4546 and 4547 is asked.
void SetToolBandContextSource(std::function<TToolBandContext()> source);
TToolBandContext CurrentToolBandContext();

// The set of bars the band shows for a layout, state and context.
class TToolbarSettings;
struct TToolbarState;
uint32_t ComputeShownBars(const TToolbarSettings& layout, const TToolbarState& state, const TToolBandContext& context);
// The text of a bar's name label: counted names when the count is above 1.
std::string ToolbarLabelText(int bar, const TToolBandContext& context);

class TCommandBarBand : public TCustomControl {
 public:
  explicit TCommandBarBand(TComponent* owner);
  ~TCommandBarBand() override;
  const char* ClassName() const override { return "TCommandBarBand"; }

  // The fill step of every interface refresh: builds the bars when asked
  // to, decides the shown bars, positions and lays out the band when
  // anything changed.  availableHeight: the main window's height for a
  // vertical band (-1: the parent's client height).
  void Fill(int32_t availableHeight = -1);
  // Builds every bar again at the next Fill.
  void RequestRebuild() { FBuilt = false; }
  // The next layout scrolls the bar into view (when the band scrolls).
  void RequestBarInView(int bar) { FBarToShow = bar; }
  void Layout();
  void UpdateState();
  void CloseAllOverflows();
  void RefreshNames();
  // Runs a command through its toolbar control; false when none was found
  // (or the command is not enabled).
  bool RunCommand(int32_t id);
  // False while a menu or drop-down is active, an overflow window is open or
  // a control of a bar has the keyboard focus.
  bool IsIdle() const;

  TCommandBar* Bar(int index) const;
  uint32_t ShownBars() const { return FShown; }
  int FirstShownBar() const { return FFirstShown; }
  bool Scrolling() const { return FScrolling; }
  TCommandBarButton* ScrollBackButton() const { return FBack; }
  TCommandBarButton* ScrollForwardButton() const { return FForward; }
  // The extent of a bar along the band.
  int32_t Extent(int bar) const;

  // The name label under a bar's open overflow window (screen rectangle of
  // the window); hidden with it.
  void ShowNameWindow(TCommandBar* bar, const TRect& overflowRect);
  void HideNameWindow(TCommandBar* bar);
  THintWindow* NameWindow() const { return FNameWindow; }
  const std::string& NameText() const { return FNameText; }

  void Paint() override;
  void Resize() override;

  // The main window's relayout when the band's size changes (optional).
  std::function<void()> OnBandResized;

 private:
  void BuildBars();
  void ScrollBy(int step);
  std::array<TCommandBar*, 32> FBars{};
  uint32_t FShown = 0;
  int FFirstShown = 0;
  int FBarToShow = -1;
  bool FScrolling = false;
  bool FBuilt = false;
  bool FInLayout = false;
  TCommandBarButton* FBack = nullptr;
  TCommandBarButton* FForward = nullptr;
  THintWindow* FNameWindow = nullptr;
  int FNameBar = -1;
  std::string FNameText;
};

// The main window's entry points: the band made inside the window, the band
// (null before), and its end with the window.
TCommandBarBand* CreateCommandBarBand(TWinControl& mainWindow);
TCommandBarBand* CommandBarBand();
void DestroyCommandBarBand();
