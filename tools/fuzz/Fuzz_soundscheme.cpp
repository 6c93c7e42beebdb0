// Feeds arbitrary bytes to the sound scheme reader (the element container,
// its SOUND elements and their packed waves) and to the wave reader of the
// sound output: they must read or refuse the input, and every wave they
// accept must lie inside its bytes and mix without reading past them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "services/sounds/SoundOutput.h"
#include "services/sounds/SoundScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as a wave image.
  const TWaveData wave = ParseWave(bytes);
  if (wave.Size != 0 && (wave.Offset > size || wave.Size > size - wave.Offset)) std::abort();
  TMixingOutput output(true);
  output.Start(std::string(), std::make_shared<const std::string>(bytes));
  output.MixManual(256);
  // The bytes behind a scheme's magic number, and every sample unpacked
  // and played.
  std::string scheme(4, '\0');
  const uint32_t magic = SoundSchemeMagic;
  for (int i = 0; i < 4; ++i) scheme[static_cast<size_t>(i)] = static_cast<char>(magic >> (8 * i));
  std::unique_ptr<TSoundScheme> s = TSoundScheme::FromBytes(scheme + bytes);
  if (s->Valid()) {
    for (size_t i = 0; i < s->Samples().size(); ++i)
      if (auto d = s->GetData(const_cast<TSoundSample&>(s->Samples()[i]))) output.Start(std::string(), d);
    output.MixManual(256);
  }
  return 0;
}
