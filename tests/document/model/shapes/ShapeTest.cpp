/*
 * Runs shapes through a headless document: their place in the z-order, scaling and fitting, the
 * wrap kind a view gives them, the way from inline to floating and back, picture data, line
 * metrics and picture bullets. Shapes that the document has to know are registered with it through
 * AddShape, NewPictureShape or RegisterPictureBulletShape; the others live on the stack and only
 * borrow the document. Sizes are in twips, at 15 to a pixel, so the 10 pixel test picture measures
 * 150.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/layout/pictures/PNG.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "tests/support/TestSupport.h"

namespace {

// The z-order is stored just as given, without asking AssignZOrder, so a test can build stacks
// with gaps. A floating wrap kind is needed because inline shapes take no part in the order. The
// shape is not deleted here after it has been added.
TShape* AddFloating(TDoc& doc, uint8_t story, int32_t z, bool removed = false) {
  auto* shape = new TShape(&doc);
  shape->Props.WrapKind = wkSquare;
  shape->Story = story;
  shape->Props.ZOrder = z;
  if (removed) shape->Flags |= sfRemovedFromZOrder;
  DocObjects(doc).AddShape(shape);
  return shape;
}

// GeneralOptions is shared by the whole process. Saving the word on construction and writing it
// back in the destructor restores it even when a test returns early.
struct TFlagsGuard {
  uint32_t Saved = GeneralOptions.FlagsDOn;
  ~TFlagsGuard() { GeneralOptions.FlagsDOn = Saved; }
};

}  // namespace

TEST(Shape, TopZOrderKeepsHeaderShapesBehindMainText) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  EXPECT_EQ(DocObjects(doc).GetTopZOrder(stMain), 0);
  AddFloating(doc, stHeadersFooters, 0);
  AddFloating(doc, stHeadersFooters, 1);
  // Only header shapes: a main-text shape starts at 0 again.
  EXPECT_EQ(DocObjects(doc).GetTopZOrder(stMain), 0);
  // The header shapes hold 0 and 1, so the next free place is 2.
  EXPECT_EQ(DocObjects(doc).GetTopZOrder(stHeadersFooters), 2);
  AddFloating(doc, stMain, 5);
  AddFloating(doc, stMain, 9, true);  // taken out of the z-order
  // The removed shape at 9 does not count; the highest one left is at 5, which gives 6.
  EXPECT_EQ(DocObjects(doc).GetTopZOrder(stMain), 6);
  // Header shapes go one above the last header shape below every main one.
  EXPECT_EQ(DocObjects(doc).GetTopZOrder(stHeadersFooters), 2);
  // It joins the list with 0, below the shape at 5, and AssignZOrder then lifts it to the 6 found
  // above.
  TShape* fresh = AddFloating(doc, stMain, 0);
  DocObjects(doc).AssignZOrder(fresh);
  EXPECT_EQ(fresh->Props.ZOrder, 6);
  // Inline shapes have no z-order.
  TShape* inlineShape = new TShape(&doc);
  DocObjects(doc).AddShape(inlineShape);
  inlineShape->Props.ZOrder = 3;
  DocObjects(doc).AssignZOrder(inlineShape);
  EXPECT_EQ(inlineShape->Props.ZOrder, 3);
}

TEST(Shape, ScalesFittingAndKinds) {
  TFlagsGuard guard;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TShape s(&doc);
  s.Props.PictureWidth = 2000;
  s.Props.PictureHeight = 1000;
  s.Props.ScaleX = 100;
  s.Props.ScaleY = 90;
  EXPECT_EQ(s.GetScale(), (TSize{100, 90}));
  // With the flag on, the one uniform scale stands for both directions. ScaleX and ScaleY keep
  // their 100 and 90 but are not consulted.
  s.Props.UniformScaleFlag = 1;
  s.Props.UniformScale = 40;
  EXPECT_EQ(s.GetScale(), (TSize{40, 40}));
  // Must be off again, since the fitting cases below set and read ScaleX and ScaleY.
  s.Props.UniformScaleFlag = 0;

  struct TFit {
    int32_t W, H;
    bool Forced, OptionOn;
    int32_t ScaleX;
  };
  // The picture is 2000 x 1000. The smaller of the two ratios wins and goes into both scales, so
  // the proportions stay: for 8000 x 300 the width would allow 400 and the height 300 x 100 / 1000
  // = 30, which gives 30.
  const TFit fits[] = {
      {1000, 5000, true, false, 50},    // forced: width x 100 / picture width
      {1000, 5000, false, true, 50},    // by the option
      {1000, 5000, false, false, 100},  // neither: unchanged
      {8000, 300, true, false, 30},     // the height limits
      {8000, 8000, true, false, 100},   // never above 100
  };
  for (const TFit& f : fits) {
    // ShrinkToFit writes its result into the shape, so each case has to start from 100 again.
    s.Props.ScaleX = s.Props.ScaleY = 100;
    // Only bit 16 is switched; the other option bits keep their saved values.
    GeneralOptions.FlagsDOn = f.OptionOn ? guard.Saved | (1u << 16) : guard.Saved & ~(1u << 16);
    s.ShrinkToFit(f.W, f.H, f.Forced);
    EXPECT_EQ(s.Props.ScaleX, f.ScaleX) << f.W << "x" << f.H;
    EXPECT_EQ(s.Props.ScaleY, f.ScaleX) << f.W << "x" << f.H;
  }
  s.Props.PictureWidth = 100000;
  s.Props.PictureHeight = 30;
  // 100000 twips would be 6666 pixels and are cut to 4000, while 30 twips give 2 pixels. The
  // height does not shrink along with the cut width.
  EXPECT_EQ(s.GetPictureDeviceSize(), (TSize{4000, 2}));

  // Wrap kinds: draft views show floating kinds other than top and bottom
  // as square.
  struct TKind {
    int32_t Stored;
    uint8_t View;
    int32_t Effective;
  };
  const TKind kinds[] = {{wkTight, vmPrintLayout, wkTight},
                         {wkTight, vmDraft, wkSquare},
                         {wkTopBottom, vmDraft, wkTopBottom},
                         {wkInline, vmDraftWrapped, wkInline},
                         {wkNone, vmDraftWrapped, wkSquare}};
  for (const TKind& k : kinds) {
    s.Props.WrapKind = k.Stored;
    DocView(doc).ViewMode = k.View;
    EXPECT_EQ(s.GetWrapKind(), k.Effective) << k.Stored << " in view " << int(k.View);
  }
  // The last case left a draft view behind; the checks below should not depend on it.
  DocView(doc).ViewMode = vmPrintLayout;

  // Behind the text, or wrapping tightly round a polygon.
  s.Props.WrapKind = wkSquare;
  EXPECT_FALSE(s.IsBehindTextOrPolygon());
  s.Props.WrapKind = wkTight;
  // Tight wrapping alone is not enough: without a polygon of its own the shape wraps round the
  // plain square.
  EXPECT_FALSE(s.IsBehindTextOrPolygon());
  s.Props.WrapPolygon = {{0, 0}, {21600, 0}, {0, 21600}};
  EXPECT_TRUE(s.IsBehindTextOrPolygon());
  s.Props.WrapKind = wkNone;
  s.Props.SetProp(spBehindDocument, 1);
  EXPECT_TRUE(s.IsBehindTextOrPolygon());

  // Horizontal rules.
  EXPECT_FALSE(s.IsHorizontalRule());
  s.Props.SetProp(spHorizRule, 1);
  EXPECT_TRUE(s.IsHorizontalRule());
  TShape t(&doc);
  // A rule width is enough to make a horizontal rule, even with spHorizRule not set.
  t.Props.SetProp(spWidthHR, 2000);
  EXPECT_TRUE(t.IsHorizontalRule());
}

namespace {

// One blue pixel in the corner of a red square gives exactly two colours and shows whether a
// decoded picture kept its pixels in place. The length is passed to the string because PNG bytes
// contain zeros.
std::string TwoColourPng() {
  TPNGImage png;
  png.SetSize(10, 10);
  png.PixelFormat = TPixelFormat::pf24bit;
  png.Fill(clRed);
  png.SetPixel(0, 0, clBlue);
  TMemoryStream s;
  png.SaveToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

}  // namespace

TEST(Shape, InlineToFloatingAndBack) {
  TTempFolders folders;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  const std::string png = TwoColourPng();  // 10 x 10 pixels: 150 twips
  TPictureSource source;
  source.Bytes = png;
  source.ScaleX = source.ScaleY = 200;
  TShape* shape = NewPictureShape(doc, source);
  shape->Props.SetProp(spLockAspectRatio, 1);
  // The shape is still inline at this call; the new wrap kind is stored afterwards. 150 twips at
  // 200 percent make 300, and the place gives the left edge 500 and the bottom 2000, so the
  // rectangle runs from 500 to 800 and from 1700 to 2000.
  shape->Props.PrepareWrapChange(*shape, TInlinePlace{500, 2000, 1});
  EXPECT_EQ(shape->Props.Position, (TRect{500, 1700, 800, 2000}));
  EXPECT_EQ(shape->Props.GetProp(spPosH), 2);  // a centred paragraph
  EXPECT_EQ(shape->Props.GetProp(spPosRelH), 2);
  EXPECT_EQ(shape->Props.GetProp(spPosRelV), 2);
  EXPECT_TRUE(shape->Props.HasProp(spLayoutInCell));
  // Floating, placed at twice the size again: back inline the scales
  // carry the size.
  shape->Props.WrapKind = wkSquare;
  shape->Props.Position = TRect{0, 0, 600, 300};
  shape->Props.PrepareWrapChange(*shape, TInlinePlace{});
  // The placement properties written on the way to floating are gone again, while the aspect lock,
  // which has nothing to do with placement, survives.
  EXPECT_EQ(shape->Props.Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{spLockAspectRatio, 1}}));
  EXPECT_EQ(shape->Props.PictureWidth, 150);
  // The picture keeps its own 150 twips and the scales take up the placed size: 600 x 100 / 150 =
  // 400 across and 300 x 100 / 150 = 200 down.
  EXPECT_EQ(shape->Props.ScaleX, 400);
  EXPECT_EQ(shape->Props.ScaleY, 200);
  EXPECT_EQ(shape->Props.Position.Left, INT32_MIN);
}

TEST(Shape, FillPicturesRenditionsAndLineMetrics) {
  TTempFolders folders;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TShape shape(&doc);
  shape.Props.SetProp(spFillColor, 0x0000FF);  // red as 0x00BBGGRR
  shape.MakeFillColorPicture();
  EXPECT_EQ(shape.Picture->Kind, gkPng);
  ASSERT_NE(shape.Picture->GetBitmap(), nullptr);
  EXPECT_EQ(shape.Picture->GetBitmap()->Pixel(0, 0), clRed);

  TPictureSource source;
  const std::string png = TwoColourPng();
  source.Bytes = png;
  TShape* picture = NewPictureShape(doc, source);
  EXPECT_EQ(picture->Picture->GetColorCount(), 2);
  // The data is decoded again and compared by pixel, so the encoded bytes themselves need not
  // equal the source.
  const std::string& data = picture->Picture->EnsurePngData();
  TPNGImage back;
  TPointerStream in(data.data(), data.size());
  back.LoadFromStream(in);
  EXPECT_EQ(back.Pixel(0, 0), clBlue);
  EXPECT_EQ(back.Pixel(5, 5), clRed);

  TInlineShapeMetrics m;
  picture->GetLineMetrics(m);
  EXPECT_EQ(m.Width, 150);
  EXPECT_FALSE(m.HorizontalRule);
  TShape rule(&doc);
  rule.Props.SetProp(spPctHR, 500);
  rule.Props.SetProp(spHeightHR, 45);
  rule.Props.SetProp(spAlignHR, 1);
  // The same metrics object is used again, so the call has to overwrite HorizontalRule, which the
  // picture left false.
  rule.GetLineMetrics(m);
  EXPECT_TRUE(m.HorizontalRule);
  EXPECT_EQ(m.RulePercent, 500);
  EXPECT_EQ(m.RuleHeight, 45);
  EXPECT_EQ(m.RuleAlignment, 1);

  // Moving down only what stands by its paragraph or line.
  struct TMove {
    int32_t RelV;
    bool Waiting;
    int32_t Top;
  };
  // Values 2 and 3 of spPosRelV follow the text, so the top goes from 100 to 150; with 1 it stays.
  // A shape waiting in a box stays too, even with 2.
  for (const TMove& move : {TMove{2, false, 150}, TMove{3, false, 150}, TMove{1, false, 100}, TMove{2, true, 100}}) {
    TShape s(&doc);
    s.Props.SetProp(spPosRelV, move.RelV);
    s.WaitingInBox = move.Waiting;
    s.Rectangle = TRect{0, 100, 10, 110};
    s.MoveDown(50);
    EXPECT_EQ(s.Rectangle.Top, move.Top) << move.RelV << move.Waiting;
  }
}

TEST(Shape, APictureBulletIsRegisteredAsAShapeOncePerDocument) {
  TTempFolders folders;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  const TDocPtr otherOwner{NewHeadlessDoc()};
  TDoc& other = *otherOwner;
  const std::string png = TwoColourPng();  // 150 twips square
  TPictureBullet bullet;
  bullet.Data.assign(png.begin(), png.end());
  bullet.Width = 300;
  bullet.Height = 75;
  TShape* shape = RegisterPictureBulletShape(doc, bullet);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(bullet.Shape, shape->Handle());
  EXPECT_EQ(shape->Picture->Kind, gkPng);
  // The scales carry the bullet's size over the 150 twips of the picture: 300 gives 200 percent
  // and 75 gives 50.
  EXPECT_EQ(shape->GetScale(), (TSize{200, 50}));
  // The handle stored in the bullet leads the second call back to the same shape, so the
  // document's list does not grow.
  EXPECT_EQ(RegisterPictureBulletShape(doc, bullet), shape);
  EXPECT_EQ(DocObjects(doc).Shapes.size(), 1u);
  // Another document gets a shape of its own.
  TShape* copy = RegisterPictureBulletShape(other, bullet);
  // The bullet came here with the handle of the first document's shape. A lookup by handle alone
  // would return that one, so the owning document has to be compared as well.
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, shape);
  EXPECT_EQ(copy->Document, &other);
  // Bytes that are no picture make none and leave the bullet as it was.
  TPictureBullet broken;
  broken.Data = {1, 2, 3};
  EXPECT_EQ(RegisterPictureBulletShape(doc, broken), nullptr);
  EXPECT_EQ(broken.Shape, 0u);
  EXPECT_EQ(DocObjects(doc).Shapes.size(), 1u);
}
