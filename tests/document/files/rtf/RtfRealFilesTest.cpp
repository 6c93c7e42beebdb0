// RTF written by another word processor: LibreOffice, when it is installed,
// converts small text fixtures to RTF, and the reader must find the same
// text in them.  Skipped when LibreOffice is absent.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(RtfRealFiles, TextOfLibreOfficeRtf) {
  std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its RTF is skipped";

  TTempFolders folders;
  const std::string text =
      "Plain text in a first paragraph.\n"
      "Accents: caf\xC3\xA9, na\xC3\xAFve, \xC3\x85ngstr\xC3\xB6m; quotes \xE2\x80\x9Cthis\xE2\x80\x9D\n"
      "Cyrillic \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C and Greek \xCE\xB1\xCE\xB2\xCE\xB3\n"
      "Japanese \xE3\x81\x82\xE3\x81\x84 and symbols \xE2\x82\xAC \xE2\x80\x94 {braces} \\backslash\n";
  WriteFileBytes(folders.Path("sample.txt"), text);
  ASSERT_TRUE(
      RunProgramAndWait(office, {"--headless", "-env:UserInstallation=file://" + folders.Path("profile"),
                                 "--convert-to", "rtf", "--outdir", folders.Path("out"), folders.Path("sample.txt")}));
  const std::string rtf = ReadFileBytes(folders.Path("out/sample.rtf"));
  ASSERT_FALSE(rtf.empty());

  TRtfRead read(rtf);
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  std::u16string got = read.Text();
  for (char16_t& c : got)
    if (c == 2) c = u'\n';
  while (!got.empty() && got.back() == u'\n') got.pop_back();
  std::u16string want = Utf8ToUtf16(text);
  while (!want.empty() && want.back() == u'\n') want.pop_back();
  EXPECT_EQ(Utf16ToUtf8(got), Utf16ToUtf8(want));
}

}  // namespace
