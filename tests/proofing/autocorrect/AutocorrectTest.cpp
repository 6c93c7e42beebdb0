// AutoCorrect: the word-list coding, the language options with their
// settings, the replacement matcher and its format tags, and the typing
// rules run on documents as operation 25.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/text/EditFlags.h"
#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/editing/clipboard/ClipboardIo.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/lists/ListOperations.h"
#include "foundation/core/CharClasses.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/managers/FontManager.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/base/SysUtils.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/autocorrect/AutocorrectTyping.h"
#include "platform/input/KeyState.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestDocBuilder.h"

namespace autocorrecttest {

namespace {

std::u16string U(std::string_view s) { return Utf8ToUtf16(s); }
std::string S(std::u16string_view s) { return Utf16ToUtf8(s); }

// ---------------------------------------------------------------- coding

TEST(AutocorrectWordLists, PrefixCodingExpandsAsTheListsAreWritten) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Coded, Expanded;
  };
  const TCase cases[] = {
      {"the en dash taken from the line before",
       {"- \t\xE2\x80\x93 ", "--\t\x10", "...\t\x0F\xA6"},
       {"- \t\xE2\x80\x93 ", "--\t\xE2\x80\x93", "...\t\xE2\x80\xA6"}},
      {"a code longer than the field takes all of it", {"ab\tcd", "\x1Fx\t\x1Fy"}, {"ab\tcd", "abx\tcdy"}},
      {"a line that is only a code", {"abcdef", "\x10"}, {"abcdef", "abc"}},
      {"codes 13 and 32 are text; 14 takes one unit",
       {"xyz",
        "\x0D"
        "a",
        " b",
        "\x0E"
        "c"},
       {"xyz",
        "\x0D"
        "a",
        " b", " c"}},
      {"a second tab stays in field 2",
       {"k\ta\tb",
        "\x0Ey\t\x0F"
        "c"},
       {"k\ta\tb", "ky\ta\tc"}},
      {"a line without a tab empties the field 2 before", {"k\tval", "k2", "k3\t\x0Fz"}, {"k\tval", "k2", "k3\tz"}},
      {"one line is left alone",
       {"\x0F"
        "abc"},
       {"\x0F"
        "abc"}},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> lines = c.Coded;
    ExpandPrefixCoding(lines);
    EXPECT_EQ(lines, c.Expanded) << c.Name;
  }
}

TEST(AutocorrectWordLists, EveryBuiltInListSurvivesTheEncoder) {
  for (const char* name : {"RplcTxt_Def", "RplcTxt_9", "OtherEx_9", "CapSentEx_9", "Ordinals_9"}) {
    const std::vector<std::string> lines = LoadWordListResource(name);
    ASSERT_FALSE(lines.empty()) << name;
    std::vector<std::string> coded = lines;
    EncodePrefixCoding(coded);
    std::vector<std::string> back = coded;
    ExpandPrefixCoding(back);
    EXPECT_EQ(back, lines) << name;
  }
  // The replacement list's defaults, in full.
  const std::vector<std::string> def = LoadWordListResource("RplcTxt_Def");
  ASSERT_EQ(def.size(), 8u);
  EXPECT_EQ(def[0], "(c)\t\xC2\xA9");
  EXPECT_TRUE(LoadWordListResource("NoSuchList_9").empty());
}

// ---------------------------------------------------------------- options

// A settings store over a map, for hand-edited sections.
class TMapStore : public TSettingsStorage {
 public:
  std::map<std::string, std::string> Values;  // "section/key"
  void SelectSection(std::string_view name) override { FSection = std::string(name); }
  int32_t ReadInteger(std::string_view name, int32_t minimum, int32_t maximum, int32_t def) override {
    const auto it = Values.find(FSection + "/" + std::string(name));
    if (it == Values.end()) return def;
    int32_t v = def;
    if (!ParseSettingsInteger(it->second, v)) return def;
    return std::clamp(v, minimum, maximum);
  }
  std::string ReadValue(std::string_view name, const std::string& def) override {
    const auto it = Values.find(FSection + "/" + std::string(name));
    return it == Values.end() ? def : it->second;
  }
  void WriteValue(std::string_view name, std::string_view value) override {
    Values[FSection + "/" + std::string(name)] = std::string(value);
  }
  void WriteInteger(std::string_view name, int32_t value) override { WriteValue(name, std::to_string(value)); }

 private:
  std::string FSection;
};

std::string Replacement(const TAutocorrectLangOptions& o, std::string_view key) {
  const int32_t i = o.FindReplacement(U(key));
  return i < 0 ? "<none>" : S(o.GetReplacement(i).Replacement);
}

TEST(AutocorrectOptions, SettingsAddChangeAndRemoveBuiltInEntries) {
  TMapStore store;
  store.Values["Autocorrect\\9/RplcTxt"] = "teh\tTHE||x2\tx[[2^^||||\tno key";
  store.Values["Autocorrect\\9/RplcTxt_Rmv"] = "adn\tand";
  store.Values["Autocorrect\\9/OtherEx"] = "Kestrane";
  store.Values["Autocorrect\\9/OtherEx_Rmv"] = "dB";
  TAutocorrectLangOptions o(9, store);
  // The user's line wins over the built-in one with its key; a removed
  // built-in entry is gone; the rest of the built-in list stays.
  EXPECT_EQ(Replacement(o, "teh"), "THE");
  EXPECT_EQ(Replacement(o, "adn"), "<none>");
  EXPECT_EQ(Replacement(o, "wiht"), "with");
  // A stored "^^" reads as the superscript tag.
  EXPECT_EQ(Replacement(o, "x2"), "x[[2[sup]");
  EXPECT_TRUE(o.IsOtherException(u"Kestrane"));
  EXPECT_FALSE(o.IsOtherException(u"dB"));
  EXPECT_TRUE(o.IsOtherException(u"GHz"));
}

TEST(AutocorrectOptions, HandEditedSectionsAreClampedOrSkipped) {
  TMapStore store;
  store.Values["Autocorrect\\9/Quotes"] = "9";
  std::string huge(10000, 'k');
  store.Values["Autocorrect\\9/RplcTxt"] = huge +
                                           "\tlong||||||\x01\x02\tctl||a\x03"
                                           "b\tc||\tlead";
  TAutocorrectLangOptions o(9, store);
  EXPECT_EQ(o.Quotes, 3);
  // The 10,000-character key is no shortcut: the window read back from the
  // caret stays short.
  EXPECT_LT(o.LongestKey(), 300);
  EXPECT_EQ(Replacement(o, huge), "<none>");
  EXPECT_EQ(Replacement(o, "ab"), "c");
  // The language defaults: German and French quote styles.
  TMapStore empty;
  EXPECT_EQ(TAutocorrectLangOptions(7, empty).Quotes, 2);
  EXPECT_EQ(TAutocorrectLangOptions(12, empty).Quotes, 1);
  EXPECT_EQ(TAutocorrectLangOptions(12, empty).Flags, 0x7FFFFFFDu);
  // A language without its own list gets the default replacements.
  EXPECT_EQ(Replacement(TAutocorrectLangOptions(30, empty), "(tm)"), "\xE2\x84\xA2");
}

