/*
 * Collects copied selections in one clip document and pastes them into others, with RTF as the
 * form that carries text between documents. Appending writes the source's selection to RTF and
 * pastes it at the clip document's caret, so the caret has to be moved to the end first. Pasting
 * goes the other way: the content is written to RTF, read into a temporary carrier, turned into a
 * fragment and typed into the target. Edits to the clip document run as operations, and comparing
 * its UndoIndex before and after shows whether one recorded anything, which decides what is
 * chained into a single undo step and whether the document counts as modified.
 */
#include "document/editing/clipboard/VedovoRuda.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/ClipboardText.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/PasteInternal.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"

namespace fs = std::filesystem;

namespace {

// The "Edit" flag of Smart Cut and Paste.
constexpr uint32_t efSmartCutPaste = 0x20;

// The main text of a document, its last paragraph mark left out unless
// that paragraph anchors floating shapes.
TTextRange MainTextRange(TDoc& doc) {
  const int32_t last = std::max(0, DocCore(doc).GetStoryEnd(stMain));
  int32_t end = DocCore(doc).GetParLength(last);
  bool anchors = false;
  for (TShape* shape : DocObjects(doc).FloatingShapes)
    anchors |= shape && shape->AnchorPar == DocCore(doc).GetPar(last);
  // Paragraph lengths here include the paragraph mark: a lone paragraph "abc" has length 4, so the
  // range ends at offset 3. An empty one has length 1 and gives the empty range 0 to 0.
  if (!anchors) end = std::max(0, end - 1);
  TTextRange range{};
  range.End.Pos = MakePos(last, end);
  return range;
}

// Pastes RTF into a document through the paste path (kind 2).
void PasteRtf(TDoc& doc, const std::string& rtf, int32_t mode) {
  // The operation gets a bare pointer to this memory, so the owner has to outlive the
  // DoDataOperation call below. Going through an operation is also what lets callers detect the
  // paste by a changed UndoIndex.
  std::unique_ptr<TMemory> memory(NewMemory());
  memory->AssignString(rtf);
  TPasteData data;
  data.Source = psRtfBlock;
  data.Options = 1;
  data.Mode = mode;
  data.Memory = memory.get();
  DocState(doc).DoDataOperation(ocPasteData, &data);
}

// Puts the earlier position in Start, since a selection may have been made backwards. Paragraphs
// are compared first and offsets only within the same paragraph: 5:2 to 3:7 becomes 3:7 to 5:2.
TTextRange Ordered(TTextRange range) {
  if (range.End.Pos.Par < range.Start.Pos.Par ||
      (range.End.Pos.Par == range.Start.Pos.Par && range.End.Pos.Offset < range.Start.Pos.Offset))
    std::swap(range.Start, range.End);
  return range;
}

// A length of 1 is the paragraph mark alone, hence the comparison with 1 and not 0.
bool LastParEmpty(TDoc& doc) { return DocCore(doc).GetParLength(std::max(0, DocCore(doc).GetStoryEnd(stMain))) <= 1; }

// Places the caret just before the last paragraph mark, so that what is typed or pasted next lands
// inside the last paragraph. Both the selection and Caret.Pos are set, to the same position.
void CaretToEnd(TDoc& doc) {
  const int32_t last = std::max(0, DocCore(doc).GetStoryEnd(stMain));
  const TTextPos end = MakePos(last, std::max(0, DocCore(doc).GetParLength(last) - 1));
  DocSelection(doc).SetSelection(end.Par, end.Offset, end.Par, end.Offset, 0);
  DocSelection(doc).Caret.Pos = end;
}

}  // namespace

std::string DefaultVedovoRudaFileName() { return UserDataPath(Txt(txtVedovoRudaFileName)); }

std::string GetVedovoRudaFileName() {
  const std::string name = GetDocumentHost().VedovoRudaFileName();
  return name.empty() ? DefaultVedovoRudaFileName() : name;
}

TVedovoRuda::TVedovoRuda(TDoc* source) : FSource(source), FClip(NewWindowedDoc()) {
  DocFiles(*FClip).InitNewDocument();
  if (!source) {
    // The Vedovo Ruda itself: its file, when there is one.
    const std::string file = GetVedovoRudaFileName();
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing out of the constructor; such
    // a file is treated like one that does not exist.
    if (!file.empty() && fs::is_regular_file(file, ec)) {
      TClipReadRequest request;
      request.Format = cdDetect;
      request.FromFile = true;
      request.FileName = file;
      TClipReadResult result;
      // A file that fails to load leaves the new empty document.
      if (!ClipDocumentIo().Read(*FClip, request, result)) {
        // The failed read may already have put something into the document, so a new one replaces
        // it instead of being reused.
        FClip.reset(NewWindowedDoc());
        DocFiles(*FClip).InitNewDocument();
      }
    }
  }
  // Whatever the file was, the Vedovo Ruda is RTF.
  DocFiles(*FClip).Format = dfRtf;
  // This is the display name, not a path; Save takes its target from GetVedovoRudaFileName
  // instead.
  DocFiles(*FClip).FilePath = Txt(txtVedovoRudaName);
  // Marks the state after loading as the saved one, so Modified() is false until an operation
  // moves UndoIndex.
  DocUndo(*FClip).SavedUndoIndex = DocUndo(*FClip).UndoIndex;
}

