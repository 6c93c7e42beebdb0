#include "foundation/seams/SystemFolderQuestion.h"

namespace {
NullSystemFolderQuestion g_null;
TSystemFolderQuestion* g_question = &g_null;
}  // namespace

void RegisterSystemFolderQuestion(TSystemFolderQuestion* question) { g_question = question ? question : &g_null; }
TSystemFolderQuestion& GetSystemFolderQuestion() { return *g_question; }
