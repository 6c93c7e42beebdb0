/*
 * Runs one language's spellchecker: it reads from an INI descriptor which lexicon files belong to
 * it, loads them or a Hunspell dictionary, and judges words against them. LoadDescriptor fills the
 * path lists, Initialize turns them into loaded lexicons in search order, and Finalize undoes that
 * while keeping the paths, so that Initialize can run again. CheckWord judges a word by itself,
 * and CheckInContext gives a misspelt one a second chance together with its neighbours. Lexicon
 * objects live in one registry shared by all spellcheckers and are counted by reference. Adding to
 * or removing from a user dictionary, and ignoring a word, make the manager's earlier results
 * stale.
 */
#include "proofing/spelling/Spellchecker.h"

#include <hunspell.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>

#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/TextCase.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/texts/TextLocalization.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/completion/SuggestionRanking.h"
#include "proofing/completion/VizavErizData.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/SystemDictionaries.h"

namespace fs = std::filesystem;

// Owns the Hunspell handle, so dropping FHunspell, or leaving Initialize early after the handle
// was made, destroys it.
struct TSpellchecker::THunspell {
  Hunhandle* Handle = nullptr;
  ~THunspell() {
    if (Handle) Hunspell_destroy(Handle);
  }
};

namespace {

// Optional hook that AddToUserDictionary calls before storing a word. While it is null, the
// normalized word is stored as it is.
TAdjustWordCaseAsk gAdjustWordCase = nullptr;
KST_SEAM("AdjustWordCaseAsk", [] { return gAdjustWordCase == nullptr; });

// French words are looked up as French; with the French AutoCorrect rule
// that accepts unaccented capitals (EDITION) as the variant that tries the
// accented forms of the capitals.
int32_t FrenchLookupLanguage() {
  constexpr uint32_t frAcceptUnaccentedCapitals = 0x04;
  TAutocorrectManager* autocorrect = AutocorrectManager();
  if (autocorrect && (autocorrect->GetLangOptions(1036).Flags & frAcceptUnaccentedCapitals))
    return langFrenchUnaccentedCapitals;
  return 1036;
}

// Lexicon files loaded once and shared by the spellcheckers that list them.
// Never destroyed: spellcheckers still alive at exit release into it.
std::map<std::string, std::unique_ptr<TSpellcheckLexicon>>& LexiconRegistry() {
  static auto* registry = new std::map<std::string, std::unique_ptr<TSpellcheckLexicon>>;
  return *registry;
}

std::string FileNamePart(const std::string& name) {
  const size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// A dot counts as the start of an extension only after the last slash: "/spell/en.dic" with ".aff"
// gives "/spell/en.aff", while "/spell.d/en" has none and becomes "/spell.d/en.aff".
std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
  return path.substr(0, dot) + extension;
}

std::string SpellFolder() { return GetProgramFolder(5); }

std::string ToHunspellText(const std::u16string& word, bool utf) { return utf ? Utf16ToUtf8(word) : ToCp1252(word); }

std::u16string FromHunspellText(const char* text, bool utf) { return utf ? Utf8ToUtf16(text) : FromCp1252(text); }

}  // namespace

TSpellchecker::TSpellchecker(std::string descriptorPath)
    : DescriptorPath(std::move(descriptorPath)),
      FVizavEriz(std::make_unique<TVizavErizData>()),
      FPriorityWords(std::make_unique<TPriorityWords>()) {
  ChangeAllLexicon = std::make_unique<TSpellcheckLexicon>();
  ChangeAllLexicon->CaseSensitive = true;
  AutocorrectLexicon = std::make_unique<TSpellcheckLexicon>();
  PreferredCaseStamp = GetSpellcheckManager().ChangeCounter;
}

// Finalize goes first: it releases the lexicons, and those nobody else uses are saved then.
// SaveDescriptor still needs the path lists and the completion data, which Finalize leaves alone.
TSpellchecker::~TSpellchecker() {
  Finalize();
  SaveDescriptor();
}

// LoadDescriptor only starts loading the completion data, so access goes through here, where
// Ensure is called before the data is handed out.
TVizavErizData& TSpellchecker::EnsureVizavErizData() {
  FVizavEriz->Ensure();
  return *FVizavEriz;
}

std::string TSpellchecker::VizavErizCachePath() const { return ReplaceExtension(DescriptorPath, ".cache"); }

// May load the descriptor as a side effect, because the path lists are empty before that. A single
// listed file outside the spelling folder is enough for true; a descriptor that cannot be read
// gives false.
bool TSpellchecker::UsesSystemFiles() {
  if (!SystemDictionary.empty()) return true;
  if (!LoadDescriptor()) return false;
  for (const auto* list : {&FixedLexicons, &EditableLexicons})
    for (const std::string& path : *list)
      if (!IsInSpellFolder(path)) return true;
  return false;
}

