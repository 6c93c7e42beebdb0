// The picture of a shape.  Its bytes live in a file of its own (a private
// temporary file the picture made, or a file it was given), held open for
// reading while the picture exists, and are loaded into memory on demand:
// PNG and JPEG as bitmaps, SVG as its source, metafiles as their records.
// Loaded pictures of all documents count against one memory total with a
// budget; least-used pictures are unloaded when the total passes it.  The
// pictures of an encrypted document never reach the disk in the clear:
// their bytes stay in memory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/shapes/ShapeProps.h"
#include "platform/base/Types.h"

class TShape;
class TDoc;
class TBitmap;
class TCanvas;
class TFileStream;
class TPNGImage;
class TJPEGImage;
class TSVGImage;
class TMetafile;

// Picture kinds.
enum : uint8_t { gkMetafile = 0, gkPng = 1, gkJpeg = 2, gkSvg = 3, gkNone = 255 };

// The bytes of all loaded pictures of all documents, and the budget they
// are kept under (256 MiB).
constexpr int64_t DefaultPictureMemoryBudget = 0x10000000;
int64_t PictureMemoryTotal();
int64_t PictureMemoryBudget();
// Tests lower the budget; a value of 0 or below puts the default back.
void SetPictureMemoryBudget(int64_t bytes);
bool IsPictureMemoryExceeded();

// How a picture is painted: its rectangle in pixels, the automatic colour
// and the frame colour of the palette, and the state of the shape.
struct TPicturePaint {
  TRect Rect{};
  TColor AutoColor = clBlack;
  TColor FrameColor = clGray;
  bool Selected = false;
  bool Faded = false;
  // Printing or print preview: pictures are drawn even when hidden, and
  // never faded.
  bool Printing = false;
};

// After a picture was painted, with the memory budget exceeded: the least
// used other loaded picture of the documents is unloaded when this picture
// was the last one painted or is used more often; otherwise this one is.
void KeepPictureLoaded(TShape& painted, const std::vector<TDoc*>& documents);
// The documents whose pictures share the budget (the open documents); the
// painted picture's own document until the document dispatcher registers
// its list.
void SetPictureDocumentsProvider(std::vector<TDoc*> (*provider)());
std::vector<TDoc*> (*PictureDocumentsProvider())();

class TDocGraphic {
 public:
  // A picture without bytes: unloaded, kind none, mapping mode 8.
  explicit TDocGraphic(TShape* shape);
  // Frees what is loaded and closes the file; a file the picture made is
  // deleted (wiped first for an encrypted document), a file it was given is
  // left alone.
  ~TDocGraphic();
  TDocGraphic(const TDocGraphic&) = delete;
  TDocGraphic& operator=(const TDocGraphic&) = delete;

  // Gives the picture its bytes.  With keepFile the named file itself is
  // used (and never deleted by the picture); otherwise a new private
  // temporary file is made and the named file, or the bytes when no file
  // is named, copied into it.  In memory mode the bytes are kept in memory
  // and no file is made.  The picture is unloaded first.  Raises the file
  // errors of the platform when a file cannot be made or read.
  void SetSource(const std::string* fileName, std::string_view bytes, bool keepFile);
  // Whether the picture keeps its bytes in memory instead of a file (set
  // before SetSource; MakePrivate switches a picture over).
  bool InMemory() const { return FInMemory; }
  // Moves the bytes of a file the picture made into memory and wipes and
  // deletes that file; a file it was given stays as it is, and the bytes
  // are read from it into memory.
  void MakePrivate();

  // Loading and unloading (nothing when already in that state).  Loading
  // decodes the bytes by kind, adds the memory size to the total and clears
  // the flag; a failure leaves the picture unloaded (it paints nothing).
  // Unloading frees the decoded picture and its renditions and takes its
  // size off the total.
  void SetUnloaded(bool unloaded);
  bool Load() {
    SetUnloaded(false);
    return !Unloaded;
  }
  // Bytes the loaded picture takes: bitmaps width x 3 x height, SVG and
  // metafiles their data size.
  int32_t ComputeMemorySize() const;

  // The picture's bytes as stored (what writers save: an SVG picture its
  // source, a metafile the bytes it was read as); empty when it has none or
  // they cannot be read.
  std::string ReadBytes() const;
  bool HasSource() const { return FInMemory ? !FBytes.empty() : !FileName.empty(); }

  // Loads; a bitmap kind as it is decoded (nil for other kinds or when
  // loading failed).
  const TBitmap* GetBitmap();
  // Loads; a new 24-bit bitmap of the picture at its natural pixel size (a
  // metafile or SVG rendered onto white at the shape's device size); nil
  // when the picture cannot be shown.  The caller owns it.
  std::unique_ptr<TBitmap> CreateBitmap();
  // PNG bytes of the picture (a metafile rendered at the shape's device
  // size, an SVG picture's rendition, a bitmap as it is), made once and
  // kept while loaded; empty when the picture cannot be shown.
  const std::string& EnsurePngData();
  // The number of distinct colours of the picture's bitmap, counted once
  // (counting stops above 256; a transparent picture counts white).
  int32_t GetColorCount();
  // The outline of the picture's ink as a wrap polygon (1/21600 units; the
  // default square when there is no picture or no outline).  The picture
  // is unloaded afterwards when the memory budget is exceeded.
  std::vector<TWrapPoint> TraceOutline();
  // Paints the picture: a horizontal rule as its band; a picture when
  // pictures are shown (or printing), faded when asked; the placeholder
  // frame and text when pictures are hidden; the selection frame and
  // handles when selected.  Counts the use and applies the memory budget.
  void Paint(TCanvas& canvas, const TPicturePaint& paint);
  // The picture's size in pixels once loaded (0 when unknown).
  int32_t PixelWidth();
  int32_t PixelHeight();

  // The loaded objects by kind (nil unless loaded and of that kind).
  TPNGImage* Png() const { return FPng.get(); }
  TJPEGImage* Jpeg() const { return FJpeg.get(); }
  TSVGImage* Svg() const { return FSvg.get(); }
  TMetafile* Metafile() const { return FMetafile.get(); }

  int32_t ColorCount = 0;
  TShape* Shape;
  // The file that holds the bytes; empty in memory mode or without bytes.
  std::string FileName;
  // The picture made the file (and deletes it).
  bool OwnsFile = false;
  int32_t MemorySize = 0;
  int32_t UseCount = 0;
  // Mapping mode, x and y extents and one further word of a Windows
  // metafile picture as the readers found it.
  int32_t MetafileHeader[4] = {8, 0, 0, 0};
  // The bytes are a Windows metafile (written out as they are).
  bool FromWindowsMetafile = false;
  bool Unloaded = true;
  uint8_t Kind = gkNone;

 private:
  void Release();
  void FreeLoaded();
  std::unique_ptr<TFileStream> FReadHandle;
  bool FInMemory = false;
  std::string FBytes;
  std::unique_ptr<TPNGImage> FPng;
  std::unique_ptr<TJPEGImage> FJpeg;
  std::unique_ptr<TSVGImage> FSvg;
  std::unique_ptr<TMetafile> FMetafile;
  std::unique_ptr<TBitmap> FFaded;
  // The bitmap filtered down to the size it was last shown at, when that
  // is smaller than its pixels.
  std::unique_ptr<TBitmap> FShrunk;
  std::string FPngData;
};