TEST(AutocorrectOptions, SpacingSetsKeepTheUsersChangesAsDifferences) {
  // "$" (no space after it in English) toggled out, "," toggled in; a
  // character outside the rule characters is ignored.
  TMapStore store;
  store.Values["Autocorrect\\9/SL"] = "$,x";
  store.Values["Autocorrect\\9/SR"] = "\xE2\x80\x9D";  // ”
  TAutocorrectLangOptions o(9, store);
  EXPECT_FALSE(o.InNoSpaceAfter(u'$'));
  EXPECT_TRUE(o.InNoSpaceAfter(u','));
  EXPECT_FALSE(o.InNoSpaceAfter(u'x'));
  EXPECT_FALSE(o.InNoSpaceBefore(u'\u201D'));
  EXPECT_TRUE(o.InNoSpaceAfter(u' ')) << "the spaces stay in both sets";
  TMapStore out;
  o.WriteSettings(out);
  EXPECT_EQ(out.Values["Autocorrect\\9/SL"], "$,") << "the default's members first";
  EXPECT_EQ(out.Values["Autocorrect\\9/SR"], "\xE2\x80\x9D");
  // Unchanged sets write nothing.
  TMapStore none, written;
  TAutocorrectLangOptions plain(9, none);
  plain.WriteSettings(written);
  EXPECT_EQ(written.Values.count("Autocorrect\\9/SL"), 0u);
  EXPECT_EQ(written.Values.count("Autocorrect\\9/SR"), 0u);
  // French typography: a space inside guillemets and before "!".
  TAutocorrectLangOptions fr(12, none);
  EXPECT_FALSE(fr.InNoSpaceAfter(u'\u00AB'));
  EXPECT_FALSE(fr.InNoSpaceBefore(u'!'));
  EXPECT_TRUE(plain.InNoSpaceAfter(u'\u00AB'));
  EXPECT_TRUE(plain.InNoSpaceBefore(u'!'));
}

TEST(AutocorrectOptions, NonBreakingSpacesAndLigatures) {
  TMapStore none;
  TAutocorrectLangOptions fr(12, none);
  EXPECT_EQ(fr.NonBreakingSpaceFor(u'!'), u'\u00A0');
  fr.Flags2 |= af2ThinBeforeMarks | af2ThinBeforeColon;
  EXPECT_EQ(fr.NonBreakingSpaceFor(u'!'), u'\u202F');
  EXPECT_EQ(fr.NonBreakingSpaceFor(u':'), u'\u202F');
  EXPECT_EQ(fr.NonBreakingSpaceFor(u'\u00AB'), u'\u00A0');
  fr.Flags2 &= static_cast<uint8_t>(~af2NoBreakSpaces);
  EXPECT_EQ(fr.NonBreakingSpaceFor(u'!'), u' ');
  const struct {
    const char* Word;
    const char* Joined;
  } cases[] = {
      {"oeuvre", "\xC5\x93uvre"},
      {"Oeuvre", "\xC5\x92uvre"},
      {"caecum",
       "c\xC3\xA6"
       "cum"},
      {"coefficient", "coefficient"},
      {"foehn", "foehn"},
      {"FOEHN", "FOEHN"},
      {"loessique", "l\xC5\x93ssique"},
      {"boeuf", "b\xC5\x93uf"},
  };
  for (const auto& c : cases) EXPECT_EQ(S(fr.ApplyLigatures(U(c.Word))), c.Joined) << c.Word;
  fr.Flags &= ~0x1000u;
  EXPECT_EQ(S(fr.ApplyLigatures(u"oeuvre")), "oeuvre") << "French ligatures need their switch";
}

TEST(AutocorrectOptions, OneOrderForSortingAndSearching) {
  // Keys that a case-sensitive sort puts apart from their case-insensitive
  // place are all found.
  TAutocorrectLangOptions o(9, {u"Zz\t1", u"aa\t2", u"B\t3", u"_x\t4", u"b2\t5"}, {}, {}, {});
  for (const char* key : {"zz", "AA", "b", "_X", "B2"}) EXPECT_NE(o.FindReplacement(U(key)), -1) << key;
  o.SetReplacement(u"Ab", u"6");
  EXPECT_EQ(Replacement(o, "ab"), "6");
  o.SetReplacement(u"aa", u"7");
  EXPECT_EQ(Replacement(o, "aa"), "7");
  EXPECT_EQ(o.ReplacementCount(), 6);
}

TEST(AutocorrectOptions, MatchOrdinal) {
  TMapStore store;
  const TAutocorrectLangOptions en(9, store);
  const struct {
    const char* Word;
    int32_t Suffix;
  } cases[] = {{"21st", 2}, {"111th", 2}, {"11st", 0}, {"101st", 2}, {"1st", 2},  {"3rd", 2},
               {"3th", 0},  {"22ND", 2},  {"12", 0},   {"th", 0},    {"XXth", 2}, {"XXXIth", 0}};
  for (const auto& c : cases) EXPECT_EQ(en.MatchOrdinal(U(c.Word)), c.Suffix) << c.Word;
  // French: Roman numerals with lower-case suffixes, but not the words
  // that look like them.
  const TAutocorrectLangOptions fr(12, {}, {}, {}, {u"1er", u"2e", u"1re", u"0e", u"2es"});
  EXPECT_EQ(fr.MatchOrdinal(u"XXe"), 1);
  EXPECT_EQ(fr.MatchOrdinal(u"Ier"), 2);
  EXPECT_EQ(fr.MatchOrdinal(u"IIE"), 0);
  EXPECT_EQ(fr.MatchOrdinal(u"Me"), 0);
  EXPECT_EQ(fr.MatchOrdinal(u"CEs"), 0);
}

// ---------------------------------------------------------------- matcher

TEST(AutocorrectMatcher, ReplacementMarkup) {
  const struct {
    const char* Text;
    const char* Plain;
    std::vector<TReplacementTag> Tags;
  } cases[] = {
      {"1[sup]st[/sup]", "1st", {{17, 1, 1, 2}}},
      {"[b]bold[/b] [i]it", "bold it", {{2, 1, 0, 4}, {3, 1, 5, 2}}},
      {"[[b]x", "[b]x", {}},
      {"[nope]x[/nope]", "[nope]x[/nope]", {}},
      {"[size=99999]x", "x", {}},
      {"[size=10.5]x", "x", {{1, 21, 0, 1}}},
      {"[ sub ]2[\\sub]x", "2x", {{17, 2, 0, 1}}},
      {"a[b", "a[b", {}},
  };
  for (const auto& c : cases) {
    std::vector<TReplacementTag> tags;
    EXPECT_EQ(S(ParseReplacementMarkup(U(c.Text), tags)), c.Plain) << c.Text;
    ASSERT_EQ(tags.size(), c.Tags.size()) << c.Text;
    for (size_t i = 0; i < tags.size(); ++i) {
      EXPECT_EQ(tags[i].Property, c.Tags[i].Property) << c.Text;
      EXPECT_EQ(tags[i].Value, c.Tags[i].Value) << c.Text;
      EXPECT_EQ(tags[i].Start, c.Tags[i].Start) << c.Text;
      EXPECT_EQ(tags[i].Length, c.Tags[i].Length) << c.Text;
    }
  }
  // Tags a thousand deep that never close.
  std::u16string deep;
  for (int i = 0; i < 1000; ++i) deep += u"[b][i]";
  std::vector<TReplacementTag> tags;
  EXPECT_EQ(ParseReplacementMarkup(deep + u"x", tags), u"x");
  EXPECT_EQ(tags.size(), 2000u);
  EXPECT_EQ(tags.back().Length, 1);
}

