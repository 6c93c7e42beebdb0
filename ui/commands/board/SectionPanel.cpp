/*
 * Keeps a board pane in step with the active document: a list of its sections above a box of
 * mark-up that describes one of them. Refresh is the hub: it drops what was kept for closed
 * documents, rebuilds the list when the document or section count differs, and reloads the box
 * when its text differs. Clicks come in through ListSelect and LinkClick, which change the chosen
 * section, the folded groups or the document. The choice lives outside the panel, as section
 * handles keyed by document serial, so it outlasts the panel. FSerial names the document that the
 * list and scroll positions belong to.
 */
#include "ui/commands/board/SectionPanel.h"

#include <algorithm>
#include <memory>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/GdiExtras.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/board/SectionActions.h"
#include "ui/commands/board/SectionText.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TSectionPanel* gPanel = nullptr;

TSectionPaneDialogs g_none;
// Starts at the do-nothing object and is never null, so callers need no test. The registered
// object is not owned here: whoever sets it must keep it alive until it is replaced.
TSectionPaneDialogs* g_dialogs = &g_none;
KST_SEAM("SectionPaneDialogs", [] { return g_dialogs == &g_none; });

// The section chosen in the pane, by document serial: the section's handle.
std::map<int32_t, uint32_t>& Chosen() {
  // Handles are kept instead of pointers because a section can go while its entry stays;
  // HighlightedSection resolves the handle and checks the result before using it.
  static std::map<int32_t, uint32_t> chosen;
  return chosen;
}

// Sizes, pixels at 96 dpi.
constexpr int32_t kMargin = 4, kTitle = 20, kRow = 18, kMinBox = 60;

// Compares addresses and returns -1 for null or for a section that is not in the table, so the
// table must be up to date before the call.
int32_t IndexOfSection(TDoc& doc, const TSection* section) {
  if (!section) return -1;
  for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i)
    if (DocSections(doc).GetSection(i) == section) return i;
  return -1;
}

// The hypertext box of the pane: the board's "HYPERBOX" menu on a right
// click.
class TSectionHyperBox : public THyperBox {
 public:
  explicit TSectionHyperBox(TComponent* owner) : THyperBox(owner) {}
  // Points at the panel's own menu field, so the menu stays with the panel from one right click to
  // the next. While it is null, a right click goes to the base class.
  TPopupMenu** Menu = nullptr;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    if (button == TMouseButton::mbRight && Menu) {
      // Must come before the popup, so that Expand All and Collapse All already act on the pane
      // when one of them is picked.
      SetSectionMenuTarget(true);
      const TPoint p = ClientToScreen(TPoint{x, y});
      GetPopupMenu(*Menu, "HYPERBOX", Owner())->Popup(p.X, p.Y);
      return;
    }
    THyperBox::MouseDown(button, shift, x, y);
  }
  bool MouseWheel(TShiftState, int32_t delta, TPoint) override { return ScrollByWheel(delta); }
};

}  // namespace

TSectionPaneDialogs& GetSectionPaneDialogs() { return *g_dialogs; }
void SetSectionPaneDialogs(TSectionPaneDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_none; }

// Tries the remembered choice first. An entry whose handle no longer leads to a section of this
// document is erased on the way, so a later call goes straight to the caret or, during header and
// footer editing, to the section of the edited page.
int32_t HighlightedSection(TDoc& doc) {
  DocSections(doc).UpdateSectionTable();
  if (DocSections(doc).SectionCount() == 0) return -1;
  auto& chosen = Chosen();
  if (auto at = chosen.find(DocState(doc).Serial); at != chosen.end()) {
    TSection* s = TSection::FromHandle(at->second);
    // The document is compared as well as the handle, and the index is looked up anew because
    // sections added or removed earlier in the text shift it.
    const int32_t index = s && s->Doc == &doc ? IndexOfSection(doc, s) : -1;
    if (index >= 0) return index;
    chosen.erase(at);
  }
  if (DocSections(doc).EditedHeaderFooter)
    return IndexOfSection(doc, DocSections(doc).GetSectionOfPage(DocSections(doc).EditedPage));
  return IndexOfSection(doc, DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par));
}

