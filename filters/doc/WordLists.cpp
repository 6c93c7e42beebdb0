/*
 * Reads the list tables of a Word document out of its table stream into plain structures. The
 * definitions come first, because each override then finds its definition's index by searching the
 * list already filled. Two readers run through the definitions: one is held to the table itself,
 * the other starts right behind it, where the levels lie in the order of their definitions. Each
 * table catches its own read errors, so a broken definition table still lets the overrides be
 * read.
 */
#include "filters/doc/WordLists.h"

#include "foundation/core/BoundedReader.h"

namespace {

// A level: the 28-byte LVLF, its paragraph and character sprms, the label.
TWordListLevel ReadLevel(TBoundedReader& in) {
  TWordListLevel level;
  level.StartAt = in.I32LE();
  level.Nfc = in.U8();
  const uint8_t flags = in.U8();
  // Two bits can also hold 3, which names no alignment and becomes left.
  level.Alignment = flags & 3;
  if (level.Alignment > 2) level.Alignment = 0;
  level.Legal = (flags >> 2) & 1;
  level.NoRestart = (flags >> 3) & 1;
  in.Skip(9);  // offsets of the placeholders in the text
  level.Follow = in.U8();
  if (level.Follow > 2) level.Follow = 0;
  in.Skip(8);
  const uint8_t chpx = in.U8();
  const uint8_t papx = in.U8();
  in.Skip(2);
  level.GrpprlPapx = in.String(papx);
  level.GrpprlChpx = in.String(chpx);
  const uint16_t count = in.U16LE();
  level.Text.resize(in.CheckCount(count, 2));
  for (char16_t& c : level.Text) c = static_cast<char16_t>(in.U16LE());
  return level;
}

// Clamps the range to the stream: with 100 bytes, offset 90 and length 40 give the last 10. An
// offset past the end gives an empty reader.
TBoundedReader Range(std::string_view table, uint32_t fc, uint32_t lcb) {
  if (fc > table.size()) return TBoundedReader();
  return TBoundedReader(table.substr(fc, std::min<size_t>(lcb, table.size() - fc)));
}

}  // namespace

int32_t TWordLists::ListOfIndex(int32_t ilfo) const {
  if (ilfo < 1 || static_cast<size_t>(ilfo) > Overrides.size()) return -1;
  return Overrides[static_cast<size_t>(ilfo - 1)].List;
}

TWordLists ReadWordLists(std::string_view table, uint32_t fcLst, uint32_t lcbLst, uint32_t fcLfo, uint32_t lcbLfo) {
  TWordLists lists;
  if (lcbLst >= 2) {
    TBoundedReader in = Range(table, fcLst, lcbLst);
    // The levels follow the definitions' table in the stream.
    TBoundedReader levels = fcLst <= table.size() && lcbLst <= table.size() - fcLst
                                ? TBoundedReader(table.substr(fcLst + lcbLst))
                                : TBoundedReader();
    try {
      const uint16_t count = in.U16LE();
      // One definition takes 4 + 4 + 18 + 1 + 1 = 28 bytes, so a partial one at the end is not
      // started.
      for (uint16_t i = 0; i < count && in.Has(28); ++i) {
        TWordListDef def;
        def.Lsid = in.I32LE();
        in.Skip(4);  // template code
        for (uint16_t& s : def.StyleOfLevel) s = in.U16LE();
        const uint8_t flags = in.U8();
        in.Skip(1);
        def.Simple = flags & 1;
        lists.Lists.push_back(def);
      }
      for (TWordListDef& def : lists.Lists) {
        // The level count must match what was stored, since nothing marks where one definition's
        // levels end and the next one's begin.
        const int n = def.Simple ? 1 : 9;
        for (int l = 0; l < n; ++l) def.Levels.push_back(ReadLevel(levels));
      }
    } catch (const EBadInput&) {
      // Definitions without their levels get none.
    }
  }
  if (lcbLfo >= 4) {
    TBoundedReader in = Range(table, fcLfo, lcbLfo);
    try {
      const uint32_t count = in.U32LE();
      const size_t n = in.CheckCount(count, 16);
      std::vector<uint8_t> levelCounts;
      for (size_t i = 0; i < n; ++i) {
        TWordListOverride lfo;
        lfo.Lsid = in.I32LE();
        in.Skip(8);
        levelCounts.push_back(in.U8());
        in.Skip(3);
        // The search runs on after a match, so the last of several definitions with the same lsid
        // wins. Without a match List stays -1.
        for (size_t d = 0; d < lists.Lists.size(); ++d)
          if (lists.Lists[d].Lsid == lfo.Lsid) lfo.List = static_cast<int32_t>(d);
        lists.Overrides.push_back(lfo);
      }
      // Each override's data: a CP, then its level overrides.
      for (size_t i = 0; i < n; ++i) {
        in.Skip(4);
        for (uint8_t k = 0; k < levelCounts[i]; ++k) {
          TWordListOverride::TLevel level;
          level.StartAt = in.I32LE();
          const uint32_t flags = in.U32LE();
          level.Level = flags & 0xF;
          level.HasStart = (flags >> 4) & 1;
          level.HasFormat = (flags >> 5) & 1;
          // The format is read even for a level that is then dropped, which keeps the reader in
          // step with the next one. Four bits allow levels up to 15, and those from 9 on are left
          // out.
          if (level.HasFormat) level.Format = ReadLevel(in);
          if (level.Level < 9) lists.Overrides[i].Levels.push_back(level);
        }
      }
    } catch (const EBadInput&) {
      // The overrides read so far are kept.
    }
  }
  return lists;
}
