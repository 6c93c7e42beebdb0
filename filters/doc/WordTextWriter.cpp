// The Word 97 writer's text: the characters of the main text from file
// position 0x600, cut into character and paragraph runs whose property
// blocks are packed into 512-byte pages, the bin tables of those pages, the
// list-cache page, the piece table and the section table.
#include <algorithm>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordWriteContext.h"
#include "foundation/core/Memory.h"

namespace wordwrite {

namespace {

// Windows-1252 at 0x80 to 0x9F, its five unassigned places taken as
// themselves.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a character, -1 when it has none.
int Cp1252Byte(char16_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return ch;
  for (int i = 0; i < 32; ++i)
    if (Cp1252High[i] == ch) return 0x80 + i;
  return -1;
}

constexpr uint32_t ChpEntrySize = 1, PapEntrySize = 13;

// The page's bytes: boundaries, entries, blocks and the run count.
std::array<uint8_t, PageSize> FinishPage(const TFkpPage& page, bool paragraph) {
  std::array<uint8_t, PageSize> bytes = page.Bytes;
  const size_t runs = page.Runs();
  for (size_t i = 0; i < page.Fcs.size(); ++i) Set32(bytes.data() + 4 * i, page.Fcs[i]);
  const size_t entries = 4 * (runs + 1);
  const uint32_t entrySize = paragraph ? PapEntrySize : ChpEntrySize;
  for (size_t i = 0; i < runs; ++i) {
    uint8_t* entry = bytes.data() + entries + i * entrySize;
    std::fill(entry, entry + entrySize, 0);
    entry[0] = page.Offsets[i];
  }
  bytes[PageSize - 1] = static_cast<uint8_t>(runs);
  return bytes;
}

void AddRun(TWordWriteContext& c, bool paragraph, uint32_t firstFc, uint32_t lastFc, const std::string& block) {
  TFkpPage& page = paragraph ? c.PapPage : c.ChpPage;
  std::vector<std::array<uint8_t, PageSize>>& pages = paragraph ? c.PapPages : c.ChpPages;
  const uint32_t entrySize = paragraph ? PapEntrySize : ChpEntrySize;
  // Where the boundaries and entries end with one more run.
  auto tableEnd = [&](const TFkpPage& p) {
    const size_t runs = p.Runs() + 1;
    return static_cast<uint32_t>(4 * (runs + 1) + runs * entrySize);
  };
  const bool empty = block.empty();
  uint8_t offset = 0;
  // A block already stored in the page is shared.
  if (!empty && page.Runs() > 0) {
    for (size_t i = 0; i < page.Runs() && offset == 0; ++i) {
      const uint32_t at = page.Offsets[i] * 2u;
      if (at != 0 && at + block.size() <= PageSize &&
          std::equal(block.begin(), block.end(), page.Bytes.begin() + at,
                     [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
        offset = page.Offsets[i];
    }
    if (offset != 0 && tableEnd(page) > page.BlockTop) offset = 0;
  }
  if (offset == 0 && !empty) {
    uint32_t at = (page.BlockTop - static_cast<uint32_t>(block.size())) & ~1u;
    if (page.Runs() > 0 && (block.size() > page.BlockTop || tableEnd(page) > at)) {
      pages.push_back(FinishPage(page, paragraph));
      page = TFkpPage{};
      at = (page.BlockTop - static_cast<uint32_t>(block.size())) & ~1u;
    }
    std::copy(block.begin(), block.end(), page.Bytes.begin() + at);
    page.BlockTop = at;
    offset = static_cast<uint8_t>(at / 2);
  } else if (offset == 0 && page.Runs() > 0 && tableEnd(page) > page.BlockTop) {
    pages.push_back(FinishPage(page, paragraph));
    page = TFkpPage{};
  }
  if (page.Fcs.empty()) page.Fcs.push_back(firstFc);
  page.Fcs.push_back(lastFc);
  page.Offsets.push_back(offset);
}

// The text is 8-bit when every character, and every character of the
// fields' codes, has a Windows-1252 byte.
bool IsTextEightBit(const TDoc& doc) {
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
    const TPar& par = *DocCore(doc).GetPar(p);
    const uint8_t* q = par.Text->Data();
    const uint8_t* e = q + par.Text->Length();
    for (; q < e; q += ItemSizeAt(q)) {
      if (!IsCodeAt(q)) {
        if (Cp1252Byte(CharAt(q)) < 0) return false;
        continue;
      }
      if (CodeAt(q) != icFieldStart) continue;
      const TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
      if (!field || field->Kind != fkField) continue;
      for (const char16_t ch : field->Code)
        if (Cp1252Byte(ch) < 0) return false;
    }
  }
  return true;
}

// The paragraph block of a paragraph just written (or of a stand-alone
// mark), from its format or the one given, with a drop cap's sprms.
std::string ParagraphBlock(TWordWriteContext& c, const TPar& par, const TParFormat* format = nullptr,
                           const TField* dropCap = nullptr) {
  TParFormat f = format ? *format : par.Format;
  const int32_t list = ParFormatGetProp(f, ppList);
  const TAutoList* autoList = list != UndefinedProp && list != 0 ? TAutoList::FromHandle(list) : nullptr;
  // A hanging list paragraph gets a list tab at its left indent.
  if (autoList) {
    const int32_t first = ParFormatGetProp(f, ppFirstIndent), left = ParFormatGetProp(f, ppLeftIndent);
    const int32_t tabs = ParFormatGetProp(f, ppTabTable);
    if (first != UndefinedProp && first < 0 && left != UndefinedProp && left > 0) {
      TTabTable table;
      if (tabs != UndefinedProp && tabs > 0) {
        const TTabTable& own = GetTabManager().Get(tabs);
        for (int i = 0; i < own.Count(); ++i) AddPackedTabStop(table, own.Stop(i));
      }
      if (!TabListHasPos(table, left)) {
        AddTabStop(table, left, 6, 0);
        SortTabStops(table);
        ParFormatSetProp(f, ppTabTable, GetTabManager().Intern(table));
      }
    }
  }
  const TParFormat own = f;
  ParFormatRemoveEqual(f, c.StylePar);
  if (autoList) {
    const int32_t level = ParFormatGetProp(own, ppListLevel);
    const TParFormat& levelFormat = autoList->Level(level == UndefinedProp ? 0 : level).ParFormat;
    for (int n = 0; n < ParPropCount; ++n)
      if (!ParFormatIsUndefined(levelFormat, n)) ParFormatCopyProp(f, own, n);
  }
  ParFormatSetProp(f, ppStyle, std::max(c.GroupStyle, 0));
  std::string block;
  EncodeParSprms(c, f, block, false);
  if (!dropCap && c.Save.WithTables && ParFormatGetProp(par.Format, ppTableLevel) > 0 && GetParEndChar(par) == chRowEnd)
    EncodeRowSprms(c, par, block);
  if (dropCap) EncodeDropCapSprms(*dropCap, block);
  if (block.size() > 480) {
    // Too long for a page: the sprms go to the Data stream.
    const std::string sprms = block.substr(2);
    auto found = c.LargePapx.find(sprms);
    if (found == c.LargePapx.end()) {
      const uint32_t at = static_cast<uint32_t>(c.Data.size());
      Put16(c.Data, static_cast<uint32_t>(sprms.size()));
      c.Data += sprms;
      found = c.LargePapx.emplace(sprms, at).first;
    }
    block.resize(2);
    Put16(block, 0x6646);
    Put32(block, found->second);
  }
  return block;
}

// The character and paragraph formats of a style for the paragraphs that
// follow (the document's own styles only; none: the writers' base records).
void SetGroupStyle(TWordWriteContext& c, int32_t styleIndex) {
  const TStyleList& styles = *DocFormats(c.Doc).Styles;
  const int32_t own = c.FirstWriterStyle >= 0 ? c.FirstWriterStyle : styles.Count();
  const int32_t style = styleIndex >= 0 && styleIndex < own ? styleIndex : (own > 0 ? 0 : -1);
  c.GroupStyle = style;
  if (style >= 0) {
    ApplyStyleChain(*styles.Style(style), &c.StyleChar, &c.StylePar, 0);
  } else {
    c.StyleChar = WriterBaseCharFormat();
    c.StylePar = WriterBaseParFormat(true);
  }
}

void WriteParagraphText(TWordWriteContext& c, TPar& par, int32_t firstChar, int32_t lastChar, bool isLast);

// The index of a paragraph's cell in its row, and the paragraph that ends
// the row (-1 when the table has no row end).
int32_t CellIndexOf(const TDoc& doc, int32_t par, int32_t& rowEnd) {
  int32_t first = par;
  while (first > 0 && ParFormatGetProp(DocCore(doc).GetPar(first - 1)->Format, ppTableLevel) > 0 &&
         GetParEndChar(*DocCore(doc).GetPar(first - 1)) != chRowEnd)
    --first;
  int32_t cell = 0;
  for (int32_t p = first; p < par; ++p)
    if (GetParEndChar(*DocCore(doc).GetPar(p)) == chCellEnd) ++cell;
  rowEnd = -1;
  for (int32_t p = par;
       p < DocCore(doc).ParCount() && ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppTableLevel) > 0; ++p)
    if (GetParEndChar(*DocCore(doc).GetPar(p)) == chRowEnd) {
      rowEnd = p;
      break;
    }
  return cell;
}

// A range of the main text that ends with a cell ends its row there: the
// row's end with the kept cells, then a paragraph mark with the properties
// of the main text's last paragraph.
void EndRowOfRange(TWordWriteContext& c, int32_t first, int32_t last) {
  TDoc& doc = c.Doc;
  const TPar& par = *DocCore(doc).GetPar(last);
  if (c.Story != 0 || !c.Save.WithTables || (c.Save.Options.Flags & (sfNoRowPar | sfNoRowEnd)) ||
      GetParEndChar(par) != chCellEnd)
    return;
  int32_t rowEnd = -1;
  c.KeptLastCell = CellIndexOf(doc, last, rowEnd);
  if (rowEnd < 0) return;
  int32_t startRowEnd = -1;
  const int32_t startCell = CellIndexOf(doc, first, startRowEnd);
  c.KeptFirstCell = startRowEnd == rowEnd ? startCell : 0;
  TPar& row = *DocCore(doc).GetPar(rowEnd);
  SetGroupStyle(c, ParFormatGetProp(row.Format, ppStyle));
  WriteParagraphText(c, row, 0, row.CharCount - 1, false);
  FlushCharRun(c);
  c.KeptFirstCell = 0;
  c.KeptLastCell = INT32_MAX;
  WriteParagraphMark(c, *DocCore(doc).GetPar(std::max(DocCore(doc).GetStoryEnd(stMain), 0)));
}

// The drop-cap letters end a paragraph of their own: the paragraph's left
// indent, page break and style with the drop cap's line height, kept with
// the next paragraph, and the drop cap's sprms.
void EndDropCapParagraph(TWordWriteContext& c, const TPar& par, const TField& dropCap) {
  c.OpenFields.erase(std::remove(c.OpenFields.begin(), c.OpenFields.end(), &dropCap), c.OpenFields.end());
  WriteChar(c, 13);
  TParFormat f = GetDefaultParFormat();
  ParFormatSetProp(f, ppLineSpacing, static_cast<int32_t>(dropCap.Object));
  ParFormatSetProp(f, ppLineRule, 0);
  ParFormatCopyProp(f, par.Format, ppLeftIndent);
  ParFormatCopyProp(f, par.Format, ppPageBreakBefore);
  ParFormatSetProp(f, ppKeepWithNext, 1);
  ParFormatCopyProp(f, par.Format, ppStyle);
  c.DropCap = &dropCap;
  WriteParagraphEnd(c, par, &f, &dropCap);
  c.DropCap = nullptr;
  c.ParStart = c.FcMac;
}

// Characters firstChar to lastChar (inclusive) of a paragraph; isLast: the
// last paragraph of the range.
void WriteParagraphText(TWordWriteContext& c, TPar& par, int32_t firstChar, int32_t lastChar, bool isLast) {
  par.Normalize();
  // From its start a paragraph is written with the marks before its first
  // character.
  const int32_t from = firstChar <= 0 ? 0 : par.CharToOffset(firstChar);
  const TCharFormat start = CharFormatAtByte(*par.Text, par.CharToOffset(firstChar));
  if (c.RunStart < c.FcMac && !CharFormatsEqual(start, c.Running)) FlushCharRun(c);
  c.Running = start;
  c.ParStart = c.FcMac;
  if (firstChar == 0 && c.Story == 0) MarkCollapsedHeading(c, par);
  const uint8_t* text = par.Text->Data();
  const int32_t size = par.Text->Length();
  int32_t to = lastChar >= firstChar ? par.OffsetAfterChar(lastChar) : from;
  // Field-end marks right behind the last character belong to it.
  while (to + InlineCodeSize <= size && IsCodeAt(text + to) && CodeAt(text + to) == icFieldEnd) to += InlineCodeSize;
  // Where the paragraph's last character ends, and the position behind its
  // mark once written: field ends written behind the mark are no part of
  // the paragraph.
  const int32_t markEnd = par.CharCount > 0 ? par.OffsetAfterChar(par.CharCount - 1) : -1;
  uint32_t afterMark = 0;
  // The drop cap at the start of a paragraph written from its start.
  const TField* dropCap = nullptr;
  if (firstChar == 0 && (par.Flags & pfDropCap)) {
    for (int32_t at = 0; at < size && IsCodeAt(text + at) && !dropCap; at += InlineCodeSize)
      if (CodeAt(text + at) == icFieldStart) {
        const TField* field = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(text + at)));
        if (field && field->Kind == fkDropCap) dropCap = field;
      }
  }
  bool hadDropCap = false;
  char16_t lastWritten = 0;
  auto put = [&](char16_t ch) {
    WriteChar(c, ch);
    lastWritten = ch;
  };
  for (int32_t at = from; at < to && at < size; at += ItemSizeAt(text + at)) {
    if (at == markEnd && (lastWritten == 13 || lastWritten == 7)) afterMark = c.FcMac;
    const uint8_t* p = text + at;
    if (!IsCodeAt(p)) {
      put(CharAt(p));
      continue;
    }
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    if (IsFormatCode(code)) {
      if (c.Running[code] != value) {
        FlushCharRun(c);
        c.Running[code] = value;
      }
      continue;
    }
    switch (code) {
      case icSpecialChar:
        switch (value & 0xFF) {
          case chParMark: put(13); break;
          case chColumnBreak: put(14); break;
          case chLineBreak: put(11); break;
          case chPageBreak: put(12); break;
          case chTab: put(9); break;
          case chNonBreakingSpace: put(160); break;
          case chNonBreakingHyphen: put(30); break;
          case chOptionalHyphen: put(31); break;
          case chNoteReference: {
            FlushCharRun(c);
            put(2);
            std::string special;
            Put16(special, 0x0855);
            Put8(special, 1);
            AddCharRunWith(c, c.Running, special);
            break;
          }
          default: break;
        }
        break;
      case icSectionBreak:
        if (isLast) {
          put(13);
        } else {
          put(12);
          c.Sections.emplace_back(CurrentCp(c), TSection::FromHandle(static_cast<uint32_t>(value)));
        }
        break;
      case icCellEnd:
      case icRowEnd: put(7); break;
      case icShape:
        if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(value))) {
          WriteInlinePicture(c, *shape);
          lastWritten = 1;
        }
        break;
      case icFieldStart:
      case icFieldEnd: {
        TField* field = TField::FromHandle(static_cast<uint32_t>(value));
        if (!field || (c.Save.Options.Flags & sfNoFieldMarks)) break;
        if (code == icFieldStart) {
          // The format codes right behind the mark are the field's own.
          c.FieldInside = c.Running;
          for (const uint8_t* q = p + InlineCodeSize; q < text + size && IsCodeAt(q); q += InlineCodeSize)
            if (IsFormatCode(CodeAt(q)))
              c.FieldInside[CodeAt(q)] = CodeValueAt(q);
            else if (!IsFieldMark(CodeAt(q)))
              break;
        }
        if (code == icFieldEnd && field == dropCap) {
          EndDropCapParagraph(c, par, *field);
          hadDropCap = true;
          lastWritten = 13;
          break;
        }
        HandleFieldMark(c, *field, code == icFieldStart);
        break;
      }
      default: break;
    }
  }
  if (afterMark == 0 && to == markEnd && (lastWritten == 13 || lastWritten == 7)) afterMark = c.FcMac;
  if (isLast) CloseOpenFields(c);
  // A range that ends inside the paragraph, or a last paragraph without its
  // mark, still ends with a paragraph mark.
  if (lastChar < par.CharCount - 1 || (isLast && lastWritten != 13 && lastWritten != 7)) {
    put(13);
    afterMark = 0;
  }
  TParFormat own = par.Format;
  if (hadDropCap) ParFormatSetProp(own, ppPageBreakBefore, UndefinedProp);
  const uint32_t trailing = afterMark != 0 ? c.FcMac - afterMark : 0;
  const std::string block = ParagraphBlock(c, par, &own);
  AddPapxRun(c, c.ParStart, c.FcMac - trailing, block);
  if (trailing > 0 && isLast) {
    // The field ends behind the last mark get a paragraph mark of their own.
    FlushCharRun(c);
    const uint32_t markStart = c.FcMac;
    WriteChar(c, 13);
    AddPapxRun(c, markStart, c.FcMac, block);
    FlushCharRun(c);
  }
}

}  // namespace

