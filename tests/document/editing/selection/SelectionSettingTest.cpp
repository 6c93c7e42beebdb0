// Setting the selection and the current formats: the one setter with its
// anchor and kept ranges, the common formats of a selection, the format at
// field boundaries and the typing format.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/selection/SelectionObjects.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/support/FakeParServices.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"

namespace selectionsettingtest {

namespace {

TTextPos Pos(int32_t par, int32_t offset) { return MakePos(par, offset); }

std::string Ranges(const TCompoundFragment& f) {
  std::string out;
  for (int32_t i = 0; i < f.Count(); ++i) {
    const TTextRange& r = *f.GetItem(i);
    if (i) out += " ";
    out += std::to_string(r.Start.Pos.Par) + ":" + std::to_string(r.Start.Pos.Offset) + "-" +
           std::to_string(r.End.Pos.Par) + ":" + std::to_string(r.End.Pos.Offset);
  }
  return out;
}

// What a change of the selection paints again, measured from the
// selection before it.
std::string Change(TDoc& doc, const std::function<void()>& change) {
  TCompoundFragment* before = CloneFragment(*DocSelection(doc).Selection);
  change();
  std::string out;
  for (const TTextRange& r : SelectionChangeRanges(doc, *before)) {
    TCompoundFragment* one = AcquireFragment();
    one->SetCount(0);
    one->Insert(0, r);
    out += (out.empty() ? "" : " ") + Ranges(*one);
    ReleaseFragment(one);
  }
  ReleaseFragment(before);
  return out;
}

class SelectionSetting : public ::testing::Test {
 protected:
  TFakeDocHost Host;
  TLineLayoutService View;
};

TEST_F(SelectionSetting, EndsInEitherOrderSelectTheSameTextAndTheAnchorIsTheFirstGiven) {
  TTestDoc t("one two\nthree");
  TDoc& doc = t.Doc();
  DocSelection(doc).SetSelection(1, 3, 0, 2, 0);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:2-1:3");
  EXPECT_EQ(TypingStateOf(doc).Anchor.Pos, Pos(1, 3));
  // Extending keeps the anchor while the range holds it.
  DocSelection(doc).SetSelection(1, 3, 0, 4, 0);
  EXPECT_EQ(TypingStateOf(doc).Anchor.Pos, Pos(1, 3));
  DocSelection(doc).ClearSelection(0);
  DocSelection(doc).SetSelection(0, 2, 1, 3, 0);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:2-1:3");
  EXPECT_EQ(TypingStateOf(doc).Anchor.Pos, Pos(0, 2));
}

TEST_F(SelectionSetting, ShiftArrowsExtendFromTheAnchor) {
  TTestDoc t("abc\ndef");
  TDoc& doc = t.Doc();
  DocSelection(doc).PlaceCaretAt(Pos(0, 3), 0);
  // Shift+Right at the end of a paragraph takes its mark, and the selection
  // ends at that paragraph's end.
  DocSelection(doc).MoveCaretTo(TCaretPos{Pos(1, 0), 0, 0}, 0, 39);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:3-0:4");
  // Shift+Left back to nothing leaves the caret at the anchor.
  DocSelection(doc).MoveCaretTo(TCaretPos{Pos(0, 3), 0, 0}, 0, 37);
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Caret.Pos, Pos(0, 3));
}

TEST_F(SelectionSetting, TheCommonFormatsMarkWhatDiffersAsMixed) {
  TTestDoc t("{b}{i}ab{/b}c{b}d{/i}{/b} tail\n[align=1 left=100]x\n[align=2 left=100]y");
  TDoc& doc = t.Doc();
  DocSelection(doc).SetSelection(0, 0, 0, 4, 0);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpBold], UndefinedProp);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpItalic], 1);
  DocSelection(doc).SetSelection(0, 0, 0, 2, 0);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpBold], 1);
  DocSelection(doc).SetSelection(1, 0, 2, 1, 0);
  EXPECT_TRUE(ParFormatIsUndefined(DocFormats(doc).SelectionParFormat, ppAlignment));
  EXPECT_EQ(ParFormatGetProp(DocFormats(doc).SelectionParFormat, ppLeftIndent), 100);
}

