/*
 * Sends simulated keys, text, input-method events and wheel turns to a plain control and checks
 * what its handlers receive. The fixture gathers typed UTF-16 units in one string, which the tests
 * compare with the text sent.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/controls/Forms.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"

namespace {

struct TextInput : ::testing::Test {
  TForm Form{nullptr};
  TCustomControl Box{&Form};
  std::u16string Typed;
  void SetUp() override {
    Box.SetParent(&Form);
    Box.SetBounds(0, 0, 100, 40);
    // Called with one UTF-16 unit at a time, so a character beyond the first plane takes two
    // calls, in order.
    Box.OnKeyPress = [this](TControl*, char16_t& ch) { Typed += ch; };
  }
};

TEST_F(TextInput, CharactersOfTwoUnitsArriveWhole) {
  SimulateKey(&Box, 'A', ssShift, u'A');
  SimulateText(&Box, u"\U0001F600");  // beyond the first plane
  SimulateText(&Box, u"\U00020BB7");  // a supplementary-plane letter
  SimulateText(&Box, u"e\u0301");     // a compose result of two units
  EXPECT_EQ(Typed, u"A\U0001F600\U00020BB7e\u0301");
}

TEST_F(TextInput, InputMethodPreeditIsShownAndItsCommitTyped) {
  Box.CreateCaret(1, 16);
  Box.SetCaretPos(30, 5);
  // Nothing is committed yet, so the text shows as preedit only and no key press arrives.
  SimulateInputMethod(&Box, u"\u306B\u307B", 1, u"");
  EXPECT_EQ(Box.PreeditText(), u"\u306B\u307B");
  EXPECT_TRUE(Typed.empty());
  SimulateInputMethod(&Box, u"", 0, u"\u65E5\u672C\U00020BB7");
  EXPECT_EQ(Box.PreeditText(), u"");
  EXPECT_EQ(Typed, u"\u65E5\u672C\U00020BB7");
}

TEST_F(TextInput, TheHorizontalWheelIsDelivered) {
  int32_t vertical = 0, horizontal = 0;
  Box.OnMouseWheel = [&](TControl*, TShiftState, int32_t d, TPoint, bool& handled) {
    vertical += d;
    handled = true;
  };
  Box.OnMouseWheelHorz = [&](TControl*, TShiftState, int32_t d, TPoint, bool& handled) {
    horizontal += d;
    handled = true;
  };
  SimulateWheel(&Box, -120, 5, 5);
  SimulateWheelHorz(&Box, 120, 5, 5);
  SimulateWheelHorz(&Box, -240, 5, 5);
  // Had the horizontal turns reached this handler too, the sum would be -240.
  EXPECT_EQ(vertical, -120);
  EXPECT_EQ(horizontal, -120);
}

}  // namespace
