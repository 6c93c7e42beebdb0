// OfficeArt records: the drawing group and the drawings of Word binary
// documents are trees of records, each an 8-byte header (16-bit version
// and instance, 16-bit type, 32-bit length) followed by its body; a record
// of version 15 is a container whose body is a run of child records.  The
// writer builds a tree and serialises it; the reader parses one with every
// length checked against its parent and the nesting depth limited.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TMemory;

constexpr uint16_t EscherContainerVersion = 0xF;
// Record types that the Word reader and writer name.
constexpr uint16_t ertDggContainer = 0xF000;
constexpr uint16_t ertBStoreContainer = 0xF001;
constexpr uint16_t ertDgContainer = 0xF002;
constexpr uint16_t ertSpgrContainer = 0xF003;
constexpr uint16_t ertSpContainer = 0xF004;
constexpr uint16_t ertDgg = 0xF006;
constexpr uint16_t ertBse = 0xF007;
constexpr uint16_t ertDg = 0xF008;
constexpr uint16_t ertSpgr = 0xF009;
constexpr uint16_t ertSp = 0xF00A;
constexpr uint16_t ertOpt = 0xF00B;
constexpr uint16_t ertClientAnchor = 0xF010;
constexpr uint16_t ertClientData = 0xF011;
constexpr uint16_t ertChildAnchor = 0xF00F;
constexpr uint16_t ertSplitMenuColors = 0xF11E;
constexpr uint16_t ertTertiaryOpt = 0xF122;

// Containers nest at most this deep when read.
constexpr int MaxEscherDepth = 32;

class TEscherRecord {
 public:
  TEscherRecord(uint16_t versionAndInstance, uint16_t type);
  ~TEscherRecord();
  TEscherRecord(const TEscherRecord&) = delete;
  TEscherRecord& operator=(const TEscherRecord&) = delete;

  uint16_t Version() const { return VersionAndInstance & 0xF; }
  uint16_t Instance() const { return VersionAndInstance >> 4; }
  bool IsContainer() const { return Version() == EscherContainerVersion; }

  // A new child appended to this record's children; the record owns it.
  TEscherRecord* AddChild(uint16_t versionAndInstance, uint16_t type);
  // Appends a 6-byte property (16-bit id, 32-bit value) to the body and
  // makes the header version 3 with the instance one higher: an OPT record
  // built this way carries its property count.
  void AddProperty(uint16_t id, uint32_t value);
  // 8 + body + the total sizes of every child.
  uint32_t TotalSize() const;
  // Sets Length and appends the header, the body and then every child the
  // same way, depth first.
  void Write(TMemory& out);
  void Write(std::string& out);

  int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
  TEscherRecord* Child(int32_t i) const { return FChildren[static_cast<size_t>(i)].get(); }
  // The first child of a type (searching the whole subtree with deep), nil.
  TEscherRecord* FindChild(uint16_t type, bool deep = false) const;

  uint16_t VersionAndInstance;
  uint16_t Type;
  uint32_t Length = 0;
  // The record's own data: an atom's payload; empty for a container that
  // was built, the bytes after the children for one that was read.
  std::string Body;
  // Offset of the record's header in the data it was read from.
  size_t Offset = 0;

 private:
  std::vector<std::unique_ptr<TEscherRecord>> FChildren;
};

// Parses the records that fill data one after another into root's children
// (containers with their subtrees).  A record whose length runs past its
// parent, a truncated header or nesting beyond MaxEscherDepth raises
// EBadInput.  offset is where data starts in its stream (for the records'
// Offset).
void ReadEscherRecords(std::string_view data, TEscherRecord& root, size_t offset = 0);
// The value of a property of an OPT record's body: the simple properties
// come first, 6 bytes each, as many as the instance says; false when the
// record does not hold the id.
bool EscherPropertyValue(const TEscherRecord& opt, uint16_t id, uint32_t& value);
