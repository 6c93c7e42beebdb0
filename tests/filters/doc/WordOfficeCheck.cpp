// LibreOffice opens every DOC the writer's tests wrote, in one run at the
// end with a time limit: a file that sends it into an endless loop, or that
// it cannot open at all, fails the test program and is named.  Skipped when
// LibreOffice is not installed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "tests/filters/doc/WordWriterSupport.h"
#include "tests/support/TestSupport.h"

namespace wordwritertest {

namespace {

// Seconds LibreOffice gets for a run: its start (slow on a busy machine)
// plus a little per file.  An endless loop never ends, whatever the limit.
constexpr int OfficeStartSeconds = 240, OfficeSecondsPerFile = 5;

// A folder of its own for one LibreOffice run (the test's special folders
// stay as they are).
class TOfficeFolder {
 public:
  TOfficeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kst-office-XXXXXX").string();
    if (mkdtemp(pattern.data())) FRoot = pattern + "/";
  }
  ~TOfficeFolder() {
    std::error_code ec;
    if (!FRoot.empty()) std::filesystem::remove_all(FRoot, ec);
  }
  TOfficeFolder(const TOfficeFolder&) = delete;
  TOfficeFolder& operator=(const TOfficeFolder&) = delete;
  std::string Path(const std::string& relative) const { return FRoot + relative; }

 private:
  std::string FRoot;
};

std::string OfficeProfile(const TOfficeFolder& temp) { return "-env:UserInstallation=file://" + temp.Path("profile"); }

class TOfficeCheck : public ::testing::Environment {
 public:
  void TearDown() override {
    const std::vector<TWrittenForOffice>& docs = DocsForOffice();
    if (docs.empty()) return;
    const std::string office = FindLibreOffice();
    if (office.empty()) {
      std::printf("LibreOffice is not installed: the %zu written DOC files were not opened in it\n", docs.size());
      return;
    }
    TOfficeFolder temp;
    std::vector<std::string> args = {"--headless", OfficeProfile(temp), "--convert-to",
                                     "odt",        "--outdir",          temp.Path("out")};
    for (size_t i = 0; i < docs.size(); ++i) {
      const std::string path = temp.Path("written" + std::to_string(i) + ".doc");
      WriteFileBytes(path, docs[i].Bytes);
      args.push_back(path);
    }
    const int limit = OfficeStartSeconds + OfficeSecondsPerFile * static_cast<int>(docs.size());
    const TProgramRun run = RunProgramWithTimeout(office, args, limit);
    // LibreOffice converts in order: the first file without its output is
    // the one it stopped at.
    for (size_t i = 0; i < docs.size(); ++i) {
      if (std::filesystem::exists(temp.Path("out/written" + std::to_string(i) + ".odt"))) continue;
      if (run == TProgramRun::TimedOut) {
        ADD_FAILURE() << "LibreOffice did not finish opening the DOC written by " << docs[i].Test << " within " << limit
                      << " s";
        return;
      }
      ADD_FAILURE() << "LibreOffice could not open the DOC written by " << docs[i].Test;
    }
    if (run == TProgramRun::TimedOut) ADD_FAILURE() << "LibreOffice did not end within " << limit << " s";
  }
};

[[maybe_unused]] ::testing::Environment* const OfficeCheck = ::testing::AddGlobalTestEnvironment(new TOfficeCheck);

}  // namespace

TOfficeConversion ConvertInOffice(const std::string& office, const std::string& docBytes, const std::string& to,
                                  int timeoutSeconds) {
  TOfficeConversion result;
  TOfficeFolder temp;
  const std::string path = temp.Path("converted.doc");
  WriteFileBytes(path, docBytes);
  const TProgramRun run = RunProgramWithTimeout(
      office, {"--headless", OfficeProfile(temp), "--convert-to", to, "--outdir", temp.Path("out"), path},
      timeoutSeconds);
  const std::string out = temp.Path("out/converted." + to.substr(0, to.find(':')));
  if (run == TProgramRun::TimedOut) {
    result.Error = "LibreOffice did not finish within " + std::to_string(timeoutSeconds) + " s";
  } else if (!std::filesystem::exists(out)) {
    result.Error = "LibreOffice gave no converted file";
  } else {
    result.Output = ReadFileBytes(out);
    result.Ok = true;
  }
  return result;
}

}  // namespace wordwritertest
