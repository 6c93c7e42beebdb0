// The command table: resources/commands/ holds
//   Commands.txt       lines "<id> [<name>] [<mark>] [<caption>]": the name (cmd + a capital, then
//                      letters, digits or "_") is the constant the code uses; the mark, one of
//                      [label] [placeholder] [list] [dialog], says that the id names a menu item no
//                      command runs; a line has a name, a mark, a caption or several
//   CommandHints.txt   lines "<id> <hint>" (a hint may end with "#<help context>")
//   CommandGroups.txt  lines "<slot> <id> <id> ..." (a slot may take several lines)
// ";" at the start of a line makes it a comment.  Out: the binary name tables
// "COMMANDS" and "COMMANDHINTS" (a 32-bit count n, n ascending ids, n
// references offset << 10 | length, then the texts, all little-endian) and
// "COMMANDGROUPS" (32 counts, then the ids of each slot in its order), and the
// header of named ids "foundation/CommandIds.h" (one constexpr int a name and
// the marked ids, no includes, so that every unit may include it at no cost).
// Texts are 7-bit ASCII of at most 1023 bytes; every hint and every grouped
// id must have a caption.
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/resgen/ResGen.h"

namespace {

constexpr int kGroupSlots = 32;

struct TSourceLine {
  std::string File;
  int Line;
  std::string Text;
};

// The non-comment, non-empty lines of a source file.
std::vector<TSourceLine> ReadLines(const std::string& path) {
  std::vector<TSourceLine> lines;
  std::istringstream in(ReadWholeFile(path));
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] == ';') continue;
    lines.push_back({path, lineNo, line.substr(p)});
  }
  return lines;
}

