// Installing a copy of the program into a temporary folder: the steps of
// both directions, the worker with its questions, and the destination.
#include "services/install/InstallCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/forms/MessageBoxes.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace installcopytest {

namespace {

namespace fs = std::filesystem;

// Builds small source trees in a temporary folder, plans a copy from them and checks what arrives
// at the destination. A plan is a list of copy steps; the worker carries it out on its own thread,
// while the test thread polls it and so shows the worker's questions, which scripted message boxes
// answer. The closing tests stop at a pending question or in mid-copy and ask the worker to end.
// The last tests check how a typed destination is cleaned up and how desktop entries quote a
// program path.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// TearDown ends the message box script for all tests, so a test may begin one, even several times,
// and leave without ending it.
struct InstallCopyTest : ::testing::Test {
  TTempFolders Folders;
  void TearDown() override { TMessageBoxScript::Instance().End(); }

  // Runs the worker to its end, answering its questions here.
  uint8_t RunToEnd(TInstallWorker& worker) {
    worker.Start();
    // Poll must be called again and again from this thread: a question from the worker is shown
    // and answered inside it, and without the calls the worker would stay at its question. Only
    // wsDone and wsFailed end the loop.
    uint8_t state = wsRunning;
    while ((state = worker.Poll()) != wsDone && state != wsFailed) std::this_thread::yield();
    worker.Wait();
    return state;
  }
};

TEST_F(InstallCopyTest, PortableCopyGetsProgramUserDataSystemDataAndSettings) {
  TInstallSources from;
  from.ProgramFolder = Folders.Path("opt/Kestrane/");
  from.ProgramFile = from.ProgramFolder + "kdr";
  from.UserData = Folders.Path("Documents/Kestrane/");
  from.UserAppData = Folders.Path("share/Kestrane/");
  from.SettingsFile = Folders.Path("tmp/settings.ini");
  WriteFile(from.ProgramFile, "program");
  WriteFile(from.ProgramFolder + "kdr-network.so", "module");
  WriteFile(from.UserData + "Templates/Normal.rtf", "normal");
  WriteFile(from.UserData + "Address Books/Friends.txt", "book");
  WriteFile(from.UserAppData + "kdr.dat", "sysdata");
  WriteFile(from.SettingsFile, "[General]");
  const std::string dest = Folders.Path("usb/Kestrane");
  TInstallWorker worker(PlanPortableCopy(from, dest));
  ASSERT_EQ(RunToEnd(worker), wsDone);
  // Equal counts show that no step was skipped, which wsDone alone does not: a run with an ignored
  // error also ends as wsDone.
  EXPECT_EQ(worker.Copied(), worker.StepCount());
  EXPECT_EQ(ReadAll(dest + "/kdr"), "program");
  EXPECT_EQ(ReadAll(dest + "/kdr-network.so"), "module");
  EXPECT_EQ(ReadAll(dest + "/Templates/Normal.rtf"), "normal");
  EXPECT_EQ(ReadAll(dest + "/Address Books/Friends.txt"), "book");
  EXPECT_EQ(ReadAll(dest + "/kdr.dat"), "sysdata");
  EXPECT_EQ(ReadAll(dest + "/Kestrane.ini"), "[General]");
}

TEST_F(InstallCopyTest, InstalledCopyLeavesTempProgramAndSystemDataOutOfTheUserData) {
  TInstallSources from;
  from.ProgramFolder = Folders.Path("usb/Kestrane/");
  from.ProgramFile = from.ProgramFolder + "kdr";
  WriteFile(from.ProgramFile, "program");
  WriteFile(from.ProgramFolder + "kdr-network.so", "module");
  WriteFile(from.ProgramFolder + "kdr.dat", "sysdata");
  WriteFile(from.ProgramFolder + "Kestrane.ini", "settings");
  // The portable folder mixes everything in one tree, so the plan has to sort it: program files go
  // to dest, kdr.dat to sys, and the settings and templates to data. The Temp folder is to be left
  // behind.
  WriteFile(from.ProgramFolder + "Temp/~Kst1.tmp", "temp");
  WriteFile(from.ProgramFolder + "Templates/Normal.rtf", "normal");
  const std::string dest = Folders.Path("opt/Kestrane"), data = Folders.Path("Documents/Kestrane"),
                    sys = Folders.Path("share/Kestrane");
  TInstallWorker worker(PlanInstalledCopy(from, dest, data, sys));
  ASSERT_EQ(RunToEnd(worker), wsDone);
  EXPECT_EQ(ReadAll(dest + "/kdr"), "program");
  EXPECT_EQ(ReadAll(dest + "/kdr-network.so"), "module");
  EXPECT_EQ(ReadAll(sys + "/kdr.dat"), "sysdata");
  EXPECT_EQ(ReadAll(data + "/Kestrane.ini"), "settings");
  EXPECT_EQ(ReadAll(data + "/Templates/Normal.rtf"), "normal");
  // The user data is what remains of the portable folder, so each kind of file that has its own
  // place, or none, must be absent here.
  EXPECT_FALSE(fs::exists(data + "/Temp"));
  EXPECT_FALSE(fs::exists(data + "/kdr"));
  EXPECT_FALSE(fs::exists(data + "/kdr.dat"));
  EXPECT_FALSE(fs::exists(data + "/kdr-network.so"));
}

TEST_F(InstallCopyTest, FailedCopyIsSkippedOnIgnoreAndEndsOnAbort) {
  // A folder where a file is to go cannot be written over.
  WriteFile(Folders.Path("src/a"), "a");
  WriteFile(Folders.Path("src/b"), "b");
  WriteFile(Folders.Path("src/c"), "c");
  // The target dst/b becomes a folder with something in it, so the step for b fails while those
  // for a and c can succeed.
  fs::create_directories(Folders.Path("dst/b/blocked"));
  TInstallPlan plan;
  // The target is given as a folder with a closing slash, and the file keeps its name: src/a goes
  // to dst/a.
  for (const char* name : {"a", "b", "c"}) plan.QueueCopyFile(Folders.Path("src/") + name, Folders.Path("dst/"));
  {
    TMessageBoxScript::Instance().Begin({idIgnore});
    TInstallWorker worker(plan);
    ASSERT_EQ(RunToEnd(worker), wsDone);
    // The file c comes after the blocked b, so its presence proves that Ignore went on with the
    // next step.
    EXPECT_EQ(ReadAll(Folders.Path("dst/c")), "c");
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Buttons, uint32_t{mbAbort | mbRetry | mbIgnore});
  }
  // The results of the first run are removed so that the second run has to make them itself. The
  // blocking folder dst/b stays.
  fs::remove(Folders.Path("dst/a"));
  fs::remove(Folders.Path("dst/c"));
  {
    TMessageBoxScript::Instance().Begin({idAbort});
    TInstallWorker worker(plan);
    ASSERT_EQ(RunToEnd(worker), wsFailed);
    EXPECT_EQ(ReadAll(Folders.Path("dst/a")), "a");  // copied files stay
    EXPECT_FALSE(fs::exists(Folders.Path("dst/c")));
  }
}

