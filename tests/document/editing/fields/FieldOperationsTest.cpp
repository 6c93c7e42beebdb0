// Bookmarks as undoable operations (adding over several ranges, replacing,
// renaming, removing), next/previous navigation, and following hyperlinks
// through the opener with the link history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/settings/Options.h"
#include "platform/testing/TestSeams.h"
#include "foundation/core/List.h"
#include "platform/base/SysUtils.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"

namespace fieldoperationstest {

namespace {

std::string Pos(const TTextPos& p) { return std::to_string(p.Par) + "," + std::to_string(p.Offset); }

// Gives the field's range as "par,offset-par,offset": a field over the first three characters of
// the document reads "0,0-0,3".
std::string Range(TDoc& doc, TField* field) {
  const TTextRange& r = *DocFields(doc).GetFieldRangePtr(field);
  return Pos(r.Start.Pos) + "-" + Pos(r.End.Pos);
}

// The visible bookmarks as name@range, in document order.
std::string Bookmarks(TDoc& doc) {
  // The filter goes by Kind alone, so the fast-navigation marks appear here too. Names are
  // narrowed character by character, which suits only plain ASCII names.
  std::string out;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* f = DocFields(doc).GetField(i);
    if (f->Kind != fkBookmark) continue;
    if (!out.empty()) out += " ";
    out += std::string(f->Code.begin(), f->Code.end()) + "@" + Range(doc, f);
  }
  return out;
}

// Takes ranges as {par, offset, par, offset} and needs at least one. The first fills the range
// that Reset leaves in place, and the others are added behind it. The caret goes to the end of the
// first range, not of the last.
void SelectRanges(TDoc& doc, const std::vector<std::vector<int32_t>>& ranges) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), ranges[0][0], ranges[0][1], ranges[0][2], ranges[0][3]);
  for (size_t i = 1; i < ranges.size(); ++i)
    DocSelection(doc).Selection->Add(ranges[i][0], ranges[i][1], ranges[i][2], ranges[i][3]);
  DocSelection(doc).Caret = TCaretPos{MakePos(ranges[0][2], ranges[0][3]), 0, 0};
}

// A range whose ends are equal, so the selection is empty and lies where the caret is.
void CaretAt(TDoc& doc, int32_t par, int32_t offset) { SelectRanges(doc, {{par, offset, par, offset}}); }

// RecordOpen is a free function and cannot reach the fixture, so the targets it is given are
// collected here. SetUp empties the list for each test.
std::vector<std::string> Opened;
void RecordOpen(const std::string& target) { Opened.push_back(target); }

class FieldOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    Opened.clear();
    // Links that would leave the document end in RecordOpen, so the tests open nothing and can
    // read the target as text.
    SetHyperlinkOpener(&RecordOpen);
  }
  // The opener is set outside the fixture and would otherwise still be RecordOpen after the test.
  void TearDown() override { SetHyperlinkOpener(nullptr); }
  TFakeDocHost Host;
  TLineLayoutService View;
};

}  // namespace

// One operation over three ranges makes three bookmarks in one undo step. Only the first gets the
// plain name.
TEST_F(FieldOperations, ABookmarkOverSeveralRangesNumbersTheFurtherOnesAndUndoes) {
  TTestDoc t("one two three\nfour {<old}five{>old}");
  TDoc& doc = t.Doc();
  t.Field("old").Code = u"Intro_2";
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  // The ranges are "one", "two" and "four". The bookmark on "five" comes last in the expected text
  // because the list follows the document, not the numbers.
  SelectRanges(doc, {{0, 0, 0, 3}, {0, 4, 0, 7}, {1, 0, 1, 4}});
  std::u16string name = u"Intro";
  DocState(doc).DoDataOperation(ocInsertBookmark, &name);
  // Intro_2 is taken, so the further ranges get 3 and 4.
  EXPECT_EQ(Bookmarks(doc), "Intro@0,0-0,3 Intro_3@0,4-0,7 Intro_4@1,0-1,4 Intro_2@1,5-1,9");
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(Bookmarks(doc), "Intro_2@1,5-1,9");
  DocUndo(doc).Redo();
  EXPECT_EQ(Bookmarks(doc), "Intro@0,0-0,3 Intro_3@0,4-0,7 Intro_4@1,0-1,4 Intro_2@1,5-1,9");
}

TEST_F(FieldOperations, AddingAnExistingNameMovesItAndPointMarksSurroundTheMarksThere) {
  TTestDoc t("ab{<x}{>x}cd");
  TDoc& doc = t.Doc();
  t.Field("x").Code = u"intro";
  AttachWindow(doc);
  CaretAt(doc, 0, 2);
  // Differs from the existing name only in case, which makes it the same bookmark.
  std::u16string name = u"INTRO";
  DocState(doc).DoDataOperation(ocInsertBookmark, &name);
  // The old bookmark (same name without regard to case) is gone; the new
  // point bookmark's start goes before the codes at the caret and its end
  // after them.
  EXPECT_EQ(Bookmarks(doc), "INTRO@0,2-0,2");
  // The new bookmark has no name within the test document, so its description shows the field's
  // handle. That is known only once the operation has run.
  const std::string handle = "#" + std::to_string(DocFields(doc).FindBookmark(u"intro")->Handle());
  EXPECT_EQ(t.Describe(0), "ab{<" + handle + "}{>" + handle + "}cd");
  DocUndo(doc).Undo();
  EXPECT_EQ(t.Describe(0), "ab{<x}{>x}cd");
  // An empty name adds nothing.
  const int32_t steps = DocUndo(doc).UndoList->Count();
  const int32_t index = DocUndo(doc).UndoIndex;
  std::u16string empty;
  DocState(doc).DoDataOperation(ocInsertBookmark, &empty);
  EXPECT_EQ(DocUndo(doc).UndoList->Count(), steps);
  EXPECT_EQ(DocUndo(doc).UndoIndex, index);
}

