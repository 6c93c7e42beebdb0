#include "document/model/doc/DocFacets.h"
#include "document/model/objects/ModelObjectServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/managers/FontManager.h"
#include "foundation/core/List.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// Installs the model's services for one test and puts the previous ones
// back.
class ModelObjectServices : public ::testing::Test {
 protected:
  void SetUp() override {
    FParBefore = &GetParObjectServices();
    FLineBefore = &GetLineObjectServices();
    InstallModelObjectServices();
  }
  void TearDown() override {
    SetParObjectServices(FParBefore);
    SetLineObjectServices(dynamic_cast<TNullLineObjectServices*>(FLineBefore) &&
                                  !dynamic_cast<TModelLineObjectServices*>(FLineBefore)
                              ? nullptr
                              : FLineBefore);
  }

  // A shape not yet in a document, to be added once the test document
  // that names its handle exists.
  static TShape* NewShape(int32_t width, int32_t height) {
    auto* shape = new TShape(nullptr);
    shape->Props.PictureWidth = width;
    shape->Props.PictureHeight = height;
    return shape;
  }

 private:
  TParObjectServices* FParBefore = nullptr;
  TLineObjectServices* FLineBefore = nullptr;
};

}  // namespace

TEST_F(ModelObjectServices, NormalisingTellsShapesWhereTheyStand) {
  TShape* picture = NewShape(1440, 720);
  TShape* rule = NewShape(0, 0);
  rule->Props.SetProp(spPctHR, 500);
  TShape* floating = NewShape(600, 600);
  floating->Props.WrapKind = wkSquare;
  const std::string h1 = std::to_string(picture->Handle()), h2 = std::to_string(rule->Handle());
  TTestDoc doc("ab{shape=" + h1 + "}c{<f:7}d{>f}\nx{shape=" + h2 + "}");
  for (TShape* s : {picture, rule, floating}) DocObjects(doc.Doc()).AddShape(s);
  doc.Field("f").Object = floating->Handle();

  TPar& first = doc.Par(0);
  first.TextChanged();
  first.Normalize();
  EXPECT_EQ(picture->AnchorPar, &first);
  EXPECT_EQ(picture->AnchorOffset, 2);
  EXPECT_EQ(picture->AnchorField, nullptr);
  EXPECT_EQ(floating->AnchorPar, &first);
  EXPECT_EQ(floating->AnchorOffset, 4);
  EXPECT_EQ(floating->AnchorField, &doc.Field("f"));
  EXPECT_TRUE(first.Flags & pfPicture);
  EXPECT_FALSE(first.Flags & pfHorizontalRule);

  TPar& second = doc.Par(1);
  second.TextChanged();
  second.Normalize();
  EXPECT_TRUE(second.Flags & pfHorizontalRule);
  EXPECT_FALSE(second.Flags & pfPicture);
  EXPECT_EQ(rule->AnchorPar, &second);
  EXPECT_EQ(rule->AnchorOffset, 1);

  // A copy of the text in another document does not take the shape away.
  TTestDoc other("{shape=" + h1 + "}");
  other.Par(0).TextChanged();
  other.Par(0).Normalize();
  EXPECT_EQ(picture->AnchorPar, &first);
}

// A floating shape never keeps a paragraph that no longer tells it where
// it stands: one that lost its anchor, or that is gone (its anchor was
// once left pointing at freed memory, which undo and redo later met as a
// paragraph that happened to take the same place).
TEST_F(ModelObjectServices, AFloatingShapeForgetsAParagraphThatLostItsAnchorOrIsGone) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "the paragraph deleted" : "the anchor taken out");
    TShape* floating = NewShape(600, 600);
    floating->Props.WrapKind = wkSquare;
    TTestDoc doc("ab{<f:7}d{>f}\nx");
    DocObjects(doc.Doc()).AddShape(floating);
    doc.Field("f").Object = floating->Handle();
    TPar& first = doc.Par(0);
    first.TextChanged();
    first.Normalize();
    ASSERT_EQ(floating->AnchorPar, &first);
    if (deleted) {
      DocCore(doc.Doc()).DeletePars(0, 1, nullptr);
    } else {
      first.Text->SetLength(2 * 2);
      first.AppendCode(icSpecialChar, chParMark);
      first.CharCount = 3;
      first.Normalize();
    }
    EXPECT_EQ(floating->AnchorPar, nullptr);
    EXPECT_EQ(floating->AnchorField, nullptr);
  }
}

