// The fuzz targets' seed files and every input that once crashed a picture
// reader, replayed as the fuzz targets run them (tools/fuzz/Fuzz_*.cpp):
// each loads, or fails with the reader's own errors (the silent abort,
// EInvalidGraphic), never with a crash or another error.  The seeds are
// sound pictures and must load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/Metafile.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/RasterBase.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Runs one step of a replay; false when it failed with the reader's errors.
bool Step(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const EAbort&) {
  } catch (const EInvalidGraphic&) {
  }
  return false;
}

// True when the input loaded.
bool ReplayPng(const std::string& bytes) {
  TPNGImage png;
  TPointerStream s(bytes.data(), bytes.size());
  if (!Step([&] { png.LoadFromStream(s); })) return false;
  TMemoryStream out;
  if (Step([&] { png.SaveToStream(out); })) {
    out.SetPosition(0);
    TPNGImage again;
    Step([&] { again.LoadFromStream(out); });
  }
  return true;
}

bool ReplayGif(const std::string& bytes) {
  TGIFImage gif;
  TPointerStream s(bytes.data(), bytes.size());
  if (!Step([&] { gif.LoadFromStream(s); })) return false;
  for (int32_t i = 0; i < gif.FrameCount(); ++i) Step([&] { gif.Frame(i).GetBitmap(); });
  TMemoryStream out;
  if (Step([&] { gif.SaveToStream(out); })) {
    out.SetPosition(0);
    TGIFImage again;
    Step([&] { again.LoadFromStream(out); });
  }
  return true;
}

bool ReplayJpeg(const std::string& bytes) {
  TJPEGImage jpeg;
  TPointerStream s(bytes.data(), bytes.size());
  return Step([&] { jpeg.LoadFromStream(s); }) && !jpeg.Empty();
}

bool ReplayMetafile(const std::string& bytes) {
  TMetafile metafile;
  if (!Step([&] { metafile.LoadFromBytes(bytes); })) return false;
  TBitmap bitmap;
  RenderMetafileToBitmap(metafile, bitmap, TSize{64, 64});
  return true;
}

struct TReader {
  const char* Name;
  bool (*Replay)(const std::string& bytes);
};
const TReader kReaders[] = {{"png", ReplayPng}, {"gif", ReplayGif}, {"jpeg", ReplayJpeg}, {"metafile", ReplayMetafile}};

TEST(FuzzInputs, EverySeedLoads) {
  for (const TReader& r : kReaders) {
    const std::vector<std::string> seeds = FilesInFolder(SourceDir() + "/tools/fuzz/seeds/" + r.Name);
    EXPECT_FALSE(seeds.empty()) << "no seeds for " << r.Name << " under " << SourceDir();
    for (const std::string& f : seeds) {
      bool loaded = false;
      EXPECT_NO_THROW(loaded = r.Replay(ReadFileBytes(f))) << f;
      EXPECT_TRUE(loaded) << f;
    }
  }
}

TEST(FuzzInputs, InputsThatOnceCrashedAReaderLoadOrFailCleanly) {
  for (const TReader& r : kReaders)
    for (const std::string& f : FilesInFolder(SourceDir() + "/tools/fuzz/crashes/" + r.Name))
      EXPECT_NO_THROW(r.Replay(ReadFileBytes(f))) << f;
}

}  // namespace
