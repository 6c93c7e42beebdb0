// Selecting in the document what a pane's entry stands for: the ranges
// become the selection, the caret goes to the first of them and is
// scrolled into view, and the keyboard goes back to the document window.
#pragma once

class TDoc;
class TCompoundFragment;

// The ranges are normalised in place; ranges must hold at least one.
void SelectRangesFromPane(TDoc& doc, TCompoundFragment& ranges);
