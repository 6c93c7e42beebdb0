/*
 * Shows the document's lists as rows of drawn previews under a filter box and makes the
 * highlighted row the target of the list commands. Refresh collects the lists, compares them with
 * the copies in FShown and rebuilds the rows when something differs, while Layout fits the row
 * height to the pane. DrawEntry paints a row and records in FPreviews how much room its preview
 * needs, which PreviewHitTest later uses to offer the full preview. FShown, FPreviews and FSerial
 * describe the same document and are replaced together; PaneDoc checks the serial before the
 * stored list pointers are used. Highlights are remembered per document, so they survive switching
 * between documents.
 */
#include "ui/commands/board/ListsPane.h"

#include <algorithm>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/ColorContrast.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

TListManager* gManager = nullptr;

TListPaneDialogs g_none;
// Not null at any time: SetListPaneDialogs puts g_none in place of a null pointer, so
// GetListPaneDialogs can dereference it unchecked.
TListPaneDialogs* g_dialogs = &g_none;
KST_SEAM("ListPaneDialogs", [] { return g_dialogs == &g_none; });

// Sizes, pixels at 96 dpi: the small margin, the height of one preview row.
constexpr int32_t kMargin = 4, kRowHeight = 150;
// The selected entry's frame: blue, made to stand out from the window.
constexpr TColor kSelectedFrame = 0xFF0000;

// Brings a stored setting into 0 to 3, so that it can also serve as the filter box's item index: 7
// becomes 3 and -1 becomes 0.
int32_t Filter() { return std::clamp<int32_t>(ViewOptions.LstManType, lmfBulleted, lmfAll); }

const char* KindText(int kind) {
  switch (kind) {
    case lkSimpleBulleted: return Txt(txtListKindSimpleBulleted);
    case lkSimpleNumbered: return Txt(txtListKindSimpleNumbered);
    default: return Txt(txtListKindOutline);
  }
}

// Gives -1 for a null or absent list, which is also the list box's index for no highlight.
int32_t IndexOf(const std::vector<TListPaneShown>& shown, const TAutoList* list) {
  if (!list) return -1;
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i].List == list) return static_cast<int32_t>(i);
  return -1;
}

// A copy of a list drawn with the indents its paragraphs really have (a
// level's indents when all its paragraphs agree), and the preview options
// naming the styles that use the list at their levels.
std::unique_ptr<TAutoList> DrawnList(TDoc& doc, TAutoList* list, TGenerateListPreviewOptions& options) {
  // The indents below are written to this copy, so the document's own list stays untouched.
  std::unique_ptr<TAutoList> drawn = CloneAutoList(*list);
  TParFormat parFormats[ListLevelCount];
  TCharFormat charFormats[ListLevelCount];
  DocLists(doc).GetListLevelFormats(list, parFormats, charFormats);
  for (int32_t n = 0; n < ListLevelCount; ++n) {
    const int32_t left = ParFormatGetProp(parFormats[n], ppLeftIndent);
    const int32_t first = ParFormatGetProp(parFormats[n], ppFirstIndent);
    // Both indents must be known. A level with just one of them keeps the pair from its definition
    // instead of mixing two sources.
    if (left == UndefinedProp || first == UndefinedProp) continue;
    ParFormatSetProp(drawn->Levels[n].ParFormat, ppLeftIndent, left);
    ParFormatSetProp(drawn->Levels[n].ParFormat, ppFirstIndent, first);
  }
  // Names the document's own list, because the drawn copy is a separate object.
  options.List = list;
  for (int32_t s = 0; DocFormats(doc).Styles && s < DocFormats(doc).Styles->Count(); ++s) {
    const TStyle* style = DocFormats(doc).Styles->Style(s);
    if (ParFormatGetProp(style->ParFormat, ppList) != static_cast<int32_t>(list->Handle())) continue;
    const int32_t level = ParFormatGetProp(style->ParFormat, ppListLevel);
    // The pointer slot carries the level number itself, not an address; a style without a level
    // counts as level 0.
    options.StyleNames->Add(Utf16ToUtf8(style->DisplayName),
                            reinterpret_cast<void*>(static_cast<intptr_t>(level == UndefinedProp ? 0 : level)));
  }
  return drawn;
}

}  // namespace

