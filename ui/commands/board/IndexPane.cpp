/*
 * Shows the index entries of the active document as a multi-selection list and lets the user go
 * to, edit, delete and sort them. Refresh brings the rows in line with the document; handles,
 * codes, display texts and search texts are parallel arrays with one element per row, and FSerial
 * tells which document they were built for. Actions go through PaneDoc and EntryOfRow, which give
 * null when the rows no longer match the document. Commands reach the panel through one global
 * pointer, and changes mark the interface dirty so that the pane is refreshed. RegisterIndexPane
 * and UnregisterIndexPane connect and disconnect the pane, its commands and its selection counter.
 */
#include "ui/commands/board/IndexPane.h"

#include <algorithm>
#include <functional>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ListRowHint.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "platform/input/Keys.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommandSupport.h"
#include "ui/commands/objects/ReferenceDialogs.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Set by the panel's constructor and cleared by its destructor; it does not own the panel and is
// null while there is none.
TIndexPanel* gPanel = nullptr;

constexpr int32_t kIndexPane = 2;
// Row height at 96 dpi; the left margin of the texts.
constexpr int32_t kRowHeight = 18, kMargin = 2;
// The general flag that sorts the entries alphabetically.
constexpr uint32_t gfSortIndexEntries = 1u << 18;
// The undo name of a deletion of entries ("index").
constexpr uint8_t kIndexOperationName = 63;

std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }

// The beginning of a text, case folded.
bool BeginsWithFolded(const std::string& text, const std::string& prefix) {
  // An empty beginning matches nothing, so callers need no separate test for a search that has not
  // started.
  if (prefix.empty()) return false;
  const std::u16string t = FoldCaseText(Utf8ToUtf16(text)), p = FoldCaseText(Utf8ToUtf16(prefix));
  return t.size() >= p.size() && t.compare(0, p.size(), p) == 0;
}

// The first row whose text begins with prefix + ch, else with ch alone.
int32_t FindTyped(const std::vector<std::string>& texts, std::string& prefix, char16_t ch) {
  // prefix is both input and output: afterwards it holds the beginning that matched, or the typed
  // character alone when nothing did. With "ab" typed so far and "c" added, "abc" is tried first,
  // then "c".
  const std::string typed = Utf16ToUtf8(std::u16string(1, ch));
  for (int attempt = 0; attempt < 2; ++attempt) {
    prefix = attempt == 0 ? prefix + typed : typed;
    for (size_t i = 0; i < texts.size(); ++i)
      if (BeginsWithFolded(texts[i], prefix)) return static_cast<int32_t>(i);
    // With nothing typed before, the first attempt was already the single character, so a second
    // one would repeat it.
    if (prefix == typed) break;
  }
  return -1;
}

bool Previewing(TDoc& doc) { return FormatRunState(doc).PreviewState != 0; }

}  // namespace

std::u16string IndexEntryDisplayText(std::u16string_view code) {
  const TXEOptions o = ParseXEField(code);
  std::vector<std::string> options;
  // The options are collected in a fixed order: type, then cross-reference or page range, then
  // character style. A cross-reference hides a page range given in the same code.
  if (!o.EntryType.empty()) options.push_back(Format(Txt(txtIdxOptionId), {Utf16ToUtf8(o.EntryType)}));
  if (!o.CrossReference.empty())
    options.push_back(Format(Txt(txtIdxOptionCrossReference), {Utf16ToUtf8(o.CrossReference)}));
  else if (!o.BookmarkRange.empty())
    options.push_back(Format(Txt(txtIdxOptionPageRange), {Utf16ToUtf8(o.BookmarkRange)}));
  if (o.Bold && o.Italic)
    options.push_back(Txt(txtIdxOptionBoldItalic));
  else if (o.Bold)
    options.push_back(Txt(txtIdxOptionBold));
  else if (o.Italic)
    options.push_back(Txt(txtIdxOptionItalic));
  // An entry whose code gives no text shows the code as it is.
  std::u16string text = o.Entry.empty() ? std::u16string(code) : o.Entry;
  if (options.empty()) return text;
  std::string joined;
  for (const std::string& option : options) joined += (joined.empty() ? "" : ", ") + option;
  // The carriage return separates the entry from its options. Places that show or search the text
  // on one line replace it with a space.
  return text + u"\r(" + U16(joined) + u")";
}

