// The character format that "Copy font format" and the Font Format
// dialog's "Copy" keep for the program's run, and the mark that tells the
// Format Palette pane that the copied formats changed.
#pragma once
#include "document/model/formats/FormatRecords.h"

struct TCopiedFontFormat {
  TCharFormat Format{};
  bool Valid = false;
};
TCopiedFontFormat& CopiedFontFormat();

// Raised whenever a copied format changes; the Format Palette pane clears
// it when it has refreshed its view.
extern bool CopiedFormatsChanged;