// Fills the path lists and the engine settings but opens no lexicon; that is left to Initialize. A
// second call after success does nothing, so the lists are not appended to twice.
bool TSpellchecker::LoadDescriptor() {
  if (DescriptorLoaded) return true;
  // A system dictionary needs no descriptor file: its settings are set up in memory. Once
  // SaveDescriptor has written a descriptor, for example after a user dictionary was added, that
  // file is read instead.
  if (!SystemDictionary.empty() && !fs::exists(DescriptorPath)) {
    Language = SystemLanguage;
    UsesHunspell = true;
    FixedLexicons = {SystemDictionary};
    FixedObjects.assign(1, nullptr);
    EditableObjects.assign(EditableLexicons.size(), nullptr);
    DescriptorLoaded = true;
    Changed = false;
    FVizavEriz->StartLoading(VizavErizCachePath());
    return true;
  }
  if (!fs::is_regular_file(DescriptorPath)) return false;
  try {
    TIniFile ini(DescriptorPath, TIniFile::imRead);
    ini.SelectSection("General");
    Language = ini.ReadInteger("Language", INT32_MIN, INT32_MAX, 0);
    UsesHunspell = LowerCaseAscii(ini.ReadValue("Engine", "")) == "hunspell";
    Utf = ini.ReadInteger("UTF", INT32_MIN, INT32_MAX, 1) != 0;
    VizavErizCollects = ini.ReadInteger("VizavErizCollectsWords", INT32_MIN, INT32_MAX, 1) != 0;
    const std::string folder = SpellFolder();
    for (int editable = 0; editable < 2; ++editable) {
      ini.SelectSection(editable ? "Editable Lexicons" : "Fixed Lexicons");
      const int32_t count = ini.ReadInteger("Count", 0, 1000, 0);
      auto& list = editable ? EditableLexicons : FixedLexicons;
      for (int32_t i = 1; i <= count; ++i) {
        // Entries are reduced to bare file names and looked for in the spelling folder. Empty
        // names and the two dot names would stand for a folder, so they are passed over, and the
        // list can end up shorter than Count.
        const std::string name = FileNamePart(ini.ReadValue("Lexicon" + std::to_string(i), ""));
        if (name.empty() || name == "." || name == "..") continue;
        // A Hunspell dictionary may be one the system installs.
        std::string path = folder + name;
        if (UsesHunspell && !editable && !fs::exists(path)) {
          const std::string system = FindHunspellFile(name);
          if (!system.empty()) path = system;
        }
        list.push_back(path);
      }
    }
    if (!UsesHunspell) {
      // The shipped English and French sets replace the list when present.
      std::vector<std::string> set;
      if (Language == 1033) set = {"english.zlx", "us.zlx"};
      if (Language == 2057) set = {"english.zlx", "uk.zlx"};
      // The name is written as two adjacent literals because a hexadecimal escape takes in every
      // hex digit after it: the "a" of "ais" would otherwise become part of the escape.
      if (Language == 1036)
        set = {
            "fran\xC3\xA7"
            "ais.zlx"};
      // The set is taken only when each of its files exists; with us.zlx absent, language 1033
      // keeps the descriptor's own list. The swap does not set Changed, so it alone does not cause
      // the descriptor to be rewritten.
      if (!set.empty() && std::all_of(set.begin(), set.end(), [&](auto& n) { return fs::exists(folder + n); })) {
        FixedLexicons.clear();
        for (auto& n : set) FixedLexicons.push_back(folder + n);
      }
    }
  } catch (const std::exception&) {
    // Half-read lists are emptied, since the next attempt appends to them and would otherwise list
    // the same files twice.
    FixedLexicons.clear();
    EditableLexicons.clear();
    return false;
  }
  // The object lists run parallel to the path lists: the same index means the same lexicon, and
  // null means it is not loaded. Code that inserts or erases in one list has to do the same in the
  // other.
  FixedObjects.assign(FixedLexicons.size(), nullptr);
  EditableObjects.assign(EditableLexicons.size(), nullptr);
  DescriptorLoaded = true;
  Changed = false;
  FVizavEriz->StartLoading(VizavErizCachePath());
  return true;
}

// The result concerns the descriptor only: true also when there was nothing to write. A failure to
// save the completion lists is reported to the user but does not change the result.
bool TSpellchecker::SaveDescriptor() {
  // The completion lists are written whenever they changed, also for a
  // system dictionary whose descriptor was never written.
  bool cacheSaved = true;
  if (DescriptorLoaded) {
    TVizavErizData& data = EnsureVizavErizData();
    if (data.Changed) {
      // A failure keeps the lists changed: the next save tries again.
      cacheSaved = data.Save(VizavErizCachePath());
    }
  }
  if (!cacheSaved) ReportVizavErizSaveFailure(VizavErizCachePath());
  if (!Changed || !DescriptorLoaded) return true;
  TIniFile ini(DescriptorPath, TIniFile::imWrite);
  ini.SelectSection("General");
  ini.WriteInteger("Language", Language);
  // Values equal to the defaults LoadDescriptor assumes (UTF 1, VizavErizCollectsWords 1, no
  // engine) are left out, so a default changed there must be changed here too.
  if (UsesHunspell) ini.WriteValue("Engine", "hunspell");
  if (!Utf) ini.WriteInteger("UTF", 0);
  if (!VizavErizCollects) ini.WriteInteger("VizavErizCollectsWords", 0);
  for (int editable = 0; editable < 2; ++editable) {
    ini.SelectSection(editable ? "Editable Lexicons" : "Fixed Lexicons");
    const auto& list = editable ? EditableLexicons : FixedLexicons;
    ini.WriteInteger("Count", int32_t(list.size()));
    // Only the bare name is stored. LoadDescriptor puts the spelling folder back in front, or
    // finds a Hunspell dictionary of the system again by its name.
    for (size_t i = 0; i < list.size(); ++i) ini.WriteValue("Lexicon" + std::to_string(i + 1), FileNamePart(list[i]));
  }
  if (!ini.Save()) return false;
  Changed = false;
  return true;
}

