// What a copy asks of the source document: the range to write, the one
// picture a range may be, whether a range keeps to whole words, and the
// addresses "Copy hyperlink" puts on the clipboard.
#pragma once
#include <string>
#include <vector>

#include "document/model/text/TextPositions.h"

class TDoc;
class TField;
class TShape;

// The range a copy writes: the selection's range (its span when it has
// several), start before end.
TTextRange ClipRangeOf(TDoc& doc);
// The text of a clip document that a copy writes: its main text up to
// the final paragraph mark (the mark of the paragraph ahead of it when the
// last paragraph holds nothing else); a last paragraph without a mark
// keeps all its characters.
TTextRange ClipDocumentTextRange(TDoc& clip);
// The range a web page of the copy is written from: the clip range with
// its last table row completed to its row end (a table row is only
// written whole), nested rows included.
TTextRange RowCompleteRangeOf(TDoc& doc, const TTextRange& range);
// The shape of the inline object that is the range's only character; nil
// otherwise.
TShape* SingleObjectShape(TDoc& doc, const TTextRange& range);
// Neither end of the range cuts into a word.
bool RangeOnWordBoundaries(TDoc& doc, const TTextRange& range);
// The addresses of the hyperlink fields (with "#" and the bookmark when
// there is one), separated by CR LF.
std::u16string HyperlinkAddressesText(TDoc& doc, const std::vector<TField*>& links);
