/*
 * Lets one sequence of calls both load and save settings: FWriting decides whether a method fills
 * the caller's variable from FStore or writes it there. Callers select a section first, then pass
 * each value with its default and a write rule. The rule matters on writing alone and can leave a
 * value unwritten, for instance when it equals its default.
 */
#include "foundation/settings/SettingsExchange.h"

#include "foundation/core/NumberFormat.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"

std::vector<std::string> SplitSettingsList(std::string_view text) {
  std::vector<std::string> items;
  // An empty text is a list without items; without this test the loop would return one empty item.
  if (text.empty()) return items;
  const std::string lines = PipesToLineBreaks(text);
  size_t start = 0;
  for (;;) {
    const size_t p = lines.find("\r\n", start);
    if (p == std::string::npos) {
      // The piece after the last break is an item even when empty, so "a", a break and nothing
      // more gives "a" and "".
      items.push_back(lines.substr(start));
      break;
    }
    items.push_back(lines.substr(start, p - start));
    start = p + 2;
  }
  return items;
}

std::string JoinSettingsList(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += "||";
    out += items[i];
  }
  return out;
}

void TSettingsExchange::Section(std::string_view name) { FStore.SelectSection(name); }

// The range applies to reading; on writing, the value goes to the store as it is.
void TSettingsExchange::Int(std::string_view name, int32_t& value, int32_t def, int32_t minimum, int32_t maximum,
                            TWriteRule rule) {
  if (!FWriting) {
    value = FStore.ReadInteger(name, minimum, maximum, def);
    return;
  }
  switch (rule) {
    case TWriteRule::Always: FStore.WriteInteger(name, value); break;
    case TWriteRule::Changed: FStore.WriteIntIfChanged(name, value, def); break;
    case TWriteRule::NonZero:
    // A number has no empty state, so NonEmpty acts as NonZero.
    case TWriteRule::NonEmpty: FStore.WriteIntIfNonZero(name, value); break;
  }
}

void TSettingsExchange::Word(std::string_view name, uint32_t& value, uint32_t def, TWriteRule rule) {
  // Passes through Int as a signed number with the full range, so no bit pattern is refused:
  // 0xFFFFFFFF travels as -1 and comes back unchanged.
  int32_t v = static_cast<int32_t>(value);
  Int(name, v, static_cast<int32_t>(def), INT32_MIN, INT32_MAX, rule);
  value = static_cast<uint32_t>(v);
}

void TSettingsExchange::Bool(std::string_view name, bool& value, bool def, TWriteRule rule) {
  if (!FWriting) {
    value = FStore.ReadBool(name, def);
    return;
  }
  // Under NonZero and NonEmpty just true is written; under Changed a false is written too when the
  // default is true.
  if (rule == TWriteRule::Always || (rule == TWriteRule::Changed && value != def) ||
      ((rule == TWriteRule::NonZero || rule == TWriteRule::NonEmpty) && value))
    FStore.WriteBool(name, value);
}

void TSettingsExchange::Packed(std::string_view name, uint8_t* fields, int count, uint32_t def, uint32_t minimum,
                               uint32_t maximum, TWriteRule rule) {
  // Slots beyond count stay null, and fields past the fourth are ignored, as one 32-bit value
  // holds four bytes.
  uint8_t* f[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < count && i < 4; ++i) f[i] = fields + i;
  if (!FWriting) {
    FStore.ReadPackedBytes(name, f[0], f[1], f[2], f[3], def, minimum, maximum);
    return;
  }
  uint32_t v = 0;
  // The first field takes the lowest byte, so fields 1, 2, 1 give 0x010201, or 66049. The default
  // is compared in this packed form.
  for (int i = 0; i < count && i < 4; ++i) v |= static_cast<uint32_t>(fields[i]) << (8 * i);
  if (rule == TWriteRule::Always || (rule == TWriteRule::Changed && v != def) ||
      (rule != TWriteRule::Always && rule != TWriteRule::Changed && v != 0))
    FStore.WriteInteger(name, static_cast<int32_t>(v));
}

