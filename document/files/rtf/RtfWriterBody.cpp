// The RTF writer's body: the range's paragraphs with their properties,
// character runs and special characters, the sections with their page
// setup, and table rows with their cell definitions.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/rtf/RtfWriter.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Tabs.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapeProps.h"
#include "foundation/core/Constant.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "platform/base/CodePages.h"

namespace {

// Indexed by slot, in step with SlotCodePages below: entry n of both arrays belongs to the same
// slot. Slot 2, for example, pairs charset 204 with code page 1251. Slot 0 has no code page, so
// the table builder skips it.
constexpr int32_t SlotCharsets[CharsetSlotCount] = {2, 238, 204, 0, 161, 162, 177, 178, 186};
constexpr uint32_t SlotCodePages[CharsetSlotCount] = {0, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257};

// The characters of bytes 0x80 to 0xFF of each slot's code page, and each
// character's first slot (ANSI tried first).
struct TSlotTables {
  // Upper[slot][b - 0x80] is the character of byte b. Row 0 stays all zero, because filling starts
  // at slot 1.
  std::array<std::array<char16_t, 128>, CharsetSlotCount> Upper{};
  std::map<char16_t, uint8_t> FirstSlot;
  // Converts the upper half of each code page one byte at a time, then turns the result round into
  // a map from character to slot.
  TSlotTables() {
    for (int slot = 1; slot < CharsetSlotCount; ++slot)
      for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        const std::u16string wide = CodePageToUtf16(std::string_view(&byte, 1), SlotCodePages[slot]);
        // A byte that yields no single character, or the replacement character, is stored as 0. No
        // lookup can hit that mark, since SlotByte refuses characters below 0x80.
        Upper[static_cast<size_t>(slot)][static_cast<size_t>(b - 0x80)] =
            wide.size() == 1 && wide[0] != 0xFFFD ? wide[0] : 0;
      }
    // The order of this list decides which slot wins, because emplace keeps an entry that is
    // already there. U+00E9 stands in both 1250 and 1252 and so gets slot 3; U+0159 is in 1250 but
    // not in 1252 and gets slot 1.
    for (const int slot : {AnsiSlot, 1, 2, 4, 5, 6, 7, 8})
      for (const char16_t c : Upper[static_cast<size_t>(slot)])
        if (c >= 0x80) FirstSlot.emplace(c, static_cast<uint8_t>(slot));
  }
};

// Built on the first call and not changed afterwards, so the 1024 conversions are done once.
const TSlotTables& SlotTables() {
  static const TSlotTables tables;
  return tables;
}

}  // namespace

// A slot outside 0 to 8 is pulled to the nearest end instead of reading past the array: -1 gives
// 2, and 12 gives 186.
int32_t SlotCharset(int slot) { return SlotCharsets[std::clamp(slot, 0, CharsetSlotCount - 1)]; }

// The map holds nothing below 0x80, so ASCII gives 0 as well; WriteChar deals with ASCII before it
// asks.
int CharsetSlotOf(char16_t c) {
  const auto& first = SlotTables().FirstSlot;
  const auto at = first.find(c);
  return at == first.end() ? 0 : at->second;
}

// Searches the slot's 128 entries and rebuilds the byte from the position found. The euro sign is
// entry 0 of slot 3 and gives 0x80, but entry 8 of slot 2 and gives 0x88.
uint8_t SlotByte(char16_t c, int slot) {
  if (slot <= 0 || slot >= CharsetSlotCount || c < 0x80) return 0;
  const auto& upper = SlotTables().Upper[static_cast<size_t>(slot)];
  for (size_t i = 0; i < upper.size(); ++i)
    if (upper[i] == c) return static_cast<uint8_t>(0x80 + i);
  return 0;
}

// ASCII characters also give 0 here, so a caller has to handle them itself.
uint8_t Ansi1252Byte(char16_t c) { return SlotByte(c, AnsiSlot); }

