/*
 * Feeds argument lists to ParseCommandLine and checks the state it leaves behind, which
 * CommandLine() and the helper functions read. A table covers the parsing rules, one row for each
 * start of the program; the single tests below it cover relative paths, switch values and the way
 * back from the state to a command line for a restart. The state is shared by the whole process,
 * so each test parses its own arguments before it looks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/startup/CommandLine.h"

namespace {

struct TCase {
  const char* Name;
  std::vector<std::string> Args;  // after the program's own path
  uint32_t Switches;
  std::vector<std::string> Files;
  std::string Printer;
  uint8_t Mode;
  std::string SettingsFile;
  std::string Language;
};

constexpr uint32_t Bit(int32_t i) { return 1u << i; }

class CommandLineTable : public ::testing::TestWithParam<TCase> {};

TEST_P(CommandLineTable, Parses) {
  const TCase& c = GetParam();
  std::vector<std::string> tokens{"/opt/kestrane/kdr"};
  tokens.insert(tokens.end(), c.Args.begin(), c.Args.end());
  // The first token is the program's own path and does not become a file. All parts of the state
  // are compared for every row, so a value left over from the row before would show.
  ParseCommandLine(tokens);
  const TCommandLine& cl = CommandLine();
  EXPECT_EQ(cl.SwitchFlags, c.Switches);
  EXPECT_EQ(cl.Files, c.Files);
  EXPECT_EQ(cl.PrinterName, c.Printer);
  EXPECT_EQ(cl.StartMode, c.Mode);
  EXPECT_EQ(cl.SwitchValues[swSettingsFile], c.SettingsFile);
  EXPECT_EQ(cl.SwitchValues[swUiLanguage], c.Language);
}

// The twelve switches of EverySwitch set the twelve low bits, 0xFFF. Printing needs a document: -p
// alone gives smNoFiles. For -pt, places are counted after the program: in "-pt /d/a.rtf Laser"
// the third is the printer, but with -n in between the third is the document, so "/d/Laser" stays
// a file and the mode is smOpen. googletest builds the test's name from Name, so it must be unique
// and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTable,
    ::testing::Values(
        TCase{"Nothing", {}, 0, {}, "", smNoFiles, "", ""},
        TCase{"OneFile", {"/d/a.rtf"}, 0, {"/d/a.rtf"}, "", smOpen, "", ""},
        TCase{"RelativeFilesBecomeAbsolute", {"/d/x/../a.rtf", "/d//b.txt"}, 0, {"/d/a.rtf", "/d/b.txt"}, "",
              smOpen, "", ""},
        TCase{"DashAndSlashAnyCase", {"-P", "/NPD", "/n", "-Dls", "/dSs"},
              Bit(swPrint) | Bit(swNoPrintDialog) | Bit(swNoNewDocument) | Bit(swDontLoadSettings) |
                  Bit(swDontSaveSettings),
              {}, "", smNoFiles, "", ""},
        TCase{"SlashPrintsLikeDash", {"/P", "/d/a.rtf"}, Bit(swPrint), {"/d/a.rtf"}, "", smPrint, "", ""},
        TCase{"EverySwitch", {"-p", "-pt", "-npd", "-n", "-r", "-m", "-dls", "-dss", "-fs", "-ui", "-sfn", "-uilp"},
              0xFFF, {}, "", smNoFiles, "", ""},
        TCase{"UnknownSwitchesIgnored", {"-x", "--help", "-", "/d/a.rtf"}, 0, {"/d/a.rtf"}, "", smOpen, "", ""},
        // "/" begins absolute paths here: only a known name makes it a switch.
        TCase{"SlashPathIsAFile", {"/fs", "/home/u/p", "/N/x.rtf"}, Bit(swFullScreen), {"/home/u/p", "/N/x.rtf"},
              "", smOpen, "", ""},
        TCase{"ValuesOfSfnAndUilp", {"-sfn", "/s/my.ini", "/d/a.rtf", "-UILP", "de"},
              Bit(swSettingsFile) | Bit(swUiLanguage), {"/d/a.rtf"}, "", smOpen, "/s/my.ini", "de"},
        TCase{"ValueMayLookLikeAPath", {"/sfn", "/home/u/k.ini"}, Bit(swSettingsFile), {}, "", smNoFiles,
              "/home/u/k.ini", ""},
        TCase{"SfnFollowedBySwitchKeepsNoValue", {"-sfn", "-n", "/d/a.rtf"}, Bit(swSettingsFile) | Bit(swNoNewDocument),
              {"/d/a.rtf"}, "", smOpen, "", ""},
        TCase{"UnknownSwitchClearsPendingValue", {"-uilp", "-zz", "/d/a.rtf"}, Bit(swUiLanguage), {"/d/a.rtf"}, "",
              smOpen, "", ""},
        TCase{"MissingValueAtTheEnd", {"-uilp"}, Bit(swUiLanguage), {}, "", smNoFiles, "", ""},
        TCase{"BlanksStayInsideOneArgument", {"/d/my file.rtf"}, 0, {"/d/my file.rtf"}, "", smOpen, "", ""},
        TCase{"EmptyArgumentIgnored", {"", "/d/a.rtf"}, 0, {"/d/a.rtf"}, "", smOpen, "", ""},
        TCase{"PrintToNamedPrinter", {"-pt", "/d/a.rtf", "Office Laser"}, Bit(swPrintTo), {"/d/a.rtf"},
              "Office Laser", smPrint, "", ""},
        // With no document before it, the name is in position 2: a file.
        TCase{"PrintToWithoutDocument", {"-pt", "/d/Office"}, Bit(swPrintTo), {"/d/Office"}, "", smOpen, "", ""},
        // Driver and port after the printer name are no documents.
        TCase{"PrintToDriverAndPortDropped", {"/pt", "/d/a.rtf", "Laser", "winspool", "Ne01:", "/d/b.rtf"},
              Bit(swPrintTo), {"/d/a.rtf", "/d/b.rtf"}, "Laser", smPrint, "", ""},
        // The name must stand in position 3, after a document.
        TCase{"PrinterOnlyInPositionThree", {"-pt", "-n", "/d/a.rtf", "/d/Laser"},
              Bit(swPrintTo) | Bit(swNoNewDocument), {"/d/a.rtf", "/d/Laser"}, "", smOpen, "", ""}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

TEST(CommandLine, RelativePathsAreMadeAbsoluteAgainstTheCurrentFolder) {
  ParseCommandLine({"kdr", "notes.txt"});
  ASSERT_EQ(CommandLineFiles().size(), 1u);
  EXPECT_EQ(CommandLineFiles()[0].front(), '/');
  // The current folder is not known here, so only the two ends of the path are checked;
  // "/notes.txt" is 10 characters long.
  EXPECT_EQ(CommandLineFiles()[0].substr(CommandLineFiles()[0].size() - 10), "/notes.txt");
}

TEST(CommandLine, SwitchValueOrAndClearing) {
  // -sfn stands last and so gets no value. A switch that was given answers with its own value,
  // even an empty one; the fallback is for a switch that is not set, as after ClearSwitch.
  ParseCommandLine({"kdr", "-uilp", "fr", "-sfn"});
  EXPECT_EQ(SwitchValueOr(swUiLanguage, "en"), "fr");
  EXPECT_EQ(SwitchValueOr(swSettingsFile, "/x.ini"), "");  // given, but without a value
  EXPECT_EQ(SwitchValueOr(swPrint, "none"), "none");
  ClearSwitch(swUiLanguage);
  EXPECT_FALSE(HasSwitch(swUiLanguage));
  EXPECT_EQ(SwitchValueOr(swUiLanguage, "en"), "en");
}

TEST(CommandLine, BuildsTheCommandLineOfARestart) {
  ParseCommandLine({"kdr", "/d/a b.rtf", "-SFN", "/s/k.ini", "/d/c.rtf", "-dls", "-uilp"});
  // Files come first, then the switches, in lower case and in an order of their own: -dls was
  // given after -SFN but comes before it. Paths and values are quoted here, while the argument
  // list holds them as single items without quotes. -uilp has no value and gets no empty pair of
  // quotes.
  EXPECT_EQ(BuildCommandLine(), "\"/d/a b.rtf\" \"/d/c.rtf\" -dls -sfn \"/s/k.ini\" -uilp");
  EXPECT_EQ(BuildCommandLineArgs(), (std::vector<std::string>{"/d/a b.rtf", "/d/c.rtf", "-dls", "-sfn", "/s/k.ini",
                                                              "-uilp"}));
  ParseCommandLine({"kdr", "-n"});
  EXPECT_EQ(BuildCommandLine(), "-n");  // no leading blank without files
  ParseCommandLine({"kdr"});
  EXPECT_EQ(BuildCommandLine(), "");
}

// What a restart passes parses back to the same state.
TEST(CommandLine, RestartArgumentsRoundTrip) {
  ParseCommandLine({"kdr", "-fs", "/d/a.rtf", "-uilp", "pt-BR", "/d/b.rtf", "-M"});
  // A copy, because the next parse replaces the state that CommandLine() gives access to.
  const TCommandLine before = CommandLine();
  std::vector<std::string> tokens{"kdr"};
  for (const std::string& a : BuildCommandLineArgs()) tokens.push_back(a);
  ParseCommandLine(tokens);
  EXPECT_EQ(CommandLine().SwitchFlags, before.SwitchFlags);
  EXPECT_EQ(CommandLine().Files, before.Files);
  EXPECT_EQ(CommandLine().SwitchValues[swUiLanguage], "pt-BR");
}

}  // namespace
