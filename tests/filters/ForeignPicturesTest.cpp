// Pictures of documents written by another word processor
// (tests/data/foreign/pictures.* and textboxes.doc, made by LibreOffice;
// the commands are in its README): they open at the size that program
// gives them, floating where it floats them, keep both through a save in
// every format this program writes, and that program finds them again in
// what was saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/plaintext/PlainTextWriter.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/shapes/Shape.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace foreignpicturestest {

namespace {

std::string Folder() { return SourceDir() + "/tests/data/foreign/"; }

// What the source (pictures-source.fodt.in) gives: a picture in the line,
// 3 x 2 cm, and one floating beside the text with square wrap, 6 x 4 cm.
constexpr TSize kInlineSize{1701, 1134}, kFloatingSize{3402, 2268};

// Sizes compared within 2 % (the model keeps scales in whole percents),
// and a pixel more where a web page gives them in whole pixels.
bool Near(int32_t got, int32_t want, int32_t pixels = 0) { return (std::abs(got - want) - pixels * 15) * 50 <= want; }

struct TPictureCase {
  const char* File;
  // The other program writes its RTF's floating picture inside a SHAPE
  // field, which puts it in the line.
  bool SecondFloats;
};
constexpr TPictureCase kCases[] = {
    {"pictures.odt", true}, {"pictures.docx", true}, {"pictures.doc", true}, {"pictures.rtf", false}};

struct TSaveFormat {
  TDocFormat Format;
  const char* Extension;
  bool Html;
};
constexpr TSaveFormat kSaveFormats[] = {
    {dfRtf, "rtf", false}, {dfDoc, "doc", false}, {dfDocx, "docx", false}, {dfRtf, "html", true}};

class ForeignPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    RegisterFilterReaders();
  }

  // Opens a file as a document opened into a window.
  static bool Open(TDoc& doc, const std::string& path) {
    TDocOpeningOptions options;
    options.FileName = path;
    DocFiles(doc).WholeDocument = true;
    TMessageBoxScript::Instance().Begin();
    const bool loaded = DocFiles(doc).LoadDocument(options);
    TMessageBoxScript::Instance().End();
    return loaded;
  }

  // Saves the main text to a file as the save command (or, for a web page,
  // Save As Web Page) does.
  static bool Save(TDoc& doc, const TSaveFormat& format, const std::string& path) {
    TDocSavingOptions options;
    options.Destination = sdFile;
    options.FileName = path;
    options.Format = format.Format;
    if (format.Html) options.Flags |= sfHtml | sfCopy;
    options.Encoding = teUtf8;
    options.LineBreakStyle = DocFiles(doc).LineBreakStyle;
    options.Range = MainTextRange(doc);
    TMessageBoxScript::Instance().Begin();
    const int result = DocFiles(doc).SaveDocument(options);
    TMessageBoxScript::Instance().End();
    return result == srWritten;
  }

  // The two pictures, in the order they were read, at their size and with
  // the second floating or not.
  static void ExpectPictures(const TDoc& doc, bool secondFloats) {
    ASSERT_EQ(DocObjects(doc).Shapes.size(), 2u);
    const TShape& first = *DocObjects(doc).Shapes[0];
    const TShape& second = *DocObjects(doc).Shapes[1];
    EXPECT_FALSE(first.IsFloating());
    EXPECT_EQ(second.IsFloating(), secondFloats);
    if (secondFloats) {
      EXPECT_EQ(second.Props.WrapKind, wkSquare);
      // Layout places the document's floating shapes.
      EXPECT_NE(std::find(DocObjects(doc).FloatingShapes.begin(), DocObjects(doc).FloatingShapes.end(), &second),
                DocObjects(doc).FloatingShapes.end());
    }
    for (const auto& [shape, want] : {std::pair{&first, kInlineSize}, {&second, kFloatingSize}}) {
      const TSize size = shape->GetShownSizeTwips();
      EXPECT_TRUE(Near(size.cx, want.cx) && Near(size.cy, want.cy))
          << size.cx << " x " << size.cy << " for " << want.cx << " x " << want.cy;
      ASSERT_TRUE(shape->Picture);
      EXPECT_EQ(shape->Picture->Kind, gkPng);
    }
    EXPECT_TRUE(CheckDocumentModel(const_cast<TDoc&>(doc)).Sound());
  }
};

TEST_F(ForeignPictures, OpenAtTheSizeTheirProgramGives) {
  for (const TPictureCase& c : kCases) {
    SCOPED_TRACE(c.File);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    ASSERT_TRUE(Open(doc, Folder() + c.File));
    ExpectPictures(doc, c.SecondFloats);
  }
}

