#include "document/editing/statistics/WordFrequencies.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/WordListServices.h"
#include "foundation/core/CharClasses.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/FakeDocServices.h"

namespace wordfrequenciestest {

namespace {

// Records the progress the table shows.
class TProgressLog : public NullMainWindowService {
 public:
  void BeginProgress(int32_t maximum, const char*) override {
    ++Begun;
    Maximum = maximum;
  }
  void SetProgress(int32_t position) override { Positions.push_back(position); }
  void EndProgress(bool) override { ++Ended; }
  int Begun = 0, Ended = 0;
  int32_t Maximum = 0;
  std::vector<int32_t> Positions;
};

class WordFrequencyTable : public ::testing::Test {
 protected:
  WordFrequencyTable() : Language(GetDefaultCharFormat()[cpLanguage]) {
    InitCharClasses();
    SetApostropheIsDelimiter(0);
    SetDefaultFormatLanguage(0x0409);
    SetMainWindowService(&Progress);
  }
  ~WordFrequencyTable() override {
    SetMainWindowService(nullptr);
    SetDefaultFormatLanguage(Language);
    InitCharClasses();
  }
  // Every entry of the table with its number of occurrences.
  static std::map<std::string, int32_t> Table(TDoc& doc) {
    std::map<std::string, int32_t> out;
    const TWordFrequencyCache& cache = *DocInfo(doc).WordFrequencyCache;
    for (int i = 0; i < cache.Entries.Count(); ++i) {
      const auto run = static_cast<size_t>(reinterpret_cast<intptr_t>(cache.Entries.Objects(i)));
      out[cache.Entries[i]] = cache.Occurrences[run].Count;
    }
    return out;
  }
  int32_t Language;
  TFakeDocHost host;
  TProgressLog Progress;
};

TEST_F(WordFrequencyTable, FixtureCountedByHand) {
  // Words: The 3, red 3, fox 3, ran 2, sat 1.  Repeated phrases: "red fox"
  // 3, "red fox ran" 2, "fox ran" 2 (always inside "red fox ran", so it
  // goes); phrases that begin with "the" go, as do those seen once.
  TUndoTestDoc d("The red fox ran. The red fox ran.\nThe red fox sat.");
  TDoc& doc = d.Doc();
  ASSERT_TRUE(WordFrequencies(doc));
  const std::map<std::string, int32_t> expected = {{"The", 3}, {"fox", 3},     {"ran", 2},        {"red", 3},
                                                   {"sat", 1}, {"red fox", 3}, {"red fox ran", 2}};
  EXPECT_EQ(Table(doc), expected);
  EXPECT_EQ(DocInfo(doc).WordFrequencyCache->Language, 0x0409);
  // Each run lies in document order.
  const TWordFrequencyCache& cache = *DocInfo(doc).WordFrequencyCache;
  int at = 0;
  ASSERT_TRUE(cache.Entries.Find("red fox", at));
  const auto run = static_cast<size_t>(reinterpret_cast<intptr_t>(cache.Entries.Objects(at)));
  const TWordRecord expectedPlaces[] = {{0, 4, 11, 0, 1, 0}, {0, 21, 28, 0, 1, 0}, {1, 4, 11, 0, 1, 0}};
  // The records are packed: their fields are compared as copies.
  for (size_t k = 0; k < 3; ++k) {
    const TWordRecord& r = cache.Occurrences[run + k].Word;
    EXPECT_EQ(int64_t{r.Par}, int64_t{expectedPlaces[k].Par}) << k;
    EXPECT_EQ(int64_t{r.First}, int64_t{expectedPlaces[k].First}) << k;
    EXPECT_EQ(int64_t{r.End}, int64_t{expectedPlaces[k].End}) << k;
  }
  // Progress over the whole scale, ended once.
  EXPECT_EQ(Progress.Begun, 1);
  EXPECT_EQ(Progress.Ended, 1);
  EXPECT_EQ(Progress.Maximum, 410);
  ASSERT_FALSE(Progress.Positions.empty());
  EXPECT_EQ(Progress.Positions.front(), 0);
}

// Spellings that differ only in case are one entry, written as the text
// writes it most often, lower case on a tie; a longer phrase covers a
// shorter one in any case.
TEST_F(WordFrequencyTable, CaseDoesNotSplitEntries) {
  TUndoTestDoc d("Big dogs bark. Big DOGS run.\nBig dogs bark at big dogs.");
  TDoc& doc = d.Doc();
  ASSERT_TRUE(WordFrequencies(doc));
  const std::map<std::string, int32_t> expected = {{"Big", 4}, {"dogs", 4},     {"bark", 2},         {"run", 1},
                                                   {"at", 1},  {"Big dogs", 4}, {"Big dogs bark", 2}};
  EXPECT_EQ(Table(doc), expected);
  // "dogs bark" lies inside "Big dogs bark" wherever it occurs: it goes.
  TUndoTestDoc tie("Dogs bark. dogs run.");
  ASSERT_TRUE(WordFrequencies(tie.Doc()));
  EXPECT_EQ(Table(tie.Doc()), (std::map<std::string, int32_t>{{"dogs", 2}, {"bark", 1}, {"run", 1}}));
}

TEST_F(WordFrequencyTable, EnglishFillerWordsEndPhrases) {
  struct TCase {
    const char* Text;
    const char* Phrase;
    bool Kept;
  };
  const TCase cases[] = {
      {"cut the cake. cut the cake.", "cut the", false},      // ends with a filler
      {"Or else now. Or else now.", "Or else", false},        // begins with one, any case
      {"to win big. to win big.", "to win big", true},        // "to" with more than two words
      {"to win. to win.", "to win", false},                   // but not with two
      {"To win the. To win the.", "To win the", false},       // nor with a filler at the end
      {"going to win. going to win.", "going to win", true},  // fillers inside are fine
  };
  for (const TCase& c : cases) {
    TUndoTestDoc d(c.Text);
    ASSERT_TRUE(WordFrequencies(d.Doc())) << c.Text;
    EXPECT_EQ(Table(d.Doc()).count(c.Phrase) == 1, c.Kept) << c.Text;
  }
}

TEST_F(WordFrequencyTable, ALongerPhraseDroppedItselfDoesNotHideAShorterOne) {
  // "The big dog" covers every "big dog" but begins with "the": both
  // would go if the shorter one were measured against it.
  TUndoTestDoc d("The big dog ran. The big dog sat.");
  ASSERT_TRUE(WordFrequencies(d.Doc()));
  const std::map<std::string, int32_t> table = Table(d.Doc());
  EXPECT_EQ(table.count("The big dog"), 0u);
  ASSERT_EQ(table.count("big dog"), 1u);
  EXPECT_EQ(table.at("big dog"), 2);
}

// A view that hides one paragraph.
class THidingView : public NullDocViewService {
 public:
  bool IsParHidden(TDoc&, int32_t par) override { return par == Hidden; }
  int32_t Hidden = -1;
};

TEST_F(WordFrequencyTable, HiddenParagraphsAreLeftOut) {
  THidingView view;
  SetDocViewService(&view);
  TUndoTestDoc d("red fox. red fox.\nred fox red fox.\nred fox.");
  view.Hidden = 1;
  const bool built = WordFrequencies(d.Doc());
  SetDocViewService(nullptr);
  ASSERT_TRUE(built);
  const std::map<std::string, int32_t> table = Table(d.Doc());
  EXPECT_EQ(table.at("red fox"), 3);
  EXPECT_EQ(table.at("fox"), 3);
}

TEST_F(WordFrequencyTable, EntriesOfTheOverusedWordsListAreMarkedAndKept) {
  TOverusedWords_LangData& data = *GetOptionsHolder()->GetOverusedWordsData(0x0409);
  const std::string kept = data.UserWords2.Text();
  data.UserWords2.Add("big deal");
  data.UserWords2.Add("fox");
  // "big deal" is seen once and would go; "red fox" is not listed.
  TUndoTestDoc d("A big deal. A red fox. A red fox.");
  const bool built = WordFrequencies(d.Doc());
  data.UserWords2.SetText(kept);
  ASSERT_TRUE(built);
  const TWordFrequencyCache& cache = *DocInfo(d.Doc()).WordFrequencyCache;
  const std::map<std::string, bool> listed = {{"big deal", true}, {"fox", true}, {"red fox", false}, {"big", false}};
  for (const auto& [text, marked] : listed) {
    int at = 0;
    ASSERT_TRUE(cache.Entries.Find(text, at)) << text;
    const auto run = static_cast<size_t>(reinterpret_cast<intptr_t>(cache.Entries.Objects(at)));
    EXPECT_EQ(cache.Occurrences[run].Word.Listed != 0, marked) << text;
  }
}

TEST_F(WordFrequencyTable, ReusedUntilAnEditOrAnUndo) {
  TUndoTestDoc d("one two. one two.");
  TDoc& doc = d.Doc();
  ASSERT_TRUE(WordFrequencies(doc));
  const TWordFrequencyCache* built = DocInfo(doc).WordFrequencyCache.get();
  ASSERT_TRUE(WordFrequencies(doc));
  EXPECT_EQ(DocInfo(doc).WordFrequencyCache.get(), built);
  EXPECT_EQ(Progress.Begun, 1);

  DocSelection(doc).Caret = TCaretPos{};
  DocSelection(doc).Caret.Pos = MakePos(0, 3);
  TInsertNote_Options note;
  note.Story = stFootnotes;
  RunOperation(doc, [&] { DocNotes(doc).InsertNote(note); });
  ASSERT_TRUE(WordFrequencies(doc));
  EXPECT_EQ(Progress.Begun, 2);
  DocUndo(doc).Undo();
  ASSERT_TRUE(WordFrequencies(doc));
  EXPECT_EQ(Progress.Begun, 3);
  EXPECT_EQ(Table(doc).at("one two"), 2);
}

TEST_F(WordFrequencyTable, EscStopsTheWorkAndFreesTheTable) {
  // Stopping at each poll in turn: every stop ends the progress and leaves
  // no table behind.
  for (int stopAt = 1; stopAt <= 4; ++stopAt) {
    TUndoTestDoc d("a b c. a b c.\nd e f. d e f.");
    int polls = 0;
    EXPECT_FALSE(WordFrequencies(d.Doc(), [&] { return ++polls < stopAt; })) << stopAt;
    EXPECT_EQ(polls, stopAt);
    EXPECT_FALSE(DocInfo(d.Doc()).WordFrequencyCache) << stopAt;
    EXPECT_EQ(Progress.Begun, Progress.Ended) << stopAt;
  }
}

}  // namespace

}  // namespace wordfrequenciestest