TEST_F(FieldOperations, RemovingAndRenamingBookmarks) {
  TTestDoc t("{<a}one{>a} {<b}two{>b}");
  TDoc& doc = t.Doc();
  t.Field("a").Code = u"Alpha";
  t.Field("b").Code = u"Beta";
  AttachWindow(doc);
  const std::string before = t.DescribeAll();

  // Unknown names change nothing and leave no step.
  std::u16string missing = u"Gamma";
  DocState(doc).DoDataOperation(ocRemoveBookmark, &missing);
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);

  // Lower case on purpose: the bookmark is called Beta and is found without regard to case. Only
  // its marks go; the word "two" stays.
  std::u16string beta = u"beta";
  DocState(doc).DoDataOperation(ocRemoveBookmark, &beta);
  EXPECT_EQ(t.Describe(0), "{<a}one{>a} two");
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);

  // Renaming Alpha to Beta takes the other Beta out; undo brings back both.
  std::u16string newName = u"Beta";
  // Takes the field as its first record and the new code as its second. For a bookmark the code is
  // the name, so this is a rename.
  DocState(doc).DoOperation(ocEditFieldCode, &t.Field("a"), &newName, nullptr, nullptr, nullptr);
  EXPECT_EQ(Bookmarks(doc), "Beta@0,0-0,3");
  // Compares the field itself and not just the name, to show that the renamed bookmark was kept
  // and the other one taken out.
  EXPECT_EQ(DocFields(doc).FindBookmark(u"beta"), &t.Field("a"));
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(Bookmarks(doc), "Alpha@0,0-0,3 Beta@0,4-0,7");

  // A rename that changes the order of the names: both bookmarks are still
  // found by name, and so is the old name after undo.
  std::u16string zulu = u"Zulu";
  // Alpha sorts before Beta and Zulu after it, so the rename reverses the order of the two names.
  // A lookup that relies on sorted names would miss one if the order were not renewed.
  DocState(doc).DoOperation(ocEditFieldCode, &t.Field("a"), &zulu, nullptr, nullptr, nullptr);
  EXPECT_EQ(DocFields(doc).FindBookmark(u"zulu"), &t.Field("a"));
  EXPECT_EQ(DocFields(doc).FindBookmark(u"Beta"), &t.Field("b"));
  DocUndo(doc).Undo();
  EXPECT_EQ(DocFields(doc).FindBookmark(u"Alpha"), &t.Field("a"));
  EXPECT_EQ(DocFields(doc).FindBookmark(u"Zulu"), nullptr);

  // An ordinary field's instruction changes as one step.
  TTestDoc f("{<p:0:33}1{>p}");
  // The same operation code on a field that is not a bookmark: PAGE becomes NUMPAGES and the undo
  // brings PAGE back.
  f.Field("p").Code = u"PAGE";
  AttachWindow(f.Doc());
  std::u16string code = u"NUMPAGES";
  DocState(f.Doc()).DoOperation(ocEditFieldCode, &f.Field("p"), &code, nullptr, nullptr, nullptr);
  EXPECT_EQ(f.Field("p").Code, u"NUMPAGES");
  DocUndo(f.Doc()).Undo();
  EXPECT_EQ(f.Field("p").Code, u"PAGE");
}

// Moves from a caret to the neighbouring bookmark in either direction and expects the caret at
// that bookmark's start.
TEST_F(FieldOperations, NextAndPreviousBookmarkWrapRound) {
  TTestDoc t("{<a}ab{>a} cd {<b}ef{>b} gh {<h}x{>h}");
  TDoc& doc = t.Doc();
  t.Field("a").Code = u"A";
  t.Field("b").Code = u"B";
  t.Field("h").Code = u"_Hidden";
  t.Field("h").Flags = 0x02;
  struct TCase {
    int32_t Offset;
    bool Next;
    const char* Expected;
  };
  // The text reads "ab cd ef gh x": A covers 0-2, B 6-8 and _Hidden 12-13. Going forward from 8
  // gives A, so _Hidden is passed over. Going back from 8 gives A and not B, because the caret
  // still stands at B's end; from 12 it gives B.
  const TCase cases[] = {
      {0, true, "B"},  {4, true, "B"},   {8, true, "A"},   // past the last one wraps to the first
      {8, false, "A"}, {12, false, "B"}, {0, false, "B"},  // before the first wraps to the last
  };
  for (const TCase& c : cases) {
    CaretAt(doc, 0, c.Offset);
    // The conditional is used only to choose which of the two calls is made.
    c.Next ? DocFields(doc).GoToNextBookmark() : DocFields(doc).GoToPreviousBookmark();
    ASSERT_NE(DocSelection(doc).CurrentBookmark, nullptr);
    EXPECT_EQ(DocSelection(doc).CurrentBookmark->Code, Utf8ToUtf16(c.Expected)) << c.Offset << " " << c.Next;
    EXPECT_EQ(DocSelection(doc).Caret.Pos,
              DocFields(doc).GetFieldRangePtr(DocSelection(doc).CurrentBookmark)->Start.Pos);
  }
  // Without bookmarks nothing moves.
  TTestDoc plain("text");
  // This document has no bookmarks, so the caret must still be at offset 2 afterwards.
  CaretAt(plain.Doc(), 0, 2);
  DocFields(plain.Doc()).GoToNextBookmark();
  EXPECT_EQ(DocSelection(plain.Doc()).Caret.Pos, MakePos(0, 2));
}

