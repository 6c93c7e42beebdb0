// The Picture dialog: text wrapping, position and size of one or several
// pictures at once, edited on copies of their properties, with facts about
// their graphic data.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/shapes/ShapeProps.h"
#include "foundation/forms/BaseForms.h"

class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TPaintBox;
class TPanel;
class TRadioButton;
class TShape;
class TUpDownEdit;

// The seven wrapping styles in box order: in line, square, tight,
// through, top and bottom, behind text, in front of text.
constexpr int WrapStyleCount = 7;
// The style a property set shows.
int WrapStyleOf(const TShapeProps& props);

class TShpFormatForm : public TStdDlgForm {
 public:
  // The copies belong to the caller and are edited in place; shapes and
  // copies run in parallel.
  TShpFormatForm(TComponent* owner, const std::vector<TShape*>& shapes, std::vector<TShapeProps>& props);
  ~TShpFormatForm() override;
  const char* ClassName() const override { return "TShpFormatForm"; }

  void ControlChange(TControl* sender);
  void UpdateControls(const TControl* sender = nullptr);
  // OK: every value edit holds a valid value or is blank.
  void DlgButtonClick(TControl* sender) override;
  void ShowPage(int page);
  int ActivePage() const { return FPage; }
  // The wrapping style selected (-1: none, the pictures differ).
  int SelectedStyle() const { return FStyle; }

  TPaintBox* StyleBox(int i) const { return FStyles[i]; }
  TRadioButton* SideButton(int i) const { return FSides[i]; }
  // Top, left, right, bottom.
  TUpDownEdit* DistanceEdit(int i) const { return FDist[i]; }
  TRadioButton* HorAlignButton() const { return FHorAlignBtn; }
  TComboBox* HorAlignBox() const { return FHorAlign; }
  TComboBox* HorAlignRelBox() const { return FHorAlignRel; }
  TRadioButton* HorAbsButton() const { return FHorAbsBtn; }
  TUpDownEdit* HorAbsEdit() const { return FHorAbs; }
  TComboBox* HorAbsRelBox() const { return FHorAbsRel; }
  TRadioButton* VerAlignButton() const { return FVerAlignBtn; }
  TComboBox* VerAlignBox() const { return FVerAlign; }
  TRadioButton* VerAbsButton() const { return FVerAbsBtn; }
  TUpDownEdit* VerAbsEdit() const { return FVerAbs; }
  TComboBox* VerAbsRelBox() const { return FVerAbsRel; }
  TUpDownEdit* WidthEdit() const { return FWidth; }
  TUpDownEdit* HeightEdit() const { return FHeight; }
  TUpDownEdit* ScaleXEdit() const { return FScaleX; }
  TUpDownEdit* ScaleYEdit() const { return FScaleY; }
  TCheckBox* LockBox() const { return FLock; }
  TCheckBox* ZoomBox() const { return FZoom; }
  TLabel* InfoLabel() const { return FInfo; }

 private:
  void DrawStyle(int i);
  void ChooseStyle(int i);
  void SetAbsolute(size_t i, bool horizontal, int32_t reference);
  void ResizeCopy(size_t i, int32_t width, int32_t height, bool widthGiven);
  void ScaleCopy(size_t i, int32_t scaleX, int32_t scaleY, bool xGiven);
  void ComputeAspects();
  std::string InfoText();
  const std::vector<TShape*>& FShapes;
  std::vector<TShapeProps>& FProps;
  std::vector<double> FAspect;
  bool FUpdating = false;
  bool FSizeKnown = true;
  int FStyle = -1;
  int FPage = 0;
  TButton* FTabs[3];
  TPanel* FPages[3];
  TPaintBox* FStyles[WrapStyleCount];
  std::unique_ptr<TBitmap> FStyleImages[WrapStyleCount];
  TRadioButton* FSides[4];
  TUpDownEdit* FDist[4];
  TRadioButton* FHorAlignBtn;
  TComboBox* FHorAlign;
  TComboBox* FHorAlignRel;
  TRadioButton* FHorAbsBtn;
  TUpDownEdit* FHorAbs;
  TComboBox* FHorAbsRel;
  TRadioButton* FVerAlignBtn;
  TComboBox* FVerAlign;
  TComboBox* FVerAlignRel;
  TRadioButton* FVerAbsBtn;
  TUpDownEdit* FVerAbs;
  TComboBox* FVerAbsRel;
  TUpDownEdit* FWidth;
  TUpDownEdit* FHeight;
  TUpDownEdit* FScaleX;
  TUpDownEdit* FScaleY;
  TCheckBox* FLock;
  TCheckBox* FZoom;
  TLabel* FInfo;
};

// Runs the dialog on the pictures and copies of their properties; true on
// OK (the copies then hold the new values).
bool ExecutePictureDialog(const std::vector<TShape*>& shapes, std::vector<TShapeProps>& props);