// An index outside the table drops the choice instead of storing it, after which the highlight
// follows the caret again.
void SetHighlightedSection(TDoc& doc, int32_t index) {
  DocSections(doc).UpdateSectionTable();
  if (index < 0 || index >= DocSections(doc).SectionCount())
    Chosen().erase(DocState(doc).Serial);
  else
    Chosen()[DocState(doc).Serial] = DocSections(doc).GetSection(index)->Handle();
}

// ---------------------------------------------------------------- list

TSectionListBox::TSectionListBox(TComponent* owner) : TNonFlickListBox(owner) {}

// Remembers the row last previewed, so moving within one row does not restart the preview. The row
// count must equal the section count, because the row is used directly as a section index and the
// list may not have been refilled yet.
void TSectionListBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TNonFlickListBox::MouseMove(shift, x, y);
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  // With hover previews on, the section under the pointer is shown as a
  // range preview.
  const bool allowed = (ViewOptions.Flags & vfHoverPreviews) && Enabled() && !MouseCapture() &&
                       !DocSections(*doc).EditedHeaderFooter && DocSections(*doc).SectionCount() == Count();
  const int32_t row = allowed ? ItemAtPos(x, y) : -1;
  if (row == FPreviewed) return;
  FPreviewed = row;
  if (row < 0) {
    DocFormats(*doc).CancelRangePreview();
    return;
  }
  const TSection& s = *DocSections(*doc).GetSection(row);
  TTextRange range;
  // Runs from offset 0 of the first paragraph to the full length of the last, so the preview
  // covers the whole section.
  MakeRange(range, s.FirstPar, 0, s.LastPar, DocCore(*doc).GetParLength(s.LastPar));
  DocFormats(*doc).BeginRangePreview(nullptr, range, false);
}

void TSectionListBox::MouseLeave() {
  // With no row previewed there is nothing of this list's to cancel, and a preview started
  // elsewhere is left alone.
  if (FPreviewed < 0) return;
  FPreviewed = -1;
  if (TDoc* doc = GetActiveDoc()) DocFormats(*doc).CancelRangePreview();
}

// ---------------------------------------------------------------- panel

TSectionPanel* GetSectionPanel() { return gPanel; }

// Builds the list and the box and wires their events to the panel. ApplyColors comes last because
// it uses both children.
TSectionPanel::TSectionPanel(TComponent* owner) : TCustomControl(owner) {
  gPanel = this;
  SetFocusable(false);
  FList = new TSectionListBox(this);
  FList->SetParent(this);
  FList->Style = TListBoxStyle::lbOwnerDrawFixed;
  FList->SetItemHeight(ScaleByDpi(kRow));
  FList->OnDrawItem = [this](TListBox*, int index, const TRect& rect, uint32_t state) { DrawRow(index, rect, state); };
  FList->OnSelect = [this](TListBox*) { ListSelect(); };
  FList->OnDblClick = [](TControl*) { ExecuteCommand(cmdSectionListClick); };
  auto* box = new TSectionHyperBox(this);
  box->Menu = &FMenu;
  FBox = box;
  FBox->SetParent(this);
  FBox->InvertGlyphsInDarkMode = true;
  FBox->ShowHint = true;
  FBox->OnLinkClick = [this](THyperBox*, const THyperBoxHLink& link, TPoint, bool twice) {
    // A double click on a group title folds the group; other links answer
    // the first click only.
    if (twice && !(link.Inactive() && link.Id1 >= slGroupFirst && link.Id1 < SectionGroupCount)) return;
    LinkClick(link);
  };
  FBox->OnLinkCursor = [](THyperBox*, int32_t id) { return SectionLinkCursor(id); };
  FBox->OnLinkHint = [this](THyperBox*, const THyperBoxHLink& link, std::string& hint) { hint = LinkHint(link); };
  FBox->OnScroll = [this](THyperBox*) {
    // Serial 0 stands for no document, and scrolling then is not recorded. Otherwise the position
    // is saved at once, so Refresh and Layout can put it back after they format the text.
    if (FSerial) FTopLines[FSerial] = FBox->TopLine();
  };
  ApplyColors();
}

