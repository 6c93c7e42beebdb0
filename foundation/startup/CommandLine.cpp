/*
 * Turns argument tokens into one global state, answers questions from it, and can write it out
 * again as arguments for another start. A parse fills a local struct and replaces the global only
 * at its end, so nothing of an earlier parse remains. Until a parse has run, the queries see no
 * switches and no documents. ClearSwitch and KeepCommandLineFiles change the same global, so later
 * queries and rebuilt command lines follow the reduced state.
 */
#include "foundation/startup/CommandLine.h"

#include <fstream>
#include <iterator>

#include "foundation/files/FileUtils.h"

namespace {

// A name's position is its switch index and flag bit, so the order must match the enum. An index
// added only there would leave a null entry here for FindSwitch to compare.
const char* const kSwitchNames[swCount] = {"p", "pt", "npd", "n", "r", "m", "dls", "dss", "fs", "ui", "sfn", "uilp"};

TCommandLine g_commandLine;
std::vector<std::string> g_arguments;
bool g_haveArguments = false;

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The switch a token names, or -1.
int32_t FindSwitch(const std::string& name) {
  const std::string lower = LowerAscii(name);
  for (int32_t i = swCount - 1; i >= 0; --i)
    if (lower == kSwitchNames[i]) return i;
  return -1;
}

std::vector<std::string> ReadOwnArguments() {
  std::vector<std::string> tokens;
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    // The last argument may lack its closing zero byte. Two zero bytes in a row give an empty
    // token, which keeps the positions of later tokens right.
    if (end == std::string::npos) end = all.size();
    tokens.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

const char* SwitchName(int32_t index) {
  return index >= 0 && index < swCount ? kSwitchNames[index] : "";
}

const TCommandLine& CommandLine() { return g_commandLine; }

void SetProcessArguments(std::vector<std::string> tokens) {
  g_arguments = std::move(tokens);
  // A flag of its own lets a recorded but empty list count as given.
  g_haveArguments = true;
}

void ParseCommandLine() { ParseCommandLine(g_haveArguments ? g_arguments : ReadOwnArguments()); }

void ParseCommandLine(const std::vector<std::string>& tokens) {
  TCommandLine cl;
  int32_t pendingValue = -1;
  // Positions of the printer's driver and port after a printer name.
  size_t printerPosition = 0;
  for (size_t position = 1; position < tokens.size(); ++position) {
    const std::string& token = tokens[position];
    if (token.empty()) continue;
    if (token[0] == '-' || token[0] == '/') {
      const int32_t index = FindSwitch(token.substr(1));
      // "-x" ends here even when unknown, while "/home/a.txt" names no switch and goes on as a
      // document or value.
      if (token[0] == '-' || index >= 0) {
        // A switch also ends the wait for a value, so "-sfn -p" sets both and leaves the value of
        // "sfn" empty.
        pendingValue = -1;
        if (index < 0) continue;
        cl.SwitchFlags |= 1u << index;
        if (index == swSettingsFile || index == swUiLanguage) pendingValue = index;
        continue;
      }
    }
    if (pendingValue >= 0) {
      cl.SwitchValues[pendingValue] = token;
      pendingValue = -1;
    } else if ((cl.SwitchFlags & (1u << swPrintTo)) && position == 3 && !cl.Files.empty()) {
      // In "kdr -pt a.txt Laser drv port" the token at position 3 is the printer, those at 4 and 5
      // are dropped, and one at 6 would be a document again. Positions count empty tokens too.
      cl.PrinterName = token;
      printerPosition = position;
    } else if (printerPosition && position <= printerPosition + 2) {
      // The driver and port that "print to" passes after the printer name
      // are no documents.
    } else {
      cl.Files.push_back(CanonicalPath(token));
    }
  }
  // Documents decide first, so "-p" without any document still gives smNoFiles.
  if (cl.Files.empty())
    cl.StartMode = smNoFiles;
  else if (!cl.PrinterName.empty() || (cl.SwitchFlags & (1u << swPrint)))
    cl.StartMode = smPrint;
  else
    cl.StartMode = smOpen;
  g_commandLine = std::move(cl);
}

bool HasSwitch(int32_t index) {
  // The range test must precede the shift, which is undefined for a negative count.
  return index >= 0 && index < swCount && (g_commandLine.SwitchFlags & (1u << index)) != 0;
}

void ClearSwitch(int32_t index) {
  if (index >= 0 && index < swCount) g_commandLine.SwitchFlags &= ~(1u << index);
}

std::string SwitchValueOr(int32_t index, const std::string& def) {
  // A switch given without its value yields an empty text, not def.
  return HasSwitch(index) ? g_commandLine.SwitchValues[index] : def;
}

uint8_t StartMode() { return g_commandLine.StartMode; }
const std::vector<std::string>& CommandLineFiles() { return g_commandLine.Files; }
// This replaces the strings behind the reference from CommandLineFiles, so it must not be called
// while looping over that list.
void KeepCommandLineFiles(std::vector<std::string> files) { g_commandLine.Files = std::move(files); }
const std::string& PrinterName() { return g_commandLine.PrinterName; }

std::vector<std::string> BuildCommandLineArgs() {
  // Documents go first, so none can land behind a value switch and be read as its value. The
  // program's own path is not included.
  std::vector<std::string> args = g_commandLine.Files;
  for (int32_t i = 0; i < swCount; ++i) {
    if (!HasSwitch(i)) continue;
    args.push_back(std::string("-") + kSwitchNames[i]);
    if ((i == swSettingsFile || i == swUiLanguage) && !g_commandLine.SwitchValues[i].empty())
      args.push_back(g_commandLine.SwitchValues[i]);
  }
  return args;
}

std::string BuildCommandLine() {
  std::string text;
  // One document with "p" and "uilp" set gives "/home/a b.txt" -p -uilp "de".
  auto add = [&](const std::string& s) {
    if (!text.empty()) text += ' ';
    text += s;
  };
  for (const std::string& f : g_commandLine.Files) add(Quoted(f));
  for (int32_t i = 0; i < swCount; ++i) {
    if (!HasSwitch(i)) continue;
    add(std::string("-") + kSwitchNames[i]);
    if ((i == swSettingsFile || i == swUiLanguage) && !g_commandLine.SwitchValues[i].empty())
      add(Quoted(g_commandLine.SwitchValues[i]));
  }
  return text;
}
