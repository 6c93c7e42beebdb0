// Sounds in the running program: typed keys play the typewriter of the
// sound scheme, and Tools > Customize > Sounds turns the keystroke off for
// good (it stays off at the next start).
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/CommandIds.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/controls/FormList.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/docwindow/form/DocForm.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "services/sounds/SoundManager.h"
#include "services/sounds/SoundOutput.h"
#include "services/sounds/SoundScheme.h"
#include "services/sounds/SoundsDialog.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t kKeystroke = 12000;

std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A short mono wave of one sample value, so the mix tells which played.
std::string Wave(int16_t value) {
  std::string data;
  for (int i = 0; i < 441; ++i) data += U16(static_cast<uint16_t>(value));
  const std::string fmt = U16(1) + U16(1) + U32(44100) + U32(88200) + U16(2) + U16(16);
  const std::string chunks = "fmt " + U32(16) + fmt + "data" + U32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string Element(const std::string& name, const std::string& data) {
  return U32(static_cast<uint32_t>(2 + name.size() + data.size())) + '\0' + static_cast<char>(name.size()) + name +
         data;
}

std::string Sound(const std::string& name, int16_t value) {
  const std::string wave = Wave(value);
  uLongf size = compressBound(wave.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(wave.data()), wave.size());
  packed.resize(size);
  return Element("SOUND", Element("EVENT", name) + Element("WAVE", packed));
}

// One typewriter of three keys (1000, 2000, 3000) and its space bar.
std::string TestScheme() {
  return U32(SoundSchemeMagic) + Sound("TW_1_KEY_01", 1000) + Sound("TW_1_KEY_02", 2000) +
         Sound("TW_1_KEY_03", 3000) + Sound("TW_1_SPACE", 4000);
}

// The program's manager plays into a mixing output the scenario reads.
struct TListening {
  TMixingOutput Output{true};
  TSoundOutput* Old;
  TListening() : Old(GetSoundManager()->Output()) { GetSoundManager()->SetOutput(&Output); }
  ~TListening() { GetSoundManager()->SetOutput(Old); }
  int16_t Heard() {
    Output.Mixed.clear();
    Output.MixManual(1);
    const int16_t s = Output.Mixed[0];
    Output.StopAll();
    return s;
  }
};

TEST(Sounds, TypedKeysPlayTheTypewriterUntilTheKeystrokeIsDisabledInTheDialog) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello"}));
  const std::string scheme = tmp.Path("Test.ksn");
  WriteFileBytes(scheme, TestScheme());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(GetSoundManager(), nullptr);
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TListening speakers;
    GetSoundManager()->Settings.SchemeFile = scheme;
    GetSoundManager()->Settings.Volume = 10;
    GetSoundManager()->LoadScheme();
    // "a" is key 65: 65 mod 3 + 1 = sample 03; "b" sample 01; space its own.
    kdr.Type("a");
    EXPECT_EQ(speakers.Heard(), 3000);
    kdr.Type("b");
    EXPECT_EQ(speakers.Heard(), 1000);
    kdr.Type(" ");
    EXPECT_EQ(speakers.Heard(), 4000);

    TModalDriver driver;
    driver.Then([&] {
      TSoundSettingsForm2* dialog = FindOpenForm<TSoundSettingsForm2>();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->SchemeField()->Text(), "Test.ksn");
      ASSERT_EQ(dialog->EventAt(0), kKeystroke);
      dialog->Events()->SetItemIndex(0);
      dialog->SelectEvent(kKeystroke);
      ASSERT_TRUE(dialog->EnabledBox()->Checked());
      dialog->EnabledBox()->SetChecked(false);
      dialog->EnabledBox()->Click();
      dialog->SetModalResult(mrOk);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdSounds));
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(GetSoundManager()->Settings.Disabled(kKeystroke));
    // Back in the document (the offscreen platform has no window manager
    // to give the main window its activation back), typing is silent.
    kdr.Main().BringToFront();
    kdr.ActiveWindow()->SetFocus();
    kdr.Idle();
    const size_t before = kdr.DocText(*kdr.ActiveDoc()).size();
    kdr.Type("a");
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()).size(), before + 1);
    EXPECT_EQ(speakers.Heard(), 0);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(GetSoundManager(), nullptr);
    EXPECT_TRUE(GetSoundManager()->Settings.Disabled(kKeystroke));
    EXPECT_EQ(GetSoundManager()->Settings.SchemeFile, scheme);
    std::ifstream in(SettingsFilePath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Sounds\\Disabled Events]\r\n0=12000"), std::string::npos) << text.str();
    TListening speakers;
    kdr.Type("a");
    EXPECT_EQ(speakers.Heard(), 0);
  }));
}

}  // namespace
