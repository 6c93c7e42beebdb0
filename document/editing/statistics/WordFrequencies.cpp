// TDoc: the word and phrase frequencies of the main text and the notes.
#include "document/editing/statistics/WordFrequencies.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/WordListServices.h"
#include "foundation/TextIds.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"

namespace {

// One scale serves all the steps: collecting fills 0 to 99, sorting ends at 300, and sifting moves
// from there to 400.
constexpr int32_t kProgressEnd = 410, kProgressSorted = 300, kProgressListed = 400;
constexpr int32_t kPollEvery = 50;
constexpr uint32_t kEnglish = 9;

// Words that neither begin nor end an English phrase worth reporting.
bool IsFillerWord(std::string_view word) {
  static constexpr std::string_view kFillers[] = {"a", "and", "or", "that", "the", "to"};
  for (std::string_view f : kFillers) {
    if (f.size() != word.size()) continue;
    bool same = true;
    for (size_t i = 0; i < f.size() && same; ++i) {
      // Only the letters A to Z are folded, which is enough because the fillers are plain
      // lower-case ASCII.
      const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
      same = c == f[i];
    }
    if (same) return true;
  }
  return false;
}

// An English phrase that begins or ends with a filler word, except "to ..."
// of more than two words whose last word is not one.
bool IsFillerPhrase(std::string_view phrase) {
  const size_t firstSpace = phrase.find(' '), lastSpace = phrase.rfind(' ');
  if (firstSpace == std::string_view::npos) return false;
  const std::string_view first = phrase.substr(0, firstSpace), last = phrase.substr(lastSpace + 1);
  // A filler at the end rejects the phrase whatever it begins with, so "to" at the front cannot
  // save it.
  if (IsFillerWord(last)) return true;
  if (!IsFillerWord(first)) return false;
  const bool moreThanTwoWords = lastSpace != firstSpace;
  // Among the fillers only "to" has two letters and starts with t. So "to be sure" is kept, while
  // "to be" and "the other day" are rejected.
  return !(moreThanTwoWords && first.size() == 2 && IsFillerWord(first) && (first[0] == 't' || first[0] == 'T'));
}

// Orders by place in the document. CoversEveryOccurrence depends on this order, as it compares two
// runs occurrence by occurrence.
bool Before(const TWordRecord& a, const TWordRecord& b) {
  if (a.Par != b.Par) return a.Par < b.Par;
  if (a.First != b.First) return a.First < b.First;
  return a.End < b.End;
}

// Collects texts and their places in step, groups them into runs inside the cache, and then sifts
// the entries. Each entry's object holds the index where its run starts, and the first occurrence
// of a run holds its count. A builder serves one Run, since its lists are not cleared.
class TFrequencyBuilder {
 public:
  TFrequencyBuilder(TDoc& doc, const std::function<bool()>& poll)
      : Doc(doc), Poll(poll), Window(GetMainWindowService()) {}

  bool Run() {
    Window.BeginProgress(kProgressEnd, Txt(txtRetrievingWordFrequencies));
    // The new cache replaces the old one before it is filled, so a cancelled run leaves the
    // document with none.
    DocInfo(Doc).WordFrequencyCache = std::make_unique<TWordFrequencyCache>();
    Cache = DocInfo(Doc).WordFrequencyCache.get();
    if (!Collect() || !Continue()) return Cancel();
    Gather();
    if (!Continue()) return Cancel();
    for (size_t r = 0; r < Runs.size(); ++r) {
      const auto begin = Cache->Occurrences.begin() + Runs[r];
      const auto end = r + 1 < Runs.size() ? Cache->Occurrences.begin() + Runs[r + 1] : Cache->Occurrences.end();
      // The count sits in the first occurrence and would move with it in the sort. It is taken out
      // first and then given to whichever occurrence ends up in front.
      const int32_t count = begin->Count;
      begin->Count = 0;
      std::sort(begin, end, [](const TWordOccurrence& a, const TWordOccurrence& b) { return Before(a.Word, b.Word); });
      begin->Count = count;
    }
    if (!Continue()) return Cancel();
    // Sift needs the language for both the overused words and the English filler test, so it is
    // settled first.
    Cache->Language = DocInfo(Doc).GetDominantLanguage();
    TOptionsHolder* options = GetOptionsHolder();
    Overused = options ? options->GetOverusedWordsData(static_cast<uint32_t>(Cache->Language)) : nullptr;
    if (!Sift()) return Cancel();
    // Deleting from the end keeps the lower indexes in step with Dropped. EntryOfKey is out of
    // date from here on, but the run indexes in the objects still hold.
    for (int i = Cache->Entries.Count() - 1; i >= 0; --i)
      if (Dropped[static_cast<size_t>(i)]) Cache->Entries.Delete(i);
    Cache->OperationId = DocUndo(Doc).GetLastOperationId();
    Cache->RedoId = DocUndo(Doc).GetNextRedoId();
    Window.EndProgress(false);
    return true;
  }

