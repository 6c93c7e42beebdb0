// The search fuzz target's seeds and every input that once made it fail
// compile or are refused, and search without faults.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/SearchFuzzInput.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(SearchFuzzInputs, SeedsAndCrashesCompileAndSearchCleanly) {
  int compiled = 0;
  for (const char* folder : {"/tools/fuzz/seeds/search", "/tools/fuzz/crashes/search"}) {
    for (const std::string& f : FilesInFolder(SourceDir() + folder)) {
      SCOPED_TRACE(f);
      std::ifstream in(f, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (RunSearchFuzzInput(bytes)) ++compiled;
    }
  }
  // The seeds are patterns that compile, so that they reach the engine.
  EXPECT_GT(compiled, 0);
}

}  // namespace
