/*
 * Checks style lists: the built-in styles and their names, how a chain of base styles becomes one
 * format, importing from another list, and editing a list. Styles refer to each other by index in
 * their list, through BasedOn and Next, so importing, deleting and renumbering must translate
 * those indexes. A property that a style leaves open holds UndefinedProp and is filled from its
 * bases or the defaults. Import tests answer the confirmation boxes from a script set up
 * beforehand. Texts, the indent reader, name mapping and that script are shared between tests, so
 * whoever changes one puts it back.
 */
#include <gtest/gtest.h>

#include <set>

#include <memory>
#include <string>
#include <vector>

#include "document/model/formats/Styles.h"
#include "platform/base/TextCompare.h"
#include "foundation/core/Constant.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FakeDocServices.h"

namespace {

int32_t Prop(const TParFormat& f, int n) { return ParFormatGetProp(f, n); }

// Appends a style with a name and a base.
TStyle& Add(TStyleList& list, const char16_t* name, int32_t basedOn = NoStyle) {
  // The list keeps this very object, so the returned reference goes on working after later
  // additions. The style's index is the number of styles added before it; that is the number to
  // pass as basedOn for a derived style.
  TStyle* s = list.NewStyle();
  s->InternalName = s->DisplayName = name;
  s->BasedOn = basedOn;
  list.Append(s);
  return *s;
}

// Collects internal names in index order, so one comparison checks both which styles a list holds
// and where they stand.
std::vector<std::u16string> Names(const TStyleList& list) {
  std::vector<std::u16string> v;
  for (int i = 0; i < list.Count(); ++i) v.push_back(list.Style(i)->InternalName);
  return v;
}

// ---------------------------------------------------------------------------
// Built-in styles

TEST(BuiltInStyles, TheDefaultListHoldsTheStylesOfNewDocuments) {
  const TStyleList& list = *GetStyleManager().DefaultList;
  // Index and identity agree only up to Heading 9. After that come Header 10, Footer 11, TOC Title
  // 12, TOC 1 to 9 at 13 to 21, Index 1 to 9 at 22 to 30, then Index Heading, Footnote Text and
  // Endnote Text at 31 to 33. The literal indexes further down rely on this order.
  std::vector<int32_t> ids{bsNormal};
  for (int i = 1; i <= 9; ++i) ids.push_back(i);
  ids.insert(ids.end(), {bsHeader, bsFooter, bsTocTitle});
  for (int i = 0; i < 9; ++i) ids.push_back(bsToc1 + i);
  for (int i = 0; i < 9; ++i) ids.push_back(bsIndex1 + i);
  ids.insert(ids.end(), {bsIndexHeading, bsFootnoteText, bsEndnoteText});
  ASSERT_EQ(list.Count(), static_cast<int>(ids.size()));
  for (int i = 0; i < list.Count(); ++i) {
    const TStyle& s = *list.Style(i);
    EXPECT_EQ(s.BuiltInId, ids[size_t(i)]) << i;
    EXPECT_EQ(Utf16ToUtf8(s.InternalName), BuiltinStyleName(ids[size_t(i)])) << i;
    // A style's paragraph format names the style itself by index, so it must match the position in
    // the list.
    EXPECT_EQ(Prop(s.ParFormat, ppStyle), i);
  }
  const TStyle& normal = *list.Style(0);
  // Sizes are in half points: 20 is 10 pt. Bold stays undefined, not 0, so Normal itself makes no
  // statement about it.
  EXPECT_EQ(normal.CharFormat[cpSize], 20);
  EXPECT_EQ(normal.CharFormat[cpFont], GetArialCharFormat()[cpFont]);
  EXPECT_EQ(normal.CharFormat[cpBold], UndefinedProp);
  EXPECT_EQ(normal.BasedOn, NoStyle);
  const TStyle& h3 = *list.Style(3);
  EXPECT_EQ(h3.BasedOn, 0);
  EXPECT_EQ(h3.Next, 0);
  // Levels in the paragraph format count from 0, so Heading 3 has outline and list level 2.
  EXPECT_EQ(Prop(h3.ParFormat, ppOutlineLevel), 2);
  EXPECT_EQ(Prop(h3.ParFormat, ppListLevel), 2);
  EXPECT_TRUE(h3.IsHeading());
  const TStyle& tocTitle = *list.Style(12);
  EXPECT_EQ(tocTitle.BasedOn, NoStyle);
  EXPECT_EQ(tocTitle.CharFormat[cpSize], 24);
  EXPECT_EQ(tocTitle.CharFormat[cpBold], 1);
  EXPECT_EQ(Prop(tocTitle.ParFormat, ppAlignment), 1);
  EXPECT_EQ(Prop(tocTitle.ParFormat, ppKeepWithNext), 1);
  EXPECT_EQ(Prop(tocTitle.ParFormat, ppSpaceBefore), 120);
  EXPECT_EQ(tocTitle.Next, 12);  // itself
  EXPECT_EQ(Prop(list.Style(15)->ParFormat, ppLeftIndent), 480);  // TOC 3
  const TStyle& index9 = *list.Style(30);
  EXPECT_EQ(index9.BasedOn, 0);
  EXPECT_EQ(Prop(index9.ParFormat, ppLeftIndent), 2400);
  // The first-line indent is relative to the left indent, so a negative value hangs: the first
  // line starts at 2400 - 240 = 2160.
  EXPECT_EQ(Prop(index9.ParFormat, ppFirstIndent), -240);
  EXPECT_EQ(Prop(index9.ParFormat, ppWidowControl), 1);
  EXPECT_EQ(Prop(list.Style(31)->ParFormat, ppSpaceAfter), 72);  // Index Heading
  EXPECT_EQ(list.Style(33)->CharFormat[cpSize], 20);             // Endnote Text
}

TEST(BuiltInStyles, NamesMapToIdentitiesInEnglishAndInTheInterfaceLanguage) {
  GetStyleManager();  // made before the translation below
  TStyleList list;
  Add(list, u"heading 2");
  Add(list, u"Titre 1");  // the interface language's name of Heading 1
  Add(list, u"My Style");
  Add(list, u"TOC Title");
  // A deliberately wrong level. Recognizing the style as Heading 1 must also correct its outline
  // level to 0.
  ParFormatSetProp(list.Style(1)->ParFormat, ppOutlineLevel, 5);
  // The mapping accepts the interface language's name as well as the English one, whatever the
  // case. It stores the English name as internal name and the interface language's as display
  // name, so Titre 1 becomes Heading 1 but is still shown as Titre 1.
  SetTxt(txtStyleHeading1, "Titre 1");
  GetStyleManager().LocalizeStyleNames(list);
  struct TCase {
    int32_t Id;
    const char16_t* Internal;
    const char16_t* Display;
  };
  const TCase expected[] = {{2, u"Heading 2", u"Heading 2"},
                            {1, u"Heading 1", u"Titre 1"},
                            {-1, u"My Style", u"My Style"},
                            {91, u"TOC Title", u"TOC Title"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.Style(i)->BuiltInId, expected[i].Id) << i;
    EXPECT_EQ(list.Style(i)->InternalName, expected[i].Internal) << i;
    EXPECT_EQ(list.Style(i)->DisplayName, expected[i].Display) << i;
  }
  EXPECT_EQ(Prop(list.Style(1)->ParFormat, ppOutlineLevel), 0);
  // The texts are shared by the whole program, so the translated name has to go before other tests
  // run.
  ResetTxts();
  // While the mapping is suppressed nothing changes.
  list.Style(2)->InternalName = u"Normal";
  // Style 2 now has a built-in name that would normally be recognized. The flag sits on the shared
  // manager and must be switched off again straight after the call.
  GetStyleManager().SuppressMapping = true;
  GetStyleManager().LocalizeStyleNames(list);
  GetStyleManager().SuppressMapping = false;
  EXPECT_EQ(list.Style(2)->BuiltInId, -1);
}

TEST(BuiltInStyles, FrenchNamesGiveTheEnglishNames) {
  struct TCase {
    const char16_t* French;
    const char16_t* English;
  };
  // Lookup ignores case, as titre 9 shows. Names spelled alike in both languages, such as Normal
  // or Index 1, give an empty result, so a caller has to read empty as no translation and not as a
  // style name.
  const TCase cases[] = {
      {u"Titre 1", u"Heading 1"},      {u"titre 9", u"Heading 9"},
      {u"TM 4", u"TOC 4"},             {u"Retrait normal", u"Normal Indent"},
      {u"En-tête", u"Header"},         {u"Légende", u"Caption"},
      {u"Liste à puces 3", u"List Bullet 3"},
      {u"Salutations", u"Closing"},    {u"Police par défaut", u"Default Paragraph Font"},
      {u"Sous-titre", u"Subtitle"},    {u"Retrait corps et 1re ligne", u"Body Text First Indent"},
      {u"Normal centré", u"Block Text"}, {u"Lien hypertexte suivi", u"Followed Hyperlink"},
      {u"Texte brut", u"Plain Text"},  {u"Titre TM", u"TOC Title"},
      {u"Normal", u""},                {u"Index 1", u""}, {u"Signature", u""}, {u"", u""},
  };
  for (const TCase& c : cases) EXPECT_EQ(BuiltInNameFromFrench(c.French), c.English) << Utf16ToUtf8(c.French);
  // Identities without a French name.
  for (int32_t id : {0, 10, 18, 64, 75, 76}) EXPECT_EQ(FrenchBuiltInName(id), u"") << id;
  EXPECT_EQ(FrenchBuiltInName(84), u"Normal centré");
}

TEST(BuiltInStyles, LowerCaseWordNamesAndHeadings) {
  TStyle s(nullptr);
  // The values sit on either side of each change: 1 and 27 are lower case while 0 and 28 are not,
  // and 44 and 46 are while 45 and 47 are not. Naming the type of the first element lets the other
  // braced pairs take it too.
  for (auto [id, lower] : {std::pair{0, false}, {1, true}, {27, true}, {28, false}, {44, true}, {45, false},
                           {46, true}, {47, false}, {-1, false}}) {
    s.BuiltInId = id;
    EXPECT_EQ(s.HasLowerCaseWordName(), lower) << id;
    EXPECT_EQ(s.IsHeading(), id >= 1 && id <= 9) << id;
  }
}

// ---------------------------------------------------------------------------
// Style chains

class StyleChain : public testing::Test {
 protected:
  // Builds a chain of three: Child at index 2 is based on Base at 1, which is based on Normal at
  // 0. Each sets different properties, so a result shows which style it came from.
  StyleChain() {
    TStyle& normal = Add(List, u"Normal");
    normal.CharFormat[cpSize] = 20;
    TStyle& base = Add(List, u"Base", 0);
    base.CharFormat[cpBold] = 1;
    ParFormatSetProp(base.ParFormat, ppLeftIndent, 720);
    ParFormatSetProp(base.ParFormat, ppSpaceBefore, 100);
    TStyle& child = Add(List, u"Child", 1);
    child.CharFormat[cpItalic] = 1;
    ParFormatSetProp(child.ParFormat, ppFirstIndent, -360);
    ParFormatSetProp(child.ParFormat, ppOutlineLevel, 3);
  }
  TStyleList List;
};

TEST_F(StyleChain, BasesAreLaidOverTheDefaults) {
  TCharFormat c;
  TParFormat f;
  // The result is layered from the defaults through Normal and Base to Child. Size comes from
  // Normal, bold from Base, italic from Child and the font from the defaults. Without
  // scKeepLanguage the language is left undefined.
  ApplyStyleChain(*List.Style(2), &c, &f, 0);
  EXPECT_EQ(c[cpSize], 20);
  EXPECT_EQ(c[cpBold], 1);
  EXPECT_EQ(c[cpItalic], 1);
  EXPECT_EQ(c[cpFont], GetDefaultCharFormat()[cpFont]);
  EXPECT_EQ(c[cpLanguage], UndefinedProp);
  // Only the first-line indent changes: the first line keeps its place.
  EXPECT_EQ(Prop(f, ppFirstIndent), -360);
  // Base indents by 720 with no first-line indent. Child sets only -360, so the left indent grows
  // to 720 + 360 = 1080 and the first line still starts at 720.
  EXPECT_EQ(Prop(f, ppLeftIndent), 1080);
  EXPECT_EQ(Prop(f, ppSpaceBefore), 100);
  EXPECT_EQ(Prop(f, ppOutlineLevel), 3);
  EXPECT_EQ(Prop(f, ppStyle), 2);
  EXPECT_EQ(Prop(f, ppWidowControl), 0);
  EXPECT_EQ(Prop(f, ppTableLevel), UndefinedProp);
  EXPECT_EQ(Prop(f, ppListLevel), 0);
  // The outline level is the style's own: the base's body text level.
  ApplyStyleChain(*List.Style(1), nullptr, &f, 0);
  EXPECT_EQ(Prop(f, ppOutlineLevel), 9);
}

TEST_F(StyleChain, OnlyWhatTheStylesDefine) {
  TCharFormat c;
  TParFormat f;
  // With scOnlyDefined nothing is filled from the defaults, so the font and alignment that no
  // style sets stay undefined. The indent rule still applies, which is why the left indent is
  // 1080.
  ApplyStyleChain(*List.Style(2), &c, &f, scOnlyDefined | scKeepLanguage);
  EXPECT_EQ(c[cpSize], 20);
  EXPECT_EQ(c[cpFont], UndefinedProp);
  EXPECT_EQ(Prop(f, ppLeftIndent), 1080);
  EXPECT_EQ(Prop(f, ppFirstIndent), -360);
  EXPECT_EQ(Prop(f, ppAlignment), UndefinedProp);
  EXPECT_EQ(Prop(f, ppListLevel), UndefinedProp);
  // The same variables are reused on purpose: the 1080 left by the previous call must be gone, so
  // each call starts its outputs afresh.
  ApplyStyleChain(*List.Style(0), &c, &f, scOnlyDefined);
  EXPECT_EQ(Prop(f, ppLeftIndent), UndefinedProp);
  EXPECT_EQ(Prop(f, ppOutlineLevel), UndefinedProp);
  // The language survives only when asked.
  ApplyStyleChain(*List.Style(0), &c, nullptr, scKeepLanguage);
  EXPECT_EQ(c[cpLanguage], GetDefaultCharFormat()[cpLanguage]);
}

TEST_F(StyleChain, TheIndentRule) {
  struct TCase {
    int32_t BaseFirst, BaseLeft, First, Left;  // the child's own; undefined when INT32_MIN
    int32_t ResultFirst, ResultLeft;
  };
  const int32_t U = UndefinedProp;
  // A hanging first line is what makes the rule needed. In the first row the new left indent of
  // 2000 is where the hanging line starts, so the stored left indent is 2000 + 360 = 2360. In the
  // third row the old hang of 360 is removed, 1080 - 360 = 720, before the positive first-line
  // indent of 200 applies.
  const TCase cases[] = {
      {-360, 1080, U, 2000, -360, 2360},  // only the left indent: a hanging line starts there
      {360, 1080, U, 2000, 360, 2000},
      {-360, 1080, 200, U, 200, 720},     // only the first line: the hanging line is taken back
      {-360, 1080, -500, 300, -500, 300}, // both defined: taken as they are
      {0, 0, U, U, 0, 0},                 // nothing defined: nothing changes
  };
  for (const TCase& c : cases) {
    // Each row gets a new list, so an indent from one row cannot reach the next. The fixture's own
    // chain is not used here.
    TStyleList list;
    TStyle& base = Add(list, u"Base");
    ParFormatSetProp(base.ParFormat, ppFirstIndent, c.BaseFirst);
    ParFormatSetProp(base.ParFormat, ppLeftIndent, c.BaseLeft);
    TStyle& child = Add(list, u"Child", 0);
    ParFormatSetProp(child.ParFormat, ppFirstIndent, c.First);
    ParFormatSetProp(child.ParFormat, ppLeftIndent, c.Left);
    TParFormat f;
    ApplyStyleChain(child, nullptr, &f, 0);
    EXPECT_EQ(Prop(f, ppFirstIndent), c.ResultFirst) << c.First << "/" << c.Left;
    EXPECT_EQ(Prop(f, ppLeftIndent), c.ResultLeft) << c.First << "/" << c.Left;
  }
}

TEST_F(StyleChain, ListLevelIndentsAndLoopsInBadData) {
  // Stands in for the list definitions with numbers that show their origin: list 7 at level 2
  // gives a first-line indent of -7 and a left indent of 100 * 3 = 300. With scListIndents these
  // replace the -360 and 1080 that the styles would give.
  SetListLevelIndentReader([](int32_t list, int32_t level, int32_t& first, int32_t& left) {
    first = -list;
    left = 100 * (level + 1);
    return true;
  });
  ParFormatSetProp(List.Style(2)->ParFormat, ppList, 7);
  ParFormatSetProp(List.Style(2)->ParFormat, ppListLevel, 2);
  TParFormat f;
  ApplyStyleChain(*List.Style(2), nullptr, &f, scListIndents);
  EXPECT_EQ(Prop(f, ppFirstIndent), -7);
  EXPECT_EQ(Prop(f, ppLeftIndent), 300);
  EXPECT_EQ(Prop(f, ppList), 7);
  // The reader is a global hook, so it is removed before the rest of this test and before other
  // tests.
  SetListLevelIndentReader(nullptr);
  // Styles based on each other end the chain instead of looping.
  List.Style(0)->BasedOn = 2;
  TCharFormat c;
  ApplyStyleChain(*List.Style(2), &c, &f, 0);
  EXPECT_EQ(c[cpBold], 1);
  std::vector<int32_t> chain;
  // The links now run 2, 1, 0 and back to 2. The chain leaves out the starting style and stops
  // before reaching it again, which gives 1 and 0.
  List.GetBaseChain(2, chain);
  EXPECT_EQ(chain, (std::vector<int32_t>{1, 0}));
}

// ---------------------------------------------------------------------------
// Importing

class StyleImport : public testing::Test {
 protected:
  // Both lists have a Normal and a Quote, spelled in different case, with different formats, so a
  // replaced style can be told from a kept one. Fancy, source index 3, refers to quote through its
  // base and to Heading 1 through Next.
  StyleImport() {
    Add(Target, u"Normal");
    Add(Target, u"Quote", 0).CharFormat[cpItalic] = 1;
    Add(Source, u"Normal").CharFormat[cpSize] = 24;
    Add(Source, u"Heading 1", 0);
    Add(Source, u"quote", 0).CharFormat[cpBold] = 1;
    TStyle& fancy = Add(Source, u"Fancy", 2);
    fancy.Next = 1;
    Info.Source = &Source;
  }
  // Ends the shared script even when an ASSERT has left the test body early, so no scripted
  // answers reach the next test.
  ~StyleImport() override { TMessageBoxScript::Instance().End(); }
  // The queue holds indexes of the source list; Info.Imported reports indexes of the target list.
  void Queue(std::initializer_list<int32_t> indexes) { Info.Queue.assign(indexes); }
  const std::vector<TShownMessage>& Asked() { return TMessageBoxScript::Instance().Shown(); }

