// A disabled control of any kind takes no mouse or key input and paints its
// disabled look; disabling its parent does the same.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/input/App.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"

namespace {

// One kind of control: how it is made, what the user does to it, and the
// state that input would change.
struct TKindCase {
  const char* Name;
  std::function<TControl*(TWinControl* parent)> Make;
  // Runs twice on one control, first disabled and then enabled. Its steps must leave a net change
  // when they get through, since only the state at the end is compared.
  std::function<void(TControl*)> Use;
  std::function<std::string(TControl*)> State;
};

// SetUp zeroes this once per test, not per control, so it keeps growing from kind to kind. Only a
// difference from an earlier snapshot means anything.
int gClicks = 0;

std::string Clicks() { return "clicks " + std::to_string(gClicks); }

// The style is set before Height() is read, so the box keeps the height it has in that style. Item
// 0 is chosen before OnChange is attached, so the setup itself counts no change.
TComboBox* Combo(TWinControl* parent, TComboBoxStyle style) {
  auto* c = new TComboBox(parent);
  c->SetParent(parent);
  c->SetStyle(style);
  c->SetBounds(10, 10, 120, c->Height());
  for (const char* item : {"one", "two", "three"}) c->AddItem(item);
  c->SetItemIndex(0);
  c->OnChange = [](TControl*) { ++gClicks; };
  return c;
}

const TKindCase kCases[] = {
    {"button",
     [](TWinControl* p) -> TControl* {
       auto* b = new TButton(p);
       b->SetParent(p);
       b->SetBounds(10, 10, 80, 24);
       b->SetCaption("&Press");
       b->OnClick = [](TControl*) { ++gClicks; };
       return b;
     },
     [](TControl* c) {
       SimulateClick(c, 5, 5);
       SimulateKey(c, VK_SPACE, 0, u' ');
     },
     [](TControl*) { return Clicks(); }},
    {"check box",
     [](TWinControl* p) -> TControl* {
       auto* b = new TCheckBox(p);
       b->SetParent(p);
       b->SetBounds(10, 10, 120, 19);
       b->SetCaption("&Tick");
       b->OnClick = [](TControl*) { ++gClicks; };
       return b;
     },
     [](TControl* c) {
       // If both inputs land, the second tick undoes the first and Checked() is back where it was.
       // The click count in the state still shows the difference.
       SimulateClick(c, 5, 9);
       SimulateKey(c, VK_SPACE, 0, u' ');
     },
     [](TControl* c) { return std::to_string(static_cast<TCheckBox*>(c)->Checked()) + " " + Clicks(); }},
    {"radio button",
     [](TWinControl* p) -> TControl* {
       auto* b = new TRadioButton(p);
       b->SetParent(p);
       b->SetBounds(10, 10, 120, 19);
       b->SetCaption("&Choose");
       b->OnClick = [](TControl*) { ++gClicks; };
       return b;
     },
     [](TControl* c) {
       SimulateClick(c, 5, 9);
       SimulateKey(c, VK_SPACE, 0, u' ');
     },
     [](TControl* c) { return std::to_string(static_cast<TRadioButton*>(c)->Checked()) + " " + Clicks(); }},
    {"edit",
     [](TWinControl* p) -> TControl* {
       auto* e = new TEdit(p);
       e->SetParent(p);
       e->SetBounds(10, 10, 120, 21);
       e->SetText("text");
       return e;
     },
     [](TControl* c) {
       // The backspace takes the x away again, so the y is what remains in the text as the lasting
       // change.
       SimulateClick(c, 5, 5);
       SimulateKey(c, 'X', 0, u'x');
       SimulateKey(c, VK_BACK);
       SimulateKey(c, 'Y', 0, u'y');
     },
     [](TControl* c) { return c->Text(); }},
    {"memo",
     [](TWinControl* p) -> TControl* {
       auto* m = new TMemo(p);
       m->SetParent(p);
       m->SetBounds(10, 10, 120, 60);
       m->SetText("text");
       return m;
     },
     [](TControl* c) {
       SimulateClick(c, 5, 5);
       SimulateKey(c, 'Y', 0, u'y');
     },
     [](TControl* c) { return c->Text(); }},
    {"list box",
     [](TWinControl* p) -> TControl* {
       auto* l = new TListBox(p);
       l->SetParent(p);
       l->SetBounds(10, 10, 120, 80);
       l->SetItemHeight(16);
       for (const char* item : {"one", "two", "three"}) l->AddItem(item);
       l->SetItemIndex(0);
       return l;
     },
     [](TControl* c) {
       // y is 37; counted from y 1, that is 36 pixels down and so in the row of index 2 (36 / 16 =
       // 2). The choice starts at 0, so the click alone changes the state.
       SimulateClick(c, 10, 1 + 2 * 16 + 4);
       SimulateKey(c, VK_DOWN);
       SimulateWheel(c, -120, 10, 10);
     },
     [](TControl* c) { return std::to_string(static_cast<TListBox*>(c)->ItemIndex()); }},
    {"drop-down list", [](TWinControl* p) -> TControl* { return Combo(p, TComboBoxStyle::csDropDownList); },
     [](TControl* c) {
       SimulateClick(c, c->Width() - 5, 5);
       SimulateKey(c, VK_DOWN);
       SimulateKey(c, VK_DOWN, ssAlt);
       SimulateWheel(c, -120, 10, 5);
     },
     [](TControl* c) {
       auto* box = static_cast<TComboBox*>(c);
       // A list that opens has taken input even when the choice stays the same, so the open flag
       // belongs to the state.
       return std::to_string(box->ItemIndex()) + (box->DroppedDown() ? " open " : " closed ") + Clicks();
     }},
    {"combo box with an edit field", [](TWinControl* p) -> TControl* { return Combo(p, TComboBoxStyle::csDropDown); },
     [](TControl* c) {
       SimulateClick(c, c->Width() - 5, 5);
       SimulateText(c, u"typed");
       SimulateKey(c, VK_F4);
     },
     [](TControl* c) {
       auto* box = static_cast<TComboBox*>(c);
       return box->Text() + (box->DroppedDown() ? " open " : " closed ") + Clicks();
     }},
    {"owner-drawn combo box",
     [](TWinControl* p) -> TControl* {
       TComboBox* box = Combo(p, TComboBoxStyle::csOwnerDrawFixed);
       box->OnDrawItem = [](TComboBox* b, TCanvas& canvas, int index, const TRect& r, uint32_t) {
         canvas.FillRect(r);
         // An index below 0 names no item and would read outside Items(), so only the background
         // is filled for it.
         if (index >= 0) canvas.TextOut(r.Left + 2, r.Top, b->Items()[index]);
       };
       return box;
     },
     [](TControl* c) {
       SimulateClick(c, 5, 5);
       SimulateKey(c, VK_END);
     },
     [](TControl* c) {
       auto* box = static_cast<TComboBox*>(c);
       return std::to_string(box->ItemIndex()) + (box->DroppedDown() ? " open " : " closed ") + Clicks();
     }},
    {"up-down",
     [](TWinControl* p) -> TControl* {
       auto* u = new TUpDown(p);
       u->SetParent(p);
       u->SetBounds(10, 10, 17, 21);
       u->OnArrowClick = [](TControl*, TUDBtnType) { ++gClicks; };
       return u;
     },
     [](TControl* c) {
       // The control is 21 high: y 3 lies in the upper half, y 18 in the lower. Both arrows add to
       // one counter, so a step up and a step down do not cancel out.
       SimulateClick(c, 8, 3);
       SimulateClick(c, 8, 18);
     },
     [](TControl*) { return Clicks(); }},
    {"scroll bar",
     [](TWinControl* p) -> TControl* {
       auto* s = new TScrollBar(p, TScrollBarKind::sbHorizontal);
       s->SetParent(p);
       s->SetBounds(10, 10, 150, 17);
       // Starting in the middle of 0 to 100 leaves room to move. The click 7 pixels from the right
       // end (150 - 143) and the Right key push the same way.
       s->SetParams(50, 0, 100);
       return s;
     },
     [](TControl* c) {
       SimulateClick(c, 143, 8);
       SimulateKey(c, VK_RIGHT);
     },
     [](TControl* c) { return std::to_string(static_cast<TScrollBar*>(c)->Position()); }},
};

// Each control lies on a panel of its own on the form, so that disabling
// the panel disables it too.
struct DisabledControls : ::testing::Test {
  TForm Form{nullptr};
  TPanel* Panel = nullptr;
  void SetUp() override {
    gClicks = 0;
    Form.SetBounds(0, 0, 300, 200);
    Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    Panel->SetBounds(0, 0, 300, 200);
    Form.Show();
  }
  // Works off waiting messages before a picture or a state is read. It stops when ProcessMessage
  // returns false and after 20 messages at the latest, so a control that keeps posting them cannot
  // hang the test.
  void Settle() {
    for (int i = 0; i < 20 && Application->ProcessMessage(); ++i) {
    }
  }
};

// Sizes are compared first because the loops read b within a's bounds. The mask drops the top byte
// of each pixel, so 0xFF102030 and 0x00102030 count as equal.
bool SamePicture(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if ((a.ScanLine(y)[x] & 0xFFFFFF) != (b.ScanLine(y)[x] & 0xFFFFFF)) return false;
  return true;
}

}  // namespace

