// The reader's destinations: the dispatch of every destination group, the
// style sheet, the document information, Unicode pairs and the text of a
// group.  Fields and bookmarks are in RtfFields.cpp, shapes in
// RtfShapes.cpp, pictures in RtfPictures.cpp, lists in RtfListTable.cpp.
#include <algorithm>
#include <unordered_map>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/settings/Options.h"
#include "platform/base/CodePages.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace {

// A style's based-on number that means "no base".
constexpr int32_t NoBaseStyleNumber = 222;
// Counted in UTF-16 units. ReadStyleEntry reads up to four times as many, so that trailing
// semicolons and blanks are gone before the name is cut.
constexpr size_t MaxStyleNameLength = 255;

// Folds only A to Z: "NORMAL" equals "Normal", while letters outside ASCII must match exactly.
bool SameAsciiText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// A destination group; the reader stands after its word.
void TRtfReader::Destination(int index) {
  TDoc& doc = FContext.Doc;
  // Groups with a reader of their own are handed to it, unwanted ones are dropped with
  // SkipGroupRest, and containers only push a state, so that their content goes on through the
  // ordinary reading.
  switch (index) {
    case kw_fonttbl: ReadFontTable(); return;
    case kw_colortbl: ReadColorTable(); return;
    case kw_stylesheet: ReadStylesheet(); return;
    case kw_listtable: ReadListTable(); return;
    case kw_listoverridetable: ReadListOverrideTable(); return;
    case kw_listpicture: ReadListPictures(); return;
    case kw_pn: ReadOldNumbering(ParTarget()); return;
    case kw_info:
    case kw_result:
    case kw_shpinst:
    case kw_sp:
    case kw_picprop:
    case kw_shppict:
      // Read as part of the enclosing group.
      PushState(false);
      return;
    case kw_title: DocInfo(doc).Properties.Title = ReadGroupText(); return;
    case kw_subject: DocInfo(doc).Properties.Subject = ReadGroupText(); return;
    case kw_author:
      DocInfo(doc).Properties.Author = ReadGroupText();
      // The author is kept in two places, as are the last saver and the times below. The second
      // copy is taken from the first because the group can be read only once.
      DocFiles(doc).Author = DocInfo(doc).Properties.Author;
      return;
    case kw_manager: DocInfo(doc).Properties.Manager = ReadGroupText(); return;
    case kw_company: DocInfo(doc).Properties.Company = ReadGroupText(); return;
    case kw_category: DocInfo(doc).Properties.Category = ReadGroupText(); return;
    case kw_keywords: DocInfo(doc).Properties.Keywords = ReadGroupText(); return;
    case kw_doccomm: DocInfo(doc).Properties.Comments = ReadGroupText(); return;
    case kw_operator:
      DocFiles(doc).LastSavedBy = ReadGroupText();
      DocInfo(doc).Properties.Auto.LastSavedBy = DocFiles(doc).LastSavedBy;
      return;
    case kw_creatim:
      ReadDateTime(DocFiles(doc).CreationTime);
      DocInfo(doc).Properties.Auto.Created = DocFiles(doc).CreationTime;
      return;
    case kw_revtim:
      ReadDateTime(DocFiles(doc).LastSaveTime);
      DocInfo(doc).Properties.Auto.Modified = DocFiles(doc).LastSaveTime;
      return;
    case kw_printim: ReadDateTime(DocInfo(doc).Properties.Auto.Printed); return;
    case kw_autosavedorigname: {
      // Only a safe copy being restored names the file it was made of; in
      // any other file, clipboard data or preview the path is ignored, so
      // that no document chooses where it is saved.
      const std::u16string path = ReadGroupText(4096);
      if (DocFiles(doc).SafeCopyRestore && !path.empty()) DocFiles(doc).FilePath = Utf16ToUtf8(path);
      return;
    }
    case kw_autosavedorigfmt: {
      // The name is read before the restore flag is tested, since the group has to be consumed
      // either way.
      const std::string name = ReadGroupText8();
      if (DocFiles(doc).SafeCopyRestore) {
        // HTML is compared apart from the other short names. A name that gives a negative format
        // is recorded as INT32_MIN, so one single value stands for "named, but not known".
        const int32_t format = SameText(name, HtmlFormatShortName) ? dfHtml : DocFormatFromShortName(name);
        FContext.RecordedFormat = format >= 0 ? format : static_cast<int32_t>(0x80000000u);
      }
      return;
    }
    case kw_field:
      // A field inside skipped text or inside another field's instruction is dropped whole, its
      // result included.
      if (SkipText() || (FFlags & rfInFieldInstruction)) {
        SkipGroupRest();
        return;
      }
      ReadField();
      return;
    case kw_fldinst: ReadFieldInstruction(); return;
    case kw_fldrslt: PushState(true); return;
    case kw_bkmkstart: ReadBookmarkStart(); return;
    case kw_bkmkend: ReadBookmarkEnd(); return;
    case kw_xe:
      // Index entries are dropped in headers and footers too, where fields are still read.
      if (SkipText() || (FFlags & (rfInFieldInstruction | rfInHeaderFooter))) {
        SkipGroupRest();
        return;
      }
      ReadIndexEntry();
      return;
    case kw_footnote: ReadFootnote(); return;
    case kw_ftnsep:
    case kw_aftnsep:
      // Bit 0 belongs to the footnote separator and bit 1 to the endnote one. A group without a
      // separator character clears just its own bit: from 3, an empty \ftnsep leaves 2 and an
      // empty \aftnsep leaves 1.
      if (!HasNoteSeparatorChar()) DocNotes(doc).NoteSeparators &= static_cast<uint8_t>(index == kw_ftnsep ? ~1 : ~2);
      return;
    // The right-page words share the slot of the plain ones; the left-page words fill the
    // even-page slot.
    case kw_header:
    case kw_headerr: ReadHeaderFooter(hfHeader); return;
    case kw_headerl: ReadHeaderFooter(hfEvenHeader); return;
    case kw_headerf: ReadHeaderFooter(hfFirstHeader); return;
    case kw_footer:
    case kw_footerr: ReadHeaderFooter(hfFooter); return;
    case kw_footerl: ReadHeaderFooter(hfEvenFooter); return;
    case kw_footerf: ReadHeaderFooter(hfFirstFooter); return;
    case kw_pict:
      // In a shape field only a picture within the shape itself is read; one standing elsewhere in
      // that field is skipped.
      if (InShapeField() && !(FFlags & rfInShape)) {
        SkipGroupRest();
        return;
      }
      ReadPicture();
      return;
    case kw_object:
      if (SkipText() || (FFlags & rfInFieldInstruction)) {
        SkipGroupRest();
        return;
      }
      // Only the content of its \result reaches the text.
      PushState(true);
      return;
    case kw_shp: ReadShape(); return;
    case kw_shptxt: ReadShapeText(); return;
    case kw_sn: {
      FShapePropName = ReadGroupText8();
      return;
    }
    case kw_sv: ReadShapeValue(); return;
    case kw_upr: ReadUnicodePair(); return;
    case kw_ud: ReadUnicodeDestination(); return;
    // A destination without a case is consumed to its closing brace, so that none of its content
    // is taken for text.
    default: SkipGroupRest(); return;
  }
}

