/*
 * Reads the clipboard, a drop's data or a stored history item through one listed snapshot, and
 * writes a selection out in several formats. Source picks where the data comes from, Open copies
 * it into FData and FListed, and the data calls answer from that copy until Close. In the other
 * direction Copy gathers its findings in a TCopyState, and Render turns them into the bytes of one
 * format at a time, with ClipDocumentIo doing the RTF, HTML and text. A clipboard change only
 * raises a flag; IdleCollect later feeds the history or the Vedovo Ruda.
 */
#include "document/editing/clipboard/ClipboardManager.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "document/editing/clipboard/ClipHistory.h"
#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/ClipboardText.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/TextIds.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// The bit of the general flags (bits default off) that empties the
// clipboard at exit.
constexpr uint32_t goClearClipboardOnExit = 0x1000;

// Bits of the "Edit" flags: collect plain text into the Vedovo Ruda, keep
// a clipboard history.
constexpr uint32_t efCollectPlainText = 0x200;
constexpr uint32_t efClipboardHistory = 0x800;
// The optional message that asks where collected data goes.
constexpr uint8_t omPasteIntoVedovoRuda = 27;
// How long the user must have been idle before a change is collected.
constexpr uint32_t CollectIdleMs = 50;

// A private mark put beside every copy, so that the exit can tell whether
// the clipboard still holds this running copy's data.
uint32_t OwnerMarkFormat() { return RegisterClipboardFormat("KDR Owner"); }

std::unique_ptr<TClipboardManager>& Instance() {
  static std::unique_ptr<TClipboardManager> instance;
  return instance;
}

// The raw bytes in the machine's byte order, without a terminator: three code units give six
// bytes.
std::string Utf16Bytes(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

}  // namespace

// What one copy found out about the source.
struct TCopyState {
  TTextRange Range{};
  // Borrowed from the document; nil when the selection offers no picture.
  TShape* Picture = nullptr;
  // Stays -1 unless cells are selected, and goes to the RTF writer as it is: 0 or more makes the
  // writer note the selection type.
  int32_t TableSelectionType = -1;
  uint16_t NativeWord = 0;
  int32_t Language = 0;
  bool SeveralRanges = false;
};

// Defaulted here and not in the header, where TClipHistory and TVedovoRuda are only declared:
// unique_ptr needs the complete types to destroy them.
TClipboardManager::TClipboardManager() = default;
TClipboardManager::~TClipboardManager() = default;

// A history item being pasted goes before a drop, and a drop before the clipboard. Changing either
// pointer has no effect on a listing already open, so whoever sets one must close or reset the
// listing too.
TDataObject TClipboardManager::Source() const {
  if (FPastingData) return *FPastingData;
  return FDrop ? *FDrop : Clipboard().GetDataObject();
}

bool TClipboardManager::Open(uint32_t) {
  if (FOpen) return true;
  FData = Source();
  FListed = FData.Formats();
  // Plain text arrives in both text formats; the Unicode one stands for it.
  std::erase(FListed, CF_TEXT);
  // With CF_TEXT alone the text is set again as Unicode in the copy held here, not on the
  // clipboard, and CF_UNICODETEXT goes to the end of the list, wherever CF_TEXT stood.
  if (FData.HasFormat(CF_TEXT) && !FData.HasFormat(CF_UNICODETEXT)) {
    FData.SetText(FData.Text());
    FListed.push_back(CF_UNICODETEXT);
  }
  FOpen = true;
  return true;
}

void TClipboardManager::Close() {
  if (!FOpen) return;
  FOpen = false;
  FData = TDataObject();
  FListed.clear();
}

// Asks the list and not FData, so CF_TEXT is never found and after Close nothing is.
bool TClipboardManager::HasFormat(uint32_t format) const {
  return std::find(FListed.begin(), FListed.end(), format) != FListed.end();
}

std::string TClipboardManager::GetData(uint32_t format) const {
  if (!HasFormat(format)) return std::string();
  return FData.GetData(format);
}

// The caller's format changes only when a fallback delivers data. When nothing does, it keeps its
// value and the result is empty.
std::string TClipboardManager::GetDataWithFallback(uint32_t& format) const {
  std::string data = GetData(format);
  if (!data.empty()) return data;
  const std::vector<uint32_t> fallback = PasteFallbackFormats();
  for (size_t i = 0; i < 5; ++i) {
    if (!HasFormat(fallback[i])) continue;
    data = GetData(fallback[i]);
    if (!data.empty()) {
      format = fallback[i];
      return data;
    }
  }
  return std::string();
}

