// One source of words of a spellchecker: a compressed lexicon file
// (".zlx"), a word list (user dictionaries ".tlx", plain ".dic" and ".txt"
// word lists, and the lists a spellchecker keeps in memory), or the entry
// that stands for a Hunspell dictionary in the search order.
//
// Lexicon files are outside input: every length, count and size of a
// ".zlx" is checked against the data, files above MaxLexiconFileSize are
// refused, and a damaged file raises ELexiconError instead of giving a
// half-read lexicon.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/SysUtils.h"

class ELexiconError : public Exception {
  using Exception::Exception;
};

constexpr uint32_t ZlxMagic = 0xBFE54C02;
constexpr size_t ZlxHeaderSize = 24;
// The largest lexicon file read, and the largest expanded ".zlx" text.
constexpr size_t MaxLexiconFileSize = 64u << 20;
constexpr size_t MaxZlxTextSize = 128u << 20;

enum : uint8_t {
  lkCompressed = 0,  // a ".zlx" lexicon, or the Hunspell dictionary entry
  lkWordList = 1,
};

class TSpellcheckLexicon {
 public:
  // An entry of a ".zlx" lexicon: the word and, for a known misspelling,
  // its corrections (HasFields: the entry carried fields, maybe empty ones).
  struct TEntry {
    std::u16string Word;
    std::vector<std::u16string> Fields;
    bool HasFields = false;
  };

  TSpellcheckLexicon() = default;
  TSpellcheckLexicon(const TSpellcheckLexicon&) = delete;
  TSpellcheckLexicon& operator=(const TSpellcheckLexicon&) = delete;

  // Word lists: every character, lowercased and uppercased, joins the
  // alphabet.
  void AddLetters(std::u16string_view word);
  // Inserts a word in sort order (with an object: the index of its
  // replacement or AutoCorrect pair); marks the list dirty.
  void AddWord(std::u16string_view word, int32_t object = 0);
  // Removes the entries equal to the word (as the list compares); true when
  // one was there.
  bool RemoveWord(std::u16string_view word);
  // Replaces the words (the word-list editor), sorted, marked dirty.
  void SetWords(const std::vector<std::u16string>& words);
  // The index of an entry equal to the word (case-insensitive unless the
  // list is case-sensitive), -1 when none.
  int32_t FindWord(std::u16string_view word) const;
  // The first and past-the-last index of the entries equal to the word
  // ignoring case (word lists or ".zlx" entries).
  std::pair<size_t, size_t> EqualRange(std::u16string_view word) const;
  // Writes a dirty word list with a path to its file: UTF-8 (with the
  // byte-order mark when any character is not ASCII), lines separated by
  // CR LF, through a new file renamed over the old one, so a failed save
  // keeps the old file and the list stays dirty.  A list that replaced a
  // damaged file keeps that file beside it (".damaged") before the first
  // save.  False when writing failed.
  bool Save();
  // The stored words of a word list, in order.
  const std::vector<std::u16string>& Words() const { return FWords; }
  size_t Count() const { return Kind == lkWordList ? FWords.size() : Entries.size(); }

  std::string Path;
  uint8_t Kind = lkWordList;
  // Kind 0 standing for the Hunspell dictionary: no words in memory.
  bool HunspellEntry = false;
  bool Dirty = false;
  // The list compares case-sensitively (the Change All list).
  bool CaseSensitive = false;
  // The file at Path could not be read: saving keeps it aside first.
  bool ReplacesDamagedFile = false;
  // Spellcheckers that use this loaded file.
  int32_t References = 0;
  // Largest number of spaces in an entry (a phrase), as read.
  int32_t PhraseSpaces = 0;
  // ".zlx": the entries, sorted by CompareNoCase; the characters met.
  std::vector<TEntry> Entries;
  // Objects of the word list, parallel to its words.
  std::vector<int32_t> Objects;
  // The Change All list: replacement texts, by object index.
  std::vector<std::u16string> Replacements;
  // The letters of a word list or the characters of a ".zlx" lexicon.
  std::u16string Alphabet;

 private:
  std::vector<std::u16string> FWords;
};

// A lexicon from the bytes of a file.  A ".zlx" (24 bytes or more with the
// magic) is expanded; anything else is a word list, unless hunspellEntry
// asks for the Hunspell dictionary entry.  A ".zlx" that does not hold what
// its header says, or a word list that is not text (a zero byte), raises
// ELexiconError.
std::unique_ptr<TSpellcheckLexicon> ReadLexicon(std::string_view bytes, bool hunspellEntry);
// The same from a file; a missing file reads as an empty word list; a file
// that is there but cannot be opened or read, or one above
// MaxLexiconFileSize, raises ELexiconError.
std::unique_ptr<TSpellcheckLexicon> LoadLexiconFile(const std::string& path, bool hunspellEntry);
// The ".zlx" file of a list of entries ("word" or "word\tcorrection..."):
// for tests and tools that make lexicons.
std::string BuildZlx(const std::vector<std::string>& cp1252Entries, bool tabFields);
// A ".zlx" file around a packed body as it is given, with the header's
// counts as given.
std::string PackZlx(std::string_view body, uint32_t entryCount, uint32_t textSize, bool tabFields);