  TStyleList Target, Source;
  TImportStylesInfo Info;
};

TEST_F(StyleImport, NewStylesBringTheStylesTheyReferTo) {
  Queue({3});
  // Only Fancy is queued, yet Heading 1 is added too because Fancy refers to it. The references
  // change from source to target indexes: base 2 becomes 1, the existing Quote, and Next 1 becomes
  // 3, the newly added Heading 1.
  EXPECT_TRUE(Target.ImportStyles(Info, nullptr, false));
  EXPECT_EQ(Names(Target), (std::vector<std::u16string>{u"Normal", u"Quote", u"Fancy", u"Heading 1"}));
  const TStyle& fancy = *Target.Style(2);
  EXPECT_EQ(fancy.BasedOn, 1);  // the existing "Quote", not replaced
  EXPECT_EQ(fancy.Next, 3);
  EXPECT_EQ(Prop(fancy.ParFormat, ppStyle), 2);
  EXPECT_EQ(Target.Style(3)->BasedOn, 0);
  EXPECT_EQ(Target.Style(3)->BuiltInId, 1);  // names were mapped
  EXPECT_EQ(Target.Style(1)->CharFormat[cpBold], UndefinedProp);
  EXPECT_EQ(Info.Imported, (std::vector<int32_t>{2, 3}));
}

TEST_F(StyleImport, YesToAllReplacesEveryLaterStyleWithoutAsking) {
  // A flag value of 1 lets styles with the same name be replaced, and the last argument of
  // ImportStyles decides whether the user is asked first. Heading 1 is new to the target and
  // raises no question, so the single box is the one for Quote.
  Info.Flags = 1;
  TMessageBoxScript::Instance().Begin({idYesToAll});
  Queue({2, 1, 0});
  EXPECT_TRUE(Target.ImportStyles(Info, nullptr, true));
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].Text,
            "Replace style \"Quote\" in destination style list with corresponding style from source style list?");
  EXPECT_EQ(Asked()[0].Kind, mkConfirm);
  EXPECT_EQ(Target.Style(1)->CharFormat[cpBold], 1);
  EXPECT_EQ(Target.Style(0)->CharFormat[cpSize], 24);
  EXPECT_EQ(Target.Count(), 3);
}

