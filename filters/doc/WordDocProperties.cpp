// The Word 97 writer's document-wide settings: the document properties
// block (DOP) and the associated strings.
#include <algorithm>

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "filters/doc/WordDates.h"
#include "filters/doc/WordWriteContext.h"

namespace wordwrite {

// Fills a zeroed 500-byte block at fixed offsets, appends it to the table stream and records its
// place. Fields not set here stay zero.
void WriteDop(TWordWriteContext& c) {
  TDoc& doc = c.Doc;
  std::array<uint8_t, 500> dop{};
  // These settings are document-wide in the file but held per section in the model, so the first
  // section supplies them. Without sections they stay zero.
  const TSection* first = DocSections(doc).SectionCount() > 0 ? DocSections(doc).GetSection(0) : nullptr;
  if (first) {
    const TPageParams& g = first->PageParams;
    dop[0] = static_cast<uint8_t>((g.OddEvenHeaders == 1 ? 1 : 0) | (first->Footnotes.Position & 3) << 5);
    // The low two bits hold the restart rule and the number sits above them: start 1 with restart
    // 0 is stored as 4.
    Set16(dop.data() + 2, static_cast<uint32_t>(first->Footnotes.StartNumber << 2 | (first->Footnotes.Restart & 3)));
    dop[6] = static_cast<uint8_t>((g.MirrorMargins == 1 ? 1 : 0) << 5);
    Set16(dop.data() + 52, static_cast<uint32_t>(first->Endnotes.StartNumber << 2 | (first->Endnotes.Restart & 3)));
    Set16(dop.data() + 54, first->Endnotes.Position);
    Set16(dop.data() + 492, first->Footnotes.NumberFormat);
    Set16(dop.data() + 494, first->Endnotes.NumberFormat);
  }
  const THyphSettings& hyph = DocFormats(doc).HyphSettings;
  dop[5] = static_cast<uint8_t>((hyph.Automatic ? 1 : 0) << 4 | (hyph.Capitals ? 1 : 0) << 3);
  Set16(dop.data() + 10, static_cast<uint32_t>(DocFormats(doc).DefaultTabInterval));
  Set16(dop.data() + 14, static_cast<uint32_t>(std::clamp(hyph.Zone, 0, 31680)));
  Set16(dop.data() + 16, static_cast<uint32_t>(std::clamp(hyph.Limit, 0, 32767)));
  const int32_t language = GetDefaultCharFormat()[cpLanguage];
  // An undefined language is written as 0 so that the marker value does not reach the file.
  Set16(dop.data() + 18, language == UndefinedProp ? 0 : static_cast<uint32_t>(language));
  const TAutoDocProps& a = DocInfo(doc).Properties.Auto;
  Set32(dop.data() + 20, DateTimeToDttm(DocFiles(doc).CreationTime));
  Set32(dop.data() + 24, DateTimeToDttm(DocFiles(doc).LastSaveTime));
  Set32(dop.data() + 28, DateTimeToDttm(a.Printed));
  // Negative counts become 0, as the cast to unsigned would turn them into huge numbers.
  Set32(dop.data() + 38, static_cast<uint32_t>(std::max(a.Words, 0)));
  Set32(dop.data() + 42, static_cast<uint32_t>(std::max(a.Characters, 0)));
  Set16(dop.data() + 46, static_cast<uint32_t>(std::clamp(a.Pages, 0, 0xFFFF)));
  // The zoom: the print preview's while it is shown.
  const int32_t zoom = DocView(doc).PrintPreview ? DocView(doc).SavedZoom : DocZoom(doc).Zoom;
  const uint8_t fit = DocView(doc).PrintPreview ? DocView(doc).SavedFitMode : DocView(doc).FitMode;
  const uint32_t kind = fit == zfNone ? 0 : fit == zfPageWidth ? 0x2000 : fit == zfTextWidth ? 0x3000 : 0x1000;
  // The zoom takes nine bits from bit 3, hence the limit of 511, which keeps it clear of the fit
  // kind at bits 12 and 13. 100 percent fitted to the page width gives 0x320 | 0x2000 = 0x2320.
  Set16(dop.data() + 82, (static_cast<uint32_t>(std::clamp(zoom, 0, 511)) << 3) | kind);
  Set16(dop.data() + 410, 18);
  Set32(dop.data() + 426, static_cast<uint32_t>(std::max(a.CharactersWithSpaces, 0)));
  // The offset is taken before appending, since it must point at the block's first byte.
  const uint32_t at = static_cast<uint32_t>(c.Table.size());
  c.Table.append(reinterpret_cast<const char*>(dop.data()), dop.size());
  c.SetPair(fpDop, at, 500);
}

// Writes a string table in which position gives the meaning, so unused slots are still written, as
// empty strings.
void WriteAssociatedStrings(TWordWriteContext& c) {
  const TDocProps& p = DocInfo(c.Doc).Properties;
  // The author stands in when no last saver is recorded.
  const std::u16string& lastSaver = p.Auto.LastSavedBy.empty() ? p.Author : p.Auto.LastSavedBy;
  // The ten entries not listed are null and come out with length 0.
  const std::u16string* strings[18] = {nullptr,     nullptr,     &p.Title,  &p.Subject,
                                       &p.Keywords, &p.Comments, &p.Author, &lastSaver};
  std::string& t = c.Table;
  const uint32_t at = static_cast<uint32_t>(t.size());
  // In little-endian order this gives FFFF, the mark of a table with 16-bit characters, and then
  // the count 0x0012, which must match the 18 slots. The zero after it means no extra data per
  // string.
  Put32(t, 0x0012FFFF);
  Put16(t, 0);
  for (const std::u16string* s : strings) {
    // Text is cut to 256 UTF-16 units before its length is written, so the length matches what
    // follows.
    const std::u16string_view text = s ? std::u16string_view(*s).substr(0, 256) : std::u16string_view();
    Put16(t, static_cast<uint32_t>(text.size()));
    PutUtf16(t, text);
  }
  c.SetPair(fpSttbfAssoc, at, static_cast<uint32_t>(t.size()) - at);
}

}  // namespace wordwrite
