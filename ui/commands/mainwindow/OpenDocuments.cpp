/*
 * Holds the current open-documents service, which is the null service until one is set, so callers
 * need no null check.
 */
#include "ui/commands/mainwindow/OpenDocuments.h"

#include <algorithm>

#include "foundation/seams/SeamRegistry.h"

namespace {
NullOpenDocumentsService g_null;
TOpenDocumentsService* g_service = &g_null;
}  // namespace

void SetOpenDocumentsService(TOpenDocumentsService* service) { g_service = service ? service : &g_null; }
KST_SEAM("OpenDocuments", [] { return g_service == &g_null; });
TOpenDocumentsService& GetOpenDocumentsService() { return *g_service; }

// Compares addresses only and never reads the document, so a pointer kept from earlier may be
// asked about.
bool IsOpenDocument(const TDoc* doc) {
  if (!doc) return false;
  const std::vector<TDoc*> docs = g_service->OpenDocuments();
  return std::find(docs.begin(), docs.end(), doc) != docs.end();
}
