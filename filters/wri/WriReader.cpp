/*
 * Turns a Windows Write file into paragraphs of the context's document. The text is one run of
 * bytes from offset 128, and its formats lie apart from it, in pages of property runs that each
 * say at which file offset they end. Two such chains, one for characters and one for paragraphs,
 * are moved along as the text position passes their run ends, and the formats they give are
 * applied to the text that follows. Damage found on the way ends the read, and ReadWri turns it
 * into false and an error message.
 */
#include "filters/wri/WriReader.h"

#include "foundation/seams/SeamRegistry.h"

#include <algorithm>
#include <array>
#include <vector>

#include "document/files/pipeline/FormatDetection.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/BoundedReader.h"
#include "platform/base/CodePages.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr size_t PageSize = 128;
constexpr uint16_t IdentPlain = 0xBE31, IdentWithObjects = 0xBE32, ToolWord = 0xAB00;
constexpr int MaxWriTabs = 14;

// Not owned: the registered inserter must outlive the reads that use it.
TWriPictureInserter* gPictureInserter = nullptr;

struct TFontEntry {
  int32_t Handle;
  int CodePage;
};

class TWriReader {
 public:
  TWriReader(TReaderContext& context) : FContext(context), FIn(context.In) {}

  // The order is fixed: the fonts need the page numbers from the header, and the character runs in
  // the text look fonts up by number.
  void Read() {
    ReadHeader();
    ReadFonts();
    ReadText();
  }

 private:
  // A 128-byte page of the file; refuses pages outside it.
  TBoundedReader Page(uint32_t page) const {
    if (page >= FPageCount) FIn.Fail("page " + std::to_string(page) + " outside the document");
    return FIn.Sub(page * PageSize, PageSize);
  }

  void ReadHeader() {
    TBoundedReader h = FIn.Sub(0, PageSize);
    const uint16_t ident = h.U16LE();
    h.Seek(4);
    if ((ident != IdentPlain && ident != IdentWithObjects) || h.U16LE() != ToolWord) FIn.Fail("not a Write document");
    h.Seek(0x0E);
    FTextEnd = h.U32LE();
    h.Seek(0x12);
    FParaPage = h.U16LE();
    // The tables after the paragraph pages: footnotes, section, section
    // table, page table and fonts, each page number the next table's when
    // the table is absent.
    uint32_t tables[5];
    h.Seek(0x14);
    for (uint32_t& t : tables) t = h.U16LE();
    FFontPage = tables[4];
    h.Seek(0x60);
    const uint16_t pages = h.U16LE();
    // Programs other than Write may leave the page count 0: the file's
    // size gives it then.
    const size_t wholePages = FIn.Size() / PageSize;
    FPageCount = static_cast<uint32_t>(pages == 0 ? wholePages : std::min<size_t>(pages, wholePages));
    if (FPageCount == 0) FIn.Fail("no pages");
    // The text end is a file offset, not a length, so an empty text ends at 128.
    if (FTextEnd < PageSize || FTextEnd > FPageCount * PageSize) FIn.Fail("text end outside the document");
    // Each chain of property pages ends where the next table begins.
    FChars.EndPage = FParaPage > 0 && FParaPage < FPageCount ? FParaPage : FPageCount;
    // The paragraph pages end at the lowest table page above their own start. With paragraph pages
    // from 10 and tables at 12, 12, 12, 12 and 13, the chain stops before page 12.
    FPara.EndPage = FPageCount;
    for (uint32_t t : tables)
      if (t > FParaPage && t < FPara.EndPage) FPara.EndPage = t;
  }

  void ReadFonts() {
    if (FFontPage >= FPageCount) return;
    TBoundedReader r = FIn.Sub(FFontPage * PageSize, FIn.Size() - FFontPage * PageSize);
    const uint16_t count = r.U16LE();
    while (FFonts.size() < count && !r.AtEnd()) {
      const size_t at = r.Position();
      const uint16_t cb = r.U16LE();
      if (cb == 0) break;
      // This mark means that the entries go on at the next page. The reader starts on a page
      // boundary, so a mark at offset 100 leads to offset 128.
      if (cb == 0xFFFF) {
        r.Seek(std::min(r.Size(), (at / PageSize + 1) * PageSize));
        continue;
      }
      r.U8();  // family
      std::string name;
      while (name.size() < 33 && !r.AtEnd()) {
        const uint8_t c = r.U8();
        if (c == 0) break;
        name += static_cast<char>(c);
      }
      std::u16string wide = CodePageToUtf16(name, 1252);
      TRegFont* font = FindFontByName(wide, DEFAULT_CHARSET);
      // The index in this list is the font number used by character runs. A font that is not found
      // must therefore still take its place, with handle 0.
      FFonts.push_back({font ? font->Handle : 0, CodePageOfFontName(name)});
      // The length does not count its own two bytes. Going by it, not by the end of the name,
      // passes over whatever follows the name.
      r.Seek(std::min(r.Size(), at + static_cast<size_t>(cb) + 2));
    }
  }

