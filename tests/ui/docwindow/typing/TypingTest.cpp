#include <gtest/gtest.h>

#include <string>

#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/typing/CharCodes.h"

namespace {

TEST(CharCodes, CodesGiveTheirCharacters) {
  struct TCase {
    const char* Code;
    char16_t Expected;
  };
  const TCase cases[] = {
      {"65", u'A'},   {"1", 0x263A},     {"31", 0x25BC},    {"130", 0x00E9},  // OEM code page
      {"0065", u'A'}, {"00233", 0x00E9}, {"300", 0x012C},   {"065", u'A'},    // prefixes
      {"X41", u'A'},  {"X00E9", 0x00E9}, {"X2022", 0x2022}, {"65533", 0xFFFD},
      {"65534", 0},   {"0", 0},          {"001", 0},        {"01", 0},  // out of range
      {"", 0},        {"12a", 0},        {"XZZ", 0},        {"256", 0x0100},
  };
  for (const TCase& c : cases) EXPECT_EQ(CharForCode(c.Code), c.Expected) << c.Code;
}

class TypingTest : public TDocWindowTest {};

TEST_F(TypingTest, TypedCharactersAndCodesGoInAtTheCaret) {
  TDoc& doc = Open("abc");
  doc.SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
  Form->TextInput(u"xy");
  EXPECT_EQ(Doc->Describe(0), "{font=" + std::to_string(TestFont) + "}axybc");
  EXPECT_EQ(doc.Caret.Pos, MakePos(0, 3));
  // Control characters are not typed.
  Form->TypeChar(7);
  EXPECT_EQ(doc.GetParLength(0), 6);
  Form->InsertCharByCode("0065");
  EXPECT_EQ(doc.GetParChar(0, 3), u'A');
  // Alt+X: the digits before the caret become their character, and a
  // character becomes its digits.
  Form->TextInput(u"00e9");
  Form->InsertCharByCode("X");
  EXPECT_EQ(doc.GetParChar(0, 4), 0x00E9);
  EXPECT_EQ(doc.Caret.Pos, MakePos(0, 5));
  Form->InsertCharByCode("X");
  EXPECT_EQ(doc.GetParChar(0, 4), u'0');
  EXPECT_EQ(doc.GetParChar(0, 7), u'9');
}

}  // namespace
