/*
 * Shows the ranges of the active document as numbered rows and lets the user preview, visit, copy,
 * delete, unlock or reselect them. TSelPanel::Refresh stores only the row texts; hovering, double
 * clicks and commands fetch the ranges from the document again, so the row index is what links the
 * list to the document. Before highlighted rows become locked ranges, the Serial noted at the last
 * refresh must still match. The command executor and the selection counter reach the panel through
 * gPanel. RegisterSelectionPane connects the pane, the commands and the counter, and
 * UnregisterSelectionPane takes them off again.
 */
#include "ui/commands/board/SelectionPane.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Set by the TSelPanel constructor and cleared by its destructor; it does not own the panel. Null
// while no panel exists, so callers test it.
TSelPanel* gPanel = nullptr;

constexpr int32_t kSelectionPane = 7;
// Sizes, pixels at 96 dpi: the margin, the caption row, a list row.
constexpr int32_t kMargin = 4, kCaptionRow = 17, kRow = 18;
// The longest text a row takes from its range.
constexpr int32_t kRowChars = 100;

// Fragments go back through ReleaseFragment instead of delete, the counterpart of AcquireFragment
// and CloneFragment.
struct TFragmentDeleter {
  void operator()(TCompoundFragment* f) const { ReleaseFragment(f); }
};
using TFragmentPtr = std::unique_ptr<TCompoundFragment, TFragmentDeleter>;

}  // namespace

// Locked fragments win over any selection. The value passed in locked is overwritten, never read.
// The result refers to the document's own data, so copy out what is needed before changing the
// selection.
const TCompoundFragment& SelectionPaneFragments(TDoc& doc, bool& locked) {
  locked = HasLockedFragments(doc);
  if (locked) return DocFields(doc).GetLockedRanges();
  const TFormatRunState& state = FormatRunState(doc);
  if (state.PreviewState != 0 && state.SavedSelection) return *state.SavedSelection;
  return *DocSelection(doc).Selection;
}

// Works on a copy of the range, so the document's range keeps its direction and length. An empty
// range gives an empty text without asking the document.
std::u16string SelectionRowText(TDoc& doc, const TTextRange& range) {
  TTextRange r = range;
  // A range may run backwards. The two ends are swapped whole, since the steps below count forward
  // from Start.
  if (ComparePos(r.End.Pos, r.Start.Pos) < 0) std::swap(r.Start, r.End);
  if (r.End.Pos.Par != r.Start.Pos.Par) DocSelection(doc).SetPosBeforeParMark(r.End.Pos, r.Start.Pos.Par);
  // For a range from offset 40 to offset 300 of one paragraph the end becomes min(300, 140) = 140,
  // which leaves 100 characters.
  r.End.Pos.Offset = std::min(r.End.Pos.Offset, r.Start.Pos.Offset + kRowChars);
  std::u16string text;
  if (r.End.Pos.Offset > r.Start.Pos.Offset) DocText(doc).GetRangeText(r, 0x10, text);
  return text;
}

// ---------------------------------------------------------------- list

TSelListBox::TSelListBox(TComponent* owner) : TPaneMultiList(owner) {}

// A preview starts or stops only when the row under the mouse differs from FPreviewed, so moving
// within one row costs nothing. Any condition that forbids previews yields row -1, which also
// cancels a preview already running.
void TSelListBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TPaneMultiList::MouseMove(shift, x, y);
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  bool locked = false;
  const TCompoundFragment& fragments = SelectionPaneFragments(*doc, locked);
  // No preview runs during a mouse capture, nor for locked fragments while a header or footer is
  // being edited.
  const bool allowed = (ViewOptions.Flags & vfHoverPreviews) && !MouseCapture() && Enabled() && Visible() &&
                       !(locked && DocSections(*doc).EditedHeaderFooter);
  int32_t row = allowed ? ItemAtPos(x, y) : -1;
  // The list may still show rows from the last refresh while the document now has fewer ranges, so
  // the index is checked against the live count.
  if (row >= fragments.Count()) row = -1;
  if (row == FPreviewed) return;
  FPreviewed = row;
  if (row < 0) {
    DocFormats(*doc).CancelRangePreview();
    return;
  }
  // A copy, so that the range does not depend on the document's fragment staying as it is while
  // the preview starts.
  const TTextRange range = *fragments.GetItem(row);
  DocFormats(*doc).BeginRangePreview(nullptr, range, false);
}

