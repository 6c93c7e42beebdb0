// Readers of the OpenType tables the font layer needs beyond what FreeType
// answers: kerning from the "kern" and "GPOS" tables.  Plain byte parsing:
// every offset, count and length is checked against the table it lies in,
// and a damaged table gives what could be read before the damage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A font's kerning keeps at most this many pairs (what a table holds beyond
// is dropped), and reading a table stops after a fixed amount of work.
constexpr size_t MaxKernPairs = size_t(1) << 18;

// A kerning pair of glyphs with its amount in font units.
struct TGlyphKernPair {
  uint16_t First = 0;
  uint16_t Second = 0;
  int32_t Amount = 0;
  bool operator==(const TGlyphKernPair&) const = default;
};

// Horizontal pairs of a "kern" table (the version 0 layout, subtables of
// format 0); cross-stream and minimum subtables are skipped.  Sorted by
// (First, Second), amounts of equal pairs added, zero amounts dropped.
std::vector<TGlyphKernPair> ReadKernTable(std::string_view kern);

// The pair adjustments of the lookups the "kern" feature names in a "GPOS"
// table (pair positioning, formats 1 and 2, also behind extension lookups):
// the advance change of the first glyph.  Within one lookup the first
// subtable that applies to a pair decides it, as a shaper applies them;
// the lookups add up.  wanted (when not empty, indexed by glyph) limits the
// result to pairs of wanted glyphs.  Sorted by (First, Second), zero amounts
// dropped.
std::vector<TGlyphKernPair> ReadGposKerning(std::string_view gpos, uint32_t glyphCount,
                                            const std::vector<bool>& wanted = {});
