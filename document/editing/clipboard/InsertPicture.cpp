// Pictures from files: the kind by signature or extension, a shape of the
// document, and the room an inserted picture may take.
#include <algorithm>
#include <memory>
#include <string>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/PasteInternal.h"
#include "document/layout/pictures/PictureFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/system/FileAccess.h"
#include "platform/base/SysUtils.h"

namespace {
// The largest picture file read.
constexpr int64_t MaxPictureFileBytes = 256LL << 20;

// The result keeps its dot and is in lower case. A dot in a directory name doesn't count: in
// "/a.b/pic" the last dot is at 2 and the last slash at 4, so the result is empty.
std::string LowerExtension(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return LowerCaseAscii(fileName.substr(dot));
}

// On false, bytes may already have been resized by a read that failed halfway, so callers use it
// only after true. Exceptions from the stream end here as a plain false.
bool ReadPictureFile(const std::string& path, std::string& bytes) {
  std::unique_ptr<TFileStream> file;
  if (OpenFileShared(path, fmOpenRead | fmShareDenyNone, file) != TFileOpenResult::Opened) return false;
  try {
    const int64_t size = file->Size();
    // Checked before the resize, so an oversized file costs no allocation. An empty file counts as
    // a failure too.
    if (size <= 0 || size > MaxPictureFileBytes) return false;
    bytes.resize(static_cast<size_t>(size));
    file->ReadBuffer(bytes.data(), bytes.size());
    return true;
  } catch (...) {
    return false;
  }
}
}  // namespace

uint8_t GetPictureFileType(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  if (ext == ".bmp") return pfkBmp;
  if (ext == ".emf") return pfkEmf;
  if (ext == ".wmf") return pfkWmf;
  if (ext == ".jpg" || ext == ".jpeg") return pfkJpeg;
  if (ext == ".gif") return pfkGif;
  if (ext == ".png") return pfkPng;
  if (ext == ".svg") return pfkSvg;
  return pfkUnknown;
}

bool IsPictureFile(const std::string& fileName) { return GetPictureFileType(fileName) != pfkUnknown; }

// Looks at the leading bytes alone and works on a head of any length, since byte() gives 0 past
// the end. BMP, EMF, WMF and SVG aren't recognised here and come back as pfkUnknown, which sends
// LoadPictureFile to the extension.
uint8_t PictureKindOfSignature(std::string_view head) {
  auto byte = [&](size_t i) { return i < head.size() ? static_cast<uint8_t>(head[i]) : 0; };
  if (head.size() >= 8 && head.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return pfkPng;
  if (head.substr(0, 3) == "GIF") return pfkGif;
  // The length test must come first, because substr(6, 4) throws on a head shorter than 6 bytes.
  if (head.size() >= 10 && (head.substr(6, 4) == "JFIF" || head.substr(6, 4) == "Exif")) return pfkJpeg;
  if (byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF && (byte(3) == 0xDB || byte(3) == 0xEE)) return pfkJpeg;
  return pfkUnknown;
}

// Shrinks through the percent scales and never enlarges. A 20000 by 10000 picture at 100% in a
// room of 9360 by 12960 gets the factor 0.468, so both scales become 46: rounding down keeps it
// inside the room.
void FitPicture(TShape& shape, int32_t width, int32_t height) {
  TShapeProps& p = shape.Props;
  const int64_t w = static_cast<int64_t>(p.PictureWidth) * std::max(1, p.ScaleX) / 100;
  const int64_t h = static_cast<int64_t>(p.PictureHeight) * std::max(1, p.ScaleY) / 100;
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0 || (w <= width && h <= height)) return;
  // One factor for both sides keeps the aspect.
  const double factor = std::min(static_cast<double>(width) / static_cast<double>(w),
                                 static_cast<double>(height) / static_cast<double>(h));
  p.ScaleX = std::max(1, static_cast<int32_t>(p.ScaleX * factor));
  p.ScaleY = std::max(1, static_cast<int32_t>(p.ScaleY * factor));
}

// Returns null on any failure, after a message unless lpSilent is set.
TShape* TDocObjects::LoadPictureFile(const std::string& fileName, uint8_t kind, uint8_t flags) {
  std::string bytes;
  TShape* shape = nullptr;
  if (ReadPictureFile(fileName, bytes)) {
    // A detected kind comes from the signature first, so a PNG named .jpg is taken as PNG.
    if (kind == pfkDetect || kind == 8) {
      kind = PictureKindOfSignature(std::string_view(bytes).substr(0, 24));
      if (kind == pfkUnknown) kind = GetPictureFileType(fileName);
    }
    // The bytes are examined again whatever the kind says. An SVG file named .png yields pfkPng
    // from its extension but Svg here, and is refused.
    const TPictureFormat found = DetectPictureFormat(bytes);
    // An SVG picture is read only when the caller asked for one.
    const bool refused = kind == pfkUnknown || (found == TPictureFormat::Svg && kind != pfkSvg) ||
                         found == TPictureFormat::Unknown || found == TPictureFormat::Bmp;
    if (!refused) {
      TPictureSource source;
      source.Bytes = bytes;
      try {
        shape = NewPictureShape(Doc(), source);
      } catch (const std::exception&) {
        shape = nullptr;
      }
      // A shape can exist without a usable picture. It is deleted from the document, so that a
      // failed load leaves no empty shape behind.
      if (shape && (!shape->Picture || shape->Picture->Kind == gkNone)) {
        DeleteShape(shape);
        shape = nullptr;
      }
      if (shape && !(flags & lpNoAspectLock)) shape->Props.SetProp(spLockAspectRatio, 1);
    }
  }
  if (!shape && !(flags & lpSilent)) ShowMessageBox(::Format(Txt(txtErrorOpeningPicture), {fileName}), mkError, mbOK);
  return shape;
}
