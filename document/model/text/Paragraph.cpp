#include "document/model/text/Paragraph.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/formats/Borders.h"
#include "document/model/text/CharRuns.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/TextCheckpoints.h"
#include "document/model/text/WordListServices.h"
#include "document/model/objects/ObjectHandles.h"
#include "document/model/objects/ParObjectServices.h"
#include "foundation/core/List.h"
#include "foundation/core/ListView.h"
#include "foundation/core/Memory.h"
#include "platform/base/Assert.h"

namespace {

// The shapes this paragraph told where they stand (and those a reader told
// so, TShape::StandAt) are told they stand nowhere, those that another
// paragraph has told since left alone.  Inline shapes are listed with the
// floating ones for this alone: a paragraph that is gone is never kept.
void ForgetFloatingShapes(const TPar& par) {
  if (!par.FloatingShapes) return;
  TParObjectServices& services = GetParObjectServices();
  for (int i = 0; i < par.FloatingShapes->Count(); ++i)
    services.ForgetShapePlace(static_cast<uint32_t>(par.FloatingShapes->IntItem(i)), &par);
}

// The plain-text ring: buffers lent by TPar::GetText, and how many are in
// use.  Also the layout's current-paragraph text.
struct TTextRing {
  TList Buffers;
  int InUse = 0;
  TPar* CachedPar = nullptr;
  TMemory* Cache = nullptr;
  bool FillingCache = false;
  // The paragraph whose cached text an edit mended, until its next
  // TextChanged (which keeps the cache once).
  const TPar* Spliced = nullptr;
  // Counts the times the cache was filled: what is kept beside the cached
  // text is valid while the count and the paragraph are the same.
  uint64_t Serial = 0;

  ~TTextRing() {
    Buffers.FreeItems();
    delete Cache;
  }
};

TTextRing& Ring() {
  static TTextRing ring;
  return ring;
}

// Writes the plain text of a buffer into a ring buffer sized for count
// characters, always zero-terminated.
const char16_t* FillPlainText(TMemory& out, const TMemory& text, int32_t count) {
  out.SetLength((std::max(count, 0) + 1) * 2);
  char16_t* dest = reinterpret_cast<char16_t*>(out.Data());
  const int32_t room = std::max(count, 0);
  int32_t n = 0;
  const uint8_t* p = text.Data();
  const uint8_t* end = p + text.Length();
  while (p < end && n < room) {
    if (IsCodeAt(p)) {
      const uint8_t code = CodeAt(p);
      if (IsObjectCode(code)) dest[n++] = ObjectCodeChar(code, CodeValueAt(p));
      p += InlineCodeSize;
      continue;
    }
    // The characters up to the next code, the end or the room, at once.
    const uint8_t* stop = p + 2 * std::min<ptrdiff_t>((end - p + 1) / 2, room - n);
    const uint8_t* runEnd = SkipCharRun(p, stop);
    // CharAt copies the bytes as they are: so does the copy of the run.
    std::memcpy(dest + n, p, static_cast<size_t>(runEnd - p));
    n += static_cast<int32_t>((runEnd - p) / 2);
    p = runEnd;
  }
  dest[n] = 0;
  return dest;
}

// Whether field mark m may move back over the field mark p directly before
// it (the marks of note fields, bookmarks and index entries keep an order
// among themselves).
bool MarkMayPass(bool mStart, const TField* m, bool pStart, const TField* p) {
  if (!m || !p) return false;
  if (mStart && m->IsNoteField() && pStart && !p->IsNoteField()) return true;
  if (mStart && m->Kind == fkNoteBody && !pStart && (p->Kind == fkBookmark || p->IsIndexEntry())) return true;
  if (!mStart && !m->IsNoteField() && !pStart && p->IsNoteField()) return true;
  if (!mStart && m->IsIndexEntry() && p != m) return true;
  return false;
}

// The offset of the code that ends at q, or -1 when the item before q is not
// an inline code.
int32_t CodeBefore(const TMemory& text, int32_t q) {
  if (q < InlineCodeSize) return -1;
  const uint8_t* data = text.Data();
  if (!CodeEndsAt(data + q) || !IsCodeAt(data + q - InlineCodeSize)) return -1;
  return q - InlineCodeSize;
}

}  // namespace

// ---------------------------------------------------------------------------
// Screen widths

