// Built-in resources: files packed into the program by the build, found by
// type and name (both ASCII case-insensitive, as resource names are).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

struct TResourceData {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  explicit operator bool() const { return Data != nullptr; }
  std::string_view AsText() const { return {reinterpret_cast<const char*>(Data), Size}; }
};

// Called by the generated resource table at program start.
void RegisterResource(const char* type, const char* name, const uint8_t* data, size_t size);
// The resource, or an empty value when there is none.
TResourceData FindResource(std::string_view type, std::string_view name);
// Names of every resource of a type, sorted.
std::vector<std::string> ResourceNames(std::string_view type);

// A read-only stream over a resource; EResNotFound when it is missing.
class EResNotFound : public EStreamError {
  using EStreamError::EStreamError;
};
class TResourceStream : public TPointerStream {
 public:
  TResourceStream(std::string_view type, std::string_view name);
};
