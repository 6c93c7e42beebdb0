#include "document/files/plaintext/PlainTextReader.h"

#include <utility>
#include <vector>

#include "platform/base/SysUtils.h"

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"

namespace {

TTextEncodingChooser gChooser = nullptr;
// The encoding last chosen, for the run, and the file it was chosen for.
TTextEncoding gRememberedEncoding = teUndecided;
std::string gRememberedFile;

// Bit of the general options: always show the encoding question for plain
// text files.
constexpr uint32_t FileConversionQuestion = 0x20;

TTextEncoding ChooseEncoding(TReaderContext& context, TTextEncoding detected) {
  const bool fromFile = context.Options && context.Options->Source == osFile;
  const bool always = (GeneralOptions.FlagsDOff & FileConversionQuestion) != 0;
  // A preview reads with the encoding found and never asks.
  if (!fromFile || DocCore(context.Doc).Mode(mfPreviewLoad) || (!always && detected < teUtf16LE)) return detected;
  const std::string& name = context.Options->FileName;
  if (!always && gRememberedEncoding != teUndecided && SameText(name, gRememberedFile)) return gRememberedEncoding;
  if (!gChooser) return detected;
  gRememberedEncoding = gChooser(context.FirstBlock(), detected, name);
  if (gRememberedEncoding != teUndecided) gRememberedFile = name;
  return gRememberedEncoding;
}

// Line-break kinds seen while reading.
enum : uint8_t { lkCrLf = 1, lkLfCr = 2, lkCr = 4, lkLf = 8 };

TLineBreakStyle StyleOfBreaks(uint8_t seen) {
  if (seen == lkLfCr) return lbLfCr;
  if (seen == lkCr) return lbCr;
  if (seen == lkLf) return lbLf;
  return lbCrLf;
}

// Every paragraph starts in the template's first paragraph format (out of
// any table) and with the character properties its text starts with where
// they differ from the defaults.
struct TParagraphStart {
  bool FromTemplate = false;
  TParFormat Format{};
  std::vector<std::pair<uint8_t, int32_t>> Codes;
};

TParagraphStart ParagraphStartOf(TReaderContext& context) {
  TParagraphStart start;
  TDoc* source = context.TemplateDocument;
  if (!source || DocCore(*source).ParCount() == 0) return start;
  TPar& first = *DocCore(*source).GetPar(0);
  start.FromTemplate = true;
  start.Format = first.Format;
  ParFormatSetProp(start.Format, ppTableLevel, 0);
  const TMemory& text = *first.Text;
  int32_t at = 0;
  while (at + InlineCodeSize <= text.Length() && IsCodeAt(text.Data() + at) && IsFormatCode(CodeAt(text.Data() + at)))
    at += InlineCodeSize;
  const TCharFormat format = CharFormatAtByte(text, at);
  const TCharFormat defaults = GetDefaultCharFormat();
  for (int prop = 0; prop < CharPropCount; ++prop) {
    if (prop == cpCharStyle || prop == cpLanguage || format[prop] == UndefinedProp) continue;
    if (format[prop] != defaults[prop]) start.Codes.push_back({static_cast<uint8_t>(prop), format[prop]});
  }
  return start;
}

void StartParagraph(TPar& par, const TParagraphStart& start) {
  if (!start.FromTemplate) return;
  par.Format = start.Format;
  for (const auto& [code, value] : start.Codes) par.AppendCode(code, value);
}

}  // namespace

void SetTextEncodingChooser(TTextEncodingChooser chooser) { gChooser = chooser; }

void ResetRememberedTextEncoding() {
  gRememberedEncoding = teUndecided;
  gRememberedFile.clear();
}

bool ReadPlainText(TReaderContext& context) {
  TDoc& doc = context.Doc;
  if (DocFiles(doc).PropertiesOnly) return true;
  try {
    const std::string_view input = context.Input();
    TTextEncoding encoding;
    size_t pos = 0;
    if (DocFiles(doc).TextIsUtf16) {
      encoding = teUtf16LE;
    } else {
      encoding = DetectTextEncoding(context.FirstBlock(), LoadSaveOptions.TxtEncoding, pos);
    }
    encoding = ChooseEncoding(context, encoding);
    if (encoding == teUndecided) {
      DocFiles(doc).LoadCancelled = true;
      return false;
    }
    // A byte order mark is skipped when the encoding chosen reads it as
    // one (UTF-8 with or without it); other encodings read it as text.
    const bool utf8Mark = pos == 3 && (encoding == teUtf8 || encoding == teUtf8Bom);
    if (pos > 0 && !utf8Mark && input.substr(0, pos) != ByteOrderMark(encoding)) pos = 0;

    const TParagraphStart start = ParagraphStartOf(context);
    StartParagraph(*context.CurrentPar, start);
    std::u16string run;
    auto flush = [&] {
      if (!run.empty()) AppendTextToParagraph(context, run);
      run.clear();
    };
    uint8_t seen = 0;
    char32_t ch;
    while (DecodeTextChar(input, pos, encoding, ch)) {
      if (ch == 0) break;
      if (ch == 13 || ch == 10) {
        flush();
        AppendSpecialChar(context, chParMark);
        AppendReaderParagraph(context);
        StartParagraph(*context.CurrentPar, start);
        size_t nextPos = pos;
        char32_t next = 0;
        const bool more = DecodeTextChar(input, nextPos, encoding, next);
        if (more && (next == 13 || next == 10) && next != ch) {
          pos = nextPos;
          seen |= ch == 13 ? lkCrLf : lkLfCr;
        } else {
          // A single break, or the first of two equal ones: the style of a
          // file with single CR or LF line ends.
          seen |= ch == 13 ? lkCr : lkLf;
        }
        continue;
      }
      if (ch >= 0x10000) {
        run += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
        run += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        continue;
      }
      const char16_t c = static_cast<char16_t>(ch);
      if (const char16_t kind = SpecialKindOfChar(c)) {
        flush();
        AppendSpecialChar(context, kind);
      } else if (c >= 32) {
        run += c;
      }
    }
    flush();
    DocFiles(doc).TextEncoding = static_cast<uint8_t>(encoding);
    DocFiles(doc).LineBreakStyle = StyleOfBreaks(seen);
    return true;
  } catch (...) {
    return false;
  }
}
