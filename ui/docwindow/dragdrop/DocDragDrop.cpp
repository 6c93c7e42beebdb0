// Drag and drop of the document window: the window as a drop target, the
// selection dragged out of it, and the move or copy of the selection to
// another place of its own document.
//
// Dropped data comes from outside the program as often as from inside it:
// it is only ever read by the paste of clipboard data (the clipboard
// manager's drop data standing in for the clipboard), which checks it as it
// checks the clipboard.
#include <algorithm>
#include <vector>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/PictureFormats.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/DragDrop.h"
#include "platform/system/FileAccess.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/rulers/Ruler.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

// The operation name of a move by drag and drop.
constexpr uint8_t opnDragMove = 21;
// The editing option "drag-and-drop editing" (Edit "Flags").
constexpr uint32_t efDragDropEditing = 0x1;

TDoc* gDragSource = nullptr;
// The step of the document that took the drop of gDragSource's drag.
TOperation* gDropOperation = nullptr;

bool DragDropEditing() { return (EditOptions.Flags & efDragDropEditing) != 0; }

// Ctrl without Shift copies; everything else moves.
bool WantsCopy(TShiftState shift) { return (shift & ssCtrl) && !(shift & ssShift); }

TOperation* LastStep(TDoc& doc) {
  if (!DocUndo(doc).UndoList || DocUndo(doc).UndoIndex < 0 || DocUndo(doc).UndoIndex >= DocUndo(doc).UndoList->Count())
    return nullptr;
  return static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex));
}

// The drop's data is set on the clipboard manager for as long as this lives.
struct TDropDataScope {
  explicit TDropDataScope(const TDataObject& data) { GetClipboardManager().SetDropData(&data); }
  ~TDropDataScope() { GetClipboardManager().SetDropData(nullptr); }
  TDropDataScope(const TDropDataScope&) = delete;
  TDropDataScope& operator=(const TDropDataScope&) = delete;
};

// The data holds something the paste takes.
bool Pasteable(const TDataObject& data) {
  TDropDataScope scope(data);
  TClipboardManager& manager = GetClipboardManager();
  if (!manager.Open(0)) return false;
  const bool can = manager.CanPaste();
  manager.Close();
  return can;
}

// Pastes the data at the document's caret as one step; true when the
// document changed.
bool PasteAtCaret(TDoc& doc, const TDataObject& data) {
  const int32_t before = DocUndo(doc).UndoIndex;
  TDropDataScope scope(data);
  TPasteData paste;
  paste.Options = poAtCaret;
  DocState(doc).DoDataOperation(ocPasteData, &paste);
  return DocUndo(doc).UndoIndex != before;
}

// The selection of a document in the formats a drag offers: RTF, then the
// picture of a single selected object or else the text, and the native
// word.
TDataObject RenderSelection(TDoc& doc) {
  TDataObject data;
  std::vector<uint32_t> formats{RtfClipFormat()};
  formats.push_back(DocSelection(doc).IsSingleObjectSelected() ? CF_BITMAP : CF_UNICODETEXT);
  formats.push_back(NativeClipFormat());
  TClipboardManager& manager = GetClipboardManager();
  for (uint32_t f : formats) manager.Copy(doc, f, &data);
  return data;
}

// The largest dropped file whose bytes are checked before it goes in.
constexpr int64_t MaxCheckedDropBytes = 64 << 20;

// RTF text ends with its outermost group closed (escaped braces and the
// bytes of \bin data do not count).
bool RtfGroupsClosed(std::string_view rtf) {
  int64_t depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return true;
    } else if (c == '\\' && i + 1 < rtf.size()) {
      if (rtf.compare(i + 1, 3, "bin") == 0) {
        size_t j = i + 4;
        uint64_t n = 0;
        while (j < rtf.size() && rtf[j] >= '0' && rtf[j] <= '9' && n < (1u << 31)) n = n * 10 + (rtf[j++] - '0');
        if (j < rtf.size() && rtf[j] == ' ') ++j;
        i = j + n - 1;
      } else {
        ++i;
      }
    }
  }
  return false;
}

