// The document's list definitions, the lists of paragraphs and the
// numbering pass that builds the label paragraphs.
#include "document/model/lists/ListLabels.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"

TAutoListPar::TAutoListPar(TPar& owner) : TPar(owner.Doc), Owner(&owner) {
  Flags |= pfListLabel;
  Format = owner.Format;
  ParFormatSetProp(Format, ppAlignment, 0);
}

bool ReadListLevelIndents(int32_t handle, int32_t level, int32_t& firstIndent, int32_t& leftIndent) {
  const TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(handle));
  if (!list) return false;
  const TParFormat& f = list->Level(level).ParFormat;
  const int32_t first = ParFormatGetProp(f, ppFirstIndent), left = ParFormatGetProp(f, ppLeftIndent);
  firstIndent = first == UndefinedProp ? 0 : first;
  leftIndent = left == UndefinedProp ? 0 : left;
  return true;
}

TAutoListPar* GetListLabelPar(const TPar& par) {
  if (par.Flags & pfListLabel) return nullptr;
  return dynamic_cast<TAutoListPar*>(par.ListLabel);
}

const TPictureBullet* GetLabelPicture(const TAutoListPar& label) {
  const int32_t handle = ParFormatGetProp(label.Owner->Format, ppList);
  const TAutoList* list = handle == UndefinedProp ? nullptr : TAutoList::FromHandle(static_cast<uint32_t>(handle));
  return list ? list->Levels[list->MapLevel(label.Owner->LabelLevel)].Picture.get() : nullptr;
}

bool GetLabelPictureSize(const TAutoListPar& label, int32_t& width, int32_t& height) {
  const TPictureBullet* picture = GetLabelPicture(label);
  if (!picture || picture->Width <= 0 || picture->Height <= 0) return false;
  const int64_t scale = std::max(label.PictureScale, 1);
  width = static_cast<int32_t>(std::min<int64_t>(picture->Width * scale / 100, INT32_MAX));
  height = static_cast<int32_t>(std::min<int64_t>(picture->Height * scale / 100, INT32_MAX));
  return true;
}

int32_t GetListLabelShift(const TPar& par) {
  const TAutoListPar* label = GetListLabelPar(par);
  return label ? label->LabelShift : 0;
}

namespace {

// The character format in effect at the paragraph's last character (its
// paragraph mark), or at the end of a paragraph without characters.
TCharFormat FormatAtParEnd(const TPar& par) {
  return CharFormatAtByte(*par.Text, par.CharCount > 0 ? par.CharToOffset(par.CharCount - 1) : par.Text->Length());
}

int32_t PrimaryLanguageAtEnd(const TPar& par) { return FormatAtParEnd(par)[cpLanguage] & 0x3FF; }

// The bullet font of the office suites' own lists (also under its older
// names) by 8-bit code, with the Unicode characters its bullets stand for:
// that font draws Unicode characters, not these codes, and a substitute
// would show a letter or a missing-glyph box.
struct TSymbolBullet {
  uint8_t Code;
  char16_t Unicode;
};
constexpr TSymbolBullet StarBulletFontBullets[] = {
    {0x21, u'\u263A'}, {0x22, u'\u25CF'}, {0x23, u'\u274D'}, {0x24, u'\u25A0'}, {0x25, u'\u25A1'}, {0x27, u'\u2751'},
    {0x28, u'\u2752'}, {0x2C, u'\u2756'}, {0x2F, u'\u27A2'}, {0x31, u'\u2794'}, {0x32, u'\u2713'}, {0x35, u'\u27B2'},
    {0x36, u'\u261B'}, {0x3A, u'\u2714'}, {0x95, u'\u2022'}, {0x96, u'\u2013'}, {0x97, u'\u2014'}, {0xB5, u'\u2192'},
};

// Compared without spaces and case (and without a copy of the name: every
// label asks).
bool IsStarBulletFont(std::u16string_view name) {
  for (const std::u16string_view key :
       {std::u16string_view(u"opensymbol"), std::u16string_view(u"starsymbol"), std::u16string_view(u"starbats")}) {
    size_t k = 0;
    bool same = true;
    for (char16_t c : name) {
      if (c == u' ') continue;
      const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
      if (k == key.size() || key[k] != lower) {
        same = false;
        break;
      }
      ++k;
    }
    if (same && k == key.size()) return true;
  }
  return false;
}

// The Unicode character of a bullet of that font, 0 for other codes.
char16_t StarFontBullet(char16_t code) {
  for (const TSymbolBullet& b : StarBulletFontBullets)
    if (b.Code == (code & 0xFF)) return b.Unicode;
  return 0;
}

// A label shows symbol-font codes (U+F020 to U+F0FF; the usual bullet is
// U+F0B7) as body text in a symbol font is read: as the 8-bit codes the
// font is drawn with.  That holds for a symbol font, for a font that is
// not installed (its substitute maps no symbol-font codes), and for a font
// that does not have the character at its symbol-font code; a text font
// with characters of its own there keeps them.  A known bullet of the
// office suites' bullet font shows as its Unicode character instead,
// installed or not.
void LowerSymbolFontCodes(std::u16string& text, int32_t font) {
  TParObjectServices& fonts = GetParObjectServices();
  const bool available = fonts.IsFontAvailable(font);
  const bool symbolCharset = fonts.IsSymbolCharsetFont(font);
  const bool symbol = symbolCharset || !available;
  TFontManager* manager = FontManager();
  const TRegFont* reg = RegFontFromHandle(font);
  const bool starFont = reg && IsStarBulletFont(reg->Name);
  for (char16_t& c : text) {
    if (c < 0xF020 || c > 0xF0FF) continue;
    if (!symbol && !(manager && reg && !manager->FontHasChar(reg->Name, c))) continue;
    const char16_t bullet = starFont ? StarFontBullet(c) : 0;
    c = bullet ? bullet : static_cast<char16_t>(c - 0xF000);
    // Only an installed symbol font draws anything at a C1 control code: in
    // a text font or a substitute the code shows as the Windows Western
    // character there (the office suites' bullet U+F095 in a font their RTF
    // leaves out of its font table is a bullet, not an empty label).
    if (!(symbolCharset && available) && c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80]) c = kCp1252High[c - 0x80];
  }
}

