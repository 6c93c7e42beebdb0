/*
 * Keeps a TScrollBarEx in step with a list box: each paint copies the item count, row count and
 * top index into the bar, and the bar's OnChange writes its position back as the top index.
 * Because the bar stands on the list's parent, parent changes and hiding are passed on to it by
 * hand. TNonFlickListBox fills only the strip below its rows.
 */
#include "foundation/controls/ListBoxEx.h"

#include <algorithm>

#include "foundation/seams/DocColorService.h"
#include "foundation/controls/ScrollBarEx.h"

bool ListBoxHasMoreItemsThanRows(const TListBox* list) { return list->Count() > list->VisibleRows(); }

TListBoxEx::TListBoxEx(TComponent* owner) : TListBox(owner) {
  SetScrollBarShown(false);
  FBar = new TScrollBarEx(this);
  FBar->Vertical = true;
  FBar->Hide();
  FBar->OnChange = [this](TScrollBarEx* bar) { SetTopIndex(bar->Position); };
}

void TListBoxEx::SetParent(TWinControl* parent) {
  TListBox::SetParent(parent);
  FBar->SetParent(parent);
  FBar->Hide();
}

void TListBoxEx::SetVisible(bool v) {
  TListBox::SetVisible(v);
  if (!v) FBar->Hide();
}

void TListBoxEx::AfterPaint() {
  const int rows = VisibleRows();
  if (Columns <= 1 && Count() > rows && Parent()) {
    const int32_t clientHeight = Height() - 2;
    FBar->Min = 0;
    FBar->Max = Count();
    FBar->LargeChange = std::max(1, rows - 1);
    FBar->Page = rows;
    // Written directly, not through SetPosition, so painting does not fire OnChange and scroll the
    // list again.
    FBar->Position = TopIndex();
    const int32_t g = FBar->Thickness();
    FBar->SetBounds(Left() + Width() - 1 - g, Top() + 1, g, clientHeight);
    FBar->UpdateLayout(clientHeight);
    FBar->Show();
    FBar->BringToFront();
    FBar->Invalidate();
  } else {
    FBar->Hide();
  }
}

TNonFlickListBox::TNonFlickListBox(TComponent* owner) : TListBoxEx(owner) {}

TColor TNonFlickListBox::BackgroundValue() const {
  if (Background == clSystemWindow) return BackgroundColor();
  if (Background == clDocAutoBackground) return GetDocColorService().AutoBackgroundColor();
  return Background;
}

void TNonFlickListBox::EraseBackground(TCanvas& canvas) {
  const TRect area = ItemsRect();
  // With area.Top 1, three items from the top index on and 20 pixels each, the fill starts at 61.
  const int32_t below = area.Top + (Count() - TopIndex()) * ItemHeight();
  if (below >= area.Bottom) return;
  canvas.Brush = TBrushSpec{BackgroundValue()};
  canvas.FillRect(Rect(area.Left, std::max(area.Top, below), area.Right, area.Bottom));
}