int32_t EntryRowNearSelection(const std::vector<TTextPos>& starts, const TTextPos& selectionStart) {
  int32_t before = -1, after = -1;
  // The starts may be in any order, since the entries can be sorted alphabetically, so all of them
  // are looked at. The last entry at or before the selection wins, else the first one after it.
  // With starts in paragraphs 30, 10 and 20, a selection in 25 gives row 2 and one in 5 gives row
  // 1. An empty list gives -1.
  for (int32_t i = static_cast<int32_t>(starts.size()) - 1; i >= 0; --i) {
    const TTextPos& s = starts[static_cast<size_t>(i)];
    if (ComparePos(s, selectionStart) <= 0) {
      if (before < 0 || ComparePos(s, starts[static_cast<size_t>(before)]) > 0) before = i;
    } else if (after < 0 || ComparePos(s, starts[static_cast<size_t>(after)]) <= 0) {
      after = i;
    }
  }
  return before >= 0 ? before : after;
}

int32_t RowKeptAfterDeletion(const std::vector<bool>& highlighted, int32_t current) {
  const int32_t count = static_cast<int32_t>(highlighted.size());
  // The result is a row number from before the deletion. Of rows 0 to 4 with 2 and 3 highlighted
  // and row 2 current, row 4 is kept; with 3 and 4 highlighted and row 3 current, the search turns
  // back and keeps row 2. If all are highlighted the result is -1.
  for (int32_t i = std::max(current, 0); i < count; ++i)
    if (!highlighted[static_cast<size_t>(i)]) return i;
  for (int32_t i = count - 1; i >= 0; --i)
    if (!highlighted[static_cast<size_t>(i)]) return i;
  return -1;
}

TIndexPanel* GetIndexPanel() { return gPanel; }

TIndexPanel::TIndexPanel(TComponent* owner) : TPaneMultiList(owner), FRowHint(std::make_unique<TListRowHint>(*this)) {
  gPanel = this;
  FRowHint->TextLeft = ScaleByUiFont(kMargin);
  FRowHint->RowText = [this](int row) {
    // The row showing that there are no entries has no element in FTexts and therefore gets no
    // hint.
    if (row < 0 || row >= static_cast<int>(FTexts.size())) return std::u16string();
    std::u16string text = FTexts[static_cast<size_t>(row)];
    std::replace(text.begin(), text.end(), u'\r', u' ');
    return text;
  };
  Multiple = true;
  SetItemHeight(ScaleByUiFont(kRowHeight));
  OnSelect = [this](TListBox*) { MakeRowCurrent(); };
}

TIndexPanel::~TIndexPanel() {
  // The test keeps an older panel from clearing the pointer when a newer one has already set it.
  if (gPanel == this) gPanel = nullptr;
}

TDoc* TIndexPanel::PaneDoc() const {
  TDoc* doc = GetActiveDoc();
  // Between a change of the active document and the next Refresh the rows belong to another
  // document, and the result is null.
  return doc && DocState(*doc).Serial == FSerial ? doc : nullptr;
}

TField* TIndexPanel::EntryOfRow(TDoc& doc, int row) const {
  if (row < 0 || row >= static_cast<int>(FHandles.size())) return nullptr;
  const std::vector<TField*>& entries = DocFields(doc).GetIndexEntries();
  // A row counts only if the number of entries, the handle and the code all still match. Otherwise
  // callers get null rather than a field that has moved into this place, which matters most for
  // deletion.
  if (entries.size() != FHandles.size()) return nullptr;
  TField* field = entries[static_cast<size_t>(row)];
  return field->Handle() == FHandles[static_cast<size_t>(row)] && field->Code == FCodes[static_cast<size_t>(row)]
             ? field
             : nullptr;
}