// Resetting FPreviewed to -1 lets the same row start a new preview when the mouse comes back.
void TSelListBox::MouseLeave() {
  TPaneMultiList::MouseLeave();
  if (FPreviewed < 0) return;
  FPreviewed = -1;
  if (TDoc* doc = GetActiveDoc()) DocFormats(*doc).CancelRangePreview();
}

// ---------------------------------------------------------------- panel

TSelPanel* GetSelPanel() { return gPanel; }

// The list starts hidden and without bounds; the first Refresh lays it out. Selecting a row marks
// the interface as dirty because the number of highlighted rows feeds the pane's selection
// counter.
TSelPanel::TSelPanel(TComponent* owner) : TCustomControl(owner) {
  gPanel = this;
  SetFocusable(false);
  FList = new TSelListBox(this);
  FList->SetParent(this);
  FList->SetItemHeight(ScaleByUiFont(kRow));
  FList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) { DrawRow(index, rect, state); };
  FList->OnSelect = [](TListBox*) { MarkUiDirty(); };
  FList->OnDblClick = [this](TControl*) { GoToRow(); };
  FList->SetVisible(false);
  // Matches the initial FEmpty = true, so a first Refresh that finds nothing to list sees no
  // change and does not repaint.
  FHeading = Txt(txtSelNoFragments);
  ApplyColors();
}

// The test keeps a panel that has since taken over gPanel from being cleared by the end of an
// older one.
TSelPanel::~TSelPanel() {
  if (gPanel == this) gPanel = nullptr;
}

void TSelPanel::ApplyColors() {
  FList->Background = InterfaceColors.Panel;
  FList->Invalidate();
  Invalidate();
}

// Does nothing before the first Refresh or without a document; Refresh lays the list out itself
// before it shows it.
void TSelPanel::Resize() {
  TCustomControl::Resize();
  if (FReady && GetActiveDoc()) Layout();
}

// Widths and heights are held at 0 or more: at 96 dpi a client width of 5 would otherwise give 5 -
// 8 = -3.
void TSelPanel::Layout() {
  const int32_t m = ScaleByDpi(kMargin), top = ScaleByDpi(kCaptionRow);
  FList->SetBounds(m, top, std::max(0, ClientWidth() - 2 * m), std::max(0, ClientHeight() - top - m));
}

// Draws the background and the heading only; the rows are drawn by the list through DrawRow. The
// clear brush keeps the text from painting its own background, and the solid style is put back for
// later fills.
void TSelPanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
  TFontSpec font = Font();
  font.Style = FEmpty ? 0 : fsBold;
  font.Color = FEmpty ? InterfaceColors.Dimmed : InterfaceColors.Text;
  c.Font = font;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(ScaleByDpi(kMargin), ScaleByDpi(1), FHeading);
  c.Brush.Style = TBrushStyle::bsSolid;
}

