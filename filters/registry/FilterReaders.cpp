#include "filters/registry/FilterReaders.h"

#include "document/files/pipeline/ReaderTable.h"
#include "filters/docx/DocxReader.h"
#include "filters/html/HtmlReader.h"
#include "filters/odt/OdtModelSinks.h"
#include "filters/odt/OdtReader.h"
#include "filters/wri/WriPictures.h"
#include "filters/wri/WriReader.h"

namespace {
bool ReadWriDocument(TReaderContext& context) { return ReadWri(context, false); }
bool ReadOdtDocument(TReaderContext& context) { return ReadOdt(context); }
}  // namespace

void RegisterFilterReaders() {
  RegisterDocumentReader(dfWri, &ReadWriDocument);
  RegisterDocumentReader(dfOdt, &ReadOdtDocument);
  RegisterDocumentReader(dfDocx, &ReadDocx);
  RegisterWriPictures();
  // HTML: clipboard data and files.
  RegisterDocumentReader(dfHtml, &ReadHtml);
  RegisterOdtModelSinks();
}