TVedovoRuda::~TVedovoRuda() = default;

bool TVedovoRuda::IsEmpty() const {
  TDoc& doc = *FClip;
  return DocCore(doc).GetStoryEnd(stMain) <= 0 && DocCore(doc).GetParLength(0) <= 1;
}

bool TVedovoRuda::CanClear() const {
  // A document can be empty by IsEmpty() and still hold a list, a bookmark or a floating shape, so
  // those are looked at separately.
  if (!IsEmpty()) return true;
  TDoc& doc = *FClip;
  return ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppList) > 0 || !DocFields(doc).GetBookmarkNames().empty() ||
         !DocObjects(doc).FloatingShapes.empty();
}

void TVedovoRuda::Clear() {
  if (!CanClear()) return;
  TDoc& doc = *FClip;
  const int32_t last = std::max(0, DocCore(doc).GetStoryEnd(stMain));
  TTextRange all{};
  // Stops before the final paragraph mark, which stays as the one paragraph of the emptied
  // document.
  all.End.Pos = MakePos(last, DocCore(doc).GetParLength(last) - 1);
  // The text, then what the deletion keeps (bookmarks, a list on the only
  // paragraph), each step undone together with the steps before it that
  // recorded something.
  bool recorded = false;
  // Runs one operation and chains it to the earlier ones only if it recorded something and an
  // earlier step did too. With no text but two bookmarks, the deletion may record nothing; the
  // first bookmark then starts the undo step and the second is chained to it. Chaining without the
  // UndoIndex check could tie an unrelated older operation to this one.
  const auto step = [&](const auto& run) {
    const int32_t before = DocUndo(doc).UndoIndex;
    run();
    if (DocUndo(doc).UndoIndex == before) return;
    if (recorded) ChainFollowUpOperation(doc);
    recorded = true;
  };
  step([&] {
    uint32_t flags = 0;
    TTextPos start = all.Start.Pos, end = all.End.Pos;
    DocState(doc).DoFullOperation(ocDeleteSelection, nullptr, &start, &end, &flags);
  });
  for (const std::u16string& name : DocFields(doc).GetBookmarkNames()) {
    std::u16string n = name;
    step([&] { DocState(doc).DoDataOperation(ocRemoveBookmark, &n); });
  }
  // Removing the list is an operation without a position argument, so the caret is set inside the
  // remaining paragraph beforehand.
  CaretToEnd(doc);
  if (ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppList) > 0)
    step([&] { DocState(doc).DoSimpleOperation(ocRemoveList); });
  CaretToEnd(doc);
}

// Leaves out the last paragraph mark by way of MainTextRange, so a paste does not bring an extra
// paragraph break. Save writes its own range, which includes that mark.
std::string TVedovoRuda::ContentRtf() {
  return ClipDocumentIo().Write(*FClip, MainTextRange(*FClip), cdRtf, -1, std::string());
}

std::string SeveralRangesRtf(TDoc& source, const TCompoundFragment& ranges, bool plainText) {
  // Each range in order into a carrier, a new paragraph before each one
  // that would not begin one; the carrier's text is then written.
  TClipDocumentIo& io = ClipDocumentIo();
  TDocPtr carrier(NewHeadlessDoc());
  DocFiles(*carrier).InitNewDocument();
  DocCore(*carrier).SetMode(mfNoWindow, true);
  DocText(*carrier).QuietPaste = true;
  for (int32_t i = 0; i < ranges.Count(); ++i) {
    const TTextRange range = Ordered(*ranges.GetItem(i));
    // A range inside one paragraph that is merely a table row end has no text of its own to carry.
    if (range.Start.Pos.Par == range.End.Pos.Par && DocTables(source).IsRowEndPar(range.Start.Pos.Par)) continue;
    const std::string part = io.Write(source, range, cdRtf, -1, std::string());
    if (part.empty()) continue;
    // An offset of 0 means the caret already begins a paragraph. With ranges "ab" and "cd", the
    // caret stands at offset 2 after the first, so a break is typed and "cd" gets its own
    // paragraph.
    if (DocSelection(*carrier).Caret.Pos.Offset != 0) {
      std::u16string br = u"\r";
      DocState(*carrier).DoDataOperation(ocTypeText, &br);
    }
    PasteRtf(*carrier, part, pmPaste);
  }
  return io.Write(*carrier, MainTextRange(*carrier), plainText ? cdText : cdRtf, -1, std::string());
}

