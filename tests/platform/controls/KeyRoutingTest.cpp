// The key path: which part of the program a key stroke reaches, for every
// kind of focused control, as the windowing system delivers the stroke.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/Forms.h"
#include "platform/controls/KeyRouting.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/base/SysUtils.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/ClickFocus.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"

namespace {

using TLog = std::vector<std::string>;

std::string Joined(const TLog& log) {
  std::string s;
  for (const std::string& e : log) s += (s.empty() ? "" : ", ") + e;
  return s;
}

// A document window: it gets what the menus and the hot keys leave.
class TDocument : public TCustomControl {
 public:
  TDocument(TComponent* owner, TLog& log) : TCustomControl(owner), FLog(log) {}
  TKeyUse KeyUse() const override { return TKeyUse::kuDocument; }
  void KeyDown(uint16_t& key, TShiftState) override {
    if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) FLog.push_back("document key");
  }
  void KeyPress(char16_t& ch) override {
    if (ch >= 0x20) Typed += ch;
  }
  std::u16string Typed;

 private:
  TLog& FLog;
};

// The program's main window with a menu bar, its document, a text box, a
// list, a box with a list to choose from (as the tool band's font box) and
// a button, and a tool window of its own beside it with a box, a
// default button "&Go" and a label "&Name:" for the box.  The key hook
// stands for the hot keys: it takes the keys a document's commands take.
struct KeyRouting : ::testing::Test {
  TForm Main{nullptr};
  TDocument* Doc = new TDocument(&Main, Log);
  TEdit* Box = new TEdit(&Main);
  TListBox* List = new TListBox(&Main);
  TComboBox* Combo = new TComboBox(&Main);
  TButton* Button = new TButton(&Main);
  TForm Tool{nullptr};
  TEdit* ToolBox = new TEdit(&Tool);
  TEdit* NameBox = new TEdit(&Tool);
  TLabel* NameLabel = new TLabel(&Tool);
  TButton* Go = new TButton(&Tool);
  TLog Log;

  void SetUp() override {
    Application->MainForm = &Main;
    Main.SetBounds(0, 0, 600, 400);
    auto* menu = new TMainMenu(&Main);
    for (const char* title : {"&File", "&Edit"}) {
      TMenuItem* item = menu->Items()->Add(std::make_unique<TMenuItem>());
      item->SetCaption(title);
      item->Add(std::make_unique<TMenuItem>())->SetCaption("&Open...");
    }
    menu->AttachTo(&Main);
    Doc->SetParent(&Main);
    Doc->SetBounds(0, 30, 300, 200);
    Box->SetParent(&Main);
    Box->SetBounds(310, 30, 200, 24);
    List->SetParent(&Main);
    List->SetBounds(310, 60, 200, 100);
    for (const char* item : {"alpha", "beta", "gamma"}) List->AddItem(item);
    Combo->SetParent(&Main);
    Combo->SetBounds(310, 200, 200, 24);
    for (const char* item : {"Arial", "Courier", "Times"}) Combo->AddItem(item);
    Combo->SetText("Courier");
    Button->SetParent(&Main);
    Button->SetBounds(310, 170, 80, 24);
    Button->SetCaption("Jump");
    Tool.SetBounds(620, 0, 300, 200);
    for (TEdit* e : {ToolBox, NameBox}) e->SetParent(&Tool);
    ToolBox->SetBounds(10, 10, 200, 24);
    NameLabel->SetParent(&Tool);
    NameLabel->SetCaption("&Name:");
    NameLabel->FocusControl = NameBox;
    NameLabel->SetBounds(10, 40, 60, 20);
    NameBox->SetBounds(80, 40, 120, 24);
    Go->SetParent(&Tool);
    Go->SetCaption("&Go");
    Go->SetDefault(true);
    Go->SetBounds(10, 80, 80, 24);
    Box->OnKeyDown = Logger("box key");
    Box->OnKeyPress = TypedLogger("box typed");
    List->OnKeyDown = Logger("list key");
    Combo->OnKeyDown = Logger("combo key");
    ToolBox->OnKeyDown = Logger("tool box key");
    Button->OnClick = [this](TControl*) { Log.push_back("button"); };
    Go->OnClick = [this](TControl*) { Log.push_back("window"); };
    SetKeyHook([this](TControl*, const TKeyStroke& k) {
      if (k.Up) return false;
      const TShiftState mods = k.Shift & (ssShift | ssCtrl | ssAlt);
      const bool takes = (mods == ssCtrl && (k.Key == 'A' || k.Key == 'V' || k.Key == 'Z')) ||
                         (mods == 0 && (k.Key == VK_RETURN || k.Key == VK_TAB || k.Key == VK_BACK ||
                                        k.Key == VK_DELETE || k.Key == VK_F5 || k.Key == VK_ESCAPE)) ||
                         (mods == ssAlt && k.Key == 'X');
      if (takes) Log.push_back("hot keys");
      return takes;
    });
    Main.Show();
    Tool.Show();
  }
  void TearDown() override {
    SetKeyHook(nullptr);
    Application->MainForm = nullptr;
    ResetSimulatedKeyboardState();
  }
  std::function<void(TControl*, uint16_t&, TShiftState)> Logger(std::string what) {
    return [this, what](TControl*, uint16_t& key, TShiftState) {
      if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) Log.push_back(what);
    };
  }
  std::function<void(TControl*, char16_t&)> TypedLogger(std::string what) {
    return [this, what](TControl*, char16_t& ch) {
      if (ch >= 0x20) Log.push_back(what);
    };
  }
  // Gives the keyboard to a control and clears what happened so far.
  void FocusOn(TWinControl* control) {
    TForm* form = GetParentForm(control);
    form->BringToFront();
    control->SetFocus();
    Application->ProcessMessages();
    Log.clear();
  }
  // Who took the stroke: the menu bar when it has the keyboard (it is left
  // again), else what the log says.
  std::string Who() {
    Application->ProcessMessages();
    if (MenuBarActive(&Main)) {
      // The open menu, then the bar (to the main window when no window
      // has the keyboard).
      for (int i = 0; i < 4 && MenuBarActive(&Main); ++i)
        if (!SimulateSystemKey(VK_ESCAPE, 0, u"\x1b")) SimulateSystemKeyTo(&Main, VK_ESCAPE, 0, u"\x1b");
      if (MenuBarActive(&Main)) return "menu, left open";
      return Log.empty() ? "menu" : "menu, " + Joined(Log);
    }
    // A button pressed by its letter is clicked once its pressed look was
    // shown.
    for (int i = 0; i < 30 && Log.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Application->ProcessMessages();
    }
    return Log.empty() ? "nobody" : Joined(Log);
  }
};

