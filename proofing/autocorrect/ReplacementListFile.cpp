/*
 * Converts between the bytes of a list file and its entries. Loading gathers the stream into one
 * buffer and hands it to the parser, which does the size check, the decoding and the line
 * splitting. An entry stays one string with its tab inside, so the encoder only has to append a
 * line end to each.
 */
#include "proofing/autocorrect/ReplacementListFile.h"

#include <algorithm>

#include "platform/base/StringList.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

TReplacementListLoad ParseReplacementList(std::string_view bytes) {
  TReplacementListLoad out;
  if (bytes.size() > MaxReplacementListBytes) {
    out.TooLarge = true;
    return out;
  }
  const std::u16string text = Utf8ToUtf16(TStringList::DecodeText(bytes));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(u"\r\n", at);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line = std::u16string_view(text).substr(at, end - at);
    // CR LF is one break: in "a\r\nb" end is 1 and the next line starts at 3. On the last line end
    // is the text's size, so the step passes it and ends the loop.
    at = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    if (line.empty()) continue;
    const size_t tab = line.find(u'\t');
    const bool control = std::any_of(line.begin(), line.end(), [&](char16_t c) { return c < 32 && c != u'\t'; }) ||
                         (tab != std::u16string_view::npos && line.find(u'\t', tab + 1) != std::u16string_view::npos);
    // The tab's index is the key's length in UTF-16 units: 32 passes, 33 is skipped. A second tab
    // counts as a control character, but nothing after the tab is still an entry.
    if (tab == std::u16string_view::npos || tab == 0 || tab > MaxReplacementKeyLength || control) {
      ++out.Skipped;
      continue;
    }
    out.Entries.emplace_back(line);
  }
  return out;
}

TReplacementListLoad LoadReplacementListFile(const std::string& path) {
  TFileStream f(path, fmOpenRead | fmShareDenyWrite);
  // One byte more than the bound tells a file that is too large.
  std::string bytes(MaxReplacementListBytes + 1, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    // A read may give fewer bytes than asked, so only 0 means the end.
    const size_t n = f.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  // Without this the unread zeros would be parsed as text.
  bytes.resize(got);
  return ParseReplacementList(bytes);
}

std::string EncodeReplacementList(const std::vector<std::u16string>& entries) {
  std::string text;
  for (const std::u16string& e : entries) {
    text += Utf16ToUtf8(e);
    text += "\r\n";
  }
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? text : "\xEF\xBB\xBF" + text;
}

void SaveReplacementListFile(const std::string& path, const std::vector<std::u16string>& entries) {
  const std::string bytes = EncodeReplacementList(entries);
  SaveFileAtomically(path, bytes.data(), bytes.size());
}
