// The Index pane of the Control Board: the active document's index entries
// (XE fields), one row each, with their options after the entry text.
// Typing finds an entry, a click makes one current, a double click goes to
// it, hovering previews it, and the commands edit, delete and go to the
// highlighted entries.
//
// The pane keeps the entries' codes and handles only: before it acts it
// takes the entries from the document again and checks them against its
// rows, so nothing of a closed or changed document is ever read.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/text/TextPositions.h"
#include "ui/commands/board/PaneMultiList.h"

class TDoc;
class TField;

// The row text of an entry's code: the entry text and, when the code has
// options, a line end and the options in parentheses ("id", the cross
// reference or else the page range bookmark, bold and italic).
std::u16string IndexEntryDisplayText(std::u16string_view code);
// The entry current by position: the nearest one that starts at or before
// the selection's start (the later row among equal starts), else the first
// one after it (the earlier row among equal starts); -1 without entries.
int32_t EntryRowNearSelection(const std::vector<TTextPos>& starts, const TTextPos& selectionStart);
// The row whose entry becomes current after the highlighted rows are
// deleted: the first row from the current one on that is not highlighted,
// else the last one that is not; -1 when every row goes.
int32_t RowKeptAfterDeletion(const std::vector<bool>& highlighted, int32_t current);

class TListRowHint;

class TIndexPanel : public TPaneMultiList {
 public:
  explicit TIndexPanel(TComponent* owner);
  ~TIndexPanel() override;
  const char* ClassName() const override { return "TIndexPanel"; }

  // Rebuilds the rows from the active document (nothing while it previews
  // a range).
  void Refresh();
  // The commands.
  void GoToEntry();
  void EditEntry();
  void DeleteEntries();

  // The rows' texts (empty without entries), the typed text.
  const std::vector<std::u16string>& DisplayTexts() const { return FTexts; }
  const std::string& TypedPrefix() const { return FPrefix; }
  // The highlighted entries (0 without entries).
  int SelectionCount() const;

  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char16_t& ch) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  void DblClick() override;
  // The hint that shows an entry the pane cuts off.
  const TListRowHint& RowHint() const { return *FRowHint; }
  void DoExit() override;

 protected:
  void DrawItem(int index, const TRect& rect, uint32_t state) override;

 private:
  // The active document when it is the one the rows were built from.
  TDoc* PaneDoc() const;
  // The entry of a row, when the document's entries still match the rows.
  TField* EntryOfRow(TDoc& doc, int row) const;
  void MakeRowCurrent();
  bool FReady = false;
  bool FDeletePressed = false;
  std::string FPrefix;
  std::vector<uint32_t> FHandles;
  std::vector<std::u16string> FCodes;
  std::vector<std::u16string> FTexts;
  // The texts as the type-ahead compares them.
  std::vector<std::string> FSearchTexts;
  int32_t FSerial = 0;
  int32_t FPreviewed = -1;
  // The top row last shown, per document serial.
  std::map<int32_t, int32_t> FTopRows;
  std::unique_ptr<TListRowHint> FRowHint;
};

// The pane while it exists.
TIndexPanel* GetIndexPanel();

// The pane in the board's registry (index 2), its commands 5305, 5310 and
// 5320, and the sort commands 5315 and 5316.
void RegisterIndexPane();
void UnregisterIndexPane();
