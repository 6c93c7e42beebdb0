// The Sections pane of the Control Board: the list of the active
// document's sections over a hypertext box that describes the highlighted
// one in seven folding groups.  Its links change the break, paper, margins,
// columns, page and line numbering, the headers and footers (create, view,
// create own, delete) and the note options of that section, each change
// one undo step; the pane's commands make the highlighted section current,
// select, merge or delete it.
//
// The highlighted section is remembered per document by its handle, so
// nothing of a section that went or a document that closed is ever read.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "foundation/controls/HyperBox.h"
#include "foundation/controls/ListBoxEx.h"
#include "platform/controls/Controls.h"

class TDoc;
class TPopupMenu;
struct TPageParams;

// The dialogs the pane's links open beside those of the command layer; the
// program registers them at start-up and, until it does, those links do
// nothing.
class TSectionPaneDialogs {
 public:
  virtual ~TSectionPaneDialogs() = default;
  virtual bool Present() { return false; }
  // The page parameters of one section (its scope fixed to the section).
  virtual bool PageSettings(TDoc&, TPageParams&) { return false; }
  // The line numbering fields of page parameters.
  virtual bool LineNumbers(TPageParams&) { return false; }
};
TSectionPaneDialogs& GetSectionPaneDialogs();
// nil puts back the dialogs that are not there.
void SetSectionPaneDialogs(TSectionPaneDialogs* dialogs);

// The section highlighted in the pane for a document: the one chosen while
// it exists, else the section of the caret (of the page shown while a
// header or footer is edited); -1 when the document has none.
int32_t HighlightedSection(TDoc& doc);
// Chooses the highlighted section of a document (-1 forgets the choice).
void SetHighlightedSection(TDoc& doc, int32_t index);

class TSectionListBox : public TNonFlickListBox {
 public:
  explicit TSectionListBox(TComponent* owner);
  const char* ClassName() const override { return "TSectionListBox"; }
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;

 private:
  int32_t FPreviewed = -1;
};

class TSectionPanel : public TCustomControl {
 public:
  explicit TSectionPanel(TComponent* owner);
  ~TSectionPanel() override;
  const char* ClassName() const override { return "TSectionPanel"; }

  // Lists the active document's sections and describes the highlighted one
  // (nothing while the document previews a range); the box is reloaded only
  // when its text differs.
  void Refresh();
  void ApplyColors();
  // Carries out a link of the text shown, as a click does.
  void LinkClick(const THyperBoxHLink& link);
  std::string LinkHint(const THyperBoxHLink& link) const;
  // Expands (or collapses) every group.
  void ExpandAll(bool expand);

  THyperBox* Box() const { return FBox; }
  TSectionListBox* List() const { return FList; }

  void Resize() override;
  void Paint() override;

 private:
  TDoc* PanelDoc() const;
  void Layout();
  void ListSelect();
  void DrawRow(int32_t index, const TRect& rect, uint32_t state);
  // The link's action on the highlighted section of the document.
  void SectionLink(TDoc& doc, int32_t section, int32_t id, const THyperBoxHLink& link);
  void BreakMenu(TDoc& doc, int32_t section, bool before);

  TSectionListBox* FList;
  THyperBox* FBox;
  TPopupMenu* FMenu = nullptr;
  TPopupMenu* FBreakMenu = nullptr;
  int32_t FSerial = 0;  // the document listed
  int32_t FCount = -1;
  // Scroll positions of the box per document serial.
  std::map<int32_t, int32_t> FTopLines;
  bool FReady = true;
  bool FLayoutPending = false;
};

// The pane while it exists.
TSectionPanel* GetSectionPanel();

// Registers the pane (index 3) with the board and the pane's commands.
void RegisterSectionsPane();
void UnregisterSectionsPane();