// Without entries the list still has one row for the message, and that row must not count as
// selected.
int TIndexPanel::SelectionCount() const { return FTexts.empty() ? 0 : SelCount(); }

void TIndexPanel::MakeRowCurrent() {
  // Refresh clears FReady while it works, so selection changes it makes itself do not come back
  // here as a choice of the user.
  if (!FReady) return;
  TDoc* doc = PaneDoc();
  if (!doc) return;
  if (TField* entry = EntryOfRow(*doc, ItemIndex())) DocSelection(*doc).SetCurrentIndexEntry(entry);
  MarkUiDirty();
}

void TIndexPanel::Refresh() {
  TDoc* doc = GetActiveDoc();
  // During a preview the document's selection is not the user's own, so the rows and the current
  // entry are left as they are.
  if (doc && Previewing(*doc)) return;
  FReady = false;
  bool changed = false;
  // Serial 0 stands for no document.
  const int32_t serial = doc ? DocState(*doc).Serial : 0;
  if (serial != FSerial) {
    // Another document: every row is built afresh.
    FHandles.clear();
    FCodes.clear();
    FTexts.clear();
    FSearchTexts.clear();
    FPrefix.clear();
    FPreviewed = -1;
    changed = true;
  }
  FSerial = serial;
  std::vector<TField*> entries;
  if (doc) entries = DocFields(*doc).GetIndexEntries();
  const size_t count = entries.size();
  if (count != FTexts.size()) changed = true;
  if (count > 0) {
    // Read before the row count changes, to tell at the end whether the current row or the scroll
    // position moved.
    const int oldCurrent = ItemIndex(), oldTop = TopIndex();
    SetRowCount(static_cast<int>(count));
    FHandles.resize(count, 0);
    FCodes.resize(count);
    FTexts.resize(count);
    FSearchTexts.resize(count);
    std::vector<TTextPos> starts(count);
    for (size_t i = 0; i < count; ++i) {
      TField* f = entries[i];
      TTextRange range{};
      DocFields(*doc).GetFieldRange(f, range);
      // The start is taken for every row, before unchanged rows are skipped, because an entry can
      // move in the text while its code stays the same.
      starts[i] = range.Start.Pos;
      // Rows whose handle and code are unchanged keep their cached texts. Rows just added by
      // resize have an empty text and are filled in.
      if (FHandles[i] == f->Handle() && FCodes[i] == f->Code && !FTexts[i].empty()) continue;
      FHandles[i] = f->Handle();
      FCodes[i] = f->Code;
      FTexts[i] = IndexEntryDisplayText(f->Code);
      std::u16string search = FTexts[i];
      std::replace(search.begin(), search.end(), u'\r', u' ');
      FSearchTexts[i] = Utf16ToUtf8(search);
      changed = true;
    }
    // The current entry, else the one nearest the selection's start.
    auto it = std::find(entries.begin(), entries.end(), DocSelection(*doc).CurrentIndexEntry);
    int current = static_cast<int>(it - entries.begin());
    if (it == entries.end()) {
      // There is at least one entry here, so the result is a valid row.
      current = EntryRowNearSelection(starts, DocSelection(*doc).GetSelStartPos().Pos);
      DocSelection(*doc).SetCurrentIndexEntry(entries[static_cast<size_t>(current)]);
    }
    auto top = FTopRows.find(serial);
    // The remembered scroll position of this document is used, then corrected so that the current
    // row is in view. With top 5 remembered, current row 20 and 8 visible rows, the top becomes 20
    // - 8 + 1 = 13.
    int wanted = top != FTopRows.end() ? top->second : TopIndex();
    wanted = std::min(wanted, current);
    wanted = std::max(wanted, current - std::max(1, VisibleRows()) + 1);
    // If the current row is unchanged and still selected, the selection is left alone, so that a
    // refresh does not undo a multiple selection.
    if (current != oldCurrent || !Selected(current)) SelectOnly(current);
    if (wanted != TopIndex()) SetTopIndex(wanted);
    FTopRows[serial] = TopIndex();
    // A row found by typing has already become current, so the typed beginning outlives the
    // refresh; a move from elsewhere ends it.
    if (current != oldCurrent || TopIndex() != oldTop) {
      FPrefix.clear();
      changed = true;
    }
    if (!Enabled()) SetEnabled(true);
  } else {
    FPrefix.clear();
    if (!FTexts.empty()) changed = true;
    FHandles.clear();
    FCodes.clear();
    FTexts.clear();
    FSearchTexts.clear();
    // One row remains, in which DrawItem writes that there are no entries.
    SetRowCount(1);
    SelectOnly(-1);
    if (Enabled()) {
      // The list that showed entries until now gives the focus to the
      // document window when it had it.
      if (Focused() || FDeletePressed) FocusDocWindow(doc);
      SetEnabled(false);
    }
  }
  FDeletePressed = false;
  if (changed) {
    FRowHint->Hide();
    Invalidate();
  }
  FReady = true;
}

