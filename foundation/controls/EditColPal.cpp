/*
 * Edits a colour list in which the list box itself is the data: an item's text is the colour's
 * name and its object slot holds the colour as an integer. The buttons change the items in place,
 * and Colors reads them back. UpdateButtons has to follow changes of the count or the selection
 * made by code. CustomizePalette runs the dialog on the shared user palette and writes the result
 * back on OK.
 */
#include "foundation/controls/EditColPal.h"

#include <algorithm>
#include <iterator>

#include "foundation/controls/ColorPal.h"
#include "foundation/seams/DocColorService.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/core/List.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/base/SysUtils.h"

namespace {
constexpr int32_t kTextGap = 7;

// The object slot carries a number, not a pointer to an object, so there is nothing to free when
// an item goes.
TColor ItemColor(const TListBox* list, int i) {
  return static_cast<TColor>(TList::ItemToInt(list->Items().Objects(i)));
}
}  // namespace

TEditColPalForm::TEditColPalForm(TComponent* owner) : TStdDlgForm(owner, {"TEditColPalForm"}) {
  // Built by the form data; made here only when it is missing.
  const auto button = [this](const char* name) {
    TButton* b = Find<TButton>(name);
    if (!b) {
      b = new TButton(this);
      b->Name = name;
      b->SetParent(this);
    }
    return b;
  };
  FList = Find<TListBox>("ColorLstBx");
  if (!FList) {
    FList = new TListBox(this);
    FList->SetParent(this);
    FList->SetBounds(8, 27, 161, 184);
    FList->Style = TListBoxStyle::lbOwnerDrawFixed;
    FList->SetItemHeight(18);
  }
  FNew = button("NewBtn");
  FChange = button("ChangeBtn");
  FDelete = button("DeleteBtn");
  FUp = button("UpBtn");
  FDown = button("DownBtn");
  FRestore = button("RestoreBtn");
  FColorDialog = new TColorDialog(this);

  FList->OnDrawItem = [](TListBox* list, int i, const TRect& r, uint32_t state) {
    TCanvas& c = list->Canvas();
    c.FillRect(r);
    const TColor color = ItemColor(list, i);
    // A row 18 pixels high gives a 16-pixel square with one pixel free above and below.
    const int32_t side = r.Height() - 2;
    const TRect sq = Bounds(r.Left + 1, r.Top + 1, side, side);
    // The automatic colour is a marker and not a colour to paint, so the document's automatic text
    // colour stands in for it; other values are cut to their 24 colour bits.
    c.Brush = TBrushSpec{color == clAutomatic ? GetDocColorService().AutoTextColor() : color & 0xFFFFFF};
    c.FillRect(sq);
    c.Brush = TBrushSpec{0x000000};
    c.FrameRect(sq);
    c.Brush.Style = TBrushStyle::bsClear;
    const std::u16string name = Utf8ToUtf16(list->Items()[i]);
    c.TextOutW(sq.Right + kTextGap, r.Top + (r.Height() - c.TextExtentW(name).cy) / 2, name);
    // Puts back the solid style, as the name was drawn with a clear brush.
    c.Brush.Style = TBrushStyle::bsSolid;
  };
  FList->OnClick = [this](TControl*) { UpdateButtons(); };
  FList->OnDblClick = [this](TControl*) { ChangeColor(); };
  FNew->OnClick = [this](TControl*) { NewColor(); };
  FChange->OnClick = [this](TControl*) { ChangeColor(); };
  FDelete->OnClick = [this](TControl*) { DeleteColor(); };
  FUp->OnClick = [this](TControl*) { MoveColor(-1); };
  FDown->OnClick = [this](TControl*) { MoveColor(1); };
  FRestore->OnClick = [this](TControl*) { RestoreDefault(); };
  UpdateButtons();
}

TEditColPalForm::~TEditColPalForm() = default;

std::vector<TColor> TEditColPalForm::Colors() const {
  std::vector<TColor> out;
  for (int i = 0; i < FList->Count(); ++i) out.push_back(ItemColor(FList, i));
  return out;
}

