// The sinks that connect the OpenDocument text reader to the document
// model: lists become list definitions of the document, pictures of frames
// inline pictures of the current paragraph.
#pragma once
#include "filters/odt/OdtReader.h"

// Makes a list definition of the document from a list read and returns its
// handle.
class TOdtModelListSink : public TOdtListSink {
 public:
  int32_t AddList(TDoc& doc, const TOdtList& list) override;
};

// Appends an inline picture made from the frame's file to the current
// paragraph, scaled from its natural size to the frame's (1 to 1000
// percent each way).  A file that cannot be read gives no picture.
class TOdtModelPictureInserter : public TOdtPictureInserter {
 public:
  void InsertPicture(TReaderContext& context, const TOdtPicture& picture) override;
};

// Registers the sinks above with the reader (done once at start-up).
void RegisterOdtModelSinks();
