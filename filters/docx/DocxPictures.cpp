/*
 * Turns a picture found by the reader into a shape of the document model and returns the shape's
 * handle, or 0 when the bytes give no shape. The new shape brings the natural size; the size in
 * the text is set against it to get the scale. A floating picture then also receives wrapping,
 * position and distances. Registration must come before reading, because the reader reaches this
 * code through the registered pointer.
 */
#include "filters/docx/DocxPictures.h"

#include <algorithm>
#include <exception>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderPictures.h"
#include "document/model/shapes/Shape.h"

namespace {

// 100 x size (EMU) / natural size (twips), 1 to 1000; 100 without a size.
int32_t ScaleFromEmu(int32_t emu, int32_t naturalTwips) {
  // One inch is 914400 EMU or 1440 twips, so that width over a natural width of 2880 twips gives
  // 50.
  return PictureScaleForSize(int64_t(emu) / EmuPerTwip, naturalTwips);
}

void SetFloatingProps(TShapeProps& props, const TDocxPicture& picture) {
  props.WrapKind = std::clamp<int32_t>(picture.WrapKind, wkTopBottom, wkThrough);
  // The file's sides count from 1 (both sides), the shape's from 0.
  props.WrapSide = picture.WrapSide >= 1 && picture.WrapSide <= 4 ? picture.WrapSide - 1 : wsBoth;
  props.ZOrder = picture.StackingOrder;
  if (picture.BehindText) props.SetProp(spBehindDocument, 1);
  props.SetProp(spLayoutInCell, picture.LayoutInCell ? 1 : 0);
  props.SetProp(spPosH, picture.AlignH);
  props.SetProp(spPosV, picture.AlignV);
  props.SetProp(spPosRelH, picture.RelativeH);
  props.SetProp(spPosRelV, picture.RelativeV);
  props.SetProp(spWrapDistLeft, picture.DistLeft);
  props.SetProp(spWrapDistTop, picture.DistTop);
  props.SetProp(spWrapDistRight, picture.DistRight);
  props.SetProp(spWrapDistBottom, picture.DistBottom);
  // The right and bottom edges follow from a defined left and top.
  const auto far = [](int32_t start, int32_t emu) {
    // INT32_MIN marks an undefined position, so the sum stops one above it.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(start) + emu / EmuPerTwip, INT32_MIN + 1, INT32_MAX));
  };
  if (picture.Left != INT32_MIN) {
    props.Position.Left = picture.Left;
    props.Position.Right = far(picture.Left, picture.WidthEmu);
  }
  if (picture.Top != INT32_MIN) {
    props.Position.Top = picture.Top;
    props.Position.Bottom = far(picture.Top, picture.HeightEmu);
  }
  props.WrapPolygon.clear();
  for (const auto& [x, y] : picture.WrapPolygon) props.WrapPolygon.push_back(TWrapPoint{x, y});
}

}  // namespace

uint32_t TDocxModelPictureInserter::InsertPicture(TReaderContext& context, const TDocxPicture& picture) {
  TShape* shape = NewPictureShapeOrNone(context, picture.Data);
  if (!shape) return 0;
  TShapeProps& props = shape->Props;
  // A size of 0 or less leaves the scale the new shape came with.
  if (picture.WidthEmu > 0) props.ScaleX = ScaleFromEmu(picture.WidthEmu, props.PictureWidth);
  if (picture.HeightEmu > 0) props.ScaleY = ScaleFromEmu(picture.HeightEmu, props.PictureHeight);
  if (picture.LockAspectRatio) props.SetProp(spLockAspectRatio, 1);
  if (picture.Floating) SetFloatingProps(props, picture);
  return shape->Handle();
}

void RegisterDocxPictures() {
  static TDocxModelPictureInserter inserter;
  // An inserter registered before (a test's recording one) stays in place.
  if (!GetDocxPictureInserter()) SetDocxPictureInserter(&inserter);
}
