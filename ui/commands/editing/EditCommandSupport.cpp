/*
 * Carries out the deletion, copy and paste that several edit commands share, and turns failures
 * into messages for the user. Deletion and paste run as document operations followed by their
 * sound; copying goes through the clipboard manager, which is opened with a time limit and closed
 * again. Small guard objects undo temporary state on every way out, exceptions included. The paste
 * report relies on the read outcome that the paste leaves behind, so it is fetched only after the
 * operation.
 */
#include "ui/commands/editing/EditCommandSupport.h"

#include <vector>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr uint32_t efSmartCutPaste = 0x20;
constexpr uint32_t sndDelete = 2300, sndCopy = 2320, sndPaste = 2340;
// How long a copy waits for the clipboard.
constexpr uint32_t kCopyWaitMs = 10000;

// True when every selected character is a word delimiter (spaces,
// punctuation): smart spacing then leaves the blanks around it alone.
bool SelectionIsDelimitersOnly(TDoc& doc) {
  // One character that is no delimiter in any range settles the answer: "a," gives false, ", "
  // gives true. Ranges without text also give true, which keeps smart spacing off.
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    std::u16string text;
    DocText(doc).GetMultiParText(*DocSelection(doc).Selection->GetItem(i), 0, text);
    for (char16_t c : text)
      if (!IsWordDelimiter(c)) return false;
  }
  return true;
}

}  // namespace

bool SmartEditing() { return (EditOptions.Flags & efSmartCutPaste) != 0; }

bool RefuseNoteEnd(TDoc& doc, const TTextRange& range) {
  if (!DocNotes(doc).RangeSpansNote(range)) return false;
  InfoMsg(Txt(txtNoteEndUndeletable));
  return true;
}

bool DeleteSelectionOf(TDoc& doc, bool byDeleteKey) {
  if (!DocSelection(doc).Selection) return false;
  // Every range is checked before any is deleted, so a refusal never leaves the selection half
  // deleted.
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
    if (RefuseNoteEnd(doc, *DocSelection(doc).Selection->GetItem(i))) return false;
  uint32_t flags = dcfForward;
  if (SmartEditing() && !SelectionIsDelimitersOnly(doc)) flags |= dcfSmartWords;
  if (byDeleteKey) flags |= dcfDeleteKey;
  // A single range that is the whole story: the deletion knows it empties
  // the story (the story's last mark and its format stay).
  bool wholeStory = false;
  if (DocSelection(doc).Selection->Count() == 1) {
    TTextRange story{};
    DocText(doc).GetCurrentStoryRange(story);
    const TTextRange& r = *DocSelection(doc).Selection->GetItem(0);
    // The range may stop before the story's last mark or take it in: with a last paragraph of
    // length 6, an end offset of 5 or more counts as the whole story.
    wholeStory = r.Start.Pos == story.Start.Pos && !(r.End.Pos.Par < story.End.Pos.Par) &&
                 r.End.Pos.Offset >= DocCore(doc).GetParLength(story.End.Pos.Par) - 1;
  }
  if (wholeStory) DocCore(doc).PushModeOn(mfWholeStoryDeletion);
  struct TPop {
    TDoc& D;
    bool On;
    // On is false when no mode was pushed; popping regardless would take off a mode that belongs
    // to someone else.
    ~TPop() {
      if (On) DocCore(D).PopMode();
    }
  } pop{doc, wholeStory};
  // A copy: the deletion changes the selection it works through.
  TCompoundFragment* ranges = CloneFragment(*DocSelection(doc).Selection);
  // The clone is owned here and has to outlive the operation, so it is released only when the
  // function ends.
  struct TRelease {
    TCompoundFragment* F;
    ~TRelease() { ReleaseFragment(F); }
  } release{ranges};
  DocState(doc).DoFullOperation(ocDeleteSelection, ranges, nullptr, nullptr, &flags);
  FireSoundEvent(sndDelete);
  return true;
}

bool CopySelectionToClipboard(TDoc& doc, bool sound) {
  TClipboardManager& clipboard = GetClipboardManager();
  struct TClose {
    TClipboardManager& C;
    ~TClose() { C.Close(); }
  } close{clipboard};
  bool copied = false;
  if (clipboard.Open(kCopyWaitMs)) {
    // An exception during the copy ends in the same message and the same false as a clipboard that
    // could not be opened in time.
    try {
      clipboard.Copy(doc);
      copied = true;
    } catch (const std::exception&) {
      copied = false;
    }
  }
  if (!copied) {
    ErrorMsg(Txt(txtClipboardCopyError));
    return false;
  }
  // The Vedovo Ruda plays its own sound when it collects the copy.
  if (sound && !clipboard.CollectsClipboard) FireSoundEvent(sndCopy);
  return true;
}

bool RunOtherCommand(int32_t id) {
  // Both tests come before the run, so false means that nothing was executed and the caller can do
  // the work itself without doing it twice. True says only that the command was run.
  if (!FindCommandExecutor(id) || !IsCommandEnabled(id)) return false;
  ExecuteCommand(id);
  return true;
}

void PasteWithReport(TDoc& doc, TPasteData& paste) {
  // Content from other sources counts as offered from the start. For the clipboard it must open
  // and have something to paste, so an empty one brings no message about unreadable content.
  bool offered = paste.Source != psClipboard;
  if (paste.Source == psClipboard) {
    TClipboardManager& clipboard = GetClipboardManager();
    // A clipboard that was already open stays open for whoever opened it.
    const bool wasOpen = clipboard.IsOpen();
    if (clipboard.Open(kCopyWaitMs)) {
      offered = clipboard.CanPaste();
      if (!wasOpen) clipboard.Close();
    }
  }
  DocState(doc).DoDataOperation(ocPasteData, &paste);
  FireSoundEvent(sndPaste);
  const TPasteReadOutcome& outcome = LastPasteReadOutcome();
  // The mode mfMessageShown holds back this message, so the user is not told twice about one
  // failed paste.
  if (offered && !outcome.Read && !DocCore(doc).Mode(mfMessageShown))
    InfoMsg(Txt(txtClipboardUnreadable));
  else if (outcome.Read && outcome.Incomplete)
    InfoMsg(Txt(txtClipboardPartlyRead));
}