// Splits "<number> <rest>"; false when the line does not start with a number.
bool SplitNumber(const std::string& text, int64_t& number, std::string& rest) {
  size_t q = 0;
  while (q < text.size() && text[q] >= '0' && text[q] <= '9') ++q;
  if (q == 0 || q > 9) return false;
  number = std::stoll(text.substr(0, q));
  const size_t r = text.find_first_not_of(" \t", q);
  if (q < text.size() && text[q] != ' ' && text[q] != '\t') return false;
  rest = r == std::string::npos ? std::string() : text.substr(r);
  return true;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool IsCommandName(const std::string& word) {
  if (word.size() < 4 || word.compare(0, 3, "cmd") != 0 || word[3] < 'A' || word[3] > 'Z') return false;
  for (char c : word)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The marks of menu items that run no command: a label, a place the menu
// refresh fills with a list, a submenu it fills, an item of a menu that a
// dialog shows and answers itself.
bool IsMark(const std::string& word) {
  return word == "[label]" || word == "[placeholder]" || word == "[list]" || word == "[dialog]";
}

// The first word of a text and the rest after it.
std::string TakeWord(std::string& text) {
  const size_t end = text.find_first_of(" \t");
  const std::string first = text.substr(0, end);
  const size_t rest = end == std::string::npos ? end : text.find_first_not_of(" \t", end);
  text = rest == std::string::npos ? std::string() : text.substr(rest);
  return first;
}

// Reads "<id> <text>" lines into a map; returns non-zero after an error.
// With names, a line is "<id> [<name>] [<mark>] [<text>]": the names go to
// *names and the marked ids to *marked.
int ReadTable(const std::string& path, std::map<int32_t, std::string>& table,
              std::map<int32_t, std::string>* names = nullptr, std::set<int32_t>* marked = nullptr) {
  std::map<std::string, int64_t> idOfName;
  std::set<int64_t> seen;
  for (const auto& l : ReadLines(path)) {
    int64_t id;
    std::string text;
    if (!SplitNumber(l.Text, id, text)) return SourceError(l.File, l.Line, "expected '<id> <text>'");
    if (!seen.insert(id).second) return SourceError(l.File, l.Line, "id " + std::to_string(id) + " appears twice");
    if (names) {
      bool named = false;
      std::string rest = text;
      const std::string first = TakeWord(rest);
      if (IsCommandName(first)) {
        if (!idOfName.emplace(first, id).second)
          return SourceError(l.File, l.Line, "name " + first + " already names id " + std::to_string(idOfName[first]));
        (*names)[static_cast<int32_t>(id)] = first;
        text = rest;
        named = true;
      } else if (first.compare(0, 3, "cmd") == 0) {
        return SourceError(l.File, l.Line, "bad name '" + first + "'");
      }
      std::string afterMark = text;
      const std::string mark = TakeWord(afterMark);
      if (IsMark(mark)) {
        marked->insert(static_cast<int32_t>(id));
        text = afterMark;
        named = true;
      } else if (!mark.empty() && mark[0] == '[' && mark.back() == ']') {
        return SourceError(l.File, l.Line, "unknown mark '" + mark + "'");
      }
      if (named && text.empty()) continue;
    }
    if (text.empty()) return SourceError(l.File, l.Line, "id " + std::to_string(id) + " has no text");
    if (text.size() > 1023) return SourceError(l.File, l.Line, "text longer than 1023 bytes");
    for (unsigned char c : text)
      if (c < 0x20 || c > 0x7E) return SourceError(l.File, l.Line, "text is not printable 7-bit ASCII");
    if (!table.emplace(static_cast<int32_t>(id), text).second)
      return SourceError(l.File, l.Line, "id " + std::to_string(id) + " appears twice");
  }
  return 0;
}

std::string BuildNameTable(const std::map<int32_t, std::string>& table) {
  const uint32_t n = static_cast<uint32_t>(table.size());
  std::string ids, refs, texts;
  uint32_t offset = 4 + 8 * n;
  for (const auto& [id, text] : table) {
    PutU32(ids, static_cast<uint32_t>(id));
    if (offset >= (1u << 22)) throw std::runtime_error("table too large for its references");
    PutU32(refs, offset << 10 | static_cast<uint32_t>(text.size()));
    texts += text;
    offset += static_cast<uint32_t>(text.size());
  }
  std::string out;
  PutU32(out, n);
  return out + ids + refs + texts;
}

}  // namespace

int RunCommands(const std::vector<std::string>& args) {
  if (args.size() != 7) return 2;
  std::map<int32_t, std::string> captions, hints, names;
  std::set<int32_t> marked;
  if (int rc = ReadTable(args[4], captions, &names, &marked)) return rc;
  if (int rc = ReadTable(args[5], hints)) return rc;
  for (const auto& [id, hint] : hints)
    if (!captions.count(id)) return SourceError(args[5], 0, "hint of id " + std::to_string(id) + " without a caption");

  std::vector<std::vector<int32_t>> slots(kGroupSlots);
  for (const auto& l : ReadLines(args[6])) {
    int64_t slot;
    std::string rest;
    if (!SplitNumber(l.Text, slot, rest) || slot >= kGroupSlots)
      return SourceError(l.File, l.Line, "expected '<slot 0 to 31> <ids...>'");
    std::istringstream in(rest);
    std::string token;
    while (in >> token) {
      int64_t id;
      std::string none;
      if (!SplitNumber(token, id, none)) return SourceError(l.File, l.Line, "bad id '" + token + "'");
      if (!captions.count(static_cast<int32_t>(id)))
        return SourceError(l.File, l.Line, "grouped id " + token + " has no caption");
      for (int32_t seen : slots[slot])
        if (seen == id) return SourceError(l.File, l.Line, "id " + token + " twice in slot");
      slots[slot].push_back(static_cast<int32_t>(id));
    }
  }
  std::string groups;
  for (const auto& s : slots) PutU32(groups, static_cast<uint32_t>(s.size()));
  for (const auto& s : slots)
    for (int32_t id : s) PutU32(groups, static_cast<uint32_t>(id));

  WriteIfChanged(args[0], BuildNameTable(captions));
  WriteIfChanged(args[1], BuildNameTable(hints));
  WriteIfChanged(args[2], groups);

  std::ostringstream h;
  h << "// Generated by the build from resources/commands/Commands.txt: the named command ids.\n"
       "#pragma once\n\n";
  for (const auto& [id, name] : names) h << "constexpr int " << name << " = " << id << ";\n";
  h << "\n// The menu items that run no command (the marked lines), ascending.\nconstexpr int kNonCommandMenuIds[] = {";
  for (auto it = marked.begin(); it != marked.end(); ++it) h << (it == marked.begin() ? "" : ", ") << *it;
  h << "};\n";
  WriteIfChanged(args[3], h.str());
  return 0;
}
