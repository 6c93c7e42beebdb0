// The HTML reader's pictures and horizontal lines as shapes of the document
// model.
#pragma once
#include "filters/html/HtmlReader.h"

// A picture becomes an inline picture at the current paragraph's end, or a
// floating one anchored there (at the left or right of the column), scaled
// as the page asks with its aspect locked; a horizontal line becomes a
// horizontal-line shape written as an inline object.
class THtmlModelObjectSink : public THtmlObjectSink {
 public:
  bool InsertPicture(TReaderContext& context, const THtmlPicture& picture) override;
  void InsertHorizontalLine(TReaderContext& context, const THtmlRule& rule) override;
};

// Registers the sink above with the reader unless one is registered (done
// once at start-up).
void RegisterHtmlObjects();
