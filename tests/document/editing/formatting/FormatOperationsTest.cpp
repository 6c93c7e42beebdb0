// The formatting codes of the dispatcher: each turns its request into one
// named undoable step of a windowed document whose undo gives the bytes
// back and whose redo gives the formatted text again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatHelpers.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace formatoperationstest {

namespace {

// Replaces the selection with one range and puts the caret at its end. Selection and caret are
// separate state, so both are set here to keep them in agreement; reversed ends are not put in
// order.
void Select(TDoc& doc, int32_t p0, int32_t o0, int32_t p1, int32_t o1) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), p0, o0, p1, o1);
  DocSelection(doc).Caret = TCaretPos{MakePos(p1, o1), 0, 0};
}

// The snapshot of a document without its last part, the caret.
std::string WithoutCaret(const std::string& snapshot) { return snapshot.substr(0, snapshot.size() - sizeof(TTextPos)); }

// A bare caret is a range whose two ends are the same position.
void CaretAt(TDoc& doc, int32_t par, int32_t offset) { Select(doc, par, offset, par, offset); }

// Builds a request in which one property has a value and the others stay undefined, so that a
// formatting code can tell what to change from what to leave alone.
TCharFormat CharChange(int prop, int32_t value) {
  TCharFormat f = UndefinedCharFormat();
  f[prop] = value;
  return f;
}

// The paragraph counterpart of CharChange, for one or more pairs of property and value. Values go
// in through ParFormatSetProp, in the order given, so a property listed twice keeps its last
// value.
TParFormat ParChange(std::initializer_list<std::pair<int, int32_t>> values) {
  TParFormat f = UndefinedParFormat();
  for (auto [n, v] : values) ParFormatSetProp(f, n, v);
  return f;
}

// The records a case hands to its code.
struct TRecords {
  // The operation takes untyped pointers, so the values they point to live here. Setup gets the
  // records by reference and points at their members; the same object must therefore stay in place
  // until DoOperation has returned.
  TParFormat Par = UndefinedParFormat();
  TCharFormat Char = UndefinedCharFormat();
  TPageParams Page{};
  TTextRange Range{};
  TFormatTabsRequest Tabs{720, UndefinedProp};
  int32_t Value = 0;
  int32_t Step = 0;
  uint8_t Byte = 0;
  int32_t Amount = 0;
  // These four go to DoOperation in this order, straight after the code. A case sets the ones its
  // code reads and the rest stay null.
  void* Data = nullptr;
  const void* First = nullptr;
  const void* Second = nullptr;
  const void* Third = nullptr;
};

// One row of the table: Setup selects in the document made from Before and fills the records, Name
// is the expected name of the undo step, and After is the expected text in the same notation as
// Before.
struct TCodeCase {
  const char* Title;
  uint8_t Code;
  const char* Before;
  std::function<void(TDoc&, TRecords&)> Setup;
  const char* Name;
  const char* After;
};

class FormatOperations : public ::testing::Test {
 protected:
  // The options are global, so each test starts from a known state. Sizes are in half points, and
  // the list decides what the next size is: 20 grows to 22, but 24 grows to 28.
  void SetUp() override {
    GeneralOptions.FontSizes = {16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 52, 56, 72, 96, 144};
    EditOptions.Flags = 0;
  }
  // Cleared again because the options outlive the fixture, and some tests switch flags on.
  void TearDown() override {
    GeneralOptions.FontSizes.clear();
    EditOptions.Flags = 0;
  }
  // List labels are laid out with the fonts of the font manager.
  TFontManager Fonts;
  TFakeDocHost Host;
  TLineLayoutService View;
};

