#include "ui/commands/mainwindow/PendingWork.h"

#include <array>

#include "document/editing/text/EditFlags.h"
#include "platform/base/Assert.h"
#include "ui/commands/mainwindow/MainForm.h"

namespace {
std::array<uint8_t, pwCount> g_pending{};
bool g_handlingException = false;
}  // namespace

uint8_t& PendingWork(int index) {
  KST_ASSERT(index >= 0 && index < pwCount);
  return g_pending[static_cast<size_t>(index)];
}

void ClearPendingWork() { g_pending.fill(0); }

void MarkUiDirty() { g_pending[pwUiDirty] = 1; }

void UpdateUiNow() {
  if (TMainForm* form = GetMainForm()) form->UpdateUi();
}

void UpdateUiIfDirty() {
  if (g_pending[pwUiDirty]) UpdateUiNow();
}

bool HandlingException() { return g_handlingException; }
void SetHandlingException(bool on) { g_handlingException = on; }

// The one switch that typing reads (the menu check and the status bar show
// it; command 3720 inverts it).
uint8_t& InsertOverwrite() { return OvertypeMode; }
