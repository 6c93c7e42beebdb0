// The clipboard and the data that the clipboard and drag and drop carry.
//
// Data is offered in formats: the standard ones by number (CF_TEXT, ...),
// the others registered by name.  Each format travels as a MIME type, so
// other programs understand the standard ones:
//   CF_TEXT, CF_UNICODETEXT   text/plain (UTF-8)
//   "Rich Text Format"        text/rtf
//   "HTML Format"             text/html (the header of the format is taken
//                             off when offered and made again when read)
//   CF_HDROP (file names)     text/uri-list
//   CF_BITMAP (PNG bytes)     image/png (pictures always travel as PNG)
//   CF_LOCALE                 application/x-kestrane-locale
//   PasswordHintClipFormat()  x-kde-passwordManagerHint (the mark password
//                             managers put beside a secret they copy)
//   any other name            application/x-kestrane-<name>
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

constexpr uint32_t CF_TEXT = 1;
constexpr uint32_t CF_BITMAP = 2;
constexpr uint32_t CF_METAFILEPICT = 3;
constexpr uint32_t CF_DIB = 8;
constexpr uint32_t CF_PALETTE = 9;
constexpr uint32_t CF_UNICODETEXT = 13;
constexpr uint32_t CF_ENHMETAFILE = 14;
constexpr uint32_t CF_HDROP = 15;
constexpr uint32_t CF_LOCALE = 16;
// Sent (posted) to the listeners when the clipboard's content changed.
constexpr uint32_t WM_CLIPBOARDUPDATE = 0x031D;

// Registers a named format, or finds it (names compare ignoring ASCII case):
// a number from 0xC000 up, the same for the whole run; 0 for an empty name.
uint32_t RegisterClipboardFormat(const std::string& name);
// The name of a registered format ("" for standard or unknown numbers).
std::string GetClipboardFormatName(uint32_t format);
// The MIME type a format travels as ("" for an unknown number).
std::string ClipboardFormatMimeType(uint32_t format);
// The format a MIME type stands for (registering it for our own private
// types); 0 when none.
uint32_t ClipboardFormatOfMimeType(const std::string& mime);

// The format of the password managers' mark, "x-kde-passwordManagerHint"
// both as its name and as its MIME type; its data "secret" marks the rest of
// the data as a secret that must not be kept.
uint32_t PasswordHintClipFormat();
class TDataObject;
// True when the data carries that mark with the value "secret".
bool IsSecretClipData(const TDataObject& data);

// "HTML Format" data (a header of byte offsets, then the document) and bare
// HTML.  The offsets are checked: broken ones give the whole text after the
// header, or "" when there is no header at all.
std::string HtmlFromHtmlFormat(std::string_view data);
std::string HtmlFormatFromHtml(std::string_view html);

// Data in several formats offered at once.  The bytes of a format are
// CF_UNICODETEXT: UTF-16 (native order), CF_TEXT and HTML: UTF-8, CF_HDROP:
// the file names as UTF-8, each ended by a zero byte; others as they are.
class TDataObject {
 public:
  void SetData(uint32_t format, std::string bytes);
  // Delayed rendering: the bytes are made only when a reader asks for them.
  void SetDelayed(uint32_t format, std::function<std::string()> render);
  // The text as CF_UNICODETEXT and CF_TEXT.
  void SetText(std::u16string_view text);
  void SetFiles(const std::vector<std::string>& paths);
  bool HasFormat(uint32_t format) const;
  // "" when the format is not offered.
  std::string GetData(uint32_t format) const;
  std::u16string Text() const;
  std::vector<std::string> Files() const;
  // The formats in the order they were offered.
  std::vector<uint32_t> Formats() const;
  bool Empty() const { return FItems.empty(); }

 private:
  struct TItem {
    uint32_t Format;
    std::shared_ptr<std::string> Bytes;
    std::function<std::string()> Render;
  };
  std::vector<TItem> FItems;
  const TItem* Find(uint32_t format) const;
};

// The system clipboard.
class TClipboard {
 public:
  // Puts the data on the clipboard in all its formats at once.
  void SetDataObject(const TDataObject& data);
  // What the clipboard holds now, from this program or another one.
  TDataObject GetDataObject() const;
  bool HasFormat(uint32_t format) const;
  std::string GetData(uint32_t format) const;
  std::u16string AsText() const;
  void SetAsText(std::u16string_view text);
  void Clear();
};

TClipboard& Clipboard();

// Listeners get WM_CLIPBOARDUPDATE (posted) when the clipboard changes,
// also when another program changed it.
bool AddClipboardFormatListener(THandle target);
bool RemoveClipboardFormatListener(THandle target);
// Counts the changes of the clipboard's content seen since the clipboard
// was first used, whether or not a listener heard of them (0 before).
uint32_t GetClipboardSequenceNumber();