// The paragraphs of a range in groups of the same style; the number of
// characters written.
int32_t WriteRange(TWordWriteContext& c, const TTextRange& range) {
  TDoc& doc = c.Doc;
  const int32_t startCp = CurrentCp(c);
  const int32_t first = std::clamp(range.Start.Pos.Par, 0, DocCore(doc).ParCount() - 1);
  int32_t last = std::clamp(range.End.Pos.Par, first, DocCore(doc).ParCount() - 1);
  int32_t endOffset = range.End.Pos.Offset;
  // The empty paragraph behind the last paragraph mark is not written.
  if (last > first && DocCore(doc).GetPar(last)->CharCount == 0) endOffset = DocCore(doc).GetPar(--last)->CharCount;
  for (int32_t p = first; p <= last;) {
    const int32_t styleIndex = ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppStyle);
    SetGroupStyle(c, styleIndex);
    for (; p <= last && ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppStyle) == styleIndex; ++p) {
      TPar& par = *DocCore(doc).GetPar(p);
      const int32_t firstChar = p == first ? std::max(range.Start.Pos.Offset, 0) : 0;
      const int32_t lastChar = p == last ? std::min(endOffset, par.CharCount) - 1 : par.CharCount - 1;
      WriteParagraphText(c, par, firstChar, lastChar, p == last);
      ++c.Save.ParagraphCounter;
    }
    FlushCharRun(c);
  }
  if (endOffset >= DocCore(doc).GetPar(last)->CharCount) EndRowOfRange(c, first, last);
  return CurrentCp(c) - startCp;
}