TEST(AutocorrectMatcher, CandidatesCaseAndBlocking) {
  TAutocorrectLangOptions o(9,
                            {u"teh\tthe", u"(c)\t\u00A9", u"abc\tabc", u"bc\tXX", u"ms\tmS", u"NASA\tN.A.S.A.",
                             u"dont\tdon't", u"1st\t1[sup]st"},
                            {u"kHz", u"stop"}, {}, {});
  const struct {
    const char* Window;
    const char* Replacement;  // "<none>": no match
    int32_t Start, End;
  } cases[] = {
      {"a teh ", "the", 2, 5},   {"TEH ", "THE", 0, 3},         {"Teh,", "The", 0, 3},      {"(c)", "\u00A9", 0, 3},
      {"(c) ", "<none>", 0, 0},  {"x abc ", "<none>", 0, 0},    {"x bc ", "XX", 2, 4},      {"NASA ", "N.A.S.A.", 0, 4},
      {"nasa ", "<none>", 0, 0}, {"dont ", "don\u2019t", 0, 4}, {"stop teh ", "the", 5, 8}, {"1st ", "1st", 0, 3},
  };
  for (const auto& c : cases) {
    TReplacementMatch m;
    const bool found = FindReplacementAtCaret(o, U(c.Window), m);
    if (std::string(c.Replacement) == "<none>") {
      EXPECT_FALSE(found) << c.Window << " gave " << S(m.Replacement);
      continue;
    }
    ASSERT_TRUE(found) << c.Window;
    EXPECT_EQ(S(m.Replacement), c.Replacement) << c.Window;
    EXPECT_EQ(m.Start, c.Start) << c.Window;
    EXPECT_EQ(m.End, c.End) << c.Window;
  }
  // An other exception in the chain stops the search.
  TAutocorrectLangOptions x(9, {u"hz\thertz"}, {u"kHz"}, {}, {});
  TReplacementMatch m;
  EXPECT_FALSE(FindReplacementAtCaret(x, u"5 kHz ", m));
  EXPECT_TRUE(FindReplacementAtCaret(x, u"5 hz ", m));
}

// ---------------------------------------------------------------- rules

class AutocorrectTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InstallAutocorrect();
    FSavedFlags = AutocorrectSettings.Flags;
    AutocorrectSettings.Flags = 0x1BFF;
  }
  void TearDown() override {
    AutocorrectSettings.Flags = FSavedFlags;
    SetAutoCorrectService(nullptr);
    SetPunctuationRulesSource(nullptr);
    FreeAutocorrectManager();
  }
  // The text typed, then operation 25 for its last character.
  static void Correct(TDoc& doc) {
    const int32_t end = DocCore(doc).GetParLength(0) - 1;
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, end), 0, 0}, 0);
    TAutoCorrectRequest request{DocCore(doc).GetParChar(0, end - 1), MakePos(0, end)};
    DocState(doc).DoDataOperation(ocAutoCorrectWord, &request);
  }
  static void AttachWindow(TDoc& doc) {
    DocState(doc).Window = new TFakeDocWindow;
    DocCore(doc).SetMode(mfNoWindow, false);
  }

 private:
  uint32_t FSavedFlags = 0;
};

TEST_F(AutocorrectTyping, RulesOnTypedText) {
  const struct {
    const char* Typed;
    const char* Result;  // in the test document notation
  } cases[] = {
      {"I saw teh ", "I saw the "},   {"I saw TEH ", "I saw THE "},         {"hello ", "Hello "},
      {"Wait. then ", "Wait. Then "}, {"See etc. then ", "See etc. then "}, {"a) ", "a) "},
      {"I said THe ", "I said The "}, {"I said THE ", "I said THE "},       {"I said GHz ", "I said GHz "},
      {"Take (c)", "Take \u00A9"},    {"It is \"", "It is \u201C"},         {"It is \"so\"", "It is \"so\u201D"},
      {"Don'", "Don\u2019"},          {"Take 1/10 ", "Take 1/10 "},         {"The 11st ", "The 11st "},
  };
  for (const auto& c : cases) {
    TTestDoc t(c.Typed);
    Correct(t.Doc());
    EXPECT_EQ(t.Describe(0), c.Result) << c.Typed;
  }
}

TEST_F(AutocorrectTyping, OrdinalsAndFractionsGetTheirFormat) {
  TTestDoc ordinal("The 21st ");
  Correct(ordinal.Doc());
  EXPECT_EQ(ordinal.Describe(0), "The 21{script=1}st{script=0} ");
  TTestDoc fraction("Take 1/2 ");
  Correct(fraction.Doc());
  EXPECT_EQ(fraction.Describe(0), "Take {script=1}1{script=0}{i}/{/i}{script=2}2{script=0} ");
}

TEST_F(AutocorrectTyping, OneUndoGivesBackTheTypedText) {
  TTestDoc t("see teh (c) 1st ");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string typed = t.Describe(0);
  Correct(doc);
  ASSERT_NE(t.Describe(0), typed);
  ASSERT_TRUE(DocCore(doc).Mode(mfLastOperationHadRecords));
  // The caret stays after the typed space.
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, DocCore(doc).GetParLength(0) - 1);
  DocUndo(doc).Undo();
  EXPECT_EQ(t.Describe(0), typed);
  // Nothing to correct: no undo step.
  TTestDoc plain("nothing here ");
  AttachWindow(plain.Doc());
  AutocorrectSettings.Flags = 0;
  Correct(plain.Doc());
  EXPECT_FALSE(DocCore(plain.Doc()).Mode(mfLastOperationHadRecords));
  EXPECT_EQ(plain.Describe(0), "nothing here ");
}

