// The settings store: a current section, a stack of section-name prefixes
// and seven operations to select a section and read and write booleans,
// integers and texts.  This base store is the one used without a settings
// file: every read gives its default and every write is ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TSettingsStorage {
 public:
  virtual ~TSettingsStorage() = default;

  virtual void SelectSection(const std::string& name) {}
  virtual bool ReadBool(const std::string& name, bool def) { return def; }
  virtual int32_t ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t def) { return def; }
  virtual std::string ReadValue(const std::string& name, const std::string& def) { return def; }
  virtual void WriteBool(const std::string& name, bool value) {}
  virtual void WriteInteger(const std::string& name, int32_t value) {}
  virtual void WriteValue(const std::string& name, const std::string& value) {}

  // Prefixes are part of every section name selected while they are pushed.
  void PushSectionPrefix(const std::string& text);
  void PopSectionPrefix();
  const std::string& SectionPrefix() const { return FPrefix; }

  // The raw value, empty when absent.
  std::string ReadString(const std::string& name) { return ReadValue(name, std::string()); }
  // The value with its portable prefix expanded.
  std::string ReadPath(const std::string& name);
  // The path with a portable prefix, only when not empty.
  void WritePath(const std::string& name, const std::string& path);

 protected:
  std::string FPrefix;
  std::vector<size_t> FPrefixStack;
};