namespace {
// Shared by the text and list methods; callers work out empty and same beforehand, so one rule
// serves both string types.
bool WantText(TWriteRule rule, bool empty, bool same) {
  switch (rule) {
    case TWriteRule::Always: return true;
    case TWriteRule::Changed: return !same;
    case TWriteRule::NonZero:
    case TWriteRule::NonEmpty: return !empty;
  }
  return true;
}
}  // namespace

void TSettingsExchange::Text(std::string_view name, std::string& value, std::string_view def, TWriteRule rule) {
  if (!FWriting)
    value = FStore.ReadValue(name, std::string(def));
  else if (WantText(rule, value.empty(), value == def))
    FStore.WriteValue(name, value);
}

void TSettingsExchange::Wide(std::string_view name, std::u16string& value, std::u16string_view def, TWriteRule rule) {
  if (!FWriting)
    value = FStore.ReadWideString(name, def);
  else if (WantText(rule, value.empty(), value == def))
    FStore.WriteWideString(name, value);
}

void TSettingsExchange::UserText(std::string_view name, std::string& value, std::string_view def, TWriteRule rule) {
  if (!FWriting) {
    // Tests for presence so that a stored empty text stays empty and does not turn into the
    // default. The default is taken as it stands, without pipe conversion.
    if (FStore.ValueExists(name))
      value = PipesToLineBreaks(FStore.ReadString(name));
    else
      value = std::string(def);
  } else if (WantText(rule, value.empty(), value == def)) {
    FStore.WriteValue(name, LineBreaksToPipes(value));
  }
}

void TSettingsExchange::UserWide(std::string_view name, std::u16string& value, std::u16string_view def,
                                 TWriteRule rule) {
  if (!FWriting) {
    if (FStore.ValueExists(name))
      value = Utf8ToUtf16(PipesToLineBreaks(FStore.ReadString(name)));
    else
      value = std::u16string(def);
  } else if (WantText(rule, value.empty(), value == def)) {
    // The rule has compared the UTF-16 text by now; conversion to UTF-8 and then to pipes affects
    // just what is stored.
    FStore.WriteValue(name, LineBreaksToPipes(Utf16ToUtf8(value)));
  }
}

// Takes no default and no rule, so on writing the path is passed on even when empty.
void TSettingsExchange::Path(std::string_view name, std::string& value) {
  if (!FWriting)
    value = FStore.ReadPath(name);
  else
    FStore.WritePath(name, value);
}

void TSettingsExchange::List(std::string_view name, TStringList& value, const std::vector<std::string>& def,
                             TWriteRule rule) {
  if (!FWriting) {
    value.Clear();
    const bool present = FStore.ValueExists(name);
    // A stored empty list gives no items, while a missing value gives def. The conditional yields
    // a temporary vector that the loop keeps alive until it ends.
    for (const std::string& item : present ? SplitSettingsList(FStore.ReadString(name)) : def) value.Add(item);
    return;
  }
  std::vector<std::string> items;
  for (int i = 0; i < value.Count(); ++i) items.push_back(value[i]);
  // The comparison with def covers order as well as content, so a list that was merely reordered
  // counts as changed.
  if (WantText(rule, items.empty(), items == def)) FStore.WriteValue(name, JoinSettingsList(items));
}

void TSettingsExchange::WideList(std::string_view name, std::vector<std::u16string>& value,
                                 const std::vector<std::u16string>& def, TWriteRule rule) {
  if (!FWriting) {
    value.clear();
    if (!FStore.ValueExists(name)) {
      value = def;
      return;
    }
    for (const std::string& item : SplitSettingsList(FStore.ReadString(name))) value.push_back(Utf8ToUtf16(item));
    return;
  }
  std::vector<std::string> items;
  for (const auto& item : value) items.push_back(Utf16ToUtf8(item));
  // Emptiness is judged on the converted items and sameness on the UTF-16 originals, which are of
  // the same type as def.
  if (WantText(rule, items.empty(), value == def)) FStore.WriteValue(name, JoinSettingsList(items));
}
