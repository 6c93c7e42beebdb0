// Tab stops and tab tables.  A paragraph format names its tab stops by the
// index of a tab table interned once for the whole program run in the tab
// manager, which also expands the stops of the paragraph being laid out
// together with the default stops.
#pragma once
#include <cstdint>

#include "foundation/core/List.h"

class TPar;

// A tab stop packed into 32 bits: position in twips (bits 0-23, at least
// 15), alignment (bits 24-27) and leader (bits 28-31).
using TTabStop = uint32_t;

constexpr int32_t MinTabPos = 15;
// The position that stands for "no further stop".
constexpr int32_t NoTabPos = 0xFFFFFF;
constexpr uint8_t taLeft = 0, taCenter = 1, taRight = 2, taDecimal = 3, taBar = 4;
// The stop a hanging list indent adds at the left indent.
constexpr uint8_t taList = 6;
constexpr uint8_t tlNone = 0, tlDots = 1, tlHyphens = 2, tlUnderline = 3;
constexpr int MaxTabStops = 50;
// The default interval of default tab stops, and the one that stands in for
// an interval below 1 twip.
constexpr int32_t DefaultTabInterval = 720;

TTabStop PackTabStop(int32_t position, uint8_t alignment, uint8_t leader);
void UnpackTabStop(TTabStop stop, int32_t& position, uint8_t& alignment, uint8_t& leader);
inline int32_t TabStopPos(TTabStop stop) { return static_cast<int32_t>(stop & 0xFFFFFF); }
inline uint8_t TabStopAlign(TTabStop stop) { return static_cast<uint8_t>((stop >> 24) & 0xF); }
inline uint8_t TabStopLeader(TTabStop stop) { return static_cast<uint8_t>(stop >> 28); }

// A list of tab stops, at most 50 unless the limit is lifted.
class TTabTable : public TList {
 public:
  TTabStop Stop(int i) const { return static_cast<TTabStop>(IntItem(i)); }
  // Lifted while the working table is expanded.
  bool Unlimited = false;
};

// Index of the last stop at that position (searching from the end), -1.
int IndexOfTabPos(const TTabTable& table, int32_t position);
bool TabListHasPos(const TTabTable& table, int32_t position);
// Appends the stop unless the table is full or holds the identical value.
void AddPackedTabStop(TTabTable& table, TTabStop stop);
void AddTabStop(TTabTable& table, int32_t position, uint8_t alignment, uint8_t leader);
// Deletes the stop at that position (the last one there).
void RemoveTabAt(TTabTable& table, int32_t position);
void SortTabStops(TTabTable& table);
// The first stop in table order that is not a bar stop and lies right of x;
// else a left stop at NoTabPos.
TTabStop NextTabStop(const TTabTable& table, int32_t x);
bool TabTablesEqual(const TTabTable& a, const TTabTable& b);

// The shared tab tables of the program run.  Item 0 is the working table of
// the paragraph being laid out, items 1 and up the interned tables, which
// are never removed.
class TTabManager : public TList {
 public:
  TTabManager();
  ~TTabManager() override;
  TTabManager(const TTabManager&) = delete;
  TTabManager& operator=(const TTabManager&) = delete;

  TTabTable& Table(int index) const { return *static_cast<TTabTable*>(Items(index)); }
  TTabTable& Working() const { return Table(0); }
  // The index of an equal interned table, appending a copy when there is
  // none; 0 for an empty table.
  int32_t Intern(const TTabTable& table);
  // The interned table of an index; an empty table for 0 or an unknown
  // index.
  const TTabTable& Get(int32_t index) const;
  // Fills the working table with the paragraph's stops (bar stops left out)
  // followed by default stops up to the paragraph's right limit.  Nothing
  // happens when the same table, interval and limit were expanded last.
  void ExpandTabs(const TPar& par);
  // The next expansion runs in any case.
  void ForgetLastExpansion();

 private:
  int32_t FLastIndex = 0x8000;
  int32_t FLastInterval = INT32_MIN;
  int32_t FLastLimit = INT32_MIN;
  TTabTable FEmpty;
};

// The tab manager of the program run, made on first use.
TTabManager& GetTabManager();
