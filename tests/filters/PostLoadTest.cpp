// What the open pipeline does after every reader: the private settings the
// writers store (in RTF words or, in other formats, private bookmarks)
// come back into the document, and bookmark names are made valid and kept
// apart from the names of a paste target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/PostLoadBookmarks.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace postloadtest {

namespace {

class PostLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    RegisterFilterReaders();
    FSavedLoadSave = LoadSaveOptions.Flags;
    FSavedColH = EditOptions.ColH;
  }
  void TearDown() override {
    for (TDocFormat f : {dfWri, dfOdt, dfDocx, dfDoc, dfHtml}) RegisterDocumentReader(f, nullptr);
    LoadSaveOptions.Flags = FSavedLoadSave;
    EditOptions.ColH = FSavedColH;
  }
  TTempFolders FFolders;
  uint32_t FSavedLoadSave = 0;
  int32_t FSavedColH = 0;
};

bool Load(TDoc& doc, const std::string& bytes, TDocFormat format, std::vector<std::u16string> reserved = {}) {
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, bytes.data(), static_cast<int32_t>(bytes.size()), "post-load");
  options.Format = format;
  options.ReservedBookmarkNames = std::move(reserved);
  DocFiles(doc).WholeDocument = true;
  TMessageBoxScript::Instance().Begin();
  const bool loaded = DocFiles(doc).LoadDocument(options);
  TMessageBoxScript::Instance().End();
  return loaded;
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

// Every bookmark name of the document, private ones included, in order.
std::vector<std::string> AllBookmarkNames(TDoc& doc) {
  DocFields(doc).FieldIndex->PartialFirst = INT32_MIN;
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  DocFields(doc).RebuildFieldIndex();
  std::vector<std::string> names;
  for (TField* f : DocFields(doc).FieldIndex->Fields)
    if (f->Kind == fkBookmark) names.push_back(Utf16ToUtf8(f->Code));
  return names;
}

std::vector<std::string> FieldCodes(TDoc& doc) {
  AllBookmarkNames(doc);
  std::vector<std::string> codes;
  for (TField* f : DocFields(doc).FieldIndex->Fields)
    if (f->Kind == fkField) codes.push_back(Utf16ToUtf8(f->Code));
  return codes;
}

struct TFormatCase {
  TDocFormat Format;
  const char* Name;
  bool CarriesCaret;
};
constexpr TFormatCase kWritableFormats[] = {{dfRtf, "RTF", true}, {dfDoc, "DOC", true}, {dfDocx, "DOCX", false}};

constexpr const char* kHeadings =
    "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}}"
    "\\pard\\s1\\outlinelevel0 First heading\\par\\pard Body text\\par"
    "\\pard\\s1\\outlinelevel0 Second heading\\par\\pard More body\\par}";

// The caret and collapsed headings that a save stores come back when the
// file is opened again, in every format the program writes; the private
// bookmarks that carry them in Word files are gone afterwards.
TEST_F(PostLoad, CaretAndCollapsedHeadingsComeBackInEveryWritableFormat) {
  LoadSaveOptions.Flags |= lsKeepCaret;
  EditOptions.ColH = 0;  // collapsed headings saved in documents
  const TDocPtr sourceOwner{NewHeadlessDoc()};
  TDoc& source = *sourceOwner;
  ASSERT_TRUE(Load(source, kHeadings, dfRtf));
  ParFormatSetProp(DocCore(source).GetPar(2)->Format, ppCollapsed, 1);
  DocSelection(source).Caret.Pos = TTextPos{1, 3};
  for (const TFormatCase& f : kWritableFormats) {
    SCOPED_TRACE(f.Name);
    const TDocPtr openedOwner{NewHeadlessDoc()};
    TDoc& opened = *openedOwner;
    ASSERT_TRUE(Load(opened, Save(source, f.Format), f.Format));
    EXPECT_EQ(ParFormatGetProp(DocCore(opened).GetPar(0)->Format, ppCollapsed) > 0, false);
    EXPECT_EQ(ParFormatGetProp(DocCore(opened).GetPar(2)->Format, ppCollapsed), 1);
    if (f.CarriesCaret) {
      EXPECT_EQ(DocSelection(opened).Caret.Pos.Par, 1);
      EXPECT_EQ(DocSelection(opened).Caret.Pos.Offset, 3);
    }
    EXPECT_TRUE(AllBookmarkNames(opened).empty()) << testing::PrintToString(AllBookmarkNames(opened));
    EXPECT_EQ(DocumentText(opened).substr(0, 13), u"First heading");
  }
  // Collapsed headings that the user keeps out of files are neither
  // written nor read.
  EditOptions.ColH = 1;
  for (const TFormatCase& f : kWritableFormats) {
    SCOPED_TRACE(std::string(f.Name) + ", not kept");
    const TDocPtr openedOwner{NewHeadlessDoc()};
    TDoc& opened = *openedOwner;
    ASSERT_TRUE(Load(opened, Save(source, f.Format), f.Format));
    EXPECT_NE(ParFormatGetProp(DocCore(opened).GetPar(2)->Format, ppCollapsed), 1);
  }
}