TEST_F(InstallCopyTest, DestinationIsNormalised) {
  const std::string programFiles = ProgramFilesFolder();
  struct TCase {
    std::string Typed, Expected;
  };
  // Blanks around the text and a closing slash are dropped, and ".." is resolved. An empty or
  // relative entry gives the default folder. The root and the program files folder itself are not
  // used directly: "/" becomes "/Kestrane", so the files do not land loose among others.
  const TCase cases[] = {
      {"  /media/usb/Kestrane/ ", "/media/usb/Kestrane"},
      {"/media/usb/../usb2/K", "/media/usb2/K"},
      {"", programFiles + "/Kestrane"},
      {"relative/folder", programFiles + "/Kestrane"},
      {"/", "/Kestrane"},
      {programFiles + "/", programFiles + "/Kestrane"},
  };
  for (const TCase& c : cases) EXPECT_EQ(NormalizeInstallDestination(c.Typed), c.Expected) << c.Typed;
}

// A plan whose second file cannot be written (a folder is in its way).
TInstallPlan BlockedPlan(const TTempFolders& folders) {
  TInstallPlan plan;
  // Each source file holds its own name as its content, so a copied file can be recognised by
  // reading it.
  for (const char* name : {"a", "b", "c"}) {
    WriteFile(folders.Path("src/") + name, name);
    plan.QueueCopyFile(folders.Path("src/") + name, folders.Path("dst/"));
  }
  fs::create_directories(folders.Path("dst/b/blocked"));
  return plan;
}

