// Enlarged previews of items that show only part of their content (list
// formats in the Lists pane and the list format dialog): the control that
// shows them registers a provider, and the main window's host puts a "Full
// preview" button over the item under the pointer and, when it is clicked,
// a window with the whole content that the provider paints.  The command
// layer registers the host at start-up; until then registering a provider
// does nothing.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/base/Types.h"

class TCanvas;
class TControl;

// The item record a provider fills (28 bytes).
#pragma pack(push, 1)
struct TFullPreviewItem {
  uint8_t HasPreview = 0;
  uint8_t Reserved[3] = {};
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // content rectangle (content coordinates)
  int32_t Offset = 0;                                // vertical offset of the item's visible part
  int32_t Value = 0;                                 // the provider's own
};
#pragma pack(pop)
static_assert(sizeof(TFullPreviewItem) == 28, "the item record is 28 bytes");

// A provider (kept by the control that shows the items).
struct THoverPreviewProvider {
  TControl* Control = nullptr;
  // Given a screen point: whether the item there has a full preview; when
  // it has, the button's screen position (its top-left corner), the item
  // and the anchor point (where the item's content starts on the screen).
  std::function<bool(TPoint screen, TPoint& buttonPos, TFullPreviewItem& item, TPoint& anchor)> HitTest;
  // Paints the whole content at full size from the canvas's point (1, 1).
  std::function<void(TCanvas& canvas, const TFullPreviewItem& item)> PaintPreview;
};

class TEnlargedPreviewHost {
 public:
  virtual ~TEnlargedPreviewHost() = default;
  // The one added last is asked first; a provider that goes away takes its
  // button and its open preview with it.
  virtual void AddProvider(const THoverPreviewProvider* provider) = 0;
  virtual void RemoveProvider(const THoverPreviewProvider* provider) = 0;
  // The side of the square "Full preview" button, pixels.
  virtual int32_t ButtonSide() = 0;
};

class NullEnlargedPreviewHost : public TEnlargedPreviewHost {
 public:
  void AddProvider(const THoverPreviewProvider*) override {}
  void RemoveProvider(const THoverPreviewProvider*) override {}
  int32_t ButtonSide() override { return 0; }
};

TEnlargedPreviewHost& GetEnlargedPreviewHost();
// Registers the host (nullptr puts the null host back).
void SetEnlargedPreviewHost(TEnlargedPreviewHost* host);
