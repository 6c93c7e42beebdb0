#include "document/files/readers/ReaderHelpers.h"

#include <algorithm>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"

void AppendCharToParagraph(TReaderContext& context, char16_t ch) {
  if (ch <= 1) return;
  context.CurrentPar->AppendText(std::u16string_view(&ch, 1));
}

void AppendTextToParagraph(TReaderContext& context, std::u16string_view text) {
  if (std::find_if(text.begin(), text.end(), [](char16_t c) { return c <= 1; }) == text.end()) {
    if (!text.empty()) context.CurrentPar->AppendText(text);
    return;
  }
  std::u16string kept(text);
  std::erase_if(kept, [](char16_t c) { return c <= 1; });
  if (!kept.empty()) context.CurrentPar->AppendText(kept);
}

void AppendSpecialChar(TReaderContext& context, char16_t kind) { context.CurrentPar->AppendCode(icSpecialChar, kind); }

void AppendReaderParagraph(TReaderContext& context) {
  TDoc& doc = context.Doc;
  TPar* par = doc.NewPar();
  par->Format = context.CurrentPar->Format;
  doc.Pars->Add(par);
  ++doc.StoryCounts[stMain];
  context.CurrentPar = par;
}

int32_t NormalizeLanguageId(int32_t n) {
  if (n == 0) return GetDefaultCharFormat()[cpLanguage];
  if (n >= 1 && n <= 255) return n + 1024;
  return std::max(n, 1024);
}

void ResetCellDefinition(TTableCell& cell) {
  cell = TTableCell{};
  cell.RightEdge = UndefinedProp;
  for (int32_t& p : cell.Padding) p = UndefinedProp;
  cell.BgColor = AutoColor;
  cell.PatternColor = UndefinedProp;
  cell.Shading = -1;
  for (TBorderSide& side : cell.Borders) {
    side = TBorderSide{};
    side.Color = AutoColor;
  }
}

int32_t StyleIndexByNumber(const TStyleList& styles, int32_t n) {
  for (int i = styles.Count() - 1; i >= 0; --i)
    if (styles.Style(i)->RtfStyleNumber == n) return i;
  return 0;
}

std::u16string NormalizeFieldPath(std::u16string_view text) {
  std::u16string slashed(text);
  std::replace(slashed.begin(), slashed.end(), u'/', u'\\');
  std::u16string out;
  out.reserve(slashed.size());
  for (size_t i = 0; i < slashed.size(); ++i) {
    out += slashed[i];
    if (slashed[i] == u'\\' && i + 1 < slashed.size() && slashed[i + 1] == u'\\') ++i;
  }
  return out;
}
