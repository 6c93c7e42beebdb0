/*
 * Holds one replaceable callback for each kind of request the document window passes on, and
 * forwards calls to it while it is set. Each callback lives in a function-local static, built on
 * first use, so a setter may run during another file's static initialisation. Setting a callback
 * replaces the earlier one; an empty one counts as unset, and the calls then do nothing or answer
 * false or an empty string.
 */
#include "ui/docwindow/form/DocWindowCommands.h"

#include <utility>

#include "foundation/seams/SeamRegistry.h"

namespace {

TDocWindowCommandRunner& Runner() {
  static TDocWindowCommandRunner runner;
  return runner;
}

TDocWindowParamRunner& ParamRunner() {
  static TDocWindowParamRunner runner;
  return runner;
}

TPickFormatHandler& PickFormat() {
  static TPickFormatHandler handler;
  return handler;
}

TDocWindowCommandQuery& Query() {
  static TDocWindowCommandQuery query;
  return query;
}

TDocWindowCaptionSource& CaptionSource() {
  static TDocWindowCaptionSource source;
  return source;
}

}  // namespace

void SetDocWindowCommandRunner(TDocWindowCommandRunner runner) { Runner() = std::move(runner); }
KST_SEAM("DocWindowCommands", [] { return !Runner(); });

void RunDocWindowCommand(int32_t command) {
  if (Runner()) Runner()(command);
}

void SetDocWindowParamRunner(TDocWindowParamRunner runner) { ParamRunner() = std::move(runner); }
KST_SEAM("DocWindowParamCommands", [] { return !ParamRunner(); });

void RunDocWindowParamCommand(int32_t command, const void* value) {
  if (ParamRunner()) ParamRunner()(command, value);
}

void SetDocWindowCommandQuery(TDocWindowCommandQuery query) { Query() = std::move(query); }
KST_SEAM("DocWindowCommandQuery", [] { return !Query().Enabled; });

// Enabled and Checked are tested separately, so a query that fills in only Enabled still answers
// here while DocWindowCommandChecked stays false.
bool DocWindowCommandEnabled(int32_t command) { return Query().Enabled && Query().Enabled(command); }

bool DocWindowCommandChecked(int32_t command) { return Query().Checked && Query().Checked(command); }

void SetDocWindowCaptionSource(TDocWindowCaptionSource source) { CaptionSource() = std::move(source); }
KST_SEAM("DocWindowCaptionSource", [] { return !CaptionSource(); });

std::string DocWindowCommandCaption(int32_t command) { return CaptionSource() ? CaptionSource()(command) : ""; }

void SetPickFormatHandler(TPickFormatHandler handler) { PickFormat() = std::move(handler); }
KST_SEAM("PickFormatHandler", [] { return !PickFormat(); });

void PickFormatToPalette(const TCharFormat& format) {
  if (PickFormat()) PickFormat()(format);
}
