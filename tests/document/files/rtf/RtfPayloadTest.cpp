// The templates and clips the installer carries are documents of this
// program: every RTF of them reads without error and holds text, and
// LibreOffice, when it is installed, opens them too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Ends in a slash, so a relative path can be added to it directly.
std::string PayloadDir() { return SourceDir() + "/resources/installer/payload/"; }

// Every file below the payload folder, relative to it.
std::vector<std::string> PayloadFiles() {
  std::vector<std::string> files;
  // Folders are walked through but not listed themselves.
  for (const auto& e : fs::recursive_directory_iterator(PayloadDir()))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), PayloadDir()).string());
  // The order in which a directory is walked is not fixed; sorting makes the failures come in the
  // same order on each run.
  std::sort(files.begin(), files.end());
  return files;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size is compared first, because the subtraction would wrap around for a text shorter than
  // the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(RtfPayload, TemplatesAndClipsAreInTheirFolders) {
  std::map<std::string, int> perFolder;
  // A file right in the payload folder has an empty parent path, which is the "" entry below.
  for (const std::string& f : PayloadFiles()) perFolder[fs::path(f).parent_path().string()]++;
  const std::map<std::string, int> expected = {
      {"", 1},  // License.txt
      {"Templates/Letters", 4},
      {"Templates/Memos", 4},
      {"Templates/Stories", 4},
      {"Templates/TOCs", 4},
      {"Clip Library/Closings", 12},
      {"Clip Library/Headers & Footers", 10},
      {"Clip Library/Images/Bullets", 16},
      {"Clip Library/Images/Lines", 10},
      {"Clip Library/Images/Signs", 10},
      {"Clip Library/Salutations", 12},
      {"Clip Library/Tables", 12},
  };
  // The maps must match exactly, so a file added, removed or moved, or a new folder, needs a
  // change in the table above.
  EXPECT_EQ(perFolder, expected);
  for (const std::string& f : PayloadFiles()) {
    const bool known = EndsWith(f, ".rtf") || EndsWith(f, ".txt") || EndsWith(f, ".png") || EndsWith(f, ".gif");
    EXPECT_TRUE(known) << f;
  }
}

TEST(RtfPayload, EveryRtfReadsWithText) {
  int read = 0;
  for (const std::string& f : PayloadFiles()) {
    if (!EndsWith(f, ".rtf")) continue;
    TRtfRead doc(ReadFileBytes(PayloadDir() + f));
    ASSERT_TRUE(doc.Ok) << f << ": " << doc.Context->Error;
    const std::u16string text = doc.Text();
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char16_t c) {
      // Setting the bit 0x20 turns a capital into its small letter, 'A' (0x41) into 'a' (0x61), so
      // one range covers both.
      return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
    })) << f;
    ++read;
  }
  // Fails if the loop skipped its files. The four template folders hold 16 files together, so more
  // than 16 means that RTF clips were read too.
  EXPECT_GT(read, 16);
}

TEST(RtfPayload, LibreOfficeOpensATemplateAndATable) {
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of the payload's RTF is skipped";
  TTempFolders folders;
  const std::string letter = PayloadDir() + "Templates/Letters/Business Letter.rtf";
  const std::string table = PayloadDir() + "Clip Library/Tables/Price List.rtf";
  // A profile in the temporary folder keeps this run apart from the user's own settings and from a
  // LibreOffice that is already open. Both files are converted in one run, and each text file
  // takes the name of its source.
  ASSERT_EQ(RunProgramWithTimeout(office,
                                  {"--headless", "-env:UserInstallation=file://" + folders.Path("profile"),
                                   "--convert-to", "txt:Text", "--outdir", folders.Path("out"), letter, table},
                                  180),
            TProgramRun::Succeeded);
  const std::string letterText = ReadFileBytes(folders.Path("out/Business Letter.txt"));
  EXPECT_NE(letterText.find("Dear [Recipient Name]:"), std::string::npos) << letterText;
  EXPECT_NE(letterText.find("Sincerely,"), std::string::npos) << letterText;
  EXPECT_NE(ReadFileBytes(folders.Path("out/Price List.txt")).find("box of 10"), std::string::npos);
}

}  // namespace