TEST_F(AutocorrectTyping, EnterAfterATypedLabelMakesAList) {
  auto enter = [](TDoc& doc, int32_t par) {
    // Enter was typed at the end of the paragraph: the new one follows.
    DocSelection(doc).SetCaret(TCaretPos{MakePos(par + 1, 0), 0, 0}, 0);
    TAutoCorrectRequest request{u'\r', MakePos(par, DocCore(doc).GetParLength(par) - 1)};
    DocState(doc).DoDataOperation(ocAutoCorrectWord, &request);
  };
  const uint32_t bullets = AutocorrectSettings.AutoBullets;
  AutocorrectSettings.AutoBullets = 0x1F;
  TTestDoc t("* Item\n\n");
  enter(t.Doc(), 0);
  TAutoList* list = DocLists(t.Doc()).GetParList(0);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsBulletLevel(0));
  EXPECT_EQ(DocLists(t.Doc()).GetParList(1), list);
  EXPECT_EQ(t.Describe(0), "Item");
  EXPECT_EQ(DocSelection(t.Doc()).Caret.Pos, MakePos(1, 0));
  // No text after the bullet, or the bullet switched off: no list.
  for (const char* text : {"* \n\n", "*x\n\n"}) {
    TTestDoc none(text);
    enter(none.Doc(), 0);
    EXPECT_EQ(DocLists(none.Doc()).GetParList(0), nullptr) << text;
  }
  AutocorrectSettings.AutoBullets = 0;
  TTestDoc off("* Item\n\n");
  enter(off.Doc(), 0);
  EXPECT_EQ(DocLists(off.Doc()).GetParList(0), nullptr);
  AutocorrectSettings.AutoBullets = bullets;

  // A number label starts a list at 1, and continues one above only when
  // its number follows on (two paragraphs of the list above: 3 is next).
  for (const char* label : {"2", "3"}) {
    TTestDoc n(std::string("1. One\nTwo\n") + label + ". Next\n\n");
    enter(n.Doc(), 0);
    TAutoList* numbers = DocLists(n.Doc()).GetParList(0);
    ASSERT_NE(numbers, nullptr);
    EXPECT_FALSE(numbers->IsBulletLevel(0));
    EXPECT_EQ(DocLists(n.Doc()).GetParList(1), numbers);
    enter(n.Doc(), 2);
    const bool follows = std::string(label) == "3";
    EXPECT_EQ(DocLists(n.Doc()).GetParList(2), follows ? numbers : nullptr) << label;
    EXPECT_EQ(n.Describe(2), follows ? "Next" : std::string(label) + ". Next") << label;
  }
}
namespace {

// Enter typed at the end of a paragraph: the new one follows, then
// operation 25 for the Enter.
void EnterAfter(TDoc& doc, int32_t par) {
  DocSelection(doc).SetCaret(TCaretPos{MakePos(par + 1, 0), 0, 0}, 0);
  TAutoCorrectRequest request{u'\r', MakePos(par, DocCore(doc).GetParLength(par) - 1)};
  DocState(doc).DoDataOperation(ocAutoCorrectWord, &request);
}

// Fonts of one handle count as symbol fonts.
class TSymbolFontServices : public TNullParObjectServices {
 public:
  explicit TSymbolFontServices(int32_t font) : FFont(font) {}
  bool IsSymbolCharsetFont(int32_t font) override { return font == FFont; }

 private:
  int32_t FFont;
};

class AutocorrectLists : public AutocorrectTyping {
 protected:
  void SetUp() override {
    AutocorrectTyping::SetUp();
    // The labels of the lists made are laid out, as in the program, with
    // its fonts.
    if (!FontManager()) FFonts = std::make_unique<TFontManager>();
    FSavedBullets = AutocorrectSettings.AutoBullets;
    AutocorrectSettings.AutoBullets = 0x1F;
  }
  void TearDown() override {
    AutocorrectSettings.AutoBullets = FSavedBullets;
    SetParObjectServices(nullptr);
    FFonts.reset();
    AutocorrectTyping::TearDown();
  }

 private:
  std::unique_ptr<TFontManager> FFonts;
  uint32_t FSavedBullets = 0;
};

}  // namespace

TEST_F(AutocorrectLists, TypedLabelsGiveTheirKindOfList) {
  const struct {
    const char* Typed;
    int32_t Type;      // of level 1; -1: no list
    const char* Text;  // the level text, "#" for the number; nullptr: the gallery's
    int32_t Start;
  } cases[] = {
      {"* Item", ntBullet, nullptr, 1},
      {"> Item", ntBullet, "\u00D8", 1},
      {"- Item", ntBullet, "-", 1},
      {"\u2013 Item", ntBullet, "\u2013", 1},
      {"\u2022 Item", ntBullet, nullptr, 1},
      {"1. Item", ntArabic, "#.", 1},
      {"(1) Item", ntArabic, "(#)", 1},
      {"a) Item", ntLowerLetter, "#)", 1},
      {"A. Item", ntUpperLetter, "#.", 1},
      {"i. Item", ntLowerRoman, "#.", 1},
      {"I) Item", ntUpperRoman, "#)", 1},
      {"01. Item", ntArabicLeadingZero, "#.", 1},
      {"0. Item", ntArabic, "#.", 0},
      // No list: a number that does not start one, no closing mark, an
      // unmatched bracket, no text after the label, no space after it.
      {"iv. Item", -1, nullptr, 0},
      {"2. Item", -1, nullptr, 0},
      {"b) Item", -1, nullptr, 0},
      {"1 Item", -1, nullptr, 0},
      {"(1. Item", -1, nullptr, 0},
      {"1. ", -1, nullptr, 0},
      {"1.Item", -1, nullptr, 0},
      {"* ", -1, nullptr, 0},
      {"*Item", -1, nullptr, 0},
      {"word. Item", -1, nullptr, 0},
  };
  for (const auto& c : cases) {
    const std::string typed = c.Typed;
    TTestDoc t(std::string(c.Typed) + "\n\n");
    EnterAfter(t.Doc(), 0);
    TAutoList* list = DocLists(t.Doc()).GetParList(0);
    if (c.Type < 0) {
      EXPECT_EQ(list, nullptr) << typed;
      EXPECT_EQ(t.Describe(0), c.Typed) << typed;
      continue;
    }
    ASSERT_NE(list, nullptr) << typed;
    EXPECT_EQ(DocLists(t.Doc()).GetParList(1), list) << typed;
    EXPECT_EQ(t.Describe(0), "Item") << typed;
    const TListLevel& level = list->Level(0);
    EXPECT_EQ(level.NumberType, c.Type) << typed;
    if (c.Text) {
      std::u16string text = U(c.Text);
      std::replace(text.begin(), text.end(), u'#', char16_t(0));
      EXPECT_EQ(level.LevelText, text) << typed;
    }
    if (c.Type != ntBullet) {
      EXPECT_EQ(level.StartNumber, c.Start) << typed;
    }
  }
}

TEST_F(AutocorrectLists, ANumberContinuesTheListAboveOnlyWhenFormatTextAndNumberFollowOn) {
  // The first label and the paragraph after it make a list of two: the
  // third label continues it only as its third number.
  const struct {
    const char* First;
    const char* Third;
    bool Continues;
    bool Starts;  // when not continued: a list of its own
  } cases[] = {
      {"I. One", "III. Three", true, false},   {"a) One", "c) Three", true, false},
      {"1. One", "3. Three", true, false},     {"(i) One", "(iii) Three", true, false},
      {"01. One", "03. Three", true, false},   {"1. One", "2. Three", false, false},
      {"1. One", "4. Three", false, false},    {"1. One", "3) Three", false, false},
      {"1. One", "1) Three", false, true},     {"a) One", "iii) Three", false, false},
      {"I. One", "C. Three", false, false},    {"A. One", "C) Three", false, false},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.First) + " / " + c.Third;
    TTestDoc t(std::string(c.First) + "\nTwo\n" + c.Third + "\n\n");
    EnterAfter(t.Doc(), 0);
    TAutoList* first = DocLists(t.Doc()).GetParList(0);
    ASSERT_NE(first, nullptr) << label;
    ASSERT_EQ(DocLists(t.Doc()).GetParList(1), first) << label;
    EnterAfter(t.Doc(), 2);
    TAutoList* third = DocLists(t.Doc()).GetParList(2);
    if (c.Continues) {
      EXPECT_EQ(third, first) << label;
      EXPECT_EQ(t.Describe(2), "Three") << label;
    } else if (c.Starts) {
      ASSERT_NE(third, nullptr) << label;
      EXPECT_NE(third, first) << label;
      EXPECT_EQ(t.Describe(2), "Three") << label;
    } else {
      EXPECT_EQ(third, nullptr) << label;
      EXPECT_EQ(t.Describe(2), c.Third) << label;
    }
  }
}

