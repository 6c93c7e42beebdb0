// List definitions.  A bulleted, numbered or outline list is a TAutoList
// that paragraphs name through their paragraph format (ppList holds the
// list's handle, ppListLevel the paragraph's level).  A definition has nine
// levels; a simple list uses level 0 for every paragraph whatever its own
// level.  The document owns its definitions (TDoc::AddAutoList); the
// numbering pass and the label paragraphs are in ListLabels.h.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "platform/base/Object.h"

class TDoc;
class TPar;

constexpr int ListLevelCount = 9;

// Number types of a level (the file formats' numbering codes).  Types 8
// to 21 and 255 are numbers that produce no text; every type from 23 up
// except 255 is a bullet.
constexpr int32_t ntArabic = 0, ntUpperRoman = 1, ntLowerRoman = 2, ntUpperLetter = 3, ntLowerLetter = 4, ntOrdinal = 5,
                  ntCardinalText = 6, ntOrdinalText = 7, ntArabicLeadingZero = 22, ntBullet = 23, ntNone = 255;
inline bool IsBulletNumberType(int32_t type) { return type >= ntBullet && type != ntNone; }

// Number alignment and the character that follows the label.
constexpr uint8_t laLeft = 0, laCentre = 1, laRight = 2;
constexpr uint8_t lfTab = 0, lfSpace = 1, lfNothing = 2;

// The largest numbers written as roman numerals and as letters; larger ones
// (a start number read from a file, say) are written in decimal.
constexpr int32_t MaxRomanListNumber = 3999;
constexpr int32_t MaxLetterListNumber = 26 * 30;
// Start numbers that files give are kept within 0 .. this.
constexpr int32_t MaxListStartNumber = 0x3FFFFFFF;
int32_t BoundListStartNumber(int64_t value);

// The picture of a picture bullet: the picture file's bytes and its size.
// Levels share a picture through the shared pointer, so a definition that
// is freed or changed never takes a picture away from another that still
// uses it; a copy made for another document duplicates the bytes.
struct TPictureBullet {
  std::vector<uint8_t> Data;
  // The size the picture is drawn at before the label's scale, twips.
  int32_t Width = 0;
  int32_t Height = 0;
  // Handle of a shape registered for the picture in the list's document,
  // 0 while there is none.
  uint32_t Shape = 0;
};

// The size of a picture bullet that follows the font of its paragraph's
// end mark; any other value is a fixed size in half-points.
constexpr int32_t VariablePictureSize = INT32_MIN;
// The fixed sizes a picture bullet may have, in points.
constexpr int32_t MinPictureBulletPoints = 2, MaxPictureBulletPoints = 2000;
// A picture size read from outside: a fixed size within the range above
// (in half-points), anything else variable.
int32_t BoundPictureBulletSize(int64_t halfPoints);

struct TListLevel {
  TListLevel();
  int32_t StartNumber = 1;
  int32_t NumberType = ntArabic;
  std::shared_ptr<TPictureBullet> Picture;
  // The picture bullet's size: VariablePictureSize or half-points.
  int32_t PictureSize = VariablePictureSize;
  // Only the defined properties are laid over the paragraph's format.
  TCharFormat CharFormat;
  // Indents and tab stops that the list formatting gives the level's
  // paragraphs.
  TParFormat ParFormat;
  uint8_t Alignment = laLeft;
  uint8_t Follow = lfTab;
  uint8_t NoRestart = 0;
  // Every number shown in this level's label is arabic.
  uint8_t Legal = 0;
  // The label pattern: a character with a code from 0 to 8 stands for the
  // current number of that level; every other character is shown as it is.
  std::u16string LevelText;
  // Two texts that the file readers and writers keep for themselves; the
  // list model copies them and never reads or compares them.
  std::string ReaderText[2];
  // Scratch mark of the size operations.
  uint8_t Mark = 0;
};

// Kinds that GetKind answers.
constexpr int lkSimpleBulleted = 0, lkSimpleNumbered = 1, lkOutline = 2;

class TAutoList : public TObject {
 public:
  // A multi-level list: every level with start number 1, arabic numbers,
  // no picture, undefined formats, left alignment, a tab after the label
  // and an empty level text.
  TAutoList();
  ~TAutoList() override;
  TAutoList(const TAutoList&) = delete;
  TAutoList& operator=(const TAutoList&) = delete;

  // The list named by a paragraph format's list property; nil for 0 or a
  // handle whose list is gone.
  static TAutoList* FromHandle(uint32_t handle);
  uint32_t Handle() const { return FHandle; }

  // Copies the kind and the nine levels (pictures shared, not copied); the
  // document, the file list numbers and the numbering sequence stay.
  void Assign(const TAutoList& source);
  // Assign, then every picture of a level in use is duplicated for the
  // document (the copy shares no picture with the source); for another
  // document the copy gets a shape of that document.
  void AssignToDoc(const TAutoList& source, TDoc* doc);

  bool IsSimple() const { return Simple != 0; }
  // The level that a paragraph level picks: 0 in a simple list.
  int32_t MapLevel(int32_t level) const;
  // lkOutline for a multi-level list; for a simple one lkSimpleBulleted
  // when level 0 is a bullet, else lkSimpleNumbered.
  int GetKind() const;
  bool IsBulletLevel(int32_t level) const;
  bool IsNumberedLevel(int32_t level) const { return !IsBulletLevel(level); }
  // No level in use has a number type.
  bool HasNoNumberedLevel() const;
  // The levels in use, deepest first: 8 down to 0, or 0 alone.
  int32_t HighestLevelInUse() const { return IsSimple() ? 0 : ListLevelCount - 1; }
  TListLevel& Level(int32_t n) { return Levels[MapLevel(n)]; }
  const TListLevel& Level(int32_t n) const { return Levels[MapLevel(n)]; }

  // 1 simple, 0 multi-level.
  uint8_t Simple = 0;
  // The document the definition was made for.
  TDoc* Document = nullptr;
  // The file's list numbers that a reader maps to this definition.
  std::vector<int32_t> FileListNumbers;
  // The paragraphs of the list met so far in the numbering pass, in
  // document order: the first SequenceCount items belong to this pass.
  std::vector<TPar*> Sequence;
  int32_t SequenceCount = 0;
  TListLevel Levels[ListLevelCount];

 private:
  uint32_t FHandle;
};

// Registers a shape of the document for a picture bullet: a copy of the
// bullet's own shape when it has one, else a picture made from its bytes
// at its size.  Returns the new shape's handle, 0 when none can be made.
uint32_t CopyPictureBulletShape(TDoc& doc, const TPictureBullet& picture);

std::unique_ptr<TAutoList> NewAutoList();
// A copy of the kind and the levels.
std::unique_ptr<TAutoList> CloneAutoList(const TAutoList& source);

// Comparison modes: without the start numbers; only the number types.
constexpr int aleIgnoreStart = 1, aleTypesOnly = 2;
// Same kind and, for every level in use, the same number type and (unless
// only types are compared) the same start number (unless ignored), formats,
// level text, alignment, follow, no-restart and legal bytes and picture
// (both absent, or both present with the same bytes).
bool AutoListsEqual(const TAutoList& a, const TAutoList& b, int mode);

// The text of one number in a number type: decimal, roman, letters (both
// in two cases, decimal beyond their limits), ordinal, cardinal and ordinal
// words (of the absolute value, in the primary language), decimal with a
// leading zero; empty for any other type.
std::u16string FormatListNumber(int32_t number, int32_t type, int primaryLanguage);
