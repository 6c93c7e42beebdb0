// The one spelling object: the installed spellcheckers (one per descriptor
// ".ksc" of the spelling folder), the choice of a language's spellchecker,
// the change counter that stamps every spelling result, the run of text
// that counts as the word at a position, the record of the word at the
// caret, and the walk over document text that checks it
// (TSpellcheckManager::CheckDoc).
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/model/text/TextPositions.h"
#include "proofing/spelling/Spellchecker.h"

class TDoc;

// Bits of TSpellcheckManager::Flags.
constexpr uint8_t smFullRunAfterWord = 0x01;   // the dialog asked for the whole run after one word
constexpr uint8_t smPaused = 0x02;             // a message box pauses checking as the user types
constexpr uint8_t smLigaturesExpanded = 0x04;  // the word under check had its ligatures expanded

// A run to spellcheck; Address: the run is a web or e-mail address, skipped.
struct TSpellRun {
  TTextRun Run;
  bool Address = false;
};

struct TMisspeltWordAtCaret {
  TSpellRun Run;
  TTextRange Range{};
  TSpellchecker* Spellchecker = nullptr;
  std::u16string Word;
  int32_t Language = 0;
  bool Misspelt = false;
  // What is reported is the word repeating the one before it; Pair runs
  // from the first word's start to the second's end.
  bool Doubled = false;
  TTextRun Pair{};
  bool NoSpellchecker = false;
  TSuggestions Suggestions;
};

// Modes of TSpellcheckManager::CheckDoc that this build runs.
enum : int32_t {
  cdBackgroundSlice = 1,  // the next slices from the background position, about 10 ms
  cdRange = 2,            // the given range, results kept in the paragraphs
  cdNextMisspelt = 3,     // the caret to the end of the next misspelt word, wrapping to the start
  cdNextNoChecker = 4,    // the caret to the next text without spellchecker, wrapping
  cdReplaceWord = 5,      // the selection replaced by the given text
};

class TSpellcheckManager {
 public:
  TSpellcheckManager();
  ~TSpellcheckManager();
  TSpellcheckManager(const TSpellcheckManager&) = delete;
  TSpellcheckManager& operator=(const TSpellcheckManager&) = delete;

  // One spellchecker per descriptor of the spelling folder that names a
  // language.
  void LoadSpellcheckers();
  bool HasSpellchecker(int32_t language);
  // The spellchecker of a language (the one loaded later wins); with
  // initialise it is made ready, and one that cannot be is switched off.
  TSpellchecker* GetSpellchecker(int32_t language, bool initialise, bool queueMissing);
  // Reports the spellchecker and drops it for the rest of the run; a
  // descriptor that could not be read is also moved aside ("._sc") so that
  // later runs pass it over.
  void DisableSpellchecker(size_t index, bool unreadable = true);
  // Deletes an installed spellchecker's files (its descriptor, the lexicon
  // files no other spellchecker lists, the Hunspell ".aff", its ".cache"
  // and ".hyph" files) and drops it.  Files outside the spelling folder are
  // never touched, and a spellchecker of the system's dictionaries
  // (TSpellchecker::UsesSystemFiles) is not removed.
  void RemoveSpellchecker(size_t index);
  // A dictionary, lexicon or option changed: every result is stale.
  void InvalidateResults();
  // The lists that feed the lexicons changed.
  void RefreshSpellcheckers();
  // The run to spellcheck at a position and its language; false when there
  // is none.
  bool GetSpellWordAt(TDoc& doc, const TTextPos& pos, TSpellRun& run, int32_t& language);
  // Fills WordAtCaret for the active document; without suggestions its
  // list of suggestions stays empty (the status bar's refresh asks only
  // whether the word is misspelt, and making suggestions is the slow part),
  // and while loading is deferred the record stays empty (see
  // DeferLoading).
  void UpdateMisspeltWordAtCaret(bool suggestions = true);
  // Loading a dictionary takes a fifth of the program's start, so at start
  // it waits for the first idle moment: while DeferLoading is set the status
  // bar's refresh and the painter's checks look at no word and only note
  // that they wanted to (LoadWanted); the spelling step after such a wish
  // ends the wait (EndDeferredLoading), and the marks and the status bar
  // follow.  Everything else (typing, commands, dialogs) loads what it
  // needs at once.
  bool DeferLoading = false;
  bool LoadWanted = false;
  // Ends the wait: the active document's marks are painted again and the
  // interface refreshed, which loads the dictionaries they need.
  void EndDeferredLoading();
  // Checks document text (modes cd...): for cdRange the range; returns the
  // number of misspellings recorded.
  // For cdNextMisspelt and cdNextNoChecker, the number of issues found (0
  // or 1).  cdReplaceWord replaces the selection by replacement as one
  // undoable step ("text input").
  int32_t CheckDoc(TDoc& doc, int32_t mode, const TTextRange* range = nullptr, const std::u16string& replacement = {});
  // "Show next misspelling": the next misspelt word (or text without
  // spellchecker) after the caret by the document's spelling state; true
  // when the word at the caret then is one to report.
  bool GoToNextSpellingIssue();
  // The word of the run repeats the word before it with only spaces between
  // them, and the dictionaries do not know the pair; pair, when given,
  // receives the run from the first word's start to the second's end.
  bool IsDoubledAfter(TDoc& doc, TSpellchecker& checker, const TTextRun& run, const std::u16string& word,
                      int32_t language, TTextRun* pair = nullptr);

