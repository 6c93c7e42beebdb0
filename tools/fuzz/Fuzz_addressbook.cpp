// Feeds arbitrary bytes to the readers of address books and CSV contact
// exports: a book reads into entries within their limits, and a CSV file
// either is refused or gives rows whose addresses can be built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/addressbooks/AddressBook.h"
#include "services/addressbooks/CsvAddresses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TEnvAddressList book;
  ParseAddressBook(bytes, book);
  for (const auto& entry : book)
    if (entry->Name.size() > kMaxAddressNameLength || entry->Address.size() > kMaxAddressLength ||
        entry->Address.empty())
      std::abort();
  for (char16_t locale : {u',', u';'}) {
    const std::vector<TCsvRow> rows = ReadCsvRows(bytes, locale);
    if (rows.empty()) continue;
    if (rows.size() > kMaxCsvRows || rows[0].size() < 2) std::abort();
    for (const TCsvRow& row : rows)
      if (row.size() > kMaxCsvFields) std::abort();
    std::vector<bool> ticked(rows[0].size(), true);
    const TCsvChoice choice = TickedCsvChoice(ticked);
    TEnvAddressList entries = MakeCsvEntries(rows, choice);
    NormalizeAddressList(entries);
  }
  return 0;
}
