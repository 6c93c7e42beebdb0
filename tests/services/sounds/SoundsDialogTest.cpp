// The Sounds dialog on a scheme of test sounds, heard through a mixing
// output that the test runs by hand.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "services/sounds/SoundOutput.h"
#include "services/sounds/SoundScheme.h"
#include "services/sounds/SoundsDialog.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

namespace soundsdialogtest {

namespace {

// Builds a small scheme file whose waves each hold one constant sample value, so the number read
// back from the mixer tells which sound played. SetUp writes the file and points a manager at it;
// tests then either build the form directly or go through Run, which opens the modal dialog and
// feeds it steps. Heard mixes a little, reads the first sample and stops everything. The form
// changes the manager's settings as it goes, so tests can read Manager.Settings while the dialog
// is still open.
std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// 441 samples at 44100 per second last 10 ms. The byte rate is 44100 * 2 = 88200 because one mono
// 16-bit sample takes two bytes. The data chunk is 882 bytes, and the RIFF size counts "WAVE" and
// the chunks but not its own eight-byte header: 4 + 914 = 918.
std::string Wave(int16_t value) {
  std::string data;
  for (int i = 0; i < 441; ++i) data += U16(static_cast<uint16_t>(value));
  const std::string fmt = U16(1) + U16(1) + U32(44100) + U32(88200) + U16(2) + U16(16);
  const std::string chunks = "fmt " + U32(16) + fmt + "data" + U32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// The leading size counts the zero byte, the name length byte, the name and the data, but not its
// own four bytes: "EVENT" with "OPENDOC" gives 2 + 5 + 7 = 14. The name length must fit in one
// byte.
std::string Element(const std::string& name, const std::string& data) {
  return U32(static_cast<uint32_t>(2 + name.size() + data.size())) + '\0' + static_cast<char>(name.size()) + name +
         data;
}

std::string Sound(const std::string& name, int16_t value) {
  const std::string wave = Wave(value);
  // compressBound gives the largest size the packed data can need. compress then overwrites it
  // with the real size, and the resize below cuts off the unused tail, which would otherwise
  // become part of the WAVE element.
  uLongf size = compressBound(wave.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(wave.data()), wave.size());
  packed.resize(size);
  return Element("SOUND", Element("EVENT", name) + Element("WAVE", packed));
}

class SoundsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = Folders.Path("Test.ksn");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it. Typewriters 1 and 2 get one key each, with different values to tell them
    // apart.
    std::ofstream(path, std::ios::binary) << U32(SoundSchemeMagic) + Sound("OPENDOC", 1000) +
                                                 Sound("TW_1_KEY_01", 2000) + Sound("TW_2_KEY_01", 3000);
    Manager.Settings.SchemeFile = path;
    // 10 is full volume here: the label reads 100% and samples come out unscaled.
    Manager.Settings.Volume = 10;
    Manager.Settings.DisabledEvents = {2300};
    SetSoundManager(&Manager);
  }
  // The global pointer is cleared first, because Manager is a member and is destroyed after this
  // returns.
  void TearDown() override {
    SetSoundManager(nullptr);
    TMessageBoxScript::Instance().End();
  }
  // The first mixed sample of what plays now (0: silence).
  int16_t Heard() {
    // Samples of an earlier call are dropped so that index 0 belongs to this mix. Stopping
    // everything afterwards keeps this sound out of the next call.
    Output.Mixed.clear();
    Output.MixManual(1);
    const int16_t s = Output.Mixed[0];
    Output.StopAll();
    return s;
  }
  // The steps are queued before the dialog opens, since ShowSoundsDialog returns only once it is
  // closed. A failed ASSERT inside the steps leaves just the steps, so the dialog is still
  // cancelled below instead of waiting for an answer. The result is true after mrOk and false
  // after a cancel.
  bool Run(const std::function<void(TSoundSettingsForm2&)>& steps) {
    TModalDriver driver;
    driver.Then([&] {
      TSoundSettingsForm2* form = FindOpenForm<TSoundSettingsForm2>();
      ASSERT_NE(form, nullptr);
      steps(*form);
      if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
    });
    return ShowSoundsDialog();
  }
  TTempFolders Folders;
  TScopedManualClock Clock;
  TMixingOutput Output{true};
  // Manager keeps the address of Output, so Output must be declared before it and outlive it.
  TSoundManager Manager{&Output};
};

TEST_F(SoundsDialog, ShowsTheSettingsAndCancelPutsThemBack) {
  // A full copy, since the steps change the disabled events, the scheme and the volume, and the
  // final comparison covers them together.
  const TSoundSettings before = Manager.Settings;
  EXPECT_FALSE(Run([&](TSoundSettingsForm2& form) {
    EXPECT_EQ(form.EventAt(0), 12000);
    EXPECT_EQ(form.Events()->Items()[0], "Keystroke");
    EXPECT_EQ(form.SchemeField()->Text(), "Test.ksn");
    EXPECT_EQ(form.TypewriterBox()->Count(), 2);
    EXPECT_TRUE(form.EnabledBox()->Checked());
    EXPECT_EQ(form.VolumeLabel()->Text(), "Sound volume: 100%");
    ASSERT_TRUE(form.SelectEvent(2300));
    EXPECT_FALSE(form.EnabledBox()->Checked());
    // This writes to the manager at once, which is why 12000 and 2020 read as disabled before the
    // dialog has closed.
    form.DisableAll();
    EXPECT_TRUE(Manager.Settings.Disabled(12000));
    EXPECT_TRUE(Manager.Settings.Disabled(2020));
    form.RemoveScheme();
    EXPECT_EQ(form.SchemeField()->Text(), "(None)");
    form.SetVolume(3);
  }));
  EXPECT_EQ(Manager.Settings, before);
}

TEST_F(SoundsDialog, OkKeepsTheChangesAndTheEnabledBoxTogglesTheSelectedEvent) {
  EXPECT_TRUE(Run([&](TSoundSettingsForm2& form) {
    ASSERT_TRUE(form.SelectEvent(2020));
    EXPECT_TRUE(form.PlayButton()->Enabled());
    // The mark is set first and the click then makes the form take it over. Starting from {2300},
    // switching 2020 off and 2300 on leaves exactly {2020}.
    form.EnabledBox()->SetChecked(false);
    form.EnabledBox()->Click();
    EXPECT_TRUE(Manager.Settings.Disabled(2020));
    ASSERT_TRUE(form.SelectEvent(2300));
    form.EnabledBox()->SetChecked(true);
    form.EnabledBox()->Click();
    form.SetModalResult(mrOk);
  }));
  EXPECT_EQ(Manager.Settings.DisabledEvents, std::vector<int32_t>{2020});
}

// Each row's glyph tells whether the event sounds, from where, and whether
// it is switched off; an enabled event without a sound has none.
TEST_F(SoundsDialog, EachEventRowShowsItsStateGlyph) {
  Manager.Settings.DisabledEvents = {2300, 2380, 2400};
  // No such file is written: glyphs 5 and 6 follow from the entry in OverrideFiles, not from the
  // file on disk.
  Manager.Settings.OverrideFiles[2380] = Folders.Path("mine.wav");
  Manager.Settings.OverrideFiles[2385] = Folders.Path("mine.wav");
  TSoundSettingsForm2 form(nullptr, Manager);
  ASSERT_TRUE(Manager.SchemeLoaded);
  // Added after the form was built: EventGlyph must work from the current settings, not from a
  // state taken at construction.
  Manager.Settings.DisabledEvents.push_back(2020);
  struct TCase {
    int32_t Id;
    int32_t Glyph;
  } cases[] = {
      {12000, 3},  // the scheme's typewriter
      {2020, 4},   // a scheme sound switched off
      {2300, 2},   // off, and no sound anyway
      {2200, -1},  // on, but no sound
      {2385, 5},   // the user's own file
      {2380, 6},   // that file switched off
  };
  for (const TCase& c : cases) EXPECT_EQ(form.EventGlyph(c.Id), c.Glyph) << c.Id;
  // Without a scheme only the user's files sound.
  form.RemoveScheme();
  // 12000 was on and falls from 3 to -1; 2020 was off and falls from 4 to 2, the glyph for off
  // without a sound.
  EXPECT_EQ(form.EventGlyph(12000), -1);
  EXPECT_EQ(form.EventGlyph(2020), 2);
  EXPECT_EQ(form.EventGlyph(2385), 5);
}

TEST_F(SoundsDialog, PreviewPlaysDisabledEventsAndReportsWhatCannotPlay) {
  TSoundSettingsForm2 form(nullptr, Manager);
  // Both events are off, yet the preview must sound them and leave this list as it is.
  Manager.Settings.DisabledEvents = {2020, 12000};
  EXPECT_TRUE(form.Preview(2020, true));
  EXPECT_EQ(Heard(), 1000);
  EXPECT_TRUE(form.Preview(12000, true));
  EXPECT_EQ(Heard(), 2000);
  EXPECT_EQ(Manager.Settings.DisabledEvents, (std::vector<int32_t>{2020, 12000}));
  // The chosen typewriter plays at once.
  form.ChooseTypewriter(1);
  // Rows count from 0 and typewriters from 1, so row 1 is typewriter 2, whose only key is the 3000
  // wave.
  EXPECT_EQ(Manager.Settings.Typewriter, 2);
  EXPECT_EQ(Heard(), 3000);

  // Two answers for the two boxes expected below: one for each file that cannot be played.
  TMessageBoxScript::Instance().Begin({1, 1});
  form.ChooseCustomSound(Folders.Path("gone.wav"));
  EXPECT_FALSE(form.Preview(12000, true));
  const std::string damaged = Folders.Path("damaged.wav");
  // This file opens but holds no usable wave, so it leads to the second message instead of the
  // first.
  std::ofstream(damaged) << "RIFF....WAVEjunk";
  form.ChooseCustomSound(damaged);
  EXPECT_FALSE(form.Preview(12000, true));
  const auto& shown = TMessageBoxScript::Instance().Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Text, "Cannot open file \"" + Folders.Path("gone.wav") + "\".");
  EXPECT_EQ(shown[1].Text, "Unable to play sound.");
}

