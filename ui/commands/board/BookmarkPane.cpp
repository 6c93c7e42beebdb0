/*
 * Lists the active document's bookmarks in a list box and runs the go-to, rename, delete and link
 * commands on the highlighted row. Refresh rebuilds the rows from the field index and remembers
 * the document's serial; later actions go through PaneDoc, which yields a document only while that
 * serial is still the active one, and look the bookmark up again by name. FUserActions is off
 * during Refresh so that its own highlight changes are not taken for the user's. Commands arrive
 * through TBookmarkPaneCommands, which finds the panel through gPanel, and the pane registry
 * creates the panel through TBookmarksPane.
 */
#include "ui/commands/board/BookmarkPane.h"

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
#include "document/model/objects/FieldIndex.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/ListRowHint.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/forms/InputChecks.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommandSupport.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Set by the panel's constructor and cleared by its destructor; the panel is not owned through
// this pointer.
TBookmarkPanel* gPanel = nullptr;

// Row height at 96 dpi; the left margin of the names.
constexpr int32_t kRowHeight = 18, kMargin = 2;
// The longest bookmark name that can be typed.
constexpr int32_t kMaxBookmarkName = 40;
// Optional messages: the links of a renamed bookmark, the links to
// bookmarks that are gone.
constexpr uint8_t omUpdateRenamedLinks = 38, omSelectBrokenLinks = 31;
// The general flag that sorts bookmarks by name.
constexpr uint32_t gfSortBookmarksByName = 1u << 17;

// Lower-case ASCII comparison of the beginning of a name (names hold
// letters, digits and underscores).
bool BeginsWithNoCase(const std::string& name, const std::string& prefix) {
  // An empty prefix matches nothing, so DrawItem shows no bold part until something is typed.
  return !prefix.empty() && name.size() >= prefix.size() && SameText(std::string_view(name).substr(0, prefix.size()), prefix);
}

// The document's bookmarks in the pane's order (the sort option).
std::vector<TField*> BookmarkFields(TDoc& doc) {
  // The index is rebuilt before it is read, so the pointers returned belong to the document as it
  // is now. They are good only until the next edit, which is why the panel stores names.
  DocFields(doc).RebuildFieldIndex();
  return (GeneralOptions.Flags & gfSortBookmarksByName) ? DocFields(doc).FieldIndex->SortedBookmarks
                                                        : DocFields(doc).FieldIndex->Bookmarks;
}

bool PosBeforeOrAt(const TTextPos& a, const TTextPos& b) {
  return a.Par < b.Par || (a.Par == b.Par && a.Offset <= b.Offset);
}

// HYPERLINK fields without an address, outside headers and footers.
std::vector<TField*> BookmarkLinks(TDoc& doc) {
  std::vector<TField*> links;
  DocFields(doc).RebuildFieldIndex();
  const int32_t headers = DocCore(doc).StoryStart(stHeadersFooters);
  for (TField* f : DocFields(doc).FieldIndex->Fields) {
    if (f->Kind != fkField || f->TypeId != ftHyperlink) continue;
    // Paragraphs from the start of the headers and footers story onward are left out.
    if (f->Range.Start.Pos.Par >= headers) continue;
    if (ParseHyperlinkField(f->Code).Address.empty()) links.push_back(f);
  }
  return links;
}

void ShowCaretAfterJump(TDoc& doc) {
  DocSelection(doc).PlaceCaretAt(DocSelection(doc).Caret.Pos, 0x10);
  DocSelection(doc).SelectionChanged();
  DocSelection(doc).ScrollCaretIntoView(0);
  GetDocViewService().Repaint(doc);
}

}  // namespace

int32_t FindTypedName(const std::vector<std::string>& names, std::string& prefix, char16_t ch) {
  const std::string typed = Utf16ToUtf8(std::u16string(1, ch));
  // The first pass extends the prefix, the second starts over with the new character. With "alpha"
  // and "beta" and the prefix "al", typing b misses on "alb", then finds "beta" on "b" and returns
  // 1. With an empty prefix both passes would be the same, so the loop stops after one. After a
  // complete miss the prefix still holds the last character.
  for (int attempt = 0; attempt < 2; ++attempt) {
    prefix = attempt == 0 ? prefix + typed : typed;
    for (size_t i = 0; i < names.size(); ++i)
      if (BeginsWithNoCase(names[i], prefix)) return static_cast<int32_t>(i);
    if (prefix == typed) break;
  }
  return -1;
}