namespace {

// Writes the pages of one kind and their bin table.
void WritePages(TWordWriteContext& c, const std::vector<std::array<uint8_t, PageSize>>& pages, int pair,
                uint32_t countOffset) {
  AlignTo512(c.Main);
  const uint32_t firstPage = static_cast<uint32_t>(c.Main.size() / PageSize);
  for (const auto& page : pages) c.Main.append(reinterpret_cast<const char*>(page.data()), PageSize);
  const uint32_t at = static_cast<uint32_t>(c.Table.size());
  if (!pages.empty()) {
    Put32(c.Table, Get32Le(pages.front().data()));
    for (const auto& page : pages) Put32(c.Table, Get32Le(page.data() + 4 * page[PageSize - 1]));
    for (uint32_t n = 0; n < pages.size(); ++n) Put32(c.Table, firstPage + n);
  }
  c.SetPair(pair, at, static_cast<uint32_t>(c.Table.size()) - at);
  c.SetFib32(countOffset, static_cast<uint32_t>(pages.size()));
}

}  // namespace

void WriteChar(TWordWriteContext& c, char16_t ch) {
  if (c.Shift == 0) {
    const int b = Cp1252Byte(ch);
    Put8(c.Main, static_cast<uint32_t>(b < 0 ? '?' : b));
  } else {
    Put16(c.Main, ch);
  }
  c.FcMac += 1u << c.Shift;
}

