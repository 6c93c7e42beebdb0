// Address books: plain text files, one per book, in the "Address Books"
// folder of the user data folder.  Records are separated by one or more
// empty lines; a record's first line is the entry's name and its further
// lines are the address.  Books are read bounded (file size, lines, line
// length) and saved through a new file renamed over the old one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One entry: a name (at most 128 characters) and an address (at most 512
// characters, lines joined by CR LF).
struct TEnvAddress {
  std::u16string Name;
  std::u16string Address;
};
using TEnvAddressList = std::vector<std::unique_ptr<TEnvAddress>>;

constexpr size_t kMaxAddressNameLength = 128;
constexpr size_t kMaxAddressLength = 512;
// Bounds of the reader: a larger file, more lines or a longer line are not
// read beyond the bound.
constexpr size_t kMaxAddressBookBytes = 4u << 20;
constexpr size_t kMaxAddressBookLines = 200000;
constexpr size_t kMaxAddressBookLineLength = 4096;

// The text of a book file as lines: a UTF-8 byte-order mark is skipped,
// invalid UTF-8 decodes with replacement characters, CR LF, CR and LF end
// lines; at most kMaxAddressBookLines lines, each cut to
// kMaxAddressBookLineLength characters.
std::vector<std::u16string> SplitTextFileLines(std::string_view bytes);
// Appends the records of a book's bytes and normalises the list.
void ParseAddressBook(std::string_view bytes, TEnvAddressList& list);
// Reads a whole file of at most maxBytes; false when it cannot be read or
// is larger.
[[nodiscard]] bool ReadBoundedFile(const std::string& path, size_t maxBytes, std::string& bytes);
// Appends the file's records (none for a missing or unreadable file).
void LoadAddressBook(const std::string& path, TEnvAddressList& list);
// Removes later duplicates (same name and same address, ignoring case),
// renames later entries whose name clashes ("Home (2)", "Home (3)", ...)
// and sorts the list by name, ignoring case.
void NormalizeAddressList(TEnvAddressList& list);
// The bytes of a book: UTF-8, with a byte-order mark only when not pure
// ASCII, lines ended by CR LF.
std::string AddressBookText(const TEnvAddressList& list);
// Writes the book through a new file renamed over the old; a failure asks
// Retry/Cancel and leaves the old file whole.  False when it was not
// written.
[[nodiscard]] bool SaveAddressBook(const std::string& path, const TEnvAddressList& list);

// An address as the editor stores it: every empty line inside it becomes a
// line of one blank, so that it cannot end a record in the file.
std::u16string KeepEmptyAddressLines(std::u16string_view address);

// The folder of the books, with a trailing "/" (not created here).
std::string AddressBookFolder();
// The paths of the ".txt" files of the folder, sorted by name.
std::vector<std::string> ListAddressBooks();
// A book's shown name: its file name without folder and extension.
std::string AddressBookName(const std::string& path);
// True when a path lies directly in the book folder (a name that climbs out
// through ".." does not).
bool IsInAddressBookFolder(const std::string& path);

// True when some book exists; otherwise asks whether to open the manager
// and answers false.
bool HasAddressBooks();
// After an envelope for one addressee: when no book holds the address,
// offers to add it to one of the books (optional message 9).
void OfferToAddEnvelopeAddress(std::u16string_view address);
