// The sound output: wave images read safely, mixed at the set volume, kept
// alive while they play, and the program's manager with its settings.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "foundation/settings/SettingsStorage.h"
#include "services/sounds/SoundManager.h"
#include "services/sounds/SoundOutput.h"
#include "services/sounds/SoundScheme.h"
#include "tests/support/TestSupport.h"

namespace soundoutputtest {

namespace {

// Builds wave images and sound scheme files byte by byte in memory, then checks how they are
// parsed, mixed, managed and configured. A wave grows from Fmt and Chunk into Riff; Packed,
// Element and SchemeFile wrap finished waves into a scheme on disk for TSoundManager. The playback
// tests build TMixingOutput with true and move time forward through MixManual, which appends
// interleaved stereo frames at 44,100 per second to Mixed, so frame n starts at Mixed[2 * n]. The
// settings tests go through a real file in a temporary folder.
std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
// Copies the value in the host's byte order, which gives the little-endian fields of a wave file
// on a little-endian machine.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string Chunk(const std::string& id, const std::string& body) {
  std::string c = id + U32(static_cast<uint32_t>(body.size())) + body;
  // RIFF chunks start at even offsets. The pad byte is not counted in the size field: a body of 3
  // bytes says 3 but takes up 4.
  if (body.size() % 2) c += '\0';
  return c;
}

std::string Fmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align = 0xFFFF, uint16_t tag = 1) {
  // 0xFFFF stands for "work it out": 2 channels of 16 bits give 4 bytes a frame. Passing a value,
  // even 0, lets a test damage the block align on its own.
  if (align == 0xFFFF) align = static_cast<uint16_t>(channels * bits / 8);
  return U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
}

// The size field counts the four letters "WAVE" and the chunks, but not the eight bytes before
// them.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }

// frames of one 16-bit value on every channel.
std::string Wave16(uint16_t channels, uint32_t rate, size_t frames, int16_t value) {
  std::string data;
  for (size_t i = 0; i < frames * channels; ++i) data += U16(static_cast<uint16_t>(value));
  return Riff(Chunk("fmt ", Fmt(channels, rate, 16)) + Chunk("data", data));
}

// Start takes the bytes through a shared pointer, so the samples can outlive the caller's hold on
// them.
std::shared_ptr<const std::string> Shared(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

TEST(WaveReaderTest, DamagedOrUnplayableWavesPlayNothing) {
  const std::string pcm(8, '\x10');
  struct TCase {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"not RIFF", "RIFX" + U32(4) + "WAVE" + Chunk("fmt ", Fmt(1, 8000, 8)) + Chunk("data", pcm)},
      {"not WAVE", "RIFF" + U32(4) + "AVI " + Chunk("fmt ", Fmt(1, 8000, 8)) + Chunk("data", pcm)},
      {"no data chunk", Riff(Chunk("fmt ", Fmt(1, 8000, 8)))},
      {"no format chunk", Riff(Chunk("data", pcm))},
      {"format record cut short", Riff(Chunk("fmt ", Fmt(1, 8000, 8).substr(0, 10)) + Chunk("data", pcm))},
      {"zero channels", Riff(Chunk("fmt ", Fmt(0, 8000, 8, 1)) + Chunk("data", pcm))},
      {"zero rate", Riff(Chunk("fmt ", Fmt(1, 0, 8)) + Chunk("data", pcm))},
      {"zero block align", Riff(Chunk("fmt ", Fmt(1, 8000, 8, 0)) + Chunk("data", pcm))},
      {"24 bits", Riff(Chunk("fmt ", Fmt(1, 8000, 24)) + Chunk("data", pcm))},
      {"compressed", Riff(Chunk("fmt ", Fmt(1, 8000, 8, 0xFFFF, 2)) + Chunk("data", pcm))},
      {"truncated header", std::string("RIFF\x04\0\0", 7)},
  };
  TMixingOutput output(true);
  for (const TCase& c : cases) {
    EXPECT_EQ(ParseWave(c.Bytes).Size, 0u) << c.What;
    // A handle of 0 means that nothing was started, so a real sound needs a nonzero one.
    EXPECT_EQ(output.Start(std::string(), Shared(c.Bytes)), 0u) << c.What;
  }
}

