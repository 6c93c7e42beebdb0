#include "ui/docwindow/form/DocWindowCommands.h"

#include <utility>

#include "foundation/seams/SeamRegistry.h"

namespace {

TDocWindowCommandRunner& Runner() {
  static TDocWindowCommandRunner runner;
  return runner;
}

TDocWindowCommandQuery& Query() {
  static TDocWindowCommandQuery query;
  return query;
}

}  // namespace

void SetDocWindowCommandRunner(TDocWindowCommandRunner runner) { Runner() = std::move(runner); }
KST_SEAM("DocWindowCommands", [] { return !Runner(); });

void RunDocWindowCommand(int32_t command) {
  if (Runner()) Runner()(command);
}

void SetDocWindowCommandQuery(TDocWindowCommandQuery query) { Query() = std::move(query); }
KST_SEAM("DocWindowCommandQuery", [] { return !Query().Enabled; });

bool DocWindowCommandEnabled(int32_t command) { return Query().Enabled && Query().Enabled(command); }

bool DocWindowCommandChecked(int32_t command) { return Query().Checked && Query().Checked(command); }