// A Word file written by the program keeps picture bullets as hidden
// pictures in a private bookmark; opened again, they are the list's
// bullets once more and the text holds no picture.
TEST_F(PostLoad, PictureBulletsComeBackFromAWordFile) {
  const TDocPtr sourceOwner{NewHeadlessDoc()};
  TDoc& source = *sourceOwner;
  ASSERT_TRUE(Load(source,
                   "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc23"
                   "\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid7}}"
                   "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
                   "\\pard\\ls1\\fi-360\\li720 one\\par\\pard plain\\par}",
                   dfRtf));
  ASSERT_FALSE(DocLists(source).AutoLists.empty());
  const std::string png = RedPngBytes(3, 2);
  TPictureSource picture;
  picture.Bytes = png;
  TShape* shape = NewPictureShape(source, picture);
  auto bullet = std::make_shared<TPictureBullet>();
  bullet->Shape = shape->Handle();
  bullet->Data.assign(png.begin(), png.end());
  DocLists(source).AutoLists[0]->Levels[0].Picture = bullet;

  const TDocPtr openedOwner{NewHeadlessDoc()};

  TDoc& opened = *openedOwner;
  ASSERT_TRUE(Load(opened, Save(source, dfDoc), dfDoc));
  EXPECT_EQ(DocumentText(opened), u"one\x02plain\x02");
  EXPECT_TRUE(AllBookmarkNames(opened).empty());
  const int32_t list = ParFormatGetProp(DocCore(opened).GetPar(0)->Format, ppList);
  TAutoList* read = TAutoList::FromHandle(static_cast<uint32_t>(list));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->Levels[0].Picture, nullptr);
  const TPictureBullet& back = *read->Levels[0].Picture;
  EXPECT_EQ(std::string(back.Data.begin(), back.Data.end()), png);
  EXPECT_EQ(back.Width, 3 * 15);
  EXPECT_EQ(back.Height, 2 * 15);
  TShape* backShape = TShape::FromHandle(back.Shape);
  ASSERT_NE(backShape, nullptr);
  EXPECT_EQ(backShape->Document, &opened);
}

