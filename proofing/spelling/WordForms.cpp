/*
 * Produces the forms under which related words are matched, and decides whether two words are
 * forms of one another. Forms come from the custom sets and built-in lines of the language's
 * overused-words data, or from AddWordForms, which strips affixes by rule when no built-in line
 * gives any. TableForms makes that choice for a single word; CollectWordForms repeats it through
 * the custom sets, while AddTableForms does it once and labels the sources. AreWordForms compares
 * two such collections and keeps the answer in the language data. InstallWordForms hands the
 * rule-based generator to the overused-words data.
 */
#include "proofing/spelling/WordForms.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "foundation/settings/Options.h"
#include "foundation/settings/OverusedWordsData.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace {

// The English prefixes (sorted; the run of a word's first letter is tried).
constexpr std::string_view EnglishPrefixes[] = {
    "anti", "counter", "de",   "dis",  "dys",   "extra", "fore",  "hyper", "im",  "in",   "inter", "ir",
    "mega", "micro",   "mid",  "mini", "mis",   "mono",  "multi", "non",   "out", "over", "post",  "pre",
    "pro",  "re",      "semi", "sub",  "super", "tele",  "trans", "ultra", "un",  "under"};

// The English suffixes, sorted by their last character.
constexpr std::string_view EnglishSuffixes[] = {
    "'",           "ic",         "istic",      "'d",          "ed",          "anced",      "enced",      "ified",
    "ioned",       "ered",       "ised",       "icised",      "alised",      "tionised",   "erised",     "atised",
    "itised",      "ated",       "icated",     "erated",      "ested",       "ized",       "icized",     "alized",
    "tionized",    "erized",     "atized",     "itized",      "hood",        "ee",         "ance",       "ence",
    "icide",       "age",        "like",       "able",        "ionable",     "isable",     "erisable",   "izable",
    "erizable",    "ible",       "aire",       "ure",         "ture",        "ature",      "ise",        "alise",
    "tionise",     "erise",      "atise",      "itise",       "ate",         "icate",      "erate",      "ite",
    "ive",         "ative",      "ize",        "alize",       "tionize",     "erize",      "atize",      "itize",
    "ing",         "ancing",     "encing",     "ioning",      "ering",       "ising",      "alising",    "tionising",
    "erising",     "atising",    "itising",    "ating",       "icating",     "erating",    "esting",     "ifying",
    "izing",       "alizing",    "tionizing",  "erizing",     "atizing",     "itizing",    "ish",        "al",
    "ical",        "istical",    "ial",        "atorial",     "ential",      "inal",       "ional",      "ational",
    "ational",     "itional",    "ental",      "mental",      "estal",       "ual",        "estual",     "ival",
    "atival",      "full",       "ifull",      "ful",         "ism",         "alism",      "entialism",  "inalism",
    "ationalism",  "ionism",     "tionism",    "ationism",    "atism",       "ivism",      "ativism",    "ian",
    "ician",       "arian",      "itarian",    "ion",         "tion",        "ation",      "cation",     "ification",
    "isation",     "icisation",  "alisation",  "erisation",   "atisation",   "itisation",  "ization",    "alization",
    "atization",   "itization",  "ition",      "erisazion",   "ship",        "anceship",   "atorship",   "antship",
    "er",          "eer",        "ancer",      "ier",         "ifier",       "iser",       "atiser",     "izer",
    "atizer",      "or",         "ator",       "icator",      "s",           "'s",         "ics",        "istics",
    "ereds",       "hoods",      "es",         "ances",       "ences",       "icides",     "ees",        "ages",
    "cies",        "acies",      "eracies",    "ancies",      "encies",      "ifies",      "aries",      "onaries",
    "ionaries",    "eries",      "ories",      "atories",     "ties",        "ities",      "icities",    "alities",
    "entialities", "inalities",  "abilities",  "isabilities", "izabilities", "ibilities",  "arities",    "ivities",
    "alties",      "ables",      "isables",    "izables",     "ibles",       "aires",      "ures",       "tures",
    "atures",      "ises",       "ises",       "alises",      "tionises",    "erises",     "atises",     "itises",
    "enses",       "nesses",     "ednesses",   "ienesses",    "ablenesses",  "iblenesses", "atenesses",  "ivenesses",
    "ativenesses", "ingnesses",  "alnesses",   "ousnesses",   "ates",        "icates",     "erates",     "ites",
    "entes",       "ives",       "atives",     "izes",        "alizes",      "tionizes",   "erizes",     "atizes",
    "itizes",      "ings",       "ancings",    "erings",      "isings",      "alisings",   "atings",     "ifyings",
    "izings",      "alizings",   "als",        "icals",       "ials",        "atorials",   "entials",    "inals",
    "ionals",      "ationals",   "ationals",   "itionals",    "mentals",     "uals",       "estuals",    "ivals",
    "ativals",     "fulls",      "ifulls",     "fuls",        "isms",        "alisms",     "inalisms",   "ationalisms",
    "ionisms",     "tionisms",   "ationisms",  "atisms",      "ivisms",      "ians",       "icians",     "arians",
    "itarians",    "ions",       "tions",      "ations",      "cations",     "ifications", "isations",   "icisations",
    "alisations",  "erisations", "atisations", "itisations",  "izations",    "alizations", "erizations", "atizations",
    "itizations",  "itions",     "ships",      "anceships",   "atorships",   "antships",   "ers",        "ancers",
    "eers",        "iers",       "ifiers",     "isers",       "atisers",     "izers",      "atizers",    "ors",
    "ators",       "icators",    "less",       "ateless",     "iveless",     "ionless",    "tionless",   "ness",
    "edness",      "ieness",     "ableness",   "ibleness",    "ateness",     "iveness",    "ativeness",  "ingness",
    "ishness",     "iness",      "liness",     "ariness",     "itariness",   "alness",     "entialness", "fullness",
    "fulness",     "tionness",   "lessness",   "ousness",     "uousness",    "ants",       "ents",       "ients",
    "ments",       "isements",   "izements",   "ests",        "iests",       "ists",       "alists",     "entialists",
    "ationalists", "ionists",    "tionists",   "ationists",   "erists",      "atists",     "us",         "ous",
    "ious",        "itious",     "uous",       "ivous",       "ant",         "ent",        "ient",       "ment",
    "isement",     "izement",    "est",        "iest",        "ist",         "alist",      "entialist",  "ationalist",
    "ionist",      "tionist",    "ationist",   "erist",       "atist",       "cy",         "acy",        "eracy",
    "ancy",        "ency",       "ify",        "ly",          "ably",        "isably",     "izably",     "ibly",
    "edly",        "atedly",     "ately",      "ively",       "atively",     "ingly",      "atingly",    "ishly",
    "ily",         "arily",      "orily",      "ally",        "ically",      "istically",  "ially",      "atorially",
    "entially",    "ionally",    "ationally",  "ationally",   "entally",     "estally",    "ually",      "estually",
    "fully",       "ifully",     "arly",       "lessly",      "ionlessly",   "ousnessly",  "ously",      "iously",
    "uously",      "antly",      "ently",      "ary",         "onary",       "ionary",     "tionary",    "itary",
    "ery",         "ory",        "atory",      "icatory",     "ty",          "ity",        "icity",      "ality",
    "entiality",   "inality",    "ability",    "isability",   "izability",   "ibility",    "arity",      "ivity",
    "alty",
};