TEST_F(AutocorrectLists, BulletFontsAndAnEqualListReused) {
  // ">" gives the arrow of the symbol font, a bullet in a symbol font
  // itself with that font.
  TTestDoc arrow("> Item\n\n");
  EnterAfter(arrow.Doc(), 0);
  ASSERT_NE(DocLists(arrow.Doc()).GetParList(0), nullptr);
  const TListLevel& level = DocLists(arrow.Doc()).GetParList(0)->Level(0);
  EXPECT_EQ(level.LevelText, u"\u00D8");
  EXPECT_EQ(level.CharFormat[cpFont], FindFontByName(u"Wingdings", DEFAULT_CHARSET)->Handle);
  EXPECT_EQ(level.Follow, lfTab);

  TSymbolFontServices symbols(77);
  SetParObjectServices(&symbols);
  TTestDoc symbol("{font=77}\\uF0A7{font=0} Item\n\n");
  EnterAfter(symbol.Doc(), 0);
  ASSERT_NE(DocLists(symbol.Doc()).GetParList(0), nullptr);
  EXPECT_EQ(DocLists(symbol.Doc()).GetParList(0)->Level(0).LevelText, u"\uF0A7");
  EXPECT_EQ(DocLists(symbol.Doc()).GetParList(0)->Level(0).CharFormat[cpFont], 77);
  EXPECT_EQ(DocCore(symbol.Doc()).GetParLength(0), 5);
  EXPECT_EQ(DocCore(symbol.Doc()).GetParChar(0, 0), u'I');
  // Symbol-font bullets switched off.
  AutocorrectSettings.AutoBullets = 0x0F;
  TTestDoc off("{font=77}\\uF0A7{font=0} Item\n\n");
  EnterAfter(off.Doc(), 0);
  EXPECT_EQ(DocLists(off.Doc()).GetParList(0), nullptr);
  AutocorrectSettings.AutoBullets = 0x1F;
  SetParObjectServices(nullptr);

  // A second typed list of the same kind takes the document's equal list.
  TTestDoc twice("* One\n\nText\n* Two\n\n");
  EnterAfter(twice.Doc(), 0);
  const int32_t lists = DocLists(twice.Doc()).AutoListCount();
  EnterAfter(twice.Doc(), 3);
  EXPECT_EQ(DocLists(twice.Doc()).GetParList(3), DocLists(twice.Doc()).GetParList(0));
  EXPECT_EQ(DocLists(twice.Doc()).AutoListCount(), lists);
  EXPECT_EQ(twice.Describe(3), "Two");
  // A repeated item in the paragraph is no list item.
  TTestDoc repeated("* One{br}* Two\n\n");
  EnterAfter(repeated.Doc(), 0);
  EXPECT_EQ(DocLists(repeated.Doc()).GetParList(0), nullptr);
}

TEST_F(AutocorrectLists, ASymbolFieldAtTheStartNamesTheBulletFont) {
  const int32_t wingdings = FindFontByName(u"Wingdings", DEFAULT_CHARSET)->Handle;
  const std::string w = "{font=" + std::to_string(wingdings) + "}";
  TSymbolFontServices symbols(wingdings);
  SetParObjectServices(&symbols);
  const struct {
    std::string Typed;      // S: a SYMBOL field
    const char16_t* Named;  // the font the field names
    uint32_t Bullets;
    bool List;
  } cases[] = {
      // The field's font decides, whatever the character's own font is.
      {"{<S:0:57}\uF0A7{>S} Item", u"Wingdings", 0x1F, true},
      {w + "{<S:0:57}\uF0A7{>S} Item", u"Wingdings", 0x1F, true},
      {w + "{<S:0:57}\uF0A7{>S} Item", u"Arial", 0x1F, false},
      {"{<S:0:57}\uF0A7{>S} Item", u"Wingdings", 0x0F, false},
      // A field that names no font leaves it to the character's font.
      {w + "{<S:0:57}\uF0A7{>S} Item", u"", 0x1F, true},
      {"{<S:0:57}\uF0A7{>S} Item", u"", 0x1F, false},
      // A field that ends before the first character is not its font.
      {"{<S:0:57}{>S}\uF0A7 Item", u"Wingdings", 0x1F, false},
  };
  for (const auto& c : cases) {
    const std::string label = c.Typed + " / " + Utf16ToUtf8(c.Named);
    AutocorrectSettings.AutoBullets = c.Bullets;
    TTestDoc t(c.Typed + "\n\n");
    t.Field("S").Code = *c.Named ? u"SYMBOL 61607 \\f \"" + std::u16string(c.Named) + u"\" \\u" : u"SYMBOL 61607";
    AttachWindow(t.Doc());
    // The typed text, field marks and font codes aside.
    auto typedTextKept = [&] {
      return DocCore(t.Doc()).GetParLength(0) == 7 && DocCore(t.Doc()).GetParChar(0, 0) == u'\uF0A7' &&
             DocCore(t.Doc()).GetParChar(0, 1) == u' ' && DocCore(t.Doc()).GetParChar(0, 2) == u'I';
    };
    EnterAfter(t.Doc(), 0);
    TAutoList* list = DocLists(t.Doc()).GetParList(0);
    if (!c.List) {
      EXPECT_EQ(list, nullptr) << label;
      EXPECT_TRUE(typedTextKept()) << label;
      continue;
    }
    ASSERT_NE(list, nullptr) << label;
    EXPECT_EQ(DocLists(t.Doc()).GetParList(1), list) << label;
    EXPECT_EQ(list->Level(0).LevelText, u"\uF0A7") << label;
    EXPECT_EQ(list->Level(0).CharFormat[cpFont], wingdings) << label;
    // The bullet and its space are gone; one undo gives them back.
    EXPECT_EQ(DocCore(t.Doc()).GetParLength(0), 5) << label;
    EXPECT_EQ(DocCore(t.Doc()).GetParChar(0, 0), u'I') << label;
    DocUndo(t.Doc()).Undo();
    EXPECT_EQ(DocLists(t.Doc()).GetParList(0), nullptr) << label;
    EXPECT_TRUE(typedTextKept()) << label;
    EXPECT_EQ(LeadingCharFont(t.Par(0)), wingdings) << label;
  }
}

