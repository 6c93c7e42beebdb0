// The two forms of a menu: the compact records of a built-in "_MENU"
// resource and the indented text of a language pack's "Menus/<NAME>.txt"
// (which is also the form the built-in menus are authored in).  Plain C++
// only: the build's resource converter compiles this unit too.
//
// Records, read from the start to the end: an item is one byte (the
// caption's length, 0 to 253), the caption in UTF-8 and the command id as
// a 32-bit little-endian integer; 0xFE makes the records that follow, up to
// the matching 0xFF, the children of the item read last on the current
// level; 0xFF closes that level.  The top level ends with the data (levels
// still open end there too).
//
// Text, one item per line: from the first ";" on a line is a comment; a line
// that is then blank is skipped; the leading blanks give its depth (one per
// level); the rest is the caption up to a "~", after which the command id
// follows in decimal (no "~": id 0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct TMenuRecord {
  std::string Caption;
  uint32_t Id = 0;
  std::vector<TMenuRecord> Children;
  bool operator==(const TMenuRecord&) const = default;
};
using TMenuRecords = std::vector<TMenuRecord>;

// Damaged menu records: a length, id or level that runs past the data, a
// level closed or opened out of place, or nesting deeper than allowed.
class EMenuRecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Menus nest at most this deep (the top level is depth 0).
constexpr int MaxMenuDepth = 16;
constexpr size_t MaxMenuCaptionBytes = 253;

// Reads records; throws EMenuRecordError on damaged data.
TMenuRecords ReadMenuRecords(const uint8_t* data, size_t size);
// The records of a tree (its levels closed as it ends them).
std::string WriteMenuRecords(const TMenuRecords& items);

// Turns menu text into records.  False when the text is not a valid menu: an
// item without caption, an id that is not a 32-bit integer, a caption longer
// than a record holds, a line deeper than MaxMenuDepth, or no item at all.
// A line deeper than the one before opens one level under it, whatever the
// difference; a line less deep closes every level that was opened by a line
// at least as deep as it, so a jump of two blanks is closed in one step and
// no item after it is lost.
[[nodiscard]] bool MenuTextToRecords(std::string_view text, std::string& records, std::string* error = nullptr);
