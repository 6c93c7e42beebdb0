// The data the clipboard fuzz target pastes: its input cut at the lines
// "--item--" into items, each an offered format (picked by the item's first
// byte) and its bytes, given to the clipboard manager as a drop's data and
// pasted into a new headless document through the paste path.  Files are
// never offered (a paste of files opens them by name).  The replay test of
// the fuzz inputs pastes the same way.  True when something was pasted.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/managers/FontManager.h"
#include "platform/system/Clipboard.h"

inline bool PasteClipboardFuzzInput(std::string_view input) {
  const uint32_t formats[] = {CF_UNICODETEXT,     RtfClipFormat(), HtmlClipFormat(),      CF_BITMAP,
                              NativeClipFormat(), CF_LOCALE,       FileGroupClipFormat(), FileContentsClipFormat()};
  TDataObject data;
  static constexpr std::string_view kSplit = "\n--item--\n";
  for (size_t start = 0; start < input.size();) {
    size_t end = input.find(kSplit, start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view item = input.substr(start, end - start);
    if (!item.empty()) {
      const uint32_t format = formats[static_cast<uint8_t>(item[0]) % (sizeof formats / sizeof formats[0])];
      data.SetData(format, std::string(item.substr(1)));
    }
    start = end + kSplit.size();
  }
  // A block paste counts the lines of the paragraphs it fills, which the
  // layout measures with the program's font manager.
  std::unique_ptr<TFontManager> fonts;
  if (!FontManager()) fonts = std::make_unique<TFontManager>();
  TClipboardManager& manager = GetClipboardManager();
  manager.SetDropData(&data);
  TDocPtr doc(NewHeadlessDoc());
  TPasteData paste;
  paste.Options = poAtCaret;
  const int32_t before = DocCore(*doc).ParCount();
  const int32_t length = DocCore(*doc).GetParLength(0);
  DocState(*doc).DoDataOperation(ocPasteData, &paste);
  if (manager.Open(0)) {
    manager.ReadHtmlSourceUrl();
    (void)manager.GetLocale();
    (void)manager.ContentChanged();
    manager.Close();
  }
  manager.SetDropData(nullptr);
  return DocCore(*doc).ParCount() != before || DocCore(*doc).GetParLength(0) != length;
}