int32_t TClipboardManager::GetLocale() const { return HasFormat(CF_LOCALE) ? ReadClipLocale(GetData(CF_LOCALE)) : 0; }

uint16_t TClipboardManager::GetNativeFlags() const {
  return HasFormat(NativeClipFormat()) ? ReadNativeWord(GetData(NativeClipFormat())) : 0;
}

uint8_t TClipboardManager::GetPasteKind() const { return PasteKindOf(FListed, FDrop != nullptr); }

uint32_t TClipboardManager::GetPreferredFormat() const {
  return PreferredFormatOf(FListed, GetPasteKind(), FDrop != nullptr);
}

// Stricter than TextFormatOf for the clipboard: listed Unicode text counts only when it holds
// bytes, while for a drop the listing is enough. The wide signed result keeps -1 apart from every
// 32-bit format number.
int64_t TClipboardManager::GetTextFormat() const {
  for (uint32_t f : FListed) {
    if (FDrop && f == FileGroupClipFormat()) return f;
    if (f == CF_UNICODETEXT && (FDrop || !GetData(f).empty())) return f;
  }
  return -1;
}

// Each call also stores what it saw, so asking twice about the same text gives true, then false.
// The format compared is the one that delivered the data, which may be a fallback and not the
// preferred one.
bool TClipboardManager::ContentChanged() {
  uint32_t format = GetPreferredFormat();
  const std::string data = GetDataWithFallback(format);
  std::string snapshot;
  // For a format outside this list the snapshot stays empty, so only a switch to another format
  // counts as a change; CF_HDROP is reported as changed regardless.
  if (format == CF_UNICODETEXT || format == RtfClipFormat() || format == HtmlClipFormat() ||
      format == FileGroupClipFormat() || format == CF_DIB || format == CF_BITMAP || format == CF_ENHMETAFILE)
    snapshot = data;
  const bool changed = format != FLastFormat || format == CF_HDROP || snapshot != FSnapshot;
  FLastFormat = format;
  FSnapshot = std::move(snapshot);
  return changed;
}

void TClipboardManager::ReadHtmlSourceUrl() {
  // Cleared before the format check, so that a block read earlier does not pass for the source of
  // data without HTML.
  FSourceUrl.clear();
  FRawHtml.clear();
  if (!HasFormat(HtmlClipFormat())) return;
  FRawHtml = GetData(HtmlClipFormat());
  // The leading :: picks the free function of ClipboardFormats.h; the member of the same name
  // would hide it.
  FSourceUrl = ::ReadHtmlSourceUrl(FRawHtml);
}

void TClipboardManager::TakeHtmlSource(std::string& rawHtml, std::string& sourceUrl) {
  rawHtml = std::move(FRawHtml);
  sourceUrl = std::move(FSourceUrl);
  // A moved-from string may hold anything, so both are emptied explicitly.
  FRawHtml.clear();
  FSourceUrl.clear();
}

bool TClipboardManager::IsSecret() const { return IsSecretClipData(FData); }

// ---- The clipboard history

TClipHistory& TClipboardManager::History() {
  if (!FHistory) FHistory = std::make_unique<TClipHistory>(GetTempFolder() + "KstHistory/");
  return *FHistory;
}

// Needs the clipboard open, since the item is captured through this manager's listing. While the
// Vedovo Ruda collects, nothing is recorded, so one change goes to one of the two and not to both.
bool TClipboardManager::AddHistoryItem() {
  const int32_t most = std::clamp(GeneralOptions.Histories, 0, MaxClipHistoryItems);
  if (most <= 0 || CollectsClipboard || !FOpen || IsSecret()) return false;
  std::unique_ptr<TClipHistoryItem> item = History().Capture(*this, GetPreferredFormat());
  if (!item) return false;
  History().AddFront(std::move(item), most);
  return true;
}

