// What the open pipeline makes of the lists, notes, shapes and included
// pictures that other programs write: paragraph numbering becomes lists,
// note marks become note-number fields in the file's note reference
// format, shape properties agree with their wrap and z-orders are
// renumbered, and placeholder pictures are replaced by the files they name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/PostLoadFixes.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace postloadfixestest {

namespace {

class PostLoadFixes : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    RegisterFilterReaders();
  }
  void TearDown() override {
    for (TDocFormat f : {dfWri, dfOdt, dfDocx, dfDoc, dfHtml}) RegisterDocumentReader(f, nullptr);
  }
  TTempFolders FFolders;
};

bool LoadOptions(TDoc& doc, TDocOpeningOptions& options) {
  DocFiles(doc).WholeDocument = true;
  TMessageBoxScript::Instance().Begin();
  const bool loaded = DocFiles(doc).LoadDocument(options);
  TMessageBoxScript::Instance().End();
  return loaded;
}

bool Load(TDoc& doc, const std::string& bytes, TDocFormat format) {
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, bytes.data(), static_cast<int32_t>(bytes.size()), "fixes");
  options.Format = format;
  return LoadOptions(doc, options);
}

bool LoadFile(TDoc& doc, const std::string& path, TDocFormat format) {
  TDocOpeningOptions options;
  options.Source = osFile;
  options.FileName = path;
  options.Format = format;
  return LoadOptions(doc, options);
}

std::string Save(TDoc& doc, TDocFormat format) {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = format;
  options.Range = MainTextRange(doc);
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  return std::string(memory.AsStringView());
}

std::vector<TField*> AllFields(TDoc& doc) {
  DocFields(doc).FieldIndex->PartialFirst = INT32_MIN;
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  DocFields(doc).RebuildFieldIndex();
  return DocFields(doc).FieldIndex->Fields;
}

// Each main-text paragraph's label (without the follow character).
std::vector<std::string> Labels(TDoc& doc) {
  DocLists(doc).RenumberListLabels();
  std::vector<std::string> out;
  for (int32_t i = 0; i <= DocCore(doc).GetStoryEnd(stMain); ++i) {
    std::string text;
    if (const TAutoListPar* label = GetListLabelPar(*DocCore(doc).GetPar(i))) {
      TParText plain(*const_cast<TAutoListPar*>(label));
      text = Utf16ToUtf8(plain.Text);
      if (!text.empty() && (text.back() == '\t' || text.back() == ' ')) text.pop_back();
    }
    out.push_back(text);
  }
  return out;
}

std::string Numbered(const std::string& before, const std::string& after, int level = 1, bool previous = false) {
  std::string pn = "{\\*\\pn\\pnlvl" + std::to_string(level) + (previous ? "\\pnprev" : "");
  if (!before.empty()) pn += "{\\pntxtb " + before + "}";
  if (!after.empty()) pn += "{\\pntxta " + after + "}";
  return "\\pard\\fi-360\\li720" + pn + "}";
}
const std::string Bullet = "\\pard\\fi-360\\li720{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb \\'b7}}";

// Old RTF paragraph numbering (no list table): every numbered paragraph
// brings a definition of its own, and runs of them become one list each,
// numbered as the writing program showed them.
TEST_F(PostLoadFixes, ParagraphNumberingBecomesOneListPerRun) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::vector<std::string> Labels;
    size_t Lists;
  };
  const TCase cases[] = {
      {"a run continues one list",
       Numbered("", ".") + "one\\par" + Numbered("", ".") + "two\\par" + Numbered("", ".") + "three\\par",
       {"1.", "2.", "3."},
       1},
      {"a paragraph without numbering starts a new run",
       Numbered("", ".") + "one\\par" + Numbered("", ".") + "two\\par\\pard plain\\par" + Numbered("", ".") +
           "again\\par",
       {"1.", "2.", "", "1."},
       2},
      {"texts around the number", Numbered("(", ")") + "one\\par" + Numbered("(", ")") + "two\\par", {"(1)", "(2)"}, 1},
      {"deeper levels make an outline list showing the numbers above",
       Numbered("", ".") + "one\\par" + Numbered("", ".", 2, true) + "sub\\par" + Numbered("", ".", 2, true) +
           "sub two\\par" + Numbered("", ".") + "two\\par",
       {"1.", "1.1.", "1.2.", "2."},
       1},
      {"a bullet does not break a numbered run",
       Numbered("", ".") + "one\\par" + Bullet + "dot\\par" + Numbered("", ".") + "two\\par",
       {"1.", "\u00b7", "2."},
       2},
      {"equal bullet runs are one list",
       Bullet + "a\\par\\pard plain\\par" + Bullet + "b\\par",
       {"\u00b7", "", "\u00b7"},
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    ASSERT_TRUE(Load(doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}" + c.Body + "}", dfRtf));
    EXPECT_EQ(Labels(doc), c.Labels);
    EXPECT_EQ(DocLists(doc).AutoLists.size(), c.Lists);
    // No paragraph names a deleted list.
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
      const int32_t handle = ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppList);
      if (handle != 0 && handle != UndefinedProp) {
        EXPECT_NE(TAutoList::FromHandle(static_cast<uint32_t>(handle)), nullptr) << p;
      }
    }
  }
}

