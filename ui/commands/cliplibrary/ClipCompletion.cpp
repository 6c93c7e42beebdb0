/*
 * Turns an asterisk pattern typed before the caret into a popup of matching clips or folders, and
 * replaces the pattern with the clip that is picked. The document window reaches it through the
 * hook, which starts a search after a typed character and handles keys while the popup is up. One
 * shared state carries the matches, the highlighted row and the pattern's range from the search to
 * the painter, the key handling and the insertion. Picking a folder runs the search step again on
 * that folder. Picking a clip deletes the pattern and then inserts, with both steps chained in the
 * undo list.
 */
#include "ui/commands/cliplibrary/ClipCompletion.h"

#include <algorithm>
#include <memory>

#include "document/editing/cliplibrary/ClipFiles.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/TextCompare.h"
#include "platform/controls/HintWindow.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/docwindow/form/ClipCompletionHook.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// "ClipLib" flags: clip names are replaced as you type.
constexpr uint32_t clReplaceAsYouType = 4;
// The name of an Insert Clip step.
constexpr uint8_t opnInsertClip = 55;
// Sizes, pixels at 96 dpi.
constexpr int32_t kMargin = 4, kThumbRow = 40;

// Items and Folders run in parallel: for a clip row Folders[i] is the folder that holds it, for a
// folder row the folder itself. The folder pointers are not owned here. Start and End mark the
// pattern in the document, and Serial is the document state's value when the list was made.
struct TCompletion {
  std::vector<std::string> Items;
  std::vector<TClipLibFolder*> Folders;
  int Index = -1;
  bool FolderItems = false;
  bool Thumbnails = false;
  int32_t Serial = 0;
  TTextPos Start{}, End{};
  std::unique_ptr<THintWindow> Popup;
};

// One state for the whole program, made at first use, so there is at most one popup however many
// documents are open.
TCompletion& State() {
  static TCompletion state;
  return state;
}

std::string FileOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folder paths end with a slash, which must go first or FileOf would return an empty name:
// "Clips/Images/" becomes "Clips/Images" and then "Images".
std::string FolderNameOf(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p.back() == '/') p.pop_back();
  return FileOf(p);
}

std::string ItemText(const std::string& item, bool folder) {
  return folder ? ClipFolderDisplayName(FolderNameOf(item)) : ClipDisplayName(FileOf(item));
}

// Painting, placing and paging all take the row height from here, so Thumbnails must be set before
// Place measures the popup.
int32_t RowHeight() { return State().Thumbnails ? ScaleByDpi(kThumbRow) : ScaledItemHeight18(); }
int32_t LabelHeight() { return ScaledItemHeight18() + ScaleByDpi(kMargin); }

// Draws straight from the shared state, so a change to Index needs no more than an Invalidate.
// With thumbnails the selected row gets a black frame instead of the highlight colour, which
// leaves the picture's own background as it is.
void PaintPopup(THintWindow* w) {
  TCompletion& s = State();
  TCanvas& c = w->Canvas();
  const TRect all = w->ClientRect();
  c.Brush.Color = GetSysColor(TSysColor::Window);
  c.FillRect(all);
  c.Brush.Color = GetSysColor(TSysColor::BtnShadow);
  c.FrameRect(all);
  c.Font = GetMessageFont();
  c.Font.Color = GetSysColor(TSysColor::WindowText);
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t m = ScaleByDpi(kMargin);
  c.TextOut(m, m / 2, Txt(s.FolderItems ? txtClipPopupFolders : txtClipPopupClips));
  const int32_t row = RowHeight();
  int32_t y = LabelHeight();
  for (size_t i = 0; i < s.Items.size(); ++i, y += row) {
    const TRect r{1, y, all.Right - 1, y + row};
    const bool selected = static_cast<int>(i) == s.Index;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = selected && !s.Thumbnails ? GetSysColor(TSysColor::Highlight) : GetSysColor(TSysColor::Window);
    c.FillRect(r);
    c.Font.Color = selected && !s.Thumbnails ? GetSysColor(TSysColor::HighlightText)
                                             : GetSysColor(TSysColor::WindowText);
    int32_t x = r.Left + m;
    if (s.Thumbnails && !s.FolderItems) {
      const TBitmap& thumb = GetInlinePreviewCache().GetPreview(s.Items[i], s.Folders[i]);
      c.Draw(r.Left + 1, r.Top, thumb);
      x = r.Left + 1 + ClipThumbnailPixels + m;
      if (selected) {
        c.Brush.Color = clBlack;
        c.FrameRect(r);
      }
    }
    c.Brush.Style = TBrushStyle::bsClear;
    // Centres the text in the row: a row of 40 with text 16 high starts it 12 below the row's top.
    c.TextOut(x, r.Top + (row - c.TextHeight("Ag")) / 2, ItemText(s.Items[i], s.FolderItems));
  }
  c.Brush.Style = TBrushStyle::bsSolid;
}

