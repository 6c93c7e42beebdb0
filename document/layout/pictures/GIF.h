// The program's own GIF codec and picture: every frame of a file is read
// and kept as LZW data until it is drawn; frames that only have a bitmap are
// encoded when the picture is saved.  Transparency is flattened to white;
// extensions are read but not written.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/base/Streams.h"

// Reading stops after this many frames, or before a frame that would take
// the pixels of all frames past the decoded-picture budget (the frames read
// so far stay, as after damaged data).
constexpr int32_t MaxGifFrames = 4096;

// The logical screen's colour table, shared by the frames of one picture.
struct TGIFData {
  uint8_t Bits = 0;     // size exponent, 1..8
  int32_t Count = 0;    // entries; 0 when the file has no global table
  std::array<uint8_t, 768> Table{};  // red, green, blue triples
};

// Frame data shared between copies of a frame.
struct TGIFItem {
  // The LZW minimum code size byte, then the data sub-blocks as in the file,
  // terminator included.
  std::vector<uint8_t> Data;
  int32_t Width = 0, Height = 0;
  uint8_t Packed = 0;  // the image descriptor's packed byte
  uint8_t Bits = 0;    // colour-table size exponent
  int32_t Count = 0;   // colour-table entries
  std::array<uint8_t, 768> Table{};
};

// An extension block read before a frame: its kind and its fixed bytes
// (for a graphic control: block size, packed byte, delay, transparent
// colour index, terminator).
struct TGIFExtension {
  enum : uint8_t { ekGraphicControl = 0, ekPlainText = 1, ekApplication = 2, ekComment = 3 };
  uint8_t Kind = ekComment;
  std::vector<uint8_t> Bytes;
};

class TGIFImage;

class TGIFFrame {
 public:
  explicit TGIFFrame(TGIFImage* owner);
  // The frame's bitmap, decoded from its LZW data when it has none; a frame
  // whose colour table is not 1 to 8 bits raises the silent abort.
  TBitmap& GetBitmap();
  bool HasBitmap() const { return FBitmap && !FBitmap->Empty(); }
  // Copies another frame (sharing its data); nullptr resets the frame.
  void Assign(const TGIFFrame* source);
  // Makes the frame a copy of a bitmap (an empty one resets the frame).
  void Assign(const TBitmap& picture);
  // Copies the frame's bitmap into a bitmap.
  void AssignTo(TBitmap& target) { target = GetBitmap(); }
  const TGIFItem& Item() const { return *FItem; }
  const std::vector<TGIFExtension>& Extensions() const { return FExtensions; }
  int32_t Width() const;
  int32_t Height() const;

  int32_t Left = 0, Top = 0;
  bool Interlaced = false;  // the LZW data holds the rows in interlaced order
  bool LocalTable = false;

 private:
  friend class TGIFImage;
  friend class TGIFReader;
  void Reset();
  void Encode();
  TGIFImage* FOwner;
  std::unique_ptr<TBitmap> FBitmap;
  std::shared_ptr<TGIFItem> FItem;
  std::vector<TGIFExtension> FExtensions;
};

class TGIFImage {
 public:
  TGIFImage();
  ~TGIFImage();
  TGIFImage(const TGIFImage&) = delete;
  TGIFImage& operator=(const TGIFImage&) = delete;

  // Copies another GIF picture (frames share their data).
  void Assign(const TGIFImage& source);
  // Becomes a one-frame picture of a bitmap.
  void Assign(const TBitmap& picture);
  // Copies the current frame (or the first frame's bitmap) into a bitmap; an
  // empty picture clears the target.
  void AssignTo(TBitmap& target);
  // Appends a frame made from a bitmap and makes it current; its index.
  int32_t AddFrame(const TBitmap& graphic);
  // Stretches the current frame into a rectangle.
  void Draw(TCanvas& canvas, const TRect& rect);
  bool Empty() const;
  // Size and palette of the current frame's bitmap; 0 and empty without one.
  int32_t Width();
  int32_t Height();
  std::vector<TColor> Palette();
  // Reads every frame from the stream's position to its end.  A bad block,
  // the frame limit, the pixel budget or a lack of memory ends the reading
  // and keeps the frames read so far; a first frame that cannot be decoded
  // (or not in the memory there is) raises the silent abort.
  void LoadFromStream(TStream& stream);
  // Writes a GIF87a file of every frame.  Failures raise (EWriteError,
  // EInvalidGraphic), never pass as success.
  void SaveToStream(TStream& stream);
  // The current frame's bitmap (an empty frame is added to an empty picture).
  TBitmap& GetBitmap();
  // The logical screen grows to hold every frame.
  void UpdateSize();

  int32_t FrameCount() const { return int32_t(FFrames.size()); }
  TGIFFrame& Frame(int32_t index) { return *FFrames.at(size_t(index)); }
  const TGIFData& Data() const { return *FData; }

  bool Loaded = false;
  int32_t CurrentIndex = -1;
  uint16_t LogicalWidth = 0, LogicalHeight = 0;
  // Called when the picture changes.
  std::function<void()> OnChange;

 private:
  friend class TGIFFrame;
  friend class TGIFReader;
  void Reset();
  void Changed();
  std::shared_ptr<TGIFData> FData;
  std::vector<std::unique_ptr<TGIFFrame>> FFrames;
};
