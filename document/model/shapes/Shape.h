// Shapes: every picture of a document.  An inline shape stands in the text
// as an inline code carrying the shape's handle; a floating one is anchored
// by a field at a character and placed on the page by its position
// properties.  A shape owns its picture and its properties.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/ShapeProps.h"
#include "platform/base/Types.h"

class TDoc;
class TPar;
class TField;
class TLine;
struct TInlineShapeMetrics;
struct TPictureBullet;

// Shape flags.
constexpr uint8_t sfRemovedFromZOrder = 0x04;
constexpr uint8_t sfWrapBandsValid = 0x08;
// The picture fills a page of its own (an eBook cover or a full-page
// illustration).
constexpr uint8_t sfFullPage = 0x10;
// The largest device size of a picture, in pixels each way.
constexpr int32_t MaxPictureDeviceSize = 4000;

class TShape {
 public:
  // New properties and a new empty picture owned by the shape.
  explicit TShape(TDoc* document);
  ~TShape();
  TShape(const TShape&) = delete;
  TShape& operator=(const TShape&) = delete;

  // The handle that inline codes and anchor fields carry.
  uint32_t Handle() const { return FHandle; }
  static TShape* FromHandle(uint32_t handle);

  // (uniform, uniform) with the uniform-scale flag, else (horizontal,
  // vertical).
  TSize GetScale() const;
  // When forced, or when the option that fits large pictures is on, and the
  // picture size is known: both scales become min(100, width x 100 /
  // picture width, height x 100 / picture height) when that is below the
  // horizontal scale.
  void ShrinkToFit(int32_t widthTwips, int32_t heightTwips, bool forced);
  // The size the shape is shown at, twips: a floating shape's stored
  // rectangle (where it defines a side), else the natural size at the
  // scales.
  TSize GetShownSizeTwips() const;
  // The picture size in pixels of the measuring device (twips / 15), each
  // at most MaxPictureDeviceSize.
  TSize GetPictureDeviceSize() const;
  // The stored wrap kind; in the draft views every floating kind except
  // top-and-bottom counts as square.
  int32_t GetWrapKind() const;
  bool IsBehindTextOrPolygon() const;
  bool IsHorizontalRule() const;
  bool IsFloating() const { return Props.WrapKind != wkInline; }
  // Stands at the offset of the paragraph until the paragraph is
  // normalised again or freed (for the readers, whose paragraphs are not
  // normalised yet; normalisation tells the shapes of a paragraph itself).
  void StandAt(TPar& par, int32_t offset);
  // The picture becomes a 1 x 1 PNG of the fill colour (black when none).
  void MakeFillColorPicture();
  // Moves the placed rectangle down when the shape stands by its paragraph
  // or line (vertical reference 2 or 3) and is not waiting to be placed.
  void MoveDown(int32_t amount);
  // The placed rectangle at the document's zoom.
  TRect GetPixelRect() const;
  // The line of the anchor paragraph that holds the anchor, once it lies
  // in a box of a page; the document is paginated eight pages further at a
  // time until it does.  Nil when the shape has no anchor in its document
  // or pagination ends without placing it.
  TLine* GetAnchorLine();
  // The same test without paginating.
  bool IsAnchorPlaced() const;
  // What the line breaker needs of an inline shape: its size, scales and,
  // for a horizontal rule, the rule's width, height and alignment.
  void GetLineMetrics(TInlineShapeMetrics& metrics) const;
  // The band rectangles of the wrap polygon at the shape's placed size
  // (units of 8 twips relative to the shape), kept until the flag
  // sfWrapBandsValid is cleared (a change of size, wrap or polygon).
  const std::vector<TRect>& GetWrapBands();

  TDoc* Document;
  uint8_t Story = 0;
  uint8_t Flags = 0;
  std::unique_ptr<TDocGraphic> Picture;
  TPar* AnchorPar = nullptr;
  int32_t AnchorOffset = 0;
  TField* AnchorField = nullptr;
  TShapeProps Props;
  // As placed by layout, twips on the page.
  TRect Rectangle{};
  TRect DraggedRectangle{};
  uint8_t ResolvedAlignment = 0;
  // Waiting in a layout box to be placed.
  bool WaitingInBox = false;
  std::vector<TRect> WrapBands;

 private:
  uint32_t FHandle;
};

// What a reader knows about a picture it inserts.
struct TPictureSource {
  // The encoded picture: PNG, JPEG, GIF (kept as PNG), SVG, an enhanced or
  // a Windows metafile; bytes of any other kind are kept as they are (the
  // picture then shows nothing).
  std::string_view Bytes;
  // The natural size the file gives, twips; 0 takes it from the picture
  // (pixels x 15, a metafile's frame).
  int32_t WidthTwips = 0, HeightTwips = 0;
  // Percent; values below 1 count as 100.
  int32_t ScaleX = 100, ScaleY = 100;
  // For Windows metafiles: mapping mode, x and y extents, as read.
  int32_t MetafileHeader[4] = {8, 0, 0, 0};
};

// Makes an inline picture shape of the document from encoded bytes, with
// its natural size and scales, and adds it to the document's shapes.  The
// picture stays loaded only within the memory budget.  Raises the
// platform's file errors when its temporary file cannot be written.
TShape* NewPictureShape(TDoc& doc, const TPictureSource& source);
// The same from bytes that may be damaged: nil (and nothing added) when they
// are empty, cannot be stored or hold no picture this program reads.
TShape* NewPictureShapeOrNil(TDoc& doc, const TPictureSource& source);
// The scale in percent (1 to 1000) that shows a picture of a natural size at
// a size; 100 when either is unknown.
int32_t PictureScaleForSize(int64_t size, int64_t natural);

// The shape that stands for a list's picture bullet in a document (its
// label's code carries the handle): the bullet's own shape when it has one
// in this document, else a new picture shape of the bullet's bytes drawn at
// the bullet's size, whose handle the bullet keeps.  Nil (and the bullet
// unchanged) when the bytes are no picture.
TShape* RegisterPictureBulletShape(TDoc& doc, TPictureBullet& bullet);
// A picture bullet of a picture shape: its picture's bytes, drawn at the
// picture's own size, the shape kept as the bullet's.
std::shared_ptr<TPictureBullet> PictureBulletOfShape(const TShape& shape);