// Makes the spellchecker ready, starting afresh when it already was. False means the descriptor or
// the Hunspell pair could not be used; a single lexicon that fails to load does not make it fail,
// it is just absent from the search.
bool TSpellchecker::Initialize() {
  if (Initialized) Finalize();
  if (!DescriptorLoaded && !LoadDescriptor()) return false;
  if (UsesHunspell) {
    // A Hunspell spellchecker has exactly one fixed lexicon, the dictionary, with its ".aff" file
    // beside it under the same name.
    if (FixedLexicons.size() != 1) return false;
    const std::string dic = FixedLexicons[0];
    const std::string aff = ReplaceExtension(dic, ".aff");
    if (!fs::is_regular_file(dic) || !fs::is_regular_file(aff)) return false;
    auto hunspell = std::make_unique<THunspell>();
    if (!IsUsableHunspellPair(dic)) return false;
    hunspell->Handle = Hunspell_create(aff.c_str(), dic.c_str());
    if (!hunspell->Handle) return false;
    // Words go to the library in the dictionary's own encoding.
    if (const char* encoding = Hunspell_get_dic_encoding(hunspell->Handle))
      Utf = LowerCaseAscii(encoding) == "utf-8";
    FHunspell = std::move(hunspell);
  }
  Initialized = true;
  // Backwards, because LoadLexicon may erase the entry it was asked to load: with three entries,
  // erasing index 1 moves only the former index 2, which has been dealt with already. The last
  // listed lexicon is therefore searched first, and fixed lexicons come before editable ones.
  for (size_t i = FixedLexicons.size(); i-- > 0;)
    if (i < FixedLexicons.size()) LoadLexicon(false, i);
  for (size_t i = EditableLexicons.size(); i-- > 0;)
    if (i < EditableLexicons.size()) LoadLexicon(true, i);
  IgnoreAllLexicon = std::make_unique<TSpellcheckLexicon>();
  ActiveLexicons.push_back(IgnoreAllLexicon.get());
  // The words AutoCorrect leaves alone are correct words too (single
  // words only: nothing with a delimiter other than "-" and ".").
  ExceptionLexicon = std::make_unique<TSpellcheckLexicon>();
  ActiveLexicons.push_back(ExceptionLexicon.get());
  if (TAutocorrectManager* autocorrect = AutocorrectManager()) {
    TAutocorrectLangOptions& options = autocorrect->GetLangOptions(Language);
    for (const auto* list : {&options.SentenceExceptionList(), &options.OtherExceptionList()})
      for (const std::u16string& word : *list) {
        const bool single = std::none_of(word.begin(), word.end(),
                                         [](char16_t c) { return c != u'-' && c != u'.' && IsWordDelimiter(c); });
        if (!word.empty() && single) ExceptionLexicon->AddWord(word);
      }
  }
  // The list is rebuilt from the AutoCorrect options at each Initialize and has no file, so there
  // is nothing to save.
  ExceptionLexicon->Dirty = false;
  return true;
}

const TAutocorrectLangOptions* TSpellchecker::AutocorrectOptions() const {
  TAutocorrectManager* autocorrect = AutocorrectManager();
  return autocorrect ? &autocorrect->GetLangOptions(Language) : nullptr;
}

// Rebuilds the lexicon of AutoCorrect keys only when the options object or its stamp differs from
// last time. Each key carries the index of its replacement in the options, and those indices hold
// only as long as the stamp does.
void TSpellchecker::UpdateAutocorrectLexicon(const TAutocorrectLangOptions& options) {
  if (AutocorrectStamp == options.ReplacementsStamp() && AutocorrectSource == &options) return;
  AutocorrectLexicon = std::make_unique<TSpellcheckLexicon>();
  // Replacements with formatting ("[b]...") are not spelling corrections.
  for (int32_t i = 0; i < options.ReplacementCount(); ++i) {
    const TReplaceTextPair pair = options.GetReplacement(i);
    if (!pair.Key.empty() && pair.Replacement.find(u'[') == std::u16string::npos)
      AutocorrectLexicon->AddWord(pair.Key, i);
  }
  AutocorrectLexicon->Dirty = false;
  AutocorrectStamp = options.ReplacementsStamp();
  AutocorrectSource = &options;
}

