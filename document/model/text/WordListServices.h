// The word list of a paragraph (its words and phrases for the word
// frequency report) and what building it asks of the proofing and editing
// layers: the spellcheckers' forms of words, the number test of the
// AutoCorrect rules and the web and e-mail addresses in the text.  Those
// layers register the real service; until they do the null service has no
// spellchecker, passes no number test and finds no address, so words are
// listed as they stand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/StringList.h"

class TDoc;

// One entry of a word list: where the word or phrase stands.
#pragma pack(push, 1)
struct TWordRecord {
  int32_t Par;
  int32_t First;
  int32_t End;  // exclusive
  uint8_t Numeric;
  uint8_t Phrase;
  uint8_t Listed;  // set by the frequency table: in the overused-words list
};
#pragma pack(pop)
static_assert(sizeof(TWordRecord) == 15);

// One occurrence in the document's word-frequency table; Count is the
// number of occurrences in the first record of each entry's run.
#pragma pack(push, 1)
struct TWordOccurrence {
  TWordRecord Word;
  int32_t Count;
};
#pragma pack(pop)
static_assert(sizeof(TWordOccurrence) == 19);

// The document's word-frequency table: the words and phrases sorted (case
// sensitive), each with the index of its run of occurrences (sorted by
// position), and the undo state it was built at.
struct TWordFrequencyCache {
  TStringList Entries;
  std::vector<TWordOccurrence> Occurrences;
  int32_t Language = 0;
  int32_t OperationId = 0;
  int32_t RedoId = 0;
};

struct TParWordList {
  // The words and phrases in reading order, each with its sentence number
  // (an integer object).
  TStringList Words;
  // The same texts sorted, each with its position in Words.
  TStringList Index;
  // Parallel to Words.
  std::vector<TWordRecord> Records;
};

class TWordListServices {
 public:
  virtual ~TWordListServices() = default;
  // The language has a spellchecker that reports the word as misspelled.
  virtual bool IsMisspelled(int32_t language, const std::u16string& word) = 0;
  // The word with its apostrophes in the language's form.
  virtual std::u16string ApostropheForm(int32_t language, const std::u16string& word) = 0;
  // The form in which the language's spellchecker keeps the word.
  virtual std::u16string SpellingForm(int32_t language, const std::u16string& word) = 0;
  // The word passes the number test of the AutoCorrect rules.
  virtual bool IsNumber(const std::u16string& word) = 0;
  // A web or e-mail address covers the word's place in the paragraph.
  virtual bool IsLinkAt(TDoc& doc, int32_t par, int32_t first, int32_t end) = 0;
};

class TNullWordListServices : public TWordListServices {
 public:
  bool IsMisspelled(int32_t, const std::u16string&) override { return false; }
  std::u16string ApostropheForm(int32_t, const std::u16string& word) override { return word; }
  std::u16string SpellingForm(int32_t, const std::u16string& word) override { return word; }
  bool IsNumber(const std::u16string&) override { return false; }
  bool IsLinkAt(TDoc&, int32_t, int32_t, int32_t) override { return false; }
};

TWordListServices& GetWordListServices();
// Registers a service (nil puts the null service back); the caller keeps
// ownership.
void SetWordListServices(TWordListServices* services);
