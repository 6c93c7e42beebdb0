/*
 * Exercises the picture format dialog on shapes made in a headless document. The dialog receives
 * the shapes together with a vector of property copies in the same order, and its edits go to the
 * copies, so a test can compare them with the untouched originals. Controls show what the pictures
 * have in common and stay blank or disabled where no usable value exists. Input is simulated by
 * setting a control and calling its handler, with OK simulated through the modal result and
 * DlgButtonClick.
 */
#include "ui/dialogs/pictures/PictureDialog.h"

#include <gtest/gtest.h>

#include "document/layout/pictures/PNG.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/shapes/Shape.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/Streams.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace {

// A white picture with a red square in its middle: its ink has an outline
// of its own.
std::string InkInTheMiddlePng() {
  TPNGImage png;
  png.SetSize(20, 20);
  // This format has no alpha channel, so only the colours can set the square apart from its
  // background.
  png.PixelFormat = TPixelFormat::pf24bit;
  png.Fill(clWhite);
  for (int y = 6; y < 14; ++y)
    for (int x = 6; x < 14; ++x) png.SetPixel(x, y, clRed);
  TMemoryStream s;
  png.SaveToStream(s);
  // Copies the bytes out, since the stream's memory goes away with the stream on return.
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

class PictureDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMeasurementUnitReader([]() -> uint8_t { return muInches; });
  }
  void TearDown() override { RegisterMeasurementUnitReader(nullptr); }

  // An inline picture of a natural size in twips.
  TShape* Picture(const std::string& bytes, int32_t w = 0, int32_t h = 0) {
    TPictureSource source;
    source.Bytes = bytes;
    source.WidthTwips = w;
    source.HeightTwips = h;
    return NewPictureShape(Doc, source);
  }
  // A square-wrapped floating picture at a rectangle with its distances.
  TShape* Square(int32_t left, int32_t top) {
    TShape* s = Picture(RedPngBytes(10, 10));
    s->Props.WrapKind = wkSquare;
    s->Props.Position = TRect{left, top, left + 1440, top + 1440};
    s->Props.SetProp(spPosH, 0);
    s->Props.SetProp(spPosRelH, 2);
    // Distances are stored in EMU: 144 twips show as 0.1 inch and 72 twips as 0.05 inch.
    s->Props.SetProp(spWrapDistLeft, 144 * EmuPerTwip);
    s->Props.SetProp(spWrapDistTop, 72 * EmuPerTwip);
    return s;
  }
  // Keeps the order of the shapes, because the dialog pairs both vectors by index.
  static std::vector<TShapeProps> Copies(const std::vector<TShape*>& shapes) {
    std::vector<TShapeProps> props;
    for (TShape* s : shapes) props.push_back(s->Props);
    return props;
  }
  static void Type(TUpDownEdit* edit, const char* text) {
    edit->SetText(text);
    if (edit->OnChange) edit->OnChange(edit);
  }

  TTempFolders Folders;
  // Members are initialised in declaration order, so the owner has to stand before the reference
  // bound to its document.
  const TDocPtr DocOwner{NewHeadlessDoc()};
  TDoc& Doc = *DocOwner;
};

}  // namespace

TEST_F(PictureDialogTest, MixedPicturesShowTheirCommonValues) {
  const std::vector<TShape*> shapes = {Picture(RedPngBytes(10, 10)), Square(2000, 500)};
  std::vector<TShapeProps> props = Copies(shapes);
  TShpFormatForm d(nullptr, shapes, props);
  EXPECT_EQ(d.Caption(), "Pictures (2)");
  // An inline and a square-wrapped picture share no wrapping style, hence -1.
  EXPECT_EQ(d.SelectedStyle(), -1);
  // One floating picture is enough to enable the distances. Edit 0 is the top, 1 the left and 2
  // the right; the inline picture does not blank their values.
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(d.DistanceEdit(k)->Enabled()) << k;
  EXPECT_EQ(d.DistanceEdit(0)->Text(), "0.05\"");  // the square one's top
  EXPECT_EQ(d.DistanceEdit(1)->Text(), "0.1\"");
  EXPECT_TRUE(d.ZoomBox()->Enabled());
  EXPECT_TRUE(d.HorAbsButton()->Checked());
  // Both PNG pictures of 10 x 10 pixels.
  EXPECT_NE(d.InfoLabel()->Caption().find("Graphic format: PNG"), std::string::npos) << d.InfoLabel()->Caption();
  EXPECT_NE(d.InfoLabel()->Caption().find("Total graphic file size"), std::string::npos);
  EXPECT_NE(d.InfoLabel()->Caption().find("Original size in pixels: 10 x 10"), std::string::npos);
  // A distance typed goes to the floating picture only.
  Type(d.DistanceEdit(2), "0.5");
  EXPECT_EQ(props[1].GetProp(spWrapDistRight), 720 * EmuPerTwip);
  EXPECT_FALSE(props[0].HasProp(spWrapDistRight));

  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"/>";
  // One SVG and two PNG pictures are counted by format. Their pixel sizes differ, so the line with
  // the original size is left out.
  const std::vector<TShape*> kinds = {Picture(RedPngBytes(10, 10)), Picture(svg), Picture(RedPngBytes(20, 20))};
  std::vector<TShapeProps> kindProps = Copies(kinds);
  TShpFormatForm several(nullptr, kinds, kindProps);
  EXPECT_NE(several.InfoLabel()->Caption().find("Graphic formats: SVG (1), PNG (2)"), std::string::npos)
      << several.InfoLabel()->Caption();
  EXPECT_EQ(several.InfoLabel()->Caption().find("Original size"), std::string::npos);
  EXPECT_FALSE(several.DistanceEdit(0)->Enabled());  // none floats
}

