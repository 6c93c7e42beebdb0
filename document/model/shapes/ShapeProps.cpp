/*
 * Keeps a shape's drawing properties as a sorted list of id and value pairs in which a missing
 * pair reads as the property's default. Lookup, insertion and removal share one binary search, so
 * they depend on the ascending order that insertion preserves. Comparison and RTF output walk the
 * same list.
 */
#include "document/model/shapes/ShapeProps.h"

#include <algorithm>

#include "foundation/core/Constant.h"

const std::vector<TWrapPoint>& DefaultWrapPolygon() {
  // The order of the points matters, because HasWrapPolygon compares point by point: the same
  // square started at another corner counts as a polygon of its own.
  static const std::vector<TWrapPoint> square = {
      {WrapPolygonUnit, 0}, {WrapPolygonUnit, WrapPolygonUnit}, {0, WrapPolygonUnit}, {0, 0}};
  return square;
}

void InitHorizontalLineProps(TShapeProps& props) {
  const int32_t height = props.GetProp(spHeightHR);
  if (height == ShapePropUndefined || height <= 0) props.SetProp(spHeightHR, 30);
  props.SetProp(spFilled, 1);
  props.SetProp(spLine, 0);
  props.SetProp(spStandardHR, 1);
  props.SetProp(spNoshadeHR, 1);
  props.SetProp(spHorizRule, 1);
}

// Added directly, not through SetProp, so the pair is present whatever the default is.
TShapeProps::TShapeProps() { FPairs.emplace_back(spShapeType, ShapeTypePictureFrame); }

bool TShapeProps::Equals(const TShapeProps& o) const {
  // Pairs are compared as stored, so a set that holds a default value explicitly differs from one
  // that lacks the pair.
  return PictureWidth == o.PictureWidth && PictureHeight == o.PictureHeight && ScaleX == o.ScaleX &&
         ScaleY == o.ScaleY && UniformScaleFlag == o.UniformScaleFlag && UniformScale == o.UniformScale &&
         WrapKind == o.WrapKind && WrapSide == o.WrapSide && WrapPolygon == o.WrapPolygon && ZOrder == o.ZOrder &&
         Position == o.Position && FPairs == o.FPairs;
}

namespace {
auto LowerBound(std::vector<std::pair<int32_t, int32_t>>& pairs, int32_t id) {
  return std::lower_bound(pairs.begin(), pairs.end(), id, [](const auto& p, int32_t v) { return p.first < v; });
}
}  // namespace

bool TShapeProps::HasProp(int32_t id) const {
  // The cast only lets the constant set share the search, which changes nothing.
  auto& pairs = const_cast<std::vector<std::pair<int32_t, int32_t>>&>(FPairs);
  const auto it = LowerBound(pairs, id);
  return it != pairs.end() && it->first == id;
}

int32_t TShapeProps::GetProp(int32_t id) const {
  auto& pairs = const_cast<std::vector<std::pair<int32_t, int32_t>>&>(FPairs);
  const auto it = LowerBound(pairs, id);
  return it != pairs.end() && it->first == id ? it->second : DefaultShapePropValue(id);
}

void TShapeProps::SetProp(int32_t id, int32_t value) {
  // The two exceptions stay stored even at their default, so HasProp can tell an explicit setting
  // from an absent one.
  if (value == DefaultShapePropValue(id) && id != spLockAspectRatio && id != spLayoutInCell) {
    DeleteProp(id);
    return;
  }
  // The search result is also the place to insert, which keeps the ids ascending and unique.
  const auto it = LowerBound(FPairs, id);
  if (it != FPairs.end() && it->first == id)
    it->second = value;
  else
    FPairs.insert(it, {id, value});
}

void TShapeProps::DeleteProp(int32_t id) {
  const auto it = LowerBound(FPairs, id);
  if (it != FPairs.end() && it->first == id) FPairs.erase(it);
}

bool TShapeProps::HasWrapPolygon() const { return WrapPolygon.size() >= 3 && WrapPolygon != DefaultWrapPolygon(); }

std::string TShapeProps::ToRtf() const {
  std::string out;
  // Only the pairs are written, in id order; sizes, scales, wrapping and position held in fields
  // are not part of this text.
  for (const auto& [id, value] : FPairs) {
    const std::string name = ShapePropNameById(id);
    if (name.empty()) continue;
    out += "{\\sp{\\sn " + name + "}{\\sv " + std::to_string(value) + "}}";
  }
  return out;
}