// Endings that are exchanged rather than stripped. At least three characters must remain in front:
// "policemen" gives "policeman", while "women" is left alone because only "wo" would remain.
constexpr std::pair<std::string_view, std::string_view> ReplacementEndings[] = {
    {"phobiacs", "phobe"}, {"phobiac", "phobe"}, {"phobia", "phobe"}, {"men", "man"}};

// "y" counts as a vowel here, so suffixes such as "y"-initial ones and stems ending in "y" follow
// the vowel rules below.
bool IsVowelByte(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }
bool IsAsciiConsonant(char c) { return c >= 'a' && c <= 'z' && !IsVowelByte(c); }
bool EndsWith(std::string_view s, std::string_view e) {
  return s.size() >= e.size() && s.substr(s.size() - e.size()) == e;
}

// Keeps a working list free of empty and repeated forms while preserving the order of arrival. The
// callers rely on this and add candidates without checking them first.
void AddForm(std::vector<std::string>& list, std::string form) {
  if (!form.empty() && std::find(list.begin(), list.end(), form) == list.end()) list.push_back(std::move(form));
}

// Adds the stem left when suffix x is taken off f, followed by the spellings the stem may have had
// before the suffix changed it. Guesses that are not words do no harm, since forms serve only as
// matching keys. For French the bare stem is all that is added.
void StripEnglishSuffix(std::string_view f, std::string_view x, bool french, std::vector<std::string>& working) {
  // The stem must keep at least three characters, so "used" does not lose "ed". This also
  // guarantees that s.back() and the shortened t below exist.
  if (x.size() + 2 >= f.size() || !EndsWith(f, x)) return;
  const std::string s(f.substr(0, f.size() - x.size()));
  AddForm(working, s);
  if (french) return;
  const char a = s.back();
  const std::string t = s.substr(0, s.size() - 1);
  if (IsVowelByte(x[0])) {
    // Undoes a doubled consonant: "stopped" leaves "stopp" and gives "stop". The next case undoes
    // an inserted "k": "panicked" leaves "panick" and gives "panic".
    if (IsAsciiConsonant(a) && !t.empty() && t.back() == a)
      AddForm(working, t);
    else if (EndsWith(t, "c") && a == 'k')
      AddForm(working, t);
    // "happier" without "er" is "happi", which gives "happy".
    if (a == 'i') AddForm(working, t + "y");
    // A final "e" or "y" may have been lost before the vowel: "making" leaves "mak", which gives
    // "make" and also the harmless key "maky".
    if (IsAsciiConsonant(a)) {
      AddForm(working, s + "e");
      AddForm(working, s + "y");
    }
    // In "agreed" the suffix shares its "e" with the stem: "agre" gives "agree".
    if (x == "ed" && a == 'e') AddForm(working, s + "e");
    // Turns "v" back into "f": "wolves" leaves "wolv" and gives "wolf" and "wolfe"; "knives" gives
    // "knif" and "knife". Both are added because the plural does not show which one is right.
    if (x == "es" && a == 'v') {
      AddForm(working, t + "f");
      AddForm(working, t + "fe");
    }
  }
  // Covers verbs in "-ish": "demolition" without "tion" is "demoli", which gives "demolish".
  if (a == 'i' && x.size() > 3 && x.substr(0, 4) == "tion") AddForm(working, s + "sh");
}