TEST_F(FieldOperations, FollowingLinksOpensOnlyThroughTheOpener) {
  TTestDoc t("{<l:0:88}link{>l} text {<c}chapter{>c}");
  TDoc& doc = t.Doc();
  t.Field("c").Code = u"Chapter2";
  // Relative targets are resolved against the folder of this path, /home/u/docs/.
  DocFiles(doc).FilePath = "/home/u/docs/report.kdr";
  struct TCase {
    const char16_t* Code;
    const char* Opened;
  };
  // A place given with \l is joined to the address by "#". Of the relative paths, "./tool.sh" also
  // loses its "./". An absolute path and a full address pass unchanged.
  const TCase cases[] = {
      {u"HYPERLINK \"https://example.org/a\" \\l \"part\"", "https://example.org/a#part"},
      {u"HYPERLINK \"https://example.org/\"", "https://example.org/"},
      {u"HYPERLINK \"notes/plan.txt\"", "/home/u/docs/notes/plan.txt"},  // against the document's folder
      {u"HYPERLINK \"./tool.sh\"", "/home/u/docs/tool.sh"},
      {u"HYPERLINK \"/etc/hosts\"", "/etc/hosts"},
      {u"HYPERLINK \"file:///tmp/x.txt\"", "file:///tmp/x.txt"},
  };
  for (const TCase& c : cases) {
    Opened.clear();
    // One field serves all cases; only its instruction is replaced before it is followed.
    t.Field("l").Code = c.Code;
    DocFields(doc).FollowHyperlink(&t.Field("l"));
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], c.Opened);
  }
  // A document without a file leaves relative targets to the opener as
  // they are.
  EXPECT_EQ(ResolveLinkTarget("a/b.txt", ""), "a/b.txt");
}

TEST_F(FieldOperations, ABookmarkLinkGoesThereAndTheHistoryGoesBack) {
  TTestDoc t("{<l:0:88}see{>l} more\n{<c}Chapter two{>c}");
  TDoc& doc = t.Doc();
  // The address is only "#Chapter2", which names a bookmark of this document, so the link must
  // move the caret and leave the opener alone.
  t.Field("l").Code = u"HYPERLINK \"#Chapter2\"";
  t.Field("c").Code = u"Chapter2";
  CaretAt(doc, 0, 1);
  DocFields(doc).FollowHyperlink(&t.Field("l"));
  EXPECT_TRUE(Opened.empty());
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
  EXPECT_EQ(DocSelection(doc).CurrentBookmark, &t.Field("c"));
  ASSERT_EQ(DocFields(doc).LinkHistory.size(), 1u);
  // The index points at the entry followed last; with one entry that is 0.
  EXPECT_EQ(DocFields(doc).LinkHistoryIndex, 0);
  // Following the same link again adds no entry.
  DocFields(doc).FollowHyperlink(&t.Field("l"));
  EXPECT_EQ(DocFields(doc).LinkHistory.size(), 1u);
  DocFields(doc).LinkHistoryBack();
  // Going back leads to the start of the link that was followed, not to offset 1, where the caret
  // stood before.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
  // An index of -1 means that the position is before the first entry.
  EXPECT_EQ(DocFields(doc).LinkHistoryIndex, -1);

  // An unknown bookmark does nothing.
  t.Field("l").Code = u"HYPERLINK \\l \"Nowhere\"";
  // Offset 2 is neither the link's start nor a bookmark, so a caret still there shows that nothing
  // moved.
  CaretAt(doc, 0, 2);
  DocFields(doc).FollowHyperlink(&t.Field("l"));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 2));
}

