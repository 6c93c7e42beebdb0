// The items of the overused-words frequency list with the inflected forms
// of a word merged into one item: "hope / hoped / hoping" with the summed
// count.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TOverusedWords_LangData;

// One entry of the document's word table.
struct TFrequencyEntry {
  std::u16string Text;
  int32_t Count = 0;
  bool Phrase = false;
  bool Unwanted = false;
};

// One listed item: its label, the entries it stands for (the first is the
// word whose forms made the group) and the summed count.
struct TFrequencyItem {
  std::u16string Text;
  std::vector<size_t> Members;
  int32_t Count = 0;
  bool Unwanted = false;
};

// The items with inflected forms grouped.  The forms come from the language
// data's custom sets (which chain: the group grows from a joining word's own
// forms), its built-in lines and the generated forms; a word that joins
// through a generated form must have the case shape of the word whose form
// it shares.  Phrases stay alone.
std::vector<TFrequencyItem> GroupInflectedForms(const std::vector<TFrequencyEntry>& entries,
                                                const TOverusedWords_LangData* data, int32_t language);
// The label of a group: the words of the first word's inflection sets (in
// their order) first, then the others, those beginning like the shortest of
// them first, shorter before longer, else alphabetically; " / " between, at
// most 256 words.
std::u16string GroupLabel(const std::vector<std::u16string>& setWords, std::vector<std::u16string> others);