TListPaneDialogs& GetListPaneDialogs() { return *g_dialogs; }
void SetListPaneDialogs(TListPaneDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_none; }

// ---------------------------------------------------------------- list box

TListManListBox::TListManListBox(TListManager* manager) : TNonFlickListBox(manager), FManager(manager) {}

void TListManListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The base class goes first, so the highlight is already updated when the commands are asked to
  // refresh.
  TNonFlickListBox::MouseDown(button, shift, x, y);
  // The list commands follow the highlighted entry.
  GetMainWindowService().MarkUiDirty();
}

void TListManListBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TNonFlickListBox::MouseMove(shift, x, y);
  TDoc* doc = FManager->PaneDoc();
  // No preview while the mouse is captured, as in a drag, while a header or footer is edited, or
  // while the box is disabled and shows its "no list" row.
  const bool allowed = doc && (ViewOptions.Flags & vfHoverPreviews) && Enabled() && !MouseCapture() &&
                       !DocSections(*doc).EditedHeaderFooter;
  const int32_t row = allowed ? ItemAtPos(x, y) : -1;
  const std::vector<TAutoList*> lists = FManager->ShownLists();
  if (row < 0 || row >= static_cast<int32_t>(lists.size())) {
    EndPreview();
    return;
  }
  // Moving within one row would otherwise collect the paragraphs and restart the preview at each
  // mouse step.
  if (row == FPreviewed) return;
  TCompoundFragment* ranges = AcquireFragment();
  // Nothing to show, or the paragraphs are what is selected already.
  if (!CollectListParagraphs(*doc, lists[static_cast<size_t>(row)], *ranges) ||
      DocSelection(*doc).Selection->Equals(*ranges)) {
    ReleaseFragment(ranges);
    EndPreview();
    return;
  }
  // Going from one row to the next starts the new preview directly, without cancelling the old one
  // in between.
  FPreviewed = row;
  TTextRange span = ranges->GetSpan();
  DocFormats(*doc).BeginRangePreview(ranges, span, false);
  ReleaseFragment(ranges);
}

void TListManListBox::MouseLeave() { EndPreview(); }

// The row is cleared before the preview is cancelled, so a repeated call does nothing. When
// another document is active the row is forgotten and no document is touched.
void TListManListBox::EndPreview() {
  if (FPreviewed < 0) return;
  FPreviewed = -1;
  if (TDoc* doc = FManager->PaneDoc()) DocFormats(*doc).CancelRangePreview();
}

// Scrolling repaints the box, so this is where the top row is noted. The disabled box is passed
// over because its single row is no entry and would overwrite the remembered position with 0.
void TListManListBox::EraseBackground(TCanvas& canvas) {
  TNonFlickListBox::EraseBackground(canvas);
  if (TDoc* doc = FManager->PaneDoc(); doc && Count() > 0 && Enabled()) RememberPaneTop(*doc, TopIndex());
}

// ---------------------------------------------------------------- pane

TListManager* GetListManager() { return gManager; }

// Creates the filter box and the list box, connects their events and registers the hover preview.
// Both children must exist before UpdateColors runs, as it uses them without a check.
TListManager::TListManager(TComponent* owner) : TCustomControl(owner) {
  gManager = this;
  // The pane exists: the commands that need it are offered.
  SetPaneSelectionCounter(TCommandPane::Lists, [] {
    TDoc* doc = GetCommandTargetDoc();
    return doc && ListPaneTargetList(*doc) ? 1 : 0;
  });
  SetFocusable(false);
  FFilter = new TComboBox(this);
  FFilter->SetParent(this);
  FFilter->SetStyle(TComboBoxStyle::csDropDownList);
  FFilter->OnChange = [this](TControl*) { FilterChanged(); };
  FList = new TListManListBox(this);
  FList->SetParent(this);
  FList->Style = TListBoxStyle::lbOwnerDrawFixed;
  FList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) { DrawEntry(index, rect, state); };
  FList->OnSelect = [this](TListBox*) { ListSelect(); };
  FList->OnDblClick = [](TControl*) { ExecuteCommand(cmdSelectListInDocument); };
  FPreviewSource = std::make_unique<THoverPreviewProvider>();
  FPreviewSource->Control = FList;
  FPreviewSource->HitTest = [this](TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
    return PreviewHitTest(screen, buttonPos, item, anchor);
  };
  FPreviewSource->PaintPreview = [this](TCanvas& canvas, const TFullPreviewItem& item) {
    PaintFullPreview(canvas, item);
  };
  // Registered by plain pointer, so the destructor has to take it out before FPreviewSource is
  // freed.
  AddHoverPreviewProvider(FPreviewSource.get());
  UpdateColors();
}

