/*
 * Gathers the entries of a word frequency list that belong together as forms into items with a
 * summed count and a shared label. GroupInflectedForms first asks AddTableForms for the forms of
 * each word that is not a phrase and builds an index from form to words. It then walks the entries
 * from last to first, lets each one not yet taken start a group, and joins words that share a form
 * with it. GroupLabel writes the text of groups with more than one member.
 */
#include "proofing/overused/FrequencyGroups.h"

#include <algorithm>
#include <map>
#include <set>

#include "foundation/core/TextCase.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/WordForms.h"

namespace {

constexpr size_t MaxLabelWords = 256;

}  // namespace

std::u16string GroupLabel(const std::vector<std::u16string>& setWords, std::vector<std::u16string> others) {
  if (others.size() > 1) {
    size_t shortest = 0;
    for (size_t i = 1; i < others.size(); ++i)
      if (others[i].size() < others[shortest].size()) shortest = i;
    const char16_t lead = others[shortest].empty() ? 0 : LowerCase(others[shortest].substr(0, 1))[0];
    auto first = [](const std::u16string& w) -> char16_t { return w.empty() ? 0 : LowerCase(w.substr(0, 1))[0]; };
    // Words with the first letter of the shortest word lead, shorter ones first: "went", "going",
    // "go", "goes" become "go / goes / going / went".
    std::stable_sort(others.begin(), others.end(), [&](const std::u16string& a, const std::u16string& b) {
      const bool la = first(a) == lead, lb = first(b) == lead;
      if (la != lb) return la;
      if (first(a) == first(b) && a.size() != b.size()) return a.size() < b.size();
      return CompareNoCase(a, b) < 0;
    });
  }
  std::u16string label;
  size_t n = 0;
  for (const std::vector<std::u16string>* list : {&setWords, static_cast<const std::vector<std::u16string>*>(&others)})
    for (const std::u16string& w : *list) {
      // The limit counts both lists together; the words beyond it are dropped without a mark.
      if (n++ == MaxLabelWords) return label;
      if (!label.empty()) label += u" / ";
      label += w;
    }
  return label;
}

std::vector<TFrequencyItem> GroupInflectedForms(const std::vector<TFrequencyEntry>& entries,
                                                const TOverusedWords_LangData* data, int32_t language) {
  // Every word's forms, and which words have a form.
  std::vector<std::vector<TWordForm>> forms(entries.size());
  std::map<std::u16string, std::vector<size_t>> byForm;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Without forms a phrase never enters byForm, so it stays an item of its own.
    if (entries[i].Phrase) continue;
    std::vector<TWordForm> all;
    AddTableForms(entries[i].Text, data, language, all);
    // A form the sets give and the generation too counts as the sets' (they
    // come first).
    std::set<std::u16string> own;
    for (TWordForm& f : all) {
      f.Text = LowerCase(f.Text);
      if (!own.insert(f.Text).second) continue;
      byForm[f.Text].push_back(i);
      forms[i].push_back(std::move(f));
    }
  }
  std::vector<bool> taken(entries.size(), false);
  std::vector<TFrequencyItem> items;
  for (size_t start = entries.size(); start-- > 0;) {
    if (taken[start]) continue;
    taken[start] = true;
    TFrequencyItem item;
    item.Members.push_back(start);
    if (!entries[start].Phrase) {
      // The group grows from the forms of its words; only the forms of a
      // custom set lead on to the joining word's own forms.
      std::vector<size_t> pending{start};
      while (!pending.empty()) {
        const size_t w = pending.back();
        pending.pop_back();
        std::set<std::u16string> seen;
        for (size_t f = forms[w].size(); f-- > 0;) {
          const TWordForm& form = forms[w][f];
          if (!seen.insert(form.Text).second) continue;
          const auto it = byForm.find(form.Text);
          if (it == byForm.end()) continue;
          // Sharing one form is enough: "goes" and "going" meet if both have the form "go", even
          // when "go" itself is no entry.
          for (size_t j : it->second) {
            if (taken[j]) continue;
            if (form.Source == wfsGenerated && CaseShape(entries[j].Text) != CaseShape(entries[w].Text)) continue;
            // Marked at once, so that an entry joins only one group and is counted once.
            taken[j] = true;
            item.Members.push_back(j);
            if (form.Source == wfsCustomSet) pending.push_back(j);
          }
        }
      }
    }
    for (size_t m : item.Members) {
      item.Count += entries[m].Count;
      item.Unwanted = item.Unwanted || entries[m].Unwanted;
    }
    if (item.Members.size() == 1) {
      item.Text = entries[start].Text;
    } else {
      // The first word's set words that are members lead, built-in line
      // before custom set.
      std::vector<std::u16string> setWords, others;
      std::set<std::u16string> inSets;
      std::map<std::u16string, size_t> memberOf;
      // Of members that differ only in case the first is kept here. If the sets hold that word,
      // the label names it once, though the counts of both are in the sum.
      for (size_t m : item.Members) memberOf.emplace(LowerCase(entries[m].Text), m);
      for (TWordFormSource source : {wfsBuiltInLine, wfsCustomSet})
        for (const TWordForm& f : forms[start])
          if (f.Source == source && memberOf.count(f.Text) && inSets.insert(f.Text).second)
            setWords.push_back(entries[memberOf[f.Text]].Text);
      for (size_t m : item.Members)
        if (!inSets.count(LowerCase(entries[m].Text))) others.push_back(entries[m].Text);
      item.Text = GroupLabel(setWords, std::move(others));
    }
    items.push_back(std::move(item));
  }
  // Groups were started from the end, each by its last entry; turned round, the items follow the
  // order of those entries.
  std::reverse(items.begin(), items.end());
  return items;
}