TEST_F(FieldOperations, TheHistoryDropsForwardEntriesAndForgetsFreedFields) {
  TTestDoc t("{<a}a{>a} {<b}b{>b} {<c}c{>c}");
  TDoc& doc = t.Doc();
  TField* a = &t.Field("a");
  TField* b = &t.Field("b");
  TField* c = &t.Field("c");
  // The three pushes leave the index at 2, two steps back bring it to 0, and the next push cuts
  // off what follows entry 0 before it adds its own. That leaves {a, c} with the index at 1.
  DocFields(doc).PushLinkHistory(a);
  DocFields(doc).PushLinkHistory(b);
  DocFields(doc).PushLinkHistory(c);
  // Back twice: the caret goes to c's link, then to b's; a is current.
  DocFields(doc).LinkHistoryBack();
  DocFields(doc).LinkHistoryBack();
  DocFields(doc).PushLinkHistory(c);  // b and the old c are dropped
  EXPECT_EQ(DocFields(doc).LinkHistory, (std::vector<TField*>{a, c}));
  EXPECT_EQ(DocFields(doc).LinkHistoryIndex, 1);
  // While the history itself is being followed nothing is recorded.
  DocCore(doc).SetMode(mfFollowingLinkHistory, true);
  DocFields(doc).PushLinkHistory(b);
  DocCore(doc).SetMode(mfFollowingLinkHistory, false);
  EXPECT_EQ(DocFields(doc).LinkHistory.size(), 2u);
  // Entry 0 goes, and the index moves from 1 to 0 with it, so that c remains the current entry.
  DocFields(doc).ForgetField(a);
  EXPECT_EQ(DocFields(doc).LinkHistory, (std::vector<TField*>{c}));
  EXPECT_EQ(DocFields(doc).LinkHistoryIndex, 0);
}

namespace {

// The fields of a type as code@range, in document order.
std::string FieldsOfType(TDoc& doc, uint8_t type) {
  std::string out;
  // An operation may have left the field index out of date, and the loop below reads the fields by
  // their place in it.
  DocFields(doc).RebuildFieldIndex();
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* f = DocFields(doc).GetField(i);
    // Both tests are needed: only ordinary fields are listed, and of these only the ones of the
    // wanted type.
    if (f->Kind != fkField || f->TypeId != type) continue;
    if (!out.empty()) out += " ";
    out += Utf16ToUtf8(f->Code) + "@" + Range(doc, f);
  }
  return out;
}

std::string ParText(TDoc& doc, int32_t par) {
  std::u16string text;
  TTextRange r{};
  // The length counts the paragraph's end mark, so one less gives the text without it.
  MakeRange(r, par, 0, par, DocCore(doc).GetParLength(par) - 1);
  DocText(doc).GetMultiParText(r, 0, text);
  return Utf16ToUtf8(text);
}

// Undo of the last step gives the description back.
void ExpectUndoRestores(TTestDoc& t, const std::string& before) {
  // Needs a step that can be undone. A failed assertion returns only from this helper, and the
  // calling test goes on.
  ASSERT_GE(DocUndo(t.Doc()).UndoIndex, 0);
  DocUndo(t.Doc()).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
}

}  // namespace

TEST_F(FieldOperations, IndexEntriesAtTheSelectionAndForEveryWholeWord) {
  {
    TTestDoc t("one two three\nfour");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    const std::string before = t.DescribeAll();
    // The entry goes in front of each selected range as an empty field: the range 0,4-0,7 gives
    // the field 0,4-0,4.
    SelectRanges(doc, {{0, 4, 0, 7}, {1, 0, 1, 4}});
    std::u16string entry = u"XE \"Numbers\"";
    DocState(doc).DoDataOperation(ocMarkIndexEntry, &entry);
    EXPECT_EQ(FieldsOfType(doc, 4), "XE \"Numbers\"@0,4-0,4 XE \"Numbers\"@1,0-1,0");
    ExpectUndoRestores(t, before);
  }
  TTestDoc t(
      "the party starts\n"
      "art and art\n"
      "modern art.\n"
      "art\n"
      "{<x:0:4}{>x}art again");
  TDoc& doc = t.Doc();
  t.Field("x").Code = u"XE \"art\"";
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  // The two lists run side by side: a word found from texts gets the instruction at the same index
  // in codes.
  std::vector<std::u16string> texts = {u"art", u"modern"};
  std::vector<std::u16string> codes = {u"XE \"art\"", u"XE \"modern\""};
  // In "modern art." both words match, at offsets 0 and 7. "art and art" gets a single entry at
  // its first word. The last paragraph already carries the same entry, so its one field there is
  // the old one.
  DocState(doc).DoOperation(ocMarkAllIndexEntries, &texts, &codes, nullptr, nullptr, nullptr);
  // Not inside "party"; once per paragraph; not where the same entry
  // stands already.
  EXPECT_EQ(FieldsOfType(doc, 4),
            "XE \"art\"@1,0-1,0 XE \"modern\"@2,0-2,0 XE \"art\"@2,7-2,7 XE \"art\"@3,0-3,0 XE \"art\"@4,0-4,0");
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  ExpectUndoRestores(t, before);
}