TEST(WaveReaderTest, ChunksAfterOddSizesAndDataCutShortAreFound) {
  // An odd-sized chunk before the format is padded; a data chunk that
  // claims more than the file holds is read to the file's end, whole frames.
  const std::string bytes =
      Riff(Chunk("LIST", "abc") + Chunk("fmt ", Fmt(2, 22050, 16))) + "data" + U32(1000) + std::string(10, '\1');
  const TWaveData w = ParseWave(bytes);
  EXPECT_EQ(w.Format.Channels, 2);
  EXPECT_EQ(w.Format.Rate, 22050u);
  // Ten bytes are left at 4 bytes a frame, so two whole frames (8 bytes) count and the last 2
  // bytes are dropped.
  EXPECT_EQ(w.Size, 8u);
  EXPECT_EQ(w.Offset, bytes.size() - 10);
}

TEST(MixingOutputTest, ShortStereoSoundPlaysOnceToItsEnd) {
  // 0.3 s of 16-bit stereo at 44.1 kHz: 13,230 frames, then silence.
  TMixingOutput output(true);
  const uint32_t h = output.Start(std::string(), Shared(Wave16(2, 44100, 13230, 1000)));
  ASSERT_NE(h, 0u);
  // Stops one frame short of the end; the next call mixes that last frame and 100 frames of
  // silence.
  output.MixManual(13229);
  EXPECT_TRUE(output.Playing(h));
  output.MixManual(1 + 100);
  EXPECT_FALSE(output.Playing(h));
  ASSERT_EQ(output.Mixed.size(), 2u * 13330);
  // Compares the left sample of the first frame with the right sample of the last one, so both
  // channels must hold out for the full length.
  EXPECT_EQ(output.Mixed[0], output.Mixed[2 * 13229 + 1]);
  EXPECT_NE(output.Mixed[0], 0);
  EXPECT_EQ(output.Mixed[2 * 13230], 0);
}

TEST(MixingOutputTest, EightBitSilenceIsCentredAndLongSoundsPlayWhole) {
  // 8-bit samples centre on 128; 9 s at 8 kHz outlasts any device ring.
  const std::string data(72000, '\x80');
  TMixingOutput output(true);
  const uint32_t h =
      output.Start(std::string(), Shared(Riff(Chunk("fmt ", Fmt(1, 8000, 8)) + Chunk("data", data))));
  ASSERT_NE(h, 0u);
  // 72,000 samples at 8 kHz become 396,900 output frames. Ten before the end the sound must still
  // be playing, and the 20 mixed below carry it past the end.
  output.MixManual(44100 * 9 - 10);
  EXPECT_TRUE(output.Playing(h));
  for (int16_t s : output.Mixed) ASSERT_EQ(s, 0);
  output.MixManual(20);
  EXPECT_FALSE(output.Playing(h));
}

TEST(MixingOutputTest, VolumeStepsScaleTheMixAndSoundsOverlap) {
  const int32_t expected[][2] = {{10, 0}, {8, -194}, {5, -602}, {1, -2000}};
  for (const auto& [step, centibels] : expected) {
    EXPECT_EQ(VolumeCentibels(step), centibels) << step;
    TMixingOutput output(true);
    output.SetVolume(step);
    output.Start(std::string(), Shared(Wave16(1, 44100, 100, 10000)));
    output.MixManual(10);
    // Centibels are hundredths of a decibel, so the amplitude factor is 10^(cb / 2000): -602 gives
    // about 0.5, turning 10000 into about 5000. The tolerance of 10 covers the rounding.
    EXPECT_NEAR(output.Mixed[0], 10000 * std::pow(10.0, centibels / 2000.0), 10) << step;
  }
  // Two sounds at once add up (and clip at the sample's limits).
  TMixingOutput output(true);
  output.Start(std::string(), Shared(Wave16(1, 44100, 100, 3000)));
  output.Start(std::string(), Shared(Wave16(2, 44100, 50, 20000)));
  output.Start(std::string(), Shared(Wave16(2, 44100, 50, 20000)));
  output.MixManual(80);
  // 3000 + 20000 + 20000 = 43000, which must stop at 32767 instead of wrapping round to a negative
  // sample.
  EXPECT_EQ(output.Mixed[0], 32767);
  // By frame 60 the two stereo sounds of 50 frames are over and the mono one is heard alone, at
  // its full value.
  EXPECT_EQ(output.Mixed[2 * 60], 3000);
}

