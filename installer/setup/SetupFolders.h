// Where an installation goes: the program files folder, the destination
// check, the folder kinds shared with the word processor, and the
// installer's command line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace installer {

// The folder of per-user program installations: ".local/opt" in the home
// folder (no trailing "/").  No root is needed to install there.
std::string ProgramFilesFolder();

// The destination as typed, made a folder to install to: blanks around it
// and one trailing "/" go; an empty or relative text becomes the program
// files folder; the root of the file system and the program files folder
// itself get "/Kestrane" added.
std::string NormalizeDestination(const std::string& text);

// The folder kinds, each with a trailing "/", made when missing:
// 0 shared data (the common data folder's "Kestrane", or when that cannot
// be made or written by this user, "Kestrane" in the documents folder),
// 1 its "Hidden", 2 its "Public", 3 the user's data folder's "Kestrane";
// every kind is the installation folder for a portable installation.
std::string GetFolder(int32_t kind);

// The command line: an argument beginning "-S", "/S", "-s" or "/s" asks for
// a silent installation; "-D<folder>" or "/D<folder>" (either case) sets the
// installation folder, the first such argument winning.  Arguments are the
// program's arguments without the program's own name.
struct TSetupCommandLine {
  bool Silent = false;
  bool HasFolder = false;
  std::string Folder;
};
TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments);

}  // namespace installer