namespace {

// The row record that a row-end paragraph carries, nil when the paragraph
// holds no row end.
const TTableRow* RowOfPar(const TPar& par) {
  const uint8_t* p = par.Text->Data();
  const uint8_t* e = p + par.Text->Length();
  // Moves by whole items. A step of any other size could land inside a code and take its value
  // bytes for characters.
  while (p < e) {
    if (IsCodeAt(p) && CodeAt(p) == icRowEnd) return TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
    p += ItemSizeAt(p);
  }
  return nullptr;
}

bool IsTablePar(const TPar& par) { return ParFormatGetProp(par.Format, ppTableLevel) > 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Body

void TRtfWriter::ResetFormat() {
  // Later format words are written as differences from FChar and FPar, so both must match what a
  // reader holds after these words. \plain leaves the font and size to the reader's defaults,
  // which is why both are stated outright.
  WriteKeyword(kw_pard);
  WriteKeyword(kw_plain);
  FChar = FDefaultChar;
  WriteKeywordNum(kw_f, FontNumber(FDefaultChar[cpFont]));
  WriteKeywordNum(kw_fs, FDefaultChar[cpSize]);
  FPar = FDefaultPar;
}

// The order matters: section and note settings come before any text, the list labels are brought
// up to date before a paragraph writes one, and ResetFormat gives the first paragraph a known
// format to differ from.
void TRtfWriter::WriteBody() {
  const TTextRange& r = FContext.Options.Range;
  // Both ends are forced into the document, the last never before the first: in a document of 10
  // paragraphs, 3 to 20 becomes 3 to 9. The document must hold at least one paragraph, or the
  // upper bound would fall below the lower one.
  FFirstPar = std::clamp(r.Start.Pos.Par, 0, DocCore(FDoc).ParCount() - 1);
  FLastPar = std::clamp(r.End.Pos.Par, FFirstPar, DocCore(FDoc).ParCount() - 1);
  const bool fragment = (FContext.Options.Flags & sfFragment) != 0;
  if (!fragment) {
    if (DocCore(FDoc).GetStoryOfPar(FFirstPar) == stMain) {
      // A section whose end lies outside the range gets no properties here, so part of a section
      // goes out without its page setup.
      const TSection* section = DocSections(FDoc).GetSectionOfPar(FFirstPar);
      if (section && section->EndsInRange(r)) WriteSectionProps(*section, r.Start.Pos.Par >= section->FirstPar);
    }
    WriteKeywordNum(kw_fet, FContext.HasEndnotes ? 1 : 0);
    // Value 3 means that both footnotes and endnotes have their separators (bits 0x01 and 0x02).
    // With any other value the groups are written even when there are no notes, as the setting
    // would otherwise be lost.
    if (FContext.HasFootnotes || FContext.HasEndnotes || DocNotes(FDoc).NoteSeparators != 3) WriteNoteSeparators();
  }
  // The labels written with numbered paragraphs are those of the current
  // numbering.
  if (!DocLists(FDoc).AutoLists.empty()) DocLists(FDoc).RenumberListLabels();
  ResetFormat();
  const int32_t startChar = r.Start.Pos.Offset;
  const int32_t endChar = r.End.Pos.Offset;
  // A range within one paragraph needs both offsets in a single call. Otherwise the start offset
  // belongs to the first paragraph and the end offset to the last, with whole paragraphs between
  // them.
  if (FFirstPar == FLastPar) {
    WriteParagraph(FFirstPar, startChar, endChar);
  } else {
    WriteParagraph(FFirstPar, startChar, -1);
    for (int32_t p = FFirstPar + 1; p < FLastPar; ++p) {
      WriteParagraph(p, 0, -1);
      ++FContext.ParagraphCounter;
      // Progress is reported at each 256th count of the context's counter, which this loop raises
      // for the paragraphs between the first and the last.
      if ((FContext.ParagraphCounter & 0xFF) == 0) FContext.OutputUpdateProgress();
    }
    WriteParagraph(FLastPar, 0, endChar);
  }
  // Fields that the range cuts are closed as if they ended here.
  while (!FOpenFields.empty()) WriteFieldMark(icFieldEnd, *FOpenFields.back(), *DocCore(FDoc).GetPar(FLastPar), -1, 0);
  // A range that stops short of the last paragraph's end has not written that paragraph's mark, so
  // a file gets one here.
  if (FContext.Options.Destination == sdFile && endChar < DocCore(FDoc).GetParLength(FLastPar)) WriteKeyword(kw_par);
}

// Looks at the font in force in the output, FChar, and not at the paragraph's codes. An unknown
// font handle counts as no symbol font.
bool TRtfWriter::IsSymbolFont() const {
  const TRegFont* font = RegFontFromHandle(FChar[cpFont]);
  return font && font->Symbol;
}

void TRtfWriter::WriteChar(char16_t c) {
  if (c < 0x80) {
    // These three characters are RTF syntax and need a backslash before them. The pair has no
    // terminating zero, so its length is passed along.
    if (c == '\\' || c == '{' || c == '}') {
      const char pair[2] = {'\\', static_cast<char>(c)};
      WriteText(std::string_view(pair, 2));
    } else if (c < 32) {
      WriteHexByte(static_cast<uint8_t>(c));
    } else {
      // The space ends a control word and is swallowed by the reader. Without it, \b followed by
      // the letter a would be read as \ba, and a space that belongs to the text would vanish.
      if (FContext.AfterControlWord) FContext.OutputWriteByte(' ');
      FContext.OutputWriteByte(static_cast<uint8_t>(c));
    }
    return;
  }
  // A character of one of the 8-bit character sets goes out as a byte in
  // the font's entry for that set (the font is switched to it when needed);
  // every other character as \uN.
  uint8_t b = 0;
  if (!IsSymbolFont()) {
    int slot = CharsetSlotOf(c);
    // A font without an entry for the set writes the character as \uN;
    // text in no font of the table is read in the document's ANSI set.
    const auto numbers = FFontNumbers.find(FChar[cpFont]);
    if (numbers == FFontNumbers.end()) {
      if (slot != AnsiSlot || FSlot != AnsiSlot) slot = 0;
    } else if (numbers->second[static_cast<size_t>(slot)] < 0) {
      slot = 0;
    }
    // With slot 1 in force, U+00E9 (first slot 3) is also in 1250 and goes out as 0xE9 with no
    // font change. U+00F1 is not in 1250, so the writer switches to slot 3. The switch stays in
    // force, and following characters of the same set need no further \f.
    if (slot != 0 && slot != FSlot) {
      // An ANSI character that the current set also holds keeps the set.
      b = slot == AnsiSlot && FSlot != 0 ? SlotByte(c, FSlot) : 0;
      if (b == 0) {
        // The slot is set before the font word is written, since the number to write is that of
        // the font's entry for the new set.
        FSlot = slot;
        WriteKeywordNum(kw_f, FontNumber(FChar[cpFont]));
      }
    }
    // At this point FSlot equals slot, either because it already did or through the switch above,
    // so the lookup finds the character.
    if (b == 0 && slot != 0) b = SlotByte(c, FSlot);
  }
  if (b == 0) {
    WriteUnicodeChar(c);
  } else if (FRawBytes) {
    // A raw byte needs the delimiting space just as a letter does; a hex escape starts with a
    // backslash, which ends the control word by itself.
    if (FContext.AfterControlWord) FContext.OutputWriteByte(' ');
    FContext.OutputWriteByte(b);
  } else {
    WriteHexByte(b);
  }
}

void TRtfWriter::WriteParMark() {
  if (FRawBytes) {
    WriteText("\\\r");
  } else {
    WriteKeyword(kw_par);
  }
}

// Writes paragraph index from character start up to, not including,
// character end (-1: to the end of its text).
void TRtfWriter::WriteParagraph(int32_t index, int32_t start, int32_t end) {
  // Works in a fixed order: the row definition if a row starts here, the list label, the paragraph
  // format, then the text. RTF needs the first three ahead of the text they apply to.
  TPar& par = *DocCore(FDoc).GetPar(index);
  const bool table = FContext.WithTables && IsTablePar(par);
  if (table) {
    // A row starts after text outside a table or after another row's end. The first paragraph of
    // the range also counts as a start, because a range may begin in the middle of a row.
    const bool firstOfRow = index == FFirstPar || index == 0 || !IsTablePar(*DocCore(FDoc).GetPar(index - 1)) ||
                            GetParEndChar(*DocCore(FDoc).GetPar(index - 1)) == chRowEnd;
    if (firstOfRow) {
      // Goes back to the row's real start, even before the range, so that the cells ahead of the
      // range are counted too.
      int32_t rowStart = index;
      while (rowStart > 0 && IsTablePar(*DocCore(FDoc).GetPar(rowStart - 1)) &&
             GetParEndChar(*DocCore(FDoc).GetPar(rowStart - 1)) != chRowEnd)
        --rowStart;
      // The cell of a paragraph: the cell ends before it in its row.
      auto cellOf = [&](int32_t p) {
        // In a row of paragraphs A (ends a cell), B, C (ends a cell), A lies in cell 0 and both B
        // and C in cell 1.
        int cell = 0;
        for (int32_t i = rowStart; i < p; ++i)
          if (GetParEndChar(*DocCore(FDoc).GetPar(i)) == chCellEnd) ++cell;
        return cell;
      };
      // The model keeps the row record at the row's end, while RTF wants it before the first cell,
      // so this looks ahead for the row-end paragraph. If the table text stops first, no
      // definition is written.
      for (int32_t p = index; p < DocCore(FDoc).ParCount() && IsTablePar(*DocCore(FDoc).GetPar(p)); ++p) {
        const TTableRow* row = RowOfPar(*DocCore(FDoc).GetPar(p));
        if (!row) continue;
        // A range that starts or ends inside the row writes the cells it
        // holds, shifted to start at the row's left edge.
        const int count = row->Def.CellCount();
        // A range that starts at the row-end paragraph has all the cell ends before it: in a row
        // of 3 cells cellOf gives 3, which is cut to the last cell, 2.
        const int firstCell = index == FFirstPar ? std::min(cellOf(index), std::max(count - 1, 0)) : 0;
        // The row is cut on the right if the range stops before its row-end paragraph. A range
        // from cell 1 to cell 2 of a four-cell row defines just those two; one that reaches the
        // row end takes the row up to its last cell.
        const int lastCell = FLastPar < p ? std::clamp(cellOf(FLastPar), firstCell, std::max(count - 1, 0)) : count - 1;
        WriteRowDefinition(*row, firstCell, lastCell);
        break;
      }
    }
  }
  // An explicit end makes this false even at the paragraph's last character, whereas the test of
  // the same name in WriteParText accepts such an end.
  const bool whole = start == 0 && end < 0;
  if (whole && par.HasListLabel()) WriteListText(par);
  // Changes are made to a copy, so that saving leaves the document's own paragraph format as it
  // was. With tables off, level 0 turns the cell's text into ordinary paragraphs.
  TParFormat format = par.Format;
  if (!FContext.WithTables) ParFormatSetProp(format, ppTableLevel, 0);
  // A hanging list indent gets a list tab stop at the left indent.
  const int32_t left = ParFormatGetProp(format, ppLeftIndent);
  // An indent that is undefined gives no position for a stop. With a left indent of 720 and a
  // first indent of -360, a stop is added at 720.
  if (ParFormatGetProp(format, ppList) > 0 && ParFormatGetProp(format, ppFirstIndent) < 0 && left > 0 &&
      left != UndefinedProp) {
    const int32_t tabIndex = ParFormatGetProp(format, ppTabTable);
    TTabTable tabs;
    if (tabIndex > 0) {
      // The paragraph's stops are copied before one is added, because the table behind an index
      // may be used by other paragraphs. Intern returns the index of the extended set, which goes
      // into the copied format alone.
      const TTabTable& own = GetTabManager().Get(tabIndex);
      for (int i = 0; i < own.Count(); ++i) AddPackedTabStop(tabs, own.Stop(i));
    }
    // A stop already at the indent is kept as it is, so no position gets two stops.
    if (!TabListHasPos(tabs, left)) {
      AddTabStop(tabs, left, taList, tlNone);
      SortTabStops(tabs);
      ParFormatSetProp(format, ppTabTable, GetTabManager().Intern(tabs));
    }
  }
  // A drop cap counts only when the paragraph is written from its first character and outside a
  // table. Its format is kept because it is written twice over: as the frame's now, and as the
  // paragraph's own once the field's end mark arrives.
  FDropCap = start == 0 && !table ? DocFormats(FDoc).GetDropCapField(index) : nullptr;
  if (FDropCap) {
    FDropCapFormat = format;
    WriteDropCapFormat(*FDropCap, format);
  } else {
    WriteParFormat(format);
  }
  WriteParText(par, index, start, end);
  // A range may stop before the drop cap's end mark, so the pointer is cleared here and cannot
  // reach the next paragraph.
  FDropCap = nullptr;
}

void TRtfWriter::WriteDropCapFormat(const TField& dropCap, const TParFormat& format) {
  const TDropCapSettings s = GetDropCapSettings(dropCap);
  // Starts from a clean paragraph format. Each property written below is also set in FPar, so that
  // FPar keeps describing the output.
  WriteKeyword(kw_pard);
  FPar = FDefaultPar;
  // \slmult0 makes the height a measure in twips and not a multiple of single spacing.
  WriteWord("\\sl" + std::to_string(s.Height) + "\\slmult0");
  ParFormatSetProp(FPar, ppLineSpacing, s.Height);
  ParFormatSetProp(FPar, ppLineRule, 0);
  const int32_t left = ParFormatGetProp(format, ppLeftIndent);
  const int32_t indent = left == UndefinedProp ? 0 : left;
  WriteKeywordNum(kw_li, indent);
  ParFormatSetProp(FPar, ppLeftIndent, indent);
  // The frame comes first on the page, so it carries the paragraph's page break;
  // EndDropCapParagraph takes the break out of the text's format.
  if (ParFormatGetProp(format, ppPageBreakBefore) == 1) {
    WriteKeyword(kw_pagebb);
    ParFormatSetProp(FPar, ppPageBreakBefore, 1);
  }
  // Three lines and position 1 give \keepn\pvpara\dropcapli3\dropcapt1. \keepn holds the letter on
  // the page of the text it belongs to.
  WriteWord("\\keepn\\pvpara\\dropcapli" + std::to_string(s.Lines) + "\\dropcapt" + std::to_string(s.Position));
  ParFormatSetProp(FPar, ppKeepWithNext, 1);
  if (s.Position == dcInMargin) WriteWord("\\phpg");
  if (s.Distance > 0)
    WriteWord("\\dxfrtext" + std::to_string(s.Distance) + "\\dfrmtxtx" + std::to_string(s.Distance) + "\\dfrmtxty0");
}

void TRtfWriter::EndDropCapParagraph() {
  // \par ends the frame's paragraph and \pard removes the frame, after which the paragraph's own
  // format can be written as a difference from the default.
  WriteKeyword(kw_par);
  WriteKeyword(kw_pard);
  TParFormat own = FDropCapFormat;
  // The break was already written with the frame. Left in, it would push the text onto another
  // page, away from its initial.
  ParFormatCopyProp(own, FDefaultPar, ppPageBreakBefore);
  WriteParFormatDiff(own, FDefaultPar);
  FPar = own;
  FDropCap = nullptr;
}

void TRtfWriter::WriteListText(TPar& par) {
  // The caller must have checked HasListLabel, as the label is used without a test. An empty label
  // writes no group at all.
  TPar& label = *par.ListLabel;
  if (label.Text->Length() == 0) return;
  OpenGroupKeyword(kw_listtext);
  // A closing brace takes the reader back to the format before the group. The writer's idea of
  // that format is saved here and put back at the end, or later differences would be measured from
  // the label's format.
  const TCharFormat savedChar = FChar;
  const TParFormat savedPar = FPar;
  const int savedSlot = FSlot;
  TPar* savedCurrent = FCurrentPar;
  ResetFormat();
  FPar = par.Format;
  // The index -1 keeps the label out of everything that asks for a place in the document, such as
  // its section or story.
  WriteParText(label, -1, 0, -1);
  FChar = savedChar;
  FPar = savedPar;
  FSlot = savedSlot;
  FCurrentPar = savedCurrent;
  WriteText("}");
}

void TRtfWriter::WriteNoteSeparators() {
  static constexpr TRtfKeyword Words[4] = {kw_ftnsep, kw_ftnsepc, kw_aftnsep, kw_aftnsepc};
  // Runs through footnote separator, footnote continuation, endnote separator, endnote
  // continuation. With NoteSeparators at 1, the first two groups hold their separator character
  // and the last two just an empty paragraph.
  for (int n = 0; n < 4; ++n) {
    OpenStarGroup(Words[n]);
    WriteKeyword(kw_pard);
    WriteKeyword(kw_plain);
    if (DocNotes(FDoc).NoteSeparators & (n < 2 ? 0x01 : 0x02)) WriteKeyword(n % 2 == 0 ? kw_chftnsep : kw_chftnsepc);
    WriteParMark();
    WriteText("}");
  }
}

// Works in two passes over one buffer: the first gathers the character format in force at the
// start, the second writes text, objects, fields and format changes. ci counts characters and
// objects; format codes and field marks take no place in it.
void TRtfWriter::WriteParText(TPar& par, int32_t index, int32_t start, int32_t end) {
  FCurrentPar = &par;
  // Tidied first: the field index, which the field ends below may rebuild,
  // tidies the paragraphs it reads, and the walk must not see its buffer
  // change under it.
  if (index >= 0) par.Normalize();
  // A range that ends at the paragraph's end (the last paragraph of a
  // whole document) writes it whole, its shape anchors with it.
  const bool whole = start == 0 && (end < 0 || end >= par.CharCount);
  const bool marks = !(FContext.Options.Flags & sfNoFieldMarks);
  // The character format at the start: the codes before the first written
  // character applied to the default format.  Written from its beginning,
  // the paragraph's leading field starts are written at once.
  uint8_t* const text = par.Text->Data();
  const uint8_t* p = text;
  const uint8_t* e = p + par.Text->Length();
  int32_t ci = 0;
  TCharFormat startFormat = FDefaultChar;
  while (p < e) {
    if (IsCodeAt(p)) {
      const uint8_t code = CodeAt(p);
      if (IsFormatCode(code)) {
        // A format code is itself the number of the property it sets, so it serves as the index.
        startFormat[code] = CodeValueAt(p);
        p += InlineCodeSize;
        continue;
      }
      // A field that starts exactly where the range does is left to the second pass, which writes
      // it.
      if (code == icFieldStart && start > 0 && ci >= start) break;
      if (IsFieldMark(code) && start == 0) {
        TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
        // An end mark stops this pass, so that the format gathered so far is written before the
        // field is closed.
        if (code == icFieldEnd) break;
        if (field && marks && (whole || field->Kind != fkShapeAnchor))
          WriteFieldMark(code, *field, par, index, static_cast<int32_t>(p - text));
        p += InlineCodeSize;
        continue;
      }
      // With a later start, marks passed over here are not written. A field opened here never
      // enters FOpenFields, and WriteFieldMark later ignores its end.
      if (IsFieldMark(code)) {
        p += InlineCodeSize;
        continue;
      }
    }
    // Codes standing right before the first written character have been applied by now, since the
    // test comes after them.
    if (ci >= start) break;
    ++ci;
    p += ItemSizeAt(p);
  }
  WriteCharFormatDiff(startFormat);

  // A run of format codes that a later run undoes is written as a group.
  bool groupOpen = false;
  bool afterItem = false;  // a character or object was written last
  TCharFormat groupSaved{};
  int groupSlot = FSlot;
  // With end at 5, the walk stops once five characters or objects are counted, but field ends
  // directly behind the fifth are still written so that their groups close.
  for (; p < e && (end < 0 || ci < end || (IsCodeAt(p) && CodeAt(p) == icFieldEnd)); p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) {
      ++ci;
      afterItem = true;
      // While a SYMBOL field is open its result text is counted but not written.
      if (FInSymbolField) continue;
      WriteChar(CharAt(p));
      // The note's body must stand right behind its reference character, so it is written as soon
      // as that character is out.
      if (FPendingNote) WriteNote();
      continue;
    }
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    if (IsFormatCode(code)) {
      const uint8_t* runEnd = p;
      while (runEnd < e && IsCodeAt(runEnd) && IsFormatCode(CodeAt(runEnd))) runEnd += InlineCodeSize;
      // CanGroupRun has made sure that the first run after the brace is the one that undoes the
      // group, so none of its codes need writing.
      if (groupOpen) {
        // The run that undoes the group's formats: the brace does it.
        WriteText("}");
        FChar = groupSaved;
        FSlot = groupSlot;
        groupOpen = false;
        // Stands on the run's last code, because the loop's own step then moves past it.
        p = runEnd - InlineCodeSize;
        continue;
      }
      // For a bold stretch in plain text, this gives ab{\b cd}ef instead of switching bold off
      // with a second word.
      if (afterItem && CanGroupRun(p, runEnd, e)) {
        groupSaved = FChar;
        groupSlot = FSlot;
        WriteText("{");
        WriteFormatRun(p, runEnd);
        groupOpen = true;
        afterItem = false;
        p = runEnd - InlineCodeSize;
        continue;
      }
      afterItem = false;
      WriteFormatRun(p, runEnd);
      p = runEnd - InlineCodeSize;
      continue;
    }
    if (end >= 0 && ci >= end && code != icFieldEnd) break;
    if (IsFieldMark(code)) {
      TField* field = TField::FromHandle(static_cast<uint32_t>(value));
      // Skipped marks are left before the group is closed, so they do not break up a run of
      // formats. A shape anchor is written only with its whole paragraph.
      if (!field || !marks || (!whole && field->Kind == fkShapeAnchor)) continue;
      // A group of formats cannot stay open across a field's braces.
      if (groupOpen) {
        WriteText("}");
        FChar = groupSaved;
        FSlot = groupSlot;
        groupOpen = false;
      }
      afterItem = false;
      WriteFieldMark(code, *field, par, index, static_cast<int32_t>(p - text));
      continue;
    }
    if (!IsObjectCode(code)) continue;
    ++ci;
    afterItem = true;
    switch (code) {
      case icSpecialChar:
        // The low byte of the value is the special character.
        switch (value & 0xFF) {
          case chParMark: WriteParMark(); break;
          case chColumnBreak: WriteKeyword(kw_column); break;
          case chLineBreak: WriteKeyword(kw_line); break;
          case chPageBreak: WriteKeyword(kw_page); break;
          case chTab: WriteKeyword(kw_tab); break;
          case chNonBreakingSpace: WriteText("\\~"); break;
          case chNonBreakingHyphen: WriteText("\\_"); break;
          case chOptionalHyphen: WriteText("\\-"); break;
          case chNoteReference: WriteKeyword(kw_chftn); break;
          default: break;
        }
        break;
      case icSectionBreak: {
        // RTF states a section's properties at its start, while the model hangs them on the break
        // that ends it. So \sect closes the old section and the next one's properties follow at
        // once. Only the break kind comes from the ending section, which holds how the following
        // one begins.
        WriteKeyword(kw_sect);
        WriteKeyword(kw_sectd);
        const TSection* next =
            index >= 0 && index + 1 < DocCore(FDoc).ParCount() ? DocSections(FDoc).GetSectionOfPar(index + 1) : nullptr;
        if (next) WriteSectionProps(*next, false);
        if (const TSection* ending = TSection::FromHandle(static_cast<uint32_t>(value))) WriteSectionBreakKind(*ending);
        break;
      }
      case icCellEnd:
        WriteKeyword(kw_cell);
        // A range that ends in a cell ends the row there.
        if (index >= 0 && index == FLastPar && FContext.WithTables && !(FContext.Options.Flags & sfNoRowEnd)) {
          // The row-end paragraph lies beyond the range, so the row is closed here. \pard then
          // leaves the table, and FPar follows it.
          WriteKeyword(kw_row);
          WriteKeyword(kw_pard);
          FPar = FDefaultPar;
          if (!(FContext.Options.Flags & sfNoRowPar)) WriteParMark();
        }
        break;
      case icRowEnd: WriteKeyword(kw_row); break;
      case icShape:
        if (InShapeFieldResult()) {
          if (const TShape* shape = TShape::FromHandle(static_cast<uint32_t>(value))) WriteShapeFieldPicture(*shape);
        } else {
          WritePicture(static_cast<uint32_t>(value));
        }
        break;
      default: break;
    }
    // The reference mark of an automatically numbered note is a special character, so the note
    // follows it here. Other objects leave the note waiting.
    if (code == icSpecialChar && FPendingNote && !FInSymbolField) WriteNote();
  }
  // The range may end before the run that would have closed the group; the brace is then written
  // here, with the saved state put back.
  if (groupOpen) {
    WriteText("}");
    FChar = groupSaved;
    FSlot = groupSlot;
  }
  // RTF readers ignore a bare line break, so this adds nothing to the text.
  if (!FRawBytes) WriteText("\r\n");
}

// A run of format codes between two characters sets each property to the
// value of its last code there; the order of the codes says nothing, so the
// properties that change are written in property order.  Two texts with the
// same formats are written alike however edits placed their codes.
void TRtfWriter::WriteFormatRun(const uint8_t* p, const uint8_t* runEnd) {
  // With bold off, a run that sets bold on and then off again ends where it began and writes
  // nothing. A change of character style is not written here.
  TCharFormat wanted = FChar;
  for (const uint8_t* q = p; q < runEnd; q += InlineCodeSize) wanted[CodeAt(q)] = CodeValueAt(q);
  for (int prop = 0; prop < CharPropCount; ++prop)
    if (prop != cpCharStyle && wanted[prop] != FChar[prop]) WriteCharProp(prop, wanted[prop]);
}

// True when the format codes from p to runEnd are undone, after some
// characters or objects of the same paragraph, by the next run of format
// codes, which sets each of their properties back to its current value and
// nothing else.  Paragraph ends and field marks end the search.
bool TRtfWriter::CanGroupRun(const uint8_t* p, const uint8_t* runEnd, const uint8_t* e) const {
  // Marks the properties that the run sets. Each mark must be cleared by the next run for the
  // group to be allowed.
  bool marked[CharPropCount] = {};
  for (const uint8_t* q = p; q < runEnd; q += InlineCodeSize) marked[CodeAt(q)] = true;
  const uint8_t* q = runEnd;
  while (q < e) {
    if (!IsCodeAt(q)) {
      q += 2;
      continue;
    }
    const uint8_t code = CodeAt(q);
    // Tabs, line breaks and the like may stand inside the group, as may inline pictures. Cell ends
    // and section breaks stop the search along with paragraph marks and field marks.
    if ((code == icSpecialChar && (CodeValueAt(q) & 0xFF) != chParMark) || code == icShape) {
      q += InlineCodeSize;
      continue;
    }
    break;
  }
  // With nothing between the two runs there is no text to put in a group.
  if (q == runEnd) return false;
  for (; q < e && IsCodeAt(q) && IsFormatCode(CodeAt(q)); q += InlineCodeSize) {
    const uint8_t code = CodeAt(q);
    // FChar still holds the values from before the run, because the caller asks before it writes.
    // A property the run did not set, or a value other than the old one, rules the group out.
    if (!marked[code] || CodeValueAt(q) != FChar[code]) return false;
    // Clearing the mark also refuses a property that the undoing run sets twice.
    marked[code] = false;
  }
  // If the run sets bold and italic and the next one takes back only bold, italic is still marked
  // and the braces would end it too early.
  for (const bool m : marked)
    if (m) return false;
  return true;
}

void TRtfWriter::WriteRowDefinition(const TTableRow& row, int firstCell, int lastCell) {
  const TRowDefinition& def = row.Def;
  const int count = def.CellCount();
  const std::vector<int32_t> edges = WrittenCellEdges(FDoc, def);
  const bool fullWidth = firstCell == 0 && lastCell == count - 1;
  // Moves the written cells to the row's left edge. With Left at -100 and edges at 1900 and 3900,
  // starting at cell 1 gives a shift of 2000, and that cell ends at 1900.
  const int32_t shift = firstCell > 0 ? edges[firstCell - 1] - def.Left : 0;
  // \trowd clears the definition of the row before, which is why properties at their defaults can
  // be left out below.
  WriteKeyword(kw_trowd);
  if (def.Header) WriteKeyword(kw_trhdr);
  if (def.Keep) WriteKeyword(kw_trkeep);
  if (def.Alignment == 1) WriteKeyword(kw_trqc);
  if (def.Alignment == 2) WriteKeyword(kw_trqr);
  auto defined = [](int32_t v) { return v != UndefinedProp; };
  if (defined(def.Padding[0])) WriteKeywordNum(kw_trgaph, def.Padding[0]);
  WriteKeywordNum(kw_trleft, def.Left);
  if (def.Height != 0) WriteKeywordNum(kw_trrh, def.Height);
  // A preferred width is a percentage whatever kind the row names.
  const int32_t widthKind = def.PreferredWidth != 0 ? PreferredWidthPercent : def.PreferredWidthType;
  // The preferred width is that of the complete row, so a row cut by the range goes out without
  // it.
  if (widthKind != 0 && fullWidth) {
    WriteKeywordNum(kw_trftswidth, widthKind);
    if (widthKind == PreferredWidthPercent) WriteKeywordNum(kw_trwwidth, def.PreferredWidth);
  }
  // Automatic and undefined colours get no word; the others are written as their place in the
  // colour table.
  if (def.BgColor != AutoColor && defined(def.BgColor)) WriteKeywordNum(kw_trcbpat, FContext.ColorIndex(def.BgColor));
  if (def.PatternColor != AutoColor && defined(def.PatternColor))
    WriteKeywordNum(kw_trcfpat, FContext.ColorIndex(def.PatternColor));
  if (defined(def.Shading)) WriteKeywordNum(kw_trshdng, def.Shading);
  static constexpr struct {
    TRtfKeyword Unit, Word;
    int Side;
  } Paddings[] = {{kw_trpaddfb, kw_trpaddb, 3},
                  {kw_trpaddfl, kw_trpaddl, 0},
                  {kw_trpaddfr, kw_trpaddr, 2},
                  {kw_trpaddft, kw_trpaddt, 1}};
  for (const auto& pad : Paddings) {
    if (!defined(def.Padding[pad.Side])) continue;
    // The unit must go with the measure, as readers ignore a padding without one; 3 stands for
    // twips.
    WriteKeywordNum(pad.Unit, 3);
    WriteKeywordNum(pad.Word, def.Padding[pad.Side]);
  }
  // A row without cells arrives with a last cell of -1 or 0; the test against count keeps the loop
  // out of the empty list in both cases.
  for (int n = firstCell; n <= lastCell && n < count; ++n) {
    const TTableCell& cell = def.Cells[n];
    if (cell.MergeFirst)
      WriteKeyword(kw_clvmgf);
    else if (cell.Merged)
      WriteKeyword(kw_clvmrg);
    if (cell.RelativeWidth) WriteKeyword(kw_clrltvwdth);
    WriteBorderSide(kw_clbrdrt, cell.Borders[1], false);
    WriteBorderSide(kw_clbrdrl, cell.Borders[0], false);
    WriteBorderSide(kw_clbrdrb, cell.Borders[3], false);
    WriteBorderSide(kw_clbrdrr, cell.Borders[2], false);
    static constexpr struct {
      TRtfKeyword Word, Unit;
      int Side;
    } CellPaddings[] = {
        {kw_clpadl, kw_clpadfl, 1}, {kw_clpadt, kw_clpadft, 0}, {kw_clpadb, kw_clpadfb, 3}, {kw_clpadr, kw_clpadfr, 2}};
    for (const auto& pad : CellPaddings) {
      if (!defined(cell.Padding[pad.Side])) continue;
      WriteKeywordNum(pad.Word, cell.Padding[pad.Side]);
      WriteKeywordNum(pad.Unit, 3);
    }
    if (cell.VertAlign == 1) WriteKeyword(kw_clvertalc);
    if (cell.VertAlign == 2) WriteKeyword(kw_clvertalb);
    if (cell.BgColor != AutoColor && defined(cell.BgColor))
      WriteKeywordNum(kw_clcbpat, FContext.ColorIndex(cell.BgColor));
    if (cell.PatternColor != AutoColor && defined(cell.PatternColor))
      WriteKeywordNum(kw_clcfpat, FContext.ColorIndex(cell.PatternColor));
    if (cell.Shading >= 0) WriteKeywordNum(kw_clshdng, cell.Shading);
    // \cellx ends the definition of a cell, so merging, borders, padding and shading have to be
    // written before it.
    WriteKeywordNum(kw_cellx, edges[n] - shift);
  }
}

// ---------------------------------------------------------------------------
// Sections

void TRtfWriter::WriteSectionProps(const TSection& section, bool first) {
  // With first set, the sizes go out as document words, which hold for all sections. Later
  // sections write section words, and only where they differ.
  const TPageParams& g = section.PageParams;
  TPageParams base;
  if (first) {
    PageParamsClear(base);
  } else {
    // Later sections are compared with the section at the start of the range. If there is none,
    // the section is compared with itself and no size is written.
    const TSection* s = DocSections(FDoc).GetSectionOfPar(FFirstPar);
    base = s ? s->PageParams : g;
  }
  auto measure = [&](int32_t value, int32_t baseValue, TRtfKeyword docWord, TRtfKeyword sectionWord) {
    // A first section 12240 wide writes \paperw12240. A later one of the same width writes
    // nothing, and one of 15840 writes \pgwsxn15840.
    if (first || value != baseValue) WriteKeywordNum(first ? docWord : sectionWord, value);
  };
  measure(g.PageWidth, base.PageWidth, kw_paperw, kw_pgwsxn);
  measure(g.PageHeight, base.PageHeight, kw_paperh, kw_pghsxn);
  measure(g.LeftMargin, base.LeftMargin, kw_margl, kw_marglsxn);
  measure(g.RightMargin, base.RightMargin, kw_margr, kw_margrsxn);
  measure(g.TopMargin, base.TopMargin, kw_margt, kw_margtsxn);
  measure(g.BottomMargin, base.BottomMargin, kw_margb, kw_margbsxn);
  if (g.Orientation == 1) WriteKeyword(kw_lndscpsxn);
  // Mirrored margins, like facing pages below, are settings of the whole document in RTF and go
  // out with the first section alone.
  if (first && g.MirrorMargins) WriteKeyword(kw_margmirror);
  // 720 twips is RTF's own default for both distances, so it needs no word.
  if (g.HeaderDistance != 720) WriteKeywordNum(kw_headery, g.HeaderDistance);
  if (g.FooterDistance != 720) WriteKeywordNum(kw_footery, g.FooterDistance);
  if (first && g.OddEvenHeaders) WriteKeyword(kw_facingp);
  if (g.TitlePage) WriteKeyword(kw_titlepg);
  if (g.NoEndnotes == 0) WriteKeyword(kw_endnhere);

  switch (section.PageNumberFormat) {
    case 0: WriteKeyword(kw_pgndec); break;
    case 2: WriteKeyword(kw_pgnucltr); break;
    case 3: WriteKeyword(kw_pgnlcrm); break;
    case 4: WriteKeyword(kw_pgnucrm); break;
    default: WriteKeyword(kw_pgnlcltr); break;
  }
  // -1 means that numbering runs on from the section before; any other value is the number to
  // restart at.
  if (section.PageNumberStart == -1) {
    WriteKeyword(kw_pgncont);
  } else {
    WriteKeyword(kw_pgnrestart);
    WriteKeywordNum(kw_pgnstarts, section.PageNumberStart);
  }

  const TSectionProps& props = section.Props;
  if (props.ColumnCount > 1) {
    WriteKeywordNum(kw_cols, props.ColumnCount);
    if (props.Spacing != 720) WriteKeywordNum(kw_colsx, props.Spacing);
    if (!props.EqualWidth) {
      // Reads at most MaxColumns entries. \colno counts from 1, and the last column has no gap
      // behind it, so its spacing is left out.
      const int count = std::min(props.ColumnCount, MaxColumns);
      for (int i = 0; i < count; ++i) {
        WriteKeywordNum(kw_colno, i + 1);
        WriteKeywordNum(kw_colw, props.Columns[i].Width);
        if (i + 1 < count) WriteKeywordNum(kw_colsr, props.Columns[i].Spacing);
      }
    }
    if (props.LineBetween == 1) WriteKeyword(kw_linebetcol);
  }

  // Header and footer groups belong to the section's properties and have to stand before its text.
  WriteSectionHeaders(section, first);

  const TNoteSettings& fn = section.Footnotes;
  if (fn.Position == 1) WriteKeyword(kw_sftnbj);
  if (fn.Position == 2) WriteKeyword(kw_sftntj);
  WriteKeywordNum(kw_sftnstart, fn.StartNumber);
  WriteKeyword(fn.Restart == 0 ? kw_sftnrstcont : fn.Restart == 1 ? kw_sftnrestart : kw_sftnrstpg);
  static constexpr TRtfKeyword FootnoteFormats[] = {kw_sftnnar, kw_sftnnruc, kw_sftnnrlc, kw_sftnnauc, kw_sftnnalc};
  // The number format is the index into the table, 0 to 4; 9 has its own word, and 5 to 8 write
  // none.
  if (fn.NumberFormat <= 4) WriteKeyword(FootnoteFormats[fn.NumberFormat]);
  if (fn.NumberFormat == 9) WriteKeyword(kw_sftnnchi);
  const TNoteSettings& en = section.Endnotes;
  WriteKeywordNum(kw_saftnstart, en.StartNumber);
  // Endnotes have no restart on each page, so only these two values have a word.
  if (en.Restart == 0) WriteKeyword(kw_saftnrstcont);
  if (en.Restart == 1) WriteKeyword(kw_saftnrestart);
  static constexpr TRtfKeyword EndnoteFormats[] = {kw_saftnnar, kw_saftnnruc, kw_saftnnrlc, kw_saftnnauc, kw_saftnnalc};
  if (en.NumberFormat <= 4) WriteKeyword(EndnoteFormats[en.NumberFormat]);
  if (en.NumberFormat == 9) WriteKeyword(kw_saftnnchi);

  if (g.LineNumberStep > 0) {
    WriteKeywordNum(kw_linemod, g.LineNumberStep);
    if (g.LineNumberDistance != 0) WriteKeywordNum(kw_linex, g.LineNumberDistance);
    if (g.LineNumberStart > 1) WriteKeywordNum(kw_linestarts, g.LineNumberStart);
    if (g.LineNumberRestart == 1) WriteKeyword(kw_linerestart);
    if (g.LineNumberRestart == 2) WriteKeyword(kw_linecont);
  }
  if (section.EndsInRange(FContext.Options.Range)) WriteKeyword(kw_sectfullsaved);
}

void TRtfWriter::WriteSectionBreakKind(const TSection& section) {
  // Kinds not listed write nothing, which after \sectd leaves RTF's default of a new page.
  switch (section.Props.BreakKind) {
    case sbContinuous: WriteKeyword(kw_sbknone); break;
    case sbEvenPage: WriteKeyword(kw_sbkeven); break;
    case sbOddPage: WriteKeyword(kw_sbkodd); break;
    default: break;
  }
}

void TRtfWriter::WriteStory(TRtfKeyword word, TField* field, bool noteBody) {
  TTextRange r;
  DocFields(FDoc).GetFieldRange(field, r);
  // Checked before the group is opened, so a container without a usable range leaves no brace
  // behind.
  if (r.Start.Pos.Par < 0 || r.End.Pos.Par < r.Start.Pos.Par || r.End.Pos.Par >= DocCore(FDoc).ParCount()) return;
  const TCharFormat savedChar = FChar;
  const TParFormat savedPar = FPar;
  const int savedSlot = FSlot;
  const int32_t savedFirst = FFirstPar, savedLast = FLastPar;
  const bool savedInStory = FInStory;
  // While this is set, WriteNote and WriteSectionHeaders return at once, so no note or header is
  // written inside another story.
  FInStory = true;
  // WriteParagraph and the cell-end code compare paragraphs with these two, so inside a story they
  // must be the story's bounds.
  FFirstPar = r.Start.Pos.Par;
  FLastPar = r.End.Pos.Par;
  OpenGroupKeyword(word);
  // \ftnalt turns the footnote group into an endnote.
  if (noteBody && field->NoteClass == 1) WriteKeyword(kw_ftnalt);
  ResetFormat();
  for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) {
    // A note's last paragraph goes without its mark.
    const bool last = p == r.End.Pos.Par;
    // A last paragraph of length 6 is written up to 5, which leaves out its mark. The lower bound
    // keeps an empty one from giving -1, which would mean the whole text.
    WriteParagraph(p, 0, noteBody && last ? std::max(0, DocCore(FDoc).GetParLength(p) - 1) : -1);
  }
  WriteText("}");
  // Matches what the closing brace does in the reader. FCurrentPar is not among the saved members;
  // a caller in the middle of a paragraph, such as WriteNote, keeps it itself.
  FChar = savedChar;
  FPar = savedPar;
  FSlot = savedSlot;
  FFirstPar = savedFirst;
  FLastPar = savedLast;
  FInStory = savedInStory;
}

