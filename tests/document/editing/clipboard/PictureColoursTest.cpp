// Operation 56: the selected pictures reduced to fewer colours, undone as
// one change; pictures that already have few enough colours stay as they
// are.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "platform/base/Streams.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestPictures.h"

namespace {

// A PNG of 16 x 16 pixels in 256 different colours.
std::string ColourfulPng() {
  TPNGImage png;
  png.SetSize(16, 16);
  png.PixelFormat = TPixelFormat::pf24bit;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) png.SetPixel(x, y, static_cast<TColor>((x * 16) | (y * 16) << 8 | 0x400000));
  TMemoryStream s;
  png.SaveToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TShape* AddPicture(TDoc& doc, const std::string& bytes) {
  TPictureSource source;
  source.Bytes = bytes;
  return NewPictureShape(doc, source);
}

void Reduce(TDoc& doc, uint8_t depth) { DocState(doc).DoDataOperation(ocReducePictureColours, &depth); }

TEST(PictureColours, SelectedPicturesAreReducedAndUndoBringsThemBack) {
  TTestDoc holder("x");
  TDoc& doc = holder.Doc();
  AttachWindow(doc);  // an undo step needs a window
  TShape* colourful = AddPicture(doc, ColourfulPng());
  TShape* red = AddPicture(doc, RedPngBytes(4, 4));
  TShape* unselected = AddPicture(doc, ColourfulPng());
  ASSERT_GT(colourful->Picture->GetColorCount(), 4);
  DocObjects(doc).SelectedShapes = {colourful, red};
  const TDocGraphic* redBefore = red->Picture.get();
  const TDocGraphic* colourfulBefore = colourful->Picture.get();
  const TDocGraphic* unselectedBefore = unselected->Picture.get();

  Reduce(doc, 1);  // four colours
  EXPECT_EQ(colourful->Picture->Kind, gkPng);
  colourful->Picture->ColorCount = 0;  // counted again from the new bitmap
  EXPECT_LE(colourful->Picture->GetColorCount(), 4);
  EXPECT_GT(colourful->Picture->GetColorCount(), 1);
  EXPECT_EQ(colourful->Picture->PixelWidth(), 16);
  EXPECT_EQ(red->Picture.get(), redBefore) << "one colour is within the limit";
  EXPECT_EQ(unselected->Picture.get(), unselectedBefore);

  EXPECT_NE(colourful->Picture.get(), colourfulBefore);
  DocUndo(doc).Undo();
  EXPECT_EQ(colourful->Picture.get(), colourfulBefore);
  colourful->Picture->ColorCount = 0;
  EXPECT_GT(colourful->Picture->GetColorCount(), 4);
}

TEST(PictureColours, DepthZeroMakesASelectedInlinePictureBlackAndWhite) {
  TTestDoc holder("ab");
  TDoc& doc = holder.Doc();
  TShape* picture = AddPicture(doc, ColourfulPng());
  // The picture goes in between the two letters as an inline object.
  std::unique_ptr<TMemory> fragment(NewMemory());
  AppendFormatCode(*fragment, icShape, static_cast<int32_t>(picture->Handle()));
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 1, 0, 1);
  DocSelection(doc).Caret = TCaretPos{MakePos(0, 1), 0, 0};
  int32_t pars = 0;
  uint32_t flags = 0;
  DocState(doc).DoOperation(ocTypeFragment, fragment.get(), &pars, &flags, nullptr, nullptr);
  ASSERT_EQ(DocCore(doc).GetParChar(0, 1), chShape);

  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 1, 0, 2);
  Reduce(doc, 0);
  const TBitmap* bitmap = picture->Picture->GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  for (int32_t y = 0; y < bitmap->Height(); ++y)
    for (int32_t x = 0; x < bitmap->Width(); ++x) {
      const uint32_t c = bitmap->ScanLine(y)[x] & 0xFFFFFF;
      EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y << ": " << std::hex << c;
    }
}

}  // namespace