TEST_F(StyleImport, NoAndNoToAllKeepTheTargetsStyles) {
  Info.Flags = 1;
  // The answers are used in queue order: No keeps Quote and Yes replaces Normal. The import
  // reports true because one style was replaced.
  TMessageBoxScript::Instance().Begin({idNo, idYes});
  Queue({2, 0});
  EXPECT_TRUE(Target.ImportStyles(Info, nullptr, true));
  EXPECT_EQ(Asked().size(), 2u);
  EXPECT_EQ(Target.Style(1)->CharFormat[cpBold], UndefinedProp);
  EXPECT_EQ(Target.Style(0)->CharFormat[cpSize], 24);

  TStyleList fresh;
  Add(fresh, u"Normal");
  Add(fresh, u"Quote");
  TMessageBoxScript::Instance().End();
  TMessageBoxScript::Instance().Begin({idNoToAll});
  Queue({2, 0});
  // No to all settles Normal as well without a second box. Nothing was imported, so the result is
  // false.
  EXPECT_FALSE(fresh.ImportStyles(Info, nullptr, true));
  EXPECT_EQ(Asked().size(), 1u);
  EXPECT_EQ(fresh.Style(0)->CharFormat[cpSize], UndefinedProp);
}

TEST_F(StyleImport, CancelLeavesTheListAsItWas) {
  Info.Flags = 1;
  TMessageBoxScript::Instance().Begin({idCancel});
  // Fancy comes first and raises no question, being new; the cancelled box is for quote. The name
  // check shows that Fancy did not remain in the list, so a cancel also undoes what was added
  // before it.
  Queue({3, 2, 0});
  EXPECT_FALSE(Target.ImportStyles(Info, nullptr, true));
  EXPECT_EQ(Names(Target), (std::vector<std::u16string>{u"Normal", u"Quote"}));
  EXPECT_EQ(Info.Queue.size(), 1u);  // the import stopped there
}

