/*
 * Assembles a minimal TrueType font in memory and makes it the font that layout tests measure
 * with. A function per table returns its bytes, and TestFontBytes puts a directory in front of
 * them. The glyphs have an advance but no outline, so text takes up width and draws nothing.
 * TTestFontScope writes the bytes to a temporary folder, registers the file and turns system
 * fallback off, then undoes this when it is destroyed.
 */
#include "tests/support/TestFont.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/graphics/Fonts.h"

namespace {

// Big-endian writers.
struct TBytes {
  std::string S;
  void U8(uint32_t v) { S += char(v & 0xFF); }
  void U16(uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  // Keeps the two's complement pattern: -250 is written as FF 06.
  void I16(int32_t v) { U16(static_cast<uint32_t>(v) & 0xFFFF); }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v);
  }
  void Zeros(size_t n) { S.append(n, '\0'); }
};

// Adds the table up as big-endian 32-bit words, wrapping on overflow. The zero padding goes on a
// copy, so the table's own length is unchanged. Going through uint8_t keeps bytes from 0x80 up
// from being sign-extended.
uint32_t CheckSum(const std::string& table) {
  std::string t = table;
  while (t.size() % 4) t += '\0';
  uint32_t sum = 0;
  for (size_t i = 0; i < t.size(); i += 4)
    sum += (uint32_t(uint8_t(t[i])) << 24) | (uint32_t(uint8_t(t[i + 1])) << 16) | (uint32_t(uint8_t(t[i + 2])) << 8) |
           uint32_t(uint8_t(t[i + 3]));
  return sum;
}

// The maxp, hmtx and loca tables take their sizes from this count, which keeps them in step.
constexpr int GlyphCount = 2;  // .notdef and the one glyph every character maps to

// Builds a format 4 subtable, which needs its segments in ascending order with a closing one at
// 0xFFFF. A new character range has to be put in its sorted place; the sizes and offsets follow
// from the list.
std::string Cmap() {
  const std::vector<std::pair<uint16_t, uint16_t>> segments = {{0x20, 0x7E},     {0xA0, 0x17F},    {0x2000, 0x206F},
                                                               {0x20AC, 0x20AC}, {0x3000, 0x303F}, {0x4E00, 0x4E0F},
                                                               {0xFFFF, 0xFFFF}};
  const uint16_t n = static_cast<uint16_t>(segments.size());
  uint32_t glyphIds = 0;
  for (size_t i = 0; i + 1 < segments.size(); ++i) glyphIds += segments[i].second - segments[i].first + 1u;
  TBytes sub;
  sub.U16(4);
  // The length in bytes. The six real segments cover 512 characters, so with 7 segments it is 16 +
  // 56 + 1024 = 1096.
  sub.U16(16 + 8 * n + 2 * glyphIds);
  sub.U16(0);
  sub.U16(2 * n);
  uint16_t power = 1, log = 0;
  // Finds the largest power of two not above n: for 7 segments power is 4 and log is 2, giving
  // search values of 8, 2 and 6.
  while (power * 2 <= n) {
    power = uint16_t(power * 2);
    ++log;
  }
  sub.U16(2 * power);
  sub.U16(log);
  sub.U16(2 * n - 2 * power);
  for (auto& s : segments) sub.U16(s.second);
  sub.U16(0);
  for (auto& s : segments) sub.U16(s.first);
  // The closing segment has no glyph array entry; its delta of 1 takes 0xFFFF to 0 modulo 65536,
  // which is .notdef.
  for (size_t i = 0; i < segments.size(); ++i) sub.I16(i + 1 == segments.size() ? 1 : 0);
  // Each segment points into the glyph id array, where every entry is 1.
  uint32_t before = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i + 1 == segments.size()) {
      sub.U16(0);
      break;
    }
    // The offset counts in bytes from this very word: past the rest of the offset array, then past
    // the entries of earlier segments. The first segment gets 2 * 7 = 14, the second 2 * 6 + 2 *
    // 95 = 202.
    sub.U16(static_cast<uint32_t>(2 * (n - i) + 2 * before));
    before += segments[i].second - segments[i].first + 1u;
  }
  for (uint32_t i = 0; i < glyphIds; ++i) sub.U16(1);
  TBytes t;
  t.U16(0);
  t.U16(1);
  t.U16(3);
  t.U16(1);
  // The subtable starts after the 4-byte header and one 8-byte encoding record.
  t.U32(12);
  return t.S + sub.S;
}

std::string Name() {
  const std::vector<std::pair<uint16_t, std::string>> names = {{1, TestFontFamily},
                                                               {2, "Regular"},
                                                               {4, std::string(TestFontFamily) + " Regular"},
                                                               {6, "KestraneTestFixed-Regular"}};
  TBytes records, strings;
  for (auto& [id, text] : names) {
    const size_t offset = strings.S.size();
    // Widening each byte to a UTF-16 unit is right for ASCII, which these names are.
    for (char c : text) strings.U16(uint8_t(c));
    records.U16(3);
    records.U16(1);
    records.U16(0x409);
    records.U16(id);
    records.U16(static_cast<uint32_t>(text.size() * 2));
    records.U16(static_cast<uint32_t>(offset));
  }
  TBytes t;
  t.U16(0);
  t.U16(static_cast<uint32_t>(names.size()));
  // Strings start after the 6-byte header and the 12-byte records: 6 + 4 * 12 = 54.
  t.U16(static_cast<uint32_t>(6 + records.S.size()));
  return t.S + records.S + strings.S;
}

