// A copy of every spellchecker file set aside before the dictionaries
// dialog changes the spelling folder, so that Cancel (of that dialog or of
// the Options dialog around it) can put the files back.  Only one backup
// is active at a time; a nested dialog sets the outer one aside.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct TSpellFilesBackup {
  bool Active = false;
  // A file could not be copied: changes must not be made, since a restore
  // could not bring that file back.
  bool Failed = false;
  std::string Folder;
  std::vector<std::pair<std::string, std::string>> Files;  // file, its copy
};

// The active backup (set aside and put back by the nested dialog).
TSpellFilesBackup& ActiveSpellFilesBackup();
// Takes a backup unless one is active: the spellcheckers' user
// dictionaries are saved and their descriptors written, then their files
// copied aside (descriptor, lexicons, ".aff", ".cache", ".hyph",
// thesaurus).  False when some file could not be copied.
bool BeginSpellFilesBackup();
// Puts every file back and reloads the spellcheckers.
void RestoreSpellFilesBackup();
// Forgets the backup and deletes its copies.
void EndSpellFilesBackup();