TEST_F(StyleImport, TheCarrierLearnsTheChangedStylesAndTheirDerivedStyles) {
  Add(Target, u"Derived", 1);
  TFormatStyleListInfo carrier(&Target);
  Info.Flags = 1;
  Queue({2});
  EXPECT_TRUE(Target.ImportStyles(Info, &carrier, false));
  // Replacing Quote also takes over the source's spelling, so the carrier records quote. Derived
  // is listed although it was not imported, because its look depends on the replaced base.
  EXPECT_EQ(carrier.Names, (std::vector<std::u16string>{u"quote", u"Derived"}));
  EXPECT_EQ(Target.Style(1)->CharFormat[cpBold], 1);
  EXPECT_EQ(Target.Style(1)->InternalName, u"quote");
}

TEST(StyleLists, InitDefaultImportsTheDefaultStylesOnce) {
  TStyleList list;
  list.InitDefault();
  EXPECT_EQ(list.Count(), GetStyleManager().DefaultList->Count());
  EXPECT_EQ(list.Style(1)->BasedOn, 0);
  EXPECT_EQ(list.Style(1)->Next, 0);
  list.Style(0)->DisplayName = u"stale";
  // Damaging a display name beforehand shows that this second call does some work, while the
  // unchanged count shows that it adds nothing.
  list.InitDefault();  // starts with "Normal": only the names are mapped
  EXPECT_EQ(list.Count(), GetStyleManager().DefaultList->Count());
  EXPECT_EQ(list.Style(0)->DisplayName, u"Normal");
  TStyleList read;
  Add(read, u"Body");
  Add(read, u"Heading 1");
  // The first style is not Normal, so the default styles are imported. Heading 1 is already
  // present and is not added twice, which makes the total one more than the defaults: the extra
  // style is Body.
  read.InitDefault();
  EXPECT_EQ(read.Style(0)->InternalName, u"Body");
  EXPECT_EQ(read.Count(), GetStyleManager().DefaultList->Count() + 1);
  EXPECT_EQ(read.FindByBuiltInId(1), 1);
}