TListManager::~TListManager() {
  RemoveHoverPreviewProvider(FPreviewSource.get());
  // If another pane has been created meanwhile, gManager and the counter belong to that one and
  // must stay.
  if (gManager == this) {
    gManager = nullptr;
    SetPaneSelectionCounter(TCommandPane::Lists, nullptr);
  }
}

void TListManager::UpdateColors() {
  SetColor(InterfaceColors.Panel);
  FList->Background = InterfaceColors.Panel;
  FFilter->SetColor(InterfaceColors.Dark ? InterfaceColors.Surface : InterfaceColors.Panel);
  FFilter->Invalidate();
  FList->Invalidate();
  Invalidate();
}

// Guards the list pointers in FShown, which belong to the document with serial FSerial. After a
// switch of documents this gives null until Refresh has rebuilt the rows, and callers then do
// nothing.
TDoc* TListManager::PaneDoc() const {
  TDoc* doc = GetActiveDoc();
  return doc && DocState(*doc).Serial == FSerial ? doc : nullptr;
}

std::vector<TAutoList*> TListManager::ShownLists() const {
  std::vector<TAutoList*> lists;
  // A disabled box holds the "no list" row, which stands for no entry.
  if (!FList->Enabled()) return lists;
  for (const TListPaneShown& s : FShown) lists.push_back(s.List);
  return lists;
}

// The row index leads straight into FShown, so rows and entries must keep the same order.
TAutoList* TListManager::HighlightedList() const {
  const int32_t index = FList->ItemIndex();
  if (!FList->Enabled() || index < 0 || index >= static_cast<int32_t>(FShown.size())) return nullptr;
  return FShown[static_cast<size_t>(index)].List;
}

// Sets the highlight from code; null clears it. A list that the filter hides is still remembered,
// though no row is highlighted.
void TListManager::HighlightList(const TAutoList* list) {
  TDoc* doc = PaneDoc();
  if (!doc) return;
  RememberPaneList(*doc, list);
  // Keeps ListSelect from answering this change and overwriting the list just remembered with what
  // the box shows.
  FReady = false;
  FList->SetItemIndex(FList->Enabled() ? IndexOf(FShown, list) : -1);
  FReady = true;
  FList->Invalidate();
  GetMainWindowService().MarkUiDirty();
}

void TListManager::ListSelect() {
  // Changes made by Refresh or HighlightList are not the user's and must not be remembered as
  // such.
  if (!FReady) return;
  TDoc* doc = PaneDoc();
  if (!doc) return;
  RememberPaneList(*doc, HighlightedList());
  FList->Invalidate();
  GetMainWindowService().MarkUiDirty();
}

void TListManager::FilterChanged() {
  // Set while the pane itself fills the box or moves its index.
  if (FSuppressFilter) return;
  const int32_t index = FFilter->ItemIndex();
  if (index < lmfBulleted || index > lmfAll) return;
  ViewOptions.LstManType = index;
  PendingWork(pwListsPane) = 1;
  UpdateUiNow();
  // Without a main window to refresh the board the pane reads again itself.
  if (PendingWork(pwListsPane)) Refresh();
  // A disabled or empty box is of no use to the keyboard, so the focus then goes back to the
  // document.
  if (FList->Enabled() && FList->Count() > 0)
    FList->SetFocus();
  else
    FocusDocWindow(GetActiveDoc());
}

void TListManager::Resize() {
  TCustomControl::Resize();
  Layout();
}

