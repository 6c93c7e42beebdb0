// Case conversion and keyboard-layout conversion (code 23): the characters
// change one for one, formats, fields and paragraph marks stay, and undo
// gives the bytes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/CaseConversion.h"
#include "document/editing/formatting/ChooseKeyLayoutForm.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/List.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/input/KeyboardLayouts.h"
#include "platform/controls/ListBox.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace caseconversiontest {

namespace {

constexpr int32_t Turkish = 0x041F, German = 0x0407, Russian = 0x0419;

void Select(TDoc& doc, int32_t p0, int32_t o0, int32_t p1, int32_t o1) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), p0, o0, p1, o1);
  DocSelection(doc).Caret = TCaretPos{MakePos(p1, o1), 0, 0};
}

void SelectAll(TDoc& doc) {
  const int32_t last = DocCore(doc).GetStoryEnd(stMain);
  Select(doc, 0, 0, last, DocCore(doc).GetParLength(last));
}

std::string WithoutCaret(const std::string& snapshot) { return snapshot.substr(0, snapshot.size() - sizeof(TTextPos)); }

class CaseConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    EditOptions.Flags = 0;
  }
  void TearDown() override { SetKeyboardLayoutNames("", ""); }

  // Converts the whole main text (or, with caret >= 0, from a bare caret
  // there in the first paragraph); checks the step's name, undo and redo,
  // and returns the text it made.
  std::string Convert(const std::string& description, uint8_t mode, int32_t caret = -1,
                      TLayoutChoice choice = TLayoutChoice{}) {
    TUndoTestDoc t(description);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    if (caret >= 0)
      Select(doc, 0, caret, 0, caret);
    else
      SelectAll(doc);
    const std::string before = Snapshot(doc);
    DocState(doc).DoOperation(ocChangeCaseOrLayout, nullptr, nullptr, &mode, &choice, nullptr);
    const std::string after = t.T().DescribeAll();
    if (after == description) return after;
    EXPECT_EQ(DocUndo(doc).UndoList->Count(), 1);
    EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), OperationName(uint8_t(28 + mode)));
    DocUndo(doc).Undo();
    EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before)) << description;
    DocUndo(doc).Redo();
    EXPECT_EQ(t.T().DescribeAll(), after);
    return after;
  }
  TFakeDocHost Host;
  TLineLayoutService View;
};

