// The reader's frame: state, the group parser, text decoding, skipping and
// the font and colour tables.  The control-word switch is RtfProperties.cpp.
#include "document/files/rtf/RtfReader.h"

#include <algorithm>
#include <new>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/stories/StoryBuilder.h"
#include "foundation/core/List.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/BoundedReader.h"
#include "platform/base/CodePages.h"

namespace {

constexpr int SymbolCharset = 2;

TRtfToken WordToken(TRtfKeyword index) {
  TRtfToken token;
  const std::string_view word = RtfKeywordTable[index];
  std::copy(word.begin(), word.end(), token.Name);
  token.Length = static_cast<int>(word.size());
  token.Index = index;
  return token;
}

}  // namespace

bool ReadRtf(TReaderContext& context) {
  return RunReader(context, [&] { TRtfReader(context).Read(); });
}

TRtfReader::TRtfReader(TReaderContext& context)
    : FContext(context),
      FIn(context.In),
      FChar(context.DefaultCharFormat),
      FSection(DocSections(context.Doc).GetSection(DocSections(context.Doc).SectionCount() - 1)),
      FRow(std::make_unique<TTableRow>()),
      FDefaultLanguage(context.DefaultCharFormat[cpLanguage]),
      FStories(std::make_unique<TStoryBuilder>(context.Doc)) {
  FIn.SetMaxDepth(MaxRtfGroupDepth);
  // Entry 0 stands for the default font while the file names none.
  FFonts.push_back({INT32_MAX, context.DefaultCharFormat[cpFont], -1});
  ResetRow();
  ResetCellDefinition(FCell);
  ClearBorderSet(FContext.PendingBorders);
  DocSections(context.Doc).GetSection(0)->PageParams.NoEndnotes = 1;
}

TRtfReader::~TRtfReader() = default;

void TRtfReader::AddFontEntry(int32_t number, int32_t font, int32_t charset) {
  // Entry 0 stays first; the rest are kept sorted by number, a repeated
  // number replacing the earlier entry.
  auto at = std::lower_bound(FFonts.begin() + 1, FFonts.end(), number,
                             [](const TRtfFontEntry& e, int32_t n) { return e.Number < n; });
  if (at != FFonts.end() && at->Number == number)
    *at = {number, font, charset};
  else
    FFonts.insert(at, {number, font, charset});
}

const TRtfFontEntry& TRtfReader::FontEntry(int32_t number) const {
  auto at = std::lower_bound(FFonts.begin() + 1, FFonts.end(), number,
                             [](const TRtfFontEntry& e, int32_t n) { return e.Number < n; });
  if (at != FFonts.end() && at->Number == number) return *at;
  return PlainFont();
}

const TRtfFontEntry& TRtfReader::PlainFont() const {
  if (FFirstFontNumber >= 0)
    for (size_t i = 1; i < FFonts.size(); ++i)
      if (FFonts[i].Number == FFirstFontNumber) return FFonts[i];
  return FFonts[0];
}

int32_t TRtfReader::ColorByIndex(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(Colors.size())) return AutoColor;
  return Colors[index];
}

// ---------------------------------------------------------------------------
// Group parser

// The byte of a hex escape's two digits at the current position (the
// reader stands after the escape's apostrophe); -1, and nothing stepped over, when they are
// not two hex digits.
int TRtfReader::ReadHexByte() {
  const uint8_t* p = FIn.Data() + FIn.Position();
  const int hi = FIn.Left() >= 1 ? HexDigitValue(p[0]) : -1;
  const int lo = FIn.Left() >= 2 ? HexDigitValue(p[1]) : -1;
  if (hi < 0 || lo < 0) return -1;
  FIn.Skip(2);
  return hi << 4 | lo;
}

