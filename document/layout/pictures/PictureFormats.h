// Recognising encoded pictures by their first bytes.
#pragma once
#include <cstdint>
#include <string_view>

enum class TPictureFormat : uint8_t { Unknown, Png, Jpeg, Gif, Svg, Emf, Wmf, Bmp };

// The format of a picture file's bytes: the PNG, JPEG and GIF signatures,
// an enhanced metafile's header record (type 1 with " EMF" at offset 40), a
// Windows metafile with or without its placeable header, a Windows bitmap
// ("BM") and SVG text (an "<svg" element near the start, after an optional
// byte order mark, XML declaration, comments and document type).
TPictureFormat DetectPictureFormat(std::string_view bytes);
