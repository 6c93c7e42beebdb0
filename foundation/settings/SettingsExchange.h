// One description of a section serves both directions: a section routine
// calls these exchanges in the section's key order, and the exchange either
// reads each value (with its default and limits) into the field or writes
// the field by its writing rule.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TSettingsStorage;
class TStringList;

enum class TWriteRule : uint8_t {
  Always,    // written every time
  Changed,   // only when different from the default
  NonZero,   // only when not 0
  NonEmpty,  // only when not empty
};

class TSettingsExchange {
 public:
  TSettingsExchange(TSettingsStorage& store, bool writing) : FStore(store), FWriting(writing) {}
  bool Writing() const { return FWriting; }
  bool Reading() const { return !FWriting; }
  TSettingsStorage& Store() { return FStore; }
  void Section(std::string_view name);

  // An integer with limits.
  void Int(std::string_view name, int32_t& value, int32_t def, int32_t minimum, int32_t maximum, TWriteRule rule);
  // A flag word or colour over the whole 32-bit range.
  void Word(std::string_view name, uint32_t& value, uint32_t def, TWriteRule rule);
  // 0 or 1.
  void Bool(std::string_view name, bool& value, bool def, TWriteRule rule);
  // Up to four byte fields packed into one integer (field 0 the lowest).
  void Packed(std::string_view name, uint8_t* fields, int count, uint32_t def, uint32_t minimum, uint32_t maximum,
              TWriteRule rule);
  // Texts kept as they are (formats of their own: RTF, field codes, hex).
  void Text(std::string_view name, std::string& value, std::string_view def, TWriteRule rule);
  void Wide(std::string_view name, std::u16string& value, std::u16string_view def, TWriteRule rule);
  // Texts the user typed, which may hold line breaks: stored with "||".
  void UserText(std::string_view name, std::string& value, std::string_view def, TWriteRule rule);
  void UserWide(std::string_view name, std::u16string& value, std::u16string_view def, TWriteRule rule);
  // A path with its portable prefix (written when not empty).
  void Path(std::string_view name, std::string& value);
  // A list stored as its items joined by "||"; NonEmpty and Always are the
  // rules that make sense.  An absent key leaves def's items.
  void List(std::string_view name, TStringList& value, const std::vector<std::string>& def, TWriteRule rule);
  void WideList(std::string_view name, std::vector<std::u16string>& value, const std::vector<std::u16string>& def,
                TWriteRule rule);

 private:
  TSettingsStorage& FStore;
  bool FWriting;
};

// "||"-joined items and back.  An empty text is no items.
std::vector<std::string> SplitSettingsList(std::string_view text);
std::string JoinSettingsList(const std::vector<std::string>& items);
