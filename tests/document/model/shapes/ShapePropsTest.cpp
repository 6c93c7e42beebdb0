/*
 * Writes a sequence of properties into one bag and checks which pairs stay, in what order they are
 * listed and how they come out as RTF. The writes build on each other, so a step added in the
 * middle changes the expectations after it. A second test tries the wrap polygon with values that
 * count as having none and with one that counts.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "document/model/shapes/ShapeProps.h"

TEST(ShapeProps, SetPropKeepsPairsSortedAndDropsDefaults) {
  TShapeProps p;
  EXPECT_EQ(p.GetProp(spShapeType), ShapeTypePictureFrame);
  // INT32_MIN in Left means that no position has been set.
  EXPECT_EQ(p.Position.Left, INT32_MIN);
  struct TStep {
    int32_t Id, Value;
    bool Stored;
  };
  const TStep steps[] = {
      {spPosRelH, 1, true},          // not its default
      {spPosRelH, 2, false},         // 2 is its default: the pair goes
      {spLayoutInCell, 1, true},     // always stored, even at its default
      {spLockAspectRatio, 1, true},  // always stored
      {spWrapDistLeft, 114300, true}, {spFillColor, 255, true},
  };
  for (const TStep& s : steps) {
    p.SetProp(s.Id, s.Value);
    EXPECT_EQ(p.HasProp(s.Id), s.Stored) << s.Id << "=" << s.Value;
  }
  EXPECT_EQ(p.GetProp(spPosRelH), 2);
  // Order follows the id, not the time of writing: spFillColor was set last but stands before
  // spWrapDistLeft. No step sets the leading shape type; a new bag brings it along.
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {spShapeType, 75}, {spLockAspectRatio, 1}, {spFillColor, 255}, {spWrapDistLeft, 114300}, {spLayoutInCell, 1}};
  EXPECT_EQ(p.Pairs(), expected);
  EXPECT_EQ(p.ToRtf(),
            "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fLockAspectRatio}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}"
            "{\\sp{\\sn dxWrapDistLeft}{\\sv 114300}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}");
  // Unnamed ids are kept but not written.
  p.SetProp(7777, 3);
  EXPECT_TRUE(p.HasProp(7777));
  EXPECT_EQ(p.ToRtf().find("7777"), std::string::npos);
  TShapeProps q;
  q.Assign(p);
  EXPECT_TRUE(q.Equals(p));
  // The polygon is not among the pairs, yet it takes part in the comparison.
  q.WrapPolygon = {{1, 2}};
  EXPECT_FALSE(q.Equals(p));
}

TEST(ShapeProps, WrapPolygonNeedsThreePointsOtherThanTheSquare) {
  TShapeProps p;
  EXPECT_FALSE(p.HasWrapPolygon());
  p.WrapPolygon = DefaultWrapPolygon();
  EXPECT_FALSE(p.HasWrapPolygon());
  p.WrapPolygon = {{0, 0}, {21600, 0}};
  EXPECT_FALSE(p.HasWrapPolygon());
  p.WrapPolygon = {{0, 0}, {21600, 0}, {10800, 21600}};
  EXPECT_TRUE(p.HasWrapPolygon());
}