  static int CodePageOfFontName(const std::string& name) {
    std::string lower = LowerCaseAscii(name);
    auto ends = [&](std::string_view suffix) {
      return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (ends(" baltic")) return 1257;
    if (ends(" tur")) return 1254;
    if (ends(" greek")) return 1253;
    if (ends(" cyr")) return 1251;
    if (ends(" ce")) return 1250;
    return 1252;
  }

  // The next FOD of a chain of property pages: its run end and its FPROP.
  struct TFodChain {
    uint32_t Page = 0;
    // Starting at -1 makes the first call of NextFod take entry 0.
    int32_t Fod = -1;
    // The file offset just after the run's last byte.
    uint32_t RunEnd = 0;
    uint16_t Prop = 0;
    bool Started = false;  // a FOD was read
    uint32_t EndPage = 0;  // the first page after the chain
  };

  // Moves to the next FOD, on the next page when this one's are used up;
  // false when the pages end.
  bool NextFod(TFodChain& chain, std::vector<uint8_t>& fprop) {
    int32_t next = chain.Fod + 1;
    while (true) {
      TBoundedReader page = Page(chain.Page);
      page.Seek(127);
      const uint8_t cfod = page.U8();
      // Entry n takes six bytes from 4 + 6n and the last byte of the page is the count, so 20
      // entries fit: entry 19 ends at 124, entry 20 would end at 130.
      if (next < cfod && 4 + 6 * (next + 1) <= 127) {
        chain.Fod = next;
        page.Seek(4 + 6 * static_cast<size_t>(next));
        const uint32_t lim = page.U32LE();
        const uint16_t bfprop = page.U16LE();
        // Run ends must rise strictly, because the loops that skip runs rely on each step moving
        // forward.
        if (chain.Started && lim <= chain.RunEnd) FIn.Fail("property runs out of order");
        chain.Started = true;
        chain.RunEnd = lim;
        chain.Prop = bfprop;
        fprop.clear();
        // 0xFFFF means no stored properties: fprop stays empty and the callers use their defaults.
        if (bfprop != 0xFFFF) {
          // The offset counts from byte 4. With 100 the length byte is at 104, and at most 22
          // property bytes may follow it.
          if (4 + static_cast<size_t>(bfprop) >= 127) FIn.Fail("property offset outside its page");
          page.Seek(4 + bfprop);
          const uint8_t cch = page.U8();
          if (page.Position() + cch > 127) FIn.Fail("property runs past its page");
          const uint8_t* bytes = page.Block(cch);
          fprop.assign(bytes, bytes + cch);
        }
        return true;
      }
      // On false RunEnd is left as it was, so the callers set it to the text end themselves.
      if (chain.Page + 1 >= std::min(chain.EndPage, FPageCount)) return false;
      ++chain.Page;
      next = 0;
    }
  }

  void NextParaRun() {
    std::vector<uint8_t> fprop;
    const uint16_t previous = FPara.Prop;
    const bool first = !FPara.Started;
    if (!NextFod(FPara, fprop)) {
      FPara.RunEnd = FTextEnd;  // the last format holds to the end
      return;
    }
    if (!first && FPara.Prop == previous && FPara.Prop != 0xFFFF) return;
    std::array<uint8_t, 78> pap{};
    pap[0] = 61;
    pap[2] = 30;
    pap[10] = 240 & 0xFF;
    pap[11] = 240 >> 8;
    // Stored properties may be shorter than the full record; they replace only its beginning and
    // the defaults above stand for the rest.
    std::copy_n(fprop.begin(), std::min(fprop.size(), pap.size()), pap.begin());
    // Signed, as indents may be negative: bytes 30 FD in hex give -720.
    auto i16 = [&](size_t at) { return static_cast<int16_t>(pap[at] | pap[at + 1] << 8); };
    FRhc = pap[16];
    TParFormat f = GetDefaultParFormat();
    ParFormatSetPropClamped(f, ppAlignment, pap[1] & 3);
    ParFormatSetPropClamped(f, ppRightIndent, i16(4));
    ParFormatSetPropClamped(f, ppLeftIndent, i16(6));
    ParFormatSetPropClamped(f, ppFirstIndent, i16(8));
    ParFormatSetPropClamped(f, ppLineSpacing, i16(10));
    if (pap[22] | pap[23]) {
      TTabTable tabs;
      // The 14 tab stops of four bytes each fill the record exactly, from 22 to 78; a position of
      // 0 ends the list early.
      for (int t = 0; t < MaxWriTabs; ++t) {
        const size_t at = 22 + 4 * static_cast<size_t>(t);
        const uint16_t pos = static_cast<uint16_t>(pap[at] | pap[at + 1] << 8);
        if (pos == 0) break;
        AddTabStop(tabs, pos, (pap[at + 2] & 7) ? taDecimal : taLeft, tlNone);
      }
      SortTabStops(tabs);
      ParFormatSetPropClamped(f, ppTabTable, GetTabManager().Intern(tabs));
    }
    FParFormat = f;
  }

  // Reads the next character run; true when its format differs.
  bool NextCharRun() {
    std::vector<uint8_t> fprop;
    if (!NextFod(FChars, fprop)) {
      FChars.RunEnd = FTextEnd;
      return false;
    }
    TCharFormat f = FContext.DefaultCharFormat;
    int codePage = 1252;
    if (FChars.Prop != 0xFFFF) {
      std::array<uint8_t, 6> chp = {1, 0, 24, 0, 0, 0};
      std::copy_n(fprop.begin(), std::min(fprop.size(), chp.size()), chp.begin());
      // The font number is split: six low bits in byte 1, above bold and italic, and three high
      // bits in byte 4. Byte 1 = 0x0D is bold with font 3; with byte 4 = 1 it is font 67.
      const uint32_t fontNumber = (chp[1] >> 2) | (static_cast<uint32_t>(chp[4] & 7) << 6);
      // A number without a font entry keeps the default font and code page 1252.
      if (fontNumber < FFonts.size()) {
        f[cpFont] = FFonts[fontNumber].Handle;
        codePage = FFonts[fontNumber].CodePage;
      }
      f[cpSize] = chp[2];
      f[cpBold] = chp[1] & 1;
      f[cpItalic] = (chp[1] >> 1) & 1;
      f[cpUnderline] = chp[3] & 1;
      const int8_t position = static_cast<int8_t>(chp[5]);
      f[cpScript] = position > 0 ? 1 : position < 0 ? 2 : 0;
    }
    SetCodePage(codePage);
    const bool changed = !CharFormatsEqual(f, FCharFormat);
    FPrevCharFormat = FCharFormat;
    FCharFormat = f;
    return changed;
  }

  void SetCodePage(int codePage) {
    if (codePage == FCodePage) return;
    FCodePage = codePage;
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[static_cast<size_t>(b)] = static_cast<char>(b);
    const std::u16string decoded = CodePageToUtf16(all, codePage);
    // One table entry per byte value lets the text loop decode by index; values the code page
    // gives nothing for become U+FFFD.
    for (size_t b = 0; b < 256; ++b) FDecode[b] = b < decoded.size() ? decoded[b] : u'\uFFFD';
  }

  void AppendChangedCodes(const TCharFormat& from, const TCharFormat& to) {
    for (int n = CharPropCount - 1; n >= 0; --n)
      if (to[n] != from[n]) FContext.CurrentPar->AppendCode(static_cast<uint8_t>(n), to[n]);
  }

  void AdvanceCharRuns(uint32_t pos) {
    // One step of the text may pass several runs. At position 300, with runs ending at 200, 250
    // and 400, two more are read, and each writes only its difference from the one before.
    while (pos >= FChars.RunEnd && pos < FTextEnd) {
      const TCharFormat before = FCharFormat;
      if (NextCharRun()) AppendChangedCodes(before, FCharFormat);
      if (FChars.RunEnd >= FTextEnd) break;
    }
  }

  void SkipSpecialParas(uint32_t& pos) {
    while (pos < FTextEnd && (FRhc & 0x16)) {
      if ((FRhc & 0x10) && !(FRhc & 0x06)) InsertPicture(pos);
      // Without this check a run ending at or before the position would never let the loop
      // advance.
      if (FPara.RunEnd <= pos) FIn.Fail("paragraph run ends before its text");
      pos = FPara.RunEnd;
      if (pos < FTextEnd) NextParaRun();
      AdvanceCharRuns(pos);
    }
  }

  void InsertPicture(uint32_t pos) {
    TBoundedReader h = FIn.Sub(pos, std::min<size_t>(FPara.RunEnd, FTextEnd) - pos);
    const uint16_t mode = h.U16LE();
    // Nothing is inserted for these two modes; the caller still skips the paragraph's bytes.
    if (mode == 227 || mode == 228) return;
    TWriPicture picture;
    picture.MappingMode = mode & 0x0F;
    picture.ExtentX = h.I16LE();
    picture.ExtentY = h.I16LE();
    h.Seek(10);
    picture.WidthTwips = h.I16LE();
    picture.HeightTwips = h.I16LE();
    h.Seek(32);
    const uint32_t size = h.U32LE();
    // The file holds tenths of a percent: 1000 becomes 100, and fractions are cut off.
    picture.ScaleX = h.U16LE() / 10;
    picture.ScaleY = h.U16LE() / 10;
    h.Seek(40);
    picture.Data = h.String(h.CheckCount(size, 1));
    if (gPictureInserter) gPictureInserter->InsertPicture(FContext, picture);
  }

  void ReadText() {
    FCharFormat = FContext.DefaultCharFormat;
    SetCodePage(1252);
    // Character pages start at the first page boundary at or after the text: a text end of 300
    // gives page 3.
    FChars.Page = static_cast<uint32_t>((FTextEnd + PageSize - 1) / PageSize);
    FPara.Page = FParaPage;
    NextParaRun();
    NextCharRun();
    uint32_t pos = PageSize;
    SkipSpecialParas(pos);
    AppendChangedCodes(FContext.DefaultCharFormat, FCharFormat);
    std::u16string run;
    // Pending text must be written before a mark or a format code is appended, or it would land
    // behind it.
    auto flush = [&] {
      if (!run.empty()) AppendTextToParagraph(FContext, run);
      run.clear();
    };
    while (pos < FTextEnd) {
      const uint8_t b = FIn.Data()[pos];
      ++pos;
      if (b == 13) {
        flush();
        AppendSpecialChar(FContext, chParMark);
        // Set before NextParaRun below replaces FParFormat with the format of the next paragraph.
        FContext.CurrentPar->Format = FParFormat;
        AppendReaderParagraph(FContext);
        ++pos;  // Write stores CR LF
        if (FPara.RunEnd < FTextEnd && pos >= FPara.RunEnd) NextParaRun();
        SkipSpecialParas(pos);
        // Codes in a new paragraph start from the default format, so a bold run that goes on
        // across the mark writes its bold code again.
        AppendChangedCodes(FContext.DefaultCharFormat, FCharFormat);
      } else if (b == 9 || b == 12) {
        flush();
        AppendSpecialChar(FContext, b == 9 ? chTab : chPageBreak);
      } else if (b >= 32) {
        // Control bytes not handled above are dropped.
        run += FDecode[b];
      }
      if (pos >= FChars.RunEnd && pos < FTextEnd) {
        flush();
        AdvanceCharRuns(pos);
      }
    }
    flush();
    // The last paragraph has no mark to trigger this in the loop.
    FContext.CurrentPar->Format = FParFormat;
  }

  TReaderContext& FContext;
  TBoundedReader& FIn;
  uint32_t FTextEnd = 0;
  uint32_t FParaPage = 0;
  uint32_t FFontPage = 0;
  uint32_t FPageCount = 0;
  std::vector<TFontEntry> FFonts;
  TFodChain FPara, FChars;
  uint8_t FRhc = 0;
  TParFormat FParFormat = GetDefaultParFormat();
  TCharFormat FCharFormat{};
  TCharFormat FPrevCharFormat{};
  int FCodePage = 0;
  std::array<char16_t, 256> FDecode{};
};

}  // namespace

bool IsWriDocument(std::string_view bytes) { return IsWriHeader(bytes); }

bool ReadWri(TReaderContext& context, bool propertiesOnly) {
  if (propertiesOnly) return true;
  try {
    TWriReader(context).Read();
    return true;
  } catch (const Exception& e) {
    // Paragraphs added before the error are not taken back here.
    context.Error = e.Message;
    return false;
  }
}

void SetWriPictureInserter(TWriPictureInserter* inserter) { gPictureInserter = inserter; }
KST_SEAM("WriPictureInserter", [] { return gPictureInserter == nullptr; });
