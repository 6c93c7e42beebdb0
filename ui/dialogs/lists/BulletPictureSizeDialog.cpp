/*
 * Lets the user give the picture bullet of one list level a variable or a fixed size. The
 * constructor loads the level into the controls, whose handlers keep FPoints up to date and
 * repaint the preview. Preview and result both take their value from WorkingSize, and the level
 * keeps the new size only if Store runs after OK.
 */
#include "ui/dialogs/lists/BulletPictureSizeDialog.h"

#include <algorithm>
#include <cstdlib>

#include "document/model/lists/AutoList.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FormParts.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "foundation/controls/FormClasses.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

// The list format dialog's topic.
constexpr uint32_t kHelpContext = 15010;

}  // namespace

int32_t VariablePictureBulletPoints(const TPictureBullet& picture) {
  const int32_t picturePixels = TwipsToPixels(picture.Height);
  // The product is in half-points and rounds down: 12 points give 24 * 85 / 100 = 20 half-points,
  // a 10 point font. The absolute value is compared because a font height may be negative.
  for (int32_t points = MinPictureBulletPoints; points <= MaxPictureBulletPoints; ++points)
    if (std::abs(HalfPointsToFontHeight(points * 2 * 85 / 100)) >= picturePixels) return points;
  // A twip is a twentieth of a point. The result may lie outside the edit's range; the constructor
  // clamps it.
  return picture.Height / 20;
}

TBulPicSizeForm::TBulPicSizeForm(TComponent* owner, TAutoList& list, int32_t level, TDoc* doc,
                                 const TGenerateListPreviewOptions* options, uint32_t previewFlags)
    : TStdDlgForm(owner, DialogFormChain("TBulPicSizeForm")),
      FList(list),
      FLevel(level),
      FDoc(doc),
      FOptions(options),
      FPreviewFlags(previewFlags) {
  SetHelpContext(kHelpContext);
  FVar = FormPart<TRadioButton>(this, "VarBtn");
  FFixed = FormPart<TRadioButton>(this, "FixedBtn");
  FSize = FormPart<TUpDownEdit>(this, "SizeEdt");
  FPreview = FormPart<TPaintBox>(this, "PreviewPntBx");
  FSize->SetTailString(" pt");
  FSize->Min = MinPictureBulletPoints;
  FSize->Max = MaxPictureBulletPoints;
  FSize->Increment = 1;

  const TListLevel& own = FList.Levels[FList.MapLevel(FLevel)];
  const bool variable = own.PictureSize == VariablePictureSize;
  // A fixed size is kept in half-points, so 24 is offered as 12. A variable level without a
  // picture keeps the default of FPoints.
  if (!variable)
    FPoints = own.PictureSize / 2;
  else if (own.Picture)
    FPoints = VariablePictureBulletPoints(*own.Picture);
  FPoints = std::clamp(FPoints, MinPictureBulletPoints, MaxPictureBulletPoints);
  // Keeps the handlers from taking these first values for input by the user.
  FUpdating = true;
  FVar->SetChecked(variable);
  FFixed->SetChecked(!variable);
  FSize->SetValue(FPoints);
  FUpdating = false;

  FVar->OnClick = [this](TControl*) {
    if (FUpdating) return;
    FSize->SetEnabled(false);
    FPreview->Invalidate();
  };
  FFixed->OnClick = [this](TControl*) {
    if (FUpdating) return;
    FSize->SetEnabled(true);
    FPreview->Invalidate();
  };
  FSize->OnChange = [this](TControl*) {
    if (FUpdating) return;
    FSize->SetEnabled(true);
    // While the entry is blank or invalid, FPoints and with it the preview stay at the last good
    // size.
    if (FSize->IsValid() && !FSize->Blank()) FPoints = FSize->Value();
    FPreview->Invalidate();
  };
  FPreview->OnPaint = [this](TControl*) { PaintPreview(); };
}

TBulPicSizeForm::~TBulPicSizeForm() = default;

int32_t TBulPicSizeForm::WorkingSize() const { return FFixed->Checked() ? FPoints * 2 : VariablePictureSize; }

void TBulPicSizeForm::Store() { FList.Levels[FList.MapLevel(FLevel)].PictureSize = WorkingSize(); }

void TBulPicSizeForm::PaintPreview() {
  TCanvas& c = FPreview->Canvas();
  const TRect r{0, 0, FPreview->Width(), FPreview->Height()};
  TListLevel& own = FList.Levels[FList.MapLevel(FLevel)];
  const int32_t kept = own.PictureSize;
  // The preview is drawn from the list itself, so the level carries the working size just for this
  // call.
  own.PictureSize = WorkingSize();
  GenerateListPreview(&FList, FLevel, FDoc, 0xFFFFFF, nullptr, FOptions, FPreviewFlags, kAutoPreviewRows,
                      {1, 1, r.Right - 1, r.Bottom - 1}, c);
  own.PictureSize = kept;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = InterfaceColors.Dimmed;
  c.FrameRect(r);
}

void TBulPicSizeForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // A variable size closes without a look at the edit, so a bad number there does not matter.
  if (ModalResult() != mrOk || !FFixed->Checked()) return;
  if (!FSize->Validate()) {
    SetModalResult(mrNone);
    return;
  }
  FPoints = FSize->Value();
}

bool ExecuteBulletPictureSizeDialog(TAutoList& list, int32_t level, TDoc* doc,
                                    const TGenerateListPreviewOptions* options, uint32_t previewFlags) {
  TBulPicSizeForm dialog(nullptr, list, level, doc, options, previewFlags);
  if (dialog.ShowModal() != mrOk) return false;
  dialog.Store();
  return true;
}