// Makes the window on first use. It has no owner control; the shared state owns it until
// UnregisterClipNameCompletion frees it.
THintWindow& Popup() {
  TCompletion& s = State();
  if (!s.Popup) {
    s.Popup = std::make_unique<THintWindow>(nullptr);
    s.Popup->OnPaint = [](TControl* c) { PaintPopup(static_cast<THintWindow*>(c)); };
  }
  return *s.Popup;
}

// The folder whose clips "***" looks at: the pane's, else the selected
// clip's.
std::string CurrentFolder() {
  if (TClipLibPanel* panel = GetClipLibPanel(); panel && !panel->CurrentFolder().empty())
    return panel->CurrentFolder();
  const std::string& clip = SelectedClip();
  const size_t slash = clip.rfind('/');
  return slash == std::string::npos ? std::string() : clip.substr(0, slash + 1);
}

// Sizes the popup to its widest row and shows it at the caret. It may shorten the lists, so it has
// to run after they are filled and Index is set.
void Place(TDocForm& form) {
  TCompletion& s = State();
  TDoc& doc = *form.Doc();
  THintWindow& w = Popup();
  w.Canvas().Font = GetMessageFont();
  const int32_t m = ScaleByDpi(kMargin);
  int32_t width = w.Canvas().TextWidth(Txt(s.FolderItems ? txtClipPopupFolders : txtClipPopupClips)) + 2 * m;
  for (const std::string& item : s.Items)
    width = std::max(width, w.Canvas().TextWidth(ItemText(item, s.FolderItems)) + 2 * m +
                                (s.Thumbnails ? ClipThumbnailPixels + m : 0));
  const TRect work = GetMonitorWorkArea(&form);
  // Rows may take two fifths of the work area: 1000 pixels high with rows of 20 gives 400 / 20 =
  // 20 rows. At least one row is kept on a very low screen.
  const int32_t maxRows = std::max(1, (work.Height() * 2 / 5) / RowHeight());
  const int32_t rows = std::min<int32_t>(static_cast<int32_t>(s.Items.size()), maxRows);
  // The popup does not scroll, so matches beyond the last row are dropped from both lists and
  // Index is pulled back onto a row that exists.
  if (s.Items.size() > static_cast<size_t>(rows)) {
    s.Items.resize(static_cast<size_t>(rows));
    s.Folders.resize(static_cast<size_t>(rows));
    s.Index = std::min(s.Index, rows - 1);
  }
  const int32_t height = LabelHeight() + rows * RowHeight() + 2;
  const TPoint below = form.ClientToScreen(
      TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY + std::max(1, DocSelection(doc).CaretFontHeight)});
  const TPoint above = form.ClientToScreen(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
  int32_t top = below.Y;
  // Without room below the caret line the popup goes above it, its bottom edge at the caret's top.
  if (top + height > work.Bottom) top = above.Y - height;
  // The inner max keeps the upper limit from falling below the lower one when the popup is wider
  // than the work area; std::clamp requires that order.
  int32_t left = std::clamp(below.X, work.Left, std::max(work.Left, work.Right - width));
  w.ActivateHint(TRect{left, top, left + width, top + height});
  w.Invalidate();
}