TEST_F(FieldOperations, InsertingFieldsByTypeAndAtTheCaret) {
  TTestDoc t("Total: ");
  TDoc& doc = t.Doc();
  View.PageSections.assign(1, DocSections(doc).GetSection(0));
  AttachWindow(doc);
  // Set before the description is taken. The TITLE field shows this value, and its four characters
  // explain the range 7 to 11 and the caret at 11.
  DocInfo(doc).Properties.Title = u"Plan";
  const std::string before = t.DescribeAll();
  CaretAt(doc, 0, 7);
  uint8_t type = 15;
  // With empty arguments the instruction is the keyword alone, "TITLE".
  std::u16string none;
  DocState(doc).DoOperation(ocInsertFieldOfType, &type, &none, nullptr, nullptr, nullptr);
  EXPECT_EQ(FieldsOfType(doc, 15), "TITLE@0,7-0,11");
  EXPECT_EQ(ParText(doc, 0), "Total: Plan");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 11));
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  ExpectUndoRestores(t, before);

  // Arguments follow the keyword.
  CaretAt(doc, 0, 0);
  // The keyword comes from the type number, here PAGEREF, and the arguments are put behind it with
  // a space between.
  type = 37;
  std::u16string args = u"Intro \\h";
  DocState(doc).DoOperation(ocInsertFieldOfType, &type, &args, nullptr, nullptr, nullptr);
  EXPECT_EQ(FieldsOfType(doc, 37), "PAGEREF Intro \\h@0,0-0,1");
  // The document has no bookmark called Intro; the field shows the single character "?", so its
  // range is 0 to 1.
  EXPECT_EQ(ParText(doc, 0), "?Total: ");
  ExpectUndoRestores(t, before);

  // An empty field at the caret goes behind the marks already there.
  TTestDoc m("ab{<x}{>x}cd");
  AttachWindow(m.Doc());
  CaretAt(m.Doc(), 0, 2);
  // Creates the field without putting marks in the text. The operation below inserts them, and the
  // undo has only the marks to take out.
  TField* field = DocFields(m.Doc()).NewStoryField(fkField);
  field->TypeId = 33;
  field->Code = u"PAGE";
  const std::string plain = m.DescribeAll();
  DocState(m.Doc()).DoOperation(ocInsertFieldMarks, field, nullptr, nullptr, nullptr, nullptr);
  const std::string h = "#" + std::to_string(field->Handle());
  // The new pair stands behind the existing one. A point bookmark behaves differently: its marks
  // go around the codes at the caret.
  EXPECT_EQ(m.Describe(0), "ab{<x}{>x}{<" + h + "}{>" + h + "}cd");
  ExpectUndoRestores(m, plain);
}

