/*
 * Tests the message boxes on two levels. In the first group a script answers each box and records
 * its text, caption, kind and buttons, so no window opens. The second group ends the script and
 * then either constructs TMessageDlgForm directly or lets ShowMessageBox open it and has a driver
 * step press the buttons. Settings travel to a box through the global MessageDlgInfo, and the
 * answers of switched-off messages live in OptionalMessageStates, one byte for each message with
 * 0x80 as the off flag and the remembered button index below it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/seams/ActiveDocService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/seams/SoundService.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FormList.h"
#include "platform/system/Folders.h"
#include "platform/input/Keys.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedSeam.h"

namespace messageboxestest {

namespace {

// Keeps only the event ids; suspending and resuming leave no trace in the log.
struct TRecordingSounds : TSoundService {
  std::vector<uint32_t> Events;
  void FireSoundEvent(uint32_t id) override { Events.push_back(id); }
  void SuspendSounds() override {}
  void ResumeSounds() override {}
};

// Starts with 0x80 | 0x20 = 160. Pause marks and flag changes go into one log, so their order
// relative to each other can be checked.
struct TRecordingSpell : NullSpellcheckService {
  uint16_t Flags = 0x80 | 0x20;
  std::vector<std::string> Log;
  bool Available() override { return true; }
  uint16_t GetCheckFlags() override { return Flags; }
  void SetCheckFlags(uint16_t f) override {
    Flags = f;
    Log.push_back("flags " + std::to_string(f));
  }
  void SetPauseMark(bool on) override { Log.push_back(on ? "pause" : "resume"); }
};

// Main can be pointed at a form, since a test may want a main window to exist; null means there is
// none.
struct TRecordingMain : TMainWindowService {
  TForm* Main = nullptr;
  int Dirty = 0;
  TForm* GetMainForm() override { return Main; }
  void MarkUiDirty() override { ++Dirty; }
  void PlaceFormAtBottom(TForm*, uint8_t) override {}
  void HandleClipboardMessage(TMessage&) override {}
};

struct TRecordingDoc : TActiveDocService {
  int Noted = 0;
  void NoteMessageBoxShown() override { ++Noted; }
};

class MessageBoxes : public ::testing::Test {
 protected:
  // Sets back the globals a box reads: all optional messages on, no one-box settings left over,
  // and no pending request for a plain box.
  void SetUp() override {
    SetSoundService(&Sounds);
    OptionalMessageStates().fill(0);
    MessageDlgInfo = TMessageDlgInfo{};
    PlainNextOptionalMessage = 0;
  }
  // The stubs belong to the fixture or to a test and are about to be destroyed, so the global
  // pointers to them are cleared here for every service, whichever the test used.
  void TearDown() override {
    SetSoundService(nullptr);
    SetSpellcheckService(nullptr);
    SetMainWindowService(nullptr);
    SetActiveDocService(nullptr);
    OptionalMessageStates().fill(0);
  }
  TMessageBoxScript& Script() { return TMessageBoxScript::Instance(); }
  // Needs at least one recorded box, as back() on an empty list is undefined.
  const TShownMessage& Last() { return Script().Shown().back(); }
  TRecordingSounds Sounds;
};

// ---------------------------------------------------------------- scripted boxes

TEST_F(MessageBoxes, KindsGiveTheirCaptionAndSound) {
  struct TCase {
    uint8_t Kind;
    const char* Caption;
    std::vector<uint32_t> Sounds;
  };
  const TCase cases[] = {{mkWarning, "Warning", {1000}},
                         {mkError, "Error", {1001}},
                         {mkInformation, "Information", {1002}},
                         {mkConfirm, "Confirm", {1003}},
                         {mkNone, "", {}}};
  for (const TCase& c : cases) {
    Sounds.Events.clear();
    // Begin starts a new record, so each pass finds exactly one box and Last() belongs to it.
    Script().Begin({1});
    EXPECT_EQ(ShowMessageBox("Text", c.Kind, mbOK), 1);
    ASSERT_EQ(Script().Shown().size(), 1u);
    EXPECT_EQ(Last().Caption, c.Caption) << int(c.Kind);
    EXPECT_EQ(Last().Kind, c.Kind);
    EXPECT_EQ(Sounds.Events, c.Sounds) << int(c.Kind);
  }
}

TEST_F(MessageBoxes, OneBoxSettingsApplyOnceAndAmpersandsAreDoubled) {
  Script().Begin({6, 6});
  // These two settings hold for the next box only. Afterwards Caption is null and DefaultButton is
  // 255, the value for "not set", so the second box falls back to the caption of its kind.
  MessageDlgInfo.Caption = "Kestrane";
  MessageDlgInfo.DefaultButton = biNo;
  ShowMessageBox("Fish & Chips", mkNone, mbYesNo);
  EXPECT_EQ(Last().Caption, "Kestrane");
  // Doubled because a single ampersand in a label marks the next letter as an access key and would
  // vanish from the text.
  EXPECT_EQ(Last().Text, "Fish && Chips");
  EXPECT_EQ(MessageDlgInfo.Caption, nullptr);
  EXPECT_EQ(MessageDlgInfo.DefaultButton, 255);
  ShowMessageBox("-", mkWarning, mbOK);
  // A text consisting of a lone hyphen gets a space behind it.
  EXPECT_EQ(Last().Text, "- ");
  EXPECT_EQ(Last().Caption, "Warning");
}

TEST_F(MessageBoxes, WrappersUseTheirKindButtonsAndArguments) {
  // One answer for each of the seven boxes below, in order: Yes (6) makes the first confirmation
  // true, No (7) makes the second false, and the other five are notices answered with OK or the
  // formatted question, whose answer is not used.
  Script().Begin({6, 7, 1, 1, 1, 1, 1});
  EXPECT_TRUE(ConfirmYesNo("Sure?"));
  EXPECT_FALSE(ConfirmYesNo("Sure?"));
  EXPECT_EQ(Script().Shown()[0].Kind, mkConfirm);
  EXPECT_EQ(Script().Shown()[0].Buttons, mbYesNo);
  InfoMsgFmtInt(Txt(txtOptRestoreSafeCopies), 3);
  EXPECT_EQ(Last().Text, "Kestrane has found Safe Copies (3). Restore documents?");
  EXPECT_EQ(Last().Kind, mkInformation);
  EXPECT_EQ(Last().Buttons, mbOK);
  WarningMsgFmtW(Txt(txtCannotCreateFile), u"/tmp/\u00e9t\u00e9.rtf");
  // The UTF-16 argument arrives as UTF-8: U+00E9 becomes the bytes C3 A9. A hex escape runs on
  // over any hex digits that follow, so the literal works unsplit only because "t" and "." are
  // none.
  EXPECT_EQ(Last().Text, "Cannot create file \"/tmp/\xc3\xa9t\xc3\xa9.rtf\".");
  EXPECT_EQ(Last().Kind, mkWarning);
  // A text with two arguments gets both, and "%1:s" picks the second.
  ShowMessageBoxFmt(Txt(txtOptFormattingLost), {"a.doc", "RTF"}, mkConfirm, mbYesNo);
  EXPECT_NE(Last().Text.find("\"a.doc\" contains formatting which will be lost as a result of saving as \"RTF\""),
            std::string::npos);
  EXPECT_NE(Last().Text.find("save in format \"RTF\""), std::string::npos);
  ErrorMsg("Broken");
  EXPECT_EQ(Last().Kind, mkError);
  EXPECT_EQ(ShowValueCannotBeBlank(), 1);
  EXPECT_EQ(Last().Text, "This value cannot be blank.");
}

TEST_F(MessageBoxes, FormattedTextsAreCutAt4095Bytes) {
  Script().Begin({1});
  InfoMsgFmt("%s", std::string(5000, 'x'));
  // The last 905 of the 5000 bytes are dropped; the limit counts bytes, not characters.
  EXPECT_EQ(Last().Text.size(), 4095u);
}

TEST_F(MessageBoxes, FileAccessErrorOffersRetryOnlyForFiles) {
  Script().Begin({4, 1});
  // The second argument selects the message: 1 is a failed write and can be retried (4 is the
  // Retry answer), 2 is a folder that cannot be created and only gets OK.
  EXPECT_EQ(ShowFileAccessError(u"/docs/a.rtf", 1), 4);
  EXPECT_EQ(Last().Kind, mkError);
  EXPECT_EQ(Last().Buttons, mbRetryCancel);
  // rfind with position 0 looks only at the start of the text, so a result of 0 means that the
  // text begins with this sentence.
  EXPECT_EQ(Last().Text.rfind("Error writing file \"/docs/a.rtf\".", 0), 0u);
  // The message ends with the program's folder and its full path on two lines, separated by a
  // carriage return.
  const std::string tail = GetSpecialFolder(TSpecialFolder::sfProgram) + "\r" + ProgramPath();
  EXPECT_EQ(Last().Text.substr(Last().Text.size() - tail.size()), tail);
  ShowFileAccessError(u"/docs", 2);
  EXPECT_EQ(Last().Buttons, mbOK);
  EXPECT_EQ(Last().Text.rfind("Cannot create folder \"/docs\".", 0), 0u);
}

TEST_F(MessageBoxes, SuppressedBoxesAnswerCancelSilently) {
  Script().Begin({6});
  // A counter rather than a switch, so each increment needs its decrement or later boxes stay
  // hidden. The answer is 2, Cancel, even though this box has only Yes and No, and the scripted 6
  // is not used.
  ++MessageBoxSuppression;
  EXPECT_EQ(ShowMessageBox("Hidden", mkConfirm, mbYesNo), 2);
  --MessageBoxSuppression;
  EXPECT_TRUE(Script().Shown().empty());
  EXPECT_TRUE(Sounds.Events.empty());
}

TEST_F(MessageBoxes, ABoxAfterTerminationGoesToThePlainBox) {
  Script().Begin({6});
  // From here on the normal box is bypassed: the record shows the text without the caption
  // "Confirm", and the result is 2 although 6 was scripted. Application is shared, so the
  // termination is taken back before the checks.
  Application->Terminate();
  EXPECT_EQ(ShowMessageBox("Late", mkConfirm, mbYesNo), 2);
  Application->CancelTerminate();
  ASSERT_EQ(Script().Shown().size(), 1u);
  EXPECT_EQ(Last().Text, "Late");
  EXPECT_EQ(Last().Caption, "");
}

TEST_F(MessageBoxes, SpellingPausesWhileABoxIsUpAndOthersAreTold) {
  TRecordingSpell spell;
  TRecordingMain main;
  TRecordingDoc doc;
  TForm mainForm(nullptr);
  main.Main = &mainForm;
  const TScopedSeam spellSeam(SetSpellcheckService, GetSpellcheckService, &spell);
  const TScopedSeam mainSeam(SetMainWindowService, GetMainWindowService, &main);
  const TScopedSeam docSeam(SetActiveDocService, GetActiveDocService, &doc);
  Script().Begin({1});
  InfoMsg("x");
  // The box first pauses spelling, then clears bit 0x80 (160 becomes 32), and undoes both in
  // reverse order once it has been answered. The flags must end at 0xA0, exactly as they began.
  EXPECT_EQ(spell.Log, (std::vector<std::string>{"pause", "flags 32", "flags 160", "resume"}));
  EXPECT_EQ(spell.Flags, 0xA0);
  EXPECT_EQ(main.Dirty, 1);
  EXPECT_EQ(doc.Noted, 1);
}

// ---------------------------------------------------------------- optional messages

TEST_F(MessageBoxes, SwitchedOffOptionalMessageReturnsTheRememberedAnswer) {
  Script().Begin({7});
  // State 0 means switched on, so the first call shows a real question with the Yes and No buttons
  // that belong to id 4.
  EXPECT_TRUE(IsOptionalMessageEnabled(4));
  EXPECT_EQ(ShowOptionalMessage("Restore?", mkConfirm, 4), 7);
  EXPECT_EQ(Last().Buttons, mbYesNo);
  EXPECT_EQ(MessageDlgInfo.OptionalId, 255);

  // The state stores a button index, not a result code, so biYes has to be translated to idYes on
  // the way out. No box and no sound may occur in this part.
  OptionalMessageStates()[4] = 0x80 | biYes;
  Sounds.Events.clear();
  EXPECT_FALSE(IsOptionalMessageEnabled(4));
  EXPECT_EQ(ShowOptionalMessage("Restore?", mkConfirm, 4), idYes);
  EXPECT_EQ(ShowOptionalMessage("Restore?", mkConfirm, 128 + 4), idYes);  // ids are masked with 127
  EXPECT_EQ(Script().Shown().size(), 1u);
  EXPECT_TRUE(Sounds.Events.empty());

  // A damaged remembered answer (no such button, or not one of this box's)
  // gives the box's default answer, not 0 or a button it lacks.
  for (const uint8_t damaged : {uint8_t(0x7F), uint8_t(kMessageButtonCount), biRetry}) {
    OptionalMessageStates()[4] = 0x80 | damaged;
    EXPECT_EQ(ShowOptionalMessage("Restore?", mkConfirm, 4), idYes) << int(damaged);
  }
  OptionalMessageStates()[4] = 0x80 | biYes;
  EXPECT_EQ(Script().Shown().size(), 1u);

  // Asked for explicitly: shown as an ordinary box, once.
  PlainNextOptionalMessage = 1;
  // Push adds an answer without starting a new record, so the number of shown boxes goes from 1 to
  // 2.
  Script().Push(6);
  EXPECT_EQ(ShowOptionalMessage("Restore?", mkConfirm, 4), 6);
  EXPECT_EQ(Script().Shown().size(), 2u);
  // The request is used up by one box, so the next call is silent again and returns the remembered
  // Yes.
  EXPECT_EQ(PlainNextOptionalMessage, 0);
  EXPECT_EQ(ShowOptionalMessage("Restore?", mkConfirm, 4), idYes);
  EXPECT_EQ(Script().Shown().size(), 2u);
}

TEST_F(MessageBoxes, OptionalMessagesTakeTheirTableButtonsAndAllArguments) {
  Script().Begin({5, 1, 1});
  EXPECT_EQ(ShowOptionalMessage(Txt(txtOptTwoSidedPaperSize), mkWarning, 5), 5);
  EXPECT_EQ(Last().Buttons, mbNoIgnore);
  ShowOptionalMessageFmt(Txt(txtOptAccessDenied), {"a.rtf", "/opt/k/", "/opt/k/kdr"}, mkError, 45);
  EXPECT_EQ(Last().Buttons, mbOK);
  EXPECT_NE(Last().Text.find("a.rtf"), std::string::npos);
  // Eighteen is the length of the expected end: 7 for the folder, 1 for the carriage return and 10
  // for the program path. This shows that the second and third arguments both arrived.
  EXPECT_EQ(Last().Text.substr(Last().Text.size() - 18), "/opt/k/\r/opt/k/kdr");
  // An id past the table shows as an ordinary notice.
  EXPECT_EQ(ShowOptionalMessage("Odd", mkInformation, 100), 1);
  EXPECT_EQ(Last().Buttons, mbOK);
  EXPECT_EQ(OptionalMessageDef(100), nullptr);
  EXPECT_EQ(OptionalMessageDef(48)->TextId, txtOptFontsUnavailable);
}

// ---------------------------------------------------------------- the box window

class MessageBoxWindow : public MessageBoxes {
 protected:
  // The base SetUp must run first for its clean globals; ending the script afterwards makes
  // ShowMessageBox open a real window that the driver can operate.
  void SetUp() override {
    MessageBoxes::SetUp();
    Script().End();
  }
  TModalDriver Driver;
};

// Turns a button row into plain strings, left to right, so that one comparison covers order,
// captions and marked letters.
std::vector<std::string> Captions(const std::vector<TButton*>& row) {
  std::vector<std::string> out;
  for (TButton* b : row) out.push_back(b->Caption());
  return out;
}

TEST_F(MessageBoxWindow, ButtonRowOrderDefaultAndEscButtons) {
  struct TCase {
    uint16_t Buttons;
    uint8_t Last;
    std::vector<std::string> Row;
    int Default;  // button index, -1 none
    int Esc;
  };
  const TCase cases[] = {
      {mbYesNoCancel, biYes, {"&No", "Cancel", "&Yes"}, biYes, biCancel},
      {mbYesNoCancel, 255, {"&Yes", "&No", "Cancel"}, biYes, biCancel},
      {mbRetryCancel, 255, {"Cancel", "&Retry"}, biRetry, biCancel},
      {mbNoIgnore, 255, {"&No", "&Ignore"}, -1, biNo},
      {mbOK, 255, {"OK"}, biOK, biOK},
  };
  for (const TCase& c : cases) {
    // Filled in again for each pass because constructing the form resets the one-box settings, as
    // the two checks for 255 below confirm.
    MessageDlgInfo.Text = "Question";
    MessageDlgInfo.Kind = mkConfirm;
    MessageDlgInfo.Buttons = c.Buttons;
    MessageDlgInfo.LastButton = c.Last;
    TMessageDlgForm form(nullptr);
    EXPECT_EQ(Captions(form.ButtonRow()), c.Row);
    for (uint8_t i = 0; i < kMessageButtonCount; ++i) {
      // Button() gives null for an index that the box does not contain.
      if (!form.Button(i)) continue;
      // A Default of -1 equals no index, so it requires that no button at all is the default.
      EXPECT_EQ(form.Button(i)->Default(), i == c.Default) << int(i);
      EXPECT_EQ(form.Button(i)->Cancel, i == c.Esc) << int(i);
      EXPECT_EQ(form.Button(i)->ModalResult, MessageButtonResult(i));
    }
    EXPECT_EQ(MessageDlgInfo.LastButton, 255);
    EXPECT_EQ(MessageDlgInfo.DefaultButton, 255);
    EXPECT_EQ(form.CheckBox(), nullptr);
    ASSERT_NE(form.Icon(), nullptr);
  }
}

// Yes and No with a caller's own captions mark a letter too (the first
// one no other button marks), and Alt with it answers; OK and Cancel stay
// as they are.
TEST_F(MessageBoxWindow, OwnCaptionsOfYesAndNoMarkAFreeLetterThatAltAnswers) {
  struct TCase {
    const char* Yes;
    const char* No;
    uint16_t Buttons;
    std::vector<std::string> Row;
    uint16_t Vk;
    uint16_t Answer;
  };
  // "Save" takes S, so "Skip" moves on to K. In the last case "&Skip" brings its own mark, which
  // counts as taken although No comes after Yes, so "Stop" gets T.
  const TCase cases[] = {
      {"Yes, let's do it right now",
       "No, I will do it later",
       mbYesNo,
       {"&Yes, let's do it right now", "&No, I will do it later"},
       'N',
       idNo},
      {"Save", "Skip", mbYesNoCancel, {"&Save", "S&kip", "Cancel"}, 'K', idNo},
      {"Stop", "&Skip", mbYesNo, {"S&top", "&Skip"}, 'T', idYes},
  };
  // The current texts are kept and set back at the end, because the text table is shared with the
  // other tests.
  const char* yes = Txt(txtBtnYes);
  const char* no = Txt(txtBtnNo);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Yes);
    SetTxt(txtBtnYes, c.Yes);
    SetTxt(txtBtnNo, c.No);
    std::vector<std::string> row;
    Driver.Then([&] {
      TMessageDlgForm* f = FindOpenForm<TMessageDlgForm>();
      // Inside a lambda an ASSERT leaves only the lambda; the test itself goes on.
      ASSERT_NE(f, nullptr);
      // Copied while the box is open, since the form and its buttons are gone when ShowMessageBox
      // returns.
      row = Captions(f->ButtonRow());
      // The key goes to the Yes button even when No is meant, so Alt with the letter has to work
      // wherever the focus is. The character is the lower-case form of the key, as in 'K' - 'A' +
      // 'a' = 'k'.
      SimulateKey(f->Button(biYes), c.Vk, ssAlt, static_cast<char16_t>(c.Vk - 'A' + 'a'));
    });
    EXPECT_EQ(ShowMessageBox("Question", mkConfirm, c.Buttons), c.Answer);
    EXPECT_EQ(row, c.Row);
  }
  SetTxt(txtBtnYes, yes);
  SetTxt(txtBtnNo, no);
}

TEST_F(MessageBoxWindow, LayoutFollowsTheTextAndTheButtons) {
  MessageDlgInfo.Text = "Short";
  MessageDlgInfo.Kind = mkNone;
  MessageDlgInfo.Buttons = mbYesNoCancel;
  TMessageDlgForm form(nullptr);
  EXPECT_EQ(form.Icon(), nullptr);
  // Three buttons of 83 with gaps of 6, centred, margins of 15.
  const auto row = form.ButtonRow();
  ASSERT_EQ(row.size(), 3u);
  // That is 249 for the buttons, 12 for the gaps and 30 for the two side margins, 291 in all; the
  // short text does not widen the box.
  EXPECT_EQ(form.ClientWidth(), 3 * 83 + 2 * 6 + 30);
  EXPECT_EQ(row[0]->Left(), 15);
  EXPECT_EQ(row[1]->Left() - row[0]->Left(), 89);
  EXPECT_EQ(row[0]->Width(), 83);
  EXPECT_EQ(row[0]->Height(), 23);
  // Vertically the margins are 13: one above the text and one between text and buttons make 26,
  // and a third below the buttons completes the height.
  EXPECT_EQ(row[0]->Top(), form.TextLabel()->Height() + 26);
  EXPECT_EQ(form.ClientHeight(), form.TextLabel()->Height() + 3 * 13 + 23);
  EXPECT_EQ(form.TextLabel()->Left(), 15);

  // Read while the form is constructed, so it can be reset right away. It doubles the button width
  // from 83 to 166.
  MessageBoxWideButtons = 1;
  MessageDlgInfo.Buttons = mbOK;
  TMessageDlgForm wide(nullptr);
  MessageBoxWideButtons = 0;
  EXPECT_EQ(wide.ButtonRow()[0]->Width(), 166);
}

TEST_F(MessageBoxWindow, LongTextsWrapAtHalfTheMonitorOr450) {
  const TRect saved = ScreenMetrics().MonitorRect;
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word ";
  // One width for each side of the minimum: 600 gives a limit of 300, half the monitor, while 2000
  // gives 450 because half would be 1000.
  for (int monitorWidth : {600, 2000}) {
    ScreenMetrics().MonitorRect = Rect(0, 0, monitorWidth, 1000);
    MessageDlgInfo.Text = text;
    MessageDlgInfo.Kind = mkNone;
    MessageDlgInfo.Buttons = mbOK;
    TMessageDlgForm form(nullptr);
    const int limit = std::min(450, monitorWidth / 2);
    EXPECT_LE(form.TextLabel()->Width(), limit + 1) << monitorWidth;
    // Lines break between words and may end short of the limit, so the label may be up to 60
    // narrower, but not so narrow that the limit was ignored.
    EXPECT_GT(form.TextLabel()->Width(), limit - 60) << monitorWidth;
    EXPECT_GT(form.TextLabel()->Height(), 30) << monitorWidth;  // several lines
  }
  ScreenMetrics().MonitorRect = saved;
}

TEST_F(MessageBoxWindow, ALongFileNameBreaksAndATallTextScrollsWithinTheScreen) {
  const TRect monitor = ScreenMetrics().MonitorRect, work = ScreenMetrics().WorkArea;
  // Both rectangles are set alike, so the expected limits do not depend on the machine; the saved
  // values are put back at the end.
  ScreenMetrics().MonitorRect = ScreenMetrics().WorkArea = Rect(0, 0, 1024, 768);
  // A path of 240 characters without a blank: it breaks where it meets the
  // width, and the box keeps the width of wrapped text.
  std::string path = "/home/user";
  while (path.size() < 240) path += "/Folder_" + std::to_string(path.size());
  // The ampersand is doubled by hand because this text goes straight into MessageDlgInfo and skips
  // the doubling done by ShowMessageBox.
  MessageDlgInfo.Text = "Cannot open \"" + path + "\" && more.";
  MessageDlgInfo.Kind = mkError;
  MessageDlgInfo.Buttons = mbOK;
  TMessageDlgForm named(nullptr);
  ASSERT_NE(named.TextLabel(), nullptr);
  EXPECT_LE(named.TextLabel()->Width(), 450 + 1);
  EXPECT_LE(named.Width(), 1024 / 2 + 200);
  const std::string shown = LabelShownText(*named.TextLabel());
  EXPECT_NE(shown.find('\n'), std::string::npos) << "the name is broken into lines";
  std::string joined = shown;
  // Taking the line breaks out again must restore the path whole, which shows that breaking
  // neither lost nor added a character.
  std::erase(joined, '\n');
  EXPECT_NE(joined.find(path), std::string::npos) << "every character of the name shows";
  EXPECT_NE(joined.find("& more"), std::string::npos) << "an ampersand shows once";
  // Three hundred lines: the text scrolls in a box, the window stays on the
  // screen.
  std::string tall;
  for (int i = 0; i < 300; ++i) tall += "Line " + std::to_string(i) + "\r";
  MessageDlgInfo.Text = tall;
  TMessageDlgForm scrolled(nullptr);
  // The label and the text box exclude each other: a text too tall for the screen gets only the
  // scrolling box, so TextLabel() is null here.
  EXPECT_EQ(scrolled.TextLabel(), nullptr);
  ASSERT_NE(scrolled.TextBox(), nullptr);
  // The last line must be in the box, so the text was not cut to fit the window.
  EXPECT_NE(scrolled.TextBox()->Text().find("Line 299"), std::string::npos);
  EXPECT_LE(scrolled.Height(), 768);
  ScreenMetrics().MonitorRect = monitor;
  ScreenMetrics().WorkArea = work;
}

TEST_F(MessageBoxWindow, CheckBoxCaptionAndHintDependOnTheButtons) {
  MessageDlgInfo.Text = "Notice";
  MessageDlgInfo.Kind = mkInformation;
  MessageDlgInfo.Buttons = mbOK;
  MessageDlgInfo.OptionalId = 8;
  TMessageDlgForm notice(nullptr);
  ASSERT_NE(notice.CheckBox(), nullptr);
  EXPECT_EQ(notice.CheckBox()->Caption(), "Do not &show this message again");
  // A box with only OK has no choice to remember, so it has no hint, and ticking its check box
  // must not change its height.
  EXPECT_EQ(notice.Hint(), nullptr);
  const int height = notice.ClientHeight();
  notice.CheckBox()->SetChecked(true);
  notice.UpdateAnswerChooser();
  EXPECT_EQ(notice.ClientHeight(), height);

  // Text, Kind and OptionalId still stand from the first form, so this one gets a check box too.
  // OptionalId is cleared only after the form has been constructed.
  MessageDlgInfo.Buttons = mbYesNo;
  TMessageDlgForm question(nullptr);
  MessageDlgInfo.OptionalId = 255;
  ASSERT_NE(question.CheckBox(), nullptr);
  EXPECT_EQ(question.CheckBox()->Caption(), "Do not a&sk again");
  ASSERT_NE(question.Hint(), nullptr);
  EXPECT_FALSE(question.Hint()->Visible());
  // The buttons stand right of the check box.
  EXPECT_GE(question.ButtonRow()[0]->Left(), question.CheckBoxWidth() + 30);
  const int closed = question.ClientHeight();
  // The hidden hint already stands just below the visible area, so making the window taller is
  // enough to reveal it.
  EXPECT_EQ(question.Hint()->Top(), closed);
  question.CheckBox()->SetChecked(true);
  // Called directly after SetChecked so that the layout is up to date before it is measured.
  question.UpdateAnswerChooser();
  EXPECT_TRUE(question.Hint()->Visible());
  EXPECT_TRUE(question.HintBevel()->Visible());
  // The window grows by the hint and a margin of 8, and unticking must bring it back to exactly
  // the old height, or it would creep with each tick.
  EXPECT_EQ(question.ClientHeight(), closed + question.Hint()->Height() + 8);
  question.CheckBox()->SetChecked(false);
  question.UpdateAnswerChooser();
  EXPECT_EQ(question.ClientHeight(), closed);
  EXPECT_FALSE(question.Hint()->Visible());
}

TEST_F(MessageBoxWindow, ClosingWithTheCloseBoxAnswersNoOrOkUnlessThereIsCancel) {
  // The same order as for Esc: Cancel if present, otherwise No, otherwise OK. The caller therefore
  // always gets the code of a button that the box has.
  const std::pair<uint16_t, uint16_t> cases[] = {{mbYesNo, idNo}, {mbOK, idOK}, {mbYesNoCancel, idCancel}};
  for (auto [buttons, expected] : cases) {
    Driver.Then([] { FindOpenForm<TMessageDlgForm>()->Close(); });
    EXPECT_EQ(ShowMessageBox("Close me", mkConfirm, buttons), expected);
    // The box must be gone after its answer, or the next pass could find the old form instead of
    // the new one.
    EXPECT_EQ(FindOpenForm<TMessageDlgForm>(), nullptr);
  }
}

TEST_F(MessageBoxWindow, ClickingAButtonAnswersItsCode) {
  // The form is looked up when the step runs, because ShowMessageBox creates it only after the
  // step has been queued.
  Driver.Then([] { SimulateClick(FindOpenForm<TMessageDlgForm>()->Button(biRetry), 5, 5); });
  EXPECT_EQ(ShowMessageBox("Again?", mkError, mbRetryCancel), idRetry);
}

TEST_F(MessageBoxWindow, DoNotAskAgainRemembersTheClickedAnswer) {
  // Ticked, No clicked with the mouse: index 1 is stored and the user is told.
  Driver.Then([this] {
    TMessageDlgForm* f = FindOpenForm<TMessageDlgForm>();
    f->CheckBox()->SetChecked(true);
    // Started only now that the question is already open as a window. Started earlier, the script
    // would have answered the question itself and there would be no button to click.
    Script().Begin({1});  // answers the notice about the disabled message
    SimulateClick(f->Button(biNo), 5, 5);
  });
  EXPECT_EQ(ShowOptionalMessage("Delete?", mkConfirm, 16), idNo);
  // The index biNo is stored together with the off flag, not the result code idNo that the call
  // returns.
  EXPECT_EQ(OptionalMessageStates()[16], 0x80 | biNo);
  ASSERT_EQ(Script().Shown().size(), 1u);
  EXPECT_EQ(Script().Shown()[0].Text.rfind("You have just disabled an optional message.", 0), 0u);
  EXPECT_EQ(MessageDlgInfo.OptionalId, 255);
  // Now switched off: the remembered answer without a box.
  EXPECT_EQ(ShowOptionalMessage("Delete?", mkConfirm, 16), idNo);
  EXPECT_EQ(Script().Shown().size(), 1u);
}

TEST_F(MessageBoxWindow, CancelAndEscStoreNothingButEnterOnYesDoes) {
  struct TCase {
    uint8_t Id;  // 3 asks Yes / No / Cancel, 16 Yes / No
    std::function<void(TMessageDlgForm*)> Answer;
    uint16_t Result;
    uint8_t State;
  };
  // Esc returns idNo just as a click on No would, but leaves the state at 0: what counts is how
  // the answer was given, not only which one it was.
  const TCase cases[] = {
      {3, [](TMessageDlgForm* f) { SimulateClick(f->Button(biCancel), 5, 5); }, idCancel, 0},
      // Esc reaches the Esc button, which is No on a Yes / No box.
      {16, [](TMessageDlgForm* f) { SimulateKey(f->Button(biYes), VK_ESCAPE, 0, u'\x1b'); }, idNo, 0},
      // Enter on the default button Yes.
      {16, [](TMessageDlgForm* f) { SimulateKey(f->Button(biYes), VK_RETURN, 0, u'\r'); }, idYes, 0x80 | biYes},
  };
  for (const TCase& c : cases) {
    OptionalMessageStates()[c.Id] = 0;
    // The step of the previous pass started a script, which would answer this question before its
    // window could open.
    Script().End();
    Driver.Then([&] {
      TMessageDlgForm* f = FindOpenForm<TMessageDlgForm>();
      f->CheckBox()->SetChecked(true);
      // Stands ready for the notice that follows a stored answer, which is expected only in the
      // pass with Enter.
      Script().Begin({1});
      c.Answer(f);
    });
    EXPECT_EQ(ShowOptionalMessage("Delete?", mkConfirm, c.Id), c.Result);
    EXPECT_EQ(OptionalMessageStates()[c.Id], c.State);
  }
}

}  // namespace

}  // namespace messageboxestest
