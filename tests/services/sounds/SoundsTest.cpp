// Sound events, scheme files and the manager's choice of what plays.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "services/sounds/SoundEvents.h"
#include "services/sounds/SoundManager.h"
#include "services/sounds/SoundScheme.h"
#include "tests/support/TestSupport.h"

namespace soundstest {

namespace {

// Tests the event name table, the reading of scheme files and the manager's rules for starting
// sounds. The helpers build scheme bytes from nested elements, and each usual wave is the text
// "RIFF:" plus its event name, so a played sound identifies itself. The manager tests load such a
// scheme from a temporary file and send events to a fake output, which logs every start and keeps
// a sound playing until the test marks it as ended or all sounds are stopped.
std::string U32(uint32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

// The size field leaves out its own four bytes: an empty name with no data has size 2 and takes 6
// bytes in all. The tests for damaged files rely on this layout.
std::string Element(const std::string& name, const std::string& data) {
  return U32(static_cast<uint32_t>(2 + name.size() + data.size())) + '\0' + static_cast<char>(name.size()) + name +
         data;
}

// size goes in as the room available and comes back as the bytes used. Without the resize the
// element would carry trailing zeros.
std::string Packed(const std::string& wave) {
  uLongf size = compressBound(wave.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(wave.data()), wave.size());
  out.resize(size);
  return out;
}

// A SOUND element of the name; its wave is "RIFF:" and the name.
std::string Sound(const std::string& name, bool wave = true) {
  return Element("SOUND", Element("EVENT", name) + (wave ? Element("WAVE", Packed("RIFF:" + name)) : ""));
}

std::string Scheme(const std::vector<std::string>& sounds) {
  std::string bytes = U32(SoundSchemeMagic);
  for (const std::string& s : sounds) bytes += s;
  return bytes;
}

// A missing sound becomes a text, so a failed comparison prints "(none)" instead of reading
// through a null pointer.
std::string Wave(const std::shared_ptr<const std::string>& data) { return data ? *data : std::string("(none)"); }

TEST(SoundEventsTest, NamesLookUpByHalvingSearch) {
  // The halving search finds a name only if the table is sorted by strcmp. The strict comparison
  // also rules out a name that appears twice.
  for (int32_t i = 1; i < SoundEventCount; ++i)
    EXPECT_LT(std::strcmp(SoundEventNames()[i - 1].Name, SoundEventNames()[i].Name), 0);
  EXPECT_EQ(EventIdByName("OPENDOC"), 2020);
  EXPECT_EQ(EventIdByName("TYPE_KEY_Z"), 12125);
  EXPECT_EQ(EventIdByName("TYPE_KEY_0"), 12200);
  EXPECT_EQ(EventIdByName("ABOUT"), 9000);
  EXPECT_EQ(EventIdByName("WRITINGTARGET"), 15000);
  // Lookup is case sensitive.
  EXPECT_EQ(EventIdByName("opendoc"), -1);
  // The string is nine characters long with a zero after OPENDOC. A comparison that stopped at the
  // zero would wrongly give 2020.
  EXPECT_EQ(EventIdByName(std::string("OPENDOC\0X", 9)), -1);
}

TEST(SoundSchemeTest, TypewritersSamplesAndDuplicates) {
  std::vector<std::string> sounds;
  // Key 8 is left out, so typewriter 2 has eight samples but only the first seven count.
  for (int k : {1, 2, 3, 4, 5, 6, 7, 9}) sounds.push_back(Sound(TypewriterKeyName(2, k)));
  sounds.push_back(Sound(TypewriterKeyName(1, 1)));
  sounds.push_back(Sound(TypewriterKeyName(3, 1)));  // typewriter 3 without 2 before it would not count
  sounds.push_back(Sound("OPENDOC"));
  // A second sound for the same event replaces the first, so OPENDOC yields "later".
  sounds.push_back(Element("SOUND", Element("EVENT", "OPENDOC") + Element("WAVE", Packed("later"))));
  sounds.push_back(Sound("SAVEDOC", false));
  // An element of another name is passed over and does not make the scheme invalid.
  sounds.push_back(Element("OTHER", "ignored"));
  auto scheme = TSoundScheme::FromBytes(Scheme(sounds));
  ASSERT_TRUE(scheme->Valid());
  EXPECT_EQ(scheme->TypewriterCount(), 3);
  EXPECT_EQ(scheme->KeyCount(1), 1);
  EXPECT_EQ(scheme->KeyCount(2), 7);  // the count stops at the gap before 09
  EXPECT_EQ(Wave(scheme->GetEventData(2020)), "later");
  // An entry without a wave can still be found by name, but that does not give its event a sound.
  EXPECT_NE(scheme->FindNamed("SAVEDOC"), nullptr);
  EXPECT_FALSE(scheme->HasEventSound(2060));

  // Typewriters are counted up from 1 and the count ends at the first one missing, so number 3 is
  // not reached.
  auto gap = TSoundScheme::FromBytes(Scheme({Sound(TypewriterKeyName(1, 1)), Sound(TypewriterKeyName(3, 1))}));
  EXPECT_EQ(gap->TypewriterCount(), 1);
}

TEST(SoundSchemeTest, DamagedContainersAreRefused) {
  const std::string good = Sound("OPENDOC");
  struct TCase {
    const char* Name;
    std::string Bytes;
    bool Valid;
  };
  std::string beyond = good;
  beyond[0] = static_cast<char>(beyond[0] + 1);  // one byte longer than the file
  // The child claims 100 bytes while its parent holds only 11. The explicit length 7 keeps the
  // leading zero byte in the string.
  std::string childBeyond = Element("SOUND", U32(100) + std::string("\0\5EVENT", 7));
  // The smallest element there is: size 2, then a zero byte and a name length of zero.
  std::string empty6 = U32(2) + std::string(2, '\0');
  std::string manyEmpty;
  // This fills a level exactly. With the good sound added it is one too many and is refused; the
  // last case first drops one six-byte element with substr(6) and is accepted.
  for (size_t i = 0; i < MaxDataPluginElements; ++i) manyEmpty += empty6;
  // In the case of the name beyond the element, the length byte says 0x40, which is 64, while one
  // byte is left.
  const TCase cases[] = {
      {"good", Scheme({good}), true},
      {"wrong magic", U32(0x12345678) + good, false},
      {"too short", std::string("\x04\x4C"), false},
      {"element beyond the file", Scheme({beyond}), false},
      {"child beyond its parent", Scheme({childBeyond}), false},
      {"name beyond the element", Scheme({U32(3) + std::string("\0\x40x", 3)}), false},
      {"cut header", Scheme({good}) + "\x01\x00", false},
      {"more empty elements than a level may hold", Scheme({good}) + manyEmpty, false},
      {"as many as it may hold", Scheme({manyEmpty.substr(6)}) + good, true},
  };
  for (const TCase& c : cases) EXPECT_EQ(TSoundScheme::FromBytes(c.Bytes)->Valid(), c.Valid) << c.Name;
  // A damaged wave gives no sound (when first used), the scheme stays.
  auto scheme =
      TSoundScheme::FromBytes(Scheme({Element("SOUND", Element("EVENT", "OPENDOC") + Element("WAVE", "not zlib"))}));
  // Waves are not unpacked on loading, so Valid says nothing about them. The bad data shows only
  // when the event is asked for.
  ASSERT_TRUE(scheme->Valid());
  EXPECT_EQ(scheme->GetEventData(2020), nullptr);
}

// An output that plays for as long as the test says.
struct TFakeOutput : TSoundOutput {
  // A file is logged as "file:" plus its path and scheme data by its content, so one list covers
  // both sources.
  std::vector<std::string> Started;
  std::vector<bool> Plays;
  uint32_t Start(const std::string& file, const std::shared_ptr<const std::string>& data) override {
    Started.push_back(file.empty() ? Wave(data) : "file:" + file);
    Plays.push_back(true);
    // Handles are positions counted from 1, so 0 is never handed out and Playing must subtract
    // one.
    return static_cast<uint32_t>(Plays.size());
  }
  bool Playing(uint32_t handle) override { return Plays[handle - 1]; }
  // The flags are cleared but not removed, since handles given out earlier still index into them.
  void StopAll() override { Plays.assign(Plays.size(), false); }
};

struct SoundManagerTest : ::testing::Test {
  TTempFolders Folders;
  TFakeOutput Output;
  TSoundManager Manager{&Output};
  std::vector<uint32_t> Alerts;

  void SetUp() override {
    std::vector<std::string> sounds = {Sound("OPENDOC"), Sound("DELETE"), Sound("AUTOCORRECT"),
                                       Sound("TYPE_DEFAULTKEY")};
    // Every typewriter has five keys and a return sound; only the third also gets a space sound,
    // so the others show what happens without one.
    for (int n = 1; n <= 3; ++n) {
      for (int k = 1; k <= 5; ++k) sounds.push_back(Sound(TypewriterKeyName(n, k)));
      sounds.push_back(Sound("TW_" + std::to_string(n) + "_RET"));
    }
    sounds.push_back(Sound("TW_3_SPACE"));
    const std::string path = Folders.Path("Standard.ksn");
    std::ofstream(path, std::ios::binary) << Scheme(sounds);
    Manager.Settings.SchemeFile = path;
    // Alerts are collected in a list instead of being sounded.
    Manager.PlayAlert = [this](uint32_t kind) { Alerts.push_back(kind); };
    SetSoundManager(&Manager);
  }
  // The manager pointer, the key repeat source and the suspend count are global. The loop takes
  // the count back to zero, so a test that ends while suspended cannot silence the next one.
  void TearDown() override {
    SetSoundManager(nullptr);
    SetKeyRepeatCountSource(nullptr);
    while (SoundSuspendCount() > 0) ResumeManagerSounds();
    TMessageBoxScript::Instance().End();
  }
};

TEST_F(SoundManagerTest, SuspendedTwiceStaysSilentAfterOneResume) {
  // Suspending counts: two suspends and one resume leave 1, and the event is then dropped. It is
  // not kept for later either, as only one sound has started after the second resume.
  SuspendManagerSounds();
  SuspendManagerSounds();
  ResumeManagerSounds();
  FireSoundEventToManager(2020);
  EXPECT_TRUE(Output.Started.empty());
  ResumeManagerSounds();
  FireSoundEventToManager(2020);
  EXPECT_EQ(Output.Started, std::vector<std::string>{"RIFF:OPENDOC"});
}

TEST_F(SoundManagerTest, SeventhOrdinarySoundIsDroppedButUncountedOnesStart) {
  for (int i = 0; i < 7; ++i) FireSoundEventToManager(2020);
  EXPECT_EQ(Output.Started.size(), 6u);
  // Six sounds are playing, yet AutoCorrect starts as the seventh.
  FireSoundEventToManager(2200);
  EXPECT_EQ(Output.Started.back(), "RIFF:AUTOCORRECT");
  // Five OPENDOC sounds and the AutoCorrect sound still play. If the latter counted there would be
  // six and no room; as it does not, the next OPENDOC becomes start number 8.
  Output.Plays[0] = false;  // one ends: room for another
  FireSoundEventToManager(2020);
  EXPECT_EQ(Output.Started.size(), 8u);
}

// The one-sound player cuts the playing sound off, except after an
// AutoCorrect sound or a warning: the key click that follows does not
// start while it plays.  Mixing cuts nothing off.
TEST_F(SoundManagerTest, TheOneSoundPlayerKeepsAnAutoCorrectSoundFromTheNextClick) {
  Manager.OneSoundAtATime = true;
  FireSoundEventToManager(2020);
  FireSoundEventToManager(2300);
  ASSERT_EQ(Output.Started.size(), 2u);
  EXPECT_FALSE(Output.Plays[0]) << "cut off";
  // This start cuts off the delete sound and also sets KeepCurrentSound, which holds back the next
  // one.
  FireSoundEventToManager(2200);
  ASSERT_EQ(Output.Started.size(), 3u);
  EXPECT_EQ(Output.Started[2], "RIFF:AUTOCORRECT");
  EXPECT_TRUE(Manager.KeepCurrentSound);
  FireSoundEventToManager(2300);
  EXPECT_EQ(Output.Started.size(), 3u) << "nothing starts over it";
  EXPECT_TRUE(Output.Plays[2]);
  // Once the protected sound has ended, the request no longer blocks anything; the next start goes
  // through and clears it.
  Output.Plays[2] = false;
  FireSoundEventToManager(2300);
  EXPECT_EQ(Output.Started.size(), 4u);
  EXPECT_FALSE(Manager.KeepCurrentSound) << "a start ends the request";
  Manager.OneSoundAtATime = false;
  FireSoundEventToManager(2020);
  EXPECT_EQ(Output.Started.size(), 5u);
  EXPECT_TRUE(Output.Plays[3]) << "mixed with the one playing";
}

TEST_F(SoundManagerTest, HeldDeleteDoesNotStartASecondDeleteSound) {
  // A repeat count of 3 stands for a key held down. The second event is refused only while the
  // first delete sound plays, so a new one starts after it ends.
  SetKeyRepeatCountSource([] { return 3; });
  FireSoundEventToManager(2300);
  FireSoundEventToManager(2300);
  EXPECT_EQ(Output.Started.size(), 1u);
  Output.Plays[0] = false;
  FireSoundEventToManager(2300);
  EXPECT_EQ(Output.Started.size(), 2u);
}

TEST_F(SoundManagerTest, TypewriterKeysSpaceAndFallbacks) {
  struct TCase {
    int32_t Typewriter;
    int32_t Char;
    int32_t Event;
    const char* Plays;
  };
  // With five keys the letter rows fit char % 5 + 1: 65 gives key 1 and 66 gives key 2. A space
  // without its own sound follows the same sum, 32 giving key 3. Typewriter 7 falls back to the
  // last one, 3, and 0 to the first.
  const TCase cases[] = {
      {3, 65, 12000, "RIFF:TW_3_KEY_01"}, {3, 66, 12000, "RIFF:TW_3_KEY_02"}, {3, 32, 12000, "RIFF:TW_3_SPACE"},
      {2, 32, 12000, "RIFF:TW_2_KEY_03"}, {7, 65, 12000, "RIFF:TW_3_KEY_01"}, {0, 65, 12000, "RIFF:TW_1_KEY_01"},
      {2, 65, 12400, "RIFF:TW_2_RET"},
  };
  for (const TCase& c : cases) {
    Manager.Settings.Typewriter = c.Typewriter;
    Manager.LastTypedChar = c.Char;
    Manager.PlayEvent(c.Event);
    EXPECT_EQ(Output.Started.back(), c.Plays) << c.Typewriter << " " << c.Char;
    // Everything is marked as ended, so no row depends on what earlier rows left playing.
    Output.Plays.assign(Output.Plays.size(), false);
  }
}

TEST_F(SoundManagerTest, SchemeWithoutTypewritersPlaysTheDefaultKey) {
  const std::string path = Folders.Path("Basic.ksn");
  std::ofstream(path, std::ios::binary) << Scheme({Sound("TYPE_DEFAULTKEY")});
  // Changing the setting does not replace the scheme SetUp named, so it is loaded explicitly.
  Manager.Settings.SchemeFile = path;
  Manager.LoadScheme();
  Manager.LastTypedChar = 65;
  Manager.PlayEvent(12000);
  EXPECT_EQ(Output.Started, std::vector<std::string>{"RIFF:TYPE_DEFAULTKEY"});
}

TEST_F(SoundManagerTest, OverrideFileServesEveryKeyEventAndMissingOnePlaysNothing) {
  const std::string click = Folders.Path("click.wav");
  std::ofstream(click) << "RIFF";
  // An override on 12000 also serves 12125 and 12450, which have no entry of their own.
  Manager.Settings.OverrideFiles[12000] = click;
  Manager.Settings.OverrideFiles[2020] = Folders.Path("missing.wav");
  for (int32_t id : {12000, 12125, 12450}) {
    Manager.PlayEvent(id);
    Output.Plays.assign(Output.Plays.size(), false);
  }
  EXPECT_EQ(Output.Started, std::vector<std::string>(3, "file:" + click));
  // The scheme does have an OPENDOC sound, but a missing override file does not fall back to it.
  Manager.PlayEvent(2020);
  EXPECT_EQ(Output.Started.size(), 3u);
}

TEST_F(SoundManagerTest, MessageBoxEventsWithoutSchemeSoundPlayTheSystemAlert) {
  // Six events give five alerts: 2040 has no scheme sound either, but it is no message box event
  // and stays silent.
  for (int32_t id : {1001, 1000, 1002, 1003, 900, 2040}) Manager.PlayEvent(id);
  EXPECT_EQ(Alerts, (std::vector<uint32_t>{0x10, 0x30, 0x40, 0x20, 0x40}));
  EXPECT_TRUE(Output.Started.empty());
}

TEST_F(SoundManagerTest, InvalidSchemeFileIsReportedAndReplacedByTheEmptyScheme) {
  const std::string path = Folders.Path("Broken.ksn");
  std::ofstream(path, std::ios::binary) << "not a scheme";
  Manager.Settings.SchemeFile = path;
  TMessageBoxScript::Instance().Begin({idOK});
  Manager.LoadScheme();
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("is not a valid data plugin"), std::string::npos);
  // The name is cleared along with the scheme, so the settings no longer point to the broken file.
  EXPECT_EQ(Manager.Settings.SchemeFile, "");
  Manager.PlayEvent(2020);
  EXPECT_TRUE(Output.Started.empty());
}

}  // namespace

}  // namespace soundstest
