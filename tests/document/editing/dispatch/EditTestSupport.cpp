/*
 * Installs a fake window and clears mfNoWindow, so that the document counts as windowed.
 */
#include "tests/document/editing/dispatch/EditTestSupport.h"

#include "document/model/doc/facets/DocState.h"

TFakeDocWindow& AttachWindow(TDoc& doc) {
  auto* window = new TFakeDocWindow;
  DocState(doc).Window = window;
  DocCore(doc).SetMode(mfNoWindow, false);
  return *window;
}
