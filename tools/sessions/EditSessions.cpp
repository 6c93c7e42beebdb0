// edit_sessions: runs the seeded editing sessions of the tests
// (tests/support/EditSession.h) on documents of any format the open
// pipeline reads, and says for each session whether it passed.
//   edit_sessions FILE... [--seeds FIRST:COUNT] [--steps N] [--trace]
//                 [--shared] [--timeout SECONDS]
// Each session runs in a child process of its own (with --shared, a
// document's sessions share one until a session fails, as the tests run
// them one after another); one that dies (a signal, a sanitizer's report)
// or stops moving for the timeout (default 300 seconds) is reported with
// the seed and the step it reached and what it was doing, and the next
// seed goes on in a new child.  One line per session on standard output,
// written at once:
//   ok FILE seed N
//   FAIL FILE seed N step S: KIND: what failed | what it was doing
// (in the final undoing and redoing the step whose edit was undone or
// redone; -1 when none is known), then a summary line.  A crash's stack
// goes to standard error.  Exit status 0 when every session passed, 1 when
// one failed, 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/tables/TableOperations.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/ModelObjectServices.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/Constant.h"
#include "foundation/files/TempFiles.h"
#include "platform/input/App.h"
#include "platform/system/HttpStream.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/EditSession.h"
#include "tools/sessions/SessionChildren.h"

namespace {

// The child: the sessions of one document from seed first on, each line
// written at once.
[[noreturn]] void RunChild(const std::string& file, uint32_t first, const TSessionOptions& options, char* program) {
  CatchFatalSignals();
  std::atexit([] { CleanTempFiles(); });
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  char* qtArgv[] = {program, nullptr};
  TApp app(qtArgc, qtArgv);
  // Documents reach no server: their pictures from the web stay out.
  RestrictHttpToLoopback(true);
  RegisterFilterReaders();
  InitConstants(1024, 96, 1024);
  InstallTableEditor();
  InstallModelObjectServices();
  CreateServiceBitmap(1200, 900);
  TFontManager fonts;
  SetDocViewService(&LayoutViewService());
  const std::string path = std::filesystem::absolute(file).string();
  for (uint32_t seed = first; seed < options.First + options.Count; ++seed) {
    SessionAt(seed, -1, "opening the document", false);
    TMessageBoxScript::Instance().Begin();
    TDocPtr doc = OpenEditSessionDocument({}, path);
    if (!doc) {
      std::printf("FAIL %s: cannot be read\n", file.c_str());
      std::fflush(stdout);
      std::exit(kSessionExitUnreadable);
    }
    TEditSession session(*doc, SeededSessionNumbers(seed));
    session.Doing = [&](int step, const std::string& doing) { SessionAt(seed, step, doing, options.Trace); };
    const std::string failure = session.Run(options.Steps);
    doc.reset();
    TMessageBoxScript::Instance().End();
    SessionEnded(file, seed, session.Fault, session.FailedStep, failure.substr(0, failure.find("\nsteps:")),
                 session.FailedOperation);
    // What a session left behind (in the program's caches and pools) stays
    // out of the next one, which a new child runs; with --shared only a
    // failed session's.
    if ((!options.Shared || !failure.empty()) && seed + 1 < options.First + options.Count) std::exit(kSessionExitGoOn);
  }
  FreeServiceBitmap();
  SetDocViewService(nullptr);
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  TSessionOptions options;
  std::vector<std::string> files;
  if (!ParseSessionOptions(argc, argv, options, files,
                           "edit_sessions FILE... [--seeds FIRST:COUNT] [--steps N] [--trace] [--shared] [--timeout "
                           "SECONDS]"))
    return 2;
  TSessionTotals totals;
  for (const std::string& file : files)
    RunSessionChildren(file, options, totals, [&](uint32_t first) { RunChild(file, first, options, argv[0]); });
  return ReportSessionTotals(totals);
}
