// Element container files (sound schemes): a 32-bit magic number and a
// tree of named elements.  The file is outside input: its size is limited,
// every element must end inside its parent, and levels are read one at a
// time by their callers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The largest container read, and the most elements one level may hold
// (a file of millions of empty elements is no scheme).
constexpr size_t MaxDataPluginBytes = 64u << 20;
constexpr size_t MaxDataPluginElements = 65536;

struct TDPElement {
  std::string Name;
  uint8_t Kind = 0;
  size_t DataStart = 0;  // behind the name
  size_t DataEnd = 0;    // behind the element
  size_t DataSize() const { return DataEnd - DataStart; }
};

class TDataPlugin {
 public:
  // Reads the file; false (after the error message) when it cannot be
  // opened, its magic differs or its top level is broken.
  bool Open(const std::string& path, uint32_t magic);
  // Reads a container from bytes (no message); false when it is not one.
  bool OpenBytes(std::string bytes, uint32_t magic);
  const std::vector<TDPElement>& TopLevel() const { return FTop; }
  // The elements of a parent's data; false when the level is broken.
  bool ReadLevel(const TDPElement& parent, std::vector<TDPElement>& out) const;
  std::string_view Data(const TDPElement& e) const;
  const std::string& Path() const { return FPath; }

 private:
  bool ReadElements(size_t start, size_t end, std::vector<TDPElement>& out) const;
  std::string FPath;
  std::string FBytes;
  std::vector<TDPElement> FTop;
};

// The first element of exactly that name, or null.
const TDPElement* FindElement(const std::vector<TDPElement>& list, std::string_view name);
