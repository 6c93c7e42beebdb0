/*
 * Builds small PNG, JPEG, GIF, SVG and metafile pictures in memory and checks how shapes take them
 * in, store, load, paint, copy and release them. Encoded bytes go through TPictureSource and
 * NewPictureShape into a headless document, which owns the shape; the shape's picture then keeps
 * the bytes in a temporary file, or in memory for encrypted documents. The memory total, its
 * budget and the view flags are shared by all pictures, so tests measure against a starting total
 * and use guards to restore what they change. Expected sizes are in twips, at 15 to the pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/BitmapHelpers.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/shapes/Shape.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// A checkerboard whose colours follow from x + y: (0, 0) is even and blue, (1, 0) is odd and red.
// Tests rely on those two pixels to tell a true decode from a blank or shifted one. At 24 bits a
// pixel takes 3 bytes, so 10 x 10 pixels count as 300.
TBitmap TestBitmap(int32_t w, int32_t h) {
  TBitmap bmp(w, h);
  bmp.PixelFormat = TPixelFormat::pf24bit;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bmp.SetPixel(x, y, (x + y) % 2 ? clRed : clBlue);
  return bmp;
}

// Copies from the start of the stream's memory by its size, so the position left by saving does
// not matter. The explicit length keeps zero bytes, which encoded pictures contain.
std::string StreamBytes(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// The cast assigns only the bitmap part of the PNG object; the saving is still done by the PNG
// class.
std::string PngBytes(int32_t w, int32_t h) {
  TPNGImage png;
  static_cast<TBitmap&>(png) = TestBitmap(w, h);
  TMemoryStream s;
  png.SaveToStream(s);
  return StreamBytes(s);
}

// JPEG is lossy, so callers compare these bytes or the picture's size, not exact pixels.
std::string JpegBytes(int32_t w, int32_t h) {
  TJPEGImage jpeg;
  jpeg.Assign(TestBitmap(w, h));
  TMemoryStream s;
  jpeg.SaveToStream(s);
  return StreamBytes(s);
}

std::string GifBytes(int32_t w, int32_t h) {
  TGIFImage gif;
  gif.Assign(TestBitmap(w, h));
  TMemoryStream s;
  gif.SaveToStream(s);
  return StreamBytes(s);
}

// Counts regular files at any depth, leaving out ".lock" files, so a result of 0 means no picture
// file is left. The folder has to exist, as the iterator throws otherwise.
int FilesIn(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename() != ".lock") ++n;
  return n;
}

// Puts the default picture budget back whatever a test does.
struct TBudgetGuard {
  // Runs also when a failed ASSERT leaves the test early, so a tiny budget cannot unload pictures
  // in later tests.
  ~TBudgetGuard() { SetPictureMemoryBudget(0); }
};

}  // namespace

TEST(Pictures, MadeFromEncodedBytesWithSizeAndScale) {
  // Declared before the documents and so destroyed after them: the pictures can still remove their
  // own files while the folders stand.
  TTempFolders folders;
  struct TCase {
    const char* Name;
    std::string Bytes;
    uint8_t Kind;
    int32_t Width, Height;  // twips expected
  };
  const std::string unknown = "not a picture at all";
  // Pixels become twips at 15 each: the 3 x 2 PNG gives 45 x 30 and the 20 x 10 SVG gives 300 x
  // 150. Bytes of no known kind still make a shape, 1440 twips square, with kind gkNone.
  const TCase cases[] = {
      {"png", PngBytes(3, 2), gkPng, 45, 30},
      {"jpeg", JpegBytes(4, 5), gkJpeg, 60, 75},
      {"gif kept as png", GifBytes(6, 1), gkPng, 90, 15},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'/>", gkSvg, 300, 150},
      {"unknown bytes", unknown, gkNone, 1440, 1440},
  };
  for (const TCase& c : cases) {
    // A new document for each case, so the shape made is the only one in its list.
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TPictureSource source;
    source.Bytes = c.Bytes;
    source.ScaleX = 50;
    source.ScaleY = 0;  // no scale given
    TShape* shape = NewPictureShape(doc, source);
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u) << c.Name;
    EXPECT_EQ(DocObjects(doc).Shapes[0].get(), shape) << c.Name;
    EXPECT_EQ(TShape::FromHandle(shape->Handle()), shape) << c.Name;
    EXPECT_EQ(shape->Picture->Kind, c.Kind) << c.Name;
    EXPECT_EQ(shape->Props.PictureWidth, c.Width) << c.Name;
    EXPECT_EQ(shape->Props.PictureHeight, c.Height) << c.Name;
    // The scale of 0 set above reads back as 100, while the 50 is kept.
    EXPECT_EQ(shape->GetScale(), (TSize{50, 100})) << c.Name;
    EXPECT_FALSE(shape->IsFloating()) << c.Name;
    // The bytes live in a private temporary file the picture made.
    EXPECT_TRUE(shape->Picture->OwnsFile) << c.Name;
    // rfind with position 0 can match only at the start, so this tests that the file name begins
    // with the temp folder.
    EXPECT_EQ(shape->Picture->FileName.rfind(folders.Path("temp/"), 0), 0u) << c.Name;
    // A GIF is stored re-encoded as PNG, so its file does not hold the source bytes; the other
    // kinds keep theirs unchanged.
    if (c.Kind != gkPng || std::string(c.Name) == "png") {
      EXPECT_EQ(shape->Picture->ReadBytes(), c.Bytes) << c.Name;
    }
  }
  // A size the file gives wins over the picture's own.
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  const std::string png = PngBytes(3, 2);
  TPictureSource source;
  source.Bytes = png;
  source.WidthTwips = 1000;
  source.HeightTwips = 500;
  TShape* shape = NewPictureShape(doc, source);
  EXPECT_EQ(shape->Props.PictureWidth, 1000);
  EXPECT_EQ(shape->Props.PictureHeight, 500);
  // The division drops the fraction: 1000 / 15 is 66.7 and gives 66, 500 / 15 is 33.3 and gives
  // 33.
  EXPECT_EQ(shape->GetPictureDeviceSize(), (TSize{66, 33}));
}

TEST(Pictures, NewShapeHasNoPictureAndGifDecodesToItsPixels) {
  TTempFolders folders;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TShape shape(&doc);
  EXPECT_TRUE(shape.Picture->Unloaded);
  EXPECT_EQ(shape.Picture->Kind, gkNone);
  EXPECT_FALSE(shape.Picture->Load());
  EXPECT_EQ(shape.Props.Pairs().size(), 1u);

  const std::string gif = GifBytes(2, 2);
  TPictureSource source;
  source.Bytes = gif;
  TShape* picture = NewPictureShape(doc, source);
  std::unique_ptr<TBitmap> bitmap = picture->Picture->CreateBitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->PixelFormat, TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap->Pixel(0, 0), clBlue);
  EXPECT_EQ(bitmap->Pixel(1, 0), clRed);
}

TEST(Pictures, BudgetUnloadsAndPicturesComeBackFromTheirFiles) {
  TTempFolders folders;
  TBudgetGuard guard;
  // Pictures of other documents may already count in the total, so all checks below are relative
  // to this value.
  const int64_t before = PictureMemoryTotal();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  const std::string bytes = PngBytes(10, 10);  // 300 bytes loaded
  TPictureSource source;
  source.Bytes = bytes;
  TShape* a = NewPictureShape(doc, source);
  TShape* b = NewPictureShape(doc, source);
  // Unloads whatever making the shapes may have loaded, so that neither picture counts when
  // loading starts.
  a->Picture->SetUnloaded(true);
  b->Picture->SetUnloaded(true);
  EXPECT_EQ(PictureMemoryTotal(), before);

  // Loading twice counts once.
  ASSERT_TRUE(a->Picture->Load());
  ASSERT_TRUE(a->Picture->Load());
  EXPECT_EQ(a->Picture->MemorySize, 300);
  EXPECT_EQ(PictureMemoryTotal(), before + 300);

  // Over the budget: a shape added with its picture loaded is unloaded at
  // once, and its bytes stay in its file.
  SetPictureMemoryBudget(before + 400);
  // With a and b both loaded the total is 600 over the start, past the allowed 400. Load itself
  // unloads nothing; it only leaves the budget exceeded.
  ASSERT_TRUE(b->Picture->Load());
  EXPECT_TRUE(IsPictureMemoryExceeded());
  TShape* c = new TShape(nullptr);
  c->Picture->SetSource(nullptr, bytes, false);
  c->Picture->Kind = gkPng;
  ASSERT_TRUE(c->Picture->Load());
  DocObjects(doc).AddShape(c);
  EXPECT_EQ(c->Document, &doc);
  EXPECT_TRUE(c->Picture->Unloaded);
  // c's 300 bytes are gone again and a and b keep theirs: adding a shape gives up the new picture,
  // not those already loaded.
  EXPECT_EQ(PictureMemoryTotal(), before + 600);

  // The least used loaded picture other than the one asked about.
  a->Picture->UseCount = 5;
  b->Picture->UseCount = 2;
  EXPECT_EQ(DocObjects(doc).FindLeastRecentPicture(nullptr), b);
  EXPECT_EQ(DocObjects(doc).FindLeastRecentPicture(b), a);
  b->Picture->SetUnloaded(true);
  EXPECT_FALSE(IsPictureMemoryExceeded());

  // Back from the file, pixel for pixel.
  ASSERT_NE(c->Picture->GetBitmap(), nullptr);
  EXPECT_EQ(c->Picture->GetBitmap()->Pixel(1, 0), clRed);
  DocObjects(doc).DeleteShape(c);
  EXPECT_EQ(PictureMemoryTotal(), before + 300);
  DocObjects(doc).DeleteShape(a);
  EXPECT_EQ(PictureMemoryTotal(), before);
  EXPECT_EQ(DocObjects(doc).Shapes.size(), 1u);
}

TEST(Pictures, OnlyFilesThePictureMadeAreDeleted) {
  TTempFolders folders;
  const std::string mine = folders.Path("documents/photo.png");
  WriteFileBytes(mine, PngBytes(2, 2));
  // Held outside the block because the paths are checked after the document and its shapes are
  // gone.
  std::string copied, kept;
  {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TShape* copy = new TShape(&doc);
    // With false as the last argument the picture makes its own copy of the file; with true it
    // uses the named file where it stands.
    copy->Picture->SetSource(&mine, {}, false);
    TShape* inPlace = new TShape(&doc);
    inPlace->Picture->SetSource(&mine, {}, true);
    DocObjects(doc).AddShape(copy);
    DocObjects(doc).AddShape(inPlace);
    copied = copy->Picture->FileName;
    kept = inPlace->Picture->FileName;
    EXPECT_NE(copied, mine);
    EXPECT_EQ(kept, mine);
    EXPECT_EQ(ReadFileBytes(copied), ReadFileBytes(mine));
  }
  // Destroying the document removes the copy but leaves the user's file with its bytes intact.
  EXPECT_FALSE(std::filesystem::exists(copied));
  EXPECT_EQ(ReadFileBytes(mine), PngBytes(2, 2));
}

TEST(Pictures, EncryptedDocumentsKeepPictureBytesOffTheDisk) {
  TTempFolders folders;
  const std::string bytes = PngBytes(4, 4);
  TPictureSource source;
  source.Bytes = bytes;
  {
    // Pictures that arrive in an encrypted document never get a file.
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    // Has to be set before the shape is made, since the picture is given a file or kept in memory
    // at that moment.
    DocFiles(doc).Format = dfEncrypted;
    TShape* shape = NewPictureShape(doc, source);
    EXPECT_TRUE(shape->Picture->InMemory());
    EXPECT_TRUE(shape->Picture->FileName.empty());
    EXPECT_EQ(shape->Picture->ReadBytes(), bytes);
    EXPECT_EQ(shape->Props.PictureWidth, 60);
  }
  // A document about to be stored encrypted takes its pictures into memory
  // and wipes their files; pictures still load and copy.
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TShape* shape = NewPictureShape(doc, source);
  const std::string file = shape->Picture->FileName;
  ASSERT_TRUE(std::filesystem::exists(file));
  // Called while the document is not yet marked as encrypted: it moves the bytes of pictures
  // already on disk, which changing the format alone is not shown to do.
  DocObjects(doc).MakePicturesPrivate();
  DocFiles(doc).Format = dfEncrypted;
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(FilesIn(folders.Path("temp")), 0);
  ASSERT_NE(shape->Picture->GetBitmap(), nullptr);
  // The copy is made in memory too, so copying does not bring a file back into the temp folder, as
  // the last count confirms.
  TShape* copy = DocObjects(doc).CopyShape(*shape);
  EXPECT_TRUE(copy->Picture->InMemory());
  EXPECT_EQ(copy->Picture->ReadBytes(), bytes);
  EXPECT_EQ(copy->Picture->Kind, gkPng);
  EXPECT_EQ(FilesIn(folders.Path("temp")), 0);
}

TEST(Pictures, CopiesTakeTheirOwnFileAndStayUnloaded) {
  TTempFolders folders;
  const std::string bytes = PngBytes(3, 3);
  TPictureSource source;
  source.Bytes = bytes;
  source.ScaleX = 70;
  const TDocPtr fromOwner{NewHeadlessDoc()};
  TDoc& from = *fromOwner;
  const TDocPtr toOwner{NewHeadlessDoc()};
  TDoc& to = *toOwner;
  TShape* shape = NewPictureShape(from, source);
  // Set by hand on a PNG, only to see that the flag travels with the copy.
  shape->Picture->FromWindowsMetafile = true;
  // Loaded first, so that finding the source unloaded afterwards shows that copying did it.
  ASSERT_TRUE(shape->Picture->Load());
  TShape* copy = DocObjects(to).CopyShape(*shape);
  EXPECT_EQ(copy->Document, &to);
  EXPECT_TRUE(shape->Picture->Unloaded);
  EXPECT_TRUE(copy->Picture->Unloaded);
  EXPECT_NE(copy->Picture->FileName, shape->Picture->FileName);
  EXPECT_EQ(copy->Picture->ReadBytes(), bytes);
  EXPECT_TRUE(copy->Props.Equals(shape->Props));
  EXPECT_TRUE(copy->Picture->FromWindowsMetafile);
  EXPECT_EQ(copy->Picture->Kind, gkPng);
}

namespace {

// A solid red PNG picture shape of w x h pixels.
TShape* RedPicture(TDoc& doc, int32_t w, int32_t h, std::string& keep) {
  // The encoded bytes go into the caller's string, which outlives this call.
  keep = RedPngBytes(w, h);
  TPictureSource source;
  source.Bytes = keep;
  return NewPictureShape(doc, source);
}

// Takes the flags when it is made, so it must be declared before a test changes them. Saved also
// serves as the base from which tests build their own flags.
struct TViewFlagsGuard {
  uint32_t Saved = ViewOptions.Flags;
  ~TViewFlagsGuard() { ViewOptions.Flags = Saved; }
};

}  // namespace

TEST(Pictures, PaintingShowsHidesFadesAndSelects) {
  TTempFolders folders;
  TViewFlagsGuard guard;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string bytes;
  TShape* shape = RedPicture(doc, 10, 10, bytes);
  TBitmap target(60, 60);
  // Takes p by value, so the rectangle and colour set here do not reach the caller, and starts
  // from white each time so no case sees the last one's pixels. The 10 x 10 picture is stretched
  // to 40 x 40.
  const auto paint = [&](TPicturePaint p) {
    target.Fill(clWhite);
    p.Rect = TRect{10, 10, 50, 50};
    p.FrameColor = clGreen;
    shape->Picture->Paint(target.Canvas(), p);
  };
  struct TCase {
    const char* Name;
    bool Hidden, Printing, Faded, Selected;
    TColor Centre, Border, Corner;
  };
  const TColor lightRed = LightenColor(clRed);
  const TCase cases[] = {
      {"shown, stretched", false, false, false, false, clRed, clRed, clRed},
      {"hidden: the placeholder frame", true, false, false, false, clWhite, clGreen, clWhite},
      {"hidden but printing", true, true, false, false, clRed, clRed, clRed},
      {"faded", false, false, true, false, lightRed, lightRed, lightRed},
      {"faded but printing", false, true, true, false, clRed, clRed, clRed},
      {"selected: frame and handles", false, false, false, true, clRed, clBlack, clBlack},
  };
  for (const TCase& c : cases) {
    // Bit 0 hides pictures on screen. It is worked out from the saved flags, so a hidden case does
    // not carry over into the next.
    ViewOptions.Flags = c.Hidden ? guard.Saved | 1 : guard.Saved & ~1u;
    TPicturePaint p;
    p.Printing = c.Printing;
    p.Faded = c.Faded;
    p.Selected = c.Selected;
    const int32_t uses = shape->Picture->UseCount;
    paint(p);
    EXPECT_EQ(target.Pixel(20, 40), c.Centre) << c.Name;  // off the placeholder text and the handles
    EXPECT_EQ(target.Pixel(30, 10), c.Border) << c.Name;  // the top edge, between handles
    EXPECT_EQ(target.Pixel(12, 12), c.Corner) << c.Name;  // inside the top-left handle
    EXPECT_EQ(target.Pixel(5, 5), clWhite) << c.Name;
    // Only drawing the picture itself counts as a use; the placeholder does not. These counts
    // decide which picture is unloaded first.
    EXPECT_EQ(shape->Picture->UseCount, uses + (c.Hidden && !c.Printing ? 0 : 1)) << c.Name;
  }
  // A horizontal rule paints its band in its fill colour (automatic: the
  // colour given).
  TShape rule(&doc);
  rule.Props.SetProp(spPctHR, 1000);
  rule.Props.PictureHeight = 400;
  // The automatic fill value, which makes the rule take AutoColor, blue here.
  rule.Props.SetProp(spFillColor, int32_t(0xFF000000u));
  ViewOptions.Flags = guard.Saved & ~1u;
  target.Fill(clWhite);
  TPicturePaint p;
  p.Rect = TRect{0, 20, 60, 60};
  p.AutoColor = clBlue;
  rule.Picture->Paint(target.Canvas(), p);
  // The band does not start at the top of the rectangle: row 21 stays white, and blue is looked
  // for just past 50 twips further down.
  EXPECT_EQ(target.Pixel(30, 21), clWhite);
  EXPECT_EQ(target.Pixel(30, 20 + DocView(doc).TwipsToPixelsY(50) + 1), clBlue);
}

TEST(Pictures, OverTheBudgetPaintingUnloadsThePictureUsedLess) {
  TTempFolders folders;
  TBudgetGuard guard;
  TViewFlagsGuard view;
  // Pictures must be shown, because a placeholder would neither load them nor count as a use.
  ViewOptions.Flags &= ~1u;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string keepA, keepB;
  TShape* a = RedPicture(doc, 10, 10, keepA);
  TShape* b = RedPicture(doc, 10, 10, keepB);
  TBitmap target(20, 20);
  TPicturePaint p;
  p.Rect = TRect{0, 0, 10, 10};
  // Both loaded are over the budget; one alone is not.
  a->Picture->SetUnloaded(true);
  b->Picture->SetUnloaded(true);
  // Each picture takes 10 x 10 x 3 = 300 bytes, so one fits in 450 and two, at 600, do not.
  SetPictureMemoryBudget(PictureMemoryTotal() + 450);
  for (int i = 0; i < 3; ++i) b->Picture->Paint(target.Canvas(), p);
  EXPECT_FALSE(b->Picture->Unloaded);
  // a is painted less often than b: a goes again.
  a->Picture->Paint(target.Canvas(), p);
  EXPECT_TRUE(a->Picture->Unloaded);
  EXPECT_FALSE(b->Picture->Unloaded);
  // Painted again right after itself, a stays and b goes.
  a->Picture->Paint(target.Canvas(), p);
  // This is a's third paint, level with b's three, and the picture just painted is the one that
  // stays.
  a->Picture->Paint(target.Canvas(), p);
  EXPECT_FALSE(a->Picture->Unloaded);
  EXPECT_TRUE(b->Picture->Unloaded);
  EXPECT_FALSE(IsPictureMemoryExceeded());
}

TEST(Pictures, MetafilePicturesRenderAtTheShapesDeviceSize) {
  TTempFolders folders;
  // A Windows metafile whose 1000 x 1000 window has its bottom half blue.
  const uint16_t words[] = {1, 9, 0x300,  0,    0,    4,    0, 0,      0,                // header (sizes unchecked)
                            5, 0, 0x020B, 0,    0,    5,    0, 0x020C, 1000, 1000,       // window origin and extent
                            7, 0, 0x02FC, 0,    0,    0xFF, 0, 4,      0,    0x012D, 0,  // blue brush, selected
                            8, 0, 0x02FA, 5,    0,    0,    0, 0,      4,    0,      0x012D, 1,  // null pen, selected
                            7, 0, 0x041B, 1000, 1000, 500,  0, 3,      0,    0};                 // rectangle, end
  // Metafile records are little-endian 16-bit words, so the array's bytes serve as the file on a
  // little-endian machine. The rectangle record lists bottom, right, top, left: 1000, 1000, 500,
  // 0, which is the lower half of the window.
  const std::string wmf(reinterpret_cast<const char*>(words), sizeof words);
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TPictureSource source;
  source.Bytes = wmf;
  source.WidthTwips = 750;  // 50 pixels
  source.HeightTwips = 600;
  TShape* shape = NewPictureShape(doc, source);
  ASSERT_EQ(shape->Picture->Kind, gkMetafile);
  EXPECT_TRUE(shape->Picture->FromWindowsMetafile);
  std::unique_ptr<TBitmap> bitmap = shape->Picture->CreateBitmap();
  ASSERT_TRUE(bitmap);
  // The size comes from the shape, not from the 1000 x 1000 window: 750 / 15 = 50 and 600 / 15 =
  // 40. Blue therefore begins at row 20, between the two rows tested below.
  EXPECT_EQ(bitmap->Width(), 50);
  EXPECT_EQ(bitmap->Height(), 40);
  EXPECT_EQ(bitmap->Pixel(25, 10), clWhite);
  EXPECT_EQ(bitmap->Pixel(25, 30), clBlue);
  // A metafile counts by its encoded bytes, not by the bitmap drawn from it.
  EXPECT_EQ(shape->Picture->MemorySize, static_cast<int32_t>(wmf.size()));
}