// Pastes wherever the clip document's caret is and does not move it first; AppendToVedovoRuda does
// that. Success is judged by the clip document's UndoIndex, so a paste that recorded nothing
// returns false.
bool TVedovoRuda::AppendSelection(TDoc& source) {
  const TCompoundFragment& selection = *DocSelection(source).Selection;
  if (IsCaretFragment(&selection) && DocObjects(source).SelectedShapes.empty()) return false;
  TClipDocumentIo& io = ClipDocumentIo();
  // 255 stands for "not a cell selection" and is passed to the writer as -1 below.
  const int32_t tableType =
      DocSelection(source).IsCellSelection(selection) ? DocTables(source).GetTableSelectionType() : 255;
  std::string rtf;
  if (selection.Count() <= 1) {
    rtf = io.Write(source, ClipRangeOf(source), cdRtf, tableType == 255 ? -1 : tableType, std::string());
  } else {
    rtf = SeveralRangesRtf(source, selection);
  }
  if (rtf.empty()) return false;
  const int32_t before = DocUndo(*FClip).UndoIndex;
  PasteRtf(*FClip, rtf, pmPaste);
  return DocUndo(*FClip).UndoIndex != before;
}

void TVedovoRuda::PasteInto(TDoc& target) {
  // The selection as it was; several ranges are filled one by one.
  std::vector<TTextRange> ranges;
  const TCompoundFragment& selection = *DocSelection(target).Selection;
  // The ranges are copied before ClearSelection, which would otherwise take away the selection
  // they are read from. A single range or a bare caret leaves the vector empty and takes the
  // one-pass route.
  if (DocSelection(target).HasSelection() && selection.Count() > 1)
    for (int32_t i = 0; i < selection.Count(); ++i) ranges.push_back(Ordered(*selection.GetItem(i)));
  TMainWindowService& main = GetMainWindowService();
  if (!ranges.empty()) {
    DocSelection(target).ClearSelection(0);
    main.BeginProgress(static_cast<int32_t>(ranges.size()),
                       ::Format(Txt(txtPerformingOperation), {Txt(txtOpPaste)}).c_str());
  }
  const size_t passes = ranges.empty() ? 1 : ranges.size();
  for (size_t pass = 0; pass < passes; ++pass) {
    const std::string rtf = ContentRtf();
    if (rtf.empty()) break;
    std::unique_ptr<TDoc, TCarrierDeleter> carrier(NewHeadlessDoc());
    const int32_t caretPar =
        std::clamp(DocSelection(target).Caret.Pos.Par, 0, std::max(0, DocCore(target).ParCount() - 1));
    const int story = DocCore(target).GetStoryOfPar(caretPar);
    // The carrier is told which kind of story the caret is in before the RTF is read into it, so
    // these modes have to be set ahead of Read.
    DocCore(*carrier).SetMode(mfPasteOutsideMain, story != stMain);
    DocCore(*carrier).SetMode(mfPasteIntoHeaderFooter, story == stHeadersFooters);
    TClipReadRequest request;
    request.Format = cdRtf;
    request.Data = rtf;
    request.HeaderFooter = story == stHeadersFooters;
    TClipReadResult result;
    // Leaving here comes before the deletion below, so a range whose content could not be read
    // keeps its text. EndProgress still runs after the loop.
    if (!ClipDocumentIo().Read(*carrier, request, result)) break;
    std::unique_ptr<TMemory> fragment(NewMemory());
    InsertDocument(target, *carrier, result.ParCount, *fragment);
    if (!ranges.empty()) {
      // Works from the last range back: with three ranges, pass 0 takes index 2 and pass 2 takes
      // index 0. Given ranges in document order, replacing a later one does not shift the
      // positions stored for the earlier ones.
      const TTextRange& range = ranges[ranges.size() - 1 - pass];
      DocText(target).DeleteSelection(nullptr, range.Start.Pos, range.End.Pos, 0);
      // Collapses the selection to where the deleted range began, so that TypeFragment inserts
      // there.
      DocSelection(target).SetSelection(range.Start.Pos.Par, range.Start.Pos.Offset, range.Start.Pos.Par,
                                        range.Start.Pos.Offset, 0);
      DocSelection(target).Caret.Pos = range.Start.Pos;
      DocFormats(target).GetTypingFormat(range.Start.Pos, false);
    }
    uint32_t flags = 0;
    // Smart spacing applies to the single paste only; with several ranges the content goes in
    // exactly as it is.
    if ((EditOptions.Flags & efSmartCutPaste) && ranges.empty()) flags |= ifSmartSpaces;
    if (fragment->Length() > 0) DocText(target).TypeFragment(*fragment, result.ParCount, flags);
    DocLists(target).RenumberListLabels();
    if (!ranges.empty()) main.SetProgress(static_cast<int32_t>(pass + 1));
  }
  if (!ranges.empty()) main.EndProgress(true);
}

