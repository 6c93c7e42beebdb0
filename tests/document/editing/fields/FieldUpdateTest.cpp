// Field results: every computed type on a fixture document with a fixed
// clock and layout, and the update run as an undoable operation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/layout/boxes/PageFields.h"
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
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/List.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace {

std::string Narrow(const std::u16string& s) { return Utf16ToUtf8(s); }

// The whole of the first header paragraph, as the layout hands it to the
// field update for a page.
TTextRange HeaderParRange(TDoc& doc) {
  const int32_t header = DocCore(doc).StoryStart(stHeadersFooters);
  TTextRange range{};
  MakeRange(range, header, 0, header, DocCore(doc).GetParLength(header));
  return range;
}

class FieldUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    // 5 March 2024, 14:30.
    Host.Time = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
    Host.User = u"Una User";
  }
  TFakeDocHost Host;
  TLineLayoutService View;
};

// The fixture: three paragraphs of 25 characters (three lines each on
// pages of four lines), a bookmark "Target" on the second page, a field
// "f" on the first page and a field "late" on the second.
constexpr const char* kFixture =
    "{<f:0:33}x{>f} aaaaaaaaaaaaaaaaaaaaaaa\n"
    "bbbbbbbbbbbbbbbb {<t}Target{>t} bb\n"
    "{<late:0:33}x{>late}ccccccccccccccccccccccc";

}  // namespace

TEST_F(FieldUpdate, EveryComputedTypeGivesItsResult) {
  const std::string sizeFile = ::testing::TempDir() + "/kst_field_size.bin";
  { std::ofstream(sizeFile, std::ios::binary) << std::string(5000, 'x'); }
  struct TCase {
    const char16_t* Code;
    uint8_t Type;
    const char* Result;
  };
  const TCase cases[] = {
      {u"TITLE", 15, "Annual Report"},
      {u"TITLE \\* Upper", 15, "ANNUAL REPORT"},
      {u"SUBJECT", 16, ""},  // empty: the run writes "(None)"
      {u"AUTHOR", 17, "Jo Writer"},
      {u"KEYWORDS \\* FirstCap", 18, "Money, plans"},
      {u"COMMENTS", 19, "draft"},
      {u"LASTSAVEDBY", 20, "Jo Writer"},  // no last-saved-by name: the author
      {u"CREATEDATE \\@ \"yyyy-MM-dd\"", 21, "2023-12-31"},
      {u"SAVEDATE \\@ \"dd.MM.yyyy\"", 22, "01.02.2024"},
      {u"PRINTDATE", 23, ""},  // never printed
      {u"DATE \\@ \"yyyy-MM-dd\"", 31, "2024-03-05"},
      {u"TIME \\@ \"HH:mm\"", 32, "14:30"},
      {u"FILENAME", 29, "kst_field_size.bin"},
      {u"FILENAME \\p", 29, sizeFile.c_str()},
      {u"FILESIZE", 69, "5000"},
      {u"FILESIZE \\k", 69, "4"},
      {u"FILESIZE \\m", 69, "0"},
      {u"SECTION", 65, "1"},
      {u"PAGE", 33, "1"},
      {u"PAGEREF Target", 37, "2"},
      {u"PAGEREF Target \\* ROMAN", 37, "II"},
      {u"PAGEREF Target \\p", 37, "on page 2"},
      {u"PAGEREF Nowhere", 37, "?"},
      {u"NOTEREF Nowhere", 72, "Note reference not found!"},
      {u"STYLEREF \"Heading 1\"", 10, "No paragraph with style \"Heading 1\" could be found!"},
      {u"NUMPAGES", 26, "3"},
      {u"NUMWORDS", 27, "6"},
  };
  for (const TCase& c : cases) {
    TTestDoc t(kFixture);
    TDoc& doc = t.Doc();
    DocFiles(doc).FilePath = sizeFile;
    DocInfo(doc).Properties.Title = u"Annual Report";
    DocInfo(doc).Properties.Author = u"Jo Writer";
    DocInfo(doc).Properties.Keywords = u"MONEY, PLANS";
    DocInfo(doc).Properties.Comments = u"draft";
    DocInfo(doc).Properties.Auto.Created = EncodeDate(2023, 12, 31);
    DocInfo(doc).Properties.Auto.Modified = EncodeDate(2024, 2, 1);
    View.PageSections.assign(3, DocSections(doc).GetSection(0));
    t.Field("t").Code = u"Target";
    TField& f = t.Field("f");
    f.TypeId = c.Type;
    f.Code = c.Code;
    EXPECT_EQ(Narrow(ComputeFieldResult(doc, f)), c.Result) << Narrow(c.Code);
  }
  std::remove(sizeFile.c_str());
}

