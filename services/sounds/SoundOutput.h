// The sound output the manager plays through: it reads the wave files and
// wave images it is given (PCM, 8 or 16 bits, mono or stereo, any rate)
// and mixes every playing sound, at the volume of the sound settings, into
// one 16-bit stereo stream.  The speakers pull that stream through the
// platform's audio device on its own thread; without a device the output
// starts nothing.  Tests mix by hand on their own clock.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "services/sounds/SoundManager.h"

class TAudioDevice;

struct TWaveFormat {
  uint16_t Tag = 0;
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  uint16_t BlockAlign = 0;
  uint16_t Bits = 0;
};

// Where a RIFF WAVE image keeps its samples.  Size 0: nothing to play
// (no RIFF/WAVE, no data chunk, or a format this output cannot play).
struct TWaveData {
  TWaveFormat Format;
  size_t Offset = 0;
  size_t Size = 0;
};
TWaveData ParseWave(std::string_view bytes);

// The device volume of a volume step 1..10, hundredths of a decibel.
int32_t VolumeCentibels(int32_t volume);

// The largest wave file the output reads.
constexpr size_t MaxWaveFileBytes = 64u << 20;

class TMixingOutput : public TSoundOutput {
 public:
  static constexpr uint32_t OutputRate = 44100;
  // manual: no device, the caller mixes (tests); otherwise the default
  // audio device is opened, and without one nothing starts.
  explicit TMixingOutput(bool manual);
  ~TMixingOutput() override;

  uint32_t Start(const std::string& file, const std::shared_ptr<const std::string>& data) override;
  bool Playing(uint32_t handle) override;
  void SetVolume(int32_t step) override;
  void StopAll() override;
  void Drain(uint32_t handle) override;
  // What is left of a playing sound, in milliseconds.
  uint32_t RemainingMs(uint32_t handle);
  bool HasDevice() const { return FManual || FDevice != nullptr; }

  // Mixes the next frames (left, right) into out; finished sounds leave.
  void Mix(int16_t* out, size_t frames);
  // Manual mode: the frames mixed so far, kept for the test to read.
  std::vector<int16_t> Mixed;
  void MixManual(size_t frames);

  using TWaveData = ::TWaveData;

 private:
  struct TVoice {
    uint32_t Handle;
    std::shared_ptr<const std::string> Bytes;
    TWaveData Wave;
    uint64_t Position;  // source frame << 32
    uint64_t Step;      // source frames per output frame << 32
    int32_t Gain;       // << 12
  };
  bool FManual;
  std::unique_ptr<TAudioDevice> FDevice;
  std::mutex FLock;
  std::vector<TVoice> FVoices;
  uint32_t FNextHandle = 1;
  int32_t FGain = 4096;
};
