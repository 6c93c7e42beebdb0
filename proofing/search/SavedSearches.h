// Saved searches: everything the Find/Replace window needs to repeat a
// search or a replacement, under a name, kept program-wide in one list
// sorted by name and stored in the settings value "SavedSearches" as a
// small RTF document (five paragraphs per search: a header with the flags
// and the name, the find text, the find style, the replacement text and the
// replacement style; the other format criteria as the styles "f<n>" and
// "r<n>").  Batches ("BFR") are named lists of saved searches run one after
// the other ("Tidy|Quotes|Spaces").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "proofing/search/SearchEngine.h"

struct TSavedSearch {
  std::u16string Name;
  // The window's More state when the search was saved.
  uint8_t Expanded = 0;
  // soExactMatch, soWholeWords and soWildcards (never the direction).
  uint8_t Options = 0;
  std::u16string FindText;
  std::u16string ReplaceText;
  TFindFormat FindCriteria;
  TFindFormat ReplaceCriteria;
};

// Equal character and paragraph criteria and style names.
bool FindFormatsEqual(const TFindFormat& a, const TFindFormat& b);
// The same flags, texts and criteria (the name is not compared).
bool SameSearch(const TSavedSearch& a, const TSavedSearch& b);

// The program's saved searches, loaded from the setting on first use.
std::vector<TSavedSearch>& SavedSearchList();
// Builds the list from the setting when it does not exist yet.
void LoadSavedSearches();
// Forgets the list; the next use loads it again (the settings were read
// again).
void ForgetSavedSearches();
// Writes the list into the setting, except a list that did not load whole
// and has not been changed since: the stored value stays as it was.
void SaveSavedSearches();
// The user changed the list (the next save writes it whatever it was).
void SavedSearchesChanged();
// The search of that name (case ignored), or null; loads the list first.
TSavedSearch* FindSavedSearch(std::u16string_view name);
void SortSavedSearches(std::vector<TSavedSearch>& list);
int CompareSavedSearchNames(std::u16string_view a, std::u16string_view b);

// The stored text of a list ("" for none) and its reading: every whole
// group of five paragraphs up to a damaged one is taken; false when the
// text did not load whole (damaged, cut short, or beyond the bounds).
std::string WriteSavedSearches(const std::vector<TSavedSearch>& list);
bool ReadSavedSearches(std::string_view stored, std::vector<TSavedSearch>& list);
// Bounds of the stored value.
constexpr size_t kMaxSavedSearchBytes = 8u << 20;
constexpr size_t kMaxSavedSearches = 10000;

// The lines (CR LF) that describe a search in the dialogs.
std::u16string DescribeSavedSearch(const TSavedSearch& search);
// The description of one side's criteria (for the find side "Search
// for ...", for the replacement "Format found text with ..."), a line each.
std::vector<std::string> DescribeCriteria(const TFindFormat& criteria, bool find);

// A batch entry's name: the text before the first "|".
std::u16string BatchName(std::u16string_view entry);
// The names of the saved searches of a batch entry.
std::vector<std::u16string> BatchSearches(std::u16string_view entry);
