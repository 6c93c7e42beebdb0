// The Overused Words panel's Repetitions tab: its word-list buttons stand
// whole inside the tab at 100 % and 150 % interface scale, and each opens
// the list editor on its list of the language in use; the edited lines are
// tidied and the lookups follow them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/Documents.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestFont.h"
#include "ui/proofing/overused/OverusedWordsForm.h"

namespace {

// The shown caption: "&" marks the accelerator and is not drawn.
std::string ShownCaption(const std::string& caption) {
  // The character after an "&" is copied without being looked at, so "&&" gives one "&" and "Word
  // to &ignore:" gives "Word to ignore:". An "&" at the very end has nothing to mark and is kept.
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// The edges are scaled, not the width and height, so controls that share an edge still share it
// after rounding. At 150 %, Left 5 and Width 5 give 7 to 15, 8 pixels wide, where scaling the
// width alone would give 7. The result is in the parent's coordinates, so only controls of one
// parent can be compared.
TRect BoundsOf(const TControl& c, int32_t percent) {
  return TRect{c.Left() * percent / 100, c.Top() * percent / 100, (c.Left() + c.Width()) * percent / 100,
               (c.Top() + c.Height()) * percent / 100};
}

// Right and Bottom are exclusive: spans 0 to 10 and 10 to 20 touch but do not overlap.
bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

const char* const kListButtons[] = {"InflCustomBtn", "HomCustomBtn", "IgnoreListBtn"};

// The parameter is the interface scale in percent. The form itself is built the same way for each
// value; the test scales the bounds and the font it reads from it.
class OverusedWordsButtons : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    // The test font has to be in place before the form is built, and TearDown takes the two away
    // in the opposite order.
    Font = std::make_unique<TTestFontScope>();
    Form = std::make_unique<TOverusedWordsForm>(nullptr);
  }
  void TearDown() override {
    Form.reset();
    Font.reset();
  }
  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TOverusedWordsForm> Form;
};

}  // namespace

TEST_P(OverusedWordsButtons, StandWholeInsideTheRepetitionsTabBesideTheOtherControls) {
  const int32_t percent = GetParam();
  Form->ShowTab(0);
  TPanel* tab = FormPart<TPanel>(Form.get(), "RepPanel");
  ASSERT_TRUE(tab->Visible());
  // Scaled and rounded down just as BoundsOf does it, so a button flush with the tab's edge at 100
  // % still counts as inside at 150 %.
  const TRect client{0, 0, tab->ClientWidth() * percent / 100, tab->ClientHeight() * percent / 100};
  // Needed only for its canvas, which measures the captions; nothing is drawn on it.
  TBitmap scratch(4, 4);
  TCanvas& canvas = scratch.Canvas();
  for (const char* name : kListButtons) {
    auto* button = dynamic_cast<TButton*>(Form->FindComponent(name));
    // Null also when the component exists but is not a TButton; the test stops here because the
    // lines below use the pointer.
    ASSERT_NE(button, nullptr) << name << " is missing";
    EXPECT_EQ(button->Parent(), tab) << name;
    EXPECT_TRUE(button->Visible()) << name;
    EXPECT_TRUE(button->Enabled()) << name;
    const TRect r = BoundsOf(*button, percent);
    EXPECT_TRUE(r.Left >= client.Left && r.Top >= client.Top && r.Right <= client.Right && r.Bottom <= client.Bottom)
        << name << " at " << percent << " %";
    for (int i = 0; i < tab->ControlCount(); ++i) {
      const TControl* other = tab->Controls(i);
      // Hidden controls may share the place of a button, as they cannot cover it.
      if (other != button && other->Visible()) {
        EXPECT_FALSE(Overlap(r, BoundsOf(*other, percent))) << name << " covers " << other->Name;
      }
    }
    // The caption fits the button in the test font at the scaled size.
    TFontSpec font = button->Font();
    font.Name = TestFontFamily;
    font.Height = font.Height * percent / 100;
    // The width follows the height already scaled above, whose sign is dropped because font
    // heights can be negative. Adding 1024, half the divisor, rounds to the nearest pixel: a
    // height of 16 gives 15488 / 2048, so 7.
    font.Width = (std::abs(font.Height) * 904 + 1024) / 2048;
    canvas.Font = font;
    // Besides the text, the button must have 8 pixels to spare at 100 % and 12 at 150 %.
    EXPECT_LE(canvas.TextWidth(ShownCaption(button->Caption())) + 8 * percent / 100, r.Right - r.Left) << name;
  }
  // The other tabs hide them.
  Form->ShowTab(1);
  EXPECT_FALSE(tab->Visible());
}

INSTANTIATE_TEST_SUITE_P(Scales, OverusedWordsButtons, ::testing::Values(100, 150));