void TIndexPanel::DrawItem(int index, const TRect& rect, uint32_t state) {
  TCanvas& c = Canvas();
  // The message row is not drawn as selected, whatever state the list reports.
  const bool selected = (state & odSelected) != 0 && !FTexts.empty();
  c.Brush = TBrushSpec{selected ? InterfaceColors.Highlight : BackgroundValue()};
  c.FillRect(rect);
  c.Font = Font();
  c.Font.Color = (state & odDisabled) ? InterfaceColors.Dimmed
                 : selected           ? InterfaceColors.HighlightText
                                      : InterfaceColors.Text;
  std::u16string text;
  if (FTexts.empty()) {
    if (index == 0) text = U16(Txt(txtIdxNoEntries));
  } else if (index >= 0 && index < static_cast<int>(FTexts.size())) {
    text = FTexts[static_cast<size_t>(index)];
    std::replace(text.begin(), text.end(), u'\r', u' ');
  }
  int32_t x = rect.Left + ScaleByUiFont(kMargin);
  const int32_t y = (rect.Top + rect.Bottom - c.TextExtentW(u"Ag").cy) / 2;
  c.Brush.Style = TBrushStyle::bsClear;
  if (!FTexts.empty() && !FPrefix.empty() && BeginsWithFolded(Utf16ToUtf8(text), FPrefix)) {
    // The typed beginning is shown inverted.
    const std::u16string head = text.substr(0, std::min(text.size(), U16(FPrefix).size()));
    const TSize size = c.TextExtentW(head);
    const TColor ink = c.Font.Color;
    c.Brush = TBrushSpec{ink};
    c.FillRect(TRect{x, y, x + size.cx, y + size.cy});
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font.Color = selected ? InterfaceColors.Highlight : BackgroundValue();
    c.TextOutW(x, y, head);
    c.Font.Color = ink;
    x += size.cx;
    text = text.substr(head.size());
  }
  c.TextOutW(x, y, text);
  c.Brush.Style = TBrushStyle::bsSolid;
  // Scrolling by the user is noted here, as it makes rows redraw. FReady keeps positions that
  // occur in the middle of a refresh out of the map.
  if (FReady && FSerial) FTopRows[FSerial] = TopIndex();
}

void TIndexPanel::KeyDown(uint16_t& key, TShiftState shift) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
      if (!FPrefix.empty()) {
        FPrefix.clear();
        Invalidate();
      }
      break;
    case VK_DELETE:
      // Remembered for Refresh, which gives the focus to the document window if the deletion
      // leaves the list empty.
      FDeletePressed = true;
      key = 0;
      ExecuteCommand(cmdDeleteIndexEntry);
      return;
    default: break;
  }
  TPaneMultiList::KeyDown(key, shift);
}