void WriteChars(TWordWriteContext& c, std::u16string_view text) {
  for (const char16_t ch : text) WriteChar(c, ch);
}

void FlushCharRun(TWordWriteContext& c) {
  if (c.RunStart >= c.FcMac) return;
  AddCharRunWith(c, c.Running, {});
}

void AddCharRunWith(TWordWriteContext& c, const TCharFormat& format, const std::string& extraSprms) {
  if (c.RunStart >= c.FcMac) return;
  TCharFormat f = format;
  CharFormatRemoveEqual(f, c.StyleChar);
  std::string sprms;
  EncodeCharSprms(c, f, sprms);
  sprms += extraSprms;
  AddChpxRun(c, c.RunStart, c.FcMac, sprms);
  c.RunStart = c.FcMac;
}

void WriteParagraphEnd(TWordWriteContext& c, const TPar& par, const TParFormat* format, const TField* dropCap) {
  AddPapxRun(c, c.ParStart, c.FcMac, ParagraphBlock(c, par, format, dropCap));
}

// A paragraph mark of its own with a paragraph's properties and the
// character format at that paragraph's end.
void WriteParagraphMark(TWordWriteContext& c, const TPar& par) {
  FlushCharRun(c);
  SetGroupStyle(c, ParFormatGetProp(par.Format, ppStyle));
  c.ParStart = c.FcMac;
  WriteChar(c, 13);
  AddPapxRun(c, c.ParStart, c.FcMac, ParagraphBlock(c, par));
  std::string sprms;
  EncodeCharSprms(c, CharFormatAtByte(*par.Text, par.Text->Length()), sprms);
  AddChpxRun(c, c.ParStart, c.FcMac, sprms);
  c.RunStart = c.FcMac;
}

