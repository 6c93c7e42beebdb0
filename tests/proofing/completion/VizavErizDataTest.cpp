// The word-completion lists: their cache (round trips, damaged and
// truncated files), the counting of collected words and phrases, the worker
// that reads the cache and the spellchecker that keeps it beside its
// descriptor.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "proofing/completion/VizavErizData.h"
#include "tests/proofing/spelling/SpellingFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Appends the value as four bytes, lowest first, whatever the byte order of the machine. Header
// fields and use counts both go through here: 12 becomes 0C 00 00 00.
void Put(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The buffer starts at the worst-case size from compressBound, and compress2 writes the length
// really used back into size. Without the final resize the unused zero bytes would stay behind the
// stream.
std::string Deflate(const std::string& body) {
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
            static_cast<uLong>(body.size()), 9);
  out.resize(size);
  return out;
}

// A cache made by hand: the given header fields over the given body.
std::string Cache(uint32_t magic, uint32_t t1, uint32_t b1, uint32_t t2, uint32_t b2, const std::string& body) {
  std::string out;
  // The header is five 32-bit fields, 20 bytes in all: the magic, the byte lengths of the text and
  // the counts of the collected list, then the same pair for the accepted list. It stays
  // uncompressed; only the body is deflated.
  for (uint32_t v : {magic, t1, b1, t2, b2}) Put(out, v);
  return out + Deflate(body);
}

std::string Counts(std::initializer_list<uint32_t> counts) {
  std::string out;
  for (uint32_t c : counts) Put(out, c);
  return out;
}

// Fills Items directly in the order given, past the counting methods. Callers therefore have to
// write the texts in sorted order, since the reader refuses a cache whose lines are out of order.
TVizavErizList List(std::initializer_list<std::pair<const char16_t*, int32_t>> items) {
  TVizavErizList list;
  for (auto& [text, count] : items) list.Items.push_back(TVizavErizEntry{text, count});
  return list;
}

// Each entry ends with a space, so an empty string can only come from an empty list.
std::string Texts(const TVizavErizList& list) {
  std::string out;
  for (const TVizavErizEntry& e : list.Items) out += Utf16ToUtf8(e.Text) + "=" + std::to_string(e.Count) + " ";
  return out;
}

}  // namespace

TEST(VizavErizCache, RoundTripsBothListsAndAListWithoutPhrases) {
  for (bool phrases : {true, false}) {
    const TVizavErizList collected = List({{u"wonderful", 0}, {u"wonderful day", 2}, {u"Über", 3}});
    const TVizavErizList accepted = phrases ? List({{u"a wonderful", 1}}) : TVizavErizList{};
    const std::string bytes = BuildVizavErizCache(collected, accepted);
    TVizavErizList c, a;
    ASSERT_TRUE(ReadVizavErizCache(bytes, c, a)) << phrases;
    EXPECT_EQ(Texts(c), "wonderful=0 wonderful day=2 Über=3 ");
    EXPECT_EQ(Texts(a), phrases ? "a wonderful=1 " : "");
  }
}

TEST(VizavErizCache, OlderCachesHoldTheirTextsInTheAnsiCodePage) {
  // "café" in Windows-1252, one phrase.
  const std::string text1 = std::string("caf\xE9") + '\0', text2 = std::string("le caf\xE9") + '\0';
  // Text lengths include the closing zero. In this code page the accented letter is one byte, so
  // the texts take 4 + 1 = 5 and 7 + 1 = 8 bytes, each followed by one count of 4 bytes.
  const std::string body = text1 + Counts({4}) + text2 + Counts({2});
  TVizavErizList c, a;
  ASSERT_TRUE(ReadVizavErizCache(Cache(VizavErizMagicAnsi, 5, 4, 8, 4, body), c, a));
  EXPECT_EQ(Texts(c), "café=4 ");
  EXPECT_EQ(Texts(a), "le café=2 ");
}