TEST_F(DisabledControls, EveryKindIgnoresClicksAndKeysAndLooksDisabled) {
  for (const TKindCase& k : kCases) {
    SCOPED_TRACE(k.Name);
    // The first pass clears the control's own flag; the second clears only the panel's, which the
    // control must heed through its parent.
    for (bool byParent : {false, true}) {
      TControl* c = k.Make(Panel);
      Settle();
      TBitmap enabled, disabled;
      GrabWindowImage(*c, enabled);
      if (byParent)
        Panel->SetEnabled(false);
      else
        c->SetEnabled(false);
      EXPECT_FALSE(c->EnabledWithParents());
      Settle();
      GrabWindowImage(*c, disabled);
      EXPECT_FALSE(SamePicture(enabled, disabled)) << k.Name << " looks the same disabled";
      const std::string before = k.State(c);
      // The keyboard as a click would give it (a disabled control takes
      // none).
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->SetFocus();
      k.Use(c);
      Settle();
      EXPECT_EQ(k.State(c), before) << k.Name << " took input while disabled" << (byParent ? " (by its parent)" : "");
      // Enabled again, the same input changes it: the test's input reaches
      // the control.
      Panel->SetEnabled(true);
      // Both flags are set, whichever this pass cleared. A panel left disabled would also disable
      // the controls made in later passes, and their first picture would no longer be the enabled
      // one.
      c->SetEnabled(true);
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->SetFocus();
      k.Use(c);
      Settle();
      EXPECT_NE(k.State(c), before) << k.Name << " takes no input even enabled";
      // The input may have left the list open, so it is closed before its box is deleted.
      if (auto* box = dynamic_cast<TComboBox*>(c); box && box->DroppedDown()) box->CloseUp(false);
      delete c;
    }
  }
}
