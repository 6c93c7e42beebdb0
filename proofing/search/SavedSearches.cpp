/*
 * Keeps the program's saved searches in one shared list and converts that list to and from the RTF
 * text held in the settings. The first use loads the list through ReadSavedSearches; callers then
 * work on the shared vector itself, report a change with SavedSearchesChanged, and
 * SaveSavedSearches writes the setting. Writer and reader both go through a headless document and
 * must agree on paragraph order, header digits and style numbers, since these tie a search to its
 * texts and criteria. The rest turns a search into readable lines and splits batch entries.
 */
#include "proofing/search/SavedSearches.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "document/editing/words/WordsAndSentences.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/TextPositions.h"
#include "foundation/core/TextFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"
#include "ui/docwindow/reveal/FormatDescription.h"

namespace {

struct TSavedState {
  // Tells an empty list from one not read yet, which keeps a save from writing an empty value over
  // a setting that was not loaded.
  bool Loaded = false;
  // The stored value read whole; a value that did not is written back only
  // once the user changed the list.
  bool Whole = true;
  // Matters just while Whole is false. Loading and forgetting clear it; saving leaves it set,
  // because Whole is true from then on.
  bool Changed = false;
  std::vector<TSavedSearch> List;
};

TSavedState& State() {
  static TSavedState state;
  return state;
}

TDocPtr NewStoreDoc() {
  TDocPtr doc(NewHeadlessDoc());
  DocFiles(*doc).WholeDocument = true;
  DocFiles(*doc).NoSharingQuestion = true;
  DocFiles(*doc).NoFormatQuestion = true;
  return doc;
}

// The run covers the paragraph from offset 0 over its full length, so the mark comes along and is
// cut off afterwards.
std::u16string ParText(TDoc& doc, int32_t par) {
  TTextRun run;
  run.Start = TCaretPos{MakePos(par, 0), 0, 0};
  run.Length = DocCore(doc).GetParLength(par);
  std::u16string text;
  DocText(doc).GetRunText(run, 0, text);
  // Without the paragraph's mark.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
  return text;
}

// A criteria style of the stored document: its formats with the list and
// style properties of the paragraph part undefined.
void TakeCriteria(const TStyleList& styles, const std::u16string& name, TFindFormat& criteria) {
  const int32_t index = styles.FindByInternalName(name);
  // A side without format criteria is stored without a style, so a missing name is normal and
  // leaves the criteria as the caller passed them.
  if (index < 0) return;
  const TStyle& style = *styles.Style(index);
  criteria.CharFormat = style.CharFormat;
  criteria.ParFormat = style.ParFormat;
  // AddCriteriaStyle gives the stored style a list value of 0 and its own index as paragraph
  // style. Left in, these would come back as criteria nobody set.
  ParFormatClearProp(criteria.ParFormat, ppList);
  ParFormatClearProp(criteria.ParFormat, ppListLevel);
  ParFormatClearProp(criteria.ParFormat, ppStyle);
}

void AddCriteriaStyle(TStyleList& styles, const std::u16string& name, const TFindFormat& criteria) {
  bool any = criteria.HasCharCriteria();
  // The style name is not counted here because it is stored in a paragraph of its own.
  // HasParCriteria would count it and produce a style with no criteria in it.
  for (int n = 0; n < ParPropCount && !any; ++n) any = !ParFormatIsUndefined(criteria.ParFormat, n);
  if (!any) return;
  const int32_t index = styles.AddStyle();
  TStyle& style = *styles.Style(index);
  style.InternalName = name;
  style.DisplayName = name;
  style.CharFormat = criteria.CharFormat;
  style.ParFormat = criteria.ParFormat;
  ParFormatSetProp(style.ParFormat, ppList, 0);
  ParFormatSetProp(style.ParFormat, ppStyle, index);
  style.Next = index;
}

std::u16string Number(size_t n) { return Utf8ToUtf16(std::to_string(n)); }

// The criteria styles carry exactly the properties the criteria define: their
// words go into the style's "stloverrides" group, so that the reader takes
// them as they are instead of dropping those equal to the defaults (an
// "exact match off", "not italic" or the default language is a criterion
// too).
void KeepCriteriaAsWritten(std::string& rtf, size_t searches) {
  const size_t sheet = rtf.find("{\\stylesheet");
  if (sheet == std::string::npos) return;
  size_t end = sheet;
  // Afterwards end is the index of the brace that closes the style sheet, or the text's length if
  // the braces do not balance. A backslash takes the next character with it, so the escaped braces
  // \{ and \} leave the depth alone.
  for (int depth = 0; end < rtf.size(); ++end) {
    if (rtf[end] == '\\') {
      ++end;
      continue;
    }
    if (rtf[end] == '{') ++depth;
    if (rtf[end] == '}' && --depth == 0) break;
  }
  for (size_t n = 1; n <= searches; ++n)
    for (const char* side : {"f", "r"}) {
      // The leading space and the closing ";}" make the name exact: " f1;}" is not found in "
      // f12;}".
      const std::string name = " " + std::string(side) + std::to_string(n) + ";}";
      const size_t at = rtf.find(name, sheet);
      // A hit behind the style sheet is document text, and a side without criteria has no style;
      // both are passed over.
      if (at == std::string::npos || at > end) continue;
      const size_t start = rtf.rfind('{', at);
      const size_t next = rtf.find("\\snext", start);
      if (start == std::string::npos || next == std::string::npos || next > at) continue;
      // Six is the length of "\snext", and its digits are skipped as well. In "{\s3\snext3\b f1;}"
      // the style's own words are "\b", and the result is "{\s3\snext3{\*\stloverrides\b} f1;}".
      size_t words = next + 6;
      while (words < at && rtf[words] >= '0' && rtf[words] <= '9') ++words;
      const std::string own = rtf.substr(words, at - words);
      const std::string group = "{\\*\\stloverrides" + own + "}";
      rtf.replace(words, at - words, group);
      // The sheet has grown by the added group; without this, styles near its end would count as
      // lying outside it.
      end += group.size() - own.size();
    }
}

}  // namespace

