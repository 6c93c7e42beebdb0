// Bookmarks as undoable operations (adding over several ranges, replacing,
// renaming, removing), next/previous navigation, and following hyperlinks
// through the opener with the link history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/List.h"
#include "platform/base/SysUtils.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"

namespace {

std::string Pos(const TTextPos& p) { return std::to_string(p.Par) + "," + std::to_string(p.Offset); }

std::string Range(TDoc& doc, TField* field) {
  const TTextRange& r = *doc.GetFieldRangePtr(field);
  return Pos(r.Start.Pos) + "-" + Pos(r.End.Pos);
}

// The visible bookmarks as name@range, in document order.
std::string Bookmarks(TDoc& doc) {
  std::string out;
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    TField* f = doc.GetField(i);
    if (f->Kind != fkBookmark) continue;
    if (!out.empty()) out += " ";
    out += std::string(f->Code.begin(), f->Code.end()) + "@" + Range(doc, f);
  }
  return out;
}

void SelectRanges(TDoc& doc, const std::vector<std::vector<int32_t>>& ranges) {
  doc.Selection->Reset();
  MakeRange(*doc.Selection->GetItem(0), ranges[0][0], ranges[0][1], ranges[0][2], ranges[0][3]);
  for (size_t i = 1; i < ranges.size(); ++i) doc.Selection->Add(ranges[i][0], ranges[i][1], ranges[i][2], ranges[i][3]);
  doc.Caret = TCaretPos{MakePos(ranges[0][2], ranges[0][3]), 0, 0};
}

void CaretAt(TDoc& doc, int32_t par, int32_t offset) { SelectRanges(doc, {{par, offset, par, offset}}); }

std::vector<std::string> Opened;
void RecordOpen(const std::string& target) { Opened.push_back(target); }

class FieldOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    Opened.clear();
    SetHyperlinkOpener(&RecordOpen);
  }
  void TearDown() override { SetHyperlinkOpener(nullptr); }
  TFakeDocHost Host;
  TLineLayoutService View;
};

}  // namespace

TEST_F(FieldOperations, ABookmarkOverSeveralRangesNumbersTheFurtherOnesAndUndoes) {
  TTestDoc t("one two three\nfour {<old}five{>old}");
  TDoc& doc = t.Doc();
  t.Field("old").Code = u"Intro_2";
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  SelectRanges(doc, {{0, 0, 0, 3}, {0, 4, 0, 7}, {1, 0, 1, 4}});
  std::u16string name = u"Intro";
  doc.DoDataOperation(ocInsertBookmark, &name);
  // Intro_2 is taken, so the further ranges get 3 and 4.
  EXPECT_EQ(Bookmarks(doc), "Intro@0,0-0,3 Intro_3@0,4-0,7 Intro_4@1,0-1,4 Intro_2@1,5-1,9");
  ASSERT_EQ(doc.UndoList->Count(), 1);
  doc.Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(Bookmarks(doc), "Intro_2@1,5-1,9");
  doc.Redo();
  EXPECT_EQ(Bookmarks(doc), "Intro@0,0-0,3 Intro_3@0,4-0,7 Intro_4@1,0-1,4 Intro_2@1,5-1,9");
}

