// The DOCX reader's pictures as shapes of the document model: inline and
// floating pictures with their size, wrapping and position.
#pragma once
#include <cstdint>

#include "filters/docx/DocxReader.h"

// Makes a picture shape of the context's document from the package's
// bytes, scaled from its natural size to the size in the text (1 to 1000
// percent each way); a floating one gets its wrapping, position, stacking
// order and wrap distances.  Bytes that hold no picture give no shape.
class TDocxModelPictureInserter : public TDocxPictureInserter {
 public:
  uint32_t InsertPicture(TReaderContext& context, const TDocxPicture& picture) override;
};

// Registers the inserter above with the reader unless one is registered
// (done once at start-up).
void RegisterDocxPictures();