void AddChpxRun(TWordWriteContext& c, uint32_t firstFc, uint32_t lastFc, const std::string& sprms) {
  std::string block;
  if (!sprms.empty()) {
    const size_t size = std::min<size_t>(sprms.size(), 255);
    Put8(block, static_cast<uint32_t>(size));
    block.append(sprms, 0, size);
  }
  AddRun(c, false, firstFc, lastFc, block);
}

void AddPapxRun(TWordWriteContext& c, uint32_t firstFc, uint32_t lastFc, const std::string& istdAndSprms) {
  std::string block;
  Put8(block, 0);
  Put8(block, static_cast<uint32_t>((istdAndSprms.size() + 1) / 2));
  block += istdAndSprms;
  if (block.size() & 1) Put8(block, 0);
  AddRun(c, true, firstFc, lastFc, block);
}

void WriteTextAndProperties(TWordWriteContext& c) {
  c.Main.assign(TextStart, '\0');
  c.FcMac = TextStart;
  c.RunStart = c.ParStart = TextStart;
  c.Shift = IsTextEightBit(c.Doc) ? 0 : 1;
  c.Running = GetDefaultCharFormat();
  c.Story = 0;
  c.StoryStart = 0;
  c.Ccp[0] = WriteRange(c, c.Range);
  const int32_t lastPar = std::clamp(c.Range.End.Pos.Par, 0, DocCore(c.Doc).ParCount() - 1);
  // The other stories, and a paragraph mark that ends them.
  c.StoryStart = c.Ccp[0];
  c.ExtraStories = true;
  bool extra = WriteNoteStory(c, 0);
  extra = WriteHeaderStory(c) || extra;
  extra = WriteNoteStory(c, 1) || extra;
  c.Story = 0;
  if (extra) WriteParagraphMark(c, *DocCore(c.Doc).GetPar(lastPar));
  c.ExtraStories = false;
  // The piece: one for the whole text.
  const int32_t total = CurrentCp(c);
  c.PieceCps = {0, static_cast<uint32_t>(total)};
  c.PieceFcs = {c.Shift == 0 ? (TextStart * 2) | 0x40000000u : TextStart};
  c.ChpPages.push_back(FinishPage(c.ChpPage, false));
  c.PapPages.push_back(FinishPage(c.PapPage, true));
  c.ChpPage = c.PapPage = TFkpPage{};
  c.Sections.emplace_back(total, DocSections(c.Doc).GetSectionOfPar(lastPar));
  c.SetFib32(28, c.FcMac);
  c.SetFib32(76, static_cast<uint32_t>(c.Ccp[0]));
  c.SetFib32(80, static_cast<uint32_t>(c.Ccp[1]));
  c.SetFib32(84, static_cast<uint32_t>(c.Ccp[2]));
  c.SetFib32(96, static_cast<uint32_t>(c.Ccp[3]));

  WriteDrawings(c);
  WriteHeaderPositions(c);
  WritePages(c, c.ChpPages, fpPlcfBteChpx, 116);
  WritePages(c, c.PapPages, fpPlcfBtePapx, 128);
  // The list cache: one page that caches nothing.
  std::array<uint8_t, PageSize> lvc{};
  Set32(lvc.data(), TextStart);
  Set32(lvc.data() + 4, c.FcMac);
  lvc[8] = 0xFE;
  lvc[508] = 2;
  lvc[509] = lvc[510] = lvc[511] = 1;
  WritePages(c, {lvc}, fpPlcfBteLvc, 140);
  WriteSectionTable(c);
  WriteShapeAnchors(c);
}

