// Pictures that readers put into the text.
#pragma once

class TReaderContext;
class TShape;
struct TPictureSource;

// Makes an inline picture shape of the context's document from the
// source (document/model/shapes/Shape.h) and appends its code to the
// current paragraph, where it counts as one character.
TShape* AppendPictureToParagraph(TReaderContext& context, const TPictureSource& source);
