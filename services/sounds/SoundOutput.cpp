/*
 * Decodes wave images and mixes them into 16-bit stereo. Start reads and parses a wave and adds a
 * voice to FVoices; Mix, called by the device or by MixManual, advances the voices and removes
 * those that ended, which is what makes Playing false and lets Drain return early. Voices, handles
 * and gain are shared between the caller's thread and the device's, so they are used under FLock.
 * Positions and steps are 32.32 fixed point and gains carry 12 fraction bits.
 */
#include "services/sounds/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/core/BoundedReader.h"
#include "platform/system/AudioDevice.h"

namespace {

// Also guarantees a non-zero Rate and BlockAlign, by which later code divides.
bool Playable(const TWaveFormat& f) {
  // Plain PCM only; the block must be exactly one sample of each channel.
  return f.Tag == 1 && (f.Channels == 1 || f.Channels == 2) && f.Rate >= 1000 && f.Rate <= 384000 &&
         (f.Bits == 8 || f.Bits == 16) && f.BlockAlign == f.Channels * f.Bits / 8;
}

// One bounded read of the whole file; null when it cannot be read.
std::shared_ptr<const std::string> ReadWaveFile(const std::string& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > MaxWaveFileBytes) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return std::make_shared<const std::string>(std::move(bytes));
}

int32_t SampleAt(const TWaveData& w, const uint8_t* data, uint64_t frame, int channel) {
  const uint8_t* p = data + w.Offset + frame * w.Format.BlockAlign;
  // 8-bit samples are unsigned around 128: 255 becomes 127 * 256 = 32512 and 0 becomes -32768.
  if (w.Format.Bits == 8) return (static_cast<int32_t>(p[channel]) - 128) << 8;
  int16_t s;
  std::memcpy(&s, p + 2 * channel, 2);
  return s;
}

}  // namespace

TWaveData ParseWave(std::string_view bytes) {
  TWaveData result;
  try {
    TBoundedReader r(bytes);
    if (r.String(4) != "RIFF") return result;
    r.Skip(4);
    if (r.String(4) != "WAVE") return result;
    bool haveFormat = false;
    size_t offset = 0, size = 0;
    bool haveData = false;
    while (r.Left() >= 8) {
      const std::string id = r.String(4);
      const uint32_t chunk = r.U32LE();
      // A chunk that claims more than is left is cut: 1000 claimed with 600 left counts as 600,
      // and the Skip below stays inside the image.
      const size_t length = std::min<size_t>(chunk, r.Left());
      if (id == "fmt " && length >= 16 && !haveFormat) {
        // Only the fields of the format record this output needs.
        TBoundedReader f = r.Sub(r.Position(), 16);
        result.Format.Tag = f.U16LE();
        result.Format.Channels = f.U16LE();
        result.Format.Rate = f.U32LE();
        f.Skip(4);  // bytes per second: derived from the checked fields instead
        result.Format.BlockAlign = f.U16LE();
        result.Format.Bits = f.U16LE();
        haveFormat = true;
      } else if (id == "data" && !haveData) {
        offset = r.Position();
        size = length;
        haveData = true;
      }
      r.Skip(length);
      // RIFF pads odd chunks to an even length, so a 5-byte chunk takes 6.
      if ((chunk & 1) && !r.AtEnd()) r.Skip(1);
    }
    // Checked after the loop because the two chunks may come in either order.
    if (!haveFormat || !haveData || !Playable(result.Format)) return TWaveData{result.Format, 0, 0};
    result.Offset = offset;
    // Drops a partial last block: 1003 bytes in blocks of 4 give 1000.
    result.Size = size - size % result.Format.BlockAlign;
  } catch (const EReadError&) {
    return TWaveData{};
  }
  return result;
}

int32_t VolumeCentibels(int32_t volume) {
  volume = std::clamp(volume, 1, 10);
  // Step 10 gives 0, step 5 gives -602 and step 1 gives -2000.
  return static_cast<int32_t>(std::lround(2000.0 * std::log10(volume / 10.0)));
}

TMixingOutput::TMixingOutput(bool manual) : FManual(manual) {
  if (!manual)
    FDevice = OpenAudioDevice(OutputRate, [this](int16_t* out, size_t frames) { Mix(out, frames); });
}

// The device goes first: members are destroyed in reverse order, so its callback could otherwise
// run Mix after FLock and FVoices are gone.
TMixingOutput::~TMixingOutput() { FDevice.reset(); }