// The English spelling repairs of a form: "y" after a consonant, "ie",
// "ies", "try", "tries", "ph".
void RepairEnglishForm(const std::string& f, std::vector<std::string>& working) {
  // The length limits below keep short words from being cut down to stems that would match too
  // much.
  const size_t l = f.size();
  auto afterConsonant = [&](size_t endingLength) {
    return l > endingLength && IsAsciiConsonant(f[l - endingLength - 1]);
  };
  // "bossy" gives "boss" and "bosse"; the second serves stems that lost an "e" before the "y".
  if (l > 4 && EndsWith(f, "y") && afterConsonant(1)) {
    AddForm(working, f.substr(0, l - 1));
    AddForm(working, f.substr(0, l - 1) + "e");
  }
  // "cookie" gives "cook", "cooke" and "cooky".
  if (l > 5 && EndsWith(f, "ie") && afterConsonant(2)) {
    const std::string s = f.substr(0, l - 2);
    AddForm(working, s);
    AddForm(working, s + "e");
    AddForm(working, s + "y");
  }
  if (l > 6) {
    // "parties" gives "part", "parte" and "party".
    if (EndsWith(f, "ies") && afterConsonant(3)) {
      const std::string s = f.substr(0, l - 3);
      AddForm(working, s);
      AddForm(working, s + "e");
      AddForm(working, s + "y");
    }
    // Only "ry" is removed, so "country" gives "count". The "tries" case further down removes four
    // letters, and "countries" arrives at the same key.
    if (EndsWith(f, "try")) AddForm(working, f.substr(0, l - 2));
    std::string ph = f;
    // Ends because each replacement shortens the string and "f" cannot form a new "ph".
    // "telephone" gives "telefone"; a form without "ph" comes out unchanged and AddForm drops it
    // as a repeat.
    for (size_t p; (p = ph.find("ph")) != std::string::npos;) ph.replace(p, 2, "f");
    AddForm(working, ph);
  }
  if (l > 8 && EndsWith(f, "tries")) AddForm(working, f.substr(0, l - 4));
}

}  // namespace

