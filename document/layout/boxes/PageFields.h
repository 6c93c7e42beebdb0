// The page-dependent fields of headers and footers (page numbers, the page
// count, the section): pagination asks for them to be brought up to date
// for each page before it lays a header or footer out.  The field updating
// of the editing layer registers the service; until it does, the fields
// keep the results they have.
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"

class TDoc;

class TPageFieldService {
 public:
  virtual ~TPageFieldService() = default;
  // Updates the fields of the range (a header or footer container's
  // paragraphs) for the page; the range's end may move with the results.
  virtual void UpdatePageFields(TDoc& doc, int32_t page, TTextRange& range) = 0;
};

// Nil puts the default back.
void SetPageFieldService(TPageFieldService* service);
// Updates the range's page fields for the page, with pages kept from being
// marked dirty meanwhile and no pagination started (mfUpdatingPageFields).
void UpdatePageFields(TDoc& doc, int32_t page, TTextRange& range);
