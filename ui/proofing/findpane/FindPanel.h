// The Find/Replace pane of the Control Board: a compact find and replace
// bar over a live list of results.  It shares the program's one find state
// (the texts, histories and options of the Find/Replace window): while the
// user types, the idle handler searches the documents of the pane's scope in
// short slices, and once the typing rests the list shows every hit with its
// context.  A click on a hit selects it in its document; the pane replaces
// one hit or every hit of the scope and selects them all.  While the
// Find/Replace window is shown the pane is greyed and says why.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/Controls.h"

class TButton;
class TCommandBarButton;
class TCheckBox;
class TComboBox;
class TDoc;
class THyperBox;
struct THyperBoxHLink;
class TLabel;
class TPopupMenu;
struct TSavedSearch;

// The list waits this long after the last change in the bar.
constexpr uint32_t kFindPaneEditDelayMs = 1001;
// A document with more hits than this lists none of them.
constexpr int32_t kFindPaneMaxListedHits = 32767;
// Edit "Flags": Ctrl+F and Ctrl+H open the pane instead of the window.
constexpr uint32_t efUseFindPane = 0x200000;

// Scope box positions.
enum TFindPaneScope : uint8_t { fpsCurrent = 0, fpsSelected = 1, fpsAll = 2 };

class TFindPanel : public TCustomControl {
 public:
  explicit TFindPanel(TComponent* owner);
  ~TFindPanel() override;
  const char* ClassName() const override { return "TFindPanel"; }

  // Brings the bar and the list up to date (the board's pane refresh).
  void Refresh();
  // One search slice of the idle handler: the first document of the scope
  // whose results are not complete is searched on for up to 100 ms.  True
  // when it searched something.
  bool SearchStep();
  // The documents of the scope, in open-document order.
  std::vector<TDoc*> ScopeDocs();

  uint8_t Scope() const { return FScope; }
  void SetScope(uint8_t scope);
  bool PatternValid() const { return FPatternValid; }
  bool ResultsComplete() const { return FComplete; }
  // The typing has rested long enough for the list to be rebuilt.
  bool RefreshDue() const;
  // Hits counted over the scope at the last refresh.
  int32_t HitCount() const { return FCount; }
  // The replace part is shown (the Find/Replace window's "More").
  bool ShowsReplace() const;
  void ToggleReplace();

  // The buttons and links.
  void SelectAllClick();
  // False when Esc stopped it.
  bool ReplaceAllClick();
  void CancelClick();
  void LinkClick(const THyperBoxHLink& link);
  // The pointer rests on a link (null: on none): with hover previews on,
  // a hit is shown in its document; anything else ends a running preview.
  void LinkHover(const THyperBoxHLink* link);
  // The hint over a link: a hit's page (print layout) or line (draft
  // views) and what a click does.
  std::string LinkHint(const THyperBoxHLink& link);
  // Changes of the boxes as the user makes them.
  void FindTextChanged();
  void ReplaceTextChanged();
  // Puts the focus in the find box with its text selected.
  void FocusFindBox();

  TComboBox* ScopeBox() const { return FScopeBox; }
  TComboBox* FindBox() const { return FFindBox; }
  TComboBox* ReplaceBox() const { return FReplaceBox; }
  // The Format boxes under the find box (0) and the replace box (1): they
  // mirror the Find/Replace window's.
  TCheckBox* FormatBox(int side) const { return FFormatBoxes[side]; }
  void FormatBoxClick(int side);
  TLabel* ResultsLabel() const { return FResultsLbl; }
  THyperBox* ResultList() const { return FList; }
  TButton* SelectAllButton() const { return FSelectAll; }
  TButton* ReplaceAllButton() const { return FReplaceAll; }
  TButton* OptionsButton() const { return FOptions; }
  TCommandBarButton* MoreLessButton() const { return FMoreLess; }
  // The special-symbol button of the find box (0) or the replace box (1).
  TButton* SymbolButton(int side) const { return FSymbols[side]; }
  // The options menu (FINDPANEL) once it was put up, its saved-search and
  // batch items rebuilt.
  TPopupMenu* OptionsMenu() const { return FMenu; }
  void RebuildMenuLists();
  // The link of a listed hit (document in open-document order, hit index),
  // or null.
  const THyperBoxHLink* HitLink(int32_t docIndex, int32_t hit) const;