// ReleaseLexicon reads the Path of each lexicon it is given, so the ignore and exception lists
// must stay alive until ActiveLexicons is empty. The word caches go too, as their verdicts rest on
// the lexicons just released. ChangeAllLexicon is kept.
void TSpellchecker::Finalize() {
  if (!Initialized) return;
  while (!ActiveLexicons.empty()) ReleaseLexicon(ActiveLexicons.back());
  std::fill(FixedObjects.begin(), FixedObjects.end(), nullptr);
  std::fill(EditableObjects.begin(), EditableObjects.end(), nullptr);
  IgnoreAllLexicon.reset();
  ExceptionLexicon.reset();
  ClearWordCaches();
  FHunspell.reset();
  Initialized = false;
}

// Loads everything again without losing the words the user chose to ignore. That list is taken out
// of ActiveLexicons and out of its member beforehand, since Finalize inside Initialize would
// destroy it; afterwards it takes the place of the empty one Initialize made.
void TSpellchecker::RebuildWorkingLexicon() {
  if (!Initialized) return;
  std::unique_ptr<TSpellcheckLexicon> kept = std::move(IgnoreAllLexicon);
  std::erase(ActiveLexicons, kept.get());
  Initialize();
  std::erase(ActiveLexicons, IgnoreAllLexicon.get());
  IgnoreAllLexicon = std::move(kept);
  ActiveLexicons.push_back(IgnoreAllLexicon.get());
}

// Takes the lexicon from the shared registry or reads its file, then enters it in ActiveLexicons
// and in the object list. On false the entry may be gone from the path list, so an index kept by
// the caller may mean another file.
bool TSpellchecker::LoadLexicon(bool editable, size_t index) {
  auto& paths = editable ? EditableLexicons : FixedLexicons;
  auto& objects = editable ? EditableObjects : FixedObjects;
  const std::string path = paths[index];
  auto& registry = LexiconRegistry();
  TSpellcheckLexicon* lexicon = nullptr;
  if (auto it = registry.find(path); it != registry.end()) {
    lexicon = it->second.get();
  } else {
    std::unique_ptr<TSpellcheckLexicon> loaded;
    try {
      loaded = LoadLexiconFile(path, UsesHunspell && !editable);
    } catch (const std::exception&) {
      loaded.reset();
    }
    std::error_code missing;
    // Only a user dictionary whose file is really absent is created empty. symlink_status does not
    // follow links, so a link whose target is missing still counts as present, and with the
    // error_code overload a failed query does not throw.
    if (!loaded && editable && fs::symlink_status(path, missing).type() == fs::file_type::not_found) {
      loaded = std::make_unique<TSpellcheckLexicon>();
      loaded->Path = path;
      loaded->Dirty = true;
      loaded->Save();
    }
    if (!loaded) {
      // Asked about once a run.
      auto& unreadable = GetSpellcheckManager().UnreadableLexicons;
      // The path was asked about before, perhaps by another spellchecker: it fails quietly now and
      // stays listed.
      if (unreadable.count(path)) return false;
      unreadable.insert(path);
      const uint16_t answer =
          ShowMessageBoxFmtW(Txt(txtErrorLoadingSpellDictionary), Utf8ToUtf16(path), mkWarning, mbYesNo);
      // Any answer but Yes drops the entry from both parallel lists, and the next SaveDescriptor
      // writes the descriptor without it. The lexicon file itself is left as it is.
      if (answer != idYes) {
        paths.erase(paths.begin() + std::ptrdiff_t(index));
        objects.erase(objects.begin() + std::ptrdiff_t(index));
        Changed = true;
        return false;
      }
      // Kept listed but out of use for this run: a user dictionary that
      // cannot be read is never written over.
      return false;
    }
    // The raw pointer is taken before the move; the object stays at the same address when the
    // registry becomes its owner.
    lexicon = loaded.get();
    registry[path] = std::move(loaded);
  }
  ++lexicon->References;
  // PhraseWords only grows here and stops at 11: from 2, a lexicon with phrases of 3 spaces raises
  // it to 3, one with 1 leaves it at 2, and one with 15 gives 11. CheckInContext uses it as the
  // number of neighbours to try.
  if (lexicon->Kind == lkWordList) PhraseWords = std::clamp(lexicon->PhraseSpaces, PhraseWords, 11);
  ActiveLexicons.push_back(lexicon);
  objects[index] = lexicon;
  return true;
}

// Gives back one reference; the last one saves the lexicon and destroys it. The object lists are
// not touched, so the caller must clear or erase its pointer there, as Finalize and RemoveLexicon
// do.
void TSpellchecker::ReleaseLexicon(TSpellcheckLexicon* lexicon) {
  std::erase(ActiveLexicons, lexicon);
  if (lexicon->Path.empty()) return;  // the lists of the run are owned here
  auto& registry = LexiconRegistry();
  if (--lexicon->References > 0) return;
  lexicon->Save();
  registry.erase(lexicon->Path);
}