void TIndexPanel::KeyPress(char16_t& ch) {
  // Control characters and the space (32) go to the inherited handling, so a space cannot be part
  // of the typed beginning.
  if (ch < 33 || FTexts.empty()) {
    TPaneMultiList::KeyPress(ch);
    return;
  }
  const int found = FindTyped(FSearchTexts, FPrefix, ch);
  const int current = ItemIndex();
  // The current row stays when it has the typed beginning itself, even if an earlier row has it
  // too. With "Aachen" in row 0 and "Apple" current in row 1, typing "a" moves nothing.
  if (found >= 0 && found != current &&
      (current < 0 || !BeginsWithFolded(FSearchTexts[static_cast<size_t>(current)], FPrefix))) {
    SelectOnly(found);
    MakeRowCurrent();
  }
  // The beginning has changed even when no row was found, and the inverted part has to follow it.
  Invalidate();
  ch = 0;
}

void TIndexPanel::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (!FPrefix.empty()) {
    FPrefix.clear();
    Invalidate();
  }
  TPaneMultiList::MouseDown(button, shift, x, y);
  // The inherited handler comes first, since it sets the row that is made current here.
  if (button == TMouseButton::mbLeft) MakeRowCurrent();
}

void TIndexPanel::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TPaneMultiList::MouseMove(shift, x, y);
  FRowHint->MouseMove(x, y);
  TDoc* doc = PaneDoc();
  if (!doc) return;
  const bool allowed = (ViewOptions.Flags & vfHoverPreviews) && !MouseCapture() && Enabled() &&
                       !DocSections(*doc).EditedHeaderFooter && FReady;
  const int row = allowed ? ItemAtPos(x, y) : -1;
  TField* entry = row >= 0 ? EntryOfRow(*doc, row) : nullptr;
  if (!entry) {
    FPreviewed = -1;
    DocFormats(*doc).CancelRangePreview();
    return;
  }
  // Moves within one row do not start the same preview again.
  if (row == FPreviewed) return;
  FPreviewed = row;
  TTextRange range{};
  DocFields(*doc).GetFieldRange(entry, range);
  // Kept before the range is widened, because the comparison with the selection needs the true
  // start.
  const TTextPos fieldStart = range.Start.Pos;
  // An entry shows no text of its own: a character on each side of it is
  // shown with it where there is one.
  if (range.Start.Pos == range.End.Pos) {
    // An empty range at offset 5 in a paragraph of length 10 becomes 4 to 6. At offset 0 only the
    // end moves, and the end does not go past the paragraph's last position.
    if (range.Start.Pos.Offset > 0) --range.Start.Pos.Offset;
    if (range.End.Pos.Offset < DocCore(*doc).GetParLength(range.End.Pos.Par) - 1) ++range.End.Pos.Offset;
  }
  const TFormatRunState& state = FormatRunState(*doc);
  // While a preview is running, the user's selection is the saved one. If it already starts at the
  // entry, no preview is shown.
  const TTextPos selectionStart = state.PreviewState != 0 && state.SavedSelection && state.SavedSelection->Count() > 0
                                      ? state.SavedSelection->GetItem(0)->Start.Pos
                                      : DocSelection(*doc).GetSelStartPos().Pos;
  if (selectionStart == fieldStart)
    DocFormats(*doc).CancelRangePreview();
  else
    DocFormats(*doc).BeginRangePreview(nullptr, range, true);
}

void TIndexPanel::MouseLeave() {
  TPaneMultiList::MouseLeave();
  FRowHint->Hide();
  // Forgetting the row lets the preview start again when the mouse comes back to it.
  FPreviewed = -1;
  if (TDoc* doc = PaneDoc()) DocFormats(*doc).CancelRangePreview();
}