class TCompletionHook : public TClipCompletionHook {
 public:
  void CharTyped(TDocForm& form) override {
    if (ClipLibraryOptions.Flags & clReplaceAsYouType) ShowClipNameCompletion(form, nullptr);
  }
  // Returns true for a key it has acted on and false for one the document should still get.
  bool Key(TDocForm& form, uint16_t key, TShiftState shift) override {
    if (!ClipNameCompletionShown()) return false;
    TCompletion& s = State();
    // The pattern's range is only meaningful in the document state it was taken from. With another
    // document or none in the form, the popup closes and the key passes on.
    if (!form.Doc() || DocState(*form.Doc()).Serial != s.Serial) {
      HideClipNameCompletion();
      return false;
    }
    const int count = static_cast<int>(s.Items.size());
    // A page is one row less than the popup can hold, so one row stays in view as a landmark: 20
    // possible rows move by 19.
    const int page = std::max(1, (GetMonitorWorkArea(&form).Height() * 2 / 5) / RowHeight() - 1);
    int index = s.Index;
    switch (key) {
      case VK_RETURN:
        // Enter with a modifier leaves the switch with the index unchanged; the check after the
        // switch then closes the popup and passes the key on.
        if (shift != 0) break;
        AcceptClipCompletion(form);
        return true;
      case VK_ESCAPE: CancelClipCompletion(form); return true;
      case VK_UP: index = std::max(0, index - 1); break;
      case VK_DOWN: index = std::min(count - 1, index + 1); break;
      case VK_PRIOR: index = std::max(0, index - page); break;
      case VK_NEXT: index = std::min(count - 1, index + page); break;
      case VK_HOME: index = 0; break;
      case VK_END: index = count - 1; break;
      // Pressing a modifier by itself must not close the popup, since it may be the start of a
      // capital letter in the pattern.
      case VK_SHIFT:
      case VK_CONTROL:
      case VK_MENU: return false;
      default:
        // A character goes on with the pattern; anything else ends it.
        if ((shift & (ssCtrl | ssAlt)) || key == VK_BACK || key == VK_DELETE || key == VK_TAB || key == VK_LEFT ||
            key == VK_RIGHT)
          HideClipNameCompletion();
        return false;
    }
    if (key == VK_RETURN) {
      HideClipNameCompletion();
      return false;
    }
    SetClipCompletionIndex(index);
    return true;
  }
  void Hide() override { HideClipNameCompletion(); }
};

TCompletionHook gHook;

// Deletes the pattern as a step undone with the typing before it.
bool DeletePattern(TDoc& doc) {
  TDocUndo& undo = DocUndo(doc);
  TCompletion& s = State();
  // The stored range is checked against the document as it is now: one existing paragraph, not
  // empty, and not past the paragraph's end.
  if (s.Start.Par != s.End.Par || s.Start.Par < 0 || s.Start.Par >= DocCore(doc).ParCount() ||
      s.End.Offset > DocCore(doc).GetParLength(s.End.Par) || s.Start.Offset >= s.End.Offset)
    return false;
  // An unchanged undo index after the operation means that nothing was deleted, and the caller
  // must not touch the last step as if it were the deletion.
  const int32_t before = undo.UndoIndex;
  // The operation gets pointers to copies, so the range in the shared state stays as it was.
  TTextPos start = s.Start, end = s.End;
  DocState(doc).DoValueRangeOperation(ocDeleteSelection, nullptr, &start, &end);
  if (undo.UndoIndex == before) return false;
  // At index 0 there is no earlier step to chain to.
  if (undo.UndoIndex >= 1) static_cast<TOperation*>(undo.UndoList->Items(undo.UndoIndex))->Flags |= ofChained;
  return true;
}

}  // namespace