// A paragraph's block of screen widths: this header, then the widths.
struct TScreenWidths {
  TPar* Owner = nullptr;
  TScreenWidths* Newer = nullptr;
  TScreenWidths* Older = nullptr;
  int32_t Count = 0;

  uint16_t* Widths() { return reinterpret_cast<uint16_t*>(this + 1); }
};
static_assert(sizeof(TScreenWidths) % alignof(uint16_t) == 0);

namespace {

// The chain of all paragraphs' blocks, newest first.
struct TWidthChain {
  TScreenWidths* Newest = nullptr;
  TScreenWidths* Oldest = nullptr;
  int64_t Kept = 0;
  int64_t Budget = DefaultScreenWidthBudget;
};

TWidthChain& WidthChain() {
  static TWidthChain chain;
  return chain;
}

void Unchain(TScreenWidths& block) {
  TWidthChain& chain = WidthChain();
  (block.Newer ? block.Newer->Older : chain.Newest) = block.Older;
  (block.Older ? block.Older->Newer : chain.Oldest) = block.Newer;
  block.Newer = block.Older = nullptr;
}

void ChainAsNewest(TScreenWidths& block) {
  TWidthChain& chain = WidthChain();
  block.Older = chain.Newest;
  (chain.Newest ? chain.Newest->Newer : chain.Oldest) = &block;
  chain.Newest = &block;
}

void MarkLinesNotFitted(TPar& par) {
  if (!par.Lines) return;
  for (int32_t i = 0; i < par.Lines->Count(); ++i)
    static_cast<TLine*>(par.Lines->Items(i))->Flags &= ~lfScreenWidthsValid;
}

}  // namespace

void SetScreenWidthBudget(int64_t widths) { WidthChain().Budget = std::max<int64_t>(widths, 0); }

int64_t KeptScreenWidths() { return WidthChain().Kept; }

uint16_t* TPar::ScreenWidthData() const { return ScreenWidths ? ScreenWidths->Widths() : nullptr; }

int32_t TPar::ScreenWidthCount() const { return ScreenWidths ? ScreenWidths->Count : 0; }

void TPar::UseScreenWidths(int32_t count) {
  TWidthChain& chain = WidthChain();
  if (ScreenWidths && ScreenWidths->Count >= count) {
    if (chain.Newest != ScreenWidths) {
      Unchain(*ScreenWidths);
      ChainAsNewest(*ScreenWidths);
    }
    return;
  }
  FreeScreenWidths();
  count = std::max(count, 1);
  void* room = ::operator new(sizeof(TScreenWidths) + static_cast<size_t>(count) * sizeof(uint16_t));
  auto* block = new (room) TScreenWidths;
  block->Owner = this;
  block->Count = count;
  std::memset(block->Widths(), 0, static_cast<size_t>(count) * sizeof(uint16_t));
  ScreenWidths = block;
  ChainAsNewest(*block);
  chain.Kept += count;
  while (chain.Kept - count > chain.Budget && chain.Oldest != block) chain.Oldest->Owner->FreeScreenWidths();
}

void TPar::FreeScreenWidths() {
  MarkLinesNotFitted(*this);
  if (!ScreenWidths) return;
  Unchain(*ScreenWidths);
  WidthChain().Kept -= ScreenWidths->Count;
  ScreenWidths->~TScreenWidths();
  ::operator delete(ScreenWidths);
  ScreenWidths = nullptr;
}

// ---------------------------------------------------------------------------

// A paragraph record is made for every paragraph (and list label): at 168
// bytes malloc serves it in 176.
static_assert(sizeof(void*) != 8 || sizeof(TPar) <= 168, "a paragraph record grew past 168 bytes");

TPar::TPar(TDoc* doc) : Doc(doc), Format(GetDefaultParFormat()), Text(NewMemory()) {}

TPar::~TPar() {
  if (Ring().CachedPar == this || Ring().Spliced == this) ClearParTextCache();
  FreeLines();
  FreeScreenWidths();
  if (!(Flags & pfListLabel)) delete ListLabel;
  // The shapes anchored here do not keep a paragraph that is gone.
  ForgetFloatingShapes(*this);
  delete FloatingShapes;
  delete Text;
}