TEST_F(AutocorrectLists, ATypedLabelInATableCellMakesAListInTheCell) {
  const struct {
    const char* Typed;
    bool List;
  } cases[] = {{"* Item", true}, {"1. Item", true}, {"b) Item", false}};
  for (const auto& c : cases) {
    TTestDoc t(std::string("[table=1]") + c.Typed + "\n[table=1]{cell}\n{row 0 2000}\nAfter");
    AttachWindow(t.Doc());
    const std::string typed = t.DescribeAll();
    EnterAfter(t.Doc(), 0);
    TAutoList* list = DocLists(t.Doc()).GetParList(0);
    if (!c.List) {
      EXPECT_EQ(list, nullptr) << c.Typed;
      EXPECT_EQ(t.DescribeAll(), typed) << c.Typed;
      continue;
    }
    ASSERT_NE(list, nullptr) << c.Typed;
    EXPECT_EQ(DocLists(t.Doc()).GetParList(1), list) << c.Typed;
    EXPECT_EQ(DocLists(t.Doc()).GetParList(3), nullptr) << c.Typed;
    // Only the label goes: the cell keeps its text, its end and its row.
    EXPECT_EQ(t.Describe(0), "Item") << c.Typed;
    EXPECT_EQ(t.Describe(1), "{cell}") << c.Typed;
    EXPECT_TRUE(DocTables(t.Doc()).IsTablePar(0) && DocTables(t.Doc()).IsTablePar(1)) << c.Typed;
    EXPECT_EQ(t.Describe(3), "After") << c.Typed;
    DocUndo(t.Doc()).Undo();
    EXPECT_EQ(DocLists(t.Doc()).GetParList(0), nullptr) << c.Typed;
    EXPECT_EQ(DocLists(t.Doc()).GetParList(1), nullptr) << c.Typed;
    EXPECT_EQ(t.DescribeAll(), typed) << c.Typed;
  }
}

TEST_F(AutocorrectLists, ASmallPictureBeforeTheTextBecomesThePictureBullet) {
  const struct {
    int32_t Width;
    const char* After;  // what follows the picture
    bool Bullet;
  } cases[] = {
      {240, " Item", true},  {240, "Item", true},    {1440, "{tab}Item", true},
      {2000, " Item", false}, {240, " - Item", false},
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.Width) + c.After;
    auto* shape = new TShape(nullptr);
    shape->Props.PictureWidth = c.Width;
    shape->Props.PictureHeight = 240;
    shape->Picture = std::make_unique<TDocGraphic>(shape);
    shape->Picture->SetSource(nullptr, RedPngBytes(16, 16), false);
    TTestDoc t("{shape=" + std::to_string(shape->Handle()) + "}" + c.After + "\n\n");
    DocObjects(t.Doc()).AddShape(shape);
    EnterAfter(t.Doc(), 0);
    TAutoList* list = DocLists(t.Doc()).GetParList(0);
    if (!c.Bullet) {
      EXPECT_EQ(list, nullptr) << label;
      continue;
    }
    ASSERT_NE(list, nullptr) << label;
    EXPECT_EQ(t.Describe(0), "Item") << label;
    EXPECT_EQ(DocLists(t.Doc()).GetParList(1), list) << label;
    const TListLevel& level = list->Level(0);
    ASSERT_NE(level.Picture, nullptr) << label;
    EXPECT_FALSE(level.Picture->Data.empty()) << label;
    EXPECT_TRUE(level.LevelText.empty()) << label;
  }
  // Switched off.
  AutocorrectSettings.AutoBullets = 0x17;
  auto* shape = new TShape(nullptr);
  shape->Props.PictureWidth = shape->Props.PictureHeight = 240;
  shape->Picture = std::make_unique<TDocGraphic>(shape);
  shape->Picture->SetSource(nullptr, RedPngBytes(16, 16), false);
  TTestDoc off("{shape=" + std::to_string(shape->Handle()) + "} Item\n\n");
  DocObjects(off.Doc()).AddShape(shape);
  EnterAfter(off.Doc(), 0);
  EXPECT_EQ(DocLists(off.Doc()).GetParList(0), nullptr);
}

TEST_F(AutocorrectLists, OneUndoGivesTheTypedLabelBack) {
  TTestDoc t("a) Item\n\n");
  AttachWindow(t.Doc());
  EnterAfter(t.Doc(), 0);
  ASSERT_NE(DocLists(t.Doc()).GetParList(0), nullptr);
  DocUndo(t.Doc()).Undo();
  EXPECT_EQ(DocLists(t.Doc()).GetParList(0), nullptr);
  EXPECT_EQ(DocLists(t.Doc()).GetParList(1), nullptr);
  EXPECT_EQ(t.Describe(0), "a) Item");
}

TEST_F(AutocorrectTyping, AddressesBecomeLinks) {
  const struct {
    const char* Typed;
    const char* Target;  // empty: no link
  } cases[] = {
      {"See www.example.com ", "http://www.example.com"},
      {"See https://example.org/a ", "https://example.org/a"},
      {"Mail ann@example.com ", "mailto:ann@example.com"},
      {"Open report.pdf ", "report.pdf"},
      {"Just words ", ""},
  };
  const std::vector<std::u16string> exts = AutocorrectSettings.FileExts;
  AutocorrectSettings.FileExts = {u"pdf", u"rtf"};
  for (const auto& c : cases) {
    TTestDoc t(c.Typed);
    Correct(t.Doc());
    TTextRange all;
    DocText(t.Doc()).GetParRange(0, all);
    std::string target;
    for (TField* f : DocFields(t.Doc()).GetFieldsInRange(all))
      if (f->TypeId == ftHyperlink) target = S(ParseHyperlinkField(f->Code).Address);
    EXPECT_EQ(target, c.Target) << c.Typed;
  }
  AutocorrectSettings.FileExts = exts;
}
// The text typed (the last paragraph's last character), or Enter typed at
// the end of paragraph par (the new paragraph follows it).
void TypeEnter(TDoc& doc, int32_t par) {
  DocSelection(doc).SetCaret(TCaretPos{MakePos(par + 1, 0), 0, 0}, 0);
  TAutoCorrectRequest request{u'\r', MakePos(par, DocCore(doc).GetParLength(par) - 1)};
  DocState(doc).DoDataOperation(ocAutoCorrectWord, &request);
}