// Completes groups whose content went through the ordinary reading; close tells which kind has
// just ended. Other kinds need no work at their end.
void TRtfReader::GroupClosed(uint8_t close) {
  switch (close) {
    case gcField: FinishField(); break;
    case gcShape: FinishShape(); break;
    case gcShapeText: FinishShapeText(); break;
    default: break;
  }
}

void TRtfReader::FinishRead() {
  // Styles name their lists by override number; the override table comes
  // after the style sheet.
  TStyleList& styles = *DocFormats(FContext.Doc).Styles;
  // ReadStyleEntry collected these pairs of style index and override number. A number that leads
  // to no list leaves the style's list property as it was read.
  for (const auto& [style, number] : FStyleLists)
    if (styles.IsValidIndex(style))
      if (const TAutoList* list = ListByOverride(number))
        ParFormatSetProp(styles.Style(style)->ParFormat, ppList, static_cast<int32_t>(list->Handle()));
  CloseOpenBookmarks();
}

// ---------------------------------------------------------------------------
// Text of a group

std::u16string TRtfReader::ReadGroupText(size_t limit) {
  std::u16string out;
  std::string bytes;  // plain bytes waiting to be decoded together
  // Bytes are decoded as a run because one character may take two of them: in code page 932,
  // \'82\'a0 is a single kana and would be lost if each byte were decoded alone.
  auto flush = [&] {
    if (bytes.empty()) return;
    const std::u16string decoded = CodePageToUtf16(bytes, TextCodePage());
    bytes.clear();
    for (const char16_t c : decoded)
      if (out.size() < limit && c >= 0x20) out += c;
  };
  // Waiting bytes are decoded first, or the new character would overtake the text before it.
  auto add = [&](char16_t c) {
    flush();
    if (out.size() < limit) out += c;
  };
  // The group's own opening brace is already consumed, so counting starts at 1.
  int64_t depth = 1;
  int32_t fallback = 0;
  while (!FIn.AtEnd()) {
    const int c = FIn.U8();
    if (c == '}') {
      fallback = 0;
      if (--depth == 0) break;
      continue;
    }
    if (c == '{') {
      fallback = 0;
      const uint8_t* p = FIn.Data() + FIn.Position();  // padded
      if (p[0] == '\\' && p[1] == '*') {
        SkipGroupRest();
        continue;
      }
      if (p[0] == '\\' && IsAsciiLetter(p[1]) && FIn.Left() >= 2) {
        // The inner group's first word is scanned ahead. A destination is dropped with its
        // content; for any other word the position goes back, so that {\b x} still gives "x".
        const size_t at = FIn.Position();
        FIn.Skip(1);
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        if (IsRtfDestination(token.Index) || token.Index == kw_bin) {
          // Binary data may hold brace bytes, so it is passed over by its length before the rest
          // of the group is skipped by braces.
          if (token.Index == kw_bin) SkipBinary(token);
          SkipGroupRest();
          continue;
        }
        FIn.Seek(at);
      }
      // A group beyond the limit is skipped together with its closing brace, so depth is not
      // raised for it and the count stays right.
      if (depth >= MaxRtfGroupDepth) {
        SkipGroupRest();
        continue;
      }
      ++depth;
      continue;
    }
    if (c == '\\') {
      if (FIn.AtEnd()) break;
      const int d = FIn.Peek();
      if (IsAsciiLetter(d)) {
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        if (fallback > 0 && token.Index != kw_u) {
          --fallback;
          continue;
        }
        switch (token.Index) {
          case kw_bin: SkipBinary(token); break;
          case kw_u:
            if (token.Param >= -32768 && token.Param <= 65535)
              add(static_cast<char16_t>(token.Param < 0 ? token.Param + 65536 : token.Param));
            fallback = FFallbackCount;
            break;
          case kw_uc: FFallbackCount = std::clamp(token.Param, 0, 255); break;
          case kw_tab: add(u'\t'); break;
          case kw_emdash: add(0x2014); break;
          case kw_endash: add(0x2013); break;
          case kw_lquote: add(0x2018); break;
          case kw_rquote: add(0x2019); break;
          case kw_ldblquote: add(0x201C); break;
          case kw_rdblquote: add(0x201D); break;
          case kw_bullet: add(0x2022); break;
          default: break;
        }
        continue;
      }
      FIn.Skip(1);
      // Stays -1 for a symbol that stands for no byte, such as \-; that symbol is passed over and
      // uses up no substitute.
      int value = -1;
      if (d == '\'') {
        value = ReadHexByte();
      } else if (d == '\\' || d == '{' || d == '}') {
        value = d;
      } else if (d == '~') {
        if (fallback > 0) {
          --fallback;
        } else {
          add(0xA0);
        }
        continue;
      }
      if (value < 0) continue;
      if (fallback > 0) {
        --fallback;
        continue;
      }
      // Twice the limit, because a double-byte code page needs two bytes for a character; flush
      // holds the decoded text to the limit itself.
      if (bytes.size() < limit * 2) bytes += static_cast<char>(value);
      continue;
    }
    // Line breaks in the file are layout only: they are no text and use up no substitute.
    if (c == '\r' || c == '\n') continue;
    if (fallback > 0) {
      --fallback;
      continue;
    }
    if (bytes.size() < limit * 2) bytes += static_cast<char>(c);
  }
  flush();
  return out;
}