TEST_F(FormatOperations, EachCodeIsOneStepThatUndoAndRedoReplay) {
  const std::vector<TCodeCase> cases = {
      {"only the first-line indent of a hanging paragraph keeps its leftmost line", ocFormatParagraphs,
       "[left=720 first=-360]a",
       [](TDoc& d, TRecords& r) {
         CaretAt(d, 0, 0);
         // The leftmost line starts at 720 - 360 = 360. With the hanging indent gone, the left
         // indent becomes 360, so that edge stays where it was.
         r.Par = ParChange({{ppFirstIndent, 0}});
         r.Second = &r.Par;
       },
       "format paragraph", "[left=360]a"},
      {"only the left indent places the leftmost line", ocFormatParagraphs, "[left=720 first=-360]a",
       [](TDoc& d, TRecords& r) {
         CaretAt(d, 0, 0);
         // The value is meant for the leftmost line, here the hanging first one. The first-line
         // indent stays at -360, so the left indent becomes 1000 + 360 = 1360.
         r.Par = ParChange({{ppLeftIndent, 1000}});
         r.Second = &r.Par;
       },
       "format paragraph", "[first=-360 left=1360]a"},
      {"both paragraphs of the selection are centred", ocFormatParagraphs, "a\nb\nc",
       [](TDoc& d, TRecords& r) {
         // The range ends in the second paragraph, so the third must keep its alignment.
         Select(d, 0, 0, 1, 1);
         r.Par = ParChange({{ppAlignment, 1}});
         r.Second = &r.Par;
       },
       "format paragraph", "[align=1]a\n[align=1]b\nc"},
      {"bold over part of a paragraph", ocFormatFont, "abcd",
       [](TDoc& d, TRecords& r) {
         Select(d, 0, 1, 0, 3);
         r.Char = CharChange(cpBold, 1);
         r.Second = &r.Char;
       },
       "font format", "a{b}bc{/b}d"},
      {"strike-through and double strike together set double strike only", ocFormatFont, "ab",
       [](TDoc& d, TRecords& r) {
         Select(d, 0, 0, 0, 2);
         // Both are requested as on, but they exclude each other: the result switches
         // strike-through off explicitly and double strike on.
         r.Char = CharChange(cpStrike, 1);
         r.Char[cpDoubleStrike] = 1;
         r.Second = &r.Char;
       },
       "font format", "{/strike}{dstrike}ab{/strike}{/dstrike}"},
      {"bold at a caret inside a word formats the word", ocFormatFont, "one two",
       [](TDoc& d, TRecords& r) {
         // This flag lets a bare caret format the word around it. It stays set for the later rows,
         // since SetUp runs once for the whole table; the later character rows select text, so
         // they do not depend on it.
         EditOptions.Flags = 0x80;
         // Offset 5 lies between the t and the w of "two", inside the word and not at its edge.
         CaretAt(d, 0, 5);
         r.Char = CharChange(cpBold, 1);
         r.Second = &r.Char;
       },
       "font format", "one {b}two{/b}"},
      {"growing mixed sizes steps each to its next size", ocShiftCharProperty, "{size=20}ab{size=24}cd",
       [](TDoc& d, TRecords& r) {
         Select(d, 0, 0, 0, 4);
         r.Value = cpSize;
         // A special step value, not an amount to add: each run looks up its own next size in the
         // list, so 20 becomes 22 and 24 becomes 28. This code takes the property through Data and
         // the step through First.
         r.Step = NextLargerSize;
         r.Data = &r.Value;
         r.First = &r.Step;
       },
       "font format", "{size=22}ab{size=28}cd{size=24}"},
      {"expanding uniform spacing", ocShiftCharProperty, "ab",
       [](TDoc& d, TRecords& r) {
         Select(d, 0, 0, 0, 2);
         r.Value = cpSpacing;
         r.Step = 20;
         r.Data = &r.Value;
         r.First = &r.Step;
       },
       "font format", "{spacing=20}ab{spacing=0}"},
      {"indent steps move the first line with the body", ocChangeParagraphProperty, "[left=100 first=-100]a\nb",
       [](TDoc& d, TRecords& r) {
         Select(d, 0, 0, 1, 1);
         r.Byte = ppkIndent;
         // The left indent grows by 720 and the first-line indent, being relative to it, is
         // untouched. The first paragraph goes from 100 to 820 and keeps -100, so its first line
         // moves from 0 to 720.
         r.Amount = 720;
         r.Second = &r.Byte;
         r.Third = &r.Amount;
       },
       "format paragraph", "[first=-100 left=820]a\n[left=720]b"},
      {"the body indent keeps the first line where it was", ocChangeParagraphProperty, "[left=100]a",
       [](TDoc& d, TRecords& r) {
         CaretAt(d, 0, 0);
         r.Byte = ppkIndentBody;
         // The left indent goes from 100 to 460 and the first-line indent drops by the same 360,
         // so the first line still starts at 460 - 360 = 100.
         r.Amount = 360;
         r.Second = &r.Byte;
         r.Third = &r.Amount;
       },
       "format paragraph", "[first=-360 left=460]a"},
      {"more space before: automatic counts as 280", ocChangeParagraphProperty, "[before=-20]a\n[before=100]b",
       [](TDoc& d, TRecords& r) {
         Select(d, 0, 0, 1, 1);
         // No amount is passed; the step is 60. The -20 marks automatic spacing and is counted as
         // 280, giving 340, while 100 gives 160.
         r.Byte = ppkMoreSpaceBefore;
         r.Second = &r.Byte;
       },
       "format paragraph", "[before=340]a\n[before=160]b"},
      {"less space after: automatic becomes 0, never below 0", ocChangeParagraphProperty,
       "[after=-20]a\n[after=30]b\n[after=100]c",
       [](TDoc& d, TRecords& r) {
         Select(d, 0, 0, 2, 1);
         // Automatic spacing goes straight to 0 here and is not counted as 280 first. 30 - 60
         // stops at 0, and 100 - 60 leaves 40. A spacing of 0 does not show in the description.
         r.Byte = ppkLessSpaceAfter;
         r.Second = &r.Byte;
       },
       "format paragraph", "a\nb\n[after=40]c"},
  };
  // Each row gets a new document, so the undo list starts empty and the count of one below belongs
  // to this operation alone.
  for (const TCodeCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TUndoTestDoc t(c.Before);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    TRecords r;
    c.Setup(doc, r);
    EXPECT_TRUE(GetOperationCodeInfo(c.Code).Wired);
    // Taken after Setup, so that the state undo has to restore includes whatever Setup did to the
    // document.
    const std::string before = Snapshot(doc);
    DocState(doc).DoOperation(c.Code, r.Data, r.First, r.Second, r.Third, nullptr);
    ASSERT_NE(DocUndo(doc).UndoList, nullptr);
    ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
    EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), c.Name);
    EXPECT_EQ(t.T().DescribeAll(), c.After);
    // Modes entered during the operation must all have been left again, or they would still be in
    // force for the next one.
    EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
    DocUndo(doc).Undo();
    // The caret is left out of the comparison; what has to match byte for byte is the rest of the
    // snapshot.
    EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
    DocUndo(doc).Redo();
    EXPECT_EQ(t.T().DescribeAll(), c.After);
  }
}