// A path already in either list is ignored. Before Initialize the entry is only noted, to be
// loaded later; on a ready spellchecker it is loaded at once.
void TSpellchecker::AddLexicon(const std::string& path, int32_t kind) {
  if (std::find(FixedLexicons.begin(), FixedLexicons.end(), path) != FixedLexicons.end() ||
      std::find(EditableLexicons.begin(), EditableLexicons.end(), path) != EditableLexicons.end())
    return;
  const bool editable = kind != lxFixed;
  if (kind == lxEditableCreate && !fs::exists(path)) {
    // The empty file is written first, so that the loading below, or a later Initialize, finds
    // something to read.
    TSpellcheckLexicon empty;
    empty.Path = path;
    empty.Dirty = true;
    empty.Save();
  }
  auto& paths = editable ? EditableLexicons : FixedLexicons;
  auto& objects = editable ? EditableObjects : FixedObjects;
  paths.push_back(path);
  objects.push_back(nullptr);
  Changed = true;
  if (Initialized) {
    // Before the run's own lists in the search order.
    std::erase(ActiveLexicons, IgnoreAllLexicon.get());
    std::erase(ActiveLexicons, ExceptionLexicon.get());
    LoadLexicon(editable, paths.size() - 1);
    ActiveLexicons.push_back(IgnoreAllLexicon.get());
    if (ExceptionLexicon) ActiveLexicons.push_back(ExceptionLexicon.get());
  }
}

// Takes the lexicon off the list without deleting its file; an index out of range does nothing.
// Entries behind it move down by one.
void TSpellchecker::RemoveLexicon(int32_t index, bool editable) {
  auto& paths = editable ? EditableLexicons : FixedLexicons;
  auto& objects = editable ? EditableObjects : FixedObjects;
  if (index < 0 || size_t(index) >= paths.size()) return;
  if (objects[size_t(index)]) ReleaseLexicon(objects[size_t(index)]);
  paths.erase(paths.begin() + index);
  objects.erase(objects.begin() + index);
  Changed = true;
}

// False also when no Hunspell dictionary is loaded or the word is longer than the limit, so such
// words count as unknown here.
bool TSpellchecker::HunspellSpell(const std::u16string& word) {
  if (!FHunspell || word.size() > MaxHunspellWordLength) return false;
  return Hunspell_spell(FHunspell->Handle, ToHunspellText(word, Utf).c_str()) != 0;
}

// Appends to the list without clearing it. The array belongs to the library and has to go back
// through Hunspell_free_list.
void TSpellchecker::HunspellSuggest(const std::u16string& word, TSuggestions& out) {
  if (!FHunspell || word.size() > MaxHunspellWordLength) return;
  char** list = nullptr;
  const int n = Hunspell_suggest(FHunspell->Handle, &list, ToHunspellText(word, Utf).c_str());
  for (int i = 0; i < n; ++i) out.push_back(FromHunspellText(list[i], Utf));
  if (list) Hunspell_free_list(FHunspell->Handle, &list, n);
}

// Judges one word by itself: normalizes it, lets the cache and the user's options accept it early,
// then asks the lexicons, and last retries it without a clitic ending. When list is given, it
// receives suggestions in the apostrophe style of the given word.
uint8_t TSpellchecker::CheckWord(const std::u16string& given, const TTextRun* run, bool useCache, TSuggestions* list,
                                 int32_t language) {
  ++WordsChecked;
  std::u16string word = given;
  const char16_t apostrophe = NormalizeApostrophes(word);
  const int32_t primary = PrimaryLanguage(language);
  TSpellcheckManager& manager = GetSpellcheckManager();
  // Cleared at each call, so that the bit does not linger from an earlier word.
  manager.Flags &= ~smLigaturesExpanded;
  if (primary == langEnglish || primary == langFrench) {
    std::u16string expanded = ExpandLigatures(word);
    if (expanded != word) {
      manager.Flags |= smLigaturesExpanded;
      word = std::move(expanded);
    }
  }
  // The cache holds only words that passed the lookup. Words accepted by the options below return
  // before being stored, so switching an option off takes effect without clearing the cache.
  if (useCache && CorrectWordCache.count(word)) return wcCorrect;
  const uint32_t flags = GeneralOptions.SCFlags;
  if (word.empty()) return wcCorrect;
  if ((flags & 0x01) && IsUpperChar(word[0])) return wcCorrect;
  if ((flags & 0x02) && IsAllUpper(word)) return wcCorrect;
  if (IsNumberLike(word, flags & 0x04)) return wcCorrect;
  if ((flags & 0x08) && HasMixedCase(word)) return wcCorrect;
  // The manager's scratch list is recognised by its address, and the suggestions in it are left
  // without the ending and the apostrophe style added below.
  const bool scratch = list && list == &manager.SuggestionScratch;
  uint8_t result = LookUpWord(word, run, list, primary == langFrench ? FrenchLookupLanguage() : language);
  // Clitic endings: the stem decides.
  if (result != wcCorrect &&
      (primary == langDutch || (primary == langEnglish && !(word.size() == 2 && (word == u"O'" || word == u"o'"))))) {
    static const std::u16string_view english[] = {u"'", u"'d", u"'ll", u"'re", u"'s", u"'ve"};
    static const std::u16string_view dutch[] = {u"'s"};
    const std::span<const std::u16string_view> endings = primary == langDutch
                                                             ? std::span<const std::u16string_view>(dutch)
                                                             : std::span<const std::u16string_view>(english);
    for (std::u16string_view ending : endings) {
      // At least one character must remain as the stem. "dog's" is retried as "dog", and "dogs'"
      // as "dogs".
      if (ending.size() >= word.size() || !EndsWithNoCase(word, ending)) continue;
      const std::u16string stem = word.substr(0, word.size() - ending.size());
      const std::u16string own = word.substr(word.size() - ending.size());
      result = CheckWord(stem, nullptr, useCache, list, language);
      const std::u16string letters = own.substr(1);
      // A right stem with a capital ending is still wrong unless the stem is in capitals too:
      // "dog'S" is misspelt with "dog's" put first among the suggestions, while "DOG'S" passes.
      if (result == wcCorrect && ending.size() > 1 && !IsAllUpper(stem) && IsAllUpper(letters)) {
        result = wcMisspelt;
        if (list && !scratch) list->insert(list->begin(), stem + apostrophe + LowerCase(letters));
      } else if (result != wcCorrect && list && !scratch) {
        // The suggestions are for the stem, so the ending is put back on each. An ending in
        // capitals is lowered for a suggestion that is not in capitals itself.
        for (std::u16string& s : *list) s += (IsAllUpper(own) && !IsAllUpper(s)) ? LowerCase(own) : own;
      }
      break;
    }
  }
  if (result != wcCorrect && list && !scratch && apostrophe != u'\'') {
    for (std::u16string& s : *list) std::replace(s.begin(), s.end(), u'\'', apostrophe);
  }
  if (result == wcCorrect && useCache) CorrectWordCache.insert(word);
  return result;
}

