// Shapes of the RTF reader:
//   {\shp{\*\shpinst\shpleft0\shptop0\shpright1440\shpbottom1440\shpwr2
//     {\sp{\sn shapeType}{\sv 75}}{\sp{\sn pib}{\sv {\pict\pngblip ...}}}}}
// A picture frame with a picture becomes a floating picture anchored at
// its place (or an inline one inside a SHAPE field); a text box's text is
// read into the text at the shape's place; every other shape is dropped.
#include <algorithm>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/core/Constant.h"

namespace {

constexpr int32_t ShapeTypeTextBox = 202;
// Points of a wrap polygon kept at most.
constexpr size_t MaxWrapPolygonPoints = 10000;
// Characters of a wrap polygon's text read at most: room for that many
// points of two 6-digit numbers.
constexpr size_t MaxWrapPolygonText = MaxWrapPolygonPoints * 16;

// A decimal number of the whole text (a sign and digits, blanks around);
// false when the text is no number.
bool ParseShapeNumber(const std::string& text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  int64_t v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    v = std::min<int64_t>(v * 10 + (text[i++] - '0'), 0xFFFFFFFFll);
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  if (negative) v = -v;
  // Colours and flags are written unsigned.
  value = v > INT32_MAX ? static_cast<int32_t>(static_cast<uint32_t>(v))
                        : static_cast<int32_t>(std::max<int64_t>(v, INT32_MIN));
  return true;
}

// "8;4;(0,0);(21600,0);..." : every "(x,y)" pair with two numbers.
std::vector<TWrapPoint> ParseWrapPolygon(const std::string& text) {
  std::vector<TWrapPoint> points;
  size_t i = 0;
  while ((i = text.find('(', i)) != std::string::npos && points.size() < MaxWrapPolygonPoints) {
    const size_t close = text.find(')', i);
    if (close == std::string::npos) break;
    const std::string pair = text.substr(i + 1, close - i - 1);
    i = close + 1;
    const size_t comma = pair.find(',');
    if (comma == std::string::npos) continue;
    auto valid = [](const std::string& s) {
      return !s.empty() && s.find_first_not_of("-0123456789") == std::string::npos;
    };
    const std::string x = pair.substr(0, comma), y = pair.substr(comma + 1);
    int32_t xv = 0, yv = 0;
    if (!valid(x) || !valid(y) || !ParseShapeNumber(x, xv) || !ParseShapeNumber(y, yv)) continue;
    points.push_back({xv, yv});
  }
  return points;
}

}  // namespace

bool TRtfReader::ShapesSuppressed() const { return (FFlags & rfInNote) || DocCore(FContext.Doc).Mode(mfPasteIntoNote); }

void TRtfReader::StoreShapeProp(TShapeProps& props, const std::string& name, const std::string& value) {
  const int32_t id = ShapePropIdByName(name);
  if (id < 0 || id == spPib) return;
  if (id == spWrapPolygonVertices) {
    // The text closes the polygon by repeating its first point; kept, it
    // would make one point more at every save and reading back.
    std::vector<TWrapPoint> points = ParseWrapPolygon(value);
    if (points.size() > 3 && points.back() == points.front()) points.pop_back();
    // Several groups add up, to the same limit as one.
    for (const TWrapPoint& point : points) {
      if (props.WrapPolygon.size() >= MaxWrapPolygonPoints) break;
      props.WrapPolygon.push_back(point);
    }
    return;
  }
  int32_t number = 0;
  if (ParseShapeNumber(value, number)) props.SetProp(id, number);
}

void TRtfReader::ReadShape() {
  if (ShapesSuppressed()) {
    PushState(true);
    return;
  }
  FlushText();
  auto frame = std::make_unique<TShapeFrame>();
  frame->Props.DeleteProp(spShapeType);
  FShapeFrames.push_back(std::move(frame));
  PushState(true, gcShape);
  FFlags |= rfInShape;
}