TEST_F(FormatOperations, AtAWordEdgeOnlyTheTypingFormatChanges) {
  TUndoTestDoc t("one two");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  EditOptions.Flags = 0x80;
  // Offset 4 is just before the t of "two". That is a word edge, so even with the flag on there is
  // no word to format.
  CaretAt(doc, 0, 4);
  // A known starting format, so that the bold found afterwards can only come from the operation.
  DocFormats(doc).CurrentCharFormat = GetDefaultCharFormat();
  TCharFormat bold = CharChange(cpBold, 1);
  DocState(doc).DoOperation(ocFormatFont, nullptr, nullptr, &bold, nullptr, nullptr);
  EXPECT_EQ(t.T().DescribeAll(), "one two");
  // The list may not exist yet or may be empty; either way no step was recorded.
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpBold], 1);
  // Without "Format without selection" the caret inside a word too.
  EditOptions.Flags = 0;
  CaretAt(doc, 0, 5);
  TCharFormat italic = CharChange(cpItalic, 1);
  DocState(doc).DoOperation(ocFormatFont, nullptr, nullptr, &italic, nullptr, nullptr);
  EXPECT_EQ(t.T().DescribeAll(), "one two");
  EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpItalic], 1);
}

TEST_F(FormatOperations, ExclusiveCharacterPropertiesLetTheHigherOneWin) {
  // Set names the properties switched on before resolving; Expected lists the values to check
  // afterwards. In the shadow row the outline stays undefined, because those two may go together,
  // whereas emboss and engrave are forced to 0.
  struct TCase {
    std::vector<int> Set;
    std::vector<std::pair<int, int32_t>> Expected;
  } cases[] = {
      {{cpStrike, cpDoubleStrike}, {{cpStrike, 0}, {cpDoubleStrike, 1}}},
      {{cpSmallCaps, cpAllCaps}, {{cpSmallCaps, 0}, {cpAllCaps, 1}}},
      {{cpShadow}, {{cpShadow, 1}, {cpEmboss, 0}, {cpEngrave, 0}, {cpOutline, UndefinedProp}}},
      {{cpEmboss, cpOutline}, {{cpEmboss, 1}, {cpOutline, 0}, {cpShadow, 0}, {cpEngrave, 0}}},
      {{cpEngrave, cpEmboss}, {{cpEngrave, 1}, {cpEmboss, 0}, {cpShadow, 0}, {cpOutline, 0}}},
  };
  for (const TCase& c : cases) {
    TCharFormat f = UndefinedCharFormat();
    for (int n : c.Set) f[n] = 1;
    ResolveExclusiveCharProps(f);
    for (auto [n, v] : c.Expected) EXPECT_EQ(f[n], v) << "property " << n;
  }
}