void TRtfReader::Read() {
  // The whole input is the document's group; its brace is taken without a
  // state of its own, and its closing brace ends the read.
  if (!FIn.AtEnd()) FIn.Skip(1);
  try {
    Parse();
    // Groups that a cut input leaves open end here: their fields and
    // shapes are finished.
    UnwindTo(0);
    // The input ended before the document's closing brace: what was read
    // is kept, and the load says the file was read in part.
    if (!FDocumentClosed) {
      FContext.Incomplete = true;
      FContext.Error = "the RTF ends before its groups are closed";
    }
  } catch (...) {
    UnwindQuietly(0);
    try {
      CloseOpenBookmarks();
    } catch (...) {
    }
    throw;
  }
  FlushText();
  FinishRead();
  FStories->Commit();
}

void TRtfReader::Parse(size_t stopDepth) {
  while (!FIn.AtEnd()) {
    const int c = FIn.Peek();
    switch (c) {
      case '{': OpenGroup(); break;
      case '}':
        FlushText();
        FIn.Skip(1);
        if (FStack.empty()) {
          FDocumentClosed = true;
          return;
        }
        PopState();
        if (FStack.size() < stopDepth) return;
        break;
      case '\\': Backslash(); break;
      case '\r':
      case '\n': FIn.Skip(1); break;
      default: {
        // A run of plain text bytes is taken at once.
        const uint8_t* p = FIn.Data() + FIn.Position();
        const size_t left = FIn.Left();
        size_t n = 0;
        while (n < left && p[n] >= 0x20 && p[n] != '{' && p[n] != '}' && p[n] != '\\') ++n;
        if (n == 0) {
          FIn.Skip(1);
          if (c == '\t') AddTextByte(static_cast<uint8_t>(c));
          break;
        }
        if (!SkipText()) FPendingBytes.append(reinterpret_cast<const char*>(p), n);
        FIn.Skip(n);
        break;
      }
    }
  }
}

void TRtfReader::OpenGroup() {
  FlushText();
  FIn.Skip(1);
  if (!FIn.CanEnter()) {
    // Deeper than any real document: the group is stepped over whole.
    SkipGroupRest();
    return;
  }
  const uint8_t* p = FIn.Data() + FIn.Position();  // padded: a few bytes may be read
  if (p[0] == '\\' && p[1] == '*') {
    FIn.Skip(2);
    int index = -1;
    if (FIn.Peek() == '\\' && FIn.Left() >= 2 && IsAsciiLetter(p[3])) {
      FIn.Skip(1);
      ScanRtfControlWord(FIn, FToken);
      index = IsRtfDestination(FToken.Index) ? FToken.Index : -1;
      if (FToken.Index == kw_bin) SkipBinary(FToken);
    }
    if (index < 0)
      SkipGroupRest();
    else
      Destination(index);
    return;
  }
  if (p[0] == '\\' && FIn.Left() >= 2 && IsAsciiLetter(p[1])) {
    FIn.Skip(1);
    ScanRtfControlWord(FIn, FToken);
    if (IsRtfDestination(FToken.Index)) {
      Destination(FToken.Index);
      return;
    }
    PushState(true);
    const TRtfToken token = FToken;
    Word(token);
    return;
  }
  PushState(true);
}

void TRtfReader::PushState(bool restores, uint8_t close) {
  FIn.Enter();
  InternPending();
  FStack.push_back({FChar, FFontCharset, FContext.CurrentPar->Format, FFallbackCount, SkipText(), restores, close});
}

void TRtfReader::PopState() {
  const TGroupState saved = FStack.back();
  FStack.pop_back();
  FIn.Leave();
  if (saved.Restores) RestoreState(saved);
  if (saved.Close != gcNone) GroupClosed(saved.Close);
}

void TRtfReader::UnwindTo(size_t depth) {
  FlushText();
  // Formats stay as they are at the end of a cut input; what the groups
  // began (fields, shapes) ends.
  while (FStack.size() > depth) {
    FStack.back().Restores = false;
    PopState();
  }
}