int32_t RowAfterDelete(int32_t count, int32_t first, int32_t last) {
  // In a list of 5, deleting row 2 gives 3 and deleting row 4 gives 3; deleting the only row of a
  // list gives -1.
  if (last + 1 < count) return last + 1;
  return first > 0 ? first - 1 : -1;
}

TBookmarkPanel* GetBookmarkPanel() { return gPanel; }

TBookmarkPanel::TBookmarkPanel(TComponent* owner)
    : TNonFlickListBox(owner), FRowHint(std::make_unique<TListRowHint>(*this)) {
  gPanel = this;
  FRowHint->TextLeft = ScaleByUiFont(kMargin);
  FRowHint->RowText = [this](int row) {
    // Without names the list shows only its "no bookmark" text, which gets no hint.
    return FNames.empty() || row < 0 || row >= Count() ? std::u16string() : Utf8ToUtf16(Items()[row]);
  };
  Style = TListBoxStyle::lbOwnerDrawFixed;
  SetItemHeight(ScaleByUiFont(kRowHeight));
  // Selections reported while Refresh runs are ignored; otherwise rebuilding the rows could change
  // the document's current bookmark.
  OnSelect = [this](TListBox*) {
    if (FUserActions) MakeSelectedCurrent();
  };
}

TBookmarkPanel::~TBookmarkPanel() {
  // A panel created later may already have taken the pointer, and that one must stay registered.
  if (gPanel == this) gPanel = nullptr;
}

// Between a change of document and the next Refresh the rows still belong to the old document.
// This returns null then, so the callers do nothing instead of applying an old name to the new
// document.
TDoc* TBookmarkPanel::PaneDoc() const {
  TDoc* doc = GetActiveDoc();
  return doc && DocState(*doc).Serial == FSerial ? doc : nullptr;
}

std::string TBookmarkPanel::SelectedName() const {
  const int i = ItemIndex();
  // The row with the "no bookmark" text has an index but no entry in FNames, so it gives an empty
  // name.
  return i >= 0 && i < static_cast<int>(FNames.size()) ? FNames[static_cast<size_t>(i)] : std::string();
}

int TBookmarkPanel::SelectionCount() const { return SelectedName().empty() ? 0 : 1; }

void TBookmarkPanel::MakeSelectedCurrent() {
  TDoc* doc = PaneDoc();
  const std::string name = SelectedName();
  if (!doc || name.empty()) return;
  DocSelection(*doc).SetCurrentBookmark(DocFields(*doc).FindBookmark(Utf8ToUtf16(name)));
  MarkUiDirty();
}

void TBookmarkPanel::Refresh() {
  TDoc* doc = GetActiveDoc();
  // Leaves before any member is touched, so the rows, the serial and FDeletePressed wait for the
  // first refresh after the preview.
  if (doc && FormatRunState(*doc).PreviewState != 0) return;
  FUserActions = false;
  bool changed = false;
  std::vector<TField*> fields;
  if (doc) fields = BookmarkFields(*doc);
  // Serial 0 stands for "no document"; DrawItem relies on this and keeps no top row for it.
  const int32_t serial = doc ? DocState(*doc).Serial : 0;
  if (serial != FSerial) changed = true;
  FSerial = serial;
  if (!fields.empty()) {
    std::vector<std::string> names;
    names.reserve(fields.size());
    for (TField* f : fields) names.push_back(Utf16ToUtf8(f->Code));
    // The row count is compared too, because FNames alone does not tell whether the control still
    // holds the same rows.
    if (names != FNames || Count() != static_cast<int>(names.size())) {
      FNames = names;
      TStringList items;
      for (const std::string& n : FNames) items.Add(n);
      SetItems(items);
      changed = true;
    }
    // The current bookmark, or the last one that starts at or before the
    // caret, else the first.
    auto it = std::find(fields.begin(), fields.end(), DocSelection(*doc).CurrentBookmark);
    if (it == fields.end()) {
      it = fields.begin();
      for (auto f = fields.begin(); f != fields.end(); ++f)
        if (PosBeforeOrAt((*f)->Range.Start.Pos, DocSelection(*doc).Caret.Pos) &&
            (it == fields.begin() || PosBeforeOrAt((*it)->Range.Start.Pos, (*f)->Range.Start.Pos)))
          it = f;
      // Storing the choice in the document lets the next refresh find it directly, as long as it
      // stays the current bookmark.
      DocSelection(*doc).SetCurrentBookmark(*it);
    }
    const int index = static_cast<int>(it - fields.begin());
    const int oldIndex = ItemIndex(), oldTop = TopIndex();
    if (index != oldIndex) SetItemIndex(index);
    // Starts from the top row remembered for this document and moves it only as far as needed to
    // show the highlighted row. With 10 visible rows, row 15 highlighted and a remembered top of
    // 2, the result is max(2, 15 - 10 + 1) = 6. The inner max(1, ...) covers a pane too low to
    // show a full row.
    auto top = FTopRows.find(serial);
    int wanted = top != FTopRows.end() ? top->second : TopIndex();
    wanted = std::min(wanted, index);
    wanted = std::max(wanted, index - std::max(1, VisibleRows()) + 1);
    if (wanted != TopIndex()) SetTopIndex(wanted);
    FTopRows[serial] = TopIndex();
    // The typed beginning belongs to the row it found, so it is dropped once the refresh moves the
    // highlight or scrolls the list.
    if (index != oldIndex || TopIndex() != oldTop) {
      FPrefix.clear();
      changed = true;
    }
    if (!Enabled()) SetEnabled(true);
  } else {
    FPrefix.clear();
    // No names and exactly one row means that the "no bookmark" text is already in place.
    if (!FNames.empty() || Count() != 1) {
      FNames.clear();
      TStringList items;
      items.Add(Txt(txtNoBookmarkInDocument));
      SetItems(items);
      changed = true;
    }
    SetItemIndex(-1);
    // Focus has to leave before the list is disabled below. After the Delete key it goes to the
    // parent and not to the document, so that further events of a key still held down do not reach
    // the text.
    if (Focused()) {
      if (FDeletePressed && Parent())
        Parent()->SetFocus();
      else
        FocusActiveDocument();
    }
    if (Enabled()) SetEnabled(false);
  }
  // The mark serves one refresh only; a later one without bookmarks hands the focus to the
  // document again.
  FDeletePressed = false;
  if (changed) {
    FRowHint->Hide();
    Invalidate();
  }
  FUserActions = true;
}

