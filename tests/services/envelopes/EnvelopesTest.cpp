// Envelope sizes from the paper table, the placing of an envelope on the
// sheet for each feed method, the packed "Flags" option, and the envelope
// print run's giving the document window back.
#include "services/envelopes/Envelopes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/formats/Styles.h"
#include "foundation/settings/Options.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/OpenDocuments.h"

namespace {

TEST(EnvelopesTest, SizesFromTheEnvelopeRows) {
  int32_t width = 0, height = 0;
  bool found10 = false;
  for (int32_t i = 0; i < EnvelopeSizeCount(); ++i) {
    if (EnvelopeSizeName(i).rfind("#10 Envelope", 0) != 0) continue;
    found10 = true;
    ChooseEnvelopeSize(i, width, height);
  }
  ASSERT_TRUE(found10);
  // The larger side is the width.
  EXPECT_EQ(width, 13680);
  EXPECT_EQ(height, 5940);

  struct TCase {
    int32_t Width, Height;
    const char* NameStart;
  };
  const TCase cases[] = {
      {9360, 5220, "6 3/4 Envelope"},
      {5220, 9360, "6 3/4 Envelope"},  // either orientation
      {9375, 5205, "6 3/4 Envelope"},  // within 20 twips
      {9000, 5000, "custom"},
  };
  for (const TCase& c : cases) {
    const int32_t index = EnvelopeSizeIndex(c.Width, c.Height);
    EXPECT_EQ(EnvelopeSizeName(index).rfind(c.NameStart, 0), 0u) << c.Width << " x " << c.Height;
  }
  EXPECT_EQ(EnvelopeSizeIndex(9000, 5000), EnvelopeSizeCount());
}

TEST(EnvelopesTest, FeedOffsetsPerMethodAndFace) {
  struct TCase {
    int32_t Method;
    bool FaceUp;
    int32_t Dx, Dy;
    TPoint Want;
  };
  // Methods 0 to 2 feed on portrait sheets, narrower than the landscape
  // envelope page: dx is negative and moves the page left.
  const TCase cases[] = {
      {0, false, -1200, 900, {0, 0}},      {1, false, -1200, 900, {-600, 0}}, {2, false, -1200, 900, {-1200, 0}},
      {0, true, -1200, 900, {0, 0}},       {1, true, -1200, 900, {-600, 0}},  {2, true, -1200, 900, {-1200, 0}},
      {3, true, 300, 800, {0, 800}},       {3, false, 300, 800, {0, 0}},      {4, true, 300, 800, {0, 400}},
      {4, false, 300, 800, {0, 400}},      {5, true, 300, 800, {0, 0}},       {5, false, 300, 800, {0, 800}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(EnvelopeFeedOffset(c.Method, c.FaceUp, c.Dx, c.Dy), c.Want)
        << "method " << c.Method << (c.FaceUp ? " face up" : " face down");
  for (int32_t m = 0; m < 6; ++m) EXPECT_EQ(EnvelopeFeedLandscape(m), m >= 3) << m;
}

TEST(EnvelopesTest, FlagBytes) {
  TEnvelopeOptions o;
  o.Flags[0] = 1;
  o.Flags[1] = 9;  // damaged: read as the last method
  o.Flags[2] = 1;
  EXPECT_TRUE(EnvelopeOmitsReturn(o));
  EXPECT_EQ(EnvelopeFeedMethod(o), 5);
  EXPECT_TRUE(EnvelopeFaceUp(o));
  SetEnvelopeFeedMethod(o, 2);
  SetEnvelopeFaceUp(o, false);
  SetEnvelopeOmitsReturn(o, false);
  EXPECT_EQ(o.Flags[0], 0);
  EXPECT_EQ(o.Flags[1], 2);
  EXPECT_EQ(o.Flags[2], 0);
  SetEnvelopeFeedMethod(o, -3);
  EXPECT_EQ(EnvelopeFeedMethod(o), 0);
}

// The envelope styles live in the "AddrFont" option as one line of RTF; a
// value that is damaged or lacks a style gives the built-in styles and is
// emptied.
TEST(EnvelopesTest, EnvelopeStylesRoundTripThroughTheOptionAndDamagedValuesFallBack) {
  TTestDoc warm{"x"};
  const TEnvelopeOptions saved = EnvelopeOptions;
  auto sizeOf = [](TDoc& doc, int32_t id) {
    const int32_t index = DocFormats(doc).Styles->FindByBuiltInId(id);
    return index < 0 ? -1 : DocFormats(doc).Styles->Style(index)->CharFormat[cpSize];
  };
  EnvelopeOptions.AddrFont.clear();
  TDocPtr styles = LoadEnvelopeStyles();
  EXPECT_EQ(sizeOf(*styles, bsEnvelopeAddress), 24);
  EXPECT_EQ(sizeOf(*styles, bsEnvelopeReturn), 20);
  DocFormats(*styles)
      .Styles->Style(DocFormats(*styles).Styles->FindByBuiltInId(bsEnvelopeAddress))
      ->CharFormat[cpSize] = 32;
  const std::string text = EnvelopeStylesText(*styles);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EnvelopeOptions.AddrFont = text;
  TDocPtr back = LoadEnvelopeStyles();
  EXPECT_EQ(sizeOf(*back, bsEnvelopeAddress), 32);
  EXPECT_EQ(sizeOf(*back, bsEnvelopeReturn), 20);
  EXPECT_EQ(EnvelopeOptions.AddrFont, text);

  const std::string damaged[] = {"{\\rtf1 broken", "plain words", "{\\rtf1\\ansi No styles here\\par}",
                                 text.substr(0, text.size() / 3), std::string(64, '\0')};
  for (const std::string& value : damaged) {
    SCOPED_TRACE(value.substr(0, 40));
    EnvelopeOptions.AddrFont = value;
    TDocPtr fallback = LoadEnvelopeStyles();
    EXPECT_EQ(sizeOf(*fallback, bsEnvelopeAddress), 24);
    EXPECT_EQ(sizeOf(*fallback, bsEnvelopeReturn), 20);
    EXPECT_TRUE(EnvelopeOptions.AddrFont.empty());
  }
  EnvelopeOptions = saved;
}

// The document window of the open document is the one relaid out after
// the run.
class TOneOpenDocument : public NullOpenDocumentsService {
 public:
  explicit TOneOpenDocument(TDoc* doc) : FDoc(doc) {}
  std::vector<TDoc*> OpenDocuments() override { return {FDoc}; }

 private:
  TDoc* FDoc;
};

class EnvelopePrinting : public TDocWindowTest {};

// An envelope printed from the document is laid out at the printer's zoom
// meanwhile; afterwards the window shows every page where it stood, at the
// user's zoom, with the view's modes as they were.
TEST_F(EnvelopePrinting, TheWindowGetsItsPagesBackWhereTheyStood) {
  TDoc& doc = Open("Letter{page}{nopar}\nMore{page}{nopar}\nEnvelope");
  TOneOpenDocument open(&doc);
  TScopedSeam<TOpenDocumentsService> documents{SetOpenDocumentsService, GetOpenDocumentsService, &open};
  ASSERT_EQ(GetPageCount(doc), 3);
  std::vector<TRect> before;
  for (int32_t i = 0; i < 3; ++i) before.push_back(GetPage(doc, i)->Pixels);
  const int32_t zoom = DocZoom(doc).Zoom;
  TTempFolders tmp;
  TEnvelopePrintTarget target;
  target.PdfPath = tmp.Path("envelope.pdf");
  ASSERT_TRUE(PrintEnvelopePages(doc, {2}, target));
  EXPECT_TRUE(std::filesystem::exists(target.PdfPath));
  EXPECT_EQ(DocZoom(doc).Zoom, zoom);
  EXPECT_FALSE(DocCore(doc).Mode(mfPreview));
  EXPECT_FALSE(DocCore(doc).Mode(mfNoWindow));
  EXPECT_FALSE(DocCore(doc).Mode(mfNoRepaint));
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(GetPage(doc, i)->Pixels, before[size_t(i)]) << i;
  if (pdfcheck::HaveTool("pdfinfo")) {
    EXPECT_EQ(pdfcheck::Info(target.PdfPath).Pages, 1);
  }
}

}  // namespace