void TListManager::Layout() {
  const int32_t w = ClientWidth(), h = ClientHeight();
  if (w <= 0 || h <= 0) return;
  // Without a document the layout is put off: the mark makes the next Refresh with a document
  // count as changed, and that one calls Layout.
  if (!GetActiveDoc()) {
    FLayoutPending = true;
    return;
  }
  FLayoutPending = false;
  // Filled once. The order of the items must follow the filter values 0 to 3, as FilterChanged
  // stores the item index as the setting.
  if (FFilter->Count() == 0) {
    TStringList items;
    for (uint16_t id : {txtLstPaneFilterBulleted, txtLstPaneFilterNumbered, txtLstPaneFilterOutline, txtLstPaneFilterAll})
      items.Add(Txt(id));
    FSuppressFilter = true;
    FFilter->SetItems(items);
    FFilter->SetItemIndex(Filter());
    FSuppressFilter = false;
  }
  const int32_t m = ScaleByDpi(kMargin);
  FFilter->SetBounds(m, m, std::max(0, w - 2 * m), FFilter->Height());
  const int32_t listTop = FFilter->Top() + FFilter->Height() + m;
  const int32_t listHeight = std::max(0, h - FFilter->Height() - 5 * m);
  // At least one row, which also keeps the division below from dividing by zero. At 96 dpi, with a
  // client height of 500 and a filter box 24 high, listHeight is 500 - 24 - 20 = 456, and (456 -
  // 4) / 150 gives 3 rows.
  const int32_t rows = std::max(1, (listHeight - m) / ScaleByDpi(kRowHeight));
  FList->SetBounds(m, listTop, std::max(0, w - 2 * m), listHeight);
  // The rows share the area inside the box's border, so that they fit
  // whole.
  const TRect area = FList->ItemsRect();
  // The height comes from the real inner area and not from kRowHeight: an area of 452 with 3 rows
  // gives rows of 150.
  FList->SetItemHeight(std::max(1, (area.Bottom - area.Top) / rows));
  FList->Invalidate();
  Invalidate();
}

void TListManager::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
}