void TRtfWriter::WriteSectionHeaders(const TSection& section, bool first) {
  // Only a section that ends within the range brings its headers and footers.
  if (FInStory || !section.EndsInRange(FContext.Options.Range)) return;
  // A container of one empty paragraph is left out of the first section.
  const auto wanted = [&](TField* container) {
    // In later sections even an empty container is written, because a section without a header
    // group takes over the one before it.
    return container && !(first && IsOneEmptyParagraph(FDoc, container));
  };
  const auto pair = [&](int odd, int even, TRtfKeyword plain, TRtfKeyword right, TRtfKeyword left) {
    TField* oddContainer = section.HeadersFooters[odd];
    TField* evenContainer = section.HeadersFooters[even];
    // With no even-page container the odd one serves all pages as \header. With one, the odd pages
    // get \headerr and the even ones \headerl.
    if (!wanted(evenContainer)) {
      if (wanted(oddContainer)) WriteStory(plain, oddContainer, false);
      return;
    }
    if (wanted(oddContainer)) WriteStory(right, oddContainer, false);
    WriteStory(left, evenContainer, false);
  };
  pair(hfHeader, hfEvenHeader, kw_header, kw_headerr, kw_headerl);
  if (wanted(section.HeadersFooters[hfFirstHeader]))
    WriteStory(kw_headerf, section.HeadersFooters[hfFirstHeader], false);
  pair(hfFooter, hfEvenFooter, kw_footer, kw_footerr, kw_footerl);
  if (wanted(section.HeadersFooters[hfFirstFooter]))
    WriteStory(kw_footerf, section.HeadersFooters[hfFirstFooter], false);
}

