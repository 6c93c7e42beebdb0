// Word binary documents made by the tests: a FIB, the text of the main
// story as one or more pieces, optional property pages, packed into a
// compound file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "filters/doc/WordStorage.h"

struct TWordTestFile {
  struct TRun {
    uint32_t Length;     // characters
    std::string Grpprl;  // sprms; for paragraph runs the style number is added
  };
  // The main story (it should end with "\r").
  std::u16string Text;
  // 8-bit text (a compressed piece) instead of UTF-16.
  bool Compressed = false;
  // Word 6 form (identifier 0xA5DC, one stream, 8-bit text from fcMin).
  bool Word6 = false;
  // A Word 6 file whose text comes through a piece table (fComplex).
  bool Word6Complex = false;
  bool Encrypted = false;
  bool TableStreamMissing = false;
  // Word keeps its document stream out of the compound file's small-stream
  // area (4096 bytes and more); other programs may not.
  bool PadDocumentStream = true;
  // Character and paragraph runs over the text, in order; empty: none.
  std::vector<TRun> CharRuns, ParRuns;
  // A CLX of the test's own instead of the one made from Text.
  std::string Clx;
  bool UseOwnClx = false;
  // Patches of the FIB after it is built: offset and 32-bit value.
  std::vector<std::pair<uint32_t, uint32_t>> FibPatches;
  std::string StyleSheet;  // STSH bytes for the table stream, empty none
  std::string Dop;         // document properties for the table stream, empty none
  // The font table: name, character set, alternative name.
  struct TFont {
    std::u16string Name;
    uint8_t Charset = 0;
    std::u16string AltName;
  };
  std::vector<TFont> Fonts;
  // The style number of each paragraph run (0 where not given).
  std::vector<uint16_t> ParStyles;
  // The section descriptors' PLC for the table stream, empty none.
  std::string SedPlc;
  // Bytes placed in the document stream at fixed offsets (behind the
  // property pages: 0x2000 and up).
  std::vector<std::pair<uint32_t, std::string>> Extra;

  // Tables for the table stream (the document stream in the Word 6 form),
  // each named by the FIB offset of its fc/lcb pair.
  std::vector<std::pair<uint32_t, std::string>> Tables;
  // The "Data" stream (pictures), empty none.
  std::string Data;

  static constexpr uint32_t TextAt = 0x600;

