// The program's diagnostic log: what libraries and the program report that
// is no business of the user (damage a library met in a file it was handed,
// for example).  The last lines are kept in memory, and each line goes to
// the toolkit's logging under the category "kestrane.diagnostics" at the
// information level, which is off unless switched on (QT_LOGGING_RULES=
// "kestrane.diagnostics.info=true"): nothing reaches standard error by
// default.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// One line: where it comes from (a library's name and domain) and the text.
void LogDiagnostic(std::string_view source, std::string_view text);
// The lines logged last, oldest first (at most DiagnosticLogLines), each as
// "source: text".
constexpr size_t DiagnosticLogLines = 200;
std::vector<std::string> RecentDiagnostics();
void ClearDiagnostics();
