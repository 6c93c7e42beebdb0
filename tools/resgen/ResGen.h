// Build-time converters that turn the editable sources under resources/
// into the generated files and binary resources the program reads.
#pragma once
#include <string>
#include <vector>

// One converter: argv-style arguments after its name; returns the exit code.
using TResGenCommand = int (*)(const std::vector<std::string>& args);

struct TResGenEntry {
  const char* Name;
  TResGenCommand Run;
  const char* Usage;
};

// Every converter registers itself in the table in ResGen.cpp.
int RunTexts(const std::vector<std::string>& args);
int RunCommands(const std::vector<std::string>& args);
int RunMenus(const std::vector<std::string>& args);
int RunHotKeys(const std::vector<std::string>& args);

std::string ReadWholeFile(const std::string& path);
// Writes only when the content differs, so unchanged outputs keep their time.
void WriteIfChanged(const std::string& path, const std::string& content);
// Reports an error in the form "file:line: message" and returns 1.
int SourceError(const std::string& file, int line, const std::string& message);