void TEditColPalForm::SetColors(const std::vector<TColor>& colors) {
  TStringList items;
  for (TColor c : colors) items.Add(GetDocColorService().ColorName(c), TList::IntToItem(static_cast<int32_t>(c)));
  FList->SetItems(items);
  UpdateButtons();
}

// Up needs an item above the selection and Down one below it, so with no selection (-1) both are
// off. With three items and the last selected, Up is on and Down off.
void TEditColPalForm::UpdateButtons() {
  const int count = FList->Count(), sel = FList->ItemIndex();
  FChange->SetEnabled(count > 0);
  FDelete->SetEnabled(count > 0);
  FUp->SetEnabled(sel > 0);
  FDown->SetEnabled(sel >= 0 && sel < count - 1);
}

// Leaves the buttons as they are; NewColor updates them once for both of its outcomes.
void TEditColPalForm::AddColor(TColor c) {
  FList->AddItem(GetDocColorService().ColorName(c), TList::IntToItem(static_cast<int32_t>(c)));
  FList->SetItemIndex(FList->Count() - 1);
}

void TEditColPalForm::NewColor() {
  if (!FColorDialog->Execute()) return;
  const TColor c = FColorDialog->Color;
  const std::vector<TColor> colors = Colors();
  // A colour already in the list is selected instead of being added twice.
  const auto it = std::find(colors.begin(), colors.end(), c);
  if (it != colors.end())
    FList->SetItemIndex(static_cast<int>(it - colors.begin()));
  else
    AddColor(c);
  UpdateButtons();
}

void TEditColPalForm::ChangeColor() {
  const int sel = FList->ItemIndex();
  if (sel < 0) return;
  FColorDialog->Color = ItemColor(FList, sel);
  if (!FColorDialog->Execute()) return;
  const TColor c = FColorDialog->Color;
  // Name and number are replaced together, since the row shows the one and Colors returns the
  // other. ItemsChanged then tells the list about edits made directly to its items.
  FList->Items().SetString(sel, GetDocColorService().ColorName(c));
  FList->Items().SetObject(sel, TList::IntToItem(static_cast<int32_t>(c)));
  FList->ItemsChanged();
}

void TEditColPalForm::DeleteColor() {
  const int sel = FList->ItemIndex();
  if (sel < 0) return;
  const int top = FList->TopIndex();
  FList->DeleteItem(sel);
  // Restores the scroll position so that the list does not jump.
  FList->SetTopIndex(top);
  // The selection stays at the same place, which is now the next colour. Deleting the last of five
  // (index 4) selects index 3.
  if (FList->Count() > 0) FList->SetItemIndex(std::min(sel, FList->Count() - 1));
  UpdateButtons();
}

void TEditColPalForm::MoveColor(int delta) {
  const int sel = FList->ItemIndex();
  const int to = sel + delta;
  // Refuses a move past either end: from index 0, a delta of -1 gives -1.
  if (sel < 0 || to < 0 || to >= FList->Count()) return;
  FList->Items().Exchange(sel, to);
  FList->ItemsChanged();
  // The selection goes along with the colour, so repeated presses carry it further.
  FList->SetItemIndex(to);
  UpdateButtons();
}

void TEditColPalForm::RestoreDefault() {
  SetColors(std::vector<TColor>(std::begin(DefaultPaletteColors), std::end(DefaultPaletteColors)));
  FList->SetItemIndex(0);
  UpdateButtons();
}

bool CustomizePalette() {
  TEditColPalForm dialog(nullptr);
  std::vector<uint32_t>& palette = UserColorPalette();
  // Leaves out the first entry, the automatic colour. The min keeps the start within an empty
  // palette.
  dialog.SetColors(std::vector<TColor>(palette.begin() + std::min<size_t>(1, palette.size()), palette.end()));
  dialog.List()->SetItemIndex(dialog.List()->Count() - 1);
  // SetColors updated the buttons before the last item was selected, so Up and Down need a second
  // pass.
  dialog.UpdateButtons();
  if (dialog.ShowModal() != mrOk) return false;
  // Cancel has returned by now with the palette untouched. The automatic colour goes back in
  // first, which keeps the entry skipped above in its place.
  palette.assign(1, AutomaticColor);
  for (TColor c : dialog.Colors()) palette.push_back(c);
  return true;
}