void WritePieceTable(TWordWriteContext& c) {
  std::string& t = c.Table;
  const uint32_t at = static_cast<uint32_t>(t.size());
  Put8(t, 2);
  Put32(t, static_cast<uint32_t>(12 * c.PieceCps.size() - 8));
  for (const uint32_t cp : c.PieceCps) Put32(t, cp);
  for (const uint32_t fc : c.PieceFcs) {
    Put16(t, 0);
    Put32(t, fc);
    Put16(t, 0);
  }
  c.SetPair(fpClx, at, static_cast<uint32_t>(t.size()) - at);
}

std::string EncodeSectionSprms(const TSection& s, const TSection* previous) {
  std::string o;
  auto s8 = [&o](uint16_t sprm, int32_t v) {
    Put16(o, sprm);
    Put8(o, static_cast<uint32_t>(v));
  };
  auto s16 = [&o](uint16_t sprm, int32_t v) {
    Put16(o, sprm);
    Put16(o, static_cast<uint32_t>(v));
  };
  const TPageParams& g = s.PageParams;
  if (g.Orientation == 1) s8(0x301D, 2);
  s16(0xB01F, g.PageWidth);
  s16(0xB020, g.PageHeight);
  s16(0xB021, g.LeftMargin);
  s16(0xB022, g.RightMargin);
  s16(0x9023, g.TopMargin);
  s16(0x9024, g.BottomMargin);
  if (g.HeaderDistance != 720) s16(0xB017, g.HeaderDistance);
  if (g.FooterDistance != 720) s16(0xB018, g.FooterDistance);
  if (g.TitlePage == 1) s8(0x300A, 1);
  if (g.NoEndnotes == 1) s8(0x3012, 0);
  const TSectionProps& p = s.Props;
  const int32_t columns = std::clamp(p.ColumnCount, 1, MaxColumns);
  if (columns > 1) s16(0x500B, columns - 1);
  // The model keeps the kind of the break that ends a section; Word the
  // kind of the break that starts it.
  const uint8_t kind = (previous ? previous : &s)->Props.BreakKind;
  const int32_t bkc = kind == sbContinuous ? 0 : kind == sbNextPage ? 2 : kind == sbEvenPage ? 3 : 4;
  if (bkc != 2) s8(0x3009, bkc);
  if (columns > 1) {
    if (p.EqualWidth != 1) s8(0x3005, p.EqualWidth);
    if (p.Spacing != 720) s16(0x900C, p.Spacing);
    for (int32_t n = 0; n < columns; ++n) {
      Put16(o, 0xF203);
      Put8(o, static_cast<uint32_t>(n));
      Put16(o, static_cast<uint32_t>(p.Columns[n].Width));
      Put16(o, 0xF204);
      Put8(o, static_cast<uint32_t>(n));
      Put16(o, static_cast<uint32_t>(p.Columns[n].Spacing));
    }
    if (p.LineBetween != 0) s8(0x3019, p.LineBetween);
  }
  static constexpr uint8_t Nfc[5] = {0, 4, 3, 2, 1};
  s8(0x300E, s.PageNumberFormat < 5 ? Nfc[s.PageNumberFormat] : 0);
  if (s.PageNumberStart != -1) {
    s8(0x3011, 1);
    s16(0x501C, s.PageNumberStart);
  }
  s8(0x303B, s.Footnotes.Position);
  s16(0x5040, s.Footnotes.NumberFormat);
  s16(0x503F, s.Footnotes.StartNumber);
  s8(0x303C, s.Footnotes.Restart);
  s16(0x5042, s.Endnotes.NumberFormat);
  s16(0x5041, s.Endnotes.StartNumber);
  s8(0x303E, s.Endnotes.Restart);
  if (g.LineNumberStep > 0) {
    s16(0x5015, g.LineNumberStep);
    s8(0x3013, g.LineNumberRestart);
    s16(0x9016, g.LineNumberDistance);
    s16(0x501B, g.LineNumberStart - 1);
  }
  return o;
}

void WriteSectionTable(TWordWriteContext& c) {
  std::vector<uint32_t> positions;
  const TSection* previous = nullptr;
  for (const auto& [cp, section] : c.Sections) {
    const TSection* s = section ? section : DocSections(c.Doc).GetSection(0);
    const std::string sprms = EncodeSectionSprms(*s, previous);
    positions.push_back(static_cast<uint32_t>(c.Main.size()));
    Put16(c.Main, static_cast<uint32_t>(sprms.size()));
    c.Main += sprms;
    previous = s;
  }
  std::string& t = c.Table;
  const uint32_t at = static_cast<uint32_t>(t.size());
  Put32(t, 0);
  for (const auto& pair : c.Sections) Put32(t, static_cast<uint32_t>(pair.first));
  for (const uint32_t fc : positions) {
    Put16(t, 0);
    Put32(t, fc);
    Put16(t, 0);
    Put32(t, 0);
  }
  c.SetPair(fpPlcfSed, at, static_cast<uint32_t>(t.size()) - at);
}

}  // namespace wordwrite
