/*
 * Directs the folder question to the registered dialog, or to the null object, whose false answer
 * leaves the caller's action and overwrite untouched.
 */
#include "foundation/seams/SystemFolderQuestion.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullSystemFolderQuestion g_null;
TSystemFolderQuestion* g_question = &g_null;
}  // namespace

void RegisterSystemFolderQuestion(TSystemFolderQuestion* question) { g_question = question ? question : &g_null; }
KST_SEAM("SystemFolderQuestion", [] { return g_question == &g_null; });
TSystemFolderQuestion& GetSystemFolderQuestion() { return *g_question; }
