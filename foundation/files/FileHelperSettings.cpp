/*
 * Holds the one shared settings object, created with its defaults on first use.
 */
#include "foundation/files/FileHelperSettings.h"

TFileHelperSettings& FileHelperSettings() {
  static TFileHelperSettings s;
  return s;
}