TEST(MixingOutputTest, OtherRatesAreResampled) {
  TMixingOutput output(true);
  const uint32_t h = output.Start(std::string(), Shared(Wave16(1, 22050, 2205, 500)));
  // 2205 frames at half the output rate last 4410 output frames, so one is still to come here.
  output.MixManual(4409);
  EXPECT_TRUE(output.Playing(h));
  output.MixManual(2);
  EXPECT_FALSE(output.Playing(h));
}

// Layout: a 4-byte size, a zero byte, the name's length in one byte, the name, the data. The size
// leaves out its own 4 bytes: "WAVE" with 10 bytes of data says 16 and takes up 20.
std::string Element(const std::string& name, const std::string& data) {
  return U32(static_cast<uint32_t>(2 + name.size() + data.size())) + '\0' + static_cast<char>(name.size()) + name +
         data;
}

std::string Packed(const std::string& wave) {
  // compress needs room for the worst case and then replaces size with the length it really wrote,
  // which is why the string is cut down afterwards.
  uLongf size = compressBound(wave.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(wave.data()), wave.size());
  out.resize(size);
  return out;
}

// After the magic number comes one SOUND element per sound, whose data is itself two elements: the
// event's name and the zlib-packed wave.
std::string SchemeFile(const std::vector<std::pair<std::string, std::string>>& sounds) {
  std::string bytes = U32(SoundSchemeMagic);
  for (const auto& [name, wave] : sounds)
    bytes += Element("SOUND", Element("EVENT", name) + Element("WAVE", Packed(wave)));
  return bytes;
}

TEST(SoundManagerOutputTest, ReloadingTheSchemeWhileASoundPlaysKeepsItsSamples) {
  TTempFolders folders;
  const std::string path = folders.Path("Test.ksn");
  std::ofstream(path, std::ios::binary) << SchemeFile({{"OPENDOC", Wave16(1, 44100, 4410, 1234)}});
  TMixingOutput output(true);
  TSoundManager manager(&output);
  // Full volume leaves the samples unscaled, so the value 1234 can be compared exactly below.
  manager.Settings.Volume = 10;
  manager.Settings.SchemeFile = path;
  ASSERT_TRUE(manager.PlayEvent(2020));
  output.MixManual(100);
  // Reloading and then unloading takes the scheme away from the manager with 4310 frames still
  // unplayed; the output must have its own hold on the samples.
  manager.LoadScheme();
  manager.UnloadScheme();
  output.MixManual(4400);
  // 100 + 4400 frames were mixed for a sound of 4410, so frame 4409 is its last and frame 4410 is
  // silence.
  EXPECT_EQ(output.Mixed[2 * 4409], 1234);
  EXPECT_EQ(output.Mixed[2 * 4410], 0);
}

TEST(SoundManagerOutputTest, ASynchronousSoundIsHeardToItsEnd) {
  TTempFolders folders;
  const std::string path = folders.Path("Test.ksn");
  std::ofstream(path, std::ios::binary) << SchemeFile({{"EXIT", Wave16(2, 44100, 22050, 99)}});
  TMixingOutput output(true);
  TSoundManager manager(&output);
  manager.Settings.SchemeFile = path;
  manager.Asynchronous = false;
  ASSERT_TRUE(manager.PlayEvent(220));
  // The test never calls MixManual: with Asynchronous off, PlayEvent itself must have run the mix
  // to the end before returning.
  EXPECT_GE(output.Mixed.size(), 2u * 22050);
  EXPECT_FALSE(output.Playing(1));
}

TEST(SoundManagerOutputTest, WithoutADeviceNothingStarts) {
  // Tests run without speakers; the program's output then starts nothing,
  // and the manager reports every sound as not played.
  setenv("KST_NO_AUDIO", "1", 1);
  TMixingOutput output(false);
  EXPECT_FALSE(output.HasDevice());
  EXPECT_EQ(output.Start(std::string(), Shared(Wave16(1, 44100, 10, 1))), 0u);
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("KST_NO_AUDIO");
}

