#include "filters/registry/FilterReaders.h"

#include "document/files/pipeline/ReaderTable.h"
#include "filters/html/HtmlReader.h"
#include "filters/wri/WriPictures.h"
#include "filters/wri/WriReader.h"

namespace {
bool ReadWriDocument(TReaderContext& context) { return ReadWri(context, false); }
}  // namespace

void RegisterFilterReaders() {
  RegisterDocumentReader(dfWri, &ReadWriDocument);
  RegisterWriPictures();
  // HTML: clipboard data and files.
  RegisterDocumentReader(dfHtml, &ReadHtml);
}
