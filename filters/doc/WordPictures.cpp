// Pictures of the Word binary reader: inline pictures (a picture
// description in the data stream at the location the character properties
// give, followed by a metafile or by drawing records that hold the
// picture) and floating pictures (a shape anchor in the text, its place
// in a plex, its properties and picture in the drawing group).
#include <algorithm>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderPictures.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordReaderState.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/SettingsBlobs.h"

namespace word {

namespace {

constexpr uint16_t ertBlipEmf = 0xF01A, ertBlipWmf = 0xF01B, ertBlipJpeg = 0xF01D, ertBlipPng = 0xF01E;
// The largest picture inflated from a compressed metafile.
constexpr size_t MaxInflatedPicture = 64u << 20;
// The FBSE: 36 bytes, then its name.
constexpr size_t FbseSize = 36;

// The shape properties an OPT record's simple properties give: ids an
// inline or a floating picture takes, the picture number (a property with
// the blip flag) and the text-box index.
void ReadOptProperties(std::string_view body, uint16_t instance, bool floating, TShapeProps& props, int32_t& pib,
                       int32_t& textBox) {
  static constexpr int32_t InlineIds[] = {spLockAspectRatio, spFillColor, spFilled,   spLine,
                                          spPctHR,           spAlignHR,   spHeightHR, spWidthHR,
                                          spStandardHR,      spNoshadeHR, spHorizRule};
  static constexpr int32_t FloatingIds[] = {spLockAspectRatio, spWrapDistLeft, spWrapDistTop, spWrapDistRight,
                                            spWrapDistBottom,  spPosH,         spPosRelH,     spPosV,
                                            spPosRelV,         spLayoutInCell};
  const size_t count = std::min<size_t>(instance, body.size() / 6);
  size_t complexAt = count * 6;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t word = Get16(body, 6 * i);
    const uint32_t value = Get32(body, 6 * i + 2);
    const int32_t id = word & 0x3FFF;
    if (word & 0x8000) {
      // Complex data follows the table in property order; the wrap
      // polygon is kept (its 6-byte array header left out).
      const size_t at = complexAt;
      complexAt = value > body.size() - std::min(complexAt, body.size()) ? body.size() : complexAt + value;
      if (id == spWrapPolygonVertices && floating && at + 6 <= complexAt) {
        const uint16_t points = Get16(body, at), pointSize = Get16(body, at + 4);
        const size_t step = pointSize == 0xFFF0 ? 4 : 8;
        props.WrapPolygon.clear();
        for (size_t k = 0; k < points && at + 6 + (k + 1) * step <= complexAt; ++k) {
          const size_t p = at + 6 + k * step;
          if (step == 4)
            props.WrapPolygon.push_back(
                {static_cast<int16_t>(Get16(body, p)), static_cast<int16_t>(Get16(body, p + 2))});
          else
            props.WrapPolygon.push_back(
                {static_cast<int32_t>(Get32(body, p)), static_cast<int32_t>(Get32(body, p + 4))});
        }
        // A closed polygon repeats its first vertex at its end.
        if (props.WrapPolygon.size() > 3 && props.WrapPolygon.back() == props.WrapPolygon.front())
          props.WrapPolygon.pop_back();
      }
      continue;
    }
    if (word & 0x4000) {
      if (floating) pib = static_cast<int32_t>(value);
      continue;
    }
    if (id == 127 && (value & 0x80)) props.SetProp(spLockAspectRatio, 1);
    if (floating && id == 128) textBox = static_cast<int32_t>(value >> 16) - 1;
    const auto* begin = floating ? std::begin(FloatingIds) : std::begin(InlineIds);
    const auto* end = floating ? std::end(FloatingIds) : std::end(InlineIds);
    if (std::find(begin, end, id) != end) props.SetProp(id, static_cast<int32_t>(value));
  }
}

}  // namespace