TEST_F(FieldUpdate, CountsTakeTheWholeDocumentAndKeepTheSelection) {
  TTestDoc t("{<w:0:27}x{>w} one two\nthree four five");
  TDoc& doc = t.Doc();
  t.Field("w").Code = u"NUMWORDS";
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 1, 0, 1, 5);
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, t.Field("w"))), "6");
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(1, 0));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(1, 5));
}

TEST_F(FieldUpdate, PageNumbersFollowTheSectionsRestartAndFormat) {
  TTestDoc t(kFixture);
  TDoc& doc = t.Doc();
  View.PageSections.assign(3, DocSections(doc).GetSection(0));
  t.Field("t").Code = u"Target";
  TField& late = t.Field("late");
  late.Code = u"PAGE";
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, late)), "2");
  TSection& section = *DocSections(doc).GetSection(0);
  section.PageNumberStart = 10;
  section.PageNumberFormat = 3;  // lower Roman
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, late)), "xi");
  // A number a file can make absurd falls back to digits: no field builds
  // a text of millions of letters.
  section.PageNumberStart = 2000000000;
  section.PageNumberFormat = 2;
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, late)), "2000000001");
  // The field's own format switch wins over the section's.
  section.PageNumberStart = 27;
  late.Code = u"PAGE \\* ALPHABETIC";
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, late)), "BB");
}

TEST_F(FieldUpdate, RelativePageReferencesOnTheSamePageSayAboveOrBelow) {
  TTestDoc t("{<a:0:37}x{>a} one {<t}mark{>t} two {<b:0:37}x{>b}");
  TDoc& doc = t.Doc();
  View.CharsPerLine = 100;
  View.PageSections.assign(1, DocSections(doc).GetSection(0));
  t.Field("a").Code = u"PAGEREF Mark \\p";
  t.Field("b").Code = u"PAGEREF mark \\p";
  t.Field("t").Code = u"Mark";
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, t.Field("a"))), "below");
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, t.Field("b"))), "above");
}

TEST_F(FieldUpdate, TheUpdateOperationWritesResultsAndUndoesToTheSameBytes) {
  TTestDoc t(
      "Date {<d:0:31}old date{>d}{<m}{>m} and page {<p:0:33}9{>p}\n"
      "{<s:0:16}keep{>s} title {<n:0:15}{>n}.");
  TDoc& doc = t.Doc();
  t.Field("d").Code = u"DATE \\@ \"d MMMM yyyy\"";
  t.Field("p").Code = u"PAGE";
  t.Field("s").Code = u"SUBJECT";
  t.Field("n").Code = u"TITLE";
  t.Field("m").Code = u"After";
  DocInfo(doc).Properties.Title = u"Plan";
  View.CharsPerLine = 100;
  View.PageSections.assign(1, DocSections(doc).GetSection(0));
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  TTextRange all{};
  MakeRange(all, 0, 0, 1, DocCore(doc).GetParLength(1) - 1);
  DocState(doc).DoOperation(ocUpdateFields, &all, nullptr, nullptr, nullptr, nullptr);
  // The bookmark behind the date stays behind it; a digit replaced by a
  // digit changes in place; an empty field gets its result; an empty
  // property gives "(None)".
  EXPECT_EQ(t.DescribeAll(),
            "Date {<d}5 March 2024{>d}{<m}{>m} and page {<p}1{>p}\n"
            "{<s}(None){>s} title {<n}Plan{>n}.");
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  DocUndo(doc).Redo();
  EXPECT_EQ(t.Describe(1), "{<s}(None){>s} title {<n}Plan{>n}.");
  DocUndo(doc).Undo();

  // An update that changes nothing leaves no step.
  const int32_t index = DocUndo(doc).UndoIndex;
  t.Field("s").Code = u"SUBJECT";
  DocInfo(doc).Properties.Subject = u"keep";
  TTextRange second{};
  MakeRange(second, 1, 0, 1, 4);
  DocState(doc).DoOperation(ocUpdateFields, &second, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(DocUndo(doc).UndoIndex, index);
}

TEST_F(FieldUpdate, ANoteReferenceShowsTheNumberOfTheNoteItsBookmarkMarks) {
  TTestDoc t("See {<r:0:72}x{>r} and {<bm}{<ref:3}\\u00a7{>ref}{>bm} here");
  TDoc& doc = t.Doc();
  t.Field("bm").Code = u"_Ref1";
  t.Field("ref").Flags = 1;
  t.Field("ref").Result = u"7";
  t.Field("r").Code = u"NOTEREF _Ref1 \\h";
  EXPECT_EQ(FindReferencedNote(doc, t.Field("r")), &t.Field("ref"));
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, t.Field("r"))), "7");
  // A reference numbered by hand shows its mark's text.
  t.Field("ref").Flags = 0;
  EXPECT_EQ(Narrow(ComputeFieldResult(doc, t.Field("r"))), "\u00a7");
}

