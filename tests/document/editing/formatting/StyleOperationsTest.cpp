// Styles as operations: applying a style, resetting to it, committing a
// changed style list and redefining a style from the selection, each one
// undo step that gives the bytes and the style list back.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/List.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace styleoperationstest {

namespace {

// Runs the style operations on small documents and checks the formats that paragraphs and
// characters end up with, the names of the undo steps and the style list. Make has to come first
// in a test, because it adds the fixture's two styles and stores their indexes, which the tests
// then use to set and compare paragraph styles. Undo is checked against a byte snapshot and, where
// the operation changes styles, against a textual dump of the style list. Redo is checked through
// tidied text or single properties.
void Select(TDoc& doc, int32_t p0, int32_t o0, int32_t p1, int32_t o1) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), p0, o0, p1, o1);
  DocSelection(doc).Caret = TCaretPos{MakePos(p1, o1), 0, 0};
}

// The cut fits a snapshot that ends with the caret's TTextPos; an undo may leave the caret
// elsewhere without failing the comparison.
std::string WithoutCaret(const std::string& snapshot) { return snapshot.substr(0, snapshot.size() - sizeof(TTextPos)); }

// The text with every paragraph's codes tidied (the layout tidies them
// when it likes).
std::string Normalized(TUndoTestDoc& t) {
  // Tidies the document itself and not a copy, so later raw snapshots see the tidied codes as
  // well. Both sides of a comparison have to go through here.
  for (int32_t p = 0; p < DocCore(t.Doc()).ParCount(); ++p) DocCore(t.Doc()).GetPar(p)->Normalize();
  return t.T().DescribeAll();
}

// The styles by name with their formats, as text.
std::string DescribeStyles(const TStyleList& styles) {
  std::string out;
  for (int i = 0; i < styles.Count(); ++i) {
    const TStyle& s = *styles.Style(i);
    out += std::string(s.InternalName.begin(), s.InternalName.end()) + ":";
    // The formats go in as raw bytes with their length, so zero bytes inside them are kept. The
    // result is for comparing two states of a list, not for reading.
    out.append(reinterpret_cast<const char*>(&s.CharFormat), sizeof s.CharFormat);
    out.append(reinterpret_cast<const char*>(&s.ParFormat), sizeof s.ParFormat);
    out += std::to_string(s.BasedOn) + ";";
  }
  return out;
}

class StyleOperations : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }
  // A document with the default styles and two styles of its own: "Quote"
  // (italic, indented) based on "Normal" and "Deep" based on "Quote".
  TDoc& Make(TUndoTestDoc& t) {
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    DocFormats(doc).Styles->InitDefault();
    TStyle* quote = DocFormats(doc).Styles->NewStyle();
    quote->InternalName = quote->DisplayName = u"Quote";
    quote->BasedOn = 0;
    quote->CharFormat[cpItalic] = 1;
    ParFormatSetProp(quote->ParFormat, ppLeftIndent, 720);
    // Append gives back the style's index in the list. It is what paragraphs store in ppStyle and
    // what BasedOn refers to, so "Quote" has to be appended before "Deep" can name it as its base.
    Quote = DocFormats(doc).Styles->Append(quote);
    TStyle* deep = DocFormats(doc).Styles->NewStyle();
    deep->InternalName = deep->DisplayName = u"Deep";
    deep->BasedOn = Quote;
    Deep = DocFormats(doc).Styles->Append(deep);
    Heading = DocFormats(doc).Styles->FindByBuiltInId(bsHeading1);
    return doc;
  }
  // Stay at -1 until Make has run.
  int32_t Quote = -1, Deep = -1, Heading = -1;
  TFakeDocHost Host;
  TLineLayoutService View;
};