bool ClipNameCompletionShown() { return State().Popup && State().Popup->Visible(); }
const std::vector<std::string>& ClipCompletionItems() { return State().Items; }
int ClipCompletionIndex() { return State().Index; }
TTextPos ClipCompletionStart() { return State().Start; }
TTextPos ClipCompletionEnd() { return State().End; }

// An index outside the list is ignored, so Index keeps pointing at a row.
void SetClipCompletionIndex(int index) {
  TCompletion& s = State();
  if (index < 0 || index >= static_cast<int>(s.Items.size())) return;
  s.Index = index;
  if (s.Popup) s.Popup->Invalidate();
}

// Only the window goes away. The items, the index and the pattern's range stay, and both accepting
// and cancelling rely on the range after hiding.
void HideClipNameCompletion() {
  if (ClipNameCompletionShown()) State().Popup->Hide();
}

// Gathers matches from the given folder or from the pattern before the caret, sorts them and shows
// them. Every way out that finds nothing to offer also hides a popup left from an earlier call.
// The folder branch leaves Start and End alone, so a clip picked there still replaces the pattern
// that led to the folder.
void ShowClipNameCompletion(TDocForm& form, TClipLibFolder* folder) {
  TDoc* doc = form.Doc();
  if (!doc) return;
  TCompletion& s = State();
  std::vector<TClipMatch> matches;
  bool folders = false;
  if (folder) {
    if (folder->Files.empty()) {
      HideClipNameCompletion();
      InfoMsg(Txt(txtClipFolderEmpty));
      return;
    }
    for (const TClipFile& file : folder->Files) matches.push_back({folder->Path + file.Name, folder});
  } else {
    if (DocSelection(*doc).HasSelection()) {
      HideClipNameCompletion();
      return;
    }
    const TTextPos caret = DocSelection(*doc).Caret.Pos;
    // Only a limited stretch before the caret is read, which keeps the search short in long
    // paragraphs.
    const int32_t from = std::max(0, caret.Offset - static_cast<int32_t>(ClipPatternReach));
    std::u16string text;
    if (TPar* par = caret.Par >= 0 && caret.Par < DocCore(*doc).ParCount() ? DocCore(*doc).GetPar(caret.Par) : nullptr)
      for (int32_t i = from; i < caret.Offset; ++i) text += par->GetChar(i);
    TClipNamePattern pattern;
    if (!FindClipNamePattern(text, pattern)) {
      HideClipNameCompletion();
      return;
    }
    TClipLibrary& library = GetClipLibrary();
    TClipLibPanel* panel = GetClipLibPanel();
    // The pane showing rescans by itself; otherwise the tree is read now and
    // the pane told to rebuild from it.
    if (!library.Root() || !(panel && panel->Showing())) {
      (void)library.Refresh();
      RequestClipLibraryRescan(true);
    }
    FindClipsByPrefix(library.Root(), pattern.Prefix, pattern.Mode, CurrentFolder(), matches);
    folders = pattern.Mode == cmFolders;
    // The pattern's start counts from the beginning of the text read, not of the paragraph:
    // reading from offset 10 and finding the pattern at 35 gives offset 45.
    s.Start = MakePos(caret.Par, from + static_cast<int32_t>(pattern.Start));
    s.End = caret;
  }
  if (matches.empty()) {
    HideClipNameCompletion();
    return;
  }
  // Sorted by the name shown; the path decides between equal names, so clips of the same name in
  // different folders keep a fixed order.
  std::sort(matches.begin(), matches.end(), [folders](const TClipMatch& a, const TClipMatch& b) {
    const std::string an = ItemText(a.Path, folders), bn = ItemText(b.Path, folders);
    const int c = AnsiCompareText(an, bn);
    return c != 0 ? c < 0 : a.Path < b.Path;
  });
  // Copied before the list is cleared, so the same item stays highlighted while typing narrows the
  // matches. If it is gone, the first row is taken.
  const std::string highlighted = s.Index >= 0 && s.Index < static_cast<int>(s.Items.size()) ? s.Items[s.Index] : "";
  s.Items.clear();
  s.Folders.clear();
  s.Thumbnails = false;
  for (const TClipMatch& m : matches) {
    s.Items.push_back(m.Path);
    s.Folders.push_back(m.Folder);
    // One match from an image or symbol folder switches all rows to the taller thumbnail layout,
    // because the rows share one height.
    if (!folders && (IsClipInImagesFolder(m.Folder) || IsClipInSymbolsFolder(m.Folder))) s.Thumbnails = true;
  }
  s.FolderItems = folders;
  s.Serial = DocState(*doc).Serial;
  const auto at = std::find(s.Items.begin(), s.Items.end(), highlighted);
  s.Index = at == s.Items.end() ? 0 : static_cast<int>(at - s.Items.begin());
  Place(form);
}

