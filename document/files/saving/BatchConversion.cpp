/*
 * Finds documents by extension in a folder tree and rewrites each one under a target folder.
 * ConvertDocuments wraps a built-in format in a writer and hands it to ConvertDocumentsWith, which
 * loads one headless document at a time, works out its output path, asks before replacing a file
 * and calls the writer. The batch mode stays on for the whole loop, and TDocFiles::SaveAs reads it
 * to skip its encoding and loss questions and the backup copy.
 */
#include "document/files/saving/BatchConversion.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/saving/SaveCommands.h"
#include "document/files/security/EncryptedDocuments.h"
#include "document/files/security/EncryptionManager.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/facets/DocFiles.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

// Appends the matches of one extension, which has to come in lower case with its dot, since only
// the file's side is lowered here. Matches from subfolders are appended before those of the folder
// itself.
void Gather(const std::filesystem::path& folder, const std::string& extension, bool subfolders,
            std::vector<std::string>& files, int depth) {
  // With an error code the iterator's constructor does not throw: a folder that cannot be opened
  // gives no entries and the walk goes on.
  std::error_code error;
  std::vector<std::filesystem::path> folders, found;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // Links are not followed.
    if (entry.is_symlink(error)) continue;
    if (entry.is_directory(error)) {
      folders.push_back(entry.path());
    } else if (entry.is_regular_file(error) && LowerCaseAscii(entry.path().extension().string()) == extension) {
      found.push_back(entry.path());
    }
  }
  // The starting folder has depth 0, and a folder at depth 64 is still read but not descended
  // from.
  if (subfolders && depth < 64) {
    std::sort(folders.begin(), folders.end());
    for (const auto& sub : folders) Gather(sub, extension, true, files, depth + 1);
  }
  for (const auto& file : found) files.push_back(file.string());
}

// Sets the batch mode for the run.
class TBatchMode {
 public:
  // The former value is kept and put back by the destructor, so the mode ends with the scope, on
  // an exception too.
  TBatchMode() : FSaved(BatchConversionMode()) { BatchConversionMode() = 1; }
  ~TBatchMode() { BatchConversionMode() = FSaved; }
  TBatchMode(const TBatchMode&) = delete;
  TBatchMode& operator=(const TBatchMode&) = delete;

 private:
  uint8_t FSaved;
};

}  // namespace

std::vector<std::string> GatherBatchFiles(const std::string& folder, const std::vector<std::string>& extensions,
                                          bool subfolders) {
  std::vector<std::string> files;
  // Each extension gets a walk of its own and nothing removes duplicates, so the extensions passed
  // in have to differ or files are listed twice.
  for (const std::string& extension : extensions) Gather(folder, LowerCaseAscii(extension), subfolders, files, 0);
  std::sort(files.begin(), files.end());
  return files;
}

int ConvertDocuments(const std::vector<std::string>& files, const std::string& sourceFolder,
                     const std::string& targetFolder, int32_t format) {
  if (!IsWritableFormat(format)) return 0;
  std::string password;
  bool askedPassword = false;
  const TBatchWriter writer = [&](TDoc& doc, const std::string& output) {
    if (format == dfEncrypted) {
      // Asked when the first document is written, not before the run. The lambda holds both
      // variables by reference, so later documents reuse the scrambled text without a question.
      if (!askedPassword) {
        TSecretText typed;
        if (!AskPasswordForSaving(typed)) return scCancelled;
        password = GetEncryptionManager().Scramble(typed.View());
        askedPassword = true;
      }
      DocFiles(doc).Password = password;
    }
    // SaveAs without a dialog takes the format and the password from the document, so both have to
    // be set before the call.
    DocFiles(doc).Format = format;
    return DocFiles(doc).SaveAs(output, false);
  };
  return ConvertDocumentsWith(files, sourceFolder, targetFolder, LowerCaseAscii(DocFormatShortName(format)), writer);
}

int ConvertDocumentsWith(const std::vector<std::string>& files, const std::string& sourceFolder,
                         const std::string& targetFolder, const std::string& extension, const TBatchWriter& writer) {
  // The separator at the end keeps "/in/docs2/a.rtf" from passing as a file below "/in/docs" in
  // the prefix test.
  const std::string source = IncludeTrailingBackslash(sourceFolder);
  const std::string target = IncludeTrailingBackslash(targetFolder);
  const TBatchMode batch;
  int written = 0;
  const int count = static_cast<int>(files.size());
  for (int i = 0; i < count; ++i) {
    const std::string& path = files[static_cast<size_t>(i)];
    if (!FileExists(path) || path.compare(0, source.size(), source) != 0) continue;
    GetMainWindowService().ShowStatusMessage(
        TStatusMessageKind::Text, Format(Txt(txtConvertingDocument), {i + 1, count, path.substr(path.rfind('/') + 1)}));
    TDocPtr doc(NewHeadlessDoc());
    DocFiles(*doc).NoSharingQuestion = true;
    DocFiles(*doc).WholeDocument = true;
    TDocOpeningOptions options;
    options.FileName = path;
    bool loaded = false;
    try {
      loaded = DocFiles(*doc).LoadDocument(options);
    } catch (const std::exception&) {
      loaded = false;
    }
    if (!loaded) break;
    // Releases the handle kept from loading, so this document no longer holds its source open
    // while the writer works.
    DocFiles(*doc).FileHandle.reset();
    std::string relative = path.substr(source.size());
    const size_t dot = relative.rfind('.');
    const size_t slash = relative.rfind('/');
    // Only a dot after the last slash starts an extension; a dot in a folder name has to stay.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) relative.erase(dot);
    // From "/in/" to "/out/" with "txt", "/in/sub/a.b.rtf" becomes "/out/sub/a.b.txt". Sources
    // that differ only in extension share one output path, so the second of them meets the
    // question below.
    const std::string output = target + relative + "." + extension;
    // A file that is there already is replaced only when the user agrees.
    if (FileExists(output)) {
      const uint16_t answer = ShowMessageBoxFmt(Txt(txtFileDialogReplace), output, mkConfirm, mbYesNoCancel);
      if (answer == idCancel) break;
      if (answer != idYes) continue;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(output).parent_path(), error);
    const int result = writer(*doc, output);
    // A cancel ends the run, while another failure passes to the next file and is just not
    // counted.
    if (result == scCancelled) break;
    if (result == scSaved) ++written;
  }
  // Reached after a break as well, so the progress text is cleared however the run ends.
  GetMainWindowService().MarkUiDirty();
  GetMainWindowService().ShowStatusMessage(TStatusMessageKind::None, {});
  return written;
}
