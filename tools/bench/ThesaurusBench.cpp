// The thesaurus's first opening: the time to read and index the system's
// English data (or the file named as the argument), the memory it takes,
// and the time of a look-up once loaded.
//   bench_thesaurus [file]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "proofing/thesaurus/ThesData.h"

namespace {

constexpr int32_t kEnglishUS = 1033;

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The resident set of the process, kB (from /proc; 0 when unknown).
long ResidentKb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return read == 2 ? resident * 4 : 0;
}

void Report(const char* name, double value, const char* unit) { std::printf("%-28s %12.2f %s\n", name, value, unit); }

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? std::string(argv[1]) : FindSystemThesaurus(kEnglishUS);
  if (path.empty()) {
    std::fprintf(stderr, "no thesaurus data (install mythes-en-us or name a file)\n");
    return 2;
  }
  std::printf("%s\n", path.c_str());
  const long before = ResidentKb();
  auto start = std::chrono::steady_clock::now();
  TThesaurusCache cache;
  bool fresh = false;
  TThesData* data = cache.Get(path, &fresh);
  const double openMs = MsSince(start);
  if (!data || !fresh) {
    std::fprintf(stderr, "cannot read \"%s\"\n", path.c_str());
    return 1;
  }
  Report("first_open", openMs, "ms");
  Report("entries", data->Count(), "entries");
  Report("invalid", data->Invalid ? 1 : 0, "flag");
  Report("rss_growth", static_cast<double>(ResidentKb() - before) / 1024, "MB");
  // The second opening comes from the cache.
  start = std::chrono::steady_clock::now();
  (void)cache.Get(path);
  Report("cached_open", MsSince(start), "ms");
  const std::vector<std::u16string> words = {u"happy", u"House", u"run", u"quickly", u"zzzzqx"};
  constexpr int kRounds = 2000;
  size_t lines = 0;
  start = std::chrono::steady_clock::now();
  for (int r = 0; r < kRounds; ++r)
    for (const std::u16string& word : words) {
      const int32_t index = data->Find(word);
      if (index >= 0) lines += data->Meanings(index).size();
    }
  Report("lookup_with_meanings", MsSince(start) * 1000 / (kRounds * words.size()), "us");
  Report("meaning_lines_seen", static_cast<double>(lines) / kRounds, "lines");
  return 0;
}
