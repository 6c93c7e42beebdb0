// The enabled and checked rules as tables over small fixture documents: no
// document, a read-only one, the caret in a table, in a header, in a note,
// a picture selected, undo available or not.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/lists/AutoList.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/ui/commands/manager/CommandTestSupport.h"
#include "ui/commands/manager/CommandEnabledRules.h"

namespace commandrulestest {

namespace {

// Paragraph 0 before, 1 to 4 the first row (4 its end), 5 to 8 the second.
const char* const TableDoc =
    "before\n"
    "[table=1]A{cell}\n[table=1]B{cell}\n[table=1]C{cell}\n{row:r1 0 1000 3000 4320}\n"
    "[table=1]D{cell}\n[table=1]E{cell}\n[table=1]F{cell}\n{row:r2 0 1000 3000 4320}\n"
    "after";

void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  DocSelection(doc).Caret = TCaretPos{MakePos(endPar, endOffset), 0, 0};
}

void CaretAt(TDoc& doc, int32_t par, int32_t offset) { Select(doc, par, offset, par, offset); }

// One expectation: the id, whether it is enabled and, when refused, the
// reason code it leaves.
struct TRule {
  TCommandId Id;
  bool Enabled;
  int Reason = -1;
};

class CommandRules : public CommandTest {
 protected:
  CommandRules() : FScoped(Run) {}
  // Every expectation against the range or drop-down rule (the executors
  // are all there, so only the rules decide).
  void Expect(std::initializer_list<TRule> rules) {
    for (const TRule& r : rules) {
      EXPECT_EQ(IsCommandEnabled(r.Id), r.Enabled) << r.Id;
      if (!r.Enabled && r.Reason >= 0) {
        EXPECT_EQ(Reason(), UnavailableReasonText(static_cast<uint8_t>(r.Reason))) << r.Id;
      }
    }
  }
  TRecordingExecutor Run;

