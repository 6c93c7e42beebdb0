/*
 * Finds the word at a text position, chooses the spellchecker for its language and records what is
 * known about the word at the caret. GetSpellWordAt tries addresses first, then has ExtractWord
 * take a generous run, cut it down and perhaps join its neighbours, and finally ends the run at a
 * field. UpdateMisspeltWordAtCaret checks that run and fills WordAtCaret, which the service object
 * reads. One global manager owns the spellcheckers and searches them from the back, so later
 * entries win. FJoinedFrom and FNoJoin carry state between the extraction steps and are reset by
 * ExtractWord.
 */
#include "proofing/spelling/SpellcheckManager.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/objects/Field.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/TextCase.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileSystem.h"
#include "proofing/spelling/BackgroundSpelling.h"
#include "proofing/spelling/ProofingQueue.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SystemDictionaries.h"
#include "proofing/thesaurus/ThesData.h"

namespace fs = std::filesystem;

namespace {

// Null until GetSpellcheckManager is first called. The service methods that test it give a neutral
// answer without a manager instead of creating one.
std::unique_ptr<TSpellcheckManager> Manager;

// What the foundation asks of spelling.
class TManagerService : public TSpellcheckService {
 public:
  bool HasSpellchecker(uint32_t langId) override { return GetSpellcheckManager().HasSpellchecker(int32_t(langId)); }
  std::vector<uint32_t> InstalledLanguagesLastFirst() override {
    std::vector<uint32_t> out;
    auto& list = GetSpellcheckManager().Spellcheckers;
    // The same back-to-front order in which GetSpellchecker searches, so the languages come in
    // order of precedence.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if ((*it)->LoadDescriptor()) out.push_back(uint32_t((*it)->Language));
    return out;
  }
  bool Available() override { return Manager != nullptr; }
  uint16_t GetCheckFlags() override { return uint16_t(GeneralOptions.SCFlags); }
  void SetCheckFlags(uint16_t flags) override { GeneralOptions.SCFlags = flags; }
  void SetPauseMark(bool on) override {
    if (!Manager) return;
    if (on)
      Manager->Flags |= smPaused;
    else
      Manager->Flags &= ~smPaused;
  }
  int32_t Generation() override { return Manager ? Manager->ChangeCounter : 0; }
  void BackgroundStep() override {
    // Second half of a handshake: UpdateMisspeltWordAtCaret sets LoadWanted while loading is
    // deferred, BackgroundStepDueMs then answers 0, and this step ends the deferral.
    if (Manager && Manager->DeferLoading && Manager->LoadWanted) Manager->EndDeferredLoading();
    if (TDoc* doc = GetActiveDoc()) BackgroundSpellStep(*doc);
  }
  int32_t BackgroundStepDueMs() override {
    if (Manager && Manager->DeferLoading && Manager->LoadWanted) return 0;
    TDoc* doc = GetActiveDoc();
    return doc ? BackgroundSpellDueMs(*doc) : -1;
  }
  bool MisspeltWordAtCaret() override { return Manager && Manager->WordAtCaret.Misspelt; }
  bool DownloadableSpellcheckerAtCaret() override {
    return Manager && Manager->WordAtCaret.NoSpellchecker && ProofingModuleIndex(Manager->WordAtCaret.Language) >= 0;
  }
  void UpdateWordAtCaret() override {
    if (Manager) Manager->UpdateMisspeltWordAtCaret(false);
  }
};

TManagerService Service;

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder name: "/a.b/en" with ".aff" gives
  // "/a.b/en.aff", while "/a/en.dic" gives "/a/en.aff".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
  return path.substr(0, dot) + extension;
}

bool IsQuoteMark(char16_t c) {
  return c == u'"' || c == u'\'' || c == u'`' || c == u'\u00AB' || c == u'\u00BB' || c == u'\u2018' || c == u'\u2019' ||
         c == u'\u201C' || c == u'\u201D' || c == u'\u201E';
}

// Character classes changed for the duration of a word extraction.
class TCharClassScope {
 public:
  // The earlier apostrophe setting is not remembered: it is 0 while the scope lives and 2
  // afterwards, whatever it was before. Characters passed to WordChar do get their old class back.
  TCharClassScope() { SetApostropheIsDelimiter(0); }
  ~TCharClassScope() {
    for (char16_t c : FChanged) SetCharDelimiterClass(c, FOld[c]);
    SetApostropheIsDelimiter(2);
  }
  void WordChar(char16_t c) {
    // The old class is saved only the first time. A second call for the same character would
    // otherwise save the changed class, and Restore would put back the wrong one.
    if (std::find(FChanged.begin(), FChanged.end(), c) == FChanged.end()) {
      FChanged.push_back(c);
      FOld[c] = IsWordDelimiter(c);
    }
    SetCharDelimiterClass(c, 0);
  }
  // Can be called before the scope ends; the destructor then has no classes left to put back. The
  // apostrophe setting is not touched here and lasts until the destructor.
  void Restore() {
    for (char16_t c : FChanged) SetCharDelimiterClass(c, FOld[c]);
    FChanged.clear();
  }

 private:
  std::vector<char16_t> FChanged;
  std::map<char16_t, uint8_t> FOld;
};

}  // namespace

