#include "filters/registry/FilterReaders.h"

#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/Document.h"
#include "filters/doc/WordReader.h"
#include "filters/wri/WriPictures.h"
#include "filters/wri/WriReader.h"

namespace {
bool ReadWriDocument(TReaderContext& context) { return ReadWri(context, false); }
bool ReadWordDocument(TReaderContext& context) { return ReadWordDoc(context, context.Doc.PropertiesOnly); }
}  // namespace

void RegisterFilterReaders() {
  RegisterDocumentReader(dfWri, &ReadWriDocument);
  RegisterDocumentReader(dfDoc, &ReadWordDocument);
  RegisterWriPictures();
}