// Works by lending the item's data to Source in place of the clipboard and running the normal
// paste operation, which then reads it through Open like any other data. An index past the end
// does nothing.
void TClipboardManager::PasteHistoryItem(TDoc& target, size_t index) {
  TClipHistory& history = History();
  if (index >= history.Count()) return;
  const TClipHistoryItem& item = history.Item(index);
  // A copy, because the name is needed after the paste, when the item reference may no longer
  // hold.
  const std::string file = item.FileName;
  const std::string bytes = history.LoadData(item);
  if (!bytes.empty()) {
    auto data = std::make_unique<TDataObject>();
    if (item.Format == CF_UNICODETEXT) {
      // Whole code units only: five bytes give two characters and the odd byte is dropped.
      std::u16string text(bytes.size() / 2, u'\0');
      if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
      data->SetText(text);
    } else {
      data->SetData(item.Format, bytes);
    }
    // The HTML the item was copied with, for the HTML reader.
    if (!item.RawHtml.empty() && item.Format != HtmlClipFormat()) data->SetData(HtmlClipFormat(), item.RawHtml);
    // An open listing would make the next Open return at once and the paste would read the old
    // data.
    Close();
    FPastingData = std::move(data);
    FPastingItem = &item;
    // Runs on an exception as well. The listing made from the item is closed along with it, so the
    // next Open goes back to the drop or the clipboard.
    struct TReset {
      TClipboardManager& M;
      ~TReset() {
        M.Close();
        M.FPastingItem = nullptr;
        M.FPastingData.reset();
      }
    } reset{*this};
    TPasteData paste;
    paste.Mode = pmPaste;
    DocState(target).DoDataOperation(ocPasteData, &paste);
  }
  // The list may have changed meanwhile (a message box lets the idle step
  // run): the item is found again by its file.
  for (size_t i = 0; i < history.Count(); ++i)
    if (history.Item(i).FileName == file) {
      history.MoveToFront(i);
      break;
    }
}

void TClipboardManager::ClearHistory() {
  if (FHistory) FHistory->Clear();
}

// Tests FHistory itself instead of calling History, which would create a store only to trim it.
void TClipboardManager::ApplyHistoryOptions() {
  if (!(EditOptions.Flags & efClipboardHistory))
    ClearHistory();
  else if (FHistory)
    FHistory->Trim(std::clamp(GeneralOptions.Histories, 0, MaxClipHistoryItems));
}

// ---- The Vedovo Ruda and the collection of clipboard changes

TVedovoRuda& TClipboardManager::GetVedovoRuda() {
  if (!FVedovoRuda) FVedovoRuda = std::make_unique<TVedovoRuda>(nullptr);
  return *FVedovoRuda;
}

// Does no reading here. Several changes before the next idle step leave a single flag and are
// looked at once, in their final state.
void TClipboardManager::ClipboardChanged() {
  FChanged = true;
  NoteUserActivity();
}

namespace {

// Where collected data goes: true to go on (the caret is where it goes).
bool AskVedovoRudaInsertionPoint(TDoc& clip) {
  // The end is the position of the last character in the last paragraph: a length of 5 gives
  // offset 4. Both limits at 0 keep an empty document from giving a negative position.
  const int32_t last = std::max(0, DocCore(clip).GetStoryEnd(stMain));
  const TTextPos end = MakePos(last, std::max(0, DocCore(clip).GetParLength(last) - 1));
  if (!DocSelection(clip).HasSelection() && DocSelection(clip).Caret.Pos == end) return true;
  // Yes moves the caret to the end, No leaves the caret or selection where it is, and any other
  // answer gives up collecting this change.
  const uint16_t answer = ShowOptionalMessage(Txt(txtOptPasteIntoVedovoRuda), mkConfirm, omPasteIntoVedovoRuda);
  if (answer == mrYes) {
    DocSelection(clip).SetSelection(end.Par, end.Offset, end.Par, end.Offset, 0);
    DocSelection(clip).Caret.Pos = end;
    return true;
  }
  return answer == mrNo;
}

}  // namespace