TEST_F(FormatOperations, SizeStepsFollowTheListAndTheLimits) {
  // 3000 and 1 lie outside the limits for a size, 2 to 2000, and must be passed over: the next
  // size above 24 stays 24 instead of 3000, and the one below 16 stays 16 instead of 1.
  const std::vector<int32_t> sizes = {16, 20, 24, 3000, 1};
  struct TCase {
    // Ordinary steps are added and then held to the limits: 3 - 5 gives 2, and 1990 + 1999 gives
    // 2000. A step of 2150 is not added: 20 becomes 30. Spacing 15 with step 10 gives 26, not 25,
    // and a property without steps, such as bold, comes back unchanged.
    int Prop;
    int32_t Value, Step, Expected;
  } cases[] = {
      {cpSize, 20, NextLargerSize, 24},
      {cpSize, 21, NextLargerSize, 24},
      {cpSize, 24, NextLargerSize, 24},
      {cpSize, 20, NextSmallerSize, 16},
      {cpSize, 16, NextSmallerSize, 16},
      {cpSize, 20, -1, 19},
      {cpSize, 3, -5, 2},
      {cpSize, 20, 2150, 30},
      {cpSize, 1990, 1999, 2000},
      {cpSpacing, 15, 10, 26},
      {cpSpacing, 19990, 100, 20000},
      {cpOffset, 999, 5, 1000},
      {cpOffset, -999, -5, -1000},
      {cpBold, 1, 1, 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(StepCharProperty(c.Prop, c.Value, c.Step, sizes), c.Expected)
        << c.Prop << " " << c.Value << " " << c.Step;
}

TEST_F(FormatOperations, PageMarginsLeaveRoomForText) {
  struct TCase {
    // Left, Right and Width are the request, with UndefinedProp for a value not given. In the
    // first row the page keeps its width of 12240 and right margin of 1440, so the left margin is
    // cut to 12240 - 1440 - 180 = 10620. In the last row the margins add up to more than the width
    // and are still stored.
    int32_t Left, Right, Width;
    int32_t ExpectedLeft, ExpectedRight;
  } cases[] = {
      // A left margin larger than the page allows leaves 180 twips.
      {20000, UndefinedProp, UndefinedProp, 12240 - 1440 - 180, 1440},
      {-100, UndefinedProp, UndefinedProp, 0, 1440},
      // All three given are stored as they are.
      {5000, 5000, 8000, 5000, 5000},
  };
  for (const TCase& c : cases) {
    TUndoTestDoc t("a");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    TPageParams request;
    // Cleared first, so that the fields not set below count as not given and the section keeps its
    // own values for them.
    PageParamsClear(request);
    request.LeftMargin = c.Left;
    request.RightMargin = c.Right;
    request.PageWidth = c.Width;
    request.HeaderDistance = 9000;
    DocState(doc).DoOperation(ocChangePageParams, &request, nullptr, nullptr, nullptr, nullptr);
    const TPageParams& p = DocSections(doc).GetSection(0)->PageParams;
    EXPECT_EQ(p.LeftMargin, c.ExpectedLeft);
    EXPECT_EQ(p.RightMargin, c.ExpectedRight);
    // The page is 15840 high, and 40 % of that is 6336, so the requested 9000 is cut.
    EXPECT_EQ(p.HeaderDistance, 6336) << "at most 40 % of the height";
    ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
    EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "change page settings");
    DocUndo(doc).Undo();
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.LeftMargin, 1440);
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.HeaderDistance, 720);
  }
  // Turning the page to landscape swaps width and height.
  TUndoTestDoc t("a");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  TPageParams request;
  PageParamsClear(request);
  // The orientation is the sole value requested; the new width and height come from the section's
  // own 12240 by 15840.
  request.Orientation = 1;
  DocState(doc).DoOperation(ocChangePageParams, &request, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.PageWidth, 15840);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.PageHeight, 12240);
}

