/*
 * Implements list definitions and the text of a single list number. A definition registers itself
 * in a handle table, and paragraphs hold only that handle, so they reach the list through
 * FromHandle. Copies go through Assign, which shares pictures; AssignToDoc builds on it and then
 * gives the levels in use pictures of their own. The numbering pass picks a level with MapLevel
 * and calls FormatListNumber for each placeholder in its level text.
 */
#include "document/model/lists/AutoList.h"

#include <algorithm>
#include <cstdio>

#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/ObjectHandles.h"
#include "document/model/shapes/Shape.h"
#include "foundation/core/NumberFormat.h"
#include "platform/base/SysUtils.h"

int32_t BoundListStartNumber(int64_t value) {
  // The 64-bit parameter lets an oversized value saturate before it is narrowed: -5 becomes 0 and
  // 0x40000000 becomes 0x3FFFFFFF.
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, MaxListStartNumber));
}

int32_t BoundPictureBulletSize(int64_t halfPoints) {
  // The limits are in points and the value in half-points, so 4 to 4000 pass. A value outside is
  // not clamped: 3 gives the variable size.
  if (halfPoints < MinPictureBulletPoints * 2 || halfPoints > MaxPictureBulletPoints * 2) return VariablePictureSize;
  return static_cast<int32_t>(halfPoints);
}

TListLevel::TListLevel() {
  // With both formats undefined, a new level overrides nothing when the numbering pass lays
  // CharFormat over the paragraph mark's format.
  CharFormatClear(CharFormat);
  ParFormatClear(ParFormat);
}

TAutoList::TAutoList() : FHandle(THandleTable<TAutoList>::Add(this)) {}

TAutoList::~TAutoList() { THandleTable<TAutoList>::Remove(FHandle); }

TAutoList* TAutoList::FromHandle(uint32_t handle) { return THandleTable<TAutoList>::Get(handle); }

void TAutoList::Assign(const TAutoList& source) {
  if (&source == this) return;
  Simple = source.Simple;
  for (int n = 0; n < ListLevelCount; ++n) Levels[n] = source.Levels[n];
}

void TAutoList::AssignToDoc(const TAutoList& source, TDoc* doc) {
  Assign(source);
  // Assign has already copied Simple, so this covers the source's levels in use. In a simple list,
  // levels 1 to 8 still share their pictures with the source.
  for (int32_t n = HighestLevelInUse(); n >= 0; --n) {
    std::shared_ptr<TPictureBullet>& picture = Levels[n].Picture;
    if (!picture) continue;
    auto copy = std::make_shared<TPictureBullet>(*picture);
    // A shape registered for the source's document is not this document's:
    // the copy gets one of its own there.
    if (doc != source.Document) copy->Shape = doc ? CopyPictureBulletShape(*doc, *picture) : 0;
    picture = std::move(copy);
  }
}

uint32_t CopyPictureBulletShape(TDoc& doc, const TPictureBullet& picture) {
  // A failed copy of a live shape ends with 0; the picture's bytes are tried only when the handle
  // finds no shape.
  if (TShape* shape = TShape::FromHandle(picture.Shape)) {
    try {
      return DocObjects(doc).CopyShape(*shape)->Handle();
    } catch (const std::exception&) {
      return 0;  // the picture file could not be written: the copy goes without a shape
    }
  }
  TPictureSource source;
  // This is a view into the picture's own buffer, so Data must not change while source is in use.
  source.Bytes = std::string_view(reinterpret_cast<const char*>(picture.Data.data()), picture.Data.size());
  source.WidthTwips = std::max(picture.Width, 0);
  source.HeightTwips = std::max(picture.Height, 0);
  const TShape* shape = NewPictureShapeOrNil(doc, source);
  return shape ? shape->Handle() : 0;
}

int32_t TAutoList::MapLevel(int32_t level) const {
  if (IsSimple()) return 0;
  // Keeps the index inside Levels for every caller of Level: -1 picks level 0 and 12 picks level
  // 8.
  return std::clamp<int32_t>(level, 0, ListLevelCount - 1);
}