// A file with a list table keeps its lists as the table defines them,
// even where its paragraphs also carry old numbering.
TEST_F(PostLoadFixes, ListsOfAListTableAreLeftAlone) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
      "{\\*\\listtable{\\list\\listsimple1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00);}}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}" +
      Numbered("", ".") + "old\\par\\pard\\ls1 one\\par\\pard\\ls1 two\\par}";
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  ASSERT_TRUE(Load(doc, rtf, dfRtf));
  EXPECT_EQ(Labels(doc), (std::vector<std::string>{"1.", "1)", "2)"}));
  EXPECT_EQ(DocLists(doc).AutoLists.size(), 2u);
}

// The note-number fields of a note body in the note's story.
int NoteNumberFields(TDoc& doc, int story) {
  int count = 0;
  const std::vector<TField*> fields = AllFields(doc);
  for (TField* f : fields) {
    if (f->Kind != fkNoteNumber) continue;
    TTextRange range;
    DocFields(doc).GetFieldRange(f, range);
    if (DocCore(doc).GetStoryOfPar(range.Start.Pos.Par) == story) ++count;
  }
  return count;
}

// A note as this program writes it in RTF: the note reference styles in
// the style sheet, the marks in them.
const char* const NotesRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
    "{\\*\\cs10\\additive Default Paragraph Font;}"
    "{\\*\\cs11\\additive\\sbasedon10\\super\\b Footnote Reference;}"
    "{\\*\\cs12\\additive\\sbasedon10\\super\\i Endnote Reference;}}"
    "\\pard Text{\\cs11\\super\\b\\chftn}{\\footnote\\pard{\\cs11\\super\\b\\chftn} The note.}"
    " more{\\cs12\\super\\i *}{\\footnote\\ftnalt\\pard{\\cs12\\super\\i *} An endnote.}\\par}";

// The file's note reference styles become the document's note formats, and
// the marks in the notes' text become note-number fields, after any
// reader and after a round trip through every format that writes notes.
TEST_F(PostLoadFixes, NoteReferencesKeepTheirStyle) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  ASSERT_TRUE(Load(doc, NotesRtf, dfRtf));
  EXPECT_EQ(DocNotes(doc).NoteReferenceFormats[0][cpScript], 1);
  EXPECT_EQ(DocNotes(doc).NoteReferenceFormats[0][cpBold], 1);
  EXPECT_EQ(DocNotes(doc).NoteReferenceFormats[1][cpItalic], 1);
  EXPECT_EQ(NoteNumberFields(doc, stFootnotes), 1);
  // The custom mark of the endnote is its run in the note style.
  EXPECT_EQ(NoteNumberFields(doc, stEndnotes), 1);
  for (TDocFormat format : {dfRtf, dfDoc, dfDocx}) {
    SCOPED_TRACE(DocFormatInterfaceName(format));
    const TDocPtr againOwner{NewHeadlessDoc()};
    TDoc& again = *againOwner;
    ASSERT_TRUE(Load(again, Save(doc, format), format));
    EXPECT_EQ(DocNotes(again).NoteReferenceFormats[0][cpBold], 1);
    EXPECT_EQ(DocNotes(again).NoteReferenceFormats[0][cpScript], 1);
    EXPECT_EQ(DocNotes(again).NoteReferenceFormats[1][cpItalic], 1);
    EXPECT_EQ(NoteNumberFields(again, stFootnotes), 1);
    // Word binary files keep a custom mark as plain text of the note.
    if (format != dfDoc) {
      EXPECT_EQ(NoteNumberFields(again, stEndnotes), 1);
    }
  }
}