TEST_F(StyleOperations, ApplyingAStyleKeepsWhatVariesAndHyperlinkColours) {
  TUndoTestDoc t("plain {b}bold{/b} {<L:0:88}{color=0xFF}{ul=1}link{>L}{ul=0}{color=0xFF000000}\nnext");
  TDoc& doc = Make(t);
  // Only a caret, with nothing selected: the style goes to the whole of paragraph 0, and paragraph
  // 1 shows that it goes no further.
  Select(doc, 0, 2, 0, 2);
  const std::string before = Snapshot(doc);
  const int32_t quote = Quote;
  const uint8_t withChar = 1;
  // The first pointer leads to the index of the style, and the second to the flag that brings in
  // its character formats; the next test passes null there.
  DocState(doc).DoOperation(ocApplyStyle, const_cast<int32_t*>(&quote), &withChar, nullptr, nullptr, nullptr);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "apply style");
  // The paragraph takes the style and its italics; the bold word stays
  // bold (bold varies and the style does not define it); the link keeps
  // its colour and underline.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), Quote);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppLeftIndent), 720);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), 0);
  // In paragraph 0, offset 2 lies in "plain", offset 8 in "bold" and offset 13 in "link", so the
  // checks cover the three kinds of text the style meets.
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 2))[cpItalic], 1);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 8))[cpBold], 1);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 2))[cpBold], 0);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 13))[cpColor], 0xFF);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 13))[cpUnderline], 1);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 13))[cpItalic], 1);
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
}

TEST_F(StyleOperations, WithoutTheCharacterFlagOnlyTheStyleChanges) {
  TUndoTestDoc t("{b}a{/b}");
  TDoc& doc = Make(t);
  Select(doc, 0, 0, 0, 0);
  const int32_t quote = Quote;
  DocState(doc).DoOperation(ocApplyStyle, const_cast<int32_t*>(&quote), nullptr, nullptr, nullptr, nullptr);
  // "Quote" is italic, yet no italic code shows up and the bold run stays as it was: without the
  // flag the characters are left alone.
  EXPECT_EQ(t.T().DescribeAll(), "[style=" + std::to_string(Quote) + "]{b}a{/b}");
}

TEST_F(StyleOperations, ResettingTakesTheStyleBackInFull) {
  TUndoTestDoc t("[left=100 align=2]{b}ab{/b}");
  TDoc& doc = Make(t);
  TParFormat quoted = DocCore(doc).GetPar(0)->Format;
  // Only the style index is set, so the paragraph keeps its own indent of 100 and alignment of 2.
  // These are the differences from "Quote" that the reset has to remove.
  ParFormatSetProp(quoted, ppStyle, Quote);
  DocCore(doc).GetPar(0)->Format = quoted;
  Select(doc, 0, 0, 0, 2);
  const std::string before = Snapshot(doc);
  // The kind picks what is reset: 0 the paragraph format and 1 the character format. Each call is
  // a step of its own, so two undos are needed below.
  uint8_t kind = 0;
  DocState(doc).DoOperation(ocResetFormatToStyle, nullptr, nullptr, &kind, nullptr, nullptr);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "format paragraph");
  // The indent goes from the paragraph's own 100 to the 720 of "Quote", and the alignment from 2
  // to 0.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppLeftIndent), 720);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppAlignment), 0);
  kind = 1;
  DocState(doc).DoOperation(ocResetFormatToStyle, nullptr, nullptr, &kind, nullptr, nullptr);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(1))->Name(), "font format");
  // The bold was the text's own and goes; the italics come from "Quote".
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 1))[cpBold], 0);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 1))[cpItalic], 1);
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
}

