/*
 * Checks the RTF keyword table, the lookup in it, the scanner for control words and the helpers
 * for hex text. One number ties them together: the position of a word in RtfKeywordTable is also
 * its kw_ constant, the result of LookupRtfKeyword and the Index of a scanned token. A word that
 * is not in the table has the index -1 throughout, and the scanner still takes such a word and its
 * parameter from the input.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/files/rtf/RtfKeywords.h"
#include "foundation/core/BoundedReader.h"

namespace {

TEST(RtfKeywords, TableIsSortedAndEveryWordIsFound) {
  // A new keyword changes this count, and a new destination word also changes the 105 further
  // down.
  ASSERT_EQ(RtfKeywordCount, 495);
  // Strictly less rules out a word listed twice as well as a wrong order.
  for (int i = 1; i < RtfKeywordCount; ++i) EXPECT_LT(RtfKeywordTable[i - 1], RtfKeywordTable[i]) << i;
  for (int i = 0; i < RtfKeywordCount; ++i) EXPECT_EQ(LookupRtfKeyword(RtfKeywordTable[i]), i) << RtfKeywordTable[i];
  // The word that sat far from its place is found, and so are its
  // neighbours on both sides of where it sat.
  EXPECT_EQ(RtfKeywordTable[kw_vedovoruda], "vedovoruda");
  EXPECT_EQ(LookupRtfKeyword("vedovoruda"), kw_vedovoruda);
  EXPECT_EQ(LookupRtfKeyword("clpadb"), kw_clpadb);
  EXPECT_EQ(LookupRtfKeyword("clvmrg"), kw_clvmrg);
  EXPECT_EQ(RtfKeywordTable[kw_par], "par");
  EXPECT_EQ(RtfKeywordTable[kw_row], "row");
  EXPECT_EQ(RtfKeywordTable[kw_cell], "cell");
  EXPECT_EQ(kw_aenddoc, 0);
}

TEST(RtfKeywords, UnknownWordsAreNotFound) {
  // Near misses in several ways: the start of a known word (pa), a known word with a letter added
  // (parx), a capital, digits, a word of twenty letters and no word at all.
  for (const char* word : {"rtf", "a", "c", "zz", "pa", "parx", "pardd", "brdrx", "ansi", "wmetafilex",
                           "abcdefghijklmnopqrst", "", "Par", "p1", "1a"})
    EXPECT_EQ(LookupRtfKeyword(word), -1) << word;
}

TEST(RtfKeywords, DestinationsAreMarked) {
  int count = 0;
  for (int i = 0; i < RtfKeywordCount; ++i) count += IsRtfDestination(i);
  EXPECT_EQ(count, 105);
  EXPECT_TRUE(IsRtfDestination(kw_fonttbl));
  EXPECT_TRUE(IsRtfDestination(kw_fldrslt));
  EXPECT_FALSE(IsRtfDestination(kw_par));
  // The index of an unknown word can be passed in as it is and counts as no destination.
  EXPECT_FALSE(IsRtfDestination(-1));
}

// Input starts after the backslash. Digits counts the minus sign too, so "fs-24 x" has 3, and a
// lone minus as in "b-x" has 1 with the value 0. End includes the one blank that closes a word, so
// "PAR x" ends at 4, but no other character that follows. A word of 40 letters comes out empty,
// yet its parameter is still read.
struct TScanCase {
  std::string Input;
  std::string Word;
  int Index;
  int Digits;
  int32_t Param;
  size_t End;  // bytes taken
};

TEST(RtfKeywords, ScanningWordsAndParameters) {
  const TScanCase cases[] = {
      {"PAR x", "par", kw_par, 0, 0, 4},
      {"par0x", "par", kw_par, 1, 0, 4},
      {"par 0", "par", kw_par, 0, 0, 4},
      {"b-x", "b", kw_b, 1, 0, 2},
      {"fs-24 x", "fs", kw_fs, 3, -24, 6},
      {"li40000", "li", kw_li, 5, 40000, 7},
      // 40 digits are clamped, never wrapped to a small number.
      {"li" + std::string(40, '9'), "li", kw_li, 40, INT32_MAX, 42},
      {"li-" + std::string(40, '9'), "li", kw_li, 41, -INT32_MAX, 43},
      {"li4294967296", "li", kw_li, 10, INT32_MAX, 12},
      {"rtf1", "rtf", -1, 1, 1, 4},
      {"u233", "u", kw_u, 3, 233, 4},
      {std::string(40, 'a') + "1", "", -1, 1, 1, 41},
      {"tab", "tab", kw_tab, 0, 0, 3},  // the data ends right after the word
  };
  for (const TScanCase& c : cases) {
    TBoundedReader in(c.Input);
    TRtfToken token;
    ScanRtfControlWord(in, token);
    EXPECT_EQ(token.Word(), c.Word) << c.Input;
    EXPECT_EQ(token.Index, c.Index) << c.Input;
    EXPECT_EQ(token.ParamDigits, c.Digits) << c.Input;
    EXPECT_EQ(token.Param, c.Param) << c.Input;
    EXPECT_EQ(in.Position(), c.End) << c.Input;
  }
  // A written 0 switches a property off, while a missing parameter means on. The same token is
  // scanned into twice, so the second scan must also clear the digits of the first.
  TBoundedReader in(std::string_view("b0"));
  TRtfToken token;
  ScanRtfControlWord(in, token);
  EXPECT_EQ(token.ParamOrOne(), 0);
  TBoundedReader bare(std::string_view("b"));
  ScanRtfControlWord(bare, token);
  EXPECT_EQ(token.ParamOrOne(), 1);
}

TEST(RtfKeywords, HexHelpers) {
  uint8_t out[4] = {};
  // HexToBytes moves the view past the pairs it has used and stops at the first pair that is not
  // hex. A single digit at the end is left in the view, as the "c" of "abc" is.
  std::string_view text = "0aFFg0";
  EXPECT_EQ(HexToBytes(text, out, 4), 2u);
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(text, "g0");
  text = "abc";
  EXPECT_EQ(HexToBytes(text, out, 4), 1u);
  EXPECT_EQ(text, "c");
  const uint8_t bytes[] = {0x00, 0xAB};
  EXPECT_EQ(BytesToHex(bytes, 2), "00ab");
}

}  // namespace

TEST(RtfKeywords, WordsSpeltWithCapitalsAreReadAndWrittenAsFilesSpellThem) {
  EXPECT_EQ(LookupRtfKeyword("trwWidth"), kw_trwwidth);
  EXPECT_EQ(LookupRtfKeyword("trftsWidth"), kw_trftswidth);
  EXPECT_EQ(LookupRtfKeyword("trwwidth"), kw_trwwidth);
  // The lookup knows the lower case form and the form with the inner capital, but it does not
  // ignore case in general.
  EXPECT_EQ(LookupRtfKeyword("TRWWIDTH"), -1);
  EXPECT_EQ(RtfKeywordSpelling(kw_trwwidth), "trwWidth");
  EXPECT_EQ(RtfKeywordSpelling(kw_trftswidth), "trftsWidth");
  EXPECT_EQ(RtfKeywordSpelling(kw_par), "par");
}