TEST_F(CaseConversion, EveryModeAsATable) {
  struct TCase {
    const char* Before;
    uint8_t Mode;
    const char* After;
  } cases[] = {
      {"Mixed Case 12", cmUpper, "MIXED CASE 12"},
      {"Mixed Case 12", cmLower, "mixed case 12"},
      {"aBc dE", cmInvert, "AbC De"},
      // A sentence all in capitals loses them but for its first letter; in
      // one with lower-case letters acronyms and first letters of words
      // stay.
      {"HELLO WORLD. the NASA rocket. john went.", cmSentence, "Hello world. The NASA rocket. John went."},
      {"\"quoted start here.", cmSentence, "\"Quoted start here."},
      // Heading case keeps an all-capital word unless the whole sentence is
      // in capitals.
      {"the QUICK brown fox", cmHeading, "The QUICK Brown Fox"},
      {"THE QUICK FOX", cmHeading, "The Quick Fox"},
      {"mIXED wORDS", cmHeading, "Mixed Words"},
      // Languages with their own rules; the sharp s has no capital of one
      // character and stays.
      {"{lang=1055}istanbul \\u0131rmak", cmUpper, "{lang=1055}İSTANBUL IRMAK"},
      {"{lang=1055}ISPARTA \\u0130ZM\\u0130R", cmLower, "{lang=1055}ısparta izmir"},
      {"{lang=1033}istanbul", cmUpper, "{lang=1033}ISTANBUL"},
      {"{lang=1031}stra\\u00DFe", cmUpper, "{lang=1031}STRAßE"},
      {"{lang=1031}stra\\u00DFe", cmInvert, "{lang=1031}STRAßE"},
      // Formats, fields and paragraph marks stay where they were.
      {"a{b}b{/b}c\nde", cmUpper, "A{b}B{/b}C\nDE"},
      {"ab{<L:0:88}cd{>L}ef", cmUpper, "AB{<L}CD{>L}EF"},
      {"x{tab}y{shape=0}z", cmUpper, "X{tab}Y{shape}Z"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Convert(c.Before, c.Mode), c.After) << c.Before << " mode " << int(c.Mode);
}

TEST_F(CaseConversion, ABareCaretConvertsItsWordOrSentence) {
  EXPECT_EQ(Convert("one two three", cmUpper, 5), "one TWO three");
  EXPECT_EQ(Convert("first one. second ONE.", cmSentence, 13), "first one. Second ONE.");
  EXPECT_EQ(Convert("first one. SECOND ONE.", cmSentence, 13), "first one. Second one.");
}

TEST_F(CaseConversion, SentenceCaseOfALongParagraph) {
  // Many short sentences, then one long one without an end: every
  // sentence is converted as a short one would be.
  std::string before, after;
  for (int i = 0; i < 150; ++i) {
    before += "HELLO WORLD. the NASA rocket. john went. ";
    after += "Hello world. The NASA rocket. John went. ";
  }
  before += "ONE";
  after += "One";
  for (int i = 0; i < 1000; ++i) {
    before += " MORE";
    after += " more";
  }
  ASSERT_GT(before.size(), 10000u);
  EXPECT_EQ(Convert(before, cmSentence), after);
}

TEST_F(CaseConversion, CharacterMappingAsATable) {
  struct TCase {
    char16_t C;
    uint8_t Mode;
    int32_t Language;
    char16_t Expected;
  } cases[] = {
      {u'i', cmUpper, Turkish, u'\u0130'},
      {u'\u0131', cmUpper, Turkish, u'I'},
      {u'I', cmLower, Turkish, u'\u0131'},
      {u'\u0130', cmLower, Turkish, u'i'},
      {u'i', cmUpper, German, u'I'},
      {u'\u00DF', cmUpper, German, u'\u00DF'},
      {u'\u00C4', cmInvert, German, u'\u00E4'},
      {u'\u00E4', cmInvert, German, u'\u00C4'},
      {u'5', cmInvert, German, u'5'},
      {u'\u0436', cmUpper, Russian, u'\u0416'},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ChangeCharCase(c.C, c.Mode, static_cast<uint32_t>(c.Language)), c.Expected) << int(c.C);
  EXPECT_TRUE(IsLowerCaseChar(u'a', German));
  EXPECT_FALSE(IsLowerCaseChar(u'\u00DF', German)) << "no capital of its own";
  EXPECT_FALSE(IsLowerCaseChar(u'A', German));
}

TEST_F(CaseConversion, TextTypedInTheWrongLayoutIsRetyped) {
  SetKeyboardLayoutNames("us,ru", "");
  const std::vector<TKeyboardLayout> layouts = InstalledKeyboardLayouts();
  ASSERT_EQ(layouts.size(), 2u);
  TLayoutChoice choice;
  choice.Kind = lcGiven;
  choice.Source = 0;
  choice.Target = 1;
  // The keys of "ghbdtn" type "привет" in the Russian layout; the text
  // takes the Russian language and the Russian layout is the one in use.
  EXPECT_EQ(Convert("ghbdtn", cmLayout, -1, choice), "{lang=1049}привет{lang=1033}");
  EXPECT_EQ(CurrentKeyboardLayout(), layouts[1]);
  // Automatic: from the current layout to the one before it.
  EXPECT_EQ(Convert("\\u0440", cmLayout), "{lang=1033}h{lang=1033}");
}

TEST_F(CaseConversion, OneLayoutIsNotEnoughAndCaseNeedsNone) {
  SetKeyboardLayoutNames("us", "");
  TMessageBoxScript& script = TMessageBoxScript::Instance();
  script.Begin({idOK});
  EXPECT_EQ(Convert("ghbdtn", cmLayout), "ghbdtn");
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Text,
            "The \"convert between keyboard layouts\" operation requires at least two keyboard layouts to be "
            "installed.");
  EXPECT_EQ(Convert("abc", cmUpper), "ABC");
  EXPECT_EQ(script.Shown().size(), 1u);
  script.End();
}

TEST_F(CaseConversion, AskingOffersBothLayoutsAndCancellingStops) {
  SetKeyboardLayoutNames("us,ru", "");
  const std::vector<TKeyboardLayout> layouts = InstalledKeyboardLayouts();
  TLayoutChoice ask;
  ask.Kind = lcAsk;
  TModalDriver driver;
  // Cancelled: nothing changes.
  driver.Then([] {
    TChooseKeyLayoutForm* dialog = FindOpenForm<TChooseKeyLayoutForm>();
    ASSERT_NE(dialog, nullptr);
    dialog->SetModalResult(mrCancel);
  });
  EXPECT_EQ(Convert("ghbdtn", cmLayout, -1, ask), "ghbdtn");
  // The lists offer the current layout as the wrong one and the one before
  // it as the right one; the user turns them round.
  driver.Then([&] {
    TChooseKeyLayoutForm* dialog = FindOpenForm<TChooseKeyLayoutForm>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption(), "Convert Between Keyboard Layouts");
    EXPECT_EQ(dialog->SrcBx()->Items().Count(), 2);
    EXPECT_EQ(dialog->SrcBx()->ItemIndex(), 0);
    EXPECT_EQ(dialog->DestBx()->ItemIndex(), 1);
    // Choosing the target's layout as the source moves the target away.
    dialog->SrcBx()->SetItemIndex(1);
    dialog->SelectionChanged(dialog->SrcBx());
    EXPECT_EQ(dialog->DestBx()->ItemIndex(), 0);
    dialog->DlgButtonClick(dialog->SrcBx());
  });
  EXPECT_EQ(Convert("\\u0440", cmLayout, -1, ask), "{lang=1033}h{lang=1033}");
  EXPECT_EQ(CurrentKeyboardLayout(), layouts[0]);
}

}  // namespace

}  // namespace caseconversiontest
