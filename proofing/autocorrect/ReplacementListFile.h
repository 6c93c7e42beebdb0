// The replacement list as a text file ("Load From File...", "Save To
// File..." of the AutoCorrect options): one entry a line, the key, a tab
// and the replacement.  Files are read as UTF-8 when they carry a byte
// order mark (or are well-formed UTF-8), else in the Windows code page;
// they are written as UTF-8, with a mark only when not pure ASCII.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The longest key the options dialog lets the user type.
constexpr size_t MaxReplacementKeyLength = 32;
// A list file is read up to this size; a larger one is refused whole.
constexpr size_t MaxReplacementListBytes = size_t(4) << 20;

struct TReplacementListLoad {
  std::vector<std::u16string> Entries;  // "key", tab, "replacement"
  // Lines that were no entry: without a tab, with an empty or too long key,
  // or with control characters.  Empty lines are not counted.
  int32_t Skipped = 0;
  bool TooLarge = false;
};

// The entries of a list file's bytes.
TReplacementListLoad ParseReplacementList(std::string_view bytes);
// Reads a list file (at most MaxReplacementListBytes of it: TooLarge when
// it is longer).  Raises EFOpenError or EReadError when it cannot be read.
TReplacementListLoad LoadReplacementListFile(const std::string& path);

// The bytes of a list file for the entries, in their order.
std::string EncodeReplacementList(const std::vector<std::u16string>& entries);
// Writes a new file beside the target and renames it over the target, so
// a failed save leaves the old file whole.  Raises EFCreateError or
// EWriteError.
void SaveReplacementListFile(const std::string& path, const std::vector<std::u16string>& entries);
