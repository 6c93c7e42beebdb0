/*
 * Checks how Format fills "%" placeholders from a list of typed arguments, and how
 * SamePlaceholders decides whether a translated text can take the arguments of the English one.
 * Format is expected to return a usable text even when arguments are missing or of another kind.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/core/TextFormat.h"

namespace {

// Precision depends on the kind: for integers it is the least number of digits, not counting the
// sign (-7 gives "-007"), for strings the largest number of characters, for "%f" the decimals, two
// by default.
TEST(TextFormat, FillsPlaceholders) {
  const std::string name = "Report.rtf";
  EXPECT_EQ(Format("Cannot open file \"%s\".", {name}), "Cannot open file \"Report.rtf\".");
  EXPECT_EQ(Format("%d of %d", {3, 10}), "3 of 10");
  EXPECT_EQ(Format("%.2d", {7}), "07");
  EXPECT_EQ(Format("%.3d", {-7}), "-007");
  EXPECT_EQ(Format("%x", {255}), "FF");
  EXPECT_EQ(Format("%u", {-1}), "4294967295");
  EXPECT_EQ(Format("[%5s|%-5s]", {"ab", "cd"}), "[   ab|cd   ]");
  EXPECT_EQ(Format("%.3s", {"abcdef"}), "abc");
  EXPECT_EQ(Format("%.1s", {"\xC3\xA9t\xC3\xA9"}), "\xC3\xA9");  // whole characters
  EXPECT_EQ(Format("%.2f", {3.14159}), "3.14");
  EXPECT_EQ(Format("%f", {2.5}), "2.50");
  EXPECT_EQ(Format("%n", {1234567.891}), "1,234,567.89");
  // The star takes the width from the list first, so 4 is the width and 7 the value.
  EXPECT_EQ(Format("%*d", {4, 7}), "   7");
  // A placeholder without an index continues after the last one used: following "%0:s" it takes
  // argument 1.
  EXPECT_EQ(Format("%1:s %0:s %s", {"a", "b"}), "b a b");
  EXPECT_EQ(Format("100%% done", {}), "100% done");
  EXPECT_EQ(Format("%p", {0x1234}), "00001234");
}

// A missing argument leaves nothing in its place. One of another kind is converted where possible,
// with 2.9 cut to 2 rather than rounded, or else written as it is.
TEST(TextFormat, NeverFailsOnMissingOrMismatchedArguments) {
  EXPECT_EQ(Format("File \"%s\" on page %d.", {}), "File \"\" on page .");
  EXPECT_EQ(Format("%s and %s", {"one"}), "one and ");
  EXPECT_EQ(Format("%d", {"text"}), "text");
  EXPECT_EQ(Format("%s", {42}), "42");
  EXPECT_EQ(Format("%d", {2.9}), "2");
  EXPECT_EQ(Format("%5:s", {"a"}), "");
  EXPECT_EQ(Format("%*d", {}), "");
  EXPECT_EQ(Format("%999999999d", {1}).size(), 4096u);  // widths are capped
  // What is not a placeholder stays as written.
  EXPECT_EQ(Format("50% off, 10%", {}), "50% off, 10%");
  EXPECT_EQ(Format("%.q %", {1}), "%.q %");
}

// What counts is which argument is used as which kind, not the order in the text, so "%1:d pages,
// page %0:d" matches "%d of %d". Percent signs that start no placeholder are ignored, whether
// doubled or single.
TEST(TextFormat, TranslationsMustTakeTheSameArguments) {
  struct TCase {
    const char* English;
    const char* Translated;
    bool Same;
  };
  const TCase cases[] = {
      {"Cannot open file \"%s\".", "Impossible d'ouvrir le fichier \"%s\".", true},
      {"Page %d of %d", "Seite %d von %d", true},
      {"Page %d of %d", "%1:d pages, page %0:d", true},
      {"Page %d", "Seite %5d", true},  // width and precision do not matter
      {"%s: %d", "%d: %s", false},     // the arguments' kinds swapped
      {"Cannot open file \"%s\".", "Datei kann nicht ge\xC3\xB6" "ffnet werden.", false},
      {"Done.", "Fertig %s.", false},
      {"%d%%", "%d %%", true},
      {"100%", "100 %", true},
      {"%.2f cm", "%d cm", false},
      {"Zoom %d%%", "Zoom %s", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(SamePlaceholders(c.English, c.Translated), c.Same) << c.Translated;
}

}  // namespace
