// The spellchecker of one language: its descriptor (".ksc"), its lexicons
// (the own engine's ".zlx" files and word lists, or one Hunspell
// dictionary), the lists of the program run (Ignore All, Change All), the
// check of one word and of a word in its context, suggestions, and the user
// dictionaries.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TAutocorrectLangOptions;
class TDoc;
class TPriorityWords;
class TSpellcheckLexicon;
class TVizavErizData;
struct TTextRun;

// Results of a word check.
enum : uint8_t {
  wcCorrect = 0,
  wcChangeAll = 1,  // the word has a known replacement, the only suggestion
  wcMisspelt = 2,
};

// Lexicon kinds of TSpellchecker::AddLexicon.
enum : int32_t { lxFixed = 0, lxEditable = 1, lxEditableCreate = 2 };

using TSuggestions = std::vector<std::u16string>;

// The state of one lookup (a call of LookUpWord).
struct TLookupContext {
  bool Found = false;
  uint8_t Mode = 0;  // 1 collect exact forms, 2 wildcard
  TSuggestions* List = nullptr;
  int32_t Language = 0;
  int32_t Exact = 0;        // E: exact forms collected
  int32_t Corrections = 0;  // C: listed corrections collected
  // Exact-case matching (the option bit 0x20) for this lookup.
  bool ExactCase = true;
};

class TSpellchecker {
 public:
  explicit TSpellchecker(std::string descriptorPath);
  ~TSpellchecker();
  TSpellchecker(const TSpellchecker&) = delete;
  TSpellchecker& operator=(const TSpellchecker&) = delete;

  // Reads the descriptor (only while not loaded: it appends to the lists).
  // False when it could not be read.
  bool LoadDescriptor();
  // Writes the descriptor when changed (through a new file renamed over
  // the old one); false when writing failed.
  bool SaveDescriptor();
  // Makes the spellchecker ready; false when it could not be (the manager
  // then switches it off).
  bool Initialize();
  void Finalize();
  // Finalises and initialises again, keeping the Ignore All words.
  void RebuildWorkingLexicon();

  // Appends a lexicon file (nothing when listed already); kind
  // lxEditableCreate writes an empty file when missing.  Marks the
  // descriptor changed.
  void AddLexicon(const std::string& path, int32_t kind);
  void RemoveLexicon(int32_t index, bool editable);

  uint8_t CheckWord(const std::u16string& word, const TTextRun* run, bool useCache, TSuggestions* list,
                    int32_t language);
  uint8_t CheckInContext(TDoc& doc, const TTextRun& run, int32_t language, TSuggestions* list,
                         const std::u16string& word);
  // The core check of the lexicons and the suggestion generator.
  uint8_t LookUpWord(const std::u16string& word, const TTextRun* run, TSuggestions* list, int32_t language);
  bool HunspellSpell(const std::u16string& word);
  // Hunspell's suggestions for a word (none without the engine).
  void HunspellSuggest(const std::u16string& word, TSuggestions& out);

  void IgnoreAll(const std::u16string& word);
  // Adds a replacement to the Change All list of the program run.
  void AddChangeAll(const std::u16string& word, const std::u16string& replacement);
  void ClearChangeAll();
  // Adds the word (normalised) to user dictionary index (-1: a new one);
  // false when it could not be, or the user cancelled the question how a
  // word with capitals is written.  The file is written at once.
  bool AddToUserDictionary(const std::u16string& word, int32_t index);
  // Removes a word from a user dictionary and writes it; false when the
  // word was not there or the file could not be written.
  bool RemoveFromUserDictionary(const std::u16string& word, int32_t index);
  // Runs the word-list editor on user dictionary index (-1: a new one);
  // true when the words were changed and written.
  bool EditUserDictionary(int32_t index);
  void UpdatePhraseLength(const std::u16string& entry);
  void ClearWordCaches();
  // The word in the capitalisation the dictionaries prefer.
  std::u16string ProperCase(const std::u16string& word);
  // The word-completion lists, once the worker reading their cache has
  // finished.
  TVizavErizData& EnsureVizavErizData();
  // The ".cache" beside the descriptor.
  std::string VizavErizCachePath() const;
  // A spellchecker of the system's dictionaries: one offered without a
  // descriptor, or one whose descriptor names a dictionary outside the
  // spelling folder (a system dictionary that got user dictionaries).  It
  // cannot be uninstalled: the program never removes a file it did not
  // install.
  bool UsesSystemFiles();

  // The lexicon lookups of the suggestion generator.
  void DirectLookUp(const std::u16string& candidate, TLookupContext& context);
  void WildcardLookUp(const std::u16string& pattern, size_t at, TLookupContext& context);