bool ReadWordBlip(std::string_view record, std::string& bytes) {
  bytes.clear();
  if (record.size() < 8) return false;
  const uint16_t instance = Get16(record, 0) >> 4;
  const uint16_t type = Get16(record, 2);
  const std::string_view body = record.substr(8, std::min<size_t>(Get32(record, 4), record.size() - 8));
  size_t at = 16;
  switch (type) {
    case ertBlipEmf:
    case ertBlipWmf: {
      if (instance != (type == ertBlipEmf ? 0x3D4 : 0x216)) at += 16;
      if (body.size() < at + 34) return false;
      const uint8_t compression = static_cast<uint8_t>(body[at + 32]);
      const std::string_view data = body.substr(at + 34);
      if (compression == 0) return InflateZlib(data, bytes, MaxInflatedPicture) && !bytes.empty();
      bytes.assign(data);
      return !bytes.empty();
    }
    case ertBlipJpeg:
    case ertBlipPng:
      if (instance != (type == ertBlipJpeg ? 0x46A : 0x6E0)) at += 16;
      if (body.size() <= at + 1) return false;
      bytes.assign(body.substr(at + 1));
      return true;
    default: return false;  // bitmaps (DIB) and other kinds give no picture
  }
}

bool TReader::PictureOfFbse(std::string_view fbse, std::string& bytes) const {
  if (fbse.size() < FbseSize) return false;
  const size_t nameSize = static_cast<size_t>(static_cast<uint8_t>(fbse[33])) * 2;
  const uint32_t size = Get32(fbse, 20), delay = Get32(fbse, 28);
  if (FbseSize + nameSize + 8 <= fbse.size()) return ReadWordBlip(fbse.substr(FbseSize + nameSize), bytes);
  // The picture lies in the document stream.
  if (delay == 0 || delay == 0xFFFFFFFF || delay >= FMain.size()) return false;
  return ReadWordBlip(std::string_view(FMain).substr(delay, std::min<size_t>(size, FMain.size() - delay)), bytes);
}

void TReader::ReadInlinePicture() {
  if (FChar.Ole2 == 1 || FChar.PicLocation == UndefinedProp || FChar.PicLocation < 0) return;
  const size_t at = static_cast<size_t>(FChar.PicLocation);
  const std::string_view stream = FFib.Word97 ? std::string_view(FData) : std::string_view(FMain);
  const uint32_t lcb = Get32(stream, at);
  if (at + 4 > stream.size() || lcb < 4 || lcb > stream.size() - at)
    throw EBadInput("a picture runs past the end of its stream", at);
  const std::string_view picf = stream.substr(at, lcb);
  const uint16_t header = Get16(picf, 4);
  if (header > picf.size()) return;
  const int16_t mm = static_cast<int16_t>(Get16(picf, 6));
  const std::string_view data = picf.substr(header);
  TPictureSource source;
  source.WidthTwips = std::max<int32_t>(1, static_cast<int16_t>(Get16(picf, 28)));
  source.HeightTwips = std::max<int32_t>(1, static_cast<int16_t>(Get16(picf, 30)));
  source.ScaleX = std::clamp<int32_t>(Get16(picf, 32) / 10, 1, 1000);
  source.ScaleY = std::clamp<int32_t>(Get16(picf, 34) / 10, 1, 1000);
  TShapeProps props;
  std::string bytes;
  if (mm >= 1 && mm <= 8) {
    bytes.assign(data);
    source.MetafileHeader[0] = mm;
    source.MetafileHeader[1] = static_cast<int16_t>(Get16(picf, 8));
    source.MetafileHeader[2] = static_cast<int16_t>(Get16(picf, 10));
  } else if (mm == 98 || mm == 99 || !FFib.Word97) {
    return;
  } else {
    TEscherRecord records(0, 0);
    try {
      ReadEscherRecords(data, records);
    } catch (const EBadInput&) {
      return;  // damaged drawing records: no picture
    }
    bool afterShape = false;
    for (int32_t i = 0; i < records.ChildCount() && bytes.empty(); ++i) {
      const TEscherRecord& record = *records.Child(i);
      if (record.Type == ertSpContainer) {
        afterShape = true;
        // A horizontal rule keeps its properties in the tertiary table.
        for (const uint16_t type : {ertOpt, ertTertiaryOpt})
          if (const TEscherRecord* opt = record.FindChild(type)) {
            int32_t pib = 0, textBox = -1;
            ReadOptProperties(opt->Body, opt->Instance(), false, props, pib, textBox);
          }
      } else if (record.Type == ertBse && afterShape) {
        if (!PictureOfFbse(record.Body, bytes)) bytes.clear();
      }
    }
    source.MetafileHeader[1] = source.WidthTwips;
    source.MetafileHeader[2] = source.HeightTwips;
  }
  // A horizontal rule has no picture of its own: it shows its fill colour.
  const bool rule =
      props.HasProp(spPctHR) || props.HasProp(spHeightHR) || props.HasProp(spWidthHR) || props.GetProp(spHorizRule) > 0;
  if (bytes.empty() && !rule) return;
  EmitFormat();
  source.Bytes = bytes;
  TShape* shape = AppendPictureToParagraph(FContext, source);
  if (bytes.empty()) {
    for (const auto& [id, value] : props.Pairs()) shape->Props.SetProp(id, value);
    shape->MakeFillColorPicture();
    FParHasText = true;
    return;
  }
  const int32_t width = shape->Props.PictureWidth, height = shape->Props.PictureHeight;
  const int32_t scaleX = shape->Props.ScaleX, scaleY = shape->Props.ScaleY;
  for (const auto& [id, value] : props.Pairs()) shape->Props.SetProp(id, value);
  shape->Props.PictureWidth = width;
  shape->Props.PictureHeight = height;
  shape->Props.ScaleX = scaleX;
  shape->Props.ScaleY = scaleY;
  FParHasText = true;
}

