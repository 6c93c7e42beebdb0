/*
 * Ties a field to its handle and turns its instruction into display names and result texts. The
 * constructor enters the object in a handle table and the destructor takes it out, which lets
 * FromHandle lead from a mark in the text to its field. Number and date results read their format
 * from Code first and pass through ApplyCaseSwitches last.
 */
#include "document/model/objects/Field.h"

#include "document/model/objects/FieldCodes.h"
#include "document/model/objects/ObjectHandles.h"
#include "foundation/TextIds.h"
#include "foundation/texts/DateTimeFormats.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"

namespace {
struct TTypeName {
  uint8_t Type;
  int32_t Text;
};
constexpr TTypeName kTypeNames[] = {
    {10, txtFieldStyleReference},   {13, txtFieldToc},
    {15, txtFieldDocumentTitle},    {16, txtFieldDocumentSubject},
    {17, txtFieldDocumentAuthor},   {18, txtFieldDocumentKeywords},
    {19, txtFieldDocumentComments}, {20, txtFieldLastSavedBy},
    {21, txtFieldCreationDate},     {22, txtFieldLastSaveDate},
    {23, txtFieldPrintDate},        {26, txtFieldPageCount},
    {27, txtFieldWordCount},        {28, txtFieldCharacterCount},
    {29, txtFieldDocumentFilename}, {31, txtFieldCurrentDate},
    {32, txtFieldCurrentTime},      {33, txtFieldCurrentPageNumber},
    {37, txtFieldPageReference},    {57, txtFieldSymbol},
    {65, txtFieldSectionNumber},    {66, txtFieldSectionPageCount},
    {69, txtFieldDocumentFileSize}, {72, txtFieldNoteReference},
    {88, txtFieldHyperlink},        {90, txtFieldListElement},
};
}  // namespace

std::u16string FieldTypeName(uint8_t typeId) {
  // A type without an entry, such as 4, ends in the empty text, which GetDisplayName takes as the
  // sign to use the instruction's first word.
  for (const TTypeName& n : kTypeNames)
    if (n.Type == typeId) return Utf8ToUtf16(Txt(n.Text));
  return {};
}

// The type id is dropped for kinds other than fkField, so a bookmark cannot pass for a typed
// field.
TField::TField(uint8_t kind, uint8_t typeId)
    : Kind(kind), TypeId(kind == fkField ? typeId : 0), FHandle(THandleTable<TField>::Add(this)) {}

TField::~TField() { THandleTable<TField>::Remove(FHandle); }

TField* TField::FromHandle(uint32_t handle) { return THandleTable<TField>::Get(handle); }

std::u16string TField::GetDisplayName() const {
  std::u16string name = Kind == fkField ? FieldTypeName(TypeId) : std::u16string();
  if (!name.empty()) return name;
  const size_t blank = Code.find(u' ');
  return blank == std::u16string::npos ? Code : Code.substr(0, blank);
}

bool TField::HasHyperlinkSwitch() const {
  if (Kind != fkField) return false;
  if (TypeId == 37) return ParsePageRefSwitches(Code).Hyperlink;
  if (TypeId == 72) return ParseNoteRefSwitches(Code).Hyperlink;
  return false;
}

std::u16string TField::ApplyCaseSwitches(std::u16string_view text) const {
  const int mode = CaseSwitchOf(Code);
  return mode ? ApplyCaseSwitch(text, mode) : std::u16string(text);
}

// With the code "PAGE \* roman \* Upper", 4 becomes "iv" by the number format and then "IV" by the
// case switch.
std::u16string TField::FormatNumberResult(int32_t number, uint8_t defaultFormat) const {
  return ApplyCaseSwitches(FormatNumberAs(number, ParseNumberFormatSwitch(Code, defaultFormat)));
}

std::u16string TField::FormatDateResult(uint32_t language, double dateTime) const {
  if (dateTime == 0) return {};
  std::u16string picture = ParseDatePictureSwitch(Code);
  if (picture.empty()) {
    // Without a picture in the instruction the first listed format serves; if the list is empty
    // too, FormatDateByPicture falls back to its own default.
    TStringList formats;
    GetDateTimeFormatList(*DateTimeFormats().GetLangInfo(language), TypeId == ftTime ? 2 : 1, false, formats);
    if (formats.Count() > 0) picture = Utf8ToUtf16(formats[0]);
  }
  return ApplyCaseSwitches(FormatDateByPicture(picture, dateTime, language));
}
