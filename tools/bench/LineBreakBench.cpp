// Lines per second for breaking every paragraph of a document of about 500
// pages (Letter, one-inch margins, 12-point Liberation Serif, some bold and
// italic words, justified and left-aligned paragraphs) into lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"

namespace {

// Letter is 12240 by 15840 twips and an inch is 1440, so the text area is 9360 twips wide and
// 12960 high.
constexpr int32_t TextWidth = 12240 - 2 * 1440;  // twips
constexpr int32_t TextHeight = 15840 - 2 * 1440;
constexpr int32_t Pages = 500;

const char16_t* const Words[] = {u"the",   u"layout",  u"of",        u"a",         u"paragraph", u"breaks",    u"its",
                                 u"text",  u"into",    u"lines",     u"measuring", u"every",     u"character", u"with",
                                 u"fonts", u"made",    u"at",        u"sixteen",   u"times",     u"their",     u"size",
                                 u"and",   u"records", u"positions", u"where",     u"hyphens,",  u"spaces",    u"or",
                                 u"tabs",  u"allow",   u"breaking.", u"Kestrane"};
constexpr int WordCount = sizeof(Words) / sizeof(Words[0]);

// A deterministic paragraph of 60 to 140 words.
void FillParagraph(TPar& par, uint32_t& seed, int32_t font) {
  // The seed is held by reference, so each paragraph carries on the sequence where the last one
  // stopped and every run builds the same text. Unsigned overflow wraps by definition. Bits 16 to
  // 30 are taken, giving 0 to 32767, because the low bits of such a generator repeat quickly.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  par.AppendCode(icFont, font);
  ParFormatSetProp(par.Format, ppAlignment, next() % 2 ? 3 : 0);
  // The remainder is at most 79, so this gives 60 to 139 words.
  const int words = 60 + int(next() % 80);
  for (int w = 0; w < words; ++w) {
    // One draw picks both the word and its formatting: 667 is 23 * 29, so that word is bold and
    // italic, and 667 % 32 picks "or".
    const uint32_t r = next();
    if (r % 23 == 0) par.AppendCode(cpBold, 1);
    if (r % 29 == 0) par.AppendCode(cpItalic, 1);
    par.AppendText(Words[r % WordCount]);
    if (r % 23 == 0) par.AppendCode(cpBold, 0);
    if (r % 29 == 0) par.AppendCode(cpItalic, 0);
    // The space follows the closing codes, so it stays plain, and none is left before the
    // paragraph mark.
    if (w + 1 < words) par.AppendText(u" ");
  }
  par.AppendCode(icSpecialChar, chParMark);
}

}  // namespace

int main() {
  TFontManager manager;
  const int32_t font = FindFontByName(u"Times New Roman", DEFAULT_CHARSET)->Handle;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  // The list and its story count are emptied together, and the loop below raises both for each
  // paragraph.
  DocCore(doc).Pars->FreeItems();
  DocCore(doc).StoryCounts[stMain] = 0;
  uint32_t seed = 20;
  int64_t height = 0;
  // Paragraphs are laid out as they are added, since only their line heights tell when 500 * 12960
  // = 6,480,000 twips are filled.
  while (height < int64_t(Pages) * TextHeight) {
    TPar* par = DocCore(doc).NewPar();
    FillParagraph(*par, seed, font);
    DocCore(doc).Pars->Add(par);
    ++DocCore(doc).StoryCounts[stMain];
    par->Relayout(true, TextWidth);
    for (int i = 0; i < par->GetLineCount(); ++i) height += static_cast<const TLine*>(par->Lines->Items(i))->Height;
  }

  double best = 0;
  int64_t lines = 0;
  for (int round = 0; round < 5; ++round) {
    // Reset each round, so the total printed is that of one pass.
    lines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
      TPar& par = *DocCore(doc).GetPar(i);
      par.Relayout(true, TextWidth);
      lines += par.GetLineCount();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, double(lines) / seconds);
  }
  std::printf("paragraphs %d, lines %lld, pages %lld (%d twips of text a page)\n", DocCore(doc).ParCount(),
              static_cast<long long>(lines), static_cast<long long>(height / TextHeight), TextHeight);
  std::printf("line breaking: %.0f lines per second (best of 5 rounds)\n", best);
  return 0;
}
