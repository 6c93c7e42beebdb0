#include "filters/registry/FilterReaders.h"

#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "filters/clipboard/ClipboardIo.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordWriter.h"
#include "filters/docx/DocxPictures.h"
#include "filters/docx/DocxReader.h"
#include "filters/docx/DocxWriter.h"
#include "filters/epub/EbookMetadataStore.h"
#include "filters/html/HtmlObjects.h"
#include "filters/html/HtmlReader.h"
#include "filters/html/HtmlWriter.h"
#include "filters/html/HtmlWebFetcher.h"
#include "filters/odt/OdtModelSinks.h"
#include "filters/odt/OdtReader.h"
#include "filters/wri/WriPictures.h"
#include "filters/wri/WriReader.h"

namespace {
bool ReadWriDocument(TReaderContext& context) { return ReadWri(context, false); }
bool ReadOdtDocument(TReaderContext& context) { return ReadOdt(context); }
bool ReadWordDocument(TReaderContext& context) { return ReadWordDoc(context, DocFiles(context.Doc).PropertiesOnly); }
}  // namespace

void RegisterFilterReaders() {
  RegisterDocumentReader(dfWri, &ReadWriDocument);
  RegisterDocumentReader(dfOdt, &ReadOdtDocument);
  RegisterDocumentReader(dfDocx, &ReadDocx);
  RegisterDocumentReader(dfDoc, &ReadWordDocument);
  RegisterWriPictures();
  // HTML: clipboard data and files.
  RegisterDocumentReader(dfHtml, &ReadHtml);
  RegisterHtmlWebFetcher();
  RegisterOdtModelSinks();
  // Pictures and horizontal lines of DOCX and HTML as document shapes.
  RegisterDocxPictures();
  RegisterHtmlObjects();
  // Writers, with the save pipeline.
  RegisterDocxWriter();
  RegisterWordWriter();
  RegisterHtmlWriter();
  // The clipboard reads and writes documents through the pipelines.
  InstallClipboardIo();
  // The eBook metadata kept per document in the settings.
  RegisterEbookMetadataSettings();
}
