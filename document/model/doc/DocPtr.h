// Owning a document in a unit that does not include Document.h: the
// deleter frees it in the document unit, so holding a TDocPtr needs only
// the forward declaration (make the document with NewHeadlessDoc or
// NewWindowedDoc of Documents.h).
#pragma once
#include <memory>

class TDoc;

struct TDocDeleter {
  void operator()(TDoc* doc) const;
};
using TDocPtr = std::unique_ptr<TDoc, TDocDeleter>;
