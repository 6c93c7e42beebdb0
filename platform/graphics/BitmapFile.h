// Windows bitmap files (".bmp") read into a bitmap.
#pragma once
#include <string>

class TBitmap;

// Replaces bmp by the picture of a Windows bitmap file; false (bmp
// unchanged) when the file cannot be read or is not a Windows bitmap.
bool LoadBitmapFile(const std::string& fileName, TBitmap& bmp);