TEST_F(KeyRouting, EachKeyGoesFirstToTheControlThatUsesItThenTheWindowTheMenusAndTheHotKeys) {
  struct TCase {
    const char* Owner;
    uint16_t Key;
    TShiftState Shift;
    const char16_t* Text;
    const char* Who;
  };
  const TCase cases[] = {
      // The document: the menus and the hot keys first, then it types.
      {"document", 'A', 0, u"a", "document key"},
      {"document", 'A', ssCtrl, u"\x01", "hot keys"},
      {"document", VK_RETURN, 0, u"\r", "hot keys"},
      {"document", 'F', ssAlt, u"f", "menu"},
      {"document", 'E', ssAlt, u"e", "menu"},
      {"document", 'J', ssAlt, u"j", "document key"},  // no menu has J: dropped, never typed
      {"document", 'X', ssAlt, u"x", "hot keys"},
      {"document", 'F', ssAlt | ssShift, u"F", "document key"},  // no hot key: dropped
      {"document", VK_F10, 0, u"", "menu"},
      {"document", VK_F5, 0, u"", "hot keys"},
      // A text box of the main window keeps its typing and editing keys.
      {"box", 'A', 0, u"a", "box key, box typed"},
      {"box", VK_SPACE, 0, u" ", "box key, box typed"},
      {"box", 'A', ssCtrl, u"\x01", "box key"},
      {"box", 'V', ssCtrl, u"\x16", "box key"},
      {"box", 'Z', ssCtrl, u"\x1a", "box key"},
      {"box", VK_RETURN, 0, u"\r", "box key"},
      {"box", VK_BACK, 0, u"\b", "box key"},
      {"box", VK_DELETE, 0, u"\x7f", "box key"},
      {"box", VK_HOME, ssShift, u"", "box key"},
      {"box", VK_END, 0, u"", "box key"},
      {"box", VK_LEFT, ssCtrl | ssShift, u"", "box key"},
      {"box", VK_TAB, 0, u"\t", "box key"},  // the focus moves on; no tab in the document
      {"box", VK_F5, 0, u"", "hot keys"},
      {"box", 'F', ssAlt, u"f", "menu"},
      {"box", 'J', ssAlt, u"j", "box key"},  // dropped, never typed
      {"box", VK_F10, 0, u"", "menu"},
      // Escape: the box and the window first, the hot keys after them.
      {"box", VK_ESCAPE, 0, u"\x1b", "box key, hot keys"},
      // A list keeps its moving and choosing keys, and Enter and Delete stay
      // out of the document; its other keys are hot keys.
      {"list", VK_DOWN, 0, u"", "list key"},
      {"list", VK_NEXT, ssShift, u"", "list key"},
      {"list", 'G', 0, u"g", "list key"},
      {"list", VK_RETURN, 0, u"\r", "list key"},
      {"list", VK_DELETE, 0, u"\x7f", "list key"},
      {"list", 'A', ssCtrl, u"\x01", "hot keys"},
      {"list", 'E', ssAlt, u"e", "menu"},
      // The box of a combo box edits with the text box's keys (End and
      // Shift+Home choose no item); Up, Down, F4 and Alt+Down choose or
      // open the list.
      {"combo", VK_END, 0, u"", "combo key"},
      {"combo", VK_HOME, ssShift, u"", "combo key"},
      {"combo", 'A', ssCtrl, u"\x01", "combo key"},
      {"combo", 'Z', ssCtrl, u"\x1a", "combo key"},
      {"combo", VK_RETURN, 0, u"\r", "combo key"},
      {"combo", VK_DOWN, 0, u"", "combo key"},
      {"combo", VK_F5, 0, u"", "hot keys"},
      {"combo", 'F', ssAlt, u"f", "menu"},
      {"combo", 'Q', ssAlt, u"q", "combo key"},  // dropped, never typed
      // A button of the main window: Enter presses it.
      {"button", VK_RETURN, 0, u"\r", "button"},
      {"button", 'J', ssAlt, u"j", "nobody"},
      // A box of a tool window: its own keys, then the window's, then the
      // hot keys; the main window's menus are not its own.
      {"tool box", 'A', ssCtrl, u"\x01", "tool box key"},
      {"tool box", VK_RETURN, 0, u"\r", "tool box key, window"},
      {"tool box", 'G', ssAlt, u"g", "window"},
      {"tool box", 'F', ssAlt, u"f", "tool box key"},
      {"tool box", VK_F10, 0, u"", "tool box key"},
      {"tool box", VK_F5, 0, u"", "hot keys"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Owner) + " " + std::to_string(c.Key) + " " + std::to_string(c.Shift));
    const std::string owner = c.Owner;
    TWinControl* control = owner == "document" ? static_cast<TWinControl*>(Doc)
                           : owner == "box"    ? Box
                           : owner == "list"   ? static_cast<TWinControl*>(List)
                           : owner == "combo"  ? static_cast<TWinControl*>(Combo)
                           : owner == "button" ? static_cast<TWinControl*>(Button)
                                               : ToolBox;
    FocusOn(control);
    ASSERT_EQ(FocusedControl(), control);
    Doc->Typed.clear();
    ASSERT_TRUE(SimulateSystemKey(c.Key, c.Shift, c.Text));
    EXPECT_EQ(Who(), c.Who);
    if (control == Doc) {
      EXPECT_EQ(Doc->Typed, c.Key == 'A' && !c.Shift ? u"a" : u"") << "typed in the document";
    }
  }
}

