// The word-completion statistics of one spellchecker: the collected words
// and phrases and the accepted phrases (two and three words ending with a
// word typed correctly), each with a use count, kept in a ".cache" file
// beside the spellchecker's descriptor.  The cache is read on a worker
// thread; every user of the lists joins it first (Ensure).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct TVizavErizEntry {
  std::u16string Text;
  int32_t Count = 0;
};

// A list sorted without regard to case (the order of the lexicons).
class TVizavErizList {
 public:
  std::vector<TVizavErizEntry> Items;

  bool Empty() const { return Items.empty(); }
  size_t Size() const { return Items.size(); }
  // The index of the entry equal to text (ignoring case); -1 when none.
  int32_t Find(std::u16string_view text) const;
  // The first entry not less than text (ignoring case).
  size_t LowerBound(std::u16string_view text) const;
  // Adds text with firstCount, or raises an entry's count by 1; the index.
  size_t Count(std::u16string_view text, int32_t firstCount);
  // True when the entries are in order (a cache read is checked so).
  bool IsSorted() const;
};

constexpr uint32_t VizavErizMagic = 0xBFE54B05;
// Older caches: texts in the language's ANSI code page.
constexpr uint32_t VizavErizMagicAnsi = 0xBFE54B04;
// The most a cache may inflate to; larger ones are treated as damaged.
constexpr size_t VizavErizCacheLimit = 64u << 20;

// Reads a cache's bytes into the two lists.  False (and both lists empty)
// for a cache that is too short, has another magic, lengths that do not
// match its inflated data, texts out of order or a damaged stream.
bool ReadVizavErizCache(std::string_view bytes, TVizavErizList& collected, TVizavErizList& accepted);
// The bytes of a cache holding the two lists.
std::string BuildVizavErizCache(const TVizavErizList& collected, const TVizavErizList& accepted);

class TVizavErizData {
 public:
  TVizavErizData() = default;
  ~TVizavErizData();
  TVizavErizData(const TVizavErizData&) = delete;
  TVizavErizData& operator=(const TVizavErizData&) = delete;

  // Starts reading the cache file on a worker (nothing when it is missing,
  // too short or of another magic).
  void StartLoading(const std::string& cachePath);
  // Waits until the worker has finished; safe at any moment and from any
  // number of calls.
  void Ensure();
  bool Loading() const { return FLoader.joinable(); }

  // A word confirmed as typed: words of fewer than 3 characters are
  // ignored; a new word gets count 0, a known one count + 1.
  void CountCollectedWord(std::u16string_view word);
  // A new phrase gets count 1, a known one count + 1.
  void AddPhrase(std::u16string_view phrase);
  // Writes the cache (deletes it when both lists are empty) through a new
  // file renamed over the old one.  True when written or nothing changed.
  bool Save(const std::string& cachePath);

  TVizavErizList Collected, Accepted;
  bool Changed = false;

 private:
  std::thread FLoader;
};

// Tells the user once per program run that a cache could not be written.
void ReportVizavErizSaveFailure(const std::string& cachePath);
