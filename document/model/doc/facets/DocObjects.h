// The objects and pictures facet of a document (see DocumentCore.h): the
// shapes the document owns, inline and floating, their drawing order and
// selection, pictures inserted from files, and the shape operations of the
// editing layer (document/editing/shapes/ and clipboard/), which run inside
// an open operation.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocumentCore.h"

class TShape;
struct TFormatShapesData;

// Frees a shape (the shapes unit defines it, so TDoc can own shapes whose
// class it does not see).
struct TShapeDeleter {
  void operator()(TShape* shape) const;
};

class TDocObjects : public virtual TDocCore {
 public:
  // ---- Shapes and pictures (document/model/shapes/DocumentShapes.cpp)
  // Every shape of the document, inline and floating, in the order added;
  // the floating ones are also listed on their own.
  std::vector<std::unique_ptr<TShape, TShapeDeleter>> Shapes;
  std::vector<TShape*> FloatingShapes;
  // Takes the shape over: sets its document, counts a loaded picture
  // against the picture memory (unloading it at once when the budget is
  // exceeded) and appends it to the shapes.
  void AddShape(TShape* shape);
  // A new shape of this document with the properties of a shape of any
  // document and a copy of its picture in a file of its own (left
  // unloaded).
  TShape* CopyShape(TShape& source);
  // Takes the shape's picture off the memory total, removes the shape from
  // the lists and frees it.
  void DeleteShape(TShape* shape);
  // The z-order a floating shape brought to the front of a story gets
  // (0 main text, 3 headers and footers; header and footer shapes stay
  // behind main-text shapes).
  int32_t GetTopZOrder(int story);
  void AssignZOrder(TShape* shape);
  // Among the shapes other than the given one whose picture is loaded, the
  // one painted least often; nil when there is none.
  TShape* FindLeastRecentPicture(const TShape* except) const;
  // Moves the bytes of every picture into memory and wipes their
  // temporary files (the document is about to be stored encrypted).
  void MakePicturesPrivate();

  // ---- Shape undo records (document/editing/undo/ShapeRecords.cpp)
  // The selected shapes.  RemoveShapeFromZOrder records a floating shape
  // leaving the drawing order (nothing for one already out);
  // RecordShapeSelection records the selected shapes, so that undo and redo
  // bring them back.
  std::vector<TShape*> SelectedShapes;
  void RemoveShapeFromZOrder(TShape* shape);
  void RecordShapeSelection();

  // ---- Picture formatting (document/editing/shapes/ShapeOperations.cpp)
  // A floating shape one step forward or backward, to the front or to the
  // back of the drawing order of its story (zoForward .. zoToBack of
  // ShapeOperations.h), recorded; nothing when it would not move.
  void ChangeZOrder(TShape* shape, int32_t step);
  // Code 85: the kind (fsm... of ShapeOperations.h) applied to the shapes
  // with the data it reads (a TFormatShapesData), recorded.
  void FormatShapes(const std::vector<TShape*>& shapes, uint8_t kind, const TFormatShapesData& data);
  // The room for an inserted picture at the caret, twips.
  void GetInsertArea(int32_t& width, int32_t& height);
  // A new picture shape of the document from a file (nil when it cannot
  // be read; a message unless the flags ask for silence).
  TShape* LoadPictureFile(const std::string& fileName, uint8_t kind, uint8_t flags);
  // Code 56: the selected pictures with more than 2^(depth + 1) colours are
  // reduced to that many (depth 0: black and white), each change recorded.
  void ReducePictureColours(uint8_t depth);

 protected:
  TDocObjects() = default;
  ~TDocObjects() = default;
};
