// Batch conversion: every document of chosen types in a folder (and its
// subfolders) read without a window and saved in one target format under a
// target folder, at the same relative paths.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The documents of the extensions (".rtf", ...) in the folder, subfolders
// first when asked; hidden entries are passed over.  Sorted.
std::vector<std::string> GatherBatchFiles(const std::string& folder, const std::vector<std::string>& extensions,
                                          bool subfolders);

// Converts the files (all below sourceFolder) into the format (a writable
// document format) under targetFolder; the number of files written.  A
// file that cannot be read, or a cancelled password, ends the run.  A
// converted file that is there already is replaced only after a Yes (No
// passes the document over, Cancel ends the run).
int ConvertDocuments(const std::vector<std::string>& files, const std::string& sourceFolder,
                     const std::string& targetFolder, int32_t format);

class TDoc;
// Writes one loaded document to the output path: 0 written, 1 cancelled
// (the run ends), 2 not written (the run goes on).
using TBatchWriter = std::function<int(TDoc& doc, const std::string& output)>;
// The conversion with a writer of the caller's: each file is read without
// a window and handed to the writer with its target path (the relative
// path under targetFolder, with the extension given, without its dot).
int ConvertDocumentsWith(const std::vector<std::string>& files, const std::string& sourceFolder,
                         const std::string& targetFolder, const std::string& extension, const TBatchWriter& writer);