void TIndexPanel::DblClick() {
  TPaneMultiList::DblClick();
  GoToEntry();
}

void TIndexPanel::DoExit() {
  // The typed beginning lasts only while the list has the focus.
  FPrefix.clear();
  TPaneMultiList::DoExit();
}

void TIndexPanel::GoToEntry() {
  if (!FReady || !PaneDoc()) return;
  UpdateUiIfDirty();
  // The update may have refreshed the pane or changed the active document, so the document is
  // fetched again.
  TDoc* doc = PaneDoc();
  if (!doc) return;
  DocFormats(*doc).EndRangePreview(false);
  if (DocSections(*doc).EditedHeaderFooter) ExecuteCommand(cmdHeaderFooter);
  // The row is resolved only now, since ending the preview and the header or footer editing comes
  // first and may change what it refers to.
  TField* entry = EntryOfRow(*doc, ItemIndex());
  if (!entry) return;
  TTextRange range{};
  DocFields(*doc).GetFieldRange(entry, range);
  {
    // The mode covers just the placing of the caret and ends with this block, before the scrolling
    // below.
    TPushedMode keep(DocCore(*doc), mfKeepView);
    DocSelection(*doc).PlaceCaretAt(range.Start.Pos, 0x14);
  }
  DocSelection(*doc).SelectionChanged();
  DocSelection(*doc).ScrollCaretIntoView(1);
  GetDocViewService().Repaint(*doc);
  FocusDocWindow(doc);
  MarkUiDirty();
}

void TIndexPanel::EditEntry() {
  TDoc* doc = PaneDoc();
  TField* entry = doc ? EntryOfRow(*doc, ItemIndex()) : nullptr;
  if (!entry || !GetReferenceDialogs().Has(TReferenceDialog::IndexEntry)) return;
  // Serial and handle are kept across the dialog instead of pointers, and the dialog works on a
  // copy of the code. The entry is then looked up by handle, because its row may have changed.
  const int32_t serial = DocState(*doc).Serial;
  const uint32_t handle = entry->Handle();
  std::u16string code = entry->Code;
  if (!GetReferenceDialogs().ModifyIndexEntry(*doc, code)) return;
  // The document may have closed or changed while the dialog ran.
  doc = FindDocumentBySerial(serial);
  if (!doc) return;
  const std::vector<TField*>& entries = DocFields(*doc).GetIndexEntries();
  auto it = std::find_if(entries.begin(), entries.end(), [handle](TField* f) { return f->Handle() == handle; });
  if (it == entries.end()) return;
  entry = *it;
  // The mode stays on until the function returns, so it covers the operation and the setting of
  // the current entry.
  TPushedMode keep(DocCore(*doc), mfKeepPaneItems);
  DocState(*doc).DoOperation(ocEditFieldCode, entry, &code, nullptr, nullptr, nullptr);
  DocSelection(*doc).SetCurrentIndexEntry(entry);
  MarkUiDirty();
}

void TIndexPanel::DeleteEntries() {
  if (!PaneDoc()) return;
  UpdateUiIfDirty();
  TDoc* doc = PaneDoc();
  if (!doc || FTexts.empty()) return;
  std::vector<bool> highlighted(FTexts.size(), false);
  std::vector<TField*> doomed;
  for (int row : SelectedRows()) {
    TField* entry = EntryOfRow(*doc, row);
    // One row that no longer matches stops the whole deletion before anything is removed.
    if (!entry) return;
    highlighted[static_cast<size_t>(row)] = true;
    doomed.push_back(entry);
  }
  if (doomed.empty()) return;
  // The entry to keep is chosen while rows and fields still correspond; after the deletion the row
  // numbers would be wrong. It is null when every entry goes.
  const int32_t kept = RowKeptAfterDeletion(highlighted, ItemIndex());
  TField* next = kept >= 0 ? EntryOfRow(*doc, kept) : nullptr;
  TPushedMode keep(DocCore(*doc), mfKeepPaneItems);
  std::vector<std::function<void()>> steps;
  // One step per field, joined into a single operation. The name is set again before each removal.
  for (TField* field : doomed)
    steps.push_back([doc, field] {
      DocState(*doc).OperationNameOverride = kIndexOperationName;
      DocState(*doc).DoDataOperation(ocRemoveFields, field);
    });
  (void)RunAsOneStep(*doc, steps);
  DocSelection(*doc).SetCurrentIndexEntry(next);
  DocSelection(*doc).CurrentIndexEntry = next;
  MarkUiDirty();
  // The rows are rebuilt at once, so none of them stands for a removed entry.
  Refresh();
}

