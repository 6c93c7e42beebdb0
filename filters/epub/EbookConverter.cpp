/*
 * Hands a finished book to an external converter program. The program's path is a single
 * process-wide string; when it does not name a runnable file, the user is asked to pick one, and
 * declining ends the conversion quietly. The command line is split into arguments before the book
 * path goes in.
 */
#include "filters/epub/EbookConverter.h"

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/TextIds.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Shell.h"

namespace {

constexpr uint8_t kConverterQuestion = 44;

// A regular file that the user may run.
bool IsUsableProgram(const std::string& path) {
  struct stat st {};
  // Needs an absolute path; stat follows symbolic links, so a link to a program passes.
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

bool ChooseConverter() {
  if (ShowOptionalMessage(Txt(txtOptDownloadKindleGen), mkConfirm, kConverterQuestion) != idYes) return false;
  TOpenDialog dialog(nullptr);
  dialog.Title = Txt(txtEbookChooseConverter);
  dialog.Filter = Txt(txtEbookConverterFilter);
  dialog.Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
  dialog.FileName = Utf8ToUtf16(EbookConverterPath());
  if (!dialog.Execute()) return false;
  const std::string path = Utf16ToUtf8(dialog.FileName);
  // Checked before storing, so a bad choice leaves the previous path unchanged.
  if (!IsUsableProgram(path)) return false;
  EbookConverterPath() = path;
  return true;
}

}  // namespace

// Returns a reference, so callers assign through it; empty until set.
std::string& EbookConverterPath() {
  static std::string path;
  return path;
}

// With book /b/my book.epub, -c1 "%1" gives two arguments: -c1 and /b/my book.epub.
std::vector<std::string> EbookConverterArguments(const std::string& commandLine, const std::string& bookPath) {
  const std::string line = commandLine.empty() ? std::string("\"%1\"") : commandLine;
  std::vector<std::string> arguments;
  std::string current;
  bool inQuotes = false, started = false;
  for (const char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
      // Marks an argument even without characters, so "" yields an empty one.
      started = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (started) arguments.push_back(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) arguments.push_back(current);
  // Searching resumes after the inserted path; a path containing %1 would otherwise be expanded
  // endlessly.
  for (std::string& argument : arguments)
    for (size_t at = argument.find("%1"); at != std::string::npos; at = argument.find("%1", at + bookPath.size()))
      argument.replace(at, 2, bookPath);
  return arguments;
}

void ConvertWithKindleGen(const std::string& bookPath) {
  if (!IsUsableProgram(EbookConverterPath()) && !ChooseConverter()) return;
  (void)StartProgram(EbookConverterPath(), EbookConverterArguments(LoadSaveOptions.KindlegenCmdline, bookPath));
}
