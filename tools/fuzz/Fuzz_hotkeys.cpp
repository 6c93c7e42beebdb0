// Feeds arbitrary bytes to the readers of the stored hot-key overrides and
// of menu texts and records: what one reads must write back to bytes that
// read to the same thing, and the manager must take or refuse the buffer
// without faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/menus/MenuRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<THotKeyOverride> records = ReadHotKeyOverrides(bytes);
    if (ReadHotKeyOverrides(WriteHotKeyOverrides(records)) != records) std::abort();
  } catch (const EBadHotKeyOverrides&) {
  }
  try {
    const TMenuRecords menu = ReadMenuRecords(data, size);
    const std::string again = WriteMenuRecords(menu);
    if (ReadMenuRecords(reinterpret_cast<const uint8_t*>(again.data()), again.size()) != menu) std::abort();
  } catch (const EMenuRecordError&) {
  }
  std::string records;
  if (MenuTextToRecords(bytes, records)) {
    // Text that converts gives records that read.
    (void)ReadMenuRecords(reinterpret_cast<const uint8_t*>(records.data()), records.size());
  }
  return 0;
}