TEST_F(SelectionSetting, InvertingTheSelectionUpdatesTheCurrentFormats) {
  // The bold words are what the inverted selection holds: the current
  // format must follow it, not stay with the plain word selected before.
  TTestDoc t("{b}bold {/b}plain\nmore");
  TDoc& doc = t.Doc();
  DocSelection(doc).SetSelection(0, 5, 1, 5, 0);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpBold], 0);
  DocSelection(doc).InvertSelection();
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:0-0:5");
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpBold], 1);
  ASSERT_EQ(TypingStateOf(doc).FullSelection.size(), 1u);
  EXPECT_EQ(TypingStateOf(doc).FullSelection[0].End.Pos, Pos(0, 5));
}

TEST_F(SelectionSetting, TypingAtAFieldsEndTakesTheFormatOutsideIt) {
  const int32_t blue = 0xff0000;
  const std::string link = "a {<h:0:88}{ul=1}{color=" + std::to_string(blue) + "}link{ul=0}{color=0}{>h} b";
  const struct {
    const char* Name;
    std::string Doc;
    TTextPos At;
    int Prop;
    int32_t Expected;
    int32_t Raw;
  } cases[] = {
      {"behind a hyperlink: no underline", link, Pos(0, 6), cpUnderline, 0, 1},
      {"behind a hyperlink: the colour in front of it", link, Pos(0, 6), cpColor, AutoColor, blue},
      {"behind a symbol field: the font in front of it", "{font=7}a{<s:0:57}{font=9}S{>s}{font=7} b", Pos(0, 2), cpFont,
       7, 9},
      {"behind a note reference: no superscript", "a{<n:3}{script=1}1{script=0}{>n} b", Pos(0, 2), cpScript, 0, 1},
      {"inside the hyperlink it continues", link, Pos(0, 4), cpUnderline, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDoc t(c.Doc);
    TDoc& doc = t.Doc();
    DocSelection(doc).PlaceCaretAt(c.At, 0);
    DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, false);
    EXPECT_EQ(DocFormats(doc).TypingFormat[c.Prop], c.Expected);
    TPushedMode raw(DocCore(doc), mfIgnoreFieldResults);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(c.At.Par, c.At.Offset)[c.Prop], c.Raw);
  }
}

TEST_F(SelectionSetting, TheTypingHighlightContinuesOnlyInsideAHighlightedRun) {
  TTestDoc t("{c16=65280}abc");
  TDoc& doc = t.Doc();
  DocSelection(doc).PlaceCaretAt(Pos(0, 1), 0);
  DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, false);
  EXPECT_EQ(DocFormats(doc).TypingFormat[cpHighlight], 65280);
  DocSelection(doc).PlaceCaretAt(Pos(0, 3), 0);
  DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, false);
  EXPECT_EQ(DocFormats(doc).TypingFormat[cpHighlight], AutoColor);
}

TEST_F(SelectionSetting, KeptRangesGrowWithAddedRangesUntilStartedAfresh) {
  TTestDoc t("one two three");
  TDoc& doc = t.Doc();
  DocSelection(doc).SetSelection(0, 0, 0, 3, 0);
  DocSelection(doc).BeginMultiSelection();
  DocSelection(doc).SetSelection(0, 8, 0, 13, 4);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:0-0:3 0:8-0:13");
  DocSelection(doc).BeginMultiSelection();
  DocSelection(doc).SetSelection(0, 4, 0, 7, 4 | 2);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:4-0:7");
}

TEST_F(SelectionSetting, ClearingABareCaretChangesAndRepaintsNothing) {
  TTestDoc t("abc");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  DocSelection(doc).PlaceCaretAt(Pos(0, 2), 0);
  const std::string before = Ranges(*DocSelection(doc).Selection);
  EXPECT_EQ(Change(doc, [&] { DocSelection(doc).ClearSelection(0); }), "");
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), before);
  EXPECT_EQ(Change(doc, [&] { DocSelection(doc).SetSelection(0, 0, 0, 2, 0); }), "0:0-0:2");
}

class SelectionRepaint : public ::testing::Test {
 protected:
  TFakeDocHost Host;
  TLineLayoutService View;
};

