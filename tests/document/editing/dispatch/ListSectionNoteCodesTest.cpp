// The list, section, note and document-property codes of the dispatcher:
// each runs its routine as one named undoable step of a windowed document,
// the list labels the step put out of date are numbered again by the
// post-edit work, and a code whose record is missing records nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Sections.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/List.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/sections/StoryText.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace listsectionnotecodestest {

namespace {

// A numbered list whose level n reads "<n+1 numbers>.", indented by
// 720 (n + 1) twips.
TAutoList* AddNumberedList(TDoc& doc) {
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  for (int n = 0; n < ListLevelCount; ++n) {
    TListLevel& level = list->Levels[n];
    // The loop below appends, so the text has to start empty. A level's number stands in the text
    // as the character of that value: level 1 gets char 0, '.', char 1, '.', and its label shows
    // two numbers. The comma operator keeps both appends inside the loop.
    level.LevelText.clear();
    for (int k = 0; k <= n; ++k) level.LevelText += char16_t(k), level.LevelText += u'.';
    ParFormatSetProp(level.ParFormat, ppLeftIndent, 720 * (n + 1));
    // Negative, so the first line starts 360 twips left of the paragraph's left indent.
    ParFormatSetProp(level.ParFormat, ppFirstIndent, -360);
  }
  return list;
}

// Selects whole paragraphs as one range. GetParLength counts the end mark, so the mark of the last
// paragraph is inside the range and the caret sits behind it. Item 0 can be filled right after
// Reset because a reset selection still has one range.
void SelectPars(TDoc& doc, int32_t first, int32_t last) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), first, 0, last, DocCore(doc).GetParLength(last));
  DocSelection(doc).Caret = TCaretPos{MakePos(last, DocCore(doc).GetParLength(last)), 0, 0};
}

std::string Text(TDoc& doc, int32_t par) { return ShowPars(doc, par, par); }

// Built from single characters because the level number is a zero character, which would end an
// ordinary string literal early. Level 0 then reads "(1)".
const std::u16string Parenthesised{u'(', char16_t(0), u')'};

// The records the test hands to a code; each case fills what its code reads.
struct TRecords {
  TAutoList* List = nullptr;
  // A definition that belongs to the test and not to the document. It serves as the new definition
  // in one case and as a copy of the old character format in another.
  TAutoList Definition;
  TTextRange Range{};
  TSectionProps Section = DefaultSectionProps();
  // Par and Byte are members, not locals of a Setup, because Data and First may point at them and
  // are read after Setup has returned.
  int32_t Par = 0;
  uint8_t Byte = 0;
  TInsertNote_Options Note;
  TDocProps Props;
  // Data and First become the first two record pointers of DoOperation; a code that works from the
  // selection alone leaves them null. They can point into this same object, so it must not be
  // copied or moved between Setup and the operation.
  void* Data = nullptr;
  const void* First = nullptr;
};

// One row of the table: Description builds the document, Setup prepares it, Code runs with the
// record pointers, and Name is what the undo step must be called. Check runs twice, so it may not
// rely on running only once.
struct TCodeCase {
  const char* Title;
  uint8_t Code;
  const char* Description;
  // Sets the selection and the records before the operation.
  std::function<void(TDoc&, TRecords&)> Setup;
  const char* Name;
  // Checks the document after the operation (and again after redo).
  std::function<void(TDoc&, TRecords&)> Check;
};

class ListSectionNoteCodes : public ::testing::Test {
 protected:
  // List labels are laid out with the fonts of the font manager.
  TFontManager Fonts;
  // The fixture is built before the test body and destroyed after it, so the host and the view
  // outlive the documents the tests create.
  TFakeDocHost Host;
  TLineLayoutService View;
};