// The format records are compared byte for byte, so a property left undefined on one side and set
// on the other makes them differ.
bool FindFormatsEqual(const TFindFormat& a, const TFindFormat& b) {
  return std::memcmp(&a.CharFormat, &b.CharFormat, sizeof a.CharFormat) == 0 &&
         std::memcmp(&a.ParFormat, &b.ParFormat, sizeof a.ParFormat) == 0 && a.StyleName == b.StyleName;
}

bool SameSearch(const TSavedSearch& a, const TSavedSearch& b) {
  return a.Expanded == b.Expanded && a.Options == b.Options && a.FindText == b.FindText &&
         a.ReplaceText == b.ReplaceText && FindFormatsEqual(a.FindCriteria, b.FindCriteria) &&
         FindFormatsEqual(a.ReplaceCriteria, b.ReplaceCriteria);
}

// Negative when a sorts before b. Sorting and lookup both use this order, so names that differ in
// case alone count as the same name.
int CompareSavedSearchNames(std::u16string_view a, std::u16string_view b) {
  return AnsiCompareText(Utf16ToUtf8(std::u16string(a)), Utf16ToUtf8(std::u16string(b)));
}

void SortSavedSearches(std::vector<TSavedSearch>& list) {
  // Stable, so names that compare equal keep their order and FindSavedSearch goes on returning the
  // same one of them.
  std::stable_sort(list.begin(), list.end(), [](const TSavedSearch& a, const TSavedSearch& b) {
    return CompareSavedSearchNames(a.Name, b.Name) < 0;
  });
}

std::string WriteSavedSearches(const std::vector<TSavedSearch>& list) {
  if (list.empty()) return {};
  TDocPtr doc = NewStoreDoc();
  TStyleList& styles = *DocFormats(*doc).Styles;
  // "Normal" first, then the criteria styles.
  if (styles.Count() == 0) styles.AddStyle();
  styles.Style(0)->InternalName = u"Normal";
  styles.Style(0)->DisplayName = u"Normal";
  styles.Style(0)->Next = 0;
  std::u16string text;
  for (size_t i = 0; i < list.size(); ++i) {
    const TSavedSearch& s = list[i];
    // The first digit is the number of flags that follow. A search "Quotes" with exact match and
    // wildcards, not expanded, gives "41010Quotes".
    std::u16string header = u"4";
    header += (s.Options & soExactMatch) ? u'1' : u'0';
    header += (s.Options & soWholeWords) ? u'1' : u'0';
    header += (s.Options & soWildcards) ? u'1' : u'0';
    header += s.Expanded ? u'1' : u'0';
    header += s.Name;
    if (i > 0) text += u'\r';
    // The reader finds a field by its place in the group of five, so empty fields still get their
    // paragraph and the order here must match ReadSavedSearches.
    text += header + u'\r' + s.FindText + u'\r' + s.FindCriteria.StyleName + u'\r' + s.ReplaceText + u'\r' +
            s.ReplaceCriteria.StyleName;
    // Style numbers count from 1 in list order; the reader derives them again from the position of
    // the group.
    AddCriteriaStyle(styles, u"f" + Number(i + 1), s.FindCriteria);
    AddCriteriaStyle(styles, u"r" + Number(i + 1), s.ReplaceCriteria);
  }
  // Every paragraph of the groups ends in its mark (the document's last,
  // empty paragraph after them is none of theirs).
  text += u'\r';
  DocText(*doc).InsertPlainText(text, MakePos(0, 0), 0);
  std::string rtf = DocumentAsRtfText(*doc, false);
  KeepCriteriaAsWritten(rtf, list.size());
  return OneLineRtf(rtf);
}