TEST_F(SoundsDialog, AVolumeDragIsHeardOnce200MsAfterTheLastMove) {
  TSoundSettingsForm2 form(nullptr, Manager);
  ASSERT_TRUE(form.SelectEvent(2020));
  // The moves come at 0 and 150 ms. The tick at 300 ms is only 150 ms after the last move and
  // stays silent; the one at 360 ms is 210 ms after it and plays.
  form.SetVolume(9);
  Clock.Clock.Advance(150);
  form.SetVolume(5);
  Clock.Clock.Advance(150);
  form.TimerTick();
  EXPECT_EQ(Heard(), 0);
  Clock.Clock.Advance(60);
  form.TimerTick();
  // Volume 5 of 10 scales by about 0.5012, which is -6 dB, so the 1000 wave is heard at about 501.
  EXPECT_NEAR(Heard(), 1000 * 0.5012, 2);
  // The wait was used up by the tick before, so another tick starts nothing.
  form.TimerTick();
  EXPECT_EQ(Heard(), 0);
  EXPECT_EQ(form.VolumeLabel()->Text(), "Sound volume: 50%");
}

}  // namespace

TEST_F(SoundsDialog, TheTypewriterBoxShowsTheChosenTypewriterWithinTheScheme) {
  Manager.LoadScheme();
  TComboBox box(nullptr);
  // Chosen number -> selected row: none while none is chosen, the last one
  // for a number beyond the scheme's two typewriters.
  const std::pair<int32_t, int> cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {99, 1}};
  for (auto [chosen, row] : cases) {
    Manager.Settings.Typewriter = chosen;
    // The same box is filled again for each case, so the count of 2 also shows that old rows are
    // replaced, not added to.
    FillTypewriterBox(box, Manager);
    EXPECT_EQ(box.Count(), 2) << chosen;
    EXPECT_EQ(box.ItemIndex(), row) << chosen;
    EXPECT_TRUE(box.Enabled());
  }
  // Clearing the name does not by itself drop the loaded scheme, so it is loaded again before the
  // box is filled.
  Manager.Settings.SchemeFile.clear();
  Manager.LoadScheme();
  FillTypewriterBox(box, Manager);
  EXPECT_EQ(box.Count(), 1) << "without a scheme one typewriter is offered";
  EXPECT_FALSE(box.Enabled());
}