TEST_F(KeyRouting, TheBoxesEditWithTheirKeysAndAltNeverTypes) {
  FocusOn(Box);
  Clipboard().SetAsText(u"pasted");
  for (const char ch : std::string("abc"))
    SimulateSystemKey(static_cast<uint16_t>(ch - 'a' + 'A'), 0, std::u16string(1, static_cast<char16_t>(ch)));
  SimulateSystemKey('J', ssAlt, u"j");
  EXPECT_EQ(Box->Text(), "abc");
  SimulateSystemKey('A', ssCtrl, u"\x01");
  SimulateSystemKey('V', ssCtrl, u"\x16");
  EXPECT_EQ(Box->Text(), "pasted") << "Ctrl+A selected the box's text, Ctrl+V replaced it";
  SimulateSystemKey('Z', ssCtrl, u"\x1a");
  EXPECT_EQ(Box->Text(), "abc") << "Ctrl+Z undid the paste in the box";
  SimulateSystemKey(VK_HOME, 0, u"");
  SimulateSystemKey(VK_END, ssShift, u"");
  SimulateSystemKey('X', 0, u"x");
  EXPECT_EQ(Box->Text(), "x") << "Shift+End selected what Home left after the caret";
  EXPECT_EQ(Joined(Log).find("hot keys"), std::string::npos) << Joined(Log);
  // End and Shift+Home select the text of a combo box's box, and what is
  // typed replaces it; no item is chosen meanwhile.
  FocusOn(Combo);
  const int item = Combo->ItemIndex();
  SimulateSystemKey(VK_END, 0, u"");
  SimulateSystemKey(VK_HOME, ssShift, u"");
  EXPECT_EQ(Combo->ItemIndex(), item);
  SimulateSystemKey('Q', ssAlt, u"q");
  SimulateSystemKey('T', ssShift, u"T");
  EXPECT_EQ(Combo->Text(), "T");
  EXPECT_EQ(FocusedControl(), Combo);
  EXPECT_EQ(Joined(Log).find("hot keys"), std::string::npos) << Joined(Log);
  // The label's letter focuses its box, the window's button letter presses
  // it; Alt letters of neither are dropped.
  FocusOn(ToolBox);
  SimulateSystemKey('N', ssAlt, u"n");
  EXPECT_EQ(FocusedControl(), NameBox);
  SimulateSystemKey('Q', ssAlt, u"q");
  EXPECT_EQ(NameBox->Text(), "");
  EXPECT_TRUE(Log.empty()) << Joined(Log);
}