// ---------------------------------------------------------------------------
// Fields, bookmarks, notes and shape anchors

void TRtfWriter::PushFormatState() { FStates.push_back({FChar, FSlot, FPar}); }

// Back to the state before a field's braces: the character properties that
// the field's result changed are written again (the result's formats stay
// in force behind the field), and the paragraph format against the popped
// one.
void TRtfWriter::PopFormatState() {
  // Nothing was pushed, so there is no earlier state to return to.
  if (FStates.empty()) return;
  const TFormatState popped = FStates.back();
  FStates.pop_back();
  const TCharFormat current = FChar;
  // The field's braces have just taken the reader back to this format, so the differences are
  // measured from it. If the result switched bold on, bold is off again here and gets written once
  // more.
  FChar = popped.Char;
  FSlot = popped.Slot;
  for (int prop = CharPropCount - 1; prop >= 0; --prop)
    if (prop != cpCharStyle && current[prop] != popped.Char[prop]) WriteCharProp(prop, current[prop]);
  // Takes over the character style too, which the loop passes by.
  FChar = current;
  const TParFormat currentPar = FPar;
  FPar = popped.Par;
  // The paragraph's own format is the one that must hold behind the field, so it is written
  // against the popped one.
  if (FCurrentPar) {
    WriteParFormat(FCurrentPar->Format);
    FPar = FCurrentPar->Format;
  } else {
    FPar = currentPar;
  }
}

