#include "foundation/controls/UiMetrics.h"

TUiMetrics UiMetrics;

int32_t ScaleByDpi(int32_t value) { return UiMetrics.Dpi == 96 ? value : value * UiMetrics.Dpi / 96; }

int32_t ScaleByUiFont(int32_t value) {
  return UiMetrics.UiFontHeight == 13 ? value : MulDiv(value, UiMetrics.UiFontHeight, 13);
}
