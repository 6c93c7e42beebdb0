/*
 * Checks how languages are named, listed, remembered and offered for choice, and how characters
 * are mapped between keyboard layouts. The history tests each build a TLangManager of their own,
 * while the full language list is read from the shared one behind GetLangManager. Settings and
 * spellcheckers are replaced by fakes held in memory, so that what Init reads and SaveHistory
 * writes can be compared exactly. The layout tests run on layout names set by their fixture, and
 * refresh their TLayoutManager before asking it anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/texts/LangManager.h"
#include "foundation/texts/LayoutManager.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/seams/SpellcheckService.h"
#include "platform/base/Locales.h"
#include "tests/support/ScopedSeam.h"

namespace {

// The lists carry each language id in the object slot, an integer in place of a pointer; it is
// taken out unsigned to compare with the id constants.
uint32_t Id(const TStringList& l, int i) { return static_cast<uint32_t>(TList::ItemToInt(l.Objects(i))); }

std::vector<uint32_t> RecentIds(const TLangManager& m) {
  std::vector<uint32_t> out;
  for (int i = 0; i < m.Recent.Count(); ++i) out.push_back(static_cast<uint32_t>(m.Recent.IntItem(i)));
  return out;
}

class TFakeSpellcheckers : public NullSpellcheckService {
 public:
  bool HasSpellchecker(uint32_t lang) override { return lang == 0x407; }
  // The order is from last to first: the ids end up in the history as if each were put at the
  // front in turn, so 0x40C comes out before 0x407.
  std::vector<uint32_t> InstalledLanguagesLastFirst() override { return {0x407, 0x40C}; }
};

TEST(LangManager, NamesOfKnownUnknownAndNoLanguage) {
  EXPECT_EQ(LanguageName(langNone), "<none>");
  EXPECT_EQ(LanguageName(langUndefined), "<none>");
  EXPECT_EQ(LanguageName(5000), "<Unknown language (5000)>");
  EXPECT_EQ(LanguageName(0x409), "English (United States)");
  EXPECT_EQ(LanguageName(0x0C0C), "French (Canada)");
  EXPECT_EQ(LanguageName(1142), "Latin");  // the system names no Latin
}

TEST(LangManager, ListsEveryLanguageOnceSortedByName) {
  const TStringList& all = GetLangManager()->Languages;
  ASSERT_GT(all.Count(), 200);
  std::set<uint32_t> ids;
  for (int i = 0; i < all.Count(); ++i) {
    // The insertion reports false for an id that is already in the set, which is how a language
    // listed twice shows up.
    EXPECT_TRUE(ids.insert(Id(all, i)).second) << all[i];
  }
  for (int i = 1; i < all.Count(); ++i) {
    std::string a = all[i - 1], b = all[i];
    // The order to be checked ignores case, so copies are lowered byte by byte. The cast to
    // unsigned char is needed because std::tolower is undefined for negative values, which the
    // bytes of accented letters may be.
    for (auto* s : {&a, &b})
      for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_LE(a, b);
  }
  // A language whose first sublanguage the system lacks is still found.
  EXPECT_TRUE(ids.count(0x083C));  // Irish (Ireland)
  EXPECT_TRUE(ids.count(1142));
  // The low ten bits of an id are its language and the rest its sublanguage: 0x047F is 127 with 1,
  // and 0x083C above is 0x3C with 2.
  EXPECT_FALSE(ids.count(0x047F));  // language 127 is skipped
}

TEST(LangManager, HistoryKeepsTheMostRecentEightAndNeverNone) {
  TLangManager m;
  for (uint32_t id : {0x401u, 0x402u, 0x403u}) m.AddToHistory(id);
  EXPECT_EQ(RecentIds(m), (std::vector<uint32_t>{0x403, 0x402, 0x401}));
  m.AddToHistory(0x401);  // third moves to the front
  EXPECT_EQ(RecentIds(m), (std::vector<uint32_t>{0x401, 0x403, 0x402}));
  // Six ids on top of three make nine, so 0x402 is already gone after this loop. Adding 0x40A then
  // pushes out 0x403, while 0x401 survives because it was used again.
  for (uint32_t id = 0x404; id <= 0x409; ++id) m.AddToHistory(id);
  EXPECT_EQ(m.Recent.Count(), 8);
  m.AddToHistory(0x40A);  // the ninth drops the oldest
  EXPECT_EQ(RecentIds(m), (std::vector<uint32_t>{0x40A, 0x409, 0x408, 0x407, 0x406, 0x405, 0x404, 0x401}));
  m.AddToHistory(langNone);
  EXPECT_EQ(m.Recent.Count(), 8);
  EXPECT_EQ(RecentIds(m)[0], 0x40Au);
}

// A settings store over a map of "section/key" values that records writes.
class TMapSettings : public TSettingsStorage {
 public:
  std::map<std::string, int32_t> Values;
  std::vector<std::string> Written;
  // The section chosen here is the first half of the key for the reads and writes that follow, so
  // it has to be selected before them.
  void SelectSection(std::string_view name) override { FSection = std::string(name); }
  // A stored value is brought into the caller's range, but a missing one gives the default as it
  // stands, unclamped.
  int32_t ReadInteger(std::string_view name, int32_t minimum, int32_t maximum, int32_t def) override {
    auto it = Values.find(FSection + "/" + std::string(name));
    return it == Values.end() ? def : std::clamp(it->second, minimum, maximum);
  }
  void WriteInteger(std::string_view name, int32_t value) override {
    Written.push_back(FSection + "/" + std::string(name) + "=" + std::to_string(value));
  }

 private:
  std::string FSection;
};

TEST(LangManager, HistoryFromTheSettingsOrFromTheSpellcheckers) {
  TLangManager m;
  {
    TFakeSpellcheckers spell;
    // Declared after the fake, the seam is destroyed before it and so does not outlive the object
    // it points to.
    const TScopedSeam spellSeam(SetSpellcheckService, GetSpellcheckService, &spell);
    TMapSettings empty;
    m.Init(&empty);  // no history yet
    // The user's language is the oldest entry and the spellcheckers' languages stand in front of
    // it.
    EXPECT_EQ(RecentIds(m), (std::vector<uint32_t>{0x40C, 0x407, UserDefaultLanguage()}));
  }

  TMapSettings settings;
  settings.Values = {{"LangHistory/Count", 3}, {"LangHistory/A", 0x407}, {"LangHistory/B", 0x40C}};
  m.Init(&settings);  // "C" is missing: the user's language
  EXPECT_EQ(RecentIds(m), (std::vector<uint32_t>{0x407, 0x40C, UserDefaultLanguage()}));
  settings.Values["LangHistory/Count"] = 20;  // at most 8 are read
  settings.Values["LangHistory/H"] = 0x410;
  m.Init(&settings);
  // The keys A to H stand for eight entries. A, B and H are stored, C to G all fall back to the
  // user's language, and a repeated language is kept once, which leaves four with H last.
  EXPECT_EQ(m.Recent.Count(), 4);
  EXPECT_EQ(RecentIds(m)[3], 0x410u);

  TMapSettings out;
  m.SaveHistory(out);
  // One write for the count and one for each of the four entries. Ids are written in decimal, so
  // 0x407 appears as 1031.
  ASSERT_EQ(out.Written.size(), 5u);
  EXPECT_EQ(out.Written[0], "LangHistory/Count=4");
  EXPECT_EQ(out.Written[1], "LangHistory/A=1031");
}

TEST(LangManager, FillLanguageListPutsRecentNoneAllThenTheCurrent) {
  TLangManager m;
  m.Languages.Add("English (United States)", TList::IntToItem(0x409));
  m.Languages.Add("German (Germany)", TList::IntToItem(0x407));
  m.AddToHistory(0x407);
  TStringList list;
  m.FillLanguageList(list, true, 0x0C0C);  // a language this manager lacks
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list[0], "German (Germany)");
  EXPECT_EQ(Id(list, 1), langNone);
  EXPECT_EQ(list[1], "<none>");
  EXPECT_EQ(Id(list, 2), 0x409u);
  EXPECT_EQ(Id(list, 4), 0x0C0Cu);
  EXPECT_EQ(list[4], "French (Canada)");
  m.FillLanguageList(list, false, 0x409);  // already listed
  // The list is filled afresh, as the five entries of the call before are gone. A current language
  // that is already listed, or langUndefined below, adds no line.
  EXPECT_EQ(list.Count(), 3);
  m.FillLanguageList(list, false, langUndefined);
  EXPECT_EQ(list.Count(), 3);

  TBitmap bmp(200, 20);
  bmp.Canvas().Brush.Color = 0xFFFFFF;
  m.DrawLanguageItem(0x407, bmp.Canvas(), true, Rect(0, 0, 200, 20));
  // The item covers rows 0 to 19. Inverting white gives black in row 18, and row 19 keeps the
  // background.
  EXPECT_EQ(bmp.Pixel(100, 18), 0x000000u);  // the separator band is inverted
  EXPECT_EQ(bmp.Pixel(100, 19), 0xFFFFFFu);
  EXPECT_EQ(TLangManager::AutoCorrectExtrasIndex(12), 0);
  EXPECT_EQ(TLangManager::AutoCorrectExtrasIndex(10), 1);
  EXPECT_EQ(TLangManager::AutoCorrectExtrasIndex(9), -1);
}

struct LayoutTest : ::testing::Test {
  // The names apply to the whole process and not to one manager, so they must be put back or later
  // tests would see these three layouts.
  void SetUp() override { SetKeyboardLayoutNames("us,de,ru", ""); }
  void TearDown() override { SetKeyboardLayoutNames("", ""); }
};

TEST_F(LayoutTest, InstalledLayoutsAndTheirLanguages) {
  TLayoutManager m;
  m.Refresh();
  ASSERT_EQ(m.Count(), 3);
  EXPECT_EQ(m.Layout(0) & 0xFFFF, 0x409u);
  EXPECT_EQ(m.Layout(1) & 0xFFFF, 0x407u);
  EXPECT_EQ(m.Layout(2) & 0xFFFF, 0x419u);
  EXPECT_EQ(m.Current, 0);
  EXPECT_EQ(m.IndexOfLanguage(0x419), 2);
  // The fallback means that a result of 0 does not tell whether the language was found.
  EXPECT_EQ(m.IndexOfLanguage(0x40C), 0);  // none: the current one
  EXPECT_EQ(KeyboardLayoutCodePage(), 1252u);
  SetKeyboardLayoutNames("ru,us", "");
  // The code page follows the first name at once, with no manager refreshed in between.
  EXPECT_EQ(KeyboardLayoutCodePage(), 1251u);
}

TEST_F(LayoutTest, MapsACharacterThroughItsKeyIntoAnotherLayout) {
  TLayoutManager m;
  m.Refresh();
  // The handles come in the order of the fixture's names, which the cases below depend on.
  const TKeyboardLayout us = m.Layout(0), de = m.Layout(1), ru = m.Layout(2);
  // A character is traced to its key, with or without Shift, in the first layout, and the same key
  // is read in the second. Shift+2 types @ on the US layout and a double quote on the German one;
  // the German ü sits on the US [ key.
  struct TCase {
    char16_t C;
    TKeyboardLayout From, To;
    char16_t Expected;
  } cases[] = {
      {u'y', us, de, u'z'},          {u'Z', us, de, u'Y'},          {u'@', us, de, u'"'},
      {u'q', us, ru, u'\u0439'},     {u'\u0444', ru, us, u'a'},     {u'\u00fc', de, us, u'['},
      {u'\u00fc', us, de, u'\u00fc'},  // the source cannot type it: unchanged
      {u'\u4e00', ru, us, u'\u4e00'},
      {u'a', us, 0x7FFF0409, u'a'},   // no such layout
  };
  for (const auto& t : cases)
    EXPECT_EQ(TLayoutManager::MapCharToLayout(t.C, t.From, t.To), t.Expected) << int(t.C);
}

}  // namespace