// Private bookmarks with damaged names are removed without effect.
TEST_F(PostLoad, DamagedPrivateBookmarksInAWordFileAreDropped) {
  LoadSaveOptions.Flags |= lsKeepCaret;
  const TDocPtr sourceOwner{NewHeadlessDoc()};
  TDoc& source = *sourceOwner;
  ASSERT_TRUE(Load(source,
                   "{\\rtf1\\ansi {\\*\\bkmkstart _CursorPos_x_2}{\\*\\bkmkend _CursorPos_x_2}One "
                   "{\\*\\bkmkstart _WritingTarget_7_100_0}{\\*\\bkmkend _WritingTarget_7_100_0}two\\par"
                   "{\\*\\bkmkstart _WritingTarget_1_300}{\\*\\bkmkend _WritingTarget_1_300}three\\par}",
                   dfRtf));
  const uint8_t unit = DocInfo(source).WritingTargetUnit;
  const TDocPtr openedOwner{NewHeadlessDoc()};
  TDoc& opened = *openedOwner;
  ASSERT_TRUE(Load(opened, Save(source, dfDoc), dfDoc));
  EXPECT_EQ(DocSelection(opened).Caret.Pos.Par, 0);
  EXPECT_EQ(DocSelection(opened).Caret.Pos.Offset, 0);
  EXPECT_EQ(DocInfo(opened).WritingTargetAmount, 0);
  EXPECT_EQ(DocInfo(opened).WritingTargetUnit, unit);
  // Only the first of each kind is read; the second target stays a
  // bookmark of the user's.
  EXPECT_EQ(AllBookmarkNames(opened), std::vector<std::string>{"_WritingTarget_1_300"});

  // A well-formed target comes back.
  const TDocPtr targetOwner{NewHeadlessDoc()};
  TDoc& target = *targetOwner;
  ASSERT_TRUE(Load(target,
                   "{\\rtf1\\ansi {\\*\\bkmkstart _WritingTarget_2_500_40}{\\*\\bkmkend _WritingTarget_2_500_40}"
                   "One\\par}",
                   dfRtf));
  const TDocPtr reopenedOwner{NewHeadlessDoc()};
  TDoc& reopened = *reopenedOwner;
  ASSERT_TRUE(Load(reopened, Save(target, dfDoc), dfDoc));
  EXPECT_EQ(DocInfo(reopened).WritingTargetUnit, 2);
  EXPECT_EQ(DocInfo(reopened).WritingTargetAmount, 500);
  EXPECT_EQ(DocInfo(reopened).WritingTargetBase, 40);
  EXPECT_TRUE(AllBookmarkNames(reopened).empty());
}