TEST_F(ForeignPictures, KeepTheirSizeAndPlaceThroughASaveInEveryFormat) {
  TTempFolders tmp;
  for (const TPictureCase& c : kCases)
    for (const TSaveFormat& format : kSaveFormats) {
      SCOPED_TRACE(std::string(c.File) + " as " + format.Extension);
      const TDocPtr docOwner{NewHeadlessDoc()};
      TDoc& doc = *docOwner;
      ASSERT_TRUE(Open(doc, Folder() + c.File));
      const std::string saved = tmp.Path(std::string("saved-") + c.File + "." + format.Extension);
      ASSERT_TRUE(Save(doc, format, saved));
      const TDocPtr backOwner{NewHeadlessDoc()};
      TDoc& back = *backOwner;
      ASSERT_TRUE(Open(back, saved));
      ExpectPictures(back, c.SecondFloats);
    }
}

// Length in twips of an OpenDocument length ("1.1807in", "3cm").
int32_t Twips(const std::string& length) {
  const double value = std::atof(length.c_str());
  if (length.ends_with("in")) return static_cast<int32_t>(value * 1440 + 0.5);
  if (length.ends_with("cm")) return static_cast<int32_t>(value * 1440 / 2.54 + 0.5);
  if (length.ends_with("mm")) return static_cast<int32_t>(value * 1440 / 25.4 + 0.5);
  return -1;
}

// What the other program makes of every saved file: it turns them all into
// flat OpenDocument files at one start, and each shows both pictures at
// their size.
TEST_F(ForeignPictures, TheirProgramFindsThemInWhatWasSaved) {
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  TTempFolders tmp;
  std::vector<std::string> saved;
  for (const TPictureCase& c : kCases)
    for (const TSaveFormat& format : kSaveFormats) {
      const TDocPtr docOwner{NewHeadlessDoc()};
      TDoc& doc = *docOwner;
      ASSERT_TRUE(Open(doc, Folder() + c.File));
      // Names of their own stems: the other program names what it makes
      // by the stem.
      std::string name = c.File;
      name.replace(name.find('.'), 1, "-");
      saved.push_back(name + "-" + format.Extension + "." + format.Extension);
      ASSERT_TRUE(Save(doc, format, tmp.Path(saved.back())));
    }
  const std::string profile = "-env:UserInstallation=file://" + tmp.Path("profile");
  // Web pages are read as text documents (the other program's writer would
  // take them for pages of its own).
  for (const bool pages : {false, true}) {
    std::vector<std::string> arguments = {profile, "--headless"};
    if (pages) arguments.push_back("--infilter=HTML (StarWriter)");
    for (const char* a : {"--convert-to", "fodt", "--outdir"}) arguments.push_back(a);
    arguments.push_back(tmp.Path("lo"));
    for (const std::string& name : saved)
      if (name.ends_with(".html") == pages) arguments.push_back(tmp.Path(name));
    ASSERT_EQ(RunProgramWithTimeout(office, arguments, 300), TProgramRun::Succeeded);
  }
  const std::regex frame(
      R"re(<draw:frame [^>]*svg:width="([0-9.]+[a-z]+)" svg:height="([0-9.]+[a-z]+)"[^>]*>\s*<draw:image)re");
  for (const std::string& name : saved) {
    SCOPED_TRACE(name);
    const std::string flat = ReadFileBytes(tmp.Path("lo/" + name.substr(0, name.rfind('.')) + ".fodt"));
    std::vector<TSize> sizes;
    for (auto it = std::sregex_iterator(flat.begin(), flat.end(), frame); it != std::sregex_iterator(); ++it)
      sizes.push_back(TSize{Twips((*it)[1]), Twips((*it)[2])});
    ASSERT_EQ(sizes.size(), 2u);
    // Its drawing order puts floating pictures first; either order counts.
    if (sizes[0].cx > sizes[1].cx) std::swap(sizes[0], sizes[1]);
    const int32_t pixel = name.ends_with(".html") ? 1 : 0;
    EXPECT_TRUE(Near(sizes[0].cx, kInlineSize.cx, pixel) && Near(sizes[0].cy, kInlineSize.cy, pixel))
        << sizes[0].cx << " x " << sizes[0].cy;
    EXPECT_TRUE(Near(sizes[1].cx, kFloatingSize.cx, pixel) && Near(sizes[1].cy, kFloatingSize.cy, pixel))
        << sizes[1].cx << " x " << sizes[1].cy;
  }
}

// A Word 97 file whose content is two text boxes drawn as one group (the
// other program's export of textboxes-source.fodt.in) opens with the text
// of both, in their order, where the group stands.
TEST_F(ForeignPictures, GroupedTextBoxesOfAWordFileFlowIn) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  ASSERT_TRUE(Open(doc, Folder() + "textboxes.doc"));
  std::string text;
  ASSERT_EQ(WritePlainText(doc, nullptr, teUtf8, DocFiles(doc).LineBreakStyle, text), 0);
  const size_t first = text.find("First box says hello.");
  const size_t second = text.find("Second box answers back.");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
}

}  // namespace

}  // namespace foreignpicturestest
