/*
 * Runs edits of sections, headers and footers, document properties and fields as undoable
 * operations, then reads the document back to see what they changed. Each edit is a lambda given
 * to RunOperation, whose null result means that the edit recorded nothing. Where undo matters,
 * snapshots taken around the edit are compared with the document after Undo and Redo. Starting
 * states are written straight into the document outside any operation, so they never become undo
 * steps themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/stories/StoryBuilder.h"
#include "foundation/core/Constant.h"
#include "tests/document/editing/sections/StoryText.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/FakeDocServices.h"

namespace {

// A request that asks for no change: 255 for the break kind and INT32_MIN for the three numbers
// are the values FormatSections leaves alone. A test then overwrites just the member it wants
// applied.
TSectionProps KeepAll() {
  TSectionProps r = DefaultSectionProps();
  r.BreakKind = 255;
  r.ColumnCount = INT32_MIN;
  r.EqualWidth = INT32_MIN;
  r.LineBetween = INT32_MIN;
  return r;
}

TTextRange WholeMain(TDoc& doc) {
  TTextRange r;
  DocText(doc).GetMainTextRange(r);
  return r;
}

// Runs an edit as an operation and checks that undo and redo give the
// document before and after it byte for byte.
void ExpectUndoRedo(TDoc& doc, const std::function<void()>& edit) {
  const std::string before = Snapshot(doc);
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its own checks.
  ASSERT_NE(RunOperation(doc, edit), nullptr);
  const std::string after = Snapshot(doc);
  DocUndo(doc).Undo();
  // Comparing inside EXPECT_TRUE reports a mismatch without printing both snapshots, as EXPECT_EQ
  // would.
  EXPECT_TRUE(Snapshot(doc) == before);
  DocUndo(doc).Redo();
  EXPECT_TRUE(Snapshot(doc) == after);
}

TEST(SectionOperations, ABreakOfTheKindItHasRecordsNothing) {
  TFakeDocHost host;
  TUndoTestDoc d("a{S}\nb");
  TDoc& doc = d.Doc();
  DocSections(doc).GetSection(0)->Props.BreakKind = sbNextPage;
  EXPECT_EQ(RunOperation(doc, [&] { DocSections(doc).ChangeSectBreak(0, sbNextPage); }), nullptr);
  // The first argument is a paragraph index: paragraph 0 ends with the break, while paragraph 1 is
  // the document's last and has none to change.
  EXPECT_EQ(RunOperation(doc, [&] { DocSections(doc).ChangeSectBreak(1, sbContinuous); }), nullptr)
      << "no break ends there";
  ExpectUndoRedo(doc, [&] { DocSections(doc).ChangeSectBreak(0, sbOddPage); });
  EXPECT_EQ(DocSections(doc).GetSection(0)->Props.BreakKind, sbOddPage);
}

TEST(SectionOperations, FormattingSectionsChangesOnlyWhatTheRequestDefines) {
  TFakeDocHost host;
  TUndoTestDoc d("a{S}\nb{S}\nc");
  TDoc& doc = d.Doc();
  // Values that differ from the neighbouring sections make it visible if a request overwrites more
  // than it defines.
  DocSections(doc).GetSection(1)->Props.ColumnCount = 3;
  DocSections(doc).GetSection(1)->Props.BreakKind = sbEvenPage;
  const TSectionProps s1 = DocSections(doc).GetSection(1)->Props;

  // Only the line between.
  TSectionProps request = KeepAll();
  request.LineBetween = 1;
  ExpectUndoRedo(doc, [&] { DocSections(doc).FormatSections(WholeMain(doc), request); });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DocSections(doc).GetSection(i)->Props.LineBetween, 1) << i;
  TSectionProps expected = s1;
  expected.LineBetween = 1;
  // The byte comparison covers the whole structure, so a change to any member other than
  // LineBetween fails here, including those the test doesn't name.
  EXPECT_EQ(std::memcmp(&DocSections(doc).GetSection(1)->Props, &expected, sizeof expected), 0);

  // The same request again records nothing.
  EXPECT_EQ(RunOperation(doc, [&] { DocSections(doc).FormatSections(WholeMain(doc), request); }), nullptr);

  // Whole properties, break kinds kept.
  request = DefaultSectionProps();
  // Two columns are now defined, but 255 and INT32_MIN still hold back the break kind and the line
  // between. The middle section therefore goes from 3 columns to 2 and keeps sbEvenPage and the 1
  // set by the first request.
  request.ColumnCount = 2;
  request.BreakKind = 255;
  request.LineBetween = INT32_MIN;
  ExpectUndoRedo(doc, [&] { DocSections(doc).FormatSections(WholeMain(doc), request); });
  EXPECT_EQ(DocSections(doc).GetSection(1)->Props.ColumnCount, 2);
  EXPECT_EQ(DocSections(doc).GetSection(1)->Props.BreakKind, sbEvenPage);
  EXPECT_EQ(DocSections(doc).GetSection(1)->Props.LineBetween, 1);
}

TEST(SectionOperations, TheAutomaticEqualWidthRuleStartsCustomWidthsFromEqualColumns) {
  TFakeDocHost host;
  // Requested is the EqualWidth of the request, where -1 leaves the choice to the rule: the
  // columns stay equal only if there are several and they are equal already. Recomputed tells
  // whether the first column's width must be replaced.
  struct TCase {
    int32_t Columns, Equal, Requested, ExpectedEqual;
    bool Recomputed;
  };
  const TCase cases[] = {
      {2, 1, -1, 1, false},  // two equal columns stay equal
      {1, 1, -1, 0, true},   // one column: custom from equal widths
      {3, 0, -1, 0, true},   // unequal: widths made equal once more
      {2, 1, 0, 0, true},    // set to unequal with kept properties
  };
  for (const TCase& c : cases) {
    TUndoTestDoc d("a");
    TDoc& doc = d.Doc();
    TSection& s = *DocSections(doc).GetSection(0);
    s.Props.ColumnCount = c.Columns;
    s.Props.EqualWidth = c.Equal;
    // A marker width: finding 77 afterwards shows that the widths were left alone.
    s.Props.Columns[0].Width = 77;
    TSectionProps request = KeepAll();
    request.EqualWidth = c.Requested;
    RunOperation(doc, [&] { DocSections(doc).FormatSections(WholeMain(doc), request); });
    EXPECT_EQ(s.Props.EqualWidth, c.ExpectedEqual) << c.Columns << " " << c.Equal << " " << c.Requested;
    if (c.Recomputed) {
      // The expected width comes from temporary properties with the same column count and spacing
      // but equal width switched on, measured for column 0 on the section's own page.
      const int32_t width =
          GetColumnBounds(TSectionProps{s.Props.BreakKind, {}, c.Columns, 1, s.Props.Spacing, 0, {}}, s.PageParams, 0)
              .Width;
      EXPECT_EQ(s.Props.Columns[0].Width, width) << c.Columns << " " << c.Equal << " " << c.Requested;
    } else {
      EXPECT_EQ(s.Props.Columns[0].Width, 77);
    }
  }
}

TEST(SectionOperations, RemovingABreakJoinsTheSectionIntoTheNext) {
  TFakeDocHost host;
  TUndoTestDoc d("one{S}\ntwo");
  TDoc& doc = d.Doc();
  // Both pointers are taken before the edit because the indexes shift: after the join, index 0
  // gives the object that was at index 1.
  TSection* first = DocSections(doc).GetSection(0);
  TSection* next = DocSections(doc).GetSection(1);
  first->Props.ColumnCount = 2;
  // The helper finishes with a redo, so the checks below see the joined document.
  ExpectUndoRedo(doc, [&] { DocSections(doc).RemoveSectionBreak(next, first); });
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 1);
  EXPECT_EQ(DocSections(doc).GetSection(0), next);
  // No "$" is left, so the break is gone, yet the two paragraphs stay separate: only the sections
  // join, not the text.
  EXPECT_EQ(ShowStory(doc, stMain), "one| / two|");
  EXPECT_EQ(next->PageParams.PageWidth, 10000);
  // The later section's object survives, but it takes over the column count of the earlier one.
  EXPECT_EQ(next->Props.ColumnCount, 2);
}

// ---------------------------------------------------------------------------
// "Same as Previous"

class SameAsPrevious : public ::testing::Test {
 protected:
  // Builds three sections of which only the first owns a header and a footer; the other two have
  // none of their own and show the first section's. The header reads "Head 7", with the 7 inside a
  // field.
  SameAsPrevious() : d("one{S}\ntwo{S}\nthree") {
    TDoc& doc = d.Doc();
    page = DocFields(doc).NewStoryField(fkField);
    page->TypeId = 33;
    page->Code = u"PAGE";
    TPar* par = DocCore(doc).NewPar();
    par->AppendText(u"Head ");
    // A field mark carries the field's handle as its value, which is how the copied field is found
    // again from the text.
    par->AppendCode(icFieldStart, static_cast<int32_t>(page->Handle()));
    par->AppendText(u"7");
    par->AppendCode(icFieldEnd, static_cast<int32_t>(page->Handle()));
    TStoryBuilder builder(doc);
    header = builder.AddHeaderFooter(*DocSections(doc).GetSection(0), hfHeader, {par});
    footer = builder.AddHeaderFooter(*DocSections(doc).GetSection(0), hfFooter, {});
    builder.Commit();
  }
  // Members are constructed in declaration order, so host exists before d and outlives it.
  TFakeDocHost host;
  TUndoTestDoc d;
  TField* page;
  TField* header;
  TField* footer;
};

TEST_F(SameAsPrevious, UnlinkingGivesTheSectionACopyAndLinkingDeletesIt) {
  TDoc& doc = d.Doc();
  const std::string linked = Snapshot(doc);
  TField* own = nullptr;
  ASSERT_NE(RunOperation(doc, [&] { own = DocSections(doc).SetSameAsPrevious(1, hfHeader, false); }), nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, header);
  EXPECT_EQ(DocSections(doc).GetSection(1)->HeadersFooters[hfHeader], own);
  // The digit after "<" or ">" is the field kind: 5 for a container, 0 for the page field, whose
  // text is 7. The copy is appended as a third paragraph after the original header and the empty
  // footer.
  EXPECT_EQ(ShowStory(doc, stHeadersFooters), "<5Head <07>0|>5 / <5|>5 / <5Head <07>0|>5");
  // The copy holds a field of its own with the same instruction; the third
  // section now shows the second's container.
  const TPar& copied = *DocCore(doc).GetPar(DocCore(doc).GetStoryEnd(stHeadersFooters));
  // The inner start mark follows the container's mark and the five characters of "Head ". At two
  // bytes a character and 9 for the mark, that is 2 * 5 + 9 = 19 bytes in; changing the fixture's
  // text moves it.
  TField* copiedPage = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(copied.Text->Data() + 2 * 5 + 9)));
  ASSERT_NE(copiedPage, nullptr);
  EXPECT_NE(copiedPage, page);
  EXPECT_EQ(copiedPage->Code, u"PAGE");
  // A section without a container shows the nearest earlier one, so the third now follows the
  // second's header but still the first's footer.
  EXPECT_EQ(DocSections(doc).GetHeaderFooter(2, hfHeader), own);
  EXPECT_EQ(DocSections(doc).GetHeaderFooter(2, hfFooter), footer);
  const std::string unlinked = Snapshot(doc);

  // Unlinking again or linking the first section does nothing.
  EXPECT_EQ(RunOperation(doc, [&] { DocSections(doc).SetSameAsPrevious(1, hfHeader, false); }), nullptr);
  EXPECT_EQ(RunOperation(doc, [&] { DocSections(doc).SetSameAsPrevious(0, hfHeader, true); }), nullptr);
  EXPECT_EQ(RunOperation(doc, [&] { DocSections(doc).SetSameAsPrevious(1, hfEvenHeader, false); }), nullptr)
      << "no earlier container to copy";

  TField* shown = nullptr;
  ASSERT_NE(RunOperation(doc, [&] { shown = DocSections(doc).SetSameAsPrevious(1, hfHeader, true); }), nullptr);
  EXPECT_EQ(shown, header);
  // A null entry is what makes a section linked; the container now shown is looked up, not stored.
  EXPECT_EQ(DocSections(doc).GetSection(1)->HeadersFooters[hfHeader], nullptr);
  EXPECT_EQ(ShowStory(doc, stHeadersFooters), "<5Head <07>0|>5 / <5|>5");
  EXPECT_TRUE(Snapshot(doc) == linked);

  // Only two steps exist, because the three edits above that returned null added none. The first
  // undo brings the copy back and the second removes it again.
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == unlinked);
  DocUndo(doc).Undo();
  EXPECT_TRUE(Snapshot(doc) == linked);
  DocUndo(doc).Redo();
  EXPECT_TRUE(Snapshot(doc) == unlinked);
}

TEST_F(SameAsPrevious, TheCommandWorksOnTheContainerBeingEdited) {
  TDoc& doc = d.Doc();
  TFakeViewService view;
  view.PageSections = {DocSections(doc).GetSection(0), DocSections(doc).GetSection(1), DocSections(doc).GetSection(2)};
  DocSections(doc).EditedHeaderFooter = header;
  // The edited header belongs to section 0, but page 1 is listed with section 1, and that is the
  // section the command changes.
  DocSections(doc).EditedPage = 1;
  RunOperation(doc, [&] { DocSections(doc).ToggleSameAsPrevious(); });
  TField* own = DocSections(doc).GetSection(1)->HeadersFooters[hfHeader];
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, own);
  // Editing moves into the new copy, which is the last paragraph of the story.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(DocCore(doc).GetStoryEnd(stHeadersFooters), 0));

  RunOperation(doc, [&] { DocSections(doc).ToggleSameAsPrevious(); });
  EXPECT_EQ(DocSections(doc).GetSection(1)->HeadersFooters[hfHeader], nullptr);
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, header);
  // With the copy deleted, editing returns to the first section's header at the start of the
  // story.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(DocCore(doc).StoryStart(stHeadersFooters), 0));
}

// ---------------------------------------------------------------------------
// Document and field properties

TEST(DocumentProperties, TheProgramsPartStaysWhenTheUsersPartChanges) {
  TFakeDocHost host;
  TUndoTestDoc d("a");
  TDoc& doc = d.Doc();
  DocInfo(doc).Properties.Title = u"Old";
  DocInfo(doc).Properties.Auto.Revision = 4;
  TDocProps props;
  props.Title = u"New";
  props.Keywords = u"k";
  // This revision must be ignored: the document keeps its own 4 through both the change and the
  // undo.
  props.Auto.Revision = 99;
  RunOperation(doc, [&] { DocInfo(doc).ChangeDocProps(props); });
  EXPECT_EQ(DocInfo(doc).Properties.Title, u"New");
  EXPECT_EQ(DocInfo(doc).Properties.Keywords, u"k");
  EXPECT_EQ(DocInfo(doc).Properties.Auto.Revision, 4);
  EXPECT_TRUE(DocInfo(doc).DocPropsChanged);
  DocUndo(doc).Undo();
  EXPECT_EQ(DocInfo(doc).Properties.Title, u"Old");
  EXPECT_EQ(DocInfo(doc).Properties.Keywords, u"");
  EXPECT_EQ(DocInfo(doc).Properties.Auto.Revision, 4);
}

TEST(FieldProperties, EachFieldGetsTheTypeAndItsOwnArguments) {
  TFakeDocHost host;
  InitConstants(1024, 96, 1024);
  TUndoTestDoc d("a");
  TDoc& doc = d.Doc();
  TField* a = DocFields(doc).NewStoryField(fkField);
  TField* b = DocFields(doc).NewStoryField(fkField);
  a->Code = u"PAGE";
  // Arguments go to the fields by position, after the type's name. An empty argument gives the
  // bare name, with no trailing space.
  RunOperation(doc, [&] { DocFields(doc).ChangeFieldProps({a, b}, 37, {u"Mark \\h", u""}); });
  EXPECT_EQ(a->TypeId, 37);
  EXPECT_EQ(a->Code, u"PAGEREF Mark \\h");
  EXPECT_EQ(b->Code, u"PAGEREF");
  DocUndo(doc).Undo();
  EXPECT_EQ(a->Code, u"PAGE");
  // The field was never given a type before the edit, so undo returns it to 0.
  EXPECT_EQ(a->TypeId, 0);
}

}  // namespace