TEST_F(StyleOperations, RedefiningAStyleRestylesItsParagraphsAndItsDerivedOnesInOneStep) {
  TUndoTestDoc t("one\ntwo\nthree\nfour");
  TDoc& doc = Make(t);
  auto setStyle = [&](int32_t par, int32_t style) {
    TParFormat f = DocCore(doc).GetPar(par)->Format;
    ParFormatSetProp(f, ppStyle, style);
    // Gives the paragraph the indent that "Quote" defines, so that it looks like one to which the
    // style had been applied.
    ParFormatSetProp(f, ppLeftIndent, 720);
    DocCore(doc).GetPar(par)->Format = f;
  };
  setStyle(0, Quote);
  setStyle(1, Deep);
  // The selected paragraph of "Quote" is centred and bold.
  TParFormat centred = DocCore(doc).GetPar(0)->Format;
  ParFormatSetProp(centred, ppAlignment, 1);
  DocCore(doc).GetPar(0)->Format = centred;
  DocFormats(doc).SelectionParFormat = centred;
  // Select sets only the selection and the caret, so the current formats are filled in by hand. No
  // text in the document is bold, so the bold that "Quote" gets can come only from here.
  DocFormats(doc).CurrentCharFormat = GetDefaultCharFormat();
  DocFormats(doc).CurrentCharFormat[cpBold] = 1;
  DocFormats(doc).CurrentCharFormat[cpItalic] = 1;
  Select(doc, 0, 1, 0, 1);
  const std::string before = Snapshot(doc);
  const std::string stylesBefore = DescribeStyles(*DocFormats(doc).Styles);
  // With -1 no style is named, and the operation redefines the style of the paragraph at the
  // caret, here "Quote".
  int32_t current = -1;
  const uint8_t full = 1;
  DocState(doc).DoOperation(ocUpdateStyle, &current, &full, nullptr, nullptr, nullptr);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "update style");
  const TStyle& quote = *DocFormats(doc).Styles->Style(Quote);
  EXPECT_EQ(ParFormatGetProp(quote.ParFormat, ppAlignment), 1);
  EXPECT_EQ(quote.CharFormat[cpBold], 1);
  // Paragraphs of "Quote" and of "Deep", based on it, take the change.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppAlignment), 1);
  // Paragraph 1 is in "Deep", which was not redefined itself; the bold reaches it through its
  // base. Paragraph 2 has neither style and has to stay plain.
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(1, 1))[cpBold], 1);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(2)->Format, ppAlignment), 0);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(2, 1))[cpBold], 0);
  // Taken before the undo and compared after the redo, tidied both times, so that a different but
  // equal arrangement of codes doesn't count as a difference.
  const std::string after = Normalized(t);
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
  EXPECT_EQ(DescribeStyles(*DocFormats(doc).Styles), stylesBefore);
  DocUndo(doc).Redo();
  EXPECT_EQ(Normalized(t), after);
  EXPECT_EQ(DocFormats(doc).Styles->Style(Quote)->CharFormat[cpBold], 1);
}

TEST_F(StyleOperations, AStyleListChangeRestylesByNameAndMapsDeletedStyles) {
  TUndoTestDoc t("one\ntwo\nthree");
  TDoc& doc = Make(t);
  auto setStyle = [&](int32_t par, int32_t style) {
    TParFormat f = DocCore(doc).GetPar(par)->Format;
    ParFormatSetProp(f, ppStyle, style);
    DocCore(doc).GetPar(par)->Format = f;
  };
  setStyle(0, Quote);
  setStyle(1, Deep);
  const std::string stylesBefore = DescribeStyles(*DocFormats(doc).Styles);
  const std::string before = Snapshot(doc);
  // The new list: "Quote" is bold and "Deep" is gone.
  auto* styles = new TStyleList(&doc);
  // The changes are made in a copy, so the document keeps its old list until the operation puts
  // the new one in place.
  styles->Assign(*DocFormats(doc).Styles);
  styles->Style(Quote)->CharFormat[cpBold] = 1;
  // "Deep" was appended behind "Quote", so deleting it leaves the index in Quote valid for the
  // checks below.
  styles->DeleteStyle(Deep);
  auto* info = new TFormatStyleListInfo(styles);
  // Names both styles whose paragraphs are affected, the changed one and the deleted one. A name
  // still finds its style when the indexes of the two lists differ.
  info->Names = {u"Quote", u"Deep"};
  DocState(doc).DoDataOperation(ocApplyStyleListChanges, info);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "format document styles");
  EXPECT_EQ(DocFormats(doc).Styles->FindByInternalName(u"Deep"), -1);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 1))[cpBold], 1);
  // A paragraph of the deleted style takes its base.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), Quote);
  // Paragraph 1 was in "Deep", fell back to "Quote" and so takes the bold that only the new list
  // gives to "Quote".
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(1, 1))[cpBold], 1);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(2)->Format, ppStyle), 0);
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
  // The undo has to bring back "Deep" and the plain "Quote" as well as the paragraphs, which the
  // snapshot covers.
  EXPECT_EQ(DescribeStyles(*DocFormats(doc).Styles), stylesBefore);
  DocUndo(doc).Redo();
  EXPECT_EQ(DocFormats(doc).Styles->FindByInternalName(u"Deep"), -1);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(1, 1))[cpBold], 1);
}

}  // namespace

}  // namespace styleoperationstest