bool ReadSavedSearches(std::string_view stored, std::vector<TSavedSearch>& list) {
  list.clear();
  if (stored.empty()) return true;
  if (stored.size() > kMaxSavedSearchBytes) return false;
  TDocPtr doc = NewStoreDoc();
  // The language criteria stay in their styles.
  TDocDispFlagsScope keepLanguage(ddfKeepStyleLanguage);
  if (!LoadDocumentFromRtfText(*doc, stored, kMaxSavedSearchBytes, "SavedSearches")) return false;
  const int32_t end = DocCore(*doc).GetStoryEnd(stMain);
  // The story's end is the index of its last paragraph. Two searches as written above give ten
  // paragraphs and an empty one: 11 % 5 is 1, so the count drops to 10.
  int32_t count = end + 1;
  // A final empty paragraph after the last group is no part of it.
  if (count % 5 == 1 && count > 1 && DocCore(*doc).GetParLength(end) == 0) --count;
  // A remainder marks the text as not whole, yet the complete groups before it are still read.
  bool whole = count % 5 == 0;
  const TStyleList& styles = *DocFormats(*doc).Styles;
  for (int32_t first = 0; first + 5 <= count; first += 5) {
    if (list.size() >= kMaxSavedSearches) {
      whole = false;
      break;
    }
    const std::u16string header = ParText(*doc, first);
    // Six characters are the count digit, four flags and at least one character of a name. This
    // also makes the indexing of header[1] to header[4] below valid.
    if (header.size() < 6 || header[0] < u'4' || header[0] > u'9') {
      whole = false;
      break;
    }
    // A count above four is accepted and the extra flags are skipped: "6100011Tidy" has six flags,
    // of which four are read, and the name starts at index 7.
    const size_t flags = static_cast<size_t>(header[0] - u'0');
    if (header.size() < flags + 1) {
      whole = false;
      break;
    }
    TSavedSearch s;
    if (header[1] == u'1') s.Options |= soExactMatch;
    if (header[2] == u'1') s.Options |= soWholeWords;
    if (header[3] == u'1') s.Options |= soWildcards;
    s.Expanded = header[4] == u'1' ? 1 : 0;
    s.Name = header.substr(flags + 1);
    s.FindText = ParText(*doc, first + 1);
    s.ReplaceText = ParText(*doc, first + 3);
    // The number follows from the groups taken so far. It agrees with the writer because a bad
    // group ends the loop instead of being skipped.
    const std::u16string n = Number(list.size() + 1);
    TakeCriteria(styles, u"f" + n, s.FindCriteria);
    TakeCriteria(styles, u"r" + n, s.ReplaceCriteria);
    s.FindCriteria.StyleName = ParText(*doc, first + 2);
    s.ReplaceCriteria.StyleName = ParText(*doc, first + 4);
    list.push_back(std::move(s));
  }
  // Sorting has to wait until the loop is done, since the style numbers follow the stored order.
  SortSavedSearches(list);
  return whole;
}

// Hands out the shared vector itself. Whoever alters it must call SavedSearchesChanged, or a list
// that did not load whole is not written back.
std::vector<TSavedSearch>& SavedSearchList() {
  LoadSavedSearches();
  return State().List;
}

void LoadSavedSearches() {
  TSavedState& state = State();
  if (state.Loaded) return;
  // Set before reading, so a value that fails to load is not tried again until
  // ForgetSavedSearches; the list keeps the groups that could be read.
  state.Loaded = true;
  state.Changed = false;
  state.Whole = ReadSavedSearches(GeneralOptions.SavedSearches, state.List);
}

// Changes not saved yet are dropped, and pointers from FindSavedSearch are invalid afterwards.
void ForgetSavedSearches() {
  TSavedState& state = State();
  state.Loaded = false;
  state.Whole = true;
  state.Changed = false;
  state.List.clear();
}

