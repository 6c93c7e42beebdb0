/*
 * Steps one operation back or forward. Undo and Redo first have the document restore its layout
 * rewrites, then mark the operation as running and execute its records, backwards for undo and
 * forwards for redo. After the records the changed pages are marked dirty, and the selection and
 * caret saved for that side go back through RestoreSelection. Last, a twin in another document
 * takes the same step, provided it stands next in that document's undo list. A mode flag on the
 * other document keeps the twin from calling back.
 */
#include "document/editing/undo/Operation.h"

#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/SubOperation.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"

namespace {

int32_t LastOperationId = 0;

// Indexed directly by NameIndex, so the order is fixed: the entries at 50, 64 and 66 must stay
// those that the opn constants in Operation.h name. A new entry goes at the end, with
// OperationNameCount raised to match. Entry 0 doubles as the fallback name.
const uint16_t OperationNames[OperationNameCount] = {txtOpOperation,
                                                     txtOpChangePageSettings,
                                                     txtOpSaveSelectionToFile,
                                                     txtOpSavePictureToFile,
                                                     txtOpShrinkPageCount,
                                                     txtOpFormatParagraph,
                                                     txtOpFormatTabs,
                                                     txtOpApplyStyle,
                                                     txtOpFormatDocumentStyles,
                                                     txtOpFontFormat,
                                                     txtOpFormatBrush,
                                                     txtOpHighlight,
                                                     txtOpFontColor,
                                                     txtOpPaste,
                                                     txtOpPasteAllFormatting,
                                                     txtOpTextInput,
                                                     txtOpInsertSymbol,
                                                     txtOpInsertPicture,
                                                     txtOpInsertFile,
                                                     txtOpInsertFunction,
                                                     txtOpDeleteText,
                                                     txtOpDragDrop,
                                                     txtOpReplaceText,
                                                     txtOpFindReplace,
                                                     txtOpJoinParagraphs,
                                                     txtOpSplitParagraphs,
                                                     txtOpSortParagraphs,
                                                     txtOpUpdateStyle,
                                                     txtOpConvertBetweenKeyboardLayouts,
                                                     txtOpUpperCase,
                                                     txtOpLowerCase,
                                                     txtOpInvertCase,
                                                     txtOpChangeCaseSentence,
                                                     txtOpChangeCaseHeading,
                                                     txtOpCalculateExpression,
                                                     txtOpFormatPicture,
                                                     txtOpApplyDocumentTemplate,
                                                     txtOpSpellcheck,
                                                     txtOpChangeLanguage,
                                                     txtOpChangeDefaultLanguage,
                                                     txtOpAutoCorrect,
                                                     txtOpFormatSections,
                                                     txtOpFormatBookmarks,
                                                     txtOpFormatHyperlinks,
                                                     txtOpDeactivateHyperlinks,
                                                     txtOpTableOfContents,
                                                     txtOpInsertField,
                                                     txtOpRemoveFields,
                                                     txtOpUpdateFields,
                                                     txtOpChangeSectionBreak,
                                                     txtOpHeaderAndFooter,
                                                     txtOpSameAsPrevious,
                                                     txtOpPageNumbers,
                                                     txtOpEnvelope,
                                                     txtOpAddToClipLibrary,
                                                     txtOpInsertClip,
                                                     txtOpHyphenation,
                                                     txtOpLists,
                                                     txtOpMoveParagraphs,
                                                     txtOpFootnotesEndnotes,
                                                     txtOpThesaurus,
                                                     txtOpFormatTable,
                                                     txtOpChangeDocumentProperties,
                                                     txtOpIndex,
                                                     txtOpLockUnlockSelection,
                                                     txtOpHorizontalLine,
                                                     txtOpFastNavigation,
                                                     txtOpDropCaps};

// The operation's records are being executed: what the layout changes
// meanwhile follows no edit (TDocUndo::AddFollowUp).
class TRunningScope {
 public:
  // Remembers the operation that was running before, so that a nested run hands back to the outer
  // one instead of clearing the pointer.
  explicit TRunningScope(TOperation& operation) : FDoc(*operation.Doc), FOuter(DocUndo(FDoc).RunningOperation) {
    DocUndo(FDoc).RunningOperation = &operation;
  }
  // In Undo and Redo this runs when the method returns, so the operation still counts as running
  // while the selection is restored and the twin takes its step.
  ~TRunningScope() { DocUndo(FDoc).RunningOperation = FOuter; }
  TRunningScope(const TRunningScope&) = delete;
  TRunningScope& operator=(const TRunningScope&) = delete;

 private:
  // Must stay declared before FOuter: members are initialised in declaration order, and FOuter's
  // initialiser reads FDoc.
  TDoc& FDoc;
  TOperation* FOuter;
};

}  // namespace

