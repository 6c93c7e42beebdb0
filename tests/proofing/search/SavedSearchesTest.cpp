// Saved searches: their stored form (the header digits, the texts, criteria
// whose undefined properties stay undefined), damaged values that keep what
// came before the damage and are never written back unchanged, the
// descriptions and the batch entries.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/text/TextPositions.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "proofing/search/SavedSearches.h"
#include "tests/support/SavedSearchesFuzzInput.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds a search without any criteria; tests that need formats or styles set them on the result.
TSavedSearch Search(const char16_t* name, uint8_t options, uint8_t expanded, const char16_t* find,
                    const char16_t* replace) {
  TSavedSearch s;
  s.Name = name;
  s.Options = options;
  s.Expanded = expanded;
  s.FindText = find;
  s.ReplaceText = replace;
  return s;
}

// The RTF of a document made of the given paragraphs, as a stored value
// would hold it.
std::string StoredParagraphs(const std::vector<std::u16string>& pars) {
  // Lets a test lay down headers and paragraphs that WriteSavedSearches would not produce, such as
  // short groups or bad digits, while the RTF around them stays well formed.
  TDocPtr doc(NewHeadlessDoc());
  std::u16string text;
  for (const std::u16string& par : pars) text += par + u"\r";
  DocText(*doc).InsertPlainText(text, MakePos(0, 0), 0);
  return DocumentAsRtfText(*doc, false);
}

// The main-text paragraphs of a stored value.
std::vector<std::u16string> ParagraphsOf(const std::string& stored) {
  TDocPtr doc(NewHeadlessDoc());
  std::vector<std::u16string> pars;
  // An unreadable value gives an empty list, which the callers catch by checking the size before
  // they index.
  if (!LoadDocumentFromRtfText(*doc, stored, kMaxSavedSearchBytes, "test")) return pars;
  // GetStoryEnd is the last paragraph itself, not one past it, hence the "<=".
  for (int32_t p = 0; p <= DocCore(*doc).GetStoryEnd(stMain); ++p) {
    TTextRun run;
    run.Start = TCaretPos{MakePos(p, 0), 0, 0};
    run.Length = DocCore(*doc).GetParLength(p);
    std::u16string text;
    DocText(*doc).GetRunText(run, 0, text);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
    pars.push_back(text);
  }
  return pars;
}

// The setting and the list loaded from it are global. Both are reset before and after each test:
// ForgetSavedSearches drops the loaded list, so the next SavedSearchList reads the setting again.
// A test that assigns the setting must therefore call it afterwards.
class SavedSearches : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = GeneralOptions.SavedSearches;
    GeneralOptions.SavedSearches.clear();
    ForgetSavedSearches();
  }
  void TearDown() override {
    GeneralOptions.SavedSearches = Saved;
    ForgetSavedSearches();
  }
  std::string Saved;
};

TEST_F(SavedSearches, HeadersCarryTheFlagDigitsBeforeTheName) {
  // The first digit says how many flag digits follow; they are exact match, whole words, wildcards
  // and expanded. "41011UK" is thus four flags, 1 0 1 1, and then the name. Backward has no digit,
  // which is why "Words" is stored as 0 1 0 0.
  struct TCase {
    TSavedSearch Search;
    const char16_t* Header;
  } cases[] = {
      {Search(u"UK", soExactMatch | soWildcards, 1, u"colour", u"color"), u"41011UK"},
      {Search(u"Plain", 0, 0, u"x", u""), u"40000Plain"},
      {Search(u"Words", soWholeWords | soBackward, 0, u"the", u"a"), u"40100Words"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Header));
    const std::string stored = WriteSavedSearches({c.Search});
    // The stored value has to stay on a single line, so the RTF must come without its usual line
    // breaks.
    EXPECT_EQ(stored.find('\r'), std::string::npos);
    EXPECT_EQ(stored.find('\n'), std::string::npos);
    const std::vector<std::u16string> pars = ParagraphsOf(stored);
    // A search takes five paragraphs: the header, the find text at 1 and the replacement at 3,
    // each text followed by one more paragraph. More than five may come back, because the document
    // can end in a further paragraph.
    ASSERT_GE(pars.size(), 5u);
    EXPECT_EQ(pars[0], c.Header);
    EXPECT_EQ(pars[1], c.Search.FindText);
    EXPECT_EQ(pars[3], c.Search.ReplaceText);
    std::vector<TSavedSearch> back;
    ASSERT_TRUE(ReadSavedSearches(stored, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Name, c.Search.Name);
    // The direction is never kept.
    EXPECT_EQ(back[0].Options, c.Search.Options & ~soBackward);
    EXPECT_EQ(back[0].Expanded, c.Search.Expanded);
    EXPECT_EQ(back[0].FindText, c.Search.FindText);
    EXPECT_EQ(back[0].ReplaceText, c.Search.ReplaceText);
  }
}

