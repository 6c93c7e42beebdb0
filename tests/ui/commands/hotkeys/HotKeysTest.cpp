/*
 * Feeds simulated key strokes and direct calls to the hot key manager and compares the commands,
 * target calls and leftover keys that result. A stroke sent to the fixture's control meets the
 * manager first; what it does not take reaches the control and is recorded there. Fake commands
 * and targets only note their calls, so no real document is needed. Keys are written as one
 * number: the low byte holds 1 for Shift, 2 for Alt and 4 for Ctrl, the next byte the key, and the
 * third the second key of a chord.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/KeyRouting.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/commands/menus/MenuRecords.h"

namespace hotkeystest {

namespace {

// Commands are enabled unless listed in DisabledIds. Both ways of running a command add to Run, so
// one list shows the order, while Params grows for commands with a value.
class TFixtureCommands : public TCommandCalls {
 public:
  bool Enabled(TCommandId id) override { return !DisabledIds.count(id); }
  int Checked(TCommandId) override { return csUnchecked; }
  void Execute(TCommandId id) override { Run.push_back(id); }
  // The font name's record is a text, the size's a number.
  void ExecuteParam(TCommandId id, const void* value) override {
    Run.push_back(id);
    // The pointer carries no type, so the command id decides how it is read. A command whose value
    // is neither a string nor a 32-bit number would need its own branch here.
    TVarCommandParam param;
    if (id == cmdFontNameBox)
      param.Text = *static_cast<const std::u16string*>(value);
    else
      param.Number = *static_cast<const int32_t*>(value);
    Params.push_back(param);
  }
  std::string Caption(TCommandId id) override { return id == cmdDuplicate ? "Duplicate selection" : ""; }
  std::string UnavailableReason() override { return "there is no selection"; }
  std::set<TCommandId> DisabledIds;
  std::vector<TCommandId> Run;
  std::vector<TVarCommandParam> Params;
};

// Stands in for the document side of the hot keys. The public fields set what it answers, and the
// vectors note what it was asked to do.
class TFixtureTargets : public THotKeyTargets {
 public:
  bool HasActiveDocument() override { return Document; }
  bool ActiveDocumentCanEdit() override { return Document; }
  void InsertCharByCode(const std::string& code) override { Codes.push_back(code); }
  bool GoToFastNavMark(int digit) override {
    // False tells the manager that the mark is not set, and the key then runs its ordinary
    // command: with mark 1 set, Ctrl+1 jumps and Ctrl+2 runs 9220.
    if (!Marks.count(digit)) return false;
    Jumps.push_back(digit);
    return true;
  }
  int32_t FindStyleByShortcut(uint32_t key) override { return key == StyleKey ? 7 : -1; }
  void ApplyStyle(int32_t style) override { Styles.push_back(style); }
  void InsertSymbol(uint32_t code, const std::string& font) override {
    Symbols.push_back(font + ":" + std::to_string(code));
  }
  bool FullScreen() override { return FullScreenOn; }
  bool Document = true;
  bool FullScreenOn = false;
  uint32_t StyleKey = 0;
  std::set<int> Marks;
  std::vector<std::string> Codes, Symbols;
  std::vector<int> Jumps;
  std::vector<int32_t> Styles;
};

// A document window that records the keys that reach it.
class TKeyCatcher : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  TKeyUse KeyUse() const override { return TKeyUse::kuDocument; }
  // Key releases are not recorded, so an Alt pressed and let go appears once in Reached.
  void KeyDown(uint16_t& key, TShiftState shift) override { Reached.push_back(key); }
  std::vector<uint16_t> Reached;
};

// Shift holds the modifiers down at the time of the stroke; pressing a modifier is a stroke of its
// own, such as {VK_MENU, kAlt}. The Pad kinds send the key with the keypad flag, and Char is the
// character that goes with a key press.
struct TStroke {
  uint16_t Key;
  TShiftState Shift = 0;
  enum { Down, Up, PadDown, PadUp } Kind = Down;
  char16_t Char = 0;
};

class HotKeys : public ::testing::Test {
 public:
  void SetUp() override {
    SetCommandCalls(&Commands);
    SetHotKeyTargets(&Targets);
    LoadHotKeyTable();
    Control.SetParent(&Form);
  }
  // The manager goes before the commands and targets it was given, and the keyboard state is reset
  // so that a held modifier does not reach the next test.
  void TearDown() override {
    FreeHotKeyManager();
    SetHotKeyTargets(nullptr);
    SetCommandCalls(nullptr);
    ResetSimulatedKeyboardState();
  }
  void Press(const std::vector<TStroke>& strokes) {
    for (const TStroke& s : strokes) {
      switch (s.Kind) {
        case TStroke::Down: SimulateKeyDown(&Control, s.Key, s.Shift, s.Char); break;
        case TStroke::Up: SimulateKeyUp(&Control, s.Key, s.Shift); break;
        case TStroke::PadDown: SimulateKeypadKeyDown(&Control, s.Key, s.Shift); break;
        case TStroke::PadUp: SimulateKeypadKeyUp(&Control, s.Key, s.Shift); break;
      }
    }
  }
  THotKeyManager& Manager() { return *GetHotKeyManager(); }
  TFixtureCommands Commands;
  TFixtureTargets Targets;
  TForm Form{nullptr};
  // Declared after Form, which it takes as owner: members are built in this order and destroyed in
  // reverse, so the control goes first.
  TKeyCatcher Control{&Form};
};

constexpr TShiftState kCtrl = ssCtrl, kAlt = ssAlt, kShift = ssShift;

TEST_F(HotKeys, KeyScenarios) {
  struct TScenario {
    const char* What;
    std::function<void(HotKeys&)> Prepare;
    std::vector<TStroke> Strokes;
    std::vector<TCommandId> Run;
    std::vector<std::string> Codes;
    std::vector<uint16_t> ReachedControl;
  };
  // Each row gives the strokes and what must come of them. In the unbound chord, Q after Ctrl+K is
  // swallowed and the Ctrl+B that follows runs 12120, which shows that the wait has ended. An Alt
  // code keeps its leading zero, so 0, 2, 3, 3 gives "0233"; after 9, 2, Z, 6 just "6" is left, as
  // Z discards the digits before it.
  const TScenario scenarios[] = {
      {"a chord runs its command", nullptr, {{'K', kCtrl}, {'Y'}}, {3280}, {}, {}},
      {"an unbound chord is swallowed", nullptr, {{'K', kCtrl}, {'Q'}, {'B', kCtrl}}, {12120}, {}, {}},
      {"Shift alone keeps a chord waiting",
       nullptr,
       {{'K', kCtrl}, {VK_SHIFT, kShift}, {'Y', kShift}},
       {3280},
       {},
       {VK_SHIFT}},
      {"a default key", nullptr, {{'S', kCtrl}, {VK_F2}}, {180, 180}, {}, {}},
      {"a moved key runs its new command and leaves the other keys",
       [](HotKeys& t) { t.Manager().AddHotKey(12120, 0x005304); },
       {{'S', kCtrl}, {VK_F2}},
       {12120, 180},
       {},
       {}},
      {"an override without keys frees the default keys",
       [](HotKeys& t) { t.Manager().SetOverride(180, {}); },
       {{'S', kCtrl}, {VK_F2}},
       {},
       {},
       {'S', VK_F2}},
      {"Ctrl+digit goes to a set mark",
       [](HotKeys& t) { t.Targets.Marks = {1}; },
       {{'1', kCtrl}, {'2', kCtrl}},
       {9220},
       {},
       {}},
      {"Alt and keypad digits type a code on release",
       nullptr,
       {{VK_MENU, kAlt},
        {VK_NUMPAD0, kAlt},
        {VK_NUMPAD0 + 2, kAlt},
        {VK_NUMPAD0 + 3, kAlt},
        {VK_NUMPAD0 + 3, kAlt},
        {VK_MENU, 0, TStroke::Up}},
       {},
       {"0233"},
       {VK_MENU}},
      {"digits with a key between them start again",
       nullptr,
       {{VK_NUMPAD0 + 9, kAlt},
        {VK_NUMPAD0 + 2, kAlt},
        {'Z', kAlt | kShift},
        {VK_NUMPAD0 + 6, kAlt},
        {VK_MENU, 0, TStroke::Up}},
       {},
       {"6"},
       {'Z'}},
      {"Alt+X converts the code before the caret", nullptr, {{'X', kAlt, TStroke::Down, u'x'}}, {}, {"X"}, {}},
      {"Alt+X with a command bound runs the command",
       [](HotKeys& t) { t.Manager().AddHotKey(3500, 0x005802); },
       {{'X', kAlt, TStroke::Down, u'x'}},
       {3500},
       {},
       {}},
      {"Alt+X without a document is not converted",
       [](HotKeys& t) { t.Targets.Document = false; },
       {{'X', kAlt}},
       {},
       {},
       {'X'}},
      {"Clear with Ctrl selects all, with Alt centres",
       nullptr,
       {{VK_CLEAR, kCtrl, TStroke::PadDown}, {VK_CLEAR, kAlt, TStroke::PadDown}},
       {3740, 4220},
       {},
       {}},
      {"Escape leaves full screen", [](HotKeys& t) { t.Targets.FullScreenOn = true; }, {{VK_ESCAPE}}, {7000}, {}, {}},
      {"a key no one binds reaches the control", nullptr, {{'Q'}, {'B', kCtrl}, {VK_F11}}, {12120}, {}, {'Q', VK_F11}},
      {"a style shortcut applies the style",
       [](HotKeys& t) { t.Targets.StyleKey = 0x003106; },
       {{'1', kCtrl | kAlt}},
       {},
       {},
       {}},
  };
  for (const TScenario& s : scenarios) {
    SCOPED_TRACE(s.What);
    // Freeing and reloading the manager for each row keeps its overrides from the next one. The
    // fakes are reset by assignment, so their addresses stay valid for SetUp.
    TearDown();
    Commands = TFixtureCommands();
    Targets = TFixtureTargets();
    Control.Reached.clear();
    SetUp();
    // Must come after SetUp, since it changes the manager created there.
    if (s.Prepare) s.Prepare(*this);
    Press(s.Strokes);
    EXPECT_EQ(Commands.Run, s.Run);
    EXPECT_EQ(Targets.Codes, s.Codes);
    EXPECT_EQ(Control.Reached, s.ReachedControl);
    // No chord prefix or Alt code may be left pending at the end of a row.
    EXPECT_EQ(Manager().KeyState(), 0u);
  }
  // Targets is reset before each row, so this sees the last one alone; the style row has to stay
  // at the end of the table.
  EXPECT_EQ(Targets.Styles, std::vector<int32_t>{7});
}

TEST_F(HotKeys, ModalDialogsKeepTheirKeys) {
  TForm dialog(nullptr);
  TKeyCatcher edit(&dialog);
  edit.SetParent(&dialog);
  TModalDriver driver;
  // ShowModal does not return until the dialog ends, so the key presses are queued beforehand and
  // run inside its loop. Setting the modal result is what ends it.
  driver.Then([&] {
    SimulateKeyDown(&edit, VK_RETURN);
    SimulateKeyDown(&edit, 'S', kCtrl);
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(Commands.Run.empty());
  EXPECT_EQ(edit.Reached, (std::vector<uint16_t>{VK_RETURN, 'S'}));
  // The same keys on the main window run their commands.
  Press({{VK_RETURN}, {'S', kCtrl}});
  // The dialog left no command behind, so these two come from the main window: Enter runs 3000 and
  // Ctrl+S runs 180.
  EXPECT_EQ(Commands.Run, (std::vector<TCommandId>{3000, 180}));
}

TEST_F(HotKeys, KeypadFlagTellsKeypadFromNavigationKeys) {
  // Num Lock off: the keypad's 7 gives Home with the keypad flag.
  SimulateKeypadKeyDown(&Control, VK_HOME, kAlt);
  EXPECT_TRUE(Manager().AltNumpad);
  // The dedicated Home key does not: the next character is not dropped.
  SimulateKeyDown(&Control, VK_HOME, kAlt);
  EXPECT_FALSE(Manager().AltNumpad);
  // A keypad digit has a key code of its own, so it counts as keypad input even without the flag.
  SimulateKeyDown(&Control, VK_NUMPAD0 + 4, kAlt);
  EXPECT_TRUE(Manager().AltNumpad);
  // Shift held together with Alt clears the state, although the key does come from the keypad.
  SimulateKeypadKeyDown(&Control, VK_HOME, kAlt | kShift);
  EXPECT_FALSE(Manager().AltNumpad);
}

TEST_F(HotKeys, LookupTablesFollowTheOverrides) {
  THotKeyManager& m = Manager();
  EXPECT_EQ(m.FindCommand(0x005304), 180);
  EXPECT_EQ(m.GetHotKeys(180), (std::vector<uint32_t>{0x005304, 0x007100}));
  // Zero and -1 differ: zero means that the key starts a chord and the manager must wait for
  // another, -1 that nothing is bound to it.
  EXPECT_EQ(m.FindCommand(0x004B04), 0);  // a chord prefix
  EXPECT_EQ(m.FindCommand(0x515304), -1);
  // Removing one default key leaves the command with an override holding the rest, here F2.
  // Deleting the override further down brings Ctrl+S back.
  m.RemoveHotKey(180, 0x005304);
  EXPECT_EQ(m.FindCommand(0x005304), -1);
  EXPECT_EQ(m.GetHotKeys(180), std::vector<uint32_t>{0x007100});
  EXPECT_EQ(m.FirstHotKeyOfCommand(180), 0x007100u);
  m.DeleteOverride(180);
  EXPECT_EQ(m.FindCommand(0x005304), 180);
  EXPECT_EQ(m.GetDefaultHotKeys(3860), (std::vector<uint32_t>{0x005904, 0x005A05, 0x000803}));
  // The most recently changed record wins a key two records list.
  m.SetOverride(100, {0x007A04});
  // Both commands now list Ctrl+F11. The lookup gives 120 because its record was changed last, not
  // because of its number.
  m.SetOverride(120, {0x007A04});
  EXPECT_EQ(m.FindCommand(0x007A04), 120);
  EXPECT_TRUE(m.IsCommandHotKey(0x007A04));
}

TEST_F(HotKeys, KeyTextsAndReservedKeys) {
  THotKeyManager& m = Manager();
  // The first key of a chord sits in the lower bytes, so 0x424B04 reads Ctrl+K, B. Two codes can
  // give one text: 0x65 and 0x0C are both the 5 of the keypad, with Num Lock on and off.
  const std::pair<uint32_t, const char*> texts[] = {
      {0x007404, "Ctrl+F5"},
      {0x424B04, "Ctrl+K, B"},
      {0x002E07, "Ctrl+Alt+Shift+Del"},
      {0x006504, "Ctrl+5 (NumPad)"},
      {0x000C02, "Alt+5 (NumPad)"},
      {0x00BD05, "Ctrl+Shift+-"},
      {0x000800, "BkSp"},
      {0x084B04, "Ctrl+K, BkSp"},
      {0x003D02, "Alt+="},  // Calculate: a sign with no key code of its own
      {0x00BB02, "Alt+="},
      {0, ""},
  };
  for (const auto& [key, text] : texts) EXPECT_EQ(m.HotKeyToText(key), text) << std::hex << key;
  // The key is put in brackets after a caption, stands alone when the caption is empty, and adds
  // nothing when it is 0.
  EXPECT_EQ(AppendHotKeyText("Bold", 0x004204), "Bold (Ctrl+B)");
  EXPECT_EQ(AppendHotKeyText("Bold", 0), "Bold");
  EXPECT_EQ(AppendHotKeyText("", 0x004204), "Ctrl+B");

  EXPECT_TRUE(IsReservedHotKey(0x002100));   // PgUp
  EXPECT_FALSE(IsReservedHotKey(0x002102));  // Alt+PgUp
  // The second key of a chord is judged with the modifiers of the first, so a chord can be
  // reserved through its second key.
  EXPECT_TRUE(IsReservedHotKey(0x734B04));   // Ctrl+K, F4 counts as Ctrl+F4
  EXPECT_TRUE(IsReservedHotKey(0x002002));   // Alt+Space
  EXPECT_FALSE(IsReservedHotKey(0x007305));  // Ctrl+Shift+F4

  std::vector<uint32_t> free;
  // The list holds single keys and chords. A prefix such as Ctrl+K is not free itself, but its
  // unused second keys are.
  m.ListFreeHotKeys(free, true);
  EXPECT_TRUE(std::find(free.begin(), free.end(), 0x005304u) == free.end());  // Ctrl+S is taken
  EXPECT_TRUE(std::find(free.begin(), free.end(), 0x004B04u) == free.end());  // a chord prefix
  EXPECT_TRUE(std::find(free.begin(), free.end(), 0x003304u) != free.end());  // Ctrl+3
  EXPECT_TRUE(std::find(free.begin(), free.end(), 0x514B04u) != free.end());  // Ctrl+K, Q
  EXPECT_TRUE(std::find(free.begin(), free.end(), 0x594B04u) == free.end());  // Ctrl+K, Y
}

TEST_F(HotKeys, ComplexAndSymbolKeys) {
  THotKeyManager& m = Manager();
  TVarCommandParam arial;
  arial.Text = u"Arial";
  // The category tells which field of the parameter counts: Text for a font, Number for a size or
  // colour. The keys are Ctrl+Alt+A here and Ctrl+Alt+2 for the size.
  m.AddComplexHotKey(hkcFont, arial, 0x004106);
  TVarCommandParam size;
  size.Number = 24;
  m.AddComplexHotKey(hkcFontSize, size, 0x003206);
  int line = -1;
  // Returns the key and sets line to the place of the entry in its category's list.
  EXPECT_EQ(m.FindComplexKeyOfValue(hkcFont, arial, line), 0x004106u);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(m.FindComplexCommandHotKey(hkcFontSize, 24), 0x003206);
  // The same value in another category is not found, as each category has its own list.
  EXPECT_EQ(m.FindComplexCommandHotKey(hkcFontColor, 24), -1);

  // A symbol line is font, character code and key, separated by tabs, with the key in decimal:
  // 0x004306 is written as 17158.
  m.SymbolList().Add("Symbol\t169\t" + std::to_string(0x004306));
  m.SymbolList().Add("bad line");
  m.SymbolList().Add("Wingdings\t20\t" + std::to_string(0x004406));  // a code below 32
  Press({{'A', kCtrl | kAlt}, {'2', kCtrl | kAlt}, {'C', kCtrl | kAlt}});
  // The symbol key is missing from Run because it goes to InsertSymbol of the targets and not
  // through a command.
  EXPECT_EQ(Commands.Run, (std::vector<TCommandId>{212100, 212200}));
  ASSERT_EQ(Commands.Params.size(), 2u);
  EXPECT_EQ(Commands.Params[0].Text, u"Arial");
  EXPECT_EQ(Commands.Params[1].Number, 24);
  EXPECT_EQ(Targets.Symbols, std::vector<std::string>{"Symbol:169"});
  // The malformed lines met on the way are gone.
  EXPECT_EQ(m.SymbolList().Count(), 1);
}

TEST_F(HotKeys, UnavailableCommandIsExplainedExceptForTheSilentOnes) {
  Commands.DisabledIds = {3500, 180};
  // Two replies are queued though one box is expected, so a second box would be answered too and
  // show up in the count.
  TMessageBoxScript::Instance().Begin({1, 1});
  // Ctrl+K, C is bound to 3500, which is explained; Ctrl+S is bound to 180, which stays silent.
  Press({{'K', kCtrl}, {'C'}, {'S', kCtrl}});
  // The messages are copied because the script is ended before they are checked.
  const std::vector<TShownMessage> shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  EXPECT_TRUE(Commands.Run.empty());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Text.find("The \"Duplicate selection\" command is currently unavailable because there is no "
                               "selection."),
            std::string::npos);
  EXPECT_TRUE(Control.Reached.empty());  // both keys were consumed
}

TEST_F(HotKeys, OverrideRecordsRoundTripAndRejectDamagedData) {
  const std::vector<THotKeyOverride> records = {{180, {0x007100}}, {100, {}}, {3280, {0x594B04, 0x004E06}}};
  const std::string bytes = WriteHotKeyOverrides(records);
  // A record takes 4 bytes for the command, 4 for the key count and 4 for each key. One key makes
  // 12 bytes, none 8 and two 16.
  EXPECT_EQ(bytes.size(), 12u + 8u + 16u);
  EXPECT_EQ(ReadHotKeyOverrides(bytes), records);
  // A lone 32-bit zero ("Restore All") holds no record.
  EXPECT_TRUE(ReadHotKeyOverrides(std::string(4, '\0')).empty());
  // The last entry announces 65 keys (0x41) and does carry them all, so it is the number itself
  // that is refused and not a lack of data.
  const std::string damaged[] = {
      bytes.substr(0, bytes.size() - 2),                                                 // a key cut short
      bytes.substr(0, 6),                                                                // a count cut short
      std::string("\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 8),                                // a count beyond the data
      std::string("\x01\x00\x00\x00\x41\x00\x00\x00", 8) + std::string(65 * 4, '\x01'),  // too many keys
  };
  for (const std::string& d : damaged) EXPECT_THROW(ReadHotKeyOverrides(d), EBadHotKeyOverrides) << d.size();

  // Settings: stored, read back; a damaged value leaves no overrides.
  THotKeyManager& m = Manager();
  // Gives 12120 two new keys in place of its default Ctrl+B, which the last check of this test
  // finds bound again.
  m.SetOverride(12120, {0x004206, 0x004207});
  TVarCommandParam red;
  red.Number = 255;
  m.AddComplexHotKey(hkcFontColor, red, 0x005206);
  // The tables travel through the general options, which the settings file
  // alone reads and writes (one "HotKeyOverridesEx" in one [General]).
  TGeneralOptions options;
  m.PutSettings(options);
  EXPECT_TRUE(options.SymbolHotKeys.Count() == 0);
  // The reference m dangles from here on, so the manager is fetched anew below. The fresh one has
  // just the defaults, which proves that the keys found later came through the options.
  FreeHotKeyManager();
  LoadHotKeyTable();
  GetHotKeyManager()->TakeSettings(options);
  EXPECT_EQ(GetHotKeyManager()->GetHotKeys(12120), (std::vector<uint32_t>{0x004206, 0x004207}));
  EXPECT_EQ(GetHotKeyManager()->FindComplexCommandHotKey(hkcFontColor, 255), 0x005206);
  // One record that announces five keys and holds none. TakeSettings does not pass the error on;
  // it drops the overrides and the default keys apply.
  options.HotKeyOverridesEx = std::string("\x01\x00\x00\x00\x05\x00\x00\x00", 8);
  GetHotKeyManager()->TakeSettings(options);
  EXPECT_TRUE(GetHotKeyManager()->OverrideBuffer().empty());
  EXPECT_EQ(GetHotKeyManager()->FindCommand(0x004204), 12120);
}

TEST_F(HotKeys, CancelledDialogRestoresOverridesAndComplexListsAndOkKeepsThem) {
  THotKeyManager& m = Manager();
  m.SetOverride(100, {0x007A04});
  TVarCommandParam v;
  v.Number = 12;
  m.AddComplexHotKey(hkcFontSize, v, 0x003106);
  // Only a command with a key is registered.
  m.RegisterAppHotKeys({845});
  EXPECT_TRUE(m.RegisteredIds().empty());
  m.SetOverride(845, {0x007707});
  // The same call registered nothing before, when 845 had no key; now that it has one, it is
  // accepted.
  m.RegisterAppHotKeys({845});
  EXPECT_EQ(m.RegisteredIds(), std::vector<int32_t>{845});
  const std::string before = m.OverrideBuffer();
  // Touches three kinds of state: a deleted override, an added key and a cleared complex list. A
  // cancel has to bring back each of them.
  auto edit = [&] {
    EXPECT_TRUE(m.RegisteredIds().empty());  // let go while the dialog runs
    m.DeleteOverride(100);
    m.AddHotKey(3280, 0x007A05);
    m.ComplexList(hkcFontSize).Clear();
  };
  // The callback takes the place of the dialog, and its result says whether it was closed with OK.
  // False here means cancel.
  RunHotKeysDialog([&] {
    edit();
    return false;
  });
  EXPECT_EQ(m.OverrideBuffer(), before);
  EXPECT_EQ(m.ComplexList(hkcFontSize).Count(), 1);
  EXPECT_EQ(m.FindCommand(0x007A04), 100);
  // The registration is released while the dialog runs and must be back afterwards, also after a
  // cancel.
  EXPECT_EQ(m.RegisteredIds(), std::vector<int32_t>{845});

  RunHotKeysDialog([&] {
    edit();
    return true;
  });
  // With OK the deletion stands, so Ctrl+F11 has no command any more.
  EXPECT_EQ(m.FindCommand(0x007A04), -1);
  EXPECT_EQ(m.FindCommand(0x007A05), 3280);
  EXPECT_EQ(m.ComplexList(hkcFontSize).Count(), 0);
}

}  // namespace

namespace {

// The fuzz target's seeds and every input that once made it fail read
// without faults.
TEST(HotKeyFuzzInputs, SeedsAndCrashesReadOrFailCleanly) {
  // Each file goes through the override reader, the menu record reader and the menu text
  // converter, whichever format it was meant for. A reader may refuse with its own error type;
  // another exception would escape the handlers and fail the test.
  for (const char* folder : {"/tools/fuzz/seeds/hotkeys", "/tools/fuzz/crashes/hotkeys"}) {
    for (const std::string& f : FilesInFolder(SourceDir() + folder)) {
      SCOPED_TRACE(f);
      // Read as binary, so that line ends and zero bytes arrive unchanged.
      std::ifstream in(f, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      try {
        const std::vector<THotKeyOverride> records = ReadHotKeyOverrides(bytes);
        // The records are compared and not the bytes: accepted input must give the same records
        // after it is written and read again.
        EXPECT_EQ(ReadHotKeyOverrides(WriteHotKeyOverrides(records)), records);
      } catch (const EBadHotKeyOverrides&) {
      }
      try {
        const TMenuRecords menu = ReadMenuRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const std::string again = WriteMenuRecords(menu);
        EXPECT_EQ(ReadMenuRecords(reinterpret_cast<const uint8_t*>(again.data()), again.size()), menu);
      } catch (const EMenuRecordError&) {
      }
      std::string records;
      // Text may be refused, but once it is converted the result must be readable as menu records.
      if (MenuTextToRecords(bytes, records)) {
        EXPECT_NO_THROW(ReadMenuRecords(reinterpret_cast<const uint8_t*>(records.data()), records.size()));
      }
    }
  }
}

}  // namespace

}  // namespace hotkeystest