void TRtfReader::UnwindQuietly(size_t depth) {
  // Every pop takes its state off before its end runs, so each round gets
  // further even when an end fails.
  FPendingBytes.clear();
  while (FStack.size() > depth) {
    try {
      FStack.back().Restores = false;
      PopState();
    } catch (...) {
    }
  }
}

void TRtfReader::RestoreState(const TGroupState& saved) {
  for (int n = CharPropCount - 1; n >= 0; --n) {
    if (saved.Char[n] == FChar[n]) continue;
    FChar[n] = saved.Char[n];
    if (!saved.StoryEnd) FContext.CurrentPar->AppendCode(static_cast<uint8_t>(n), FChar[n]);
  }
  FFontCharset = saved.FontCharset;
  if (!saved.StoryEnd) FContext.CurrentPar->Format = saved.Par;
  FFallbackCount = saved.FallbackCount;
  FFlags = saved.SkipText ? (FFlags | rfSkipText) : (FFlags & ~rfSkipText);
}

std::vector<TPar*> TRtfReader::ParseStory(uint16_t flag) {
  TDoc& doc = FContext.Doc;
  FlushText();
  // The story's paragraphs are read into a list of their own that stands in
  // for the document's while the group lasts; the table state of the main
  // text waits too.
  TList* mainPars = DocCore(doc).Pars;
  const int32_t mainCount = DocCore(doc).StoryCounts[stMain];
  TPar* mainCurrent = FContext.CurrentPar;
  const uint16_t savedFlags = FFlags;
  std::unique_ptr<TTableRow> savedRow = std::move(FRow);
  const TTableCell savedCell = FCell;
  const int32_t savedCellCount = FCellCount;
  FRow = std::make_unique<TTableRow>();
  ResetRow();
  ResetCellDefinition(FCell);
  FCellCount = 0;
  std::unique_ptr<TList> storyPars(NewList());
  DocCore(doc).Pars = storyPars.get();
  DocCore(doc).StoryCounts[stMain] = 0;
  TPar* first = DocCore(doc).NewPar();
  first->Format = FContext.DefaultParFormat;
  storyPars->Add(first);
  DocCore(doc).StoryCounts[stMain] = 1;
  FContext.CurrentPar = first;
  FFlags |= flag;
  // The story's tables are read as their cells' paragraphs (a header,
  // footer or note holds no rows).
  TPushedMode flat(DocCore(doc), mfFlattenTables);
  std::vector<TPar*> pars;
  const size_t depth = FStack.size();
  try {
    PushState(true);
    FStack.back().StoryEnd = true;
    Parse(FStack.size());
    UnwindTo(depth);
    FlushText();
  } catch (...) {
    UnwindQuietly(depth);
    std::erase_if(FOpenBookmarks, [&](const TOpenBookmark& b) { return b.Pars == storyPars.get(); });
    DocCore(doc).Pars = mainPars;
    DocCore(doc).StoryCounts[stMain] = mainCount;
    DocCore(doc).InvalidateParIndexes(0);
    FContext.CurrentPar = mainCurrent;
    storyPars->FreeItems();
    throw;
  }
  // Bookmarks of the story that never ended end with it.
  CloseOpenBookmarks();
  for (int i = 0; i < storyPars->Count(); ++i) pars.push_back(static_cast<TPar*>(storyPars->Items(i)));
  storyPars->Clear();
  DocCore(doc).Pars = mainPars;
  DocCore(doc).StoryCounts[stMain] = mainCount;
  DocCore(doc).InvalidateParIndexes(0);
  FContext.CurrentPar = mainCurrent;
  FRow = std::move(savedRow);
  FCell = savedCell;
  FCellCount = savedCellCount;
  FLastStoryFlags = FFlags;
  FFlags = static_cast<uint16_t>((FFlags & ~(rfInNote | rfInHeaderFooter | rfEndnoteNote)) |
                                 (savedFlags & (rfInNote | rfInHeaderFooter)));
  // A header's or footer's final empty paragraph behind its last paragraph
  // mark goes; a note keeps it (its last paragraph is written without a
  // mark).
  while (flag == rfInHeaderFooter && pars.size() > 1 && pars.back()->CharCount == 0 &&
         GetParEndChar(*pars[pars.size() - 2]) == chParMark) {
    delete pars.back();
    pars.pop_back();
  }
  for (TPar* par : pars) ParFormatSetProp(par->Format, ppTableLevel, 0);
  return pars;
}

