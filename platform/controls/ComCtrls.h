// Further standard controls: the up/down button and the scroll bar.
#pragma once
#include <functional>

#include "platform/controls/Controls.h"

enum class TUDBtnType { btNext, btPrev };

// Two arrow buttons, one above the other: the upper one clicks btNext, the
// lower one btPrev.
class TUpDown : public TCustomControl {
 public:
  explicit TUpDown(TComponent* owner);
  const char* ClassName() const override { return "TUpDown"; }
  std::function<void(TControl*, TUDBtnType)> OnArrowClick;
  void ArrowClick(TUDBtnType button);
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Paint() override;
};

enum class TScrollBarKind { sbHorizontal, sbVertical };
// Scroll codes (those of the windowing system's scroll messages).
enum class TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// The windowing system's scroll bar.  Every user action reaches DoScroll
// with its code and the slider's track position; the control then shows
// the position DoScroll chose.
class TScrollBar : public TWinControl {
 public:
  explicit TScrollBar(TComponent* owner, TScrollBarKind kind = TScrollBarKind::sbHorizontal);
  const char* ClassName() const override { return "TScrollBar"; }
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind kind);
  int32_t Position() const { return FPosition; }
  int32_t Min() const { return FMin; }
  int32_t Max() const { return FMax; }
  void SetPosition(int32_t v);
  void SetParams(int32_t position, int32_t min, int32_t max);
  int16_t SmallChange = 1;
  int16_t LargeChange = 1;
  // The page (the size of the thumb in position units); 0 for a fixed thumb.
  int32_t PageSize() const { return FPage; }
  void SetPageSizeRaw(int32_t n);
  std::function<void(TControl*)> OnChange;
  std::function<void(TControl*, TScrollCode, int32_t& pos)> OnScroll;
  // Handles a scroll action; the base moves by SmallChange or LargeChange,
  // to the track position, or to the ends, clamped to Min..Max.
  virtual void DoScroll(TScrollCode code, int32_t trackPos);
  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void Loaded() override;

 protected:
  // Where a scroll action moves the position, before clamping.
  int64_t ScrollTarget(TScrollCode code, int32_t trackPos) const;

 private:
  void Sync();
  TScrollBarKind FKind;
  int32_t FMin = 0, FMax = 100, FPosition = 0, FPage = 0;
};