// Every row goes through the same course on a document of its own: snapshot, operation, Check,
// undo, comparison with the snapshot, redo, Check again.
TEST_F(ListSectionNoteCodes, EachCodeIsOneNamedStepThatUndoRestores) {
  const char* const TwoPars = "one\ntwo";
  const std::vector<TCodeCase> cases = {
      {"the selected paragraphs go into a list", ocApplyList, TwoPars,
       [](TDoc& d, TRecords& r) {
         r.List = AddNumberedList(d);
         SelectPars(d, 0, 1);
         r.Data = r.List;
       },
       "Lists",
       [](TDoc& d, TRecords& r) {
         EXPECT_EQ(DocLists(d).GetParList(0), r.List);
         EXPECT_EQ(DocLists(d).GetParList(1), r.List);
       }},
      {"the selected paragraph leaves its list", ocRemoveList, TwoPars,
       [](TDoc& d, TRecords& r) {
         r.List = AddNumberedList(d);
         DocLists(d).SetParList(0, r.List, 0);
         DocLists(d).SetParList(1, r.List, 0);
         // Only the second paragraph is selected. No record is given, so the code works from the
         // selection, and the first paragraph must keep its list.
         SelectPars(d, 1, 1);
       },
       "Lists",
       [](TDoc& d, TRecords& r) {
         EXPECT_EQ(DocLists(d).GetParList(0), r.List);
         EXPECT_EQ(DocLists(d).GetParList(1), nullptr);
       }},
      {"every paragraph leaves the list", ocDeleteListDefinition, TwoPars,
       [](TDoc& d, TRecords& r) {
         r.List = AddNumberedList(d);
         DocLists(d).SetParList(0, r.List, 0);
         DocLists(d).SetParList(1, r.List, 0);
         // The selection covers only the first paragraph, yet both must leave the list: here the
         // list in Data decides, not the selection.
         SelectPars(d, 0, 0);
         r.Data = r.List;
       },
       "Lists",
       [](TDoc& d, TRecords&) {
         EXPECT_EQ(DocLists(d).GetParList(0), nullptr);
         EXPECT_EQ(DocLists(d).GetParList(1), nullptr);
       }},
      {"the selected paragraph starts a copy of its list", ocApplyListCopy, TwoPars,
       [](TDoc& d, TRecords& r) {
         r.List = AddNumberedList(d);
         DocLists(d).SetParList(0, r.List, 0);
         DocLists(d).SetParList(1, r.List, 0);
         SelectPars(d, 1, 1);
         r.Data = r.List;
       },
       "Lists",
       [](TDoc& d, TRecords& r) {
         EXPECT_EQ(DocLists(d).GetParList(0), r.List);
         EXPECT_NE(DocLists(d).GetParList(1), r.List);
         EXPECT_NE(DocLists(d).GetParList(1), nullptr);
         // In the shared list this paragraph was the second item; in the copy it is the first,
         // hence "1. " and not "2. ".
         EXPECT_EQ(DocLists(d).GetListLabelText(1), u"1. ") << "the copy numbers from its start";
       }},
      {"labels become typed text", ocConvertToManualList, TwoPars,
       [](TDoc& d, TRecords& r) {
         r.List = AddNumberedList(d);
         DocLists(d).SetParList(0, r.List, 0);
         DocLists(d).SetParList(1, r.List, 0);
         // The numbering call in the loop below runs before Setup, when this list does not exist
         // yet. The labels are numbered here so that there are current ones to turn into text.
         DocLists(d).RenumberListLabels();
         SelectPars(d, 0, 0);
         r.Data = r.List;
       },
       "Lists",
       [](TDoc& d, TRecords&) {
         EXPECT_EQ(DocLists(d).GetParList(0), nullptr);
         // Only the label itself is compared; what separates it from the old text is left open.
         EXPECT_EQ(Text(d, 0).substr(0, 2), "1.");
         EXPECT_EQ(Text(d, 1).substr(0, 2), "2.");
       }},
      {"the selected level's labels grow", ocFormatListLevel, TwoPars,
       [](TDoc& d, TRecords& r) {
         r.List = AddNumberedList(d);
         DocLists(d).SetParList(0, r.List, 0);
         SelectPars(d, 0, 0);
         // Keeps the old character format, because the operation changes the list's own level and
         // the check needs something to compare it with.
         r.Definition.Levels[0].CharFormat = r.List->Levels[0].CharFormat;
         r.Byte = 1;
         r.Data = &r.Byte;
       },
       "Lists",
       [](TDoc&, TRecords& r) {
         EXPECT_NE(std::memcmp(&r.List->Levels[0].CharFormat, &r.Definition.Levels[0].CharFormat, sizeof(TCharFormat)),
                   0);
       }},
      {"a list takes a new definition", ocChangeListDefinition, TwoPars,
       [](TDoc& d, TRecords& r) {
         r.List = AddNumberedList(d);
         DocLists(d).SetParList(0, r.List, 0);
         SelectPars(d, 0, 0);
         // Copied first and then changed in one level text, so the new definition differs from the
         // old one only there.
         r.Definition.Assign(*r.List);
         r.Definition.Levels[0].LevelText = Parenthesised;
         r.Data = r.List;
         r.First = &r.Definition;
       },
       "Lists",
       [](TDoc& d, TRecords& r) {
         EXPECT_EQ(r.List->Levels[0].LevelText, Parenthesised);
         EXPECT_EQ(DocLists(d).GetListLabelText(0), u"(1) ");
       }},
      {"the sections take the line between", ocFormatSections, "a{S}\nb",
       [](TDoc& d, TRecords& r) {
         // The range takes in the main text and with it both sections, so the check looks at the
         // two of them.
         DocText(d).GetMainTextRange(r.Range);
         r.Section.BreakKind = 255;
         r.Section.ColumnCount = INT32_MIN;
         r.Section.EqualWidth = INT32_MIN;
         r.Section.LineBetween = 1;
         r.Data = &r.Range;
         r.First = &r.Section;
       },
       "format sections",
       [](TDoc& d, TRecords&) {
         EXPECT_EQ(DocSections(d).GetSection(0)->Props.LineBetween, 1);
         EXPECT_EQ(DocSections(d).GetSection(1)->Props.LineBetween, 1);
       }},
      {"a break changes kind", ocChangeSectionBreak, "a{S}\nb",
       [](TDoc& d, TRecords& r) {
         // Set directly, before the snapshot is taken, so that it belongs to the starting state
         // and the odd-page break is a real change.
         DocSections(d).GetSection(0)->Props.BreakKind = sbNextPage;
         r.Par = 0;
         r.Byte = sbOddPage;
         r.Data = &r.Par;
         r.First = &r.Byte;
       },
       "change section break",
       [](TDoc& d, TRecords&) { EXPECT_EQ(DocSections(d).GetSection(0)->Props.BreakKind, sbOddPage); }},
      {"a break goes and the next section takes the format", ocAssignSectionFormat, "a{S}\nb",
       [](TDoc& d, TRecords& r) {
         // The section table is brought up to date before pointers are taken from it. The check
         // does so again, since the removed break leaves one section where there were two.
         DocSections(d).UpdateSectionTable();
         r.Data = DocSections(d).GetSection(1);
         r.First = DocSections(d).GetSection(0);
       },
       "format sections",
       [](TDoc& d, TRecords&) {
         DocSections(d).UpdateSectionTable();
         EXPECT_EQ(DocSections(d).SectionCount(), 1);
         EXPECT_EQ(DocSections(d).GetSection(0)->PageParams.PageWidth, 10000) << "the first section's page setup";
       }},
      {"a footnote at the caret", ocInsertNote, "ab",
       [](TDoc& d, TRecords& r) {
         // The caret stands between the two letters, and the selection is emptied at the same
         // place so that both name one position.
         DocSelection(d).Caret = TCaretPos{MakePos(0, 1), 0, 0};
         DocSelection(d).Selection->Reset();
         MakeEmptyRange(*DocSelection(d).Selection->GetItem(0), 0, 1);
         r.Note.Story = 1;
         r.Data = &r.Note;
       },
       "footnotes/endnotes",
       [](TDoc& d, TRecords&) {
         std::vector<TField*> references;
         DocNotes(d).ListNoteReferences(references);
         ASSERT_EQ(references.size(), 1u);
         EXPECT_EQ(references[0]->Result, u"1");
       }},
      {"the note separators change", ocSetNoteSeparator, "a",
       [](TDoc&, TRecords& r) {
         r.Byte = 1;
         r.Data = &r.Byte;
       },
       "format sections", [](TDoc& d, TRecords&) { EXPECT_EQ(DocNotes(d).NoteSeparators, 1); }},
      {"the document's properties change", ocSetDocumentProperties, "a",
       [](TDoc& d, TRecords& r) {
         // A full copy of the current properties with a new title, so that the step changes
         // nothing but the title.
         r.Props = DocInfo(d).Properties;
         r.Props.Title = u"Report";
         r.Data = &r.Props;
       },
       "change document properties", [](TDoc& d, TRecords&) { EXPECT_EQ(DocInfo(d).Properties.Title, u"Report"); }},
  };
  for (const TCodeCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TUndoTestDoc t(c.Description);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    DocLists(doc).RenumberListLabels();
    TRecords r;
    c.Setup(doc, r);
    EXPECT_TRUE(GetOperationCodeInfo(c.Code).Wired);
    // The bytes of one text position at the end of the snapshot are cut off and take no part in
    // the comparisons below.
    const std::string before = Snapshot(doc).substr(0, Snapshot(doc).size() - sizeof(TTextPos));
    // These are separately owned copies, so they keep the old definitions while the operation
    // changes the document's lists.
    const std::vector<std::unique_ptr<TAutoList>> listsBefore = DocLists(doc).SaveAutoLists();
    // The separators and the title are saved apart from the snapshot and compared on their own
    // after the undo.
    const uint8_t separatorsBefore = DocNotes(doc).NoteSeparators;
    const std::u16string titleBefore = DocInfo(doc).Properties.Title;
    // The view is shared by all rows and its counter runs on, so only the difference made by this
    // operation is checked.
    const int repaints = View.Repaints;
    DocState(doc).DoOperation(c.Code, r.Data, r.First, nullptr, nullptr, nullptr);
    ASSERT_NE(DocUndo(doc).UndoList, nullptr);
    // An assertion and not an expectation, because Items(0) is read next. A failure ends the whole
    // test, including the rows still to come.
    ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
    const TOperation& op = *static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0));
    EXPECT_STREQ(op.Name(), c.Name);
    EXPECT_EQ(View.Repaints, repaints + 1);
    // The post-edit work numbered the labels the step put out of date.
    EXPECT_FALSE(DocCore(doc).Mode(mfListLabelsStale));
    // Zero means that the modes pushed during the operation have all been popped again.
    EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
    c.Check(doc, r);
    const std::string after = Snapshot(doc).substr(0, Snapshot(doc).size() - sizeof(TTextPos));
    DocUndo(doc).Undo();
    // Only as many bytes as the old snapshot had are compared, so a longer snapshot passes if it
    // begins the same way.
    EXPECT_TRUE(Snapshot(doc).substr(0, before.size()) == before);
    EXPECT_EQ(DocNotes(doc).NoteSeparators, separatorsBefore);
    EXPECT_EQ(DocInfo(doc).Properties.Title, titleBefore);
    // A list copy that a step added stays defined, with no paragraph in it.
    ASSERT_GE(DocLists(doc).AutoLists.size(), listsBefore.size());
    // Goes by the old count: lists are matched by index, and a copy added behind them is not
    // compared. The assertion above keeps the index in range.
    for (size_t i = 0; i < listsBefore.size(); ++i)
      EXPECT_TRUE(AutoListsEqual(*DocLists(doc).AutoLists[i], *listsBefore[i], 0)) << "list " << i;
    DocUndo(doc).Redo();
    EXPECT_TRUE(Snapshot(doc).substr(0, after.size()) == after);
    // The same records are used after undo and redo, so r.List must still be the very list object
    // that the document uses.
    c.Check(doc, r);
  }
}

