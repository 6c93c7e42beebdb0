/*
 * Escapes text for desktop entry files in two layers, the Exec quoting first and the value
 * escaping over its result.
 */
#include "platform/system/DesktopEntries.h"

std::string DesktopEntryValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DesktopEntryExecArgument(const std::string& s) {
  std::string arg = "\"";
  for (char c : s) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
    if (c == '%') arg += '%';
    arg += c;
  }
  // A dollar sign in s ends up as two backslashes and the dollar sign.
  return DesktopEntryValue(arg + "\"");
}