// Here five flag digits follow the 5: 1 0 1 1 as usual and a 9 that is skipped, so the name is
// "Later" and not "9Later". The second group shows that both header lengths can stand in one
// value.
TEST_F(SavedSearches, AHeaderStartingWithFiveHasFiveFlagDigits) {
  const std::string stored =
      StoredParagraphs({u"510119Later", u"find", u"", u"repl", u"", u"40000Next", u"n", u"", u"", u""});
  std::vector<TSavedSearch> list;
  ASSERT_TRUE(ReadSavedSearches(stored, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, u"Later");
  EXPECT_EQ(list[0].Options, soExactMatch | soWildcards);
  EXPECT_EQ(list[0].Expanded, 1);
  EXPECT_EQ(list[0].FindText, u"find");
  EXPECT_EQ(list[1].Name, u"Next");
}

TEST_F(SavedSearches, CriteriaComeBackWithTheirUndefinedPropertiesUndefined) {
  TSavedSearch s = Search(u"Formats", 0, 1, u"", u"");
  s.FindCriteria.CharFormat[cpBold] = 1;
  // Zero is a defined value, "not italic", and must come back as such, distinct from a property
  // that was never set.
  s.FindCriteria.CharFormat[cpItalic] = 0;
  s.FindCriteria.CharFormat[cpLanguage] = 0x409;
  s.FindCriteria.StyleName = u"Heading 1";
  ParFormatSetProp(s.ReplaceCriteria.ParFormat, ppAlignment, 1);
  ParFormatSetProp(s.ReplaceCriteria.ParFormat, ppSpaceAfter, 240);
  s.ReplaceCriteria.StyleName = u"Quote";
  // Stored after a search full of criteria, this one shows that nothing carries over from one
  // group to the next.
  TSavedSearch plain = Search(u"Plain", 0, 0, u"a", u"b");
  std::vector<TSavedSearch> back;
  ASSERT_TRUE(ReadSavedSearches(WriteSavedSearches({s, plain}), back));
  ASSERT_EQ(back.size(), 2u);
  const TSavedSearch& f = back[0];
  EXPECT_TRUE(FindFormatsEqual(f.FindCriteria, s.FindCriteria));
  EXPECT_TRUE(FindFormatsEqual(f.ReplaceCriteria, s.ReplaceCriteria));
  // Going through a document could fill in default formats. Checking each property by itself names
  // the one that was wrongly defined, which the comparison above cannot do.
  for (int n = 0; n < CharPropCount; ++n) {
    if (n != cpBold && n != cpItalic && n != cpLanguage) {
      EXPECT_EQ(f.FindCriteria.CharFormat[n], UndefinedProp) << n;
    }
  }
  for (int n = 0; n < ParPropCount; ++n) {
    EXPECT_TRUE(ParFormatIsUndefined(f.FindCriteria.ParFormat, n)) << n;
    if (n != ppAlignment && n != ppSpaceAfter) {
      EXPECT_TRUE(ParFormatIsUndefined(f.ReplaceCriteria.ParFormat, n)) << n;
    }
  }
  // A search without criteria comes back without any.
  EXPECT_TRUE(back[1].FindCriteria.IsEmpty());
  EXPECT_TRUE(back[1].ReplaceCriteria.IsEmpty());
}

// Reading reports failure but still hands over the complete groups before the damage. In the first
// case B has three of its five paragraphs and is dropped, so only A remains; in "4000" one flag
// digit is missing.
TEST_F(SavedSearches, DamagedValuesKeepTheSearchesBeforeTheDamageAndStayStored) {
  const std::string good =
      WriteSavedSearches({Search(u"A", 0, 0, u"a", u""), Search(u"B", 0, 0, u"b", u""), Search(u"C", 0, 0, u"c", u"")});
  struct TCase {
    const char* Title;
    std::string Stored;
    std::vector<std::u16string> Names;
  } cases[] = {
      {"a group cut short", StoredParagraphs({u"40000A", u"a", u"", u"", u"", u"40000B", u"b", u""}), {u"A"}},
      {"a bad header", StoredParagraphs({u"40000A", u"a", u"", u"", u"", u"x", u"b", u"", u"", u""}), {u"A"}},
      {"a header too short", StoredParagraphs({u"40000A", u"a", u"", u"", u"", u"4000", u"", u"", u"", u""}), {u"A"}},
      {"not RTF", "plain text that is no document", {}},
      {"nested groups", std::string(5000, '{') + "\\rtf1 x" + std::string(5000, '}'), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Title);
    std::vector<TSavedSearch> list;
    EXPECT_FALSE(ReadSavedSearches(c.Stored, list));
    std::vector<std::u16string> names;
    for (const TSavedSearch& s : list) names.push_back(s.Name);
    EXPECT_EQ(names, c.Names);

    // Loaded from the setting, the list holds what was read, and saving
    // leaves the value alone until the user changes the list.
    GeneralOptions.SavedSearches = c.Stored;
    // Without this the list of the previous case would still be in memory and the new value would
    // not be read.
    ForgetSavedSearches();
    EXPECT_EQ(SavedSearchList().size(), c.Names.size());
    // Nothing has changed since loading, so the save must leave the damaged value byte for byte,
    // including the part that could not be read.
    SaveSavedSearches();
    EXPECT_EQ(GeneralOptions.SavedSearches, c.Stored);
    SavedSearchList().push_back(Search(u"New", 0, 0, u"n", u""));
    // Adding to the list directly does not go through any call that could note the change; it is
    // reported here so that the next save writes. The value is then rewritten whole, with the
    // searches that were rescued plus the new one.
    SavedSearchesChanged();
    SaveSavedSearches();
    std::vector<TSavedSearch> stored;
    EXPECT_TRUE(ReadSavedSearches(GeneralOptions.SavedSearches, stored));
    EXPECT_EQ(stored.size(), c.Names.size() + 1);
  }
  // A whole value is read whole, and sorted by name.
  std::vector<TSavedSearch> list;
  EXPECT_TRUE(ReadSavedSearches(good, list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].Name, u"C");
}

TEST_F(SavedSearches, ListIsSortedAndFoundIgnoringCase) {
  // Stored in the order beta, Alpha, so the order checked below must come from loading the list
  // and not from the stored value.
  GeneralOptions.SavedSearches =
      WriteSavedSearches({Search(u"beta", 0, 0, u"b", u""), Search(u"Alpha", 0, 0, u"a", u"")});
  ForgetSavedSearches();
  ASSERT_EQ(SavedSearchList().size(), 2u);
  EXPECT_EQ(SavedSearchList()[0].Name, u"Alpha");
  ASSERT_NE(FindSavedSearch(u"BETA"), nullptr);
  EXPECT_EQ(FindSavedSearch(u"BETA")->FindText, u"b");
  EXPECT_EQ(FindSavedSearch(u"gamma"), nullptr);
}

// Parts that are empty leave out their heading: the second search has no texts and shows only its
// style and options.
TEST_F(SavedSearches, DescriptionsListTextsCriteriaAndOptions) {
  TSavedSearch s = Search(u"UK", soExactMatch | soWholeWords, 1, u"colour", u"color");
  s.ReplaceCriteria.StyleName = u"Strong";
  EXPECT_EQ(DescribeSavedSearch(s),
            u"Find what:\r\ncolour\r\n\r\nReplace with:\r\ncolor\r\n\r\nApply \"Strong\" style to found text.\r\n\r\n"
            u"Options: whole words, exact match.");
  // Wildcards hide whole words; a search with nothing but a style.
  TSavedSearch w = Search(u"W", soWholeWords | soWildcards, 0, u"", u"");
  w.FindCriteria.StyleName = u"Heading 1";
  EXPECT_EQ(DescribeSavedSearch(w), u"\r\nSearch for \"Heading 1\" style.\r\n\r\nOptions: use wildcards.");
}

// The part before the first bar is the batch's name, the rest are its searches. An empty part
// between two bars is kept as an empty name, so positions do not shift, and an entry without a bar
// has no searches.
TEST_F(SavedSearches, BatchEntriesSplitAtTheBar) {
  EXPECT_EQ(BatchName(u"Tidy|Quotes|Spaces"), u"Tidy");
  EXPECT_EQ(BatchName(u"Alone"), u"Alone");
  EXPECT_EQ(BatchSearches(u"Tidy|Quotes|Spaces"), (std::vector<std::u16string>{u"Quotes", u"Spaces"}));
  EXPECT_EQ(BatchSearches(u"Tidy||x"), (std::vector<std::u16string>{u"", u"x"}));
  EXPECT_TRUE(BatchSearches(u"Alone").empty());
}

TEST_F(SavedSearches, ManyStoredSearchesLoadWithinTheBound) {
  std::vector<TSavedSearch> many;
  // The temporary string behind c_str() lives until the end of this statement, by which time
  // Search has copied it into Name.
  for (int i = 0; i < 300; ++i) many.push_back(Search(Utf8ToUtf16("S" + std::to_string(i)).c_str(), 0, 0, u"f", u"r"));
  std::vector<TSavedSearch> back;
  EXPECT_TRUE(ReadSavedSearches(WriteSavedSearches(many), back));
  EXPECT_EQ(back.size(), many.size());
  // The fuzz inputs are read, written and read back the same.
  EXPECT_TRUE(RunSavedSearchesFuzzInput(WriteSavedSearches(many)));
  EXPECT_FALSE(RunSavedSearchesFuzzInput("{\\rtf1 damaged"));
}

}  // namespace

namespace {

// Damaged inputs may fail to read, so the result is not demanded of each file; the aim is that
// every one is processed without a crash or runaway.
TEST(SavedSearchesFuzzInputs, SeedsAndCrashesReadWithinTheirBounds) {
  int whole = 0;
  for (const char* folder : {"/tools/fuzz/seeds/savedsearches", "/tools/fuzz/crashes/savedsearches"}) {
    for (const std::string& f : FilesInFolder(SourceDir() + folder)) {
      SCOPED_TRACE(f);
      std::ifstream in(f, std::ios::binary);
      // The extra parentheses around the first iterator keep this from being parsed as a function
      // declaration.
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (RunSavedSearchesFuzzInput(bytes)) ++whole;
    }
  }
  // At least one input must read whole, which also makes the test fail when the folders are empty.
  EXPECT_GT(whole, 0);
}

}  // namespace