TEST(OverusedWordLists, EntriesNeedTwoWordsOrAtLeastTwoAndNoEmptyOne) {
  struct Case {
    const char* entry;
    bool pair, set;  // accepted as an ignored pair, as a set of forms
  };
  // Blanks around a word do no harm, but a word of blanks only counts as empty, and so does the
  // one after a trailing comma: "a,b," is refused by both rules, not taken as a pair.
  const Case cases[] = {
      {"problem,problematic", true, true},
      {" close , closing ", true, true},
      {"bad,worse,worst", false, true},
      {"word", false, false},
      {"a,b,", false, false},
      {"a,,b", false, false},
      {",a,b", false, false},
      {"a, ,b", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordListEntryValid(c.entry, owlIgnoredPairs), c.pair) << '"' << c.entry << '"';
    EXPECT_EQ(WordListEntryValid(c.entry, owlInflectedForms), c.set) << '"' << c.entry << '"';
    EXPECT_EQ(WordListEntryValid(c.entry, owlHomophones), c.set) << '"' << c.entry << '"';
  }
}

// Sets of forms lose repeated words; an ignored pair of one word repeated
// ("the,the", as the built-in pairs have it) stays as it is.
TEST(OverusedWordLists, LinesAreTrimmedSortedAndDroppedBelowTwoWords) {
  struct Case {
    const char* line;
    const char* set;
    const char* pair;
  };
  // In a set, words differing only in capitals are repeats and the first spelling stays:
  // "I,eye,EYE" becomes "eye,I", sorted without regard to capitals. A set is measured after its
  // repeats are gone, so "the,the" is down to one word and comes back empty. Tidying does not hold
  // a pair to two words; that limit belongs to WordListEntryValid.
  const Case cases[] = {
      {"  worst , bad,worse ", "bad,worse,worst", "bad,worse,worst"},
      {"Eye,I", "Eye,I", "Eye,I"},
      {"I,eye,EYE", "eye,I", "eye,EYE,I"},
      {"the,the", "", "the,the"},
      {"alone", "", ""},
      {" , ", "", ""},
      {"b,a,b,c", "a,b,c", "a,b,b,c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TidyWordListLine(c.line, owlInflectedForms), c.set) << '"' << c.line << '"';
    EXPECT_EQ(TidyWordListLine(c.line, owlHomophones), c.set) << '"' << c.line << '"';
    EXPECT_EQ(TidyWordListLine(c.line, owlIgnoredPairs), c.pair) << '"' << c.line << '"';
  }
}

namespace {

// The lists of the panel's language (no document: English) kept and given
// back, so that no test sees another's words.
class OverusedWordListEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    Font = std::make_unique<TTestFontScope>();
    SetActiveDoc(nullptr);
    // This is the options' own data, not a copy: the tests and the form change the same lists,
    // hence the copies taken below.
    Data = GetOptionsHolder()->GetOverusedWordsData(1033);
    ASSERT_NE(Data, nullptr);
    Saved[0].Assign(Data->UserWords1);
    Saved[1].Assign(Data->UserGroups1);
    Saved[2].Assign(Data->UserGroups2);
    Form = std::make_unique<TOverusedWordsForm>(nullptr);
  }
  void TearDown() override {
    Form.reset();
    Data->UserWords1.Assign(Saved[0]);
    Data->UserGroups1.Assign(Saved[1]);
    Data->UserGroups2.Assign(Saved[2]);
    // Comes after all three lists are back, so that the lookups are built from the restored words
    // and not from those of the test.
    Data->BuildLookupData();
    Font.reset();
  }
  // Gives the live list, so clearing it through the reference changes what the dialog will show.
  // Any kind but the first two means the homophones.
  TStringList& ListOf(int kind) {
    return kind == owlIgnoredPairs     ? Data->UserWords1
           : kind == owlInflectedForms ? Data->UserGroups1
                                       : Data->UserGroups2;
  }
  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TOverusedWordsForm> Form;
  TOverusedWords_LangData* Data = nullptr;
  TStringList Saved[3];
  TModalDriver Driver;
};

}  // namespace