  static void Put16(std::string& s, size_t at, uint32_t v) {
    if (s.size() < at + 2) s.resize(at + 2, '\0');
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
  }
  static void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
  }
  static std::string Sprm(uint16_t sprm, std::initializer_list<uint8_t> operand) {
    std::string s(2, '\0');
    Put16(s, 0, sprm);
    for (uint8_t b : operand) s += static_cast<char>(b);
    return s;
  }

  uint32_t CharSize() const { return Compressed || Word6 ? 1 : 2; }

  std::string TextBytes() const {
    std::string bytes;
    for (char16_t c : Text) {
      bytes += static_cast<char>(c & 0xFF);
      if (CharSize() == 2) bytes += static_cast<char>(c >> 8);
    }
    return bytes;
  }

  // A property page of runs starting at the text.
  std::string Page(const std::vector<TRun>& runs, bool paragraph) const {
    std::string page(512, '\0');
    const size_t n = runs.size();
    uint32_t fc = TextAt;
    const size_t entry = paragraph ? 13 : 1;
    size_t props = 511;
    for (size_t i = 0; i < n; ++i) {
      Put32(page, 4 * i, fc);
      fc += runs[i].Length * CharSize();
      std::string prop;
      if (paragraph) {
        std::string grpprl = std::string(2, '\0') + runs[i].Grpprl;
        if (i < ParStyles.size()) Put16(grpprl, 0, ParStyles[i]);
        if (grpprl.size() % 2) grpprl += '\0';
        prop = std::string(1, '\0') + static_cast<char>(grpprl.size() / 2) + grpprl;
      } else {
        prop = static_cast<char>(runs[i].Grpprl.size()) + runs[i].Grpprl;
      }
      props = (props - prop.size()) & ~size_t(1);
      page.replace(props, prop.size(), prop);
      page[4 * (n + 1) + entry * i] = static_cast<char>(props / 2);
    }
    Put32(page, 4 * n, fc);
    page[511] = static_cast<char>(n);
    return page;
  }

  std::string Build() const {
    std::string main(TextAt, '\0');
    std::string table;
    Put16(main, 0, Word6 ? 0xA5DC : 0xA5EC);
    Put16(main, 2, Word6 ? 0x65 : 0xC1);
    Put16(main, 6, 0x409);
    uint16_t flags = 0;
    if (Encrypted) flags |= 0x0100;
    if (Word6 && Word6Complex) flags |= 0x0004;
    if (!Word6) flags |= 0x0200;  // "1Table"
    Put16(main, 0x0A, flags);
    main += TextBytes();
    main.resize((main.size() + 511) / 512 * 512, '\0');
    auto bin = [&](const std::vector<TRun>& runs, bool paragraph, size_t pairAt) {
      if (runs.empty()) return;
      const uint32_t page = static_cast<uint32_t>(main.size() / 512);
      main += Page(runs, paragraph);
      std::string plc;
      Put32(plc, 0, TextAt);
      Put32(plc, 4, TextAt + static_cast<uint32_t>(Text.size()) * CharSize());
      if (Word6) {
        Put16(plc, 8, page);
      } else {
        Put32(plc, 8, page);
      }
      std::string& target = Word6 ? main : table;
      const uint32_t at = static_cast<uint32_t>(target.size());
      target += plc;
      Put32(main, pairAt, at);
      Put32(main, pairAt + 4, static_cast<uint32_t>(plc.size()));
    };
    if (Word6) {
      Put32(main, 0x18, TextAt);
      Put32(main, 0x34, static_cast<uint32_t>(Text.size()));
      bin(CharRuns, false, 0xB8);
      bin(ParRuns, true, 0xC0);
      if (Word6Complex) {
        // Two 8-bit pieces that swap the halves of the text around.
        const uint32_t half = static_cast<uint32_t>(Text.size() / 2);
        const uint32_t n = static_cast<uint32_t>(Text.size());
        std::string plc;
        for (uint32_t cp : {0u, n - half, n}) Put32(plc, plc.size(), cp);
        for (uint32_t fc : {TextAt + half, TextAt}) {
          const size_t at = plc.size();
          Put16(plc, at, 0);
          Put32(plc, at + 2, fc);
          Put16(plc, at + 6, 0);
        }
        std::string clx(1, '\x02');
        Put32(clx, 1, static_cast<uint32_t>(plc.size()));
        clx += plc;
        Put32(main, 0x160, static_cast<uint32_t>(main.size()));
        Put32(main, 0x164, static_cast<uint32_t>(clx.size()));
        main += clx;
      }
      for (const auto& [at, bytes] : Tables) {
        Put32(main, at, static_cast<uint32_t>(main.size()));
        Put32(main, at + 4, static_cast<uint32_t>(bytes.size()));
        main += bytes;
      }
      for (auto [at, value] : FibPatches) Put32(main, at, value);
      return WriteCompoundFile({{"WordDocument", main}});
    }
    Put32(main, 0x4C, static_cast<uint32_t>(Text.size()));
    bin(CharRuns, false, 0xFA);
    bin(ParRuns, true, 0x102);
    for (const auto& [at, bytes] : Extra) {
      if (main.size() < at + bytes.size()) main.resize(at + bytes.size(), '\0');
      main.replace(at, bytes.size(), bytes);
    }
    if (!SedPlc.empty()) {
      Put32(main, 0xCA, static_cast<uint32_t>(table.size()));
      Put32(main, 0xCE, static_cast<uint32_t>(SedPlc.size()));
      table += SedPlc;
    }
    std::string clx = Clx;
    if (!UseOwnClx) {
      clx = std::string(1, '\x02');
      std::string plc;
      Put32(plc, 0, 0);
      Put32(plc, 4, static_cast<uint32_t>(Text.size()));
      Put16(plc, 8, 0);
      Put32(plc, 10, Compressed ? (TextAt * 2) | 0x40000000u : TextAt);
      Put16(plc, 14, 0);
      Put32(clx, 1, static_cast<uint32_t>(plc.size()));
      clx += plc;
    }
    Put32(main, 0x1A2, static_cast<uint32_t>(table.size()));
    Put32(main, 0x1A6, static_cast<uint32_t>(clx.size()));
    table += clx;
    if (!Fonts.empty()) {
      std::string sttbf;
      Put16(sttbf, 0, static_cast<uint32_t>(Fonts.size()));
      Put16(sttbf, 2, 0);
      for (const TFont& font : Fonts) {
        std::string ffn(40, '\0');
        ffn[4] = static_cast<char>(font.Charset);
        for (char16_t c : font.Name) Put16(ffn, ffn.size(), c);
        Put16(ffn, ffn.size(), 0);
        if (!font.AltName.empty()) {
          ffn[5] = static_cast<char>(font.Name.size() + 1);
          for (char16_t c : font.AltName) Put16(ffn, ffn.size(), c);
          Put16(ffn, ffn.size(), 0);
        }
        ffn[0] = static_cast<char>(ffn.size() - 1);
        sttbf += ffn;
      }
      Put32(main, 0x112, static_cast<uint32_t>(table.size()));
      Put32(main, 0x116, static_cast<uint32_t>(sttbf.size()));
      table += sttbf;
    }
    if (!Dop.empty()) {
      Put32(main, 0x192, static_cast<uint32_t>(table.size()));
      Put32(main, 0x196, static_cast<uint32_t>(Dop.size()));
      table += Dop;
    }
    if (!StyleSheet.empty()) {
      Put32(main, 0xA2, static_cast<uint32_t>(table.size()));
      Put32(main, 0xA6, static_cast<uint32_t>(StyleSheet.size()));
      table += StyleSheet;
    }
    for (const auto& [at, bytes] : Tables) {
      Put32(main, at, static_cast<uint32_t>(table.size()));
      Put32(main, at + 4, static_cast<uint32_t>(bytes.size()));
      table += bytes;
    }
    for (auto [at, value] : FibPatches) Put32(main, at, value);
    if (PadDocumentStream && main.size() < 4096) main.resize(4096, '\0');
    std::vector<TCompoundStream> streams{{"WordDocument", main}};
    if (!TableStreamMissing) streams.push_back({"1Table", table});
    if (!Data.empty()) streams.push_back({"Data", Data});
    return WriteCompoundFile(streams);
  }
};

// A CLX of pieces given as (first CP, fc of the first character, UTF-16).
inline std::string WordTestClx(const std::vector<int32_t>& cps, const std::vector<std::pair<uint32_t, bool>>& pieces) {
  std::string plc;
  size_t at = 0;
  for (int32_t cp : cps) TWordTestFile::Put32(plc, at, static_cast<uint32_t>(cp)), at += 4;
  for (auto [fc, unicode] : pieces) {
    TWordTestFile::Put16(plc, at, 0);
    TWordTestFile::Put32(plc, at + 2, unicode ? fc : (fc * 2) | 0x40000000u);
    TWordTestFile::Put16(plc, at + 6, 0);
    at += 8;
  }
  std::string clx(1, '\x02');
  TWordTestFile::Put32(clx, 1, static_cast<uint32_t>(plc.size()));
  return clx + plc;
}
