#include "services/printing/PrintingView.h"

#include <cmath>

#include "document/model/doc/Document.h"
#include "document/model/managers/ColorManager.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/controls/Forms.h"
#include "ui/commands/mainwindow/ViewCommands.h"

int32_t PrintingZoom(int32_t dpi) {
  const int32_t screen = UiMetrics.Dpi > 0 ? UiMetrics.Dpi : 96;
  return static_cast<int32_t>(std::lround(dpi * 100.0 / screen));
}

TPrintingView::TPrintingView(TDoc& doc) : FDoc(doc), FZoom(doc.Zoom) {
  FDoc.PushModeOn(mfNoWindow);
  FDoc.PushModeOn(mfPreview);
  FDoc.PushModeOn(mfNoRepaint);
  if (TColorManager* colours = ColorManager()) {
    FStandardColours = colours->StandardPaletteActive();
    colours->UseStandardPalette();
  }
  FMain = GetMainWindowService().GetMainForm();
  if (FMain && FMain->Enabled()) {
    FMain->SetEnabled(false);
    FMainDisabled = true;
  }
}

TPrintingView::~TPrintingView() {
  if (TColorManager* colours = ColorManager(); colours && !FStandardColours) colours->UseUserPalette();
  if (FDoc.Zoom != FZoom) FDoc.SetZoom(FZoom);
  FDoc.PopModes(3);
  if (FMainDisabled) {
    // Disabled, the window lost its activation; it takes it back.
    FMain->SetEnabled(true);
    FMain->BringToFront();
  }
  FDoc.PushModeOn(mfRelayoutAll);
  RelayoutDocumentWindows();
  FDoc.PopMode();
}
