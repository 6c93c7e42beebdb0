/*
 * Holds the program's single copied character format and its change mark.
 */
#include "document/editing/formatting/CopiedFormats.h"

bool CopiedFormatsChanged = false;

TCopiedFontFormat& CopiedFontFormat() {
  static TCopiedFontFormat copied;
  return copied;
}
