// The speakers: a 16-bit stereo output stream that pulls its samples from
// a callback on the device's own thread.  The sound system's library is
// loaded when the first device opens; without it, or without a device,
// nothing opens and the program stays silent.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class TAudioDevice {
 public:
  virtual ~TAudioDevice() = default;
};

// pull(frames, count) fills count frames (left, right); it runs on the
// device's thread until the device is destroyed.  Null when no device
// could be opened.
using TAudioPull = std::function<void(int16_t*, size_t)>;
std::unique_ptr<TAudioDevice> OpenAudioDevice(uint32_t rate, TAudioPull pull);