// Only what a change of the selection touched is painted again: the
// difference between one range and the next, the old ranges when the
// selection goes, the span of both for several ranges.
TEST_F(SelectionRepaint, OnlyWhatTheSelectionChangeTouchedIsPainted) {
  TTestDoc t("one two three four\nfive six");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const int whole = View.Repaints;
  struct Case {
    int32_t a, b, c, d;
    const char* painted;
  } cases[] = {
      {0, 0, 0, 3, "0:0-0:3"},          // from nothing: the new range
      {0, 0, 0, 7, "0:3-0:7"},          // grown at its end
      {0, 4, 0, 7, "0:0-0:4"},          // shrunk at its start
      {0, 2, 0, 9, "0:2-0:4 0:7-0:9"},  // grown at both ends
      {1, 0, 1, 4, "0:2-0:9 1:0-1:4"},  // apart: both
      {1, 0, 1, 4, ""},                 // the same: nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(Change(doc, [&] { DocSelection(doc).SetSelection(c.a, c.b, c.c, c.d, 0); }), c.painted) << c.painted;
  // Cleared: the ranges it had.
  EXPECT_EQ(Change(doc, [&] { DocSelection(doc).ClearSelection(0); }), "1:0-1:4");
  // Two ranges and a third added: the span of them all.
  DocSelection(doc).SetSelection(0, 0, 0, 3, 0);
  DocSelection(doc).BeginMultiSelection();
  EXPECT_EQ(Change(doc, [&] { DocSelection(doc).SetSelection(1, 0, 1, 4, 4); }), "0:0-1:4");
  EXPECT_EQ(View.Repaints, whole) << "nothing painted the whole window";
}

// A selected picture shows handles: a selection grown out of it is painted
// whole, so that they go.
TEST_F(SelectionRepaint, ASelectionGrownOutOfAPictureIsPaintedWhole) {
  auto* picture = new TShape(nullptr);
  TTestDoc t("ab{shape=" + std::to_string(picture->Handle()) + "}cd");
  TDoc& doc = t.Doc();
  DocObjects(doc).AddShape(picture);
  AttachWindow(doc);
  DocSelection(doc).SetSelection(0, 2, 0, 3, 0);
  EXPECT_EQ(Change(doc, [&] { DocSelection(doc).SetSelection(0, 1, 0, 4, 0); }), "0:1-0:4");
  // Grown from plain text the difference is enough.
  EXPECT_EQ(Change(doc, [&] { DocSelection(doc).SetSelection(0, 0, 0, 4, 0); }), "0:0-0:1");
}

// The objects of a selection: inline pictures and lines by kind, with
// their one-character ranges, and the character that holds a shape.
TEST_F(SelectionRepaint, SelectedPicturesAndLinesAreCountedByKind) {
  TFakeParServices services;
  auto* a = new TShape(nullptr);
  auto* rule = new TShape(nullptr);
  auto* b = new TShape(nullptr);
  rule->Props.SetProp(spHorizRule, 1);
  services.Rules = {rule->Handle()};
  const auto tag = [](TShape* s) { return "{shape=" + std::to_string(s->Handle()) + "}"; };
  TTestDoc t("x" + tag(a) + "y" + tag(rule) + "\nz" + tag(b));
  TDoc& doc = t.Doc();
  for (TShape* s : {a, rule, b}) DocObjects(doc).AddShape(s);
  EXPECT_EQ(GetShapeAt(doc, 0, 1), a);
  EXPECT_EQ(GetShapeAt(doc, 0, 0), nullptr);
  EXPECT_EQ(GetShapeAt(doc, 1, 1), b);
  EXPECT_EQ(GetShapeAt(doc, 5, 0), nullptr);
  EXPECT_EQ(CountSelectedObjects(doc, nullptr, nullptr, 3), 0) << "no selection";
  DocSelection(doc).SetSelection(0, 0, 1, 2, 0);
  std::vector<TShape*> list;
  TCompoundFragment* found = AcquireFragment();
  EXPECT_EQ(CountSelectedObjects(doc, &list, found, 1), 2);
  EXPECT_EQ(list, (std::vector<TShape*>{a, b}));
  EXPECT_EQ(Ranges(*found), "0:1-0:2 1:1-1:2");
  EXPECT_EQ(CountSelectedObjects(doc, &list, found, 2), 1);
  EXPECT_EQ(list, (std::vector<TShape*>{rule}));
  EXPECT_EQ(Ranges(*found), "0:3-0:4");
  ReleaseFragment(found);
  // A range that ends before a picture does not hold it.
  DocSelection(doc).SetSelection(0, 0, 0, 1, 0);
  EXPECT_EQ(CountSelectedObjects(doc, nullptr, nullptr, 3), 0);
}

}  // namespace