// Brings the rows, the highlight and the top row in line with the active document. It compares
// first and rebuilds when something differs or pwListsPane asks for it, so frequent calls do not
// redraw the pane for nothing.
void TListManager::Refresh() {
  TDoc* doc = GetActiveDoc();
  // What is kept of documents that closed goes.  A document the list does
  // not hold is one the program did not open, and then nothing goes.
  const std::vector<TDoc*> open = GetOpenDocumentsService().OpenDocuments();
  if (doc && std::find(open.begin(), open.end(), doc) != open.end()) {
    std::vector<int32_t> serials;
    for (const TDoc* d : open) serials.push_back(DocState(*d).Serial);
    ForgetPaneListsExcept(serials);
  }
  if (!doc) {
    // Drops the stored list pointers together with the serial, so nothing of the last document
    // remains to be read.
    FList->EndPreview();
    FSerial = 0;
    FShown.clear();
    FPreviews.clear();
    FList->Clear();
    FLayoutPending = true;
    return;
  }
  // Leaves before the pending mark is cleared, so a requested refresh stays due until the preview
  // has ended. It also comes before FReady is switched off, which would otherwise stay off.
  if (FormatRunState(*doc).PreviewState != 0) return;
  FReady = false;
  const int32_t filter = Filter();
  // The setting may have been changed elsewhere; the box follows it without setting off
  // FilterChanged.
  if (FFilter->Count() > 0 && FFilter->ItemIndex() != filter) {
    FSuppressFilter = true;
    FFilter->SetItemIndex(filter);
    FSuppressFilter = false;
  }
  std::vector<TListPaneEntry> entries = CollectPaneLists(*doc, filter);
  const bool otherDoc = DocState(*doc).Serial != FSerial;
  // The last test covers what comparing entries cannot: with no lists before and none now the
  // entries are equal, yet the "no list" row may still be missing or the box still enabled.
  const bool changed = otherDoc || FLayoutPending || !PaneEntriesUnchanged(FShown, entries) ||
                       (entries.empty() ? FList->Enabled() || FList->Count() == 0 : !FList->Enabled());
  if (otherDoc) FList->EndPreview();
  // The entry to highlight: the one remembered for the document, else the
  // list of the selection, which is then scrolled into view.
  auto indexIn = [&](const TAutoList* list) {
    for (size_t i = 0; list && i < entries.size(); ++i)
      if (entries[i].List == list) return static_cast<int32_t>(i);
    return -1;
  };
  // Also -1 when the remembered list exists but the filter hides it.
  int32_t selected = indexIn(RememberedPaneList(*doc));
  int32_t top = RememberedPaneTop(*doc);
  if (selected < 0) {
    const int32_t handle = ParFormatGetProp(DocFormats(*doc).SelectionParFormat, ppList);
    if (handle != UndefinedProp && handle != 0) selected = indexIn(TAutoList::FromHandle(static_cast<uint32_t>(handle)));
    if (selected >= 0) {
      // Scrolls just when the row is out of view. With 3 visible rows and top 6, row 4 goes up to
      // the start of its group, 4 / 3 * 3 = 3, and row 10 moves down to the last place, 10 - 3 + 1
      // = 8.
      const int32_t rows = std::max(1, FList->VisibleRows());
      if (selected < top)
        top = selected / rows * rows;
      else if (selected >= top + rows)
        top = selected - rows + 1;
    }
  }
  // The remembered top may exceed a list that has shrunk: 9 with 4 entries becomes 3, and without
  // entries it is 0.
  top = std::clamp(top, 0, std::max(0, static_cast<int32_t>(entries.size()) - 1));
  const bool requested = PendingWork(pwListsPane) != 0;
  // A different highlight or top row alone moves the box without rebuilding the rows.
  if (changed || requested || selected != FList->ItemIndex() || (!entries.empty() && top != FList->TopIndex())) {
    if (changed || requested) {
      // The copies, preview records and serial are replaced before the rows are set, so that a row
      // drawn from then on finds data of its own document.
      FShown = CopyPaneEntries(entries);
      FPreviews.assign(entries.size(), TEntryPreview{});
      FSerial = DocState(*doc).Serial;
      TStringList rows;
      if (entries.empty()) {
        rows.Add(Txt(txtLstPaneNoList));
      } else {
        for (size_t i = 0; i < entries.size(); ++i) rows.Add(Format(Txt(txtLstPaneEntry), {static_cast<int32_t>(i) + 1}));
      }
      FList->SetItems(rows);
      FList->SetEnabled(!entries.empty());
      ++FRebuilds;
      // The box has just been disabled, so the keyboard focus goes back to the document.
      if (entries.empty() && GetActiveDoc() == doc) FocusDocWindow(doc);
    }
    if (!entries.empty()) {
      FList->SetItemIndex(selected);
      FList->SetTopIndex(top);
      // A list taken from the selection is remembered from here on, so later moves of the caret do
      // not change the highlight. When no row was found null is stored, and the next refresh tries
      // the selection again.
      RememberPaneList(*doc, selected >= 0 ? entries[static_cast<size_t>(selected)].List : nullptr);
      // Read back from the box, which may not have accepted the top row asked for.
      RememberPaneTop(*doc, FList->TopIndex());
    } else {
      FList->SetItemIndex(-1);
    }
    // Comes after the rows are filled and clears FLayoutPending. If the pane has no size yet the
    // mark stays, and the next refresh counts as changed again.
    if (changed) Layout();
    FList->Invalidate();
  }
  // Cleared last, as FilterChanged takes a mark still set to mean that no refresh took place.
  PendingWork(pwListsPane) = 0;
  FReady = true;
}

