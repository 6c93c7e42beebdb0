// The desktop's small icon for a kind of file, found from the file name's
// extension alone (its MIME type and the icon theme); no file is read or
// written.
#pragma once
#include <cstdint>
#include <string>

#include "platform/graphics/Graphics.h"

// The icon of the file name's type, size x size pixels on the background
// colour; a plain page when the theme has none (or the name no extension).
TBitmap FileTypeIcon(const std::string& fileName, int32_t size, TColor background);