  void Resize() override;
  void Paint() override;

 private:
  void LayoutControls();
  void CheckPattern();
  void RebuildScopeItems(int32_t selected);
  std::u16string BuildList(const std::vector<TDoc*>& docs);
  void AppendDocResults(std::u16string& text, TDoc& doc, int32_t position, bool several);
  void Edited();
  void ShowOptionsMenu();
  // The document of a link (by its place in the open documents), or null
  // when that document is gone or its results are not current.
  TDoc* LinkDoc(int32_t position);
  void SelectHit(TDoc& doc, int32_t hit);
  void SetListText(const std::u16string& text);
  void DialogShownState(bool shown);

  bool FReady = false;
  uint8_t FScope = fpsCurrent;
  bool FPatternValid = false;
  bool FComplete = false;
  bool FReplaceShown = false;
  int32_t FCount = 0;
  uint32_t FLastEdit = 0;
  std::u16string FMessage;
  // The serial number of each document listed, by its place in the open
  // documents when the list was built.
  std::vector<int32_t> FListed;
  std::vector<int32_t> FFolded;
  // The serial number of the document a hover preview runs in (0: none).
  int32_t FPreviewSerial = 0;
  // The collapsed paragraphs of each document of the scope at the last
  // search step (by serial number): a change searches the document again.
  std::vector<std::pair<int32_t, std::vector<std::pair<int32_t, int32_t>>>> FCollapsedSeen;

  TComboBox* FScopeBox;
  TButton* FOptions;
  TLabel* FFindLbl;
  TComboBox* FFindBox;
  TCommandBarButton* FMoreLess;
  TButton* FSymbols[2];
  TCheckBox* FFormatBoxes[2];
  TLabel* FReplaceLbl;
  TComboBox* FReplaceBox;
  TLabel* FResultsLbl;
  TButton* FCancel;
  THyperBox* FList;
  TButton* FSelectAll;
  TButton* FReplaceAll;
  TPopupMenu* FMenu = nullptr;
};

// Every open document's find-pane results are dropped (repainted where
// they were shown) and searched again (the find text or criteria changed).
void ClearSearchHighlights();
// The panel while the Find pane exists.
TFindPanel* GetFindPanel();
// Shows the Find pane (the board switched on, the pane selected) with the
// focus in its find box; false when the pane cannot be shown.
bool ShowFindPane();
// Shows in the Find pane every fragment of the open documents set in the
// font: the Find window hidden, full screen left when it hides the board,
// the pane shown with its replace part, the find text emptied and the find
// format only the font, its Format box ticked.  False when the pane cannot
// be shown.
bool ShowFontFragments(const std::u16string& font);
// True when the find commands use the pane instead of the window.
bool FindPaneReplacesDialog();
// The pane shows its hits for the document (the pane is the board's
// visible pane, its pattern valid and the document's results current).
bool ShowsFindPaneHits(TDoc& doc);

// Saved searches and batches (commands 3678, 3679 and 3682 and the items
// of the options menu).  The current search as a saved search: the replace
// part, the options other than the direction, the find text and format (the
// format only while its Format box is ticked) and, while the replace part
// is shown, the replacement and its format.
TSavedSearch GetCurrentSearch();
// Asks for a name and saves the current search under it; true when saved.
bool SaveCurrentSearchAs();
// The search becomes the current one (the direction is kept).
void ApplySavedSearch(const TSavedSearch& search);
// Runs a batch entry ("Name|Search|Search") over the pane's scope; false
// when it changed nothing because a search is missing, or Esc stopped it.
bool RunBatch(const std::u16string& entry);

// Registers the Find pane with the board, its idle step, the commands of
// its menu and the hook that makes edited documents search again.
void RegisterFindPane();
void UnregisterFindPane();