int TAutoList::GetKind() const {
  if (!IsSimple()) return lkOutline;
  return IsBulletLevel(0) ? lkSimpleBulleted : lkSimpleNumbered;
}

bool TAutoList::IsBulletLevel(int32_t level) const { return IsBulletNumberType(Level(level).NumberType); }

// Goes by type, not by visible text: a level of type ntNone counts as numbered and makes the
// answer false.
bool TAutoList::HasNoNumberedLevel() const {
  for (int32_t n = HighestLevelInUse(); n >= 0; --n)
    if (!IsBulletLevel(n)) return false;
  return true;
}

std::unique_ptr<TAutoList> NewAutoList() { return std::make_unique<TAutoList>(); }

std::unique_ptr<TAutoList> CloneAutoList(const TAutoList& source) {
  auto list = std::make_unique<TAutoList>();
  list->Assign(source);
  // Assign leaves the document alone, so it is set here. The clone has its own handle, so
  // paragraphs of the source keep naming the source.
  list->Document = source.Document;
  return list;
}

namespace {

bool SamePicture(const std::shared_ptr<TPictureBullet>& a, const std::shared_ptr<TPictureBullet>& b) {
  if (!a || !b) return !a && !b;
  // The pointer test spares comparing the bytes of a shared picture; the drawn size and the shape
  // handle play no part.
  return a == b || a->Data == b->Data;
}

}  // namespace

bool AutoListsEqual(const TAutoList& a, const TAutoList& b, int mode) {
  if (a.Simple != b.Simple) return false;
  for (int32_t n = a.HighestLevelInUse(); n >= 0; --n) {
    const TListLevel& x = a.Levels[n];
    const TListLevel& y = b.Levels[n];
    if (x.NumberType != y.NumberType) return false;
    if (mode & aleTypesOnly) continue;
    if (!(mode & aleIgnoreStart) && x.StartNumber != y.StartNumber) return false;
    if (!CharFormatsEqual(x.CharFormat, y.CharFormat) || !ParFormatsEqual(x.ParFormat, y.ParFormat)) return false;
    if (x.LevelText != y.LevelText || x.Alignment != y.Alignment || x.Follow != y.Follow ||
        x.NoRestart != y.NoRestart || x.Legal != y.Legal)
      return false;
    if (!SamePicture(x.Picture, y.Picture)) return false;
    // SamePicture has passed, so y has a picture too. Without one, a differing PictureSize is
    // ignored.
    if (x.Picture && x.PictureSize != y.PictureSize) return false;
  }
  return true;
}

std::u16string FormatListNumber(int32_t number, int32_t type, int primaryLanguage) {
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  // Negating INT32_MIN would overflow, so it becomes INT32_MAX.
  const int32_t magnitude = number == INT32_MIN ? INT32_MAX : (number < 0 ? -number : number);
  std::string text;
  switch (type) {
    case ntArabic: text = std::to_string(number); break;
    case ntUpperRoman:
    case ntLowerRoman:
      // 3999 is still roman and 4000 is written "4000"; lowering the case leaves digits as they
      // are.
      text = number > MaxRomanListNumber ? std::to_string(number) : RomanNumber(number);
      if (type == ntLowerRoman) text = lower(text);
      break;
    case ntUpperLetter:
    case ntLowerLetter:
      text = number > MaxLetterListNumber ? std::to_string(number) : LetterNumber(number);
      if (type == ntLowerLetter) text = lower(text);
      break;
    case ntOrdinal: text = FormatOrdinal(magnitude, primaryLanguage); break;
    case ntCardinalText: text = CardinalWords(magnitude, primaryLanguage); break;
    case ntOrdinalText: text = OrdinalWords(magnitude, primaryLanguage); break;
    case ntArabicLeadingZero: {
      char buffer[16];
      // The precision counts digits without the sign: 7 gives "07", -5 gives "-05" and 123 stays
      // "123".
      std::snprintf(buffer, sizeof buffer, "%.2d", number);
      text = buffer;
      break;
    }
    // Bullets and the types without text end here, so their placeholder disappears from the label.
    default: break;
  }
  return Utf8ToUtf16(text);
}
