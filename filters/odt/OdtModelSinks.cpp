/*
 * Turns what the OpenDocument reader hands over, list definitions and frame pictures, into objects
 * of the document model. The reader reaches both sinks through pointers that RegisterOdtModelSinks
 * sets, so registration must come before a read that is to give lists or pictures. Picture data
 * arrives as the path of an extracted file, and both sinks load it through one bounded read. A
 * failed load costs only the picture: a list level keeps its numbering and text, and a paragraph
 * goes on without the shape.
 */
#include "filters/odt/OdtModelSinks.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderPictures.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/shapes/Shape.h"
#include "filters/odt/internal/OdtReadState.h"

namespace {

// The bytes of a member the reader extracted, within the reader's size
// limit (kept here as well so a changed file cannot grow without bound).
bool ReadExtractedFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.clear();
  char buffer[65536];
  // The loop may take one chunk past OdtMaxPictureSize, which is how the test after it tells a
  // file that is too large from one that just fits. An empty file counts as a failure too.
  while (in && bytes.size() <= OdtMaxPictureSize) {
    in.read(buffer, sizeof buffer);
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return !bytes.empty() && bytes.size() <= OdtMaxPictureSize;
}

}  // namespace

int32_t TOdtModelListSink::AddList(TDoc& doc, const TOdtList& list) {
  std::unique_ptr<TAutoList> made = NewAutoList();
  made->Document = &doc;
  for (int32_t n = 0; n < ListLevelCount; ++n) {
    const TOdtListLevel& from = list.Levels[n];
    TListLevel& to = made->Levels[n];
    if (!from.Defined) {
      // A level the file leaves undefined is set to no numbering explicitly instead of keeping
      // what NewAutoList gave it.
      to.NumberType = ntNone;
      continue;
    }
    to.NumberType = std::clamp(from.NumberingType, 0, 255);
    to.StartNumber = BoundListStartNumber(from.StartAt);
    to.LevelText = from.LevelText;
    to.CharFormat = from.CharFormat;
    to.ParFormat = from.ParFormat;
    to.Alignment = std::min<uint8_t>(from.LabelAlign, laRight);
    to.Follow = std::min<uint8_t>(from.FollowChar, lfNothing);
    std::string bytes;
    if (!from.PictureFile.empty() && ReadExtractedFile(from.PictureFile, bytes)) {
      to.Picture = NewPictureBullet(doc, bytes);
      // The label's size: the smallest even size from 4 half-points up
      // whose height (10 twips a half-point) at 85 percent reaches the
      // picture's; a height the file shows the picture at is the picture's
      // fixed size.
      if (to.Picture) {
        const int32_t height = from.PictureHeight > 0 ? from.PictureHeight : to.Picture->Height;
        // One half-point gives 8.5 twips of height, and both steps round up. For a height of 240,
        // (24000 + 849) / 850 is 29, made even as 30: that gives 255 twips, while 28 would give
        // only 238.
        const int64_t size = (int64_t(height) * 100 + 849) / 850;
        to.CharFormat[cpSize] = static_cast<int32_t>(std::clamp<int64_t>((size + 1) / 2 * 2, 4, 3276));
        if (from.PictureHeight > 0) to.PictureSize = BoundPictureBulletSize(to.CharFormat[cpSize]);
      }
    }
  }
  TAutoList* added = DocLists(doc).AddAutoList(std::move(made));
  // A handle of 0 tells the caller that no list was made; ReadOutlineStyle then links no style to
  // it.
  return added ? static_cast<int32_t>(added->Handle()) : 0;
}

void TOdtModelPictureInserter::InsertPicture(TReaderContext& context, const TOdtPicture& picture) {
  if (!context.CurrentPar) return;
  std::string bytes;
  if (!ReadExtractedFile(picture.File, bytes)) return;
  if (!picture.Floating) {
    TPictureSource source;
    source.Bytes = bytes;
    TShape* shape = AppendPictureToParagraph(context, source);
    if (!shape) return;
    shape->Props.ScaleX = PictureScaleForSize(picture.WidthTwips, shape->Props.PictureWidth);
    shape->Props.ScaleY = PictureScaleForSize(picture.HeightTwips, shape->Props.PictureHeight);
    return;
  }
  TShape* shape = NewPictureShapeOrNone(context, bytes);
  if (!shape) return;
  TShapeProps& props = shape->Props;
  props.ScaleX = PictureScaleForSize(picture.WidthTwips, props.PictureWidth);
  props.ScaleY = PictureScaleForSize(picture.HeightTwips, props.PictureHeight);
  props.WrapKind = std::clamp<int32_t>(picture.WrapKind, wkTopBottom, wkThrough);
  props.WrapSide = std::clamp<int32_t>(picture.WrapSide, wsBoth, wsLarger);
  if (picture.BehindText) props.SetProp(spBehindDocument, 1);
  props.SetProp(spPosH, picture.AlignH);
  props.SetProp(spPosV, picture.AlignV);
  props.SetProp(spPosRelH, picture.RelativeH);
  props.SetProp(spPosRelV, picture.RelativeV);
  // The drawing records keep the distances in EMU.
  props.SetProp(spWrapDistLeft, picture.DistLeft * EmuPerTwip);
  props.SetProp(spWrapDistTop, picture.DistTop * EmuPerTwip);
  props.SetProp(spWrapDistRight, picture.DistRight * EmuPerTwip);
  props.SetProp(spWrapDistBottom, picture.DistBottom * EmuPerTwip);
  // The sum is made in 64 bits and clamped, so a start near the limit cannot wrap round. A size of
  // 0 or less counts as 1: start 100 with size 0 ends at 101.
  const auto far = [](int32_t start, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(start) + std::max(size, 1), INT32_MIN + 1, INT32_MAX));
  };
  props.Position =
      TRect{picture.Left, picture.Top, far(picture.Left, picture.WidthTwips), far(picture.Top, picture.HeightTwips)};
  if (picture.InHeaderFooter) shape->Story = stHeadersFooters;
  AnchorShapeInParagraph(context, *shape);
}

void RegisterOdtModelSinks() {
  // The reader keeps plain pointers to these objects, so they are static and outlive each read.
  static TOdtModelListSink listSink;
  static TOdtModelPictureInserter pictureInserter;
  // A sink registered before (a test's recording one) stays in place.
  if (!OdtListSink()) SetOdtListSink(&listSink);
  if (!OdtPictureInserter()) SetOdtPictureInserter(&pictureInserter);
}
