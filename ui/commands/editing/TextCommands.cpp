/*
 * Runs the edit commands that rework existing text, by turning each into an operation on the
 * document. Paragraph commands first work out which paragraphs the first selected range covers,
 * while case and layout commands share one operation code and differ in the mode and layout choice
 * they pass. The case cycle reads the current text to pick its mode, then goes the same way as a
 * plain case command. The helpers here decide and check; apart from normalising the selection,
 * they leave changes to the operations.
 */
#include "ui/commands/editing/TextCommands.h"

#include <string>

#include "document/editing/calc/ExpressionCalculator.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/CaseConversion.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// The selection, normalised; its first range (the caret's paragraph when
// nothing is selected).
TTextRange FirstRange(TDoc& doc) {
  // Normalises the document's own selection in place, not a copy, before reading it. Later ranges
  // of a multiple selection are not returned, so the callers work from the first one.
  TTextRange range{};
  if (DocSelection(doc).HasSelection()) {
    DocSelection(doc).NormalizeFragment(*DocSelection(doc).Selection);
    range = *DocSelection(doc).Selection->GetItem(0);
  } else {
    MakeParRange(range, DocSelection(doc).Caret.Pos.Par, 0, DocCore(doc).GetParLength(DocSelection(doc).Caret.Pos.Par));
  }
  return range;
}

// The paragraphs a range covers: a range that ends at offset 0 of a
// paragraph does not take that paragraph.
void ParsOf(const TTextRange& range, int32_t& first, int32_t& last) {
  first = range.Start.Pos.Par;
  last = range.End.Pos.Par;
  // A range from paragraph 3 to offset 0 of paragraph 6 covers 3 to 5. The last > first test keeps
  // a range inside one paragraph, even at offset 0, from ending before it starts.
  if (last > first && range.End.Pos.Offset == 0) --last;
}

// The paragraph numbers are inclusive, and a single paragraph arrives as first == last. The
// default case is the sort: order is 0 for cmdSortUp and 1 for cmdSortDown.
void ParagraphOperation(TDoc& doc, TCommandId id) {
  int32_t first = 0, last = 0;
  ParsOf(FirstRange(doc), first, last);
  switch (id) {
    case cmdJoin: DocState(doc).DoRangeOperation(ocJoinParagraphs, &first, &last); break;
    case cmdSplitParagraphs: DocState(doc).DoRangeOperation(ocSplitParagraphs, &first, &last); break;
    default: {
      const uint8_t order = id == cmdSortUp ? 0 : 1;
      DocState(doc).DoValueRangeOperation(ocSortParagraphs, &first, &last, &order);
      break;
    }
  }
}

// A direction of -1 moves up and 1 moves down. Only the direction goes to the operation; the
// paragraph numbers found here serve the check for fields and bookmarks.
void MoveParagraphs(TDoc& doc, int32_t direction) {
  int32_t first = 0, last = 0;
  ParsOf(FirstRange(doc), first, last);
  TTextRange span{};
  // The span takes the paragraphs whole, so a field or bookmark outside the selected words but in
  // the same paragraph also blocks the move. One is enough: the message appears and nothing is
  // moved.
  MakeRange(span, first, 0, last, DocCore(doc).GetParLength(last));
  for (TField* field : DocFields(doc).GetFieldsInRange(span)) {
    if (field->Kind == fkField || field->Kind == fkBookmark) {
      InfoMsg(Txt(txtMoveParsBlockedByMarks));
      return;
    }
  }
  DocState(doc).DoDataOperation(ocMoveParagraphs, &direction);
}

// The text the cycle looks at: the selection (its ranges joined) or the
// word at the caret.
std::u16string CycleText(TDoc& doc) {
  // Ranges are joined with nothing between them, as only the case of the letters matters to the
  // caller. With no selection and no word at the caret the text stays empty.
  std::u16string text;
  if (DocSelection(doc).HasSelection()) {
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      std::u16string part;
      DocText(doc).GetMultiParText(*DocSelection(doc).Selection->GetItem(i), 0, part);
      text += part;
    }
    return text;
  }
  TTextRun run{};
  DocText(doc).GetWordAt(DocSelection(doc).Caret.Pos, run);
  if (run.Length > 0) DocText(doc).GetRunText(run, 0, text);
  return text;
}

