#include "ui/docwindow/form/DocWindowCommands.h"

#include <utility>

#include "foundation/seams/SeamRegistry.h"

namespace {

TDocWindowCommandRunner& Runner() {
  static TDocWindowCommandRunner runner;
  return runner;
}

}  // namespace

void SetDocWindowCommandRunner(TDocWindowCommandRunner runner) { Runner() = std::move(runner); }
KST_SEAM("DocWindowCommands", [] { return !Runner(); });

void RunDocWindowCommand(int32_t command) {
  if (Runner()) Runner()(command);
}