void TRtfReader::FinishShape() {
  std::unique_ptr<TShapeFrame> frame = std::move(FShapeFrames.back());
  FShapeFrames.pop_back();
  if (FShapeFrames.empty()) FFlags &= ~rfInShape;
  TDoc& doc = FContext.Doc;
  TShape* shape = TShape::FromHandle(frame->Picture);
  const int32_t type = frame->Props.GetProp(spShapeType);
  if (!shape) return;
  if (type != ShapeTypePictureFrame || shape->Picture->Kind == gkNone || SkipText()) {
    DocObjects(doc).DeleteShape(shape);
    return;
  }
  // The shape's properties around the picture's own size and scales.
  TShapeProps& props = shape->Props;
  for (const auto& [id, value] : frame->Props.Pairs()) props.SetProp(id, value);
  if (!frame->Props.WrapPolygon.empty()) props.WrapPolygon = frame->Props.WrapPolygon;
  props.WrapKind = frame->Props.WrapKind;
  props.WrapSide = frame->Props.WrapSide;
  props.ZOrder = frame->Props.ZOrder;
  props.Position = frame->Props.Position;
  if (frame->PageRect.Left != INT32_MIN) shape->Rectangle = frame->PageRect;
  TPar& par = *FContext.CurrentPar;
  shape->StandAt(par, par.CharCount);
  if (InShapeField()) {
    // Inside a SHAPE field the picture stands in the line, at the size of
    // the shape's frame when it has one (a picture may give only its
    // pixels).
    props.WrapKind = wkInline;
    const TRect& box = props.Position;
    if (box.Left != INT32_MIN && box.Top != INT32_MIN && box.Right != INT32_MIN && box.Bottom != INT32_MIN &&
        box.Right > box.Left && box.Bottom > box.Top) {
      props.ScaleX = PictureScaleForSize(int64_t{box.Right} - box.Left, props.PictureWidth);
      props.ScaleY = PictureScaleForSize(int64_t{box.Bottom} - box.Top, props.PictureHeight);
      props.UniformScaleFlag = 0;
    }
    par.AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
    return;
  }
  if (props.WrapKind <= wkInline) props.WrapKind = wkSquare;
  if (FFlags & rfInHeaderFooter) shape->Story = 3;
  TField* anchor = NewFieldOfKind(fkShapeAnchor);
  anchor->Object = shape->Handle();
  shape->AnchorField = anchor;
  StartField(anchor);
  AppendFieldEnd(anchor);
  DocObjects(doc).FloatingShapes.push_back(shape);
}

// {\sv value}: the value of the property the last {\sn} named.
void TRtfReader::ReadShapeValue() {
  const bool suppressed = ShapesSuppressed();
  const bool current = !FShapeFrames.empty() && (FFlags & rfInShape);
  int32_t id = current || suppressed ? ShapePropIdByName(FShapePropName) : -1;
  // While shapes are suppressed only the picture counts.
  if (suppressed && id != spPib && !(FFlags & rfInPictureProps)) id = -1;
  if (id < 0) {
    SkipGroupRest();
    return;
  }
  if (id == spPib) {
    // The value holds the shape's {\pict}.
    PushState(false);
    return;
  }
  const std::string value = ReadGroupText8(id == spWrapPolygonVertices ? MaxWrapPolygonText : 1024);
  if (current) StoreShapeProp(FShapeFrames.back()->Props, FShapePropName, value);
}

// {\shptxt ...}: a text box's text becomes paragraphs of the text at the
// shape's place, at the table level of the paragraph it begins in; tables
// inside it are flattened.
void TRtfReader::ReadShapeText() {
  if (FShapeFrames.empty() || !(FFlags & rfInShape) ||
      FShapeFrames.back()->Props.GetProp(spShapeType) != ShapeTypeTextBox) {
    SkipGroupRest();
    return;
  }
  FlushText();
  TShapeTextFrame frame;
  frame.FirstPar = FContext.CurrentPar;
  frame.ParCount = DocCore(FContext.Doc).ParCount();
  frame.TableLevel = ParFormatGetProp(FContext.CurrentPar->Format, ppTableLevel);
  frame.Row = std::move(FRow);
  frame.Cell = FCell;
  frame.CellCount = FCellCount;
  FRow = std::make_unique<TTableRow>();
  ResetRow();
  ResetCellDefinition(FCell);
  FCellCount = 0;
  FShapeTextFrames.push_back(std::move(frame));
  DocCore(FContext.Doc).PushModeOn(mfFlattenTables);
  PushState(true, gcShapeText);
}

