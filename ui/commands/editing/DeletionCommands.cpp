/*
 * Turns the deleting commands into ranges of text positions and hands them to the document's
 * ocDeleteSelection operation. The Delete and Backspace keys pass a selection to DeleteSelectionOf
 * and otherwise work out a range of one character; the word and line commands start from the
 * selection's start and go through DeleteBetween. A range that covers a note's end is refused with
 * a message before anything changes. Cut copies first and deletes only when the copy succeeded.
 */
#include "ui/commands/editing/DeletionCommands.h"

#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/seams/SoundService.h"
#include "ui/commands/editing/EditCommandSupport.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr uint32_t sndDelete = 2300, sndCut = 2360;

// The undo flags of a keyboard deletion of one character: blanks and line
// breaks separate words, other characters are word characters; both let
// the deletions that follow undo with it.
uint8_t DeletedCharFlags(char16_t c) {
  // A control character below the blank that is no line break gets neither word flag, only
  // ofDeletionKey.
  uint8_t flags = ofDeletionKey;
  if (c == chLineBreak || c == u' ')
    flags |= ofWordSeparator;
  else if (c > u' ')
    flags |= ofTypedChar;
  return flags;
}

// Deletes start..end as a key does, one step marked for grouping.
void DeleteCharacter(TDoc& doc, TTextPos start, TTextPos end, uint32_t flags, char16_t deleted) {
  DocState(doc).DoFullOperation(ocDeleteSelection, nullptr, &start, &end, &flags);
  // Flags the operation done last, so no other operation may come between this call and the
  // deletion.
  MarkLastOperation(doc, DeletedCharFlags(deleted));
  FireSoundEvent(sndDelete);
}

void DeleteKey(TDoc& doc) {
  if (DocSelection(doc).HasSelection() || !DocObjects(doc).SelectedShapes.empty()) {
    DeleteSelectionOf(doc, true);
    return;
  }
  const TTextPos at = DocSelection(doc).Caret.Pos;
  if (DocNotes(doc).IsAtNoteEnd(at)) {
    // The range over the note's last mark is built only to have RefuseNoteEnd show its message;
    // the key does nothing else here.
    TTextRange r{};
    MakeRange(r, at.Par, at.Offset, at.Par, at.Offset + 1);
    RefuseNoteEnd(doc, r);
    return;
  }
  // A paragraph's length counts its mark: in a last paragraph of length 6 the mark is at offset 5,
  // and a caret there has nothing left to delete.
  TTextRange story{};
  DocText(doc).GetCurrentStoryRange(story);
  // Nothing after the story's last mark.
  if (at.Par >= story.End.Pos.Par && at.Offset >= DocCore(doc).GetParLength(at.Par) - 1) return;
  // Read before the deletion, because the undo flags depend on a character that is gone
  // afterwards.
  const char16_t deleted = DocCore(doc).GetParChar(at.Par, at.Offset);
  DeleteCharacter(doc, at, MakePos(at.Par, at.Offset + 1), dcfForward, deleted);
}

void Backspace(TDoc& doc) {
  if (DocSelection(doc).HasSelection()) {
    // Selected cells go to the command that deletes cells; when it is not available, the ordinary
    // deletion of the selection below takes over.
    if (DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection) && RunOtherCommand(cmdDeleteCells)) return;
    DeleteSelectionOf(doc, false);
    return;
  }
  const TTextPos at = DocSelection(doc).Caret.Pos;
  TTextRange story{};
  DocText(doc).GetCurrentStoryRange(story);
  TTextPos from{};
  // Holds for a caret at offset 0, where the mark of the paragraph before is what goes; otherwise
  // the character before the caret replaces it.
  char16_t deleted = chParMark;
  if (at.Offset > 0) {
    from = MakePos(at.Par, at.Offset - 1);
    deleted = DocCore(doc).GetParChar(at.Par, at.Offset - 1);
  } else {
    // The paragraph mark before; nothing at the story's start.
    if (at.Par <= story.Start.Pos.Par) return;
    // With the caret at the start of paragraph 4 and paragraph 3 of length 6, the range runs from
    // offset 5 of paragraph 3 to offset 0 of paragraph 4, which is just the mark.
    from = MakePos(at.Par - 1, DocCore(doc).GetParLength(at.Par - 1) - 1);
  }
  TTextRange r{};
  MakeRange(r, from.Par, from.Offset, at.Par, at.Offset);
  if (RefuseNoteEnd(doc, r)) return;
  DeleteCharacter(doc, from, at, dcfBackward, deleted);
}