TEST_F(FormatOperations, TabsChangeTheDefaultDistanceAndTheTables) {
  TUndoTestDoc t("a\nb\nc");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  Select(doc, 0, 0, 1, 1);
  TTabTable table;
  table.AddInt(1440);
  // Paragraph formats refer to a tab table by the value Intern returns, which is why the checks
  // below can compare plain numbers.
  TFormatTabsRequest request{360, GetTabManager().Intern(table)};
  const std::string before = Snapshot(doc);
  DocState(doc).DoDataOperation(ocFormatTabs, &request);
  EXPECT_EQ(DocFormats(doc).DefaultTabInterval, 360);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppTabTable), request.TabTable);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppTabTable), request.TabTable);
  // The third paragraph is outside the selection and still has table 0, although the default
  // distance above changed for the whole document.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(2)->Format, ppTabTable), 0);
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
  DocUndo(doc).Redo();
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppTabTable), request.TabTable);
}

TEST_F(FormatOperations, ShrinkingAtTheSmallestSizeChangesNothingAndSaysSo) {
  TUndoTestDoc t("{size=2}tiny\n{size=2}text");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  TMessageBoxScript& script = TMessageBoxScript::Instance();
  // Scripts the answer to the message box in advance, so the operation can show it without waiting
  // for a user.
  script.Begin({idOK});
  const std::string before = Snapshot(doc);
  DocState(doc).DoSimpleOperation(ocShrinkPageCount);
  // The whole snapshot is compared, caret included, because a shrink that fails must not move the
  // caret either.
  EXPECT_TRUE(Snapshot(doc) == before);
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Text, "Cannot shrink page count.");
  script.End();
  EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
}