void AddWordForms(const std::u16string& word, int32_t language, std::vector<std::u16string>& output,
                  bool withPrefixes) {
  // The output may already hold forms of other words. Remembering where this word's part begins
  // keeps the final clean-up away from them.
  const size_t first = output.size();
  const std::u16string lower = LowerCase(word);
  output.push_back(lower);
  const int32_t primary = PrimaryLanguage(language);
  const bool english = primary == langEnglish, french = primary == langFrench;
  if (english || french) {
    // Code page 1252 uses one byte per character, so the lengths and cuts below count letters even
    // in accented French words. They would not in UTF-8.
    const std::string w = ToCp1252(lower);
    const size_t n = w.size();
    std::vector<std::string> working{w};
    // Forms with an exchanged ending after a stripped prefix. They are kept apart from working so
    // that no suffix is taken off them afterwards.
    std::vector<std::string> direct;
    // Dropping the final "e" lets the base word meet its inflected forms: "measure" gives
    // "measur", the stem that "measuring" leaves without "ing".
    if (english && n > 6 && EndsWith(w, "e")) AddForm(working, w.substr(0, n - 1));
    if (english && withPrefixes && n > 0) {
      for (std::string_view p : EnglishPrefixes) {
        // At least four characters must remain after the prefix: "rewrite" gives "write", but
        // "redo" is left whole. All matching prefixes are tried, so a word starting with "inter"
        // is also tried with "in".
        if (p[0] != w[0] || p.size() + 3 >= n || w.compare(0, p.size(), p) != 0) continue;
        const std::string r = w.substr(p.size());
        AddForm(working, r);
        if (r.size() > 6 && EndsWith(r, "e")) AddForm(working, r.substr(0, r.size() - 1));
        for (auto [from, to] : ReplacementEndings)
          if (from.size() + 2 < r.size() && EndsWith(r, from))
            AddForm(direct, r.substr(0, r.size() - from.size()) + std::string(to));
      }
    }
    // Only the forms present now, meaning the word, its version without "e" and the
    // prefix-stripped ones, go through suffix stripping. What that adds lies beyond this count and
    // is not stripped again, which is why the suffix table also lists compound endings such as
    // "ationalism".
    const size_t present = working.size();
    for (size_t i = present; i-- > 0;) {
      // This has to be a copy: working grows during the pass, and a reference into it could dangle
      // once the vector reallocates.
      const std::string f = working[i];
      if (f.empty()) continue;
      if (french) {
        // French loses only a plural "s": "maisons" gives "maison". "amis" gives "ami", which the
        // minimum length at the end removes again.
        StripEnglishSuffix(f, "s", true, working);
        continue;
      }
      for (std::string_view x : EnglishSuffixes)
        if (x.back() == f.back()) StripEnglishSuffix(f, x, false, working);
      RepairEnglishForm(f, working);
    }
    for (const std::string& f : direct) output.push_back(FromCp1252(f));
    for (const std::string& f : working) output.push_back(FromCp1252(f));
    // Exchanged endings of the whole word do not depend on withPrefixes, unlike those found behind
    // a prefix.
    if (english)
      for (auto [from, to] : ReplacementEndings)
        if (from.size() + 2 < n && EndsWith(w, from))
          output.push_back(FromCp1252(w.substr(0, n - from.size()) + std::string(to)));
  }
  // The word itself stays; no generated form shorter than four characters.
  for (size_t i = output.size(); i-- > first + 1;)
    if (output[i].size() < 4 || output[i] == lower) output.erase(output.begin() + std::ptrdiff_t(i));
}