// Meant for a word CheckWord has rejected: it returns wcCorrect as soon as some phrase around the
// word is known. A paragraph index out of range leaves the word misspelt. With PhraseWords 0 no
// phrase is tried and only the "word(s)" case remains.
uint8_t TSpellchecker::CheckInContext(TDoc& doc, const TTextRun& run, int32_t language, TSuggestions* list,
                                      const std::u16string& given) {
  // A misspelt word may be part of a phrase of a dictionary: try it with up
  // to PhraseWords neighbouring words on each side.
  std::u16string word = given;
  NormalizeApostrophes(word);
  const int32_t par = run.Start.Pos.Par;
  if (par < 0 || par >= DocCore(doc).ParCount()) return wcMisspelt;
  const int32_t length = DocCore(doc).GetParLength(par);
  const bool english = PrimaryLanguage(language) == langEnglish;
  // Codes inside words that are passed over.
  auto skipped = [](char16_t c) { return (c >= 2 && c <= 5) || c == 10 || c == 15 || c == 16; };
  // Punctuation counts as part of a neighbouring word. A tab, a no-break space or a control code
  // not passed over ends the word, and since only plain spaces are skipped between words, it also
  // ends the collecting.
  auto isWordChar = [&](int32_t i) {
    const char16_t c = DocCore(doc).GetParChar(par, i);
    return skipped(c) || (c > 16 && c != u' ' && c != u'\u00A0' && c != u'\t');
  };
  // Gathers neighbours outwards from the run, nearest first. Going left, the characters arrive in
  // reverse, so each is put at the front of its word.
  auto collect = [&](int32_t from, int step, std::vector<std::u16string>& out) {
    int32_t i = from;
    while (int32_t(out.size()) < PhraseWords) {
      while (i >= 0 && i < length && DocCore(doc).GetParChar(par, i) == u' ') i += step;
      std::u16string w;
      while (i >= 0 && i < length && isWordChar(i)) {
        const char16_t c = DocCore(doc).GetParChar(par, i);
        if (!skipped(c)) {
          if (step > 0)
            w += c;
          else
            w.insert(w.begin(), c);
        }
        i += step;
      }
      if (w.empty()) break;
      out.push_back(NormalizeDictionaryWord(w, language, false));
    }
  };
  auto isQuote = [](const std::u16string& w) {
    return w.size() == 1 && (w[0] == u'"' || w[0] == u'\u201C' || w[0] == u'\u201D' || w[0] == u'\u201E' ||
                             w[0] == u'\u00AB' || w[0] == u'\u00BB');
  };
  // Joined by spaces, a lone double quote without one.
  auto join = [&](std::u16string& phrase, const std::u16string& next) {
    if (!phrase.empty() && !isQuote(next) && !isQuote(phrase.substr(phrase.size() - 1))) phrase += u' ';
    phrase += next;
  };
  auto lookUp = [&](const std::u16string& phrase) {
    if (phrase.empty()) return false;
    if (LookUpWord(phrase, nullptr, nullptr, language) == wcCorrect) return true;
    if (english && std::any_of(phrase.begin(), phrase.end(), [](char16_t c) { return c == u'\''; })) {
      const std::u16string stripped = NormalizeDictionaryWord(phrase, language, true);
      if (stripped != phrase && !stripped.empty() && LookUpWord(stripped, nullptr, nullptr, language) == wcCorrect)
        return true;
    }
    return false;
  };
  auto hyphens = [](const std::u16string& t) { return int32_t(std::count(t.begin(), t.end(), u'-')); };
  std::vector<std::u16string> left, right;
  collect(run.Start.Pos.Offset - 1, -1, left);
  collect(run.Start.Pos.Offset + run.Length, 1, right);
  // Index -1 means no neighbour on that side. With one on each side the tries are: right only,
  // left only, then both; the word alone is skipped, as it has failed already.
  for (int32_t i = -1; i < int32_t(left.size()); ++i) {
    for (int32_t j = -1; j < int32_t(right.size()); ++j) {
      if (i < 0 && j < 0) continue;
      std::u16string before, after;
      // left[0] is the nearest neighbour, so counting down restores the order of the text.
      for (int32_t k = i; k >= 0; --k) join(before, left[size_t(k)]);
      for (int32_t k = 0; k <= j; ++k) join(after, right[size_t(k)]);
      std::u16string phrase = before;
      join(phrase, word);
      const size_t wordEnd = phrase.size();
      if (!after.empty()) join(phrase, after);
      // A neighbour may be joined by a hyphen that belongs to another
      // compound: its outer parts are cut at each of its hyphens in turn.
      const int32_t leftHyphens = hyphens(before), rightHyphens = hyphens(phrase.substr(wordEnd));
      // For "pre-New York" with York as the word, k = 0 looks up the whole phrase, and k = 1
      // starts after the hyphen at index 3 and looks up "New York". On the right the end moves
      // back one hyphen at a time. A cut that would go into the word itself is skipped.
      for (int32_t k = 0; k <= leftHyphens; ++k) {
        size_t from = 0;
        for (int32_t n = 0; n < k; ++n) from = phrase.find(u'-', from) + 1;
        for (int32_t l = 0; l <= rightHyphens; ++l) {
          size_t to = phrase.size();
          for (int32_t n = 0; n < l; ++n) to = phrase.rfind(u'-', to - 1);
          if (to <= from || to < wordEnd || from > wordEnd - word.size()) continue;
          if (lookUp(phrase.substr(from, to - from))) return wcCorrect;
        }
      }
    }
  }
  // English "word(s)": the ending in parentheses joins the word before.
  const int32_t start = run.Start.Pos.Offset;
  // For "box(s)" the word is "s" and the stem "box" is gathered leftwards from before the
  // parenthesis. "boxs" fails, so the other ending is tried: "boxes" is right, and "es" becomes
  // the only suggestion, replacing what the list held.
  if (english && start >= 2 && (SameNoCase(word, u"s") || SameNoCase(word, u"es")) &&
      DocCore(doc).GetParChar(par, start - 1) == u'(' && DocCore(doc).GetParChar(par, start + run.Length) == u')') {
    int32_t i = start - 2;
    std::u16string stem;
    while (i >= 0 && isWordChar(i) && !IsWordDelimiter(DocCore(doc).GetParChar(par, i))) {
      if (!skipped(DocCore(doc).GetParChar(par, i))) stem.insert(stem.begin(), DocCore(doc).GetParChar(par, i));
      --i;
    }
    if (stem.empty()) return wcMisspelt;
    uint8_t result = CheckWord(stem + word, nullptr, true, nullptr, language);
    if (result == wcMisspelt && list) {
      std::u16string other = word.size() == 2 ? std::u16string(1, word[1]) : (word == u"S" ? u"ES" : u"es");
      if (CheckWord(stem + other, nullptr, true, nullptr, language) == wcCorrect) *list = {other};
    }
    return result;
  }
  return wcMisspelt;
}

