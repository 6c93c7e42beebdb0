// The List Gallery of the list format dialog: loading a format from it,
// adding the edited one, and editing, deleting, moving and restoring its
// formats.
#include "ui/dialogs/lists/ListFormatDialog.h"

#include <algorithm>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/lists/ListOperations.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DialogCommandBars.h"
#include "foundation/seams/EnlargedPreviews.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/lists/BulletPictureSizeDialog.h"
#include "ui/dialogs/lists/LevelTextEdit.h"
#include "ui/dialogs/lists/ListFormatParts.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

// Compares by address, so an equal but separate list is not found. The first match wins, and -1
// means the box holds no such entry, which several callers hand straight on or test before
// selecting.
int IndexOfObject(const TListBox& box, const void* object) {
  for (int i = 0; i < box.Count(); ++i)
    if (box.Items().Objects(i) == object) return i;
  return -1;
}

}  // namespace

// Null has two meanings here: no row is highlighted, or the highlighted row is the "(None)" entry,
// whose object is null. A caller that must tell them apart checks ItemIndex itself, as
// LoadGalleryItem does.
TAutoList* TListForm::HighlightedGalleryList() const {
  const int i = FGallery->ItemIndex();
  if (i < 0 || i >= FGallery->Count()) return nullptr;
  return static_cast<TAutoList*>(FGallery->Items().Objects(i));
}

// With no row highlighted the dialog keeps its state. The "(None)" row clears both the edited and
// the associated list. Any other row is copied into the dialog's document and becomes the working
// list of its kind, so later edits do not reach the gallery's own list.
void TListForm::LoadGalleryItem() {
  const int i = FGallery->ItemIndex();
  if (i < 0) return;
  TAutoList* chosen = HighlightedGalleryList();
  if (!chosen) {
    FEdited = nullptr;
    FAssociated = nullptr;
    Refresh();
    return;
  }
  const int kind = chosen->GetKind();
  // Replacing the working list drops the previous one of this kind, which FEdited may still point
  // to, so FEdited is set again before anything else uses it.
  FWorking[kind] = CopyListInto(*chosen, FDoc);
  FEdited = FWorking[kind].get();
  // An outline list also seeds the per-level stores that SetLevelType swaps from. Simple lists
  // have just level 0 to edit, so the level goes back to it.
  if (kind == lkOutline)
    StoreOutlineLevels(*FEdited);
  else
    FLevel = 0;
  Refresh();
}

// Adds a copy of the edited list. If the gallery already holds an equal one, that row is shown and
// the user must confirm the duplicate; answering no leaves the gallery as it was, with the equal
// list highlighted.
void TListForm::AddToGallery() {
  if (!FEdited || FEdited == UndefinedListMarker() || !ValidateChildEdits()) return;
  const int32_t found = FindInGallery(*FEdited);
  if (found >= 0) {
    // The equal list is shown and selected first.
    TAutoList* same = DocLists(*ListGalleryDoc()).GetAutoList(found);
    // The box can show fewer lists than the gallery holds, so the gallery index is not a row
    // number and the row is looked up by pointer.
    const int index = IndexOfObject(*FGallery, same);
    if (index >= 0) {
      FGallery->SetItemIndex(index);
      const int top = FGallery->TopIndex();
      const int shown = std::max(1, FGallery->VisibleItemCount());
      // Scrolls just when the row is out of view. With top row 4 and 3 visible rows, rows 4 to 6
      // stay put and row 7 becomes the new top row.
      if (index < top || index >= top + shown) FGallery->SetTopIndex(index);
      UpdateGalleryButtons();
    }
    if (ShowMessageBox(Txt(txtListGalleryDuplicate), mkConfirm, mbYesNo) != idYes) return;
  }
  TAutoList* added = AddGalleryList(CopyListInto(*FEdited, *ListGalleryDoc()));
  GalleryChanged();
  FillGallery();
  // FillGallery rebuilt the rows and set no selection for gallery lists, so the added list is
  // found again by its pointer.
  const int index = IndexOfObject(*FGallery, added);
  if (index >= 0) FGallery->SetItemIndex(index);
  UpdateGalleryButtons();
}

// Gallery lists are changed in place and not held back until the dialog is confirmed, so the
// Cancel button is recaptioned Close once something has changed.
void TListForm::GalleryChanged() {
  MarkGalleryChanged();
  if (TDlgButtons* row = DlgButtons())
    if (TDlgButton* cancel = row->Button(dbkCancel)) cancel->SetCaption(Txt(txtListDialogClose));
}

