// The compound file (structured storage) of a Word binary document, read
// through libgsf: its top-level streams and its two property sets.  Also
// writes a compound file of given streams (the DOC writer and the tests
// build files with it).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the summary property sets of a document say; texts are UTF-8, an
// absent value is empty or -1.
struct TWordSummaryInfo {
  std::string Title, Subject, Author, Keywords, Comments, LastSavedBy;
  std::string Category, Manager, Company;
  int32_t Revision = -1;
  int32_t Pages = -1, Words = -1, Chars = -1;
  // Written only: the paragraph count, the program's name and the
  // document's version text (left out when empty).
  int32_t Paragraphs = -1;
  std::string Generator, Version;
};

class TWordStorage {
 public:
  TWordStorage();
  ~TWordStorage();
  TWordStorage(const TWordStorage&) = delete;
  TWordStorage& operator=(const TWordStorage&) = delete;

  // Opens the compound file held in bytes, which must outlive the storage.
  // False when the bytes are not a readable compound file.
  [[nodiscard]] bool Open(std::string_view bytes);
  bool IsOpen() const { return FInfile != nullptr; }
  // Reads a top-level stream whole (names compare without regard to
  // case).  False when there is no such stream or
  // it cannot be read; a stream that claims to be larger than the file
  // itself counts as unreadable.
  [[nodiscard]] bool ReadStream(const char* name, std::string& out) const;
  bool HasStream(const char* name) const;
  // Fills what the summary information and the document summary
  // information sets hold; false when neither could be read.
  [[nodiscard]] bool ReadSummary(TWordSummaryInfo& info) const;

 private:
  void* FInput = nullptr;   // GsfInput over the bytes
  void* FInfile = nullptr;  // GsfInfile of the compound file
  size_t FSize = 0;
};

struct TCompoundStream {
  std::string Name;
  std::string Data;
};
// A compound file holding the streams (top level, in order).
std::string WriteCompoundFile(const std::vector<TCompoundStream>& streams);
// The summary information ("\005SummaryInformation") or the document
// summary information ("\005DocumentSummaryInformation") property set of
// the values, its strings in UTF-8; empty when it cannot be made.
std::string WriteSummaryPropertySet(const TWordSummaryInfo& info, bool documentSummary);