// ---------------------------------------------------------------------------
// Editing the list

TEST(StyleLists, DeletingAStyleKeepsTheReferencesPointingAtTheSameStyles) {
  TStyleList list;
  for (const char16_t* name : {u"S0", u"S1", u"S2", u"S3", u"S4", u"S5"}) Add(list, name);
  list.Style(5)->BasedOn = 3;
  list.Style(4)->BasedOn = 2;  // based on the deleted style: takes its base
  list.Style(2)->BasedOn = 3;
  list.Style(1)->Next = 2;
  list.Style(0)->Next = 5;
  // Indexes above 2 move down by one. S5 was based on 3 and now on 2, still S3; S4 was based on
  // the deleted S2 and takes over its base, also S3. S1 had S2 as its next style and now follows
  // itself.
  list.DeleteStyle(2);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"S0", u"S1", u"S3", u"S4", u"S5"}));
  EXPECT_EQ(list.Style(4)->BasedOn, 2);
  EXPECT_EQ(list.Style(3)->BasedOn, 2);
  EXPECT_EQ(list.Style(1)->Next, 1);
  EXPECT_EQ(list.Style(0)->Next, 4);
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(Prop(list.Style(i)->ParFormat, ppStyle), i);
  // An index outside the list is ignored.
  list.DeleteStyle(9);
  EXPECT_EQ(list.Count(), 5);
}