TSectionPanel::~TSectionPanel() {
  // A newer panel may have taken the global pointer already, and then it must stay.
  if (gPanel == this) gPanel = nullptr;
}

void TSectionPanel::ApplyColors() {
  FBox->ApplyColors();
  FBox->Invalidate();
  FList->Invalidate();
  Invalidate();
}

// Gives null when the active document is not the one listed, so a click made between a document
// switch and the next Refresh cannot act on the wrong document.
TDoc* TSectionPanel::PanelDoc() const {
  TDoc* doc = GetActiveDoc();
  return doc && DocState(*doc).Serial == FSerial ? doc : nullptr;
}

void TSectionPanel::Resize() {
  TCustomControl::Resize();
  Layout();
}

// Stacks a title strip, the list, a second title strip and the box. Without a document the work is
// put off through FLayoutPending, and Refresh does it once there is one.
void TSectionPanel::Layout() {
  const int32_t w = ClientWidth(), h = ClientHeight();
  if (w <= 0 || h <= 0) return;
  if (!GetActiveDoc()) {
    FLayoutPending = true;
    return;
  }
  FLayoutPending = false;
  const int32_t m = ScaleByDpi(kMargin), title = ScaleByDpi(kTitle);
  // The list takes its rows, up to a third of the pane.
  const int32_t rows = std::max(1, FList->Count());
  // At 96 dpi with 18-pixel rows, ten sections want 184 pixels; in a pane 300 high the limit is
  // 100, so the list gets 100. The box then starts at 140 and is 160 high. One row is the least,
  // even in a very low pane.
  const int32_t listHeight =
      std::clamp(rows * FList->ItemHeight() + 4, FList->ItemHeight() + 4, std::max(h / 3, FList->ItemHeight() + 4));
  FList->SetBounds(m, title, std::max(0, w - 2 * m), listHeight);
  const int32_t boxTop = title + listHeight + title;
  FBox->SetBounds(0, boxTop, w, std::max(ScaleByDpi(kMinBox), h - boxTop));
  // The box scrolls the lines that do not fit.
  FBox->FitVisibleLinesToHeight();
  // The text is formatted again for the new width before the scroll position is restored, since
  // line numbers depend on where the lines wrap.
  FBox->FormatText(0, nullptr);
  if (FSerial) FBox->SetTopLine(FTopLines[FSerial]);
  Invalidate();
}

void TSectionPanel::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(TRect{0, 0, ClientWidth(), ClientHeight()});
  TFontSpec font = Font();
  font.Style = fsBold;
  font.Color = InterfaceColors.Text;
  c.Font = font;
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t m = ScaleByDpi(kMargin);
  c.TextOut(m, ScaleByDpi(3), Txt(txtSecSectionsLabel));
  // Placed from the list's real bottom edge, so Layout must have run for the title to land in the
  // strip above the box.
  c.TextOut(m, FList->Top() + FList->Height() + ScaleByDpi(3), Txt(txtSecPropertiesLabel));
  c.Brush.Style = TBrushStyle::bsSolid;
}

void TSectionPanel::DrawRow(int32_t index, const TRect& rect, uint32_t state) {
  TCanvas& c = FList->Canvas();
  const bool selected = (state & odSelected) != 0;
  c.Brush.Color = selected ? InterfaceColors.Highlight : FList->BackgroundValue();
  c.FillRect(rect);
  c.Font = FList->Font();
  c.Font.Color = selected ? InterfaceColors.HighlightText : InterfaceColors.Text;
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t textHeight = c.TextHeight("Ag");
  c.TextOut(rect.Left + ScaleByDpi(kMargin), rect.Top + (rect.Bottom - rect.Top - textHeight) / 2,
            Format(Txt(txtSecSectionN), {index + 1}));
  c.Brush.Style = TBrushStyle::bsSolid;
}