void TRtfReader::FinishShapeText() {
  TShapeTextFrame frame = std::move(FShapeTextFrames.back());
  FShapeTextFrames.pop_back();
  TDoc& doc = FContext.Doc;
  DocCore(doc).PopMode();
  for (int32_t i = std::max(frame.ParCount - 1, 0); i < DocCore(doc).ParCount(); ++i)
    ParFormatSetProp(DocCore(doc).GetPar(i)->Format, ppTableLevel,
                     frame.TableLevel == UndefinedProp ? 0 : frame.TableLevel);
  ParFormatSetProp(FContext.CurrentPar->Format, ppTableLevel, frame.TableLevel == UndefinedProp ? 0 : frame.TableLevel);
  DocFiles(FContext.Doc).ReaderOwnedObjects.push_back(std::move(FRow));
  FRow = std::move(frame.Row);
  FCell = frame.Cell;
  FCellCount = frame.CellCount;
}

// Position words of the shape being read.
bool TRtfReader::ShapeWord(const TRtfToken& token) {
  if (FShapeFrames.empty() || !(FFlags & rfInShape)) {
    switch (token.Index) {
      case kw_shpleft:
      case kw_shptop:
      case kw_shpright:
      case kw_shpbottom:
      case kw_shpleftpg:
      case kw_shptoppg:
      case kw_shprightpg:
      case kw_shpbottompg:
      case kw_shpwr:
      case kw_shpwrk:
      case kw_shpz: return true;
      default: return false;
    }
  }
  TShapeFrame& frame = *FShapeFrames.back();
  const int32_t n = token.Param;
  switch (token.Index) {
    case kw_shpleft: frame.Props.Position.Left = n; return true;
    case kw_shptop: frame.Props.Position.Top = n; return true;
    case kw_shpright: frame.Props.Position.Right = n; return true;
    case kw_shpbottom: frame.Props.Position.Bottom = n; return true;
    case kw_shpleftpg: frame.PageRect.Left = n; return true;
    case kw_shptoppg: frame.PageRect.Top = n; return true;
    case kw_shprightpg: frame.PageRect.Right = n; return true;
    case kw_shpbottompg: frame.PageRect.Bottom = n; return true;
    case kw_shpwr: frame.Props.WrapKind = std::clamp(n, 0, 5); return true;
    case kw_shpwrk: frame.Props.WrapSide = std::clamp(n, 0, 3); return true;
    case kw_shpz: frame.Props.ZOrder = n; return true;
    default: return false;
  }
}

// {\*\picprop\shplid1025{\sp{\sn shapeType}{\sv 75}}...}: the properties of
// a picture outside a shape.
void TRtfReader::ReadPictureProps(TShapeProps& props) {
  ReadGroupItems(
      nullptr,
      [&](const TRtfToken& t) {
        if (t.Index != kw_sp) return false;
        std::string name, value;
        ReadGroupItems(
            nullptr,
            [&](const TRtfToken& g) {
              if (g.Index == kw_sn) {
                name = ReadGroupText8();
                return true;
              }
              if (g.Index == kw_sv) {
                value = ReadGroupText8(MaxWrapPolygonText);
                return true;
              }
              return false;
            },
            nullptr);
        StoreShapeProp(props, name, value);
        return true;
      },
      nullptr);
}

bool TShapeProps::LoadPictProps(std::string_view first, std::string_view second) {
  std::string rtf = "{\\rtf1\\ansi{\\pict{\\*\\picprop";
  rtf.append(first).append(second).append("}}}");
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  try {
    TReaderContext context(doc, rtf);
    if (!ReadRtf(context)) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (DocObjects(doc).Shapes.empty()) return false;
  Assign(DocObjects(doc).Shapes.front()->Props);
  return true;
}
