// Packs the installer's payload: the files given, as records (name length,
// name with "\" between folders, last-write time as a local date-time,
// size, data) in one zlib stream, and the inflated size (8 bytes,
// little-endian) in a file of its own, which the installer allocates.
// Usage: kst_packpayload OUT SIZEOUT NAME PATH [NAME PATH ...]   (NAME with "/")
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void AppendLE(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Seconds since 1970 as a local date-time: days since 30 December 1899.
double LocalDateTime(time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return (static_cast<double>(t) + static_cast<double>(local.tm_gmtoff)) / 86400.0 + 25569.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 != 1) {
    std::fprintf(stderr, "usage: kst_packpayload OUT SIZEOUT NAME PATH [NAME PATH ...]\n");
    return 2;
  }
  std::string records;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    for (char& c : name)
      if (c == '/') c = '\\';
    std::ifstream in(argv[i + 1], std::ios::binary);
    struct stat st {};
    if (!in || ::stat(argv[i + 1], &st) != 0 || name.empty() || name.size() > 255) {
      std::fprintf(stderr, "kst_packpayload: cannot pack %s\n", argv[i + 1]);
      return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() > 0xFFFFFFFFu) {
      std::fprintf(stderr, "kst_packpayload: %s is too large\n", argv[i + 1]);
      return 1;
    }
    records += static_cast<char>(name.size());
    records += name;
    const double time = LocalDateTime(st.st_mtime);
    uint64_t bits;
    std::memcpy(&bits, &time, sizeof bits);
    AppendLE(records, bits, 8);
    AppendLE(records, data.size(), 4);
    records += data;
  }
  uLongf length = compressBound(static_cast<uLong>(records.size()));
  std::string packed(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(records.data()),
                static_cast<uLong>(records.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    std::fprintf(stderr, "kst_packpayload: compression failed\n");
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(packed.data(), static_cast<std::streamsize>(length));
  std::string size;
  AppendLE(size, records.size(), 8);
  std::ofstream sizeOut(argv[2], std::ios::binary | std::ios::trunc);
  sizeOut.write(size.data(), static_cast<std::streamsize>(size.size()));
  return out.good() && sizeOut.good() ? 0 : 1;
}
