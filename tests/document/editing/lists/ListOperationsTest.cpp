/*
 * Checks the operations on a document's automatic lists: putting paragraphs into a list and taking
 * them out, starting, converting, reformatting, continuing and merging lists, and editing a
 * style's list through a scripted dialog. Most cases build a small document from markup text, add
 * a list, set a selection and make the edit inside RunOperation, so that it becomes an undo step.
 * TListOpDoc wraps that path and holds the snapshots taken around the edit, which is why set-up
 * has to come before Run and CheckUndoRedo after it. Dialog, message box and font services are
 * replaced through global hooks, which the tests put back before they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/editing/lists/ListOperations.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace listoperationstest {

namespace {

int32_t Prop(TPar& par, int n) { return ParFormatGetProp(par.Format, n); }

// A numbered list: level n shows "<n+1 numbers>." and is indented by
// 720 (n + 1) twips with a hanging first line of 360.
TAutoList* AddNumberedList(TDoc& doc, bool simple = false) {
  // The document takes over the list from NewAutoList; the pointer kept here, and returned to the
  // test, does not own it.
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = simple ? 1 : 0;
  for (int n = 0; n < ListLevelCount; ++n) {
    TListLevel& level = list->Levels[n];
    level.LevelText.clear();
    // A character of value k stands for the number of level k, so level 2 holds 0 . 1 . 2 . and
    // shows as "1.1.1.". The characters are appended one by one because the first has the value
    // zero, which would end an ordinary string literal.
    for (int k = 0; k <= n; ++k) level.LevelText += char16_t(k), level.LevelText += u'.';
    ParFormatSetProp(level.ParFormat, ppLeftIndent, 720 * (n + 1));
    ParFormatSetProp(level.ParFormat, ppFirstIndent, -360);
  }
  return list;
}

// Sets up level 0 alone; the other levels and the indents stay as NewAutoList made them.
TAutoList* AddBulletList(TDoc& doc) {
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = 1;
  list->Levels[0].NumberType = ntBullet;
  list->Levels[0].LevelText = u"\u2022";
  return list;
}

// Replaces the selection with one range from the start of the first paragraph to the end of the
// last, and puts the caret at that end. GetParLength counts the paragraph mark, so the mark of the
// last paragraph is selected too.
void SelectPars(TDoc& doc, int32_t first, int32_t last) {
  DocSelection(doc).Selection->SetCount(0);
  DocSelection(doc).Selection->Add(first, 0, last, DocCore(doc).GetParLength(last));
  DocSelection(doc).Caret.Pos = TTextPos{last, DocCore(doc).GetParLength(last)};
}

// Runs one list operation, checks that undo brings the document back byte
// for byte and redo brings the change again.
struct TListOpDoc {
  explicit TListOpDoc(const std::string& description) : T(description) {}
  TDoc& D() { return T.Doc(); }
  // Whatever the test changes before this call is part of Before and is not undone by
  // CheckUndoRedo. The model check comes before the After snapshot, so a broken model is reported
  // for the edit itself and not for a later undo.
  void Run(const std::function<void()>& edit) {
    Before = Snapshot(D());
    RunOperation(D(), edit, opnLists);
    CheckModelAfterOperation(D(), opnLists);
    After = Snapshot(D());
  }
  // Needs a Run first, with no other operation in between, since it undoes the latest step and
  // compares with the snapshots of that Run. It leaves the document in the redone state, so a test
  // may call Undo again afterwards to look at the old state.
  void CheckUndoRedo() {
    DocUndo(D()).Undo(false);
    EXPECT_EQ(Snapshot(D()), Before);
    DocUndo(D()).Redo();
    EXPECT_EQ(Snapshot(D()), After);
  }
  // Renumbers first, so the labels match the lists as they are now and not as they were before the
  // last edit. The result has one entry per paragraph, at the paragraph's index, and one space at
  // the end of a label is dropped so that tests can compare with "1.".
  std::vector<std::string> Labels() {
    DocLists(D()).RenumberListLabels();
    std::vector<std::string> out;
    for (int32_t i = 0; i < DocCore(D()).ParCount(); ++i) {
      std::u16string text = DocLists(D()).GetListLabelText(i);
      if (!text.empty() && text.back() == u' ') text.pop_back();
      out.push_back(Utf16ToUtf8(text));
    }
    return out;
  }
  TTestDoc T;
  std::string Before, After;
};

// ---------------------------------------------------------------------------
// Applying a list

TEST(ApplyList, TypedLabelsGoAndTheParagraphsJoinTheList) {
  // Text is the markup of the one paragraph, After what is left of it once the list is applied.
  struct TCase {
    const char* Text;
    const char* After;
  };
  // A bullet character needs a space or tab and then some text behind it: "* word" loses its star,
  // while "*word" and a lone "* " keep theirs. A word followed by a period and a tab is not a
  // label either, so "word." stays.
  const TCase cases[] = {
      {"1.{tab}One", "One"},
      {"12){tab}Twelve", "Twelve"},
      {"(iv) Four", "Four"},
      {"* word", "word"},
      {"*word", "*word"},
      {"> quoted", "quoted"},
      {"\\u2022{tab}bullet", "bullet"},
      {"\\u2013 dash", "dash"},
      {"* ", "* "},  // nothing after the space: kept
      {"Chapter one", "Chapter one"},
      {"word.{tab}x", "word.{tab}x"},
  };
  InitCharClasses();
  for (const TCase& c : cases) {
    // A new document for each row keeps the lists and undo steps of one row out of the next.
    TListOpDoc doc(c.Text);
    TAutoList* list = AddNumberedList(doc.D(), true);
    SelectPars(doc.D(), 0, 0);
    doc.Run([&] { DocLists(doc.D()).ApplyList(list); });
    EXPECT_EQ(doc.T.Describe(0), c.After) << c.Text;
    // The paragraph joins the list whether or not a label was found in its text; the rows differ
    // only in what text remains.
    EXPECT_EQ(DocLists(doc.D()).GetParList(0), list) << c.Text;
    // These are the indents of level 0 in AddNumberedList: 720 * (0 + 1) on the left and -360 for
    // the first line.
    EXPECT_EQ(Prop(doc.T.Par(0), ppLeftIndent), 720) << c.Text;
    EXPECT_EQ(Prop(doc.T.Par(0), ppFirstIndent), -360) << c.Text;
    doc.CheckUndoRedo();
  }
}

// Fonts of one handle count as symbol fonts.
class TOneSymbolFont : public TNullParObjectServices {
 public:
  explicit TOneSymbolFont(int32_t font) : FFont(font) {}
  bool IsSymbolCharsetFont(int32_t font) override { return font == FFont; }

 private:
  int32_t FFont;
};

// A symbol character counts as a typed bullet only if its font is a symbol font. The rows show
// where that font is looked up: the \f switch of the field decides when there is one, even against
// the font of the run, and without the switch the font of the run decides.
TEST(ApplyList, ASymbolFieldAtTheStartNamesTheFontOfATypedBullet) {
  InitCharClasses();
  const int32_t wingdings = FindFontByName(u"Wingdings", DEFAULT_CHARSET)->Handle;
  const std::string w = "{font=" + std::to_string(wingdings) + "}";
  TOneSymbolFont symbols(wingdings);
  // The services object is a local of this test, so the global pointer to it has to be cleared
  // before the test returns. The checks in the loop are EXPECTs for that reason too: an ASSERT
  // would return early and leave the pointer dangling.
  SetParObjectServices(&symbols);
  // The field's start mark stands before the font code at its place, as
  // the paragraph keeps its codes.  A field that the label holds whole goes
  // with the label, both its marks.
  const struct {
    // Code is the field's instruction text, and Goes tells whether the symbol and the space after
    // it are removed as a label.
    std::string Text;
    const char16_t* Code;
    bool Goes;
  } cases[] = {
      {"{<S:0:57}\\uF0A7{>S} word", u"SYMBOL 61607 \\f \"Wingdings\" \\u", true},
      {"{<S:0:57}" + w + "\\uF0A7{>S} word", u"SYMBOL 61607 \\f \"Arial\" \\u", false},
      {"{<S:0:57}" + w + "\\uF0A7{>S} word", u"SYMBOL 61607", true},
      {"{<S:0:57}\\uF0A7{>S} word", u"SYMBOL 61607", false},
  };
  for (const auto& c : cases) {
    TListOpDoc doc(c.Text);
    // The markup names the field but gives it no instruction, so this must be set before Run, both
    // for ApplyList to read and for the Before snapshot to hold.
    doc.T.Field("S").Code = c.Code;
    TAutoList* list = AddNumberedList(doc.D(), true);
    SelectPars(doc.D(), 0, 0);
    doc.Run([&] { DocLists(doc.D()).ApplyList(list); });
    EXPECT_EQ(DocLists(doc.D()).GetParList(0), list) << c.Text;
    // With the label gone, "word" and the paragraph mark make 5. With it kept, the symbol, the
    // space, "word" and the mark make 7. The field marks and the font code take up no positions in
    // this count.
    EXPECT_EQ(DocCore(doc.D()).GetParLength(0), c.Goes ? 5 : 7) << c.Text;
    EXPECT_EQ(DocCore(doc.D()).GetParChar(0, 0), c.Goes ? u'w' : u'\uF0A7') << c.Text;
    doc.CheckUndoRedo();
  }
  SetParObjectServices(nullptr);
}

TEST(ApplyList, SelectionAndCaretMoveBackWithADeletedLabel) {
  TListOpDoc doc("1.{tab}One\n2.{tab}Two");
  TAutoList* list = AddNumberedList(doc.D(), true);
  DocSelection(doc.D()).Selection->SetCount(0);
  // The range starts inside the label of the first paragraph and ends behind the label of the
  // second, so both ways of moving a position are covered.
  DocSelection(doc.D()).Selection->Add(0, 1, 1, 5);
  DocSelection(doc.D()).Caret.Pos = TTextPos{1, 5};
  doc.Run([&] { DocLists(doc.D()).ApplyList(list); });
  const TTextRange& r = *DocSelection(doc.D()).Selection->GetItem(0);
  // The label "1." with its tab is three characters long. Position 1 lies inside it and falls back
  // to 0; position 5 lies behind it and becomes 5 - 3 = 2. The caret, also at 5, moves the same
  // way.
  EXPECT_EQ(r.Start.Pos, (TTextPos{0, 0}));
  EXPECT_EQ(r.End.Pos, (TTextPos{1, 2}));
  EXPECT_EQ(DocSelection(doc.D()).Caret.Pos, (TTextPos{1, 2}));
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.", "2."}));
}

// A first line position is the left indent plus the first line indent, and the level is its rank
// among the distinct positions in the selection. Here the positions are 1440, 0, 720 and 0 + 720,
// which gives the levels 2, 0, 1 and 1.
TEST(ApplyList, LevelsFollowTheFirstLinePositions) {
  // Three distinct positions give levels 0, 1 and 2 by rank.
  TListOpDoc doc("[left=1440]c\n[left=0]a\n[left=720]b\n[left=0 first=720]b2");
  TAutoList* list = AddNumberedList(doc.D());
  SelectPars(doc.D(), 0, 3);
  doc.Run([&] { DocLists(doc.D()).ApplyList(list); });
  std::vector<int32_t> levels;
  for (int i = 0; i < 4; ++i) levels.push_back(DocLists(doc.D()).GetParListLevel(i));
  EXPECT_EQ(levels, (std::vector<int32_t>{2, 0, 1, 1}));
  // The first paragraph sits at level 2 with nothing above it, so levels 0 and 1 count as begun at
  // 1 and it shows "1.1.1.". The next paragraph at level 0 therefore gets "2." and not "1.".
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.1.1.", "2.", "2.1.", "2.2."}));
  doc.CheckUndoRedo();

  // Nine distinct positions change no level.
  std::string nine;
  // Gives the positions 0, 100 and so on up to 800. The line break is left out after the last
  // paragraph, which would otherwise be followed by an empty tenth one.
  for (int i = 0; i < 9; ++i) nine += "[left=" + std::to_string(i * 100) + "]x" + (i < 8 ? "\n" : "");
  TListOpDoc many(nine);
  TAutoList* other = AddNumberedList(many.D());
  SelectPars(many.D(), 0, 8);
  many.Run([&] { DocLists(many.D()).ApplyList(other); });
  for (int i = 0; i < 9; ++i) EXPECT_EQ(DocLists(many.D()).GetParListLevel(i), 0) << i;
}

// An empty paragraph between filled ones is taken for spacing and is passed over, but a selection
// with nothing except empty paragraphs gets the list, since the user could otherwise not begin a
// list on a blank line.
TEST(ApplyList, EmptyParagraphsJoinOnlyWhenAllAreEmpty) {
  TListOpDoc doc("a\n\nb");
  TAutoList* list = AddNumberedList(doc.D(), true);
  SelectPars(doc.D(), 0, 2);
  doc.Run([&] { DocLists(doc.D()).ApplyList(list); });
  EXPECT_EQ(DocLists(doc.D()).GetParList(0), list);
  EXPECT_EQ(DocLists(doc.D()).GetParList(1), nullptr);
  EXPECT_EQ(DocLists(doc.D()).GetParList(2), list);

  // One line break alone makes two paragraphs, both empty.
  TListOpDoc empty("\n");
  TAutoList* other = AddNumberedList(empty.D(), true);
  SelectPars(empty.D(), 0, 1);
  empty.Run([&] { DocLists(empty.D()).ApplyList(other); });
  EXPECT_EQ(DocLists(empty.D()).GetParList(0), other);
  EXPECT_EQ(DocLists(empty.D()).GetParList(1), other);
}

// A paragraph whose style names a list is skipped when another list is applied to the selection
// around it.
TEST(ApplyList, StyleControlledParagraphsAreLeftAlone) {
  TListOpDoc doc("a\n[style=1]b\nc");
  TDoc& d = doc.D();
  TAutoList* styleList = AddNumberedList(d, true);
  TAutoList* list = AddBulletList(d);
  while (DocFormats(d).Styles->Count() < 2) DocFormats(d).Styles->AddStyle();
  // A style refers to its list by handle, stored as a plain integer property, where 0 means no
  // list.
  ParFormatSetProp(DocFormats(d).Styles->Style(1)->ParFormat, ppList, int32_t(styleList->Handle()));
  SelectPars(d, 0, 2);
  doc.Run([&] { DocLists(d).ApplyList(list); });
  EXPECT_EQ(DocLists(d).GetParList(0), list);
  // Null although style 1 names styleList: GetParList reports the list set on the paragraph
  // itself, not one that comes from its style.
  EXPECT_EQ(DocLists(d).GetParList(1), nullptr);
  EXPECT_EQ(DocLists(d).GetParList(2), list);
  EXPECT_TRUE(DocLists(d).IsStyleList(styleList));
  EXPECT_FALSE(DocLists(d).IsStyleList(list));
}

// When the list already has a paragraph in the text, a newcomer copies the indents of that
// paragraph, here 2000 and -500, in place of the 720 and -360 of the list level.
TEST(ApplyList, IndentsFollowTheListsParagraphsInTheStory) {
  TListOpDoc doc("[left=2000 first=-500]a\nb");
  TAutoList* list = AddNumberedList(doc.D(), true);
  // SetParList puts the paragraph in the list but leaves its own indents alone, which the expected
  // 2000 relies on.
  DocLists(doc.D()).SetParList(0, list, 0);
  SelectPars(doc.D(), 1, 1);
  doc.Run([&] { DocLists(doc.D()).ApplyList(list); });
  EXPECT_EQ(Prop(doc.T.Par(1), ppLeftIndent), 2000);
  EXPECT_EQ(Prop(doc.T.Par(1), ppFirstIndent), -500);
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.", "2."}));
}

// ---------------------------------------------------------------------------
// Taking paragraphs out

TEST(RemoveListFromSelection, IndentsComeFromAPlainNeighbourOrTheStyle) {
  // First and Last bound the selection that leaves the list; Left is the left indent expected
  // afterwards, one value per paragraph.
  struct TCase {
    const char* Name;
    const char* Text;
    int32_t First, Last;
    std::vector<int32_t> Left;
  };
  // Paragraphs "L" are in the list (indent 720); others have none.
  const TCase cases[] = {
      {"the paragraph right before", "[left=100]p\nL\nL\n[left=300]q", 1, 2, {100, 100, 100, 300}},
      {"the paragraph right after", "[left=100]p\nL\nL\n[left=300]q", 2, 2, {100, 720, 300, 300}},
      {"the nearest earlier one", "[left=100]p\nL\nL\nL", 2, 3, {100, 720, 100, 100}},
      {"the first later one", "L\nL\nL\n[left=400]q", 0, 0, {400, 720, 720, 400}},
      {"the style's", "L\nL", 0, 1, {0, 0}},
  };
  for (const TCase& c : cases) {
    std::string text = c.Text;
    // Ends because the replacement text has no capital L in it.
    for (size_t at; (at = text.find("L")) != std::string::npos;) text.replace(at, 1, "[left=720]x");
    TListOpDoc doc(text);
    TAutoList* list = AddNumberedList(doc.D(), true);
    // The indent of 720 is what marks a paragraph as a list member here, so the plain paragraphs
    // in the rows must use other values.
    for (int32_t i = 0; i < DocCore(doc.D()).ParCount(); ++i)
      if (Prop(doc.T.Par(i), ppLeftIndent) == 720) DocLists(doc.D()).SetParList(i, list, 0);
    SelectPars(doc.D(), c.First, c.Last);
    doc.Run([&] { DocLists(doc.D()).RemoveListFromSelection(); });
    std::vector<int32_t> left;
    for (int32_t i = 0; i < DocCore(doc.D()).ParCount(); ++i) left.push_back(Prop(doc.T.Par(i), ppLeftIndent));
    EXPECT_EQ(left, c.Left) << c.Name;
    for (int32_t i = c.First; i <= c.Last; ++i) EXPECT_EQ(DocLists(doc.D()).GetParList(i), nullptr) << c.Name;
    doc.CheckUndoRedo();
  }
}

// RemoveList works on the whole document and needs no selection: it clears the list from the
// paragraphs and from the style that names it.
TEST(RemoveList, StylesAndEveryParagraphLoseTheList) {
  TListOpDoc doc("a\n[left=50]plain\nb");
  TDoc& d = doc.D();
  TAutoList* list = AddNumberedList(d, true);
  while (DocFormats(d).Styles->Count() < 3) DocFormats(d).Styles->AddStyle();
  ParFormatSetProp(DocFormats(d).Styles->Style(2)->ParFormat, ppList, int32_t(list->Handle()));
  DocLists(d).SetParList(0, list, 0);
  DocLists(d).SetParList(2, list, 0);
  doc.Run([&] { DocLists(d).RemoveList(list); });
  EXPECT_EQ(DocLists(d).GetParList(0), nullptr);
  EXPECT_EQ(DocLists(d).GetParList(2), nullptr);
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(2)->ParFormat, ppList), 0);
  EXPECT_EQ(DocSelection(d).Caret.Pos, (TTextPos{0, 0}));
  EXPECT_EQ(DocLists(d).AutoListCount(), 1);  // the definition stays
  DocUndo(d).Undo(false);
  EXPECT_EQ(doc.Before, Snapshot(d));
  // The reference held by the style has to come back with the same undo step as the paragraphs.
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(2)->ParFormat, ppList), int32_t(list->Handle()));
}

// ---------------------------------------------------------------------------
// New lists, typed labels, sizes and definitions

TEST(StartNewList, SelectedParagraphsNumberFromTheCopysStart) {
  TListOpDoc doc("a\nb\nc{b}{par}\nd");
  TAutoList* list = AddNumberedList(doc.D(), true);
  for (int i = 0; i < 4; ++i) DocLists(doc.D()).SetParList(i, list, 0);
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.", "2.", "3.", "4."}));
  SelectPars(doc.D(), 2, 3);
  doc.Run([&] { DocLists(doc.D()).StartNewList(list); });
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.", "2.", "1.", "2."}));
  TAutoList* copy = DocLists(doc.D()).GetParList(2);
  ASSERT_NE(copy, list);
  EXPECT_TRUE(AutoListsEqual(*copy, *list, 0));
  EXPECT_EQ(DocLists(doc.D()).GetParList(3), copy);
  // The paragraph marks keep what stood out: the bold mark of "c" is not
  // common to the level, so nothing is laid over the marks.
  EXPECT_EQ(doc.T.Describe(2), "c{b}");
  doc.CheckUndoRedo();
  // The copy leaves the document's lists with the undo and comes back, the
  // same definition, with the redo.
  ASSERT_EQ(DocLists(doc.D()).AutoListCount(), 2);
  DocUndo(doc.D()).Undo(false);
  EXPECT_EQ(DocLists(doc.D()).AutoListCount(), 1);
  // The copy is out of the document but still alive, held for the redo, which is why the pointer
  // can be used here and names the same object after the redo.
  EXPECT_EQ(DocLists(doc.D()).IndexOfAutoList(copy), -1);
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.", "2.", "3.", "4."}));
  DocUndo(doc.D()).Redo();
  EXPECT_EQ(DocLists(doc.D()).IndexOfAutoList(copy), 1);
  EXPECT_EQ(DocLists(doc.D()).GetParList(2), copy);
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.", "2.", "1.", "2."}));
  // Undone and then replaced by another edit, the held copy is freed with
  // the redo list.
  const uint32_t handle = copy->Handle();
  DocUndo(doc.D()).Undo(false);
  SelectPars(doc.D(), 0, 0);
  // A new operation after an undo throws the redo list away, and the copy with it.
  RunOperation(
      doc.D(), [&] { DocLists(doc.D()).RemoveListFromSelection(); }, opnLists);
  EXPECT_EQ(DocLists(doc.D()).AutoListCount(), 1);
  EXPECT_EQ(TAutoList::FromHandle(handle), nullptr);
}

// Turns the labels into typed text in front of the paragraphs. Unlike taking paragraphs out of a
// list, this keeps their indents, so the text does not shift.
TEST(ConvertToManualList, LabelsBecomeTextAndTheIndentsStay) {
  TListOpDoc doc("[left=720 first=-360]one\n[left=720 first=-360]two");
  TAutoList* list = AddNumberedList(doc.D(), true);
  DocLists(doc.D()).SetParList(0, list, 0);
  DocLists(doc.D()).SetParList(1, list, 0);
  DocSelection(doc.D()).Selection->Reset();
  DocSelection(doc.D()).Caret.Pos = TTextPos{1, 1};
  doc.Run([&] { DocLists(doc.D()).ConvertToManualList(list); });
  // The labels go in behind codes of the default format.
  auto plain = [&](int i) {
    TParText text(doc.T.Par(i));
    return std::u16string(text.Text);
  };
  EXPECT_EQ(plain(0), u"1.\tone\x02");
  EXPECT_EQ(plain(1), u"2.\ttwo\x02");
  EXPECT_EQ(DocLists(doc.D()).GetParList(0), nullptr);
  EXPECT_EQ(Prop(doc.T.Par(1), ppLeftIndent), 720);
  EXPECT_EQ(Prop(doc.T.Par(1), ppFirstIndent), -360);
  // The caret was at 1, and the label "2." with its tab puts three characters in front of it.
  EXPECT_EQ(DocSelection(doc.D()).Caret.Pos, (TTextPos{1, 4}));
  // The mode must not be left on after the conversion.
  EXPECT_FALSE(DocCore(doc.D()).Mode(mfKeepIndents));
  doc.CheckUndoRedo();
}

// The label picture becomes an ordinary picture in the text. The paragraphs may not share a shape
// with each other or with the bullet, or resizing one picture would change the others.
TEST(ConvertToManualList, APictureBulletBecomesAPictureOfItsOwnAtTheLabelsScale) {
  TTempFolders folders;
  TListOpDoc doc("one\ntwo");
  TDoc& d = doc.D();
  const std::string png = RedPngBytes(4, 4);
  TPictureSource source;
  source.Bytes = png;
  TShape* bulletShape = NewPictureShape(d, source);
  bulletShape->Props.ScaleX = bulletShape->Props.ScaleY = 50;
  auto bullet = std::make_shared<TPictureBullet>();
  bullet->Data.assign(png.begin(), png.end());
  bullet->Width = bullet->Height = 30;
  bullet->Shape = bulletShape->Handle();
  TAutoList* list = AddBulletList(d);
  list->Levels[0].Picture = bullet;
  DocLists(d).SetParList(0, list, 0);
  DocLists(d).SetParList(1, list, 0);
  // Labels have to be built before the picture scale can be read from one, and the scale has to be
  // read now because the conversion takes the labels away.
  DocLists(d).RenumberListLabels();
  const int32_t scale = GetListLabelPar(doc.T.Par(0))->PictureScale;
  ASSERT_GT(scale, 0);
  DocSelection(d).Selection->Reset();
  DocSelection(d).Caret.Pos = TTextPos{0, 0};
  doc.Run([&] { DocLists(d).ConvertToManualList(list); });
  // Each paragraph begins with a picture of its own, then the tab.
  std::vector<const TShape*> pictures;
  for (int32_t p = 0; p < 2; ++p) {
    const TPar& par = doc.T.Par(p);
    const uint8_t* b = par.Text->Data();
    const TShape* found = nullptr;
    // Walks the paragraph item by item, since codes and characters differ in size, and stops at
    // the first shape code. The code holds the handle of the shape, not a pointer.
    for (int32_t at = 0; at < par.Text->Length() && !found; at += ItemSizeAt(b + at))
      if (IsCodeAt(b + at) && CodeAt(b + at) == icShape)
        found = TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(b + at)));
    ASSERT_NE(found, nullptr) << p;
    EXPECT_NE(found, bulletShape);
    // The two percentages multiply: with a label scale of 60, a shape at 50 would end up at 50 *
    // 60 / 100 = 30.
    EXPECT_EQ(found->Props.ScaleX, 50 * scale / 100);
    EXPECT_EQ(found->Props.ScaleY, 50 * scale / 100);
    pictures.push_back(found);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_EQ(DocLists(d).GetParList(0), nullptr);
  // The bullet keeps its own shape as it was.
  EXPECT_EQ(bullet->Shape, bulletShape->Handle());
  EXPECT_EQ(bulletShape->Props.ScaleX, 50);
  doc.CheckUndoRedo();
}

// Changes the character size stored in the list level by 15 percent, between the limits 8 and 144.
TEST(ChangeLabelSize, StepsOfFifteenPercentWithinLimits) {
  struct TCase {
    int32_t Size;
    bool Larger;
    int32_t Expected;
  };
  // A step is at least 4: 15 percent of 20 is only 3, yet 20 grows to 24, while 100 grows by 15
  // and 40 shrinks by 6. The limits cut a step short, as from 140 to 144 and from 9 to 8. A size
  // already past the upper limit, 160, is left alone and not pulled down to 144.
  const TCase cases[] = {{20, true, 24},   {140, true, 144}, {9, false, 8}, {40, false, 34},
                         {100, true, 115}, {144, true, 144}, {8, false, 8}, {160, true, 160}};
  for (const TCase& c : cases) {
    TListOpDoc doc("a");
    TAutoList* list = AddNumberedList(doc.D(), true);
    list->Levels[0].CharFormat[cpSize] = c.Size;
    DocLists(doc.D()).SetParList(0, list, 0);
    SelectPars(doc.D(), 0, 0);
    // With false as its second argument the call only answers whether the size would change, and
    // the next check makes sure that nothing was written. With true it makes the change.
    EXPECT_EQ(DocLists(doc.D()).ChangeLabelSize(c.Larger, false), c.Size != c.Expected) << c.Size;
    EXPECT_EQ(list->Levels[0].CharFormat[cpSize], c.Size);
    RunOperation(
        doc.D(), [&] { DocLists(doc.D()).ChangeLabelSize(c.Larger, true); }, opnLists);
    EXPECT_EQ(list->Levels[0].CharFormat[cpSize], c.Expected) << c.Size;
    // A size that stays the same gives nothing to compare after an undo, so those rows stop here.
    if (c.Size != c.Expected) {
      DocUndo(doc.D()).Undo(false);
      EXPECT_EQ(list->Levels[0].CharFormat[cpSize], c.Size);
    }
  }
}

// The level has no size of its own here, so the starting size comes from the paragraph marks. The
// result is stored in the level, as in the test above.
TEST(ChangeLabelSize, WithoutALevelSizeTheParagraphMarksDecide) {
  TListOpDoc doc("{size=20}a\n{size=30}b\n{size=40}c");
  TAutoList* list = AddNumberedList(doc.D(), true);
  for (int i = 0; i < 3; ++i) DocLists(doc.D()).SetParList(i, list, 0);
  SelectPars(doc.D(), 0, 0);
  RunOperation(
      doc.D(), [&] { DocLists(doc.D()).ChangeLabelSize(false, true); }, opnLists);
  EXPECT_EQ(list->Levels[0].CharFormat[cpSize], 16);  // the smallest, 20, less 4
}

// The list keeps its identity and only its contents are exchanged, so paragraphs that name it need
// no new reference and show the new labels at once.
TEST(FormatAutoList, DefinitionsExchangeAndParagraphsTakeTheNewIndents) {
  TListOpDoc doc("a\nb");
  TAutoList* list = AddNumberedList(doc.D(), true);
  DocLists(doc.D()).SetParList(0, list, 0);
  DocLists(doc.D()).SetParList(1, list, 0);
  // The clone belongs to the test and is not added to the document's lists.
  auto definition = CloneAutoList(*list);
  definition->Levels[0].NumberType = ntUpperRoman;
  ParFormatSetProp(definition->Levels[0].ParFormat, ppLeftIndent, 1440);
  doc.Run([&] { DocLists(doc.D()).FormatAutoList(list, *definition); });
  EXPECT_EQ(list->Levels[0].NumberType, ntUpperRoman);
  // The caller's object now holds the former definition, since the two were swapped and not
  // copied.
  EXPECT_EQ(definition->Levels[0].NumberType, ntArabic);
  EXPECT_EQ(Prop(doc.T.Par(1), ppLeftIndent), 1440);
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"I.", "II."}));
  doc.CheckUndoRedo();
  // Goes back once more, as CheckUndoRedo left the new definition in place.
  DocUndo(doc.D()).Undo(false);
  EXPECT_EQ(list->Levels[0].NumberType, ntArabic);
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.", "2."}));
}

// ---------------------------------------------------------------------------
// Continuing lists

TEST(FindListToContinue, BulletsAlwaysNumbersOnlyNearBy) {
  struct TCase {
    const char* Name;
    bool Bullets;
    std::vector<int32_t> ListPars;  // paragraphs of the existing list
    int32_t Selected;
    bool Continues;
  };
  // For numbers the distance to the nearest list paragraph counts. A single one at 19 is 10 away
  // from 29 and is continued; at 18 it is 11 away and is not. Paragraphs 5, 10 and 15 are spaced
  // by 5, so the reach is 10: 21 is 6 away from 15 and within it, 26 is 11 away and beyond.
  // Bullets have no such limit.
  const TCase cases[] = {
      {"bullets far away", true, {0}, 29, true},
      {"numbers right before", false, {27, 28}, 29, true},
      {"one number within ten", false, {19}, 29, true},
      {"one number beyond ten", false, {18}, 29, false},
      {"spread numbers within twice their spacing", false, {5, 10, 15}, 21, true},
      {"spread numbers beyond twice their spacing", false, {5, 10, 15}, 26, false},
      {"numbers close together but far away", false, {2, 3, 4}, 29, false},
  };
  for (const TCase& c : cases) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += std::string("x") + (i < 29 ? "\n" : "");
    TTestDoc t(text);
    TDoc& d = t.Doc();
    TAutoList* existing = c.Bullets ? AddBulletList(d) : AddNumberedList(d, true);
    // An equal definition in a list of its own, with no paragraphs, as if the user had just chosen
    // this format.
    TAutoList* fresh = DocLists(d).AddAutoList(CloneAutoList(*existing));
    for (int32_t p : c.ListPars) DocLists(d).SetParList(p, existing, 0);
    // The fragment has to be given back with ReleaseFragment, at the end of each pass.
    TCompoundFragment* f = AcquireFragment();
    f->SetCount(0);
    f->Add(c.Selected, 0, c.Selected, 2);
    EXPECT_EQ(DocLists(d).FindListToContinue(fresh, *f), c.Continues ? existing : nullptr) << c.Name;
    // A list that differs is never continued.
    existing->Levels[0].StartNumber = 5;
    EXPECT_EQ(DocLists(d).FindListToContinue(fresh, *f), nullptr) << c.Name;
    ReleaseFragment(f);
  }
}

TEST(MergePastedLists, APastedListJoinsAnEqualListNearBy) {
  TListOpDoc doc("a\nb\nc");
  TDoc& d = doc.D();
  TAutoList* list = AddNumberedList(d, true);
  TAutoList* pasted = DocLists(d).AddAutoList(CloneAutoList(*list));
  DocLists(d).SetParList(0, list, 0);
  DocLists(d).SetParList(1, list, 0);
  DocLists(d).SetParList(2, pasted, 0);
  // MergePastedLists looks at the lists noted here and empties the note when it is done. Paragraph
  // "c" then belongs to the older list and goes on with "3.".
  DocLists(d).PastedLists.push_back(pasted);
  doc.Run([&] { DocLists(d).MergePastedLists(); });
  EXPECT_EQ(DocLists(d).GetParList(2), list);
  EXPECT_TRUE(DocLists(d).PastedLists.empty());
  EXPECT_EQ(doc.Labels(), (std::vector<std::string>{"1.", "2.", "3."}));
  doc.CheckUndoRedo();
}

// When the selected paragraphs share a style that names a list, the user is asked whether to edit
// the style instead. The call returns false in that case, whatever the answer, and true when there
// was nothing to ask.
TEST(CheckListNotStyleControlled, AsksOnlyForAStyleThatNamesAList) {
  TTestDoc t("[style=1]a\n[style=1]b\n[style=2]c");
  TDoc& d = t.Doc();
  TAutoList* list = AddNumberedList(d, true);
  while (DocFormats(d).Styles->Count() < 3) DocFormats(d).Styles->AddStyle();
  ParFormatSetProp(DocFormats(d).Styles->Style(1)->ParFormat, ppList, int32_t(list->Handle()));
  DocFormats(d).Styles->Style(1)->DisplayName = u"Numbered";
  // Static so that the dialog function, which captures nothing, can write to it. A static is
  // initialised only once, so the next line sets it again in case the test is repeated in one
  // process.
  static int32_t edited = -1;
  edited = -1;
  SetListFormatDialog([](TDoc&, std::unique_ptr<TAutoList>&, int32_t&, const std::string&, const TStyleList*,
                         int32_t style, TAutoList*&) {
    edited = style;
    return false;
  });
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  // The answers are used in order: No for the first call, which must not open the dialog, and Yes
  // for the second, which opens it for style 1.
  boxes.Begin({idNo, idYes});
  SelectPars(d, 0, 1);
  EXPECT_FALSE(DocLists(d).CheckListNotStyleControlled());
  EXPECT_EQ(edited, -1);
  EXPECT_FALSE(DocLists(d).CheckListNotStyleControlled());
  EXPECT_EQ(edited, 1);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_NE(boxes.Shown()[0].Text.find("\"Numbered\" style right now?"), std::string::npos) << boxes.Shown()[0].Text;
  // Mixed styles, or a style without a list: no question.
  SelectPars(d, 1, 2);
  EXPECT_TRUE(DocLists(d).CheckListNotStyleControlled());
  SelectPars(d, 2, 2);
  EXPECT_TRUE(DocLists(d).CheckListNotStyleControlled());
  // Still two boxes, so the last two calls asked nothing.
  EXPECT_EQ(boxes.Shown().size(), 2u);
  boxes.End();
  SetListFormatDialog(nullptr);
}

// The list format dialog of a style, scripted: what it was shown and what
// it answers.
struct TScriptedListDialog {
  // The members are static because Run is installed as a plain function. They outlive a test, so
  // Answer has to be set before the dialog is opened.
  static inline std::string Caption;
  static inline int32_t ShownLevel = -1;
  static inline bool HadList = false;
  static inline int Answer = 0;  // 0 Cancel, 1 roman at level 2, 2 remove, 3 share
  static inline TAutoList* Shared = nullptr;
  static bool Run(TDoc&, std::unique_ptr<TAutoList>& list, int32_t& level, const std::string& caption,
                  const TStyleList*, int32_t, TAutoList*& target) {
    // Recorded before the answer is looked at, so that a cancelled dialog can be checked too.
    Caption = caption;
    ShownLevel = level;
    HadList = list != nullptr;
    if (Answer == 0) return false;
    if (Answer == 3) {
      // Associated with another style's list, which takes the definition.
      target = Shared;
      list = CloneAutoList(*Shared);
      list->Levels[0].StartNumber = 7;
      return true;
    }
    if (Answer == 2) {
      // An empty list together with true means that the style gives up its list.
      list.reset();
      return true;
    }
    // A style without a list passes in a null pointer, so a definition is made here first.
    if (!list) list = NewAutoList();
    list->Levels[2].NumberType = ntUpperRoman;
    level = 2;
    return true;
  }
};

TEST(EditStyleListFormat, TheStyleTakesTheChosenListAndLevelAsOneStep) {
  // Declared before the view and the document, so it is destroyed after them.
  TFontManager fonts;  // the layout measures with it
  TLineLayoutService view;
  TTestDoc t("[style=1]a\nb");
  TDoc& d = t.Doc();
  AttachWindow(d);
  TAutoList* list = AddNumberedList(d);
  while (DocFormats(d).Styles->Count() < 3) DocFormats(d).Styles->AddStyle();
  TStyle& numbered = *DocFormats(d).Styles->Style(1);
  numbered.DisplayName = u"Numbered";
  ParFormatSetProp(numbered.ParFormat, ppList, int32_t(list->Handle()));
  TStyle& heading = *DocFormats(d).Styles->Style(2);
  heading.DisplayName = u"Heading 4";
  heading.BuiltInId = bsHeading1 + 3;
  SetListFormatDialog(TScriptedListDialog::Run);

  // Cancel changes nothing; the level shown is the style's, else the
  // heading's number less one.
  TScriptedListDialog::Answer = 0;
  // Setting a style property directly, as on the next line, adds no undo step, so this index still
  // holds after both cancelled dialogs.
  const int32_t start = DocUndo(d).UndoIndex;
  ParFormatSetProp(numbered.ParFormat, ppListLevel, 1);
  DocLists(d).EditStyleListFormat(1);
  EXPECT_EQ(TScriptedListDialog::Caption, "\"Numbered\" Style - List Format");
  EXPECT_EQ(TScriptedListDialog::ShownLevel, 1);
  EXPECT_TRUE(TScriptedListDialog::HadList);
  DocLists(d).EditStyleListFormat(2);
  // The style has no list level, so its built-in heading number is used: heading 4 gives level 3.
  EXPECT_EQ(TScriptedListDialog::ShownLevel, 3);
  EXPECT_FALSE(TScriptedListDialog::HadList);
  EXPECT_EQ(DocUndo(d).UndoIndex, start);

  // OK: the style's own list takes the new definition and the chosen level.
  TScriptedListDialog::Answer = 1;
  DocLists(d).EditStyleListFormat(1);
  EXPECT_EQ(list->Levels[2].NumberType, ntUpperRoman);
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(1)->ParFormat, ppList), int32_t(list->Handle()));
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(1)->ParFormat, ppListLevel), 2);
  // The new definition and the level of the style go into one step, so the single undo below
  // brings back both.
  ASSERT_EQ(DocUndo(d).UndoIndex, start + 1);
  DocUndo(d).Undo();
  EXPECT_EQ(list->Levels[2].NumberType, ntArabic);
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(1)->ParFormat, ppListLevel), 1);

  // A style without a list gets a new one; removing takes it away.
  DocLists(d).EditStyleListFormat(2);
  const int32_t handle = ParFormatGetProp(DocFormats(d).Styles->Style(2)->ParFormat, ppList);
  TAutoList* made = TAutoList::FromHandle(uint32_t(handle));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, list);
  EXPECT_GE(DocLists(d).IndexOfAutoList(made), 0);
  TScriptedListDialog::Answer = 2;
  DocLists(d).EditStyleListFormat(2);
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(2)->ParFormat, ppList), 0);
  // Removing the list also clears the level to undefined, not to 0, which would be a real level.
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(2)->ParFormat, ppListLevel), UndefinedProp);

  // Associated with the list of style 1: both styles name it, and it takes
  // the new definition, in one step.
  TScriptedListDialog::Answer = 3;
  TScriptedListDialog::Shared = list;
  const int32_t beforeShare = DocUndo(d).UndoIndex, oldStart = list->Levels[0].StartNumber;
  DocLists(d).EditStyleListFormat(2);
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(2)->ParFormat, ppList), int32_t(list->Handle()));
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(1)->ParFormat, ppList), int32_t(list->Handle()));
  EXPECT_EQ(list->Levels[0].StartNumber, 7);
  ASSERT_EQ(DocUndo(d).UndoIndex, beforeShare + 1);
  DocUndo(d).Undo();
  // Back to 0, the state after the removal just before, and the shared list gets its old start
  // number in the same undo.
  EXPECT_EQ(ParFormatGetProp(DocFormats(d).Styles->Style(2)->ParFormat, ppList), 0);
  EXPECT_EQ(list->Levels[0].StartNumber, oldStart);
  SetListFormatDialog(nullptr);
}

// Paragraphs at different levels still count as being in the same list, and an index past the last
// paragraph, such as 7, gives false.
TEST(ListQueries, SelectionAndNeighbours) {
  TTestDoc t("a\nb\nc");
  TDoc& d = t.Doc();
  TAutoList* list = AddNumberedList(d);
  DocLists(d).SetParList(0, list, 0);
  DocLists(d).SetParList(1, list, 1);
  EXPECT_TRUE(DocLists(d).InSameList(0, 1));
  EXPECT_FALSE(DocLists(d).InSameList(1, 2));
  EXPECT_FALSE(DocLists(d).InSameList(0, 7));
  SelectPars(d, 1, 1);
  EXPECT_TRUE(DocLists(d).IsListSelected(list, 1));
  EXPECT_FALSE(DocLists(d).IsListSelected(list, 0));
  // Level -1 does not stand for any level: it fails for paragraph 1 alone, and holds below when
  // both list paragraphs, at levels 0 and 1, are selected.
  EXPECT_FALSE(DocLists(d).IsListSelected(list, -1));
  SelectPars(d, 0, 2);
  EXPECT_TRUE(DocLists(d).IsListSelected(list, -1));
  // Paragraph 1 is at level 1 and is still included, so the 0 does not restrict the result to
  // level 0. The caller has to release the fragment.
  TCompoundFragment* f = DocLists(d).GetListParagraphs(list, 0);
  EXPECT_EQ(f->Count(), 2);
  ReleaseFragment(f);
}

}  // namespace

}  // namespace listoperationstest
