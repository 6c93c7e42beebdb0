/*
 * Looks up a document item's colour in a scheme, either as set or with its slot cleared in a copy.
 */
#include "ui/dialogs/options/DocColorItems.h"

#include "document/model/managers/ColorManager.h"

uint32_t EffectiveItemColor(const TColorScheme& scheme, int32_t slot) { return GetSchemeColor(scheme, slot); }

uint32_t DefaultItemColor(const TColorScheme& scheme, int32_t slot) {
  if (slot < 0 || slot >= ColorSchemeSlots) return 0;
  TColorScheme s = scheme;
  s.Slots[slot] = TColorScheme::NotSet;
  return GetSchemeColor(s, slot);
}