const char* OperationName(uint8_t nameIndex) {
  // An index of 68 or more, say 200, falls back to entry 0 rather than reading past the table.
  return Txt(OperationNames[nameIndex < OperationNameCount ? nameIndex : 0]);
}

TOperation::TOperation(TDoc& doc, uint8_t nameIndex) : Id(++LastOperationId), NameIndex(nameIndex), Doc(&doc) {}

TOperation::~TOperation() {
  // The link is cleared only if the twin still points back here; a twin since paired with another
  // operation keeps that pairing. With its link cleared, the surviving twin is undone and redone
  // alone.
  if (Twin && Twin->Twin == this) Twin->Twin = nullptr;
  if (SelectionBefore) ReleaseFragment(SelectionBefore);
  if (SelectionAfter) ReleaseFragment(SelectionAfter);
  FreeItems();
}

void TOperation::RestoreSelection(const TCompoundFragment* selection, const TCaretPos& caret) {
  // The selection and caret go straight back, and are queued for the
  // post-edit work, which locates the caret and shows them.
  if (selection) {
    DocSelection(*Doc).Selection->Assign(*selection);
  } else {
    // With no saved selection, the caret position becomes an empty range. This relies on Reset
    // leaving an item 0 to write into.
    DocSelection(*Doc).Selection->Reset();
    MakeEmptyRange(*DocSelection(*Doc).Selection->GetItem(0), caret.Pos.Par, caret.Pos.Offset);
  }
  DocSelection(*Doc).Caret = caret;
  // Called last, because it takes no arguments and so has to find the restored selection and caret
  // already in the document.
  DocState(*Doc).SaveSelectionToPostActions();
}

void TOperation::Undo() {
  // Done before the running scope opens, so this operation is not yet the running one while the
  // rewrites are put back.
  DocUndo(*Doc).RestoreLayoutRewrites();
  TRunningScope running(*this);
  // Each record expects the document as it stood right after that record was first executed. Three
  // records therefore run as 2, 1, 0; in another order, positions noted by a record could point at
  // text that a later record had moved.
  for (int i = Count() - 1; i >= 0; --i) {
    // Reset before each record, so that an anchor set while one record ran does not carry over to
    // the next.
    DocState(*Doc).GetPostActions().ScrollAnchorX = NoScrollAnchor;
    Record(i)->Undo();
    // Cleared between records and not just at the end, since the next record must not work from
    // table data cached before this one changed the document.
    DocTables(*Doc).ClearTableCaches();
  }
  MarkChangedPagesDirty(*Doc);
  RestoreSelection(SelectionBefore, CaretBefore);
  // The flag is tested on this document and set on the other one. When A's operation steps B, B
  // carries the flag, so the twin's own Undo stops here instead of stepping A a second time.
  if (Twin && !DocCore(*Doc).Mode(mfTwinUndoRunning)) {
    TDoc& other = *Twin->Doc;
    // UndoIndex is the entry to be undone next, and -1 means there is none. If the other document
    // has a different operation there, for example a later edit, the twin stays as it is and only
    // this document steps back.
    if (DocUndo(other).UndoList && DocUndo(other).UndoIndex >= 0 &&
        DocUndo(other).UndoIndex < DocUndo(other).UndoList->Count() &&
        DocUndo(other).UndoList->Items(DocUndo(other).UndoIndex) == Twin) {
      DocCore(other).SetMode(mfTwinUndoRunning, true);
      DocUndo(other).Undo(true);
      DocCore(other).SetMode(mfTwinUndoRunning, false);
    }
  }
}

void TOperation::Redo() {
  DocUndo(*Doc).RestoreLayoutRewrites();
  TRunningScope running(*this);
  // Runs forwards, so each record meets the document as its predecessors left it, just as at the
  // first execution.
  for (int i = 0; i < Count(); ++i) {
    Record(i)->Redo();
    DocTables(*Doc).ClearTableCaches();
  }
  MarkChangedPagesDirty(*Doc);
  RestoreSelection(SelectionAfter, CaretAfter);
  if (Twin && !DocCore(*Doc).Mode(mfTwinUndoRunning)) {
    TDoc& other = *Twin->Doc;
    // The entry to be redone next lies one behind UndoIndex: with UndoIndex 4 it is entry 5, and
    // with -1, when everything is undone, it is entry 0. That is why -1 is not excluded here as it
    // is in Undo.
    if (DocUndo(other).UndoList && DocUndo(other).UndoIndex + 1 < DocUndo(other).UndoList->Count() &&
        DocUndo(other).UndoList->Items(DocUndo(other).UndoIndex + 1) == Twin) {
      DocCore(other).SetMode(mfTwinUndoRunning, true);
      DocUndo(other).Redo();
      DocCore(other).SetMode(mfTwinUndoRunning, false);
    }
  }
}