void TRtfWriter::WriteStarString(TRtfKeyword word, std::u16string_view text) {
  OpenStarGroup(word);
  // The space ends the control word, so it does not become part of the name.
  WriteText(" ");
  WriteEscaped(text);
  WriteText("}");
}

void TRtfWriter::WriteFieldMark(uint8_t code, TField& field, TPar& par, int32_t index, int32_t byteOffset) {
  if (FContext.Options.Flags & sfNoFieldMarks) return;
  // Used only for end marks; adding to the list below may invalidate it.
  const auto open = std::find(FOpenFields.begin(), FOpenFields.end(), &field);
  if (code == icFieldStart) {
    FOpenFields.push_back(&field);
  } else {
    if (open == FOpenFields.end()) return;  // its start lies before the range
    // Erased wherever it stands and not just at the back, since bookmarks may overlap. Each end
    // mark shortens the list, which is what lets the closing loop in WriteBody finish.
    FOpenFields.erase(open);
  }
  const bool start = code == icFieldStart;
  switch (field.Kind) {
    case fkField:
      if (start)
        WriteFieldStart(field, par, byteOffset);
      else
        WriteFieldEnd(field, index);
      break;
    case fkBookmark:
      if (!(field.Flags & 0x02)) WriteStarString(start ? kw_bkmkstart : kw_bkmkend, field.Code);
      break;
    case fkNoteReference:
      if (start) {
        // The note itself waits until its reference character has been written.
        FPendingNote = &field;
        WriteKeywordNum(kw_cs, FFootnoteRefStyle + (field.NoteClass == 1 ? 1 : 0));
      } else {
        // No reference character came between the two marks, so the note is written before the
        // field closes.
        if (FPendingNote) WriteNote();
        WriteKeywordNum(kw_cs, FDefaultParaFontStyle);
      }
      break;
    case fkNoteNumber: {
      // A list label has no index and counts as main text, where a note number gets no reference
      // style.
      const int story = index >= 0 ? DocCore(FDoc).GetStoryOfPar(index) : stMain;
      if (story != stFootnotes && story != stEndnotes) break;
      if (start)
        WriteKeywordNum(kw_cs, FFootnoteRefStyle + (story == stEndnotes ? 1 : 0));
      else
        WriteKeywordNum(kw_cs, FDefaultParaFontStyle);
      break;
    }
    case fkShapeAnchor:
      if (start)
        if (const TShape* shape = TShape::FromHandle(field.Object)) WriteShape(*shape, index);
      break;
    case fkDropCap:
      // Compared by address, so only the drop cap that WriteParagraph prepared ends the frame.
      if (!start && &field == FDropCap) EndDropCapParagraph();
      break;
    default: break;
  }
}