void TReader::ReadDrawnObject(int32_t cp) {
  if (!FFib.Word97 || !FDrawings) return;
  const bool header = FStory == stHdd;
  std::vector<std::string_view> fspas;
  const std::vector<int32_t> cps = ReadPlcCps(TableBytes(header ? FFib.PlcSpaHdr : FFib.PlcSpaMom, false), 26, &fspas);
  const int64_t relative = int64_t(cp) - FFib.StoryStart(header ? stHdd : stText);
  size_t index = 0;
  while (index < fspas.size() && cps[index] != relative) ++index;
  if (index >= fspas.size()) return;
  const std::string_view fspa = fspas[index];
  // The pictures of the drawing group, numbered from 1.
  std::vector<const TEscherRecord*> pictures;
  if (const TEscherRecord* store = FDrawings->FindChild(ertBStoreContainer, true))
    for (int32_t i = 0; i < store->ChildCount(); ++i)
      if (store->Child(i)->Type == ertBse) pictures.push_back(store->Child(i));
  TShapeProps props;
  props.SetProp(spShapeType, ShapeTypePictureFrame);
  int32_t pib = 0, textBox = -1, zOrder = 0;
  bool found = false, pictureFrame = false;
  // The group the anchor's shape stands for, when it is one.
  const TEscherRecord* group = nullptr;
  // The shape of the anchor: an FSP with the anchor's shape id, then the
  // OPT records after it.  A picture frame shows its picture; a shape of
  // another type (a text box, a rectangle) gives only the text of its
  // text box, a group the texts of the text boxes in it.
  struct TStep {
    const TEscherRecord* Node;
    const TEscherRecord* Parent;
  };
  std::vector<TStep> walk;
  for (uint32_t spid : {Get32(fspa, 0), Get32(fspa, 0) >= 1025 ? Get32(fspa, 0) - 1024 : 0u}) {
    if (spid == 0 || found) continue;
    const bool exactId = spid == Get32(fspa, 0);
    int32_t shapesSeen = 0;
    walk.assign({{FDrawings.get(), nullptr}});
    // Depth first, through every container; the tree was read with its
    // depth limited.
    while (!walk.empty() && !found) {
      const auto [node, parent] = walk.back();
      walk.pop_back();
      for (int32_t i = node->ChildCount() - 1; i >= 0; --i)
        if (node->Child(i)->IsContainer()) walk.push_back({node->Child(i), node});
      if (node->Type != ertSpContainer) continue;
      bool matched = false;
      for (int32_t i = 0; i < node->ChildCount(); ++i) {
        const TEscherRecord& child = *node->Child(i);
        if (child.Type == ertSp) {
          ++shapesSeen;
          // Only a picture frame is taken by the id less 1024.
          matched = Get32(child.Body, 0) == spid && (exactId || child.Instance() == ShapeTypePictureFrame);
          if (matched) {
            found = true;
            pictureFrame = child.Instance() == ShapeTypePictureFrame;
            zOrder = shapesSeen - 1;
            // A group's own shape is the first of its group container.
            const bool isGroup = (Get32(child.Body, 4) & 1) != 0;
            if (isGroup && parent && parent->Type == ertSpgrContainer && parent->ChildCount() > 0 &&
                parent->Child(0) == node)
              group = parent;
          }
        } else if (matched && (child.Type == ertOpt || child.Type == 0xF121 || child.Type == ertTertiaryOpt)) {
          ReadOptProperties(child.Body, child.Instance(), true, props, pib, textBox);
        }
      }
    }
  }
  if (!found) return;
  if (!pictureFrame || pib < 1 || static_cast<size_t>(pib) > pictures.size()) {
    if (textBox >= 0)
      FlowTextBox(textBox);
    else if (group)
      FlowGroupTextBoxes(*group);
    return;
  }
  std::string bytes;
  if (!PictureOfFbse(pictures[static_cast<size_t>(pib - 1)]->Body, bytes)) return;
  const int32_t left = static_cast<int32_t>(Get32(fspa, 4)), top = static_cast<int32_t>(Get32(fspa, 8));
  const int32_t right = static_cast<int32_t>(Get32(fspa, 12)), bottom = static_cast<int32_t>(Get32(fspa, 16));
  const uint16_t flags = Get16(fspa, 20);
  TPictureSource source;
  source.Bytes = bytes;
  source.WidthTwips = std::max<int32_t>(1, static_cast<int16_t>((right - left) & 0xFFFF));
  source.HeightTwips = std::max<int32_t>(1, static_cast<int16_t>((bottom - top) & 0xFFFF));
  source.MetafileHeader[1] = source.WidthTwips;
  source.MetafileHeader[2] = source.HeightTwips;
  const int32_t wrap = (flags >> 5) & 0xF;
  const bool inShapeField = std::any_of(FFields.begin(), FFields.end(), [](const TOpenField& open) {
    return open.Field && open.Field->TypeId == ftShape;
  });
  const bool floating =
      wrap != wkInline && wrap <= wkThrough && !inShapeField && !DocCore(FContext.Doc).Mode(mfPasteIntoNote);
  EmitFormat();
  if (!floating) {
    TShape* shape = AppendPictureToParagraph(FContext, source);
    for (const auto& [id, value] : props.Pairs()) shape->Props.SetProp(id, value);
    FParHasText = true;
    return;
  }
  TShape* shape = NewPictureShape(FContext.Doc, source);
  const int32_t width = shape->Props.PictureWidth, height = shape->Props.PictureHeight;
  const std::vector<TWrapPoint> polygon = props.WrapPolygon;
  for (const auto& [id, value] : props.Pairs()) shape->Props.SetProp(id, value);
  if (!polygon.empty()) shape->Props.WrapPolygon = polygon;
  shape->Props.PictureWidth = width;
  shape->Props.PictureHeight = height;
  shape->Props.ZOrder = zOrder;
  shape->Props.WrapKind = wrap;
  shape->Props.WrapSide = std::clamp<int32_t>((flags >> 9) & 0xF, wsBoth, wsLarger);
  shape->Props.Position = TRect{left, top, right, bottom};
  // An anchor whose reference is 3 ("ignore") leaves it to the shape's own
  // properties (read above), as newer writers have it; without one the
  // drawing's default is the column and the paragraph.
  for (const auto& [id, bits] : {std::pair{spPosRelH, (flags >> 1) & 3}, std::pair{spPosRelV, (flags >> 3) & 3}}) {
    if (bits != 3)
      shape->Props.SetProp(id, bits);
    else if (shape->Props.GetProp(id) == ShapePropUndefined)
      shape->Props.SetProp(id, 2);
  }
  if (flags & 0x4000) shape->Props.SetProp(spBehindDocument, 1);
  // The anchor joins the document's floating shapes, which layout places.
  AnchorShapeInParagraph(FContext, *shape);
  FParHasText = true;
}

