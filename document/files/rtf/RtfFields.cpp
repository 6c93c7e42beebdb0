// Fields, bookmarks and index entries of the RTF reader:
//   {\field{\*\fldinst PAGE \\* Arabic}{\fldrslt 3}}
//   {\*\bkmkstart Intro}text{\*\bkmkend Intro}
//   {\xe {\v Term\:Sub}}
// A field is made from its instruction; its result is read as text between
// its start and end marks.  An instruction that names no known field makes
// none, and its result stays as plain text.
#include <algorithm>
#include <functional>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/files/readers/ReaderPictures.h"
#include "document/files/rtf/RtfReader.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "platform/base/Streams.h"

namespace {

// Plain groups nest this deep inside an index entry at most; deeper ones
// are stepped over.
constexpr int MaxIndexEntryNesting = 16;
constexpr uint8_t ftXE = 4, ftFormula = 34, ftMacroButton = 51, ftIncludePicture = 67, ftPrivate = 77;

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool SameAsciiName(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != static_cast<char16_t>(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

// Trimmed of spaces at both ends, every character below 0x20 except the
// tab removed.
std::u16string CleanInstruction(std::u16string_view text) {
  std::u16string out;
  for (const char16_t c : text)
    if (c >= 0x20 || c == u'\t') out += c;
  const size_t first = out.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  const size_t last = out.find_last_not_of(u' ');
  return out.substr(first, last - first + 1);
}

// The type of the field the instruction's first word names (the word up to
// the first space), without regard to case; 0 when it names none.
uint8_t FieldTypeOfInstruction(std::u16string_view code) {
  const std::u16string_view word = code.substr(0, code.find(u' '));
  if (word.empty() || word.size() > 40) return 0;
  for (int k = 0; k < FieldNameList.Count(); ++k) {
    const std::string& name = FieldNameList[k];
    if (name == "?" || !SameAsciiName(word, name)) continue;
    const int32_t id = ListItemId(FieldNameList, k);
    return id > 0 && id < 96 ? static_cast<uint8_t>(id) : 0;
  }
  return 0;
}

// The instruction with the canonical name of its type in place of the
// name as written, and the format words translated to English.
std::u16string CanonicalInstruction(std::u16string_view code, uint8_t type) {
  std::u16string out(code);
  std::string canonical;
  for (int k = 0; k < FieldNameList.Count(); ++k)
    if (ListItemId(FieldNameList, k) == type && FieldNameList[k] != "?" && FieldNameList[k] != "EX" &&
        FieldNameList[k] != "E") {
      canonical = FieldNameList[k];
      break;
    }
  if (!canonical.empty()) {
    size_t end = 0;
    if (type == ftFormula) {
      end = !out.empty() && out[0] == u'=' ? 1 : 0;
    } else {
      while (end < out.size() && ((out[end] >= u'A' && out[end] <= u'Z') || (out[end] >= u'a' && out[end] <= u'z')))
        ++end;
    }
    out.replace(0, end, std::u16string(canonical.begin(), canonical.end()));
  }
  TranslateFieldFormatWords(out);
  return out;
}

}  // namespace

void TRtfReader::StartField(TField* field) {
  DocFiles(FContext.Doc).ReaderOwnedObjects.emplace_back(field);
  FContext.CurrentPar->AppendCode(icFieldStart, static_cast<int32_t>(field->Handle()));
}

void TRtfReader::AppendFieldEnd(TField* field) {
  FContext.CurrentPar->AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
}

bool TRtfReader::InShapeField() const {
  for (auto it = FFieldFrames.rbegin(); it != FFieldFrames.rend(); ++it)
    if (it->Field) return it->Field->TypeId == ftShape;
  return false;
}

// ---------------------------------------------------------------------------
// Fields

void TRtfReader::ReadField() {
  FlushText();
  TFieldFrame frame;
  frame.ParCount = DocCore(FContext.Doc).ParCount();
  frame.CharCount = FContext.CurrentPar->CharCount;
  FFieldFrames.push_back(frame);
  PushState(true, gcField);
}

void TRtfReader::ReadFieldInstruction() {
  if (FFieldFrames.empty() || FFieldFrames.back().Field || SkipText()) {
    SkipGroupRest();
    return;
  }
  FlushText();
  const uint16_t flags = FFlags;
  FFlags |= rfInFieldInstruction;
  std::u16string text;
  try {
    text = ReadGroupText();
  } catch (...) {
    FFlags = flags;
    throw;
  }
  FFlags = flags;
  const std::u16string code = CleanInstruction(text);
  const uint8_t type = FieldTypeOfInstruction(code);
  if (type == 0) return;
  // No index entries and tables of contents in headers and footers.
  if ((type == ftXE || type == ftToc) &&
      ((FFlags & rfInHeaderFooter) || DocCore(FContext.Doc).Mode(mfPasteIntoHeaderFooter)))
    return;
  TField* field = NewFieldOfType(type);
  field->Code = CanonicalInstruction(code, type);
  TFieldFrame& frame = FFieldFrames.back();
  frame.StartPar = FContext.CurrentPar;
  frame.StartByte = FContext.CurrentPar->Text->Length();
  frame.ParCount = DocCore(FContext.Doc).ParCount();
  frame.CharCount = FContext.CurrentPar->CharCount;
  StartField(field);
  frame.Field = field;
}

namespace {

// Removes the start mark a field left at a byte of its paragraph.
void RemoveStartMark(TPar& par, int32_t at, const TField& field) {
  TMemory& text = *par.Text;
  if (at < 0 || at + InlineCodeSize > text.Length()) return;
  const uint8_t* p = text.Data() + at;
  if (!IsCodeAt(p) || CodeAt(p) != icFieldStart || CodeValueAt(p) != static_cast<int32_t>(field.Handle())) return;
  text.DeleteBytes(at, InlineCodeSize);
  par.TextChanged();
}

// A hyperlink without a result that follows a picture takes the picture
// in: the picture's code moves behind the link's start mark.  False when
// the paragraph does not end with a picture, or the picture belongs to
// another link already.
bool MovePictureIntoLink(TPar& par) {
  TMemory& text = *par.Text;
  const uint8_t* data = text.Data();
  int32_t end = text.Length();
  while (end >= InlineCodeSize && CodeEndsAt(data + end)) {
    const uint8_t* p = data + end - InlineCodeSize;
    const uint8_t code = CodeAt(p);
    if (code == icShape) {
      const int32_t at = end - InlineCodeSize;
      const int32_t value = CodeValueAt(p);
      text.DeleteBytes(at, InlineCodeSize);
      --par.CharCount;  // counted again as it goes back in
      par.AppendCode(icShape, value);
      return true;
    }
    if (code == icFieldEnd) {
      const TField* other = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
      if (other && other->Kind == fkField && other->TypeId == ftHyperlink) return false;
    } else if (!IsFormatCode(code) && code != icFieldStart) {
      return false;
    }
    end -= InlineCodeSize;
  }
  return false;
}

// The text a MACROBUTTON field shows: its instruction after the field's
// and the macro's names ("MACROBUTTON None Click here" shows "Click here").
std::u16string MacroButtonText(std::u16string_view code) {
  size_t at = 0;
  auto skipSpaces = [&] {
    while (at < code.size() && code[at] <= u' ') ++at;
  };
  for (int word = 0; word < 2; ++word) {
    skipSpaces();
    while (at < code.size() && code[at] > u' ') ++at;
  }
  skipSpaces();
  size_t end = code.size();
  while (end > at && code[end - 1] <= u' ') --end;
  return std::u16string(code.substr(at, end - at));
}

}  // namespace

void TRtfReader::FinishField() {
  const TFieldFrame frame = FFieldFrames.back();
  FFieldFrames.pop_back();
  TField* field = frame.Field;
  if (!field) return;
  TDoc& doc = FContext.Doc;
  TPar& par = *FContext.CurrentPar;
  bool close = true;
  const bool empty = DocCore(doc).ParCount() == frame.ParCount && par.CharCount == frame.CharCount;
  if (empty && !SkipText()) {
    switch (field->TypeId) {
      case ftXE: break;
      case ftSymbol: {
        int32_t charCode = 0;
        std::u16string fontName;
        ParseSymbolField(field->Code, charCode, fontName);
        charCode = std::clamp(charCode, 32, 0xFFFF);
        TRegFont* font = fontName.empty() ? nullptr : FindFontByName(fontName, 1);
        if (font) par.AppendCode(cpFont, static_cast<int32_t>(font->Handle));
        AppendCharToParagraph(FContext, static_cast<char16_t>(charCode));
        if (font) par.AppendCode(cpFont, FChar[cpFont]);
        break;
      }
      case ftIncludePicture: {
        // A placeholder: one white pixel shown an inch square.
        std::unique_ptr<TPNGImage> png = CreatePngImage();
        png->SetSize(1, 1);
        png->PixelFormat = TPixelFormat::pf24bit;
        png->Fill(clWhite);
        TMemoryStream out;
        png->SaveToStream(out);
        TPictureSource source;
        source.Bytes = std::string_view(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
        source.WidthTwips = source.HeightTwips = 1440;
        AppendPictureToParagraph(FContext, source);
        break;
      }
      case ftMacroButton: {
        // Written with no result (as another word processor writes its
        // placeholders): the field shows the text of its instruction.
        const std::u16string text = MacroButtonText(field->Code);
        AppendTextToParagraph(FContext, text.empty() ? std::u16string_view(u"?") : std::u16string_view(text));
        break;
      }
      case ftPrivate:
        RemoveStartMark(*frame.StartPar, frame.StartByte, *field);
        close = false;
        break;
      case ftHyperlink:
        if (frame.StartPar != &par || !MovePictureIntoLink(par)) {
          RemoveStartMark(*frame.StartPar, frame.StartByte, *field);
          close = false;
        }
        break;
      default: AppendCharToParagraph(FContext, u'?'); break;
    }
  }
  if (!close) return;
  // An end that falls into a new, still empty paragraph closes the
  // previous one, unless the field began in this paragraph.
  if (par.CharCount == 0 && DocCore(doc).ParCount() > 1 && field->TypeId != ftXE && frame.StartPar != &par)
    DocCore(doc).GetPar(DocCore(doc).ParCount() - 2)->AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
  else
    AppendFieldEnd(field);
}

// ---------------------------------------------------------------------------
// Bookmarks

namespace {

std::u16string FoldedName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = AsciiUpper(c);
  return out;
}

}  // namespace

void TRtfReader::ReadBookmarkStart() {
  FlushText();
  const std::u16string name = CleanInstruction(ReadGroupText(255));
  if (name.empty() || SkipText() || (FFlags & rfInHeaderFooter) || DocCore(FContext.Doc).Mode(mfPasteIntoHeaderFooter))
    return;
  const std::u16string folded = FoldedName(name);
  // A name in use already: the later bookmark is dropped.
  if (std::find(FBookmarkNames.begin(), FBookmarkNames.end(), folded) != FBookmarkNames.end()) return;
  FBookmarkNames.push_back(folded);
  TField* field = NewBookmarkField(name);
  StartField(field);
  FOpenBookmarks.push_back({field, DocCore(FContext.Doc).Pars});
}

void TRtfReader::ReadBookmarkEnd() {
  FlushText();
  const std::u16string folded = FoldedName(CleanInstruction(ReadGroupText(255)));
  if (SkipText()) return;
  TDoc& doc = FContext.Doc;
  for (auto it = FOpenBookmarks.rbegin(); it != FOpenBookmarks.rend(); ++it) {
    if (it->Pars != DocCore(doc).Pars || FoldedName(it->Field->Code) != folded) continue;
    TField* field = it->Field;
    FOpenBookmarks.erase(std::next(it).base());
    TPar& par = *FContext.CurrentPar;
    if (par.CharCount == 0 && DocCore(doc).ParCount() > 1 && !FieldStartsParagraph(par, field->Handle()))
      DocCore(doc).GetPar(DocCore(doc).ParCount() - 2)->AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
    else
      AppendFieldEnd(field);
    return;
  }
}

// Bookmarks of the text being read (main text or a story) that are still
// open end where it ends.
void TRtfReader::CloseOpenBookmarks() {
  TDoc& doc = FContext.Doc;
  for (auto it = FOpenBookmarks.rbegin(); it != FOpenBookmarks.rend();) {
    if (it->Pars != DocCore(doc).Pars) {
      ++it;
      continue;
    }
    AppendFieldEnd(it->Field);
    it = decltype(it)(FOpenBookmarks.erase(std::next(it).base()));
  }
}

// ---------------------------------------------------------------------------
// Index entries: {\xe {\v Entry}\bxe{\txe See also}}

void TRtfReader::ReadIndexEntry() {
  FlushText();
  std::u16string text;
  size_t readingAt = std::u16string::npos;
  std::u16string range, reference;
  bool bold = false, italic = false;
  int depth = 0;
  std::function<bool(const TRtfToken&)> group;
  auto word = [&](const TRtfToken& w) {
    if (w.Index == kw_bxe) bold = true;
    if (w.Index == kw_ixe) italic = true;
    if (w.Index == kw_yxe && readingAt == std::u16string::npos) readingAt = text.size();
  };
  group = [&](const TRtfToken& g) {
    if (g.Index == kw_rxe) {
      range = CleanInstruction(ReadGroupText(255));
      return true;
    }
    if (g.Index == kw_txe) {
      reference = CleanInstruction(ReadGroupText());
      return true;
    }
    if (IsRtfDestination(g.Index) || depth >= MaxIndexEntryNesting) return false;
    // A plain group (formatting around the text): its text counts.
    ++depth;
    ReadGroupItems(word, group, &text);
    --depth;
    return true;
  };
  ReadGroupItems(word, group, &text);
  std::u16string entry = text.substr(0, std::min(readingAt, text.size()));
  const std::u16string reading = readingAt == std::u16string::npos ? std::u16string() : text.substr(readingAt);
  entry = CleanInstruction(entry);
  if (entry.empty()) return;
  std::u16string code = u"XE \"" + EscapeFieldArg(entry) + u"\"";
  if (!range.empty()) code += u" \\r \"" + EscapeFieldArg(range) + u"\"";
  if (!reference.empty()) code += u" \\t \"" + EscapeFieldArg(reference) + u"\"";
  const std::u16string yomi = CleanInstruction(reading);
  if (!yomi.empty()) code += u" \\y \"" + EscapeFieldArg(yomi) + u"\"";
  if (bold) code += u" \\b";
  if (italic) code += u" \\i";
  TField* field = NewFieldOfType(ftXE);
  field->Code = code;
  StartField(field);
  AppendFieldEnd(field);
}

// ---------------------------------------------------------------------------
// Note separators

bool TRtfReader::HasNoteSeparatorChar() {
  bool found = false;
  int64_t depth = 1;
  while (!FIn.AtEnd()) {
    const int c = FIn.U8();
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) break;
    } else if (c == '\\' && !FIn.AtEnd()) {
      if (!IsAsciiLetter(FIn.Peek())) {
        FIn.Skip(1);
        continue;
      }
      TRtfToken token;
      ScanRtfControlWord(FIn, token);
      if (token.Index == kw_chftnsep || token.Index == kw_chftnsepc) found = true;
      if (token.Index == kw_bin) SkipBinary(token);
    }
  }
  return found;
}
