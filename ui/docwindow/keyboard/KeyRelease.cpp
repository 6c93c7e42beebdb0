// Key-ups of the document window (an Enter held back during a dead key
// runs now, three quick Ctrl releases open the fast-navigation pop-up) and
// the Escape chain.
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "platform/controls/DragDrop.h"
#include "platform/input/Keys.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/objects/ObjectDrags.h"

namespace {

bool IsModifier(uint16_t key) { return key >= VK_SHIFT && key <= VK_MENU; }

// Edit "Flags": fast navigation is switched off.
constexpr uint32_t efNoFastNavigation = 0x100000;

TFastNavPopup g_fastNavPopup = nullptr;

}  // namespace

KST_SEAM("FastNavPopup", [] { return g_fastNavPopup == nullptr; });

void SetFastNavPopup(TFastNavPopup popup) { g_fastNavPopup = popup; }

TCtrlReleases& CtrlReleases() {
  static TCtrlReleases releases;
  return releases;
}

void TDocForm::CtrlReleased(TShiftState shift) {
  TCtrlReleases& releases = CtrlReleases();
  // During a drag of the selection the drop moves again.
  if (Flags & dfTextDrag) {
    releases = {};
    if (Flags & dfDragCopies) {
      Flags &= ~dfDragCopies;
      if (Flags & dfCaretImage) {
        ShowCursor(11);
        ShowDragStatus();
      }
    }
    return;
  }
  GetMainWindowService().RequestCursorRefresh();
  // (The released key itself may still be reported as held.)
  const bool counts = !(EditOptions.Flags & efNoFastNavigation) && !DocSections(*FDoc).EditedHeaderFooter &&
                      !(shift & (ssShift | ssAlt)) && !MouseCapture() && !(Flags & (dfPointerOperations | dfSelecting));
  if (!counts) {
    releases = {};
    return;
  }
  const uint32_t now = GetTickCount();
  if (releases.Count == 0 || now - releases.Time > GetDoubleClickTime()) {
    releases = {now, 1};
  } else if (releases.Count >= 2) {
    releases = {};
    if (g_fastNavPopup) g_fastNavPopup(*this);
  } else {
    releases = {now, releases.Count + 1};
  }
}

void TDocForm::KeyUp(uint16_t& key, TShiftState shift) {
  const uint16_t vk = key;
  Keys.DownCount = 0;
  // Holding a shape key again starts slow.
  Drags().NudgeStart = 0;
  // Another key between the Ctrl releases: no fast-navigation pop-up.
  if (vk != VK_CONTROL) CtrlReleases() = {};
  TCommandForm::KeyUp(key, shift);
  if (!CanEdit()) return;
  if (Keys.DeferredEnter) {
    // The Enter that came during a dead key: the dead key is spent.
    const uint8_t modifiers = Keys.DeferredEnter & 7;
    Keys.DeferredEnter = 0;
    Keys.DeadChar = 0;
    GetHotKeyService().HandleKey(modifiers, VK_RETURN);
    return;
  }
  // A key that gave no character ends a pending dead key too (Qt keeps no
  // dead state past it), so the hot keys are not held back for good.
  if (vk && !IsModifier(vk)) Keys.DeadChar = 0;
  if (vk == VK_CONTROL) CtrlReleased(shift);
}

void TDocForm::EscapeChain() {
  TDoc& doc = *FDoc;
  if (!(Flags & dfKeyboardState)) {
    bool tool = false;
    for (int32_t id = cmdNormalPointer + 1; id <= cmdLastTool && !tool; ++id) tool = DocWindowCommandChecked(id);
    if (DocWindowCommandChecked(cmdEditWrapPoints))
      RunDocWindowCommand(cmdEditWrapPoints);
    else if (DocState(doc).IsWindowBusy() || (Flags & (dfPointerOperations | dfSelecting)))
      CancelMode();
    else if (tool)
      RunDocWindowCommand(cmdNormalPointer);
    else if (DocWindowCommandChecked(cmdFullScreen))
      RunDocWindowCommand(cmdFullScreen);
    else if (DocView(doc).PrintPreview)
      RunDocWindowCommand(cmdPrintPreview);
    else if (DocSections(doc).EditedHeaderFooter) {
      DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
      RecreateCaret();
      Invalidate();
    }
  }
  DocText(doc).FlushDeferredRefresh();
  RequestShowCaret();
  Flags &= ~dfKeyboardState;
}