// Bookmark names: invalid characters become "_", a name the paste target
// has already gets a new one, and references and links follow.
TEST_F(PostLoad, BookmarkNamesAreMadeValidAndKeptApartFromTheTargets) {
  const std::string forty(40, 'a');
  struct TCase {
    const char* Name;
    std::string Bookmark;
    std::vector<std::u16string> Reserved;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {"valid, not reserved", "Intro", {}, "Intro"},
      {"leading digit", "9lives", {}, "_lives"},
      {"quote marks", "it's", {}, "it_s"},
      {"reserved", "Intro", {u"intro"}, "Intro_kdr1"},
      {"reserved again", "Intro", {u"Intro", u"Intro_kdr1"}, "Intro_kdr2"},
      {"an earlier rename pasted again", "Intro_kdr1", {u"Intro", u"Intro_kdr1"}, "Intro_kdr2"},
      {"too long for the suffix", forty, {Utf8ToUtf16(forty)}, std::string(35, 'a') + "_kdr1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string rtf = "{\\rtf1\\ansi {\\*\\bkmkstart " + c.Bookmark + "}Place{\\*\\bkmkend " + c.Bookmark +
                            "} {\\field{\\*\\fldinst PAGEREF " + c.Bookmark +
                            " \\\\h}{\\fldrslt 1}} {\\field{\\*\\fldinst HYPERLINK \\\\l \"" + c.Bookmark +
                            "\"}{\\fldrslt go}}\\par}";
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    ASSERT_TRUE(Load(doc, rtf, dfRtf, c.Reserved));
    EXPECT_EQ(AllBookmarkNames(doc), std::vector<std::string>{c.Expected});
    const std::vector<std::string> codes = FieldCodes(doc);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_NE(codes[0].find(" " + c.Expected + " "), std::string::npos) << codes[0];
    EXPECT_NE(codes[1].find("\"" + c.Expected + "\""), std::string::npos) << codes[1];
  }
}

// The look for a field start skips the text when no registered field is
// of the kind wanted; a field of that kind in another document must not
// make it report one here, nor may a document's own mark be missed.
TEST_F(PostLoad, AFieldStartIsFoundOnlyInTheDocumentThatHoldsIt) {
  const TDocPtr markedOwner{NewHeadlessDoc()};
  TDoc& marked = *markedOwner;
  const TDocPtr plainOwner{NewHeadlessDoc()};
  TDoc& plain = *plainOwner;
  ASSERT_TRUE(Load(marked, "{\\rtf1\\ansi Before {\\*\\bkmkstart Intro}Place{\\*\\bkmkend Intro}\\par}", dfRtf));
  ASSERT_TRUE(Load(plain, "{\\rtf1\\ansi Nothing marked\\par Second\\par}", dfRtf));
  const auto bookmark = [](const TField& f) { return f.Kind == fkBookmark; };
  const auto hyperlink = [](const TField& f) { return f.Kind == fkField && f.TypeId == ftHyperlink; };
  EXPECT_TRUE(AnyFieldStart(marked, bookmark));
  EXPECT_FALSE(AnyFieldStart(plain, bookmark));
  EXPECT_FALSE(AnyFieldStart(marked, hyperlink));
}

// Tables from a file end in one form: border sides in range, a vertical
// merge drawn as one cell, the first row's paddings everywhere, solid
// shading as the background.
TEST_F(PostLoad, TablesAreNormalizedAfterReading) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      // Row 1: paddings 100; the first cell starts a merge and has a wide,
      // thin double left border; the second is shaded solid blue.
      "\\trowd\\trpaddl100\\trpaddfl3\\trpaddr100\\trpaddfr3"
      "\\clvmgf\\clbrdrl\\brdrdb\\brdrw2\\clbrdrb\\brdrnone\\cellx2000"
      "\\clbrdrl\\brdrs\\brdrw200\\clcfpat2\\clshdng10000\\cellx4000"
      "\\pard\\intbl a\\cell b\\cell\\row"
      // Row 2: other paddings; the first cell continues the merge with a
      // bottom border of its own.
      "\\trowd\\trpaddl300\\trpaddfl3\\trpaddr300\\trpaddfr3"
      "\\clvmrg\\clbrdrb\\brdrs\\brdrw30\\cellx2000\\cellx4000"
      "\\pard\\intbl \\cell d\\cell\\row"
      "\\pard after\\par}";
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  ASSERT_TRUE(Load(doc, rtf, dfRtf));
  std::vector<TTableRow*> rows;
  TTextRange range;
  DocTables(doc).GetTableRows(0, rows, range);
  ASSERT_EQ(rows.size(), 2u);
  const TRowDefinition& first = rows[0]->Def;
  const TRowDefinition& second = rows[1]->Def;
  ASSERT_EQ(first.CellCount(), 2);
  ASSERT_EQ(second.CellCount(), 2);
  // A double border of 2 twips is a single one of 10; 200 twips is 120.
  EXPECT_EQ(first.Cells[0].Borders[bsLeft].Style, BorderSingle);
  EXPECT_EQ(first.Cells[0].Borders[bsLeft].Width, 10);
  EXPECT_EQ(first.Cells[1].Borders[bsLeft].Width, 120);
  // The merged cell shows the continuation's bottom border, and the
  // continuation the first cell's sides.
  EXPECT_EQ(first.Cells[0].Borders[bsBottom].Style, BorderSingle);
  EXPECT_EQ(first.Cells[0].Borders[bsBottom].Width, 30);
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(second.Cells[0].Borders[side].Style, first.Cells[0].Borders[side].Style) << side;
    EXPECT_EQ(second.Cells[0].Borders[side].Width, first.Cells[0].Borders[side].Width) << side;
  }
  // Paddings of the first row.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(second.Padding[i], first.Padding[i]) << i;
  EXPECT_EQ(first.Padding[0], 100);
  // Solid shading: the pattern colour is the background.
  EXPECT_EQ(first.Cells[1].BgColor, first.Cells[1].PatternColor);
}

TEST(BookmarkNames, ANewNameSkipsTakenCandidatesAndKeepsCounting) {
  int32_t counter = 0;
  const auto taken = [](const std::u16string& n) { return n == u"Intro_kdr1" || n == u"Intro_kdr2"; };
  EXPECT_EQ(NewBookmarkName(u"Intro", counter, taken), u"Intro_kdr3");
  // One call of the renaming counts on for the next clash.
  EXPECT_EQ(NewBookmarkName(u"Other", counter, taken), u"Other_kdr4");
  counter = 0;
  // A "_kdr" suffix with the number 0, or on a too short base, is part of
  // the name.
  EXPECT_EQ(NewBookmarkName(u"Intro_kdr0", counter, taken), u"Intro_kdr0_kdr1");
  counter = 0;
  EXPECT_EQ(NewBookmarkName(u"_kdr5", counter, taken), u"_kdr5_kdr1");
}

}  // namespace

}  // namespace postloadtest
