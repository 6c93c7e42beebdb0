/*
 * Builds one line from source and text, keeps it in a bounded queue shared by all callers, and
 * passes it on to Qt's logging. One mutex guards the queue, and readers get a copy.
 */
#include "platform/base/DiagnosticLog.h"

#include <QLoggingCategory>
#include <QString>

#include <deque>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(DiagnosticsCategory, "kestrane.diagnostics", QtWarningMsg)

// A line is cut at this length.
constexpr size_t MaxLineLength = 1000;

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<std::string>& Lines() {
  static std::deque<std::string> lines;
  return lines;
}

}  // namespace

void LogDiagnostic(std::string_view source, std::string_view text) {
  std::string line(source);
  line += ": ";
  // The limit applies to the text alone; the source prefix comes on top.
  line += text.substr(0, MaxLineLength);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  {
    std::lock_guard<std::mutex> lock(LogMutex());
    std::deque<std::string>& lines = Lines();
    lines.push_back(line);
    while (lines.size() > DiagnosticLogLines) lines.pop_front();
  }
  // Called after the lock is released: a Qt message handler that logged here again would otherwise
  // block on the non-recursive mutex.
  qCInfo(DiagnosticsCategory, "%s", line.c_str());
}

std::vector<std::string> RecentDiagnostics() {
  std::lock_guard<std::mutex> lock(LogMutex());
  return {Lines().begin(), Lines().end()};
}

void ClearDiagnostics() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Lines().clear();
}