void SavedSearchesChanged() { State().Changed = true; }

void SaveSavedSearches() {
  TSavedState& state = State();
  // A list that was not loaded is empty here, and writing it would wipe the stored searches.
  if (!state.Loaded) return;
  if (!state.Whole && !state.Changed) return;
  GeneralOptions.SavedSearches = WriteSavedSearches(state.List);
  state.Whole = true;
}

// The pointer leads into the shared vector, so it must not be kept across adding, removing,
// sorting or forgetting.
TSavedSearch* FindSavedSearch(std::u16string_view name) {
  for (TSavedSearch& s : SavedSearchList())
    if (CompareSavedSearchNames(s.Name, name) == 0) return &s;
  return nullptr;
}

std::vector<std::string> DescribeCriteria(const TFindFormat& criteria, bool find) {
  std::vector<std::string> lines;
  TCharFormat chars = criteria.CharFormat;
  // The language is taken out before the character formats are described and gets a line of its
  // own; an undefined or zero language gets none.
  const int32_t language = chars[cpLanguage];
  chars[cpLanguage] = UndefinedProp;
  std::string text = DescribeFormat(&chars, nullptr, ", ", 0);
  if (!text.empty()) lines.push_back(Format(Txt(find ? txtFindFontHint : txtReplaceFontHint), {TFormatArg(text)}));
  if (language != UndefinedProp && language > 0)
    lines.push_back(Format(Txt(find ? txtFindLanguageHint : txtReplaceLanguageHint),
                           {TFormatArg(LanguageName(static_cast<uint32_t>(language)))}));
  TParFormat pars = criteria.ParFormat;
  // These properties are left out of the paragraph line; a style criterion is described from
  // StyleName further down.
  for (int prop : {ppStyle, ppList, ppListLevel, ppTableLevel, ppCollapsed}) ParFormatClearProp(pars, prop);
  text = DescribeFormat(nullptr, &pars, ", ", 0);
  if (!text.empty()) lines.push_back(Format(Txt(find ? txtFindFontHint : txtReplaceFontHint), {TFormatArg(text)}));
  if (!criteria.StyleName.empty())
    lines.push_back(
        Format(Txt(find ? txtFindStyleHint : txtReplaceStyleHint), {TFormatArg(Utf16ToUtf8(criteria.StyleName))}));
  return lines;
}

std::u16string DescribeSavedSearch(const TSavedSearch& search) {
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  if (!search.FindText.empty()) {
    line("Find what:");
    line(Utf16ToUtf8(search.FindText));
  }
  std::vector<std::string> criteria = DescribeCriteria(search.FindCriteria, true);
  if (!criteria.empty()) {
    line("");
    for (const std::string& c : criteria) line(c + ".");
  }
  if (!search.ReplaceText.empty()) {
    line("");
    line("Replace with:");
    line(Utf16ToUtf8(search.ReplaceText));
  }
  criteria = DescribeCriteria(search.ReplaceCriteria, false);
  if (!criteria.empty()) {
    line("");
    for (const std::string& c : criteria) line(c + ".");
  }
  std::string options;
  auto part = [&options](const char* text) { options += (options.empty() ? "" : ", ") + std::string(text); };
  // Whole words is not listed together with wildcards, even when both flags are set.
  if ((search.Options & soWholeWords) && !(search.Options & soWildcards)) part("whole words");
  if (search.Options & soExactMatch) part("exact match");
  if (search.Options & soWildcards) part("use wildcards");
  if (!options.empty()) {
    line("");
    line(Format(Txt(txtSearchOptions), {TFormatArg(options)}));
  }
  while (!out.empty() && static_cast<unsigned char>(out.back()) < 0x20) out.pop_back();
  return Utf8ToUtf16(out);
}

std::u16string BatchName(std::u16string_view entry) {
  // Without a bar find returns npos, and the whole entry is the name.
  const size_t bar = entry.find(u'|');
  return std::u16string(entry.substr(0, bar));
}

std::vector<std::u16string> BatchSearches(std::u16string_view entry) {
  std::vector<std::u16string> names;
  size_t at = entry.find(u'|');
  // For "Tidy|Quotes|Spaces" the bars are at 4 and 11: the first round takes six characters from
  // 5, the second everything from 12. An entry without a bar gives no names, and an empty part is
  // kept as an empty name.
  while (at != std::u16string_view::npos) {
    const size_t next = entry.find(u'|', at + 1);
    names.emplace_back(entry.substr(at + 1, next == std::u16string_view::npos ? next : next - at - 1));
    at = next;
  }
  return names;
}
