// Reading plain text: the encoding told by byte order marks, a UTF-8 test
// or a code-page guess (or chosen by the user), one paragraph per line, and
// the line-break style the file uses.
#pragma once
#include <string>

#include "document/files/plaintext/TextEncodings.h"

class TReaderContext;

// The plain-text reader of the open pipeline: fills the context's document
// and sets its text encoding and line-break style.  False when the
// encoding choice was cancelled (the document is then marked as a
// cancelled load) or reading failed.
[[nodiscard]] bool ReadPlainText(TReaderContext& context);

// The question about the encoding of a plain-text file: given the file's
// first bytes and the detected encoding, the encoding to read it in, or
// teUndecided when the user cancelled.  The interface registers its dialog;
// until then the detected encoding is taken without a question.
using TTextEncodingChooser = TTextEncoding (*)(std::string_view sample, TTextEncoding detected,
                                               const std::string& fileName);
void SetTextEncodingChooser(TTextEncodingChooser chooser);
// Forgets the encoding chosen for the last file (tests).
void ResetRememberedTextEncoding();
