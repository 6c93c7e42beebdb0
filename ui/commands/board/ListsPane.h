// The Lists pane of the Control Board: every list the active document uses,
// each entry a captioned preview, filtered by kind.  Resting the pointer on
// an entry can show its paragraphs as a range preview in the document; a
// double click selects them (9330), and the list commands 9331 to 9335 act
// on the highlighted entry.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/ListBoxEx.h"
#include "platform/controls/Controls.h"
#include "ui/commands/board/ListPaneEntries.h"

class TAutoList;
class TComboBox;
class TDoc;
class TListManager;
class TCanvas;
struct TFullPreviewItem;
struct THoverPreviewProvider;

// The list format dialog as the pane's commands open it; the program
// registers it at start-up and, until it does, those commands do nothing.
class TListPaneDialogs {
 public:
  virtual ~TListPaneDialogs() = default;
  virtual bool Present() { return false; }
  // The dialog on a copy of the list with that caption; mode 1 lets the
  // kind change, 5 keeps it.  On OK, result is the edited list (nil: none).
  virtual bool EditList(TDoc&, const TAutoList* /*list*/, std::unique_ptr<TAutoList>& /*result*/,
                        const std::string& /*caption*/, uint32_t /*mode*/) {
    return false;
  }
};
TListPaneDialogs& GetListPaneDialogs();
// nil puts back the dialogs that are not there.
void SetListPaneDialogs(TListPaneDialogs* dialogs);

class TListManListBox : public TNonFlickListBox {
 public:
  explicit TListManListBox(TListManager* manager);
  const char* ClassName() const override { return "TListManListBox"; }
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  // The entry whose paragraphs are previewed (-1 none).
  int32_t Previewed() const { return FPreviewed; }
  void EndPreview();

 protected:
  void EraseBackground(TCanvas& canvas) override;

 private:
  TListManager* FManager;
  int32_t FPreviewed = -1;
};

class TListManager : public TCustomControl {
 public:
  explicit TListManager(TComponent* owner);
  ~TListManager() override;
  const char* ClassName() const override { return "TListManager"; }

  // Rebuilds the entries from the active document when they differ from
  // what is shown (nothing while the document previews a range).
  void Refresh();
  void UpdateColors();

  TComboBox* FilterBox() const { return FFilter; }
  TListManListBox* List() const { return FList; }
  // The document the entries belong to (nil: none, or not the active one).
  TDoc* PaneDoc() const;
  // The lists shown, in order (empty when the box says there are none).
  std::vector<TAutoList*> ShownLists() const;
  // The highlighted entry's list; nil.
  TAutoList* HighlightedList() const;
  // Highlights the entry of a list (nil: none), remembered for the
  // document.
  void HighlightList(const TAutoList* list);
  // The filter box chose another filter.
  void FilterChanged();
  // How many times the entries were rebuilt (the box refilled).
  int32_t RebuildCount() const { return FRebuilds; }

  void Resize() override;
  void Paint() override;
  void DrawEntry(int32_t index, const TRect& rect, uint32_t state);

  // The pane is a source of full previews for the main window: an entry
  // whose preview shows only part of its list gets the "Full preview"
  // button at its preview's bottom-right corner, and the full preview draws
  // the whole list.  What the entry under a screen point offers (false:
  // nothing), and the drawing of a full preview.
  bool PreviewHitTest(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor);
  void PaintFullPreview(TCanvas& canvas, const TFullPreviewItem& item);

 private:
  void Layout();
  void ListSelect();
  // What the last drawing of an entry's preview found: where it lies in
  // the entry (relative to the entry's top-left) and what a whole preview
  // needs.
  struct TEntryPreview {
    TRect Area{};
    bool Truncated = false;
    int32_t NeededWidth = 0, NeededHeight = 0, FirstOffset = 0;
  };
  std::vector<TEntryPreview> FPreviews;
  std::unique_ptr<THoverPreviewProvider> FPreviewSource;

  TComboBox* FFilter;
  TListManListBox* FList;
  std::vector<TListPaneShown> FShown;
  int32_t FSerial = 0;
  int32_t FRebuilds = 0;
  bool FSuppressFilter = false;
  bool FLayoutPending = true;
  bool FReady = true;
};

// The pane while it exists.
TListManager* GetListManager();
// The list the commands act on: the pane's highlighted entry while the pane
// is shown and follows the command's document.
TAutoList* ListPaneTargetList(TDoc& doc);

// What the rules of 9333 and 9331 ask: every paragraph of the target list
// is selected; the selected paragraphs belong to it already.
bool ListPaneListAllSelected(TDoc& doc);
bool SelectionInListPaneList(TDoc& doc);

// Registers the pane (index 5) with the board and the list commands of the
// pane (9330 to 9335).
void RegisterListsPane();
void UnregisterListsPane();
