#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/DialogFocus.h"
#include "platform/controls/FormList.h"
#include "platform/controls/FormReader.h"
#include "platform/controls/Forms.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"

namespace {

// Builds binary form data by hand.
struct TFormData {
  std::string Bytes = "TPF0";
  void Str(const std::string& s) {
    Bytes += static_cast<char>(s.size());
    Bytes += s;
  }
  void Begin(const std::string& cls, const std::string& name) {
    Str(cls);
    Str(name);
  }
  void Int(const std::string& prop, int16_t v) {
    Str(prop);
    Bytes += '\x03';
    Bytes.append(reinterpret_cast<const char*>(&v), 2);
  }
  void Text(const std::string& prop, const std::string& v) {
    Str(prop);
    Bytes += '\x06';
    Str(v);
  }
  void Bool(const std::string& prop, bool v) {
    Str(prop);
    Bytes += v ? '\x09' : '\x08';
  }
  void End() { Bytes += '\0'; }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(Bytes.data()); }
};

TEST(FormReader, BuildsComponentsWithTheirPropertiesAndParents) {
  TFormData d;
  d.Begin("TAboutForm", "AboutForm");
  d.Text("Caption", "About");
  d.Int("ClientWidth", 300);
  d.Int("NotAProperty", 5);  // ignored
  d.End();                   // end of the form's properties
  d.Begin("TPanel", "Panel1");
  d.Int("Left", 4);
  d.End();  // the panel's properties
  d.Begin("TButton", "OkButton");
  d.Text("Caption", "OK");
  d.Int("ModalResult", 1);
  d.Int("Width", 75);
  d.End();  // the button's properties
  d.End();  // the button's children
  d.End();  // the panel's children
  d.Begin("TUnknownGadget", "Gadget");
  d.Int("Left", 1);
  d.End();
  d.Begin("TLabel", "Inside");  // inside the unknown object: skipped too
  d.End();
  d.End();
  d.End();  // the gadget's children
  d.Begin("TCheckBox", "Check");
  d.Bool("Checked", true);
  d.End();
  d.End();
  d.End();  // the form's children

  TForm form(nullptr);
  std::string error;
  ASSERT_TRUE(ReadComponentData(&form, d.Data(), d.Bytes.size(), &error)) << error;
  EXPECT_EQ(form.Caption(), "About");
  EXPECT_EQ(form.ClientWidth(), 300);
  auto* panel = form.Find<TPanel>("Panel1");
  auto* ok = form.Find<TButton>("okbutton");
  ASSERT_TRUE(panel && ok);
  EXPECT_EQ(ok->Parent(), panel);
  EXPECT_EQ(panel->Parent(), &form);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(ok->ModalResult, mrOk);
  EXPECT_EQ(ok->Width(), 75);
  EXPECT_EQ(form.FindComponent("Gadget"), nullptr);
  EXPECT_EQ(form.FindComponent("Inside"), nullptr);
  ASSERT_NE(form.Find<TCheckBox>("Check"), nullptr);
  EXPECT_TRUE(form.Find<TCheckBox>("Check")->Checked());
}

// The controls whose form text gives a Tab order are reached in that
// order, in the places they have among the controls; the others keep
// theirs.  Hiding the first field in turn walks the order.
TEST(FormReader, TheTabOrderOfTheFormTextDecidesTheOrderOfTheFields) {
  TFormData d;
  d.Begin("TForm", "Form");
  d.End();
  const std::pair<const char*, int16_t> controls[] = {{"Plus", 3}, {"Edit", -1}, {"Accept", 0}, {"Cancel", 1}};
  for (const auto& [name, order] : controls) {
    d.Begin(std::string(name) == "Edit" ? "TEdit" : "TButton", name);
    if (order >= 0) d.Int("TabOrder", order);
    d.End();
    d.End();
  }
  d.End();
  TForm form(nullptr);
  std::string error;
  ASSERT_TRUE(ReadComponentData(&form, d.Data(), d.Bytes.size(), &error)) << error;
  std::vector<std::string> order;
  while (TWinControl* first = FirstField(form)) {
    order.push_back(first->Name);
    first->SetVisible(false);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Accept", "Edit", "Cancel", "Plus"}));
}

TEST(FormReader, MalformedDataFailsWithoutCrashing) {
  TFormData d;
  d.Begin("TForm", "F");
  d.Text("Caption", "x");
  const std::string full = d.Bytes;
  for (size_t cut = 0; cut < full.size(); ++cut) {
    TForm form(nullptr);
    EXPECT_FALSE(ReadComponentData(&form, reinterpret_cast<const uint8_t*>(full.data()), cut));
  }
  std::string longer = "TPF0\x05TForm\x01" "F\x07" "Caption\x0C\xFF\xFF\xFF\x7F";
  TForm form(nullptr);
  std::string error;
  EXPECT_FALSE(ReadComponentData(&form, reinterpret_cast<const uint8_t*>(longer.data()), longer.size(), &error));
  EXPECT_FALSE(error.empty());
}

// A key the control does not use goes to the hook before the control; the
// keys it types and edits with go to it alone.
TEST(Controls, KeyStrokesReachTheHookBeforeTheControlUnlessTheControlUsesThem) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  form.Show();
  std::vector<std::string> log;
  SetKeyHook([&](TControl* c, const TKeyStroke& k) {
    if (k.Up) return false;
    log.push_back("hook " + std::to_string(k.Key) + " " + std::to_string(k.Shift));
    return k.Key == VK_F5;  // the hot key F5 is taken by the hook
  });
  edit->OnKeyDown = [&](TControl*, uint16_t& key, TShiftState) { log.push_back("down " + std::to_string(key)); };
  SimulateKey(edit, VK_F5, ssCtrl | ssShift);
  SimulateKey(edit, 'A', 0, u'a');
  SimulateKey(edit, VK_F6, 0);
  SetKeyHook(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"hook 116 5", "down 65", "hook 117 0", "down 117"}));
  EXPECT_EQ(edit->Text(), "a");
}