// FReady is false while Refresh fills the list, so selections made by the program are not taken
// for the user's choice.
void TSectionPanel::ListSelect() {
  if (!FReady) return;
  TDoc* doc = PanelDoc();
  if (!doc) return;
  const int32_t row = FList->ItemIndex();
  // Has to be tested before the new choice is stored; afterwards both sides would agree and the
  // preview would stay.
  if (row != HighlightedSection(*doc)) DocFormats(*doc).CancelRangePreview();
  SetHighlightedSection(*doc, row);
  GetMainWindowService().MarkUiDirty();
}

void TSectionPanel::Refresh() {
  TDoc* doc = GetActiveDoc();
  // What is kept of documents that closed goes (serials are never used
  // again).  A document the list does not hold is one the program did not
  // open, and then nothing is taken away.
  const std::vector<TDoc*> open = GetOpenDocumentsService().OpenDocuments();
  if (doc && std::find(open.begin(), open.end(), doc) != open.end()) {
    auto closed = [&](const auto& entry) {
      return std::none_of(open.begin(), open.end(), [&](const TDoc* d) { return DocState(*d).Serial == entry.first; });
    };
    std::erase_if(Chosen(), closed);
    std::erase_if(FTopLines, closed);
  }
  FReady = false;
  if (!doc) {
    FSerial = 0;
    // Together with serial 0 this makes the next document count as a different one, so its list is
    // rebuilt.
    FCount = -1;
    FList->Clear();
    if (!FBox->Text.empty()) {
      FBox->Text.clear();
      FBox->FormatText(0, nullptr);
      FBox->Invalidate();
    }
    FReady = true;
    return;
  }
  // The pane stays as it is during a preview, including the list under the pointer that may have
  // started it.
  if (FormatRunState(*doc).PreviewState != 0) {
    FReady = true;
    return;
  }
  DocSections(*doc).UpdateSectionTable();
  const int32_t count = DocSections(*doc).SectionCount();
  const bool otherDoc = DocState(*doc).Serial != FSerial;
  // FSerial is set before Layout runs below, because Layout looks up the scroll position by it.
  if (otherDoc || count != FCount) {
    FSerial = DocState(*doc).Serial;
    FCount = count;
    TStringList rows;
    for (int32_t i = 0; i < count; ++i) rows.Add(Format(Txt(txtSecSectionN), {i + 1}));
    FList->SetItems(rows);
    FLayoutPending = true;
  }
  const int32_t section = HighlightedSection(*doc);
  if (FList->ItemIndex() != section) FList->SetItemIndex(section);
  const std::u16string text =
      section >= 0 ? BuildSectionText(*doc, section, GeneralOptions.CBCats[0]) : NoSectionText();
  if (FLayoutPending) Layout();
  if (otherDoc || FBox->Text != text) {
    FBox->Text = text;
    FBox->FormatText(0, nullptr);
    FBox->SetTopLine(FTopLines[FSerial]);
    FBox->Invalidate();
  }
  FReady = true;
}

std::string TSectionPanel::LinkHint(const THyperBoxHLink& link) const {
  if (link.Inactive()) return {};
  return SectionLinkHint(link.Id1);
}

void TSectionPanel::ExpandAll(bool expand) {
  GeneralOptions.CBCats[0] = expand ? 0xff : 0;
  GetMainWindowService().MarkUiDirty();
  Refresh();
}