// Paints one row: caption, preview and frame. On the way it stores the preview's place and needed
// size for PreviewHitTest.
void TListManager::DrawEntry(int32_t index, const TRect& rect, uint32_t state) {
  TCanvas& c = FList->Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.FillRect(rect);
  TDoc* doc = PaneDoc();
  c.Font = FList->Font();
  // Rows drawn while another document is active come here too: their plain text is shown, and the
  // stored lists are not read.
  if (!FList->Enabled() || !doc || index < 0 || index >= static_cast<int32_t>(FShown.size())) {
    // "<No list in document>", greyed.
    c.Font.Color = InterfaceColors.Dimmed;
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(rect.Left + ScaleByDpi(kMargin), rect.Top + ScaleByDpi(2), FList->Items()[index]);
    c.Brush.Style = TBrushStyle::bsSolid;
    return;
  }
  TAutoList* list = FShown[static_cast<size_t>(index)].List;
  const int32_t m = ScaleByDpi(kMargin);
  // The caption: "List n" in bold, with the kind when every kind shows.
  c.Brush.Style = TBrushStyle::bsClear;
  c.Font.Color = InterfaceColors.Text;
  c.Font.Style = fsBold;
  const std::string caption = Format(Txt(txtLstPaneEntry), {index + 1});
  int32_t x = rect.Left + m;
  const int32_t y = rect.Top + ScaleByDpi(2);
  c.TextOut(x, y, caption);
  x += c.TextWidth(caption);
  // Measured while the font is still bold, since the bold caption sets the height of the line.
  const int32_t captionHeight = c.TextHeight("Ag");
  c.Font.Style = 0;
  if (Filter() == lmfAll) {
    x += c.TextWidth(" ");
    c.TextOut(x, y, Format(Txt(txtLstPaneEntryKind), {KindText(list->GetKind())}));
  }
  c.Brush.Style = TBrushStyle::bsSolid;

  // The preview, drawn with the indents the list's paragraphs really have.
  const TRect preview{rect.Left + m, y + captionHeight + ScaleByDpi(2), rect.Right - m, rect.Bottom - m};
  // A very small pane leaves no room, and the row then shows its caption and frame alone.
  if (preview.Right > preview.Left && preview.Bottom > preview.Top) {
    TGenerateListPreviewOptions options;
    std::unique_ptr<TAutoList> drawn = DrawnList(*doc, list, options);
    TListPreviewInfo info;
    info.Item = index;
    GenerateListPreview(drawn.get(), -1, doc, 0xFFFFFF, &info, &options, 0, kAutoPreviewRows, preview, c);
    if (static_cast<size_t>(index) < FPreviews.size()) {
      TEntryPreview& entry = FPreviews[static_cast<size_t>(index)];
      // Stored relative to the row, so it stays right when the box scrolls: a preview at 319 in a
      // row starting at 300 is kept as 19.
      entry.Area =
          TRect{preview.Left - rect.Left, preview.Top - rect.Top, preview.Right - rect.Left, preview.Bottom - rect.Top};
      entry.Truncated = info.Truncated != 0;
      entry.NeededWidth = info.NeededWidth;
      entry.NeededHeight = info.NeededHeight;
      entry.FirstOffset = info.FirstOffset;
    }
    c.Brush.Color = InterfaceColors.Frame;
    c.FrameRect(TRect{preview.Left - 1, preview.Top - 1, preview.Right + 1, preview.Bottom + 1});
  }
  const bool selected = (state & odSelected) != 0;
  c.Brush.Color = selected ? EnsureContrastColor(kSelectedFrame, InterfaceColors.Surface, 16) : InterfaceColors.Frame;
  c.FrameRect(TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1});
}

// Tells whether the mouse is over a row whose preview was cut off, and where the button and the
// full preview go. It relies on what DrawEntry last recorded, so a row offers nothing until it has
// been drawn.
bool TListManager::PreviewHitTest(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
  if (!PaneDoc() || !FList->Enabled() || !FList->Showing()) return false;
  const TPoint p = FList->ScreenToClient(screen);
  const int32_t row = FList->ItemAtPos(p.X, p.Y);
  if (row < 0 || row >= static_cast<int32_t>(FPreviews.size()) || row >= static_cast<int32_t>(FShown.size()))
    return false;
  const TEntryPreview& entry = FPreviews[static_cast<size_t>(row)];
  if (!entry.Truncated || entry.Area.Right <= entry.Area.Left || entry.NeededWidth <= 0 || entry.NeededHeight <= 0)
    return false;
  const TRect itemRect = FList->ItemRect(row);
  // Turns the stored area back into box coordinates with the row's present position.
  const TRect area{itemRect.Left + entry.Area.Left, itemRect.Top + entry.Area.Top, itemRect.Left + entry.Area.Right,
                   itemRect.Top + entry.Area.Bottom};
  const int32_t inset = ScaleByDpi(kMargin), side = FullPreviewButtonSide();
  const TPoint corner = FList->ClientToScreen(TPoint{area.Right - inset, area.Bottom - inset});
  // The button sits inside the preview's lower right corner: with the right edge at 200, an inset
  // of 4 and a side of 16 it starts at 180.
  buttonPos = TPoint{corner.X - side, corner.Y - side};
  anchor = FList->ClientToScreen(TPoint{area.Left, area.Top});
  item = TFullPreviewItem{};
  item.HasPreview = 1;
  item.Right = entry.NeededWidth;
  item.Bottom = entry.NeededHeight;
  item.Offset = entry.FirstOffset;
  // Carries the row to PaintFullPreview, which looks up the list by it.
  item.Value = row;
  return true;
}

