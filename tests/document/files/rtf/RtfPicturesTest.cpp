/*
 * Reads small RTF texts that hold pictures and shapes and checks what reaches the document; many
 * of the tests then write the document with WriteToMemory and read that text again. Pictures
 * reduces a document to plain facts, so that two documents, or a document and a table of expected
 * values, can be compared. One test saves to a real file instead, because it depends on global
 * options, which it has to put back. Where a picture has no goal size, the expected sizes rest on
 * 15 twips to a pixel, so 4 by 2 pixels give 60 by 30.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/shapes/Shape.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsBlobs.h"
#include "document/files/rtf/RtfWriter.h"
#include "tests/document/files/rtf/RtfPictureData.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "tests/support/TestSupport.h"

namespace rtfpicturestest {

namespace {

// Some tests call this once for the input and again for the expected value, so they rely on the
// encoder giving the same bytes each time. The picture has 8 by 4 pixels, which is 120 by 60
// twips.
std::string Jpeg() {
  TBitmap bmp(8, 4);
  bmp.Fill(clBlue);
  TJPEGImage jpeg;
  jpeg.Assign(bmp);
  TMemoryStream s;
  jpeg.SaveToStream(s);
  return Bytes(s);
}

// A Windows metafile of its header and the end record.
std::string Wmf() {
  const unsigned char bytes[] = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
  // The length is passed along because the data holds zero bytes, and a plain C string would end
  // at the first of them.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

const std::string SvgSource =
    "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'><rect width='9' height='9'/></svg>";

// Width and Height are the size in twips before scaling, and the scales are percentages. The
// default comparison covers each field, so a field added here is checked wherever pictures are
// compared.
struct TPictureFacts {
  uint8_t Kind;
  std::string Bytes;
  int32_t Width, Height, ScaleX, ScaleY;
  bool FromWmf;
  bool operator==(const TPictureFacts&) const = default;
};

// Follows the order of Shapes, which the expected lists rely on. Each shape must have a picture,
// as it is used without a check for null.
std::vector<TPictureFacts> Pictures(const TDoc& doc) {
  std::vector<TPictureFacts> out;
  for (const auto& s : DocObjects(doc).Shapes) {
    const TSize scale = s->GetScale();
    out.push_back({s->Picture->Kind, s->Picture->ReadBytes(), s->Props.PictureWidth, s->Props.PictureHeight, scale.cx,
                   scale.cy, s->Picture->FromWindowsMetafile});
  }
  return out;
}

}  // namespace

TEST(RtfPictures, PictGroupsBecomeInlinePictures) {
  TTempFolders folders;
  const std::string png = Png(4, 2);
  struct TCase {
    const char* Name;
    std::string Rtf;
    std::vector<TPictureFacts> Expected;
    std::u16string Text;
  };
  // After \bin come the number of bytes, one blank and then the raw bytes. The count has to be
  // exact: braces and backslashes in the data are not RTF, and reading as RTF goes on right behind
  // the last byte.
  const std::string bin = "{\\pict\\pngblip\\bin" + std::to_string(png.size()) + " " + png + "}";
  // A goal size is taken as it stands and keeps the scales next to it. Without one the size comes
  // from the pixels and the scale is 100, even where \picscalex50 is given. Scales are held
  // between 1 and 1000, so 0 becomes 1 and 5000 becomes 1000. For the SVG case the source counts
  // and not its bitmap: 30 by 20 pixels give 450 by 300 twips.
  const TCase cases[] = {
      {"goal size and scales",
       "{\\pict\\pngblip\\picw4\\pich2\\picwgoal300\\pichgoal150\\picscalex50\\picscaley60 " + Hex(png) + "}",
       {{gkPng, png, 300, 150, 50, 60, false}},
       u"A\nB"},
      {"no goal: the pixel size",
       "{\\pict\\pngblip\\picscalex50\r\n" + Hex(png) + "}",
       {{gkPng, png, 60, 30, 100, 100, false}},
       u"A\nB"},
      {"scales limited",
       "{\\pict\\pngblip\\picwgoal60\\pichgoal30\\picscalex0\\picscaley5000 " + Hex(png) + "}",
       {{gkPng, png, 60, 30, 1, 1000, false}},
       u"A\nB"},
      {"binary data", bin, {{gkPng, png, 60, 30, 100, 100, false}}, u"A\nB"},
      {"the shape picture, not its fallback",
       "{\\*\\shppict{\\pict\\jpegblip " + Hex(Jpeg()) + "}}{\\nonshppict{\\pict\\wmetafile8 " + Hex(Wmf()) + "}}",
       {{gkJpeg, Jpeg(), 120, 60, 100, 100, false}},
       u"A\nB"},
      {"windows metafile",
       "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 " + Hex(Wmf()) + "}",
       {{gkMetafile, Wmf(), 1440, 720, 100, 100, true}},
       u"A\nB"},
      {"svg source with its bitmap",
       "{\\pict{\\*\\svgdata " + DeflateSettingsBlob(SvgSource) + "}\\pngblip " + Hex(png) + "}",
       {{gkSvg, SvgSource, 450, 300, 100, 100, false}},
       u"A\nB"},
      {"no blip word: dropped", "{\\pict\\picwgoal60\\pichgoal30 " + Hex(png) + "}", {}, u"AB"},
      {"not a picture: dropped", "{\\pict\\pngblip 0102030405}", {}, u"AB"},
      {"no data: dropped", "{\\pict\\pngblip}", {}, u"AB"},
      {"odd digit and blanks",
       "{\\pict\\pngblip " + Hex(png) + " 7}",
       {{gkPng, png, 60, 30, 100, 100, false}},
       u"A\nB"},
  };
  for (const TCase& c : cases) {
    // The picture stands between two letters, so the text shows whether it left a mark. A picture
    // that is kept appears as one line feed, and one that is dropped leaves the letters side by
    // side.
    TRtfRead r("{\\rtf1 A" + c.Rtf + "B\\par}");
    ASSERT_TRUE(r.Ok) << c.Name << ": " << r.Context->Error;
    EXPECT_EQ(Pictures(*r.Doc), c.Expected) << c.Name;
    // Only the beginning is compared, as the text goes on after the B with the end of the
    // paragraph.
    EXPECT_EQ(r.Text().substr(0, c.Text.size()), c.Text) << c.Name;
  }
}

TEST(RtfPictures, DamagedPictureGroupsNeverCrash) {
  TTempFolders folders;
  const std::string good = "{\\rtf1 A{\\pict\\pngblip\\picwgoal60\\pichgoal30 " + Hex(Png(3, 3)) + "}B\\par}";
  // Cuts the file at every seventh length from zero on, so the data ends in control words, in open
  // groups and among the hex digits. Whether the read succeeds is left open, but there must be a
  // document, and it never holds more than the one picture.
  for (size_t n = 0; n < good.size(); n += 7) {
    TRtfRead r(good.substr(0, n));
    EXPECT_LE(DocObjects(*r.Doc).Shapes.size(), 1u);
  }
  // The count is far beyond the data that follows and beyond 32 bits. No picture may come of it.
  TRtfRead huge("{\\rtf1 {\\pict\\pngblip\\bin99999999999 xx}}");
  EXPECT_TRUE(DocObjects(*huge.Doc).Shapes.empty());
  // A negative count fails the whole read, whereas a picture that cannot be used is only dropped.
  TRtfRead negative("{\\rtf1 {\\pict\\pngblip\\bin-5 xx}}");
  EXPECT_FALSE(negative.Ok);
  // Neither the SVG data nor the bitmap can be used here, so there is nothing to fall back on and
  // no shape is made.
  TRtfRead badSvg("{\\rtf1 {\\pict{\\*\\svgdata 00ff00ff}\\pngblip 0102}}");
  EXPECT_TRUE(DocObjects(*badSvg.Doc).Shapes.empty());
}

TEST(RtfPictures, PicturesSurviveWritingAndReadingBack) {
  TTempFolders folders;
  const std::string png = Png(5, 3);
  const std::string rtf = "{\\rtf1 One{\\pict\\pngblip\\picwgoal300\\pichgoal180\\picscalex70\\picscaley80 " +
                          Hex(png) + "}two{\\pict\\jpegblip " + Hex(Jpeg()) +
                          "}{\\pict\\wmetafile8\\picw100\\pich50\\picwgoal400\\pichgoal200 " + Hex(Wmf()) +
                          "}{\\pict{\\*\\svgdata " + DeflateSettingsBlob(SvgSource) + "}\\pngblip " + Hex(png) +
                          "}three\\par}";
  TRtfRead first(rtf);
  ASSERT_TRUE(first.Ok) << first.Context->Error;
  // The order is PNG, JPEG, metafile, SVG; the index 2 used at the end is the metafile.
  ASSERT_EQ(DocObjects(*first.Doc).Shapes.size(), 4u);
  const std::string written = WriteToMemory(*first.Doc);
  EXPECT_NE(written.find("\\svgdata"), std::string::npos);
  EXPECT_NE(written.find("\\wmetafile8"), std::string::npos);
  TRtfRead second(written);
  ASSERT_TRUE(second.Ok) << second.Context->Error;
  EXPECT_EQ(Pictures(*second.Doc), Pictures(*first.Doc));
  EXPECT_EQ(second.Text(), first.Text());
  // The metafile keeps the extents it was read with.
  EXPECT_EQ(DocObjects(*second.Doc).Shapes[2]->Picture->MetafileHeader[1], 100);
  EXPECT_EQ(DocObjects(*second.Doc).Shapes[2]->Picture->MetafileHeader[2], 50);
}

// A picture scaled to fit the page keeps that mode through a save: the
// mark follows the scale words, which carry the fit scale.
TEST(RtfPictures, APictureFittedToThePageStaysFittedThroughASave) {
  TTempFolders folders;
  // Both pictures have a scale of 40 across, but only the first has the mark for fitting. The
  // second has unequal scales and shows that the mark is not given to its neighbour.
  TRtfRead first("{\\rtf1 A{\\pict\\pngblip\\picwgoal600\\pichgoal300\\picscalex40\\picscaley40\\zoomtofitpage " +
                 Hex(Png(4, 2)) + "}B{\\pict\\pngblip\\picwgoal600\\pichgoal300\\picscalex40\\picscaley60 " +
                 Hex(Png(4, 2)) + "}\\par}");
  ASSERT_TRUE(first.Ok) << first.Context->Error;
  ASSERT_EQ(DocObjects(*first.Doc).Shapes.size(), 2u);
  // The second round writes the document that the first one read, so the mode has to survive a
  // read as well as a write.
  for (int round = 0; round < 2; ++round) {
    const std::string written = WriteToMemory(*first.Doc);
    EXPECT_NE(written.find("\\picscalex40\\picscaley40\\zoomtofitpage"), std::string::npos) << written;
    TRtfRead back(written);
    ASSERT_TRUE(back.Ok) << back.Context->Error;
    ASSERT_EQ(DocObjects(*back.Doc).Shapes.size(), 2u);
    const TShapeProps& fitted = DocObjects(*back.Doc).Shapes[0]->Props;
    EXPECT_EQ(fitted.UniformScaleFlag, 1);
    EXPECT_EQ(fitted.UniformScale, 40);
    // The other picture keeps its own two scales and no fit mode.
    EXPECT_EQ(DocObjects(*back.Doc).Shapes[1]->Props.UniformScaleFlag, 0);
    EXPECT_EQ(DocObjects(*back.Doc).Shapes[1]->GetScale(), (TSize{40, 60}));
    // The document and its context move together, so the next round works on a matching pair.
    first.Doc.swap(back.Doc);
    first.Context.swap(back.Context);
  }
}

namespace {

// Compact RTF files: text bytes raw, paragraph marks as backslash CR, and
// with binary picture data on, pictures after \bin; all of it reads back.
TEST(RtfPictures, CompactAndBinaryFilesReadBack) {
  TTempFolders folders;
  const std::string png = Png(5, 3);
  TRtfRead first("{\\rtf1\\ansi caf\\'e9 {\\pict\\pngblip " + Hex(png) + "} end\\par second\\par}");
  ASSERT_TRUE(first.Ok);
  // The options are global, and the writer takes them from there and not from the saving options
  // below.
  const uint32_t savedLoadSave = LoadSaveOptions.Flags, savedGeneral = GeneralOptions.FlagsDOff;
  for (const bool binary : {false, true}) {
    LoadSaveOptions.Flags = savedLoadSave | lsCompactRtf;
    // The flag is set or cleared outright, so the result does not depend on how it stood before
    // the test.
    GeneralOptions.FlagsDOff = binary ? (savedGeneral | goBinaryRtfPictures) : (savedGeneral & ~goBinaryRtfPictures);
    const std::string path = folders.Path(binary ? "binary.rtf" : "compact.rtf");
    TDocSavingOptions options;
    options.FileName = path;
    options.Flags = sfCopy;
    options.Range = MainTextRange(*first.Doc);
    const int result = DocFiles(*first.Doc).SaveDocument(options);
    // Put back before the first check, because a failed ASSERT leaves the function at once and the
    // tests after it would run with the changed options.
    LoadSaveOptions.Flags = savedLoadSave;
    GeneralOptions.FlagsDOff = savedGeneral;
    ASSERT_EQ(result, srWritten);
    const std::string written = ReadFileBytes(path);
    // The letter read from \'e9 is written as the single byte 0xE9 and not as an escape.
    EXPECT_NE(written.find("caf\xe9"), std::string::npos) << binary;
    EXPECT_NE(written.find("end\\\r"), std::string::npos) << binary;
    // Finds \par only where no small letter follows, so longer words such as \pard may still
    // occur.
    EXPECT_FALSE(std::regex_search(written, std::regex("\\\\par[^a-z]"))) << binary;
    EXPECT_EQ(written.find("\\bin") != std::string::npos, binary);
    // The PNG bytes appear as they are only in the binary file; the other one has them as hex
    // digits.
    EXPECT_EQ(written.find(png) != std::string::npos, binary);
    // The counter must be back at zero once a save is over, or the next save would start from a
    // wrong state.
    EXPECT_EQ(RtfBinaryDataCounter, 0);
    TRtfRead back(written);
    ASSERT_TRUE(back.Ok) << binary;
    EXPECT_EQ(back.Text(), first.Text());
    EXPECT_EQ(Pictures(*back.Doc), Pictures(*first.Doc));
  }
}

}  // namespace

TEST(RtfPictures, PicturePropertiesLoadFromTheirRtfText) {
  // A horizontal line's property groups, in two parts, as ToRtf writes
  // them.
  TShapeProps rule;
  rule.SetProp(spFillColor, 0x00FF00);
  rule.SetProp(spPctHR, 500);
  rule.SetProp(spHorizRule, 1);
  const std::string text = rule.ToRtf();
  // The search starts at 1 to pass over the first group, so the cut falls just before the second
  // one and both parts hold whole groups.
  const size_t half = text.find("{\\sp", 1);
  TShapeProps loaded;
  ASSERT_TRUE(loaded.LoadPictProps(text.substr(0, half), text.substr(half)));
  // Goes through the properties that were set, and names the one that did not come back.
  for (const auto& [id, value] : rule.Pairs()) EXPECT_EQ(loaded.GetProp(id), value) << id;

  // Without a picture only a horizontal line makes a shape; the
  // properties then stay as they were.
  TShapeProps plain;
  // Given a value beforehand, so that a load that fails halfway and clears or changes the
  // properties would show in the comparison.
  plain.SetProp(spFillColor, 0x112233);
  const TShapeProps before = plain;
  EXPECT_FALSE(plain.LoadPictProps("{\\sp{\\sn fLockAspectRatio}{\\sv 1}}", ""));
  EXPECT_TRUE(plain.Equals(before));
  // Text that closes the groups early or is cut off does no harm.
  EXPECT_FALSE(plain.LoadPictProps("}}}}{\\rtf1 text", "{\\sp{\\sn pctHR}{\\sv"));
  EXPECT_TRUE(plain.Equals(before));
}

TEST(RtfPictures, FloatingShapesKeepTheirPropertiesThroughWritingAndReading) {
  TTempFolders folders;
  const std::string rtf =
      "{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright1540\\shpbottom1640\\shpwr4\\shpwrk2\\shpz3"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posh}{\\sv 2}}{\\sp{\\sn posrelv}{\\sv 1}}"
      "{\\sp{\\sn dxWrapDistLeft}{\\sv 63500}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
      "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;4;(0,0);(21600,0);(10800,21600);(0,0)}}"
      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
      Hex(Png(2, 2)) + "}}}}{\\shprslt {\\pict\\pngblip " + Hex(Png(1, 1)) + "}}}b\\par}";
  TRtfRead first(rtf);
  ASSERT_TRUE(first.Ok) << first.Context->Error;
  // The two pictures differ in size, 2 by 2 in the shape and 1 by 1 in the result. If both were
  // read there would be two shapes.
  ASSERT_EQ(DocObjects(*first.Doc).Shapes.size(), 1u);  // the result picture is not read
  const TShapeProps& props = DocObjects(*first.Doc).Shapes[0]->Props;
  // \shpwr4 gives the tight wrap and \shpwrk2 the right side only. The four edges of the frame are
  // kept in the order left, top, right, bottom.
  EXPECT_EQ(props.WrapKind, wkTight);
  EXPECT_EQ(props.WrapSide, wsRightOnly);
  EXPECT_EQ(props.ZOrder, 3);
  EXPECT_EQ(props.Position, (TRect{100, 200, 1540, 1640}));
  EXPECT_EQ(props.GetProp(spPosH), 2);
  // Properties from \sp groups keep the number of the file; it is not converted to twips.
  EXPECT_EQ(props.GetProp(spWrapDistLeft), 63500);
  EXPECT_TRUE(props.HasWrapPolygon());
  // Written and read twice, the properties stay the same each time.
  TRtfRead second(WriteToMemory(*first.Doc));
  ASSERT_TRUE(second.Ok) << second.Context->Error;
  ASSERT_EQ(DocObjects(*second.Doc).Shapes.size(), 1u);
  // Both later documents are compared with the first and not with each other, so a small change in
  // each save could not go unseen. The reference props points into the first document, which must
  // live until the end.
  EXPECT_TRUE(DocObjects(*second.Doc).Shapes[0]->Props.Equals(props));
  TRtfRead third(WriteToMemory(*second.Doc));
  ASSERT_TRUE(third.Ok) << third.Context->Error;
  ASSERT_EQ(DocObjects(*third.Doc).Shapes.size(), 1u);
  EXPECT_TRUE(DocObjects(*third.Doc).Shapes[0]->Props.Equals(props));
  EXPECT_EQ(DocObjects(*third.Doc).Shapes[0]->Props.WrapPolygon.size(), props.WrapPolygon.size());
}

TEST(RtfPictures, WrapPolygonGroupsAddUpToOneLimit) {
  TTempFolders folders;
  std::string points;
  // Each point has its own first coordinate, so a point lost or out of order shows in the
  // comparison at the end.
  for (int i = 0; i < 8000; ++i) points += ";(" + std::to_string(i) + ",1)";
  const std::string group = "{\\sp{\\sn pWrapPolygonVertices}{\\sv 8;8000" + points + "}}";
  // The same group is given twice. One alone, with 8000 points, is below the limit, but the two
  // add up to 16000.
  TRtfRead read("{\\rtf1 a{\\shp{\\*\\shpinst\\shpwr4{\\sp{\\sn shapeType}{\\sv 75}}" + group + group +
                "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " + Hex(Png(1, 1)) + "}}}}}b}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  ASSERT_EQ(DocObjects(*read.Doc).Shapes.size(), 1u);
  // The second group adds to the first and is cut off after 2000 points. A limit counted for each
  // group would have let all 16000 in.
  EXPECT_EQ(DocObjects(*read.Doc).Shapes[0]->Props.WrapPolygon.size(), 10000u);
  // A long polygon is written whole and read back whole.
  TRtfRead back(WriteToMemory(*read.Doc));
  ASSERT_TRUE(back.Ok) << back.Context->Error;
  ASSERT_EQ(DocObjects(*back.Doc).Shapes.size(), 1u);
  EXPECT_TRUE(DocObjects(*back.Doc).Shapes[0]->Props.WrapPolygon == DocObjects(*read.Doc).Shapes[0]->Props.WrapPolygon);
}

TEST(RtfPictures, AFloatingPictureInTheLastParagraphIsSavedWithIt) {
  TTempFolders folders;
  const std::string shape =
      "{\\shp{\\*\\shpinst\\shpwr2{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
      Hex(Png(1, 1)) + "}}}}}";
  // The shape sits in a last paragraph without \par, in the same after another paragraph, and in
  // one closed by \par. At the end of the text the writer has to find shapes tied to a paragraph
  // that has no mark in the file.
  for (const std::string& body : {"a" + shape + "b", "first\\par a" + shape + "b", "a" + shape + "b\\par"}) {
    SCOPED_TRACE(body);
    TRtfRead read("{\\rtf1 " + body + "}");
    ASSERT_TRUE(read.Ok) << read.Context->Error;
    // FloatingShapes and not Shapes is checked, so a picture that came back as an inline one would
    // fail.
    ASSERT_EQ(DocObjects(*read.Doc).FloatingShapes.size(), 1u);
    TRtfRead back(WriteToMemory(*read.Doc));
    ASSERT_TRUE(back.Ok) << back.Context->Error;
    EXPECT_EQ(DocObjects(*back.Doc).FloatingShapes.size(), 1u);
    EXPECT_EQ(back.Text(), read.Text());
  }
}

// An inline picture's own properties go with it into the file: a
// horizontal line stays a line of its width, alignment and height, and a
// cropped picture keeps its cropping (both were written as plain pictures).
TEST(RtfPictures, InlinePicturesKeepTheirPropertiesThroughASave) {
  TTempFolders folders;
  // The first picture is a horizontal line with its width, alignment and height, and the second is
  // an ordinary picture with one cropping value. Both carry their properties in a \picprop group
  // inside the picture.
  TRtfRead first(
      "{\\rtf1 A{\\pict{\\*\\picprop{\\sp{\\sn pctHR}{\\sv 500}}{\\sp{\\sn alignHR}{\\sv 1}}"
      "{\\sp{\\sn dxHeightHR}{\\sv 60}}{\\sp{\\sn fHorizRule}{\\sv 1}}}\\picwgoal1440\\pichgoal60\\pngblip " +
      Hex(Png(2, 2)) + "}B{\\pict{\\*\\picprop{\\sp{\\sn cropFromTop}{\\sv 6554}}}\\pngblip " + Hex(Png(4, 2)) +
      "}\\par}");
  ASSERT_TRUE(first.Ok) << first.Context->Error;
  ASSERT_EQ(DocObjects(*first.Doc).Shapes.size(), 2u);
  // Without this check the comparison below would also pass if neither document had a line.
  ASSERT_TRUE(DocObjects(*first.Doc).Shapes[0]->IsHorizontalRule());
  const std::string written = WriteToMemory(*first.Doc);
  TRtfRead back(written);
  ASSERT_TRUE(back.Ok) << back.Context->Error;
  ASSERT_EQ(DocObjects(*back.Doc).Shapes.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TShape& was = *DocObjects(*first.Doc).Shapes[i];
    const TShape& is = *DocObjects(*back.Doc).Shapes[i];
    EXPECT_EQ(is.IsHorizontalRule(), was.IsHorizontalRule()) << i;
    // Runs over the properties of the first document only: each must come back with its value, but
    // one that the save adds would not be noticed.
    for (const auto& [id, value] : was.Props.Pairs()) EXPECT_EQ(is.Props.GetProp(id), value) << i << " " << id;
  }
  EXPECT_EQ(DocObjects(*back.Doc).Shapes[0]->Props.GetProp(spPctHR), 500);
}

// The picture of a SHAPE field (an inline drawing of a Word file) is the
// shape group in its result; a bare picture there is the fallback that the
// reader skips, so the writer gives it its shape group again.
TEST(RtfPictures, TheInlinePictureOfAShapeFieldSurvivesASave) {
  TTempFolders folders;
  InitConstants(1024, 96, 1024);  // the field names
  TRtfRead first(
      "{\\rtf1 A{\\field{\\*\\fldinst SHAPE \\\\* MERGEFORMAT}{\\fldrslt{\\shp{\\*\\shpinst\\shpleft0"
      "\\shptop0\\shpright600\\shpbottom300\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv "
      "{\\pict\\pngblip\\picwgoal600\\pichgoal300\\picscalex50\\picscaley50 " +
      Hex(Png(4, 2)) + "}}}}}}}B\\par}");
  ASSERT_TRUE(first.Ok) << first.Context->Error;
  ASSERT_EQ(DocObjects(*first.Doc).Shapes.size(), 1u);
  // The shape has \shpwr3 and a frame like a floating one, yet inside a SHAPE field it becomes an
  // inline picture.
  ASSERT_EQ(DocObjects(*first.Doc).Shapes[0]->Props.WrapKind, wkInline);
  const std::string written = WriteToMemory(*first.Doc);
  TRtfRead back(written);
  ASSERT_TRUE(back.Ok) << back.Context->Error;
  EXPECT_EQ(Pictures(*back.Doc), Pictures(*first.Doc)) << written;
  EXPECT_EQ(back.Text(), first.Text());
  // Written again, it stays one picture.
  TRtfRead again(WriteToMemory(*back.Doc));
  // If the second save wrote the picture without its shape group, the reader would skip it and the
  // list would be empty. If it wrote both forms and both were read, there would be two.
  EXPECT_EQ(Pictures(*again.Doc), Pictures(*first.Doc));
}

// A picture in a shape inside a SHAPE field that gives only its pixels
// (as another word processor writes it) takes the size of the shape's
// frame; without a frame it keeps the size its pixels give.
TEST(RtfPictures, APictureInAShapeFieldTakesTheFramesSize) {
  TTempFolders folders;
  InitConstants(1024, 96, 1024);  // the field names
  // Builds the file around the given frame words; an empty text leaves the frame out. The picture
  // has 40 by 20 pixels and no goal size.
  auto read = [](const std::string& frame) {
    return "{\\rtf1 A{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst" + frame +
           "\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw40\\pich20 " +
           Hex(Png(40, 20)) + "}}}}}}}B\\par}";
  };
  // The top edge is negative, so the height has to be taken as the difference of the edges: 0 less
  // -150 is 150. The width is 300.
  TRtfRead framed(read("\\shpleft0\\shptop-150\\shpright300\\shpbottom0"));
  ASSERT_TRUE(framed.Ok) << framed.Context->Error;
  ASSERT_EQ(DocObjects(*framed.Doc).Shapes.size(), 1u);
  const TShape& shape = *DocObjects(*framed.Doc).Shapes[0];
  EXPECT_EQ(shape.Props.WrapKind, wkInline);
  // The picture keeps its own width of 600 from 40 pixels, and the frame acts on the shown size,
  // which is half of that in both directions.
  EXPECT_EQ(shape.Props.PictureWidth, 600);
  EXPECT_EQ(shape.GetShownSizeTwips(), (TSize{300, 150}));
  TRtfRead bare(read(""));
  ASSERT_EQ(DocObjects(*bare.Doc).Shapes.size(), 1u);
  // With no frame the size is not zero but that of the pixels: 40 times 15 is 600 and 20 times 15
  // is 300.
  EXPECT_EQ(DocObjects(*bare.Doc).Shapes[0]->GetShownSizeTwips(), (TSize{600, 300}));
}

}  // namespace rtfpicturestest
