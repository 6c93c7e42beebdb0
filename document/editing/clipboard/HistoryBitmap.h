// The picture files of the clipboard history: a picture is kept in BMP form
// (a palette bitmap of 1, 4 or 8 bits when it uses at most 256 colours,
// else 24 bits a pixel) and read back from such a file only.  The reader
// takes nothing on trust: every header field is checked against the block
// it came in, and anything the writer does not write is refused.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TBitmap;

// The most pixels a history picture may have (width times height).
constexpr int64_t MaxHistoryBitmapPixels = int64_t(1) << 26;

// The bitmap in BMP form (file header, 40-byte info header, palette, rows
// bottom-up padded to 4 bytes, no compression).
std::string WriteHistoryBitmap(const TBitmap& bitmap);
// The bitmap of a file WriteHistoryBitmap made, as a palette bitmap when it
// has a palette; malformed data throws EBadInput.
TBitmap ReadHistoryBitmap(std::string_view bytes);

// A PNG picture (the clipboard's picture format here) as a history file,
// reduced to a palette bitmap when it can be; throws on a bad picture.
std::string HistoryBitmapFromPng(std::string_view png);
// A history file back as PNG; throws EBadInput on a bad file.
std::string PngFromHistoryBitmap(std::string_view bmp);
