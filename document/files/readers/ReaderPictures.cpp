/*
 * Puts pictures, ready-made shapes and horizontal rules into the context's current paragraph, and
 * turns picture bytes into list bullets. An inline shape is tied to the text by its handle: it is
 * first placed at the paragraph's present character count, then a code carrying the handle is
 * appended there. A floating shape gets an empty pair of field marks instead, and the field
 * between them carries the handle. Functions given raw bytes answer nil for data they cannot use;
 * the appending functions catch nothing.
 */
#include "document/files/readers/ReaderPictures.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Constant.h"

TShape* NewPictureShapeOrNone(TReaderContext& context, std::string_view bytes) {
  TPictureSource source;
  source.Bytes = bytes;
  TShape* shape = nullptr;
  try {
    shape = NewPictureShape(context.Doc, source);
  } catch (const std::exception&) {
    return nullptr;  // a picture that cannot be kept is left out
  }
  // Making the shape can succeed although its bytes have no known picture kind. The document
  // already holds it by then, so it is deleted through the document and not just dropped.
  if (shape->Picture->Kind == gkNone) {
    DocObjects(context.Doc).DeleteShape(shape);
    return nullptr;
  }
  return shape;
}

TShape* AppendPictureToParagraph(TReaderContext& context, const TPictureSource& source) {
  TShape* shape = NewPictureShape(context.Doc, source);
  AppendShapeToParagraph(context, *shape);
  return shape;
}

void AppendShapeToParagraph(TReaderContext& context, TShape& shape) {
  // The position is taken before the code is appended: in a paragraph of 5 characters the shape
  // stands at 5, the place its code then fills.
  shape.StandAt(*context.CurrentPar, context.CurrentPar->CharCount);
  context.CurrentPar->AppendCode(icShape, static_cast<int32_t>(shape.Handle()));
}

TField* AnchorShapeInParagraph(TReaderContext& context, TShape& shape) {
  TDoc& doc = context.Doc;
  auto owned = std::unique_ptr<TField>(NewFieldOfKind(fkShapeAnchor));
  TField* anchor = owned.get();
  // Moving the pointer does not move the field, so anchor stays valid after the list has taken
  // ownership.
  DocFiles(doc).ReaderOwnedObjects.push_back(std::move(owned));
  anchor->Object = shape.Handle();
  TPar& par = *context.CurrentPar;
  shape.AnchorField = anchor;
  shape.StandAt(par, par.CharCount);
  par.AppendCode(icFieldStart, static_cast<int32_t>(anchor->Handle()));
  par.AppendCode(icFieldEnd, static_cast<int32_t>(anchor->Handle()));
  // A shape already in the list is not entered twice.
  if (std::find(DocObjects(doc).FloatingShapes.begin(), DocObjects(doc).FloatingShapes.end(), &shape) ==
      DocObjects(doc).FloatingShapes.end())
    DocObjects(doc).FloatingShapes.push_back(&shape);
  return anchor;
}

TShape* AppendHorizontalRuleToParagraph(TReaderContext& context, const THorizontalRule& rule) {
  auto made = std::make_unique<TShape>(&context.Doc);
  TShapeProps& props = made->Props;
  props.SetProp(spAlignHR, std::clamp(rule.Align, 0, 2));
  const auto store = [&](int32_t id, int32_t value) {
    if (value != ShapePropUndefined) props.SetProp(id, value);
  };
  // An undefined colour must bypass the mask: INT32_MIN & 0xFFFFFF is 0, which store would keep as
  // a real colour. The clamps below bypass it for the same reason.
  store(spFillColor, rule.FillColor == ShapePropUndefined ? rule.FillColor : rule.FillColor & 0xFFFFFF);
  store(spPctHR, rule.Percent == ShapePropUndefined ? rule.Percent : std::clamp(rule.Percent, 0, 1000));
  store(spWidthHR, rule.Width == ShapePropUndefined ? rule.Width : std::clamp(rule.Width, 0, 31680));
  store(spHeightHR, rule.Height == ShapePropUndefined ? rule.Height : std::clamp(rule.Height, 0, 31680));
  InitHorizontalLineProps(props);
  made->MakeFillColorPicture();
  // The raw pointer is taken before release() gives the shape to the document.
  TShape* shape = made.get();
  DocObjects(context.Doc).AddShape(made.release());
  AppendShapeToParagraph(context, *shape);
  return shape;
}

std::shared_ptr<TPictureBullet> NewPictureBullet(TDoc& doc, std::string_view bytes, int32_t widthTwips,
                                                 int32_t heightTwips) {
  TPictureSource source;
  source.Bytes = bytes;
  TShape* shape = NewPictureShapeOrNil(doc, source);
  if (!shape) return nullptr;
  auto bullet = std::make_shared<TPictureBullet>();
  bullet->Data.assign(bytes.begin(), bytes.end());
  // A size counts only as a pair: 300 by 0 falls back to the picture's own width and height, never
  // to a mix.
  const bool sized = widthTwips > 0 && heightTwips > 0;
  bullet->Width = sized ? widthTwips : shape->Props.PictureWidth;
  bullet->Height = sized ? heightTwips : shape->Props.PictureHeight;
  shape->Props.ScaleX = PictureScaleForSize(bullet->Width, shape->Props.PictureWidth);
  shape->Props.ScaleY = PictureScaleForSize(bullet->Height, shape->Props.PictureHeight);
  bullet->Shape = shape->Handle();
  return bullet;
}
