/*
 * Checks the compressed per-document lists that the settings file holds as text. Some tests set
 * records by path, save the list for a given day, and load the text into a second list or inflate
 * it to compare raw bytes. Others deflate hand-made bytes to see how loading treats damage and odd
 * sizes. A document has to exist on disk to be saved, which is why the fixture makes real files.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/SettingsBlobs.h"
#include "tests/support/TestSupport.h"

namespace settingsblobstest {

namespace {

std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Byte(size_t n) { return std::string(1, static_cast<char>(n)); }

// A writing-target record of 12 bytes whose third word is the day number.
std::string WritingRecord(int32_t day) { return U32(500) + U32(2) + U32(static_cast<uint32_t>(day)); }

class DocBlobTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) {
    const std::string path = F.Path(name);
    WriteFileBytes(path, "x");
    return path;
  }
  TTempFolders F;
};

TEST_F(DocBlobTest, WritingTargetsAgeOutAndMissingDocumentsAreDropped) {
  const int32_t today = 45000;
  const std::string kept = File("kept.rtf"), old = File("old.rtf"), edge = File("edge.rtf");
  TDocBlobList list(true);
  // A record 180 days old is kept and one 181 days old is dropped, while a date three days ahead
  // still counts as young. The missing document falls out although its day is today.
  list.Set(kept, WritingRecord(today - 180));
  list.Set(old, WritingRecord(today - 181));
  list.Set(F.Path("gone.rtf"), WritingRecord(today));
  list.Set(edge, WritingRecord(today + 3));
  TDocBlobList back(true);
  ASSERT_TRUE(back.Load(list.Save(today)));
  ASSERT_EQ(back.Entries.size(), 2u);
  EXPECT_EQ(back.Entries[0].Path, kept);
  EXPECT_EQ(back.Entries[1].Path, edge);
  EXPECT_EQ(*back.Find(kept), WritingRecord(today - 180));
  // Nothing left: no value at all.
  TDocBlobList none(true);
  none.Set(F.Path("gone.rtf"), WritingRecord(today));
  EXPECT_EQ(none.Save(today), "");
}

TEST_F(DocBlobTest, PathsShareTheirLeadingCharacters) {
  const std::string a = File("letters-2024-a.rtf"), b = File("letters-2024-b.rtf"), c = File("z.rtf");
  TDocBlobList list(false);
  list.Set(a, "one");
  list.Set(b, "");
  list.Set("/x", "never written: no such file");
  list.Set(c, std::string(300, 'r'));
  std::string raw;
  ASSERT_TRUE(InflateSettingsBlob(list.Save(0), raw));
  // The second path shares at most 18 characters; the third, sharing the
  // folder too, again 18.
  const std::string bStored = Byte(31) + b.substr(18);
  // A code byte of 13 + n stands for n leading characters of the previous path, so 13 + 18 = 31.
  // The folder's own path needs at least 18 characters here, since z.rtf shares nothing beyond it.
  const std::string cStored = Byte(31) + c.substr(18);
  // An entry is a path length byte, the path, a four-byte record length and the record. An empty
  // record still writes its zero length.
  EXPECT_EQ(raw, Byte(a.size()) + a + U32(3) + "one" + Byte(bStored.size()) + bStored + U32(0) +
                     Byte(cStored.size()) + cStored + U32(300) + std::string(300, 'r'));
  TDocBlobList back(false);
  ASSERT_TRUE(back.Load(list.Save(0)));
  ASSERT_EQ(back.Entries.size(), 3u);
  EXPECT_EQ(back.Entries[2].Path, c);
  EXPECT_EQ(back.Entries[2].Record.size(), 300u);
}

TEST_F(DocBlobTest, DamagedValuesGiveAnEmptyList) {
  const std::string p = "/srv/a.rtf";
  const std::string goodEntry = Byte(p.size()) + p + U32(1) + "x";
  struct {
    const char* Why;
    bool Writing;
    std::string Raw;
  } cases[] = {
      {"record length past the end", false, goodEntry + Byte(p.size()) + p + U32(1000) + "short"},
      {"path length past the end", false, goodEntry + Byte(200) + "abc"},
      {"length field cut off", false, goodEntry + Byte(p.size()) + p + "\x01\x00"},
      {"shared path before any path", false, Byte(3) + "\x10" + "ab" + U32(0)},
      {"shares more than the previous path", false, Byte(2) + "ab" + U32(0) + Byte(2) + "\x1f" + "c" + U32(0)},
      {"writing data without its head", true, std::string("\x0c", 1)},
      {"writing record cut off", true, std::string("\x0c\x00", 2) + Byte(p.size()) + p + "12345"},
  };
  for (const auto& c : cases) {
    TDocBlobList list(c.Writing);
    // An entry from before the load has to vanish too: a failed load does not fall back on the old
    // contents.
    list.Set("/keep", "?");
    EXPECT_FALSE(list.Load(DeflateSettingsBlob(c.Raw))) << c.Why;
    EXPECT_TRUE(list.Entries.empty()) << c.Why;
  }
  TDocBlobList list(false);
  EXPECT_FALSE(list.Load("not hexadecimal"));
  EXPECT_FALSE(list.Load("789c"));  // a stream without its end
  EXPECT_TRUE(list.Load(""));
}

TEST_F(DocBlobTest, LongWritingRecordsKeepTwelveBytes) {
  const std::string p = File("doc.rtf");
  // The head gives the record size, low byte first: 16 here, for 12 bytes of record and 4 of tail.
  // Loading cuts the record to 12, and saving then writes 12 as the head.
  const std::string raw = std::string("\x10\x00", 2) + Byte(p.size()) + p + WritingRecord(45000) + "tail";
  TDocBlobList list(true);
  ASSERT_TRUE(list.Load(DeflateSettingsBlob(raw)));
  ASSERT_EQ(list.Entries.size(), 1u);
  EXPECT_EQ(list.Entries[0].Record, WritingRecord(45000));
  std::string saved;
  ASSERT_TRUE(InflateSettingsBlob(list.Save(45000), saved));
  EXPECT_EQ(saved.substr(0, 2), std::string("\x0c\x00", 2));
}

TEST(SettingsBlob, InflatingIsBounded) {
  const std::string big(1 << 20, 'a');
  std::string out;
  // The text inflates to 1,048,576 bytes, far over the limit of 1000, and the output is left empty
  // rather than cut short.
  EXPECT_FALSE(InflateSettingsBlob(DeflateSettingsBlob(big), out, 1000));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(InflateSettingsBlob(DeflateSettingsBlob(big), out));
  EXPECT_EQ(out, big);
}

}  // namespace

}  // namespace settingsblobstest
