/*
 * Gives tests a private place to work and tools to look at the results. A TTempFolders object
 * makes a folder tree and points the special folders of the process at it until it ends;
 * UseFoldersAsEnvironment hands the same tree to a child process through its environment. The
 * clock and assertion objects swap process-wide state for their lifetime, and the reset list is
 * filled by test programs and run before each test. The rest reads and writes files, finds folders
 * and programs, and starts programs without a shell.
 */
#include "tests/support/TestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/system/Folders.h"

namespace fs = std::filesystem;

// mkdtemp fills in the X characters inside pattern itself, so pattern holds the real folder name
// only after the call. The "/" added to FRoot lets Path join by plain appending:
// "/tmp/kst-test-Ab12Cd/" and "data" give "/tmp/kst-test-Ab12Cd/data".
TTempFolders::TTempFolders() {
  std::string pattern = (fs::temp_directory_path() / "kst-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  FRoot = pattern + "/";
  for (const char* sub : {"data", "config", "documents", "desktop", "temp", "runtime", "program", "home", "pictures",
                          "cache", "state", "common"})
    fs::create_directories(FRoot + sub);
  // The XDG rules ask for a runtime folder that only its owner can enter, so the mode is replaced,
  // whatever the umask left.
  fs::permissions(FRoot + "runtime", fs::perms::owner_all, fs::perm_options::replace);
  // These overrides hold for the whole process. A folder added here also belongs in the
  // destructor's list, or later tests keep a path to a deleted tree.
  SetSpecialFolderOverride(TSpecialFolder::sfAppData, FRoot + "data");
  SetSpecialFolderOverride(TSpecialFolder::sfConfig, FRoot + "config");
  SetSpecialFolderOverride(TSpecialFolder::sfDocuments, FRoot + "documents");
  SetSpecialFolderOverride(TSpecialFolder::sfDesktop, FRoot + "desktop");
  SetSpecialFolderOverride(TSpecialFolder::sfTemp, FRoot + "temp");
  SetSpecialFolderOverride(TSpecialFolder::sfRuntime, FRoot + "runtime");
  SetSpecialFolderOverride(TSpecialFolder::sfProgram, FRoot + "program");
  SetSpecialFolderOverride(TSpecialFolder::sfHome, FRoot + "home");
  SetSpecialFolderOverride(TSpecialFolder::sfPictures, FRoot + "pictures");
  SetSpecialFolderOverride(TSpecialFolder::sfCache, FRoot + "cache");
  SetSpecialFolderOverride(TSpecialFolder::sfState, FRoot + "state");
  SetSpecialFolderOverride(TSpecialFolder::sfCommonData, FRoot + "common");
}

// The last argument 1 replaces values already set. Nothing puts the old ones back, so calling this
// in the test process itself would affect later tests too.
void UseFoldersAsEnvironment(const TTempFolders& tmp) {
  setenv("HOME", tmp.Path("home").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", tmp.Path("runtime").c_str(), 1);
  setenv("XDG_DATA_HOME", tmp.Path("data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", tmp.Path("config").c_str(), 1);
  setenv("XDG_STATE_HOME", tmp.Path("state").c_str(), 1);
  setenv("XDG_DATA_DIRS", tmp.Path("common").c_str(), 1);
  setenv("TMPDIR", tmp.Path("temp").c_str(), 1);
}

TTempFolders::~TTempFolders() {
  for (auto f :
       {TSpecialFolder::sfAppData, TSpecialFolder::sfConfig, TSpecialFolder::sfDocuments, TSpecialFolder::sfDesktop,
        TSpecialFolder::sfTemp, TSpecialFolder::sfRuntime, TSpecialFolder::sfProgram, TSpecialFolder::sfHome,
        TSpecialFolder::sfPictures, TSpecialFolder::sfCache, TSpecialFolder::sfState, TSpecialFolder::sfCommonData})
    SetSpecialFolderOverride(f, "");
  // Errors go into ec because a destructor must not throw. Each folder gets its rights before ++it
  // descends into it, so a locked one can still be opened; links are passed over so that their
  // targets keep their modes.
  std::error_code ec;
  // Make read-only test folders writable again so they can go.
  for (auto it = fs::recursive_directory_iterator(FRoot, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(FRoot, ec);
}

// The clock that was installed before is kept and put back at the end, so nested objects work if
// they end in reverse order. Clock is still alive while the destructor's body runs.
TScopedManualClock::TScopedManualClock(uint32_t start) : Clock(start) { FOld = SetClock(&Clock); }
TScopedManualClock::~TScopedManualClock() { SetClock(FOld); }

// A file that is missing or cannot be opened gives an empty string, not an error; SourceDir counts
// on this.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string BuildDir() {
  const char* d = std::getenv("KST_BUILD_DIR");
  return d ? d : ".";
}

// Without the variable, a program at /b/tests/test_x leads to /b/CMakeCache.txt. When the cache or
// its entry is not found, the result is ".", the current folder.
std::string SourceDir() {
  if (const char* d = std::getenv("KST_SOURCE_DIR")) return d;
  // The build folder holds the test programs one level down
  // (<build>/tests/test_x); its cache names the source tree.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const std::string cache = ReadFileBytes((exe.parent_path().parent_path() / "CMakeCache.txt").string());
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  const size_t at = cache.find(key);
  if (at == std::string::npos) return ".";
  const size_t start = at + key.size();
  // If the entry is the last line and has no newline, find gives npos and the length becomes huge;
  // substr then stops at the end of the text.
  return cache.substr(start, cache.find('\n', start) - start);
}

namespace {
// Outside the class because the handler captures nothing and has no object to count in. Objects
// alive at the same time share this count, and a new one sets it back to 0.
int gAssertions = 0;
}  // namespace

TCountedAssertions::TCountedAssertions() : FHandler([](const char*, const char*, int) { ++gAssertions; }) {
  gAssertions = 0;
}
TCountedAssertions::~TCountedAssertions() = default;
int TCountedAssertions::Count() const { return gAssertions; }

namespace {
// A local static is built at the first call, so static objects in other source files can register
// resets before main without depending on the order in which files are initialised.
std::vector<void (*)()>& TestResets() {
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

void AddTestReset(void (*reset)()) { TestResets().push_back(reset); }

// Runs in order of registration. That order is not fixed between source files, so resets must not
// depend on each other.
void RunTestResets() {
  for (auto reset : TestResets()) reset();
}

std::string FindProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    // For "/bin::/usr/bin" the rounds cover 0 to 4, 5 to 5 and 6 to 14; the empty middle entry is
    // skipped by end > start. After the last entry start is 15, past the size of 14, and the loop
    // ends.
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::string FindLibreOffice() {
  const std::string office = FindProgramOnPath("soffice");
  return office.empty() ? FindProgramOnPath("libreoffice") : office;
}

bool RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  // The pointers borrow the text of program and arguments, which outlive the call. The list is
  // built before fork, so the child has little to do but exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // execv does not search the PATH, so program must be a path. It returns only on failure; _exit
    // then leaves without running the test program's exit handlers or flushing its copied buffers,
    // and the parent sees status 127 as a failure.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TProgramRun RunProgramWithTimeout(const std::string& program, const std::vector<std::string>& arguments,
                                  int timeoutSeconds) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return TProgramRun::Failed;
  if (pid == 0) {
    // A group of its own, so that a timeout ends what it started too.
    setpgid(0, 0);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Set in the parent as well as the child, because either may run first and the group must exist
  // before kill(-pid). When the child was quicker this call may fail, which does no harm.
  setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the program runs. The status is read before the deadline is checked,
    // so a program found ended counts as ended even when the time is up.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return TProgramRun::Failed;
    if (std::chrono::steady_clock::now() >= deadline) {
      // A negative pid addresses the whole group. The waitpid after it collects the killed child
      // so that no zombie stays.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return TProgramRun::TimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Helpers the program left behind in its group end with it.
  kill(-pid, SIGKILL);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TProgramRun::Succeeded : TProgramRun::Failed;
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // For a folder that cannot be opened the iterator starts at its end and the list is empty. The
  // order of iteration is unspecified, hence the sort.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.' && e.path().extension() != ".md")
      files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string HexOfBytes(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned, since a negative char would index before the digits. 0xE9
  // gives 14 and 9, so "e9".
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