// A pop-up menu over the window takes no focus from the control under it:
// the control is not told it left and came back (its caret stays).
TEST(Controls, APopupMenuLeavesTheFocusWhereItWas) {
  struct TCounting : TCustomControl {
    using TCustomControl::TCustomControl;
    int Enters = 0, Exits = 0;
    void DoEnter() override { ++Enters; }
    void DoExit() override { ++Exits; }
  };
  TForm form(nullptr);
  auto* control = new TCounting(&form);
  control->SetParent(&form);
  SimulatePopupFocusChange(control, false);
  SimulatePopupFocusChange(control, true);
  EXPECT_EQ(control->Enters, 0);
  EXPECT_EQ(control->Exits, 0);
}

// A window opens with the keyboard on its first field: a page strip in
// front of its pages, a hidden page, a disabled box and a label are passed
// over; a window shown again keeps the control it had, and what OnShow
// chooses wins.
TEST(Controls, AWindowOpensWithTheKeyboardOnItsFirstField) {
  TForm form(nullptr);
  auto add = [&form](TWinControl* c, TWinControl* parent) {
    c->SetParent(parent ? parent : &form);
    return c;
  };
  add(new TLabel(&form), nullptr)->SetCaption("&Width:");
  for (TWinControl* tab : {add(new TButton(&form), nullptr), add(new TRadioButton(&form), nullptr)})
    SetPageSelector(tab);
  TWinControl* hiddenPage = add(new TPanel(&form), nullptr);
  add(new TEdit(&form), hiddenPage);
  hiddenPage->SetVisible(false);
  TWinControl* page = add(new TPanel(&form), nullptr);
  add(new TEdit(&form), page)->SetEnabled(false);
  TWinControl* width = add(new TEdit(&form), page);
  TWinControl* ok = add(new TButton(&form), nullptr);
  EXPECT_EQ(FirstField(form), width);

  form.Show();
  EXPECT_EQ(form.ActiveControl(), width);
  ok->SetFocus();
  form.Hide();
  form.Show();
  EXPECT_EQ(form.ActiveControl(), ok) << "shown again";
  form.Hide();

  // A window of page selectors only has no first field.
  TForm strip(nullptr);
  TWinControl* tabs[2] = {add(new TButton(&strip), &strip), add(new TButton(&strip), &strip)};
  for (TWinControl* tab : tabs) SetPageSelector(tab);
  EXPECT_EQ(FirstField(strip), nullptr);
  strip.OnShow = [&tabs](TForm*) { tabs[1]->SetFocus(); };
  strip.Show();
  EXPECT_EQ(strip.ActiveControl(), tabs[1]);
  strip.Hide();
}

TEST(Controls, MouseEventsAndClicksOfASelfPaintedControl) {
  TForm form(nullptr);
  auto* box = new TPaintBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 50, 50);
  form.Show();
  std::vector<std::string> log;
  box->OnMouseDown = [&](TControl*, TMouseButton b, TShiftState s, int x, int y) {
    log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(s & (ssShift | ssLeft)) + " " +
                  std::to_string(x) + "," + std::to_string(y));
  };
  box->OnClick = [&](TControl*) { log.push_back("click"); };
  SimulateClick(box, 5, 6, ssShift);
  SimulateMouseDown(box, TMouseButton::mbLeft, 5, 5);
  SimulateMouseUp(box, TMouseButton::mbLeft, 80, 80);  // released outside: no click
  EXPECT_EQ(log, (std::vector<std::string>{"down 0 9 5,6", "click", "down 0 8 5,5"}));
}

}  // namespace

// Texts written with "\r" line ends (the interface texts' [br]) show their
// lines; "&&" stays one "&" and a lone "&" marks the access key.
TEST(Controls, ALabelShowsCarriageReturnLineEndsAsLines) {
  TForm form(nullptr);
  TLabel label(&form);
  const struct {
    const char* Caption;
    const char* Shown;
  } cases[] = {
      {"Words: 6\rLines: 3", "Words: 6\nLines: 3"},
      {"One\r\nTwo\r\rThree", "One\nTwo\n\nThree"},
      {"Save && &Close\r", "Save & Close\n"},
      {"Plain", "Plain"},
  };
  for (const auto& c : cases) {
    label.SetCaption(c.Caption);
    EXPECT_EQ(LabelShownText(label), c.Shown) << c.Caption;
    EXPECT_EQ(label.Caption(), c.Caption);
  }
}

