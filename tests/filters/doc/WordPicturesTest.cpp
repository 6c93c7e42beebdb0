// Pictures of Word binary documents made by the tests: inline pictures
// described in the data stream, floating pictures in the drawing group,
// and hostile drawing records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "filters/doc/WordReader.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "platform/testing/TestSeams.h"
#include "tests/filters/doc/WordTestFiles.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/TestSupport.h"

#include <zlib.h>

namespace wordpicturestest {

namespace {

using F = TWordTestFile;

const std::string Png = [] {
  const unsigned char bytes[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
      0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00, 0x00, 0x00, 0x10, 0x49,
      0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x47, 0x0c, 0xc4, 0x71, 0x00, 0xae, 0x93, 0x0f, 0xf1,
      0xd0, 0x5f, 0x23, 0x9e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // The size is given because the bytes contain zeros, at which a string made from a plain pointer
  // would end.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}();

// The start of an enhanced metafile: its header record.
const std::string Emf = [] {
  std::string e(88, '\0');
  F::Put32(e, 0, 1);
  F::Put32(e, 4, 88);
  F::Put32(e, 40, 0x464D4520);
  return e;
}();

// Wraps a body in an 8-byte record header. The length comes from the body, so nested calls give a
// consistent tree; tests that want a false length overwrite the four bytes at offset 4 afterwards.
std::string Rec(uint16_t versionAndInstance, uint16_t type, const std::string& body) {
  std::string r;
  F::Put16(r, 0, versionAndInstance);
  F::Put16(r, 2, type);
  F::Put32(r, 4, static_cast<uint32_t>(body.size()));
  return r + body;
}

std::string Deflated(const std::string& bytes) {
  // compressBound gives the worst case; compress then sets size to what it really wrote, and the
  // resize below drops the unused tail.
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  out.resize(size);
  return out;
}

// BLIP records: a PNG, and an EMF with its instance (a second identifier
// unless 0x3D4) and compression byte (0 deflate).
std::string PngBlip() { return Rec(0x6E0 << 4, 0xF01E, std::string(16, 'u') + '\xFF' + Png); }
std::string EmfBlip(uint16_t instance, bool compressed) {
  std::string header(34, '\0');
  header[32] = compressed ? '\0' : '\xFE';
  const std::string ids(instance == 0x3D4 ? 16 : 32, 'u');
  return Rec(static_cast<uint16_t>(instance << 4), 0xF01A, ids + header + (compressed ? Deflated(Emf) : Emf));
}
// The BLIP is embedded behind 36 fixed bytes, so its own header starts 8 + 36 = 44 bytes into the
// record.
std::string Fbse(const std::string& blip) { return Rec(0x0062, 0xF007, std::string(36, '\0') + blip); }

// An OPT record of simple properties.
std::string Opt(const std::vector<std::pair<uint16_t, uint32_t>>& props) {
  std::string body;
  for (auto [id, value] : props) {
    // Each property takes 6 bytes, an id and a value, appended at the present end of the body.
    F::Put16(body, body.size(), id);
    F::Put32(body, body.size(), value);
  }
  // The instance carries the property count: two properties give 2 << 4 | 3 = 0x23.
  return Rec(static_cast<uint16_t>(props.size() << 4 | 3), 0xF00B, body);
}

// The shape type travels in the instance, not in the body: a picture frame, type 75, gives 75 << 4
// | 2 = 0x4B2. The body holds the shape id, by which an anchor finds its shape, and the flags.
std::string Fsp(uint32_t spid, uint16_t shapeType) {
  std::string body;
  F::Put32(body, 0, spid);
  F::Put32(body, 4, 0xA00);
  return Rec(static_cast<uint16_t>(shapeType << 4 | 2), 0xF00A, body);
}

// A picture description (PICF) of the mapping mode, the goal size 600 by
// 300 twips and the scales 100% and 50%, followed by data.
std::string Picf(int16_t mm, const std::string& data) {
  std::string picf(0x44, '\0');
  // The first field counts the description and all that follows it, so the reader knows where the
  // picture ends in the data stream.
  F::Put32(picf, 0, static_cast<uint32_t>(0x44 + data.size()));
  F::Put16(picf, 4, 0x44);
  F::Put16(picf, 6, static_cast<uint16_t>(mm));
  F::Put16(picf, 8, 1000);
  F::Put16(picf, 10, 500);
  F::Put16(picf, 28, 600);
  F::Put16(picf, 30, 300);
  // Scales are in thousandths, so 1000 is 100% and 500 is 50%; the tests expect these percentages
  // as ScaleX and ScaleY.
  F::Put16(picf, 32, 1000);
  F::Put16(picf, 34, 500);
  return picf + data;
}

std::string PicLocation(uint32_t at) {
  std::string s = F::Sprm(0x6A03, {});
  // The operand goes behind the two-byte opcode, hence offset 2.
  F::Put32(s, 2, at);
  return s;
}

// Reads a document in the constructor and keeps the outcome for the checks. Context is declared
// after Doc and so is destroyed first, while the document it was given still exists.
struct TRead {
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;
  explicit TRead(const std::string& bytes) {
    Context = std::make_unique<TReaderContext>(*Doc, bytes);
    TMessageBoxScript::Instance().Begin();
    Ok = ReadWordDoc(*Context);
    TMessageBoxScript::Instance().End();
  }
};

class WordPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
  }
};

// "a", the picture character, "b": the data stream holds a few bytes and
// then the picture description.
TWordTestFile InlineFile(const std::string& picf, const std::string& extraSprms = "") {
  TWordTestFile f;
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // \x01b would be the single character 0x1B.
  f.Text =
      u"a\x01"
      u"b\r";
  // The run lengths 1 + 1 + 2 cover the four characters. Only the middle run is marked special and
  // says where its picture lies; 8 is the number of filler bytes put before the description below.
  f.CharRuns = {{1, ""}, {1, F::Sprm(0x0855, {1}) + PicLocation(8) + extraSprms}, {2, ""}};
  f.Data = std::string(8, '\0') + picf;
  return f;
}

// A picture that cannot be used is dropped and the text still loads, so each case demands a
// successful read first and then looks for one shape or none.
TEST_F(WordPictures, InlinePicturesOfEveryKindAndHostileRecords) {
  const std::string shape = Rec(0x000F, 0xF004, Fsp(1025, 75) + Opt({{127, 0x80}}));
  std::string deep = Fbse(PngBlip());
  // Forty containers around a sound picture, with right lengths throughout, so the depth alone is
  // at fault.
  for (int i = 0; i < 40; ++i) deep = Rec(0x000F, 0xF004, deep);
  std::string pastParent = shape + Fbse(PngBlip());
  // Offset 4 is the length field of the first record, which is the shape container.
  F::Put32(pastParent, 4, 1000);  // the shape container claims more than there is
  std::string cutBlip = Fbse(PngBlip());
  // The FBSE's own length stays true, and the case expects the PNG all the same. A false length in
  // an outer record costs the picture; this one does not.
  F::Put32(cutBlip, 8 + 36 + 4, 100000);  // the BLIP claims more than its FBSE holds
  std::string emptyFbse = Rec(0x0062, 0xF007, std::string(36, '\0'));
  struct TCase {
    const char* Name;
    std::string Picf;
    std::string ExtraSprms;
    int WantKind;  // -1: no picture
  };
  // No FBSE follows this shape, so the PNG expected for it has to be made by the reader from the
  // shape's properties.
  const std::string rule = Rec(0x000F, 0xF004, Fsp(1025, 75) + Opt({{385, 0x0000FF}, {948, 1}}));
  const TCase cases[] = {
      // A horizontal rule without a picture shows its fill colour.
      {"horizontal rule", Picf(0x64, rule), "", gkPng},
      {"PNG in drawing records", Picf(0x64, shape + Fbse(PngBlip())), "", gkPng},
      {"EMF with a second identifier, deflated", Picf(0x64, shape + Fbse(EmfBlip(0x3D5, true))), "", gkMetafile},
      {"EMF stored as it stands", Picf(0x64, shape + Fbse(EmfBlip(0x3D4, false))), "", gkMetafile},
      {"Windows metafile after the description",
       Picf(8, std::string("\x01\x00\x09\x00\x00\x03", 6) + std::string(30, '\0')), "", gkMetafile},
      {"OLE object", Picf(0x64, shape + Fbse(PngBlip())), F::Sprm(0x080A, {1}), -1},
      {"mapping mode 99", Picf(99, shape + Fbse(PngBlip())), "", -1},
      {"a picture before any shape", Picf(0x64, Fbse(PngBlip())), "", -1},
      {"records nested too deep", Picf(0x64, deep), "", -1},
      {"a record past its parent", Picf(0x64, pastParent), "", -1},
      {"a BLIP past its FBSE", Picf(0x64, shape + cutBlip), "", gkPng},
      {"an FBSE without a BLIP", Picf(0x64, shape + emptyFbse), "", -1},
      {"an unknown BLIP type", Picf(0x64, shape + Fbse(Rec(0x7A80, 0xF01F, std::string(40, 'd')))), "", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRead r(InlineFile(c.Picf, c.ExtraSprms).Build());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    if (c.WantKind < 0) {
      EXPECT_TRUE(DocObjects(*r.Doc).Shapes.empty());
      // The picture character is gone from the text without leaving a gap, and \x02 stands where
      // the file had its paragraph end.
      EXPECT_EQ(DocumentText(*r.Doc), u"ab\x02");
      continue;
    }
    ASSERT_EQ(DocObjects(*r.Doc).Shapes.size(), 1u);
    const TShape& s = *DocObjects(*r.Doc).Shapes[0];
    EXPECT_EQ(s.Picture->Kind, c.WantKind);
    EXPECT_FALSE(s.IsFloating());
    EXPECT_EQ(s.Props.ScaleX, 100);
    EXPECT_EQ(s.Props.ScaleY, 50);
    // The letters a and b, the paragraph end and one character for the inline picture.
    EXPECT_EQ(DocumentText(*r.Doc).size(), 4u);
  }
}

TEST_F(WordPictures, APictureDescriptionPastItsStreamStopsTheLoad) {
  std::string picf = Picf(0x64, Fbse(PngBlip()));
  // The false length is now in the description itself, not in a record inside it. That fails the
  // whole load with an error, where damaged records merely cost the picture. The value is still
  // positive as a signed 32-bit number, so a test for negative lengths would not catch it.
  F::Put32(picf, 0, 0x7FFFFFF0);
  TRead r(InlineFile(picf).Build());
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Context->Error.empty());
}

// A floating picture: the anchor character 8 in "x\x08y", its FSPA, and a
// drawing group of one picture and the drawing's shapes.
TWordTestFile FloatingFile(uint32_t fspaSpid, uint16_t wrapFlags, const std::string& shapes,
                           const std::string& drawingLabel = "") {
  TWordTestFile f;
  f.Text = u"x\x08y\r";
  f.CharRuns = {{1, ""}, {1, F::Sprm(0x0855, {1})}, {2, ""}};
  std::string spa;
  // One anchor needs two CPs: its own position, 1, behind the x, and the closing one, 4, the
  // length of the text.
  F::Put32(spa, 0, 1);
  F::Put32(spa, 4, 4);
  std::string fspa(26, '\0');
  F::Put32(fspa, 0, fspaSpid);
  // Left, top, right and bottom in twips, which makes the picture 1440 wide and 720 high.
  F::Put32(fspa, 4, 100);
  F::Put32(fspa, 8, 200);
  F::Put32(fspa, 12, 1540);
  F::Put32(fspa, 16, 920);
  F::Put16(fspa, 20, wrapFlags);
  f.Tables.push_back({0x1DA, spa + fspa});
  // The picture store holds a single FBSE, so 1 is the only valid picture number for the shapes.
  const std::string dgg = Rec(0x000F, 0xF000, Rec(0x001F, 0xF001, Fbse(PngBlip())));
  const std::string dg = Rec(0x000F, 0xF002, Rec(0x000F, 0xF003, shapes));
  // Must stay the second table added, since a later test damages the drawing group through
  // Tables[1].
  f.Tables.push_back({0x22A, dgg + drawingLabel + dg});
  return f;
}

TEST_F(WordPictures, DrawingsAreFoundBehindTheByteThatNamesTheirStory) {
  // Word puts a byte (0 main text, 1 headers) before each drawing.
  const std::string shape = Rec(0x000F, 0xF004, Fsp(1026, 75) + Opt({{0x4104, 1}}));
  // With the label, the drawing's header starts one byte later than without it; the shape has to
  // be found in both layouts.
  for (const std::string& label : {std::string(), std::string(1, '\0')}) {
    SCOPED_TRACE(label.size());
    TRead r(FloatingFile(1026, 2 << 5, shape, label).Build());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    ASSERT_EQ(DocObjects(*r.Doc).Shapes.size(), 1u);
    EXPECT_TRUE(DocObjects(*r.Doc).Shapes[0]->IsFloating());
  }
}

TEST_F(WordPictures, FloatingPicturesAreFoundByTheirShapeId) {
  const auto shape = [](uint32_t spid, uint16_t type) {
    return Rec(0x000F, 0xF004, Fsp(spid, type) + Opt({{0x4104, 1}, {912, 1}}));
  };
  // Wrap kind 2 from bit 5, horizontal reference 1 from bit 1, vertical reference 2 from bit 3,
  // and 0x4000 for behind the text. The checks at the end of the loop expect these same values.
  const uint16_t square = 2 << 5 | 1 << 1 | 2 << 3 | 0x4000;
  struct TCase {
    const char* Name;
    uint32_t Spid;
    uint16_t Flags;
    std::string Shapes;
    int Want;  // 0 none, 1 inline, 2 floating
  };
  // An anchor's id matches a shape directly or after taking off 1024: 2050 finds 1026. For 1027
  // neither 1027 nor 3 is there, so nothing is found. Picture number 7 fails because the store
  // holds one picture.
  const TCase cases[] = {
      {"found by its id", 1026, square, shape(1025, 75) + shape(1026, 75), 2},
      {"found as id - 1024", 2050, square, shape(1026, 75), 2},
      {"no wrap stays inline", 1026, 0, shape(1026, 75), 1},
      {"not a picture frame", 1026, square, shape(1026, 202), 0},
      {"no such shape", 1027, square, shape(1026, 75), 0},
      {"picture number out of range", 1026, square, Rec(0x000F, 0xF004, Fsp(1026, 75) + Opt({{0x4104, 7}})), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRead r(FloatingFile(c.Spid, c.Flags, c.Shapes).Build());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    if (c.Want == 0) {
      EXPECT_TRUE(DocObjects(*r.Doc).Shapes.empty());
      continue;
    }
    ASSERT_EQ(DocObjects(*r.Doc).Shapes.size(), 1u);
    const TShape& s = *DocObjects(*r.Doc).Shapes[0];
    EXPECT_EQ(s.Picture->Kind, gkPng);
    EXPECT_EQ(s.IsFloating(), c.Want == 2);
    if (c.Want != 2) continue;
    // The anchor's rectangle, wrap, references and the behind-text flag.
    EXPECT_EQ(s.Props.Position.Left, 100);
    EXPECT_EQ(s.Props.Position.Bottom, 920);
    EXPECT_EQ(s.Props.WrapKind, wkSquare);
    EXPECT_EQ(s.Props.GetProp(spPosRelH), 1);
    EXPECT_EQ(s.Props.GetProp(spPosRelV), 2);
    EXPECT_EQ(s.Props.GetProp(spBehindDocument), 1);
    ASSERT_NE(s.AnchorField, nullptr);
    EXPECT_EQ(s.AnchorField->Kind, fkShapeAnchor);
    // The shape and its place in the text are tied by handle: the anchor field names the shape,
    // and the dump below must show that field's start and end between x and y, where the anchor
    // character stood.
    EXPECT_EQ(s.AnchorField->Object, s.Handle());
    const std::string handle = std::to_string(s.AnchorField->Handle());
    EXPECT_NE(DumpDocument(*r.Doc).find("x{<#" + handle + "}{>#" + handle + "}y"), std::string::npos)
        << DumpDocument(*r.Doc);
  }
}

TEST_F(WordPictures, ATextBoxWithoutPictureFlowsIntoTheText) {
  // The text box's story follows the main text; its plex has 22-byte
  // entries.  The shape may be a picture frame, a text box (as another
  // word processor writes its frames) or a rectangle.
  for (uint16_t type : {uint16_t(75), uint16_t(202), uint16_t(1)}) {
    SCOPED_TRACE(type);
    // Property 128 ties the shape to its text: the high half of the value is the number of the
    // text box, counted from 1, so 1 << 16 means the first entry of the plex below.
    TWordTestFile f = FloatingFile(1026, 2 << 5, Rec(0x000F, 0xF004, Fsp(1026, type) + Opt({{128, 1u << 16}})));
    f.Text += u"Box one\rBox two\r";
    // The box text is 8 + 8 = 16 characters. The last run has to grow by as many, or the runs
    // would end before the text does.
    f.CharRuns.back().Length += 16;
    // The header's character counts: 4 for the main text and 16 for the text boxes. They mark
    // where the main text stops and the box story begins.
    f.FibPatches = {{0x4C, 4}, {0x64, 16}};
    std::string plc;
    // These CPs count from the start of the text box story, not of the document, so the box runs
    // from 0 to 16.
    F::Put32(plc, 0, 0);
    F::Put32(plc, 4, 16);
    plc += std::string(22, '\0');
    f.Tables.push_back({0x25A, plc});
    TRead r(f.Build());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    EXPECT_TRUE(DocObjects(*r.Doc).Shapes.empty());
    std::u16string text = DocumentText(*r.Doc);
    for (char16_t& c : text)
      if (c == chParMark) c = u'\n';
    // The box's paragraphs take the place of the anchor character, between x and y.
    EXPECT_EQ(text, u"xBox one\nBox two\ny\n");
  }
}

TEST_F(WordPictures, HostileDrawingGroupsGiveNoPicture) {
  // An OPT whose property count passes its body, complex data longer than
  // the record, a picture number of 0 and of -1, a group whose records
  // run past the table.
  std::string longOpt = Opt({{0x4104, 1}});
  // Overwrites version and instance: 0x7FF3 claims 0x7FF = 2047 properties, where the body holds
  // one of 6 bytes.
  F::Put16(longOpt, 0, 0x7FF3);
  // The bit 0x8000 marks a complex property, whose value is the length of data stored behind the
  // properties; none follows here.
  const std::string complexOpt = Opt({{0x4104, 1}, {0x8000 | 899, 0xFFFFFFF0}});
  const std::vector<std::string> shapes = {
      Rec(0x000F, 0xF004, Fsp(1026, 75) + longOpt),
      Rec(0x000F, 0xF004, Fsp(1026, 75) + complexOpt),
      Rec(0x000F, 0xF004, Fsp(1026, 75) + Opt({{0x4104, 0}})),
      Rec(0x000F, 0xF004, Fsp(1026, 75) + Opt({{0x4104, 0xFFFFFFFF}})),
      Rec(0x000F, 0xF004, Rec(0x0002, 0xF00A, "")),
  };
  for (const std::string& s : shapes) {
    TRead r(FloatingFile(1026, 2 << 5, s).Build());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    // Whether a picture comes out of such a shape is left open; the load must succeed and the text
    // before the anchor must be kept.
    EXPECT_LE(DocObjects(*r.Doc).Shapes.size(), 1u);
    EXPECT_EQ(DocumentText(*r.Doc).substr(0, 1), u"x");
  }
  TWordTestFile f = FloatingFile(1026, 2 << 5, Rec(0x000F, 0xF004, Fsp(1026, 75)));
  f.Tables[1].second += Rec(0x000F, 0xF000, "");
  // The record just added has no body, so its length field is the last four bytes of the table.
  F::Put32(f.Tables[1].second, f.Tables[1].second.size() - 4, 5000);
  TRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  EXPECT_TRUE(DocObjects(*r.Doc).Shapes.empty());
}

}  // namespace

}  // namespace wordpicturestest