 private:
  bool Continue() { return !Poll || Poll(); }

  bool Cancel() {
    Window.EndProgress(false);
    DocInfo(Doc).WordFrequencyCache.reset();
    return false;
  }

  // Every shown paragraph's words and phrases, from the last paragraph of
  // the endnotes to the first.
  bool Collect() {
    const int32_t last = std::max(0, DocCore(Doc).GetStoryEnd(stEndnotes));
    for (int32_t p = last; p >= 0; --p) {
      if (p % kPollEvery == 0 && !Continue()) return false;
      // The product is taken in 64 bits so that it cannot overflow. With last 199 and p 100 it
      // gives 49.
      Window.SetProgress(static_cast<int32_t>(int64_t{100} * (last - p) / (last + 1)));
      if (DocText(Doc).IsParHidden(p)) continue;
      TPar& par = *DocCore(Doc).GetPar(p);
      // The list stays with the paragraph, and IsCovered reads it again to find the neighbours of
      // a phrase.
      par.BuildWordList(p);
      const TParWordList& list = *par.WordList;
      for (int i = 0; i < list.Words.Count(); ++i) {
        Texts.push_back(list.Words[i]);
        Records.push_back(list.Records[static_cast<size_t>(i)]);
      }
    }
    return true;
  }

  // Texts equal but for case gathered into runs of occurrences.  The entry
  // is written as the text writes it most often (lower case on a tie).
  void Gather() {
    Keys.reserve(Texts.size());
    for (const std::string& text : Texts) Keys.push_back(FoldedKey(text));
    std::vector<size_t> order(Texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorting indexes leaves texts, keys and records in step. The key brings spellings that differ
    // only in case together, and the exact text then puts equal spellings side by side.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Keys[a] != Keys[b] ? Keys[a] < Keys[b] : Texts[a] < Texts[b]; });
    Window.SetProgress(kProgressSorted);
    TStringList& entries = Cache->Entries;
    entries.CaseSensitive = true;
    for (size_t k = 0; k < order.size();) {
      size_t end = k + 1;
      while (end < order.size() && Keys[order[end]] == Keys[order[k]]) ++end;
      const auto run = static_cast<int32_t>(Cache->Occurrences.size());
      for (size_t j = k; j < end; ++j) Cache->Occurrences.push_back({Records[order[j]], 0});
      Cache->Occurrences[static_cast<size_t>(run)].Count = static_cast<int32_t>(end - k);
      Runs.push_back(run);
      // Equal spellings lie next to each other in the run.
      size_t best = k, bestCount = 0;
      for (size_t j = k; j < end;) {
        size_t same = j + 1;
        while (same < end && Texts[order[same]] == Texts[order[j]]) ++same;
        // A tie goes to the later spelling, and ASCII capitals sort before small letters: "The"
        // twice and "the" twice give "the".
        if (same - j >= bestCount) {
          best = j;
          bestCount = same - j;
        }
        j = same;
      }
      entries.Add(Texts[order[best]], reinterpret_cast<void*>(static_cast<intptr_t>(run)));
      k = end;
    }
    entries.SetSorted(true);
    // The indexes are taken only after sorting, which changes the entries' places. From then on
    // the order of entries differs from that of the runs, and RunOf links the two.
    for (int i = 0; i < entries.Count(); ++i) EntryOfKey.emplace(FoldedKey(entries[i]), i);
    Dropped.assign(static_cast<size_t>(entries.Count()), false);
  }

  static std::string FoldedKey(const std::string& text) { return Utf16ToUtf8(FoldCaseText(Utf8ToUtf16(text))); }

  int32_t RunOf(int entry) const {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(Cache->Entries.Objects(entry)));
  }
  TWordOccurrence& FirstOf(int entry) { return Cache->Occurrences[static_cast<size_t>(RunOf(entry))]; }

  bool IsListed(const std::string& text) const {
    if (!Overused) return false;
    int at = 0;
    return Overused->UserWords2.Find(text, at);
  }