void TSelPanel::DrawRow(int32_t index, const TRect& rect, uint32_t state) {
  if (index < 0 || index >= static_cast<int32_t>(FRows.size())) return;
  TCanvas& c = FList->Canvas();
  const bool selected = (state & odSelected) != 0;
  c.Brush = TBrushSpec{selected ? InterfaceColors.Highlight : FList->BackgroundValue()};
  c.FillRect(rect);
  c.Font = FList->Font();
  c.Font.Color = selected ? InterfaceColors.HighlightText : InterfaceColors.Text;
  c.Brush.Style = TBrushStyle::bsClear;
  const std::u16string number = Utf8ToUtf16(std::to_string(index + 1) + ". ");
  const int32_t x = rect.Left + ScaleByDpi(3);
  const TSize numberSize = c.TextExtentW(number);
  c.TextOutW(x, (rect.Top + rect.Bottom - numberSize.cy) / 2, number);
  // Bold is set before the text is measured, so the widths below are those of the text as drawn.
  // The number before it stays in the plain style.
  c.Font.Style = c.Font.Style | fsBold;
  // The text is cut to the width left, with "..." after what remains.
  std::u16string text = FRows[static_cast<size_t>(index)];
  // The 6 pixels are the 3 left of the number and 3 kept free at the right edge. At 96 dpi a row
  // 200 wide with a number 18 wide leaves 200 - 18 - 6 = 176.
  const int32_t room = (rect.Right - rect.Left) - numberSize.cx - ScaleByDpi(6);
  if (c.TextExtentW(text).cx > room) {
    while (!text.empty() && c.TextExtentW(text + u"...").cx > room) text.pop_back();
    // In a very narrow row the loop removes the whole text and only the dots are drawn.
    text += u"...";
  }
  c.TextOutW(x + numberSize.cx, (rect.Top + rect.Bottom - c.TextExtentW(text).cy) / 2, text);
  c.Brush.Style = TBrushStyle::bsSolid;
}

// Answers from the state of the last Refresh, without looking at the document.
int TSelPanel::LockedSelectionCount() const { return FLocked && !FEmpty ? FList->SelCount() : 0; }

// Returns copies, so the caller may change the document while using them. The result is empty when
// the document's Serial is not the one the rows were built for, since the row numbers would then
// mean nothing.
std::vector<TTextRange> TSelPanel::SelectedLockedRanges(TDoc& doc) const {
  std::vector<TTextRange> ranges;
  if (!FLocked || FEmpty || DocState(doc).Serial != FSerial || !HasLockedFragments(doc)) return ranges;
  const TCompoundFragment& locked = DocFields(doc).GetLockedRanges();
  for (int row : FList->SelectedRows())
    if (row < locked.Count()) ranges.push_back(*locked.GetItem(row));
  return ranges;
}

void TSelPanel::Refresh() {
  TDoc* doc = GetActiveDoc();
  // A preview leaves the whole panel as it was, including FSerial and the highlighted rows.
  if (doc && FormatRunState(*doc).PreviewState != 0) return;
  const bool wasReady = FReady;
  FReady = true;
  if (!wasReady && doc) Layout();
  FSerial = doc ? DocState(*doc).Serial : 0;
  std::string caption;
  bool locked = false;
  std::vector<std::u16string> rows;
  if (doc) {
    // Comes before the first question about locked fragments, so that the answer rests on a
    // rebuilt index.
    DocFields(*doc).RebuildFieldIndex();
    locked = HasLockedFragments(*doc);
    if (locked || DocSelection(*doc).HasSelection()) {
      const TCompoundFragment& fragments = SelectionPaneFragments(*doc, locked);
      for (int32_t i = 0; i < fragments.Count(); ++i) rows.push_back(SelectionRowText(*doc, *fragments.GetItem(i)));
      caption = Format(Txt(locked ? txtSelLockedFragments : txtSelSelectedFragments), {static_cast<int32_t>(rows.size())});
    }
  }
  // The caption doubles as the flag: it stays empty without a document, or with neither locked
  // fragments nor a selection.
  const bool empty = caption.empty();
  if (empty) caption = Txt(txtSelNoFragments);
  if (caption != FHeading || empty != FEmpty) {
    FHeading = caption;
    FEmpty = empty;
    Invalidate();
  }
  // FRows is kept while the list is hidden, so the same rows can return without being replaced.
  // Clearing FLocked makes returning locked fragments pass through the mode switch below again.
  if (empty) {
    FLocked = false;
    if (FList->Visible()) FList->SetVisible(false);
    return;
  }
  // Several rows can be highlighted only for locked fragments. The highlight is dropped on a
  // switch because a row number of one kind of list says nothing about the other.
  if (locked != FLocked) {
    FLocked = locked;
    FList->Multiple = locked;
    FList->SelectOnly(-1);
  }
  // Equal texts leave the list and its highlight alone even if the ranges have moved, which works
  // because ranges are read from the document at the time of use.
  if (rows != FRows) {
    FRows = std::move(rows);
    FList->SetRowCount(static_cast<int>(FRows.size()));
    ++FRowChanges;
    FList->Invalidate();
  }
  if (!FList->Visible()) {
    Layout();
    FList->SetVisible(true);
  }
}

