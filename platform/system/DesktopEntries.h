// Values of desktop entry files (the launchers of the menus and the
// desktop), escaped by the desktop entry rules.
#pragma once
#include <string>

// A string value: backslashes and control characters escaped.
std::string DesktopEntryValue(const std::string& s);
// One quoted argument of an Exec key: inside the quotes '"', '`', '$' and
// '\' are escaped and '%' doubled; the whole is then escaped as a value,
// so each of those backslashes is escaped once more.
std::string DesktopEntryExecArgument(const std::string& s);