TEST_F(AutocorrectTyping, LanguageRulesOnTypedText) {
  // The French thousands are off by default.
  CreateAutocorrectManager();
  AutocorrectManager()->GetLangOptions(1036).Flags |= 0x2;
  const struct {
    const char* Typed;
    const char* Result;
  } cases[] = {
      // Spanish: ordinals and the opening marks.
      {"{lang=3082}Es el 1o ", "{lang=3082}Es el 1\xC2\xBA "},
      {"{lang=3082}La 2a ", "{lang=3082}La 2\xC2\xAA "},
      {"{lang=3082}Es 2x ", "{lang=3082}Es 2x "},
      {"{lang=3082}Hola ?", "{lang=3082}Hola \xC2\xBF"},
      {"{lang=3082}!", "{lang=3082}\xC2\xA1"},
      {"{lang=3082}Hola?", "{lang=3082}Hola?"},
      // French: ligatures (not in the exceptions, nor before a doubled
      // consonant) and thousands.
      {"{lang=1036}Une oeuvre ", "{lang=1036}Une \xC5\x93uvre "},
      {"{lang=1036}Le foehn ", "{lang=1036}Le foehn "},
      {"{lang=1036}Un coefficient ", "{lang=1036}Un coefficient "},
      {"{lang=1036}Il y a 1234567 ", "{lang=1036}Il y a 1{nbsp}234{nbsp}567 "},
      {"{lang=1036}Il y a 1234 ", "{lang=1036}Il y a 1234 "},
      // Another language has none of them.
      {"An oeuvre 12345 ", "An oeuvre 12345 "},
      {"Es el 1o ", "Es el 1o "},
  };
  for (const auto& c : cases) {
    TTestDoc t(c.Typed);
    Correct(t.Doc());
    EXPECT_EQ(t.Describe(0), c.Result) << c.Typed;
  }
  // A language rule switched off in the language's flags stays quiet.
  CreateAutocorrectManager();
  AutocorrectManager()->GetLangOptions(1036).Flags &= ~0x3u;
  for (const char* typed : {"{lang=1036}Une oeuvre ", "{lang=1036}De 12345 "}) {
    TTestDoc off(typed);
    Correct(off.Doc());
    EXPECT_EQ(off.Describe(0), typed);
  }
}

TEST_F(AutocorrectTyping, CapsLockWordsTurnOnlyWhileTheKeyIsOn) {
  const bool was = IsCapsLockToggled();
  NoteCapsLockToggled(false);
  TTestDoc off("I said hELLO ");
  Correct(off.Doc());
  EXPECT_EQ(off.Describe(0), "I said hELLO ");
  NoteCapsLockToggled(true);
  TTestDoc on("I said hELLO ");
  AttachWindow(on.Doc());
  Correct(on.Doc());
  EXPECT_EQ(on.Describe(0), "I said Hello ");
  EXPECT_FALSE(IsCapsLockToggled()) << "the key is switched off after the correction";
  DocUndo(on.Doc()).Undo();
  EXPECT_EQ(on.Describe(0), "I said hELLO ");
  for (const char* typed : {"I said dON'T ", "I said a ", "I said hELLo ", "I said HELLO "}) {
    NoteCapsLockToggled(true);
    TTestDoc t(typed);
    Correct(t.Doc());
    const std::string expected = std::string(typed) == "I said dON'T " ? "I said Don't " : typed;
    EXPECT_EQ(t.Describe(0), expected) << typed;
  }
  NoteCapsLockToggled(was);
}

// What the paste of a horizontal line asks the clipboard readers for.
class TRecordingClipIo : public TClipDocumentIo {
 public:
  std::vector<std::string> Reads;
  bool Read(TDoc&, const TClipReadRequest& request, TClipReadResult&) override {
    Reads.emplace_back(request.Data);
    return false;
  }
  std::string Write(TDoc&, const TTextRange&, int32_t, int32_t, const std::string&) override { return {}; }
};

TEST_F(AutocorrectTyping, EnterAfterDashesOrColumnMarks) {
  // Three dashes of any kind, or two of which the first is no hyphen (as
  // typing leaves "---" once "--" became an en dash): the dashes go and a
  // horizontal line is pasted in their place.
  TRecordingClipIo io;
  SetClipDocumentIo(&io);
  struct TPutBack {
    ~TPutBack() { SetClipDocumentIo(nullptr); }
  } putBack;
  const struct {
    const char* Text;
    bool Line;
  } cases[] = {
      {"---", true},   {"\xE2\x80\x93-", true}, {"\xE2\x80\x94\xE2\x80\x94", true}, {"---x", true}, {"--", false},
      {"--x-", false}, {"-x-", false},
  };
  AutocorrectSettings.Flags &= ~acReplaceText;
  for (const auto& c : cases) {
    io.Reads.clear();
    TTestDoc t(std::string(c.Text) + "\n\n");
    AttachWindow(t.Doc());
    TypeEnter(t.Doc(), 0);
    ASSERT_EQ(io.Reads.size(), c.Line ? 1u : 0u) << c.Text;
    if (!c.Line) {
      EXPECT_EQ(t.Describe(0), c.Text);
      continue;
    }
    EXPECT_NE(io.Reads[0].find("{\\pict{\\*\\picprop"), std::string::npos) << io.Reads[0];
    EXPECT_NE(io.Reads[0].find("{\\sn fHorizRule}{\\sv 1}"), std::string::npos) << io.Reads[0];
    EXPECT_EQ(t.Describe(0), "") << c.Text;
    DocUndo(t.Doc()).Undo();
    EXPECT_EQ(t.Describe(0), c.Text);
  }
  AutocorrectSettings.Flags |= acReplaceText;
  AutocorrectSettings.Flags &= ~acHorizontalLines;
  io.Reads.clear();
  TTestDoc off("---\n\n");
  TypeEnter(off.Doc(), 0);
  EXPECT_TRUE(io.Reads.empty()) << "the rule is switched off";
  AutocorrectSettings.Flags |= acHorizontalLines;

  // Column marks with tabs between them: a one-row table, the caret in its
  // first cell.
  TTestDoc table("|{tab}|{tab}{tab}|\n\n");
  AttachWindow(table.Doc());
  TypeEnter(table.Doc(), 0);
  TDoc& doc = table.Doc();
  ASSERT_TRUE(DocTables(doc).IsTablePar(0));
  EXPECT_TRUE(DocTables(doc).IsTablePar(1));
  EXPECT_TRUE(DocTables(doc).IsTablePar(2)) << "two cells and the row end";
  EXPECT_FALSE(DocTables(doc).IsTablePar(3));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
  // The columns end at the stops the typed tabs reached (one, then two
  // default stops further), not across the page.
  TTableRow* row = DocTables(doc).GetTableRow(2);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->Def.CellCount(), 2);
  EXPECT_EQ(row->Def.Cells[0].RightEdge, DocFormats(doc).DefaultTabInterval);
  EXPECT_EQ(row->Def.Cells[1].RightEdge, 3 * DocFormats(doc).DefaultTabInterval);
  EXPECT_EQ(row->Def.PreferredWidth, 0);
  DocUndo(doc).Undo();
  EXPECT_EQ(table.Describe(0), "|{tab}|{tab}{tab}|");
  EXPECT_FALSE(DocTables(doc).IsTablePar(0));
  for (const char* text : {"|{tab}x|\n\n", "|{tab}|{tab}\n\n", "||\n\n", "+{tab}\n\n"}) {
    TTestDoc none(text);
    TypeEnter(none.Doc(), 0);
    EXPECT_FALSE(DocTables(none.Doc()).IsTablePar(0)) << text;
  }
}