TSpellcheckManager& GetSpellcheckManager() {
  if (!Manager) {
    // The pointer is set before the folders are read, so a call back into this function during
    // loading gets this object and does not build a second one.
    Manager = std::make_unique<TSpellcheckManager>();
    SetSpellcheckService(&Service);
    Manager->LoadSpellcheckers();
  }
  return *Manager;
}

bool SpellcheckManagerExists() { return Manager != nullptr; }

void FreeSpellcheckManager() {
  if (!Manager) return;
  // References obtained from GetSpellcheckManager are dangling after this. The next call to it
  // builds a new manager and reads the folders again.
  Manager.reset();
  SetSpellcheckService(nullptr);
}

int32_t NormalizeProofingLang(int32_t language) {
  // The low ten bits are the primary language and the six above them the variant. Variants that
  // share a spellchecker are folded into one id: 4105 (primary 9, variant 4) becomes 2057, and
  // 3084 (primary 12, variant 3) becomes 1036. Primary 60 keeps its id unchanged.
  const int32_t primary = language & 0x3FF, sub = (language >> 10) & 0x3F;
  int32_t c = 1;
  switch (primary) {
    case 9: c = sub == 1 || sub == 13 ? 1 : 2; break;
    case 20:
    case 22: c = sub == 2 ? 2 : 1; break;
    case 26: c = sub == 1 || sub == 2 || sub == 4 || sub == 5 || sub == 6 ? 1 : 3; break;
    case 60: return language;
    default: break;
  }
  return primary + (c << 10);
}

int32_t ProofingModuleIndex(int32_t language) {
  static constexpr int32_t kModules[30] = {2,  5,    6,    19,   1033, 2057, 37,   12,   7,    8,
                                           14, 2108, 16,   118,  38,   39,   1044, 2068, 21,   1046,
                                           2070, 25, 1050, 3098, 27,   36,   10,   29,   31,   34};
  const int32_t n = NormalizeProofingLang(language);
  const int32_t primary = n & 0x3FF;
  // The table holds full ids for these five primary languages and bare primary languages for the
  // others, so the key must be built the same way: 1031 is looked up as 7 and gives index 8. The
  // index is the result, so reordering the table changes what callers get.
  const bool full = primary == 9 || primary == 20 || primary == 22 || primary == 26 || primary == 60;
  const int32_t key = full ? n : primary;
  for (int32_t i = 29; i >= 0; --i)
    if (kModules[i] == key) return i;
  return -1;
}

TSpellcheckManager::TSpellcheckManager() = default;
TSpellcheckManager::~TSpellcheckManager() { Spellcheckers.clear(); }

void TSpellcheckManager::LoadSpellcheckers() {
  const std::string folder = GetProgramFolder(5);
  TStringList files;
  ListFiles(folder, "*.ksc", files);
  // The system's Hunspell dictionaries first, so that a descriptor of the
  // spelling folder serving the same language wins.  One whose name a
  // descriptor of the spelling folder has is that descriptor's.
  for (const TSystemDictionary& system : FindSystemDictionaries()) {
    const std::string descriptor = folder + system.Stem + ".ksc";
    if (fs::exists(descriptor)) continue;
    auto checker = std::make_unique<TSpellchecker>(descriptor);
    checker->SystemDictionary = system.Dic;
    checker->SystemLanguage = system.Language;
    Spellcheckers.push_back(std::move(checker));
  }
  for (int i = 0; i < files.Count(); ++i) {
    try {
      TIniFile ini(files[i], TIniFile::imRead);
      ini.SelectSection("General");
      // A missing entry reads as 0 and is refused with everything else outside 1 to 0xFFFF. Only
      // the language is looked at here; dictionaries are initialised when GetSpellchecker is asked
      // to do so.
      const int32_t language = ini.ReadInteger("Language", INT32_MIN, INT32_MAX, 0);
      if (language > 0 && language < 0x10000) Spellcheckers.push_back(std::make_unique<TSpellchecker>(files[i]));
    } catch (const std::exception&) {
      // A descriptor that cannot be read is passed over.
    }
  }
}

// Looks at descriptors only and initialises nothing, so true does not promise that GetSpellchecker
// can deliver a working spellchecker.
bool TSpellcheckManager::HasSpellchecker(int32_t language) {
  const int32_t n = NormalizeProofingLang(language);
  for (auto it = Spellcheckers.rbegin(); it != Spellcheckers.rend(); ++it)
    if ((*it)->LoadDescriptor() && NormalizeProofingLang((*it)->Language) == n) return true;
  return false;
}

