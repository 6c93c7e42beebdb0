// The edit operation dispatcher: every change the interface asks for runs
// here as one named operation, with one pass of post-edit work and one undo
// step for a windowed document.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/editing/contents/Contents.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/dispatch/ScopedOptionBits.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/formatting/CaseConversion.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/shapes/ShapeOperations.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"

namespace {

// Name index and "T" (records last-edit positions) of every code; the
// routines built so far are marked wired.
constexpr uint8_t T = 1, W = 2, TW = T | W;
// One row per operation code, found by position, so the rows must keep the order of the codes. Row
// 38, for example, is {47, W}: name 47 for the undo step, wired, and no tracking of the edit
// position.
struct TCodeRow {
  uint8_t Name;
  uint8_t Bits;
};
// clang-format off
constexpr TCodeRow CodeTable[OperationCodeCount] = {
    {1, W}, {5, W}, {9, W}, {9, W}, {10, W}, {4, W}, {6, W}, {9, W}, {5, W}, {7, W},  // 0-9
    {8, W}, {27, W}, {15, TW}, {15, TW}, {13, TW}, {13, TW}, {20, TW}, {15, TW}, {13, TW}, {24, TW},  // 10-19
    {25, TW}, {26, W}, {58, W}, {28, W}, {39, W}, {40, W}, {40, W}, {41, W}, {42, W}, {42, W},  // 20-29
    {63, W}, {63, W}, {0, W}, {43, W}, {44, W}, {43, W}, {43, W}, {45, TW}, {47, W}, {46, TW},  // 30-39
    {46, TW}, {48, W}, {47, W}, {49, W}, {51, W}, {41, W}, {16, TW}, {52, W}, {53, T | W}, {56, W},  // 40-49
    {48, W}, {57, W}, {57, W}, {57, W}, {57, W}, {57, W}, {35, W}, {57, W}, {57, W}, {59, T | W},  // 50-59
    {59, W}, {61, TW}, {61, W}, {61, W}, {61, TW}, {61, TW}, {61, TW}, {61, T | W}, {61, W}, {61, W},  // 60-69
    {61, TW}, {61, TW}, {61, TW}, {61, TW}, {61, TW}, {61, TW}, {40, W}, {61, TW}, {61, TW}, {62, W},  // 70-79
    {63, W}, {64, W}, {41, W}, {0, W}, {0, W}, {35, W}, {67, W},  // 80-86
};
// clang-format on

// The all-zero record that a nil argument pointer reads as.
const uint8_t ZeroRecord[64] = {};

// Lets a routine read an omitted argument as zeros instead of testing for nil. The record has 64
// bytes, so a type read through it must not be larger.
const void* OrZero(const void* p) { return p ? p : ZeroRecord; }
uint8_t ByteOf(const void* p) { return *static_cast<const uint8_t*>(OrZero(p)); }
int32_t Int32Of(const void* p) {
  // The bytes are copied into a local variable, which works for a pointer without int32_t
  // alignment too.
  int32_t v;
  std::memcpy(&v, OrZero(p), sizeof v);
  return v;
}

// Code 5 found the text at its smallest size.
bool ShrinkFailed = false;

// The optional questions of the follow-ups.
constexpr uint8_t omRemoveTocBookmarks = 12, omSelectDuplicates = 36;

// The paragraphs code 21 sorted (first > last when it changed nothing).
struct TSortedPars {
  // The default of 0 and -1 is an empty span, so the loop that looks for duplicates has nothing to
  // visit.
  int32_t First = 0;
  int32_t Last = -1;
};
// Carries the result from RunCode to RunSecondFollowUps, since the operation's own arguments
// cannot bring anything back. The follow-up empties it as it reads it.
TSortedPars SortedPars;

// The bookmarks of the table of contents that code 38 removes, collected
// before it goes.
std::vector<std::u16string> RemovedTocBookmarks;

// The bookmarks a table of contents leads to and its own: those its links
// name and those that start where it starts.
std::vector<std::u16string> CollectTocBookmarks(TDoc& doc, TField* toc) {
  std::vector<std::u16string> names;
  // Nil is accepted because the search at the caret may find no table. The answer is then empty
  // and the follow-up asks no question.
  if (!toc || toc->Kind != fkField || toc->TypeId != ftToc) return names;
  const TTextRange range = *DocFields(doc).GetFieldRangePtr(toc);
  // Keeps a name once, and just when a bookmark of that name exists, so the removal later does not
  // run twice for entries that lead to the same heading.
  auto add = [&](const std::u16string& name) {
    if (!name.empty() && DocFields(doc).BookmarkExists(name) &&
        std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  };
  // A link counts when it starts at or after the table's start and before its end. A bookmark
  // counts when it starts exactly where the table does, as the one that GenerateTOC wraps around
  // its field does.
  for (TField* f : DocFields(doc).GetFieldsInRange(range)) {
    const TTextRange r = *DocFields(doc).GetFieldRangePtr(f);
    if (f->Kind == fkField && f->TypeId == ftHyperlink && ComparePos(r.Start.Pos, range.Start.Pos) >= 0 &&
        ComparePos(r.Start.Pos, range.End.Pos) < 0)
      add(ParseHyperlinkField(f->Code).Bookmark);
    else if (f->Kind == fkBookmark && r.Start.Pos == range.Start.Pos)
      add(f->Code);
  }
  return names;
}

// Text equality of two whole paragraphs, formatting aside.
bool SameParText(TDoc& doc, int32_t a, int32_t b) {
  const int32_t length = DocCore(doc).GetParLength(a);
  // Comparing the lengths first rejects most pairs cheaply and is also needed for the comparison
  // below, which reads the same number of characters from both. The paragraph mark is left out by
  // the length - 1.
  if (length != DocCore(doc).GetParLength(b)) return false;
  TParText ta(*DocCore(doc).GetPar(a)), tb(*DocCore(doc).GetPar(b));
  return std::equal(ta.Text, ta.Text + length - 1, tb.Text);
}

// Bit of the "Edit" flags: formatting without a selection applies to the
// word at the caret.
constexpr uint32_t efFormatWithoutSelection = 0x80;

template <typename R>
R* RecordOf(const void* p) {
  // The type is taken on trust from the operation code: nothing checks that the caller passed this
  // kind of record. It also drops const, because many routines take a plain pointer or reference.
  return const_cast<R*>(static_cast<const R*>(p));
}

// Runs the routine of a code; codes without a routine run nothing.  A
// record that a routine cannot do without and that is missing runs nothing
// either, so the operation records nothing.
void RunCode(TDoc& doc, uint8_t code, void* data, const void* first, const void* second, const void* third,
             const void* fourth) {
  // What data and the four further arguments mean depends on the code. Pointers passed on as they
  // are may be nil where the routine takes a pointer. Values read through ByteOf, Int32Of or
  // OrZero count as zero when missing. Records that are dereferenced directly are tested first.
  switch (code) {
    // Formatting operations.
    case ocChangePageParams:
      if (data) DocFormats(doc).ChangePageParams(*RecordOf<TPageParams>(data), RecordOf<TTextRange>(first));
      break;
    case ocFormatParagraphs:
      if (second)
        DocFormats(doc).FormatParagraphs(RecordOf<TCompoundFragment>(data), RecordOf<TTextRange>(first),
                                         *RecordOf<TParFormat>(second));
      break;
    case ocFormatFont:
      if (second)
        DocFormats(doc).FormatFont(RecordOf<TCompoundFragment>(data), RecordOf<TTextRange>(first),
                                   *RecordOf<TCharFormat>(second), ByteOf(third));
      break;
    case ocShiftCharProperty: DocFormats(doc).ShiftCharProperty(nullptr, nullptr, Int32Of(data), Int32Of(first)); break;
    case ocApplyFormatBrush: DocFormats(doc).ApplyFormatBrush(); break;
    // The failure is remembered instead of reported here, because the message must wait until the
    // operation is closed and repainting is allowed again. RunSecondFollowUps shows it.
    case ocShrinkPageCount: ShrinkFailed = !DocFormats(doc).ShrinkPageCount(); break;
    case ocFormatTabs:
      if (data) {
        const auto& request = *RecordOf<TFormatTabsRequest>(data);
        DocFormats(doc).FormatTabs(request.DefaultTab, request.TabTable);
      }
      break;
    case ocResetFormatToStyle:
      // The override replaces the name from the code table when DoOperation commits, so one code
      // can appear under different names in the undo list. Here a zero or missing kind byte
      // selects name 5.
      if (ByteOf(second) == 0) DocState(doc).OperationNameOverride = 5;
      DocFormats(doc).ResetFormatToStyle(RecordOf<TCompoundFragment>(data), RecordOf<TTextRange>(first),
                                         ByteOf(second));
      break;
    case ocChangeParagraphProperty:
      // These two kinds change the list level, so the undo step gets name 57 in place of the
      // code's usual one.
      if (ByteOf(second) == ppkListLevelDown || ByteOf(second) == ppkListLevelUp)
        DocState(doc).OperationNameOverride = 57;
      DocFormats(doc).ChangeParagraphProperty(RecordOf<TCompoundFragment>(data), RecordOf<TTextRange>(first),
                                              ByteOf(second), Int32Of(third));
      break;
    case ocApplyStyle:
      DocFormats(doc).ApplyStyle(nullptr, nullptr, Int32Of(data), ByteOf(first) != 0, nullptr, nullptr);
      break;
    case ocApplyStyleListChanges:
      if (data) {
        auto* info = RecordOf<TFormatStyleListInfo>(data);
        // A request without styles is still carried out, but its undo step is named differently
        // from one that brings a style list.
        if (!info->Styles || info->Styles->Count() == 0) DocState(doc).OperationNameOverride = 7;
        DocFormats(doc).ApplyStyleListChanges(nullptr, nullptr, info);
      }
      break;
    case ocUpdateStyle: DocFormats(doc).UpdateStyle(Int32Of(data), ByteOf(first) != 0); break;
    case ocChangeCaseOrLayout: {
      const uint8_t mode = ByteOf(second);
      // The case modes have consecutive names starting at 28, so mode 2 gives name 30. Modes above
      // cmHeading keep the name of the code. Both the mode values and the order of the names
      // matter for this sum.
      if (mode <= cmHeading) DocState(doc).OperationNameOverride = static_cast<uint8_t>(28 + mode);
      const TLayoutChoice choice = third ? *RecordOf<TLayoutChoice>(third) : TLayoutChoice{};
      DocFormats(doc).ChangeCaseOrLayout(RecordOf<TCompoundFragment>(data), RecordOf<TTextRange>(first), choice,
                                         Int32Of(fourth), mode);
      break;
    }
    case ocSetPageNumbers:
      if (data) DocFormats(doc).SetPageNumbers(*RecordOf<TPageNumberFormat>(data));
      break;
    case ocInsertEnvelope:
      if (data) DocFormats(doc).InsertEnvelope(*RecordOf<TEnvelopeRequest>(data));
      break;
    case ocFormatSections:
      if (data && first) DocSections(doc).FormatSections(*RecordOf<TTextRange>(data), *RecordOf<TSectionProps>(first));
      break;
    case ocChangeSectionBreak:
      if (data) DocSections(doc).ChangeSectBreak(*RecordOf<int32_t>(data), ByteOf(first));
      break;
    case ocLinkToPreviousHeaderFooter: DocSections(doc).ToggleSameAsPrevious(); break;
    case ocAssignSectionFormat:
      if (data && first) DocSections(doc).RemoveSectionBreak(RecordOf<TSection>(data), RecordOf<TSection>(first));
      break;
    case ocChangeFieldProperties:
      if (data && second)
        DocFields(doc).ChangeFieldProps(*RecordOf<std::vector<TField*>>(data), ByteOf(first),
                                        *RecordOf<std::vector<std::u16string>>(second));
      break;
    case ocApplyList:
      if (data) DocLists(doc).ApplyList(RecordOf<TAutoList>(data));
      break;
    case ocRemoveList: DocLists(doc).RemoveListFromSelection(); break;
    case ocDeleteListDefinition:
      if (data) DocLists(doc).RemoveList(RecordOf<TAutoList>(data));
      break;
    case ocApplyListCopy:
      if (data) DocLists(doc).StartNewList(RecordOf<TAutoList>(data));
      break;
    case ocConvertToManualList:
      if (data) DocLists(doc).ConvertToManualList(RecordOf<TAutoList>(data));
      break;
    case ocFormatListLevel: (void)DocLists(doc).ChangeLabelSize(ByteOf(data) != 0, true); break;
    case ocChangeListDefinition:
      if (data && first) DocLists(doc).FormatAutoList(RecordOf<TAutoList>(data), *RecordOf<TAutoList>(first));
      break;
    case ocInsertNote:
      if (data) DocNotes(doc).InsertNote(*RecordOf<TInsertNote_Options>(data));
      break;
    case ocConvertNotes:
      if (data) DocNotes(doc).ConvertNotes(*RecordOf<std::vector<TField*>>(data));
      break;
    case ocSetDocumentProperties:
      if (data) DocInfo(doc).ChangeDocProps(*RecordOf<TDocProps>(data));
      break;
    case ocSetHyphenationOptions:
      if (data) DocFormats(doc).ChangeHyphOptions(*RecordOf<THyphSettings>(data));
      break;
    case ocSetNoteSeparator: DocNotes(doc).SetNoteSeparators(ByteOf(data)); break;
    case ocNextCellOrNewRow: DocTables(doc).NextCellOrNewRow(DocSelection(doc).Caret.Pos.Par); break;
    case ocFormatTableRows:
      if (data) DocTables(doc).FormatTableRows(*static_cast<const TRowsFormatRequest*>(data));
      break;
    case ocDeleteCells: DocTables(doc).DeleteCells(ByteOf(data)); break;
    // Table editing: inserting, merging, splitting, distributing, and the
    // conversions between tables and text.
    case ocInsertTable:
      if (data) {
        const auto& r = *RecordOf<TInsertTableRequest>(data);
        DocTables(doc).InsertTable(r.Rows, r.Columns, r.AfterTable, r.Templates);
      }
      break;
    case ocInsertRowAtRowEnd: DocTables(doc).InsertAtHotSpot(); break;
    case ocInsertRowsAbove: DocTables(doc).InsertRows(true); break;
    case ocInsertRowsBelow: DocTables(doc).InsertRows(false); break;
    case ocInsertColumnsLeft: (void)DocTables(doc).InsertColumns(true, false); break;
    case ocInsertColumnsRight: (void)DocTables(doc).InsertColumns(false, false); break;
    case ocInsertCells: DocTables(doc).InsertCells(ByteOf(data) != 0); break;
    case ocMergeCells: DocTables(doc).MergeCells(); break;
    case ocSplitCells:
      if (data)
        DocTables(doc).SplitCells(RecordOf<TSplitCellsRequest>(data)->Columns,
                                  RecordOf<TSplitCellsRequest>(data)->Rows);
      break;
    case ocSplitTable: DocTables(doc).SplitTable(); break;
    case ocDistributeRowsEvenly: DocTables(doc).DistributeRows(); break;
    case ocDistributeColumnsEvenly: DocTables(doc).DistributeColumns(); break;
    case ocAutoCorrectTable: DocTables(doc).MatchPreviousTable(Int32Of(data)); break;
    case ocAutoCorrectWord:
      if (data) GetAutoCorrectService().AutoCorrectAtCaret(doc, *RecordOf<TAutoCorrectRequest>(data));
      break;
    case ocAutoCorrectRange:
      if (data) GetAutoCorrectService().AutoCorrectRange(doc, *RecordOf<TAutoCorrectRangeRequest>(data));
      break;
    case ocConvertTableToText: {
      // The separator comes from the caller or, when none is given, from the general options. A
      // value outside 2 to 255 becomes 2, so what reaches the conversion is within that range.
      const int32_t sep = data ? Int32Of(data) : GeneralOptions.TableToTextCellSep;
      DocTables(doc).ConvertTableToText(static_cast<char16_t>(sep >= 2 && sep <= 255 ? sep : 2));
      break;
    }
    case ocConvertTextToTable:
      if (data) {
        const auto& r = *RecordOf<TTextToTableRequest>(data);
        DocTables(doc).ConvertTextToTable(r.Columns, r.Rows, r.Separator);
      }
      break;
    case ocInsertBookmark:
      if (data) DocFields(doc).AddBookmark(*static_cast<const std::u16string*>(data));
      break;
    case ocLockSelection: LockSelection(doc, static_cast<const std::vector<TField*>*>(data)); break;
    case ocSetFastNavMark: SetFastNavMark(doc, Int32Of(data)); break;
    case ocRemoveBookmark:
      if (data) DocFields(doc).RemoveBookmark(*static_cast<const std::u16string*>(data));
      break;
    // Clipboard and paste.
    case ocPasteData:
      if (data) DocText(doc).PasteData(*RecordOf<TPasteData>(data));
      break;
    case ocInsertSymbol:
      if (data) DocText(doc).InsertSymbol(*RecordOf<uint32_t>(data), first ? *RecordOf<std::u16string>(first) : u"");
      break;
    case ocReducePictureColours: DocObjects(doc).ReducePictureColours(ByteOf(data)); break;
    case ocPasteVedovoRuda: GetClipboardManager().GetVedovoRuda().PasteInto(doc); break;
    // Text: typing, deleting and replacing, paragraph operations and the
    // default language.
    case ocTypeFragment:
      // The fragment itself is required. Position and flags may be missing and then count as 0.
      if (data)
        DocText(doc).TypeFragment(*RecordOf<TMemory>(data), *RecordOf<int32_t>(OrZero(first)),
                                  *RecordOf<uint32_t>(OrZero(second)));
      break;
    case ocTypeText:
      if (data) {
        DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, false);
        DocText(doc).TypeText(*RecordOf<std::u16string>(data), *RecordOf<uint32_t>(OrZero(first)));
      }
      break;
    case ocDeleteSelection: {
      // The mode is in force for this block, so it applies to deletions that come in as this
      // operation. Deletions that other routines make for their own purposes do not pass through
      // here.
      TPushedMode userDeletion(DocCore(doc), mfDeleteCellContents);
      // The second position has a meaning only together with the first. Without the first, both
      // are read as zeros even if a second one was passed.
      DocText(doc).DeleteSelection(RecordOf<TCompoundFragment>(data), *RecordOf<TTextPos>(OrZero(first)),
                                   *RecordOf<TTextPos>(first ? OrZero(second) : ZeroRecord),
                                   *RecordOf<uint32_t>(OrZero(third)));
      break;
    }
    case ocReplaceRange:
      if (data && first && second)
        DocText(doc).ReplaceRange(*RecordOf<TTextPos>(data), *RecordOf<TTextPos>(first),
                                  *RecordOf<std::u16string>(second), *RecordOf<uint32_t>(OrZero(third)));
      break;
    case ocMoveOrCopyText:
      DocText(doc).MoveOrCopyText(RecordOf<TCompoundFragment>(data), *RecordOf<TTextPos>(OrZero(first)),
                                  *RecordOf<TTextPos>(OrZero(second)), *RecordOf<TTextPos>(OrZero(third)),
                                  *RecordOf<uint32_t>(OrZero(fourth)));
      break;
    case ocJoinParagraphs:
      DocText(doc).JoinParagraphs(*RecordOf<int32_t>(OrZero(data)), *RecordOf<int32_t>(OrZero(first)));
      break;
    case ocSplitParagraphs:
      DocText(doc).SplitParagraphs(*RecordOf<int32_t>(OrZero(data)), *RecordOf<int32_t>(OrZero(first)));
      break;
    case ocSortParagraphs: {
      const int32_t from = *RecordOf<int32_t>(OrZero(data)), to = *RecordOf<int32_t>(OrZero(first));
      // A sort that reports no change stores the empty span, so the question about duplicates is
      // not asked for it.
      SortedPars = DocText(doc).SortParagraphs(from, to, ByteOf(second)) ? TSortedPars{from, to} : TSortedPars{};
      break;
    }
    case ocMoveParagraphs:
      DocText(doc).MoveParagraphs(*RecordOf<int32_t>(OrZero(data)));
      // Moving paragraphs can change the order of the note marks in the text, so the notes are put
      // in order within the same operation and are undone with it.
      DocNotes(doc).ReorderNotes();
      break;
    case ocBeginMultiOvertype: DocText(doc).BeginMultiOvertype(); break;
    case ocSetDefaultLanguage: DocText(doc).SetDefaultLanguage(*RecordOf<int32_t>(OrZero(data))); break;
    case ocEditFieldCode:
      if (data && first)
        DocFields(doc).EditFieldCode(static_cast<TField*>(data), *static_cast<const std::u16string*>(first));
      break;
    // Index entries, fields and hyperlinks.
    case ocMarkIndexEntry:
      if (data) DocFields(doc).MarkIndexEntry(*RecordOf<std::u16string>(data));
      break;
    case ocMarkAllIndexEntries:
      if (data && first)
        DocFields(doc).MarkAllIndexEntries(*RecordOf<std::vector<std::u16string>>(data),
                                           *RecordOf<std::vector<std::u16string>>(first));
      break;
    case ocUnlinkHyperlink: DocFields(doc).RemoveHyperlink(static_cast<TField*>(data)); break;
    case ocDeactivateHyperlinks: DocFields(doc).RemoveSelectedHyperlinks(); break;
    case ocInsertHyperlink:
      if (data)
        DocFields(doc).InsertHyperlink(*RecordOf<std::u16string>(data), first ? *RecordOf<std::u16string>(first) : u"");
      break;
    case ocResetHyperlinkTexts: DocFields(doc).ShowLinkAddresses(); break;
    case ocRemoveToc: {
      auto* toc = static_cast<TField*>(data);
      // Without a field from the caller, the table at the caret is meant.
      if (!toc) {
        TTextRange unused{};
        toc = DocFields(doc).FindFieldAtCaret(&unused, ftToc);
      }
      // This has to come before the removal: the links and the range the names are read from are
      // part of the table. RunSecondFollowUps uses the names once the operation is over.
      RemovedTocBookmarks = CollectTocBookmarks(doc, toc);
      DocFields(doc).RemoveTocField(toc);
      break;
    }
    case ocInsertFieldMarks: DocFields(doc).InsertFieldAtCaret(static_cast<TField*>(data)); break;
    case ocInsertFieldOfType:
      if (data) (void)DocFields(doc).InsertField(ByteOf(data), first ? *RecordOf<std::u16string>(first) : u"");
      break;
    case ocUpdateFields:
      // A nil range is passed on as it is; a missing type set is replaced by the set of updatable
      // types.
      UpdateFields(doc, nullptr, RecordOf<TTextRange>(data),
                   first ? *RecordOf<TFieldTypeSet>(first) : UpdatableFieldTypes());
      break;
    case ocRemoveFields: DocFields(doc).RemoveField(static_cast<TField*>(data)); break;
    // Pictures: D the shapes, the kind byte, the kind's data.
    case ocFormatShapes:
      if (data && second)
        DocObjects(doc).FormatShapes(*RecordOf<std::vector<TShape*>>(data), ByteOf(first),
                                     *RecordOf<TFormatShapesData>(second));
      break;
    // Tables of contents, indexes and drop caps.
    case ocGenerateToc:
      if (data) DocFormats(doc).GenerateTOC(*RecordOf<TTOC_Options>(data));
      break;
    case ocGenerateIndex:
      if (data) DocFormats(doc).GenerateIndex(*RecordOf<std::u16string>(data));
      break;
    case ocFormatDropCap:
      // The arguments are passed in the opposite order to that of the codes above: first holds the
      // paragraph list and data the request. Either may be nil, and the routine receives both as
      // pointers.
      DocFormats(doc).ApplyDropCaps(RecordOf<std::vector<int32_t>>(first), RecordOf<TDropCapRequest>(data));
      break;
    default: break;
  }
}

// An index is being made again because it moved its own entries to other
// pages: the generations it runs do not start further rounds.
bool RegeneratingIndex = false;

// The follow-up steps that run only after a commit.
void RunFirstFollowUps(TDoc& doc, uint8_t code, void* data, const TCharFormat& typingFormatBefore) {
  // Each case runs another complete DoOperation and then calls ChainFollowUpOperation, so that the
  // user undoes both with one step. The operation that led here has been committed by now, which
  // puts the nested one after it in the undo list.
  switch (code) {
    case ocGenerateToc:
      // The page references of the new table show their pages.
      if (TField* toc = FindTocAtCaret(doc)) {
        // The range is a copy, because updating the page references can change the text, and with
        // it the position of the table's end.
        TTextRange range = *DocFields(doc).GetFieldRangePtr(toc);
        TFieldTypeSet types;
        types.set(ftPageRef);
        // The nested step is named after the table's creation instead of the field update. The
        // name must be set just before the call, as DoOperation uses it up.
        DocState(doc).OperationNameOverride = GetOperationCodeInfo(ocGenerateToc).NameIndex;
        DocState(doc).DoOperation(ocUpdateFields, &range, &types, nullptr, nullptr, nullptr);
        ChainFollowUpOperation(doc);
        // The caret stays at the table's end.
        DocSelection(doc).RestoreCaret(TCaretPos{DocFields(doc).GetFieldRangePtr(toc)->End.Pos, 0, 0}, 0);
      }
      break;
    case ocGenerateIndex: {
      // An index that moved its own entries to other pages is made again
      // (a few times at most; the last one stays), as one undo step.
      if (!data || RegeneratingIndex) break;
      // The nested dispatch comes back to this case with the flag set and leaves at once; without
      // it every round would start rounds of its own.
      RegeneratingIndex = true;
      // The destructor clears the flag when the case is left through an exception too. Otherwise a
      // failed round would switch off this check for later indexes.
      struct TReset {
        ~TReset() { RegeneratingIndex = false; }
      } reset;
      // IndexEntriesMoved is asked again after each round, so the loop ends as soon as the entries
      // keep their pages, or at the limit when they do not settle.
      for (int n = 0; n < MaxIndexRegenerations && IndexEntriesMoved(doc); ++n) {
        // Again in place: the caret goes back into the index it made.
        if (DocSelection(doc).Caret.Pos.Offset == 0 && DocSelection(doc).Caret.Pos.Par > 0) {
          // The caret stands at the start of the paragraph behind the index and is moved to the
          // end of the one before it. From paragraph 12, offset 0, with a paragraph 11 of length
          // 8, it goes to offset 7 of paragraph 11, in front of the mark.
          const int32_t par = DocSelection(doc).Caret.Pos.Par - 1;
          DocSelection(doc).Caret = TCaretPos{MakePos(par, std::max(DocCore(doc).GetParLength(par) - 1, 0)), 0, 0};
        }
        if (DocSelection(doc).Selection) DocSelection(doc).Selection->Reset();
        DocState(doc).DoOperation(ocGenerateIndex, data, nullptr, nullptr, nullptr, nullptr);
        ChainFollowUpOperation(doc);
      }
      break;
    }
    case ocSetPageNumbers: {
      // The page fields of the sections concerned show the new numbering.
      TSection* first = nullptr;
      TSection* last = nullptr;
      // While a header or footer is edited, the caret is not in the main text, so the section
      // comes from the page being edited. Otherwise the selection's first and last ranges, or the
      // caret, give the sections.
      if (DocSections(doc).EditedHeaderFooter) {
        first = last = DocSections(doc).GetSectionOfPage(DocSections(doc).EditedPage);
      } else if (DocSelection(doc).HasSelection()) {
        first = DocSections(doc).GetSectionOfPar(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par);
        last = DocSections(doc).GetSectionOfPar(
            DocSelection(doc).Selection->GetItem(DocSelection(doc).Selection->Count() - 1)->End.Pos.Par);
      } else {
        first = last = DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par);
      }
      // Without both sections, or with an end that lies before the start, there is no span to
      // update and the follow-up is skipped.
      if (!first || !last || last->LastPar < first->FirstPar) break;
      TTextRange range{};
      MakeRange(range, first->FirstPar, 0, last->LastPar, std::max(DocCore(doc).GetParLength(last->LastPar) - 1, 0));
      TFieldTypeSet types;
      types.set(ftPage);
      // References to pages are updated along with the page fields, because they show the same
      // numbering.
      types.set(ftPageRef);
      DocState(doc).OperationNameOverride = GetOperationCodeInfo(ocSetPageNumbers).NameIndex;
      DocState(doc).DoOperation(ocUpdateFields, &range, &types, nullptr, nullptr, nullptr);
      ChainFollowUpOperation(doc);
      break;
    }
    case ocInsertSymbol: {
      // The symbol takes the typing format that was in effect before it was
      // inserted, as a chained step; formatting without a selection is off
      // for that step only, and comes back on every path.
      TScopedOptionBits guard(EditOptions.Flags, 0, efFormatWithoutSelection);
      DocState(doc).OperationNameOverride = 16;
      // The format was saved by DoOperation before the routine ran, since inserting the symbol may
      // change the current one. Only the format argument is given; the missing kind byte is read
      // as 0.
      DocState(doc).DoOperation(ocFormatFont, nullptr, nullptr, &typingFormatBefore, nullptr, nullptr);
      ChainFollowUpOperation(doc);
      break;
    }
    default: break;
  }
}

