// The document colour items of the Colors page: an item's colour as the
// document window draws it, and its default (what "System Color" shows).
#pragma once
#include <cstdint>

#include "foundation/settings/ColorScheme.h"

uint32_t EffectiveItemColor(const TColorScheme& scheme, int32_t slot);
uint32_t DefaultItemColor(const TColorScheme& scheme, int32_t slot);