  int32_t ChangeCounter = 1;
  std::vector<std::unique_ptr<TSpellchecker>> Spellcheckers;
  // While set, every word is checked with this spellchecker.
  TSpellchecker* Forced = nullptr;
  uint8_t Flags = 0;
  TMisspeltWordAtCaret WordAtCaret;
  // Lexicon files that could not be read in this run (asked about once).
  std::set<std::string> UnreadableLexicons;
  // The shared scratch list of suggestions (no ranking is done for it).
  TSuggestions SuggestionScratch;

 private:
  bool ExtractWord(TDoc& doc, const TTextPos& pos, TTextRun& run, int32_t language);
  bool ExtractWordCore(TDoc& doc, const TTextPos& pos, TTextRun& run, int32_t language);
  void JoinNeighbours(TDoc& doc, TTextRun& run, int32_t language);
  void CutAtFields(TDoc& doc, TTextRun& run);
  // The run as it was before JoinNeighbours extended it (length 0: it did
  // not).
  TTextRun FJoinedFrom{};
  // The extraction ended at an ellipsis: nothing is joined.
  bool FNoJoin = false;
  bool IsCorrect(TSpellchecker& checker, const std::u16string& text, int32_t language);
  bool KeepsCompound(TDoc& doc, TSpellchecker& checker, const TTextRun& run, const std::u16string& text,
                     int32_t language);
};

// The manager, made (and its spellcheckers listed) on first use.
TSpellcheckManager& GetSpellcheckManager();
// Replaces the selection by a correction as one undoable step ("text
// input"); the word's language, bookmarks and hyperlink stay.
void ReplaceSpellingSelection(TDoc& doc, const std::u16string& text);
bool SpellcheckManagerExists();
// Frees the manager (shut-down, tests).
void FreeSpellcheckManager();
// The language a proofing module serves for a language id: the variants of
// a language that share one dictionary give one id (every English but the
// United States' and the Philippines' is British English).
int32_t NormalizeProofingLang(int32_t language);
// The index of the proofing module of a language (0 to 29), -1 when there
// is none.
int32_t ProofingModuleIndex(int32_t language);
// Case compatibility of a word with a stored entry (exact-case matching).
bool IsCaseCompatible(const std::u16string& candidate, const std::u16string& entry);
