// Compressed settings values: hexadecimal text of a zlib stream.  The
// per-document lists "WritingData" (the writing target of each document)
// and "EbookMeta" (the eBook details of each document) are kept this way,
// and so is the overused-words data.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a zlib stream given as hexadecimal text.  False (and no
// bytes) for text that is not hexadecimal or a stream that is damaged,
// truncated or would inflate beyond maxSize.
bool InflateSettingsBlob(std::string_view hex, std::string& bytes, size_t maxSize = 64u << 20);
// The same for the bytes of a zlib stream.
bool InflateZlib(std::string_view packed, std::string& bytes, size_t maxSize = 64u << 20);
// Hexadecimal text of the bytes deflated into a zlib stream.
std::string DeflateSettingsBlob(std::string_view bytes);

struct TDocBlob {
  std::string Path;    // the document's full path
  std::string Record;  // the document's record (the owner's format)
};

// One record per document.  Paths are stored with their portable prefix,
// each sharing up to 18 leading characters with the path before it.
class TDocBlobList {
 public:
  // Writing-target lists head their data with the record size and keep at
  // most 12 bytes of each record; eBook lists give each record its length.
  static constexpr size_t MaxWritingRecord = 12;
  explicit TDocBlobList(bool writingData) : FWritingData(writingData) {}

  bool IsWritingData() const { return FWritingData; }
  std::vector<TDocBlob> Entries;

  // Replaces the entries by those of a settings value.  A value that is not
  // well formed throughout (a damaged stream, a length or count that runs
  // past the data, a reference to a path before the first) leaves the
  // list empty; false then.  An empty value is an empty list.
  bool Load(std::string_view hex);
  // The settings value; empty when no entry is left.  Entries whose file
  // no longer exists are left out, and writing-target entries whose day
  // number (the record's third 32-bit word) lies 181 or more days before
  // today (days since 30 December 1899).
  std::string Save(int32_t today) const;

  // The record of a path; null when there is none.
  const std::string* Find(std::string_view path) const;
  void Set(const std::string& path, const std::string& record);

 private:
  bool FWritingData;
};

// Today as a day number (days since 30 December 1899, local time).
int32_t TodayDayNumber();
