/*
 * Keeps a small tree of keys as a flat list of full paths, each with its text values, and stores
 * that list as an INI-like text file. No copy stays in memory between calls: readers parse the
 * file afresh, and writers go through Change, which holds a file lock while it loads, edits and
 * saves. A key exists when it or something below it is listed, so parents need no entry of their
 * own. Names are matched with SameText, while the spelling first stored is the one kept.
 */
#include "platform/system/Registry.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/system/Folders.h"
#include "platform/system/InterProcess.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

struct TKey {
  std::string Path;  // root name, "\", key names
  std::vector<std::pair<std::string, std::string>> Values;
};

using TStore = std::vector<TKey>;

const char* RootName(TRegistryRoot root) {
  switch (root) {
    case TRegistryRoot::HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case TRegistryRoot::HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case TRegistryRoot::HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
  }
  return "";
}

// The full path of a key: empty names and surplus separators dropped.
std::string FullPath(TRegistryRoot root, const std::string& key) {
  // The path starts at the root name and each non-empty part adds its own separator, so "\A\\B\"
  // under HKEY_CURRENT_USER becomes "HKEY_CURRENT_USER\A\B", and an empty key gives the bare root
  // name.
  std::string path = RootName(root);
  std::string part;
  auto flush = [&] {
    if (!part.empty()) path += "\\" + part;
    part.clear();
  };
  for (char c : key) {
    if (c == '\\')
      flush();
    else
      part += c;
  }
  // The last name usually has no separator after it, so it is still waiting in part here.
  flush();
  return path;
}

// Whether a key path equals the other or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& key) {
  if (path.size() < key.size() || !SameText(std::string_view(path).substr(0, key.size()), key)) return false;
  // A matching prefix is not enough: "Software" begins with "Soft" but is no child of it, so the
  // prefix must end the path or be followed by a separator.
  return path.size() == key.size() || path[key.size()] == '\\';
}

// Escapes line breaks as well as quotes and backslashes, because Load reads the file line by line
// and a value must stay on one line. Unquote reverses this.
std::string Quote(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    switch (c) {
      case '\\': q += "\\\\"; break;
      case '"': q += "\\\""; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
      default: q += c;
    }
  }
  return q + "\"";
}

// Reads a quoted text at pos; false when it is not one.
bool Unquote(const std::string& line, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') return false;
  // On success pos ends just past the closing quote, where Load expects the "=" or the end of the
  // value.
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\' && pos + 1 < line.size()) {
      c = line[++pos];
      // A character other than n, r or t after a backslash stands for itself, which covers the
      // escaped quote and the escaped backslash.
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      out += c;
    }
  }
  return false;
}

std::string Folder() { return GetSpecialFolder(TSpecialFolder::sfConfig) + "Kestrane/"; }

// A file that cannot be opened gives an empty store. Lines that do not parse are skipped, and
// since Save writes only what was loaded, the next change drops them from the file.
TStore Load() {
  TStore store;
  std::ifstream f(RegistryStorePath(), std::ios::binary);
  std::string line;
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      store.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    if (store.empty()) continue;  // comments and anything before the first key
    std::string name, value;
    size_t pos = 0;
    // An unquoted @ marks the default value, whose name stays empty; a value really named "@" is
    // written in quotes and so stays distinct.
    if (!line.empty() && line[0] == '@') {
      pos = 1;
    } else if (!Unquote(line, pos, name)) {
      continue;
    }
    if (pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    if (!Unquote(line, pos, value)) continue;
    store.back().Values.emplace_back(name, value);
  }
  return store;
}