int32_t NextNumber(int32_t n) { return n == INT32_MAX ? n : n + 1; }

// The number that a placeholder for level k shows on a paragraph of label
// level own, from the paragraphs of the list met before it in this pass.
int32_t PlaceholderNumber(const TAutoList& list, int32_t k, int32_t own) {
  const TListLevel& level = list.Levels[k];
  bool deeperPassed = false;
  for (int32_t j = list.SequenceCount - 1; j >= 0; --j) {
    const TPar& q = *list.Sequence[static_cast<size_t>(j)];
    const int32_t ql = q.LabelLevel;
    if (ql == k) return k == own ? NextNumber(q.LabelNumber) : q.LabelNumber;
    if (ql < k) {
      if (!level.NoRestart) break;
      continue;
    }
    deeperPassed = true;
  }
  // The level's counter counts as used by the deeper items before it.
  if (k == own && deeperPassed) return NextNumber(level.StartNumber);
  return level.StartNumber;
}

// The picture scale of a picture bullet: 85 % of the label font's height
// against the picture's, both in pixels.
int32_t PictureBulletScale(const TPictureBullet& picture, int32_t sizeHalfPoints) {
  const double fontPixels = sizeHalfPoints * 96.0 / 144.0;
  const double picturePixels = picture.Height * 96.0 / 1440.0;
  if (picturePixels <= 0 || fontPixels <= 0) return 100;
  return static_cast<int32_t>(std::lround(std::min(fontPixels * 100.0 / picturePixels * 0.85, 100000.0)));
}

constexpr char16_t PictureStandIn = 0xFFFC;

}  // namespace

// ---------------------------------------------------------------------------
// Definitions and paragraphs

TAutoList* TDocLists::AddAutoList(std::unique_ptr<TAutoList> list) {
  list->Document = &Doc();
  AutoLists.push_back(std::move(list));
  return AutoLists.back().get();
}

TAutoList* TDocLists::GetAutoList(int32_t index) const {
  if (index < 0 || index >= AutoListCount()) return nullptr;
  return AutoLists[static_cast<size_t>(index)].get();
}

int32_t TDocLists::IndexOfAutoList(const TAutoList* list) const {
  for (size_t i = 0; i < AutoLists.size(); ++i)
    if (AutoLists[i].get() == list) return static_cast<int32_t>(i);
  return -1;
}

TAutoList* TDocLists::GetParList(int32_t par) const {
  const TPar* p = GetPar(par);
  if (!p) return nullptr;
  const int32_t handle = ParFormatGetProp(p->Format, ppList);
  if (handle == UndefinedProp || handle == 0) return nullptr;
  return TAutoList::FromHandle(static_cast<uint32_t>(handle));
}

int32_t TDocLists::GetParListLevel(int32_t par) const {
  const TPar* p = GetPar(par);
  if (!p) return 0;
  const int32_t level = ParFormatGetProp(p->Format, ppListLevel);
  return level == UndefinedProp ? 0 : std::clamp<int32_t>(level, 0, ListLevelCount - 1);
}

