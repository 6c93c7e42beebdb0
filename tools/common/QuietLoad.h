// What the command-line tools share: the one-line failure on standard error
// and loading a file through the open pipeline without questions.
#pragma once
#include <cstdio>
#include <string>

#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "foundation/files/FileUtils.h"
#include "platform/testing/TestSeams.h"

// Writes "<tool>: <message>" on one line of standard error; exit status 2.
inline int FailLine(const char* tool, const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  std::fprintf(stderr, "%s: %s\n", tool, line.c_str());
  return 2;
}

// The first message the load showed, with the escaped ampersands undone.
inline std::string FirstLoadMessage(const std::string& path) {
  const auto& shown = TMessageBoxScript::Instance().Shown();
  if (shown.empty()) return "cannot read \"" + path + "\"";
  std::string text;
  const std::string& raw = shown.front().Text;
  for (size_t i = 0; i < raw.size(); ++i) {
    text += raw[i];
    if (raw[i] == '&' && i + 1 < raw.size() && raw[i + 1] == '&') ++i;
  }
  return text;
}

// Loads a file through the open pipeline as the user's open would, but
// asks nothing: a file in use is read through a copy, a file that does not
// have the format it claims is detected; the file is opened read-only and
// never changed.  The message of a failure goes to error.
inline bool LoadQuietly(TDoc& doc, const std::string& path, std::string& error) {
  TMessageBoxScript::Instance().Begin();
  TDocDispFlagsScope flags(ddfOpenReadOnly);
  DocFiles(doc).WholeDocument = true;
  DocFiles(doc).NoSharingQuestion = true;
  DocFiles(doc).NoFormatQuestion = true;
  TDocOpeningOptions options;
  // Absolute, as the program's command line makes it (a web page finds its
  // pictures beside it through it).
  options.FileName = CanonicalPath(path);
  const bool loaded = DocFiles(doc).LoadDocument(options);
  if (!loaded) error = FirstLoadMessage(path);
  TMessageBoxScript::Instance().End();
  return loaded;
}