// Does nothing before Initialize, which makes the list. The ignored words have no file and last
// until Finalize, but RebuildWorkingLexicon carries them over.
void TSpellchecker::IgnoreAll(const std::u16string& word) {
  if (!IgnoreAllLexicon) return;
  IgnoreAllLexicon->AddWord(NormalizeDictionaryWord(word, Language, true));
  GetSpellcheckManager().InvalidateResults();
}

// The word is stored with the index of its replacement, so the replacement has to be pushed first.
void TSpellchecker::AddChangeAll(const std::u16string& word, const std::u16string& replacement) {
  ChangeAllLexicon->Replacements.push_back(replacement);
  ChangeAllLexicon->AddWord(word, int32_t(ChangeAllLexicon->Replacements.size() - 1));
}

// A new lexicon drops the words and their replacements together, so the stored indices start at 0
// again. Case sensitivity must be set once more, as in the constructor.
void TSpellchecker::ClearChangeAll() {
  ChangeAllLexicon = std::make_unique<TSpellcheckLexicon>();
  ChangeAllLexicon->CaseSensitive = true;
}

// True means that the word was added, even when writing the file failed; that is reported in a
// message box. An index whose lexicon is not loaded is refused, so a user dictionary that could
// not be read is not written over.
bool TSpellchecker::AddToUserDictionary(const std::u16string& word, int32_t index) {
  if (!Initialized && !Initialize()) return false;
  if (index >= 0 && (size_t(index) >= EditableObjects.size() || !EditableObjects[size_t(index)])) return false;
  std::u16string entry = NormalizeDictionaryWord(word, Language, true);
  if (entry.empty()) return false;
  // The hook may cancel by returning false, and an entry that is empty after it is refused as
  // well.
  if (gAdjustWordCase && (!gAdjustWordCase(entry, Language) || entry.empty())) return false;
  if (index < 0) {
    AddLexicon(NewUserDictionaryPath(), lxEditableCreate);
    index = 0;
  }
  // Checked again because the new dictionary may have failed to load in AddLexicon, which leaves
  // its object null or its entry gone.
  if (size_t(index) >= EditableObjects.size() || !EditableObjects[size_t(index)]) return false;
  TSpellcheckLexicon& lexicon = *EditableObjects[size_t(index)];
  lexicon.AddWord(entry);
  UpdatePhraseLength(entry);
  SaveDescriptor();
  const bool saved = lexicon.Save();
  if (!saved) ShowMessageBoxFmtW(Txt(txtErrorSavingSpellDictionary), Utf8ToUtf16(lexicon.Path), mkError, mbOK);
  GetSpellcheckManager().InvalidateResults();
  return true;
}