void TMixingOutput::SetVolume(int32_t step) {
  const std::lock_guard<std::mutex> lock(FLock);
  FGain = static_cast<int32_t>(std::lround(4096.0 * std::pow(10.0, VolumeCentibels(step) / 2000.0)));
}

uint32_t TMixingOutput::Start(const std::string& file, const std::shared_ptr<const std::string>& data) {
  if (!HasDevice()) return 0;
  std::shared_ptr<const std::string> bytes = file.empty() ? data : ReadWaveFile(file);
  if (!bytes) return 0;
  const TWaveData wave = ParseWave(*bytes);
  if (wave.Size == 0) return 0;
  // Locked only now, so reading the file does not hold up Mix.
  const std::lock_guard<std::mutex> lock(FLock);
  // At 22050 Hz the step is half a source frame, so a frame is used for two output frames.
  TVoice voice{FNextHandle++, std::move(bytes), wave, 0, (uint64_t{wave.Format.Rate} << 32) / OutputRate, FGain};
  // Zero means not started, so the counter skips it when it wraps.
  if (FNextHandle == 0) FNextHandle = 1;
  FVoices.push_back(std::move(voice));
  return FVoices.back().Handle;
}

bool TMixingOutput::Playing(uint32_t handle) {
  const std::lock_guard<std::mutex> lock(FLock);
  return std::any_of(FVoices.begin(), FVoices.end(), [handle](const TVoice& v) { return v.Handle == handle; });
}

void TMixingOutput::StopAll() {
  const std::lock_guard<std::mutex> lock(FLock);
  FVoices.clear();
}

uint32_t TMixingOutput::RemainingMs(uint32_t handle) {
  const std::lock_guard<std::mutex> lock(FLock);
  for (const TVoice& v : FVoices)
    if (v.Handle == handle) {
      const uint64_t frames = v.Wave.Size / v.Wave.Format.BlockAlign;
      const uint64_t done = v.Position >> 32;
      // With 44100 frames at 22050 Hz and 11025 done, 33075 * 1000 / 22050 = 1500.
      return static_cast<uint32_t>((frames - std::min(frames, done)) * 1000 / v.Wave.Format.Rate);
    }
  return 0;
}

void TMixingOutput::Drain(uint32_t handle) {
  // At most the sound's own length, and a little for the device's latency.
  const uint32_t limit = RemainingMs(handle) + 200;
  if (FManual) {
    // No device pulls the stream here, so the whole limit is mixed at once; the 200 ms margin
    // alone is 8820 frames.
    MixManual(static_cast<size_t>(uint64_t{limit} * OutputRate / 1000));
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
  // FLock must not be held across the sleep, or Mix could not finish the voice.
  while (Playing(handle) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TMixingOutput::Mix(int16_t* out, size_t frames) {
  std::vector<int32_t> sum(frames * 2, 0);
  {
    const std::lock_guard<std::mutex> lock(FLock);
    for (TVoice& v : FVoices) {
      const auto* data = reinterpret_cast<const uint8_t*>(v.Bytes->data());
      const uint64_t count = v.Wave.Size / v.Wave.Format.BlockAlign;
      const bool stereo = v.Wave.Format.Channels == 2;
      for (size_t i = 0; i < frames; ++i) {
        const uint64_t frame = v.Position >> 32;
        // The rest of the buffer stays silent for this voice, as sum began at zero.
        if (frame >= count) break;
        const int32_t left = SampleAt(v.Wave, data, frame, 0);
        const int32_t right = stereo ? SampleAt(v.Wave, data, frame, 1) : left;
        // A full-scale sample times the top gain of 4096 is at most 2^27 in size, well inside 32
        // bits.
        sum[2 * i] += left * v.Gain >> 12;
        sum[2 * i + 1] += right * v.Gain >> 12;
        v.Position += v.Step;
      }
    }
    FVoices.erase(std::remove_if(FVoices.begin(), FVoices.end(),
                                 [](const TVoice& v) {
                                   return (v.Position >> 32) >= v.Wave.Size / v.Wave.Format.BlockAlign;
                                 }),
                  FVoices.end());
  }
  // Clamping waits until the voices are summed: two at 30000 give 60000, written as 32767.
  for (size_t i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
}

void TMixingOutput::MixManual(size_t frames) {
  const size_t at = Mixed.size();
  // Resized before the pointer is taken, since growing may move the buffer.
  Mixed.resize(at + frames * 2);
  Mix(Mixed.data() + at, frames);
}