// Deletes from..to (either order) when not empty: the caret collapses to
// the selection's start first.
void DeleteBetween(TDoc& doc, TTextPos a, TTextPos b, uint32_t flags, const TCaretPos* caretAfter) {
  if (a == b) return;
  if (b.Par < a.Par || (b.Par == a.Par && b.Offset < a.Offset)) std::swap(a, b);
  TTextRange r{};
  MakeRange(r, a.Par, a.Offset, b.Par, b.Offset);
  // Checked before the selection collapses, so a refusal leaves the selection as it was.
  if (RefuseNoteEnd(doc, r)) return;
  if (DocSelection(doc).HasSelection()) DocSelection(doc).CaretToSelectionStart();
  if (SmartEditing()) flags |= dcfSmart;
  DocState(doc).DoFullOperation(ocDeleteSelection, nullptr, &a, &b, &flags);
  // Only the deletion of a whole line passes a caret; it was taken beforehand and brings back the
  // same paragraph and offset.
  if (caretAfter) DocSelection(doc).PlaceCaretAt(caretAfter->Pos, 0);
  FireSoundEvent(sndDelete);
}

void DeleteWord(TDoc& doc, bool forward) {
  const TTextPos start = DocSelection(doc).GetSelStartPos().Pos;
  // Starts equal to start, so a search that finds no other position makes DeleteBetween do
  // nothing. Going backward the target lies before start, and DeleteBetween swaps the two.
  TTextPos target = start;
  if (forward)
    DocText(doc).GetNextWordStart(start, target);
  else
    DocText(doc).GetPrevWordStart(start, target);
  DeleteBetween(doc, start, target, forward ? dcfForward : 0, nullptr);
}

// The screen line that holds a position: its first character and its end
// (the whole paragraph when it has no lines yet).
void LineAround(TDoc& doc, const TTextPos& pos, int32_t& first, int32_t& end, bool& endsWithMark) {
  TPar& par = *DocCore(doc).GetPar(pos.Par);
  first = 0;
  end = DocCore(doc).GetParLength(pos.Par);
  endsWithMark = true;
  if (!par.Lines || par.Lines->Count() == 0) return;
  TCaretPos located{pos, 0, 0};
  DocSelection(doc).LocateLine(located, false);
  // Keeps the index within the existing lines, whatever line number LocateLine gave.
  const int32_t index = std::clamp(located.Line, 0, par.Lines->Count() - 1);
  const TLine& line = *static_cast<const TLine*>(par.Lines->Items(index));
  first = line.FirstChar;
  // The end is exclusive: a line with FirstChar 20 and Count 15 covers offsets 20 to 34 and ends
  // at 35.
  end = line.FirstChar + line.Count;
  endsWithMark = index == par.Lines->Count() - 1 || line.EndsWithBreak();
}

void DeleteLinePart(TDoc& doc, TCommandId id) {
  const TCaretPos caret = DocSelection(doc).GetSelStartPos();
  const TTextPos at = caret.Pos;
  int32_t first = 0, end = 0;
  bool endsWithMark = false;
  LineAround(doc, at, first, end, endsWithMark);
  switch (id) {
    case cmdDeleteLine: DeleteBetween(doc, MakePos(at.Par, first), MakePos(at.Par, end), dcfForward, &caret); break;
    case cmdDeleteToLineStart: DeleteBetween(doc, MakePos(at.Par, first), at, dcfForward, nullptr); break;
    default:
      // Up to the line's end, its final break or paragraph mark kept.
      if (endsWithMark && end > first) --end;
      // Never ends before the caret: in a line from 0 to 10 with its mark at 9, end is now 9, and
      // a caret at 9 gives an empty range. A smaller end would make DeleteBetween swap the
      // positions and delete backward.
      DeleteBetween(doc, at, MakePos(at.Par, std::max(end, at.Offset)), dcfForward, nullptr);
      break;
  }
}

void Cut(TDoc& doc) {
  // Asks for no copy sound, since the cut has its own further down.
  if (!CopySelectionToClipboard(doc, false)) {
    UpdateUiNow();
    return;
  }
  if (DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection) && RunOtherCommand(cmdDeleteCells)) {
  } else {
    DeleteSelectionOf(doc, true);
  }
  // A refused deletion leaves the selection standing, and then the cut sound is not played.
  if (!DocSelection(doc).HasSelection()) FireSoundEvent(sndCut);
  UpdateUiNow();
}

class TDeletionCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdDelete || id == cmdBackspace || id == cmdDeletePrevWord || id == cmdDeleteNextWord ||
           id == cmdDeleteLine || id == cmdDeleteToLineStart || id == cmdDeleteToLineEnd || id == cmdCut;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = BeginDocumentCommand(true);
    if (!doc) return;
    switch (id) {
      case cmdDelete: DeleteKey(*doc); break;
      case cmdBackspace: Backspace(*doc); break;
      case cmdDeletePrevWord: DeleteWord(*doc, false); break;
      case cmdDeleteNextWord: DeleteWord(*doc, true); break;
      case cmdCut: Cut(*doc); break;
      // Takes the three line commands. An id added to Handles without a case of its own here would
      // end up deleting to the line's end.
      default: DeleteLinePart(*doc, id); break;
    }
  }
};

TDeletionCommands g_deletion;

}  // namespace

void RegisterDeletionCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_deletion); }
void UnregisterDeletionCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_deletion); }