// Puts the highlighted clip in place of the pattern, or opens the highlighted folder. If the
// pattern can't be deleted nothing is inserted.
void AcceptClipCompletion(TDocForm& form) {
  TCompletion& s = State();
  TDoc* doc = form.Doc();
  if (!doc || s.Index < 0 || s.Index >= static_cast<int>(s.Items.size())) {
    HideClipNameCompletion();
    return;
  }
  if (s.FolderItems) {
    ShowClipNameCompletion(form, s.Folders[static_cast<size_t>(s.Index)]);
    return;
  }
  const std::string clip = s.Items[static_cast<size_t>(s.Index)];
  HideClipNameCompletion();
  if (!DeletePattern(*doc)) return;
  // Taken now, while the deletion is the current step; after the insertion the index points
  // elsewhere.
  TOperation* deletion = static_cast<TOperation*>(DocUndo(*doc).UndoList->Items(DocUndo(*doc).UndoIndex));
  // A copy, because SelectedClip returns a reference and the selection is changed for the
  // insertion and put back afterwards.
  const std::string previous = SelectedClip();
  SetSelectedClip(clip);
  const int32_t before = DocUndo(*doc).UndoIndex;
  // Inserted where the pattern was, without smart spacing.
  {
    uint32_t& flags = EditOptions.Flags;
    const uint32_t saved = flags;
    flags &= ~0x20u;
    (void)InsertClip(*doc, clip);
    // Restores just the one bit, so other flags changed during the insertion survive: 0x21 becomes
    // 0x01 for the insertion and 0x21 again after it.
    flags = (flags & ~0x20u) | (saved & 0x20u);
  }
  SetSelectedClip(previous);
  // Only when a step was really added is it chained to the deletion, which then takes the name of
  // the insertion. Otherwise the deletion stays a step of its own.
  if (DocUndo(*doc).UndoIndex > before) {
    auto* insertion = static_cast<TOperation*>(DocUndo(*doc).UndoList->Items(DocUndo(*doc).UndoIndex));
    insertion->Flags |= ofChained;
    deletion->NameIndex = opnInsertClip;
  }
  form.RecreateCaret();
  form.Invalidate();
}

void CancelClipCompletion(TDocForm& form) {
  HideClipNameCompletion();
  if (TDoc* doc = form.Doc()) (void)DeletePattern(*doc);
  form.RecreateCaret();
  form.Invalidate();
}

void RegisterClipNameCompletion() { SetClipCompletionHook(&gHook); }

// The hook is removed first, so no key or character can bring the popup back while it is being
// freed.
void UnregisterClipNameCompletion() {
  SetClipCompletionHook(nullptr);
  HideClipNameCompletion();
  State().Popup.reset();
}
