#include <gtest/gtest.h>

#include <string>

#include "foundation/controls/HotKeyEdit.h"
#include "foundation/seams/HotKeyService.h"
#include "platform/controls/Forms.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ScopedSeam.h"

namespace {

// Knows one chord prefix, Ctrl+K, and names letters, digits, F-keys and a
// few others.
class TFakeHotKeys : public THotKeyService {
 public:
  bool IsChordPrefix(uint32_t k) override { return k == (hkCtrl | ('K' << 8)); }
  std::string HotKeyToText(uint32_t k) override {
    if (!k) return "";
    std::string s = HotKeyModifiersText(k & 0xFF) + Name((k >> 8) & 0xFF);
    if (k >> 16) s += ", " + Name(k >> 16);
    return s;
  }
  static std::string Name(uint32_t vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
    return "#" + std::to_string(vk);
  }
};

struct HotKeyEditTest : ::testing::Test {
  TForm Form{nullptr};
  THotKey* Edit = nullptr;
  TFakeHotKeys Keys;
  TScopedSeam<THotKeyService> KeySeam{SetHotKeyService, GetHotKeyService, &Keys};
  int Changes = 0;
  void SetUp() override {
    Edit = new THotKey(&Form);
    Edit->SetParent(&Form);
    Form.Show();
    Edit->OnChange = [this](TControl*) { ++Changes; };
  }
  // A full stroke with its modifiers pressed before and released after.
  void Stroke(uint16_t vk, TShiftState shift, char16_t ch = 0) {
    TShiftState held = 0;
    for (auto [bit, key] : {std::pair{ssCtrl, VK_CONTROL}, {ssShift, VK_SHIFT}, {ssAlt, VK_MENU}})
      if (shift & bit) SimulateKeyDown(Edit, key, held |= bit);
    SimulateKey(Edit, vk, shift, ch);
    for (auto [bit, key] : {std::pair{ssAlt, VK_MENU}, {ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}})
      if (shift & bit) SimulateKeyUp(Edit, key, held), held &= ~bit;
  }
};

TEST_F(HotKeyEditTest, ModifiersShowWhileHeldThenTheCombinationIsPacked) {
  SimulateKeyDown(Edit, VK_CONTROL, ssCtrl);
  EXPECT_EQ(Edit->Text(), "Ctrl+");
  SimulateKeyDown(Edit, VK_SHIFT, ssCtrl | ssShift);
  EXPECT_EQ(Edit->Text(), "Ctrl+Shift+");
  SimulateKeyUp(Edit, VK_SHIFT, ssCtrl | ssShift);  // Ctrl still held
  EXPECT_EQ(Edit->Text(), "Ctrl+");
  SimulateKeyDown(Edit, VK_SHIFT, ssCtrl | ssShift);
  SimulateKey(Edit, VK_F5, ssCtrl | ssShift);
  EXPECT_EQ(Edit->HotKey(), 0x7405u);
  EXPECT_EQ(Edit->Text(), "Ctrl+Shift+F5");
  SimulateKeyUp(Edit, VK_SHIFT, ssCtrl | ssShift);
  SimulateKeyUp(Edit, VK_CONTROL, ssCtrl);
  EXPECT_EQ(Edit->Text(), "Ctrl+Shift+F5");  // a set key stays shown

  // Pressing a modifier again clears the key; releasing it shows no key.
  SimulateKeyDown(Edit, VK_MENU, ssAlt);
  EXPECT_EQ(Edit->HotKey(), 0u);
  EXPECT_EQ(Edit->Text(), "Alt+");
  SimulateKeyUp(Edit, VK_MENU, ssAlt);
  EXPECT_EQ(Edit->Text(), Edit->NoneText());
  EXPECT_EQ(Changes, 7);
}

TEST_F(HotKeyEditTest, WhichStrokesBecomeTheKey) {
  struct TCase {
    uint16_t Vk;
    TShiftState Shift;
    char16_t Ch;
    uint32_t Expected;  // 0xFFFFFFFF: unchanged
  } cases[] = {
      {'A', ssCtrl, 0x01, 0x4104},             // Ctrl+A
      {'A', 0, u'a', 0xFFFFFFFF},              // a plain letter types
      {'A', ssShift, u'A', 0xFFFFFFFF},        // so does Shift+letter
      {'A', ssAlt, u'a', 0x4102},              // Alt makes it a key
      {VK_SPACE, 0, u' ', 0xFFFFFFFF},
      {VK_SPACE, ssCtrl, u' ', 0x2004},        // Ctrl+Space
      {VK_SPACE, ssCtrl | ssShift, u' ', 0xFFFFFFFF},
      {VK_F5, 0, 0, 0x7400},
      {VK_TAB, 0, u'\t', 0x0900},              // Tab is captured too
      {VK_CLEAR, ssCtrl, 0, 0x6504},           // the pad's 5 without Num Lock
      {VK_CLEAR, ssAlt, 0, 0x0C02},            // ... except with Alt alone
      {VK_ESCAPE, 0, 0x1B, 0},                 // Esc means no key
      {VK_CAPITAL, ssCtrl, 0, 0},
      {VK_NUMLOCK, 0, 0, 0},
      {VK_SCROLL, 0, 0, 0},
  };
  for (const auto& t : cases) {
    Edit->SetHotKey(0x7005);  // Ctrl+Shift+F1 as a start
    SimulateKey(Edit, t.Vk, t.Shift, t.Ch);
    const uint32_t expected = t.Expected == 0xFFFFFFFF ? 0x7005 : t.Expected;
    EXPECT_EQ(Edit->HotKey(), expected) << "key " << t.Vk << " shift " << t.Shift;
    if (t.Expected == 0) {
      EXPECT_EQ(Edit->Text(), Edit->NoneText());
    }
  }
  EXPECT_TRUE(Edit->ReadOnly());
}

TEST_F(HotKeyEditTest, ChordPrefixWaitsForTheSecondStroke) {
  SimulateKeyDown(Edit, VK_CONTROL, ssCtrl);
  SimulateKey(Edit, 'K', ssCtrl, 0x0B);
  EXPECT_TRUE(Edit->ChordPending());
  EXPECT_EQ(Edit->Text(), "Ctrl+K, ");
  SimulateKeyUp(Edit, VK_CONTROL, ssCtrl);  // releasing Ctrl keeps waiting
  EXPECT_EQ(Edit->Text(), "Ctrl+K, ");
  SimulateKeyDown(Edit, VK_SHIFT, ssShift);  // a modifier is not the second key
  EXPECT_TRUE(Edit->ChordPending());
  SimulateKey(Edit, 'B', ssShift, u'B');
  EXPECT_FALSE(Edit->ChordPending());
  EXPECT_EQ(Edit->HotKey(), 0x424B04u);
  EXPECT_EQ(Edit->Text(), "Ctrl+K, B");

  // Leaving the field after the prefix alone leaves no key.
  Stroke('K', ssCtrl, 0x0B);
  EXPECT_TRUE(Edit->ChordPending());
  Edit->DoExit();
  EXPECT_FALSE(Edit->ChordPending());
  EXPECT_EQ(Edit->HotKey(), 0u);
  EXPECT_EQ(Edit->Text(), Edit->NoneText());

  // Without chords the prefix is no key at all.
  Edit->ChordsAllowed = false;
  Edit->SetHotKey(0x7400);
  Stroke('K', ssCtrl, 0x0B);
  EXPECT_EQ(Edit->HotKey(), 0u);
  EXPECT_FALSE(Edit->ChordPending());
}

TEST_F(HotKeyEditTest, NoneTextAndModifierNames) {
  EXPECT_EQ(Edit->Text(), "(None)");
  Stroke(VK_ESCAPE, 0, 0x1B);
  EXPECT_EQ(Edit->Text(), "(None)");
  EXPECT_EQ(HotKeyModifiersText(hkAlt | hkShift | hkCtrl), "Ctrl+Shift+Alt+");
  EXPECT_EQ(HotKeyModifiersText(0), "");
  Edit->SetNoneText("");
  EXPECT_EQ(Edit->Text(), "");
  Edit->SetHotKey(0x4104);
  EXPECT_EQ(Edit->Text(), "Ctrl+A");
  Edit->SetHotKey(0);
  EXPECT_EQ(Edit->Text(), "");
}

}  // namespace
