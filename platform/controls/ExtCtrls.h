// Further standard controls: a picture and a bevel.
#pragma once
#include "platform/controls/Controls.h"

// Shows a bitmap at its top-left corner (or stretched to the control).
class TImage : public TCustomControl {
 public:
  explicit TImage(TComponent* owner);
  const char* ClassName() const override { return "TImage"; }
  TBitmap& Picture() { return FPicture; }
  void SetPicture(const TBitmap& bmp);
  bool Stretch = false;
  void Paint() override;

 private:
  TBitmap FPicture;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine };

// A sunken frame or line drawn around or beside other controls.
class TBevel : public TCustomControl {
 public:
  explicit TBevel(TComponent* owner);
  const char* ClassName() const override { return "TBevel"; }
  TBevelShape Shape = TBevelShape::bsBox;
  void Paint() override;
};
