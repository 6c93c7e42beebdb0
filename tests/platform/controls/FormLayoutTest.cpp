// The room captions need, measured in the controls' own fonts, and the
// fitting of a window's controls to it: widened captions push what stands
// on their right (keeping columns), wrapped ones push what stands below,
// containers and the window grow to hold what they hold.
#include <gtest/gtest.h>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"

namespace {

template <class T>
T* Put(TWinControl* parent, const char* name, TRect r, const char* caption = "") {
  auto* c = new T(parent);
  c->Name = name;
  c->SetParent(parent);
  c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (*caption) c->SetCaption(caption);
  return c;
}

int32_t Right(const TControl* c) { return c->Left() + c->Width(); }
int32_t Bottom(const TControl* c) { return c->Top() + c->Height(); }

struct FormLayout : ::testing::Test {
  TForm Form{nullptr};
  void SetUp() override { Form.SetClientSize(300, 200); }
};

}  // namespace

TEST_F(FormLayout, CaptionsAreMeasuredWithWhatTheControlDrawsBesideThem) {
  auto* label = Put<TLabel>(&Form, "Label", Bounds(0, 0, 10, 15), "&Number format:");
  auto* check = Put<TCheckBox>(&Form, "Check", Bounds(0, 20, 10, 19), "&Number format:");
  auto* button = Put<TButton>(&Form, "Button", Bounds(0, 40, 10, 23), "&Number format:");
  auto* combo = Put<TComboBox>(&Form, "Combo", Bounds(0, 70, 10, 21));
  EXPECT_GT(CaptionWidth(*label), 40);
  // The box and its gap; the frame and padding of a button.
  EXPECT_GT(CaptionWidth(*check), CaptionWidth(*label) + 10);
  EXPECT_GT(CaptionWidth(*button), CaptionWidth(*label) + 6);
  EXPECT_EQ(CaptionWidth(*combo), 0);
  EXPECT_TRUE(CaptionFits(*combo));
  // Measured in the control's font: a larger font needs more.
  const int32_t small = CaptionWidth(*label);
  TFontSpec big = label->Font();
  big.Height *= 2;
  label->SetFont(big);
  EXPECT_GT(CaptionWidth(*label), small * 3 / 2);
}

TEST_F(FormLayout, AWidenedLabelPushesItsColumnRightAndTheWindowGrows) {
  // "Formatting:" fits, the caption below it does not; both boxes stand in
  // one column, a wide list spans it below.
  auto* fmtLbl = Put<TLabel>(&Form, "FmtLbl", Bounds(10, 10, 80, 15), "Formatting:");
  auto* fmtBox = Put<TComboBox>(&Form, "FmtBox", Bounds(92, 8, 150, 21));
  auto* numLbl = Put<TLabel>(&Form, "NumLbl", Bounds(10, 40, 80, 15), "Number format of the result:");
  auto* numBox = Put<TComboBox>(&Form, "NumBox", Bounds(92, 38, 150, 21));
  auto* list = Put<TListBox>(&Form, "List", Bounds(10, 70, 270, 100));
  const int32_t margin = Form.ClientWidth() - Right(list);
  FitControlsToCaptions(&Form, 4);
  EXPECT_TRUE(CaptionFits(*numLbl));
  EXPECT_EQ(fmtLbl->Width(), 80) << "a caption that fits keeps its width";
  EXPECT_GE(numBox->Left(), Right(numLbl) + 4) << "the box moved clear of the label";
  EXPECT_EQ(fmtBox->Left(), numBox->Left()) << "the column stays one column";
  EXPECT_EQ(fmtBox->Width(), 150);
  EXPECT_EQ(Right(list), Right(numBox) + 38) << "what spans the line grows with it";
  EXPECT_EQ(Form.ClientWidth() - Right(list), margin) << "the window grows, keeping its margin";
  // Fitted already: nothing moves the second time.
  const TRect before = numBox->BoundsRect();
  FitControlsToCaptions(&Form, 4);
  EXPECT_EQ(numBox->BoundsRect(), before);
}

TEST_F(FormLayout, RoomBeforeTheNeighbourIsUsedFirstAndHiddenAlternativesStayPut) {
  auto* label = Put<TLabel>(&Form, "Label", Bounds(10, 10, 30, 15), "Bookmark:");
  auto* box = Put<TComboBox>(&Form, "Box", Bounds(150, 8, 100, 21));
  // Shown instead of the label in another mode, in the same place.
  auto* other = Put<TLabel>(&Form, "Other", Bounds(10, 10, 30, 15), "Bk:");
  other->SetVisible(false);
  FitControlsToCaptions(&Form, 4);
  EXPECT_TRUE(CaptionFits(*label));
  EXPECT_EQ(box->Left(), 150) << "the label had room before the box";
  EXPECT_EQ(other->Left(), 10);
}

