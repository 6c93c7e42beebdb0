/*
 * Keeps the bytes of a picture in an open file or in memory and decodes them only when a caller
 * needs pixels. Accessors go through Load to SetUnloaded, which reads the stored bytes, decodes
 * them by Kind and adds their size to a total shared by the pictures of all documents. SetSource
 * stores bytes but leaves Kind alone, so callers set Kind themselves before the first load; with
 * gkNone nothing is decoded. Unloading drops the decoded objects and keeps the stored bytes, so a
 * picture can be loaded again at any time.
 */
#include "document/model/shapes/DocGraphic.h"

#include <unistd.h>

#include <algorithm>
#include <exception>

#include "document/layout/pictures/ColorQuantizer.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/Metafile.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/SVG.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/WrapOutline.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/seams/SeamRegistry.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"

namespace {

std::vector<TDoc*> (*gDocumentsProvider)() = nullptr;
int64_t gPictureMemoryTotal = 0;
int64_t gPictureMemoryBudget = DefaultPictureMemoryBudget;

bool DocumentIsEncrypted(const TShape* shape) {
  // A picture without a shape, or whose shape has no document, counts as not encrypted.
  return shape && shape->Document && DocFiles(*shape->Document).Format == dfEncrypted;
}

}  // namespace

void SetPictureDocumentsProvider(std::vector<TDoc*> (*provider)()) { gDocumentsProvider = provider; }
std::vector<TDoc*> (*PictureDocumentsProvider())() { return gDocumentsProvider; }
KST_SEAM("PictureDocumentsProvider", [] { return gDocumentsProvider == nullptr; });

int64_t PictureMemoryTotal() { return gPictureMemoryTotal; }
int64_t PictureMemoryBudget() { return gPictureMemoryBudget; }
void SetPictureMemoryBudget(int64_t bytes) { gPictureMemoryBudget = bytes > 0 ? bytes : DefaultPictureMemoryBudget; }
bool IsPictureMemoryExceeded() { return gPictureMemoryTotal > gPictureMemoryBudget; }

TDocGraphic::TDocGraphic(TShape* shape) : Shape(shape) {}

TDocGraphic::~TDocGraphic() {
  // Unloading comes first because Release touches only the stored bytes; without it the picture's
  // size would stay in the shared total for good.
  SetUnloaded(true);
  Release();
}

void TDocGraphic::Release() {
  // The handle is closed before the file is removed, so this picture no longer holds it open.
  FReadHandle.reset();
  if (!FileName.empty() && OwnsFile) {
    // The bytes of an encrypted document never stay readable on disk.
    if (DocumentIsEncrypted(Shape))
      WipeAndDeleteFile(FileName);
    else
      ::unlink(FileName.c_str());
  }
  FileName.clear();
  OwnsFile = false;
  // The characters are overwritten first, since clear() only resets the length and leaves the old
  // content in the buffer.
  std::fill(FBytes.begin(), FBytes.end(), '\0');
  FBytes.clear();
}