void TReader::FlowGroupTextBoxes(const TEscherRecord& group) {
  // The shapes of the group in drawing order, those of groups inside it
  // too; the group's own shape (the first) has no text.
  std::vector<const TEscherRecord*> walk;
  for (int32_t i = group.ChildCount() - 1; i >= 1; --i) walk.push_back(group.Child(i));
  while (!walk.empty()) {
    const TEscherRecord* node = walk.back();
    walk.pop_back();
    if (node->Type == ertSpgrContainer) {
      for (int32_t i = node->ChildCount() - 1; i >= 1; --i) walk.push_back(node->Child(i));
      continue;
    }
    if (node->Type != ertSpContainer) continue;
    TShapeProps ignored;
    int32_t pib = 0, textBox = -1;
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
      const TEscherRecord& child = *node->Child(i);
      if (child.Type == ertOpt || child.Type == 0xF121 || child.Type == ertTertiaryOpt)
        ReadOptProperties(child.Body, child.Instance(), true, ignored, pib, textBox);
    }
    if (textBox >= 0) FlowTextBox(textBox);
  }
}

void TReader::FlowTextBox(int32_t index) {
  if (FStory != stText && FStory != stHdd) return;
  const bool header = FStory == stHdd;
  const std::vector<int32_t> cps = ReadPlcCps(TableBytes(header ? FFib.PlcfHdrtxbxTxt : FFib.PlcftxbxTxt, false), 22);
  if (index < 0 || static_cast<size_t>(index) + 1 >= cps.size()) return;
  const int story = header ? stHdrTxbx : stTxbx;
  const int64_t start = FFib.StoryStart(story), end = start + FFib.Ccp[story];
  auto cp = [&](int32_t offset) { return static_cast<int32_t>(std::clamp<int64_t>(start + offset, start, end)); };
  const int32_t from = cp(cps[static_cast<size_t>(index)]), to = cp(cps[static_cast<size_t>(index) + 1]);
  if (to <= from) return;
  const int32_t savedStory = FStory;
  FStory = story;
  std::vector<TPar*> pars;
  try {
    pars = ReadStoryText(from, to);
  } catch (...) {
    FStory = savedStory;
    throw;
  }
  FStory = savedStory;
  if (pars.empty() || (pars.size() == 1 && pars[0]->CharCount == 0)) {
    for (TPar* par : pars) delete par;
    return;
  }
  const int32_t level = ParFormatGetProp(FParFormat, ppTableLevel);
  for (TPar* par : pars) ParFormatSetProp(par->Format, ppTableLevel, level == UndefinedProp ? 0 : level);
  if (GetParEndChar(*pars.back()) != chParMark) pars.back()->AppendCode(icSpecialChar, chParMark);
  // The first paragraph continues the one being read; its codes start from
  // the default format, so the one in effect goes back to it first.
  const TCharFormat run = FRunFormat;
  FRunFormat = FContext.DefaultCharFormat;
  EmitFormat();
  FRunFormat = run;
  TPar& current = *FContext.CurrentPar;
  current.Text->AppendMemory(*pars[0]->Text);
  current.CharCount += pars[0]->CharCount;
  current.Format = pars[0]->Format;
  current.TextChanged();
  delete pars[0];
  TDoc& doc = FContext.Doc;
  for (size_t i = 1; i < pars.size(); ++i) {
    if (FStoryPars) {
      FStoryPars->push_back(pars[i]);
    } else {
      DocCore(doc).Pars->Add(pars[i]);
      ++DocCore(doc).StoryCounts[stMain];
    }
    FContext.CurrentPar = pars[i];
  }
  // The anchor's paragraph goes on in a new one.
  NewReaderParagraph();
  FEmitted = FContext.DefaultCharFormat;
  FParHasText = false;
}

}  // namespace word
