/*
 * Reads command captions, hints and group lists from three binary resources. Captions and hints
 * are looked up by command id, while a group list is found by adding up the sizes of the lists
 * before it. A resource that is absent or too short gives empty results. SplitHelpContext then
 * takes the help number off the end of a hint.
 */
#include "ui/commands/manager/CommandTable.h"

#include <cstring>

#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"

namespace {

constexpr int kGroupSlots = 32;

// The resources are looked up once, on the first caption or hint request,
// and kept for the life of the program.
struct TCommandResources {
  TResourceData Captions, Hints, Groups;
};

const TCommandResources& Resources() {
  static const TCommandResources r{FindResource("COMMANDS", "COMMANDS"), FindResource("COMMANDHINTS", "COMMANDHINTS"),
                                   FindResource("COMMANDGROUPS", "COMMANDGROUPS")};
  return r;
}

// Copies the bytes because an offset need not be aligned; a read past the end gives 0.
uint32_t ReadU32(const TResourceData& data, size_t offset) {
  if (offset + 4 > data.Size) return 0;
  uint32_t v;
  std::memcpy(&v, data.Data + offset, 4);
  return v;
}

std::vector<int32_t> TableIds(const TResourceData& data) {
  std::vector<int32_t> ids;
  const uint32_t n = ReadU32(data, 0);
  // Each entry takes 8 bytes, of which the ids, stored together after the count, are 4. Data under
  // 4 bytes reads as count 0, so the wrapped subtraction does no harm.
  if (!data || (data.Size - 4) / 8 < n) return ids;
  for (uint32_t i = 0; i < n; ++i) ids.push_back(static_cast<int32_t>(ReadU32(data, 4 + 4 * size_t{i})));
  return ids;
}

}  // namespace

std::string CommandTableCaption(int32_t id) {
  const auto& r = Resources();
  return r.Captions ? LookupNameText(r.Captions, id, nlCommands) : std::string();
}

std::string CommandTableHint(int32_t id) {
  const auto& r = Resources();
  return r.Hints ? LookupNameText(r.Hints, id, nlCommandHints) : std::string();
}

std::vector<int32_t> CommandGroupIds(int slot) {
  std::vector<int32_t> ids;
  const TResourceData& g = Resources().Groups;
  if (slot < 0 || slot >= kGroupSlots || g.Size < 4 * kGroupSlots) return ids;
  size_t at = 4 * kGroupSlots;
  // With counts 3 and 5 in the first slots, slot 2 starts at 128 + 12 + 20 = 160.
  for (int s = 0; s < slot; ++s) at += 4 * size_t{ReadU32(g, 4 * static_cast<size_t>(s))};
  const uint32_t count = ReadU32(g, 4 * static_cast<size_t>(slot));
  for (uint32_t i = 0; i < count && at + 4 <= g.Size; ++i, at += 4) ids.push_back(static_cast<int32_t>(ReadU32(g, at)));
  return ids;
}

// "Bold#1234" becomes "Bold" and returns 1234; "Page 5" has no # before its digits, so it stays
// whole and returns 0.
int32_t SplitHelpContext(std::string& hint) {
  size_t digits = hint.size();
  while (digits > 0 && hint[digits - 1] >= '0' && hint[digits - 1] <= '9') --digits;
  // At most nine digits, so the number fits; longer runs are text.
  if (digits == hint.size() || digits == 0 || hint[digits - 1] != '#' || hint.size() - digits > 9) return 0;
  const int32_t context = std::stoi(hint.substr(digits));
  hint.resize(digits - 1);
  return context;
}

std::vector<int32_t> CommandTableIds() { return TableIds(Resources().Captions); }
std::vector<int32_t> CommandHintIds() { return TableIds(Resources().Hints); }