void TPar::TextChanged() {
  Flags &= ~(pfNormalized | pfLaidOut);
  // Spelling results of the old text are stale.
  SpellGeneration = INT32_MIN;
  TTextRing& ring = Ring();
  if (ring.Spliced == this) {
    ring.Spliced = nullptr;
    return;
  }
  if (ring.CachedPar == this) ClearParTextCache();
}

void TPar::AppendCode(uint8_t code, int32_t value) {
  AppendFormatCode(*Text, code, value);
  if (IsObjectCode(code)) ++CharCount;
  TextChanged();
}

void TPar::AppendText(std::u16string_view text) {
  const auto isCodeEdge = [](char16_t c) { return c == 0 || c == 1; };
  if (std::find_if(text.begin(), text.end(), isCodeEdge) == text.end()) {
    Text->AppendWideString(text);
    CharCount += static_cast<int32_t>(text.size());
  } else {
    std::u16string kept(text);
    kept.erase(std::remove_if(kept.begin(), kept.end(), isCodeEdge), kept.end());
    Text->AppendWideString(kept);
    CharCount += static_cast<int32_t>(kept.size());
  }
  TextChanged();
}

TStyle* TPar::GetStyle() const {
  if (!Doc || !DocFormats(*Doc).Styles) return nullptr;
  const int32_t style = ParFormatGetProp(Format, ppStyle);
  return DocFormats(*Doc).Styles->IsValidIndex(style) ? DocFormats(*Doc).Styles->Style(style) : nullptr;
}

bool TPar::CheckText() const {
  const uint8_t* data = Text->ConstData();
  const int32_t length = Text->Length();
  int32_t chars = 0;
  for (int32_t pos = 0; pos < length;) {
    if (length - pos < 2) return false;
    const uint8_t* p = data + pos;
    if (IsCodeAt(p)) {
      if (length - pos < InlineCodeSize || CodeAt(p) > icFieldEnd || p[7] != 1 || p[8] != 0) return false;
      if (IsObjectCode(CodeAt(p))) ++chars;
      pos += InlineCodeSize;
    } else {
      if (CharAt(p) == 1) return false;
      ++chars;
      pos += 2;
    }
  }
  return chars == CharCount;
}

void TPar::StampLines() {
  static uint16_t last = 0;
  // 0 is a new paragraph's.
  if (++last == 0) ++last;
  LinesStamp = last;
}

void TPar::FreeLines() {
  if (!Lines) return;
  StampLines();
  for (int i = 0; i < Lines->Count(); ++i) ReleaseLine(static_cast<TLine*>(Lines->Items(i)));
  delete Lines;
  Lines = nullptr;
}

// ---------------------------------------------------------------------------
// Normalisation

