/*
 * Keeps two pointer tables indexed by text id, the current texts and the built-in English ones.
 * Lookups read the current table, a language pack replaces single pointers in it, and a reset
 * copies the whole English table back. Forms are filled separately, from one resource per class.
 */
#include "foundation/TextLocalization.h"

#include <array>

#include "platform/FormReader.h"
#include "platform/Forms.h"
#include "platform/Resources.h"

struct TBuiltInText {
  uint16_t Id;
  const char* Text;
};
extern const TBuiltInText kBuiltInTexts[];
extern const int kBuiltInTextCount;

namespace {

constexpr uint16_t kFirstId = 100;
constexpr uint16_t kLastId = 2501;

struct TTable {
  std::array<const char*, kLastId + 1> Current{};
  std::array<const char*, kLastId + 1> English{};
  TTable() {
    for (int i = 0; i < kBuiltInTextCount; ++i) English[kBuiltInTexts[i].Id] = kBuiltInTexts[i].Text;
    Current = English;
  }
};

// Built on first use, so the English table is filled before any read or override.
TTable& Table() {
  static TTable t;
  return t;
}

}  // namespace

const char* Txt(uint16_t id) {
  if (id < kFirstId || id > kLastId) return "";
  const char* t = Table().Current[id];
  return t ? t : "";
}

void SetTxt(uint16_t id, const char* text) {
  if (id < kFirstId || id > kLastId || !text) return;
  Table().Current[id] = text;
}

void ResetTxts() { Table().Current = Table().English; }

bool IsBuiltInTextId(uint16_t id) { return id >= kFirstId && id <= kLastId && Table().English[id]; }

bool LocalizeFormOnCreate(TForm* form, const std::vector<std::string>& classChain) {
  bool found = false;
  for (const std::string& cls : classChain) {
    const TResourceData res = FindResource("RCDATA", cls);
    // A class without a form resource is normal and does not stop the chain.
    if (!res) continue;
    found = true;
    ReadComponentData(form, res.Data, res.Size);
  }
  return found;
}