TEST_F(FieldOperations, RemovingFieldsAndATableOfContentsKeepsTheirText) {
  TTestDoc t(
      "{<toc:0:13}{<h:0:88}Intro{>h} {<r:0:37}1{>r}\n"
      "{<b}Sec{>b} {<r2:0:37}2{>r2}{>toc}\n"
      "after {<o:0:37}3{>o}");
  TDoc& doc = t.Doc();
  t.Field("toc").Code = u"TOC \\o \"1-3\"";
  t.Field("b").Code = u"Sec";
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  // No field is passed to ocRemoveToc. It finds the table of contents from the caret, which stands
  // in its second paragraph.
  CaretAt(doc, 1, 1);
  DocState(doc).DoOperation(ocRemoveToc, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The links and page references inside go with it; the bookmark and the
  // reference after it stay.
  EXPECT_EQ(t.DescribeAll(), "Intro 1\n{<b}Sec{>b} 2\nafter {<o}3{>o}");
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  ExpectUndoRestores(t, before);

  // Here the field to remove is named directly and the caret plays no part. Its result "3" stays
  // as ordinary text.
  DocState(doc).DoOperation(ocRemoveFields, &t.Field("o"), nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(t.Describe(2), "after 3");
  ExpectUndoRestores(t, before);
}

TEST_F(FieldOperations, RemovedLinksTakeTheUnderlineAndColourAroundThem) {
  struct TCase {
    const char* Description;
    int32_t CaretOffset;
    // Together with Color, what the text of the link must have once the link is gone. A negative
    // value stands for the format of the paragraph style.
    int32_t Underline;  // expected on the link's text afterwards
    int32_t Color;
  };
  // Underline (6) and colour (15) of the character before, else after,
  // else of the paragraph style.
  const TCase cases[] = {
      {"{c6=3}{c15=200}ab{c6=1}{c15=255}{<l:0:88}link{>l}{c6=2}{c15=100} cd", 6, 3, 200},
      {"{c6=1}{c15=255}{<l:0:88}link{>l}{c6=2}{c15=100} cd", 2, 2, 100},
      {"{c6=1}{c15=255}{<l:0:88}link{>l}", 4, -1, -1},
  };
  // In the first case "b" stands before the link with underline 3 and colour 200, and these win
  // over the 2 and 100 behind it. In the second nothing stands before the link, so the blank
  // behind gives 2 and 100. In the third the link is the whole paragraph.
  for (const TCase& c : cases) {
    TTestDoc t(c.Description);
    TDoc& doc = t.Doc();
    t.Field("l").Code = u"HYPERLINK \"https://example.org\"";
    AttachWindow(doc);
    DocFields(doc).RebuildFieldIndex();  // puts the marks before the format codes at their places
    const std::string before = t.DescribeAll();
    CaretAt(doc, 0, c.CaretOffset);  // a caret right behind the link finds it too
    DocState(doc).DoOperation(ocUnlinkHyperlink, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(FieldsOfType(doc, 88), "") << c.Description;
    // The field's range is read after the removal to find where the text of the former link
    // begins.
    const TTextPos first = DocFields(doc).GetFieldRangePtr(&t.Field("l"))->Start.Pos;
    TCharFormat expected{};
    if (c.Underline < 0) {
      // The paragraph style's, here the default format's.
      expected = GetDefaultCharFormat();
      // The link's own underline is 1. If the default were 1 as well, a link that kept its
      // underline would pass unnoticed.
      ASSERT_NE(expected[cpUnderline], 1);
    } else {
      expected[cpUnderline] = c.Underline;
      expected[cpColor] = c.Color;
    }
    // GetParCharFormat describes the character that ends at the offset, so the four letters of
    // "link" are found at 1 to 4 past the start.
    for (int32_t k = 1; k <= 4; ++k) {
      // The mode is pushed for one pass of the loop and popped when raw goes out of scope.
      TPushedMode raw(DocCore(doc), mfIgnoreFieldResults);
      const TCharFormat got = DocFormats(doc).GetParCharFormat(0, first.Offset + k);
      EXPECT_EQ(got[cpUnderline], expected[cpUnderline]) << c.Description << " " << k;
      EXPECT_EQ(got[cpColor], expected[cpColor]) << c.Description << " " << k;
    }
    ExpectUndoRestores(t, before);
  }
}

TEST_F(FieldOperations, RemovingTheSelectedLinksKeepsTheSelection) {
  TTestDoc t("{<a:0:88}one{>a} two {<b:0:88}three{>b} {<c:0:88}four{>c}");
  TDoc& doc = t.Doc();
  for (const char* n : {"a", "b", "c"}) t.Field(n).Code = u"HYPERLINK \"https://example.org\"";
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  // The words stand at 0-3, 4-7, 8-13 and 14-18. The selection from 1 to 9 cuts into "one" and
  // "three", which is enough for both links to go; "four" lies outside and keeps its link.
  SelectRanges(doc, {{0, 1, 0, 9}});
  DocState(doc).DoOperation(ocDeactivateHyperlinks, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(FieldsOfType(doc, 88), "HYPERLINK \"https://example.org\"@0,14-0,18");
  // Field marks take up no characters, so the selection keeps its offsets when they are removed.
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(0, 1));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(0, 9));
  ExpectUndoRestores(t, before);
}

TEST_F(FieldOperations, InsertingLinksOverRangesOrATypedText) {
  // These options are global. They supply the format that new links get, and the end of the test
  // sets them back to 0 so that later tests do not inherit them.
  EditOptions.HLinkULine = 1;
  EditOptions.HLinkColor = 0xFF0000;
  TTestDoc t("see the report now\nmore");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  const std::u16string code = BuildHyperlinkField(u"https://example.org/r", u"", u"");
  SelectRanges(doc, {{0, 8, 0, 14}, {1, 0, 1, 4}});
  // Empty, so the selected words themselves become the links and the text of the paragraphs does
  // not change.
  std::u16string noText;
  std::u16string instruction = code;
  DocState(doc).DoOperation(ocInsertHyperlink, &instruction, &noText, nullptr, nullptr, nullptr);
  EXPECT_EQ(FieldsOfType(doc, 88),
            "HYPERLINK \"https://example.org/r\"@0,8-0,14 HYPERLINK \"https://example.org/r\"@1,0-1,4");
  EXPECT_EQ(ParText(doc, 0), "see the report now");
  // Offset 10 lies within "report", which covers 8 to 14.
  TCharFormat linked = DocFormats(doc).GetParCharFormat(0, 10);
  EXPECT_EQ(linked[cpUnderline], 1);
  EXPECT_EQ(linked[cpColor], 0xFF0000);
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 4));  // behind the last link
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  ExpectUndoRestores(t, before);

  // At a caret the shown text is typed and becomes the link.
  CaretAt(doc, 1, 4);
  std::u16string shown = u" (web)";
  // The six characters of " (web)" are typed at offset 4 and the link covers 4 to 10, its leading
  // blank included.
  DocState(doc).DoOperation(ocInsertHyperlink, &instruction, &shown, nullptr, nullptr, nullptr);
  EXPECT_EQ(ParText(doc, 1), "more (web)");
  EXPECT_EQ(FieldsOfType(doc, 88), "HYPERLINK \"https://example.org/r\"@1,4-1,10");
  ExpectUndoRestores(t, before);
  EditOptions.HLinkULine = 0;
  EditOptions.HLinkColor = 0;
}

