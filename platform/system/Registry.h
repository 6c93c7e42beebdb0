// The registry as the program knows it from Windows: keys under three roots,
// each key with named text values (the empty name is the key's default
// value).  This system has no registry, so the keys are kept in a file of
// ours, "registry.ini" in "Kestrane" of the user's config folder, written
// safely under a lock shared by the user's running copies.  Key names are
// separated by "\" and compare ignoring ASCII case, as in the registry.
#pragma once
#include <string>
#include <vector>

enum class TRegistryRoot { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// The file that holds the keys.
std::string RegistryStorePath();

// Creates the key (and its parents); true when it exists afterwards.
bool RegCreateKey(TRegistryRoot root, const std::string& key);
bool RegKeyExists(TRegistryRoot root, const std::string& key);
// Writes a value, creating the key.
bool RegWriteString(TRegistryRoot root, const std::string& key, const std::string& name, const std::string& value);
// False when the key or the value does not exist.
bool RegReadString(TRegistryRoot root, const std::string& key, const std::string& name, std::string& value);
// The names of a key's values, in the order they were written.
std::vector<std::string> RegValueNames(TRegistryRoot root, const std::string& key);
// False when there was no such value.
bool RegDeleteValue(TRegistryRoot root, const std::string& key, const std::string& name);
// Deletes the key with everything under it; false when it did not exist.
bool RegDeleteKey(TRegistryRoot root, const std::string& key);