// Opens a nested list dialog on the gallery document, starting from a copy of the default list of
// the kind being edited, or of the simple bulleted kind when no list is edited. Nothing is added
// unless the dialog is confirmed and also returns a list.
void TListForm::NewGalleryItem() {
  TDoc* gallery = ListGalleryDoc();
  if (!gallery) return;
  const bool edited = FEdited && FEdited != UndefinedListMarker();
  const int kind = edited ? FEdited->GetKind() : lkSimpleBulleted;
  const TAutoList* base = GalleryDefaultList(kind);
  std::unique_ptr<TAutoList> start = base ? CopyListInto(*base, *gallery) : NewAutoList();
  // Without a default list a fresh one is used; Simple separates outline from the two simple
  // kinds, but does not tell bulleted from numbered.
  if (!base) start->Simple = kind != lkOutline;
  std::unique_ptr<TAutoList> result;
  int32_t level = FLevel;
  // While a list is edited the box shows just lists of its kind, so the nested dialog is given the
  // fixed-kind flag; otherwise a new list of another kind would be filtered out by FillGallery.
  if (!ExecuteListFormatDialog(*gallery, start.get(), result, level, Txt(txtNewListFormatCaption), nullptr,
                               edited ? lfdFixedKind : 0) ||
      !result)
    return;
  TAutoList* added = AddGalleryList(CopyListInto(*result, *gallery));
  GalleryChanged();
  FillGallery();
  const int index = IndexOfObject(*FGallery, added);
  if (index >= 0) FGallery->SetItemIndex(index);
  UpdateGalleryButtons();
}

void TListForm::EditGalleryItem() {
  TAutoList* list = HighlightedGalleryList();
  TDoc* gallery = ListGalleryDoc();
  if (!list || !gallery) return;
  std::unique_ptr<TAutoList> result;
  // A simple list opens at level 0, while an outline list opens at the level now shown in this
  // dialog.
  int32_t level = list->IsSimple() ? 0 : FLevel;
  if (!ExecuteListFormatDialog(*gallery, list, result, level, Txt(txtEditListFormatCaption), nullptr, lfdFixedKind) ||
      !result)
    return;
  // The gallery list keeps its place; its levels become the edited ones,
  // whose pictures the nested dialog registered in the gallery.
  list->Assign(*result);
  GalleryChanged();
  // The list object and its row are unchanged, so a repaint is enough and the selection and scroll
  // position survive.
  FGallery->Invalidate();
  UpdateGalleryButtons();
}

// The default list of a kind cannot be deleted: the user gets a message naming the kind instead.
// Other lists go after a confirmation.
void TListForm::DeleteGalleryItem() {
  TAutoList* list = HighlightedGalleryList();
  if (!list) return;
  if (IsGalleryDefault(list)) {
    const uint16_t names[3] = {txtListKindSimpleBulleted, txtListKindSimpleNumbered, txtListKindOutline};
    InfoMsg(::Format(Txt(txtListGalleryNoDeleteDefault), {Txt(names[std::clamp(list->GetKind(), 0, 2)])}));
    return;
  }
  if (ShowMessageBox(Txt(txtListGalleryConfirmDelete), mkConfirm, mbYesNo) != idYes) return;
  // The row is read before FillGallery clears the box. After the deletion the list pointer must
  // not be used, and the box still refers to it until it is refilled.
  int index = FGallery->ItemIndex();
  (void)DeleteGalleryList(list);
  FillGallery();
  // Selects the row that moved up into the gap, or the new last row. Deleting row 5 of six leaves
  // five rows, and min(5, 4) selects row 4; an empty box gives -1, no selection.
  FGallery->SetItemIndex(std::min(index, FGallery->Count() - 1));
  GalleryChanged();
  UpdateGalleryButtons();
}

void TListForm::SetGalleryItemDefault() {
  TAutoList* list = HighlightedGalleryList();
  if (!list) return;
  SetGalleryDefault(list);
  GalleryChanged();
  // The order of the rows does not change; PaintGalleryItem asks IsGalleryDefault while drawing,
  // so a repaint moves the default mark.
  FGallery->Invalidate();
  UpdateGalleryButtons();
}

void TListForm::MoveGalleryItem(int step) {
  TAutoList* list = HighlightedGalleryList();
  if (!list || !MoveGalleryList(list, step)) return;
  GalleryChanged();
  // Refilling clears the box, so the scroll position is saved first and the moved list is then
  // selected again by pointer.
  const int top = FGallery->TopIndex();
  FillGallery();
  FGallery->SetTopIndex(top);
  const int index = IndexOfObject(*FGallery, list);
  if (index >= 0) FGallery->SetItemIndex(index);
  UpdateGalleryButtons();
}

