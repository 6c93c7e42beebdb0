/*
 * Places a read page's pictures and horizontal lines in the document model. A picture becomes a
 * shape that is scaled first, then appended inline or anchored as a floating one, and a line
 * becomes a rule at the end of the paragraph. RegisterHtmlObjects has to run before a page is
 * read, because the reader drops both kinds while no sink is registered.
 */
#include "filters/html/HtmlObjects.h"

#include <algorithm>
#include <exception>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderPictures.h"
#include "document/model/shapes/Shape.h"

bool THtmlModelObjectSink::InsertPicture(TReaderContext& context, const THtmlPicture& picture) {
  TShape* shape = NewPictureShapeOrNone(context, picture.Data);
  if (!shape) return false;
  TShapeProps& props = shape->Props;
  ComputeHtmlPictureScale(picture, props.PictureWidth, props.PictureHeight, props.ScaleX, props.ScaleY);
  // The scales of a shape reach 1000 percent at most; both shrink alike.
  const int32_t larger = std::max(props.ScaleX, props.ScaleY);
  // Scales of 2000 and 500 become 1000 and 250. The products are taken in 64 bits, and neither
  // scale drops below 1.
  if (larger > 1000) {
    props.ScaleX = std::max<int32_t>(1, static_cast<int32_t>(int64_t(props.ScaleX) * 1000 / larger));
    props.ScaleY = std::max<int32_t>(1, static_cast<int32_t>(int64_t(props.ScaleY) * 1000 / larger));
  }
  props.SetProp(spLockAspectRatio, 1);
  if (picture.Float == 0) {
    AppendShapeToParagraph(context, *shape);
    return true;
  }
  // Floating at the left or right of the column, text around it.
  props.WrapKind = wkSquare;
  props.SetProp(spPosH, picture.Float == 3 ? 3 : 1);
  props.SetProp(spPosRelH, 0);
  // The scales are percentages: a width of 3000 at 50 gives 1500.
  props.Position = TRect{0, 0, static_cast<int32_t>(int64_t(props.PictureWidth) * props.ScaleX / 100),
                         static_cast<int32_t>(int64_t(props.PictureHeight) * props.ScaleY / 100)};
  AnchorShapeInParagraph(context, *shape);
  return true;
}

void THtmlModelObjectSink::InsertHorizontalLine(TReaderContext& context, const THtmlRule& rule) {
  THorizontalRule line;
  line.FillColor = static_cast<int32_t>(rule.FillColor & 0xFFFFFF);
  line.Percent = rule.WidthPercent;
  if (rule.WidthPercent == 0) line.Width = rule.Width;
  if (rule.Height > 0) line.Height = rule.Height;
  line.Align = rule.Align;
  AppendHorizontalRuleToParagraph(context, line);
}

void RegisterHtmlObjects() {
  static THtmlModelObjectSink sink;
  // A sink registered before (a test's recording one) stays in place.
  if (!GetHtmlObjectSink()) SetHtmlObjectSink(&sink);
}