// A label draws the letter its caption marks underlined, as buttons do,
// under that letter alone: "Save && &Close" differs from "Save && Close"
// only in a short stroke under the right half of the text ("&&" marks
// nothing), and a caption set again without a letter loses the stroke.
TEST(Controls, ALabelUnderlinesTheLetterItsCaptionMarks) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 80);
  TLabel label(&form);
  label.SetParent(&form);
  label.SetBounds(10, 10, 240, 40);
  form.Show();
  auto picture = [&](const char* caption) {
    label.SetCaption(caption);
    TBitmap b;
    GrabWindowImage(label, b);
    return b;
  };
  struct TBox {
    int32_t Left = INT32_MAX, Top = INT32_MAX, Right = -1, Bottom = -1, Count = 0;
    void Add(int32_t x, int32_t y) {
      Left = std::min(Left, x), Top = std::min(Top, y), Right = std::max(Right, x), Bottom = std::max(Bottom, y);
      ++Count;
    }
  };
  TBitmap plain = picture("Save && Close");
  TBitmap marked = picture("Save && &Close");
  ASSERT_EQ(plain.Width(), marked.Width());
  TBox ink, changed;
  const uint32_t paper = plain.ScanLine(0)[0];
  for (int32_t y = 0; y < plain.Height(); ++y)
    for (int32_t x = 0; x < plain.Width(); ++x) {
      if (plain.ScanLine(y)[x] != paper) ink.Add(x, y);
      if (plain.ScanLine(y)[x] != marked.ScanLine(y)[x]) changed.Add(x, y);
    }
  ASSERT_GT(ink.Count, 0);
  ASSERT_GT(changed.Count, 0) << "no underline";
  const int32_t width = ink.Right - ink.Left;
  EXPECT_GE(changed.Top, (ink.Top + ink.Bottom) / 2);
  EXPECT_LE(changed.Bottom - changed.Top, 3);
  EXPECT_GT(changed.Left, ink.Left + width / 2);
  EXPECT_LT(changed.Right - changed.Left, width / 4);
  EXPECT_EQ(LabelShownText(label), "Save & Close");
  // Set again without a letter: the stroke goes.
  TBitmap unmarked = picture("Save && Close");
  for (int32_t y = 0; y < plain.Height(); ++y)
    ASSERT_EQ(std::memcmp(plain.ScanLine(y), unmarked.ScanLine(y), plain.Width() * sizeof(uint32_t)), 0) << y;
  // A pane that sets the same caption at every refresh paints nothing; a
  // letter that moves in the same text paints again.
  auto paintsAfter = [&](const char* caption) {
    Application->ProcessMessages();
    const int before = LabelPaintCount(label);
    label.SetCaption(caption);
    Application->ProcessMessages();
    return LabelPaintCount(label) - before;
  };
  label.SetCaption("&Results:");
  EXPECT_EQ(paintsAfter("&Results:"), 0);
  EXPECT_GT(paintsAfter("R&esults:"), 0);
}

namespace {
struct TFirstKindForm : TForm {
  using TForm::TForm;
  const char* ClassName() const override { return "TFirstKindForm"; }
};
struct TDerivedKindForm : TFirstKindForm {
  using TFirstKindForm::TFirstKindForm;
  const char* ClassName() const override { return "TDerivedKindForm"; }
};
}  // namespace

TEST(FormList, FindsTheOpenFormMadeLastByClassAndByName) {
  EXPECT_EQ(FindOpenForm<TFirstKindForm>(), nullptr);
  EXPECT_EQ(FindOpenForm("TFirstKindForm"), nullptr);
  auto first = std::make_unique<TFirstKindForm>(nullptr);
  auto other = std::make_unique<TForm>(nullptr);
  auto second = std::make_unique<TFirstKindForm>(nullptr);
  EXPECT_EQ(FindOpenForm<TFirstKindForm>(), second.get());
  EXPECT_EQ(FindOpenForm("TFirstKindForm"), second.get());
  EXPECT_EQ(FindOpenForm<TDerivedKindForm>(), nullptr);
  // A derived form answers for its base class but only under its own name.
  auto derived = std::make_unique<TDerivedKindForm>(nullptr);
  EXPECT_EQ(FindOpenForm<TFirstKindForm>(), derived.get());
  EXPECT_EQ(FindOpenForm("TFirstKindForm"), second.get());
  EXPECT_EQ(FindOpenForm("TDerivedKindForm"), derived.get());
  derived.reset();
  // Destroying the last one uncovers the one made before it.
  second.reset();
  EXPECT_EQ(FindOpenForm<TFirstKindForm>(), first.get());
  first.reset();
  EXPECT_EQ(FindOpenForm<TFirstKindForm>(), nullptr);
  EXPECT_EQ(FindOpenForm("TFirstKindForm"), nullptr);
}
