/*
 * Keeps the preview host in use, starting with one that ignores providers, so they can register
 * before a real host exists.
 */
#include "foundation/seams/EnlargedPreviews.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
NullEnlargedPreviewHost g_null;
TEnlargedPreviewHost* g_host = &g_null;
}  // namespace

TEnlargedPreviewHost& GetEnlargedPreviewHost() { return *g_host; }
void SetEnlargedPreviewHost(TEnlargedPreviewHost* host) { g_host = host ? host : &g_null; }
KST_SEAM("EnlargedPreviewHost", [] { return g_host == &g_null; });
