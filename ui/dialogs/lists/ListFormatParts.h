// Local to the list format dialog's units (ListFormatDialog.h): what
// several of them share.
#pragma once
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "foundation/seams/EnlargedPreviews.h"
#include "foundation/TextIds.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/docwindow/lists/ListPreview.h"

// The highest start number.
constexpr int32_t kListMaxStart = 32767;

// The items of the number style box: text and numbering type.
struct TListNumberStyle {
  uint16_t Text;
  int32_t Type;
};
inline constexpr TListNumberStyle kListNumberStyles[] = {
    {txtNone, ntNone},
    {txtListStyleArabic, ntArabic},
    {txtListStyleUpperRoman, ntUpperRoman},
    {txtListStyleLowerRoman, ntLowerRoman},
    {txtListStyleUpperLetter, ntUpperLetter},
    {txtListStyleLowerLetter, ntLowerLetter},
    {txtListStyleWords, ntOrdinal},
    {txtListStyleWords, ntCardinalText},
    {txtListStyleWords, ntOrdinalText},
    {txtListStyleLeadingZero, ntArabicLeadingZero},
};

// A copy of a list that belongs to the document.
std::unique_ptr<TAutoList> CopyListInto(const TAutoList& source, TDoc& doc);

// What the preview box and each gallery cell last drew: whether the list
// was cut and how large it is whole.
struct TListForm::TPreviewSources {
  THoverPreviewProvider Preview, Gallery;
  TListPreviewInfo PreviewInfo;
  std::vector<TListPreviewInfo> GalleryInfos;
};