// A selection change lets the selected floating shapes go unless the
// change keeps them; a kept shape whose anchor paragraph is now selected
// whole goes as well (the text carries it), one anchored elsewhere stays.
TEST_F(SelectionSetting, ASelectionChangeDropsTheSelectedShapesUnlessItKeepsThem) {
  TTestDoc t("first\nsecond\nthird");
  TDoc& doc = t.Doc();
  auto floating = [&](int32_t par) {
    auto* shape = new TShape(&doc);
    shape->Props.WrapKind = wkSquare;
    shape->AnchorPar = DocCore(doc).GetPar(par);
    DocObjects(doc).AddShape(shape);
    return shape;
  };
  TShape* onFirst = floating(0);
  TShape* onThird = floating(2);
  const std::vector<TShape*> both{onFirst, onThird};
  struct Case {
    const char* Name;
    bool Keep;
    int32_t StartPar, StartOffset, EndPar, EndOffset;
    std::vector<TShape*> Left;
  } cases[] = {
      {"a caret move", false, 1, 2, 1, 2, {}},
      {"a range elsewhere", false, 1, 0, 1, 3, {}},
      {"kept, a caret move", true, 1, 2, 1, 2, both},
      {"kept, part of an anchor paragraph", true, 0, 1, 0, 3, both},
      {"kept, an anchor paragraph whole", true, 0, 0, 1, 0, {onThird}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DocSelection(doc).ClearSelection(0);
    DocObjects(doc).SelectedShapes = both;
    if (c.Keep) {
      TPushedMode keep(DocCore(doc), mfKeepSelectedShapes);
      DocSelection(doc).SetSelection(c.StartPar, c.StartOffset, c.EndPar, c.EndOffset, 0);
    } else {
      DocSelection(doc).SetSelection(c.StartPar, c.StartOffset, c.EndPar, c.EndOffset, 0);
    }
    EXPECT_EQ(DocObjects(doc).SelectedShapes, c.Left);
  }
  // The shape whose wrap points were edited goes with the selection.
  DocObjects(doc).SelectedShapes = both;
  onFirst->Props.WrapKind = wkTight;
  DocView(doc).GetGeometry().WrapEditShape = onFirst;
  DocSelection(doc).SetSelection(1, 1, 1, 1, 0);
  EXPECT_EQ(DocView(doc).GetGeometry().WrapEditShape, nullptr);
}

TEST_F(SelectionSetting, TheLanguageOfTheCachedParagraphIsTheOneItsCodesGive) {
  TTestDoc t("{lang=1033}ab{lang=1036}c{shape}d{<L:1:38}e{>L}{lang=1031}f{lang=1036}");
  TDoc& doc = t.Doc();
  TPar* par = DocCore(doc).GetPar(0);
  const int32_t length = DocCore(doc).GetParLength(0);
  auto languages = [&] {
    std::string out;
    for (int32_t offset = 0; offset <= length + 1; ++offset)
      out += std::to_string(DocFormats(doc).GetLanguageAt(0, offset)) + " ";
    return out;
  };
  ClearParTextCache();
  const std::string walked = languages();
  EXPECT_EQ(walked.substr(0, 30), "1033 1033 1033 1036 1036 1036 ") << walked;
  CacheParText(par);
  EXPECT_EQ(languages(), walked);
  // A change of the text drops the table with the cached text: the
  // languages move with the characters.
  DocSelection(doc).PlaceCaretAt(Pos(0, 0), 0);
  std::u16string x = u"x";
  DocState(doc).DoOperation(ocTypeText, &x, nullptr, nullptr, nullptr, nullptr);
  ClearParTextCache();
  const std::string after = languages();
  CacheParText(par);
  EXPECT_EQ(languages(), after);
  EXPECT_EQ(DocFormats(doc).GetLanguageAt(0, 4), 1036);
  ClearParTextCache();
}

}  // namespace selectionsettingtest