// Waits by reading Status and not by calling Poll, because Poll would show the worker's question
// and answer it. The question is therefore still pending when this returns true. After ten seconds
// it gives up and returns false, so a stuck worker fails the test and does not hang it.
bool WaitForState(TInstallWorker& worker, uint8_t state) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (worker.Status().State != state) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Closing while the worker's question waits: the user is asked too; No
// leaves the question for the timer, Abort stops the worker at once (its
// question counts as Abort) and the copied files stay.
TEST_F(InstallCopyTest, ClosingWhileTheWorkersQuestionWaitsAsksAndStopsPromptly) {
  auto& script = TMessageBoxScript::Instance();
  {
    TInstallWorker worker(BlockedPlan(Folders));
    worker.Start();
    ASSERT_TRUE(WaitForState(worker, wsQuestion));
    // The answers are used in the order the boxes appear: No goes to the closing question from
    // RequestClose, Ignore to the worker's own question, which the next Poll shows.
    script.Begin({idNo, idIgnore});
    EXPECT_FALSE(worker.RequestClose());
    // After No the worker's question must still be open, neither answered nor lost, so that
    // polling can show it.
    EXPECT_EQ(worker.Status().State, wsQuestion);
    uint8_t state = wsRunning;
    while ((state = worker.Poll()) != wsDone && state != wsFailed) std::this_thread::yield();
    EXPECT_EQ(state, wsDone);
    EXPECT_EQ(ReadAll(Folders.Path("dst/c")), "c");
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].Buttons, uint32_t{mbNo | mbAbort});
  }
  // BlockedPlan is called again below and writes the sources anew, but copies left in dst would
  // make the later checks pass without a copy.
  fs::remove(Folders.Path("dst/a"));
  fs::remove(Folders.Path("dst/c"));
  const auto started = std::chrono::steady_clock::now();
  {
    TInstallWorker worker(BlockedPlan(Folders));
    worker.Start();
    ASSERT_TRUE(WaitForState(worker, wsQuestion));
    // One answer is enough: after Abort to the closing question the worker's own question is not
    // shown.
    script.Begin({idAbort});
    EXPECT_TRUE(worker.RequestClose());
    EXPECT_EQ(worker.Status().State, wsFailed);
    // Only a was copied. The step for b was waiting at its question and does not count.
    EXPECT_EQ(worker.Copied(), 1);
  }
  // A hang guard only (the owner waits for the worker): far above a real run.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(ReadAll(Folders.Path("dst/a")), "a");
  EXPECT_FALSE(fs::exists(Folders.Path("dst/c")));
}

// An owner that goes while the question waits, without asking, does not
// wait for an answer that never comes.
TEST_F(InstallCopyTest, DestroyingTheOwnerWithAQuestionPendingEndsTheWorker) {
  const auto started = std::chrono::steady_clock::now();
  {
    // The question is left unanswered and no script is begun; the closing brace destroys the
    // worker, which must end its thread without help.
    TInstallWorker worker(BlockedPlan(Folders));
    worker.Start();
    ASSERT_TRUE(WaitForState(worker, wsQuestion));
  }
  // A hang guard only (the owner waits for the worker): far above a real run.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_FALSE(fs::exists(Folders.Path("dst/c")));
}

// Closing while files are being copied: No lets the copying go on to its
// end, Abort ends it cancelled with the files copied so far left in place.
TEST_F(InstallCopyTest, ClosingDuringCopyingGoesOnAfterNoAndStopsAfterAbort) {
  // The number of files has to keep the copying busy until RequestClose shows its question. With
  // too few, the worker could be done first and no question would appear.
  constexpr int kFiles = 3000;
  const std::string payload(512, 'x');
  for (int i = 0; i < kFiles; ++i) WriteFile(Folders.Path("src/f") + std::to_string(i), payload);
  auto& script = TMessageBoxScript::Instance();
  for (const int32_t answer : {idNo, idAbort}) {
    SCOPED_TRACE(answer == idNo ? "No" : "Abort");
    // Both rounds copy to the same folder, so it is emptied; otherwise files from the No round
    // would hide what the Abort round left out.
    fs::remove_all(Folders.Path("dst"));
    TInstallPlan plan;
    plan.QueueCopyFolder(Folders.Path("src"), Folders.Path("dst"));
    TInstallWorker worker(plan);
    script.Begin({answer});
    worker.Start();
    // Called right after Start, without waiting for a state, so that the question falls in the
    // middle of the copying.
    const bool closed = worker.RequestClose();
    ASSERT_EQ(script.Shown().size(), 1u) << "the copying ended before the question";
    EXPECT_EQ(script.Shown()[0].Text, "Are you sure that you want to abort the installation?");
    uint8_t state = wsRunning;
    while ((state = worker.Poll()) != wsDone && state != wsFailed) std::this_thread::yield();
    worker.Wait();
    if (answer == idNo) {
      EXPECT_FALSE(closed);
      EXPECT_EQ(state, wsDone);
      EXPECT_EQ(worker.Copied(), worker.StepCount());
    } else {
      EXPECT_TRUE(closed);
      EXPECT_EQ(state, wsFailed);
      EXPECT_LT(worker.Copied(), worker.StepCount());
      // What was copied before the stop stays.
      for (int32_t i = 0; i < worker.Copied(); ++i) EXPECT_TRUE(fs::exists(plan.TargetFiles[i])) << i;
      EXPECT_FALSE(fs::exists(plan.TargetFiles.back()));
    }
  }
}

