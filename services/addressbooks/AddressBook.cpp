/*
 * Reads, normalises and writes address books kept as plain text, and offers to store an address
 * used on an envelope. Bytes are split into lines and parsed into a list of owned entries; the way
 * back builds the whole text in memory before it is saved. Each parse ends by normalising the
 * list, which keeps names unique without regard to case. An empty line ends a record, so an
 * address with empty lines inside must have them filled before it is written.
 */
#include "services/addressbooks/AddressBook.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "foundation/core/BoundedReader.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "services/addressbooks/AddressBookDialogs.h"

namespace {

constexpr uint8_t omAddEnvelopeAddress = 9;

bool IsBlankLine(const std::u16string& line) { return line.empty(); }

// The lines of an address (CR LF, CR or LF).
std::vector<std::u16string> AddressLines(std::u16string_view address) {
  // The result has at least one line: an empty address gives one empty line, and a break at the
  // end gives an empty last line.
  std::vector<std::u16string> lines;
  std::u16string line;
  for (size_t i = 0; i < address.size(); ++i) {
    const char16_t c = address[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < address.size() && address[i + 1] == u'\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

// The name without a trailing " (n)", looked for on names longer than 4
// characters.
std::u16string BaseName(const std::u16string& name) {
  // Lets a further clash continue the numbering: "Home (2)" gives "Home", so the next name is
  // "Home (3)" and not "Home (2) (2)".
  if (name.size() <= 4 || name.back() != u')') return name;
  size_t i = name.size() - 1;
  size_t digits = 0;
  while (i > 0 && name[i - 1] >= u'0' && name[i - 1] <= u'9') --i, ++digits;
  // i must be at least 2 before the bracket and the blank in front of the digits are looked at.
  if (digits == 0 || i < 2 || name[i - 1] != u'(' || name[i - 2] != u' ') return name;
  return name.substr(0, i - 2);
}

}  // namespace

std::vector<std::u16string> SplitTextFileLines(std::string_view bytes) {
  TBoundedReader reader(bytes);
  if (reader.Has(3) && bytes.substr(0, 3) == "\xEF\xBB\xBF") reader.Skip(3);
  std::vector<std::u16string> lines;
  std::string line;
  bool lineOpen = false;
  auto flush = [&]() {
    // Decodes the line as a whole, so a character of several bytes is never converted in pieces.
    std::u16string text = Utf8ToUtf16(line);
    if (text.size() > kMaxAddressBookLineLength) text.resize(kMaxAddressBookLineLength);
    lines.push_back(std::move(text));
    line.clear();
    lineOpen = false;
  };
  while (!reader.AtEnd() && lines.size() < kMaxAddressBookLines) {
    const uint8_t b = reader.U8();
    if (b == '\r' || b == '\n') {
      if (b == '\r' && reader.Peek() == '\n') reader.Skip(1);
      flush();
    } else {
      // A line longer than the bound keeps its first bytes (a few more than
      // the characters kept, so a cut never splits the last one kept).
      if (line.size() < kMaxAddressBookLineLength * 4) line += static_cast<char>(b);
      // Remembers text since the last line end: a last line without a break is still flushed,
      // while a file ending in a break gets no extra empty line.
      lineOpen = true;
    }
  }
  if (lineOpen && lines.size() < kMaxAddressBookLines) flush();
  return lines;
}

void ParseAddressBook(std::string_view bytes, TEnvAddressList& list) {
  const std::vector<std::u16string> lines = SplitTextFileLines(bytes);
  size_t i = 0;
  while (i < lines.size()) {
    if (IsBlankLine(lines[i])) {
      ++i;
      continue;
    }
    auto entry = std::make_unique<TEnvAddress>();
    entry->Name = lines[i++].substr(0, kMaxAddressNameLength);
    std::u16string address;
    for (; i < lines.size() && !IsBlankLine(lines[i]); ++i) {
      if (!address.empty()) address += u"\r\n";
      address += lines[i];
      // Past the limit the rest of the record is still skipped.
      if (address.size() > kMaxAddressLength * 2) address.resize(kMaxAddressLength * 2);
    }
    while (!address.empty() && (address.back() == u'\r' || address.back() == u'\n')) address.pop_back();
    if (address.size() > kMaxAddressLength) address.resize(kMaxAddressLength);
    // A name with no address below it is dropped.
    if (address.empty()) continue;
    entry->Address = std::move(address);
    list.push_back(std::move(entry));
  }
  // The list may have held entries before the call; they are normalised together with the new ones
  // and may be reordered.
  NormalizeAddressList(list);
}

bool ReadBoundedFile(const std::string& path, size_t maxBytes, std::string& bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > maxBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // The file may have shrunk since its size was taken; only the bytes really read are kept.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return true;
}

void LoadAddressBook(const std::string& path, TEnvAddressList& list) {
  std::string bytes;
  if (!ReadBoundedFile(path, kMaxAddressBookBytes, bytes)) return;
  ParseAddressBook(bytes, list);
}

// Moves the entries into a map keyed by folded name and refills the list from it, which gives the
// sorted order. Only the owning pointers move, so the address of a kept entry stays valid; the
// dialogs use this to find an entry again.
void NormalizeAddressList(TEnvAddressList& list) {
  // The index: folded name -> the kept entry.
  std::map<std::u16string, std::unique_ptr<TEnvAddress>> index;
  for (std::unique_ptr<TEnvAddress>& entry : list) {
    std::u16string key = FoldCaseText(entry->Name);
    auto found = index.find(key);
    if (found == index.end()) {
      index.emplace(std::move(key), std::move(entry));
      continue;
    }
    if (FoldCaseText(found->second->Address) == FoldCaseText(entry->Address)) continue;  // a duplicate
    const std::u16string base = BaseName(entry->Name);
    // Takes the first free number. After "Home", a "home" with another address becomes "home (2)",
    // and a third "Home" with yet another address finds 2 taken and becomes "Home (3)".
    for (int n = 2;; ++n) {
      std::u16string candidate = base + Utf8ToUtf16(" (" + std::to_string(n) + ")");
      std::u16string candidateKey = FoldCaseText(candidate);
      if (index.count(candidateKey)) continue;
      entry->Name = std::move(candidate);
      index.emplace(std::move(candidateKey), std::move(entry));
      break;
    }
  }
  // Frees the duplicates, which were left in the list; the other slots are already null.
  list.clear();
  for (auto& [key, entry] : index) list.push_back(std::move(entry));
}

std::string AddressBookText(const TEnvAddressList& list) {
  std::u16string text;
  bool first = true;
  for (const std::unique_ptr<TEnvAddress>& entry : list) {
    // The empty line goes between records, so the text neither starts nor ends with one on account
    // of the separator.
    if (!first) text += u"\r\n";
    first = false;
    text += entry->Name + u"\r\n";
    for (const std::u16string& line : AddressLines(entry->Address)) text += line + u"\r\n";
  }
  std::string bytes = Utf16ToUtf8(text);
  if (!IsAscii(bytes)) bytes.insert(0, "\xEF\xBB\xBF");
  return bytes;
}

bool SaveAddressBook(const std::string& path, const TEnvAddressList& list) {
  const std::string bytes = AddressBookText(list);
  // Tries again with the same bytes until the write succeeds or the user picks something other
  // than Retry.
  for (;;) {
    try {
      SaveFileAtomically(path, bytes.data(), bytes.size());
      return true;
    } catch (const EStreamError&) {
      if (ShowFileAccessError(Utf8ToUtf16(path), 1) != idRetry) return false;
    }
  }
}

// "A", an empty line, "B" and a final break become "A", a line of one blank, and "B" without a
// final break.
std::u16string KeepEmptyAddressLines(std::u16string_view address) {
  std::vector<std::u16string> lines = AddressLines(address);
  // Line breaks at the end are no lines.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::u16string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += u"\r\n";
    out += lines[i].empty() ? std::u16string(u" ") : lines[i];
  }
  return out;
}

std::string AddressBookFolder() { return IncludeTrailingBackslash(UserDataPath(Txt(txtFolderAddressBooks))); }

std::vector<std::string> ListAddressBooks() {
  std::vector<std::string> books;
  std::error_code ec;
  const std::string folder = AddressBookFolder();
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    const std::string name = p.filename().string();
    if (name.empty() || name[0] == '.' || !SameText(p.extension().string(), ".txt")) continue;
    std::error_code typeError;
    // is_regular_file follows links, so symbolic links need their own test to be left out.
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    books.push_back(folder + name);
  }
  std::sort(books.begin(), books.end(),
            [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  return books;
}

std::string AddressBookName(const std::string& path) {
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole string is the name.
  std::string name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  // A dot at the very start is no extension mark, so such a name stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool IsInAddressBookFolder(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(AddressBookFolder()).lexically_normal();
  const std::filesystem::path target = std::filesystem::path(path).lexically_normal();
  // Appending an empty part gives the parent the trailing slash that the folder path carries;
  // without it equal folders would compare as different.
  return target.has_filename() && target.parent_path() / "" == folder;
}

bool HasAddressBooks() {
  if (!ListAddressBooks().empty()) return true;
  if (ShowMessageBox(Txt(txtNoAddressBooksLaunchEditor), mkConfirm, mbYesNo) == idYes) ShowAddressBookManager();
  return false;
}

void OfferToAddEnvelopeAddress(std::u16string_view address) {
  // Folded once for all comparisons; an address equal to a stored one but for case counts as
  // known.
  const std::u16string wanted = FoldCaseText(address);
  if (wanted.empty()) return;
  const std::vector<std::string> books = ListAddressBooks();
  for (auto book = books.rbegin(); book != books.rend(); ++book) {
    TEnvAddressList entries;
    LoadAddressBook(*book, entries);
    for (const auto& entry : entries)
      if (FoldCaseText(entry->Address) == wanted) return;
  }
  if (ShowOptionalMessageFmtW(Txt(txtOptAddEnvelopeAddress), address, mkConfirm, omAddEnvelopeAddress) != idYes)
    return;
  if (!HasAddressBooks()) return;
  // Proposes the first address line as the name. front() is valid because AddressLines returns at
  // least one line.
  std::u16string name = AddressLines(address).front().substr(0, kMaxAddressNameLength);
  std::u16string text(address);
  std::string book;
  if (!EditAddress(name, text, &book) || book.empty()) return;
  TEnvAddressList entries;
  // Loads the chosen book after the dialog has closed, so the entry joins what the file holds at
  // that moment. Normalising then renames it if its name is taken by another address.
  LoadAddressBook(book, entries);
  entries.push_back(std::make_unique<TEnvAddress>(TEnvAddress{name, text}));
  NormalizeAddressList(entries);
  (void)SaveAddressBook(book, entries);
}
