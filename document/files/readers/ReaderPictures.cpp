#include "document/files/readers/ReaderPictures.h"

#include "document/files/readers/ReaderContext.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"

TShape* AppendPictureToParagraph(TReaderContext& context, const TPictureSource& source) {
  TShape* shape = NewPictureShape(context.Doc, source);
  shape->AnchorPar = context.CurrentPar;
  shape->AnchorOffset = context.CurrentPar->CharCount;
  context.CurrentPar->AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
  return shape;
}
