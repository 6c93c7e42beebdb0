/*
 * Checks the language table, the texts in each language, placeholder formatting and the mapping of
 * message box icons, buttons and answers. Languages are passed around as indexes into the table.
 * InstallerText takes the index as an argument, whereas PageTitle depends on the language last
 * chosen with SetInstallerLanguage. That choice is shared by the whole process, so tests that
 * leave English set it again at their end.
 */
#include <string>

#include "installer/texts/InstallerTexts.h"
#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"
#include "tests/installer/InstallerFixture.h"

using namespace installer;

namespace {

// Continues two characters after each match, so "%s%s" counts as 2 and a lone "%" as 0.
int CountPlaceholders(const std::string& s) {
  int n = 0;
  for (size_t i = s.find("%s"); i != std::string::npos; i = s.find("%s", i + 2)) ++n;
  return n;
}

}  // namespace

TEST(InstallerLanguages, TableAndChoiceAtStart) {
  // The order matters: a position here is the language index used by the locale cases below and by
  // other tests, such as 3 for French. The list must be as long as kLanguageCount, or the loop
  // reads past its end.
  const char* codes[] = {"de", "en", "es", "fr", "pl", "zh", "zht"};
  for (int i = 0; i < kLanguageCount; ++i) {
    EXPECT_STREQ(LanguageInfo(i).Code, codes[i]);
    EXPECT_EQ(LanguageIndexOfCode(codes[i]), i);
  }
  EXPECT_EQ(LanguageIndexOfCode("EN"), -1);  // codes match exactly
  // The start of a code, here of "zh", is no match.
  EXPECT_EQ(LanguageIndexOfCode("z"), -1);
  EXPECT_EQ(std::string(LanguageInfo(5).DisplayName), "\u7b80\u4f53\u4e2d\u6587 (Simplified Chinese)");

  struct TCase {
    uint32_t Locale;
    int Language;
  };
  // An exact match of the low 16 bits goes first, then the primary language in the low ten bits.
  // 0x0C07 has no entry of its own, but its low ten bits are 0x007 as in 0x0407, which gives
  // German. 0x10404 is cut to 0x0404 and matches exactly.
  const TCase cases[] = {
      {0x0407, 0},   // German (Germany): its primary language
      {0x0C07, 0},   // German (Austria)
      {0x0409, 1},   // English (United States)
      {0x0809, 1},   // English (United Kingdom)
      {0x0C0A, 2},   // Spanish
      {0x040C, 3},   // French
      {0x0415, 4},   // Polish
      {0x0804, 5},   // Chinese (PRC): primary Chinese is Simplified
      {0x0404, 6},   // Chinese (Taiwan): exact match of Traditional
      {0x0C04, 5},   // Chinese (Hong Kong): no exact entry, primary Simplified
      {0x0419, 1},   // Russian: English stays
      {0x10404, 6},  // only the low 16 bits count
      {0x0000, 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(LanguageForLocale(c.Locale), c.Language) << std::hex << c.Locale;
}

// Every language has every text, with the placeholders of the English one
// (a missing "%s" loses the product name; an extra one prints nothing).
TEST(InstallerTexts, EveryLanguageHasEveryTextWithItsPlaceholders) {
  // Count closes the enum, so a text added before it is checked without a change here.
  for (int id = 0; id < static_cast<int>(TInstallerText::Count); ++id) {
    const std::string english = InstallerText(static_cast<TInstallerText>(id), kEnglish);
    for (int lang = 0; lang < kLanguageCount; ++lang) {
      const std::string text = InstallerText(static_cast<TInstallerText>(id), lang);
      EXPECT_FALSE(text.empty()) << id << " " << lang;
      EXPECT_TRUE(IsValidUtf8(text)) << id << " " << lang;
      EXPECT_EQ(CountPlaceholders(text), CountPlaceholders(english)) << id << " " << lang;
    }
  }
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    SetInstallerLanguage(lang);
    for (int page = 0; page < 6; ++page) EXPECT_STRNE(PageTitle(page), "") << page << " " << lang;
    // A page past the last one gives an empty string and not null, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(PageTitle(6), "");
  }
  SetInstallerLanguage(kEnglish);
}

TEST(InstallerTexts, EnglishTextsAndFormatting) {
  SetInstallerLanguage(kEnglish);
  EXPECT_EQ(FormatInstallerText(InstallerText(TInstallerText::WelcomeText), {"Kestrane Word Processor", ""}),
            "This program will install Kestrane Word Processor (version 4.4.5.6) on your computer.");
  // A placeholder without an argument prints nothing.
  EXPECT_EQ(FormatInstallerText("%s and %s", {"one"}), "one and ");
  // A "%" without "s" stays as it is, and the argument left over is dropped.
  EXPECT_EQ(FormatInstallerText("100%", {"x"}), "100%");
  EXPECT_STREQ(PageTitle(0), "Welcome to the Kestrane Word Processor Setup");
  EXPECT_STREQ(PageTitle(5), "Installation Complete");
  // French has its own help page; every other language shares the English one.
  EXPECT_NE(std::string(InstallerText(TInstallerText::PortableHelpPage, 3)),
            InstallerText(TInstallerText::PortableHelpPage, kEnglish));
  EXPECT_STREQ(InstallerText(TInstallerText::PortableHelpPage, 0),
               InstallerText(TInstallerText::PortableHelpPage, kEnglish));
}

TEST(InstallerMessage, ButtonsKindsAndAnswers) {
  struct TCase {
    // Kind and Buttons go into the call, Answer is the scripted click on the box, and Result is
    // what the caller gets back.
    int32_t Kind, Buttons, Answer, Result;
    TSystemIcon Icon;
    TSystemBoxButtons Set;
  };
  // The last row has a button value that matches no known set: the box shows OK alone, and closing
  // it counts as irOK, so the caller still gets an answer it can use.
  const TCase cases[] = {
      {imError, ibAbortRetryIgnore, sbaAbort, irAbort, TSystemIcon::Error, TSystemBoxButtons::sbbAbortRetryIgnore},
      {imError, ibAbortRetryIgnore, sbaRetry, irRetry, TSystemIcon::Error, TSystemBoxButtons::sbbAbortRetryIgnore},
      {imError, ibAbortRetryIgnore, sbaIgnore, irIgnore, TSystemIcon::Error, TSystemBoxButtons::sbbAbortRetryIgnore},
      {imQuestion, ibYesNo, sbaYes, irYes, TSystemIcon::Question, TSystemBoxButtons::sbbYesNo},
      {imQuestion, ibYesNo, sbaNo, irNo, TSystemIcon::Question, TSystemBoxButtons::sbbYesNo},
      {imInformation, ibOK, sbaOK, irOK, TSystemIcon::Information, TSystemBoxButtons::sbbOK},
      {imInformation, 7, sbaCancel, irOK, TSystemIcon::Information, TSystemBoxButtons::sbbOK},  // closed
  };
  SetInstallerLanguage(3);
  for (const TCase& c : cases) {
    // Starts a new script for each row, since the check below reads the first box shown.
    TMessageBoxScript::Instance().Begin({c.Answer});
    EXPECT_EQ(ShowInstallerMessage("text", c.Kind, c.Buttons), c.Result);
    const TShownMessage& m = TMessageBoxScript::Instance().Shown().at(0);
    EXPECT_EQ(m.Caption, "Kestrane Word Processor - Installation");
    EXPECT_EQ(m.Kind, static_cast<int32_t>(c.Icon));
    EXPECT_EQ(m.Buttons, static_cast<uint32_t>(c.Set));
  }
  // Later tests in the same process expect English.
  SetInstallerLanguage(kEnglish);
}
