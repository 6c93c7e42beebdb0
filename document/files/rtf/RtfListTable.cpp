// The list table and the list override table of the RTF reader:
//   {\*\listtable {\list\listtemplateid1\listsimple0 {\listlevel\levelnfc0
//     \leveljc0\levelfollow0\levelstartat1{\leveltext\'02\'00.;}
//     {\levelnumbers\'01;}\fi-360\li720 ...} ... \listid5} ...}
//   {\*\listoverridetable {\listoverride\listid5\listoverridecount0\ls1} ...}
// Every number read is bounded; nested groups other than the ones named
// here are stepped over whole, so no input nests the reader deeper than a
// level's text.
#include <algorithm>

#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/Document.h"
#include "document/model/lists/AutoList.h"
#include "foundation/core/BoundedReader.h"
#include "platform/base/CodePages.h"

namespace {

// Characters of a level text kept at most (the text itself holds at most
// 255 after its length byte).
constexpr size_t MaxLevelTextChars = 1024;

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void TRtfReader::ReadGroupItems(const std::function<void(const TRtfToken&)>& word,
                                const std::function<bool(const TRtfToken&)>& group, std::u16string* text) {
  auto addByte = [&](uint8_t b) {
    if (!text || text->size() >= MaxLevelTextChars) return;
    if (b < 0x80) {
      text->push_back(b);
    } else {
      const std::u16string decoded =
          CodePageToUtf16(std::string(1, static_cast<char>(b)), IsKnownCodePage(FCodePage) ? FCodePage : 1252);
      text->append(decoded.empty() ? u"?" : decoded);
    }
  };
  int32_t fallback = 0;  // fallback characters of a \u still to step over
  while (!FIn.AtEnd()) {
    const int c = FIn.U8();
    if (c == '}') return;
    if (c == '{') {
      fallback = 0;
      const uint8_t* p = FIn.Data() + FIn.Position();  // padded
      if (FIn.Left() >= 2 && p[0] == '\\' && IsAsciiLetter(p[1])) {
        FIn.Skip(1);
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        if (token.Index == kw_bin) SkipBinary(token);
        if (!group || !group(token)) SkipGroupRest();
      } else {
        SkipGroupRest();
      }
      continue;
    }
    if (c == '\\') {
      if (FIn.AtEnd()) return;
      const int d = FIn.Peek();
      if (IsAsciiLetter(d)) {
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        if (token.Index == kw_bin) {
          SkipBinary(token);
        } else if (token.Index == kw_u) {
          if (text && text->size() < MaxLevelTextChars && token.Param >= -32768 && token.Param <= 65535)
            text->push_back(static_cast<char16_t>(token.Param < 0 ? token.Param + 65536 : token.Param));
          fallback = FFallbackCount;
          continue;
        } else if (token.Index == kw_uc) {
          FFallbackCount = std::clamp(token.Param, 0, 255);
        } else if (fallback > 0) {
          --fallback;
          continue;
        } else if (word) {
          word(token);
        }
        continue;
      }
      FIn.Skip(1);
      int value = -1;
      if (d == '\'') {
        const int hi = FIn.Left() >= 1 ? HexValue(FIn.Peek()) : -1;
        const int lo = FIn.Left() >= 2 ? HexValue(FIn.Data()[FIn.Position() + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
          FIn.Skip(2);
          value = hi << 4 | lo;
        }
      } else if (d == '\\' || d == '{' || d == '}') {
        value = d;
      }
      if (value < 0) continue;
      if (fallback > 0) {
        --fallback;
        continue;
      }
      addByte(static_cast<uint8_t>(value));
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    if (fallback > 0) {
      --fallback;
      continue;
    }
    addByte(static_cast<uint8_t>(c));
  }
}

void TRtfReader::ReadListLevel(TListLevel& level) {
  auto word = [&](const TRtfToken& t) {
    const int32_t n = t.Param;
    switch (t.Index) {
      case kw_levelnfc: level.NumberType = std::clamp(n, 0, 255); break;
      case kw_levelstartat: level.StartNumber = BoundListStartNumber(n); break;
      case kw_leveljc: level.Alignment = static_cast<uint8_t>(std::clamp(n, 0, 2)); break;
      case kw_levelfollow: level.Follow = static_cast<uint8_t>(std::clamp(n, 0, 2)); break;
      case kw_levellegal: level.Legal = t.ParamOrOne() != 0; break;
      case kw_levelnorestart: level.NoRestart = t.ParamOrOne() != 0; break;
      case kw_fi: ParFormatSetPropClamped(level.ParFormat, ppFirstIndent, n); break;
      case kw_li: ParFormatSetPropClamped(level.ParFormat, ppLeftIndent, n); break;
      case kw_f: level.CharFormat[cpFont] = FontEntry(n).Font; break;
      case kw_fs: level.CharFormat[cpSize] = std::clamp(n, 2, 3276); break;
      case kw_b: level.CharFormat[cpBold] = t.ParamOrOne() != 0; break;
      case kw_i: level.CharFormat[cpItalic] = t.ParamOrOne() != 0; break;
      case kw_ul: level.CharFormat[cpUnderline] = t.ParamOrOne() != 0; break;
      case kw_ulnone: level.CharFormat[cpUnderline] = 0; break;
      case kw_cf: level.CharFormat[cpColor] = ColorByIndex(n); break;
      default: break;
    }
  };
  auto group = [&](const TRtfToken& t) {
    if (t.Index != kw_leveltext) return false;
    // The first character is the length of the text after it; placeholders
    // are the characters 0 to 8.
    std::u16string text;
    ReadGroupItems(nullptr, nullptr, &text);
    level.LevelText.clear();
    if (text.empty()) return true;
    // A length past the text: the ";" that ends the group is no part of it.
    if (text[0] > text.size() - 1 && text.back() == u';') text.pop_back();
    level.LevelText = text.substr(1, std::min<size_t>(text[0], text.size() - 1));
    return true;
  };
  ReadGroupItems(word, group, nullptr);
}

void TRtfReader::ReadListTable() {
  ReadGroupItems(
      nullptr,
      [&](const TRtfToken& t) {
        if (t.Index != kw_list) return false;
        std::unique_ptr<TAutoList> list = NewAutoList();
        int32_t id = 0, levels = 0;
        ReadGroupItems(
            [&](const TRtfToken& w) {
              if (w.Index == kw_listid) id = w.Param;
              if (w.Index == kw_listsimple) list->Simple = w.ParamOrOne() != 0;
            },
            [&](const TRtfToken& g) {
              if (g.Index != kw_listlevel) return false;
              if (levels < ListLevelCount)
                ReadListLevel(list->Levels[levels++]);
              else
                SkipGroupRest();
              return true;
            },
            nullptr);
        list->Document = &FContext.Doc;
        FPendingLists.emplace_back(id, std::move(list));
        return true;
      },
      nullptr);
}

void TRtfReader::ReadListOverrideTable() {
  ReadGroupItems(
      nullptr,
      [&](const TRtfToken& t) {
        if (t.Index != kw_listoverride) return false;
        int32_t id = 0, number = 0;
        bool hasId = false;
        ReadGroupItems(
            [&](const TRtfToken& w) {
              if (w.Index == kw_listid) {
                id = w.Param;
                hasId = true;
              }
              if (w.Index == kw_ls) number = w.Param;
            },
            nullptr, nullptr);
        if (!hasId || FListsByOverride.count(number)) return true;
        // The first override of a definition takes it into the
        // document; later ones name the same definition.
        TAutoList* list = nullptr;
        if (const auto taken = FListsById.find(id); taken != FListsById.end()) {
          list = taken->second;
        } else {
          for (auto& [listId, pending] : FPendingLists)
            if (listId == id && pending) {
              list = FContext.Doc.AddAutoList(std::move(pending));
              FListsById[id] = list;
              break;
            }
        }
        if (!list) return true;
        list->FileListNumbers.push_back(number);
        FListsByOverride[number] = list;
        return true;
      },
      nullptr);
}

TAutoList* TRtfReader::ListByOverride(int32_t number) const {
  const auto at = FListsByOverride.find(number);
  return at == FListsByOverride.end() ? nullptr : at->second;
}