std::string Head() {
  TBytes t;
  t.U32(0x00010000);
  t.U32(0x00010000);
  t.U32(0);  // check sum adjustment
  t.U32(0x5F0F3CF5);
  t.U16(0x000B);
  t.U16(TestFontUnitsPerEm);
  t.Zeros(16);  // created, modified
  t.I16(0);
  t.I16(-TestFontDescent);
  t.I16(TestFontAdvance);
  t.I16(TestFontAscent);
  t.U16(0);  // mac style
  t.U16(8);
  t.I16(2);
  // Has to match the 16-bit entries that TestFontBytes writes into loca.
  t.I16(0);  // short loca offsets
  t.I16(0);
  return t.S;
}

std::string Hhea() {
  TBytes t;
  t.U32(0x00010000);
  t.I16(TestFontAscent);
  t.I16(-TestFontDescent);
  t.I16(0);
  t.U16(TestFontAdvance);
  t.I16(0);
  t.I16(0);
  t.I16(0);
  t.I16(1);
  t.I16(0);
  t.I16(0);
  t.Zeros(8);
  t.I16(0);
  t.U16(1);  // one metric: every glyph has the same advance
  return t.S;
}

// One full metric, as Hhea announces, then a bare side bearing for each further glyph, which
// shares the last advance.
std::string Hmtx() {
  TBytes t;
  t.U16(TestFontAdvance);
  t.I16(0);
  for (int i = 1; i < GlyphCount; ++i) t.I16(0);
  return t.S;
}

std::string Maxp() {
  TBytes t;
  t.U32(0x00010000);
  t.U16(GlyphCount);
  t.Zeros(8);
  t.U16(2);  // zones
  t.Zeros(18);
  return t.S;
}

std::string Os2() {
  TBytes t;
  t.U16(4);
  t.I16(TestFontAdvance);
  t.U16(400);
  t.U16(5);
  t.U16(0);
  t.Zeros(16);  // sub- and superscript sizes and offsets
  t.I16(50);
  t.I16(300);
  t.I16(0);
  t.Zeros(10);  // panose
  t.U32(3);     // Basic Latin, Latin-1 Supplement
  t.Zeros(12);
  t.S += "KST ";
  t.U16(0x40);  // regular
  t.U16(0x20);
  t.U16(0x4E0F);
  // The typographic, Windows and hhea values agree, so a line is 1250 units high whichever set is
  // used. The Windows descent is written as a positive number, the other two as negative.
  t.I16(TestFontAscent);
  t.I16(-TestFontDescent);
  t.I16(0);
  t.U16(TestFontAscent);
  t.U16(TestFontDescent);
  t.U32(1);
  t.U32(0);
  t.I16(500);
  t.I16(700);
  t.U16(0);
  t.U16(32);
  t.U16(0);
  return t.S;
}

std::string Post() {
  TBytes t;
  // Version 3 carries no glyph names, so the table ends after the fixed fields.
  t.U32(0x00030000);
  t.U32(0);
  t.I16(-100);
  t.I16(50);
  t.U32(1);  // fixed pitch
  t.Zeros(16);
  return t.S;
}

}  // namespace

std::string TestFontBytes() {
  TBytes loca;
  // A glyph's length is the difference between neighbouring entries, which takes one entry more
  // than there are glyphs.
  for (int i = 0; i <= GlyphCount; ++i) loca.U16(0);  // every glyph is empty
  // The directory must be sorted by tag in byte order, which puts the capitals of "OS/2" first.
  const std::vector<std::pair<std::string, std::string>> tables = {
      {"OS/2", Os2()},  {"cmap", Cmap()}, {"glyf", std::string(4, '\0')},
      {"head", Head()}, {"hhea", Hhea()}, {"hmtx", Hmtx()},
      {"loca", loca.S}, {"maxp", Maxp()}, {"name", Name()},
      {"post", Post()}};
  const uint16_t n = static_cast<uint16_t>(tables.size());
  TBytes dir;
  dir.U32(0x00010000);
  dir.U16(n);
  dir.U16(128);  // 8 tables fit the largest power of two below 10
  dir.U16(3);
  // With 10 tables this is 160 - 128 = 32. It and the two values before it depend on the table
  // count and have to change with it.
  dir.U16(n * 16 - 128);
  // Table data begins after the 12-byte header and the 16-byte entries, here at 172. That is a
  // multiple of 4, and the padding below keeps later tables aligned too.
  size_t offset = 12 + 16 * tables.size();
  std::string body;
  for (auto& [tag, data] : tables) {
    dir.S += tag;
    dir.U32(CheckSum(data));
    dir.U32(static_cast<uint32_t>(offset + body.size()));
    // The length is the unpadded one; the padding goes into body afterwards.
    dir.U32(static_cast<uint32_t>(data.size()));
    body += data;
    while (body.size() % 4) body += '\0';
  }
  return dir.S + body;
}

TTestFontScope::TTestFontScope() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kst-testfont-XXXXXX").string();
  // Replaces the X's in place with a unique suffix, so that test processes running at once do not
  // share a folder.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no folder for the test font");
  FFolder = pattern;
  FFile = FFolder + "/KestraneTestFixed.ttf";
  {
    // The inner block closes the stream, so the whole font is on disk before it is registered.
    std::ofstream out(FFile, std::ios::binary);
    const std::string bytes = TestFontBytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  if (!AddPrivateFontFile(FFile)) throw std::runtime_error("the test font was not taken");
  // Text is measured in the test font alone, whatever else is installed.
  FFallback = SystemFontFallback();
  SetSystemFontFallback(false);
  // Drops cached results that may have been worked out while fallback was on.
  FlushFontCaches();
}

TTestFontScope::~TTestFontScope() {
  SetSystemFontFallback(FFallback);
  RemovePrivateFontFiles();
  // The overload with an error code reports failure instead of throwing, as an exception leaving a
  // destructor would end the process.
  std::error_code ec;
  std::filesystem::remove_all(FFolder, ec);
}