// So does an inline picture, and a shape that a reader told where it
// stands in a paragraph not normalised since (a pasted copy's paragraph,
// freed once its text entered the document: a new paragraph that took
// its place later looked like the shape's anchor).
TEST_F(ModelObjectServices, InlineAndReaderPlacedShapesForgetAParagraphThatIsGone) {
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "told by a reader" : "an inline picture");
    TShape* picture = NewShape(600, 600);
    TTestDoc doc("ab{shape=" + std::to_string(picture->Handle()) + "}\nx");
    DocObjects(doc.Doc()).AddShape(picture);
    TPar& first = doc.Par(0);
    if (reader) {
      picture->StandAt(first, 2);
    } else {
      first.TextChanged();
      first.Normalize();
    }
    ASSERT_EQ(picture->AnchorPar, &first);
    // The text left before the paragraph went (as when paragraphs join).
    first.Text->SetLength(0);
    DocCore(doc.Doc()).DeletePars(0, 1, nullptr);
    EXPECT_EQ(picture->AnchorPar, nullptr);
  }
}

// Without the model's services (the null ones, where no program is around
// the model) a paragraph that goes untells no shape, so a reader tells it
// nothing either.  A shape told directly kept its freed paragraph: a
// paragraph made later at the same place then seemed to anchor it, at an
// offset past that paragraph's end.
TEST(ModelObjectServicesAbsent, AReaderLeavesAShapeWithNoParagraphToKeep) {
  TScopedSeam<TParObjectServices> none(SetParObjectServices, GetParObjectServices, nullptr);
  TTestDoc doc("x");
  auto* floating = new TShape(nullptr);
  floating->Props.WrapKind = wkSquare;
  DocObjects(doc.Doc()).AddShape(floating);
  auto par = std::make_unique<TPar>(&doc.Doc());
  par->AppendText(u"abc");
  floating->StandAt(*par, 3);
  EXPECT_EQ(floating->AnchorPar, nullptr);
  par.reset();
  EXPECT_EQ(floating->AnchorPar, nullptr);
}

TEST_F(ModelObjectServices, TheLineBreakerMeasuresShapesByTheirProperties) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TShape* picture = NewShape(1440, 720);
  DocObjects(doc).AddShape(picture);
  picture->Props.ScaleX = 50;
  picture->Props.ScaleY = 200;
  TInlineShapeMetrics m;
  ASSERT_TRUE(GetLineObjectServices().GetInlineShapeMetrics(picture->Handle(), m));
  EXPECT_EQ(m.Width, 1440);
  EXPECT_EQ(m.Height, 720);
  EXPECT_EQ(m.ScaleX, 50);
  EXPECT_EQ(m.ScaleY, 200);
  EXPECT_FALSE(m.HorizontalRule);
  // A freed shape's handle is unknown.
  const uint32_t gone = picture->Handle();
  DocObjects(doc).DeleteShape(picture);
  EXPECT_FALSE(GetLineObjectServices().GetInlineShapeMetrics(gone, m));
  EXPECT_FALSE(GetParObjectServices().IsHorizontalRule(gone));
}

TEST_F(ModelObjectServices, FontsAnswerFromTheRegisteredFonts) {
  TRegFont* font = FindFontByName(u"Kestrane Services Test Font", DEFAULT_CHARSET);
  ASSERT_NE(font, nullptr);
  const uint8_t symbol = font->Symbol, available = font->Available;
  font->Symbol = 1;
  font->Available = 0;
  TTestDoc doc("{font=" + std::to_string(font->Handle) + "}x");
  doc.Par(0).TextChanged();
  doc.Par(0).Normalize();
  EXPECT_TRUE(doc.Par(0).Flags & pfSymbolFont);
  ASSERT_NE(font->UnavailableDocs, nullptr);
  EXPECT_GE(font->UnavailableDocs->IndexOfInt(DocState(doc.Doc()).Serial), 0);
  // Handles no font has count as available plain fonts.
  EXPECT_TRUE(GetParObjectServices().IsFontAvailable(0x7FFFFF));
  EXPECT_FALSE(GetParObjectServices().IsSymbolCharsetFont(0x7FFFFF));
  font->Symbol = symbol;
  font->Available = available;
  font->FreeOwned();
}