void TPar::Normalize() {
  if (Flags & pfNormalized) return;
  Flags &= ~pfNormalizeMask;
  // The shapes anchored here are told again below; one whose anchor has
  // left stands nowhere until the paragraph that holds it now tells it.
  ForgetFloatingShapes(*this);
  if (FloatingShapes) FloatingShapes->SetCount(0);
  TParObjectServices& services = GetParObjectServices();
  const int32_t serial = Doc ? DocState(*Doc).Serial : 0;

  // The format at the last character, the format after the codes read since
  // then, and where the pending code of each property stands.
  TCharFormat current = GetDefaultCharFormat();
  TCharFormat pending = current;
  int32_t pendingAt[CharPropCount];
  std::fill(std::begin(pendingAt), std::end(pendingAt), -1);
  auto settle = [&] {
    current = pending;
    std::fill(std::begin(pendingAt), std::end(pendingAt), -1);
  };
  auto removeCode = [&](int32_t at) {
    Text->DeleteBytes(at, InlineCodeSize);
    for (int32_t& o : pendingAt)
      if (o > at) o -= InlineCodeSize;
  };
  // A font that is not available, waiting for text to be used by.
  bool unavailableFont = false;
  int32_t font = 0;

  int32_t charIndex = 0;
  int32_t pos = 0;
  bool marks = false;
  while (pos < Text->Length()) {
    const uint8_t* p = Text->ConstData() + pos;
    if (!IsCodeAt(p)) {
      const int32_t length = Text->Length();
      const uint8_t* data = Text->ConstData();
      // Four characters at a time while none of them is 0 (a code).
      for (uint64_t four; pos + 8 <= length; pos += 8, charIndex += 4) {
        std::memcpy(&four, data + pos, 8);
        if ((four - 0x0001000100010001u) & ~four & 0x8000800080008000u) break;
      }
      while (pos < length && !IsCodeAt(data + pos)) {
        pos += 2;
        ++charIndex;
      }
      settle();
      if (unavailableFont) {
        services.NoteUnavailableFontUse(font, serial);
        unavailableFont = false;
      }
      continue;
    }
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    if (IsFormatCode(code)) {
      if (code == icFont) {
        if (services.IsSymbolCharsetFont(value)) Flags |= pfSymbolFont;
        font = value;
        unavailableFont = !services.IsFontAvailable(value);
      }
      if (code == cpOffset && value != 0) Flags |= pfRaisedText;
      if (value == pending[code]) {
        removeCode(pos);
        continue;
      }
      pending[code] = value;
      if (pendingAt[code] >= 0) {
        const int32_t earlier = pendingAt[code];
        pendingAt[code] = -1;
        removeCode(earlier);
        pos -= InlineCodeSize;
      }
      if (value == current[code]) {
        removeCode(pos);
        continue;
      }
      pendingAt[code] = pos;
      pos += InlineCodeSize;
      continue;
    }
    if (IsObjectCode(code)) {
      if (code == icSectionBreak) Flags |= pfHasBreak;
      if (code == icSpecialChar) {
        const char16_t kind = ObjectCodeChar(code, value);
        if (kind == chColumnBreak || kind == chPageBreak) Flags |= pfHasBreak;
      }
      if (code == icShape) {
        const uint32_t shape = static_cast<uint32_t>(value);
        Flags |= services.IsHorizontalRule(shape) ? pfHorizontalRule : pfPicture;
        services.PlaceShape(shape, this, charIndex, nullptr);
        if (!FloatingShapes) FloatingShapes = NewList();
        FloatingShapes->AddInt(static_cast<int32_t>(shape));
      }
      settle();
      unavailableFont = false;
      ++charIndex;
      pos += InlineCodeSize;
      continue;
    }
    if (IsFieldMark(code)) {
      marks = true;
      TField* field = TField::FromHandle(static_cast<uint32_t>(value));
      if (field && code == icFieldStart) {
        if (field->Kind == fkField && field->TypeId == ftSymbol) Flags |= pfSymbolFont | pfProgramText;
        if (field->Kind == fkField && field->TypeId == ftHyperlink) Flags |= pfProgramText;
        if (field->Kind == fkNoteReference || field->Kind == fkNoteNumber) Flags |= pfProgramText;
        if (field->Kind == fkShapeAnchor) {
          Flags |= pfAnchors;
          if (!FloatingShapes) FloatingShapes = NewList();
          FloatingShapes->AddInt(static_cast<int32_t>(field->Object));
          services.PlaceShape(field->Object, this, charIndex, field);
        }
        if (field->Kind == fkDropCap && charIndex == 0) Flags |= pfDropCap | pfProgramText;
      } else if (field && field->Kind == fkField && field->TypeId == ftHyperlink) {
        Flags |= pfProgramText;
      }
    }
    pos += InlineCodeSize;
  }

  // Field marks go before the format codes at their place; among themselves
  // only the marks of note fields, bookmarks and index entries are
  // reordered.  A mark never passes text or an object.  Without a mark
  // the text is not walked again.
  pos = marks ? 0 : Text->Length();
  while (pos < Text->Length()) {
    const uint8_t* data = Text->ConstData();
    if (!IsCodeAt(data + pos)) {
      // The characters up to the next code, four at a time as above.
      const int32_t length = Text->Length();
      for (uint64_t four; pos + 8 <= length; pos += 8) {
        std::memcpy(&four, data + pos, 8);
        if ((four - 0x0001000100010001u) & ~four & 0x8000800080008000u) break;
      }
      while (pos < length && !IsCodeAt(data + pos)) pos += 2;
      continue;
    }
    const uint8_t code = CodeAt(data + pos);
    if (IsFieldMark(code)) {
      Flags |= pfFieldMarks;
      const bool mStart = code == icFieldStart;
      const TField* m = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(data + pos)));
      int32_t q = pos;
      for (int32_t before; (before = CodeBefore(*Text, q)) >= 0; q = before) {
        const uint8_t previous = CodeAt(data + before);
        bool pass = IsFormatCode(previous);
        if (!pass && IsFieldMark(previous))
          pass = MarkMayPass(mStart, m, previous == icFieldStart,
                             TField::FromHandle(static_cast<uint32_t>(CodeValueAt(data + before))));
        if (!pass) break;
        uint8_t* bytes = Text->Data();
        uint8_t swap[InlineCodeSize];
        std::memcpy(swap, bytes + before, InlineCodeSize);
        std::memmove(bytes + before, bytes + q, InlineCodeSize);
        std::memcpy(bytes + q, swap, InlineCodeSize);
      }
    }
    pos += InlineCodeSize;
  }

  // Format codes at the very end change nothing.
  for (;;) {
    const int32_t length = Text->Length();
    if (length <= 17) break;
    const int32_t last = CodeBefore(*Text, length);
    if (last < 0 || !IsFormatCode(CodeAt(Text->ConstData() + last))) break;
    Text->DeleteBytes(last, InlineCodeSize);
  }
  Flags |= pfNormalized;
  assert(CheckText());
}