// Returns the last listed spellchecker whose normalised language matches, or null. Without
// initialise it is a plain lookup that neither loads nor removes an entry. The pointer belongs to
// Spellcheckers and ends with its entry there.
TSpellchecker* TSpellcheckManager::GetSpellchecker(int32_t language, bool initialise, bool queueMissing) {
  const int32_t n = NormalizeProofingLang(language);
  for (size_t i = Spellcheckers.size(); i-- > 0;) {
    TSpellchecker& checker = *Spellcheckers[i];
    if (!checker.LoadDescriptor()) {
      // Erases entry i. Walking downwards keeps this safe for the loop, since the entries still to
      // be visited have smaller indices and do not move.
      if (initialise) DisableSpellchecker(i);
      continue;
    }
    if (NormalizeProofingLang(checker.Language) != n) continue;
    if (!initialise) return &checker;
    if (checker.Initialized || checker.Initialize()) return &checker;
    // It stays off for this run; its descriptor is kept for the next one.
    DisableSpellchecker(i, false);
    // An earlier entry for the same language is not tried in this call. The failed one is gone
    // from the list, so the next call reaches it.
    return nullptr;
  }
  // Its module may be fetched later (the queue keeps only languages that
  // have one).
  if (queueMissing) QueueProofingModule(n);
  return nullptr;
}

void TSpellcheckManager::DisableSpellchecker(size_t index, bool unreadable) {
  if (index >= Spellcheckers.size()) return;
  // A copy, because the message at the end is built after the entry is destroyed. For a system
  // dictionary without a descriptor file the message names the dictionary itself.
  const std::string path = Spellcheckers[index]->SystemDictionary.empty() || fs::exists(Spellcheckers[index]->DescriptorPath)
                               ? Spellcheckers[index]->DescriptorPath
                               : Spellcheckers[index]->SystemDictionary;
  std::error_code ec;
  // Only a descriptor of the spelling folder is put aside.
  if (unreadable && IsInSpellFolder(path)) fs::rename(path, ReplaceExtension(path, "._sc"), ec);
  Spellcheckers[index]->Changed = false;  // nothing is written back
  // Forced points into the list without owning, so it must be cleared before the entry is erased.
  if (Forced == Spellcheckers[index].get()) Forced = nullptr;
  Spellcheckers.erase(Spellcheckers.begin() + std::ptrdiff_t(index));
  ErrorMsgFmtW(Txt(txtErrorInitializingSpellchecker), Utf8ToUtf16(path));
}

// Deletes a spellchecker together with its files. One that uses system files is left untouched and
// stays in the list. The object must live until the last line, since its paths and language are
// needed up to there.
void TSpellcheckManager::RemoveSpellchecker(size_t index) {
  if (index >= Spellcheckers.size()) return;
  TSpellchecker& doomed = *Spellcheckers[index];
  if (doomed.UsesSystemFiles()) return;
  doomed.LoadDescriptor();
  doomed.Finalize();
  // Into the desktop's trash, so that the user can get a file back; gone
  // for good only when it cannot go there.
  auto discard = [](const std::string& path) {
    std::error_code ec;
    // Only the program's own files: never a system dictionary that a
    // descriptor names.
    if (!IsInSpellFolder(path) || !fs::is_regular_file(path, ec)) return;
    if (!MoveToTrash(path)) fs::remove(path, ec);
  };
  discard(doomed.DescriptorPath);
  // The first pass takes the fixed lexicons, the second the editable ones. A path that another
  // spellchecker lists under the same kind stays on disk.
  for (int editable = 0; editable < 2; ++editable) {
    const auto& paths = editable ? doomed.EditableLexicons : doomed.FixedLexicons;
    for (const std::string& path : paths) {
      bool shared = false;
      for (size_t i = 0; i < Spellcheckers.size() && !shared; ++i) {
        if (i == index || !Spellcheckers[i]->LoadDescriptor()) continue;
        const auto& others = editable ? Spellcheckers[i]->EditableLexicons : Spellcheckers[i]->FixedLexicons;
        shared = std::find(others.begin(), others.end(), path) != others.end();
      }
      if (shared) continue;
      discard(path);
      // A Hunspell word list has its affix file beside it under the same name, so the two go
      // together.
      if (!editable && doomed.UsesHunspell) discard(ReplaceExtension(path, ".aff"));
    }
  }
  discard(ReplaceExtension(doomed.DescriptorPath, ".cache"));
  discard(ReplaceExtension(doomed.DescriptorPath, ".hyph"));
  // The thesaurus goes only with the last spellchecker of its language.
  bool otherOfLanguage = false;
  for (size_t i = 0; i < Spellcheckers.size(); ++i)
    if (i != index && Spellcheckers[i]->LoadDescriptor() &&
        NormalizeProofingLang(Spellcheckers[i]->Language) == NormalizeProofingLang(doomed.Language))
      otherOfLanguage = true;
  if (!otherOfLanguage) discard(ThesaurusFileName(doomed.Language));
  doomed.Changed = false;
  if (Forced == &doomed) Forced = nullptr;
  Spellcheckers.erase(Spellcheckers.begin() + std::ptrdiff_t(index));
}

void TSpellcheckManager::InvalidateResults() {
  // The service hands this number out as Generation, so a holder of older results can tell that
  // they are out of date.
  ++ChangeCounter;
  // Every open document sees the new counter at its next background step;
  // the active one restarts now.
  if (TDoc* doc = GetActiveDoc()) DocProofing(*doc).InvalidateSpelling();
  for (auto& checker : Spellcheckers) checker->ClearWordCaches();
}

void TSpellcheckManager::RefreshSpellcheckers() {
  // The lexicons are rebuilt before the results are dropped, so that the check which restarts
  // finds the new word lists.
  for (auto& checker : Spellcheckers) checker->RebuildWorkingLexicon();
  InvalidateResults();
}

