// Writing plain text: a range of a document (or the whole main text) in a
// text encoding and line-break style, into an output buffer the save
// pipeline passes on.
#pragma once
#include <cstdint>
#include <string>

#include "document/files/plaintext/TextEncodings.h"

class TDoc;
struct TTextRange;

// Appends the text of the range (nil: the whole main text) to out.  For a
// file: the byte order mark of the encoding first, and the final paragraph
// mark of the range left out.  Breaks become line breaks in the style,
// table cells tabs, page breaks form feeds.  Returns 0 when written, 2 on
// an exception.
int32_t WritePlainText(TDoc& doc, const TTextRange* range, TTextEncoding encoding, TLineBreakStyle style,
                       std::string& out, bool toFile = true);
// Writes the characters first to end (exclusive) of one paragraph.
void WritePlainTextParagraph(TDoc& doc, int32_t par, int32_t first, int32_t end, TTextEncoding encoding,
                             TLineBreakStyle style, std::string& out);
