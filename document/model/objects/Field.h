// A field: every named or computed range of a document (Word-style fields,
// bookmarks, note parts, header and footer containers, locked ranges,
// floating-shape anchors, drop caps), marked in paragraph text by a start
// mark and an end mark that both carry the field's handle.  Its range is
// always derived from where the marks lie.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/text/TextPositions.h"
#include "platform/base/Object.h"

enum TFieldKind : uint8_t {
  fkField = 0,         // a field with a type id
  fkBookmark = 1,
  fkNoteBody = 2,
  fkNoteReference = 3,
  fkNoteNumber = 4,
  fkHeaderFooter = 5,
  fkLocked = 6,
  fkShapeAnchor = 7,
  fkDropCap = 8,
};

// Field type ids (Word's numbering) that the paragraph code, the field
// operations and their results tell apart.
constexpr uint8_t ftIndexEntry = 4;  // XE
constexpr uint8_t ftIndex = 8;
constexpr uint8_t ftStyleRef = 10;
constexpr uint8_t ftToc = 13;
constexpr uint8_t ftNumPages = 26;
constexpr uint8_t ftNumWords = 27;
constexpr uint8_t ftTime = 32;
constexpr uint8_t ftPage = 33;
constexpr uint8_t ftPageRef = 37;
constexpr uint8_t ftSymbol = 57;
constexpr uint8_t ftNoteRef = 72;
constexpr uint8_t ftHyperlink = 88;

// The display names of the field types (interface texts), empty for types
// without one.
std::u16string FieldTypeName(uint8_t typeId);

class TField : public TObject {
 public:
  explicit TField(uint8_t kind, uint8_t typeId = 0);
  ~TField() override;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  // The handle that the field's marks carry.
  uint32_t Handle() const { return FHandle; }
  static TField* FromHandle(uint32_t handle);

  bool IsNoteField() const { return Kind >= fkNoteBody && Kind <= fkNoteNumber; }
  // The display name of the type, else the instruction's first word.
  std::u16string GetDisplayName() const;
  // PAGEREF and NOTEREF with \h.
  bool HasHyperlinkSwitch() const;
  // A number in the format the instruction asks for (or the default),
  // then its case switches.
  std::u16string FormatNumberResult(int32_t number, uint8_t defaultFormat) const;
  // A date and time (days since 1899-12-30; 0 gives an empty text) by the
  // instruction's picture, else by the language's first date (or, for
  // TIME, time) format; then the case switches.
  std::u16string FormatDateResult(uint32_t language, double dateTime) const;
  std::u16string ApplyCaseSwitches(std::u16string_view text) const;
  bool IsIndexEntry() const { return Kind == fkField && TypeId == ftIndexEntry; }

  uint8_t Kind;
  uint8_t TypeId;       // kind 0: the field type; 0 otherwise
  uint8_t NoteClass = 0;
  uint8_t Flags = 0;
  TTextRange Range{};
  TField* OpenAtStart = nullptr;
  TField* OpenAtEnd = nullptr;
  std::u16string SavedResult;
  int32_t Scratch = 0;
  std::u16string Code;  // kind 0: the instruction; kind 1: the bookmark name
  // Kind 7: the handle of the anchored shape.
  uint32_t Object = 0;
  TField* Link = nullptr;
  int32_t Number = 0;
  std::u16string Result;

 private:
  uint32_t FHandle;
};