// Pastes the clipboard into the Vedovo Ruda's document. Each early return drops the change for
// good, since IdleCollect has already cleared its flag and stored the new snapshot.
void TClipboardManager::CollectIntoVedovoRuda() {
  TVedovoRuda& bank = GetVedovoRuda();
  TDoc& clip = bank.ClipDoc();
  // A copy made from the Vedovo Ruda itself is not collected back.
  if (GetActiveDoc() == &clip && OwnsClipboard()) return;
  TMainWindowService& main = GetMainWindowService();
  if (main.GetMainForm() && !main.GetMainForm()->Enabled()) return;
  // Asked before the paragraph break below is typed, which would make the document count as
  // filled.
  const bool wasEmpty = bank.IsEmpty();
  // A header or footer being edited there is left first.
  if (DocSections(clip).EditedHeaderFooter) GetDocViewService().LeaveHeaderFooterEditing(clip);
  if (!AskVedovoRudaInsertionPoint(clip)) return;
  bool chain = false;
  // Separates this piece from the one before it. The first piece needs no break, and none is typed
  // when the paste goes to a selection.
  if (!wasEmpty && !DocSelection(clip).HasSelection()) {
    std::u16string br = u"\r";
    DocState(clip).DoDataOperation(ocTypeText, &br);
    chain = true;
  }
  const bool plain = (EditOptions.Flags & efCollectPlainText) != 0;
  // The paste reads the clipboard again: it must not be held open here.
  Close();
  TPasteData paste;
  paste.Mode = plain ? pmPlainText : pmPaste;
  DocState(clip).DoDataOperation(ocPasteData, &paste);
  // Only when a break was typed are there two operations to tie together.
  if (chain) ChainFollowUpOperation(clip);
}

// Returns false while there is nothing to do or the user is still active; the flag then stays set
// and a later idle step tries again.
bool TClipboardManager::IdleCollect() {
  if (!FChanged || !IsUserIdleFor(CollectIdleMs)) return false;
  if (!Open(0)) return false;
  // Cleared before the work, so that a change arriving during it, for example while a message box
  // is open, is noticed by the next step.
  FChanged = false;
  if (CanPaste()) {
    // Asked even when the history is off or the data is secret, so the snapshot keeps up and the
    // next comparison is made against the latest content.
    const bool changed = ContentChanged();
    // Data its source marks as secret is neither kept nor collected.
    const bool secret = IsSecret();
    if ((EditOptions.Flags & efClipboardHistory) && changed && !secret) {
      try {
        (void)AddHistoryItem();
      } catch (const std::exception&) {
        // A history item that cannot be made is no reason to stop.
      }
    }
    // Comes after the history step because it closes the clipboard, which AddHistoryItem needs
    // open. The Close below then finds nothing to do.
    if (CollectsClipboard && changed && !secret) CollectIntoVedovoRuda();
  }
  Close();
  GetMainWindowService().MarkUiDirty();
  return true;
}

// Keeps the pointer only, so the caller's data must live until this is called with nil. The old
// listing is dropped both ways, or reads would go on answering from the previous source.
void TClipboardManager::SetDropData(const TDataObject* data) {
  FDrop = data;
  FOpen = false;
  FListed.clear();
  FData = TDataObject();
}

std::string TClipboardManager::ClipFolder() const { return GetTempFolder() + "KstClip/"; }

// Compares the mark on the clipboard with the one of the last Copy. An empty mark is ruled out
// first, as it would equal the empty answer of a clipboard without one.
bool TClipboardManager::OwnsClipboard() const {
  if (FPlacedMark.empty()) return false;
  return Clipboard().GetData(OwnerMarkFormat()) == FPlacedMark;
}

