#include "ui/commands/editing/ClipboardExtraCommands.h"

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/PasteChoiceForm.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/core/List.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/editing/EditCommandSupport.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr uint32_t sndAppendToBank = 2380, sndCutToBank = 2385, sndEmptyBank = 2400, sndPasteFromBank = 2420;
// "Edit" flags bit 9: the Vedovo Ruda collects plain text only.
constexpr uint32_t efCollectPlainText = 0x200;
// The undo name of pasting all formatting.
constexpr uint8_t opnPasteAllFormatting = 14;

TOperation* StepAt(TDoc& doc, int32_t index) {
  TDocUndo& undo = DocUndo(doc);
  if (!undo.UndoList || index < 0 || index >= undo.UndoList->Count()) return nullptr;
  return static_cast<TOperation*>(undo.UndoList->Items(index));
}

void PasteSpecial(TDoc& doc) {
  uint32_t format = 0;
  if (!ExecutePasteChoice(format)) return;
  TPasteData paste;
  paste.Source = psClipboard;
  paste.Mode = pmPaste;
  paste.Format = format;
  PasteWithReport(doc, paste);
}

// The drop data that carries the selection for the length of a paste.
struct TDropDataScope {
  explicit TDropDataScope(const TDataObject& data) { GetClipboardManager().SetDropData(&data); }
  ~TDropDataScope() { GetClipboardManager().SetDropData(nullptr); }
  TDropDataScope(const TDropDataScope&) = delete;
  TDropDataScope& operator=(const TDropDataScope&) = delete;
};

// A copy of the selection goes behind its last range, as one step.
void Duplicate(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) return;
  TDataObject data;
  TClipboardManager& manager = GetClipboardManager();
  for (uint32_t f : {RtfClipFormat(), static_cast<uint32_t>(CF_UNICODETEXT), NativeClipFormat()})
    manager.Copy(doc, f, &data);
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  TTextPos at = span.End.Pos;
  // A range that takes a paragraph's mark: the copy starts the next
  // paragraph.  After the story's last mark there is no next paragraph:
  // the copy, the same text, goes in front of the range instead (a new
  // paragraph made for it would be left over, empty, behind the copy).
  if (at.Offset > 0 && at.Offset >= DocCore(doc).GetParLength(at.Par)) {
    TTextRange story{};
    DocText(doc).GetStoryRange(DocCore(doc).GetStoryOfPar(at.Par), story);
    at = at.Par >= story.End.Pos.Par ? span.Start.Pos : MakePos(at.Par + 1, 0);
  }
  DocSelection(doc).ClearSelection(0);
  DocSelection(doc).PlaceCaretAt(at, 0);
  TDropDataScope scope(data);
  TPasteData paste;
  paste.Options = poAtCaret;
  DocState(doc).DoDataOperation(ocPasteData, &paste);
}

// Pastes the paragraph and the font format copied before, as one step.
void PasteAllFormatting(TDoc& doc) {
  TDocUndo& undo = DocUndo(doc);
  const int32_t first = undo.UndoIndex;
  RunOtherCommand(cmdPasteParFormat);
  RunOtherCommand(cmdPasteFontFormat);
  if (undo.UndoIndex <= first) return;
  TOperation* last = StepAt(doc, undo.UndoIndex);
  if (last) last->NameIndex = opnPasteAllFormatting;
  if (undo.UndoIndex == first + 2) {
    if (TOperation* before = StepAt(doc, first + 1)) before->NameIndex = opnPasteAllFormatting;
    if (last) last->Flags |= ofChained;
  }
}

class TClipboardExtraCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdPasteSpecial:
      case cmdAppendToBank:
      case cmdCutToBank:
      case cmdEmptyBank:
      case cmdPasteFromBank:
      case cmdBankCollects:
      case cmdBankPlainText:
      case cmdDuplicate:
      case cmdCopyAllFormatting:
      case cmdPasteAllFormatting: return true;
      default: return false;
    }
  }
  void Execute(TCommandId id, const void*) override {
    // The Vedovo Ruda's switches do not need a document.
    if (id == cmdBankCollects || id == cmdBankPlainText) {
      if (id == cmdBankCollects) {
        GetClipboardManager().CollectsClipboard = !GetClipboardManager().CollectsClipboard;
        ReloadVedovoRudaTabIcon();
      } else {
        EditOptions.Flags ^= efCollectPlainText;
      }
      MarkUiDirty();
      return;
    }
    if (id == cmdEmptyBank) {
      if (!GetClipboardManager().VedovoRudaLoaded()) return;
      EmptyVedovoRuda();
      FireSoundEvent(sndEmptyBank);
      return;
    }
    TDoc* doc = BeginDocumentCommand();
    if (!doc) return;
    if (id != cmdAppendToBank && id != cmdCopyAllFormatting && DocState(*doc).CheckReadOnly()) return;
    switch (id) {
      case cmdPasteSpecial: PasteSpecial(*doc); break;
      case cmdAppendToBank:
        AppendToVedovoRuda(*doc);
        FireSoundEvent(sndAppendToBank);
        break;
      case cmdCutToBank:
        CutToVedovoRuda(*doc);
        if (!DocSelection(*doc).HasSelection()) FireSoundEvent(sndCutToBank);
        break;
      case cmdPasteFromBank:
        PasteFromVedovoRuda(*doc);
        FireSoundEvent(sndPasteFromBank);
        break;
      case cmdDuplicate: Duplicate(*doc); break;
      case cmdCopyAllFormatting:
        RunOtherCommand(cmdCopyParFormat);
        RunOtherCommand(cmdCopyFontFormat);
        break;
      case cmdPasteAllFormatting: PasteAllFormatting(*doc); break;
      default: break;
    }
    UpdateUiNow();
  }
};

TClipboardExtraCommands g_clipboardExtra;

}  // namespace

void RegisterClipboardExtraCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_clipboardExtra); }
void UnregisterClipboardExtraCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_clipboardExtra); }
