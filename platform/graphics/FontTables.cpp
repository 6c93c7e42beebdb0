#include "platform/graphics/FontTables.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Big-endian reads that answer 0 past the end; Ok() tells whether every
// read so far lay inside the data.
class TReader {
 public:
  explicit TReader(std::string_view d) : FData(d) {}
  bool Has(size_t offset, size_t count) const { return offset <= FData.size() && count <= FData.size() - offset; }
  uint16_t U16(size_t at) const {
    if (!Has(at, 2)) return 0;
    return static_cast<uint16_t>((uint8_t(FData[at]) << 8) | uint8_t(FData[at + 1]));
  }
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) const {
    if (!Has(at, 4)) return 0;
    return (uint32_t(uint8_t(FData[at])) << 24) | (uint32_t(uint8_t(FData[at + 1])) << 16) |
           (uint32_t(uint8_t(FData[at + 2])) << 8) | uint32_t(uint8_t(FData[at + 3]));
  }
  size_t Size() const { return FData.size(); }

 private:
  std::string_view FData;
};

// The steps (glyphs of ranges, records, pairs) a table may cost.
constexpr size_t kMaxKernWork = size_t(1) << 24;

// Counts the steps of reading one table.
struct TWork {
  size_t Done = 0;
  bool Spend(size_t n = 1) {
    Done += n;
    return Done <= kMaxKernWork;
  }
};

uint32_t PairKey(uint16_t a, uint16_t b) { return (uint32_t(a) << 16) | b; }

std::vector<TGlyphKernPair> SortedPairs(const std::unordered_map<uint32_t, int32_t>& sums) {
  std::vector<TGlyphKernPair> out;
  out.reserve(sums.size());
  for (auto& [k, v] : sums)
    if (v != 0) out.push_back({uint16_t(k >> 16), uint16_t(k & 0xFFFF), v});
  std::sort(out.begin(), out.end(), [](const TGlyphKernPair& a, const TGlyphKernPair& b) {
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
  });
  return out;
}

// The glyphs of a coverage table with their coverage indexes.  Ranges must
// follow each other without overlapping (as the format requires): reading
// stops at one that does not, so a table never lists a glyph twice.
std::vector<std::pair<uint16_t, uint32_t>> ReadCoverage(const TReader& r, size_t at) {
  std::vector<std::pair<uint16_t, uint32_t>> out;
  const uint16_t format = r.U16(at);
  if (format == 1) {
    const uint16_t n = r.U16(at + 2);
    if (!r.Has(at + 4, size_t(n) * 2)) return out;
    for (uint16_t i = 0; i < n; ++i) out.emplace_back(r.U16(at + 4 + 2 * size_t(i)), i);
  } else if (format == 2) {
    const uint16_t n = r.U16(at + 2);
    if (!r.Has(at + 4, size_t(n) * 6)) return out;
    int32_t previous = -1;
    for (uint16_t i = 0; i < n; ++i) {
      const size_t rec = at + 4 + 6 * size_t(i);
      const uint16_t first = r.U16(rec), last = r.U16(rec + 2), index = r.U16(rec + 4);
      if (int32_t(first) <= previous || first > last) break;
      previous = last;
      for (uint32_t g = first; g <= last; ++g) out.emplace_back(uint16_t(g), index + (g - first));
    }
  }
  return out;
}

// A class definition table as glyph -> class (glyphs absent are class 0);
// ranges as in ReadCoverage.
std::unordered_map<uint16_t, uint16_t> ReadClassDef(const TReader& r, size_t at) {
  std::unordered_map<uint16_t, uint16_t> out;
  const uint16_t format = r.U16(at);
  if (format == 1) {
    const uint16_t start = r.U16(at + 2), n = r.U16(at + 4);
    if (!r.Has(at + 6, size_t(n) * 2)) return out;
    for (uint16_t i = 0; i < n && uint32_t(start) + i <= 0xFFFF; ++i) {
      const uint16_t c = r.U16(at + 6 + 2 * size_t(i));
      if (c) out[uint16_t(start + i)] = c;
    }
  } else if (format == 2) {
    const uint16_t n = r.U16(at + 2);
    if (!r.Has(at + 4, size_t(n) * 6)) return out;
    int32_t previous = -1;
    for (uint16_t i = 0; i < n; ++i) {
      const size_t rec = at + 4 + 6 * size_t(i);
      const uint16_t first = r.U16(rec), last = r.U16(rec + 2), c = r.U16(rec + 4);
      if (int32_t(first) <= previous || first > last) break;
      previous = last;
      if (!c) continue;
      for (uint32_t g = first; g <= last; ++g) out[uint16_t(g)] = c;
    }
  }
  return out;
}

