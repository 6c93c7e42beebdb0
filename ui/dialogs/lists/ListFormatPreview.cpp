// The previews of the list format dialog: the preview box, the bullet
// box, and the enlarged previews of the preview box and the gallery cells.
#include "ui/dialogs/lists/ListFormatDialog.h"

#include "document/editing/clipboard/Paste.h"
#include "document/editing/lists/ListOperations.h"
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

// The button stands inside the preview's bottom-right corner.
constexpr int32_t kButtonInset = 4;
// The value of the item record for the preview box (gallery cells: their
// index).
constexpr int32_t kPreviewBoxItem = -1;

// Describes the enlarged preview to offer for a cut preview. Returns false, with the output
// arguments untouched, if the preview fitted, its full size is unknown or the area has no width.
bool FillPreviewItem(const TListPreviewInfo& info, TControl& control, const TRect& area, int32_t value,
                     TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
  if (!info.Truncated || info.NeededWidth <= 0 || info.NeededHeight <= 0 || area.Right <= area.Left) return false;
  const int32_t inset = ScaleByDpi(kButtonInset), side = GetEnlargedPreviewHost().ButtonSide();
  const TPoint corner = control.ClientToScreen(TPoint{area.Right - inset, area.Bottom - inset});
  // The button's top-left corner is found from the area's bottom-right one. With the corner at
  // 200, an inset of 4 and a side of 16, it starts at 180.
  buttonPos = TPoint{corner.X - side, corner.Y - side};
  anchor = control.ClientToScreen(TPoint{area.Left, area.Top});
  item = TFullPreviewItem{};
  item.HasPreview = 1;
  item.Right = info.NeededWidth;
  item.Bottom = info.NeededHeight;
  item.Offset = info.FirstOffset;
  // This value travels with the item and tells PaintFullPreview what to draw: a gallery row, or -1
  // for the preview box.
  item.Value = value;
  return true;
}

}  // namespace

// The host receives pointers into FSources and callbacks that use this dialog, so both must stay
// alive for as long as the providers are registered.
void TListForm::RegisterPreviewSources() {
  FSources->Preview.Control = FPreview;
  FSources->Preview.HitTest = [this](TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
    return PreviewHitTest(screen, buttonPos, item, anchor);
  };
  FSources->Preview.PaintPreview = [this](TCanvas& canvas, const TFullPreviewItem& item) {
    PaintFullPreview(canvas, item);
  };
  FSources->Gallery.Control = FGallery;
  FSources->Gallery.HitTest = [this](TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
    return GalleryHitTest(screen, buttonPos, item, anchor);
  };
  // One painter serves both sources, because the item's value says which of them it came from.
  FSources->Gallery.PaintPreview = FSources->Preview.PaintPreview;
  GetEnlargedPreviewHost().AddProvider(&FSources->Preview);
  if (FFlags & lfdGallery) GetEnlargedPreviewHost().AddProvider(&FSources->Gallery);
}

// Relies on the PreviewInfo left by the last PaintPreview, so there is nothing to offer before the
// box has been drawn. The area leaves out the one-pixel frame.
bool TListForm::PreviewHitTest(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
  if (!FPreview->Visible() || !FEdited || FEdited == UndefinedListMarker()) return false;
  const TPoint p = FPreview->ScreenToClient(screen);
  if (p.X < 0 || p.Y < 0 || p.X >= FPreview->Width() || p.Y >= FPreview->Height()) return false;
  const TRect area{1, 1, FPreview->Width() - 1, FPreview->Height() - 1};
  return FillPreviewItem(FSources->PreviewInfo, *FPreview, area, kPreviewBoxItem, buttonPos, item, anchor);
}

bool TListForm::GalleryHitTest(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor) {
  if (!FGallery->Visible()) return false;
  const TPoint p = FGallery->ScreenToClient(screen);
  const int32_t row = FGallery->ItemAtPos(p.X, p.Y);
  // A row that has not been painted may have no record yet, and the "(None)" row has no list to
  // enlarge; both are turned down, as is a point outside the rows.
  if (row < 0 || row >= FGallery->Count() || row >= static_cast<int32_t>(FSources->GalleryInfos.size()) ||
      !FGallery->Items().Objects(row))
    return false;
  const TRect r = FGallery->ItemRect(row);
  // The same two-pixel inset as in PaintGalleryItem, so the button lies within the drawn preview
  // and not on the selection frame.
  const TRect area{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  return FillPreviewItem(FSources->GalleryInfos[static_cast<size_t>(row)], *FGallery, area, row, buttonPos, item,
                         anchor);
}

// Draws the list whole at the size recorded by the hit test. No info record is passed, so the cut
// state of the small previews is not overwritten.
void TListForm::PaintFullPreview(TCanvas& canvas, const TFullPreviewItem& item) {
  // The preview starts one pixel in from the top and left: an item 300 wide covers 1 to 301.
  const TRect rect{1, 1, 1 + item.Right - item.Left, 1 + item.Bottom - item.Top};
  if (item.Value == kPreviewBoxItem) {
    if (!FEdited || FEdited == UndefinedListMarker()) return;
    GenerateListPreview(FEdited, FLevel, &FDoc, 0xFFFFFF, nullptr, FPreviewOptions.get(), 0, kAutoPreviewRows, rect,
                        canvas);
    return;
  }
  // The gallery may have been refilled since the hit test made this item, so the row is checked
  // again before its list is read.
  if (item.Value < 0 || item.Value >= FGallery->Count()) return;
  auto* list = static_cast<TAutoList*>(FGallery->Items().Objects(item.Value));
  if (!list) return;
  GenerateListPreview(list, 0, FStyleTab ? &FDoc : ListGalleryDoc(), 0xFFFFFF, nullptr, nullptr,
                      !FStyleTab && IsGalleryDefault(list) ? lpfDefaultMark : 0, kAutoPreviewRows, rect, canvas);
}

// Redraws the preview and bullet boxes without refilling any control, which suits changes that
// came from the controls themselves, since the caret and half-typed values stay.
void TListForm::Repaint() {
  FPreview->Invalidate();
  FBulBox->Invalidate();
}

void TListForm::PaintPreview() {
  TCanvas& c = FPreview->Canvas();
  const TRect r{0, 0, FPreview->Width(), FPreview->Height()};
  // Cleared before drawing, so that PreviewHitTest cannot offer an enlargement on the strength of
  // an earlier list.
  FSources->PreviewInfo = TListPreviewInfo{};
  GenerateListPreview(FEdited, FLevel, &FDoc, 0xFFFFFF, &FSources->PreviewInfo, FPreviewOptions.get(), 0,
                      kAutoPreviewRows, {1, 1, r.Right - 1, r.Bottom - 1}, c);
  // The frame is drawn last, on the one-pixel margin that the preview rectangle leaves free.
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = InterfaceColors.Dimmed;
  c.FrameRect(r);
}

// Draws just the label of the current level, in a single row. No record is kept, as this box has
// no enlarged preview.
void TListForm::PaintBullet() {
  if (!FEdited || FEdited == UndefinedListMarker()) return;
  TCanvas& c = FBulBox->Canvas();
  const TRect r{0, 0, FBulBox->Width(), FBulBox->Height()};
  GenerateListPreview(FEdited, FLevel, &FDoc, 0xFFFFFF, nullptr, FPreviewOptions.get(), lpfLabelOnly, 1,
                      {1, 1, r.Right - 1, r.Bottom - 1}, c);
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = InterfaceColors.Dimmed;
  c.FrameRect(r);
}
