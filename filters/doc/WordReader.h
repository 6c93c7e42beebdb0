// The Word binary reader: Word 97 and later documents and the Word 6 and
// Word 95 forms, read from their compound file into an empty document.  It
// reads the text of the main story (pieces in 8-bit code pages or UTF-16),
// paragraphs, character, paragraph, table and section properties, styles
// and fonts, the document properties and the summary information.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TReaderContext;

// Reads the context's input into its document.  False when the file is
// not a Word document, is encrypted (after telling the user) or is damaged
// beyond reading; the context's Error then says why.  With propertiesOnly
// only the document properties are read.
[[nodiscard]] bool ReadWordDoc(TReaderContext& context, bool propertiesOnly = false);

// The byte length of the sprm at the start of bytes (operand included),
// 0 when it cannot be told (an unknown Word 6 sprm); word97 selects the
// form.  size is the number of bytes available, which the length may pass:
// the caller checks.
uint32_t WordSprmLength(const uint8_t* bytes, size_t size, bool word97);

// The sprm of a Word 97 piece's single-sprm index (0 when none).
uint16_t WordSprmOfPieceIndex(uint8_t isprm);
