/*
 * Unpacks the compressed payload, picks the records an installation needs and writes them to disk.
 * The constructor fills FFiles, SelectFiles appends to the selection, possibly over several calls,
 * and WriteFile then handles one selected entry at a time. Selected entries point into FFiles, so
 * that vector must not change and the object must outlive them.
 */
#include "installer/payload/AttachedFiles.h"

#include <sys/stat.h>

#include <cmath>

#include "installer/setup/SetupFolders.h"
#include "installer/setup/SetupState.h"
#include "installer/texts/InstallerTexts.h"
#include "platform/base/Resources.h"

namespace installer {

namespace {

bool StartsWithNoCaseAscii(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && SameText(std::string_view(s).substr(0, prefix.size()), prefix);
}

// The target's last-write time at two-second resolution equals the
// record's time.
bool SameWriteTime(const std::string& target, TDateTime time) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return false;
  const double record = LocalDateTimeToUnix(time);
  // Both times are cut to whole pairs of seconds: 100 and 101 match (50), while 101 and 102 do not
  // (50 and 51).
  return std::floor(static_cast<double>(st.st_mtim.tv_sec) / 2) == std::floor(record / 2);
}

}  // namespace

TAttachedFiles::TAttachedFiles(const uint8_t* compressed, size_t size, uint64_t recorded) {
  FData = recorded ? InflatePayloadExact(compressed, size, recorded) : InflatePayload(compressed, size);
  FFiles = SplitPayloadRecords(FData.data(), FData.size());
}

std::unique_ptr<TAttachedFiles> TAttachedFiles::FromResource() {
  const TResourceData r = FindResource("FILES", "FILES");
  if (!r) throw EBadPayload("the payload is missing");
  const TResourceData recorded = FindResource("FILES", "FILESIZE");
  return std::make_unique<TAttachedFiles>(r.Data, r.Size, ReadRecordedPayloadSize(recorded.Data, recorded.Size));
}

void TAttachedFiles::SelectFiles(const std::string& name, const std::string& folder, int32_t modeIn) {
  const TSetupState& st = Setup();
  // A non-portable installation overrides the mode here, but modeIn still decides the mark on the
  // Update.log line below.
  const int32_t mode = st.Portable ? modeIn : wmAlways;
  // Only a normal installation has a public folder to list: a portable one
  // touches nothing outside its own folder.
  if (FPublicFolder.empty() && !st.Portable) FPublicFolder = GetFolder(2);
  const bool prefix = !name.empty() && name.back() == '\\';
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const TAttachedFile& f : FFiles) {
    if (prefix ? !StartsWithNoCaseAscii(f.Name, name) : !SameText(f.Name, name)) continue;
    // The record's whole name is converted, so a folder prefix used for matching stays part of the
    // target path.
    const std::string target = base + PayloadNameToPath(f.Name);
    struct stat sb {};
    // lstat does not follow links, so even a link that leads nowhere counts as an existing target.
    const bool exists = ::lstat(target.c_str(), &sb) == 0;
    const bool skip = mode != wmAlways && exists && (mode == wmIfMissing || SameWriteTime(target, f.Time));
    if (!skip) {
      FSelection.push_back(TFileToInstall{&f, target, !st.InstallLog.Suspended()});
      if (!FPublicFolder.empty() && target.compare(0, FPublicFolder.size(), FPublicFolder) == 0)
        FUpdateLogLines.push_back(target + (modeIn == wmIfMissing ? "\t!" : ""));
    }
    // A whole name selects the first matching record only, and the search ends there even if that
    // record was skipped.
    if (!prefix) break;
  }
}

bool TAttachedFiles::WriteFile(const TFileToInstall& file) {
  TSetupState& st = Setup();
  // Each Retry starts again with creating the folder. Ignore returns true without a "File Copy"
  // log line, so true does not prove that the file was written.
  for (;;) {
    const size_t slash = file.Target.rfind('/');
    // A target without any "/" counts as a failure, and a failed folder keeps the write from being
    // tried.
    bool ok = slash != std::string::npos && MakeDirWithLog(file.Target.substr(0, slash));
    const unsigned mode = file.File->Name == kProgramFile ? 0755 : 0644;
    ok =
        ok && WriteWholeFile(file.Target, file.File->Data, file.File->Size, LocalDateTimeToUnix(file.File->Time), mode);
    if (ok) {
      st.InstallLog.Add("File Copy: " + file.Target);
      return true;
    }
    // A silent run shows no message: the first failure sets the exit code and ends like Abort.
    if (st.Silent) {
      st.ExitCode = ecFileError;
      return false;
    }
    const std::string text = FormatInstallerText(InstallerText(TInstallerText::FileError), {file.Target});
    switch (ShowInstallerMessage(text, imError, ibAbortRetryIgnore)) {
      case irRetry: continue;
      case irIgnore: return true;
      default: return false;
    }
  }
}

}  // namespace installer
