// The font commands (12000 to 14999): the character formats of the
// selection or of the typing format at the caret, the Font dialog, sizes,
// spacing and raising, the highlight and font colour of their tools and the
// copied font format.  While the Format Brush is on, its commands change
// the brush's character format instead.
#pragma once

// Adds them to the font family (the start-up does this).
void RegisterFontCommands();
void UnregisterFontCommands();
