/*
 * Holds a fixed slot per pane index with the maker a subsystem registered and the pane made from
 * it. Ensuring a pane calls the maker only while the slot is empty and later moves the same
 * control between hosts. Releasing drops the pane but keeps the maker, while unregistering drops
 * both. Indexes out of range are ignored or answered with null or false.
 */
#include "ui/commands/board/PaneRegistry.h"

#include <array>

#include "foundation/settings/Options.h"
#include "platform/controls/Controls.h"

namespace {

struct TPaneSlot {
  TBoardPaneMaker Maker;
  std::unique_ptr<TBoardPane> Pane;
};
std::array<TPaneSlot, ControlBoardPaneCount>& Slots() {
  static std::array<TPaneSlot, ControlBoardPaneCount> slots;
  return slots;
}

bool ValidIndex(int32_t index) { return index >= 0 && index < ControlBoardPaneCount; }

}  // namespace

void RegisterBoardPane(int32_t index, TBoardPaneMaker maker) {
  if (ValidIndex(index)) Slots()[static_cast<size_t>(index)].Maker = std::move(maker);
}

void UnregisterBoardPane(int32_t index) {
  if (!ValidIndex(index)) return;
  TPaneSlot& slot = Slots()[static_cast<size_t>(index)];
  slot.Pane.reset();
  slot.Maker = nullptr;
}

bool IsBoardPaneRegistered(int32_t index) {
  return ValidIndex(index) && static_cast<bool>(Slots()[static_cast<size_t>(index)].Maker);
}

TBoardPane* ExistingBoardPane(int32_t index) {
  return ValidIndex(index) ? Slots()[static_cast<size_t>(index)].Pane.get() : nullptr;
}

TBoardPane* EnsureBoardPane(int32_t index, TWinControl* host) {
  if (!IsBoardPaneRegistered(index) || !host) return nullptr;
  TPaneSlot& slot = Slots()[static_cast<size_t>(index)];
  if (!slot.Pane) {
    slot.Pane = slot.Maker(host);
    // The slot stays empty after a failed make, so the next call tries again.
    if (!slot.Pane) return nullptr;
  }
  if (TControl* control = slot.Pane->Control(); control && control->Parent() != host) {
    control->SetParent(host);
    control->Align = TAlign::alClient;
    host->AlignControls();
  }
  return slot.Pane.get();
}

void ReleaseBoardPane(int32_t index) {
  if (ValidIndex(index)) Slots()[static_cast<size_t>(index)].Pane.reset();
}