// ---------------------------------------------------------------------------
// Plain text and offsets

const char16_t* TPar::GetText() {
  TTextRing& ring = Ring();
  if (ring.FillingCache) {
    if (!ring.Cache) ring.Cache = NewMemorySized(512);
    return FillPlainText(*ring.Cache, *Text, CharCount);
  }
  if (ring.CachedPar == this && ring.Cache) {
    ++ring.InUse;
    return reinterpret_cast<const char16_t*>(ring.Cache->Data());
  }
  // Texts lent from the cache count as in use without a ring buffer, so
  // the count can stand more than one past the buffers.
  while (ring.InUse >= ring.Buffers.Count()) ring.Buffers.Add(NewMemory());
  TMemory& buffer = *static_cast<TMemory*>(ring.Buffers.Items(ring.InUse));
  ++ring.InUse;
  return FillPlainText(buffer, *Text, CharCount);
}

void ReleaseParText() {
  // More releases than texts lent is a fault of the caller (asserted in
  // debug builds); the counter stays at zero.
  KST_ASSERT(Ring().InUse > 0);
  if (Ring().InUse > 0) --Ring().InUse;
}

int ParTextInUse() { return Ring().InUse; }

void CacheParText(TPar* par) {
  TTextRing& ring = Ring();
  if (ring.CachedPar == par) return;
  if (!par) {
    ClearParTextCache();
    return;
  }
  ring.FillingCache = true;
  par->GetText();
  ring.CachedPar = par;
  ring.Spliced = nullptr;
  ring.FillingCache = false;
  ++ring.Serial;
}

void ClearParTextCache() {
  Ring().CachedPar = nullptr;
  Ring().Spliced = nullptr;
}

void SpliceParTextCache(TPar& par, int32_t index, int32_t removed, const TMemory* inserted) {
  TTextRing& ring = Ring();
  if (ring.CachedPar != &par || !ring.Cache) return;
  TMemory& cache = *ring.Cache;
  // The cache holds the old characters and a terminating zero.
  const int32_t oldCount = cache.Length() / 2 - 1;
  TMemory* plain = nullptr;
  int32_t added = 0;
  if (inserted && inserted->Length() > 0) {
    plain = NewMemory();
    int32_t chars = 0;
    const uint8_t* p = inserted->Data();
    for (const uint8_t* end = p + inserted->Length(); p < end; p += ItemSizeAt(p))
      if (!IsCodeAt(p) || IsObjectCode(CodeAt(p))) ++chars;
    FillPlainText(*plain, *inserted, chars);
    added = chars;
  }
  if (index < 0 || removed < 0 || index + removed > oldCount || oldCount - removed + added != par.CharCount) {
    delete plain;
    ClearParTextCache();
    return;
  }
  if (removed) cache.DeleteBytes(index * 2, removed * 2);
  if (added) cache.InsertBytes(plain->Data(), index * 2, added * 2);
  delete plain;
  ++ring.Serial;
  ring.Spliced = &par;
}

TPar* CachedTextPar() { return Ring().CachedPar; }

uint64_t ParTextCacheSerial() { return Ring().Serial; }