TEST_F(KeyRouting, DeadKeysAndAltGrCharactersStillType) {
  for (TWinControl* control : {static_cast<TWinControl*>(Doc), static_cast<TWinControl*>(Box)}) {
    FocusOn(control);
    Doc->Typed.clear();
    // A dead key, then the character it made with the next key.
    SimulateDeadKey(control);
    ASSERT_TRUE(SimulateSystemKey('E', 0, u"\u00E9"));
    // AltGr+e on a German layout.
    ASSERT_TRUE(SimulateSystemAltGrKey(u"\u20AC"));
    // AltGr+q: "@".
    ASSERT_TRUE(SimulateSystemAltGrKey(u"@"));
    const std::u16string typed = control == Doc ? Doc->Typed : Utf8ToUtf16(Box->Text());
    EXPECT_EQ(typed, u"\u00E9\u20AC@");
    EXPECT_FALSE(MenuBarActive(&Main));
    EXPECT_EQ(Joined(Log).find("hot keys"), std::string::npos);
  }
}

// With no window manager a closed dialog leaves no window active; the keys
// still come to the main window, whose Alt letters open its menus.
TEST_F(KeyRouting, AltOpensTheMenusOfAWindowThatIsNotTheActiveOne) {
  FocusOn(Doc);
  DeactivateWindows();
  SimulateSystemKeyTo(&Main, 'J', ssAlt, u"j");
  SimulateSystemKeyTo(&Main, 'F', ssAlt, u"f");
  EXPECT_EQ(Who(), "menu, document key");
  EXPECT_EQ(Doc->Typed, u"");
  EXPECT_EQ(FocusedControl(), Doc) << "Escape gave the keys back to the document";
}