// Size in bytes of a value record of the given format.
size_t ValueRecordSize(uint16_t format) { return 2 * size_t(__builtin_popcount(format & 0xFF)); }

// The advance change (XAdvance) of a value record, 0 when it has none.
int32_t XAdvanceOf(const TReader& r, size_t at, uint16_t format) {
  if (!(format & 0x0004)) return 0;
  const size_t before = __builtin_popcount(format & 0x0003);
  return r.S16(at + 2 * before);
}

// One lookup's state: the pairs it has decided (zero amounts included, so
// that an exception in an earlier subtable hides a class value later) and
// the first glyphs that a class subtable has settled for every second glyph.
struct TLookupPairs {
  std::unordered_map<uint32_t, int32_t> Pairs;
  std::unordered_set<uint16_t> Settled;
};

class TGposReader {
 public:
  TGposReader(std::string_view data, uint32_t glyphCount, const std::vector<bool>& wanted)
      : R(data), GlyphCount(glyphCount), Wanted(wanted) {}

  bool IsWanted(uint32_t g) const { return Wanted.empty() || (g < Wanted.size() && Wanted[g]); }
  // False once the pairs or the work reach their limits: the reading ends.
  bool MayGoOn(const TLookupPairs& lp) { return lp.Pairs.size() < MaxKernPairs && Work.Spend(); }

  void PairSubtable(size_t st, TLookupPairs& lp) {
    const uint16_t format = R.U16(st);
    const size_t coverage = st + R.U16(st + 2);
    const uint16_t vf1 = R.U16(st + 4), vf2 = R.U16(st + 6);
    const size_t size1 = ValueRecordSize(vf1), size2 = ValueRecordSize(vf2);
    const auto covered = ReadCoverage(R, coverage);
    if (format == 1) {
      const uint16_t setCount = R.U16(st + 8);
      for (auto& [g1, index] : covered) {
        if (index >= setCount || !IsWanted(g1) || lp.Settled.count(g1)) continue;
        const size_t set = st + R.U16(st + 10 + 2 * size_t(index));
        const uint16_t n = R.U16(set);
        const size_t recSize = 2 + size1 + size2;
        if (!R.Has(set + 2, size_t(n) * recSize)) continue;
        for (uint16_t i = 0; i < n; ++i) {
          if (!MayGoOn(lp)) return;
          const size_t rec = set + 2 + size_t(i) * recSize;
          const uint16_t g2 = R.U16(rec);
          if (!IsWanted(g2)) continue;
          lp.Pairs.emplace(PairKey(g1, g2), XAdvanceOf(R, rec + 2, vf1));
        }
      }
    } else if (format == 2) {
      const auto class1 = ReadClassDef(R, st + R.U16(st + 8));
      const auto class2 = ReadClassDef(R, st + R.U16(st + 10));
      const uint16_t count1 = R.U16(st + 12), count2 = R.U16(st + 14);
      const size_t recSize = size1 + size2;
      const size_t records = st + 16;
      if (!R.Has(records, size_t(count1) * count2 * recSize)) return;
      // The second glyphs by class; class 0 stands for every glyph of no class.
      std::vector<std::vector<uint16_t>> byClass(count2);
      for (auto& [g, c] : class2)
        if (c < count2 && IsWanted(g)) byClass[c].push_back(g);
      if (count2 > 0)
        for (uint32_t g2 = 0; g2 < GlyphCount && g2 <= 0xFFFF; ++g2)
          if (IsWanted(g2) && !class2.count(uint16_t(g2))) byClass[0].push_back(uint16_t(g2));
      for (auto& [g1, index] : covered) {
        if (!IsWanted(g1) || lp.Settled.count(g1)) continue;
        auto it = class1.find(g1);
        const uint16_t c1 = it == class1.end() ? 0 : it->second;
        if (c1 >= count1) continue;
        for (uint16_t c2 = 0; c2 < count2; ++c2) {
          if (!MayGoOn(lp)) return;
          const int32_t amount = XAdvanceOf(R, records + (size_t(c1) * count2 + c2) * recSize, vf1);
          if (amount == 0) continue;
          for (uint16_t g2 : byClass[c2]) {
            if (!MayGoOn(lp)) return;
            lp.Pairs.emplace(PairKey(g1, g2), amount);
          }
        }
        lp.Settled.insert(g1);
      }
    }
  }

