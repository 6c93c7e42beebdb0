/*
 * Hands out one settings object, built on first use and shared.
 */
#include "foundation/FileHelperSettings.h"

TFileHelperSettings& FileHelperSettings() {
  static TFileHelperSettings s;
  return s;
}