std::string TRtfReader::ReadGroupText8(size_t limit) {
  const std::u16string text = ReadGroupText(limit);
  std::string out;
  // Each UTF-16 unit gives exactly one byte, "?" for anything outside ASCII, so limit bounds the
  // result's bytes as well.
  for (const char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// ---------------------------------------------------------------------------
// Document information

// {\creatim\yr2024\mo5\dy17\hr9\min30\sec5}: a date without a valid day
// gives the current time.
void TRtfReader::ReadDateTime(double& time) {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ReadGroupItems(
      [&](const TRtfToken& t) {
        switch (t.Index) {
          case kw_yr: year = t.Param; break;
          case kw_mo: month = t.Param; break;
          case kw_dy: day = t.Param; break;
          case kw_hr: hour = t.Param; break;
          case kw_min: minute = t.Param; break;
          case kw_sec: second = t.Param; break;
          default: break;
        }
      },
      nullptr, nullptr);
  TDateTime date = 0, clock = 0;
  if (!TryEncodeDate(year, month, day, date)) date = 0;
  // Time parts are clamped, not refused: \hr25 counts as 23, so a bad time does not cost a good
  // date.
  if (!TryEncodeTime(std::clamp(hour, 0, 23), std::clamp(minute, 0, 59), std::clamp(second, 0, 59), 0, clock))
    clock = 0;
  time = date + clock;
  // The clock alone is a fraction of a day: 9:30:05 is about 0.396, so a sum below 1.0 shows that
  // the date was missing or invalid.
  if (time < 1.0) time = GetDocumentHost().Now();
}

// ---------------------------------------------------------------------------
// Unicode pairs: {\upr{8-bit form}{\*\ud{Unicode form}}}

void TRtfReader::ReadUnicodePair() {
  // The 8-bit form is the first group; the rest of the pair (its Unicode
  // destination) is read as a group of its own.
  while (!FIn.AtEnd()) {
    const int c = FIn.Peek();
    if (c == '{') {
      FIn.Skip(1);
      SkipGroupRest();
      break;
    }
    // A pair that ends without an inner group leaves its brace unread, because the state pushed
    // below is ended by it.
    if (c == '}') break;
    FIn.Skip(1);
  }
  PushState(true);
}

// A new state is enough: destinations inside the Unicode form, such as a bookmark start, go
// through the ordinary dispatch.
void TRtfReader::ReadUnicodeDestination() { PushState(true); }

// ---------------------------------------------------------------------------
// Style sheet

void TRtfReader::ReadStylesheet() {
  TDoc& doc = FContext.Doc;
  TStyleList& styles = *DocFormats(doc).Styles;
  // Text still waiting has to enter the paragraph before its length is noted, or cutting back to
  // that length at the end would lose it.
  FlushText();
  // Off for each new sheet; the first \stloverrides group met in an entry turns it on.
  FContext.StylesRelative = false;
  TPar& par = *FContext.CurrentPar;
  const int32_t textLength = par.Text->Length();
  const int32_t charCount = par.CharCount;
  const int32_t fontCharset = FFontCharset;
  const uint16_t flags = FFlags;
  // Nothing of the style words reaches the text.
  FFlags |= rfSkipText;
  try {
    while (!FIn.AtEnd()) {
      const int c = FIn.U8();
      if (c == '}') break;
      if (c != '{') continue;
      const uint8_t* p = FIn.Data() + FIn.Position();  // padded
      if (p[0] == '\\' && p[1] == '*') FIn.Skip(2);
      // An entry that would nest too deep is skipped alone, and the loop goes on with the next
      // one.
      if (!FIn.CanEnter()) {
        SkipGroupRest();
        continue;
      }
      FIn.Enter();
      ReadStyleEntry();
      FIn.Leave();
    }
  } catch (...) {
    // A half-read style has no owner but FStyle. ReadStyleEntry clears the field once a unique_ptr
    // holds the style, so it is not freed twice here.
    delete FStyle;
    FStyle = nullptr;
    FFlags = flags;
    throw;
  }
  FFlags = flags;
  // The note reference styles: the text marks them by their numbers.
  for (const TCharStyle& style : FCharStyles)
    RecordNoteReferenceStyle(FContext, style.Name, style.Number, style.Format);
  // Numbers become indexes.
  MapStyleNumbersToIndexes(styles);
  const std::unordered_map<int32_t, int32_t> indexes = StyleIndexesByNumber(styles);
  for (int i = 0; i < styles.Count(); ++i) {
    TStyle& style = *styles.Style(i);
    if (style.BasedOn == NoStyle) continue;
    const auto found = indexes.find(style.BasedOn);
    // Until now BasedOn holds a number from the file. If style number 15 stands at index 3, a base
    // of 15 becomes 3; 222 becomes no base, and a number that no style has falls back to style 0.
    style.BasedOn = style.BasedOn == NoBaseStyleNumber ? NoStyle : found == indexes.end() ? 0 : found->second;
  }
  // Follows bases by index, so it can run only after the loop above has replaced the numbers.
  FixStyleInheritance(styles, FContext.DefaultCharFormat, FContext.DefaultParFormat);
  GetStyleManager().LocalizeStyleNames(styles);
  // Whatever the style words appended to the paragraph goes.
  par.Text->SetLength(std::min(textLength, par.Text->Length()));
  // Text and character count go back together; with only one restored, later positions in the
  // paragraph would not match its text.
  par.CharCount = charCount;
  par.TextChanged();
  FFontCharset = fontCharset;
}

// Style 0, "Normal", copied from the style manager's first style, comes
// before the first paragraph style of the sheet.
void TRtfReader::EnsureNormalStyle() {
  TStyleList& styles = *DocFormats(FContext.Doc).Styles;
  // Does nothing once a style exists, so every entry may call it before it needs style 0.
  if (styles.Count() > 0) return;
  const TStyleList* defaults = GetStyleManager().DefaultList;
  // Without a default list style 0 is a blank new style.
  styles.Append(defaults && defaults->Count() > 0 ? styles.NewStyle(defaults->Style(0)) : styles.NewStyle());
}

// One entry: {\s1\sbasedon0\snext1 \b\fs28 heading 1;}.  Control words
// before the name set the style's formats; the name runs to the group's
// end.
void TRtfReader::ReadStyleEntry() {
  TDoc& doc = FContext.Doc;
  TStyleList& styles = *DocFormats(doc).Styles;
  // FStyle owns the style while the words are read, so that ReadStylesheet can free it when one of
  // them throws.
  FStyle = styles.NewStyle();
  TStyle& style = *FStyle;
  // Points the character and paragraph word handlers at this style's formats until the method
  // returns.
  const TFormatTarget target(*this, &style.CharFormat, &style.ParFormat);
  style.BuiltInId = -1;
  style.BasedOn = NoStyle;
  CharFormatClear(style.CharFormat);
  ParFormatClear(style.ParFormat);
  // -1 means the entry did not give that number.
  int32_t number = -1, charNumber = -1, next = -1, listOverride = -1;
  bool sectionStyle = false, merged = false, named = false;
  const int32_t fontCharset = FFontCharset;
  // Tabs and borders left pending by what was read before must not become part of this style.
  FContext.PendingTabs.Clear();
  FContext.PendingTabKind = 0;
  FContext.PendingTabLeader = 0;
  ClearBorderSet(FContext.PendingBorders);
  FFlags &= ~rfBorderPending;
  while (!FIn.AtEnd()) {
    const int c = FIn.Peek();
    if (c == '}') {
      FIn.Skip(1);
      break;
    }
    if (c == '\r' || c == '\n' || c == ' ') {
      FIn.Skip(1);
      continue;
    }
    if (c == '{') {
      FIn.Skip(1);
      const uint8_t* p = FIn.Data() + FIn.Position();  // padded
      // Stays -1 for a group that does not begin with a word; such a group is skipped like one
      // with a word not handled below.
      int index = -1;
      if (p[0] == '\\' && p[1] == '*' && p[2] == '\\' && IsAsciiLetter(p[3])) {
        FIn.Skip(3);
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        index = token.Index;
        if (index == kw_bin) SkipBinary(token);
      } else if (p[0] == '\\' && IsAsciiLetter(p[1])) {
        FIn.Skip(1);
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        index = token.Index;
        if (index == kw_bin) SkipBinary(token);
      }
      if (index == kw_keycode) {
        ReadStyleShortcut(style);
      } else if (index == kw_pn) {
        ReadOldNumbering(style.ParFormat);
      } else if (index == kw_stloverrides) {
        // Formats relative to the base style.
        FContext.StylesRelative = true;
        // The formats read so far are cleared, so that just the differences from the base remain.
        // The style property is no such difference and is carried over the clearing.
        const int32_t own = ParFormatGetProp(style.ParFormat, ppStyle);
        ParFormatClear(style.ParFormat);
        ParFormatSetProp(style.ParFormat, ppStyle, own);
        CharFormatClear(style.CharFormat);
        ReadGroupItems([&](const TRtfToken& t) { StyleWord(t); }, nullptr, nullptr);
      } else {
        SkipGroupRest();
      }
      continue;
    }
    // A backslash without a letter after it, as in \'c4, is no control word; it falls through and
    // begins the name.
    if (c == '\\' && FIn.Left() >= 2 && IsAsciiLetter(FIn.Data()[FIn.Position() + 1])) {
      const size_t wordAt = FIn.Position();
      FIn.Skip(1);
      TRtfToken token;
      ScanRtfControlWord(FIn, token);
      switch (token.Index) {
        case kw_s: number = token.Param; break;
        case kw_cs: charNumber = token.Param; break;
        case kw_ds: sectionStyle = true; break;
        case kw_sbasedon: style.BasedOn = token.Param < 0 ? NoStyle : token.Param; break;
        case kw_snext: next = token.Param; break;
        case kw_ls: listOverride = token.Param; break;
        case kw_bin: SkipBinary(token); break;
        case kw_u: break;
        default: StyleWord(token); break;
      }
      if (token.Index != kw_u) continue;
      // A \u word begins the name.
      FIn.Seek(wordAt);
    }
    // The name, to the group's end.
    InternPending();
    // This also consumes the entry's closing brace, which is why the loop is left below. "heading
    // 1;" comes out as "heading 1".
    std::u16string name = ReadGroupText(4 * MaxStyleNameLength);
    while (!name.empty() && (name.back() == u';' || name.back() == u' ')) name.pop_back();
    if (name.size() > MaxStyleNameLength) name.resize(MaxStyleNameLength);
    named = true;
    // The name decides, not the number: a paragraph style \s15 called "normal" changes style 0,
    // which then keeps 15 as its number in the file, so that bases and next styles naming 15 find
    // it.
    if (charNumber < 0 && SameAsciiText(name, u"Normal") && !sectionStyle) {
      // "Normal" changes style 0.
      EnsureNormalStyle();
      TStyle& normal = *styles.Style(0);
      normal.CharFormat = style.CharFormat;
      normal.ParFormat = style.ParFormat;
      normal.Shortcut = style.Shortcut;
      normal.RtfStyleNumber = number < 0 ? 0 : number;
      // Still a number from the file, turned into an index once the whole sheet is read. Without
      // \snext the style follows itself.
      normal.Next = next < 0 ? normal.RtfStyleNumber : next;
      normal.BasedOn = NoStyle;
      ParFormatSetProp(normal.ParFormat, ppStyle, 0);
      if (listOverride >= 0) FStyleLists.emplace_back(0, listOverride);
      merged = true;
    } else {
      style.InternalName = name;
      style.DisplayName = name;
    }
    break;
  }
  // Needed here as well: an entry that closes before any name never reached the call in the loop,
  // and its pending tabs or borders would pass to what is read next.
  InternPending();
  FFontCharset = fontCharset;
  // From here every early return frees the style; only release() at the end hands it to the list.
  std::unique_ptr<TStyle> owned(FStyle);
  FStyle = nullptr;
  // Character styles do not join the document's list. Their number, name and format are kept
  // aside, and ReadStylesheet looks among them for the note reference styles.
  if (charNumber >= 0) {
    FCharStyles.push_back({charNumber, style.InternalName, style.CharFormat});
    return;
  }
  // Not appended: section styles, entries without \s, an entry already copied into style 0, and
  // entries that ended before a name.
  if (sectionStyle || number < 0 || merged || !named) return;
  style.RtfStyleNumber = number;
  style.Next = next < 0 ? number : next;
  // Style 0 has to exist before the first append, or this style would take its index.
  EnsureNormalStyle();
  const int32_t index = styles.Append(owned.release());
  if (listOverride >= 0) FStyleLists.emplace_back(index, listOverride);
}

// A word inside a style: only character, paragraph and border words
// describe a style; breaks, sections, rows and document words are no part
// of it.
void TRtfReader::StyleWord(const TRtfToken& token) {
  // A negative index is a word the reader does not know.
  if (token.Index < 0) return;
  // The handlers are tried in turn and the first that knows the word ends the search; border words
  // come last.
  if (!CharacterWord(token) && !ParagraphWord(token)) BorderWord(token);
}

// {\*\keycode \shift\ctrl \fn5}: a packed hot key.
void TRtfReader::ReadStyleShortcut(TStyle& style) {
  uint32_t modifiers = 0, key = 0;
  while (!FIn.AtEnd()) {
    const int c = FIn.U8();
    if (c == '}') break;
    if (c == '{') {
      SkipGroupRest();
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (!FIn.AtEnd()) FIn.Skip(1);
      continue;
    }
    if (c == '\\') {
      if (FIn.AtEnd()) break;
      if (!IsAsciiLetter(FIn.Peek())) {
        const int d = FIn.U8();
        if (d == '\'' && FIn.Left() >= 2) {
          // An escaped byte is the key's code itself. A later key of any form replaces an earlier
          // one.
          if (const int b = ReadHexByte(); b >= 0) key = static_cast<uint32_t>(b);
        }
        continue;
      }
      TRtfToken token;
      ScanRtfControlWord(FIn, token);
      if (token.Index == kw_shift) modifiers |= hkShift;
      if (token.Index == kw_alt) modifiers |= hkAlt;
      if (token.Index == kw_ctrl) modifiers |= hkCtrl;
      // \fn1 to \fn24 become the Windows virtual-key codes 112 to 135.
      if (token.Index == kw_fn && token.Param >= 1 && token.Param <= 24) key = static_cast<uint32_t>(token.Param + 111);
      if (token.Index == kw_bin) SkipBinary(token);
      continue;
    }
    // Any other visible character is the key; blanks and control characters are passed over.
    if (c > ' ') key = static_cast<uint32_t>(c);
  }
  // The key's byte sits above the modifier bits: \fn5 is 116 (0x74) and gives 0x7400 plus the
  // modifiers. Modifiers without a key give no shortcut.
  style.Shortcut = key ? static_cast<int32_t>((key & 0xFF) << 8 | modifiers) : 0;
}
