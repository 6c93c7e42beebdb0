/*
 * Converts eBook metadata to tagged binary records and back, and keeps one finished block per
 * document in a map that lives as long as the process. On load the settings client replaces that
 * map with what the stored value parses to; on save it flattens the map again. Field and tag are
 * tied by position alone, through two parallel lists. Reading goes through a bounded reader whose
 * exception marks damage, and what was read before it stays.
 */
#include "filters/epub/EbookMetadataStore.h"

#include <array>
#include <cstring>

#include "filters/epub/EbookConverter.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"

namespace {

// Entry i must name the field that Fields returns at place i; change both lists together.
constexpr std::array<const char*, 11> kTags = {"TTL", "AUT", "SUB", "DSC", "PBL", "IDN",
                                               "CVR", "RHT", "PRC", "DAT", "CUS"};

std::array<std::u16string*, 11> Fields(TEbookMetadata& m) {
  return {&m.Title,    &m.Author, &m.Subject, &m.Description, &m.Publisher, &m.Identifier,
          &m.Coverage, &m.Rights, &m.Price,   &m.Date,        &m.CustomData};
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

class TEbookMetadataSettings : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage& store) override {
    EbookMetadataList() = ReadEbookMetadataList(store.ReadBinary("EbookMeta"));
    EbookConverterPath() = store.ReadPath("EbookConverter");
  }
  void WriteSettings(TSettingsStorage& store) override {
    const std::string value = WriteEbookMetadataList(EbookMetadataList());
    if (!value.empty()) store.WriteBinary("EbookMeta", value.data(), value.size());
    if (!EbookConverterPath().empty()) store.WritePath("EbookConverter", EbookConverterPath());
  }
};

TEbookMetadataSettings g_settings;

}  // namespace

std::string WriteEbookMetadataBlock(const TEbookMetadata& metadata) {
  // Fields hands out writable pointers, so a const argument has to be copied first.
  TEbookMetadata copy = metadata;
  const auto fields = Fields(copy);
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::u16string& text = *fields[i];
    if (text.empty()) continue;
    out.append(kTags[i], 3);
    // The length counts bytes, two per UTF-16 unit: "AB" gives 4, then 41 00 42 00.
    PutU32(out, static_cast<uint32_t>(text.size() * 2));
    for (const char16_t c : text) {
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 8);
    }
  }
  return out;
}

bool ReadEbookMetadataBlock(std::string_view block, TEbookMetadata& metadata) {
  const auto fields = Fields(metadata);
  TBoundedReader r(block);
  try {
    while (!r.AtEnd()) {
      const std::string tag = r.String(3);
      const uint32_t length = r.U32LE();
      // An odd length is rounded down: 5 bytes give 2 characters, while Block still takes all 5.
      const size_t count = r.CheckCount(length / 2, 2);
      const uint8_t* bytes = r.Block(length);
      // An unknown tag matches nothing, and its bytes are already consumed; a repeated tag
      // overwrites the earlier text.
      for (size_t i = 0; i < kTags.size(); ++i) {
        if (tag != kTags[i]) continue;
        std::u16string text(count, u'\0');
        for (size_t k = 0; k < count; ++k) text[k] = static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
        *fields[i] = std::move(text);
      }
    }
  } catch (const EReadError&) {
    return false;
  }
  return true;
}

std::map<std::string, std::string>& EbookMetadataList() {
  static std::map<std::string, std::string> list;
  return list;
}

std::string WriteEbookMetadataList(const std::map<std::string, std::string>& list) {
  std::string out;
  for (const auto& [key, block] : list) {
    PutU32(out, static_cast<uint32_t>(key.size()));
    out += key;
    PutU32(out, static_cast<uint32_t>(block.size()));
    out += block;
  }
  return out;
}

std::map<std::string, std::string> ReadEbookMetadataList(std::string_view value) {
  std::map<std::string, std::string> list;
  TBoundedReader r(value);
  try {
    while (!r.AtEnd()) {
      const std::string key = r.String(r.U32LE());
      const std::string block = r.String(r.U32LE());
      // Reached once both parts are read, so a cut-off entry adds nothing; for duplicate keys the
      // later block wins.
      if (!key.empty()) list[key] = block;
    }
  } catch (const EReadError&) {
  }
  return list;
}

void RegisterEbookMetadataSettings() { RegisterSettingsClient(TSettingsSlot::LoadSave, &g_settings); }