// The follow-up steps that run whether or not anything was committed.
void RunSecondFollowUps(TDoc& doc, uint8_t code) {
  // By now the main operation is closed and the repaint lock is off, so these steps may ask
  // questions and show messages. They also run when nothing was recorded, so a step that needs a
  // real change has to check for it.
  switch (code) {
    case ocFormatFont:
    case ocShiftCharProperty:
    case ocResetFormatToStyle:
      // A typing format chosen at the caret shows in the caret and the
      // interface.
      if (DocCore(doc).Mode(mfTypingFormatChosen)) {
        DocSelection(doc).UpdateCaretShape();
        GetMainWindowService().MarkUiDirty();
      }
      break;
    case ocShrinkPageCount:
      if (ShrinkFailed) {
        // The flag is cleared before the message appears, so it cannot still be set for an
        // operation that runs later.
        ShrinkFailed = false;
        GetDocViewService().Repaint(doc);
        InfoMsg(Txt(txtCannotShrinkPageCount));
      }
      break;
    case ocSortParagraphs: {
      // Paragraphs that repeat the one before them can be selected.
      const TSortedPars sorted = std::exchange(SortedPars, TSortedPars{});
      std::vector<int32_t> duplicates;
      // Each paragraph is compared with the one before it, so the loop starts one after the first.
      // For a sorted span 3 to 6 the pairs are 3 and 4, 4 and 5, 5 and 6. In a run of three equal
      // paragraphs the second and third are selected, and one stays out of the selection.
      for (int32_t p = std::max(sorted.First + 1, 1); p <= sorted.Last && p < DocCore(doc).ParCount(); ++p)
        if (SameParText(doc, p - 1, p)) duplicates.push_back(p);
      if (duplicates.empty() || !DocSelection(doc).Selection) break;
      if (ShowOptionalMessage(Txt(txtOptSelectDuplicates), mkConfirm, omSelectDuplicates) != idYes) break;
      DocSelection(doc).Selection->Reset();
      for (size_t i = 0; i < duplicates.size(); ++i) {
        const int32_t p = duplicates[i];
        // The selection ends before the paragraph mark; for an empty paragraph it is a range of no
        // length.
        const int32_t end = std::max(DocCore(doc).GetParLength(p) - 1, 0);
        if (i == 0)
          MakeRange(*DocSelection(doc).Selection->GetItem(0), p, 0, p, end);
        else
          DocSelection(doc).Selection->Add(p, 0, p, end);
      }
      DocSelection(doc).Selection->Normalize();
      DocSelection(doc).Caret = TCaretPos{MakePos(duplicates.front(), 0), 0, 0};
      DocSelection(doc).SelectionChanged();
      GetMainWindowService().MarkUiDirty();
      GetDocViewService().Repaint(doc);
      break;
    }
    case ocRemoveToc: {
      // The bookmarks the table led to can go with it.
      const std::vector<std::u16string> names = std::exchange(RemovedTocBookmarks, {});
      // No names means that no table was found or that no bookmark belonged to it, so there is
      // nothing to ask about.
      if (names.empty()) break;
      if (ShowOptionalMessage(Txt(txtOptRemoveTocBookmarks), mkConfirm, omRemoveTocBookmarks) != idYes) break;
      for (const std::u16string& name : names) {
        // Set anew in each turn, because DoOperation puts the override back to 255 after every
        // dispatch that completes. The names live in the local vector, so the pointers passed
        // below hold for the whole loop.
        DocState(doc).OperationNameOverride = GetOperationCodeInfo(ocRemoveToc).NameIndex;
        DocState(doc).DoOperation(ocRemoveBookmark, const_cast<std::u16string*>(&name), nullptr, nullptr, nullptr,
                                  nullptr);
        ChainFollowUpOperation(doc);
      }
      break;
    }
    case ocSplitCells:
      // The rows of the split cells share the height evenly.
      if (!DocCore(doc).Mode(mfLastOperationHadRecords)) break;
      // The check above keeps a split that changed nothing from being followed by a change to the
      // row heights. The second step carries the name of the split and is undone with it.
      DocState(doc).OperationNameOverride = GetOperationCodeInfo(ocSplitCells).NameIndex;
      DocState(doc).DoOperation(ocDistributeRowsEvenly, nullptr, nullptr, nullptr, nullptr, nullptr);
      ChainFollowUpOperation(doc);
      break;
    default: break;
  }
}

}  // namespace

