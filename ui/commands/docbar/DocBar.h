// The document bar: one tab per open document at an edge of the main
// window, in the order of the open list.  A click activates the document,
// the active tab looks pressed, a modified document's name is red and a
// read-only one's icon stands on a green checkerboard; the close button
// shows on the tab under the pointer; tabs are dragged to reorder the
// documents or off the bar to close one; Shift and Ctrl clicks select
// documents for the bar's menu; a double click saves.  A drag from another
// program held over a tab for a second brings that document forward.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "ui/commands/docbar/DocBarLayout.h"
#include "ui/commands/toolbars/CommandBar.h"

class TDoc;
class TDocBar;

// View "Flags" bits the bar reads besides those of the view commands.
constexpr uint32_t vfDocBarOnlyWithManyDocs = 0x100;
// General "FlagsDOn" bit: a double click on a tab saves its document.
constexpr uint32_t goDocBarDoubleClickSaves = 0x1000;
// The hover activation of an outside drag (main-window timer 13).
constexpr uint32_t kDropHoverTimer = 13, kDropHoverDelayMs = 1000;

class TDocBarButton : public TCommandBarButton {
 public:
  TDocBarButton(TDocBar* bar, TDoc* doc, const std::string& path);
  const char* ClassName() const override { return "TDocBarButton"; }

  TDoc* Doc() const { return FDoc; }
  const std::string& Path() const { return FPath; }
  const std::string& DisplayName() const { return FDisplayName; }
  // The display name shortened to the tab's width (with "...").
  void FitCaption(int32_t width);
  bool Dragging() const { return FDragging; }
  // The icon loaded again (the Vedovo Ruda's shows whether it collects
  // the clipboard), then the tab repainted.
  void ReloadIcon();
  const TBitmap* Icon() const { return FIcon; }

  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  void Click() override;
  void DblClick() override;

 private:
  friend class TDocBar;
  void PaintGlyph(TCanvas& canvas, const TRect& area);
  void LoadIcon();
  TDocBar* FBar;
  TDoc* FDoc;
  std::string FPath;
  std::string FDisplayName;
  const TBitmap* FIcon = nullptr;
  // The Vedovo Ruda tab's own picture (other tabs share the bar's cache).
  std::unique_ptr<TBitmap> FGlyph;
  TPoint FDownPoint;
  bool FLeftDown = false;
  bool FDragging = false;
  bool FSkipClick = false;
};

class TDocBar : public TCustomControl {
 public:
  // With mainBar: the second bar, in the tool band's overflow window, for
  // the documents that mainBar has no room for.
  explicit TDocBar(TComponent* owner, TDocBar* mainBar = nullptr);
  ~TDocBar() override;
  const char* ClassName() const override { return "TDocBar"; }

  // Makes every tab again from the open list (sorted first when sorting is
  // on) and places the bar at its edge.
  void Rebuild();
  // The active tab follows the document; the bar is arranged.
  void SetActiveDocument(TDoc* doc, bool scrollToActive);
  void Arrange(bool scrollToActive);
  // Shows or hides the bar from the main window's refresh.
  void Update(bool show);
  // Drops the tabs of documents that closed and arranges the rest.
  void ForgetClosedDocuments();

  int32_t IndexOfDocument(const TDoc* doc) const;
  // The tab of the document, on this bar or, inside the tool band, on the
  // overflow bar.
  TDocBarButton* FindDocButton(const TDoc* doc) const;

  // Inside the tool band the main bar and the overflow bar name each other
  // as partners; what happens on the overflow bar's tabs acts as it does
  // on the main bar's.
  bool IsOverflowBar() const { return FIsOverflow; }
  TDocBar* Partner() const { return FPartner; }
  // On the main bar: the overflow bar (null until the band needs one).
  TDocBar* OverflowDocBar() const { return FIsOverflow ? nullptr : FPartner; }
  // The pointer is over the bar: the band bar's overflow window opens
  // after its hover time.
  void NotePointerOver();
  const std::vector<TDocBarButton*>& Tabs() const { return FTabs; }
  const TDocBarArrangement& Arrangement() const { return FArranged; }
  const TDocBarMetrics& Metrics() const { return FMetrics; }
  int32_t ActiveIndex() const { return FActive; }
  int32_t FirstVisible() const { return FArranged.First; }

  // The scroll buttons (direction -1 back, +1 forward).
  void ScrollClick(int32_t direction);
  TCommandBarButton* ScrollButton(int32_t direction) const { return direction < 0 ? FBack : FForward; }

  // The close button on the tab under the pointer.
  void SetHotTab(TDocBarButton* tab);
  TDocBarButton* HotTab() const { return FHotTab; }
  bool HotTabTimerRunning() const { return FHotTabTicking; }
  TCommandBarButton* CloseButton() const { return FClose; }
  // On the overflow bar, when not every document has a tab on either bar:
  // the button that opens the list of all documents (null otherwise).
  TCommandBarButton* MoreButton() const { return FMore && FMore->Visible() ? FMore : nullptr; }
  void CloseButtonClick();
  // Forgets the hot tab once the pointer left it (the idle check).
  void CheckHotTab();