void TRtfReader::ReadFootnote() {
  if (SkipText() || (FFlags & (rfInNote | rfInHeaderFooter)) || PastedOutsideMainText() ||
      DocCore(FContext.Doc).Mode(mfPasteOutsideMain)) {
    SkipGroupRest();
    return;
  }
  FlushText();
  // The reference encloses the note's mark, the automatic one when the
  // text gave none before the group.
  if (FContext.CurrentPar->CharCount == 0) AppendSpecialChar(FContext, chNoteReference);
  TField* reference = FStories->MarkNoteReference(*FContext.CurrentPar, false);
  std::vector<TPar*> pars = ParseStory(rfInNote);
  // The endnote word comes inside the group.
  const bool endnote = (FLastStoryFlags & rfEndnoteNote) != 0;
  if (endnote && reference->Link) reference->Link->NoteClass = 1;
  FStories->AddNoteBody(*reference, std::move(pars));
}

void TRtfReader::ReadHeaderFooter(int slot) {
  if (SkipText() || (FFlags & (rfInNote | rfInHeaderFooter)) || PastedOutsideMainText() ||
      DocCore(FContext.Doc).Mode(mfPasteOutsideMain) || InTable()) {
    SkipGroupRest();
    return;
  }
  std::vector<TPar*> pars = ParseStory(rfInHeaderFooter);
  if (pars.size() == 1 && pars[0]->CharCount == 0 && pars[0]->Text->Length() == 0) {
    delete pars[0];
    return;
  }
  FStories->AddHeaderFooter(*FSection, slot, std::move(pars));
}

void TRtfReader::SkipGroupRest() {
  int64_t depth = 1;
  while (!FIn.AtEnd()) {
    const int c = FIn.U8();
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return;
    } else if (c == '\\') {
      if (FIn.AtEnd()) return;
      if (IsAsciiLetter(FIn.Peek())) {
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        if (token.Index == kw_bin) SkipBinary(token);
      } else {
        FIn.Skip(1);
      }
    }
  }
}

void TRtfReader::SkipBinary(const TRtfToken& token) {
  if (token.Param < 0) FIn.Fail("negative \\bin length");
  if (token.Param > MaxRtfBinaryLength) FIn.Fail("\\bin block too large");
  // A block cut short by the end of the data ends the read like any cut
  // file: what was read before stays.
  FIn.Skip(std::min(static_cast<size_t>(token.Param), FIn.Left()));
}

// A control word outside a destination: \u adds its character, every other
// word goes to the control-word switch.
void TRtfReader::Word(const TRtfToken& token) {
  if (token.Index == kw_u)
    AddUnicodeChar(token);
  else
    ControlWord(token);
}

