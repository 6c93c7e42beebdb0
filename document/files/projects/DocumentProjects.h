// Document projects: a text file (".kdpr") naming documents to be opened
// together, one a line: "*" in front of the active one, "!r" behind one
// opened read-only; a bare file name lies in the project's folder.
#pragma once
#include <string>
#include <vector>

class TDoc;

// At most this many lines of a project are used.
constexpr int MaxProjectLines = 100;

class TDocProject {
 public:
  explicit TDocProject(std::string path = std::string()) : Path(std::move(path)) {}
  // Reads the whole file; on success the project's path becomes the path.
  // A file that cannot be opened or read is reported.
  bool Load(const std::string& path, std::string& bytes);
  // Rewrites the file from the open documents when its content changes;
  // false when it could not be written (the user cancelled the retry).
  bool Save(const std::string& path);
  std::string Path;
};

// The text of a project file for documents: UTF-8, with a byte order mark
// only when the text is not plain ASCII; lines joined by CR LF.  Without
// read-only marks no document is written as opened read-only.
std::string BuildProjectText(const std::vector<TDoc*>& documents, const TDoc* active, bool readOnlyMarks = true);
// Writes a project text to a file, offering Retry on an error; false when
// the user gave up.
bool WriteProjectFile(const std::string& path, const std::string& text);
// The lines of a project file's bytes: UTF-8 after a byte order mark,
// else UTF-8 when valid, else Windows-1252.  False when a byte other than
// CR and LF is below 32 (the file is no project).
bool SplitProjectLines(const std::string& bytes, std::vector<std::string>& lines);
// The path with its mount point (the "drive") replaced by the mount point
// of the project file.
std::string RelocateToProjectDrive(const std::string& path, const std::string& projectPath);