// A code beyond the table gives name 0 and neither property. For code 12, with the row {15, TW},
// the result is name 15, edit position tracked and routine present.
TOperationCodeInfo GetOperationCodeInfo(uint8_t code) {
  if (code >= OperationCodeCount) return {0, false, false};
  const TCodeRow& row = CodeTable[code];
  return {row.Name, (row.Bits & T) != 0, (row.Bits & W) != 0};
}

// After a nested dispatch made by a follow-up step: when it recorded
// something, it is undone and redone with the operation before it.
void ChainFollowUpOperation(TDoc& doc) {
  // DoOperation leaves this mode telling whether the nested dispatch recorded something. If so,
  // the step at UndoIndex is the nested one and gets the chain flag.
  if (DocCore(doc).Mode(mfLastOperationHadRecords)) {
    if (DocUndo(doc).UndoList && DocUndo(doc).UndoIndex >= 0 && DocUndo(doc).UndoIndex < DocUndo(doc).UndoList->Count())
      static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex))->Flags |= ofChained;
  } else {
    // The nested dispatch recorded nothing and cleared the mode. It is set again because the
    // operation that started the follow-up did record something, and flagging the undo step now
    // would chain that operation to an unrelated one before it.
    DocCore(doc).SetMode(mfLastOperationHadRecords, true);
  }
}

