// The normal form that every reader's result is brought to after a
// successful read: sections agree on the settings that belong to the whole
// document, the document ends with its last paragraph mark (or without it,
// for content that goes into another document), the Normal style comes
// first, heading styles carry their outline levels, border sides are in
// range and the caret read from the file lies inside the text.
#pragma once
#include <cstdint>

#include "document/files/pipeline/DocFormats.h"

class TDoc;
class TReaderContext;
struct TBorderSide;

// The fixed series of fix-ups after a read, in order; sets the options'
// paragraph count.
void NormalizeAfterLoad(TReaderContext& context, TDocFormat format);

// The Normal style first (the default styles when the list has none), every
// style index remapped; outline levels of heading styles; paragraphs take
// their heading style's outline level.
void FixStylesAfterLoad(TReaderContext& context);
// A style index after the style at oldPosition moved to 0.
int32_t MapStyleIndexAfterMove(int32_t index, int32_t oldPosition);

// A side with style 0 takes the default side when there is one; style 255
// stays; any style above 1 becomes 1 with a width of 5 to 120 twips (below
// 5: 10); a side still of style 0 becomes style 255 with width 0.
void NormalizeBorderSide(TBorderSide& side, const TBorderSide* defaultSide = nullptr);

// The caret read from a file, limited to the main text: a negative
// paragraph becomes 0, one past the end the last paragraph; an offset at or
// past the paragraph's character count becomes count - 1, a negative one 0.
void ClampLoadedCaret(TReaderContext& context, int32_t& par, int32_t& offset);

// Tables from any reader in one form: every row takes the first row's cell
// paddings; border sides are in range; a vertically merged cell shows the
// bottom border of its last continuation and the continuations its own
// sides; a row of continuations only keeps a height; solid shading gives
// its pattern colour as the background; a row as wide as the first takes
// its preferred width.  Runs on a document whose tables are sound.
void NormalizeTablesAfterLoad(TReaderContext& context);

// Each paragraph's text keeps only the memory its bytes take (readers grow
// the texts by doubling as they append).
void FitParagraphTexts(TDoc& doc);

// Levels of the document's lists whose first-line or left indent the file
// left undefined get 0.
void ZeroUndefinedListIndents(TReaderContext& context);