bool TRtfWriter::InShapeFieldResult() const {
  // Bookmarks and other marks between are passed over; the first real field from the inside
  // decides.
  for (auto it = FOpenFields.rbegin(); it != FOpenFields.rend(); ++it)
    if ((*it)->Kind == fkField) return (*it)->TypeId == ftShape;
  return false;
}

void TRtfWriter::WriteFieldStart(TField& field, TPar& par, int32_t byteOffset) {
  // The format before the field is put in force first, so that the state pushed is the one the
  // closing braces bring back.
  const TCharFormat outer = CharFormatAtByte(*par.Text, byteOffset);
  WriteCharFormatDiff(outer);
  PushFormatState();
  WriteText("{");
  // The result's own format: the format codes right behind the start
  // count.
  const uint8_t* text = par.Text->Data();
  // Moves past the format codes right behind the start mark; the format there is what the result
  // begins with.
  int32_t past = byteOffset + InlineCodeSize;
  while (past < par.Text->Length() && IsCodeAt(text + past) && IsFormatCode(CodeAt(text + past)))
    past += InlineCodeSize;
  TCharFormat inner = CharFormatAtByte(*par.Text, past);
  const int32_t innerFont = inner[cpFont];
  // The font is held back from this difference and written inside the result group, because the
  // instruction is to stay in the outer font.
  inner[cpFont] = FChar[cpFont];
  WriteCharFormatDiff(inner);
  inner[cpFont] = innerFont;
  WriteText("{");
  WriteKeyword(kw_field);
  OpenStarGroup(kw_fldinst);
  WriteText("{");
  WriteKeywordNum(kw_f, FontNumber(outer[cpFont]));
  const uint8_t type = field.TypeId;
  if ((type == 21 || type == 22 || type == 23 || type == 31 || type == 32) &&
      inner[cpLanguage] != outer[cpLanguage])
    WriteKeywordNum(kw_lang, inner[cpLanguage]);
  WriteText("  ");
  for (const char16_t c : field.Code) {
    if (c >= 0x80)
      WriteUnicodeChar(c);
    else
      WriteChar(c);
  }
  WriteText(" }}");
  // Four groups are open when this method returns: the outer brace, \field, \fldrslt and the brace
  // inside it. WriteFieldEnd closes exactly those four.
  OpenGroupKeyword(kw_fldrslt);
  WriteText("{");
  WriteKeywordNum(kw_f, FontNumber(inner[cpFont]));
  // Records the font just written, so that the result's text is compared with the right one.
  FChar[cpFont] = inner[cpFont];
  FInSymbolField = type == ftSymbol;
}

