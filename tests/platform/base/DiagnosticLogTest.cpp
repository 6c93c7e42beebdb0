/*
 * Checks that the diagnostic log keeps a limited number of recent lines in memory, oldest first,
 * while standard error stays empty.
 */
#include "platform/base/DiagnosticLog.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/StderrCapture.h"

namespace {

TEST(DiagnosticLog, KeepsTheLastLinesAndWritesNothingToStandardError) {
  // The log outlives a single test, so it is emptied before and after.
  ClearDiagnostics();
  TStderrCapture err;
  LogDiagnostic("libgsf:msole", "a damaged sector chain\n");
  EXPECT_EQ(RecentDiagnostics(), std::vector<std::string>{"libgsf:msole: a damaged sector chain"});
  // Five more lines than fit push out the earlier message and numbers 0 to 4, which leaves 5 in
  // front.
  for (size_t i = 0; i < DiagnosticLogLines + 5; ++i) LogDiagnostic("test", std::to_string(i));
  const std::vector<std::string> lines = RecentDiagnostics();
  ASSERT_EQ(lines.size(), DiagnosticLogLines);
  EXPECT_EQ(lines.front(), "test: 5");
  EXPECT_EQ(lines.back(), "test: " + std::to_string(DiagnosticLogLines + 4));
  // A very long line is cut.
  LogDiagnostic("test", std::string(5000, 'x'));
  EXPECT_LT(RecentDiagnostics().back().size(), 1100u);
  EXPECT_EQ(err.Text(), "");
  ClearDiagnostics();
  EXPECT_TRUE(RecentDiagnostics().empty());
}

}  // namespace
