// The settings store: a current section, a stack of section-name prefixes
// and seven operations to select a section and read and write booleans,
// integers and texts.  This base store is the one used without a settings
// file: every read gives its default and every write is ignored.  TIniFile
// is the store over the settings file, opened either for reading (the whole
// file parsed at once) or for writing (the whole file written anew).
//
// Names and values are UTF-8.  Section names and keys match byte for byte.
// A pushed prefix is part of every section name selected while it is
// pushed; keys are never prefixed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/StringList.h"

class TMemory;

class TSettingsStorage : public TObject {
 public:
  TSettingsStorage() = default;
  ~TSettingsStorage() override = default;
  TSettingsStorage(const TSettingsStorage&) = delete;
  TSettingsStorage& operator=(const TSettingsStorage&) = delete;

  virtual void SelectSection(std::string_view name) {}
  virtual bool ReadBool(std::string_view name, bool def) { return def; }
  virtual int32_t ReadInteger(std::string_view name, int32_t minimum, int32_t maximum, int32_t def) { return def; }
  virtual std::string ReadValue(std::string_view name, const std::string& def) { return def; }
  virtual void WriteBool(std::string_view name, bool value) {}
  virtual void WriteInteger(std::string_view name, int32_t value) {}
  virtual void WriteValue(std::string_view name, std::string_view value) {}

  void PushSectionPrefix(std::string_view text);
  void PopSectionPrefix();
  const std::string& SectionPrefix() const { return FPrefix; }

  // ---- reading
  int32_t ReadInt(std::string_view name, int32_t def) { return ReadInteger(name, INT32_MIN, INT32_MAX, def); }
  int32_t ReadIntDefault0(std::string_view name) { return ReadInt(name, 0); }
  // One integer unpacked into up to four byte fields, field 0 from the
  // lowest byte; unpacking stops at the first null field.  A byte below
  // the matching byte of minimum or above that of maximum gets the
  // matching byte of def.
  void ReadPackedBytes(std::string_view name, uint8_t* f0, uint8_t* f1, uint8_t* f2, uint8_t* f3, uint32_t def,
                       uint32_t minimum, uint32_t maximum);
  // The raw value; empty when absent.
  std::string ReadString(std::string_view name) { return ReadValue(name, std::string()); }
  // True when the key is present (with any value, empty included).
  bool ValueExists(std::string_view name);
  // The value as wide text; def only when the key is absent.
  std::u16string ReadWideString(std::string_view name, std::u16string_view def);
  std::u16string ReadWideStringOrEmpty(std::string_view name) { return ReadWideString(name, u""); }
  // The value with its portable prefix expanded.
  std::string ReadPath(std::string_view name);
  // Hexadecimal pairs decoded into half the value's length in bytes.  The
  // decoding stops at the first character that is not a hexadecimal
  // digit; the bytes not decoded are 0.  Absent: empty.
  std::string ReadBinary(std::string_view name);
  // Exactly 2 * size hexadecimal digits are decoded into the record;
  // anything else copies def into it.
  void ReadBinaryFixed(std::string_view name, void* record, const void* def, size_t size);

  // ---- writing
  void WriteIntIfChanged(std::string_view name, int32_t value, int32_t def) {
    if (value != def) WriteInteger(name, value);
  }
  void WriteIntIfNonZero(std::string_view name, int32_t value) {
    if (value != 0) WriteInteger(name, value);
  }
  // The fields packed as ReadPackedBytes unpacks them (stopping at the first
  // null field), written when the packed value differs from def.
  void WritePackedBytes(std::string_view name, const uint8_t* f0, const uint8_t* f1, const uint8_t* f2,
                        const uint8_t* f3, uint32_t def);
  void WriteWideString(std::string_view name, std::u16string_view value);
  void WriteStringIfChanged(std::string_view name, std::string_view value, std::string_view def) {
    if (value != def) WriteValue(name, value);
  }
  void WriteWideStringIfChanged(std::string_view name, std::u16string_view value, std::u16string_view def) {
    if (value != def) WriteWideString(name, value);
  }
  void WriteStringIfNotEmpty(std::string_view name, std::string_view value) {
    if (!value.empty()) WriteValue(name, value);
  }
  void WriteWideStringIfNotEmpty(std::string_view name, std::u16string_view value) {
    if (!value.empty()) WriteWideString(name, value);
  }
  // The path with a portable prefix, only when not empty.
  void WritePath(std::string_view name, const std::string& path);
  // The bytes as lower-case hexadecimal digits, high nibble first.
  void WriteBinary(std::string_view name, const void* block, size_t length);

 protected:
  std::string FPrefix;

 private:
  std::vector<size_t> FPrefixStack;
};

// A path as the settings keep it (with its portable prefix), and back.
std::string EncodeSettingsPath(const std::string& path);
std::string DecodeSettingsPath(const std::string& text);
// Hexadecimal text of bytes (lower case) and back; DecodeHex stops at the
// first character that is not a hexadecimal digit and zero-fills the rest
// of half the text's length.
std::string EncodeHex(const void* block, size_t length);
std::string DecodeHex(std::string_view text);
// The integer text of a settings value: leading blanks, an optional sign
// and decimal digits, or "$" and hexadecimal digits.  False for anything
// else (trailing characters, an empty text, overflow).
bool ParseSettingsInteger(std::string_view text, int32_t& value);

// The store over an INI file.
class TIniFile : public TSettingsStorage {
 public:
  enum TMode : uint8_t { imRead = 0, imWrite = 1 };

  // Read mode parses the file (a missing or unreadable file gives an empty
  // store); write mode starts an empty file that is written by Save, or at
  // the latest when the store is destroyed.
  TIniFile(std::string path, TMode mode);
  ~TIniFile() override;

  void SelectSection(std::string_view name) override;
  bool ReadBool(std::string_view name, bool def) override;
  int32_t ReadInteger(std::string_view name, int32_t minimum, int32_t maximum, int32_t def) override;
  std::string ReadValue(std::string_view name, const std::string& def) override;
  void WriteBool(std::string_view name, bool value) override;
  void WriteInteger(std::string_view name, int32_t value) override;
  // A line break inside the value is written as "||" (CR LF, a lone CR or
  // a lone LF alike), so a value can never split its line.
  void WriteValue(std::string_view name, std::string_view value) override;

  // Write mode: writes the file now, through a temporary file beside it
  // that replaces the old file only once it is complete.  False when the
  // file could not be written (the old file then stays as it was); the
  // reason is in LastError.  Nothing more is written afterwards.
  bool Save();
  const std::string& LastError() const { return FLastError; }
  const std::string& Path() const { return FPath; }
  TMode Mode() const { return FMode; }
  // The bytes the file will hold (write mode).
  std::string PendingBytes() const;
  // Read mode: the keys of a section (full name) in file order.
  std::vector<std::string> SectionKeys(std::string_view section) const;

 private:
  struct TGroup;
  void Load();
  TGroup* FindGroup(std::string_view fullName) const;
  void AppendLine(std::string_view text);

  std::string FPath;
  TMode FMode;
  TGroup* FCurrent = nullptr;
  TMemory* FBuffer = nullptr;
  TStringList FSections;  // sorted, case-sensitive; objects are the groups
  size_t FLastLineStart = 0;
  bool FLastLineIsHeader = false;
  // The section being written ("" before the first header).
  std::string FWriteSection;
  bool FSaved = false;
  std::string FLastError;
};