TEST(VizavErizCache, DamagedAndTruncatedCachesAreIgnored) {
  const std::string good1 = std::string("alpha\r\nbeta") + '\0';  // 11 bytes
  const std::string good2 = std::string(1, '\0');
  const std::string body = good1 + Counts({1, 2}) + good2;
  // The first text is 5 + 2 + 4 bytes and its zero, so 12; two counts take 8, and the empty second
  // text is its zero alone. 12 + 8 + 1 + 0 = 21 is exactly the length of the body.
  const std::string valid = Cache(VizavErizMagic, 12, 8, 1, 0, body);
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  // Where possible a case breaks one rule and keeps the others. "Counts not whole" (12 + 7 + 2 +
  // 0) and "counts and lines differ" (12 + 4 + 1 + 4) still add up to 21, so a check of the total
  // alone would let them pass. The damaged stream keeps 22 bytes, the cache header and zlib's own
  // two, so the failure comes from the compressed data.
  const std::vector<TCase> cases = {
      {"empty", ""},
      {"header only", valid.substr(0, 20)},
      {"another magic", Cache(0x12345678, 12, 8, 1, 0, body)},
      {"text length past the end", Cache(VizavErizMagic, 40, 8, 1, 0, body)},
      {"text length -1", Cache(VizavErizMagic, 0xFFFFFFFF, 8, 1, 0, body)},
      {"count bytes 2^31", Cache(VizavErizMagic, 12, 0x80000000, 1, 0, body)},
      {"second count -1", Cache(VizavErizMagic, 12, 8, 1, 0xFFFFFFFF, body)},
      {"counts not whole", Cache(VizavErizMagic, 12, 7, 2, 0, body)},
      {"counts and lines differ", Cache(VizavErizMagic, 12, 4, 1, 4, body)},
      {"lengths short of the data", Cache(VizavErizMagic, 12, 8, 0, 0, body)},
      {"zero text length", Cache(VizavErizMagic, 0, 0, 0, 0, "")},
      {"text without its zero", Cache(VizavErizMagic, 11, 8, 2, 0, good1.substr(0, 11) + Counts({1, 2}) + "x" + good2)},
      {"not UTF-8", Cache(VizavErizMagic, 5, 4, 1, 0, std::string("ab\xFF\xFE") + '\0' + Counts({1}) + good2)},
      {"out of order",
       Cache(VizavErizMagic, 12, 8, 1, 0, std::string("beta\r\nalpha") + '\0' + Counts({1, 2}) + good2)},
      {"stream cut short", valid.substr(0, valid.size() - 6)},
      {"stream damaged", valid.substr(0, 22) + std::string(valid.size() - 22, '\x55')},
  };
  for (const TCase& c : cases) {
    // Both lists start filled, to prove that a refused cache leaves them empty instead of keeping
    // old or half-read entries.
    TVizavErizList collected = List({{u"kept", 1}}), accepted = List({{u"kept too", 1}});
    EXPECT_FALSE(ReadVizavErizCache(c.Bytes, collected, accepted)) << c.Name;
    EXPECT_TRUE(collected.Empty() && accepted.Empty()) << c.Name;
  }
  TVizavErizList collected, accepted;
  EXPECT_TRUE(ReadVizavErizCache(valid, collected, accepted));
  EXPECT_EQ(Texts(collected), "alpha=1 beta=2 ");
}

TEST(VizavErizCache, NegativeUseCountsReadAsZero) {
  // The four FF bytes are -1 as a signed count. The lengths 6 + 4 + 1 + 0 match the body, so
  // nothing but the count is unusual and the cache is still accepted.
  const std::string body = std::string("alpha") + '\0' + Counts({0xFFFFFFFF}) + std::string(1, '\0');
  TVizavErizList c, a;
  ASSERT_TRUE(ReadVizavErizCache(Cache(VizavErizMagic, 6, 4, 1, 0, body), c, a));
  EXPECT_EQ(Texts(c), "alpha=0 ");
}

TEST(VizavErizData, AWordConfirmedTwiceCountsOneAndShortWordsAreIgnored) {
  TVizavErizData data;
  data.CountCollectedWord(u"wonderful");
  // The first sighting only enters the word, with a count of 0; each later one adds 1. A phrase
  // starts at 1 instead, which is why two calls below give "a wonderful=2".
  EXPECT_EQ(Texts(data.Collected), "wonderful=0 ");
  data.CountCollectedWord(u"Wonderful");  // the same entry, whatever the case
  data.CountCollectedWord(u"of");
  EXPECT_EQ(Texts(data.Collected), "wonderful=1 ");
  data.AddPhrase(u"a wonderful");
  data.AddPhrase(u"A wonderful");
  data.AddPhrase(u"day");
  EXPECT_EQ(Texts(data.Accepted), "a wonderful=2 day=1 ");
  EXPECT_TRUE(data.Changed);
}

