// Batch conversion: every document of chosen types in a folder (and its
// subfolders) read without a window and saved in one target format under a
// target folder, at the same relative paths.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The documents of the extensions (".rtf", ...) in the folder, subfolders
// first when asked; hidden entries are passed over.  Sorted.
std::vector<std::string> GatherBatchFiles(const std::string& folder, const std::vector<std::string>& extensions,
                                          bool subfolders);

// Converts the files (all below sourceFolder) into the format (a writable
// document format) under targetFolder; the number of files written.  A
// file that cannot be read, or a cancelled password, ends the run.
int ConvertDocuments(const std::vector<std::string>& files, const std::string& sourceFolder,
                     const std::string& targetFolder, int32_t format);