  // A click on a tab with Shift or Ctrl builds the selected documents.
  void TabClicked(TDocBarButton& tab, TShiftState shift);
  void TabDoubleClicked(TDocBarButton& tab);
  void TabMiddleClicked(TDocBarButton& tab);
  void TabContextMenu(TDocBarButton& tab);

  // Dragging a tab, in the bar's client coordinates; inside the tool band
  // the partner's tabs are slots too.
  TDocBarDropSlot FindDropSlot(TPoint point, bool searchPartner = true) const;
  void BeginTabDrag(TDocBarButton& tab);
  void TabDragMove(TDocBarButton& tab, TPoint point);
  void EndTabDrag(TDocBarButton& tab, TPoint point);
  void CancelTabDrag();
  // The insertion marker while a drag shows one (empty otherwise).
  TRect DropMarker() const;

  // Outside drags over the bar: a tab held for a second activates its
  // document; nothing dropped on the bar is ever taken.
  void DragOver(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) override;
  void DragLeave() override;
  void DragDrop(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) override;
  TDoc* DropHoverDocument() const { return FDropHover; }
  // Timer 13: activates the hovered document once the delay has passed.
  void CheckDropHover();

  // The icon of a file name's extension (cached per extension).
  const TBitmap* IconFor(const std::string& path);
  size_t CachedIconCount() const { return FIcons.size(); }

  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void WndProc(TMessage& msg) override;

 private:
  // The documents of the main bar and of the overflow bar.
  TDocBarSplit ComputeSplit(size_t documents) const;
  std::vector<TDoc*> OverflowDocuments() const;
  // Fills the overflow bar with the documents after the main bar's, or
  // empties it when every document has room.
  void RebuildOverflow();
  void DropOverflow();
  void ShowDropMarker(const TDocBarDropSlot& slot, const TDocBarButton& tab);
  void AddDocButton(const std::string& path, TDoc* doc);
  void DeleteDocButton(size_t index);
  void ClearTabs();
  bool TabsMatchOpenDocuments() const;
  bool RowSizingZone(int32_t x, int32_t y) const;
  // Inside the tool band: its bar for the document bar (null when the band
  // does not show it).
  TCommandBar* BandBar() const;
  // The documents with a tab on the main bar.
  std::vector<TDoc*> TabDocuments() const;
  void StopDropHover();

  TDocBarMetrics FMetrics;
  std::map<std::string, std::unique_ptr<TBitmap>> FIcons;
  std::vector<TDocBarButton*> FTabs;
  TDocBarArrangement FArranged;
  int32_t FActive = -1;
  int32_t FFirst = 0;
  TCommandBarButton* FBack = nullptr;
  TCommandBarButton* FForward = nullptr;
  TCommandBarButton* FClose = nullptr;
  TCommandBarButton* FMore = nullptr;
  // Tabs taken off the bar, freed once the event that removed them is
  // over (a tab may remove itself from its own mouse handler).
  std::vector<TDocBarButton*> FRemoved;
  // Mouse handlers of tabs running (a question they ask runs a loop of its
  // own, in which no tab may be freed).
  int32_t FTabHandlers = 0;
  friend class TTabHandlerScope;
  TCustomControl* FMarker = nullptr;
  TDocBarButton* FHotTab = nullptr;
  bool FHotTabTicking = false;
  TDoc* FDropHover = nullptr;
  uint32_t FDropHoverStart = 0;
  bool FSizing = false;
  bool FArranging = false;
  uint8_t FPosition = dpBottom;
  bool FIsOverflow = false;
  TDocBar* FPartner = nullptr;
  TDocBarSplit FSplit;
  // Tabs per row of an overflow bar (the main bar's follow its width).
  int32_t FPerRow = 1;
};

// The selected documents after a click with Shift (the range from the
// active document to the clicked one is added) or Ctrl (the clicked one
// toggles; the active one joins an empty list first); a list of one is
// emptied.  Other clicks leave the list alone.
void UpdateDocBarSelection(std::vector<TDoc*>& selected, const std::vector<TDoc*>& open, TDoc* active, TDoc* clicked,
                           TShiftState shift);

// A tab's name: the file name, without its extension unless extensions
// are shown; characters that would reorder or hide text are left out.
std::string DocBarDisplayName(const std::string& path, bool withExtension);
// The name of a tab among the tabs of the other paths: the display name,
// followed, when another path has the same display name, by as many of the
// file's folders as tell the two apart: "Letter (Reports)".
std::string DocBarTabName(const std::string& path, bool withExtension, const std::vector<std::string>& others);
// The name shortened from its end until it plus "..." fits the width.
std::string FitDocBarCaption(const std::string& name, int32_t width,
                             const std::function<int32_t(const std::string&)>& measure);

// The one bar of the main window (null until the panels make it).
TDocBar* GetDocBar();
// The Vedovo Ruda's tab shows its collecting state again.
void ReloadVedovoRudaTabIcon();
// Start-up: the main window's panels get the document bar.
void RegisterDocBar();
void UnregisterDocBar();
