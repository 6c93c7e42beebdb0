// The Bullet Picture Size dialog: the picture bullet of one list level
// either follows the font of its paragraph's end mark (variable) or has a
// fixed size in whole points, shown in a preview of the list.
#pragma once
#include <cstdint>

#include "foundation/forms/BaseForms.h"

class TAutoList;
class TDoc;
class TPaintBox;
class TRadioButton;
class TUpDownEdit;
struct TGenerateListPreviewOptions;
struct TPictureBullet;

// The size in points that the edit offers for a variable picture: the
// smallest from 2 to 2000 whose label font (85 % of it) is at least as
// high as the picture on the screen; the picture's own height in points
// when none is.
int32_t VariablePictureBulletPoints(const TPictureBullet& picture);

class TBulPicSizeForm : public TStdDlgForm {
 public:
  // The list is changed only by Store (the preview restores what it sets).
  TBulPicSizeForm(TComponent* owner, TAutoList& list, int32_t level, TDoc* doc,
                  const TGenerateListPreviewOptions* options, uint32_t previewFlags);
  ~TBulPicSizeForm() override;
  const char* ClassName() const override { return "TBulPicSizeForm"; }

  TRadioButton* VariableButton() const { return FVar; }
  TRadioButton* FixedButton() const { return FFixed; }
  TUpDownEdit* SizeEdit() const { return FSize; }
  TPaintBox* PreviewBox() const { return FPreview; }
  // The size the dialog stands at: VariablePictureSize or half-points.
  int32_t WorkingSize() const;
  // Puts the working size into the level.
  void Store();

  void DlgButtonClick(TControl* sender) override;

 private:
  void PaintPreview();

  TAutoList& FList;
  int32_t FLevel;
  TDoc* FDoc;
  const TGenerateListPreviewOptions* FOptions;
  uint32_t FPreviewFlags;
  int32_t FPoints = 12;
  bool FUpdating = false;
  TRadioButton* FVar;
  TRadioButton* FFixed;
  TUpDownEdit* FSize;
  TPaintBox* FPreview;
};

// Opens the dialog on a level of the list; on OK the level's picture size
// becomes the fixed size (half-points) or variable, and true is returned.
bool ExecuteBulletPictureSizeDialog(TAutoList& list, int32_t level, TDoc* doc,
                                    const TGenerateListPreviewOptions* options, uint32_t previewFlags);