TEST(StyleLists, OutlineLevelsFromPairsOfNamesAndLevels) {
  TStyleList list;
  list.InitDefault();
  const int32_t title = list.AddStyle();
  list.Style(title)->InternalName = list.Style(title)->DisplayName = u"Title";
  GetStyleManager().LocalizeStyleNames(list);
  std::vector<int32_t> levels;
  // The result has one entry per style, at the style's index, with 0 for styles not mentioned.
  EXPECT_TRUE(list.ParseOutlineLevels(u"Title,1,Heading 2,2", levels));
  ASSERT_EQ(levels.size(), size_t(list.Count()));
  EXPECT_EQ(levels[size_t(title)], 1);
  EXPECT_EQ(levels[2], 2);
  EXPECT_EQ(levels[0], 0);
  struct TCase {
    const char16_t* Text;
    bool Stored;
  };
  // TOC styles, unknown names, a name without a level and levels outside 1 to 9 are refused.
  // Commas or line breaks separate the parts, surrounding blanks and case are ignored, and a
  // semicolon is not taken as a separator.
  for (const TCase& c : {TCase{u"TOC 1,1", false}, {u"TOC Title,1", false}, {u"Title,1,Heading 2", false},
                         {u" title ;\r\n 3 ", false}, {u"Nothing,1", false}, {u"Title,0", false},
                         {u"Title,10", false}, {u" title \r\n 3 \r\n", true}, {u"", false}}) {
    EXPECT_EQ(list.ParseOutlineLevels(c.Text, levels), c.Stored) << Utf16ToUtf8(c.Text);
  }
  // The last row, the empty text, returned false but still reset the levels, so a failed call does
  // not preserve earlier results.
  EXPECT_EQ(levels[size_t(title)], 0);
  list.ParseOutlineLevels(u" title \r\n 3 ", levels);
  EXPECT_EQ(levels[size_t(title)], 3);
}