TEST_F(FieldOperations, AddingAnExistingNameMovesItAndPointMarksSurroundTheMarksThere) {
  TTestDoc t("ab{<x}{>x}cd");
  TDoc& doc = t.Doc();
  t.Field("x").Code = u"intro";
  AttachWindow(doc);
  CaretAt(doc, 0, 2);
  std::u16string name = u"INTRO";
  doc.DoDataOperation(ocInsertBookmark, &name);
  // The old bookmark (same name without regard to case) is gone; the new
  // point bookmark's start goes before the codes at the caret and its end
  // after them.
  EXPECT_EQ(Bookmarks(doc), "INTRO@0,2-0,2");
  const std::string handle = "#" + std::to_string(doc.FindBookmark(u"intro")->Handle());
  EXPECT_EQ(t.Describe(0), "ab{<" + handle + "}{>" + handle + "}cd");
  doc.Undo();
  EXPECT_EQ(t.Describe(0), "ab{<x}{>x}cd");
  // An empty name adds nothing.
  const int32_t steps = doc.UndoList->Count();
  const int32_t index = doc.UndoIndex;
  std::u16string empty;
  doc.DoDataOperation(ocInsertBookmark, &empty);
  EXPECT_EQ(doc.UndoList->Count(), steps);
  EXPECT_EQ(doc.UndoIndex, index);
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
  doc.DoDataOperation(ocRemoveBookmark, &missing);
  EXPECT_TRUE(doc.UndoList == nullptr || doc.UndoList->Count() == 0);

  std::u16string beta = u"beta";
  doc.DoDataOperation(ocRemoveBookmark, &beta);
  EXPECT_EQ(t.Describe(0), "{<a}one{>a} two");
  doc.Undo();
  EXPECT_EQ(t.DescribeAll(), before);

  // Renaming Alpha to Beta takes the other Beta out; undo brings back both.
  std::u16string newName = u"Beta";
  doc.DoOperation(ocEditFieldCode, &t.Field("a"), &newName, nullptr, nullptr, nullptr);
  EXPECT_EQ(Bookmarks(doc), "Beta@0,0-0,3");
  EXPECT_EQ(doc.FindBookmark(u"beta"), &t.Field("a"));
  doc.Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(Bookmarks(doc), "Alpha@0,0-0,3 Beta@0,4-0,7");

  // An ordinary field's instruction changes as one step.
  TTestDoc f("{<p:0:33}1{>p}");
  f.Field("p").Code = u"PAGE";
  AttachWindow(f.Doc());
  std::u16string code = u"NUMPAGES";
  f.Doc().DoOperation(ocEditFieldCode, &f.Field("p"), &code, nullptr, nullptr, nullptr);
  EXPECT_EQ(f.Field("p").Code, u"NUMPAGES");
  f.Doc().Undo();
  EXPECT_EQ(f.Field("p").Code, u"PAGE");
}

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
  const TCase cases[] = {
      {0, true, "B"},  {4, true, "B"},   {8, true, "A"},   // past the last one wraps to the first
      {8, false, "A"}, {12, false, "B"}, {0, false, "B"},  // before the first wraps to the last
  };
  for (const TCase& c : cases) {
    CaretAt(doc, 0, c.Offset);
    c.Next ? doc.GoToNextBookmark() : doc.GoToPreviousBookmark();
    ASSERT_NE(doc.CurrentBookmark, nullptr);
    EXPECT_EQ(doc.CurrentBookmark->Code, Utf8ToUtf16(c.Expected)) << c.Offset << " " << c.Next;
    EXPECT_EQ(doc.Caret.Pos, doc.GetFieldRangePtr(doc.CurrentBookmark)->Start.Pos);
  }
  // Without bookmarks nothing moves.
  TTestDoc plain("text");
  CaretAt(plain.Doc(), 0, 2);
  plain.Doc().GoToNextBookmark();
  EXPECT_EQ(plain.Doc().Caret.Pos, MakePos(0, 2));
}

TEST_F(FieldOperations, FollowingLinksOpensOnlyThroughTheOpener) {
  TTestDoc t("{<l:0:88}link{>l} text {<c}chapter{>c}");
  TDoc& doc = t.Doc();
  t.Field("c").Code = u"Chapter2";
  doc.FilePath = "/home/u/docs/report.kdr";
  struct TCase {
    const char16_t* Code;
    const char* Opened;
  };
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
    t.Field("l").Code = c.Code;
    doc.FollowHyperlink(&t.Field("l"));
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
  t.Field("l").Code = u"HYPERLINK \"#Chapter2\"";
  t.Field("c").Code = u"Chapter2";
  CaretAt(doc, 0, 1);
  doc.FollowHyperlink(&t.Field("l"));
  EXPECT_TRUE(Opened.empty());
  EXPECT_EQ(doc.Caret.Pos, MakePos(1, 0));
  EXPECT_EQ(doc.CurrentBookmark, &t.Field("c"));
  ASSERT_EQ(doc.LinkHistory.size(), 1u);
  EXPECT_EQ(doc.LinkHistoryIndex, 0);
  // Following the same link again adds no entry.
  doc.FollowHyperlink(&t.Field("l"));
  EXPECT_EQ(doc.LinkHistory.size(), 1u);
  doc.LinkHistoryBack();
  EXPECT_EQ(doc.Caret.Pos, MakePos(0, 0));
  EXPECT_EQ(doc.LinkHistoryIndex, -1);

  // An unknown bookmark does nothing.
  t.Field("l").Code = u"HYPERLINK \\l \"Nowhere\"";
  CaretAt(doc, 0, 2);
  doc.FollowHyperlink(&t.Field("l"));
  EXPECT_EQ(doc.Caret.Pos, MakePos(0, 2));
}

TEST_F(FieldOperations, TheHistoryDropsForwardEntriesAndForgetsFreedFields) {
  TTestDoc t("{<a}a{>a} {<b}b{>b} {<c}c{>c}");
  TDoc& doc = t.Doc();
  TField* a = &t.Field("a");
  TField* b = &t.Field("b");
  TField* c = &t.Field("c");
  doc.PushLinkHistory(a);
  doc.PushLinkHistory(b);
  doc.PushLinkHistory(c);
  // Back twice: the caret goes to c's link, then to b's; a is current.
  doc.LinkHistoryBack();
  doc.LinkHistoryBack();
  doc.PushLinkHistory(c);  // b and the old c are dropped
  EXPECT_EQ(doc.LinkHistory, (std::vector<TField*>{a, c}));
  EXPECT_EQ(doc.LinkHistoryIndex, 1);
  // While the history itself is being followed nothing is recorded.
  doc.SetMode(mfFollowingLinkHistory, true);
  doc.PushLinkHistory(b);
  doc.SetMode(mfFollowingLinkHistory, false);
  EXPECT_EQ(doc.LinkHistory.size(), 2u);
  doc.ForgetField(a);
  EXPECT_EQ(doc.LinkHistory, (std::vector<TField*>{c}));
  EXPECT_EQ(doc.LinkHistoryIndex, 0);
}
