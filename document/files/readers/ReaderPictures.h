// Pictures that readers put into the text.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

class TDoc;
class TField;
class TReaderContext;
class TShape;
struct TPictureBullet;
struct TPictureSource;

// Makes an inline picture shape of the context's document from the
// source (document/model/shapes/Shape.h) and appends its code to the
// current paragraph, where it counts as one character.
// A new picture shape of the document made of a picture's bytes; nil when
// they cannot be kept or are not a picture (nothing is left behind then).
TShape* NewPictureShapeOrNone(TReaderContext& context, std::string_view bytes);
TShape* AppendPictureToParagraph(TReaderContext& context, const TPictureSource& source);
// Appends the code of a shape of the document (made by the reader) to the
// current paragraph as an inline object.
void AppendShapeToParagraph(TReaderContext& context, TShape& shape);

// Makes the shape (one of the document's, with its floating properties
// set) float from the end of the current paragraph: a new shape-anchor
// field holding it is started and ended there and kept with the other
// objects the reader made; the shape learns its anchor and joins the
// document's floating shapes.
TField* AnchorShapeInParagraph(TReaderContext& context, TShape& shape);

// A horizontal line as a file gives it; a value left at ShapePropUndefined
// (foundation/core/Constant.h) is not stored.
struct THorizontalRule {
  int32_t FillColor = INT32_MIN;  // a TColor
  int32_t Percent = INT32_MIN;    // of the text width, in tenths of a percent
  int32_t Width = INT32_MIN;      // twips
  int32_t Height = INT32_MIN;     // twips
  int32_t Align = 0;              // 0 left, 1 centred, 2 right
};
// Makes a horizontal-line shape of the document (the line's properties
// completed and its picture a 1 x 1 picture of the fill colour) and
// appends its code to the current paragraph.
TShape* AppendHorizontalRuleToParagraph(TReaderContext& context, const THorizontalRule& rule);

// A picture bullet of a list level made from a picture file's bytes: a
// shape of the document (not in the text) stands for the picture, and the
// bullet's size is the one given (twips), else the picture's own.  Nil
// when the bytes hold no picture.
std::shared_ptr<TPictureBullet> NewPictureBullet(TDoc& doc, std::string_view bytes, int32_t widthTwips = 0,
                                                 int32_t heightTwips = 0);