TEST_F(FieldOperations, ShowingAddressesReplacesTheShownTextsInsideTheMarks) {
  TTestDoc t("Go {<a:0:88}here{>a} or {<b:0:88}x{>b}.");
  TDoc& doc = t.Doc();
  t.Field("a").Code = u"HYPERLINK \"https://example.org\" \\l \"top\"";
  t.Field("b").Code = u"HYPERLINK \\l \"Intro\"";
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  // The text is "Go here or x.", so the range 0 to 12 takes in both links.
  SelectRanges(doc, {{0, 0, 0, 12}});
  DocState(doc).DoOperation(ocResetHyperlinkTexts, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The shown text becomes the address with "#" and the place behind it; a link without an address
  // shows "#Intro" alone. The field marks stay where they were, around the new text.
  EXPECT_EQ(t.Describe(0), "Go {<a}https://example.org#top{>a} or {<b}#Intro{>b}.");
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  ExpectUndoRestores(t, before);
}

TEST_F(FieldOperations, BrokenLinksAreSelectedWhenTheUserAgrees) {
  TTestDoc t("{<a:0:88}ok{>a} {<b:0:88}gone{>b} {<w:0:88}web{>w} {<m}mark{>m}");
  TDoc& doc = t.Doc();
  // Differs in case from the bookmark Mark and still counts as found, so this link is not broken.
  t.Field("a").Code = u"HYPERLINK \\l \"Mark\"";
  t.Field("b").Code = u"HYPERLINK \\l \"Lost\"";
  // Names the same missing place as the second link, but on another site. It is therefore not
  // reported.
  t.Field("w").Code = u"HYPERLINK \"https://example.org\" \\l \"Lost\"";
  t.Field("m").Code = u"Mark";
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  CaretAt(doc, 0, 0);
  boxes.Begin({7});  // No
  // The broken links are returned whatever the answer is; the answer decides only whether the
  // selection and the caret move.
  EXPECT_EQ(DocFields(doc).CheckBrokenLinks(), std::vector<TField*>{&t.Field("b")});
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
  boxes.End();
  boxes.Begin({6});  // Yes
  (void)DocFields(doc).CheckBrokenLinks();
  // One question is asked for the whole check.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  boxes.End();
  // The text is "ok gone web mark", so the broken link "gone" is selected from 3 to 7 with the
  // caret at its start.
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(0, 3));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(0, 7));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 3));
}

TEST_F(FieldOperations, TheHistoryGoesForwardOverRemovedEntries) {
  TTestDoc t("{<a:0:88}a{>a} {<b:0:88}b{>b} {<c:0:88}c{>c}\n{<m}Mark{>m}");
  TDoc& doc = t.Doc();
  t.Field("m").Code = u"Mark";
  for (const char* n : {"a", "b", "c"}) t.Field(n).Code = u"HYPERLINK \\l \"Mark\"";
  AttachWindow(doc);
  DocFields(doc).PushLinkHistory(&t.Field("a"));
  DocFields(doc).PushLinkHistory(&t.Field("b"));
  DocFields(doc).PushLinkHistory(&t.Field("c"));
  DocFields(doc).LinkHistoryBack();
  DocFields(doc).LinkHistoryBack();
  DocFields(doc).LinkHistoryBack();
  // Three entries and three steps back: the index has gone from 2 to -1, before the first entry.
  EXPECT_EQ(DocFields(doc).LinkHistoryIndex, -1);
  // The removed link keeps its entry, as the size of 3 below shows. Going forward from -1
  // therefore has to pass over index 0 and stops at 1.
  DocFields(doc).RemoveField(&t.Field("a"));
  // Forward skips the removed link and, while the history is followed,
  // follows the next one to its bookmark.
  CaretAt(doc, 0, 2);
  // With the mode on, going forward follows the link to its bookmark at the start of the second
  // paragraph, and that jump is not pushed as a new entry.
  DocCore(doc).SetMode(mfFollowingLinkHistory, true);
  DocFields(doc).LinkHistoryForward();
  DocCore(doc).SetMode(mfFollowingLinkHistory, false);
  EXPECT_EQ(DocFields(doc).LinkHistoryIndex, 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
  EXPECT_EQ(DocFields(doc).LinkHistory.size(), 3u);  // following recorded nothing
  DocFields(doc).LinkHistoryForward();
  EXPECT_EQ(DocFields(doc).LinkHistoryIndex, 2);
  DocFields(doc).LinkHistoryForward();  // at the end: stays
  EXPECT_EQ(DocFields(doc).LinkHistoryIndex, 2);
}

namespace {
// Counts the requests to leave header and footer editing and clears the edited container, so that
// the document is no longer in that state afterwards.
class TLeavingView : public TLineLayoutService {
 public:
  void LeaveHeaderFooterEditing(TDoc& doc) override {
    ++Leaves;
    DocSections(doc).EditedHeaderFooter = nullptr;
  }
  int Leaves = 0;
};
}  // namespace

TEST_F(FieldOperations, GoingToABookmarkLeavesHeaderAndFooterEditing) {
  // Made after the fixture's own view; the count of 1 below shows that this view is the one that
  // gets the call.
  TLeavingView view;
  TTestDoc t("text {<m}Mark{>m}");
  TDoc& doc = t.Doc();
  t.Field("m").Code = u"Mark";
  DocSections(doc).EditedHeaderFooter = &t.Field("m");  // stands for a container being edited
  // A name that is not found returns false before anything changes, so header and footer editing
  // goes on.
  EXPECT_FALSE(DocFields(doc).GoToBookmark(u"Other", false, nullptr));
  EXPECT_EQ(view.Leaves, 0);
  EXPECT_TRUE(DocFields(doc).GoToBookmark(u"mark", true, nullptr));
  EXPECT_EQ(view.Leaves, 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 5));
}

namespace {

// The locked ranges as from-to, in document order.
std::string Locks(TDoc& doc) {
  std::string out;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* f = DocFields(doc).GetField(i);
    if (f->Kind != fkLocked) continue;
    if (!out.empty()) out += " ";
    out += Range(doc, f);
  }
  return out;
}

}  // namespace