TEST(StyleLists, NamesAreMadeUniqueAndShortcutsOnce) {
  TStyleList list;
  Add(list, u"Style 1").Shortcut = 0x441;
  Add(list, u"");
  Add(list, u"Normal").Shortcut = 0x441;
  Add(list, u"normal");
  EXPECT_EQ(list.MakeNewStyleName(), u"Style 2");
  // Names are compared without case, so normal repeats Normal and is renamed; the earlier style
  // keeps its name. Shortcuts work the same way: the first style keeps 0x441 and the later one is
  // set to 0.
  list.FixNames();
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Style 1", u"Style 2", u"Normal", u"Style 3"}));
  EXPECT_EQ(list.Style(3)->DisplayName, u"Style 3");
  EXPECT_EQ(list.Style(2)->Shortcut, 0);
  EXPECT_EQ(list.Style(0)->Shortcut, 0x441);
}

TEST(StyleLists, ThousandsOfUnnamedOrRepeatedNamesAreMadeUnique) {
  // As after an import: unnamed styles, styles of one name in any case, and
  // names already in the "Style %d" pattern that new names must skip.
  TStyleList list;
  Add(list, u"Style 2");
  for (int i = 0; i < 2500; ++i) Add(list, u"");
  // Even steps add the capital form, so index 2501 is HEADING and keeps its name as the first of
  // its kind. The other 2499 are renamed.
  for (int i = 0; i < 2500; ++i) Add(list, i % 2 ? u"Heading" : u"HEADING");
  Add(list, u"style 4");
  list.FixNames();
  std::set<std::u16string> folded;
  for (const std::u16string& name : Names(list)) folded.insert(FoldCaseText(name));
  EXPECT_EQ(folded.size(), size_t(list.Count()));
  // Numbers used anywhere in the list are skipped, including style 4 at its very end. The unnamed
  // styles get 1, 3, 5, 6 and so on up to 2502, the repeated headings 2503 to 5001, and the next
  // free number is 5002.
  EXPECT_EQ(list.Style(1)->InternalName, u"Style 1");
  EXPECT_EQ(list.Style(2)->InternalName, u"Style 3");
  EXPECT_EQ(list.Style(3)->InternalName, u"Style 5");
  EXPECT_EQ(list.Style(2501)->InternalName, u"HEADING");
  EXPECT_EQ(list.Style(2502)->InternalName, u"Style 2503");
  EXPECT_EQ(list.Style(2502)->DisplayName, u"Style 2503");
  EXPECT_EQ(list.MakeNewStyleName(), u"Style 5002");
}