// Notes written by another program: its note marks become note-number
// fields, one per note, and its "Footnote Reference" style gives the format.
TEST_F(PostLoadFixes, NotesOfAnotherProgramGetNoteNumberFields) {
  for (const char* name : {"features.docx", "features.doc", "features.rtf", "features.odt"}) {
    SCOPED_TRACE(name);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    ASSERT_TRUE(LoadFile(doc, SourceDir() + "/tests/data/foreign/" + name, dfDetect));
    EXPECT_EQ(NoteNumberFields(doc, stFootnotes), 1);
    EXPECT_EQ(DocNotes(doc).NoteReferenceFormats[0][cpScript], 1);
  }
}

// Shape properties after a read, case by case.
TEST_F(PostLoadFixes, ShapePropertiesAgreeWithTheirWrap) {
  struct TCase {
    const char* Name;
    int32_t Wrap;
    bool Polygon;
    bool Behind;
    // Expected.
    bool KeepsPolygon;
    int32_t BehindAfter;
  };
  const TCase cases[] = {
      {"tight wrap goes behind the text", wkTight, true, false, true, 1},
      {"through wrap goes behind the text", wkThrough, true, false, true, 1},
      {"square wrap has no polygon and is not behind", wkSquare, true, true, false, 0},
      {"no wrap keeps behind the text", wkNone, true, true, false, 1},
      {"inline has no polygon", wkInline, true, true, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).Format = dfDocx;
    TShape* shape = NewPictureShape(doc, TPictureSource{RedPngBytes(4, 4)});
    shape->Props.WrapKind = c.Wrap;
    if (c.Polygon) shape->Props.WrapPolygon = {{0, 0}, {0, 0}, {100, 0}, {100, 100}, {0, 0}};
    if (c.Behind) shape->Props.SetProp(spBehindDocument, 1);
    TReaderContext context(doc, "");
    FixShapesAfterLoad(context);
    EXPECT_EQ(shape->Props.GetProp(spShapeType), ShapeTypePictureFrame);
    if (c.KeepsPolygon)
      EXPECT_EQ(shape->Props.WrapPolygon, (std::vector<TWrapPoint>{{0, 0}, {100, 0}, {100, 100}}));
    else
      EXPECT_TRUE(shape->Props.WrapPolygon.empty());
    EXPECT_EQ(shape->Props.GetProp(spBehindDocument), c.BehindAfter);
    // A floating picture without a position stands at the top left at its
    // size and lays out in its cell.
    if (c.Wrap != wkInline) {
      EXPECT_EQ(shape->Props.Position, (TRect{0, 0, shape->Props.PictureWidth, shape->Props.PictureHeight}));
      EXPECT_EQ(shape->Props.GetProp(spLayoutInCell), 1);
    }
    // Only RTF pictures lock their aspect ratio.
    EXPECT_FALSE(shape->Props.HasProp(spLockAspectRatio));
  }
  const TDocPtr rtfOwner{NewHeadlessDoc()};
  TDoc& rtf = *rtfOwner;
  DocFiles(rtf).Format = dfRtf;
  TShape* shape = NewPictureShape(rtf, TPictureSource{RedPngBytes(4, 4)});
  TReaderContext context(rtf, "");
  FixShapesAfterLoad(context);
  EXPECT_EQ(shape->Props.GetProp(spLockAspectRatio), 1);
}