TEST_F(FormatOperations, TheBrushPaintsItsFormats) {
  TUndoTestDoc t("abc\ndef");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  TFormatBrush& brush = GetFormatBrush();
  // The brush is global. It is emptied before use so that nothing picked up earlier is painted,
  // and again at the end so that nothing leaks into later tests.
  brush = TFormatBrush{};
  brush.CharFormat[cpItalic] = 1;
  ParFormatSetProp(brush.ParFormat, ppAlignment, 2);
  // The range covers the whole paragraph, so the character format reaches all of its text. Both
  // formats must land in a single undo step.
  Select(doc, 1, 0, 1, 3);
  DocState(doc).DoSimpleOperation(ocApplyFormatBrush);
  EXPECT_EQ(t.T().DescribeAll(), "abc\n[align=2]{i}def{/i}");
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "format brush");
  DocUndo(doc).Undo();
  EXPECT_EQ(t.T().DescribeAll(), "abc\ndef");
  brush = TFormatBrush{};
}

}  // namespace

namespace {

// The layout tidies a paragraph's codes after a format change (codes that
// repeat the value in effect go); undo still gives the text back byte for
// byte.
TEST_F(FormatOperations, UndoRestoresTheBytesAfterTheCodesWereTidied) {
  TUndoTestDoc t("{b}abcd\n{i}ef");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  // The range runs from inside the first paragraph, which is bold already, to after the e of the
  // second. Bold is new for the e alone, so tidying leaves no extra code in the first paragraph.
  Select(doc, 0, 1, 1, 1);
  const std::string before = Snapshot(doc);
  TCharFormat bold = CharChange(cpBold, 1);
  DocState(doc).DoOperation(ocFormatFont, nullptr, nullptr, &bold, nullptr, nullptr);
  // Tidied between the operation and its undo, so the undo meets paragraphs whose codes are no
  // longer as the operation wrote them.
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) DocCore(doc).GetPar(p)->Normalize();
  EXPECT_EQ(t.T().DescribeAll(), "{b}abcd\n{i}{b}e{/b}f");
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
}

// List paragraphs step a level down or up with the level's indents;
// paragraphs at the outermost or innermost level stay.
TEST_F(FormatOperations, ListLevelsStepWithTheirIndents) {
  TUndoTestDoc t("a\nb\nc");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  // Each level gets a left indent of its own, 720 times its number counted from one, so that a
  // change of level shows in the paragraph's indent.
  for (int n = 0; n < ListLevelCount; ++n) {
    ParFormatSetProp(list->Levels[n].ParFormat, ppLeftIndent, 720 * (n + 1));
    ParFormatSetProp(list->Levels[n].ParFormat, ppFirstIndent, -360);
  }
  DocLists(doc).SetParList(0, list, 0);
  // The first paragraph is at the outermost level, the second at the innermost, and the third in
  // no list; the selection covers all three.
  DocLists(doc).SetParList(1, list, ListLevelCount - 1);
  Select(doc, 0, 0, 2, 1);
  const std::string before = Snapshot(doc);
  // Up means a higher level number, that is, further in: the first paragraph goes from 0 to 1 and
  // its left indent from 720 to 1440. The second cannot go further, and the third is not put into
  // a list.
  uint8_t kind = ppkListLevelUp;
  DocState(doc).DoOperation(ocChangeParagraphProperty, nullptr, nullptr, &kind, nullptr, nullptr);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "Lists");
  EXPECT_EQ(DocLists(doc).GetParListLevel(0), 1);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppLeftIndent), 1440);
  EXPECT_EQ(DocLists(doc).GetParListLevel(1), ListLevelCount - 1);
  EXPECT_EQ(DocLists(doc).GetParList(2), nullptr);
  kind = ppkListLevelDown;
  DocState(doc).DoOperation(ocChangeParagraphProperty, nullptr, nullptr, &kind, nullptr, nullptr);
  EXPECT_EQ(DocLists(doc).GetParListLevel(0), 0);
  // The second paragraph had stayed at the innermost level, so this step down takes it one level
  // out from there and not back to where it began.
  EXPECT_EQ(DocLists(doc).GetParListLevel(1), ListLevelCount - 2);
  // Two operations made two steps, so it takes two undos to get back to the first snapshot.
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
}

