/*
 * Lists the installed keyboard layouts and converts a character by way of its key: the source
 * layout gives key and Shift state, the target layout the new character.
 */
#include "foundation/texts/LayoutManager.h"

#include <memory>

void TLayoutManager::Refresh() {
  Clear();
  for (TKeyboardLayout l : InstalledKeyboardLayouts()) AddInt(static_cast<int32_t>(l));
  const int i = IndexOfInt(static_cast<int32_t>(CurrentKeyboardLayout()));
  Current = i < 0 ? 0 : i;
}

// Both sides are cut to 16 bits, so a whole layout handle serves as langId too.
int32_t TLayoutManager::IndexOfLanguage(uint32_t langId) const {
  for (int i = Count() - 1; i >= 0; --i)
    if ((Layout(i) & 0xFFFF) == (langId & 0xFFFF)) return i;
  return Current;
}

char16_t TLayoutManager::MapCharToLayout(char16_t c, TKeyboardLayout source, TKeyboardLayout target) {
  uint32_t key = 0;
  bool shift = false;
  if (!KeyForChar(c, source, key, shift)) return c;
  const char32_t result = CharForKey(key, shift, target);
  // A character beyond 0xFFFF does not fit one char16_t.
  if (result == 0 || result > 0xFFFF) return c;
  return static_cast<char16_t>(result);
}

TLayoutManager* GetLayoutManager() {
  static std::unique_ptr<TLayoutManager> manager;
  if (!manager) {
    manager = std::make_unique<TLayoutManager>();
    manager->Refresh();
  }
  return manager.get();
}