TEST(StyleLists, Lookups) {
  TStyleList list;
  Add(list, u"Normal");
  TStyle& a = Add(list, u"A", 0);
  a.DisplayName = u"Shown";
  a.Shortcut = 0x452;
  Add(list, u"B", 1).BuiltInId = 40;
  TStyle& c = Add(list, u"C", 2);
  ParFormatSetProp(c.ParFormat, ppList, 9);
  ParFormatSetProp(c.ParFormat, ppListLevel, 1);
  Add(list, u"Shown");
  // Style 1 is displayed as Shown and style 4 is named so internally; the internal name decides.
  EXPECT_EQ(list.FindByName(u"shown"), 4);  // internal names first
  EXPECT_EQ(list.FindByDisplayName(u"SHOWN"), 4);
  EXPECT_EQ(list.FindByName(u"a"), 1);
  EXPECT_EQ(list.FindByName(u"none"), -1);
  EXPECT_EQ(list.FindByShortcut(0x452), 1);
  EXPECT_EQ(list.FindByBuiltInId(40), 2);
  // List and level must both match: style 3 uses list 9 at level 1, so asking for level 0 finds
  // nothing.
  EXPECT_EQ(list.FindByListLevel(9, 1), 3);
  EXPECT_EQ(list.FindByListLevel(9, 0), -1);
  EXPECT_TRUE(c.HasList());
  // The second argument decides whether styles derived indirectly are included. Here 3 is based on
  // 2, and 2 on 1.
  EXPECT_EQ(list.GetDerivedStyles(0, false), std::vector<int32_t>{1});
  EXPECT_EQ(list.GetDerivedStyles(0, true), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FALSE(list.CanBaseOn(1, 1));  // itself
  EXPECT_FALSE(list.CanBaseOn(1, 0));  // its base already
  // Basing 1 on 3 would close a loop, since 3 already rests on 1 through 2.
  EXPECT_FALSE(list.CanBaseOn(1, 3));  // derived from it
  EXPECT_TRUE(list.CanBaseOn(1, 4));
  TStringList names;
  list.FillDisplayNames(names);
  ASSERT_EQ(names.Count(), 5);
  EXPECT_EQ(names[1], "Shown");
  // Each item carries its style's index, which tells apart the two styles displayed as Shown.
  EXPECT_EQ(ListItemId(names, 1), 1);
}

TEST(StyleLists, DescriptionsNameTheBaseTheFormatAndTheHotKey) {
  TFakeDocHost host;
  TStyleList list;
  Add(list, u"Normal").DisplayName = u"Normal text";
  TStyle& s = Add(list, u"Strong", 0);
  EXPECT_EQ(s.Describe(), "Normal text");
  s.CharFormat[cpBold] = 1;
  // 28 half points are described as 14 pt.
  s.CharFormat[cpSize] = 28;
  EXPECT_EQ(s.Describe(), "Normal text + Bold; 14 pt");
  s.Shortcut = 66;
  EXPECT_EQ(s.Describe(), "Normal text + Bold; 14 pt\r\nHot key: Ctrl+66");
  // Normal has neither a base nor formatting or a shortcut of its own, so nothing is left to
  // describe.
  EXPECT_EQ(list.Style(0)->Describe(), "");
}

}  // namespace