char16_t TPar::GetChar(int32_t index) const {
  if (index < 0) return 0;
  // The layout's cached plain text of this paragraph answers at once (the
  // layout and the painter ask for characters near the ends of lines).
  const TTextRing& ring = Ring();
  if (ring.CachedPar == this && ring.Cache && index < CharCount && (index + 1) * 2 <= ring.Cache->Length())
    return reinterpret_cast<const char16_t*>(ring.Cache->Data())[index];
  const int32_t at = FindCharPlace(*Text, index).Byte;
  if (at >= Text->Length()) return 0;
  const uint8_t* p = Text->ConstData() + at;
  return IsCodeAt(p) ? ObjectCodeChar(CodeAt(p), CodeValueAt(p)) : CharAt(p);
}

int32_t TPar::CharToOffset(int32_t index) const {
  const int32_t at = FindCharPlace(*Text, std::max(index, 0)).Byte;
  if (at < Text->Length()) return at;
  // Past the end: the last character's offset (0 without one).
  const int32_t count = CountTextItems(*Text).Chars;
  return count > 0 ? FindCharPlace(*Text, count - 1).Byte : 0;
}

void TPar::CharsToOffsets(int32_t first, int32_t second, int32_t& firstOffset, int32_t& secondOffset) const {
  firstOffset = CharToOffset(first);
  secondOffset = CharToOffset(second);
}

int32_t TPar::OffsetAfterChar(int32_t index) const {
  const int32_t offset = CharToOffset(index);
  return offset < Text->Length() ? offset + ItemSizeAt(Text->ConstData() + offset) : offset;
}