void TRtfWriter::WriteFieldEnd(TField& field, int32_t index) {
  FInSymbolField = false;
  WriteText("}}}}");
  // Must follow the braces, as it writes again what they have undone.
  PopFormatState();
  // List labels and the fields that WriteBody closes at the range's end pass -1 and need no
  // section words.
  if (index < 0) return;
  // A field that began in an earlier section repeats the section of the
  // text that follows it: the next paragraph's when the field ends behind
  // the paragraph's last character; a field that ends before a section
  // break is followed by the break, which is still its section's.
  int32_t next = index;
  if (next + 1 < DocCore(FDoc).ParCount() && GetParEndChar(*DocCore(FDoc).GetPar(next)) != 0) {
    TTextRange r;
    DocFields(FDoc).GetFieldRange(&field, r);
    if (r.End.Pos.Par == index && r.End.Pos.Offset >= DocCore(FDoc).GetParLength(index)) ++next;
    if (r.Start.Pos.Par < 0 || r.Start.Pos.Par >= DocCore(FDoc).ParCount()) return;
    const TSection* here = DocSections(FDoc).GetSectionOfPar(next);
    const TSection* started = DocSections(FDoc).GetSectionOfPar(r.Start.Pos.Par);
    // A field that starts in section 1 and ends within section 2 writes section 2's properties,
    // with the break kind that section 1 holds.
    if (here && started && here != started && DocCore(FDoc).GetStoryOfPar(next) == stMain) {
      WriteKeyword(kw_sectd);
      WriteSectionProps(*here, false);
      WriteSectionBreakKind(*started);
    }
  }
}