void TRtfReader::Backslash() {
  FIn.Skip(1);
  if (FIn.AtEnd()) return;
  const int c = FIn.Peek();
  if (IsAsciiLetter(c)) {
    ScanRtfControlWord(FIn, FToken);
    FlushText();
    const TRtfToken token = FToken;
    Word(token);
    return;
  }
  FIn.Skip(1);
  switch (c) {
    case '\r':
    case '\n':
      FlushText();
      ControlWord(WordToken(kw_par));
      break;
    case '\'': {
      // A hex escape: a byte of text in the current code page.  A cut or
      // broken escape is dropped.
      const int b = ReadHexByte();
      if (b < 0) {
        // One good digit is stepped over with the escape.
        if (FIn.Left() >= 1 && HexDigitValue(FIn.Peek()) >= 0) FIn.Skip(1);
        break;
      }
      AddTextByte(static_cast<uint8_t>(b));
      break;
    }
    case '-':
      FlushText();
      AddSpecial(chOptionalHyphen);
      break;
    case '_':
      FlushText();
      AddSpecial(chNonBreakingHyphen);
      break;
    case '~':
      FlushText();
      AddSpecial(chNonBreakingSpace);
      break;
    case '\\':
    case '{':
    case '}': AddTextByte(static_cast<uint8_t>(c)); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Text

int TRtfReader::TextCodePage() const {
  if (FFontCharset == SymbolCharset) return 1252;
  if (FFlags & rfMacCharset) return MacRomanCodePage;
  // A font whose charset the file does not give reads in the document's
  // code page.
  if (FFontCharset < 0) return IsKnownCodePage(FCodePage) ? FCodePage : 1252;
  const int codePage = CodePageOfCharset(FFontCharset);
  return IsKnownCodePage(codePage) ? codePage : 1252;
}

void TRtfReader::AddTextByte(uint8_t b) {
  if (!SkipText()) FPendingBytes += static_cast<char>(b);
}

// Decodes the bytes collected since the last control word as one run, so
// that the lead and trail bytes of double-byte code pages stay together
// whether they came as escapes or as bytes.
void TRtfReader::FlushText() {
  if (FPendingBytes.empty()) return;
  CodePageToUtf16(FPendingBytes, TextCodePage(), FPendingText);
  FPendingBytes.clear();
  const std::u16string_view text = FPendingText;
  size_t runStart = 0;
  // A run holds no control character: it goes into the paragraph as it is.
  auto flushRun = [&](size_t end) {
    if (end > runStart) FContext.CurrentPar->AppendText(text.substr(runStart, end - runStart));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0x20 && c != 0xA0 && c != 0xAD && c != 0x2011) continue;
    flushRun(i);
    runStart = i + 1;
    if (const char16_t kind = SpecialKindOfChar(c)) AddSpecial(kind);
    // other control characters are dropped
  }
  flushRun(text.size());
}

void TRtfReader::AddSpecial(char16_t kind) {
  if (!SkipText()) AppendSpecialChar(FContext, kind);
}

void TRtfReader::AddChar(char16_t c) {
  if (SkipText()) return;
  if (const char16_t kind = SpecialKindOfChar(c)) {
    AppendSpecialChar(FContext, kind);
    return;
  }
  if (c >= 0x20) AppendCharToParagraph(FContext, c);
}

// \uN: N as a signed or unsigned 16-bit value; values outside that range
// give no character.  Then the fallback characters are stepped over.
void TRtfReader::AddUnicodeChar(const TRtfToken& token) {
  const int32_t n = token.Param;
  if (n >= -32768 && n <= 65535) {
    char16_t c = static_cast<char16_t>(n < 0 ? n + 65536 : n);
    if (FFontCharset == SymbolCharset && c > 0xF000) c = static_cast<char16_t>(c - 0xF000);
    AddChar(c);
  }
  SkipFallback();
}

// Steps over the \uc count of fallback characters: a byte, a hex escape, an
// escaped character or a control word each count as one; a brace ends the
// fallback (it belongs to the group structure).
void TRtfReader::SkipFallback() {
  int32_t left = FFallbackCount;
  while (left > 0 && !FIn.AtEnd()) {
    const int c = FIn.Peek();
    if (c == '{' || c == '}') return;
    if (c < 0x20) {
      FIn.Skip(1);
      continue;
    }
    --left;
    if (c != '\\') {
      FIn.Skip(1);
      continue;
    }
    FIn.Skip(1);
    if (FIn.AtEnd()) return;
    const int d = FIn.Peek();
    if (IsAsciiLetter(d)) {
      TRtfToken token;
      ScanRtfControlWord(FIn, token);
      if (token.Index == kw_bin) SkipBinary(token);
    } else if (d == '\'') {
      FIn.Skip(std::min<size_t>(3, FIn.Left()));
    } else {
      FIn.Skip(1);
    }
  }
}

// ---------------------------------------------------------------------------
// Font and colour tables

// {\colortbl;\red0\green0\blue255;...}: an entry ends at each ";", an
// entry without colour words is automatic.
void TRtfReader::ReadColorTable() {
  int32_t rgb = 0;
  bool any = false;
  while (!FIn.AtEnd()) {
    const int c = FIn.U8();
    if (c == '}') return;
    if (c == ';') {
      Colors.push_back(any ? rgb : AutoColor);
      rgb = 0;
      any = false;
    } else if (c == '{') {
      SkipGroupRest();
    } else if (c == '\\' && !FIn.AtEnd()) {
      if (!IsAsciiLetter(FIn.Peek())) {
        FIn.Skip(1);
        continue;
      }
      TRtfToken token;
      ScanRtfControlWord(FIn, token);
      const int32_t v = std::clamp(token.Param, 0, 255);
      if (token.Index == kw_red) rgb = (rgb & 0xFFFF00) | v, any = true;
      if (token.Index == kw_green) rgb = (rgb & 0xFF00FF) | v << 8, any = true;
      if (token.Index == kw_blue) rgb = (rgb & 0x00FFFF) | v << 16, any = true;
      if (token.Index == kw_bin) SkipBinary(token);
    }
  }
}

// {\fonttbl{\f0\fcharset0 Times New Roman;}...} or the entries without
// their own groups.  The name is the text up to ";"; groups inside an
// entry (alternative names, font data) are stepped over.
void TRtfReader::ReadFontTable() {
  int32_t number = -1;
  int32_t charset = -1;
  std::string name;
  int depth = 0;  // 1 inside an entry's own group
  auto finish = [&]() {
    if (number >= 0) {
      std::u16string wide = CodePageToUtf16(name, charset >= 0 && CodePageOfCharset(charset)
                                                      ? CodePageOfCharset(charset)
                                                      : (IsKnownCodePage(FCodePage) ? FCodePage : 1252));
      while (!wide.empty() && wide.back() == u' ') wide.pop_back();
      while (!wide.empty() && wide.front() == u' ') wide.erase(0, 1);
      int32_t font = FFonts[0].Font;
      if (!wide.empty())
        if (TRegFont* f = FindFontByName(wide, static_cast<uint8_t>(charset < 0 ? 1 : charset))) font = f->Handle;
      AddFontEntry(number, font, charset);
      if (FFirstFontNumber < 0) FFirstFontNumber = number;
    }
    number = -1;
    charset = -1;
    name.clear();
  };
  while (!FIn.AtEnd()) {
    const int c = FIn.U8();
    if (c == '}') {
      if (depth == 0) {
        finish();
        return;
      }
      finish();
      depth = 0;
    } else if (c == '{') {
      if (depth == 0 && FIn.Peek() == '\\' && FIn.Left() >= 2 && FIn.Data()[FIn.Position() + 1] == 'f') {
        depth = 1;
      } else {
        SkipGroupRest();
      }
    } else if (c == ';') {
      finish();
    } else if (c == '\\' && !FIn.AtEnd()) {
      const int d = FIn.Peek();
      if (IsAsciiLetter(d)) {
        TRtfToken token;
        ScanRtfControlWord(FIn, token);
        if (token.Index == kw_f) number = token.Param;
        // The Macintosh charset reads as the ANSI one.
        if (token.Index == kw_fcharset) charset = token.Param == 77 ? 0 : std::clamp(token.Param, 0, 255);
        if (token.Index == kw_bin) SkipBinary(token);
      } else if (d == '\'') {
        FIn.Skip(1);
        if (const int b = ReadHexByte(); b >= 0) name += static_cast<char>(b);
      } else {
        FIn.Skip(1);
      }
    } else if (c >= 0x20 && number >= 0 && name.size() < 256) {
      name += static_cast<char>(c);
    }
  }
}
