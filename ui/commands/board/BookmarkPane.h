// The Bookmarks pane of the Control Board: the active document's bookmarks
// by name or by location, following the current bookmark.  A click makes a
// bookmark current, a double click goes to it, typing finds a name, and the
// bookmark commands go to, rename, delete and link to the highlighted one.
//
// The rows are rebuilt from the document at every refresh: the pane keeps
// names only and finds the bookmark again by name when it acts, so nothing
// of a closed or changed document is ever read.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/ListBoxEx.h"

class TDoc;

// Type-ahead in a list of names: ch is appended to prefix and the first
// name that begins with it (case ignored) is looked for; on a miss the
// prefix restarts with ch alone.  Returns the row found (-1 none).
int32_t FindTypedName(const std::vector<std::string>& names, std::string& prefix, char16_t ch);
// The row to highlight after the rows first..last are deleted from a list
// of count rows: the first row after them, else the last before them
// (-1 when none is left).  The result is an index into the list before the
// deletion.
int32_t RowAfterDelete(int32_t count, int32_t first, int32_t last);

class TListRowHint;

class TBookmarkPanel : public TNonFlickListBox {
 public:
  explicit TBookmarkPanel(TComponent* owner);
  ~TBookmarkPanel() override;
  const char* ClassName() const override { return "TBookmarkPanel"; }

  // Rebuilds the rows from the active document (nothing while it previews
  // a range).
  void Refresh();
  // The commands.
  void GoToSelected();
  void RenameSelected();
  void DeleteSelected();
  void LinkSelectionToSelected();

  // The highlighted bookmark's name ("" when none) and the number of
  // highlighted bookmarks.
  std::string SelectedName() const;
  int SelectionCount() const;
  // The names shown (empty when the document has none).
  const std::vector<std::string>& Names() const { return FNames; }
  const std::string& TypedPrefix() const { return FPrefix; }

  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char16_t& ch) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  void DblClick() override;
  // The hint that shows a name the pane cuts off.
  const TListRowHint& RowHint() const { return *FRowHint; }
  void DoExit() override;

 protected:
  void DrawItem(int index, const TRect& rect, uint32_t state) override;

 private:
  // The active document when it is the one the rows were built from.
  TDoc* PaneDoc() const;
  void MakeSelectedCurrent();
  // Previews the bookmark at a point of the list, or ends the preview.
  void PreviewRowAt(TDoc& doc, int32_t x, int32_t y);
  bool FUserActions = false;
  bool FDeletePressed = false;
  std::string FPrefix;
  std::vector<std::string> FNames;
  int32_t FSerial = 0;
  // The top row last shown, per document serial.
  std::map<int32_t, int32_t> FTopRows;
  std::unique_ptr<TListRowHint> FRowHint;
};

// The pane while it exists.
TBookmarkPanel* GetBookmarkPanel();

// After bookmarks were renamed or deleted: the hyperlinks of the main text
// and notes that name a bookmark which no longer exists are offered for
// selection (an optional question); on Yes they become the selection.
void SelectBrokenBookmarkLinks(TDoc& doc);

// The pane in the board's registry, and the commands 4530, 4532, 4533 and
// 4536 that act on it.
void RegisterBookmarkPane();
void UnregisterBookmarkPane();
