// The clipboard manager: the one object through which the program reads
// the clipboard (or the data of a drop) and writes a copied selection to it
// in every format the user has not switched off: HTML, RTF, Unicode text,
// the picture (as PNG), the native flag word "KDR Data" and the locale.
//
// Calling order: Open (it lists the formats of the source), then the
// questions and data calls, then Close.  While a drop's data is set, the
// listing and every read go to that data instead of the clipboard.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Clipboard.h"

class TClipHistory;
struct TClipHistoryItem;
class TDoc;
class TField;
class TShape;
class TVedovoRuda;

class TClipboardManager {
 public:
  TClipboardManager();
  ~TClipboardManager();
  TClipboardManager(const TClipboardManager&) = delete;
  TClipboardManager& operator=(const TClipboardManager&) = delete;

  // Lists the formats of the source; true when open.  Already open: true
  // at once, nothing listed again.  (The timeout is kept for the callers'
  // sake: the system clipboard here never refuses to be read.)
  bool Open(uint32_t timeoutMs);
  void Close();
  bool IsOpen() const { return FOpen; }
  bool HasFormat(uint32_t format) const;
  const std::vector<uint32_t>& ListedFormats() const { return FListed; }
  // The bytes of a listed format; empty when it is not listed or holds
  // nothing (the caller then treats it as absent).
  std::string GetData(uint32_t format) const;
  // The data of the format; when that is empty, the first of the fallback
  // formats that is listed and holds data, and the format becomes it.
  std::string GetDataWithFallback(uint32_t& format) const;
  int32_t GetLocale() const;
  uint16_t GetNativeFlags() const;

  // The paste questions (pkNothing .. pkFiles of ClipboardFormats.h).
  uint8_t GetPasteKind() const;
  uint32_t GetPreferredFormat() const;
  int64_t GetTextFormat() const;
  bool CanPaste() const { return GetPasteKind() != 0; }
  bool IsPlainText() const { return GetPasteKind() == 1; }

  // Change detection, asked with the clipboard open: true unless the
  // preferred format and its bytes are those of the last call (files
  // always count as changed).
  bool ContentChanged();
  // Reads the listed "HTML Format" block and its "SourceURL:" value.
  void ReadHtmlSourceUrl();
  const std::string& RawHtml() const { return FRawHtml; }
  const std::string& SourceUrl() const { return FSourceUrl; }
  // Moves the raw HTML and its source address out (they are cleared here).
  void TakeHtmlSource(std::string& rawHtml, std::string& sourceUrl);
  // The listed data is marked secret by its source (a password manager's
  // mark): it is never collected nor kept.
  bool IsSecret() const;

  // ---- The clipboard history (ClipHistory.h).  Its store is made on first
  // use in "KstHistory/" of the running copy's private temporary folder.
  TClipHistory& History();
  // With the clipboard open: records what it holds as the newest item,
  // unless "Histories" is 0, the Vedovo Ruda collects or the data is
  // secret; true when an item was added.
  bool AddHistoryItem();
  // Pastes the item (index from the newest) into the target with the paste
  // command's mode, then moves it to the front.  The commands "Paste" menu
  // entries of the history call this.
  void PasteHistoryItem(TDoc& target, size_t index);
  // "Clear Clipboard History".
  void ClearHistory();
  // After the options changed: the history is freed when switched off, else
  // cut to "Histories" items.
  void ApplyHistoryOptions();
  // Set while a history item is pasted.
  const TClipHistoryItem* PastingItem() const { return FPastingItem; }

  // ---- The Vedovo Ruda (VedovoRuda.h), made on first use.
  TVedovoRuda& GetVedovoRuda();
  bool VedovoRudaLoaded() const { return FVedovoRuda != nullptr; }
  // Whether the Vedovo Ruda collects what reaches the clipboard (the
  // toggle of "Vedovo Ruda collects clipboard data").
  bool CollectsClipboard = false;
  // The clipboard changed (the main window's clipboard listener calls
  // this); the next idle step looks at it once.
  void ClipboardChanged();
  bool ChangePending() const { return FChanged; }
  // The clipboard's sequence number (GetClipboardSequenceNumber) when a
  // change was last heard of: the main window's watch compares it.
  uint32_t SequenceNumber = 0;
  // The idle step of the main window: with a change pending and the user
  // idle for 50 ms, records the history item and lets the Vedovo Ruda
  // collect; true when the change was looked at.
  bool IdleCollect();

  // Writes the source's selection: every format to the clipboard, or, with
  // a drop medium, only the one format asked for into it.
  void Copy(TDoc& source, uint32_t format = 0, TDataObject* dropMedium = nullptr);
  // Puts one Unicode text on the clipboard (nothing for an empty text).
  void SetText(std::u16string_view text, bool close);
  // Exit: the clipboard is emptied when this program owns it and the
  // option asks for it; the temporary clipboard folder goes when it was
  // emptied or holds no files.
  void Shutdown();

  // The data of a drop (nil: the clipboard); set by the drop target for
  // the duration of a drop.
  void SetDropData(const TDataObject* data);
  const TDataObject* DropData() const { return FDrop; }
  // Set only while "Copy hyperlink" copies: the text format holds these
  // links' addresses.
  std::vector<TField*>* HyperlinkList = nullptr;
  // Set by the command that copies a whole plain-text or picture file: no
  // HTML and no RTF.
  bool CopyWholeFile = false;

  // The temporary clipboard folder (in the running copy's private
  // temporary folder), with a trailing "/".
  std::string ClipFolder() const;
  // The bytes of the last copy placed by this program (for the exit's
  // ownership check).
  bool OwnsClipboard() const;

 private:
  TDataObject Source() const;
  void CollectIntoVedovoRuda();
  std::string Render(TDoc& doc, uint32_t format, const struct TCopyState& state);

  bool FOpen = false;
  const TDataObject* FDrop = nullptr;
  // What Open listed: the formats and, for the clipboard, its data.
  std::vector<uint32_t> FListed;
  TDataObject FData;
  uint32_t FLastFormat = 0;
  std::string FSnapshot;
  std::string FRawHtml;
  std::string FSourceUrl;
  // The native word of the last copy this program placed.
  std::string FPlacedMark;
  std::unique_ptr<TClipHistory> FHistory;
  const TClipHistoryItem* FPastingItem = nullptr;
  std::unique_ptr<TDataObject> FPastingData;
  std::unique_ptr<TVedovoRuda> FVedovoRuda;
  bool FChanged = false;
};

// The single instance: created on first use (or by the start-up hook).
TClipboardManager& GetClipboardManager();
// Frees the instance (after Shutdown); the next GetClipboardManager makes
// a new one.
void FreeClipboardManager();
// True while an instance exists (asking makes none).
bool ClipboardManagerExists();
