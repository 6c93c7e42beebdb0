// kst_resgen menus <out folder> <menu texts...>: every menu text becomes
// <out folder>/<NAME>.bin, its "_MENU" records.
// kst_resgen hotkeys <out file> <table text>: the default hot-key table as
// the "HOTKEYTABLE" resource: the packed keys, then the command ids, each a
// little-endian 32-bit word, in the order of the text.
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "tools/resgen/ResGen.h"
#include "ui/commands/menus/MenuRecords.h"

int RunMenus(const std::vector<std::string>& args) {
  if (args.size() < 2) throw std::runtime_error("menus <out folder> <menu texts...>");
  std::filesystem::create_directories(args[0]);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& path = args[i];
    std::string records, error;
    if (!MenuTextToRecords(ReadWholeFile(path), records, &error)) return SourceError(path, 0, error);
    // Read back once: what the program reads must be what was meant.
    const TMenuRecords tree = ReadMenuRecords(reinterpret_cast<const uint8_t*>(records.data()), records.size());
    if (tree.empty()) return SourceError(path, 0, "the menu is empty");
    const std::string name = std::filesystem::path(path).stem().string();
    WriteIfChanged(args[0] + "/" + name + ".bin", records);
  }
  return 0;
}

int RunHotKeys(const std::vector<std::string>& args) {
  if (args.size() != 2) throw std::runtime_error("hotkeys <out file> <table text>");
  const std::string& path = args[1];
  const std::string text = ReadWholeFile(path);
  std::vector<uint32_t> keys, ids;
  std::set<uint32_t> seen;
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    ++lineNo;
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (const size_t c = line.find(';'); c != std::string::npos) line.resize(c);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    unsigned long key = 0;
    long id = 0;
    size_t used = 0;
    try {
      key = std::stoul(line, &used, 0);
      id = std::stol(line.substr(used), &used);
    } catch (const std::exception&) {
      return SourceError(path, lineNo, "expected a packed key and a command id");
    }
    if (key == 0 || key > 0xFFFFFF) return SourceError(path, lineNo, "the packed key is out of range");
    if (!ids.empty() && id < static_cast<long>(ids.back()))
      return SourceError(path, lineNo, "the command ids must ascend");
    if (!seen.insert(static_cast<uint32_t>(key)).second) return SourceError(path, lineNo, "the key is listed twice");
    keys.push_back(static_cast<uint32_t>(key));
    ids.push_back(static_cast<uint32_t>(id));
  }
  std::string out;
  for (const auto* list : {&keys, &ids})
    for (uint32_t v : *list)
      for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  WriteIfChanged(args[0], out);
  return 0;
}
