// Form data: the binary form of a form's components and properties
// ("TPF0"), and the registry of component classes it may name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"

using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

// Makes a class known to form data.  The platform's own controls are known
// from the start; the program registers its own controls at start-up.
void RegisterComponentClass(const std::string& className, TComponentFactory factory);
bool IsComponentClassRegistered(const std::string& className);

// Reads binary form data into root: the outer object's properties go to
// root, nested objects are created by class name, owned by root, placed on
// the window control they are nested in, and named.  Unknown properties are
// ignored; an object of an unknown class is skipped with everything in it.
// Every component read gets Loaded() at the end, in the order read.
// Returns false on malformed data (what was read before stays).
bool ReadComponentData(TComponent* root, const uint8_t* data, size_t size, std::string* error = nullptr);

// How form data is applied (the defaults read a form's own data as above).
struct TFormReadOptions {
  // Nested objects create nothing: each names a component that root already
  // owns and only changes it; an object naming no such component is skipped
  // with everything in it.  (Used for form data from outside the program.)
  bool ExistingOnly = false;
  // Decides, per property, whether it is set on the component (it may
  // change the value); null sets every property.
  std::function<bool(TComponent* target, const std::string& name, TPropValue& value)> Filter;
  // When set, the components read are appended here instead of getting
  // Loaded(), which is then the caller's to call.
  std::vector<TComponent*>* ReadList = nullptr;
  // Lengths in form data are pixels of a 96 dpi screen; they are read for a
  // screen of this many pixels per inch (places, sizes, font and item
  // heights).  A font size in points becomes a font height for it.
  int32_t PixelsPerInch = 96;
};
bool ReadComponentData(TComponent* root, const uint8_t* data, size_t size, const TFormReadOptions& options,
                       std::string* error = nullptr);