// Unlike AddToUserDictionary, the result is false also when the word was removed but the file
// could not be saved. The word is normalized the same way as when it was added, or it would not be
// found.
bool TSpellchecker::RemoveFromUserDictionary(const std::u16string& word, int32_t index) {
  if (index < 0 || size_t(index) >= EditableObjects.size() || !EditableObjects[size_t(index)]) return false;
  TSpellcheckLexicon& lexicon = *EditableObjects[size_t(index)];
  if (!lexicon.RemoveWord(NormalizeDictionaryWord(word, Language, true))) return false;
  const bool saved = lexicon.Save();
  GetSpellcheckManager().InvalidateResults();
  return saved;
}

// Keeps PhraseWords large enough for a phrase just added: "New York City" has two spaces and needs
// two neighbours. Without this, CheckInContext would not reach far enough to find it.
void TSpellchecker::UpdatePhraseLength(const std::u16string& entry) {
  const int32_t spaces = int32_t(std::count(entry.begin(), entry.end(), u' '));
  PhraseWords = std::min(std::max(PhraseWords, spaces), 11);
}

void TSpellchecker::ClearWordCaches() {
  CorrectWordCache.clear();
  AcceptedCompounds.clear();
  SplitCompounds.clear();
}

// Finds the capitalisation to use for a word and remembers it by its lower-case form. The
// lower-case form wins if it is correct, then a first suggestion that differs only in case;
// otherwise the word's own form is kept and marked true, as open to change.
std::u16string TSpellchecker::ProperCase(const std::u16string& word) {
  TSpellcheckManager& manager = GetSpellcheckManager();
  // A changed counter means the dictionaries may answer differently, so the remembered forms are
  // dropped.
  if (PreferredCaseStamp != manager.ChangeCounter) {
    PreferredCase.clear();
    PreferredCaseStamp = manager.ChangeCounter;
  }
  const std::u16string key = LowerCase(word);
  auto it = PreferredCase.find(key);
  if (it == PreferredCase.end()) {
    TSuggestions& scratch = manager.SuggestionScratch;
    scratch.clear();
    if (CheckWord(key, nullptr, true, &scratch, Language) == wcCorrect)
      it = PreferredCase.emplace(key, std::make_pair(key, false)).first;
    else if (!scratch.empty() && SameNoCase(scratch[0], key))
      it = PreferredCase.emplace(key, std::make_pair(scratch[0], false)).first;
    else
      it = PreferredCase.emplace(key, std::make_pair(word, true)).first;
    return it->second.first;
  }
  if (!it->second.second) return it->second.first;
  auto uppers = [](const std::u16string& s) { return std::count_if(s.begin(), s.end(), IsUpperChar); };
  // For a word the dictionaries do not settle, the form with fewer capitals wins, and the later
  // one on a tie: after "XYZZY", "Xyzzy" replaces it (1 against 5), and a further "XYZZY" gives
  // back "Xyzzy".
  if (word == it->second.first || uppers(word) <= uppers(it->second.first)) it->second.first = word;
  return it->second.first;
}

// Numbers from 1 and returns the first path that does not exist yet. The file is not made here;
// AddLexicon does that with lxEditableCreate.
std::string NewUserDictionaryPath() {
  const std::string folder = SpellFolder();
  for (int32_t n = 1;; ++n) {
    const std::string path = folder + Format(Txt(txtUserDictionaryName), {n, "tlx"});
    if (!fs::exists(path)) return path;
  }
}

void SetAdjustWordCaseAsk(TAdjustWordCaseAsk ask) { gAdjustWordCase = ask; }

bool WordCaseNeedsQuestion(const std::u16string& word) {
  return word.size() > 1 && !IsAllLower(word) && !HasMixedCase(word);
}

// Expands ligatures for the same two languages as CheckWord. AddChangeAll stores its word as
// given, so without this step a word with a ligature and its expanded form would be different
// keys.
std::u16string ChangeAllKey(const std::u16string& word, int32_t language) {
  // The low ten bits of a language id are the primary language: 2057 gives 9 (English) and 1036
  // gives 12 (French), so regional variants are treated alike.
  const int32_t primary = language & 0x3FF;
  return primary == 9 || primary == 12 ? ExpandLigatures(word) : word;
}