void TListManager::PaintFullPreview(TCanvas& canvas, const TFullPreviewItem& item) {
  TDoc* doc = PaneDoc();
  // Checked again because the rows may have been rebuilt since the hit test.
  if (!doc || item.Value < 0 || item.Value >= static_cast<int32_t>(FShown.size())) return;
  TAutoList* list = FShown[static_cast<size_t>(item.Value)].List;
  if (!list) return;
  TGenerateListPreviewOptions options;
  std::unique_ptr<TAutoList> drawn = DrawnList(*doc, list, options);
  // Starts at 1 to leave a pixel at the left and top: a needed width of 400 gives 1 to 401.
  const TRect rect{1, 1, 1 + item.Right - item.Left, 1 + item.Bottom - item.Top};
  GenerateListPreview(drawn.get(), -1, doc, 0xFFFFFF, nullptr, &options, 0, kAutoPreviewRows, rect, canvas);
}

// The list the commands act on. A hidden pane, or one showing another document, gives none, so a
// command cannot change a list the user does not see highlighted.
TAutoList* ListPaneTargetList(TDoc& doc) {
  TListManager* pane = GetListManager();
  if (!pane || !pane->Showing() || pane->PaneDoc() != &doc) return nullptr;
  return pane->HighlightedList();
}

// False without a target list, so callers need not test for one first.
bool ListPaneListAllSelected(TDoc& doc) {
  const TAutoList* list = ListPaneTargetList(doc);
  return list && DocLists(doc).IsListSelected(list, -1);
}

bool SelectionInListPaneList(TDoc& doc) {
  const TAutoList* list = ListPaneTargetList(doc);
  // Compares handles, as the paragraph property holds the list's handle and not its address.
  return list && ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppList) == static_cast<int32_t>(list->Handle());
}

// ---------------------------------------------------------------- registry

namespace {

// Connects the control to the board. The control is created with the host as its owner, so this
// class keeps a plain pointer and does not delete it.
class TListsPane : public TBoardPane {
 public:
  explicit TListsPane(TWinControl* host) {
    FPane = new TListManager(host);
    FPane->SetParent(host);
    FPane->Align = TAlign::alClient;
    host->AlignControls();
  }
  TControl* Control() override { return FPane; }
  void Refresh() override { FPane->Refresh(); }
  void UpdateColors() override { FPane->UpdateColors(); }

 private:
  TListManager* FPane;
};

constexpr int32_t kListsPane = 5;

}  // namespace

// Defined in ListPaneCommands.cpp.
void RegisterListPaneCommands();
void UnregisterListPaneCommands();

// Registers a factory: the control is created when the board calls it with a host, while the
// commands are registered at once.
void RegisterListsPane() {
  RegisterBoardPane(kListsPane, [](TWinControl* host) { return std::make_unique<TListsPane>(host); });
  RegisterListPaneCommands();
}

// Clears the counter as well, because the pane may still exist here and its destructor may not
// have done so yet.
void UnregisterListsPane() {
  UnregisterListPaneCommands();
  SetPaneSelectionCounter(TCommandPane::Lists, nullptr);
  UnregisterBoardPane(kListsPane);
}
