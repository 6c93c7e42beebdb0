// The list tables of a Word 97 document: the list definitions (LSTF with
// their levels) and the list overrides (LFO) that paragraphs name through
// their list index.  Read into plain structures; the document's lists are
// made from them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TWordListLevel {
  int32_t StartAt = 1;
  uint8_t Nfc = 0;        // number format (0 decimal, 23 bullet, 255 none, ...)
  uint8_t Alignment = 0;  // 0 left, 1 centred, 2 right
  bool Legal = false, NoRestart = false;
  uint8_t Follow = 0;  // 0 tab, 1 space, 2 nothing
  // The label: characters 0 to 8 stand for the number of that level.
  std::u16string Text;
  std::string GrpprlPapx, GrpprlChpx;
};

struct TWordListDef {
  int32_t Lsid = 0;
  bool Simple = false;
  uint16_t StyleOfLevel[9] = {};
  std::vector<TWordListLevel> Levels;  // 9, or 1 for a simple list
};

struct TWordListOverride {
  int32_t Lsid = 0;
  int32_t List = -1;  // index of the definition with that lsid, -1 none
  // Levels whose start or format the override replaces.
  struct TLevel {
    int32_t Level = 0;
    bool HasStart = false;
    int32_t StartAt = 0;
    bool HasFormat = false;
    TWordListLevel Format;
  };
  std::vector<TLevel> Levels;
};

struct TWordLists {
  std::vector<TWordListDef> Lists;
  std::vector<TWordListOverride> Overrides;
  // The definition a paragraph's list index (1-based) names, -1 none.
  int32_t ListOfIndex(int32_t ilfo) const;
};

// Reads both tables from the table stream; what lies past the stream or
// is cut short ends the table there (the entries read so far are kept).
TWordLists ReadWordLists(std::string_view table, uint32_t fcLst, uint32_t lcbLst, uint32_t fcLfo, uint32_t lcbLfo);