void TBookmarkPanel::DrawItem(int index, const TRect& rect, uint32_t state) {
  TCanvas& c = Canvas();
  // A selected row keeps the brush the canvas already has, which gives it the highlight
  // background.
  if (!(state & odSelected)) c.Brush = TBrushSpec{BackgroundValue()};
  c.FillRect(rect);
  if (index < 0 || index >= Items().Count()) return;
  if (state & odDisabled) c.Font.Color = GetSysColor(TSysColor::GrayText);
  const std::string& name = Items()[index];
  c.Brush.Style = TBrushStyle::bsClear;
  int32_t x = rect.Left + ScaleByUiFont(kMargin);
  std::u16string rest = Utf8ToUtf16(name);
  // The prefix is kept in UTF-8 but cut from the name in UTF-16, so its length is measured after
  // conversion: a letter of two bytes may be one unit. The name's own letters are drawn, whatever
  // case was typed.
  if (!FNames.empty() && BeginsWithNoCase(name, FPrefix)) {
    // The typed beginning stands out.
    const std::u16string head = rest.substr(0, Utf8ToUtf16(FPrefix).size());
    rest = rest.substr(head.size());
    const uint32_t style = c.Font.Style;
    c.Font.Style = style | fsBold;
    c.TextOutW(x, (rect.Top + rect.Bottom - c.TextExtentW(head).cy) / 2, head);
    x += c.TextExtentW(head).cx;
    c.Font.Style = style;
  }
  c.TextOutW(x, (rect.Top + rect.Bottom - c.TextExtentW(rest).cy) / 2, rest);
  c.Brush.Style = TBrushStyle::bsSolid;
  // Recording the top row at each drawing also catches scrolling by the user, which has no handler
  // of its own here.
  if (FSerial) FTopRows[FSerial] = TopIndex();
}

void TBookmarkPanel::KeyDown(uint16_t& key, TShiftState shift) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: FPrefix.clear(); break;
    case VK_DELETE:
      // Set before the command runs, since DeleteSelected ends in Refresh, which reads it to
      // decide where the focus goes.
      FDeletePressed = true;
      key = 0;
      ExecuteCommand(cmdDeleteBookmark);
      return;
    default: break;
  }
  TNonFlickListBox::KeyDown(key, shift);
}