namespace {

class TIndexBoardPane : public TBoardPane {
 public:
  explicit TIndexBoardPane(TWinControl* host) {
    // The host is passed as the owner of the list, so the pane keeps a plain pointer and does not
    // delete it.
    FList = new TIndexPanel(host);
    FList->SetParent(host);
    FList->Align = TAlign::alClient;
    host->AlignControls();
    FList->Refresh();
  }
  TControl* Control() override { return FList; }
  void Refresh() override { FList->Refresh(); }
  void UpdateColors() override { FList->Invalidate(); }

 private:
  TIndexPanel* FList;
};

// Sorting the entries: every open document lists them again and forgets
// its current entry.
void SortIndexEntries(bool alphabetically) {
  if (alphabetically)
    GeneralOptions.Flags |= gfSortIndexEntries;
  else
    GeneralOptions.Flags &= ~gfSortIndexEntries;
  // The order is a setting for the whole program, so every open document's entry list becomes
  // invalid. With no current entry, the next Refresh picks the one nearest the selection.
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) {
    DocCore(*doc).SetMode(mfIndexEntryListValid, false);
    DocSelection(*doc).CurrentIndexEntry = nullptr;
  }
  MarkUiDirty();
}

class TIndexPaneCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdEditIndexEntry || id == cmdDeleteIndexEntry || id == cmdSortIndexEntriesAlphabetically ||
           id == cmdSortIndexEntriesByLocation || id == cmdGoToIndexEntry;
  }
  void Execute(TCommandId id, const void*) override {
    if (id == cmdSortIndexEntriesAlphabetically || id == cmdSortIndexEntriesByLocation) {
      SortIndexEntries(id == cmdSortIndexEntriesAlphabetically);
      return;
    }
    TIndexPanel* panel = GetIndexPanel();
    // Sorting works without the pane; the other commands act on the panel's rows and do nothing
    // unless it is showing.
    if (!panel || !panel->Showing()) return;
    switch (id) {
      case cmdEditIndexEntry: panel->EditEntry(); break;
      case cmdDeleteIndexEntry: panel->DeleteEntries(); break;
      case cmdGoToIndexEntry: panel->GoToEntry(); break;
      default: break;
    }
  }
};

// Registered by address, so it has to exist until UnregisterIndexPane has removed it.
TIndexPaneCommands gCommands;

}  // namespace

void RegisterIndexPane() {
  RegisterBoardPane(kIndexPane, [](TWinControl* host) { return std::make_unique<TIndexBoardPane>(host); });
  AddCommandFamilyPart(TCommandFamily::Edit, &gCommands);
  SetPaneSelectionCounter(TCommandPane::IndexEntries, [] {
    TIndexPanel* panel = GetIndexPanel();
    // A hidden pane reports no selection, in line with Execute, which ignores its row commands
    // then.
    return panel && panel->Showing() ? panel->SelectionCount() : 0;
  });
}

void UnregisterIndexPane() {
  // The parts are taken away in the reverse order of RegisterIndexPane.
  SetPaneSelectionCounter(TCommandPane::IndexEntries, nullptr);
  RemoveCommandFamilyPart(TCommandFamily::Edit, &gCommands);
  UnregisterBoardPane(kIndexPane);
}