void TSelPanel::GoToRow() {
  TDoc* doc = GetActiveDoc();
  if (!doc || FEmpty) return;
  if (FormatRunState(*doc).PreviewState != 0) {
    // The real selection comes back before the caret moves.
    DocFormats(*doc).CancelRangePreview();
    DocSelection(*doc).SelectionChanged();
    GetDocViewService().Repaint(*doc);
    MarkUiDirty();
  }
  bool locked = HasLockedFragments(*doc);
  if (locked && DocSections(*doc).EditedHeaderFooter) ExecuteCommand(cmdHeaderFooter);
  // Fetched after the preview is cancelled and the header or footer command has run, since both
  // can change what the document lists.
  const TCompoundFragment& fragments = SelectionPaneFragments(*doc, locked);
  const int row = FList->ItemIndex();
  if (row < 0 || row >= fragments.Count()) return;
  // Copied out because the fragment may be the selection itself, which placing the caret can
  // change.
  const TTextPos pos = fragments.GetItem(row)->Start.Pos;
  {
    // Window updates are held back for both steps, but the view is pinned only while the caret is
    // placed; that inner mode must end before the scroll. The repaint follows once both modes are
    // off.
    TPushedMode noScroll(DocCore(*doc), mfNoWindowUpdate);
    {
      TPushedMode keepView(DocCore(*doc), mfKeepView);
      DocSelection(*doc).PlaceCaretAt(pos, locked ? 4 : 0);
    }
    DocSelection(*doc).ScrollCaretIntoView(1);
  }
  GetDocViewService().Repaint(*doc);
  FocusDocWindow(doc);
  MarkUiDirty();
}

// ---------------------------------------------------------------- pane

namespace {

// Adapts TSelPanel to the board's pane interface. The panel is created with the host as its owner,
// and this class does not delete it.
class TSelectionBoardPane : public TBoardPane {
 public:
  explicit TSelectionBoardPane(TWinControl* host) {
    FPanel = new TSelPanel(host);
    FPanel->SetParent(host);
    FPanel->Align = TAlign::alClient;
    host->AlignControls();
    // Runs after the host has aligned its controls, so the first layout uses the panel's real
    // size.
    FPanel->Refresh();
  }
  TControl* Control() override { return FPanel; }
  void Refresh() override { FPanel->Refresh(); }
  void UpdateColors() override { FPanel->ApplyColors(); }

 private:
  TSelPanel* FPanel;
};

// The locked fields that lie inside the ranges.
std::vector<TField*> LockedFieldsIn(TDoc& doc, const std::vector<TTextRange>& ranges) {
  std::vector<TField*> fields;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* f = DocFields(doc).GetField(i);
    if (f->Kind != fkLocked) continue;
    TTextRange r{};
    DocFields(doc).GetFieldRange(f, r);
    // A field counts only when it lies wholly inside one range, equal ends included: in one
    // paragraph the range 10 to 50 takes a field at 10 to 50 but not one at 5 to 20. The break
    // keeps a field from being added twice when ranges overlap.
    for (const TTextRange& range : ranges)
      if (ComparePos(range.Start.Pos, r.Start.Pos) <= 0 && ComparePos(r.End.Pos, range.End.Pos) <= 0) {
        fields.push_back(f);
        break;
      }
  }
  return fields;
}

