// What the search fuzz target does with its input: the first byte is the
// search options, the first line after it the find pattern, the second the
// replacement, the other lines the paragraphs of a headless document that
// the pattern is then looked for in, forward and backward, with a small
// bound on the work.  The replay test of the fuzz inputs runs the same.
// False when the patterns did not compile.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "platform/base/SysUtils.h"
#include "proofing/search/SearchEngine.h"
#include "proofing/search/SearchPattern.h"

inline bool RunSearchFuzzInput(std::string_view input) {
  if (input.empty()) return false;
  const uint8_t options = static_cast<uint8_t>(input[0]) & (soExactMatch | soWholeWords | soWildcards);
  std::vector<std::string_view> lines;
  for (size_t start = 1; start <= input.size();) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    lines.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  while (lines.size() < 2) lines.emplace_back();
  TSearchContext search;
  TSearchPatterns& patterns = search.Patterns;
  patterns.WholeWords = options & soWholeWords;
  patterns.HasParCriteria = false;
  if (!CompileWholePattern(patterns, patterns.FindToken, Utf8ToUtf16(lines[0]), options & soWildcards, 0)) return false;
  if (!CompileWholePattern(patterns, patterns.ReplaceToken, Utf8ToUtf16(lines[1]), options & soWildcards, 1))
    return false;

  TDocPtr whole(NewHeadlessDoc());
  TDocCore* doc = &DocCore(*whole);
  doc->DeletePars(0, doc->ParCount());
  const size_t last = std::min<size_t>(lines.size(), 40);
  for (size_t i = 2; i < std::max<size_t>(last, 3); ++i) {
    std::u16string text = i < lines.size() ? Utf8ToUtf16(lines[i]) : std::u16string();
    // Control characters stand for objects and marks, which only codes make.
    text.erase(std::remove_if(text.begin(), text.end(), [](char16_t c) { return c < 32; }), text.end());
    std::unique_ptr<TPar> par(doc->NewPar());
    par->AppendText(text);
    par->AppendCode(icSpecialChar, chParMark);
    par->Format = GetDefaultParFormat();
    TPar* raw = par.release();
    doc->InsertPars(doc->ParCount(), stMain, &raw, 1);
  }
  TSearchControl& control = search.Control;
  control.AttemptBudget = 20'000;
  control.WalkBudget = 400'000;
  auto check = [&](const TSearchResult& r) {
    if (ComparePos(r.Start, r.End) >= 0 || r.End.Par >= doc->ParCount() || r.End.Offset > doc->GetParLength(r.End.Par))
      std::abort();
  };
  TTextPos pos{};
  for (int n = 0; n < 200; ++n) {
    TSearchResult result;
    SearchFrom(search, *whole, pos, result, options, 0, TTextPos{});
    if (!result.Found) break;
    check(result);
    pos = result.End;
  }
  const int32_t lastPar = doc->ParCount() - 1;
  pos = MakePos(lastPar, std::max(0, doc->GetParLength(lastPar) - 1));
  TSearchResult result;
  SearchFrom(search, *whole, pos, result, options | soBackward, 0, MakePos(lastPar, doc->GetParLength(lastPar)));
  if (result.Found) check(result);
  return true;
}
