// The stored eBook metadata and the converter's arguments.
#include "filters/epub/EbookMetadataStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "filters/epub/EbookConverter.h"

namespace {

// Builds one raw record: the tag, a four-byte length with the low byte first, then the text as
// UTF-16 with the low byte first. A negative length stands for the true byte count, two per code
// unit; other values are written as given, so Record("PBL", u"P", 1000) declares 1000 bytes where
// two follow.
std::string Record(const std::string& tag, const std::u16string& text, int64_t length = -1) {
  std::string out = tag;
  const uint32_t n = length < 0 ? static_cast<uint32_t>(text.size() * 2) : static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  for (const char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(EbookMetadataBlock, RoundTripsEveryFieldAndLeavesEmptyOnesOut) {
  TEbookMetadata m;
  m.Title = u"Der K\u00f6nig";
  m.Author = u"Anna";
  m.Date = u"2002-05";
  m.CustomData = u"<dc:source>x</dc:source>";
  // 100000 code units take 200000 bytes, more than a 16-bit length could count.
  m.Rights = std::u16string(100000, u'r');
  m.Price = u"USD\t2.99\u0001";
  const std::string block = WriteEbookMetadataBlock(m);
  EXPECT_EQ(block.substr(0, 3), "TTL");
  EXPECT_EQ(block.find("SUB"), std::string::npos);
  TEbookMetadata back;
  ASSERT_TRUE(ReadEbookMetadataBlock(block, back));
  EXPECT_EQ(back.Title, m.Title);
  EXPECT_EQ(back.Date, m.Date);
  EXPECT_EQ(back.CustomData, m.CustomData);
  EXPECT_EQ(back.Rights, m.Rights);
  EXPECT_EQ(back.Price, m.Price);
  EXPECT_TRUE(back.Subject.empty());
}

// The reader's result says whether the block was whole, but fields read before the damage stay
// filled. An unknown tag is stepped over by its length and does not count as damage.
TEST(EbookMetadataBlock, SkipsUnknownTagsAndStopsAtDamage) {
  struct TCase {
    const char* Name;
    std::string Block;
    bool Whole;
    std::u16string Title, Publisher;
  };
  const TCase cases[] = {
      {"unknown tag", Record("XYZ", u"skip") + Record("TTL", u"T") + Record("PBL", u"P"), true, u"T", u"P"},
      {"length past the end", Record("TTL", u"T") + Record("PBL", u"P", 1000), false, u"T", u""},
      {"huge length", Record("TTL", u"T") + Record("PBL", u"", 0xFFFFFFFF), false, u"T", u""},
      {"cut in the header", Record("TTL", u"T") + "PB", false, u"T", u""},
      {"empty", "", true, u"", u""},
  };
  for (const TCase& c : cases) {
    TEbookMetadata m;
    EXPECT_EQ(ReadEbookMetadataBlock(c.Block, m), c.Whole) << c.Name;
    EXPECT_EQ(m.Title, c.Title) << c.Name;
    EXPECT_EQ(m.Publisher, c.Publisher) << c.Name;
  }
}

TEST(EbookMetadataList, RoundTripsAndKeepsWhatComesBeforeDamage) {
  // The map sorts "/" before "V", so the path is written first and cutting the last byte damages
  // the second entry alone. That entry's block starts with a zero byte, so the stored form cannot
  // rely on terminators.
  const std::map<std::string, std::string> list = {{"/a/one.rtf", "block1"}, {"Vedovo Ruda", std::string("\0x", 2)}};
  const std::string value = WriteEbookMetadataList(list);
  EXPECT_EQ(ReadEbookMetadataList(value), list);
  std::string damaged = value;
  damaged.resize(value.size() - 1);
  const auto read = ReadEbookMetadataList(damaged);
  EXPECT_EQ(read.size(), 1u);
  EXPECT_EQ(read.count("/a/one.rtf"), 1u);
}

// Quotes group words and are dropped, and the path keeps its own spaces and quotes within one
// argument. A template without a placeholder may be empty, which gives the path alone. Shell
// characters such as ";" are ordinary arguments.
TEST(EbookConverter, TheTemplateBecomesArgumentsWithThePathInPlace) {
  const std::string book = "/tmp/my \"best\" book.epub";
  struct TCase {
    std::string Template;
    std::vector<std::string> Arguments;
  };
  const TCase cases[] = {
      {"\"%1\"", {book}},          {"", {book}},
      {"%1 -c1", {book, "-c1"}},   {"-o \"out file\" -i=%1", {"-o", "out file", "-i=" + book}},
      {"  %1%1  ", {book + book}}, {"; rm -rf / %1", {";", "rm", "-rf", "/", book}},
  };
  for (const TCase& c : cases) EXPECT_EQ(EbookConverterArguments(c.Template, book), c.Arguments) << c.Template;
}

}  // namespace