TEST_F(OverusedWordListEditor, EachButtonEditsItsListWithItsTitleLabelAndHelp) {
  struct Case {
    const char* button;
    int kind;
    const char* caption;
    const char* label;
    const char* help;
    // The refused text must leave the Add button disabled, the typed one must enable it, and kept
    // is the typed one as tidied into the list.
    const char* refused;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {"IgnoreListBtn", owlIgnoredPairs, "Words to ignore: ", "Word to &ignore:", "Example: problem,problematic",
       "bad,worse,worst", " problematic , problem", "problem,problematic"},
      {"InflCustomBtn", owlInflectedForms, "Inflected forms: ", "&Inflected forms:", "bad,worse,worst", "close,",
       "worst, bad ,worse,bad", "bad,worse,worst"},
      {"HomCustomBtn", owlHomophones, "Homophones: ", "&Homophones:", "allusion,elusion,illusion", "eye",
       "illusion,allusion,elusion", "allusion,elusion,illusion"},
  };
  for (const Case& c : cases) {
    ListOf(c.kind).Clear();
    // A failed ASSERT inside the step leaves only the lambda, so the flag tells the test outside
    // whether the dialog was really found.
    bool ran = false;
    // Queued before the click that opens the dialog, because that click does not return until the
    // dialog is closed. The step holds references to ran and c, which are still alive then.
    Driver.Then([&] {
      TStrLstEditForm* dialog = FindOpenForm<TStrLstEditForm>();
      ASSERT_NE(dialog, nullptr);
      ran = true;
      // rfind from position 0 tests the beginning only; the caption may go on after the title.
      EXPECT_EQ(dialog->Caption().rfind(c.caption, 0), 0u) << dialog->Caption();
      EXPECT_EQ(dialog->MainLbl()->Caption(), c.label);
      // The help stands under the edit line, the list below it.
      auto* help = dynamic_cast<TLabel*>(dialog->FindComponent("HelpLbl"));
      ASSERT_NE(help, nullptr);
      EXPECT_NE(help->Caption().find(c.help), std::string::npos) << help->Caption();
      EXPECT_GE(help->Top(), dialog->StrEdt()->Top() + dialog->StrEdt()->Height());
      EXPECT_GE(dialog->StrLstBx()->Top(), help->Top() + help->Height());
      EXPECT_LE(dialog->StrLstBx()->Top() + dialog->StrLstBx()->Height(), dialog->DlgButtons()->Button(dbkOK)->Top());
      dialog->StrEdt()->SetText(c.refused);
      EXPECT_FALSE(dialog->AddBtn()->Enabled()) << c.refused;
      dialog->StrEdt()->SetText(c.typed);
      ASSERT_TRUE(dialog->AddBtn()->Enabled()) << c.typed;
      SimulateClick(dialog->AddBtn(), 3, 3);
      // Leaves no text waiting in the edit line when OK is pressed.
      dialog->StrEdt()->SetText("");
      SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);
    });
    SimulateClick(FormPart<TButton>(Form.get(), c.button), 3, 3);
    EXPECT_TRUE(ran) << c.button;
    ASSERT_EQ(ListOf(c.kind).Count(), 1) << c.button;
    EXPECT_EQ(ListOf(c.kind)[0], c.kept);
  }
  // The lookups follow the edited lists.
  EXPECT_TRUE(Data->SameGroup("worst", "bad", Data->GroupMap1));
  // Each case edits a list of its own, so the sets entered in the loop are all still there: the
  // inflected forms answer through GroupMap1, the homophones through GroupMap2.
  EXPECT_TRUE(Data->SameGroup("elusion", "illusion", Data->GroupMap2));
}

TEST_F(OverusedWordListEditor, CancelKeepsTheList) {
  Data->UserGroups2.Clear();
  // Deliberately not in tidy order, which would be "eye,I": the check at the end also shows that
  // Cancel does not tidy the list.
  Data->UserGroups2.Add("I,eye");
  Driver.Then([&] {
    TStrLstEditForm* dialog = FindOpenForm<TStrLstEditForm>();
    ASSERT_NE(dialog, nullptr);
    SimulateClick(dialog->DeleteAllBtn(), 3, 3);
    SimulateClick(dialog->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  // The answer must be waiting before the editor opens, as the question comes up while
  // EditWordList is still running.
  TMessageBoxScript::Instance().Push(6);  // Yes, delete all
  Form->EditWordList(owlHomophones);
  ASSERT_EQ(Data->UserGroups2.Count(), 1);
  EXPECT_EQ(Data->UserGroups2[0], "I,eye");
}

// OK on the ignored pairs as they are keeps the pairs of one word repeated
// (English's own "a,a" and "the,the").
TEST_F(OverusedWordListEditor, PairsOfOneWordRepeatedSurviveAnOk) {
  Data->UserWords1.Clear();
  Data->UserWords1.Add("a,a");
  Data->UserWords1.Add("the,the");
  Driver.Then([&] {
    TStrLstEditForm* dialog = FindOpenForm<TStrLstEditForm>();
    ASSERT_NE(dialog, nullptr);
    SimulateClick(dialog->DlgButtons()->Button(dbkOK), 3, 3);
  });
  // The kind decides the outcome: tidied as a set of forms, both lines would shrink to one word
  // and be dropped.
  Form->EditWordList(owlIgnoredPairs);
  ASSERT_EQ(Data->UserWords1.Count(), 2);
  EXPECT_EQ(Data->UserWords1[0], "a,a");
  EXPECT_EQ(Data->UserWords1[1], "the,the");
}
