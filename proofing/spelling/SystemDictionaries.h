// The Hunspell dictionaries the system installs (the "hunspell" folder of
// every shared data folder, as Debian's hunspell-* packages place them):
// each ".dic" with its ".aff" beside it serves the language its file name
// names ("en_GB.dic": English, United Kingdom).  They are offered beside
// the descriptors of the spelling folder, and a descriptor's Hunspell
// dictionary is looked for in the spelling folder first, then here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TSystemDictionary {
  std::string Dic;   // full path of the ".dic"
  std::string Stem;  // the file name without extension ("en_US")
  int32_t Language = 0;  // normalised (NormalizeProofingLang)
};

// A dictionary file is refused above this size.
constexpr uintmax_t MaxHunspellFileSize = 256u << 20;
// Longer words are never given to the library (they are not correct).
constexpr size_t MaxHunspellWordLength = 100;

// The "hunspell/" folders of the shared data folders, in precedence order.
std::vector<std::string> SystemHunspellFolders();
// The language a dictionary's file name names ("de_DE_frami" reads as
// "de-DE"), not normalised; 0 when it names none.
int32_t DictionaryFileLanguage(const std::string& stem);
// A ".dic" that can be given to the library: its ".aff" beside it, both
// regular files within MaxHunspellFileSize, and a first line that is a word
// count.
bool IsUsableHunspellPair(const std::string& dicPath);
// One dictionary per normalised language: the one whose own language is
// that language (en_GB for the United Kingdom's English over en_AU), else
// the first by folder precedence and name.
std::vector<TSystemDictionary> FindSystemDictionaries();
// True for a file of the spelling folder (the program's own); the files of
// the system's dictionaries are never removed, moved or written.
bool IsInSpellFolder(const std::string& path);
// A Hunspell dictionary named by a descriptor: the spelling folder's file,
// else the first system folder's; empty when there is none.
std::string FindHunspellFile(const std::string& fileName);