// All lower case becomes heading case, all upper case lower case, anything
// else upper case: word, Word, WORD, word.
uint8_t NextCycleCase(const std::u16string& text) {
  // A character without case equals both of its conversions and clears neither flag, so "mp3"
  // still counts as lower case. Empty text or "123" leaves both flags set, and the order of the
  // tests below then gives cmHeading.
  bool lower = true, upper = true;
  for (char16_t c : text) {
    if (UpperCaseChar16(c) != c) upper = false;
    if (LowerCaseChar16(c) != c) lower = false;
  }
  if (lower) return cmHeading;
  if (upper) return cmLower;
  return cmUpper;
}

// No range is passed, so the operation itself finds what to convert. The layout choice is left at
// its zero values, since the mode here is a case conversion.
void ChangeCase(TDoc& doc, uint8_t mode) {
  int32_t flags = ccRestoreSelection;
  TLayoutChoice choice{};
  DocState(doc).DoOperation(ocChangeCaseOrLayout, nullptr, nullptr, &mode, &choice, &flags);
}

// Uses the same operation as ChangeCase, with cmLayout as the mode. The choice's Kind then says
// where the two layouts come from: lcAsk for cmdBetweenLayouts, lcAutomatic for cmdNextLayout.
void ConvertLayout(TDoc& doc, bool between) {
  int32_t flags = ccRestoreSelection;
  const uint8_t mode = cmLayout;
  TLayoutChoice choice{};
  choice.Kind = between ? lcAsk : lcAutomatic;
  DocState(doc).DoOperation(ocChangeCaseOrLayout, nullptr, nullptr, &mode, &choice, &flags);
}

// Handles and the switch in Execute list the same ids and must be kept in step: an id added only
// to Handles would be accepted and then do nothing.
class TTextCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdJoin:
      case cmdSplitParagraphs:
      case cmdSortUp:
      case cmdSortDown:
      case cmdMoveUp:
      case cmdMoveDown:
      case cmdNextLayout:
      case cmdBetweenLayouts:
      case cmdUppercase:
      case cmdLowercase:
      case cmdInvert:
      case cmdSentence:
      case cmdHeading:
      case cmdCycleCase:
      case cmdCalculate: return true;
      default: return false;
    }
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = BeginDocumentCommand(true);
    if (!doc) return;
    switch (id) {
      case cmdJoin:
      case cmdSplitParagraphs:
      case cmdSortUp:
      case cmdSortDown: ParagraphOperation(*doc, id); break;
      case cmdMoveUp: MoveParagraphs(*doc, -1); break;
      case cmdMoveDown: MoveParagraphs(*doc, 1); break;
      case cmdNextLayout:
      case cmdBetweenLayouts: ConvertLayout(*doc, id == cmdBetweenLayouts); break;
      case cmdUppercase: ChangeCase(*doc, cmUpper); break;
      case cmdLowercase: ChangeCase(*doc, cmLower); break;
      case cmdInvert: ChangeCase(*doc, cmInvert); break;
      case cmdSentence: ChangeCase(*doc, cmSentence); break;
      case cmdHeading: ChangeCase(*doc, cmHeading); break;
      // The text is read and the mode chosen before the conversion starts, so each run takes one
      // step from the case the text has now.
      case cmdCycleCase: ChangeCase(*doc, NextCycleCase(CycleText(*doc))); break;
      case cmdCalculate: CalculateExpression(*doc); break;
      default: break;
    }
  }
};

TTextCommands g_text;

}  // namespace

void RegisterTextCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_text); }
void UnregisterTextCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_text); }