TEST_F(KeyRouting, AModalDialogKeepsEveryKeyFromTheMenusAndTheHotKeys) {
  TForm dialog(nullptr);
  auto* edit = new TEdit(&dialog);
  edit->SetParent(&dialog);
  edit->OnKeyDown = Logger("dialog box key");
  TModalDriver driver;
  driver.Then([&] {
    edit->SetFocus();
    Application->ProcessMessages();
    Log.clear();
    for (uint16_t key : {static_cast<uint16_t>(VK_F5), static_cast<uint16_t>(VK_F10)}) SimulateSystemKey(key, 0, u"");
    SimulateSystemKey('A', ssCtrl, u"\x01");
    SimulateSystemKey('F', ssAlt, u"f");
    EXPECT_FALSE(MenuBarActive(&Main));
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(Joined(Log), "dialog box key, dialog box key, dialog box key, dialog box key");
  EXPECT_EQ(edit->Text(), "");
}

// A label's letter in a dialog: its focus control (also as form data names
// it), else the box that follows it; a label followed by nothing but
// controls with letters of their own, up to the next label, names none.
TEST_F(KeyRouting, ALabelsLetterFocusesTheBoxItNames) {
  TForm dialog(nullptr);
  auto label = [&](const char* caption) {
    auto* l = new TLabel(&dialog);
    l->SetParent(&dialog);
    l->SetCaption(caption);
    return l;
  };
  auto box = [&] {
    auto* e = new TEdit(&dialog);
    e->SetParent(&dialog);
    return e;
  };
  TEdit* first = box();
  label("&City:");
  TEdit* city = box();
  TLabel* named = label("&Booklet size");
  auto* check = new TCheckBox(&dialog);
  check->SetParent(&dialog);
  check->SetCaption("Cut lines");
  label("Pages:");
  TEdit* pages = box();
  label("&Zip:");
  auto* zipCheck = new TCheckBox(&dialog);
  zipCheck->SetParent(&dialog);
  zipCheck->SetCaption("Abroad");
  // Form data names the focus control; the name is found once loaded.
  named->Name = "BookletLbl";
  pages->Name = "PagesEdt";
  TPropValue ident;
  ident.Kind = TPropValue::vkIdent;
  ident.Str = "PagesEdt";
  ASSERT_TRUE(named->SetProperty("FocusControl", ident));
  EXPECT_EQ(named->FocusControl, nullptr);
  named->Loaded();
  EXPECT_EQ(named->FocusControl, pages);
  TModalDriver driver;
  driver.Then([&] {
    first->SetFocus();
    Application->ProcessMessages();
    SimulateSystemKey('C', ssAlt, u"c");
    EXPECT_EQ(FocusedControl(), city);
    SimulateSystemKey('B', ssAlt, u"b");
    EXPECT_EQ(FocusedControl(), pages);
    SimulateSystemKey('Z', ssAlt, u"z");
    EXPECT_EQ(FocusedControl(), pages) << "the check box after the label has its own letter";
    EXPECT_FALSE(zipCheck->Checked());
    SimulateSystemKey('X', 0, u"x");
    EXPECT_EQ(pages->Text(), "x");
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(city->Text(), "");
}

// A one-line box, a combo box's too, selects its text when the program or
// the keyboard gives it the focus, so typing replaces the text; a click
// leaves the caret where it falls, and coming back to a window leaves the
// box as it was left.
TEST_F(KeyRouting, ABoxGivenTheFocusSelectsItsTextButNotOnAClickOrAComeback) {
  auto type = [](char16_t c) {
    SimulateSystemKey(0, 0, std::u16string(1, c));
    Application->ProcessMessages();
  };
  Box->SetText("old");
  FocusOn(Box);
  type(u'n');
  EXPECT_EQ(Box->Text(), "n");
  FocusOn(Combo);
  type(u't');
  EXPECT_EQ(Combo->Text(), "t");
  FocusOn(List);
  SimulateClickFocus(Box);
  SimulateClick(Box, 2, Box->Height() / 2);
  Application->ProcessMessages();
  ASSERT_EQ(FocusedControl(), Box);
  type(u'y');
  EXPECT_EQ(Box->Text(), "yn") << "a click selected the text";
  ToolBox->SetText("abc");
  FocusOn(ToolBox);
  SimulateSystemKey(VK_END, 0, u"");
  FocusOn(Box);
  Tool.BringToFront();
  Application->ProcessMessages();
  ASSERT_EQ(FocusedControl(), ToolBox);
  type(u'd');
  EXPECT_EQ(ToolBox->Text(), "abcd") << "coming back to the window selected the text";
}

// A letter that several controls of a dialog mark (a label's box, a button,
// a check box) presses none of them: each Alt+letter moves the focus to the
// next, round; a control hidden or disabled is not among them, and a letter
// that one control marks acts at once.
TEST_F(KeyRouting, ALetterThatSeveralControlsMarkMovesTheFocusAmongThem) {
  TForm dialog(nullptr);
  TLog clicks;
  auto add = [&](auto* c, const char* caption) {
    c->SetParent(&dialog);
    c->SetCaption(caption);
    return c;
  };
  TEdit* other = add(new TEdit(&dialog), "");
  add(new TLabel(&dialog), "&Printer:");
  auto* printer = add(new TComboBox(&dialog), "");
  auto* properties = add(new TButton(&dialog), "&Properties...");
  auto* pin = add(new TCheckBox(&dialog), "&Pin it");
  auto* go = add(new TButton(&dialog), "&Go");
  properties->OnClick = [&](TControl*) { clicks.push_back("properties"); };
  pin->OnClick = [&](TControl*) { clicks.push_back("pin"); };
  go->OnClick = [&](TControl*) { clicks.push_back("go"); };
  // A button pressed through the toolkit's own shortcut is clicked once its
  // pressed look was shown: wait long enough to see it.
  auto altLetter = [](char16_t letter, const char16_t* text) {
    SimulateSystemKey(letter, ssAlt, text);
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Application->ProcessMessages();
    }
  };
  TModalDriver driver;
  driver.Then([&] {
    other->SetFocus();
    Application->ProcessMessages();
    const TWinControl* round[] = {printer, properties, pin, printer, properties};
    for (const TWinControl* expected : round) {
      altLetter('P', u"p");
      EXPECT_EQ(FocusedControl(), expected);
    }
    EXPECT_EQ(Joined(clicks), "");
    EXPECT_FALSE(pin->Checked());
    // From a control that has another letter, the first of them again.
    go->SetFocus();
    altLetter('P', u"p");
    EXPECT_EQ(FocusedControl(), printer);
    // Hidden and disabled controls mark nothing: the button is the only one.
    pin->SetVisible(false);
    printer->SetEnabled(false);
    altLetter('P', u"p");
    EXPECT_EQ(FocusedControl(), properties);
    EXPECT_EQ(Joined(clicks), "properties");
    // A letter of one control acts at once.
    altLetter('G', u"g");
    EXPECT_EQ(Joined(clicks), "properties, go");
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(driver.Done());
}

// Tab stops where a control has a tab stop: a button without one (as form
// text says "TabStop = False") and a label are passed over, a group of radio
// buttons is one stop, on its checked button (its first while none is);
// the arrows move within the group and check the button they come to,
// which then has the stop.  A multi-line box passes Tab on as the others
// do.  A click still focuses a control without a stop.
TEST_F(KeyRouting, TabStopsOncePerRadioGroupAndNeverWhereATabStopIsOff) {
  TForm dialog(nullptr);
  auto add = [&](auto* c, TWinControl* parent, int top, const char* caption) {
    c->SetParent(parent);
    c->SetBounds(10, top, 120, 22);
    c->SetCaption(caption);
    return c;
  };
  dialog.SetBounds(0, 0, 300, 420);
  TEdit* first = add(new TEdit(&dialog), &dialog, 10, "");
  TButton* noStop = add(new TButton(&dialog), &dialog, 40, "Pick");
  TPropValue off;
  off.Kind = TPropValue::vkBoolean;
  ASSERT_TRUE(noStop->SetProperty("TabStop", off));
  add(new TLabel(&dialog), &dialog, 70, "&Size:");
  auto* sizes = add(new TPanel(&dialog), &dialog, 100, "");
  sizes->SetBounds(10, 100, 200, 90);
  TRadioButton* size[3];
  for (int i = 0; i < 3; ++i) size[i] = add(new TRadioButton(&dialog), sizes, 4 + 28 * i, "Size");
  size[1]->SetChecked(true);
  auto* kinds = add(new TPanel(&dialog), &dialog, 200, "");
  kinds->SetBounds(10, 200, 200, 60);
  TRadioButton* kind[2];
  for (int i = 0; i < 2; ++i) kind[i] = add(new TRadioButton(&dialog), kinds, 4 + 28 * i, "Kind");
  TCheckBox* check = add(new TCheckBox(&dialog), &dialog, 270, "Check");
  TMemo* memo = add(new TMemo(&dialog), &dialog, 300, "");
  TEdit* last = add(new TEdit(&dialog), &dialog, 330, "");
  TModalDriver driver;
  driver.Then([&] {
    auto press = [](uint16_t key, TShiftState shift = 0) {
      SimulateSystemKey(key, shift, key == VK_TAB ? u"\t" : u"");
      Application->ProcessMessages();
      return FocusedControl();
    };
    first->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(press(VK_TAB), size[1]) << "the checked button of the group";
    EXPECT_EQ(press(VK_TAB), kind[0]) << "the first of a group with none checked";
    EXPECT_EQ(press(VK_TAB), check);
    EXPECT_EQ(press(VK_TAB), memo);
    EXPECT_EQ(press(VK_TAB), last) << "a multi-line box types no Tab";
    EXPECT_EQ(memo->Caption(), "");
    EXPECT_EQ(press(VK_TAB), first) << "round";
    EXPECT_EQ(press(VK_TAB, ssShift), last);
    EXPECT_EQ(press(VK_TAB, ssShift), memo);
    EXPECT_EQ(press(VK_TAB, ssShift), check);
    EXPECT_EQ(press(VK_TAB, ssShift), kind[0]);
    EXPECT_EQ(press(VK_TAB, ssShift), size[1]);
    // The arrows move within the group and check; Tab leaves it from there
    // and comes back to the newly checked button.
    EXPECT_EQ(press(VK_DOWN), size[2]);
    EXPECT_TRUE(size[2]->Checked());
    EXPECT_FALSE(size[1]->Checked());
    EXPECT_EQ(press(VK_TAB), kind[0]);
    EXPECT_EQ(press(VK_TAB, ssShift), size[2]);
    EXPECT_EQ(press(VK_UP), size[1]);
    EXPECT_TRUE(size[1]->Checked());
    // A button checked from code takes its group's stop as well.
    size[0]->SetChecked(true);
    first->SetFocus();
    EXPECT_EQ(press(VK_TAB), size[0]);
    // Without a tab stop, still a click's.
    SimulateClickFocus(noStop);
    SimulateClick(noStop, 3, 3);
    Application->ProcessMessages();
    EXPECT_EQ(FocusedControl(), noStop);
    EXPECT_EQ(press(VK_TAB), size[0]);
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(driver.Done());
}

// The arrows go through a radio group in Tab order and round, wherever its
// buttons stand: in a row, Down goes on as Right does and Up comes back as
// Left does; a disabled button is passed over.  Each button reached is
// checked, and a key with Ctrl moves nothing.
TEST_F(KeyRouting, TheArrowsGoThroughARadioGroupInTabOrderRound) {
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 400, 200);
  auto* row = new TPanel(&dialog);
  row->SetParent(&dialog);
  row->SetBounds(10, 10, 380, 40);
  TRadioButton* align[4];
  for (int i = 0; i < 4; ++i) {
    align[i] = new TRadioButton(&dialog);
    align[i]->SetParent(row);
    align[i]->SetBounds(4 + 90 * i, 8, 80, 22);
    align[i]->SetCaption("Align");
  }
  align[2]->SetEnabled(false);
  TModalDriver driver;
  driver.Then([&] {
    auto press = [&](uint16_t key, TShiftState shift = 0) {
      SimulateSystemKey(key, shift, u"");
      Application->ProcessMessages();
      const TControl* at = FocusedControl();
      int i = 0;
      while (i < 4 && align[i] != at) ++i;
      return i < 4 && align[i]->Checked() ? i : -1;
    };
    align[0]->SetChecked(true);
    align[0]->SetFocus();
    Application->ProcessMessages();
    const std::vector<int> seen = {press(VK_DOWN),  press(VK_DOWN), press(VK_DOWN), press(VK_UP),
                                   press(VK_RIGHT), press(VK_LEFT), press(VK_LEFT), press(VK_DOWN, ssCtrl)};
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 0, 3, 0, 3, 1, 1}));
    EXPECT_FALSE(align[0]->Checked());
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(driver.Done());
}

// A scroll bar a form places is a field: its label's letter and Tab reach
// it, the arrows move it (and tell its owner), a click leaves the keyboard
// where it was.
TEST_F(KeyRouting, AFormsScrollBarIsAFieldItsLabelAndTabReachAndTheArrowsMove) {
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 300, 200);
  auto* first = new TEdit(&dialog);
  first->SetParent(&dialog);
  first->SetBounds(10, 10, 120, 22);
  auto* label = new TLabel(&dialog);
  label->SetParent(&dialog);
  label->SetBounds(10, 40, 120, 18);
  label->SetCaption("Underline &boldness:");
  auto* bar = new TScrollBar(&dialog);
  bar->SetParent(&dialog);
  bar->SetBounds(10, 60, 150, 18);
  bar->SetParams(2, 0, 10);
  bar->Loaded();
  int changes = 0;
  bar->OnChange = [&](TControl*) { ++changes; };
  TModalDriver driver;
  driver.Then([&] {
    first->SetFocus();
    Application->ProcessMessages();
    SimulateSystemKey('B', ssAlt, u"b");
    Application->ProcessMessages();
    EXPECT_EQ(FocusedControl(), bar);
    for (uint16_t key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}) {
      SimulateSystemKey(key, 0, u"");
      Application->ProcessMessages();
    }
    EXPECT_EQ(bar->Position(), 4);
    EXPECT_EQ(changes, 4);
    SimulateSystemKey(VK_TAB, ssShift, u"\t");
    Application->ProcessMessages();
    EXPECT_EQ(FocusedControl(), first);
    SimulateSystemKey(VK_TAB, 0, u"\t");
    Application->ProcessMessages();
    EXPECT_EQ(FocusedControl(), bar);
    first->SetFocus();
    SimulateClickFocus(bar);
    Application->ProcessMessages();
    EXPECT_EQ(FocusedControl(), first);
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(driver.Done());
}

// Ctrl+Tab and Ctrl+PageDown show the next page of a window with a page
// strip, Ctrl+Shift+Tab and Ctrl+PageUp the one before, round, passing
// over a disabled tab; the keyboard goes to the first field of the page
// shown, wherever it was (a text box keeps no such key).  A strip of radio
// buttons without pages of their own moves its check, and the keyboard
// goes to the field after the strip.  A window without a strip takes no
// such key.
TEST_F(KeyRouting, CtrlTabChangesTheDialogsPageAndTheKeyboardGoesToItsFirstField) {
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 400, 300);
  TButton* tabs[3];
  TPanel* pages[3];
  TEdit* fields[3];
  int shown = -1;
  auto showPage = [&](int p) {
    shown = p;
    for (int i = 0; i < 3; ++i) {
      pages[i]->SetVisible(i == p);
      tabs[i]->SetEnabled(i != p);
    }
  };
  for (int i = 0; i < 3; ++i) {
    tabs[i] = new TButton(&dialog);
    tabs[i]->SetParent(&dialog);
    tabs[i]->SetBounds(10 + 90 * i, 10, 80, 22);
    pages[i] = new TPanel(&dialog);
    pages[i]->SetParent(&dialog);
    pages[i]->SetBounds(10, 40, 300, 100);
    auto* label = new TLabel(&dialog);
    label->SetParent(pages[i]);
    label->SetCaption("&Width:");
    fields[i] = new TEdit(&dialog);
    fields[i]->SetParent(pages[i]);
    fields[i]->SetBounds(100, 10, 100, 22);
    SetPageSelector(tabs[i], pages[i]);
    tabs[i]->OnClick = [&showPage, i](TControl*) { showPage(i); };
  }
  // The lower strip: two radio buttons that change what one list shows.
  auto* strip = new TPanel(&dialog);
  strip->SetParent(&dialog);
  strip->SetBounds(10, 150, 300, 30);
  TRadioButton* views[2];
  for (int i = 0; i < 2; ++i) {
    views[i] = new TRadioButton(&dialog);
    views[i]->SetParent(strip);
    views[i]->SetBounds(4 + 100 * i, 4, 90, 20);
    SetPageSelector(views[i]);
  }
  views[0]->SetChecked(true);
  auto* list = new TListBox(&dialog);
  list->SetParent(&dialog);
  list->SetBounds(10, 190, 300, 60);
  auto* ok = new TButton(&dialog);
  ok->SetParent(&dialog);
  ok->SetBounds(10, 260, 80, 22);
  showPage(0);
  TModalDriver driver;
  driver.Then([&] {
    auto press = [&](uint16_t key, TShiftState shift) {
      SimulateSystemKey(key, shift, key == VK_TAB ? u"\t" : u"");
      Application->ProcessMessages();
      return shown;
    };
    fields[0]->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(press(VK_TAB, ssCtrl), 1);
    EXPECT_EQ(FocusedControl(), fields[1]);
    EXPECT_EQ(fields[1]->Caption(), "") << "the key typed nothing";
    ok->SetFocus();
    EXPECT_EQ(press(VK_NEXT, ssCtrl), 2);
    EXPECT_EQ(FocusedControl(), fields[2]);
    EXPECT_EQ(press(VK_TAB, ssCtrl), 0) << "round";
    EXPECT_EQ(press(VK_TAB, ssCtrl | ssShift), 2);
    EXPECT_EQ(press(VK_PRIOR, ssCtrl), 1);
    EXPECT_EQ(FocusedControl(), fields[1]);
    // A disabled tab is passed over.
    showPage(0);
    tabs[1]->SetEnabled(false);
    EXPECT_EQ(press(VK_TAB, ssCtrl), 2);
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(driver.Done());

  // Only the strip of radio buttons left: it moves its check.
  for (int i = 0; i < 3; ++i) tabs[i]->SetVisible(false);
  TLog changes;
  for (int i = 0; i < 2; ++i) views[i]->OnClick = [&changes, i](TControl*) { changes.push_back(std::to_string(i)); };
  driver.Then([&] {
    ok->SetFocus();
    Application->ProcessMessages();
    SimulateSystemKey(VK_TAB, ssCtrl, u"\t");
    Application->ProcessMessages();
    EXPECT_TRUE(views[1]->Checked());
    EXPECT_EQ(FocusedControl(), list) << "the field after the strip";
    SimulateSystemKey(VK_PRIOR, ssCtrl, u"");
    Application->ProcessMessages();
    EXPECT_TRUE(views[0]->Checked());
    EXPECT_EQ(Joined(changes), "1, 0");
    dialog.SetModalResult(mrOk);
  });
  dialog.ShowModal();
  EXPECT_TRUE(driver.Done());

  // A window without a strip: the keys pass on (here to the tool box, which
  // logs what it gets) and nothing moves.
  FocusOn(ToolBox);
  SimulateSystemKey(VK_NEXT, ssCtrl, u"");
  EXPECT_EQ(Who(), "tool box key");
  EXPECT_EQ(FocusedControl(), ToolBox);
}

TEST(KeyRoutingSteps, TheOrderOfTheStepsForEachKindOfControl) {
  const TKeyStroke ctrlA{'A', ssCtrl, false, false, 1, false};
  const TKeyStroke enter{VK_RETURN, 0, false, false, u'\r', false};
  const TKeyStroke altF{'F', ssAlt, false, false, u'f', false};
  const TKeyStroke euro{0, 0, false, false, 0x20AC, false};
  // The box's own key never reaches the hot keys.
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuTextBox, true, false, true, ctrlA), ksOwn);
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuDocument, false, false, true, ctrlA), ksHotKeys | ksControl);
  // Enter outside a document: the control, then the window's buttons.
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuNone, false, false, true, enter), ksControl | ksDialog);
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuDocument, false, false, true, enter), ksHotKeys | ksControl | ksDialog);
  // Alt+F: the main window's menus, a dialog's access keys; never typed.
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuDocument, false, false, true, altF), ksMenu | ksHotKeys | ksControl);
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuNone, false, true, false, altF), ksAccessKey | ksControl);
  // An AltGr character types wherever a character does.
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuTextBox, true, false, true, euro), ksOwn | ksTypes);
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuDocument, false, false, true, euro), ksHotKeys | ksControl | ksTypes);
  // The page keys: a dialog's page strip first; a document and a box that
  // takes every key keep them.
  const TKeyStroke ctrlTab{VK_TAB, ssCtrl, false, false, u'\t', false};
  const TKeyStroke ctrlPgUp{VK_PRIOR, ssCtrl, false, false, 0, false};
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuTextBox, false, true, false, ctrlTab), ksPage | ksControl);
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuList, false, false, false, ctrlPgUp), ksPage | ksHotKeys | ksControl);
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuDocument, false, false, true, ctrlPgUp), ksHotKeys | ksControl);
  EXPECT_EQ(KeyDownSteps(TKeyUse::kuAllKeys, true, true, false, ctrlTab), ksOwn);
  for (const TKeyStroke& k : {ctrlTab, ctrlPgUp, TKeyStroke{VK_TAB, ssCtrl | ssShift, false, false, u'\t', false},
                              TKeyStroke{VK_NEXT, ssCtrl, false, false, 0, false}})
    EXPECT_TRUE(IsPageKey(k)) << k.Key << " " << k.Shift;
  for (const TKeyStroke& k :
       {TKeyStroke{VK_TAB, 0, false, false, u'\t', false}, TKeyStroke{VK_TAB, ssCtrl | ssAlt, false, false, 0, false},
        TKeyStroke{VK_NEXT, ssCtrl | ssShift, false, false, 0, false}, TKeyStroke{VK_NEXT, 0, false, false, 0, false}})
    EXPECT_FALSE(IsPageKey(k)) << k.Key << " " << k.Shift;
  EXPECT_EQ(AccessKeyOf(u"Save &As..."), u'A');
  EXPECT_EQ(AccessKeyOf(u"Fish && &chips"), u'C');
  EXPECT_EQ(AccessKeyOf(u"R&&D"), 0);
}

}  // namespace
