/*
 * Reads a template file into a new headless document through the open pipeline, and gives the
 * document model that function to call.
 */
#include "document/files/pipeline/TemplateDocuments.h"

#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/tables/TableTemplate.h"
#include "foundation/files/FileUtils.h"

TDocPtr ReadTemplateDocument(const std::string& path) {
  if (!FileExists(path)) return nullptr;
  TDocPtr doc(NewHeadlessDoc());
  // Set before the load, so the document already counts as a template while its file is read.
  DocCore(*doc).SetMode(mfTemplateDoc, true);
  TDocOpeningOptions options;
  options.FileName = path;
  try {
    if (!DocFiles(*doc).LoadDocument(options)) return nullptr;
  } catch (...) {
    // An unreadable template is no template.
    return nullptr;
  }
  return doc;
}

void RegisterTemplateDocumentReader() { SetTemplateDocumentReader(&ReadTemplateDocument); }