TEST_F(FieldOperations, LockingMarksEverySelectedRangeOnceAndUnlockingTakesTheMarksOut) {
  TTestDoc t("one two three\nfour five");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  SelectRanges(doc, {{0, 0, 0, 3}, {1, 0, 1, 4}});
  // Without a record the code locks the selection. With a list of fields, as further down, it
  // unlocks those instead.
  DocState(doc).DoDataOperation(ocLockSelection, nullptr);
  EXPECT_EQ(Locks(doc), "0,0-0,3 1,0-1,4");
  ASSERT_NE(DocUndo(doc).UndoList, nullptr);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "lock/unlock selection");
  // The selection is gone; the caret stays inside it.
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  // A range locked already is not locked again; a new one is.
  SelectRanges(doc, {{0, 0, 0, 3}, {0, 4, 0, 7}});
  DocState(doc).DoDataOperation(ocLockSelection, nullptr);
  EXPECT_EQ(Locks(doc), "0,0-0,3 0,4-0,7 1,0-1,4");
  // A bare caret locks nothing.
  CaretAt(doc, 0, 1);
  const int32_t steps = DocUndo(doc).UndoList->Count();
  DocState(doc).DoDataOperation(ocLockSelection, nullptr);
  EXPECT_EQ(DocUndo(doc).UndoList->Count(), steps);
  // Unlocking takes the listed locks out and leaves the text.
  std::vector<TField*> unlock;
  // Collects the locks on "one" and "four" and spares the one on "two", so the check can tell that
  // only the listed ones go.
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkLocked && Range(doc, DocFields(doc).GetField(i)) != "0,4-0,7")
      unlock.push_back(DocFields(doc).GetField(i));
  DocState(doc).DoDataOperation(ocLockSelection, &unlock);
  EXPECT_EQ(Locks(doc), "0,4-0,7");
  // Three undos for three steps: two locks and one unlock. The attempt with a bare caret left no
  // step.
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(Locks(doc), "");
}

// A fast-navigation mark is a hidden bookmark "__fastnav<n>" over every
// selected range, or empty at the caret, numbered past the names taken; the
// slot lists the marks of its document, the step is only a marking one, and
// its undo takes the marks out again.
TEST_F(FieldOperations, AFastNavigationMarkCoversEachRangeAndTheSlotListsIt) {
  TTestDoc t("one two three\nfour {<old}five{>old}");
  TDoc& doc = t.Doc();
  // Takes number 2 before the test starts. Two new marks therefore become 1 and 3, and a single
  // one becomes 1.
  t.Field("old").Code = u"__fastnav2";
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  const struct {
    const char* Name;
    std::vector<std::vector<int32_t>> Ranges;
    int32_t Slot;
    const char* Expected;  // the bookmarks after the step
  } cases[] = {
      {"two ranges", {{0, 0, 0, 3}, {1, 0, 1, 4}}, 3, "__fastnav1@0,0-0,3 __fastnav3@1,0-1,4 __fastnav2@1,5-1,9"},
      {"the caret", {{0, 5, 0, 5}}, 0, "__fastnav1@0,5-0,5 __fastnav2@1,5-1,9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SelectRanges(doc, c.Ranges);
    // The slots are global and hold pointers to fields. Each case starts with an empty slot and
    // empties it again, so that no slot points into this document after the test.
    FastNavSlot(c.Slot) = TFastNavSlot{};
    // Set anew in each round, just before the operation it is meant for.
    DocState(doc).OperationNameOverride = opnFastNavigation;
    int32_t slot = c.Slot;
    DocState(doc).DoDataOperation(ocSetFastNavMark, &slot);
    EXPECT_EQ(Bookmarks(doc), c.Expected);
    EXPECT_EQ(FastNavSlot(c.Slot).Doc, &doc);
    // One mark for each selected range; a bare caret counts as one range and gives one empty mark.
    ASSERT_EQ(FastNavSlot(c.Slot).Marks.size(), c.Ranges.size());
    for (TField* mark : FastNavSlot(c.Slot).Marks) {
      EXPECT_EQ(mark->Flags, FastNavMarkFlags);
      EXPECT_EQ(mark->Kind, fkBookmark);
    }
    ASSERT_NE(DocUndo(doc).UndoList, nullptr);
    ASSERT_GE(DocUndo(doc).UndoIndex, 0);
    // Found through UndoIndex and not as the first item, so it is the step just made whatever else
    // the list holds.
    EXPECT_TRUE(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex))->IsMarkingOnly());
    DocUndo(doc).Undo();
    EXPECT_EQ(t.DescribeAll(), before);
    FastNavSlot(c.Slot) = TFastNavSlot{};
  }
  // A slot outside 0..9 marks nothing.
  CaretAt(doc, 0, 1);
  // The slots run from 0 to 9, so 10 is the first number past the end.
  int32_t outside = 10;
  DocState(doc).DoDataOperation(ocSetFastNavMark, &outside);
  EXPECT_EQ(t.DescribeAll(), before);
}

}  // namespace fieldoperationstest