// Header and footer shapes come first and each group is numbered from 0,
// hidden shapes keeping their place out of the count.
TEST_F(PostLoadFixes, ZOrdersAreRenumberedHeadersFirst) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  struct TMade {
    uint8_t Story;
    int32_t Z;
    bool Floating;
    bool Hidden;
    int32_t Expected;
  };
  const TMade made[] = {{stMain, 40, true, false, 1},   {stHeadersFooters, 7, true, false, 1},
                        {stMain, 5, true, false, 0},    {stMain, 50, true, true, 50},
                        {stMain, 60, false, false, 60}, {stHeadersFooters, 2, true, false, 0},
                        {stMain, 70, true, false, 2}};
  std::vector<TShape*> shapes;
  for (const TMade& m : made) {
    TShape* shape = NewPictureShape(doc, TPictureSource{RedPngBytes(2, 2)});
    shape->Story = m.Story;
    shape->Props.ZOrder = m.Z;
    if (m.Floating) shape->Props.WrapKind = wkSquare;
    if (m.Hidden) shape->Flags |= sfRemovedFromZOrder;
    shapes.push_back(shape);
  }
  TReaderContext context(doc, "");
  FixShapesAfterLoad(context);
  for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->Props.ZOrder, made[i].Expected) << i;
  EXPECT_EQ(DocObjects(doc).Shapes[0]->Story, stHeadersFooters);
  EXPECT_EQ(DocObjects(doc).Shapes[1]->Story, stHeadersFooters);
  EXPECT_EQ(DocObjects(doc).Shapes[2]->Story, stMain);
}

// A white picture with black pixels in the given rows.
std::string PngWithBlackRows(int32_t w, int32_t h, std::vector<int32_t> rows) {
  TPNGImage png;
  png.SetSize(w, h);
  png.PixelFormat = TPixelFormat::pf24bit;
  png.Fill(clWhite);
  for (int32_t y : rows) png.SetPixel(w / 2, y, clBlack);
  TMemoryStream s;
  png.SaveToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TEST_F(PostLoadFixes, ABlankPictureIsWhiteOutsideItsMiddleThird) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    bool Blank;
  };
  const TCase cases[] = {
      {"all white", PngWithBlackRows(9, 9, {}), true},
      {"ink in the middle third only", PngWithBlackRows(9, 9, {3, 5}), true},
      {"ink in the top row", PngWithBlackRows(9, 9, {0}), false},
      {"ink in the bottom third", PngWithBlackRows(9, 9, {6}), false},
      {"a coloured picture", RedPngBytes(3, 3), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TShape* shape = NewPictureShape(doc, TPictureSource{c.Bytes});
    EXPECT_EQ(IsBlankPicture(*shape->Picture), c.Blank);
  }
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// An included picture whose result is a placeholder takes the picture of
// the file it names beside the document and stops being a field; one with
// a real picture keeps it and stops being a field; addresses outside the
// document's folder are never read.
TEST_F(PostLoadFixes, IncludedPicturesAreResolvedBesideTheDocument) {
  std::filesystem::create_directories(FFolders.Path("docs"));
  WriteFileBytes(FFolders.Path("docs/pic.png"), RedPngBytes(5, 5));
  WriteFileBytes(FFolders.Path("outside.png"), RedPngBytes(5, 5));
  const std::string placeholder = "{\\pict\\pngblip " + Hex(PngWithBlackRows(6, 6, {})) + "}";
  const std::string real = "{\\pict\\pngblip " + Hex(RedPngBytes(6, 6)) + "}";
  auto field = [](const std::string& address, const std::string& result) {
    return "{\\field{\\*\\fldinst INCLUDEPICTURE \"" + address + "\"}{\\fldrslt " + result + "}}";
  };
  struct TCase {
    const char* Name;
    std::string Field;
    bool Unlinked;
    int32_t PictureWidth;  // pixels of the picture that stays
  };
  const TCase cases[] = {
      {"placeholder, file beside", field("pic.png", placeholder), true, 5},
      {"empty result, file beside", field("pic.png", ""), true, 5},
      {"real picture", field("missing.png", real), true, 6},
      {"placeholder, file missing", field("missing.png", placeholder), false, 6},
      {"placeholder, path out of the folder", field("../outside.png", placeholder), false, 6},
      {"placeholder, absolute path", field(FFolders.Path("outside.png"), placeholder), false, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = FFolders.Path("docs/doc.rtf");
    WriteFileBytes(path, "{\\rtf1\\ansi a" + c.Field + "b\\par}");
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    ASSERT_TRUE(LoadFile(doc, path, dfRtf));
    int includes = 0;
    for (TField* f : AllFields(doc))
      if (f->Kind == fkField) ++includes;
    EXPECT_EQ(includes, c.Unlinked ? 0 : 1);
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 1u);
    EXPECT_EQ(DocObjects(doc).Shapes[0]->Picture->PixelWidth(), c.PictureWidth);
    EXPECT_EQ(DocCore(doc).GetParLength(0), 4) << "a, the picture, b and the mark";
  }
}

}  // namespace

}  // namespace postloadfixestest