 private:
  TScopedExecutor FScoped;
};

TEST_F(CommandRules, WithoutADocument) {
  Expect({{100, true},        {120, true},        {1500, true},       {1506, true},     {3485, true},
          {4230, true},       {100000, true},     {3340, false, 0},   {9080, false, 0}, {12120, false, 0},
          {15000, false, 0},  {180, false, 0},    {209050, false, 0}, {200600, true},   {90400, false, 27},
          {8122, false, 100}, {8126, false, 102}, {3460, false, 18},  {5200, false, 0}, {5205, false, 72},
          {810, false, 0},    {360, true}});
}

TEST_F(CommandRules, PlainDocument) {
  TTestDoc t("first paragraph\nsecond paragraph\nthird");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  CaretAt(doc, 0, 3);
  // Without a selection: Copy needs one, case changes need the word option.
  Expect({{3340, false, 7},   {3500, false, 7},  {3920, false, 7},  {3980, false, 7},  {9080, true},
          {12120, true},      {3840, false, 5},  {3860, false, 6},  {4510, false, 60}, {15910, false, 82},
          {15000, false, 83}, {4541, false, 30}, {4601, false, 94}, {5075, false, 77}, {5076, false, 78},
          {5062, false, 79},  {7300, false, 89}, {9380, false, 88}, {3360, false, 9},  {12040, false, 19},
          {9040, false, 20},  {3511, false, 74}, {5351, false, 96}, {15900, true},     {180, false, 1}});
  // One paragraph selected.
  Select(doc, 0, 0, 0, 5);
  Expect({{3340, true}, {3500, true}, {3920, false, 12}, {3930, false, 12}, {3980, true}});
  // Two paragraphs.
  Select(doc, 0, 2, 1, 4);
  Expect({{3920, true}, {3930, true}});
  // A page break inside them stops sorting.
  Select(doc, 1, 0, 2, 2);
  Expect({{3930, true}});
  // Undo and redo follow the undo position.
  DocUndo(doc).UndoIndex = 0;
  Expect({{3840, true}, {3880, true}, {3860, false, 6}});
  DocUndo(doc).UndoIndex = -1;
}

TEST_F(CommandRules, FormatBrushRefusesWhatItWouldChange) {
  TTestDoc t("text");
  SetActiveDoc(&t.Doc());
  SetMouseFormatTool(mftFormatBrush);
  Expect({{706, false, 21},
          {9020, false, 21},
          {12020, false, 21},
          {3510, false, 21},
          {15800, false, 21},
          {209150, false, 21},
          {9080, true},
          {12120, true},
          {209050, true}});
}

TEST_F(CommandRules, PictureSelected) {
  TTestDoc t("a{shape}b");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  TShape picture(&doc);
  TShape floating(&doc);
  floating.Props.WrapKind = wkSquare;
  DocObjects(doc).SelectedShapes = {&picture};
  // Formatting is inapplicable; Copy copies the picture.
  Expect({{9080, false, 104},
          {12120, false, 104},
          {212100, false, 104},
          {3340, true},
          {15000, true},
          {15090, false, 84},
          {15088, true},
          {15089, false, 106},
          {8050, true}});
  DocObjects(doc).SelectedShapes = {&picture, &floating};
  Expect({{15090, true}, {15088, false, 105}});
  DocObjects(doc).SelectedShapes.clear();
}

TEST_F(CommandRules, CaretInATable) {
  TTestDoc t(TableDoc);
  TDoc& doc = t.Doc();
  DocFiles(doc).HasTables = true;
  SetActiveDoc(&doc);
  CaretAt(doc, 2, 0);
  Expect(
      {{15910, true}, {16000, true}, {16112, true}, {15900, false, 13}, {16190, true}, {16155, true}, {16120, true}});
  // At a row end the row-end rules refuse.
  CaretAt(doc, 4, 0);
  Expect({{9080, false, 8}, {12120, false, 8}, {4531, false, 8}, {16120, false, 8}, {209050, false, 8}});
  // Outside the table.
  CaretAt(doc, 0, 1);
  Expect({{15910, false, 82}, {16190, false, 82}, {15900, true}});
  // The second row alone is not where header rows start.
  CaretAt(doc, 6, 0);
  Expect({{16190, false, 90}});
  t.Row("r1").Def.Header = 1;
  Expect({{16190, true}});
}

TEST_F(CommandRules, PasteIntoATable) {
  TTestDoc t(TableDoc);
  TDoc& doc = t.Doc();
  DocFiles(doc).HasTables = true;
  SetActiveDoc(&doc);
  Host.Pasteable = true;
  Host.TableKind = 2;  // whole rows were copied
  CaretAt(doc, 2, 0);
  Expect({{3360, true}, {3381, true}, {3383, true}, {3382, false}});
  EXPECT_EQ(GetCommandManager().TablePasteKind, 2);
  // The clipboard is read again only after it changed.
  const int reads = Host.ClipboardReads;
  EXPECT_TRUE(IsCommandEnabled(cmdPaste));
  EXPECT_EQ(Host.ClipboardReads, reads);
  // With a selection the table pastes are refused.
  Select(doc, 1, 0, 2, 1);
  Expect({{3360, true}, {3381, false}});
  // Whole columns go in as new columns only from the first row.
  CommandStateFlags() |= csfClipboardChanged;
  Host.TableKind = 1;
  CaretAt(doc, 2, 0);
  EXPECT_TRUE(IsCommandEnabled(cmdPasteAsNewColumns));
  CaretAt(doc, 6, 0);
  EXPECT_FALSE(IsCommandEnabled(cmdPasteAsNewColumns));
  EXPECT_EQ(GetCommandManager().ChoosePasteCommand(), 3383);
  // An empty clipboard.
  CommandStateFlags() |= csfClipboardChanged;
  Host.Pasteable = false;
  Expect({{3360, false, 9}});
  EXPECT_EQ(GetCommandManager().ChoosePasteCommand(), 3360);
}

TEST_F(CommandRules, HeaderBeingEdited) {
  TTestDoc t("{<mark:1}text{>mark}\nmore");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  CaretAt(doc, 0, 1);
  DocSections(doc).EditedHeaderFooter = &t.Field("mark");
  Expect({{3002, false, 22},
          {4531, false, 22},
          {5300, false, 22},
          {15600, false, 22},
          {7300, true},
          {7410, true},
          {9080, true}});
  DocSections(doc).EditedHeaderFooter = nullptr;
  Expect({{3002, true}, {7410, false, 89}});
}

TEST_F(CommandRules, CaretInANote) {
  TTestDoc t("main{noteref}\n#footnotes\nthe note");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  const int32_t note = DocCore(doc).GetStoryStart(stFootnotes);
  CaretAt(doc, note, 2);
  Expect({{3002, false, 23}, {4600, false, 23}, {3080, false, 23}, {9080, true}});
  CaretAt(doc, 0, 1);
  Expect({{3002, true}});
}

TEST_F(CommandRules, ViewsAndWindows) {
  TTestDoc t("text");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  // The browse object page needs Print Layout.
  const int32_t kind = GeneralOptions.NavObjType;
  GeneralOptions.NavObjType = 4;
  DocView(doc).ViewMode = vmDraft;
  Expect({{4225, false}, {4226, false}, {6020, false, 3}, {8110, false, 3}, {6065, false, 3}, {6060, true}});
  GeneralOptions.NavObjType = 3;
  Expect({{4225, true}});
  GeneralOptions.NavObjType = kind;
  DocView(doc).ViewMode = vmDraftWrapped;
  Expect({{6060, false, 26}, {6171, false, 26}});
  DocView(doc).ViewMode = vmPrintLayout;
  DocView(doc).PrintPreview = 1;
  Expect({{6000, false, 24}, {8100, false, 24}, {16100, false, 24}});
  DocView(doc).PrintPreview = 0;
  // Full screen keeps only what "FS_GUI" allows.
  const uint32_t fs = ViewOptions.FS_GUI;
  Host.FullScreen = true;
  ViewOptions.FS_GUI = 0;
  Expect({{6060, false, 25}, {6500, false, 25}, {6070, false}, {6140, false}});
  ViewOptions.FS_GUI = 0x44;
  Expect({{6060, true}, {6140, true}});
  ViewOptions.FS_GUI = fs;
  Host.FullScreen = false;
  // Activating document #3 needs three documents.
  Host.Documents = 2;
  Expect({{90106, true}, {90107, false, 101}, {90400, true}});
}

TEST_F(CommandRules, StartAndResumeLists) {
  TTestDoc t("one\ntwo\nthree\nplain\nfour");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = 1;
  for (int32_t p : {0, 1, 2}) DocLists(doc).SetParList(p, list, 0);
  ASSERT_TRUE(list->IsNumberedLevel(0));
  CaretAt(doc, 0, 0);
  Expect({{9350, false, 43}, {9351, false, 44}, {9380, true}});
  CaretAt(doc, 1, 0);
  Expect({{9350, true}, {9351, false, 44}});
  // A later list like the first one can resume it.
  TAutoList* second = DocLists(doc).AddAutoList(NewAutoList());
  second->Assign(*list);
  DocLists(doc).SetParList(4, second, 0);
  CaretAt(doc, 4, 0);
  Expect({{9351, true}, {9350, false, 43}});
  CaretAt(doc, 3, 0);
  Expect({{9350, false, 88}});
}

TEST_F(CommandRules, Hyperlinks) {
  TTestDoc t("see {<one:0:88}the site{>one} and {<two:0:88}http://b.example{>two}");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  t.Field("one").Code = u"HYPERLINK \"http://a.example\"";
  t.Field("two").Code = u"HYPERLINK \"http://b.example\"";
  // The caret in the first link: one link, whose text is not its address.
  CaretAt(doc, 0, 6);
  Expect({{4541, true}, {4545, true}, {4561, true}});
  // The second shows its address already.
  CaretAt(doc, 0, 20);
  Expect({{4541, true}, {4561, false, 31}});
  // Both selected.
  Select(doc, 0, 0, 0, 30);
  Expect({{4541, false, 30}, {4565, true}, {4561, true}});
  CaretAt(doc, 0, 1);
  Expect({{4545, false, 0}});
}

TEST_F(CommandRules, SortingKeepsFieldsAndBreaksWhole) {
  TTestDoc t("alpha {<bm}one\ntwo{>bm}\nthree{page}\nfour\nfive");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  // The bookmark from paragraph 0 to 1 lies whole inside.
  Select(doc, 0, 0, 1, 3);
  Expect({{3930, true}});
  // A span from its middle on cuts it.
  Select(doc, 0, 8, 2, 2);
  Expect({{3930, false, 15}});
  // Paragraphs 2 and 3: a page break.
  Select(doc, 2, 0, 3, 2);
  Expect({{3930, false, 16}, {3931, false, 16}});
  Select(doc, 3, 0, 4, 2);
  Expect({{3930, true}});
}

TEST_F(CommandRules, SelectionFactsHoldForOneRefresh) {
  TTestDoc t(TableDoc);
  TDoc& doc = t.Doc();
  DocFiles(doc).HasTables = true;
  SetActiveDoc(&doc);
  CaretAt(doc, 2, 0);
  BeginCommandRefresh();
  EXPECT_TRUE(IsCommandEnabled(cmdInsertRowsAbove));
  // Within one refresh the facts are computed once.
  CaretAt(doc, 0, 1);
  EXPECT_TRUE(IsCommandEnabled(cmdInsertRowsAbove));
  EndCommandRefresh();
  EXPECT_FALSE(IsCommandEnabled(cmdInsertRowsAbove));
  // A new refresh starts afresh.
  BeginCommandRefresh();
  EXPECT_FALSE(IsCommandEnabled(cmdInsertRowsAbove));
  EndCommandRefresh();
}

// ---------------------------------------------------------------- checked states

TEST_F(CommandRules, CheckedFormattingReadsSelectionBrushOrNothing) {
  TTestDoc t("text");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  DocFormats(doc).CurrentCharFormat = GetDefaultCharFormat();
  DocFormats(doc).CurrentCharFormat[cpBold] = UndefinedProp;  // bold and plain selected
  DocFormats(doc).CurrentCharFormat[cpUnderline] = 3;
  DocFormats(doc).SelectionParFormat = GetDefaultParFormat();
  ParFormatSetProp(DocFormats(doc).SelectionParFormat, ppLineRule, 1);
  ParFormatSetProp(DocFormats(doc).SelectionParFormat, ppLineSpacing, 240);
  ParFormatSetProp(DocFormats(doc).SelectionParFormat, ppAlignment, 2);
  struct TCase {
    TCommandId Id;
    int Checked;
  };
  for (const TCase& c :
       {TCase{12120, csMixed}, TCase{12140, csUnchecked}, TCase{12162, csChecked}, TCase{12160, csUnchecked},
        TCase{9180, csChecked}, TCase{9200, csUnchecked}, TCase{9082, csChecked}, TCase{9080, csUnchecked}}) {
    EXPECT_EQ(GetCommandChecked(c.Id), c.Checked) << c.Id;
  }
  // Single and double spaced paragraphs together.
  ParFormatSetProp(DocFormats(doc).SelectionParFormat, ppLineSpacing, UndefinedProp);
  EXPECT_EQ(GetCommandChecked(cmdSingleSpacing), csMixed);

  // The Format Brush's own records answer for its commands.
  TFormatBrush& brush = GetFormatBrush();
  const TFormatBrush saved = brush;
  brush.CharFormat = UndefinedCharFormat();
  brush.CharFormat[cpBold] = 1;
  SetMouseFormatTool(mftFormatBrush);
  EXPECT_EQ(GetCommandChecked(cmdBold), csChecked);
  EXPECT_EQ(GetCommandChecked(cmdFormatBrushTool), csChecked);
  EXPECT_EQ(GetCommandChecked(cmdLoadIntoBrush), csChecked);
  SetMouseFormatTool(mftNone);
  brush = saved;

  // With an object selected every formatting toggle reads as mixed.
  TShape picture(&doc);
  DocObjects(doc).SelectedShapes = {&picture};
  EXPECT_EQ(GetCommandChecked(cmdBold), csMixed);
  EXPECT_EQ(GetCommandChecked(cmdSingleSpacing), csMixed);
  DocObjects(doc).SelectedShapes.clear();
}

TEST_F(CommandRules, CheckedZoomAndWrapping) {
  TTestDoc t("a{shape}b");
  TDoc& doc = t.Doc();
  SetActiveDoc(&doc);
  DocView(doc).FitMode = zfNone;
  DocZoom(doc).Zoom = 100;
  EXPECT_EQ(GetCommandChecked(cmdZoom100), csChecked);
  DocZoom(doc).Zoom = 120;
  EXPECT_EQ(GetCommandChecked(cmdZoom100), csUnchecked);
  DocView(doc).FitMode = zfWholePage;
  DocZoom(doc).Zoom = 37;
  EXPECT_EQ(GetCommandChecked(cmdZoomWholePage), csChecked);
  EXPECT_EQ(GetCommandChecked(cmdZoom100), csUnchecked);
  EXPECT_EQ(GetCommandChecked(6180), csUnchecked);

  TShape inLine(&doc), square(&doc), behind(&doc);
  square.Props.WrapKind = wkSquare;
  behind.Props.WrapKind = wkNone;
  behind.Props.SetProp(spBehindDocument, 1);
  DocObjects(doc).SelectedShapes = {&inLine};
  EXPECT_EQ(GetCommandChecked(cmdWrapInLine), csChecked);
  DocObjects(doc).SelectedShapes = {&inLine, &square};
  EXPECT_EQ(GetCommandChecked(cmdWrapInLine), csMixed);
  EXPECT_EQ(GetCommandChecked(cmdWrapSquare), csMixed);
  DocObjects(doc).SelectedShapes = {&behind};
  EXPECT_EQ(GetCommandChecked(cmdWrapBehindText), csChecked);
  EXPECT_EQ(GetCommandChecked(cmdWrapInFrontOfText), csUnchecked);
  DocObjects(doc).SelectedShapes.clear();
  EXPECT_EQ(GetCommandChecked(cmdWrapInLine), csUnchecked);
}

TEST_F(CommandRules, CheckedOptionsAndTools) {
  const uint32_t general = GeneralOptions.Flags, edit = EditOptions.Flags;
  GeneralOptions.Flags |= 0x20000;  // bookmarks by name
  EditOptions.Flags |= 0x10000;     // instances not highlighted
  EXPECT_EQ(GetCommandChecked(cmdSortBookmarksByName), csChecked);
  EXPECT_EQ(GetCommandChecked(cmdSortBookmarksByLocation), csUnchecked);
  EXPECT_EQ(GetCommandChecked(cmdHighlightInstances), csUnchecked);
  GeneralOptions.Flags = general;
  EditOptions.Flags = edit;
  EXPECT_EQ(GetCommandChecked(cmdSortBookmarksByLocation), csChecked);
  SetMouseFormatTool(mftHighlight);
  EXPECT_EQ(GetCommandChecked(cmdHighlightTool), csChecked);
  EXPECT_EQ(GetCommandChecked(cmdFormatBrushTool), csUnchecked);
  // Selected documents: the host tells the read-only mix.
  Host.Counts[TCommandCount::SelectedDocsReadOnly] = csMixed;
  EXPECT_EQ(GetCommandChecked(cmdDocumentsReadOnly), csMixed);
  // Ids without a rule, and document rules without a document.
  EXPECT_EQ(GetCommandChecked(cmdCopy), csUnchecked);
  EXPECT_EQ(GetCommandChecked(cmdBold), csUnchecked);
}

TEST_F(CommandRules, CheckedHeaderRowsOfTheSelection) {
  TTestDoc t(TableDoc);
  TDoc& doc = t.Doc();
  DocFiles(doc).HasTables = true;
  SetActiveDoc(&doc);
  t.Row("r1").Def.Header = 1;
  CaretAt(doc, 2, 0);
  EXPECT_EQ(GetCommandChecked(cmdRepeatHeaderRows), csChecked);
  Select(doc, 2, 0, 6, 0);
  EXPECT_EQ(GetCommandChecked(cmdRepeatHeaderRows), csMixed);
  t.Row("r1").Def.Header = 0;
  CaretAt(doc, 2, 0);
  EXPECT_EQ(GetCommandChecked(cmdRepeatHeaderRows), csUnchecked);
}

}  // namespace

}  // namespace commandrulestest