bool Save(const TStore& store) {
  std::ostringstream out;
  out << "; Kestrane registry keys\n";
  for (const TKey& k : store) {
    out << "[" << k.Path << "]\n";
    for (const auto& [name, value] : k.Values) out << (name.empty() ? "@" : Quote(name)) << "=" << Quote(value) << "\n";
  }
  const std::string text = out.str();
  try {
    SaveFileAtomically(RegistryStorePath(), text.data(), text.size());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The result points into the vector, so it is valid only until keys are added or removed.
TKey* FindKey(TStore& store, const std::string& path) {
  for (TKey& k : store)
    if (SameText(k.Path, path)) return &k;
  return nullptr;
}

TKey& EnsureKey(TStore& store, const std::string& path) {
  if (TKey* k = FindKey(store, path)) return *k;
  store.push_back({path, {}});
  return store.back();
}

// Runs a change under the store's lock; the store is saved when the change
// returns true.
template <typename F>
bool Change(F change) {
  // The folder must exist before the lock file can be created in it. The result of mkdir is
  // ignored, since it also fails when the folder is already there; EnsurePrivateFolder decides
  // whether to go on.
  const std::string folder = Folder();
  ::mkdir(GetSpecialFolder(TSpecialFolder::sfConfig).c_str(), 0700);
  if (!EnsurePrivateFolder(folder)) return false;
  TFileLock lock(folder + "registry.lock");
  if (!lock.Lock(true, true)) return false;
  // Loading happens after the lock is taken, so the edit builds on what another running copy saved
  // last instead of overwriting it.
  TStore store = Load();
  bool result = false;
  // The change returns whether to save and sets result for the caller; the two differ when there
  // is nothing to write but the call still succeeded. A failed save makes the whole call false.
  if (change(store, result) && !Save(store)) return false;
  return result;
}

}  // namespace

std::string RegistryStorePath() { return Folder() + "registry.ini"; }

bool RegCreateKey(TRegistryRoot root, const std::string& key) {
  const std::string path = FullPath(root, key);
  return Change([&](TStore& store, bool& result) {
    result = true;
    // With "A\B" stored, creating "A" succeeds without touching the file, because the key already
    // exists through its child.
    for (const TKey& k : store)
      if (IsAtOrBelow(k.Path, path)) return false;
    EnsureKey(store, path);
    return true;
  });
}

bool RegKeyExists(TRegistryRoot root, const std::string& key) {
  const std::string path = FullPath(root, key);
  // A root exists even when the store is empty.
  if (path == RootName(root)) return true;
  for (const TKey& k : Load())
    if (IsAtOrBelow(k.Path, path)) return true;
  return false;
}

bool RegWriteString(TRegistryRoot root, const std::string& key, const std::string& name, const std::string& value) {
  const std::string path = FullPath(root, key);
  return Change([&](TStore& store, bool& result) {
    TKey& k = EnsureKey(store, path);
    result = true;
    // An existing value is replaced in place, which keeps its position and the spelling of its
    // name.
    for (auto& v : k.Values)
      if (SameText(v.first, name)) {
        v.second = value;
        return true;
      }
    k.Values.emplace_back(name, value);
    return true;
  });
}

bool RegReadString(TRegistryRoot root, const std::string& key, const std::string& name, std::string& value) {
  TStore store = Load();
  if (TKey* k = FindKey(store, FullPath(root, key)))
    for (const auto& v : k->Values)
      if (SameText(v.first, name)) {
        value = v.second;
        return true;
      }
  return false;
}

std::vector<std::string> RegValueNames(TRegistryRoot root, const std::string& key) {
  std::vector<std::string> names;
  TStore store = Load();
  if (TKey* k = FindKey(store, FullPath(root, key)))
    for (const auto& v : k->Values) names.push_back(v.first);
  return names;
}

bool RegDeleteValue(TRegistryRoot root, const std::string& key, const std::string& name) {
  const std::string path = FullPath(root, key);
  return Change([&](TStore& store, bool& result) {
    TKey* k = FindKey(store, path);
    if (!k) return false;
    // The key remains even when its last value goes, so it still exists afterwards.
    const auto n = std::erase_if(k->Values, [&](const auto& v) { return SameText(v.first, name); });
    result = n > 0;
    return result;
  });
}

bool RegDeleteKey(TRegistryRoot root, const std::string& key) {
  const std::string path = FullPath(root, key);
  // A root cannot be deleted; without this check the call would erase everything below it.
  if (path == RootName(root)) return false;
  return Change([&](TStore& store, bool& result) {
    const auto n = std::erase_if(store, [&](const TKey& k) { return IsAtOrBelow(k.Path, path); });
    result = n > 0;
    return result;
  });
}
