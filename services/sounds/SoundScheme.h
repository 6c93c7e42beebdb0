// Sound schemes: container files whose SOUND elements each name an event
// (or a typewriter sample) and hold its wave file packed with zlib.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/sounds/DataPlugin.h"

constexpr uint32_t SoundSchemeMagic = 0xAFE54C04;
// The largest unpacked wave.
constexpr size_t MaxSoundSampleBytes = 32u << 20;

class TSoundScheme;

struct TSoundSample {
  std::string Name;
  int32_t EventId = -1;
  bool HasWave = false;
  TDPElement Wave;
  // The unpacked wave, made on first use and kept; shared so that a sound
  // playing it may outlive the scheme.
  std::shared_ptr<const std::string> Data;
  bool Unpacked = false;
};

class TSoundScheme {
 public:
  // An empty scheme (no file name) or the scheme of a file; Valid tells
  // whether it could be read.
  explicit TSoundScheme(const std::string& fileName = std::string());
  // A scheme read from bytes (no messages).
  static std::unique_ptr<TSoundScheme> FromBytes(std::string bytes);

  bool Valid() const { return FValid; }
  bool HasEventSound(int32_t id) const { return IndexOfEvent(id) >= 0; }
  // The unpacked wave of the event's (last) sample; null when none.
  std::shared_ptr<const std::string> GetEventData(int32_t id);
  TSoundSample* FindNamed(const std::string& name);
  int32_t IndexOfEvent(int32_t id) const;
  std::shared_ptr<const std::string> GetData(TSoundSample& sample);
  int32_t TypewriterCount() const { return FTypewriterCount; }
  // Key samples of typewriter n (1 to 9).
  uint8_t KeyCount(int32_t n) const { return n >= 1 && n <= 9 ? FKeyCount[n - 1] : 0; }
  const std::vector<TSoundSample>& Samples() const { return FSamples; }

 private:
  bool Load();
  bool FFromFile = false;
  bool FValid = false;
  TDataPlugin FPlugin;
  std::vector<TSoundSample> FSamples;
  std::map<std::string, size_t> FNames;  // name -> index of its first sample
  int32_t FTypewriterCount = 0;
  uint8_t FKeyCount[9] = {};
};

// Where a scheme file named in the settings is: a bare name, or a path
// whose file no longer exists, is looked for in the user data folder.
std::string ResolveDataFilePath(const std::string& name);
// The name of typewriter n's key k ("TW_%d_KEY_%.2d").
std::string TypewriterKeyName(int32_t n, int32_t k);