// The value of a desktop entry's key undone, then the Exec line's first
// quoted argument, as a launcher reads them.
std::string ExecProgramOf(const std::string& entry) {
  // The leading line break makes sure a key is matched at the start of a line. The six characters
  // of "\nExec=" are skipped, and the value runs to the next line break.
  const size_t at = entry.find("\nExec=");
  std::string value = entry.substr(at + 6, entry.find('\n', at + 6) - at - 6), v;
  // The first pass undoes the escapes that hold for any string value of a desktop entry. A dollar
  // sign in a quoted argument is written as two backslashes and a dollar; this pass leaves one
  // backslash and the dollar for the second pass.
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char c = value[++i];
      v += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      v += value[i];
    }
  }
  if (v.empty() || v[0] != '"') return std::string();
  std::string program;
  size_t i = 1;
  // The second pass reads the quoted argument up to its closing quote. Each malformed form returns
  // an empty string, which then fails the comparison with the expected path.
  for (; i < v.size() && v[i] != '"'; ++i) {
    if (v[i] == '\\') {
      if (++i == v.size()) return std::string();
      // Inside quotes a backslash may stand only before a double quote, a backtick, a dollar sign
      // or another backslash.
      if (std::string("\"`$\\").find(v[i]) == std::string::npos) return std::string();  // not a valid escape
    }
    // A percent sign starts a field code in an Exec line, so a literal one must be doubled:
    // "per%%cent" gives "per%cent", while "per%cent" is rejected.
    if (v[i] == '%' && (++i == v.size() || v[i] != '%')) return std::string();
    program += v[i];
  }
  // If the loop ran to the end of the text, the closing quote is absent and there is no valid
  // program.
  return i == v.size() ? std::string() : program;
}

TEST_F(InstallCopyTest, DesktopEntriesQuoteAnyProgramPath) {
  const bool validator = std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0;
  // Each name holds one character that needs its own treatment in an Exec line; "plain" is the
  // control case.
  for (const std::string name : {"plain", "with blank", "quote\"d", "dollar$HOME", "back\\slash", "per%cent"}) {
    SCOPED_TRACE(name);
    const std::string dest = Folders.Path("opt/") + name;
    fs::create_directories(dest);
    // The entry has the same file name in each round, so it is written over and must be read
    // before the next call.
    FinishInstalledCopy(dest, "Kestrane");
    const std::string path = Folders.Path("desktop/Kestrane.desktop");
    const std::string entry = ReadAll(path);
    EXPECT_EQ(ExecProgramOf(entry), dest + "/kdr");
    // Path is a plain string value without quoting, so only the backslash changes: the folder
    // back\slash is written with two backslashes, and the other names appear as they are.
    EXPECT_NE(
        entry.find("\nPath=" + std::string(name == "back\\slash" ? Folders.Path("opt/back\\\\slash") : dest) + "\n"),
        std::string::npos);
    if (validator) {
      EXPECT_EQ(std::system(("desktop-file-validate '" + path + "' >/dev/null").c_str()), 0);
    }
  }
  // The skip comes after the loop, so all the comparisons above have run even where the validator
  // is absent.
  if (!validator) GTEST_SKIP() << "desktop-file-validate is not installed; the entries were checked here only";
}

}  // namespace

}  // namespace installcopytest