// ---------------------------------------------------------------- settings

// The settings as the settings file holds them, under "Sounds\".
struct TSettingsFileFixture {
  // Must stay declared before Path, whose initializer uses it: members are initialized in the
  // order of their declaration.
  TTempFolders Folders;
  std::string Path = Folders.Path("settings.ini");
  void Write(const TSoundSettings& s) {
    TIniFile ini(Path, TIniFile::imWrite);
    ini.PushSectionPrefix("Sounds\\");
    s.Save(ini);
    ini.PopSectionPrefix();
    // ASSERT_TRUE returns from the function it stands in, so Write has to be void, and a failure
    // here ends Write but not the calling test.
    ASSERT_TRUE(ini.Save());
  }
  void WriteText(const std::string& text) { std::ofstream(Path, std::ios::binary) << text; }
  // Opens the file anew, so what comes back was really stored on disk.
  TSoundSettings Read() {
    TIniFile ini(Path, TIniFile::imRead);
    ini.PushSectionPrefix("Sounds\\");
    TSoundSettings s;
    s.Load(ini);
    return s;
  }
  std::vector<std::string> Keys(const std::string& section) {
    // No prefix is pushed here, so the section's full name is spelled out.
    return TIniFile(Path, TIniFile::imRead).SectionKeys("Sounds\\" + section);
  }
};

TEST(SoundSettingsTest, WrittenOnlyWhereTheyDifferFromTheDefaults) {
  using TKeys = std::vector<std::string>;
  struct TCase {
    int32_t Volume, Typewriter;
    std::vector<int32_t> Disabled;
    TKeys General, DisabledKeys;
  } cases[] = {
      {8, 0, {}, {}, {}},
      {8, 1, {}, {}, {}},
      {3, 2, {}, {"Volume", "TW"}, {}},
      {8, 0, {2300, 4200}, {}, {"0", "1"}},
  };
  for (const TCase& c : cases) {
    TSettingsFileFixture file;
    TSoundSettings s;
    s.Volume = c.Volume;
    s.Typewriter = c.Typewriter;
    s.DisabledEvents = c.Disabled;
    file.Write(s);
    EXPECT_EQ(file.Keys("General Settings"), c.General) << c.Volume << " " << c.Typewriter;
    EXPECT_EQ(file.Keys("Disabled Events"), c.DisabledKeys);
    // Typewriter is not compared: 0 and 1 both leave no key in the file, so reading cannot tell
    // them apart.
    const TSoundSettings back = file.Read();
    EXPECT_EQ(back.Volume, c.Volume);
    EXPECT_EQ(back.DisabledEvents, c.Disabled);
  }
}

TEST(SoundSettingsTest, HandEditedValuesAreClampedAndAGapEndsAList) {
  TSettingsFileFixture file;
  file.WriteText(
      "[Sounds\\General Settings]\nVolume=40\n"
      "[Sounds\\Disabled Events]\n0=2300\n1=4200\n3=12000\n"
      "[Sounds\\Overrides]\n0=13000\nWav0=/s/click.wav\n1=2020\nWav1=\n2=-5\n3=2060\nWav3=/s/save.wav\n");
  TSoundSettings s = file.Read();
  EXPECT_EQ(s.Volume, 10);
  // Number 2 is missing, so the list ends there and 12000 under number 3 is not read.
  EXPECT_EQ(s.DisabledEvents, (std::vector<int32_t>{2300, 4200}));
  // Entry 1 has an empty file name and entry 2 a negative event. Entry 3 is complete yet absent
  // too, so a bad entry ends the list instead of being passed over.
  EXPECT_EQ(s.OverrideFiles, (std::map<int32_t, std::string>{{13000, "/s/click.wav"}}));
  // Event 13100 has no override of its own and gets the file set for 13000.
  EXPECT_EQ(s.GetOverrideFile(13100), "/s/click.wav");
  // Saved overrides come back under the same events.
  file.Write(s);
  EXPECT_EQ(file.Read(), s);
  file.WriteText("[Sounds\\General Settings]\nVolume=0\n");
  // The lower limit is 1, so a stored 0 does not mute the sounds.
  EXPECT_EQ(file.Read().Volume, 1);
}

}  // namespace

}  // namespace soundoutputtest