// The arguments must not refer to this picture's own FileName or FBytes, because Release empties
// both before the new bytes are copied.
void TDocGraphic::SetSource(const std::string* fileName, std::string_view bytes, bool keepFile) {
  SetUnloaded(true);
  // Zero makes GetColorCount count again for the new bytes.
  ColorCount = 0;
  Release();
  // This switch goes one way: once a picture is in memory mode, later sources stay in memory too,
  // and keepFile has no effect.
  if (!FInMemory && DocumentIsEncrypted(Shape)) FInMemory = true;
  if (FInMemory) {
    if (fileName) {
      TMemoryStream stream;
      stream.LoadFromFile(*fileName);
      FBytes.assign(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    } else {
      FBytes.assign(bytes);
    }
    return;
  }
  if (fileName && keepFile) {
    FileName = *fileName;
    OwnsFile = false;
  } else {
    const std::string name = MakeTempFileName(0);
    FileName = name;
    // Ownership is set before the copy, so if the copy raises an error the half-written file is
    // still removed by Release.
    OwnsFile = true;
    TFileStream out(name, fmOpenWrite | fmShareExclusive);
    if (fileName) {
      TFileStream in(*fileName, fmOpenRead | fmShareDenyNone);
      out.CopyFrom(in, 0);
    } else if (!bytes.empty()) {
      // With neither a file name nor bytes, an empty file is still made; ReadBytes then returns an
      // empty string and loading fails quietly.
      out.WriteBuffer(bytes.data(), bytes.size());
    }
  }
  // The exclusive writing stream was closed at the end of the block above, so the file can be
  // opened here for reading.
  FReadHandle = std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
}

void TDocGraphic::MakePrivate() {
  if (FInMemory) return;
  // The bytes must be read while the handle is still open and FInMemory is still false; afterwards
  // ReadBytes would look in FBytes.
  std::string bytes = ReadBytes();
  const bool wasLoaded = !Unloaded;
  SetUnloaded(true);
  FReadHandle.reset();
  if (!FileName.empty() && OwnsFile) WipeAndDeleteFile(FileName);
  FileName.clear();
  OwnsFile = false;
  FInMemory = true;
  FBytes = std::move(bytes);
  // A picture that was decoded before is decoded again from memory, so callers find it in the same
  // state and the total stays balanced.
  if (wasLoaded) SetUnloaded(false);
}

std::string TDocGraphic::ReadBytes() const {
  if (FInMemory) return FBytes;
  if (!FReadHandle) return {};
  try {
    const int64_t size = FReadHandle->Size();
    std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    // The handle is shared by successive reads and is left at the end by the previous one, so each
    // read starts by going back to 0.
    FReadHandle->SetPosition(0);
    if (!bytes.empty()) FReadHandle->ReadBuffer(bytes.data(), bytes.size());
    return bytes;
  } catch (const std::exception&) {
    return {};
  }
}

// The faded, shrunk and PNG renditions go along with the decoded object they were made from.
// Pointers and references handed out earlier by GetBitmap or EnsurePngData must not be used after
// this.
void TDocGraphic::FreeLoaded() {
  FFaded.reset();
  FShrunk.reset();
  FPngData.clear();
  FPng.reset();
  FJpeg.reset();
  FSvg.reset();
  FMetafile.reset();
}

void TDocGraphic::SetUnloaded(bool unloaded) {
  // This test keeps the total balanced: a size is added once on loading and taken off once on
  // unloading. A bitmap of 1000 x 500 pixels adds 1,500,000 and later takes off the same stored
  // MemorySize.
  if (unloaded == Unloaded) return;
  if (unloaded) {
    FreeLoaded();
    Unloaded = true;
    gPictureMemoryTotal -= MemorySize;
    return;
  }
  if (Kind == gkNone) return;
  try {
    const std::string bytes = ReadBytes();
    if (bytes.empty()) return;
    TPointerStream stream(bytes.data(), bytes.size());
    switch (Kind) {
      case gkPng: {
        // Each decoder works on a local object that is moved into its member only after decoding
        // succeeded.
        auto png = std::make_unique<TPNGImage>();
        png->LoadFromStream(stream);
        FPng = std::move(png);
        break;
      }
      case gkJpeg: {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromStream(stream);
        FJpeg = std::move(jpeg);
        break;
      }
      case gkSvg: {
        auto svg = std::make_unique<TSVGImage>();
        svg->LoadFromBytes(bytes);
        FSvg = std::move(svg);
        break;
      }
      case gkMetafile: {
        auto metafile = std::make_unique<TMetafile>();
        metafile->LoadFromBytes(bytes);
        FMetafile = std::move(metafile);
        break;
      }
      default: return;
    }
  } catch (const std::exception&) {
    FreeLoaded();
    return;
  }
  Unloaded = false;
  MemorySize = ComputeMemorySize();
  gPictureMemoryTotal += MemorySize;
}

int32_t TDocGraphic::ComputeMemorySize() const {
  const auto bitmapSize = [](const TBitmap& b) {
    // The product is formed in 64 bits and capped: 40000 x 40000 pixels would give 4,800,000,000,
    // which does not fit the 32-bit result.
    return static_cast<int32_t>(std::min<int64_t>(int64_t(b.Width()) * 3 * b.Height(), INT32_MAX));
  };
  if (FPng) return bitmapSize(*FPng);
  if (FJpeg) return bitmapSize(FJpeg->Bitmap());
  if (FSvg) return static_cast<int32_t>(std::min<size_t>(FSvg->Source().size(), INT32_MAX));
  if (FMetafile) return FMetafile->DataSize();
  return 0;
}

const TBitmap* TDocGraphic::GetBitmap() {
  if (!Load()) return nullptr;
  if (FPng) return FPng.get();
  if (FJpeg) return &FJpeg->Bitmap();
  if (FSvg) return &FSvg->GetPng();
  // A metafile has no bitmap of its own and ends here with null; CreateBitmap renders one instead.
  return nullptr;
}

int32_t TDocGraphic::PixelWidth() {
  if (!Load()) return 0;
  if (FPng) return FPng->Width();
  if (FJpeg) return FJpeg->Width();
  if (FSvg) return FSvg->Width();
  if (FMetafile) return FMetafile->FramePixels().cx;
  return 0;
}

int32_t TDocGraphic::PixelHeight() {
  if (!Load()) return 0;
  if (FPng) return FPng->Height();
  if (FJpeg) return FJpeg->Height();
  if (FSvg) return FSvg->Height();
  if (FMetafile) return FMetafile->FramePixels().cy;
  return 0;
}

std::unique_ptr<TBitmap> TDocGraphic::CreateBitmap() {
  if (!Load()) return nullptr;
  auto result = std::make_unique<TBitmap>();
  if (FMetafile) {
    const TSize size = Shape ? Shape->GetPictureDeviceSize() : TSize{0, 0};
    // The shape's size is used only when both sides are positive; otherwise a zero size is passed
    // and the choice is left to the renderer.
    RenderMetafileToBitmap(*FMetafile, *result, size.cx > 0 && size.cy > 0 ? size : TSize{0, 0});
  } else if (const TBitmap* bitmap = GetBitmap()) {
    *result = *bitmap;
    // Only the copy is changed to 24 bits; the decoded picture keeps its own format and palette.
    if (result->IsPaletteFormat() || result->PixelFormat == TPixelFormat::pf32bit ||
        result->PixelFormat == TPixelFormat::pfDevice) {
      result->Palette.clear();
      result->PixelFormat = TPixelFormat::pf24bit;
    }
  } else {
    return nullptr;
  }
  return result;
}

std::vector<TWrapPoint> TDocGraphic::TraceOutline() {
  std::vector<TWrapPoint> polygon = DefaultWrapPolygon();
  if (std::unique_ptr<TBitmap> bitmap = CreateBitmap()) polygon = TraceBitmapOutline(*bitmap);
  // Unloading is possible here because the outline was traced from a separate copy.
  if (IsPictureMemoryExceeded()) SetUnloaded(true);
  return polygon;
}

const std::string& TDocGraphic::EnsurePngData() {
  // The returned reference is to a member that is emptied on unloading, so callers that need the
  // bytes longer must copy them.
  if (!FPngData.empty() || !Load()) return FPngData;
  std::unique_ptr<TBitmap> bitmap = CreateBitmap();
  if (!bitmap || bitmap->Empty()) return FPngData;
  TPNGImage png;
  // Assigning through the base class copies just the pixels into a PNG object, which can then
  // write itself out.
  static_cast<TBitmap&>(png) = *bitmap;
  TMemoryStream out;
  png.SaveToStream(out);
  FPngData.assign(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
  return FPngData;
}

int32_t TDocGraphic::GetColorCount() {
  // Zero stands for not counted yet, so a picture that cannot be decoded is tried again on each
  // call. A finished count survives unloading.
  if (ColorCount == 0) {
    if (std::unique_ptr<TBitmap> bitmap = CreateBitmap()) {
      std::vector<uint32_t> colours;
      CollectColors(*bitmap, colours);
      ColorCount = static_cast<int32_t>(colours.size());
    }
    if (IsPictureMemoryExceeded()) SetUnloaded(true);
  }
  return ColorCount;
}
