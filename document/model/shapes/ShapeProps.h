// The properties of a shape: drawing properties as (id, value) pairs, kept
// in ascending id order with at most one pair per id, plus the picture's
// natural size, its scales, the text wrapping, the z-order and the stored
// position.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Types.h"

// Property ids of the shape property table.
enum : int32_t {
  spShapeType = 1,
  spLockAspectRatio = 120,
  spPib = 260,
  spFillColor = 385,
  spFilled = 443,
  spLine = 508,
  spWrapPolygonVertices = 899,
  spWrapDistLeft = 900,
  spWrapDistTop = 901,
  spWrapDistRight = 902,
  spWrapDistBottom = 903,
  spPosH = 911,
  spPosRelH = 912,
  spPosV = 913,
  spPosRelV = 914,
  spPctHR = 915,
  spAlignHR = 916,
  spHeightHR = 917,
  spWidthHR = 918,
  spLayoutInCell = 944,
  spStandardHR = 946,
  spNoshadeHR = 947,
  spHorizRule = 948,
  spBehindDocument = 954,
};
constexpr int32_t ShapeTypePictureFrame = 75;
// Wrap distances are stored in EMU.
constexpr int32_t EmuPerTwip = 635;
// Polygon points are in units of 1/21600 of the shape's width and height.
constexpr int32_t WrapPolygonUnit = 21600;

// Wrap kinds and sides.
enum : int32_t { wkInline = 0, wkTopBottom = 1, wkSquare = 2, wkNone = 3, wkTight = 4, wkThrough = 5 };
enum : int32_t { wsBoth = 0, wsLeftOnly = 1, wsRightOnly = 2, wsLarger = 3 };

class TShape;

// Where an inline picture stands in its line when it becomes floating:
// the anchor character's x in the line and the line's baseline (twips),
// and the paragraph's alignment (0 left, 1 centred, 2 right, 3 justified).
struct TInlinePlace {
  int32_t AnchorX = 0;
  int32_t Baseline = 0;
  int32_t Alignment = 0;
};

struct TWrapPoint {
  int32_t X = 0, Y = 0;
  bool operator==(const TWrapPoint&) const = default;
};

// The square (21600, 0), (21600, 21600), (0, 21600), (0, 0).
const std::vector<TWrapPoint>& DefaultWrapPolygon();

class TShapeProps;
// Completes the properties of a horizontal line: a height of 30 twips
// unless a positive one is set, filled, no outline, a standard unshaded
// rule.
void InitHorizontalLineProps(TShapeProps& props);

class TShapeProps {
 public:
  // A new set: the single pair (shapeType, picture frame), scales 100, the
  // position undefined.
  TShapeProps();

  // All fields, the polygon, z-order, position and the pairs.
  bool Equals(const TShapeProps& other) const;
  void Assign(const TShapeProps& other) { *this = other; }

  bool HasProp(int32_t id) const;
  // The stored value, else the property's default.
  int32_t GetProp(int32_t id) const;
  // A value equal to the default removes the pair, except for
  // fLockAspectRatio and fLayoutInCell, which are always stored.
  void SetProp(int32_t id, int32_t value);
  void DeleteProp(int32_t id);
  const std::vector<std::pair<int32_t, int32_t>>& Pairs() const { return FPairs; }

  // Prepares the properties for a change of the shape between inline and
  // floating (the stored wrap kind tells which way).  To floating: the
  // position becomes where the inline picture stood, at its scaled size;
  // the alignment follows the paragraph's and the references are the
  // paragraph unless stored; the uniform scale goes.  To inline: every
  // named property but the locked aspect goes, and the scales become the
  // positioned size in percent of the picture's natural size; the position
  // is cleared.  (Shape.cpp)
  void PrepareWrapChange(TShape& shape, const TInlinePlace& place);

  // Sets the wrap kind.  Between inline and floating the position and size
  // are converted (PrepareWrapChange): a picture becoming floating stands
  // where its anchor line shows it, one becoming inline takes its natural
  // size and turns its rectangle into scales.  (ShapePlacement.cpp)
  void ChangeWrapKind(TShape& shape, int32_t kind);

  // At least three points and not exactly the default square.
  bool HasWrapPolygon() const;
  // "{\sp{\sn name}{\sv value}}" for every stored pair whose id has a name.
  std::string ToRtf() const;
  // Reads "{\rtf1\ansi{\pict{\*\picprop<first><second>}}}" into a
  // document of its own and takes the properties of the first shape it
  // makes; false (the properties unchanged) when it makes none, as for a
  // picture property set without a picture that is no horizontal line.
  // Defined with the RTF reader (document/files/rtf/RtfShapes.cpp).
  [[nodiscard]] bool LoadPictProps(std::string_view first, std::string_view second);

  int32_t PictureWidth = 0;   // twips (pixels x 15)
  int32_t PictureHeight = 0;  // twips
  int32_t ScaleX = 100;       // percent
  int32_t ScaleY = 100;
  int32_t UniformScaleFlag = 0;
  int32_t UniformScale = 100;
  int32_t WrapKind = wkInline;
  int32_t WrapSide = wsBoth;
  std::vector<TWrapPoint> WrapPolygon;
  int32_t ZOrder = 0;
  // Left, top, right, bottom in twips as stored; all undefined for a new
  // set.
  TRect Position{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};

 private:
  std::vector<std::pair<int32_t, int32_t>> FPairs;
};
