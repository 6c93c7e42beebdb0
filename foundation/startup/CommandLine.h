// The program's command line: switches, their values, the documents to open
// or print, the printer name and the start mode.  Parsed once at start-up
// and only read afterwards (the language pack loader clears "uilp" once it
// has used it).
//
// The tokens are the program's arguments as the system passed them, the
// program's own path being token 0.  A token that begins with "-" is a
// switch (unknown ones are ignored); one that begins with "/" is a switch
// only when the rest names a known switch, because on this system "/" also
// begins every absolute path.  Switch names are not case-sensitive.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Switch indexes: bit i of the switch flags is set when switch i was given.
enum : int32_t {
  swPrint = 0,              // "p": print the documents and quit
  swPrintTo = 1,            // "pt": print to the printer named after the first document
  swNoPrintDialog = 2,      // "npd": the print dialog is confirmed at once
  swNoNewDocument = 3,      // "n": no new empty document at start
  swRestored = 4,           // "r": the main window starts in its normal state
  swMaximized = 5,          // "m": the main window starts maximised
  swDontLoadSettings = 6,   // "dls": run on default settings (a test copy)
  swDontSaveSettings = 7,   // "dss": do not write the settings file
  swFullScreen = 8,         // "fs": Full Screen at start
  swUninstall = 9,          // "ui": uninstall
  swSettingsFile = 10,      // "sfn" <path>: the settings file to use
  swUiLanguage = 11,        // "uilp" <code>: the interface language of this start
  swCount = 12,
};

// The switch's name as written after "-" or "/".
const char* SwitchName(int32_t index);

// Start modes.
enum : uint8_t {
  smNoFiles = 0,  // no documents given
  smOpen = 1,     // documents to open
  smPrint = 2,    // documents to print ("p", or a printer name)
};

struct TCommandLine {
  uint32_t SwitchFlags = 0;
  // Only "sfn" and "uilp" ever get a value.
  std::string SwitchValues[swCount];
  // Absolute paths, in command-line order.
  std::vector<std::string> Files;
  std::string PrinterName;
  uint8_t StartMode = smNoFiles;
};

// The parsed command line.
const TCommandLine& CommandLine();

// The arguments of this process (token 0 the program).  RunProgram records
// them; without them ParseCommandLine reads the process's own arguments.
void SetProcessArguments(std::vector<std::string> tokens);

// Parses the recorded arguments into the command-line state.
void ParseCommandLine();
// Parses the given tokens (token 0 is the program and is skipped).  Paths
// are made absolute against the current folder.
void ParseCommandLine(const std::vector<std::string>& tokens);

bool HasSwitch(int32_t index);
// Clears a switch (the language pack loader, once it used "uilp").
void ClearSwitch(int32_t index);
// The switch's value when the switch was given, else the default.
std::string SwitchValueOr(int32_t index, const std::string& def);
uint8_t StartMode();
const std::vector<std::string>& CommandLineFiles();
// Keeps only these of the documents (those a running copy did not take);
// the start mode stays.
void KeepCommandLineFiles(std::vector<std::string> files);
const std::string& PrinterName();

// The arguments that start the program again with the same documents and
// switches: each document, then "-<name>" for each set switch in index
// order, followed by its value for "sfn" and "uilp" when it has one.
std::vector<std::string> BuildCommandLineArgs();
// The same as one text: documents in double quotes, then the switches, the
// values of "sfn" and "uilp" in double quotes, separated by single blanks.
std::string BuildCommandLine();
