// The dialogs of pictures, horizontal lines, columns and page numbers that
// the object commands open.  The dialogs sit beside the command layer, so
// the program registers them here at start-up; until it does, the commands
// that open one are not available.  Each answers true on OK.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/shapes/ShapeProps.h"

class TDoc;
class TShape;
struct TPageNumberFormat;
struct TPageNumberPlacement;

class TObjectDialogs {
 public:
  virtual ~TObjectDialogs() = default;
  virtual bool Present() { return false; }
  // The pictures and the copies of their properties that the dialog edits.
  virtual bool Picture(TDoc&, const std::vector<TShape*>& /*shapes*/, std::vector<TShapeProps>& /*props*/) {
    return false;
  }
  // A horizontal line's properties, the widest text width it may take.
  virtual bool HorizontalLine(TShapeProps& /*props*/, int32_t /*largestWidth*/) { return false; }
  // Edits and applies the columns of the selection's sections (or of the
  // caret's section only).
  virtual bool Columns(TDoc&, bool /*oneSection*/) { return false; }
  virtual bool InsertPageNumbers(TDoc&, TPageNumberPlacement&) { return false; }
  virtual bool PageNumberFormat(TPageNumberFormat&) { return false; }
};

TObjectDialogs& GetObjectDialogs();
// nil puts back the dialogs that are not there.
void SetObjectDialogs(TObjectDialogs* dialogs);

void RegisterObjectDialogCommands();
void UnregisterObjectDialogCommands();