// A row typed in an indented, centred paragraph: the cells do not inherit
// the indents and the alignment (the columns already stand where the typed
// tabs went), and one Undo gives the typed paragraph back with its format.
TEST_F(AutocorrectTyping, TypedTableCellsStartFlushLeft) {
  TTestDoc table("|{tab}|{tab}|\n\n");
  TDoc& doc = table.Doc();
  AttachWindow(doc);
  const struct {
    int Prop;
    int32_t Value;
  } typed[] = {{ppLeftIndent, 720}, {ppFirstIndent, -360}, {ppRightIndent, 1440}, {ppAlignment, 1}};
  // Enter copied the typed paragraph's format into the one it made.
  for (int32_t p = 0; p < 2; ++p)
    for (const auto& f : typed) ParFormatSetProp(DocCore(doc).GetPar(p)->Format, f.Prop, f.Value);
  TypeEnter(doc, 0);
  ASSERT_TRUE(DocTables(doc).IsTablePar(0));
  ASSERT_TRUE(DocTables(doc).IsTablePar(2));
  for (int32_t p = 0; p < 3; ++p) {
    const TParFormat& f = DocCore(doc).GetPar(p)->Format;
    for (const auto& prop : typed)
      EXPECT_EQ(ParFormatGetProp(f, prop.Prop), 0) << "paragraph " << p << " property " << prop.Prop;
  }
  // The paragraph after the table keeps the format it had.
  EXPECT_FALSE(DocTables(doc).IsTablePar(3));
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(3)->Format, ppLeftIndent), 720);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(3)->Format, ppAlignment), 1);
  // The typed edges start at the typed paragraph's first line.
  TTableRow* row = DocTables(doc).GetTableRow(2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Def.Left, 360);
  DocUndo(doc).Undo();
  EXPECT_EQ(table.Describe(0), "|{tab}|{tab}|");
  EXPECT_FALSE(DocTables(doc).IsTablePar(0));
  for (const auto& f : typed) EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, f.Prop), f.Value) << f.Prop;
}

TEST_F(AutocorrectTyping, QuotesTakeTheSpacesTheSetsAskFor) {
  const struct {
    const char* Typed;
    const char* Result;
  } cases[] = {
      {"{lang=1036}Il dit \"", "{lang=1036}Il dit \xC2\xAB{nbsp}"},
      {"{lang=1036}Il dit \xC2\xAB{nbsp}oui\"", "{lang=1036}Il dit \xC2\xAB{nbsp}oui{nbsp}\xC2\xBB"},
      {"He said \"", "He said \xE2\x80\x9C"},
      {"He said \"so\"", "He said \"so\xE2\x80\x9D"},
  };
  for (const auto& c : cases) {
    TTestDoc t(c.Typed);
    AttachWindow(t.Doc());
    Correct(t.Doc());
    EXPECT_EQ(t.Describe(0), c.Result) << c.Typed;
    // The caret goes past the added space.
    EXPECT_EQ(DocSelection(t.Doc()).Caret.Pos.Offset, DocCore(t.Doc()).GetParLength(0) - 1) << c.Typed;
  }
  // An English user who wants a space before the closing quote.
  CreateAutocorrectManager();
  TAutocorrectLangOptions& en = AutocorrectManager()->GetLangOptions(1033);
  en.NoSpaceBefore.erase(std::remove(en.NoSpaceBefore.begin(), en.NoSpaceBefore.end(), u'\u201D'),
                         en.NoSpaceBefore.end());
  TTestDoc t("He said \xE2\x80\x9Cso\"");
  Correct(t.Doc());
  EXPECT_EQ(t.Describe(0), "He said \xE2\x80\x9Cso{nbsp}\xE2\x80\x9D");
}

// The spacing rules run over a document, one rule at one position.
TEST_F(AutocorrectTyping, SpacingRulesOfTheDocumentRun) {
  const struct {
    const char* Text;
    int Rule;
    int32_t At;
    const char* Result;
  } cases[] = {
      {"word  next", arRemoveSpaces, 5, "word next"},
      {"word .", arRemoveSpaces, 5, "word."},
      {"End.  Next", arRemoveSpaces, 5, "End.  Next"},
      {"  lead", arRemoveSpaces, 1, "lead"},
      {"word,word", arAddSpaces, 5, "word, word"},
      {"1,5", arAddSpaces, 2, "1,5"},
      {"word(s)", arAddSpaces, 5, "word(s)"},
      {"{lang=1036}Bonjour!", arAddSpaces, 8, "{lang=1036}Bonjour{nbsp}!"},
      {"{lang=1036}mot :", arNonBreakingSpaces, 4, "{lang=1036}mot{nbsp}:"},
      {"a ( b", arNonBreakingSpaces, 4, "a ({nbsp}b"},
      {"mot :", arNonBreakingSpaces, 4, "mot :"},
  };
  for (const auto& c : cases) {
    TTestDoc t(c.Text);
    TAutoCorrectRangeRequest request;
    request.Pos = MakePos(0, c.At);
    request.Rule = c.Rule;
    request.Language = DocFormats(t.Doc()).GetLanguageAt(0, c.At);
    // As the run does: what the rules insert keeps the text's language.
    TPushedMode keepLanguage(DocCore(t.Doc()), mfKeepLanguage);
    DocState(t.Doc()).DoRangeOperation(ocAutoCorrectRange, &request, nullptr);
    EXPECT_EQ(t.Describe(0), c.Result) << c.Text << " rule " << c.Rule;
  }
  // Smart space management off: nothing.
  AutocorrectSettings.Flags &= ~acSmartSpaces;
  TTestDoc off("word,word");
  TAutoCorrectRangeRequest request;
  request.Pos = MakePos(0, 5);
  request.Rule = arAddSpaces;
  DocState(off.Doc()).DoRangeOperation(ocAutoCorrectRange, &request, nullptr);
  EXPECT_EQ(off.Describe(0), "word,word");
}
// Smart spacing around an edit follows the AutoCorrect options of the
// text's language, and a change of the options at once.
TEST_F(AutocorrectTyping, SmartSpacingOfEditsFollowsTheLanguagesOptions) {
  CreateAutocorrectManager();
  TAutocorrectLangOptions& en = AutocorrectManager()->GetLangOptions(1033);
  for (bool allow : {true, false, true}) {
    SCOPED_TRACE(allow);
    if (allow)
      en.Flags2 |= af2DoubleSpace;
    else
      en.Flags2 &= static_cast<uint8_t>(~af2DoubleSpace);
    TTestDoc t("End.  x Next");
    DocText(t.Doc()).DeleteSelection(nullptr, MakePos(0, 6), MakePos(0, 8), ifSmartSpaces);
    EXPECT_EQ(t.Describe(0), allow ? "End.  Next" : "End. Next");
  }
}

TEST_F(AutocorrectTyping, TheCaretStaysAfterATabTypedByItsCommand) {
  // The tab command looks back from before the tab; "teh" is corrected and
  // the caret stays after the tab.
  TTestDoc t("see teh{tab}");
  TDoc& doc = t.Doc();
  const int32_t end = DocCore(doc).GetParLength(0) - 1;
  DocSelection(doc).SetCaret(TCaretPos{MakePos(0, end), 0, 0}, 0);
  TAutoCorrectRequest request{u'\t', MakePos(0, end - 1)};
  DocState(doc).DoDataOperation(ocAutoCorrectWord, &request);
  EXPECT_EQ(t.Describe(0), "see the{tab}");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, DocCore(doc).GetParLength(0) - 1));
}
}  // namespace

}  // namespace autocorrecttest