void TDocLists::SetParList(int32_t par, TAutoList* list, int32_t level) {
  TPar* p = GetPar(par);
  if (!p) return;
  ParFormatSetProp(p->Format, ppList, list ? static_cast<int32_t>(list->Handle()) : 0);
  ParFormatSetProp(p->Format, ppListLevel, list ? std::clamp<int32_t>(level, 0, ListLevelCount - 1) : 0);
  SetMode(mfListLabelsStale, true);
}

std::u16string TDocLists::ListNumberText(int32_t par, int32_t number, int32_t type) const {
  const TPar* p = GetPar(par);
  const int32_t language = p ? PrimaryLanguageAtEnd(*p) : GetDefaultCharFormat()[cpLanguage] & 0x3FF;
  return FormatListNumber(number, type, language);
}

void TDocLists::ExpandLevelSample(const TAutoList& list, int32_t levelOrRow, std::u16string& text,
                                  std::vector<std::pair<std::u16string, int32_t>>* numbers) const {
  const TDoc& doc = Doc();
  const int32_t languagePar = DocSelection(doc).Selection && DocSelection(doc).Selection->Count() > 0
                                  ? DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par
                                  : DocSelection(doc).Caret.Pos.Par;
  const bool simple = list.IsSimple();
  const int32_t shown = simple ? 0 : std::clamp<int32_t>(levelOrRow, 0, ListLevelCount - 1);
  const TListLevel& level = list.Levels[shown];
  text = level.LevelText;
  for (size_t i = text.size(); i-- > 0;) {
    const char16_t c = text[i];
    if (c > 8) continue;
    int32_t number, type;
    if (simple) {
      const int64_t n = int64_t(list.Levels[0].StartNumber) + levelOrRow;
      number = static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN + 1, INT32_MAX));
      type = list.Levels[0].NumberType;
    } else {
      const TListLevel& k = list.Levels[c];
      number = k.StartNumber;
      type = k.NumberType;
      if ((level.Legal && type != ntArabicLeadingZero) || IsBulletNumberType(type)) type = ntArabic;
    }
    const std::u16string s = ListNumberText(languagePar, number, type);
    if (numbers) numbers->emplace_back(s, c);
    text.replace(i, 1, s);
  }
}

std::vector<std::unique_ptr<TAutoList>> TDocLists::SaveAutoLists() const {
  std::vector<std::unique_ptr<TAutoList>> saved;
  saved.reserve(AutoLists.size());
  for (const auto& list : AutoLists) saved.push_back(CloneAutoList(*list));
  return saved;
}

void TDocLists::RestoreAutoLists(std::vector<std::unique_ptr<TAutoList>> saved) {
  const size_t n = std::min(saved.size(), AutoLists.size());
  for (size_t i = 0; i < n; ++i) AutoLists[i]->Assign(*saved[i]);
  SetMode(mfListLabelsStale, true);
}

// ---------------------------------------------------------------------------
// The numbering pass

