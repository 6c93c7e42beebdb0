// A small zip writer for tests: builds archives in memory, good or damaged
// on purpose.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TTestZipMember {
  std::string Name;
  std::string Data;
  bool Deflate = true;
  uint16_t Flags = 0;         // general purpose flags (0x0800: UTF-8 name)
  int Method = -1;            // -1: 8 when deflated, else 0
  int64_t CrcOverride = -1;   // a wrong CRC on purpose
  int64_t SizeOverride = -1;  // a wrong uncompressed size on purpose
};

class TTestZip {
 public:
  TTestZip& Add(const std::string& name, const std::string& data, bool deflate = true);
  TTestZip& Add(const TTestZipMember& m);
  std::string Comment;
  // The archive's bytes.
  std::string Bytes() const;

 private:
  std::vector<TTestZipMember> FMembers;
};

std::string DeflateRaw(const std::string& data);
