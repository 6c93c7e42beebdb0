// The per-language data of the overused-words analysis: the inflected
// forms and homophones of a language (from "infl<language>.dat" in the
// spelling folder, or built-in word lists) and the user's own word groups and word lists, which the
// settings keep compressed in "OverusedWords" "CustomData".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/StringList.h"

class TList;

// A sorted map from words to group (line) numbers; words compare as the
// language sorts them, ignoring case.
class TWordGroupMap {
 public:
  explicit TWordGroupMap(uint32_t language = 0) : FLanguage(language) {}
  void SetLanguage(uint32_t language) { FLanguage = language; }
  void Clear() { FItems.clear(); }
  // Adds the word with its group number (several entries per word may exist).
  void Add(const std::string& word, int32_t group);
  // Every group number of the words that compare equal to the word.
  std::vector<int32_t> Groups(std::string_view word) const;
  // The first group of the word, -1 when it is absent.
  int32_t FirstGroup(std::string_view word) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Word(int i) const { return FItems[static_cast<size_t>(i)].first; }

 private:
  size_t LowerBound(std::string_view word) const;
  int Compare(std::string_view a, std::string_view b) const;
  uint32_t FLanguage;
  std::vector<std::pair<std::string, int32_t>> FItems;
};

class TOverusedWords_LangData : public TObject {
 public:
  explicit TOverusedWords_LangData(uint32_t language);

  uint32_t Language;           // primary language id
  TStringList InflectedForms;  // one line per group of comma-separated forms
  TWordGroupMap InflectionMap;
  TWordGroupMap HomophoneMap;
  TStringList UserGroups1, UserGroups2;  // each line a group of comma-separated words
  TWordGroupMap GroupMap1, GroupMap2;
  TStringList UserWords1, UserWords2;  // sorted
  TStringList Further;                 // sorted, empty
  std::string PairText;                // English: the built-in pair list
  bool LookupBuilt = false;
  // The answers of the question whether two words are forms of one another,
  // "word1/word2" with a non-nil object for yes; sorted, emptied whenever
  // the tables are built again.
  TStringList FormAnswers;

  // Builds the inflection and homophone maps and the two group maps (the
  // first merging groups that share a word); forgets the form answers.
  void BuildLookupData();
  // Appends (each with tag as its object) the words of the word's group in
  // the first user group list, then those of its line of inflected forms;
  // the indexes of the last entries added by each step (-1: none).  When
  // the inflected forms add nothing, the spelling support is asked.
  void AddRelatedForms(std::string_view word, void* tag, int& lastUserIndex, int& lastInflectionIndex,
                       TStringList& list) const;
  // True when a group of word 1 is also a group of word 2 in the map.
  bool SameGroup(std::string_view word1, std::string_view word2, const TWordGroupMap& map) const;
};

// What the overused-words data needs of the proofing subsystem: the word
// forms a language's spellchecker knows, and the note that a proofing
// module is missing.  The null services know no forms and note nothing.
class TOverusedWordsServices {
 public:
  virtual ~TOverusedWordsServices() = default;
  virtual void AddWordForms(uint32_t language, std::string_view word, TStringList& forms) {}
  virtual void ProofingModuleMissing(uint32_t language) {}
};
using NullOverusedWordsServices = TOverusedWordsServices;
void SetOverusedWordsServices(TOverusedWordsServices* services);  // nil: the null services

// The stored data and the entries made from it.
class TOverusedWordsStore {
 public:
  TOverusedWordsStore() = default;
  ~TOverusedWordsStore();
  TOverusedWordsStore(const TOverusedWordsStore&) = delete;
  TOverusedWordsStore& operator=(const TOverusedWordsStore&) = delete;

  // The settings value as read; the texts are UTF-8 when the settings were
  // written by a version after compareVersion 40402001, else in the code
  // page of each record's language.
  void SetStoredData(std::string hex, int32_t compareVersion);
  // The entry of the language's primary language (low 10 bits), unpacking
  // the stored data on the first call and making the entry when missing.
  TOverusedWords_LangData* GetLangData(uint32_t language);
  // The settings value: every language's four lists as UTF-8.
  std::string StoredDataForSaving();
  // Forgets everything.
  void Clear();

 private:
  void Unpack();
  TOverusedWords_LangData* Find(uint32_t primary) const;
  std::string FStored;
  int32_t FCompareVersion = 0;
  bool FUnpacked = false;
  std::vector<TOverusedWords_LangData*> FEntries;
};

// The ANSI code page of a language (or of a primary language's first
// sublanguage); 1252 when it has none.
int AnsiCodePageOfLanguage(uint32_t language);
