// Helpers shared by all tests.
#pragma once
#include <string>
#include <vector>

#include "platform/base/Assert.h"
#include "platform/base/Clock.h"

// A fresh folder tree for one test: user data, config, documents, temporary
// and program folders all point into it; everything is removed afterwards.
class TTempFolders {
 public:
  TTempFolders();
  ~TTempFolders();
  TTempFolders(const TTempFolders&) = delete;
  TTempFolders& operator=(const TTempFolders&) = delete;
  // The root of the tree, with a trailing "/".
  const std::string& Root() const { return FRoot; }
  std::string Path(const std::string& relative) const { return FRoot + relative; }

 private:
  std::string FRoot;
};

// Points the environment of this process (meant for a child process about
// to start the program) at the user folders of the tree: home, runtime,
// data, config, common data and temporary files.
void UseFoldersAsEnvironment(const TTempFolders& tmp);

// Installs a manual clock for the life of the object.
class TScopedManualClock {
 public:
  explicit TScopedManualClock(uint32_t start = 1000);
  ~TScopedManualClock();
  TManualClock Clock;

 private:
  TClock* FOld;
};

// Resets of process-wide state that the shared test main runs before every
// test (a test program registers those of its layers, for example from a
// static object in one of its files), so tests pass in any order.
void AddTestReset(void (*reset)());
void RunTestResets();

// AddressSanitizer keeps address space of its own and ends the process when
// an allocation fails, so memory limits cannot be tried under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// A program on the PATH, empty when there is none.
std::string FindProgramOnPath(const std::string& name);
// LibreOffice ("soffice" or "libreoffice"), empty when it is not installed.
std::string FindLibreOffice();
// Runs a program with an argument list (no shell) and waits for it; true
// when it ended with status 0.
bool RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments);
// The same with a time limit: a program still running after it is killed
// with every process it started.
enum class TProgramRun { Succeeded, Failed, TimedOut };
TProgramRun RunProgramWithTimeout(const std::string& program, const std::vector<std::string>& arguments,
                                  int timeoutSeconds);
// The regular files of a folder, sorted, without hidden files and notes
// (".md").
std::vector<std::string> FilesInFolder(const std::string& folder);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The bytes as lower-case hexadecimal digits, two a byte.
std::string HexOfBytes(const std::string& bytes);
// The build folder (for finding the built programs).
std::string BuildDir();
// The source tree (for files of the tree that tests read, such as the fuzz
// seeds): $KST_SOURCE_DIR, else the tree the test program was built from.
std::string SourceDir();

// Counts the failed assertions (KST_ASSERT) for the life of the object
// instead of aborting; the code goes on as in a release build.  Expect
// Expected(n) of them: n where assertions are live, else 0.
class TCountedAssertions {
 public:
  TCountedAssertions();
  ~TCountedAssertions();
  TCountedAssertions(const TCountedAssertions&) = delete;
  TCountedAssertions& operator=(const TCountedAssertions&) = delete;
  int Count() const;
  static int Expected(int n) { return KST_ASSERTIONS_LIVE ? n : 0; }

 private:
  TScopedAssertHandler FHandler;
};