// Shrinking steps the text down half a point at a time until a page is
// saved; every step is in the one undo step.
TEST_F(FormatOperations, ShrinkingStopsWhenAPageIsSaved) {
  // Three pages while the first character is larger than 9 points.
  class TSizedPages : public TLineLayoutService {
   public:
    int32_t PageCount(TDoc& doc) override {
      // The count depends on the text alone, so it drops from 3 to 2 exactly when the size reaches
      // 18. From 21 that takes three steps, and the 24 of the second paragraph goes down along
      // with it to 21.
      return DocFormats(doc).GetCharFormatAt(MakePos(0, 1))[cpSize] > 18 ? 3 : 2;
    }
  } pages;
  TUndoTestDoc t("{size=21}ab\n{size=24}cd");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  // A bare caret in the second paragraph: the whole text shrinks whatever is selected, and the
  // caret must be back here afterwards.
  Select(doc, 1, 1, 1, 1);
  const std::string before = Snapshot(doc);
  DocState(doc).DoSimpleOperation(ocShrinkPageCount);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "shrink page count");
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) DocCore(doc).GetPar(p)->Normalize();
  EXPECT_EQ(t.T().DescribeAll(), "{size=18}ab\n{size=21}cd");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 1)) << "the selection comes back";
  EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
}

// A brush picked up in a table gives the selected cells its cell's
// shading, borders and settings; kinds 2 and 3 the row settings too.
TEST_F(FormatOperations, TheBrushPaintsCellFormats) {
  for (uint8_t kind : {0, 2}) {
    // The row marks are paragraphs too: a and b are 0 and 1, the end of row R is 2, c and d are 3
    // and 4, and the end of row S is 5.
    TUndoTestDoc t("a{cell}\nb{cell}\n{row:R 0 1000 2000}\nc{cell}\nd{cell}\n{row:S 0 1000 2000}");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    TFormatBrush& brush = GetFormatBrush();
    brush = TFormatBrush{};
    brush.HasRow = true;
    brush.Kind = kind;
    brush.Row = t.T().Row("R").Def;
    brush.Row.Height = 500;
    // The source is the first cell of row R, while the target below is the second cell of row S,
    // so the format must follow the selection and not the cell's index.
    brush.Cell = 0;
    TTableCell& cell = brush.Row.Cells[0];
    cell.BgColor = 0xFF;
    cell.Shading = 2500;
    cell.VertAlign = 1;
    cell.Borders[1].Width = 20;
    cell.Borders[1].Style = 1;
    // A copy, not a reference, since the operation changes the definition of row S and the old
    // values are needed for comparison.
    const TRowDefinition before = t.T().Row("S").Def;
    Select(doc, 4, 0, 4, 1);
    DocState(doc).DoSimpleOperation(ocApplyFormatBrush);
    ASSERT_NE(DocUndo(doc).UndoList, nullptr);
    ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
    const TRowDefinition& after = t.T().Row("S").Def;
    EXPECT_EQ(after.Cells[1].BgColor, 0xFF);
    EXPECT_EQ(after.Cells[1].Shading, 2500);
    EXPECT_EQ(after.Cells[1].VertAlign, 1);
    EXPECT_EQ(after.Cells[1].Borders[1].Width, 20);
    // Shading, borders and alignment are painted, but the cell keeps its own edge, so the table's
    // columns do not shift.
    EXPECT_EQ(after.Cells[1].RightEdge, before.Cells[1].RightEdge);
    EXPECT_EQ(after.Cells[0].BgColor, before.Cells[0].BgColor) << "an unselected cell stays";
    // The height belongs to the row: kind 2 brings the brush's 500 along, and kind 0 leaves the
    // row as it was.
    EXPECT_EQ(after.Height, kind == 2 ? 500 : before.Height);
    DocUndo(doc).Undo();
    EXPECT_TRUE(RowDefinitionsEqual(t.T().Row("S").Def, before));
  }
  GetFormatBrush() = TFormatBrush{};
}

}  // namespace

}  // namespace formatoperationstest
