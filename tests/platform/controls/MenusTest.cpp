/*
 * Checks that a menu tree and the windowing system's menu stay in step, that popups report their
 * opening and choices, that arrow keys move the highlight, and that a menu bar takes room from
 * aligned controls. The tests build trees from Item() and Add() and read the system's side back
 * through NativeMenuItemState(). Choices are queued, so their handlers run only once
 * Application->ProcessMessages() is called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"

namespace {

// Returns an owning pointer because Add() and Insert() take the item over; the tests go on with
// the plain pointer that Add() returns.
std::unique_ptr<TMenuItem> Item(const std::string& caption, intptr_t tag = 0) {
  auto item = std::make_unique<TMenuItem>();
  item->SetCaption(caption);
  item->Tag = tag;
  return item;
}

TEST(Menus, TheWindowingSystemsMenuFollowsTheTree) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* menu = new TMainMenu(&form);
  TMenuItem* file = menu->Items()->Add(Item("&File"));
  TMenuItem* open = file->Add(Item("&Open...", 120));
  file->Add(Item("-"));
  menu->AttachTo(&form);

  TNativeMenuState s = NativeMenuItemState(open);
  ASSERT_TRUE(s.Exists);
  EXPECT_EQ(s.Text, "&Open...");
  EXPECT_TRUE(s.Enabled);
  EXPECT_FALSE(s.Checkable);
  EXPECT_TRUE(NativeMenuItemState(file->Items(1)).Separator);
  // The caption "-" makes a separator, and its dash must not reach the system as text.
  EXPECT_EQ(NativeMenuItemState(file->Items(1)).Text, "") << "a titled separator draws its dash";
  EXPECT_EQ(NativeMenuItemState(file).SubmenuCount, 2);

  // Marks and captions set later reach the windowing system.
  open->SetCaption("&Open...\tCtrl+O");
  open->SetChecked(true);
  open->SetEnabled(false);
  open->SetDefault(true);
  // The state is a snapshot held by value, so it has to be read again after the changes.
  s = NativeMenuItemState(open);
  EXPECT_EQ(s.Text, "&Open...\tCtrl+O");
  EXPECT_TRUE(s.Checked);
  EXPECT_FALSE(s.Enabled);
  EXPECT_TRUE(s.Bold);
  open->SetVisible(false);
  EXPECT_FALSE(NativeMenuItemState(open).Visible);

  // Items that come later, also under an item that had no children, get
  // their entries in their places; items taken out lose theirs.
  file->Insert(0, Item("&New", 100));
  TMenuItem* recent = file->Add(Item("Recent"));
  recent->Add(Item("a.rtf", -1));
  // New, Open, the separator and Recent: the hidden Open still counts as an entry.
  EXPECT_EQ(NativeMenuItemState(file).SubmenuCount, 4);
  EXPECT_TRUE(NativeMenuItemState(recent).HasSubmenu);
  EXPECT_EQ(NativeMenuItemState(recent).SubmenuCount, 1);
  // Extract() hands the ownership back, so the item lives on and can be asked about although its
  // entry is gone.
  std::unique_ptr<TMenuItem> taken = file->Extract(0);
  EXPECT_FALSE(NativeMenuItemState(taken.get()).Exists);
  EXPECT_EQ(NativeMenuItemState(file).SubmenuCount, 3);
  // Index 1 puts the item after Open, not back at its old place, so the order is Open, New,
  // separator, Recent.
  file->Insert(1, std::move(taken));
  EXPECT_EQ(file->Items(1)->Caption(), "&New");
  EXPECT_EQ(NativeMenuItemState(file).SubmenuCount, 4);
}

TEST(Menus, OpeningRunsOnPopupAndChoosingClicksFromTheLoop) {
  TForm form(nullptr);
  TPopupMenu menu(&form);
  TMenuItem* sub = menu.Items()->Add(Item("Sub"));
  TMenuItem* leaf = sub->Add(Item("Leaf", 7));
  std::vector<TMenuItem*> opened;
  // Runs once for each level that opens: with the root item for the popup itself, then with the
  // item whose submenu opens.
  menu.OnPopup = [&](TMenu*, TMenuItem* item) { opened.push_back(item); };
  int clicks = 0;
  leaf->OnClick = [&](TMenuItem* i) {
    EXPECT_EQ(i, leaf);
    ++clicks;
  };
  // Popup() returns while the menu is still open, which lets the test go on to act on it.
  menu.Popup(10, 10);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], menu.Items());
  EXPECT_TRUE(menu.IsOpen());
  SimulateSubmenuOpen(sub);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], sub);
  // Only queues the click: the count stays 0 until the messages are processed.
  SimulateMenuChoice(leaf);
  EXPECT_EQ(clicks, 0);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  menu.CloseUp();
  EXPECT_FALSE(menu.IsOpen());

  // An item freed before its queued click runs is never clicked.
  SimulateMenuChoice(leaf);
  // Clear() destroys the leaf, so its pointer must not be used from here on. The count staying at
  // 1 shows that the queued click was dropped.
  sub->Clear();
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
}

// Picture items: the arrow keys move the highlight from picture to
// picture, and the highlighted item shows its highlighted picture.
TEST(Menus, TheKeyboardMovesTheHighlightOverPictureItems) {
  TForm form(nullptr);
  form.Show();
  TPopupMenu menu(&form);
  std::vector<TMenuItem*> items;
  for (int i = 0; i < 3; ++i) {
    auto item = Item(std::to_string(i), i);
    auto plain = std::make_shared<TBitmap>(30, 20);
    plain->Fill(0xFFFFFF);
    auto highlighted = std::make_shared<TBitmap>(30, 20);
    highlighted->Fill(0xFF0000);
    item->Picture = plain;
    item->HighlightedPicture = highlighted;
    // The move leaves the local pointer empty, so the pointer returned by Add() is kept for the
    // checks.
    items.push_back(menu.Items()->Add(std::move(item)));
  }
  menu.Popup(10, 10);
  ASSERT_TRUE(menu.IsOpen());
  Application->ProcessMessages();
  for (int step = 0; step < 3; ++step) {
    // The key names no target control; the open menu has to receive it. The first press highlights
    // item 0, as nothing was highlighted before.
    ASSERT_TRUE(SimulateSystemKey(VK_DOWN, 0, u""));
    Application->ProcessMessages();
    for (int i = 0; i < 3; ++i) {
      const TNativeMenuState state = NativeMenuItemState(items[static_cast<size_t>(i)]);
      // Checking all three items at every step also catches an old highlight that was not removed.
      EXPECT_EQ(state.Active, i == step) << step << " " << i;
      EXPECT_EQ(state.ShowsHighlightedPicture, i == step) << step << " " << i;
    }
  }
  ASSERT_TRUE(SimulateSystemKey(VK_UP, 0, u""));
  EXPECT_TRUE(NativeMenuItemState(items[1]).Active);
  EXPECT_EQ(menu.ActiveItem(), items[1]);
  menu.CloseUp();
}

TEST(Menus, AlignedControlsGoBelowTheMenuBar) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->Align = TAlign::alClient;
  // Called by hand only for this first layout; attaching and detaching the menu must realign the
  // panel by themselves.
  form.AlignControls();
  EXPECT_EQ(panel->Top(), 0);
  auto* menu = new TMainMenu(&form);
  menu->Items()->Add(Item("&File"));
  menu->AttachTo(&form);
  const int32_t bar = menu->BarHeight();
  EXPECT_GT(bar, 0);
  EXPECT_EQ(panel->Top(), bar);
  // The client height still includes the bar, so an aligned control gets what remains below it.
  EXPECT_EQ(panel->Height(), form.ClientHeight() - bar);
  // Attaching to no form removes the bar, and the panel moves back to the top.
  menu->AttachTo(nullptr);
  EXPECT_EQ(form.MenuBarHeight(), 0);
  EXPECT_EQ(panel->Top(), 0);
}

}  // namespace