int CaseShape(const std::u16string& word) {
  if (IsAllLower(word)) return 0;
  // Tested before the capitalised shape, so that a single capital letter counts as all uppercase.
  // "Paris" gives 1, "iPhone" 2 and "NATO" 3.
  if (IsAllUpper(word)) return 3;
  if (!IsLowerChar(word[0]) && IsAllLower(std::u16string_view(word).substr(1))) return 1;
  return 2;
}

namespace {

// The words of a comma-separated line.
void AddLineWords(std::string_view line, std::vector<std::u16string>& out) {
  // Spaces around a word are trimmed and empty pieces skipped, so "go, went,,gone" gives three
  // words. Spaces inside an entry stay.
  size_t start = 0;
  for (;;) {
    const size_t p = line.find(',', start);
    std::string_view w = line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
    while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
    while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
    if (!w.empty()) out.push_back(Utf8ToUtf16(w));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
}

// The forms the tables give (custom set first, then the built-in line; the
// generated forms when the built-in line has none).  lastCustom: the index
// of the last form of the custom set, -1 when it has none.  A custom set
// already in doneSets is not given again.
void TableForms(const std::u16string& word, const TOverusedWords_LangData* data, int32_t language, bool withPrefixes,
                std::set<int32_t>& doneSets, std::vector<std::u16string>& forms, int& lastCustom) {
  // The index refers to positions in forms, so forms has to be empty on entry for it to mark
  // custom words only. Both callers see to that.
  lastCustom = -1;
  if (data) {
    const std::string w = Utf16ToUtf8(word);
    const int32_t group = data->GroupMap1.FirstGroup(w);
    // insert(...).second is false for a set that was already read, so its words are not delivered
    // a second time. The built-in line is still consulted in that case.
    if (group >= 0 && group < data->UserGroups1.Count() && doneSets.insert(group).second) {
      AddLineWords(data->UserGroups1[group], forms);
      lastCustom = static_cast<int>(forms.size()) - 1;
    }
    const size_t before = forms.size();
    const int32_t line = data->InflectionMap.FirstGroup(w);
    if (line >= 0 && line < data->InflectedForms.Count()) AddLineWords(data->InflectedForms[line], forms);
    // Only words from the built-in line suppress the generated forms. A word that has just a
    // custom set receives the set's words followed by the generated ones.
    if (forms.size() > before) return;
  }
  AddWordForms(word, language, forms, withPrefixes);
}

}  // namespace

void CollectWordForms(const std::u16string& word, std::vector<std::u16string>& output,
                      const TOverusedWords_LangData* data, int32_t language, bool withPrefixes) {
  // The forms of the custom set's words are collected in turn, with a list
  // of words still to expand rather than a call per word, and each set is
  // read once: a long set must cost neither depth nor its square.
  std::set<std::u16string> held;
  // held contains the lowercase of what is already in the output, the word itself and each form
  // accepted later. It is what prevents repeats, including repeats of forms the caller passed in.
  for (const std::u16string& f : output) held.insert(LowerCase(f));
  const bool wordNew = held.insert(LowerCase(word)).second;
  std::set<int32_t> doneSets;
  std::vector<std::u16string> pending{word};
  std::vector<std::u16string> forms;
  while (!pending.empty()) {
    const std::u16string current = std::move(pending.back());
    pending.pop_back();
    forms.clear();
    int lastCustom = -1;
    TableForms(current, data, language, withPrefixes, doneSets, forms, lastCustom);
    for (size_t i = forms.size(); i-- > 0;) {
      // A form counts as new only if its lowercase was not held before. Since only new forms can
      // enter pending, the loop ends even when custom sets refer to one another.
      if (forms[i] == current || !held.insert(LowerCase(forms[i])).second) continue;
      output.push_back(forms[i]);
      // Only custom words are expanded further. Built-in and generated forms stop here, so
      // rule-made keys are never stripped a second time.
      if (static_cast<int>(i) <= lastCustom) pending.push_back(forms[i]);
    }
  }
  // Added last, and only if the output did not already contain it when the call began.
  if (wordNew) output.push_back(word);
}

void AddTableForms(const std::u16string& word, const TOverusedWords_LangData* data, int32_t language,
                   std::vector<TWordForm>& out) {
  std::vector<std::u16string> forms;
  // Starts empty for each call, so the word's custom set is always read. Unlike CollectWordForms,
  // this does not follow the set's words any further.
  std::set<int32_t> none;
  int lastCustom = -1;
  TableForms(word, data, language, true, none, forms, lastCustom);
  const std::string w = Utf16ToUtf8(word);
  const bool builtIn = data && data->InflectionMap.FirstGroup(w) >= 0;
  for (size_t i = 0; i < forms.size(); ++i)
    out.push_back(TWordForm{forms[i], static_cast<int>(i) <= lastCustom ? wfsCustomSet
                                      : builtIn                         ? wfsBuiltInLine
                                                                        : wfsGenerated});
}

// Builds the lookup tables on first use. The result can be null, and the callers here then manage
// with generated forms alone.
TOverusedWords_LangData* WordFormData(int32_t language) {
  TOptionsHolder* options = GetOptionsHolder();
  TOverusedWords_LangData* data = options ? options->GetOverusedWordsData(static_cast<uint32_t>(language)) : nullptr;
  if (data && !data->LookupBuilt) data->BuildLookupData();
  return data;
}

bool AreWordForms(const std::u16string& word1, const std::u16string& word2, int32_t language) {
  TOverusedWords_LangData* data = WordFormData(language);
  // The key keeps the order of the words, so the same pair asked the other way round is stored as
  // a separate answer.
  const std::string key = Utf16ToUtf8(word1) + "/" + Utf16ToUtf8(word2);
  int at = -1;
  // The answer is held in the entry's object pointer: non-null means yes, null means no. The
  // pointer is only tested here, never followed.
  if (data && data->FormAnswers.Find(key, at)) return data->FormAnswers.Objects(at) != nullptr;
  bool answer = false;
  TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(language, true, true);
  const std::string a = Utf16ToUtf8(word1), b = Utf16ToUtf8(word2);
  // Words that the tables place in one group are exempt from the capitalisation test, so an
  // explicit grouping outweighs a difference in case.
  const bool tablesGroup =
      data && (data->SameGroup(a, b, data->GroupMap1) || data->SameGroup(a, b, data->InflectionMap));
  // Compares the shapes of the checker's preferred spellings, not of the words as typed, so a
  // capital at the start of a sentence need not separate two forms. Without a checker the test is
  // skipped.
  if (checker && !tablesGroup && CaseShape(checker->ProperCase(word1)) != CaseShape(checker->ProperCase(word2))) {
    answer = false;
  } else {
    // Both collections include the word itself, so a word matches its own base form. By the
    // generated forms, "baking" and "baker" meet in "bake"; the shorter key "bak" has already been
    // dropped.
    std::vector<std::u16string> forms1, forms2;
    CollectWordForms(word1, forms1, data, language);
    CollectWordForms(word2, forms2, data, language);
    std::set<std::u16string> lower1;
    for (const auto& f : forms1) lower1.insert(LowerCase(f));
    for (const auto& f : forms2)
      if (!f.empty() && lower1.count(LowerCase(f))) answer = true;
  }
  // The language data itself serves as the non-null marker for yes. Without data there is nowhere
  // to keep the answer, and it is worked out anew each time.
  if (data) data->FormAnswers.Add(key, answer ? data : nullptr);
  return answer;
}

namespace {

// The word forms the overused-words data asks for.
class TWordFormServices : public TOverusedWordsServices {
 public:
  void AddWordForms(uint32_t language, std::string_view word, TStringList& forms) override {
    // The call below needs its leading "::", because this method hides the free function of the
    // same name. Prefixes are stripped here, as that is the function's default.
    std::vector<std::u16string> out;
    ::AddWordForms(Utf8ToUtf16(word), int32_t(language), out);
    for (const auto& f : out) forms.Add(Utf16ToUtf8(f));
  }
};

// Has static storage because InstallWordForms passes on its address, which must stay valid after
// that call returns.
TWordFormServices WordFormServices;

}  // namespace

void InstallWordForms() { SetOverusedWordsServices(&WordFormServices); }
