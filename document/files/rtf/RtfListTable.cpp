// The list table and the list override table of the RTF reader:
//   {\*\listtable {\list\listtemplateid1\listsimple0 {\listlevel\levelnfc0
//     \leveljc0\levelfollow0\levelstartat1{\leveltext\'02\'00.;}
//     {\levelnumbers\'01;}\fi-360\li720 ...} ... \listid5} ...}
//   {\*\listoverridetable {\listoverride\listid5\listoverridecount0\ls1} ...}
// Every number read is bounded; nested groups other than the ones named
// here are stepped over whole, so no input nests the reader deeper than a
// level's text.
#include <algorithm>
#include <functional>

#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/BoundedReader.h"
#include "platform/base/CodePages.h"

namespace {

// Characters of a level text kept at most (the text itself holds at most
// 255 after its length byte).
constexpr size_t MaxLevelTextChars = 1024;

}  // namespace

// Reads on from just after a group's opening brace and through its closing brace, or to the end of
// the input. A control word goes to word, the first control word of an inner group to group, and
// characters to text; a null argument drops its share. When group returns true it must have read
// its group through the closing brace; when it returns false it must have read nothing beyond the
// word, because the rest is then skipped here.
void TRtfReader::ReadGroupItems(const std::function<void(const TRtfToken&)>& word,
                                const std::function<bool(const TRtfToken&)>& group, std::u16string* text) {
  auto addByte = [&](uint8_t b) {
    if (!text || text->size() >= MaxLevelTextChars) return;
    if (b < 0x80) {
      text->push_back(b);
    } else {
      // \ansicpg stores its number unchecked, so an unknown code page falls back to 1252 here; a
      // byte that decodes to nothing becomes a question mark and still takes a place in the text.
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
      // A star group is passed on by its word like any other.
      if (FIn.Left() >= 4 && p[0] == '\\' && p[1] == '*' && p[2] == '\\' && IsAsciiLetter(p[3])) FIn.Skip(2);
      p = FIn.Data() + FIn.Position();
      if (FIn.Left() >= 2 && p[0] == '\\' && IsAsciiLetter(p[1])) {
        FIn.Skip(1);
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        // The bytes behind \bin are raw and may hold braces, so they are passed over before group
        // or SkipGroupRest looks for the end of the group.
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
        value = ReadHexByte();
      } else if (d == '\\' || d == '{' || d == '}' || d == ':') {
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
    // Line breaks of the file are no text in RTF; they are dropped before the fallback test, so a
    // wrapped line does not use up a fallback character.
    if (c == '\r' || c == '\n') continue;
    if (fallback > 0) {
      --fallback;
      continue;
    }
    addByte(static_cast<uint8_t>(c));
  }
}

namespace {

// The words of a list level that describe its label's character and
// paragraph formats.
bool IsRtfLevelWord(int index) {
  // ReadListLevel hands just these words to ControlWord. Words such as \par, \cell or \sect must
  // stay out of the list, because their handlers act on the document's text and sections and not
  // on the format target.
  switch (index) {
    case kw_b:
    case kw_caps:
    case kw_cf:
    case kw_charscalex:
    case kw_dn:
    case kw_embo:
    case kw_expnd:
    case kw_expndtw:
    case kw_f:
    case kw_fi:
    case kw_fs:
    case kw_hyphpar:
    case kw_i:
    case kw_impr:
    case kw_jclisttab:
    case kw_keep:
    case kw_keepn:
    case kw_keepnoff:
    case kw_keepoff:
    case kw_kerning:
    case kw_li:
    case kw_nosupersub:
    case kw_nowidctlpar:
    case kw_outl:
    case kw_pagebb:
    case kw_pagebboff:
    case kw_plain:
    case kw_qc:
    case kw_qj:
    case kw_ql:
    case kw_qr:
    case kw_ri:
    case kw_sa:
    case kw_sb:
    case kw_scaps:
    case kw_shad:
    case kw_sl:
    case kw_slmult:
    case kw_strike:
    case kw_striked:
    case kw_sub:
    case kw_super:
    case kw_tb:
    case kw_tldot:
    case kw_tlhyph:
    case kw_tlul:
    case kw_tqc:
    case kw_tqdec:
    case kw_tqr:
    case kw_tx:
    case kw_ul:
    case kw_ulc:
    case kw_uld:
    case kw_uldash:
    case kw_uldashd:
    case kw_uldashdd:
    case kw_uldb:
    case kw_ulhwave:
    case kw_ulldash:
    case kw_ulnone:
    case kw_ulth:
    case kw_ulthd:
    case kw_ulthdash:
    case kw_ulthdashd:
    case kw_ulthdashdd:
    case kw_ulthldash:
    case kw_ululdbwave:
    case kw_ulw:
    case kw_ulwave:
    case kw_up:
    case kw_widctlpar: return true;
    default: return false;
  }
}

// An override level says nothing until its words do.
void ResetOverrideLevel(TListLevel& level) {
  // UndefinedProp and 255 mark a value as not given, and OverlayLevel tests for the same markers,
  // so the two functions must change together. Zero cannot be the marker, since \leveljc0 and
  // \levelnfc0 are values a file can give.
  level.StartNumber = UndefinedProp;
  level.NumberType = UndefinedProp;
  level.Alignment = level.Follow = level.NoRestart = 255;
  level.LevelText.clear();
  CharFormatClear(level.CharFormat);
  ParFormatClear(level.ParFormat);
}

void OverlayLevel(TListLevel& level, const TListLevel& over) {
  if (over.StartNumber != UndefinedProp) level.StartNumber = over.StartNumber;
  if (over.NumberType != UndefinedProp) level.NumberType = over.NumberType;
  if (over.Alignment != 255) level.Alignment = over.Alignment;
  if (over.Follow != 255) level.Follow = over.Follow;
  if (over.NoRestart != 255) level.NoRestart = over.NoRestart;
  if (!over.LevelText.empty()) level.LevelText = over.LevelText;
  if (over.Picture) level.Picture = over.Picture;
  if (over.PictureSize != VariablePictureSize) level.PictureSize = over.PictureSize;
  CharFormatOverlay(level.CharFormat, over.CharFormat);
  ParFormatOverlay(level.ParFormat, over.ParFormat);
}

}  // namespace

// Fills level from a \listlevel group whose opening word has been read. Words with their own field
// are stored directly; format words run through ControlWord with the level's formats as target.
// With nested true, inner \listlevel groups are read into the same level; the inner call passes
// false, which keeps the recursion one deep.
void TRtfReader::ReadListLevel(TListLevel& level, bool nested) {
  // The label's format words write the level's formats; codes and text go
  // nowhere.
  const uint16_t flags = FFlags;
  // \f changes FFontCharset besides the font property, and TFormatTarget restores only its two
  // pointers, so the charset is saved by hand for the text that follows the table.
  const int32_t fontCharset = FFontCharset;
  FFlags |= rfSkipText;
  const TFormatTarget target(*this, &level.CharFormat, &level.ParFormat);
  FContext.PendingTabs.Clear();
  FContext.PendingTabKind = 0;
  FContext.PendingTabLeader = 0;
  auto word = [&](const TRtfToken& t) {
    const int32_t n = t.Param;
    switch (t.Index) {
      case kw_levelnfc: level.NumberType = std::clamp(n, 0, 255); break;
      case kw_levelstartat: level.StartNumber = BoundListStartNumber(n); break;
      case kw_leveljc: level.Alignment = static_cast<uint8_t>(std::clamp(n, 0, 2)); break;
      case kw_levelfollow: level.Follow = static_cast<uint8_t>(std::clamp(n, 0, 2)); break;
      case kw_levellegal: level.Legal = t.ParamOrOne() != 0; break;
      case kw_levelnorestart: level.NoRestart = t.ParamOrOne() != 0; break;
      case kw_levelpicture:
        // \levelpicture counts from 0 into FListPictures, in the order ReadListPictures stored the
        // handles, so the pictures must have been read before the level. An index out of range, or
        // a handle with no shape or source, leaves the level's picture as it was.
        if (n >= 0 && static_cast<size_t>(n) < FListPictures.size()) {
          const TShape* shape = TShape::FromHandle(FListPictures[static_cast<size_t>(n)]);
          if (shape && shape->Picture->HasSource()) level.Picture = PictureBulletOfShape(*shape);
        }
        break;
      case kw_levelpicturesize: level.PictureSize = BoundPictureBulletSize(n); break;
      default:
        if (IsRtfLevelWord(t.Index)) ControlWord(t);
        break;
    }
  };
  auto group = [&](const TRtfToken& t) {
    if (t.Index == kw_listlevel && nested) {
      ReadListLevel(level, false);
      return true;
    }
    if (t.Index != kw_leveltext) return false;
    // The first character is the length of the text after it; placeholders
    // are the characters 0 to 8.
    std::u16string text;
    ReadGroupItems(nullptr, nullptr, &text);
    level.LevelText.clear();
    if (text.empty()) return true;
    // A length past the text: the ";" that ends the group is no part of it.
    if (text[0] > text.size() - 1 && text.back() == u';') text.pop_back();
    // Worked through: \'02\'00.; is read as the four characters 2, 0, '.' and ';'. The length 2 is
    // below the 3 characters that follow, so two are taken and the ';' falls away. With \'05 in
    // front, 5 exceeds 3, the ';' is dropped first, and the cut at size - 1 = 2 gives the same
    // text.
    level.LevelText = text.substr(1, std::min<size_t>(text[0], text.size() - 1));
    return true;
  };
  // An exception must not leave rfSkipText set or the level's charset in force, so both are put
  // back before it goes on; the destructor of target undoes the redirection by itself.
  try {
    ReadGroupItems(word, group, nullptr);
  } catch (...) {
    FFlags = flags;
    FFontCharset = fontCharset;
    throw;
  }
  // Has to run while target is still in place: the collected tab stops then go into the level's
  // paragraph format and not into the current paragraph's.
  InternPending();
  FFlags = flags;
  FFontCharset = fontCharset;
}

// Reads the list definitions into FPendingLists under their \listid. They join the document when
// ReadListOverrideTable meets an override that refers to them, so this table has to come first.
void TRtfReader::ReadListTable() {
  ReadGroupItems(
      nullptr,
      [&](const TRtfToken& t) {
        if (t.Index == kw_listpicture) {
          ReadListPictures();
          return true;
        }
        if (t.Index != kw_list) return false;
        std::unique_ptr<TAutoList> list = NewAutoList();
        int32_t id = 0, levels = 0;
        ReadGroupItems(
            [&](const TRtfToken& w) {
              if (w.Index == kw_listid) id = w.Param;
              if (w.Index == kw_listsimple) list->Simple = w.ParamOrOne() != 0;
              if (w.Index == kw_listhybrid) list->Simple = 0;
            },
            [&](const TRtfToken& g) {
              if (g.Index != kw_listlevel) return false;
              if (levels < ListLevelCount)
                ReadListLevel(list->Levels[levels++], false);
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
  FContext.ListTableRead = true;
}

// {\*\listpicture{\pict ...}...}: the pictures of picture bullets, named by
// their index in \levelpicture.  A picture may come wrapped in
// {\*\shppict{\pict ...}} (as this program writes them); the alternative
// {\nonshppict ...} is skipped, so that each picture takes one index.
void TRtfReader::ReadListPictures() {
  // While rfInListPictures is set, ReadPicture appends the shape's handle to FListPictures in
  // place of putting the picture into the current paragraph.
  const uint16_t flags = FFlags;
  FFlags |= rfInListPictures;
  std::function<bool(const TRtfToken&)> picture = [&](const TRtfToken& t) {
    if (t.Index == kw_shppict) {
      ReadGroupItems(
          nullptr, [&](const TRtfToken& inner) { return inner.Index == kw_pict && (ReadPicture(), true); }, nullptr);
      return true;
    }
    if (t.Index != kw_pict) return false;
    ReadPicture();
    return true;
  };
  try {
    ReadGroupItems(nullptr, picture, nullptr);
  } catch (...) {
    FFlags = flags;
    throw;
  }
  FFlags = flags;
}

// Gives an \ls number its list in FListsByOverride. Say the list table holds list 5 and there are
// three overrides of it: \ls1 without a new start takes the definition itself, \ls2 without one
// shares that list, and \ls3 with a new start gets a copy with its own level values laid over it.
void TRtfReader::ReadListOverrideTable() {
  ReadGroupItems(
      nullptr,
      [&](const TRtfToken& t) {
        if (t.Index != kw_listoverride) return false;
        int32_t id = 0, number = 0;
        bool hasId = false, startAt = false;
        TListLevel levels[ListLevelCount];
        for (TListLevel& level : levels) ResetOverrideLevel(level);
        int levelCount = 0;
        ReadGroupItems(
            [&](const TRtfToken& w) {
              if (w.Index == kw_listid) {
                id = w.Param;
                hasId = true;
              }
              if (w.Index == kw_ls) number = w.Param;
              if (w.Index == kw_listoverridestartat) startAt = true;
            },
            [&](const TRtfToken& g) {
              if (g.Index != kw_lfolevel) return false;
              if (levelCount >= ListLevelCount) return false;
              // \listoverridestartat inside a level asks for a copy too.
              ReadGroupItemsOfLevel(levels[levelCount++], startAt);
              return true;
            },
            nullptr);
        // Without an id there is nothing to refer to, and of several overrides with one number the
        // first stays. Returning true tells ReadGroupItems that the group has been read to its
        // end.
        if (!hasId || FListsByOverride.count(number)) return true;
        TAutoList* taken = nullptr;
        if (const auto at = FListsById.find(id); at != FListsById.end()) taken = at->second;
        // Without a new start a definition the document has already is
        // shared by the override.
        if (!startAt && taken) {
          taken->FileListNumbers.push_back(number);
          FListsByOverride[number] = taken;
          return true;
        }
        // An entry whose list was moved out earlier holds null and is passed over; of several
        // definitions with one id the last still present is taken.
        std::unique_ptr<TAutoList>* pending = nullptr;
        for (auto& [listId, list] : FPendingLists)
          if (listId == id && list) pending = &list;
        if (!pending && !taken) return true;
        std::unique_ptr<TAutoList> list;
        if (!startAt && pending) {
          // The first override takes the definition itself.
          list = std::move(*pending);
        } else {
          list = CloneAutoList(pending ? **pending : *taken);
          list->Document = &FContext.Doc;
        }
        const int count = list->Simple ? 1 : ListLevelCount;
        for (int k = 0; k < count && k < levelCount; ++k) OverlayLevel(list->Levels[k], levels[k]);
        list->FileListNumbers.push_back(number);
        TAutoList* added = DocLists(FContext.Doc).AddAutoList(std::move(list));
        // Restarted copies stay out of FListsById, so a later override without a new start does
        // not end up sharing one.
        if (!taken && !startAt) FListsById[id] = added;
        FListsByOverride[number] = added;
        return true;
      },
      nullptr);
}

// {\lfolevel\listoverridestartat\levelstartat3} or {\lfolevel{\listlevel ...}}.
void TRtfReader::ReadGroupItemsOfLevel(TListLevel& level, bool& startAt) {
  // The start can come straight from \levelstartat or from an inner \listlevel, which sets other
  // properties as well; the later one wins. startAt belongs to the whole override: one level with
  // \listoverridestartat makes it a copy.
  ReadGroupItems(
      [&](const TRtfToken& w) {
        if (w.Index == kw_listoverridestartat) startAt = true;
        if (w.Index == kw_levelstartat) level.StartNumber = BoundListStartNumber(w.Param);
        if (w.Index == kw_levelnfc) level.NumberType = std::clamp(w.Param, 0, 255);
      },
      [&](const TRtfToken& g) {
        if (g.Index != kw_listlevel) return false;
        ReadListLevel(level, false);
        return true;
      },
      nullptr);
}

TAutoList* TRtfReader::ListByOverride(int32_t number) const {
  const auto at = FListsByOverride.find(number);
  return at == FListsByOverride.end() ? nullptr : at->second;
}

// {\*\pn\pnlvlblt\pnf2\pnindent360{\pntxtb \'b7}}: old-style numbering.
// A level with a text becomes a simple list of the document that the
// target format names.
void TRtfReader::ReadOldNumbering(TParFormat& target) {
  TListLevel level;
  CharFormatClear(level.CharFormat);
  ParFormatClear(level.ParFormat);
  int32_t listLevel = -1;
  bool includePrevious = false;
  std::u16string before, after;
  ReadGroupItems(
      [&](const TRtfToken& w) {
        switch (w.Index) {
          case kw_pnf: level.CharFormat[cpFont] = FontEntry(w.Param).Font; break;
          // \pnlvl counts from 1 and the levels from 0: \pnlvl2 gives 1, and \pnlvl0 is raised to
          // 0.
          case kw_pnlvl: listLevel = std::clamp(w.Param - 1, 0, ListLevelCount - 1); break;
          case kw_pnlvlblt:
            level.NumberType = ntBullet;
            listLevel = 0;
            break;
          case kw_pnstart: level.StartNumber = BoundListStartNumber(w.Param); break;
          case kw_pnprev: includePrevious = w.ParamOrOne() != 0; break;
          default: break;
        }
      },
      [&](const TRtfToken& g) {
        if (g.Index != kw_pntxtb && g.Index != kw_pntxta) return false;
        std::u16string& text = g.Index == kw_pntxtb ? before : after;
        text = ReadGroupText(255);
        return true;
      },
      nullptr);
  if ((before.empty() && after.empty()) || listLevel < 0) return;
  const TParFormat& current = FContext.CurrentPar->Format;
  for (int prop : {ppFirstIndent, ppLeftIndent})
    if (ParFormatGetProp(current, prop) != UndefinedProp)
      ParFormatSetProp(level.ParFormat, prop, ParFormatGetProp(current, prop));
  level.LevelText = before;
  // A number stands between the two texts; a bullet is its text alone.
  if (!IsBulletNumberType(level.NumberType)) level.LevelText += static_cast<char16_t>(listLevel);
  level.LevelText += after;
  if (level.LevelText.size() > 255) level.LevelText.resize(255);
  std::unique_ptr<TAutoList> list = NewAutoList();
  list->Simple = 1;
  list->Document = &FContext.Doc;
  list->Levels[listLevel] = level;
  list->Levels[0] = level;
  TAutoList* added = DocLists(FContext.Doc).AddAutoList(std::move(list));
  ParFormatSetProp(target, ppList, static_cast<int32_t>(added->Handle()));
  ParFormatSetProp(target, ppListLevel, listLevel);
  FContext.ParagraphNumberings.push_back({added, listLevel, before, after, includePrevious});
}