// A dropped file is whole: a picture decodes to its end, an RTF file
// closes its groups.  Other files are judged by the reader that pastes
// them.
bool DroppedFileIsWhole(const std::string& path) {
  std::unique_ptr<TFileStream> file;
  if (OpenFileShared(path, fmOpenRead | fmShareDenyNone, file) != TFileOpenResult::Opened) return false;
  try {
    const int64_t size = file->Size();
    if (size <= 0) return false;
    if (size > MaxCheckedDropBytes) return true;
    std::string bytes(static_cast<size_t>(size), '\0');
    file->ReadBuffer(bytes.data(), bytes.size());
    if (bytes.compare(0, 5, "{\\rtf") == 0) return RtfGroupsClosed(bytes);
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0, TSeekOrigin::soBeginning);
    switch (DetectPictureFormat(bytes)) {
      case TPictureFormat::Png: TPNGImage().LoadFromStream(stream); break;
      case TPictureFormat::Jpeg: TJPEGImage().LoadFromStream(stream); break;
      case TPictureFormat::Gif: {
        TGIFImage gif;
        gif.LoadFromStream(stream);
        if (gif.Empty()) return false;
        break;
      }
      default: break;
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Files dropped from the file manager (the local files of a URI list): each
// is inserted at the caret, as its picture (or its content), with links a
// hyperlink to it; the file itself stays where it is.  A file that cannot
// be read at once (missing, a folder, a FIFO or a device, locked by another
// copy) is left out, and so is one whose content cannot be read.  Everything
// dropped at once is undone at once; true when the document changed.
bool InsertDroppedFiles(TDoc& doc, const std::vector<std::string>& files, bool links) {
  const int32_t first = DocUndo(doc).UndoIndex;
  for (const std::string& path : files) {
    if (!IsReadableRegularFile(path) || !DroppedFileIsWhole(path)) continue;
    if (links) {
      if (DocUndo(doc).UndoIndex > first) {
        // Links side by side, a space between them.
        std::u16string space = u" ";
        uint32_t flags = 0;
        DocState(doc).DoOperation(ocTypeText, &space, &flags, nullptr, nullptr, nullptr);
      }
      std::u16string code = BuildHyperlinkField(Utf8ToUtf16(path), u"", u"");
      std::u16string text = Utf8ToUtf16(path);
      DocState(doc).DoOperation(ocInsertHyperlink, &code, &text, nullptr, nullptr, nullptr);
    } else {
      TPasteData paste;
      paste.Source = psFile;
      paste.Options = poAtCaret;
      paste.FileName = path;
      paste.FileFormat = 7;
      DocState(doc).DoDataOperation(ocPasteData, &paste);
    }
  }
  for (int32_t i = first + 2; i <= DocUndo(doc).UndoIndex; ++i)
    static_cast<TOperation*>(DocUndo(doc).UndoList->Items(i))->Flags |= ofChained;
  return DocUndo(doc).UndoIndex != first;
}

// Start and end of a range in text order.
void Ordered(const TTextRange& range, TTextPos& start, TTextPos& end) {
  start = range.Start.Pos;
  end = range.End.Pos;
  if (ComparePos(end, start) < 0) std::swap(start, end);
}

}  // namespace

TDoc* DragSourceDoc() { return gDragSource; }

void TDocForm::CancelMode() {
  StopAutoScroll();
  // A dragged wrap point goes back to where it was.
  if ((Flags & dfVertexDrag) && FDoc) {
    DocView(*FDoc).GetGeometry().WrapDragVertex = INT32_MIN;
    Invalidate();
  }
  RemoveObjectOverlays();
  // The anchor symbol goes back to the shapes' anchor (a drop moves it
  // there anyway).
  if (FDoc && DocView(*FDoc).GetGeometry().AnchorTargetPar >= 0) {
    DocView(*FDoc).GetGeometry().AnchorTargetPar = -1;
    Invalidate();
  }
  Rulers.CancelDrag();
  if (Flags & dfDragAnnounced) GetMainWindowService().ShowStatusMessage(TStatusMessageKind::None, std::string_view());
  Flags &= ~(dfPointerOperations | dfOleDragIn | dfDragCopies | dfDragAnnounced | dfClickInSelection | dfSelecting |
             dfLinkClickWaits);
  FDrop.Accepted = false;
  SetMouseCapture(false);
  EraseScrollOrigin();
}

void TDocForm::ShowDragStatus() {
  Flags |= dfDragAnnounced;
  const bool copy = (Flags & dfOleDragIn) ? FDrop.Effect == deCopy : (Flags & dfDragCopies) != 0;
  GetMainWindowService().ShowStatusMessage(TStatusMessageKind::Text,
                                           Txt(copy ? txtDragCopyToWhere : txtDragMoveToWhere));
}

void TDocForm::DragOver(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) {
  if (!CanEdit()) {
    effect = deNone;
    return;
  }
  if (!(Flags & dfOleDragIn)) {
    // The drag enters the window.
    FAutoScroll.Point = TPoint{-1, -1};
    FDrop.Accepted = DragDropEditing() && effect != deNone && !DocState(*FDoc).IsReadOnly() &&
                     (data.HasFormat(CF_HDROP) || data.HasFormat(ClipLibraryDragFormat()) || Pasteable(data));
    if (FDrop.Accepted) {
      if (FDoc != GetActiveDoc()) ActivateDocWindow(*FDoc);
      HideDocCaret();
      Flags = (Flags | dfTextDrag | dfOleDragIn) & ~dfDragAnnounced;
    }
  }
  if (!FDrop.Accepted) {
    effect = deNone;
    return;
  }
  TDocHitInfo hit;
  HitTest(pos.X, pos.Y, hit);
  if (hit.Caret.Pos.Par != HitNone)
    FDrop.Pos = hit.Caret;
  else
    FDrop.Pos = DocSelection(*FDoc).Caret;
  // The document gets a copy of dropped files (or links to them): no
  // source deletes what was dragged.
  effect = data.HasFormat(CF_HDROP) || data.HasFormat(ClipLibraryDragFormat()) || WantsCopy(shift) ? deCopy : deMove;
  FDrop.Effect = effect;
  ShowDragStatus();
}

void TDocForm::DragLeave() { CancelMode(); }

void TDocForm::DragDrop(const TDataObject& data, TShiftState shift, TPoint pos, uint32_t& effect) {
  const bool entered = (Flags & dfOleDragIn) != 0;
  uint32_t answer = effect;
  // A drop without a move over the window first is judged here.
  if (!entered) DragOver(data, shift, pos, answer);
  const bool accepted = FDrop.Accepted;
  CancelMode();
  if (!accepted || !CanEdit() || DocState(*FDoc).IsReadOnly()) {
    effect = deNone;
    return;
  }
  TDocHitInfo hit;
  TCaretPos target = DocSelection(*FDoc).Caret;
  HitTest(pos.X, pos.Y, hit);
  if (hit.Caret.Pos.Par != HitNone) target = hit.Caret;
  const bool copy = WantsCopy(shift);
  if (gDragSource == FDoc) {
    // Back into the document the drag came from (its other pane): the
    // selection moves or is copied here, and the source has nothing left
    // to delete.
    DropSelectionAt(target, copy);
    effect = deNone;
    return;
  }
  DocSelection(*FDoc).ClearSelection(0);
  DocSelection(*FDoc).Caret = target;
  if (data.HasFormat(CF_HDROP)) {
    effect = InsertDroppedFiles(*FDoc, data.Files(), (shift & ssCtrl) != 0) ? deCopy : deNone;
    return;
  }
  // A clip dragged from the Clip Library pane: Insert Clip at the drop.
  if (data.HasFormat(ClipLibraryDragFormat())) {
    const int32_t before = DocUndo(*FDoc).UndoIndex;
    RunDocWindowCommand(cmdInsertClip);
    effect = DocUndo(*FDoc).UndoIndex != before ? deCopy : deNone;
    return;
  }
  // A drop that inserted nothing leaves the source alone.
  if (!PasteAtCaret(*FDoc, data)) {
    effect = deNone;
    return;
  }
  if (gDragSource) gDropOperation = LastStep(*FDoc);
  effect = copy ? deCopy : deMove;
}

uint32_t TDocForm::StartOleDrag() {
  if (!CanEdit() || !DocSelection(*FDoc).HasSelection()) return deNone;
  StopAutoScroll();
  RemoveOverlays();
  Flags = (Flags | dfOleDragSource) & ~dfCaretImage;
  GetMainWindowService().ShowStatusMessage(TStatusMessageKind::None, std::string_view());
  TDoc& doc = *FDoc;
  const TDataObject data = RenderSelection(doc);
  gDragSource = &doc;
  gDropOperation = nullptr;
  uint32_t result = deNone;
  try {
    result = DoDragDrop(this, data, deCopy | deMove);
  } catch (...) {
    gDragSource = nullptr;
    gDropOperation = nullptr;
    Flags &= ~dfOleDragSource;
    throw;
  }
  TOperation* drop = gDropOperation;
  gDragSource = nullptr;
  gDropOperation = nullptr;
  Flags &= ~dfOleDragSource;
  // The document may have lost its window while the drag ran.
  if (result == deMove && FDoc == &doc && DocSelection(doc).HasSelection() && !DocState(doc).IsReadOnly()) {
    const int32_t before = DocUndo(doc).UndoIndex;
    DocState(doc).DoOperation(ocDeleteSelection, DocSelection(doc).Selection, nullptr, nullptr, nullptr, nullptr);
    TOperation* deletion = DocUndo(doc).UndoIndex != before ? LastStep(doc) : nullptr;
    if (deletion) {
      deletion->NameIndex = opnDragMove;
      if (drop && drop->Doc != &doc && LastStep(*drop->Doc) == drop) {
        deletion->Twin = drop;
        drop->Twin = deletion;
        drop->NameIndex = opnDragMove;
      }
    }
  }
  return result;
}

bool TDocForm::DropSelectionAt(const TCaretPos& target, bool copy) {
  if (!FDoc || !DocSelection(*FDoc).HasSelection()) return false;
  TDoc& doc = *FDoc;
  const TCompoundFragment& selection = *DocSelection(doc).Selection;
  // Where the target lies against the ranges: inside one of them (a move
  // may land on either end, a copy only strictly inside), before all of
  // them, after all of them, or between two.
  bool before = true, after = true, inside = false;
  for (int32_t i = 0; i < selection.Count(); ++i) {
    TTextPos start, end;
    Ordered(*selection.GetItem(i), start, end);
    const int a = ComparePos(target.Pos, start), b = ComparePos(target.Pos, end);
    if (copy ? (a > 0 && b < 0) : (a >= 0 && b <= 0)) inside = true;
    if (a > 0) before = false;
    if (b < 0) after = false;
  }
  if (inside || (!copy && !before && !after) ||
      DocCore(doc).GetStoryOfPar(target.Pos.Par) != DocCore(doc).GetStoryOfPar(selection.GetItem(0)->Start.Pos.Par)) {
    DocSelection(doc).ClearSelection(0);
    DocSelection(doc).Caret = target;
    return false;
  }
  if (DocState(doc).CheckReadOnly()) return false;
  const TDataObject data = RenderSelection(doc);
  if (copy) {
    DocSelection(doc).ClearSelection(0);
    DocSelection(doc).Caret = target;
    return PasteAtCaret(doc, data);
  }
  // A move: the later of the two places changes first, so that the other
  // keeps its position.  Both steps are undone and redone as one.
  const int32_t first = DocUndo(doc).UndoIndex;
  TCompoundFragment* ranges = AcquireFragment();
  ranges->Assign(selection);
  if (after) {
    DocSelection(doc).ClearSelection(0);
    DocSelection(doc).Caret = target;
    PasteAtCaret(doc, data);
    DocState(doc).DoOperation(ocDeleteSelection, ranges, nullptr, nullptr, nullptr, nullptr);
  } else {
    DocState(doc).DoOperation(ocDeleteSelection, ranges, nullptr, nullptr, nullptr, nullptr);
    DocSelection(doc).ClearSelection(0);
    DocSelection(doc).Caret = target;
    PasteAtCaret(doc, data);
  }
  ReleaseFragment(ranges);
  if (DocUndo(doc).UndoIndex <= first) return false;
  for (int32_t i = first + 1; i <= DocUndo(doc).UndoIndex; ++i) {
    TOperation* step = static_cast<TOperation*>(DocUndo(doc).UndoList->Items(i));
    step->NameIndex = opnDragMove;
    if (i > first + 1) step->Flags |= ofChained;
  }
  return true;
}
