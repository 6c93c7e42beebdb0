// A read-only view of a whole open file (the file-mapping object and its
// view in one).  The file must stay open while the view is used.
#pragma once
#include <cstddef>
#include <cstdint>

class TFileStream;

class TFileMapping {
 public:
  // Maps the whole file; an empty or unmappable file gives no view.
  explicit TFileMapping(const TFileStream& file);
  ~TFileMapping();
  TFileMapping(const TFileMapping&) = delete;
  TFileMapping& operator=(const TFileMapping&) = delete;

  bool Valid() const { return FData != nullptr; }
  const uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }

 private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
};