bool TSpellcheckManager::IsCorrect(TSpellchecker& checker, const std::u16string& text, int32_t language) {
  // Any result other than wcCorrect counts as not correct, not just wcMisspelt.
  return checker.CheckWord(text, nullptr, true, nullptr, language) == wcCorrect;
}

// Returns true when the text is to be checked as one unit and false when it is to be cut at its
// hyphens. The verdict is stored in the spellchecker under the exact text and reused until those
// sets change. Short texts, Hunspell and the pending word are answered before the sets are looked
// at and leave nothing in them.
bool TSpellcheckManager::KeepsCompound(TDoc& doc, TSpellchecker& checker, const TTextRun& run,
                                       const std::u16string& text, int32_t language) {
  // A hyphenated text: one unit, or cut into its parts.
  if (text.size() < 3 || checker.UsesHunspell) return IsCorrect(checker, text, language);
  // The word at the pending position stays whole for the time being; no verdict is stored, so it
  // is judged afresh later.
  if (DocProofing(doc).SpellPending && DocProofing(doc).SpellPendingWord.Start.Pos == run.Start.Pos) return true;
  if (checker.AcceptedCompounds.count(text)) return true;
  if (checker.SplitCompounds.count(text)) return false;
  std::vector<std::u16string> parts;
  for (size_t start = 0;;) {
    // "well-known" gives "well" and "known". A hyphen at the end gives an empty last part, which
    // partsCorrect treats as a failure.
    const size_t next = text.find_first_of(u"-\x0C", start);
    parts.push_back(text.substr(start, next == std::u16string::npos ? std::u16string::npos : next - start));
    if (next == std::u16string::npos) break;
    start = next + 1;
  }
  auto partsCorrect = [&] {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const std::u16string& p) { return !p.empty() && IsCorrect(checker, p, language); });
  };
  const uint32_t saved = GeneralOptions.SCFlags;
  // The flags are global, so they are put back right after the one check that needs them changed.
  // The mask clears bits 0 to 3 and bit 5; the others, among them 0x10 and 0x40, keep their state.
  GeneralOptions.SCFlags &= ~0x2Fu;
  TSuggestions& suggestions = SuggestionScratch;
  const uint8_t whole = checker.CheckWord(text, nullptr, false, &suggestions, language);
  GeneralOptions.SCFlags = saved;
  bool unit = whole == wcCorrect;
  if (!unit) {
    const int32_t primary = PrimaryLanguage(language);
    if (partsCorrect()) {
      // Emptying the list forces a split: "child-like" is then checked as "child" and "like". The
      // length test demands at least one character before the ending.
      if (primary == langFrench ||
          (primary == langEnglish && text.size() > 5 && UpperCase(text.substr(text.size() - 5)) == u"-LIKE")) {
        suggestions.clear();
      } else {
        std::u16string joined;
        for (const auto& p : parts) joined += p;
        // Suggestions that merely rewrite the same parts are no evidence of an error. For
        // "well-known" both "wellknown" and "well known" are dropped, the second because putting
        // the hyphen back at its position gives the text again. If another suggestion is left, the
        // text stays one unit, so that it is reported as a whole.
        std::erase_if(suggestions, [&](const std::u16string& s) {
          if (SameNoCase(s, joined)) return true;
          if (s.size() != text.size()) return false;
          std::u16string hyphenated = s;
          for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == u'-') hyphenated[i] = u'-';
          return SameNoCase(hyphenated, text);
        });
      }
      unit = !suggestions.empty();
    } else {
      unit = false;
    }
    if (!unit && text.back() != u'.') {
      // With one wrong part the text is split, so that only this part is marked. With two or more,
      // as in "teh-wrod", the whole text is kept as one. Empty parts do not count as wrong.
      int misspelt = 0;
      for (const auto& p : parts)
        if (!p.empty() && !IsCorrect(checker, p, language)) ++misspelt;
      if (misspelt >= 2) unit = true;
    }
  }
  (unit ? checker.AcceptedCompounds : checker.SplitCompounds).insert(text);
  return unit;
}