TEST_F(FieldUpdate, HeaderFieldsShowThePageBeingLaidOutWithoutAnUndoStep) {
  TTestDoc t("one\ntwo\n#headers\nPage {<p:0:33}x{>p} of {<n:0:26}xy{>n} in {<s:0:65}x{>s}");
  TDoc& doc = t.Doc();
  View.PageSections.assign(3, DocSections(doc).GetSection(0));
  AttachWindow(doc);
  const int32_t header = DocCore(doc).StoryStart(stHeadersFooters);
  TTextRange range = HeaderParRange(doc);
  UpdatePageFieldsForLayout(doc, 1, range);
  EXPECT_EQ(t.Describe(header), "Page {<p}2{>p} of {<n}3{>n} in {<s}1{>s}");
  EXPECT_EQ(range.End.Pos.Offset, DocCore(doc).GetParLength(header));
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
  // Numbering that restarts at 5 in the page's section.
  DocSections(doc).GetSection(0)->PageNumberStart = 5;
  UpdatePageFieldsForLayout(doc, 2, range);
  EXPECT_EQ(t.Describe(header), "Page {<p}7{>p} of {<n}3{>n} in {<s}1{>s}");

  // A header field whose text holds another field's marks or a shape
  // keeps it.
  TTestDoc held("body\n#headers\n{<p:0:33}x{<b}{>b}{>p} {<q:0:33}y{shape}{>q} {<r:0:33}z{>r}");
  TDoc& d = held.Doc();
  View.PageSections.assign(3, DocSections(d).GetSection(0));
  const int32_t h = DocCore(d).StoryStart(stHeadersFooters);
  TTextRange hr = HeaderParRange(d);
  UpdatePageFieldsForLayout(d, 1, hr);
  EXPECT_EQ(held.Describe(h), "{<p}x{<b}{>b}{>p} {<q}y{shape}{>q} {<r}2{>r}");
}

// Select All and Delete lays its pages out before it ends, and the layout
// writes the headers' page numbers then: a result replaced there is no
// deletion of a whole story, so the header keeps its format and its fields
// and the main text its style (none of it undoable: the layout records
// nothing).
TEST_F(FieldUpdate, HeaderFieldsWrittenWhileAWholeStoryIsDeletedChangeTheirResultsOnly) {
  TTestDoc t("[style=1]one\n#headers\n{b}Page {<p:0:33}xy{>p}");
  TDoc& doc = t.Doc();
  View.PageSections.assign(3, DocSections(doc).GetSection(0));
  AttachWindow(doc);
  const int32_t header = DocCore(doc).StoryStart(stHeadersFooters);
  TTextRange range = HeaderParRange(doc);
  const std::string body = t.Describe(0);
  {
    const TPushedMode wholeStory(DocCore(doc), mfWholeStoryDeletion);
    UpdatePageFieldsForLayout(doc, 1, range);
  }
  EXPECT_EQ(t.Describe(header), "{b}Page {<p}2{>p}");
  EXPECT_EQ(t.Describe(0), body);
}

