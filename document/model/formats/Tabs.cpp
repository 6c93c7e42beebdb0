// Tab stops, tab tables and their expansion for layout.
#include "document/model/formats/Tabs.h"

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/Paragraph.h"

namespace {

// The right limit of default stops: the widest page less the right indent.
constexpr int32_t TabLimitBase = 31680;

void AppendStop(TTabTable& table, TTabStop stop) { table.AddInt(static_cast<int32_t>(stop)); }

}  // namespace

// The position takes the low 24 bits, the alignment bits 24 to 27 and the leader bits 28 to 31:
// position 720, alignment 1, leader 2 give 0x210002D0. The position is clamped first so that it
// cannot spill into the alignment.
TTabStop PackTabStop(int32_t position, uint8_t alignment, uint8_t leader) {
  if (position < MinTabPos) position = MinTabPos;
  if (position > NoTabPos) position = NoTabPos;
  return static_cast<uint32_t>(position) | (uint32_t(alignment & 0xF) << 24) | (uint32_t(leader & 0xF) << 28);
}

void UnpackTabStop(TTabStop stop, int32_t& position, uint8_t& alignment, uint8_t& leader) {
  position = TabStopPos(stop);
  alignment = TabStopAlign(stop);
  leader = TabStopLeader(stop);
}

int IndexOfTabPos(const TTabTable& table, int32_t position) {
  // Searching from the end finds the last stop where several share the position, so RemoveTabAt
  // deletes only that one.
  for (int i = table.Count() - 1; i >= 0; --i)
    if (TabStopPos(table.Stop(i)) == position) return i;
  return -1;
}

bool TabListHasPos(const TTabTable& table, int32_t position) { return IndexOfTabPos(table, position) >= 0; }

void AddPackedTabStop(TTabTable& table, TTabStop stop) {
  if (!table.Unlimited && table.Count() >= MaxTabStops) return;
  // The whole packed word is compared: a stop at a taken position still goes in when its alignment
  // or leader differs.
  if (table.IndexOfInt(static_cast<int32_t>(stop)) >= 0) return;
  AppendStop(table, stop);
}

void AddTabStop(TTabTable& table, int32_t position, uint8_t alignment, uint8_t leader) {
  AddPackedTabStop(table, PackTabStop(position, alignment, leader));
}

void RemoveTabAt(TTabTable& table, int32_t position) {
  const int i = IndexOfTabPos(table, position);
  if (i >= 0) table.Delete(i);
}

void SortTabStops(TTabTable& table) {
  table.Sort([](const TList& list, int i, int j) {
    // Positions are unpacked because alignment and leader fill the high bits and would otherwise
    // decide the order.
    const int32_t a = TabStopPos(static_cast<TTabStop>(list.IntItem(i)));
    const int32_t b = TabStopPos(static_cast<TTabStop>(list.IntItem(j)));
    return a < b ? -1 : a > b ? 1 : 0;
  });
}

// Takes the first match in table order, so the stops must ascend. A stop exactly at x is passed
// over.
TTabStop NextTabStop(const TTabTable& table, int32_t x) {
  for (int i = 0; i < table.Count(); ++i) {
    const TTabStop stop = table.Stop(i);
    if (TabStopAlign(stop) != taBar && TabStopPos(stop) > x) return stop;
  }
  return static_cast<TTabStop>(NoTabPos);
}

bool TabTablesEqual(const TTabTable& a, const TTabTable& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a.Stop(i) != b.Stop(i)) return false;
  return true;
}

// ---------------------------------------------------------------------------

TTabManager::TTabManager() { Add(new TTabTable); }

TTabManager::~TTabManager() { FreeItems(); }

int32_t TTabManager::Intern(const TTabTable& table) {
  if (table.Count() == 0) return 0;
  // Slot 0 is the constructor's empty table, already answered above. Equality depends on order, so
  // the same stops in another order get a slot of their own.
  for (int i = 1; i < Count(); ++i)
    if (TabTablesEqual(Table(i), table)) return i;
  auto* copy = new TTabTable;
  copy->Assign(table);
  return Add(copy);
}

const TTabTable& TTabManager::Get(int32_t index) const {
  return index > 0 && index < Count() ? Table(index) : FEmpty;
}

void TTabManager::ExpandTabs(const TPar& par) {
  const int32_t index = ParFormatGetProp(par.Format, ppTabTable);
  const int32_t tableIndex = index == UndefinedProp ? 0 : index;
  int32_t interval = par.Doc ? DocFormats(*par.Doc).DefaultTabInterval : DefaultTabInterval;
  // An interval below 1 twip would never reach the limit.
  if (interval < 1) interval = DefaultTabInterval;
  const int32_t rightIndent = ParFormatGetProp(par.Format, ppRightIndent);
  const int32_t limit = TabLimitBase - (rightIndent == UndefinedProp ? 0 : rightIndent);
  // Only the index is compared, not the table's stops; ForgetLastExpansion forces a rebuild.
  if (tableIndex == FLastIndex && interval == FLastInterval && limit == FLastLimit) return;

  TTabTable& work = Working();
  work.Clear();
  FLastIndex = tableIndex;
  FLastInterval = interval;
  FLastLimit = limit;
  work.Unlimited = true;

  int32_t last = 0;
  const TTabTable& stops = Get(tableIndex);
  for (int i = 0; i < stops.Count(); ++i) {
    const TTabStop stop = stops.Stop(i);
    // A bar stop leaves last alone, so default stops still start from the last real stop.
    if (TabStopAlign(stop) == taBar) continue;
    // A first stop past the limit is still kept.
    if (TabStopPos(stop) >= limit && work.Count() > 0) break;
    AddPackedTabStop(work, stop);
    last = TabStopPos(stop);
  }
  const int copied = work.Count();
  // Default stops rise strictly, so only the copied stops can repeat one.
  for (int64_t pos = (int64_t(last) / interval + 1) * interval;; pos += interval) {
    // Starts at the first multiple of the interval past last: 1000 with interval 720 gives 1440.
    // The count test lets one default stop through even past the limit when nothing was copied.
    if (work.Count() > 0 && pos > limit) break;
    if (pos > NoTabPos) break;
    const TTabStop stop = PackTabStop(static_cast<int32_t>(pos), taLeft, tlNone);
    bool repeated = false;
    // A copied stop can lie past last only when the table is not ascending.
    for (int i = 0; i < copied && !repeated; ++i) repeated = work.Stop(i) == stop;
    if (!repeated) AppendStop(work, stop);
  }
  work.Unlimited = false;
}

void TTabManager::ForgetLastExpansion() {
  FLastIndex = 0x8000;
  // ExpandTabs replaces intervals below 1, so this value never matches and the next call rebuilds.
  FLastInterval = INT32_MIN;
  FLastLimit = INT32_MIN;
}

TTabManager& GetTabManager() {
  static TTabManager manager;
  return manager;
}