void TBookmarkPanel::KeyPress(char16_t& ch) {
  // Control characters and the space are left to the list box; bookmark names hold no spaces.
  if (ch < 33 || FNames.empty()) {
    TNonFlickListBox::KeyPress(ch);
    return;
  }
  const int found = FindTypedName(FNames, FPrefix, ch);
  const int selected = ItemIndex();
  // The highlight stays where it is while it still matches. With "Part1" and "Part2", the second
  // highlighted and "par" typed, the search finds row 0, but row 1 begins with "par" as well and
  // is kept.
  if (found >= 0 && found != selected &&
      (selected < 0 || !BeginsWithNoCase(FNames[static_cast<size_t>(selected)], FPrefix)))
    UserSelect(found);
  // The bold beginning changes with each character, even when the highlight does not move.
  Invalidate();
  ch = 0;
}

void TBookmarkPanel::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TNonFlickListBox::MouseMove(shift, x, y);
  FRowHint->MouseMove(x, y);
  TDoc* doc = PaneDoc();
  if (!doc) return;
  if ((shift & ssLeft) && FUserActions) {
    const std::string name = SelectedName();
    // Dragging sends many moves over the same row; the comparison marks the interface dirty only
    // when the row's bookmark is not yet current.
    if (!name.empty() && DocFields(*doc).FindBookmark(Utf8ToUtf16(name)) != DocSelection(*doc).CurrentBookmark)
      MakeSelectedCurrent();
  }
  PreviewRowAt(*doc, x, y);
}

void TBookmarkPanel::PreviewRowAt(TDoc& doc, int32_t x, int32_t y) {
  // With hover previews on, the bookmark under the pointer is shown in the
  // document; anywhere else a running preview ends.
  const bool allowed = (ViewOptions.Flags & vfHoverPreviews) && !MouseCapture() && Enabled() &&
                       !DocSections(doc).EditedHeaderFooter && !FNames.empty();
  // Row -1 makes the lookup below give null, so a disallowed preview and a pointer outside the
  // rows both end in CancelRangePreview.
  const int row = allowed ? ItemAtPos(x, y) : -1;
  TField* bookmark = row >= 0 && row < static_cast<int>(FNames.size())
                         ? DocFields(doc).FindBookmark(Utf8ToUtf16(FNames[static_cast<size_t>(row)]))
                         : nullptr;
  if (!bookmark) {
    DocFormats(doc).CancelRangePreview();
    return;
  }
  // A copy, because the line numbers are changed below and the bookmark's own range must keep its
  // values.
  TTextRange range = *DocFields(doc).GetFieldRangePtr(bookmark);
  // An empty bookmark at a wrap point stands at the start of the later
  // line, where typing at it would go.
  if (range.Start.Pos == range.End.Pos && range.Start.Pos.Offset > 0)
    range.Start.Line = range.End.Line = LineNotLocated;
  DocFormats(doc).BeginRangePreview(nullptr, range, false);
}

void TBookmarkPanel::MouseLeave() {
  TNonFlickListBox::MouseLeave();
  FRowHint->Hide();
  if (TDoc* doc = PaneDoc()) DocFormats(*doc).CancelRangePreview();
}

void TBookmarkPanel::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  FPrefix.clear();
  // The list box moves the highlight first; only then does SelectedName give the clicked row. The
  // bookmark is made current even when its row was highlighted before.
  TNonFlickListBox::MouseDown(button, shift, x, y);
  if (button == TMouseButton::mbLeft && FUserActions) MakeSelectedCurrent();
}

void TBookmarkPanel::DblClick() {
  TNonFlickListBox::DblClick();
  GoToSelected();
}

void TBookmarkPanel::DoExit() {
  FPrefix.clear();
  TNonFlickListBox::DoExit();
}

void TBookmarkPanel::GoToSelected() {
  TDoc* doc = PaneDoc();
  // Taken before UpdateUiNow, so a rebuild of the rows there cannot change the target of the jump.
  const std::string name = SelectedName();
  if (!FUserActions || !doc || name.empty()) return;
  UpdateUiNow();
  // The preview has to end before the jump, which sets the real caret and selection.
  DocFormats(*doc).EndRangePreview(false);
  if (DocFields(*doc).GoToBookmark(Utf8ToUtf16(name), true, nullptr)) ShowCaretAfterJump(*doc);
  MarkUiDirty();
}