  std::string DescriptorPath;
  // A system Hunspell dictionary offered without a descriptor: its ".dic"
  // and language.  The descriptor is written to DescriptorPath at its first
  // change (a user dictionary added).
  std::string SystemDictionary;
  int32_t SystemLanguage = 0;
  bool DescriptorLoaded = false;
  bool Initialized = false;
  bool Changed = false;
  bool UsesHunspell = false;
  bool Utf = true;
  int32_t Language = 0;
  int32_t PhraseWords = 3;
  // Word completion collects the words typed in this language.
  bool VizavErizCollects = true;
  // The user dictionary the spellcheck dialog used last.
  int32_t LastUserDictionary = 0;
  // Words given to CheckWord so far (a measure of the work done).
  int64_t WordsChecked = 0;
  // Full paths; Lexicon objects parallel (nil until loaded).
  std::vector<std::string> FixedLexicons, EditableLexicons;
  std::vector<TSpellcheckLexicon*> FixedObjects, EditableObjects;
  // The lexicons a lookup consults, in order.
  std::vector<TSpellcheckLexicon*> ActiveLexicons;
  // Lists of the program run.
  std::unique_ptr<TSpellcheckLexicon> IgnoreAllLexicon, ChangeAllLexicon;
  // The AutoCorrect exception words (correct) and the sources of the
  // AutoCorrect replacements (misspelt, their replacement suggested first;
  // object: the replacement's index).
  std::unique_ptr<TSpellcheckLexicon> ExceptionLexicon, AutocorrectLexicon;
  // Words found correct; the compound rule's caches.
  std::set<std::u16string> CorrectWordCache, AcceptedCompounds, SplitCompounds;
  // The preferred-case cache and the change counter it is valid for.
  // Keyed by the lowercase word: the preferred form and whether the
  // dictionaries do not know the word.
  std::map<std::u16string, std::pair<std::u16string, bool>> PreferredCase;
  int32_t PreferredCaseStamp = 0;
  // The word being checked (for the quote marks around it).
  const TTextRun* CurrentRun = nullptr;
  TDoc* CurrentDoc = nullptr;
  // The AutoCorrect options the AutoCorrect lexicon was built from (set
  // while a lookup consults it), and their replacement stamp.
  const TAutocorrectLangOptions* AutocorrectSource = nullptr;
  uint32_t AutocorrectStamp = 0;

 private:
  // Loads (or shares) lexicon index of a list and appends it to the active
  // lexicons; false when it was dropped.
  bool LoadLexicon(bool editable, size_t index);
  void ReleaseLexicon(TSpellcheckLexicon* lexicon);
  // The AutoCorrect options of the language, or nil without a manager.
  const TAutocorrectLangOptions* AutocorrectOptions() const;
  // Rebuilds the AutoCorrect lexicon when the replacements changed since.
  void UpdateAutocorrectLexicon(const TAutocorrectLangOptions& options);
  // Adds the replacement of AutoCorrect pair index, in the candidate's
  // case, to the lookup's list.
  void AddAutocorrectTarget(const std::u16string& candidate, int32_t index, TLookupContext& context);
  bool LookUpCandidate(const std::u16string& candidate, TLookupContext& context);
  // The word with its capital vowels accented in turn (French written
  // without accents on capitals); true when a form is known.
  bool TryAccentedCapitals(const std::u16string& word, TLookupContext& context);
  void GenerateSuggestions(const std::u16string& word, TLookupContext& context, bool negativeEntry);

  struct THunspell;
  std::unique_ptr<THunspell> FHunspell;
  std::unique_ptr<TVizavErizData> FVizavEriz;
  // The priority words the suggestions are ranked by.
  std::unique_ptr<TPriorityWords> FPriorityWords;
};

// The lookup language of French whose capitals may lack their accents.
constexpr int32_t langFrenchUnaccentedCapitals = 3084;
// Accented capital vowels written plain ("É" as "E").
std::u16string UnaccentCapitals(std::u16string_view word);

// The first free "My Dictionary %d.tlx" of the spelling folder.
std::string NewUserDictionaryPath();

// The windows' question how a word with capitals is to be written before
// it enters a user dictionary: true to add it (possibly re-cased), false
// when cancelled.  Without one the word is added as it is.
using TAdjustWordCaseAsk = bool (*)(std::u16string& word, int32_t language);
void SetAdjustWordCaseAsk(TAdjustWordCaseAsk ask);
// A word with capitals whose way of writing is asked before it enters a
// user dictionary: not one character, not all lowercase, not mixed case.
bool WordCaseNeedsQuestion(const std::u16string& word);
// The word as Change All records it: English and French words with their
// ligatures written as two letters.
std::u16string ChangeAllKey(const std::u16string& word, int32_t language);