namespace {

// The list shows every event by its interface text: "Keystroke" first, the
// others in the order of their numbers, each name once.
TEST_F(SoundsDialog, ListsEveryEventByItsName) {
  const std::pair<int32_t, const char*> names[] = {{12000, "Keystroke"},
                                                   {200, "Program start"},
                                                   {2190, "Vizav Eriz suggestion"},
                                                   {10100, "Magnifying Glass - Shrink"},
                                                   {12470, "Caps & Num Lock warning"},
                                                   {15000, "Writing target reached"}};
  EXPECT_FALSE(Run([&](TSoundSettingsForm2& form) {
    ASSERT_EQ(form.Events()->Count(), 68);
    std::set<std::string> seen;
    for (int row = 0; row < form.Events()->Count(); ++row) {
      const std::string name = form.Events()->Items()[row];
      EXPECT_FALSE(name.empty()) << form.EventAt(row);
      EXPECT_TRUE(seen.insert(name).second) << name;
      // Row 0 is 12000 and stands outside the number order, so the first pair compared is rows 1
      // and 2.
      if (row > 1) {
        EXPECT_LT(form.EventAt(row - 1), form.EventAt(row)) << row;
      }
    }
    for (auto [id, name] : names) {
      ASSERT_TRUE(form.SelectEvent(id)) << id;
      EXPECT_EQ(form.Events()->Items()[form.Events()->ItemIndex()], name);
    }
  }));
}

// A language pack translates the names: its event-name list first, then
// its interface texts; what it leaves out stays English.
TEST_F(SoundsDialog, EventNamesFollowTheLanguagePack) {
  // The literal is split because a hex escape takes in every hex digit after it: the "ff" would
  // otherwise join \xB6.
  const std::string opening = std::string("Dokument ") + "\xC3\xB6" + "ffnen";
  TTestZip pack;
  pack.Add("General.txt", std::to_string(txtSoundEvent2020) + " " + opening + "\n\n" +
                              std::to_string(txtSoundEvent12000) + " Taste (Text)\n")
      .Add("Events.txt", "12000 ~ Tastenanschlag\n");
  std::filesystem::create_directories(LanguagePackFolder());
  WriteFileBytes(LanguagePackFolder() + "de.zip", pack.Bytes());
  // The language is global state. The destructor puts English back however the test body ends, so
  // later tests do not see German names.
  struct TEnglishAfter {
    ~TEnglishAfter() {
      CloseLanguagePack();
      SetInterfaceLanguageCode("");
      ResetTxts();
      ResetNameLists();
    }
  } english;
  SetInterfaceLanguageCode("de");
  LoadLanguagePack();
  EXPECT_FALSE(Run([&](TSoundSettingsForm2& form) {
    // 12000 stands in both lists and takes the Events.txt name over "Taste (Text)"; 2020 stands
    // only in General.txt; 2040 is in neither.
    const std::pair<int32_t, std::string> names[] = {
        {12000, "Tastenanschlag"}, {2020, opening}, {2040, "Closing a document"}};
    for (auto [id, name] : names) {
      ASSERT_TRUE(form.SelectEvent(id)) << id;
      EXPECT_EQ(form.Events()->Items()[form.Events()->ItemIndex()], name);
    }
  }));
}

}  // namespace

}  // namespace soundsdialogtest