TEST_F(FormLayout, AWrappingCaptionGrowsTallerAndWhatIsBelowMovesDown) {
  auto* label = Put<TLabel>(&Form, "Label", Bounds(10, 10, 200, 15),
                            "Collect entries from the fragment marked by the bookmark chosen below, and only from it");
  label->SetWordWrap(true);
  auto* box = Put<TComboBox>(&Form, "Box", Bounds(10, 30, 200, 21));
  // A check box two lines high wraps its caption at its width.
  auto* check = Put<TCheckBox>(&Form, "Check", Bounds(10, 60, 200, 34),
                               "Show paragraph formatting marks (keep with next, keep lines together, page break)");
  auto* below = Put<TButton>(&Form, "Below", Bounds(10, 100, 80, 23), "OK");
  const int32_t bottomMargin = Form.ClientHeight() - Bottom(below);
  FitControlsToCaptions(&Form, 4);
  EXPECT_TRUE(CaptionFits(*label));
  EXPECT_EQ(label->Width(), 200);
  EXPECT_GT(label->Height(), 15);
  EXPECT_GE(box->Top(), Bottom(label));
  EXPECT_TRUE(CaptionFits(*check));
  EXPECT_EQ(check->Width(), 200);
  EXPECT_GE(below->Top(), Bottom(check));
  EXPECT_EQ(Form.ClientHeight() - Bottom(below), bottomMargin);
}

TEST_F(FormLayout, AContainerGrowsForItsControlsAndTheWindowForIt) {
  auto* panel = Put<TPanel>(&Form, "Panel", Bounds(10, 10, 120, 50));
  auto* check = Put<TCheckBox>(panel, "Check", Bounds(4, 4, 100, 19), "Include direct outline levels");
  auto* right = Put<TButton>(&Form, "Right", Bounds(140, 10, 80, 23), "Go");
  FitControlsToCaptions(&Form, 4);
  EXPECT_TRUE(CaptionFits(*check));
  EXPECT_GE(panel->Width(), Right(check));
  EXPECT_GE(right->Left(), Right(panel)) << "the panel's neighbour moved over";
  EXPECT_LE(Right(right), Form.ClientWidth());
}

TEST_F(FormLayout, WhatAnUpDownButtonWouldCoverMovesOver) {
  auto* edit = Put<TEdit>(&Form, "Edit", Bounds(10, 10, 60, 21));
  auto* arrows = Put<TUpDown>(&Form, "Arrows", Bounds(Right(edit) + 1, 10, 17, 21));
  auto* label = Put<TLabel>(&Form, "Of", Bounds(80, 13, 60, 15), "of width");
  (void)edit;
  FitControlsToCaptions(&Form, 4);
  EXPECT_GE(label->Left(), Right(arrows) + 4);
}

TEST_F(FormLayout, AHiddenPageThatGrowsIsHeldAndOtherHiddenControlsAreLeftAlone) {
  // Two pages in one place, the second hidden until chosen; a control
  // parked below the window until the code shows it.
  auto* first = Put<TPanel>(&Form, "First", Bounds(10, 10, 200, 100));
  Put<TLabel>(first, "Short", Bounds(4, 4, 100, 15), "Short");
  auto* second = Put<TPanel>(&Form, "Second", Bounds(10, 10, 200, 100));
  auto* wide = Put<TCheckBox>(second, "Wide", Bounds(4, 4, 190, 19),
                              "A choice of the second page whose caption is much wider than the page");
  second->SetVisible(false);
  auto* parked = Put<TButton>(&Form, "Parked", Bounds(10, 400, 80, 23), "Later");
  parked->SetVisible(false);
  FitControlsToCaptions(&Form, 4);
  EXPECT_TRUE(CaptionFits(*wide));
  EXPECT_LE(Right(second), Form.ClientWidth()) << "the grown page fits the window when chosen";
  EXPECT_LT(Form.ClientHeight(), 400) << "the parked control is the code's business";
}

TEST_F(FormLayout, AListGrowsToShowItsWidestItemWhole) {
  auto* list = Put<TListBox>(&Form, "List", Bounds(10, 10, 100, 120));
  for (const char* item : {"Document Title", "Document Filename (including path)", "Page Count"}) list->AddItem(item);
  auto* beside = Put<TLabel>(&Form, "Beside", Bounds(120, 10, 100, 15), "Description");
  EXPECT_FALSE(CaptionFits(*list));
  FitControlsToCaptions(&Form, 4);
  EXPECT_TRUE(CaptionFits(*list));
  EXPECT_GE(beside->Left(), Right(list) + 4);
  // A list its owner draws is the owner's to measure.
  auto* drawn = Put<TListBox>(&Form, "Drawn", Bounds(10, 140, 30, 40));
  drawn->Style = TListBoxStyle::lbOwnerDrawFixed;
  drawn->AddItem("An item much wider than the list");
  EXPECT_TRUE(CaptionFits(*drawn));
}

TEST_F(FormLayout, ADropDownListShowsEachItemWholeAlsoOneChosenLater) {
  auto* box = Put<TComboBox>(&Form, "Align", Bounds(10, 10, 60, 21));
  box->SetStyle(TComboBoxStyle::csDropDownList);
  for (const char* item : {"Number centred at:", "Number left-aligned at:"}) box->AddItem(item);
  // Nothing chosen yet when the window fits itself.
  auto* next = Put<TEdit>(&Form, "At", Bounds(74, 10, 60, 21));
  EXPECT_FALSE(CaptionFits(*box));
  FitControlsToCaptions(&Form, 4);
  box->SetItemIndex(1);
  EXPECT_TRUE(CaptionFits(*box));
  EXPECT_GE(next->Left(), Right(box) + 4);
}