char16_t GetParEndChar(const TPar& par) {
  const TMemory& text = *par.Text;
  int32_t q = text.Length();
  while (q > 0) {
    const int32_t code = CodeBefore(text, q);
    if (code < 0) return CharAt(text.Data() + q - 2);
    const uint8_t* p = text.Data() + code;
    if (IsObjectCode(CodeAt(p))) return ObjectCodeChar(CodeAt(p), CodeValueAt(p));
    q = code;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Queries

int32_t TPar::GetIndex() { return Doc ? DocCore(*Doc).IndexOfPar(this) : -1; }

int32_t TPar::GetLineCount() const { return (Flags & pfLaidOut) && Lines ? Lines->Count() : 0; }

int32_t TPar::FindLineOfChar(int32_t index, int32_t linePreference, bool preferEarlier) const {
  const TListView<TLine> line(Lines);
  if (line.Empty()) return -1;
  // The last line that starts at or before the character.
  int32_t lo = 0, hi = line.Count() - 1;
  while (lo < hi) {
    const int32_t mid = (lo + hi + 1) / 2;
    if (line[mid]->FirstChar <= index)
      lo = mid;
    else
      hi = mid - 1;
  }
  const int32_t m = lo;
  if (m > 0 && index == line[m]->FirstChar && linePreference < m && (preferEarlier || !line[m - 1]->EndsWithBreak()))
    return m - 1;
  return m;
}

TList* TPar::GetSymbolFontChars() {
  Normalize();
  if (!(Flags & pfSymbolFont)) return nullptr;
  TParObjectServices& services = GetParObjectServices();
  TList* chars = AcquireList();
  // The state from the font codes, and the depth of SYMBOL fields, inside
  // which every character counts.
  bool symbol = services.IsSymbolCharsetFont(GetDefaultCharFormat()[cpFont]);
  int symbolFields = 0;
  int32_t n = 0;
  const uint8_t* p = Text->ConstData();
  const uint8_t* end = p + Text->Length();
  while (p < end) {
    if (!IsCodeAt(p)) {
      if (symbol || symbolFields > 0) chars->AddInt(n);
      ++n;
      p += 2;
      continue;
    }
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    if (code == icFont) {
      symbol = services.IsSymbolCharsetFont(value);
    } else if (IsObjectCode(code)) {
      ++n;
    } else if (IsFieldMark(code)) {
      const TField* field = TField::FromHandle(static_cast<uint32_t>(value));
      if (field && field->Kind == fkField && field->TypeId == ftSymbol) {
        if (code == icFieldStart)
          ++symbolFields;
        else if (symbolFields > 0)
          --symbolFields;
      }
    }
    p += InlineCodeSize;
  }
  return chars;
}

TSection* TPar::GetEndingSection() const {
  int32_t q = Text->Length();
  for (int32_t code; (code = CodeBefore(*Text, q)) >= 0; q = code) {
    const uint8_t* p = Text->ConstData() + code;
    if (IsFieldMark(CodeAt(p))) continue;
    if (CodeAt(p) == icSectionBreak) return THandleTable<TSection>::Get(static_cast<uint32_t>(CodeValueAt(p)));
    break;
  }
  return nullptr;
}

namespace {

// Calls f(character) for each character of the paragraph until it returns
// false.
template <class F>
void ForEachChar(const TMemory& text, F f) {
  const uint8_t* p = text.Data();
  const uint8_t* end = p + text.Length();
  while (p < end) {
    if (IsCodeAt(p)) {
      if (IsObjectCode(CodeAt(p)) && !f(ObjectCodeChar(CodeAt(p), CodeValueAt(p)), true)) return;
      p += InlineCodeSize;
    } else {
      if (!f(CharAt(p), false)) return;
      p += 2;
    }
  }
}

}  // namespace

bool TPar::HasPageOrColumnBreak(bool includeSectionBreak) const {
  return CountTextItems(*Text).Breaks > 0 || (includeSectionBreak && GetParEndChar(*this) == chSectionBreak);
}

bool TPar::StartsWithBreaksOnly(int32_t n) const {
  int32_t seen = 0;
  bool ok = true;
  if (n <= 0) return true;
  ForEachChar(*Text, [&](char16_t c, bool object) {
    ok = object && (c == chColumnBreak || c == chPageBreak);
    return ok && ++seen < n;
  });
  return ok && seen == n;
}

bool TPar::HasNoteReference() const { return CountTextItems(*Text).NoteReferences > 0; }

bool TPar::IsPlaced() const {
  const TListView<TLine> lines(Lines);
  return (Flags & pfLaidOut) && !lines.Empty() && lines.First()->Box != nullptr;
}

bool TPar::HasListLabel() const { return !(Flags & pfListLabel) && ListLabel != nullptr; }

void TPar::SaveState(TParSnapshot& snapshot) {
  snapshot.Lines = Lines;
  Lines = nullptr;
  StampLines();
  snapshot.Text = Text->Clone();
  snapshot.CharCount = CharCount;
  snapshot.Flags = Flags;
  Flags &= ~pfLaidOut;
}

void TPar::RestoreState(TParSnapshot& snapshot) {
  FreeLines();
  Lines = snapshot.Lines;
  StampLines();
  Text->Assign(*snapshot.Text);
  CharCount = snapshot.CharCount;
  Flags = snapshot.Flags;
  delete snapshot.Text;
  snapshot.Text = nullptr;
  snapshot.Lines = nullptr;
  if (Ring().CachedPar == this) ClearParTextCache();
}

// ---------------------------------------------------------------------------
// Border groups

bool TPar::SharesBorderGroupWith(int direction) {
  if (!Doc) return false;
  const int32_t i = GetIndex();
  if (i < 0) return false;
  const int32_t j = i + direction;
  if (j < 0 || j >= DocCore(*Doc).ParCount() || DocCore(*Doc).GetStoryOfPar(i) != DocCore(*Doc).GetStoryOfPar(j))
    return false;
  const TPar& other = *DocCore(*Doc).GetPar(j);
  if (other.Flags & pfListLabel) return false;
  auto prop = [](const TParFormat& f, int n) {
    const int32_t v = ParFormatGetProp(f, n);
    return v == UndefinedProp ? 0 : v;
  };
  if (prop(other.Format, ppBorderSet) != prop(Format, ppBorderSet)) return false;
  if (prop(other.Format, ppTableLevel) != prop(Format, ppTableLevel)) return false;
  if (!NearlyEqualTwips(prop(other.Format, ppLeftIndent), prop(Format, ppLeftIndent))) return false;
  if (!NearlyEqualTwips(prop(other.Format, ppRightIndent), prop(Format, ppRightIndent))) return false;
  const int32_t a = prop(other.Format, ppFirstIndent), b = prop(Format, ppFirstIndent);
  return NearlyEqualTwips(a, b) || (a >= 0 && b >= 0);
}

int32_t TPar::GetBottomBorderSpace() {
  if (Flags & pfListLabel) return 0;
  const int32_t index = ParFormatGetProp(Format, ppBorderSet);
  if (index == UndefinedProp || index <= 0) return 0;
  const TBorderSet* set = GetBorderSet(index);
  if (!set) return 0;
  const TBorderSide& side = set->Sides[SharesBorderGroupWith(1) ? bsBetween : bsBottom];
  return side.Style == BorderNone ? 0 : side.Width + side.Spacing;
}