void TBookmarkPanel::RenameSelected() {
  TDoc* doc = PaneDoc();
  const std::string oldName = SelectedName();
  if (!doc || oldName.empty()) return;
  // The document may be closed while the dialog is open, so only its serial is kept and the
  // pointer is looked up again afterwards.
  const int32_t serial = DocState(*doc).Serial;
  std::string name = oldName;
  // This limit is shared by the users of the dialog, so it is set back to 0 as soon as the dialog
  // returns.
  StrEditMaxLength() = kMaxBookmarkName;
  const bool ok = TStrEditForm::Execute(name, Txt(txtRenameBookmarkCaption), [&oldName](const std::string& t) {
    // The bookmark's own name (in another case) is no clash.
    if (AnsiSameText(t, oldName)) {
      // The checks work on a copy, which leaves the typed text as it is.
      std::u16string copy = Utf8ToUtf16(t);
      if (IsReservedBookmarkName(copy)) return false;
      if (MakeValidBookmarkName(copy)) {
        InfoMsg(Txt(txtInvalidBookmarkName));
        return false;
      }
      return true;
    }
    return ValidateBookmarkName(Utf8ToUtf16(t));
  });
  StrEditMaxLength() = 0;
  doc = FindDocumentBySerial(serial);
  // The comparison is exact, so a change of case alone, such as "intro" to "Intro", is still
  // carried out.
  if (!ok || !doc || name == oldName) return;
  TPushedMode keep(DocCore(*doc), mfKeepPaneItems);
  TField* bookmark = DocFields(*doc).FindBookmark(Utf8ToUtf16(oldName));
  if (!bookmark) return;
  DocSelection(*doc).SetCurrentBookmark(bookmark);
  // One step: a bookmark that bore the new name goes with the rename.
  std::u16string newName = Utf8ToUtf16(name);
  DocState(*doc).DoOperation(ocEditFieldCode, bookmark, &newName, nullptr, nullptr, nullptr);
  // The index has to be rebuilt before the lookup by the new name can find the renamed field.
  DocFields(*doc).RebuildFieldIndex();
  DocSelection(*doc).SetCurrentBookmark(DocFields(*doc).FindBookmark(newName));

  // Gathered after the rename: these links still carry the old name in their codes, compared
  // without regard to case.
  std::vector<TField*> links;
  for (TField* link : BookmarkLinks(*doc))
    if (AnsiSameText(Utf16ToUtf8(ParseHyperlinkField(link->Code).Bookmark), oldName)) links.push_back(link);
  if (!links.empty() && ShowOptionalMessage(Txt(txtOptUpdateRenamedBookmarkLinks), mkConfirm,
                                            omUpdateRenamedLinks) == idYes) {
    DocState(*doc).EnterEmergencyScope();
    // The new codes are built completely before any step runs, because the steps hold references
    // into this vector and it must not grow afterwards. The screen tips are carried over; the
    // address stays empty.
    std::vector<std::u16string> codes;
    for (TField* link : links)
      codes.push_back(BuildHyperlinkField(u"", newName, ParseHyperlinkField(link->Code).ScreenTip));
    std::vector<std::function<void()>> steps;
    for (size_t i = 0; i < links.size(); ++i)
      steps.push_back([doc, &links, &codes, i] {
        DocState(*doc).DoOperation(ocEditFieldCode, links[i], &codes[i], nullptr, nullptr, nullptr);
      });
    (void)RunAsOneStep(*doc, steps);
    DocState(*doc).LeaveEmergencyScope();
  }
  MarkUiDirty();
  // If the links were not updated, they now name a bookmark that is gone and are offered for
  // selection here.
  SelectBrokenBookmarkLinks(*doc);
}

void TBookmarkPanel::DeleteSelected() {
  TDoc* doc = PaneDoc();
  const int first = ItemIndex();
  if (!doc || first < 0 || FNames.empty()) return;
  const int last = first;
  TPushedMode keep(DocCore(*doc), mfKeepPaneItems);
  // Worked out on the old list and resolved to a bookmark before the deletion, so Refresh finds
  // this neighbour as the current bookmark and highlights it.
  const int next = RowAfterDelete(static_cast<int32_t>(FNames.size()), first, last);
  DocSelection(*doc).SetCurrentBookmark(nullptr);
  DocSelection(*doc).CurrentBookmark =
      next >= 0 ? DocFields(*doc).FindBookmark(Utf8ToUtf16(FNames[static_cast<size_t>(next)])) : nullptr;
  // Names are copied out of FNames, since the rows may be rebuilt while the steps run. The steps
  // refer to the elements of this vector, which therefore must not change until they are done.
  std::vector<std::u16string> names;
  for (int i = first; i <= last; ++i) names.push_back(Utf8ToUtf16(FNames[static_cast<size_t>(i)]));
  // The bookmarks go, the text stays: so does the caret.
  const TCaretPos caret = DocSelection(*doc).Caret;
  std::vector<std::function<void()>> steps;
  for (std::u16string& name : names)
    steps.push_back([doc, &name] { DocState(*doc).DoDataOperation(ocRemoveBookmark, &name); });
  (void)RunAsOneStep(*doc, steps);
  // Puts the caret back, with its line, only if the operation moved it.
  if (DocSelection(*doc).Caret.Pos != caret.Pos) {
    DocSelection(*doc).PlaceCaret(caret.Pos.Par, caret.Pos.Offset, caret.Line, 0);
    DocSelection(*doc).SelectionChanged();
  }
  DocFields(*doc).RebuildFieldIndex();
  MarkUiDirty();
  SelectBrokenBookmarkLinks(*doc);
  // Done at once and not left to the next update, so that FDeletePressed is still set when the
  // last bookmark goes.
  Refresh();
}