TEST(VizavErizData, TheWorkerReadsTheCacheAndIsJoinedWhileRunning) {
  TTempFolders tmp;
  const std::string path = tmp.Path("english.cache");
  TVizavErizList collected;
  // Starting at 100000 gives every number six digits, so the order of the texts is the order of
  // the numbers and the list is sorted as built. The size keeps the worker busy long enough to
  // make the joins below meaningful.
  for (int i = 0; i < 20000; ++i)
    collected.Items.push_back(TVizavErizEntry{u"w" + Utf8ToUtf16(std::to_string(100000 + i)), i});
  WriteFileBytes(path, BuildVizavErizCache(collected, List({{u"a w100000", 5}})));
  for (int round = 0; round < 3; ++round) {
    TVizavErizData data;
    data.StartLoading(path);
    // Joined at once, while the worker may still run; joined again safely.
    data.Ensure();
    data.Ensure();
    EXPECT_FALSE(data.Loading());
    ASSERT_EQ(data.Collected.Size(), 20000u);
    EXPECT_EQ(data.Collected.Items[19999].Count, 19999);
    EXPECT_EQ(data.Accepted.Find(u"A W100000"), 0);
  }
  // Destroyed while the worker runs: the destructor joins it.
  {
    TVizavErizData data;
    data.StartLoading(path);
  }
  // A missing or too short file starts nothing.
  TVizavErizData none;
  none.StartLoading(tmp.Path("missing.cache"));
  EXPECT_FALSE(none.Loading());
}

TEST(VizavErizData, SavingReplacesTheFileDeletesItWhenEmptyAndKeepsTheListsOnFailure) {
  TTempFolders tmp;
  const std::string path = tmp.Path("english.cache");
  WriteFileBytes(path, "old and damaged");
  TVizavErizData data;
  data.CountCollectedWord(u"wonderful");
  ASSERT_TRUE(data.Save(path));
  EXPECT_FALSE(data.Changed);
  TVizavErizData again;
  // A second object reads the file back, so the check covers what was written and not what the
  // first one still holds.
  again.StartLoading(path);
  again.Ensure();
  EXPECT_EQ(Texts(again.Collected), "wonderful=0 ");
  // No temporary file is left beside it.
  for (auto& e : fs::directory_iterator(tmp.Path(""))) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos);

  // Into a folder that does not exist: false, and the lists stay changed.
  data.CountCollectedWord(u"wonderful");
  // The failed save must not clear Changed, or the new count would be lost without another attempt
  // to write it.
  EXPECT_FALSE(data.Save(tmp.Path("no such folder/english.cache")));
  EXPECT_TRUE(data.Changed);
  EXPECT_EQ(Texts(data.Collected), "wonderful=1 ");

  again.Collected.Items.clear();
  // Clearing Items directly goes past the methods that set Changed, so the test sets the flag
  // itself before saving.
  again.Changed = true;
  ASSERT_TRUE(again.Save(path));
  EXPECT_FALSE(fs::exists(path));
}

class VizavErizSpellchecker : public TSpellingFixture {};

TEST_F(VizavErizSpellchecker, TheCacheBesideTheDescriptorIsLoadedAndWrittenBack) {
  // The cache has to be in the folder before its lists are first asked for below; its name is that
  // of the descriptor with another extension.
  WriteFileBytes(Folder + "english.cache", BuildVizavErizCache(List({{u"wonderful", 4}}), {}));
  TSpellchecker& checker = English({"wonderful", "day"});
  EXPECT_EQ(checker.VizavErizCachePath(), Folder + "english.cache");
  TVizavErizData& data = checker.EnsureVizavErizData();
  EXPECT_EQ(Texts(data.Collected), "wonderful=4 ");
  data.CountCollectedWord(u"wonderful");
  data.AddPhrase(u"a wonderful");
  // Saving the descriptor also writes the changed lists. Reading the file again shows the stored 4
  // raised to 5 and the new phrase beside it.
  checker.SaveDescriptor();
  TVizavErizList c, a;
  ASSERT_TRUE(ReadVizavErizCache(ReadFileBytes(Folder + "english.cache"), c, a));
  EXPECT_EQ(Texts(c), "wonderful=5 ");
  EXPECT_EQ(Texts(a), "a wonderful=1 ");
}