// Pagination reaches the field updating through its page-field service
// once the program has installed it.
TEST_F(FieldUpdate, PaginationUpdatesHeaderFieldsThroughTheInstalledService) {
  TTestDoc t("one\ntwo\n#headers\nPage {<p:0:33}x{>p}");
  TDoc& doc = t.Doc();
  View.PageSections.assign(3, DocSections(doc).GetSection(0));
  AttachWindow(doc);
  const int32_t header = DocCore(doc).StoryStart(stHeadersFooters);
  TTextRange range = HeaderParRange(doc);
  UpdatePageFields(doc, 2, range);
  EXPECT_EQ(t.Describe(header), "Page {<p}x{>p}") << "nothing installed: the fields keep their results";
  InstallPageFieldService();
  UpdatePageFields(doc, 2, range);
  SetPageFieldService(nullptr);
  EXPECT_EQ(t.Describe(header), "Page {<p}3{>p}");
}

TEST_F(FieldUpdate, AStyleReferenceShowsTheNearestParagraphOfTheStyle) {
  struct TCase {
    const char* Description;
    const char16_t* Code;
    const char* Result;
  };
  // Backwards from the field first, then forwards; an empty paragraph of
  // the style does not count.
  const TCase cases[] = {
      {"First heading\nbody {<r:0:10}x{>r}\n\nSecond heading", u"STYLEREF Chapter", "First heading"},
      {"\nbody {<r:0:10}x{>r}\nbody\nSecond heading", u"STYLEREF \"Chapter\"", "Second heading"},
      {"First heading\nbody {<r:0:10}x{>r}\nbody\nSecond heading", u"STYLEREF Missing",
       "No paragraph with style \"Missing\" could be found!"},
  };
  for (const TCase& c : cases) {
    TTestDoc t(c.Description);
    TDoc& doc = t.Doc();
    DocFormats(doc).Styles->AddStyle();
    const int32_t heading = DocFormats(doc).Styles->AddStyle();
    DocFormats(doc).Styles->Style(heading)->DisplayName = u"Chapter";
    DocFormats(doc).Styles->Style(heading)->InternalName = u"Chapter";
    for (int32_t p : {0, 2, 3})
      if (t.Describe(p).find("body") == std::string::npos)
        ParFormatSetProp(DocCore(doc).GetPar(p)->Format, ppStyle, heading);
    t.Field("r").Code = c.Code;
    EXPECT_EQ(Narrow(ComputeFieldResult(doc, t.Field("r"))), c.Result) << c.Description;
  }
}

TEST_F(FieldUpdate, AResultOverSeveralParagraphsBecomesOneAndUndoesBack) {
  TTestDoc t("Before {<a:0:15}old\nresult{>a} after\nlast");
  TDoc& doc = t.Doc();
  t.Field("a").Code = u"TITLE";
  DocInfo(doc).Properties.Title = u"New";
  AttachWindow(doc);
  DocFields(doc).RebuildFieldIndex();
  const std::string before = t.DescribeAll();
  TTextRange all{};
  MakeRange(all, 0, 0, 2, 4);
  DocState(doc).DoOperation(ocUpdateFields, &all, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(t.DescribeAll(), "Before {<a}New{>a} after\nlast");
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
}

TEST_F(FieldUpdate, ANoteReferenceWithTheMarkFormatSwitchTakesTheMarksFormat) {
  TTestDoc t("See {<r:0:72}x{>r} and {<bm}{<ref:3}{b}7{/b}{>ref}{>bm} here");
  TDoc& doc = t.Doc();
  t.Field("bm").Code = u"_Ref1";
  t.Field("ref").Flags = 1;
  t.Field("ref").Result = u"7";
  t.Field("r").Code = u"NOTEREF _Ref1 \\f";
  AttachWindow(doc);
  DocFields(doc).RebuildFieldIndex();
  const std::string before = t.DescribeAll();
  TTextRange all{};
  MakeRange(all, 0, 0, 0, 10);
  DocState(doc).DoOperation(ocUpdateFields, &all, nullptr, nullptr, nullptr, nullptr);
  const TTextRange r = *DocFields(doc).GetFieldRangePtr(&t.Field("r"));
  ASSERT_EQ(r.End.Pos.Offset - r.Start.Pos.Offset, 1);
  TPushedMode raw(DocCore(doc), mfIgnoreFieldResults);
  EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, r.Start.Pos.Offset + 1)[cpBold], 1);
  EXPECT_NE(DocFormats(doc).GetParCharFormat(0, r.End.Pos.Offset + 1)[cpBold], 1);  // the text behind keeps its format
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  // Without the switch the result keeps the format at the field.
  t.Field("r").Code = u"NOTEREF _Ref1";
  DocState(doc).DoOperation(ocUpdateFields, &all, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(DocFormats(doc).GetParCharFormat(0, r.Start.Pos.Offset + 1)[cpBold], 1);
}