// Folding is tried first because it needs no document. Links to other sections come next, ahead of
// the read-only check, so both still work in a read-only document. The remaining ids go on to
// SectionLink.
void TSectionPanel::LinkClick(const THyperBoxHLink& link) {
  const int32_t id = link.Id1;
  if (id >= slGroupFirst && id < slGroupFirst + SectionGroupCount) {
    // The id itself serves as the bit number, so group ids must start at 0 to match the bits that
    // the text builder tests.
    GeneralOptions.CBCats[0] ^= static_cast<uint8_t>(1u << id);
    GetMainWindowService().MarkUiDirty();
    Refresh();
    return;
  }
  TDoc* doc = PanelDoc();
  if (!doc) return;
  const int32_t section = HighlightedSection(*doc);
  if (section < 0) return;
  if (id >= slSectionFirst) {
    // The text shown may be older than the section table, so a link past the last section is
    // ignored.
    if (id - slSectionFirst < DocSections(*doc).SectionCount()) SetHighlightedSection(*doc, id - slSectionFirst);
    GetMainWindowService().MarkUiDirty();
    Refresh();
    return;
  }
  if (DocState(*doc).CheckReadOnly()) return;
  SectionLink(*doc, section, id, link);
  // The document may have closed its header or footer, or the sections
  // may have changed: the pane reads them again.
  if (GetActiveDoc() == doc) Refresh();
  GetMainWindowService().MarkUiDirty();
}

// A break is stored with the section it ends: for index 2, the break before belongs to section 1
// and the break after to section 2. For the first section, before gives -1 and nothing happens.
void TSectionPanel::BreakMenu(TDoc& doc, int32_t section, bool before) {
  const int32_t ending = before ? section - 1 : section;
  if (ending < 0 || ending >= DocSections(doc).SectionCount()) return;
  // The break commands act on the break that ends the caret's paragraph.
  const int32_t par = DocSections(doc).GetSection(ending)->LastPar;
  DocSelection(doc).SetSelection(par, DocCore(doc).GetParLength(par), par, DocCore(doc).GetParLength(par), 0);
  DocSelection(doc).PlaceCaret(par, DocCore(doc).GetParLength(par), 0, 0x14);
  DocSelection(doc).ScrollCaretIntoView(4);
  const TPoint p = GetCursorPos();
  GetPopupMenu(FBreakMenu, "SECTBREAK", this)->Popup(p.X, p.Y);
}

void TSectionPanel::SectionLink(TDoc& doc, int32_t section, int32_t id, const THyperBoxHLink&) {
  if (id == slBreakBefore || id == slBreakAfter) {
    // The caret is about to be placed in a paragraph of the body text, so header and footer
    // editing has to end first. The other links leave this to MakeSectionCurrent.
    if (DocSections(doc).EditedHeaderFooter) DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
    BreakMenu(doc, section, id == slBreakBefore);
    return;
  }
  MakeSectionCurrent(doc, section, true);
  RunSectionLink(doc, section, id);
}

// ---------------------------------------------------------------- pane

namespace {

// Adapts the panel to the board's pane interface. The panel is created with the host as its owner,
// and this class does not delete it.
class TSectionsPane : public TBoardPane {
 public:
  explicit TSectionsPane(TWinControl* host) {
    FPanel = new TSectionPanel(host);
    FPanel->SetParent(host);
    FPanel->Align = TAlign::alClient;
    host->AlignControls();
  }
  TControl* Control() override { return FPanel; }
  void Refresh() override { FPanel->Refresh(); }
  void UpdateColors() override { FPanel->ApplyColors(); }

 private:
  TSectionPanel* FPanel;
};

constexpr int32_t kSectionsPane = 3;

}  // namespace

void RegisterSectionsPane() {
  RegisterBoardPane(kSectionsPane, [](TWinControl* host) { return std::make_unique<TSectionsPane>(host); });
  // Counts 1 while the panel is showing and a section is highlighted, else 0. Unregistering sets
  // the counter to null before the pane itself goes.
  SetPaneSelectionCounter(TCommandPane::Sections, [] {
    TSectionPanel* panel = GetSectionPanel();
    TDoc* doc = GetActiveDoc();
    return panel && panel->Showing() && doc && HighlightedSection(*doc) >= 0 ? 1 : 0;
  });
  RegisterSectionCommands();
}

void UnregisterSectionsPane() {
  UnregisterSectionCommands();
  SetPaneSelectionCounter(TCommandPane::Sections, nullptr);
  UnregisterBoardPane(kSectionsPane);
}