void TBookmarkPanel::LinkSelectionToSelected() {
  TDoc* doc = PaneDoc();
  const std::string name = SelectedName();
  if (!doc || name.empty()) return;
  TPushedMode keep(DocCore(*doc), mfKeepPaneItems);
  // An empty address with a bookmark name is the form that BookmarkLinks recognises later.
  std::u16string code = BuildHyperlinkField(u"", Utf8ToUtf16(name), u"");
  // The links inside the selection give way to the new one in the same
  // operation.
  DocState(*doc).DoDataOperation(ocInsertHyperlink, &code);
  MarkUiDirty();
}

void SelectBrokenBookmarkLinks(TDoc& doc) {
  std::vector<TField*> broken;
  // A link counts as broken when no bookmark of its name is found; links with an address never get
  // here.
  for (TField* link : BookmarkLinks(doc))
    if (!DocFields(doc).FindBookmark(ParseHyperlinkField(link->Code).Bookmark)) broken.push_back(link);
  if (broken.empty()) return;
  if (ShowOptionalMessage(Txt(txtOptSelectBrokenHyperlinks), mkConfirm, omSelectBrokenLinks) != idYes) return;
  // The links lie outside headers and footers, so editing there has to end before they can be
  // selected.
  if (DocSections(doc).EditedHeaderFooter) GetDocViewService().LeaveHeaderFooterEditing(doc);
  SelectFieldRanges(doc, broken);
  MarkUiDirty();
}

namespace {

class TBookmarksPane : public TBoardPane {
 public:
  explicit TBookmarksPane(TWinControl* host) {
    // The host is the list's owner, so the pane keeps a plain pointer and does not delete it.
    FList = new TBookmarkPanel(host);
    FList->SetParent(host);
    FList->Align = TAlign::alClient;
    host->AlignControls();
    FList->Refresh();
  }
  TControl* Control() override { return FList; }
  void Refresh() override { FList->Refresh(); }

 private:
  TBookmarkPanel* FList;
};

class TBookmarkPaneCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdGoToBookmark || id == cmdRenameBookmark || id == cmdDeleteBookmark || id == cmdLinkToBookmark;
  }
  void Execute(TCommandId id, const void*) override {
    TBookmarkPanel* panel = GetBookmarkPanel();
    // The commands stay registered while no panel exists and then do nothing.
    if (!panel) return;
    switch (id) {
      case cmdGoToBookmark: panel->GoToSelected(); break;
      case cmdRenameBookmark: panel->RenameSelected(); break;
      case cmdDeleteBookmark: panel->DeleteSelected(); break;
      case cmdLinkToBookmark: panel->LinkSelectionToSelected(); break;
      default: break;
    }
  }
};

TBookmarkPaneCommands gCommands;

}  // namespace

void RegisterBookmarkPane() {
  // Pane 1 must agree with the board's command table, whose row 1 holds the bookmark commands.
  RegisterBoardPane(1, [](TWinControl* host) { return std::make_unique<TBookmarksPane>(host); });
  AddCommandFamilyPart(TCommandFamily::Edit, &gCommands);
  SetPaneSelectionCounter(TCommandPane::Bookmarks, [] {
    TBookmarkPanel* panel = GetBookmarkPanel();
    // A hidden panel counts as having no selection, even if a row is highlighted.
    return panel && panel->Showing() ? panel->SelectionCount() : 0;
  });
}

// Undoes the registration in reverse order.
void UnregisterBookmarkPane() {
  SetPaneSelectionCounter(TCommandPane::Bookmarks, nullptr);
  RemoveCommandFamilyPart(TCommandFamily::Edit, &gCommands);
  UnregisterBoardPane(1);
}
