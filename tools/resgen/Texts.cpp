// Interface texts: every resources/texts/*.txt file holds lines
//   <id> <name> <English text>
// ";" at the start of a line makes it a comment.  The text may hold the
// bracketed escapes of language packs ([br], [tab], [a], ...), which become
// their bytes.  Out: a header of named ids and a source with the English
// texts.  Ids and names must be unique over all files.
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/resgen/ResGen.h"

namespace {

// Turns lines of id, name and text into an enum header and a matching table of C string literals.
// RunTexts checks each line and gathers the entries of all files in one map ordered by id, with a
// second map from name to id to catch repeated names. Unescape turns bracketed names into bytes on
// the way in, and CLiteral makes those bytes fit for C++ source on the way out. Both outputs are
// written only after the last line has passed, so a rejected line leaves the old ones untouched.
struct TText {
  int Id;
  std::string Name;
  std::string Bytes;
  std::string Where;
};

// Names must be in lower case here, because Unescape lowers what it read before comparing. Two
// names may share a byte, as "checked" and "tab" do with 9.
const std::pair<const char*, char> kEscapes[] = {
    {";", 59}, {"[", 91}, {"a", 1}, {"acmdstart", 2}, {"acmdend", 3}, {"afnprt", 4}, {"adblclk", 5},
    {"collapse", 6}, {"expand", 7}, {"unchecked", 8}, {"checked", 9}, {"tab", 9}, {"collapseexpandstub", 11},
    {"b", 12}, {"br", 13}, {"textcolor", 14}, {"graytext", 15}, {"backcolor", 16}, {"hr", 17}, {"img", 18},
    {"colorbox", 19}, {"indent", 20}, {"bigindent", 21}, {"center", 22}, {"ralign", 23}, {"acmdprm", 58}};

// Both ends of a run belong to it: 1372 and 1374 pass, 1373 between them is refused. Ids must also
// fit the uint16_t of the generated enum.
bool IsValidId(int id) {
  static const int kRuns[][2] = {{100, 101},
                                 {110, 110},
                                 {115, 115},
                                 {120, 120},
                                 {125, 125},
                                 {130, 130},
                                 {135, 142},
                                 {145, 148},
                                 {150, 160},
                                 {170, 189},
                                 {195, 199},
                                 {205, 227},
                                 {230, 1372},
                                 {1374, 1722},
                                 {1727, 1727},
                                 {1729, 2362},
                                 {2364, 2397},
                                 {2399, 2501},
                                 // The readers of foreign formats.
                                 {2750, 2799}};
  for (auto& r : kRuns)
    if (id >= r[0] && id <= r[1]) return true;
  return false;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Unescape(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '[') {
      const size_t close = t.find(']', i + 1);
      // The longest name in kEscapes, "collapseexpandstub", has 18 letters; a longer one would
      // need this limit raised too. Empty brackets stay as text.
      if (close != std::string::npos && close - i - 1 >= 1 && close - i - 1 <= 18) {
        const std::string name = Lower(t.substr(i + 1, close - i - 1));
        bool found = false;
        for (auto& [n, b] : kEscapes)
          if (name == n) {
            out += b;
            found = true;
            break;
          }
        if (found) {
          // Moves to the closing bracket, which the loop's own step then passes: "[br]" at 0
          // closes at 3, gives byte 13 and goes on at 4.
          i = close;
          continue;
        }
      }
    }
    // An unknown name loses nothing: only its "[" is copied here and the scan goes on right behind
    // it, so in "[x[br]" the inner "[br]" is still found.
    out += t[i];
  }
  return out;
}

std::string CLiteral(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      // Always three octal digits, the most such an escape can take, so a digit that follows stays
      // text: byte 13 before "1" becomes \0151, read as \015 and then 1.
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int RunTexts(const std::vector<std::string>& args) {
  if (args.size() < 2) return 2;
  std::map<int, TText> byId;
  std::map<std::string, int> byName;
  for (size_t f = 2; f < args.size(); ++f) {
    std::istringstream in(ReadWholeFile(args[f]));
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t p = line.find_first_not_of(" \t");
      if (p == std::string::npos || line[p] == ';') continue;
      // With nothing after the id q is npos; substr then takes the rest of the line, and the
      // search for the name below starts at npos, finds nothing and reports it.
      size_t q = line.find_first_of(" \t", p);
      const std::string idText = line.substr(p, q - p);
      if (idText.find_first_not_of("0123456789") != std::string::npos)
        return SourceError(args[f], lineNo, "expected a numeric id");
      const int id = std::stoi(idText);
      if (!IsValidId(id)) return SourceError(args[f], lineNo, "id " + idText + " is outside the interface text runs");
      p = line.find_first_not_of(" \t", q);
      if (p == std::string::npos) return SourceError(args[f], lineNo, "expected a name");
      q = line.find_first_of(" \t", p);
      const std::string name = line.substr(p, q == std::string::npos ? std::string::npos : q - p);
      if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0]))) ||
          name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        return SourceError(args[f], lineNo, "bad name '" + name + "'");
      std::string text;
      // A line may end after its name; the entry then keeps an empty text.
      if (q != std::string::npos) {
        p = line.find_first_not_of(" \t", q);
        if (p != std::string::npos) text = line.substr(p);
      }
      const std::string where = args[f] + ":" + std::to_string(lineNo);
      // The maps outlive the loop over files, so a repeat is caught across files as well, and
      // Where tells the place of its first use.
      if (byId.count(id)) return SourceError(args[f], lineNo, "id " + idText + " already used at " + byId[id].Where);
      if (byName.count(name))
        return SourceError(args[f], lineNo, "name " + name + " already used at " + byId[byName[name]].Where);
      // Both maps are filled together, which lets the name check above go from name to id to
      // entry.
      byId[id] = TText{id, name, Unescape(text), where};
      byName[name] = id;
    }
  }
  std::ostringstream h;
  h << "// Generated by the build from resources/texts: the ids of the interface texts.\n"
       "#pragma once\n#include <cstdint>\n\nenum TTextId : uint16_t {\n";
  for (auto& [id, t] : byId) h << "  " << t.Name << " = " << id << ",\n";
  h << "};\n";
  std::ostringstream c;
  c << "// Generated by the build from resources/texts: the built-in English texts.\n"
       "#include <cstdint>\n\nstruct TBuiltInText { uint16_t Id; const char* Text; };\n"
       "extern const TBuiltInText kBuiltInTexts[];\nextern const int kBuiltInTextCount;\n"
       "const TBuiltInText kBuiltInTexts[] = {\n";
  for (auto& [id, t] : byId) c << "  {" << id << ", " << CLiteral(t.Bytes) << "},\n";
  // The closing entry is not counted in kBuiltInTextCount. Its id 0 lies outside the valid runs,
  // so no text can have it, and it keeps the array from being empty when there are no texts.
  c << "  {0, nullptr}\n};\nconst int kBuiltInTextCount = " << byId.size() << ";\n";
  WriteIfChanged(args[0], h.str());
  WriteIfChanged(args[1], c.str());
  return 0;
}
