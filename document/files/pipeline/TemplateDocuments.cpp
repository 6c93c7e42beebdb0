#include "document/files/pipeline/TemplateDocuments.h"

#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/Document.h"
#include "document/model/tables/TableTemplate.h"
#include "foundation/files/FileUtils.h"

std::unique_ptr<TDoc> ReadTemplateDocument(const std::string& path) {
  if (!FileExists(path)) return nullptr;
  std::unique_ptr<TDoc> doc(NewHeadlessDoc());
  doc->SetMode(mfTemplateDoc, true);
  TDocOpeningOptions options;
  options.FileName = path;
  try {
    if (!doc->LoadDocument(options)) return nullptr;
  } catch (...) {
    // An unreadable template is no template.
    return nullptr;
  }
  return doc;
}

void RegisterTemplateDocumentReader() { SetTemplateDocumentReader(&ReadTemplateDocument); }