// Adds flags to the step that the last dispatch committed. It does nothing if that dispatch
// recorded nothing, since the step at UndoIndex would then belong to an earlier edit.
void MarkLastOperation(TDoc& doc, uint8_t flags) {
  if (!DocCore(doc).Mode(mfLastOperationHadRecords) || !DocUndo(doc).UndoList) return;
  if (DocUndo(doc).UndoIndex < 0 || DocUndo(doc).UndoIndex >= DocUndo(doc).UndoList->Count()) return;
  static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex))->Flags |= flags;
}

uint8_t TypedCharOperationFlags(char32_t c) { return c == U' ' ? ofWordSeparator : ofTypedChar; }

// Opens an operation, runs the routine, does the post-edit work, commits or drops the operation
// and runs the follow-ups. Follow-ups call this method again, so the state that the outer call
// still needs is held in local variables, and the modes are set again where a nested call has
// changed them.
void TDocState::DoOperation(uint8_t code, void* data, const void* first, const void* second, const void* third,
                            const void* fourth) {
  TDoc& doc = Doc();
  const TOperationCodeInfo info = GetOperationCodeInfo(code);
  // After an edit, going back returns to the last edit, no longer to where
  // a jump to a navigation mark started.
  ClearFastNavReturn();
  // Paired with LeaveEmergencyScope on each way out: after an error in the routine, after an error
  // in the post-edit work, and at the normal end. A new return or throw in between needs the same
  // call.
  DocState(doc).EnterEmergencyScope();
  SetMode(mfOperationRunning, true);
  SetMode(mfNoRepaint, true);
  SetMode(mfLastOperationHadRecords, false);
  SetMode(mfMessageShown, false);
  if (!Mode(mfBuildingListSelection)) SetMode(mfSelectionKept, false);
  // Copied before the routine runs, because inserting a symbol must afterwards be given the format
  // that held before it.
  const TCharFormat typingFormatBefore = DocFormats(doc).CurrentCharFormat;
  TOperation* operation = DocUndo(doc).BeginOperation(info.NameIndex);
  if (info.TracksEditPosition) SetMode(mfTrackEditPosition, true);
  // Whatever happens, the operation is closed and the dispatch flags come
  // off; the caller sees a routine's error as it was raised.
  auto endOperation = [&] {
    // The operation is closed only if it is still the current one, so a routine that has already
    // ended it does not cause another one to be ended in its place.
    if (DocUndo(doc).CurrentOperation() == operation) DocUndo(doc).EndOperation();
    SetMode(mfTrackEditPosition, false);
    if (Mode(mfPaintSkipped) && Window) Window->UpdateRulers();
  };
  try {
    // A code outside the table runs nothing. The operation then stays empty and is dropped below
    // like any other that changed nothing.
    if (code < OperationCodeCount) RunCode(doc, code, data, first, second, third, fourth);
  } catch (...) {
    endOperation();
    // What the routine changed before it failed stays undoable; the work it
    // queued for the window is dropped.
    if (operation->Count() > 0 && Window)
      DocUndo(doc).CommitOperation(operation);
    else
      delete operation;
    // The queued work describes a document state that the failed routine did not finish, so it is
    // not carried out.
    if (PostActions) ResetPostActions(doc);
    // The same modes are cleared here as at the normal end, before the error goes on; otherwise
    // the window would stay unpainted and the document would count as busy.
    SetMode(mfOperationRunning, false);
    SetMode(mfPaintSkipped, false);
    SetMode(mfNoRepaint, false);
    DocState(doc).LeaveEmergencyScope();
    throw;
  }
  endOperation();
  SetMode(mfOperationDone, true);
  // The number of records decides what follows: with at least one, and a window, the operation
  // becomes an undo step; otherwise it is deleted.
  const bool recorded = operation->Count() > 0;
  SetMode(mfLastOperationHadRecords, recorded);
  if (recorded && Window) {
    // These operations can change the layout of the whole document, so the view is held while the
    // post-edit work runs. The mode is popped on both ways out of that work.
    const bool keepView = code == ocChangePageParams || code == ocShrinkPageCount || code == ocUpdateStyle;
    if (keepView) PushModeOn(mfKeepView);
    // Lets the post-edit work reach the operation, which is closed by now but not yet in the undo
    // list.
    DocUndo(doc).EndedOperation = operation;
    try {
      // With a hold in place the work is put off instead of run, so a series of operations can
      // share one pass.
      if (PostActions && PostActions->HoldCount > 0)
        HoldPostActions(doc);
      else
        ApplyPostActions();
    } catch (...) {
      if (keepView) PopMode();
      // The edit itself succeeded, so it is committed and can be undone even though the work after
      // it failed.
      DocUndo(doc).CommitOperation(operation);
      SetMode(mfOperationRunning, false);
      SetMode(mfPaintSkipped, false);
      SetMode(mfNoRepaint, false);
      DocState(doc).LeaveEmergencyScope();
      throw;
    }
    if (keepView) PopMode();
    // 255 means that no override is set. The override is taken over after the post-edit work and
    // before the commit, then cleared, so that the follow-ups can set names for their own
    // dispatches.
    if (OperationNameOverride != 255) {
      operation->NameIndex = OperationNameOverride;
      OperationNameOverride = 255;
    }
    DocUndo(doc).CommitOperation(operation);
    // Runs after the commit, because the chain flag ties a nested step to the one before it in the
    // undo list, and that has to be this operation.
    RunFirstFollowUps(doc, code, data, typingFormatBefore);
    // The nested dispatches have set this mode for themselves, so it is set once more to tell the
    // caller about this operation.
    SetMode(mfLastOperationHadRecords, true);
  } else {
    // Documents without a window and operations that changed nothing leave
    // no undo step; work queued for the window is dropped.
    delete operation;
    // Cleared here as well, or the name chosen by an operation that changed nothing would appear
    // on the next one.
    OperationNameOverride = 255;
    if (PostActions) ResetPostActions(doc);
  }
  DocState(doc).LeaveEmergencyScope();
  SetMode(mfOperationRunning, false);
  SetMode(mfPaintSkipped, false);
  SetMode(mfNoRepaint, false);
  // Called after the modes are cleared, so that messages and repainting work normally. Because it
  // may dispatch further operations, nothing after this point should rely on the modes set above.
  RunSecondFollowUps(doc, code);
  // The model's structure after a whole operation (checked only where a
  // handler asks for it: the test programs).
  if (DocUndo(doc).OpenOperations.empty()) CheckModelAfterOperation(doc, code);
}
