// The keyboard layouts installed on the desktop, and the conversion of a
// character typed in one layout into the character the same key gives in
// another (text typed with the wrong layout).
#pragma once
#include <cstdint>

#include "foundation/core/List.h"
#include "platform/input/KeyboardLayouts.h"

// Items: the installed layout handles, in the desktop's order.
class TLayoutManager : public TList {
 public:
  // Index of the current layout among the items.
  int32_t Current = 0;

  TKeyboardLayout Layout(int i) const { return static_cast<TKeyboardLayout>(IntItem(i)); }
  // Reloads the installed layouts; the current one's index (0 when it is
  // not among them).
  void Refresh();
  // Index of the last layout of the language (the low 16 bits of the
  // handle), else the current index.
  int32_t IndexOfLanguage(uint32_t langId) const;
  // The character the key that types c in the source layout types in the
  // target layout (with Shift when the source needs it); c itself when the
  // source layout cannot type it or the key types nothing in the target.
  static char16_t MapCharToLayout(char16_t c, TKeyboardLayout source, TKeyboardLayout target);
};

// The layout manager, made and refreshed on first use.
TLayoutManager* GetLayoutManager();
