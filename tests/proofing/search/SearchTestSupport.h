// Helpers of the find and replace tests: compiling a pattern with options
// and collecting every match of a walk through a test document.
#pragma once
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "platform/base/SysUtils.h"
#include "proofing/search/SearchEngine.h"
#include "proofing/search/SearchPattern.h"

// The text between two positions, special characters as "^p", "^t", ...
inline std::string TextBetween(TDoc& doc, TTextPos from, const TTextPos& to) {
  std::u16string out;
  while (ComparePos(from, to) < 0 && from.Par < DocCore(doc).ParCount()) {
    if (from.Offset >= DocCore(doc).GetParLength(from.Par)) {
      from = MakePos(from.Par + 1, 0);
      continue;
    }
    const char16_t c = DocCore(doc).GetParChar(from.Par, from.Offset);
    switch (c) {
      case 2: out += u"^p"; break;
      case 9: out += u"^t"; break;
      case 11: out += u"^s"; break;
      case 15: out += u"^-"; break;
      case 4: out += u"^cell"; break;
      case 5: out += u"^row"; break;
      default: out += c;
    }
    ++from.Offset;
  }
  return Utf16ToUtf8(out);
}

// Compiles the context's find pattern; "!" and the message when it fails.
inline std::string CompileFind(TSearchContext& search, const std::u16string& pattern, uint8_t options) {
  TSearchPatterns& p = search.Patterns;
  p.WholeWords = options & soWholeWords;
  p.HasParCriteria = search.FindCriteria.HasParCriteria();
  if (!CompileWholePattern(p, p.FindToken, pattern, options & soWildcards, 0)) return "!" + p.PatternError;
  return "";
}

// Every match of a forward walk from the start (or of a backward walk from
// the end), in walk order.
inline std::vector<std::string> FindAllMatches(TSearchContext& search, TDoc& doc, const std::u16string& pattern,
                                               uint8_t options) {
  std::vector<std::string> found;
  const std::string error = CompileFind(search, pattern, options);
  if (!error.empty()) return {error};
  const bool backward = options & soBackward;
  const int32_t last = DocCore(doc).ParCount() - 1;
  TTextPos pos = backward ? MakePos(last, DocCore(doc).GetParLength(last) - 1) : MakePos(0, 0);
  TTextPos limit = backward ? MakePos(last, DocCore(doc).GetParLength(last)) : TTextPos{};
  for (int guard = 0; guard < 1000; ++guard) {
    TSearchResult result;
    SearchFrom(search, doc, pos, result, options, 0, limit);
    if (!result.Found) break;
    found.push_back(TextBetween(doc, result.Start, result.End));
    if (backward) {
      const TTextRange whole = search.LastMatch;
      limit = whole.Start.Pos;
      pos = whole.Start.Pos;
      if (pos.Offset > 0) {
        --pos.Offset;
      } else if (pos.Par > 0) {
        pos = MakePos(pos.Par - 1, DocCore(doc).GetParLength(pos.Par - 1) - 1);
      } else {
        break;
      }
    } else {
      pos = result.End;
    }
  }
  return found;
}
