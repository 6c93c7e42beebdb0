// The pictures (or horizontal lines) a picture command works on: the
// selected shapes, else the inline ones in the selected text, else the
// inline one just before the caret.  The one nearest the caret comes first.
#pragma once
#include <vector>

class TDoc;
class TShape;

std::vector<TShape*> TargetPictures(TDoc& doc, bool horizontalLines);
