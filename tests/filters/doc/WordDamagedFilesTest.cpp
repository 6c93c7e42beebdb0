// Damaged Word files: the reader refuses them as damaged, and what the
// compound-file library says about the damage goes to the program's
// diagnostic log, never to standard error.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/DiagnosticLog.h"
#include "tests/filters/doc/WordWriterSupport.h"
#include "tests/support/StderrCapture.h"

namespace {

using namespace wordwritertest;

class WordDamagedFiles : public WordWriter {};

// The small-sector table's first sector moved far past the end of the
// file: the small streams (all of a short document's) cannot be read.
std::string WithLostSmallStreams(std::string bytes) {
  for (int k = 0; k < 4; ++k) bytes[0x3C + k] = k == 0 ? '\xE7' : '\x10';
  return bytes;
}

TEST_F(WordDamagedFiles, LibraryWarningsGoToTheLogAndTheFileIsDamaged) {
  TRtfRead source("{\\rtf1\\ansi\\pard Hello\\par}");
  const std::string damaged = WithLostSmallStreams(SaveToMemory(*source.Doc));
  ClearDiagnostics();
  TStderrCapture err;
  TWordReadBack back(damaged);
  EXPECT_FALSE(back.Ok);
  EXPECT_TRUE(back.Context->Damaged) << back.Context->Error;
  EXPECT_EQ(err.Text(), "");
  const std::vector<std::string> logged = RecentDiagnostics();
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged.back().find("Unable to get child"), std::string::npos) << logged.back();
}

}  // namespace