  // Marks the listed entries and drops the phrases not worth reporting:
  // first those seen once and the English ones framed by filler words, then
  // those a longer kept entry covers.  Dropping in two passes keeps a phrase
  // from going for a longer one that goes itself.
  bool Sift() {
    const int count = Cache->Entries.Count();
    // The low ten bits of a Windows language identifier are its primary language, so 0x409 and
    // 0x809 both give 9.
    const bool english = (static_cast<uint32_t>(Cache->Language) & 0x3FF) == kEnglish;
    std::vector<int> repeated;
    for (int i = count - 1; i >= 0; --i) {
      TWordOccurrence& first = FirstOf(i);
      const std::string& text = Cache->Entries[i];
      if (IsListed(text)) {
        // A listed entry leaves the loop here and so is kept, even if it is a phrase seen only
        // once.
        first.Word.Listed = 1;
        continue;
      }
      if (!first.Word.Phrase) continue;
      if (first.Count == 1 || (english && IsFillerPhrase(text)))
        Dropped[static_cast<size_t>(i)] = true;
      else
        repeated.push_back(i);
    }
    for (int i : repeated) {
      Dropped[static_cast<size_t>(i)] = IsCovered(i);
      if (i % kPollEvery == 0) {
        // With 200 entries, index 50 gives 300 + 100 * 150 / 200 = 375.
        Window.SetProgress(kProgressSorted + (kProgressListed - kProgressSorted) * (count - i) / count);
        if (!Continue()) return false;
      }
    }
    return true;
  }

  // A longer entry that is kept, occurs at least as often and holds the
  // phrase wherever the phrase occurs.
  bool IsCovered(int entry) {
    const std::string& text = Cache->Entries[entry];
    const std::string key = FoldedKey(text);
    const TWordRecord& at = FirstOf(entry).Word;
    TPar& par = *DocCore(Doc).GetPar(at.Par);
    if (!par.WordList) return false;
    const TParWordList& list = *par.WordList;
    const int n = list.Words.Count();
    int own = -1;
    for (int k = 0; k < n && own < 0; ++k) {
      const TWordRecord& r = list.Records[static_cast<size_t>(k)];
      if (r.First == at.First && r.End == at.End && r.Phrase && FoldedKey(list.Words[k]) == key) own = k;
    }
    if (own < 0) return false;
    const void* sentence = list.Words.Objects(own);
    for (int step : {-1, 1}) {
      for (int k = own + step; k >= 0 && k < n; k += step) {
        const TWordRecord& r = list.Records[static_cast<size_t>(k)];
        // The object beside each word marks its sentence. Another sentence, or an entry that
        // starts after the phrase, ends the search in this direction.
        if (list.Words.Objects(k) != sentence || r.First > at.First) break;
        if (r.End < at.End || list.Words[k].size() <= text.size()) continue;
        if (CoversEveryOccurrence(entry, list.Words[k])) return true;
      }
    }
    return false;
  }

  bool CoversEveryOccurrence(int entry, const std::string& longer) {
    const auto found = EntryOfKey.find(FoldedKey(longer));
    if (found == EntryOfKey.end()) return false;
    const int candidate = found->second;
    if (Dropped[static_cast<size_t>(candidate)]) return false;
    const int32_t count = FirstOf(entry).Count;
    // With fewer occurrences it cannot hold them all. This test also keeps the index below inside
    // the candidate's run.
    if (FirstOf(candidate).Count < count) return false;
    const TWordOccurrence* phrase = &FirstOf(entry);
    const TWordOccurrence* cover = &FirstOf(candidate);
    for (int32_t k = 0; k < count; ++k) {
      const TWordRecord& a = phrase[k].Word;
      const TWordRecord& b = cover[k].Word;
      // The occurrences are paired by rank, and each cover must enclose its phrase in the same
      // paragraph: 6 to 18 encloses 10 to 18, but 11 to 20 does not. One failed pair keeps the
      // phrase.
      if (a.Par != b.Par || b.First > a.First || b.End < a.End) return false;
    }
    return true;
  }

  TDoc& Doc;
  // Only a reference is held, so the caller's function has to outlive the builder.
  const std::function<bool()>& Poll;
  TMainWindowService& Window;
  TWordFrequencyCache* Cache = nullptr;
  const TOverusedWords_LangData* Overused = nullptr;
  std::vector<std::string> Texts;
  std::vector<std::string> Keys;  // the texts case-folded
  std::map<std::string, int> EntryOfKey;
  std::vector<TWordRecord> Records;
  std::vector<int32_t> Runs;
  std::vector<bool> Dropped;
};

}  // namespace

bool WordFrequencies(TDoc& doc, const std::function<bool()>& poll) {
  const TWordFrequencyCache* cache = DocInfo(doc).WordFrequencyCache.get();
  // The cache is used again only while both the last operation and the next redo are those it was
  // built with. Otherwise everything is counted anew, and false means that the poll stopped it.
  if (cache && cache->OperationId == DocUndo(doc).GetLastOperationId() && cache->RedoId == DocUndo(doc).GetNextRedoId())
    return true;
  return TFrequencyBuilder(doc, poll).Run();
}