// Compares positions in the undo list, not content: saved at index 4, one more operation gives 5
// and true, and a return to index 4 gives false again.
bool TVedovoRuda::Modified() const { return DocUndo(*FClip).UndoIndex != DocUndo(*FClip).SavedUndoIndex; }

bool TVedovoRuda::Save() {
  const std::string file = GetVedovoRudaFileName();
  if (file.empty()) return false;
  TDoc& doc = *FClip;
  const int32_t last = std::max(0, DocCore(doc).GetStoryEnd(stMain));
  TTextRange all{};
  // Runs through the last paragraph mark, unlike MainTextRange, so that paragraph is written
  // complete.
  all.End.Pos = MakePos(last, DocCore(doc).GetParLength(last));
  const std::string rtf = ClipDocumentIo().Write(doc, all, cdRtf, -1, std::string());
  if (rtf.empty()) return false;
  try {
    SaveFileAtomically(file, rtf.data(), rtf.size());
  } catch (const std::exception&) {
    return false;
  }
  // Reached only after the file was written; an earlier failure return leaves Modified() as it
  // was, so a later Save can try again.
  DocUndo(doc).SavedUndoIndex = DocUndo(doc).UndoIndex;
  DocState(doc).SetModified(false);
  return true;
}

// Compares addresses, not content. The manager and the loaded state are checked first, so that
// asking about some document never reaches GetVedovoRuda() before there is one.
bool IsVedovoRudaDocument(const TDoc& doc) {
  if (!ClipboardManagerExists()) return false;
  TClipboardManager& manager = GetClipboardManager();
  return manager.VedovoRudaLoaded() && &manager.GetVedovoRuda().ClipDoc() == &doc;
}

// ---- The commands

void AppendToVedovoRuda(TDoc& source) {
  // Nothing selected: nothing to append (and no new paragraph either).
  if (IsCaretFragment(DocSelection(source).Selection) && DocObjects(source).SelectedShapes.empty()) return;
  TVedovoRuda& bank = GetClipboardManager().GetVedovoRuda();
  TDoc& clip = bank.ClipDoc();
  // AppendSelection pastes at the caret, which may have been left anywhere in the clip document.
  CaretToEnd(clip);
  bool broke = false;
  if (!LastParEmpty(clip)) {
    std::u16string br = u"\r";
    const int32_t before = DocUndo(clip).UndoIndex;
    DocState(clip).DoDataOperation(ocTypeText, &br);
    broke = true;
    // The new paragraph is part of the paste.
    if (DocUndo(clip).UndoIndex != before && DocUndo(clip).UndoList && DocUndo(clip).UndoIndex >= 0 &&
        DocUndo(clip).UndoIndex < DocUndo(clip).UndoList->Count())
      static_cast<TOperation*>(DocUndo(clip).UndoList->Items(DocUndo(clip).UndoIndex))->NameIndex =
          GetOperationCodeInfo(ocPasteData).NameIndex;
  }
  // Taken again after the break, so that the comparison below sees the paste alone.
  // AppendSelection stands first in that condition because it has to run whether or not a break
  // was typed.
  const int32_t before = DocUndo(clip).UndoIndex;
  if (bank.AppendSelection(source) && broke && DocUndo(clip).UndoIndex != before) ChainFollowUpOperation(clip);
}

void CutToVedovoRuda(TDoc& source) {
  AppendToVedovoRuda(source);
  // Selected shapes without a text selection are appended but not deleted here.
  if (!DocSelection(source).HasSelection()) return;
  const TTextRange range = Ordered(*DocSelection(source).Selection->GetItem(0));
  TTextPos start = range.Start.Pos, end = range.End.Pos;
  uint32_t flags = 0;
  DocState(source).DoFullOperation(ocDeleteSelection, nullptr, &start, &end, &flags);
}

void EmptyVedovoRuda() {
  TClipboardManager& manager = GetClipboardManager();
  if (manager.VedovoRudaLoaded()) manager.GetVedovoRuda().Clear();
}

void PasteFromVedovoRuda(TDoc& target) { DocState(target).DoSimpleOperation(ocPasteVedovoRuda); }
