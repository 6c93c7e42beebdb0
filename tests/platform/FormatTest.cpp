/*
 * Checks the text Format builds from a pattern and a list of mixed arguments, and the AnsiSameText
 * comparison that ignores case. The expected results show that bad patterns and missing arguments
 * still yield text.
 */
#include <gtest/gtest.h>

#include "platform/Format.h"

namespace {

TEST(Format, SpecifiersIndexesAndWidths) {
  // Explicit indexes count from zero, so "%1:s" takes "RTF". Both %x and %X give capital digits,
  // and "%.2d" pads 5 with a zero to "05".
  const struct {
    const char* Fmt;
    std::vector<TFormatArg> Args;
    const char* Out;
  } cases[] = {
      {"%s and %d", {"a", 5}, "a and 5"},
      {"\"%s\" as \"%s\", again \"%1:s\" and \"%0:s\"", {"x.doc", "RTF"}, "\"x.doc\" as \"RTF\", again \"RTF\" and \"x.doc\""},
      {"this %s, this %0:s, section %d", {"header", 3}, "this header, this header, section 3"},
      {"%.2d|%5d|%-4s|%x|%X", {5, 42, "ab", 255, 4096}, "05|   42|ab  |FF|1000"},
      {"100%% of %s", {"it"}, "100% of it"},
      {"%d items", {-7}, "-7 items"},
      {"%u", {-1}, "4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.Fmt, c.Args), c.Out) << c.Fmt;
}

TEST(Format, MissingOrMismatchedArgumentsNeverFail) {
  // Each specifier without an argument becomes empty, so only the slashes follow "only".
  EXPECT_EQ(Format("%s/%s/%s", {"only"}), "only//");
  EXPECT_EQ(Format("%d", {"text"}), "text");
  EXPECT_EQ(Format("%s", {12}), "12");
  // An unknown specifier and a lone percent sign at the end are copied as they stand.
  EXPECT_EQ(Format("%q and %", {1}), "%q and %");
  EXPECT_EQ(Format("%9:s", {"a"}), "");
  EXPECT_EQ(Format("%s", {std::u16string(u"\u00e9")}), "\xc3\xa9");
}

TEST(Format, UnicodeCaseInsensitiveComparison) {
  EXPECT_TRUE(AnsiSameText("Auto", "AUTO"));
  EXPECT_TRUE(AnsiSameText("\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89"));
  EXPECT_FALSE(AnsiSameText("Auto", "Autom"));
}

}  // namespace