// The bytes of one format. Empty stands for "not available", and Copy then leaves that format out
// while the others still go through.
std::string TClipboardManager::Render(TDoc& doc, uint32_t format, const TCopyState& state) {
  TClipDocumentIo& io = ClipDocumentIo();
  if (format == CF_UNICODETEXT) {
    // Goes before the selection: while the list is set, the text format holds the links' addresses
    // and not the selected text.
    if (HyperlinkList) return Utf16Bytes(HyperlinkAddressesText(doc, *HyperlinkList));
    if (state.SeveralRanges) {
      std::string text;
      const TCompoundFragment& selection = *DocSelection(doc).Selection;
      for (int32_t i = 0; i < selection.Count(); ++i) {
        if (i > 0) text += Utf16Bytes(u"\r\n");
        // A range may have been selected backwards, so its ends are put in order on a copy: from
        // paragraph 3, offset 8 to paragraph 3, offset 2 becomes 2 to 8.
        TTextRange range = *selection.GetItem(i);
        if (range.End.Pos.Par < range.Start.Pos.Par ||
            (range.End.Pos.Par == range.Start.Pos.Par && range.End.Pos.Offset < range.Start.Pos.Offset))
          std::swap(range.Start, range.End);
        text += io.Write(doc, range, cdText, -1, std::string());
      }
      return text;
    }
    return io.Write(doc, state.Range, cdText, -1, std::string());
  }
  if (format == RtfClipFormat()) return io.Write(doc, state.Range, cdRtf, state.TableSelectionType, std::string());
  if (format == HtmlClipFormat()) {
    // The page is written into the clipboard folder (made afresh), with
    // its pictures beside it.
    const std::string folder = ClipFolder();
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    // Tells of the folder's creation only, since that call overwrites the error of the removal
    // before it.
    if (ec) return std::string();
    // The page is made of a clip document that holds only the selection
    // (the web page writer writes whole paragraphs, and whole table rows:
    // a selection that ends inside a row takes the rest of the row along).
    const std::string rtf = io.Write(doc, RowCompleteRangeOf(doc, state.Range), cdRtf, -1, std::string());
    if (rtf.empty()) return std::string();
    TDocPtr clip(NewHeadlessDoc());
    TClipReadRequest request;
    request.Format = cdRtf;
    // Only a view: rtf must stay alive and unchanged until Read is done.
    request.Data = rtf;
    TClipReadResult read;
    if (!io.Read(*clip, request, read)) return std::string();
    return MakeClipboardHtml(io.Write(*clip, ClipDocumentTextRange(*clip), cdHtml, -1, folder));
  }
  if (format == CF_BITMAP) {
    if (!state.Picture || !state.Picture->Picture) return std::string();
    TDocGraphic& picture = *state.Picture->Picture;
    // Making the PNG may load a picture that was unloaded. When picture memory is over its limit
    // it is unloaded again, after the bytes have been taken; a picture that was loaded before
    // stays so.
    const bool wasUnloaded = picture.Unloaded;
    std::string png = picture.EnsurePngData();
    if (wasUnloaded && IsPictureMemoryExceeded()) picture.SetUnloaded(true);
    return png;
  }
  if (format == NativeClipFormat()) {
    // Low byte first whatever the machine's order, as ReadNativeWord expects. A whole table copied
    // with RTF has type 3 in the high byte and flag 2 in the low one: 0x0302 is written as 02 03.
    std::string word(2, '\0');
    word[0] = static_cast<char>(state.NativeWord & 0xFF);
    word[1] = static_cast<char>(state.NativeWord >> 8);
    return word;
  }
  if (format == CF_LOCALE) return LocaleBytes(state.Language);
  return std::string();
}