TEST_F(FieldUpdate, ChangedFieldPropertiesShowTheNewResultAndUndoTogether) {
  InitConstants(1024, 96, 1024);
  TTestDoc t("{<a:0:15}old{>a} and {<b:0:15}kept{>b}");
  TDoc& doc = t.Doc();
  t.Field("a").Code = u"TITLE";
  t.Field("b").Code = u"TITLE";
  DocInfo(doc).Properties.Title = u"Plan";
  DocInfo(doc).Properties.Author = u"Jo Writer";
  View.CharsPerLine = 100;
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  TOperation* operation = DocUndo(doc).BeginOperation(0);
  DocFields(doc).ChangeFieldProps({&t.Field("a")}, 17, {u""});
  DocUndo(doc).EndOperation();
  DocUndo(doc).CommitOperation(operation);
  // Only the changed field is brought up to date, in the one step.
  EXPECT_EQ(t.Field("a").Code, u"AUTHOR");
  EXPECT_EQ(t.DescribeAll(), "{<a}Jo Writer{>a} and {<b}kept{>b}");
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(t.Field("a").Code, u"TITLE");
  EXPECT_EQ(t.Field("a").TypeId, 15);
}

// The layout writes a header's page numbers for each page it lays out,
// with no undo step, so a result may be longer or shorter than when an edit
// of its paragraph was recorded, or text typed into it may be gone.  Undo
// and redo still give every state back exactly, and the model stays sound.
TEST_F(FieldUpdate, HeaderResultsRewrittenByTheLayoutKeepUndoAndRedoExact) {
  struct TEdit {
    int32_t LaidOutPage;  // the header laid out for this page before the edit
    int32_t Offset;
    const char16_t* Text;
  };
  struct TCase {
    const char* Name;
    std::vector<TEdit> Edits;
    int32_t PageBetween;  // the page laid out before every undo and redo
  };
  const TCase cases[] = {
      {"typed behind the result, which then grows", {{8, 10, u"!"}}, 9},
      {"typed behind the result, which then shrinks", {{9, 11, u"!"}}, 8},
      {"typed into the result, which the layout replaces", {{0, 5, u"-"}, {0, 6, u"8hj"}}, 11},
  };
  for (const TCase& c : cases) {
    TTestDoc t("one\ntwo\n#headers\nPage {<p:0:33}x{>p} end");
    TDoc& doc = t.Doc();
    View.PageSections.assign(12, DocSections(doc).GetSection(0));
    AttachWindow(doc);
    const int32_t header = DocCore(doc).StoryStart(stHeadersFooters);
    auto layOut = [&](int32_t page) {
      TTextRange range = HeaderParRange(doc);
      UpdatePageFieldsForLayout(doc, page, range);
    };
    std::vector<std::string> states{t.DescribeAll()};
    for (const TEdit& e : c.Edits) {
      layOut(e.LaidOutPage);
      RunOperation(doc, [&] { DocText(doc).InsertPlainText(e.Text, MakePos(header, e.Offset), 0); });
      states.push_back(t.DescribeAll());
    }
    for (size_t i = c.Edits.size(); i > 0; --i) {
      layOut(c.PageBetween);
      DocUndo(doc).Undo();
      EXPECT_EQ(t.DescribeAll(), states[i - 1]) << c.Name << ", undoing edit " << i;
      EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << c.Name << ", undoing edit " << i;
    }
    for (size_t i = 1; i <= c.Edits.size(); ++i) {
      layOut(c.PageBetween);
      DocUndo(doc).Redo();
      EXPECT_EQ(t.DescribeAll(), states[i]) << c.Name << ", redoing edit " << i;
      EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << c.Name << ", redoing edit " << i;
    }
  }
}
