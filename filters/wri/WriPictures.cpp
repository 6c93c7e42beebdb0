/*
 * Passes each picture of a Write document to the common picture helper of the readers, then ends
 * the paragraph that holds it. One object without state serves each read, and registering stores
 * its address with the Write reader, so doing it again changes nothing.
 */
#include "filters/wri/WriPictures.h"

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/files/readers/ReaderPictures.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/wri/WriReader.h"

namespace {

class TWriPictures : public TWriPictureInserter {
 public:
  void InsertPicture(TReaderContext& context, const TWriPicture& picture) override {
    TPictureSource source;
    source.Bytes = picture.Data;
    source.WidthTwips = picture.WidthTwips;
    source.HeightTwips = picture.HeightTwips;
    source.ScaleX = picture.ScaleX;
    source.ScaleY = picture.ScaleY;
    // The header array goes by position: mapping mode, then the X extent, then the Y extent.
    source.MetafileHeader[0] = picture.MappingMode;
    source.MetafileHeader[1] = picture.ExtentX;
    source.MetafileHeader[2] = picture.ExtentY;
    AppendPictureToParagraph(context, source);
    // The picture is a paragraph of its own.
    AppendSpecialChar(context, chParMark);
    AppendReaderParagraph(context);
  }
};

TWriPictures gWriPictures;

}  // namespace

void RegisterWriPictures() { SetWriPictureInserter(&gWriPictures); }