// Works in two steps: first the selection is examined to fill the state and the list of formats,
// then each format is rendered from that state. A drop medium uses the same state but not the
// list.
void TClipboardManager::Copy(TDoc& source, uint32_t format, TDataObject* dropMedium) {
  TCopyState state;
  const TCompoundFragment& selection = *DocSelection(source).Selection;
  const bool shapesOnly = !DocObjects(source).SelectedShapes.empty() && IsCaretFragment(&selection);
  const bool textSelection = !IsCaretFragment(&selection);
  state.Range = ClipRangeOf(source);
  const uint8_t off = EffectiveClipFormatsSetting(static_cast<uint8_t>(EditOptions.ClipFmts));

  std::vector<uint32_t> formats;
  // Several ranges travel as their texts, one per line: a rich copy of
  // the span would take the text between them along.
  state.SeveralRanges = textSelection && selection.Count() > 1;
  if (!CopyWholeFile && !state.SeveralRanges) {
    if (!(off & cfNoHtml)) formats.push_back(HtmlClipFormat());
    if (!(off & cfNoRtf)) formats.push_back(RtfClipFormat());
  }
  // A selection that is one object is offered as a picture and not as text. A horizontal rule gets
  // neither and travels only in the rich formats.
  if (TShape* object = SingleObjectShape(source, state.Range)) {
    if (!object->IsHorizontalRule()) state.Picture = object;
  } else {
    if (textSelection && !(off & cfNoText)) formats.push_back(CF_UNICODETEXT);
    if (!textSelection && shapesOnly) state.Picture = DocObjects(source).SelectedShapes.front();
  }
  if (state.Picture && !(off & cfNoPictures)) formats.push_back(CF_BITMAP);
  const bool rtf = std::find(formats.begin(), formats.end(), RtfClipFormat()) != formats.end();
  TNativeWordInput word;
  word.BlockSelection = selection.Kind == TCompoundFragment::fkColumn;
  word.Picture = state.Picture != nullptr;
  word.RangeCount = shapesOnly ? 0 : selection.Count();
  // Only the first range is tested; that there are more is told by RangeCount. A bare caret counts
  // as not on word boundaries.
  word.RangeOnWordBoundaries = textSelection && RangeOnWordBoundaries(source, *selection.GetItem(0));
  word.RtfWritten = rtf;
  word.CellSelection = textSelection && DocSelection(source).IsCellSelection(*DocSelection(source).Selection);
  if (word.CellSelection) {
    word.TableSelectionType = static_cast<uint8_t>(std::clamp(DocTables(source).GetTableSelectionType(), 0, 3));
    state.TableSelectionType = word.TableSelectionType;
  }
  state.NativeWord = MakeNativeWord(word);
  formats.push_back(NativeClipFormat());
  const int32_t language = DocFormats(source).TypingFormat[cpLanguage];
  // No single positive language at the caret or selection means that no locale is offered.
  if (language != UndefinedProp && language > 0) {
    state.Language = language;
    formats.push_back(CF_LOCALE);
  }

  // Held until Copy returns, on the drop path too, so all rendering happens in this mode.
  TPushedMode rendering(DocCore(source), mfCopyingToClip);
  // A drop gets the one format asked for, and the clipboard and the owner mark stay as they are.
  if (dropMedium) {
    const std::string bytes = Render(source, format, state);
    if (!bytes.empty()) dropMedium->SetData(format, bytes);
    return;
  }
  TDataObject data;
  for (uint32_t f : formats) {
    std::string bytes = Render(source, f, state);
    if (bytes.empty()) continue;
    if (f == CF_UNICODETEXT) {
      std::u16string text(bytes.size() / 2, u'\0');
      std::memcpy(text.data(), bytes.data(), text.size() * 2);
      data.SetText(text);
    } else {
      data.SetData(f, std::move(bytes));
    }
  }
  static uint32_t counter = 0;
  // The process id keeps running copies apart and the counter keeps this copy's own copies apart:
  // the third one of process 4711 is marked "4711:3".
  FPlacedMark = std::to_string(::getpid()) + ":" + std::to_string(++counter);
  data.SetData(OwnerMarkFormat(), FPlacedMark);
  Clipboard().SetDataObject(data);
  // What is listed now is stale.
  if (FOpen && !FDrop) {
    FData = Source();
    FListed = FData.Formats();
    std::erase(FListed, CF_TEXT);
  }
}

void TClipboardManager::SetText(std::u16string_view text, bool close) {
  if (text.empty()) return;
  (void)Open(0);
  TDataObject data;
  data.SetText(text);
  Clipboard().SetDataObject(data);
  // This text carries no owner mark, so OwnsClipboard is false afterwards and the exit leaves the
  // text on the clipboard.
  FPlacedMark.clear();
  if (close) Close();
}

void TClipboardManager::Shutdown() {
  // The Vedovo Ruda is kept; the history's files go with the run.
  if (FVedovoRuda && FVedovoRuda->Modified()) (void)FVedovoRuda->Save();
  if (FHistory) FHistory->Clear();
  bool emptied = false;
  // Ownership is checked first, so data that another program has put there since is not cleared.
  if (OwnsClipboard() && (GeneralOptions.FlagsDOff & goClearClipboardOnExit)) {
    Clipboard().Clear();
    FPlacedMark.clear();
    emptied = true;
  }
  const std::string folder = ClipFolder();
  std::error_code ec;
  // symlink_status looks at the entry itself: a link is not followed and does not count as a
  // folder, so it is left alone, as is a missing folder.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
  bool holdsFiles = false;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (!it->is_directory(ec)) {
      holdsFiles = true;
      break;
    }
  // Files stay while the clipboard was not emptied, because a copied HTML page may still refer to
  // the pictures in this folder. Bare subfolders do not keep it.
  if (emptied || !holdsFiles) fs::remove_all(folder, ec);
}

TClipboardManager& GetClipboardManager() {
  std::unique_ptr<TClipboardManager>& instance = Instance();
  if (!instance) instance = std::make_unique<TClipboardManager>();
  return *instance;
}

// References handed out by GetClipboardManager are invalid after this.
void FreeClipboardManager() { Instance().reset(); }

bool ClipboardManagerExists() { return Instance() != nullptr; }