// Delete (5353), Copy (5354) and Reselect (5355) on the highlighted
// locked fragments.
void ActOnLockedFragments(TDoc& doc, TCommandId id, const std::vector<TTextRange>& ranges) {
  if (ranges.empty()) return;
  // The selection and caret are kept for Copy alone, which puts them back; Delete and Reselect
  // leave the document with the new state.
  TFragmentPtr saved(CloneFragment(*DocSelection(doc).Selection));
  const TCaretPos caret = DocSelection(doc).Caret;
  {
    // The selection is replaced quietly, and the branches that need it call SelectionChanged
    // themselves. The fragment is emptied first and normalized before it becomes the selection.
    TPushedMode quiet(DocCore(doc), mfQuietSelection);
    TFragmentPtr fragment(AcquireFragment());
    fragment->SetCount(0);
    for (const TTextRange& r : ranges) fragment->Insert(fragment->Count(), r);
    DocSelection(doc).NormalizeFragment(*fragment);
    DocSelection(doc).Selection->Assign(*fragment);
  }
  switch (id) {
    case cmdDeleteLockedFragment:
      // The ordinary Backspace command does the work on the selection just assigned.
      ExecuteCommand(cmdBackspace);
      FocusDocWindow(&doc);
      break;
    case cmdCopyLockedFragment:
      ExecuteCommand(cmdCopy);
      // Ranges first, then the caret, and the change is announced once both are back.
      DocSelection(doc).Selection->Assign(*saved);
      DocSelection(doc).RestoreCaret(caret, 0);
      DocSelection(doc).SelectionChanged();
      MarkUiDirty();
      break;
    default: {
      {
        TPushedMode keepView(DocCore(doc), mfKeepView);
        // Item 0 can be read because an empty list of ranges has already returned above.
        DocSelection(doc).PlaceCaretAt(DocSelection(doc).Selection->GetItem(0)->Start.Pos, 0);
      }
      DocSelection(doc).SelectionChanged();
      DocSelection(doc).ScrollCaretIntoView(1);
      GetDocViewService().Repaint(doc);
      FocusDocWindow(&doc);
      MarkUiDirty();
      break;
    }
  }
}

class TSelectionPaneCommands : public TCommandExecutor {
 public:
  // Relies on the four ids being consecutive, with cmdExcludeLocked first and cmdReselectLocked
  // last.
  bool Handles(TCommandId id) const override { return id >= cmdExcludeLocked && id <= cmdReselectLocked; }
  void Execute(TCommandId id, const void*) override {
    TSelPanel* panel = GetSelPanel();
    TDoc* doc = GetActiveDoc();
    if (!panel || !doc) return;
    // Done before the ranges are read, so that they describe the document as the command leaves
    // it.
    if (id == cmdReselectLocked && DocSections(*doc).EditedHeaderFooter) ExecuteCommand(cmdHeaderFooter);
    const std::vector<TTextRange> ranges = panel->SelectedLockedRanges(*doc);
    if (ranges.empty()) return;
    if (id == cmdExcludeLocked) {
      std::vector<TField*> unlock = LockedFieldsIn(*doc, ranges);
      // The operation receives the address of the local vector, which lives until the call
      // returns. With no field found, no operation is run.
      if (!unlock.empty()) DocState(*doc).DoDataOperation(ocLockSelection, &unlock);
      FocusDocWindow(doc);
      MarkUiDirty();
      return;
    }
    ActOnLockedFragments(*doc, id, ranges);
  }
};

// The command family is given this object's address, so it has to exist for as long as it is
// registered.
TSelectionPaneCommands gCommands;

}  // namespace

void RegisterSelectionPane() {
  RegisterBoardPane(kSelectionPane, [](TWinControl* host) { return std::make_unique<TSelectionBoardPane>(host); });
  AddCommandFamilyPart(TCommandFamily::Edit, &gCommands);
  // The panel is looked up at each call, so the counter survives the panel being closed and
  // created again; a missing or hidden panel counts as 0.
  SetPaneSelectionCounter(TCommandPane::LockedFragments, [] {
    TSelPanel* panel = GetSelPanel();
    return panel && panel->Showing() ? panel->LockedSelectionCount() : 0;
  });
}

// Undoes the registration in reverse order.
void UnregisterSelectionPane() {
  SetPaneSelectionCounter(TCommandPane::LockedFragments, nullptr);
  RemoveCommandFamilyPart(TCommandFamily::Edit, &gCommands);
  UnregisterBoardPane(kSelectionPane);
}
