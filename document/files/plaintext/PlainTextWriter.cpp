/*
 * Turns a stretch of the document into encoded text, paragraph by paragraph. WritePlainText
 * settles the range, adds the byte order mark for a file and hands each paragraph to
 * WritePlainTextParagraph, which clamps the offsets and maps the document's special characters.
 * Characters and breaks go through EncodeTextChar, and output is only appended, so text already in
 * the buffer stays.
 */
#include "document/files/plaintext/PlainTextWriter.h"

#include <algorithm>

#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextPositions.h"

namespace {

// Each half of a break is encoded on its own: CR LF takes two bytes in a code page and four in
// UTF-16.
void WriteLineBreak(std::string& out, TTextEncoding encoding, TLineBreakStyle style) {
  switch (style) {
    case lbCr: EncodeTextChar(out, 13, encoding); break;
    case lbLf: EncodeTextChar(out, 10, encoding); break;
    case lbLfCr:
      EncodeTextChar(out, 10, encoding);
      EncodeTextChar(out, 13, encoding);
      break;
    default:
      EncodeTextChar(out, 13, encoding);
      EncodeTextChar(out, 10, encoding);
      break;
  }
}

// A cell end does not count as a break, so a range that ends in a table cell keeps its last
// character.
bool EndsWithBreak(TDoc& doc, int32_t par) {
  const int32_t length = DocCore(doc).GetParLength(par);
  if (length == 0) return false;
  const char16_t last = DocCore(doc).GetParChar(par, length - 1);
  return last == chParMark || last == chSectionBreak;
}

}  // namespace

void WritePlainTextParagraph(TDoc& doc, int32_t par, int32_t first, int32_t end, TTextEncoding encoding,
                             TLineBreakStyle style, std::string& out) {
  TPar& p = *DocCore(doc).GetPar(par);
  TParText text(p);
  const int32_t length = p.CharCount;
  first = std::clamp(first, 0, length);
  // With first as the lower bound, an end before the start gives an empty range, as when
  // WritePlainText drops the final mark of a range that starts behind it.
  end = std::clamp(end, first, length);
  for (int32_t i = first; i < end; ++i) {
    char32_t c = text.Text[i];
    switch (c) {
      case chParMark:
      case chSectionBreak:
      case chColumnBreak:
      case chLineBreak: WriteLineBreak(out, encoding, style); continue;
      case chCellEnd: {
        // The last cell of a row is known by the next paragraph starting with a row end. It gets
        // the line break and other cells a tab, so cells a and b give a, tab, b, break, and the
        // row end itself adds nothing.
        const bool rowFollows = par + 1 < DocCore(doc).ParCount() && DocCore(doc).GetParLength(par + 1) > 0 &&
                                DocCore(doc).GetParChar(par + 1, 0) == chRowEnd && par != DocCore(doc).ParCount() - 1;
        if (rowFollows) {
          WriteLineBreak(out, encoding, style);
        } else {
          EncodeTextChar(out, 9, encoding);
        }
        continue;
      }
      case chRowEnd:
      case chNoteReference: continue;
      case chPageBreak: c = 12; break;
      case chShape: c = 32; break;
      case chNonBreakingSpace: c = 0xA0; break;
      case chNonBreakingHyphen: c = 0x10; break;
      case chOptionalHyphen: c = 0xAD; break;
      default: break;
    }
    // A surrogate pair must reach the encoder as one character: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < end) {
      const char32_t low = text.Text[i + 1];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    EncodeTextChar(out, c, encoding);
  }
}

int32_t WritePlainText(TDoc& doc, const TTextRange* range, TTextEncoding encoding, TLineBreakStyle style,
                       std::string& out, bool toFile) {
  try {
    TTextPos start{0, 0}, end{};
    if (range) {
      start = range->Start.Pos;
      end = range->End.Pos;
    } else {
      end.Par = std::max(DocCore(doc).GetStoryEnd(stMain), 0);
      end.Offset = DocCore(doc).GetParLength(end.Par);
    }
    if (DocCore(doc).ParCount() == 0) return 0;
    // The end is clamped first because it is the upper limit for the start.
    end.Par = std::clamp(end.Par, 0, DocCore(doc).ParCount() - 1);
    start.Par = std::clamp(start.Par, 0, end.Par);
    // MaxInt stands for the end of the paragraph; the real length is needed before the final mark
    // can be recognised below.
    if (end.Offset == MaxInt) end.Offset = DocCore(doc).GetParLength(end.Par);
    if (toFile) {
      out += ByteOrderMark(encoding);
      // The final paragraph mark is not written.
      if (end.Offset == DocCore(doc).GetParLength(end.Par) && EndsWithBreak(doc, end.Par)) --end.Offset;
    }
    for (int32_t par = start.Par; par <= end.Par; ++par) {
      const int32_t first = par == start.Par ? start.Offset : 0;
      const int32_t last = par == end.Par ? end.Offset : DocCore(doc).GetParLength(par);
      WritePlainTextParagraph(doc, par, first, last, encoding, style, out);
    }
    return 0;
  } catch (...) {
    // Whatever was appended before the exception remains in out.
    return 2;
  }
}
