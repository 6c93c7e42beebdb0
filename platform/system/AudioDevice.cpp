/*
 * Plays sound through ALSA, which is looked up at run time instead of being linked.
 * OpenAudioDevice resolves the library, opens the default output, sets its format and hands it to
 * a device object. That object's thread then alternates between pulling a block of samples from
 * the callback and writing it, and the blocking write sets the pace.
 */
#include "platform/system/AudioDevice.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The few entry points of the ALSA library that playback needs; the
// library is optional at run time.
struct TAlsa {
  using OpenFn = int (*)(void**, const char*, int, int);
  using SetParamsFn = int (*)(void*, int, int, unsigned, unsigned, int, unsigned);
  using WriteFn = long (*)(void*, const void*, unsigned long);
  using RecoverFn = int (*)(void*, int, int);
  using CloseFn = int (*)(void*);
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandlerFn = int (*)(ErrorHandler);
  OpenFn Open = nullptr;
  SetParamsFn SetParams = nullptr;
  WriteFn Write = nullptr;
  RecoverFn Recover = nullptr;
  CloseFn Close = nullptr;
  bool Loaded = false;
};

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

const TAlsa& Alsa() {
  // Runs once, even with several threads calling; a failed load is remembered and not tried again.
  // The library stays open because the function pointers refer into it.
  static const TAlsa alsa = [] {
    TAlsa a;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return a;
    a.Open = reinterpret_cast<TAlsa::OpenFn>(dlsym(lib, "snd_pcm_open"));
    a.SetParams = reinterpret_cast<TAlsa::SetParamsFn>(dlsym(lib, "snd_pcm_set_params"));
    a.Write = reinterpret_cast<TAlsa::WriteFn>(dlsym(lib, "snd_pcm_writei"));
    a.Recover = reinterpret_cast<TAlsa::RecoverFn>(dlsym(lib, "snd_pcm_recover"));
    a.Close = reinterpret_cast<TAlsa::CloseFn>(dlsym(lib, "snd_pcm_close"));
    a.Loaded = a.Open && a.SetParams && a.Write && a.Recover && a.Close;
    // The library reports a missing sound card on stderr; the program
    // stays silent then, and says nothing.
    if (auto quiet = reinterpret_cast<TAlsa::SetErrorHandlerFn>(dlsym(lib, "snd_lib_error_set_handler")))
      quiet(QuietAlsa);
    return a;
  }();
  return alsa;
}

constexpr int kStreamPlayback = 0;
constexpr int kFormatS16LE = 2;
constexpr int kAccessRwInterleaved = 3;
constexpr unsigned kLatencyUs = 60000;
// At 48000 frames a second a block lasts about 10.7 ms, so the 60 ms latency covers more than five
// blocks.
constexpr size_t kPeriodFrames = 512;

class TAlsaDevice : public TAudioDevice {
 public:
  TAlsaDevice(void* pcm, TAudioPull pull) : FPcm(pcm), FPull(std::move(pull)) {
    // Started in the body, when the members, FStop included, are already initialised. The thread
    // holds this pointer, so the object must stay in place.
    FThread = std::thread([this] { Run(); });
  }
  ~TAlsaDevice() override {
    // Order matters: the thread must have ended before the handle it writes to is closed. The join
    // waits for a running pull, so the callback must not destroy its own device.
    FStop = true;
    FThread.join();
    Alsa().Close(FPcm);
  }

 private:
  void Run() {
    std::vector<int16_t> frames(kPeriodFrames * 2);
    while (!FStop) {
      FPull(frames.data(), kPeriodFrames);
      long written = Alsa().Write(FPcm, frames.data(), kPeriodFrames);
      // Recover restarts the stream after an underrun; if that fails, the thread ends and the
      // device stays silent until destroyed.
      if (written < 0 && Alsa().Recover(FPcm, static_cast<int>(written), 1) < 0) break;
    }
  }
  void* FPcm;
  TAudioPull FPull;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

}  // namespace

std::unique_ptr<TAudioDevice> OpenAudioDevice(uint32_t rate, TAudioPull pull) {
  // Test runs and headless sessions may turn the speakers off.
  if (std::getenv("KST_NO_AUDIO")) return nullptr;
  const TAlsa& alsa = Alsa();
  if (!alsa.Loaded) return nullptr;
  void* pcm = nullptr;
  if (alsa.Open(&pcm, "default", kStreamPlayback, 0) < 0 || !pcm) return nullptr;
  // No device object owns the handle yet, so a failure has to close it here.
  if (alsa.SetParams(pcm, kFormatS16LE, kAccessRwInterleaved, 2, rate, 1, kLatencyUs) < 0) {
    alsa.Close(pcm);
    return nullptr;
  }
  return std::make_unique<TAlsaDevice>(pcm, std::move(pull));
}