namespace {

// ! " ' ( ) , . : ; ? ` and the typographic quotes.
bool IsJoinPunctuation(char16_t c) {
  switch (c) {
    case u'!': case u'"': case u'\'': case u'(': case u')': case u',': case u'.': case u':': case u';': case u'?':
    case u'`': case u'\u00AB': case u'\u00BB': case u'\u2018': case u'\u2019': case u'\u201C': case u'\u201D':
    case u'\u201E': return true;
    default: return false;
  }
}

bool IsIntegerText(const std::u16string& t) {
  // Plain digits only. JoinNeighbours leaves such texts alone, so the pieces of "1,234" are not
  // joined.
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool TSpellcheckManager::ExtractWord(TDoc& doc, const TTextPos& pos, TTextRun& run, int32_t language) {
  // Reset for every extraction, since CutAtFields reads FJoinedFrom afterwards and must not see
  // the run of an earlier word.
  FJoinedFrom = TTextRun{};
  FNoJoin = false;
  if (!ExtractWordCore(doc, pos, run, language)) return false;
  // ExtractWordCore has already tried to initialise the spellchecker and queued a missing module,
  // so a lookup is enough. Without a spellchecker the word is not joined.
  if (FNoJoin || !GetSpellchecker(language, false, false)) return true;
  JoinNeighbours(doc, run, language);
  return run.Length > 0;
}

// Words that touch the run through punctuation only ("word,word") are one
// run with it; an ending in parentheses and, in French and Italian, an
// elided word stay apart.
void TSpellcheckManager::JoinNeighbours(TDoc& doc, TTextRun& run, int32_t language) {
  const int32_t par = run.Start.Pos.Par;
  const int32_t length = DocCore(doc).GetParLength(par);
  std::u16string text;
  DocText(doc).GetRunText(run, 0, text);
  if (text.empty() || IsIntegerText(text)) return;
  const bool elision = IsElisionLanguage(language);
  const int32_t primary = PrimaryLanguage(language);
  // "(s)", "(es)", "(e)": an ending in parentheses.
  auto isEnding = [&](int32_t start, int32_t end) {
    // Here end is the offset just after the ending, so both parentheses must lie inside the
    // paragraph for the next line to read them.
    if (start < 1 || end >= length) return false;
    if (DocCore(doc).GetParChar(par, start - 1) != u'(' || DocCore(doc).GetParChar(par, end) != u')') return false;
    std::u16string t;
    for (int32_t i = start; i < end; ++i) t += DocCore(doc).GetParChar(par, i);
    const std::u16string u = UpperCase(t);
    if (primary == langEnglish) return u == u"S" || u == u"ES";
    if (primary == langFrench) return u == u"E" || u == u"S";
    return false;
  };
  int32_t start = run.Start.Pos.Offset, end = start + run.Length;
  if (isEnding(start, end)) return;
  if (elision && end < length && IsApostrophe(DocCore(doc).GetParChar(par, end))) return;
  const TTextRun before = run;
  TCharClassScope classes;
  // Hyphens count as letters here so that a neighbour such as "well-known" is taken whole.
  classes.WordChar(u'-');
  classes.WordChar(12);
  // Forwards.
  for (int32_t i = end; i < length - 2 && IsJoinPunctuation(DocCore(doc).GetParChar(par, i));) {
    ++i;
    TTextRun next{};
    DocText(doc).GetWordAt(MakePos(par, i), next);
    if (next.Length <= 0 || next.Start.Pos.Offset != i) continue;
    std::u16string t;
    DocText(doc).GetRunText(next, 0, t);
    if (t.empty() || IsIntegerText(t) || IsApostrophe(t[0])) break;
    if (isEnding(i, i + next.Length)) break;
    end = i + next.Length;
    i = end;
  }
  // Backwards.
  for (int32_t i = start; i > 1 && IsJoinPunctuation(DocCore(doc).GetParChar(par, i - 1));) {
    --i;
    // A delimiter before the mark is either one more mark, which the loop condition accepts, or
    // something like a space, which ends the loop.
    if (i <= 0 || IsWordDelimiter(DocCore(doc).GetParChar(par, i - 1))) continue;
    TTextRun previous{};
    DocText(doc).GetWordAt(MakePos(par, i - 1), previous);
    if (previous.Length <= 0 || previous.Start.Pos.Offset + previous.Length != i) break;
    std::u16string t;
    DocText(doc).GetRunText(previous, 0, t);
    if (t.empty() || IsIntegerText(t) || IsApostrophe(t[0])) break;
    if (isEnding(previous.Start.Pos.Offset, i)) break;
    // An elided word such as "l'" ends in its apostrophe and is not joined to what follows it.
    if (elision && IsApostrophe(t.back())) break;
    start = previous.Start.Pos.Offset;
    i = start;
  }
  // FJoinedFrom stays empty when nothing was joined; CutAtFields takes a length above zero as the
  // sign of a join.
  if (start == before.Start.Pos.Offset && end == before.Start.Pos.Offset + before.Length) return;
  run.Start.Pos.Offset = start;
  run.Length = end - start;
  FJoinedFrom = before;
}

// Starts with the widest run and narrows it, stopping early where the dictionary accepts the text.
// Order matters: outer marks go first, then apostrophes, hyphens and periods are dealt with, each
// step working on what the one before left. Without a spellchecker the plain word at the position
// is the result.
bool TSpellcheckManager::ExtractWordCore(TDoc& doc, const TTextPos& pos, TTextRun& run, int32_t language) {
  TSpellchecker* checker = GetSpellchecker(language, true, true);
  if (!checker) {
    DocText(doc).GetWordAt(pos, run);
    return run.Length > 0;
  }
  // With these as word characters "e.g." and "well-known" arrive as one run. They are put back
  // right after the single lookup, while the apostrophe stays a word character until the function
  // ends.
  TCharClassScope classes;
  classes.WordChar(u'.');
  classes.WordChar(u'-');
  classes.WordChar(12);
  DocText(doc).GetWordAt(pos, run);
  classes.Restore();
  if (run.Length <= 0) return false;
  std::u16string text;
  auto reread = [&] { DocText(doc).GetRunText(run, 0, text); };
  auto setRun = [&](int32_t start, int32_t length) {
    run.Start.Pos.Offset = start;
    run.Length = length;
    reread();
  };
  reread();
  if (text.find_first_not_of(u"-.") == std::u16string::npos) {
    run.Length = 0;
    return false;
  }
  if (IsCorrect(*checker, text, language)) return true;
  // The trimming below would strip the apostrophe of "O'" as a quote mark, so this case has to
  // return before it.
  if (PrimaryLanguage(language) == langEnglish && text.size() == 2 && (text[0] == u'O' || text[0] == u'o') &&
      IsApostrophe(text[1]))
    return true;
  // Leading "-", "." and quote marks, trailing "-" and quote marks.
  const int32_t originalLength = run.Length;
  int32_t s = run.Start.Pos.Offset, e = s + run.Length;
  // Periods are trimmed at the front but kept at the end, because a final one may belong to an
  // abbreviation; the last step decides about it.
  while (s < e && (DocCore(doc).GetParChar(pos.Par, s) == u'-' || DocCore(doc).GetParChar(pos.Par, s) == u'.' ||
                   IsQuoteMark(DocCore(doc).GetParChar(pos.Par, s))))
    ++s;
  while (e > s &&
         (DocCore(doc).GetParChar(pos.Par, e - 1) == u'-' || IsQuoteMark(DocCore(doc).GetParChar(pos.Par, e - 1))))
    --e;
  setRun(s, e - s);
  // The position may have been on a mark that was just trimmed. The run then no longer touches it,
  // and GetSpellWordAt sets its length to 0.
  if (text.empty() || pos.Offset < s || pos.Offset > e) return run.Length > 0;
  if (run.Length < originalLength && IsCorrect(*checker, text, language)) return true;
  // A word known only with its period, such as "etc.", is accepted although the run does not
  // include the period.
  if (IsCorrect(*checker, text + u".", language)) return true;
  const int32_t hyphens =
      int32_t(std::count(text.begin(), text.end(), u'-') + std::count(text.begin(), text.end(), 12));
  const int32_t periods = int32_t(std::count(text.begin(), text.end(), u'.'));
  const int32_t apostrophes = int32_t(std::count_if(text.begin(), text.end(), IsApostrophe));
  // Cuts the run at the marks before the position; a mark at or after it
  // ends the run.
  auto cutAt = [&](auto isMark) {
    int32_t start = run.Start.Pos.Offset, end = start + run.Length;
    // For "l'homme" with the position on "h", the apostrophe lies before it and start moves past
    // it, leaving "homme". With the position on "l", the apostrophe ends the run and "l" is left.
    for (int32_t i = start; i < end; ++i) {
      if (!isMark(DocCore(doc).GetParChar(pos.Par, i))) continue;
      if (i >= pos.Offset) {
        end = i;
        break;
      }
      start = i + 1;
    }
    setRun(start, end - start);
  };
  if (apostrophes > 0 && IsElisionLanguage(language)) {
    if (!(hyphens > 0 && KeepsCompound(doc, *checker, run, text, language))) cutAt(IsApostrophe);
  }
  if (hyphens > 0) {
    // The hyphens were counted before the apostrophe cut, so none may be left by now. In that case
    // cutAt finds no mark and leaves the run as it is.
    if (!KeepsCompound(doc, *checker, run, text, language)) cutAt([](char16_t c) { return c == u'-' || c == 12; });
  }
  if (periods > 0) {
    // Counted again, since the cuts above may have removed periods.
    const int32_t q = int32_t(std::count(text.begin(), text.end(), u'.'));
    if (q > 2 && text.find(u"...") != std::u16string::npos && !IsCorrect(*checker, text, language)) {
      // An ellipsis between words ("and...then"): the word at the position
      // with periods as delimiters.
      TCharClassScope dots;
      // The period already has its old class back, so only hyphens are added here. The line after
      // next overrides the apostrophe setting that the new scope has just made.
      dots.WordChar(u'-');
      dots.WordChar(12);
      if (IsElisionLanguage(language)) SetApostropheIsDelimiter(1);
      DocText(doc).GetWordAt(pos, run);
      dots.Restore();
      reread();
      if (text.size() == 1 && IsQuoteMark(text[0])) run.Length = 0;
      // JoinNeighbours would otherwise step over the periods and put "and" and "then" together
      // again.
      FNoJoin = true;
      return run.Length > 0;
    }
    if (q >= 1 && !text.empty() && text.back() == u'.' && !IsCorrect(*checker, text, language)) {
      // A sentence end after a word, unless an abbreviation of single
      // letters ("e.g.", "U.S.A.").
      bool abbreviation = q > 1;
      // Takes characters in pairs, each a single one followed by a period: "e.g." passes, while
      // "end.." fails because "n" stands where the period should be. A text with one period is not
      // tested and loses it, so "word." becomes "word".
      for (size_t i = 0; abbreviation && i < text.size(); i += 2)
        abbreviation = text[i] != u'.' && text[i] != u'-' && i + 1 < text.size() && text[i + 1] == u'.';
      if (!abbreviation) {
        int32_t end = run.Start.Pos.Offset + run.Length;
        while (end > run.Start.Pos.Offset &&
               (DocCore(doc).GetParChar(pos.Par, end - 1) == u'.' || DocCore(doc).GetParChar(pos.Par, end - 1) == u'-'))
          --end;
        setRun(run.Start.Pos.Offset, end - run.Start.Pos.Offset);
      }
    }
  }
  return run.Length > 0;
}

namespace {

// An e-mail address around a position ("name@example.org"): length 0 when
// there is none.
void EmailAt(TDoc& doc, const TTextPos& pos, TTextRun& run) {
  const int32_t par = pos.Par, length = DocCore(doc).GetParLength(par);
  auto addressChar = [&](int32_t i) {
    const char16_t c = DocCore(doc).GetParChar(par, i);
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'%' || c == u'+' || c == u'-' || c == u'@';
  };
  // The start is clamped to the last character so that a position at the paragraph end can be
  // used; s and e then grow outwards over address characters.
  int32_t s = std::min(pos.Offset, std::max(length - 1, 0)), e = s;
  while (s > 0 && addressChar(s - 1)) --s;
  while (e < length - 1 && addressChar(e)) ++e;
  while (e > s && DocCore(doc).GetParChar(par, e - 1) == u'.') --e;
  // Length 0 is set up front, so each early return below already means that there is no address.
  run = TTextRun{};
  run.Start.Pos = pos;
  if (e <= s || pos.Offset < s || pos.Offset > e) return;
  std::u16string t;
  for (int32_t i = s; i < e; ++i) t += DocCore(doc).GetParChar(par, i);
  const size_t at = t.find(u'@');
  // Exactly one "@" with something before it is required, and the domain needs an inner period:
  // "name@example" is refused.
  if (at == std::u16string::npos || at == 0 || t.find(u'@', at + 1) != std::u16string::npos) return;
  const std::u16string domain = t.substr(at + 1);
  const size_t dot = domain.find(u'.');
  if (dot == std::u16string::npos || dot == 0 || domain.back() == u'.' || domain.find(u"..") != std::u16string::npos)
    return;
  run.Start.Pos = MakePos(par, s);
  run.Length = e - s;
}

}  // namespace

// Returns false with length 0 when no word touches the position. On success language is the one
// the word is to be checked in, which can differ from the language at the position itself.
bool TSpellcheckManager::GetSpellWordAt(TDoc& doc, const TTextPos& pos, TSpellRun& out, int32_t& language) {
  out = TSpellRun{};
  out.Run.Start.Pos = pos;
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return false;
  if (GeneralOptions.SCFlags & 0x10) {
    DocText(doc).GetUrlAt(pos, out.Run);
    if (out.Run.Length <= 0) EmailAt(doc, pos, out.Run);
    if (out.Run.Length > 0) {
      // Address tells the caller that this run is not a word to check; UpdateMisspeltWordAtCaret
      // drops such a run.
      out.Address = true;
      language = DocFormats(doc).GetLanguageAt(pos.Par, pos.Offset);
      return true;
    }
  }
  language = Forced ? Forced->Language : DocFormats(doc).GetLanguageAt(pos.Par, pos.Offset);
  if (language == langNone) {
    DocText(doc).GetWordAt(pos, out.Run);
  } else if (ExtractWord(doc, pos, out.Run, language) && !Forced) {
    // At a word's edge the position may carry the language of its neighbour, so the language is
    // read again one character into the run, or at its start if the paragraph ends there. The
    // cutting rules depend on the language, so a different one means extracting again.
    const int32_t l2 = DocFormats(doc).GetLanguageAt(
        pos.Par, out.Run.Start.Pos.Offset + 1 < DocCore(doc).GetParLength(pos.Par) ? out.Run.Start.Pos.Offset + 1
                                                                                   : out.Run.Start.Pos.Offset);
    if (l2 != language) {
      language = l2;
      ExtractWord(doc, pos, out.Run, language);
    }
  }
  const int32_t s = out.Run.Start.Pos.Offset;
  // The offset just after the last character still counts as on the word: a run of length 4 at
  // offset 5 accepts 5 to 9.
  if (pos.Offset < s || pos.Offset > s + out.Run.Length) out.Run.Length = 0;
  if (out.Run.Length > 0 && language != langNone) CutAtFields(doc, out.Run);
  return out.Run.Length > 0;
}

// A Roman numeral that a number field shows is never a word; a field or a
// note reference ends the word before it, and a word inside a field's
// result is not checked.
void TSpellcheckManager::CutAtFields(TDoc& doc, TTextRun& run) {
  std::u16string text;
  DocText(doc).GetRunText(run, 0, text);
  if (RomanValue(UpperCase(text)) > 0) {
    static constexpr uint8_t kNumberFields[] = {26, 27, 28, 33, 37, 65, 66, 69, 72};
    // Ordinary words such as "I" also read as numerals, so the type of the field around the text
    // decides.
    if (TField* field = DocFields(doc).FindFieldAt(run.Start.Pos, nullptr, nullptr, 255, fkField);
        field &&
        std::find(std::begin(kNumberFields), std::end(kNumberFields), field->TypeId) != std::end(kNumberFields)) {
      run.Length = 0;
      return;
    }
  }
  // The last character is probed, because a field that begins inside the run also covers its end.
  const TTextPos last = MakePos(run.Start.Pos.Par, run.Start.Pos.Offset + run.Length - 1);
  TTextRange range{};
  TField* field =
      DocFields(doc).FindFieldOfKindAt(last, DocCore(doc).IsNoteStoryPar(last.Par) ? fkNoteNumber : fkNoteReference);
  if (field) {
    // The first lookup only tells whether there is a note field; this one also fills range, whose
    // start is needed for the cut.
    field = DocFields(doc).FindFieldAt(last, &range, nullptr, 255, field->Kind);
  } else {
    field = DocFields(doc).FindFieldAt(last, &range, nullptr, 255, fkField);
  }
  if (!field) return;
  // The field may lie in a neighbour that was joined on, so the cut starts from the original word.
  // A field that begins after this word leaves it whole.
  if (FJoinedFrom.Length > 0) run = FJoinedFrom;
  const TTextPos fieldStart = range.Start.Pos;
  // A run at offset 10 of length 4 with a field starting at 12 keeps 2 characters. A field that
  // starts at or before the run, or in another paragraph, leaves nothing.
  if (fieldStart.Par == run.Start.Pos.Par && fieldStart.Offset > run.Start.Pos.Offset)
    run.Length = std::min(run.Length, fieldStart.Offset - run.Start.Pos.Offset);
  else
    run.Length = 0;
}

void TSpellcheckManager::EndDeferredLoading() {
  // Nothing is loaded here. Clearing the flag lets the next UpdateMisspeltWordAtCaret go on to
  // GetSpellchecker, which does the loading.
  DeferLoading = false;
  LoadWanted = false;
  if (TDoc* doc = GetActiveDoc()) RepaintSpelling(*doc);
  GetMainWindowService().MarkUiDirty();
}

void TSpellcheckManager::UpdateMisspeltWordAtCaret(bool suggestions) {
  TMisspeltWordAtCaret& record = WordAtCaret;
  // Cleared before the first early return, so that readers of WordAtCaret do not see the previous
  // word.
  record = TMisspeltWordAtCaret{};
  TDoc* doc = GetActiveDoc();
  if (!doc || DocState(*doc).IsReadOnly()) return;
  // A document nobody has edited yet starts checking when its caret's word
  // is first looked at, whether or not the caret is on a word.
  if (DocProofing(*doc).SpellState == 1) {
    DocProofing(*doc).RestartSpelling();
    RepaintSpelling(*doc);
  }
  // A request for suggestions cannot wait and goes on despite the deferral; any other call just
  // notes that loading is wanted and leaves the record empty.
  if (!suggestions && DeferLoading) {
    LoadWanted = true;
    return;
  }
  TTextPos pos = DocSelection(*doc).Caret.Pos;
  int32_t language = 0;
  // When the caret is not on a word, the search steps back over delimiters in the same paragraph
  // and takes the word before them, so a caret after "word, " still reports "word".
  if (!GetSpellWordAt(*doc, pos, record.Run, language)) {
    int32_t offset = pos.Offset;
    while (offset > 0 && IsWordDelimiter(DocCore(*doc).GetParChar(pos.Par, offset - 1))) --offset;
    if (offset != pos.Offset) GetSpellWordAt(*doc, MakePos(pos.Par, offset), record.Run, language);
  }
  record.Language = language;
  if (record.Run.Address || record.Run.Run.Length <= 0) {
    record.Run.Run.Length = 0;
    return;
  }
  DocText(*doc).GetRunText(record.Run.Run, 0, record.Word);
  const TTextPos start = record.Run.Run.Start.Pos;
  record.Range.Start.Pos = start;
  record.Range.End.Pos = MakePos(start.Par, start.Offset + record.Run.Run.Length);
  if (language == langNone || !HasSpellchecker(language)) {
    record.NoSpellchecker = true;
    return;
  }
  // A descriptor may exist and the initialisation still fail, so NoSpellchecker is decided a
  // second time.
  record.Spellchecker = GetSpellchecker(language, true, true);
  record.NoSpellchecker = record.Spellchecker == nullptr;
  if (!record.Spellchecker) return;
  TSpellchecker& checker = *record.Spellchecker;
  // Borrowed pointers for the checks that follow. They are cleared afterwards, because the record
  // is overwritten by the next call and the document may be closed.
  checker.CurrentRun = &record.Run.Run;
  checker.CurrentDoc = doc;
  TSuggestions* list = suggestions ? &record.Suggestions : nullptr;
  // The context check runs only for a word that fails on its own, and it can overrule that result:
  // both must say misspelt.
  record.Misspelt = checker.CheckWord(record.Word, nullptr, true, list, language) == wcMisspelt &&
                    checker.CheckInContext(*doc, record.Run.Run, language, list, record.Word) == wcMisspelt;
  checker.CurrentRun = nullptr;
  checker.CurrentDoc = nullptr;
  // A word that repeats the one before it.
  if (!record.Misspelt && (GeneralOptions.SCFlags & 0x40) &&
      IsDoubledAfter(*doc, checker, record.Run.Run, record.Word, language, &record.Pair)) {
    // MisspeltWordAtCaret reads Misspelt alone, so a repeated word sets it as well; Doubled tells
    // the two cases apart.
    record.Misspelt = true;
    record.Doubled = true;
  }
}
