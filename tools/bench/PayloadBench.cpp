// The installer's refusal of a decompression bomb: a 6 GiB stream of zeros
// read against a recorded payload size, the time until it is refused and
// the peak memory of the process.  Usage: bench_payload [recorded size]
// (default: the size recorded by the build in
// build/generated/installer/FILESIZE.bin, else 8 MiB).
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "installer/payload/Payload.h"

namespace {

// After a full flush the deflater starts afresh, so every further megabyte
// of zeros compresses to the same bytes: they are repeated by hand.
std::string ZeroBomb(uint64_t size) {
  const std::string mega(1 << 20, '\0');
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const auto step = [&](int flush) {
    std::string out(compressBound(mega.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mega.data()));
    z.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(mega.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  const std::string first = step(Z_FULL_FLUSH);
  const std::string repeated = step(Z_FULL_FLUSH);
  const std::string last = step(Z_FINISH);
  deflateEnd(&z);
  std::string bomb = first;
  for (uint64_t n = 1; n < size >> 20; ++n) bomb += repeated;
  return bomb + last;
}

uint64_t RecordedSize(int argc, char** argv) {
  if (argc > 1) return std::strtoull(argv[1], nullptr, 10);
  std::ifstream in("build/generated/installer/FILESIZE.bin", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() == 8)
    return installer::ReadRecordedPayloadSize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return uint64_t{8} << 20;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t recorded = RecordedSize(argc, argv);
  const std::string bomb = ZeroBomb(uint64_t{6} << 30);
  const auto start = std::chrono::steady_clock::now();
  std::string outcome = "taken";
  try {
    installer::InflatePayloadExact(reinterpret_cast<const uint8_t*>(bomb.data()), bomb.size(), recorded);
  } catch (const installer::EBadPayload& e) {
    outcome = "refused: " + e.Message;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("bomb of 6 GiB (%zu compressed bytes), recorded size %llu bytes: %s\n", bomb.size(),
              static_cast<unsigned long long>(recorded), outcome.c_str());
  std::printf("payload bomb: %.3f s to refuse, peak memory %.1f MB\n", seconds, usage.ru_maxrss / 1024.0);
  return outcome == "taken" ? 1 : 0;
}