void TRtfWriter::WriteNote() {
  TField* reference = FPendingNote;
  // Cleared before the body is written, because WriteParText checks it after each character and
  // would come back here for the same note.
  FPendingNote = nullptr;
  if (!reference || !reference->Link || FInStory) return;
  // Writing the body makes its paragraphs current. The paragraph around the reference is put back,
  // since PopFormatState relies on it.
  TPar* current = FCurrentPar;
  WriteStory(kw_footnote, reference->Link, true);
  FCurrentPar = current;
}

void TRtfWriter::WriteShape(const TShape& shape, int32_t anchorPar) {
  const TShapeProps& props = shape.Props;
  const TRect& pos = props.Position;
  // INT32_MIN in left or top marks a position that was never stored; the shape's rectangle is used
  // instead.
  const bool stored = pos.Left != INT32_MIN && pos.Top != INT32_MIN;
  const TRect rect = stored ? pos : shape.Rectangle;
  WriteText("{");
  WriteKeyword(kw_shp);
  OpenStarGroup(kw_shpinst);
  WriteKeywordNum(kw_shpleft, rect.Left);
  WriteKeywordNum(kw_shptop, rect.Top);
  WriteKeywordNum(kw_shpright, rect.Right);
  WriteKeywordNum(kw_shpbottom, rect.Bottom);
  const TRect& page = shape.Rectangle;
  if (page.Right > page.Left && page.Bottom > page.Top) {
    const int32_t relH = props.GetProp(spPosRelH), relV = props.GetProp(spPosRelV);
    // The two axes are tested apart: with relH at 2 and relV at 0, only the top and bottom page
    // positions are written.
    if (relH < 1 || relH > 3) {
      WriteKeywordNum(kw_shpleftpg, page.Left);
      WriteKeywordNum(kw_shprightpg, page.Right);
    }
    if (relV < 1 || relV > 3) {
      WriteKeywordNum(kw_shptoppg, page.Top);
      WriteKeywordNum(kw_shpbottompg, page.Bottom);
    }
  }
  WriteKeywordNum(kw_shpfhdr, anchorPar >= 0 && DocCore(FDoc).GetStoryOfPar(anchorPar) == stHeadersFooters ? 1 : 0);
  WriteKeywordNum(kw_shpwr, props.WrapKind);
  WriteKeywordNum(kw_shpwrk, props.WrapSide);
  WriteKeywordNum(kw_shpz, props.ZOrder);
  // Tells readers to take the position's bases from the shape properties that follow and not from
  // the older \shpbx and \shpby words.
  WriteWord("\\shpbxignore\\shpbyignore");
  WriteShapeProperties(shape);
  WriteText("}}");
}

// An inline picture in the result of a SHAPE field is the field's shape: a
// shape group of the picture's size (a bare picture there is the fallback
// that readers of the field skip).
void TRtfWriter::WriteShapeFieldPicture(const TShape& shape) {
  const TSize scale = shape.GetScale();
  WriteText("{");
  WriteKeyword(kw_shp);
  OpenStarGroup(kw_shpinst);
  WriteKeywordNum(kw_shpleft, 0);
  WriteKeywordNum(kw_shptop, 0);
  // The scale is a percentage: a width of 3000 at 150 gives 4500. The product is formed in 64
  // bits, as it could overflow 32 before the division.
  WriteKeywordNum(kw_shpright, static_cast<int32_t>(int64_t{shape.Props.PictureWidth} * scale.cx / 100));
  WriteKeywordNum(kw_shpbottom, static_cast<int32_t>(int64_t{shape.Props.PictureHeight} * scale.cy / 100));
  WriteShapeProperties(shape);
  WriteText("}}");
}

void TRtfWriter::WriteShapeProperties(const TShape& shape) {
  const TShapeProps& props = shape.Props;
  // The picture and the wrap polygon stand at their places in id order.
  std::vector<std::pair<int32_t, int32_t>> pairs = props.Pairs();
  // The 0 is a placeholder: the loop recognises both added ids and writes their content from the
  // shape.
  pairs.emplace_back(spPib, 0);
  if (props.HasWrapPolygon()) pairs.emplace_back(spWrapPolygonVertices, 0);
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [id, value] : pairs) {
    WriteText("{");
    WriteKeyword(kw_sp);
    const std::string name = ShapePropNameById(id);
    if (!name.empty()) {
      OpenGroupKeyword(kw_sn);
      WriteText(" ");
      WriteText(name);
      WriteText("}");
    }
    if (id == spPib) {
      WriteText("{\\sv ");
      // Called without the picture's own properties, which are written here as properties of the
      // shape.
      WritePicture(shape.Handle(), false);
      WriteText("}");
    } else {
      std::string text;
      if (id == spWrapPolygonVertices) {
        const auto& points = props.WrapPolygon;
        // The first point is repeated at the end to close the outline, hence the count of one
        // more. The triangle (0,0), (100,0), (0,100) gives 8;4;(0,0);(100,0);(0,100);(0,0). At
        // least one point must exist.
        text = "8;" + std::to_string(points.size() + 1);
        for (const TWrapPoint& pt : points) text += ";(" + std::to_string(pt.X) + "," + std::to_string(pt.Y) + ")";
        text += ";(" + std::to_string(points[0].X) + "," + std::to_string(points[0].Y) + ")";
      } else {
        text = std::to_string(value);
      }
      OpenGroupKeyword(kw_sv);
      WriteText(" ");
      WriteText(text);
      WriteText("}");
    }
    WriteText("}");
  }
}
