// The edit commands that rework text: join, split, sort and move
// paragraphs, the case conversions (upper, lower, inverted, sentence,
// heading, and the cycle through them), the keyboard-layout conversions,
// and Calculate.
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterTextCommands();
void UnregisterTextCommands();
