/*
 * Keeps the shared metrics and scales lengths by them: at 120 dpi the font height becomes 16, and
 * ScaleByDpi turns 10 into 12.
 */
#include "foundation/controls/UiMetrics.h"

#include "platform/controls/Controls.h"

TUiMetrics UiMetrics;

void SetInterfaceDpi(int32_t dpi) {
  if (dpi <= 0) dpi = 96;
  UiMetrics.Dpi = dpi;
  UiMetrics.UiFontHeight = MulDiv(13, dpi, 96);
  SetControlFontDpi(dpi);
}

int32_t ScaleByDpi(int32_t value) { return UiMetrics.Dpi == 96 ? value : value * UiMetrics.Dpi / 96; }

int32_t ScaleByUiFont(int32_t value) {
  return UiMetrics.UiFontHeight == 13 ? value : MulDiv(value, UiMetrics.UiFontHeight, 13);
}