void TDocLists::RenumberListLabels() {
  std::unordered_set<TAutoList*> met;
  const int32_t count = ParCount();
  for (int32_t i = 0; i < count; ++i) {
    TPar& par = *GetPar(i);
    TAutoList* list = GetParList(i);
    if (list && met.insert(list).second) list->SequenceCount = 0;
    if (!list || par.CharCount == 0 ||
        (DocTables(Doc()).IsTablePar(i) && DocTables(Doc()).IsMergedCellContinuation(i))) {
      TAutoListPar* label = GetListLabelPar(par);
      if (label && (label->CharCount > 0 || label->Text->Length() > 0)) {
        label->Text->SetLength(0);
        label->CharCount = 0;
        label->TextChanged();
        label->FreeLines();
        label->LabelShift = 0;
        ListLabelsNeedLayout = true;
      }
      continue;
    }

    const int32_t own = list->MapLevel(GetParListLevel(i));
    par.LabelLevel = static_cast<uint8_t>(own);
    par.LabelNumber = list->Levels[own].StartNumber;
    const TListLevel& level = list->Levels[own];
    std::u16string text = level.LevelText;
    // The format at the paragraph's end (the numbers' language, the label's
    // format), found once.
    TCharFormat endFormat{};
    bool endFormatKnown = false;
    const auto atEnd = [&]() -> const TCharFormat& {
      if (!endFormatKnown) endFormat = FormatAtParEnd(par);
      endFormatKnown = true;
      return endFormat;
    };
    for (size_t at = text.size(); at-- > 0;) {
      const int32_t k = text[at];
      if (k > 8) continue;
      const int32_t number = PlaceholderNumber(*list, k, own);
      int32_t type = list->Levels[k].NumberType;
      if (k == own) {
        par.LabelNumber = number;
        if (level.Legal && type != ntArabicLeadingZero) type = ntArabic;
      } else if (level.Legal && type != ntArabicLeadingZero && !IsBulletNumberType(type)) {
        type = ntArabic;
      }
      text.replace(at, 1, FormatListNumber(number, type, atEnd()[cpLanguage] & 0x3FF));
    }
    if (level.Picture) text.assign(1, PictureStandIn);

    TAutoListPar* label = GetListLabelPar(par);
    if (!label) {
      delete par.ListLabel;
      label = new TAutoListPar(par);
      par.ListLabel = label;
    }

    // The label text: the label format, the text and, unless nothing
    // follows, the format of the paragraph mark again (the size kept) and a
    // tab or a space.
    TMemory buffer;
    int32_t chars = 0;
    int32_t pictureScale = label->PictureScale;
    if (!text.empty() || level.Follow != lfNothing) {
      TCharFormat mark = atEnd();
      mark[cpUnderline] = 0;
      if (list->IsBulletLevel(own)) {
        for (int n :
             {cpBold, cpItalic, cpStrike, cpDoubleStrike, cpSmallCaps, cpAllCaps, cpScript, cpSpacing, cpKerning})
          mark[n] = 0;
        if (level.Picture) {
          // A fixed size wins over the label's font.
          const int32_t size = level.PictureSize != VariablePictureSize    ? level.PictureSize
                               : level.CharFormat[cpSize] != UndefinedProp ? level.CharFormat[cpSize]
                                                                           : mark[cpSize];
          pictureScale = PictureBulletScale(*level.Picture, size);
        }
      }
      TCharFormat labelFormat = mark;
      CharFormatOverlay(labelFormat, level.CharFormat);
      const TCharFormat defaults = GetDefaultCharFormat();
      if (!text.empty()) {
        if (!level.Picture) LowerSymbolFontCodes(text, labelFormat[cpFont]);
        for (int n = CharPropCount - 1; n >= 0; --n)
          if (labelFormat[n] != defaults[n]) AppendFormatCode(buffer, static_cast<uint8_t>(n), labelFormat[n]);
        if (level.Picture) {
          AppendFormatCode(buffer, icShape, static_cast<int32_t>(level.Picture->Shape));
          chars = 1;
        } else {
          for (char16_t c : text)
            if (c > 1) {
              buffer.AppendWord(c);
              ++chars;
            }
        }
      }
      if (level.Follow != lfNothing) {
        const TCharFormat& running = text.empty() ? defaults : labelFormat;
        for (int n = CharPropCount - 1; n >= 0; --n)
          if (n != cpSize && mark[n] != running[n]) AppendFormatCode(buffer, static_cast<uint8_t>(n), mark[n]);
        if (level.Follow == lfTab)
          AppendFormatCode(buffer, icSpecialChar, chTab);
        else
          buffer.AppendWord(u' ');
        ++chars;
      }
    }

    auto sameProp = [&](int n) { return ParFormatGetProp(label->Format, n) == ParFormatGetProp(par.Format, n); };
    const bool same = buffer.AsStringView() == label->Text->AsStringView() && label->CharCount == chars &&
                      sameProp(ppFirstIndent) && sameProp(ppLeftIndent) && sameProp(ppTabTable) &&
                      label->LabelAlignment == level.Alignment && label->PictureScale == pictureScale;
    if (!same) {
      // The label takes the block the text was made in.
      label->Text->Exchange(buffer);
      label->CharCount = chars;
      label->LabelAlignment = level.Alignment;
      label->PictureScale = pictureScale;
      label->LabelShift = 0;
      label->Format = par.Format;
      ParFormatSetProp(label->Format, ppAlignment, 0);
      label->TextChanged();
      label->FreeLines();
      label->Normalize();
      ListLabelsNeedLayout = true;
    }

    if (list->SequenceCount < static_cast<int32_t>(list->Sequence.size()))
      list->Sequence[static_cast<size_t>(list->SequenceCount)] = &par;
    else
      list->Sequence.push_back(&par);
    ++list->SequenceCount;
  }
  SetMode(mfListLabelsStale, false);
}

std::u16string TDocLists::GetListLabelText(int32_t par) {
  TAutoList* list = GetParList(par);
  if (!list || list->IsBulletLevel(GetParListLevel(par))) return {};
  if (Mode(mfListLabelsStale)) RenumberListLabels();
  TPar& p = *GetPar(par);
  TAutoListPar* label = GetListLabelPar(p);
  if (!label) return {};
  std::u16string text;
  {
    TParText plain(*label);
    text.assign(plain.Text);
  }
  if (list->Level(GetParListLevel(par)).Follow != lfNothing && !text.empty()) text.pop_back();
  if (p.CharCount > 1) text += u' ';
  return text;
}