TEST_F(PictureDialogTest, LockedSizesScaleBothWaysAndNeverBelowFivePercent) {
  // 2 by 1 inches, in line, its aspect locked.
  const std::vector<TShape*> shapes = {Picture(RedPngBytes(10, 10), 2880, 1440)};
  // Set on the shape before the copies are taken, otherwise the dialog would not see the lock.
  shapes[0]->Props.SetProp(spLockAspectRatio, 1);
  std::vector<TShapeProps> props = Copies(shapes);
  TShpFormatForm d(nullptr, shapes, props);
  EXPECT_TRUE(d.LockBox()->Checked());
  // 3 inches over a natural width of 2 give 150 percent; the lock applies it to the height too,
  // turning 1 inch into 1.5.
  Type(d.WidthEdit(), "3");
  EXPECT_EQ(props[0].ScaleX, 150);
  EXPECT_EQ(props[0].ScaleY, 150);
  EXPECT_EQ(d.HeightEdit()->Text(), "1.5\"");
  // 0.05 inch would be 2.5 percent of the width, so both scales stop at the minimum of 5.
  Type(d.WidthEdit(), "0.05");
  EXPECT_EQ(props[0].ScaleX, 5);
  EXPECT_EQ(props[0].ScaleY, 5);
  // A typed scale of 2 % is refused at OK.
  d.ScaleXEdit()->SetText("2");
  TMessageBoxScript::Instance().Push(idOK);
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrNone);
}

TEST_F(PictureDialogTest, TightTracesAPolygonForAPictureWithoutOne) {
  const std::vector<TShape*> shapes = {Square(0, 0)};
  shapes[0]->Picture->SetSource(nullptr, InkInTheMiddlePng(), false);
  shapes[0]->Picture->Kind = gkPng;
  std::vector<TShapeProps> props = Copies(shapes);
  // Without this precondition, finding a polygon later would not show that the dialog traced it.
  ASSERT_FALSE(props[0].HasWrapPolygon());
  TShpFormatForm d(nullptr, shapes, props);
  // Style 2 is tight wrapping. Besides the polygon, choosing it sets the behind-document property
  // to 1.
  d.StyleBox(2)->OnClick(d.StyleBox(2));
  EXPECT_EQ(d.SelectedStyle(), 2);
  EXPECT_EQ(props[0].WrapKind, wkTight);
  EXPECT_TRUE(props[0].HasWrapPolygon());
  EXPECT_EQ(props[0].GetProp(spBehindDocument), 1);
  // In front of the text: no wrapping, not behind.
  d.StyleBox(6)->OnClick(d.StyleBox(6));
  EXPECT_EQ(props[0].WrapKind, wkNone);
  EXPECT_FALSE(props[0].HasProp(spBehindDocument));
  EXPECT_FALSE(d.DistanceEdit(1)->Enabled());
}

TEST_F(PictureDialogTest, ValuesFromOtherProgramsShowBlankAndStayUnlessChanged) {
  // None of these values fits the dialog's controls: unknown position codes, a negative distance,
  // scales of 0 and 100000. INT32_MIN also has no positive counterpart in 32 bits, so careless
  // arithmetic on the edges would overflow.
  TShape* odd = Square(300, 300);
  odd->Props.SetProp(spPosH, 7);
  odd->Props.SetProp(spPosRelH, 99);
  odd->Props.SetProp(spWrapDistLeft, -5000);
  odd->Props.ScaleX = 0;
  odd->Props.ScaleY = 100000;
  odd->Props.Position = TRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  const std::vector<TShape*> shapes = {odd};
  std::vector<TShapeProps> props = Copies(shapes);
  TShpFormatForm d(nullptr, shapes, props);
  EXPECT_FALSE(d.HorAlignButton()->Checked());
  EXPECT_FALSE(d.HorAbsButton()->Checked());
  EXPECT_EQ(d.HorAlignBox()->ItemIndex(), -1);
  EXPECT_TRUE(d.DistanceEdit(1)->Text().empty());
  EXPECT_TRUE(d.ScaleYEdit()->Text().empty());
  // OK with nothing touched must accept the blank edits and write none of them back; the final
  // comparison covers the whole property set.
  d.SetModalResult(mrOk);
  d.DlgButtonClick(&d);
  EXPECT_EQ(d.ModalResult(), mrOk);
  EXPECT_TRUE(props[0].Equals(odd->Props));
}

TEST_F(PictureDialogTest, APictureOfNoSizeKeepsItsScales) {
  TShape* damaged = Picture(RedPngBytes(10, 10));
  // A scale is the typed size over the natural size, so a natural size of 0 would mean dividing by
  // zero.
  damaged->Props.PictureWidth = 0;
  damaged->Props.PictureHeight = 0;
  damaged->Props.ScaleX = damaged->Props.ScaleY = 80;
  const std::vector<TShape*> shapes = {damaged};
  std::vector<TShapeProps> props = Copies(shapes);
  TShpFormatForm d(nullptr, shapes, props);
  EXPECT_FALSE(d.WidthEdit()->Enabled());
  EXPECT_FALSE(d.ScaleXEdit()->Enabled());
  // The handlers are called although the edits are disabled, to show that they leave the scales
  // alone too. With the lock ticked, a change to one scale would also reach the other.
  d.LockBox()->SetChecked(true);
  d.ControlChange(d.LockBox());
  d.WidthEdit()->SetText("1");
  d.ControlChange(d.WidthEdit());
  EXPECT_EQ(props[0].ScaleX, 80);
  EXPECT_EQ(props[0].ScaleY, 80);
}