// The post-edit work shows what the step queued: the selection it worked
// on, or the caret it moved.
TEST_F(ListSectionNoteCodes, TheWindowShowsTheSelectionOrCaretTheStepLeaves) {
  {
    TUndoTestDoc t("one\ntwo\nthree");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    TAutoList* list = AddNumberedList(doc);
    SelectPars(doc, 0, 1);
    DocState(doc).DoDataOperation(ocApplyList, list);
    ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(0, 0));
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos.Par, 1);
    // The test never numbers the labels itself; "2. " on the second paragraph comes from the work
    // done after the operation.
    EXPECT_EQ(DocLists(doc).GetListLabelText(1), u"2. ");
  }
  {
    TUndoTestDoc t("ab");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    DocSelection(doc).Caret = TCaretPos{MakePos(0, 1), 0, 0};
    DocSelection(doc).Selection->Reset();
    MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), 0, 1);
    TInsertNote_Options note;
    DocState(doc).DoDataOperation(ocInsertNote, &note);
    // Behind the note number and its space in the new body.
    EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stFootnotes);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 2);
    EXPECT_FALSE(DocSelection(doc).HasSelection());
  }
}

// DoSimpleOperation passes no records, so each code finds null where it expects one. It must leave
// the text, the undo list and the mode flag untouched.
TEST_F(ListSectionNoteCodes, AMissingRecordRecordsNothing) {
  for (uint8_t code : {ocApplyList, ocDeleteListDefinition, ocApplyListCopy, ocConvertToManualList,
                       ocChangeListDefinition, ocFormatSections, ocChangeSectionBreak, ocAssignSectionFormat,
                       ocChangeFieldProperties, ocInsertNote, ocConvertNotes, ocSetDocumentProperties}) {
    SCOPED_TRACE(static_cast<int>(code));
    TUndoTestDoc t("a{S}\nb");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    // The whole snapshot is compared here, with the tail that the step test cuts off, since
    // nothing at all may change.
    const std::string before = Snapshot(doc);
    DocState(doc).DoSimpleOperation(code);
    EXPECT_TRUE(Snapshot(doc) == before);
    // The undo list may not have been created yet, which counts as empty.
    EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
    EXPECT_FALSE(DocCore(doc).Mode(mfLastOperationHadRecords));
  }
}

}  // namespace

}  // namespace listsectionnotecodestest