// Does nothing for a gallery that is not customized. GalleryChanged is not called here; just its
// change of the button caption is repeated.
void TListForm::RestoreGallery() {
  if (!IsListGalleryCustomized()) return;
  if (ShowMessageBox(Txt(txtListGalleryConfirmRestore), mkConfirm, mbYesNo) != idYes) return;
  RestoreDefaultListGallery();
  if (TDlgButtons* row = DlgButtons())
    if (TDlgButton* cancel = row->Button(dbkCancel)) cancel->SetCaption(Txt(txtListDialogClose));
  // The lists the dialog showed are gone: the working lists were copies.
  Refresh();
}

// On the style tab the rows are the style formats, with the associated one selected. Otherwise
// they are the optional "(None)" row and the gallery lists, and the selection is left to the
// caller.
void TListForm::FillGallery() {
  FGallery->Clear();
  if (FStyleTab) {
    for (TAutoList* format : FStyleFormats) FGallery->AddItem(std::string(), format);
    FGallery->SetItemIndex(IndexOfObject(*FGallery, FAssociated));
    return;
  }
  // The null object is what marks this row as "(None)" for HighlightedGalleryList, the painter and
  // the hit test.
  if (FFlags & lfdNoneEntry) FGallery->AddItem(Txt(txtNone), nullptr);
  TDoc* gallery = ListGalleryDoc();
  if (!gallery) return;
  // While a list is edited, just gallery lists of the same kind are shown; with none, or with the
  // undefined marker, no kind is left out.
  const bool list = FEdited && FEdited != UndefinedListMarker();
  for (int32_t i = 0; i < DocLists(*gallery).AutoListCount(); ++i) {
    TAutoList* item = DocLists(*gallery).GetAutoList(i);
    if (list && item->GetKind() != FEdited->GetKind()) continue;
    FGallery->AddItem(std::to_string(i), item);
  }
}

void TListForm::UpdateGalleryButtons() {
  TDialogCommandBarHost& host = GetDialogCommandBarHost();
  for (TControl* bar : {FAddBar, FGalleryBar, FStyleBar})
    if (bar && bar->Visible()) host.UpdateBar(bar);
  // The hint names the kind of the highlighted list, because defaults are kept per kind. With no
  // list highlighted, or on the style tab, the previous hint stays.
  if (TControl* button = CommandButton(lfcSetDefault))
    if (TAutoList* list = HighlightedGalleryList(); list && !FStyleTab) {
      const uint16_t names[3] = {txtListKindSimpleBulleted, txtListKindSimpleNumbered, txtListKindOutline};
      button->Hint = ::Format(Txt(txtListSetDefaultHint), {Txt(names[std::clamp(list->GetKind(), 0, 2)])});
    }
}

// Draws one gallery cell and records in GalleryInfos whether its preview was cut; GalleryHitTest
// reads that record later to offer the enlarged preview.
void TListForm::PaintGalleryItem(int index, const TRect& rect, uint32_t state) {
  TCanvas& c = FGallery->Canvas();
  auto* list = static_cast<TAutoList*>(FGallery->Items().Objects(index));
  const TColor frame = (state & odSelected) ? InterfaceColors.Highlight : InterfaceColors.Surface;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = frame;
  c.FillRect(rect);
  // The two pixels left around the preview show the selection colour. GalleryHitTest uses the same
  // inset, so both must change together.
  const TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  std::vector<TListPreviewInfo>& infos = FSources->GalleryInfos;
  // The records grow as rows are painted and may be fewer than the rows. Clearing the entry before
  // drawing keeps the result of an earlier list in this row from surviving.
  if (index >= 0 && static_cast<size_t>(index) >= infos.size()) infos.resize(static_cast<size_t>(index) + 1);
  TListPreviewInfo* info = index >= 0 ? &infos[static_cast<size_t>(index)] : nullptr;
  if (info) *info = TListPreviewInfo{};
  GenerateListPreview(list ? list : nullptr, 0, FStyleTab ? &FDoc : ListGalleryDoc(), 0xFFFFFF, info, nullptr,
                      list && !FStyleTab && IsGalleryDefault(list) ? lpfDefaultMark : 0, kAutoPreviewRows, inner, c);
  if (!list) {
    // "(None)": the entry's own text over the preview's "(No list)".
    c.Brush.Color = 0xFFFFFF;
    c.FillRect(inner);
    // A clear brush keeps the text from filling its own background; the position then centres it,
    // so a 40 pixel text in a 100 pixel cell starts 30 pixels in.
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font = FGallery->Font();
    c.Font.Color = InterfaceColors.Text;
    const std::string text = Txt(txtNone);
    c.TextOut(inner.Left + (inner.Width() - c.TextWidth(text)) / 2,
              inner.Top + (inner.Height() - c.TextHeight(text)) / 2, text);
  }
}