  std::vector<TGlyphKernPair> Read() {
    std::unordered_map<uint32_t, int32_t> sums;
    if (R.Size() < 10 || R.U16(0) != 1) return {};
    const size_t featureList = R.U16(6), lookupList = R.U16(8);
    if (!featureList || !lookupList) return {};
    // The lookups of every "kern" feature, in lookup order.
    std::vector<uint16_t> lookups;
    const uint16_t featureCount = R.U16(featureList);
    for (uint16_t i = 0; i < featureCount; ++i) {
      const size_t rec = featureList + 2 + 6 * size_t(i);
      if (!R.Has(rec, 6)) break;
      if (R.U32(rec) != 0x6B65726Eu) continue;  // "kern"
      const size_t feature = featureList + R.U16(rec + 4);
      const uint16_t n = R.U16(feature + 2);
      for (uint16_t j = 0; j < n && R.Has(feature + 4 + 2 * size_t(j), 2); ++j)
        lookups.push_back(R.U16(feature + 4 + 2 * size_t(j)));
    }
    std::sort(lookups.begin(), lookups.end());
    lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());
    const uint16_t lookupCount = R.U16(lookupList);
    for (uint16_t li : lookups) {
      if (li >= lookupCount) continue;
      const size_t lookup = lookupList + R.U16(lookupList + 2 + 2 * size_t(li));
      const uint16_t type = R.U16(lookup);
      const uint16_t subCount = R.U16(lookup + 4);
      TLookupPairs lp;
      for (uint16_t s = 0; s < subCount; ++s) {
        if (!R.Has(lookup + 6 + 2 * size_t(s), 2)) break;
        size_t st = lookup + R.U16(lookup + 6 + 2 * size_t(s));
        uint16_t stType = type;
        if (type == 9) {  // extension: the real subtable lies at a 32-bit offset
          if (R.U16(st) != 1) continue;
          stType = R.U16(st + 2);
          const uint32_t off = R.U32(st + 4);
          if (!R.Has(st, off)) continue;
          st += off;
        }
        if (stType == 2) PairSubtable(st, lp);
      }
      for (auto& [k, v] : lp.Pairs)
        if (sums.size() < MaxKernPairs || sums.count(k)) sums[k] += v;
      if (sums.size() >= MaxKernPairs || !Work.Spend()) break;
    }
    return SortedPairs(sums);
  }

 private:
  TReader R;
  uint32_t GlyphCount;
  const std::vector<bool>& Wanted;
  TWork Work;
};

}  // namespace

std::vector<TGlyphKernPair> ReadKernTable(std::string_view kern) {
  TReader r(kern);
  std::unordered_map<uint32_t, int32_t> sums;
  if (r.Size() < 4 || r.U16(0) != 0) return {};
  const uint16_t tables = r.U16(2);
  size_t at = 4;
  for (uint16_t t = 0; t < tables && r.Has(at, 6); ++t) {
    const uint16_t length = r.U16(at + 2), coverage = r.U16(at + 4);
    if (length < 6) break;
    const bool horizontal = coverage & 1, minimum = coverage & 2, cross = coverage & 4, replace = coverage & 8;
    if ((coverage >> 8) == 0 && horizontal && !minimum && !cross) {
      const uint16_t n = r.U16(at + 6);
      // Some fonts hold more pairs than the 16-bit length can tell: trust
      // the pair count as far as the table reaches.
      for (uint16_t i = 0; i < n; ++i) {
        const size_t rec = at + 14 + 6 * size_t(i);
        if (!r.Has(rec, 6)) break;
        const uint32_t key = PairKey(r.U16(rec), r.U16(rec + 2));
        if (sums.size() >= MaxKernPairs && !sums.count(key)) break;
        if (replace)
          sums[key] = r.S16(rec + 4);
        else
          sums[key] += r.S16(rec + 4);
      }
      if (n > 0 && size_t(length) < 14 + 6 * size_t(n)) break;  // the pairs ran to the table's end
    }
    at += length;
  }
  return SortedPairs(sums);
}

std::vector<TGlyphKernPair> ReadGposKerning(std::string_view gpos, uint32_t glyphCount,
                                            const std::vector<bool>& wanted) {
  return TGposReader(gpos, glyphCount, wanted).Read();
}
