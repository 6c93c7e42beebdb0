/*
 * A guard object holds the document in its printing state from constructor to destructor. Printing
 * modes, palette and main window change at once, while the zoom is only remembered, for whoever
 * prints may change it later. The destructor restores zoom and modes before the final relayout,
 * which would otherwise still use the printer's.
 */
#include "services/printing/PrintingView.h"

#include <cmath>

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/ColorManager.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/controls/Forms.h"
#include "ui/commands/mainwindow/ViewCommands.h"

int32_t PrintingZoom(int32_t dpi) {
  const int32_t screen = UiMetrics.Dpi > 0 ? UiMetrics.Dpi : 96;
  // At 600 dpi on a 96 dpi screen this gives 625.
  return static_cast<int32_t>(std::lround(dpi * 100.0 / screen));
}

TPrintingView::TPrintingView(TDoc& doc) : FDoc(doc), FZoom(DocZoom(doc).Zoom) {
  DocCore(FDoc).PushModeOn(mfNoWindow);
  DocCore(FDoc).PushModeOn(mfPreview);
  DocCore(FDoc).PushModeOn(mfNoRepaint);
  if (TColorManager* colours = ColorManager()) {
    FStandardColours = colours->StandardPaletteActive();
    colours->UseStandardPalette();
  }
  FMain = GetMainWindowService().GetMainForm();
  // A window already disabled by someone else is left so afterwards.
  if (FMain && FMain->Enabled()) {
    FMain->SetEnabled(false);
    FMainDisabled = true;
  }
}

TPrintingView::~TPrintingView() {
  if (TColorManager* colours = ColorManager(); colours && !FStandardColours) colours->UseUserPalette();
  if (DocZoom(FDoc).Zoom != FZoom) DocView(FDoc).SetZoom(FZoom);
  // The count must match the constructor's three pushes.
  DocCore(FDoc).PopModes(3);
  if (FMainDisabled) {
    // Disabled, the window lost its activation; it takes it back.
    FMain->SetEnabled(true);
    FMain->BringToFront();
  }
  DocCore(FDoc).PushModeOn(mfRelayoutAll);
  RelayoutDocumentWindows();
  DocCore(FDoc).PopMode();
}
