// What the formatting commands share: the frame every command of the font,
// paragraph and value families starts with, whether a command changes the
// Format Brush instead of the document, and the application of a character
// or paragraph format to the selection as one undo step.
#pragma once
#include <cstdint>

#include "document/model/formats/FormatRecords.h"
#include "foundation/core/CommandId.h"

class TDoc;

// True when the command changes the Format Brush: the brush is the mouse
// tool and the id is one of the brush's commands.
bool FormatBrushIsTarget(TCommandId id);

// A character format applied to the selection (or the typing format at the
// caret): the properties equal to the selection's are dropped, the language
// too unless keepLanguage, and what remains goes through the font operation
// with the flag byte.  Nothing is recorded when nothing remains.
void ApplyCharFormat(TDoc& doc, TCharFormat format, uint8_t flags = 0, bool keepLanguage = false);
// The brush takes a character format; the interface follows.
void SetBrushCharFormat(const TCharFormat& format);

// A paragraph format applied to the selected paragraphs (or the caret's):
// the properties equal to the old format are dropped, then the paragraph
// operation runs while the typing format is kept.
void ApplyParFormat(TDoc& doc, TParFormat format, const TParFormat& old);

// After the brush took a format: the Format Palette forgets the item the
// brush was loaded from, and the interface refreshes.
void RefreshFormatBrushSource();
