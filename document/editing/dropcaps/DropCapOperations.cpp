// Drop caps as undoable changes: applying settings (the letters sized to
// reach down over the lines asked for), removing, the check after edits,
// and keeping a drop cap across an edit of its letters.
#include <algorithm>
#include <climits>
#include <vector>

#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// The drop caps measure with fonts whose em is the size in twips, so that
// every measure comes out in twips.
TSharedFont* MeasuringFont(const TCharFormat& format) {
  // Returns null when there is no font manager or the size is unset or not positive, so every
  // caller has to test the result. The size counts half points: 24 asks for an em of 240 twips,
  // which is 12 points.
  TFontManager* fonts = FontManager();
  const int32_t size = format[cpSize];
  if (!fonts || size <= 0 || size == UndefinedProp) return nullptr;
  return fonts->SelectSharedFont(format, -size * 10);
}

// Goes through CharToOffset because format codes stand among the characters in the paragraph's
// data, so a character index is not a byte offset.
TCharFormat FormatOfFirstChar(TPar& par) { return CharFormatAtByte(*par.Text, par.CharToOffset(0)); }

// Copies the ranges by value, so that they outlast whatever the formatting in between does to the
// selection.
void SaveCaret(TDoc& doc, TCaretPos& caret, std::vector<TTextRange>& ranges) {
  caret = DocSelection(doc).Caret;
  ranges.clear();
  if (DocSelection(doc).Selection)
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      ranges.push_back(*DocSelection(doc).Selection->GetItem(i));
}

void RestoreCaret(TDoc& doc, const TCaretPos& caret, const std::vector<TTextRange>& ranges) {
  DocSelection(doc).Caret = caret;
  if (!DocSelection(doc).Selection || ranges.empty()) return;
  // After the reset item 0 is overwritten, not inserted; the remaining ranges go in behind it in
  // their old order.
  DocSelection(doc).Selection->Reset();
  *DocSelection(doc).Selection->GetItem(0) = ranges[0];
  for (size_t i = 1; i < ranges.size(); ++i) DocSelection(doc).Selection->Insert(static_cast<int32_t>(i), ranges[i]);
}

// Formats an explicit range through FormatFont and then puts the caret and selection back, so the
// user's selection does not end up changed by the letters' formatting.
void FormatLetters(TDoc& doc, const TTextRange& range, const TCharFormat& format) {
  TCaretPos caret;
  std::vector<TTextRange> ranges;
  SaveCaret(doc, caret, ranges);
  DocFormats(doc).FormatFont(nullptr, &range, format, 0);
  RestoreCaret(doc, caret, ranges);
}

// Puts a new drop-cap field around the first letters of the paragraph.
TField* MakeDropCap(TDoc& doc, int32_t par, int32_t letters, const TDropCapSettings& settings) {
  TField* field = DocFields(doc).NewStoryField(fkDropCap);
  // The settings go in before the record runs, so the field is complete when it enters the text.
  SetDropCapSettings(*field, settings);
  auto* record = new TInsDelFieldOperation(doc, 0, field);
  record->StartPos = MakePos(par, 0);
  record->StartMarkIndex = INT_MAX;
  record->EndPos = MakePos(par, letters);
  record->EndMarkIndex = INT_MAX;
  record->OptionFlags = 2;
  record->ExecuteAndRecord();
  // The new field is missing from the field index until the next rebuild.
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  return field;
}

// The height the letters must reach (twips): the lines they drop over, by
// the largest font of the rest of the paragraph and its line spacing, less
// the internal leading and descent of the font measured last; 0 when it
// cannot be measured.
int32_t TargetHeight(TDoc& doc, int32_t par, int32_t letters, int32_t lines) {
  TPar& p = *DocCore(doc).GetPar(par);
  const uint8_t* data = p.Text->Data();
  const int32_t length = p.Text->Length();
  // Starts behind the letters but no later than the last character, so a paragraph shorter than
  // the letters still gives a format to measure.
  int32_t at = p.CharToOffset(std::min(letters, p.CharCount - 1));
  TCharFormat format = CharFormatAtByte(*p.Text, at);
  TSharedFont* font = MeasuringFont(format);
  if (!font) return 0;
  int32_t height = font->Ascent + font->Descent;
  // Walks the data item by item and applies the format codes to the running format, measuring
  // again after each, so a larger font further on raises the line height.
  for (; at < length; at += ItemSizeAt(data + at)) {
    if (!IsCodeAt(data + at) || !IsFormatCode(CodeAt(data + at))) continue;
    format[CodeAt(data + at)] = CodeValueAt(data + at);
    if (TSharedFont* f = MeasuringFont(format)) {
      font = f;
      height = std::max(height, f->Ascent + f->Descent);
    }
  }
  const int32_t rule = ParFormatGetProp(p.Format, ppLineRule);
  const int32_t spacing = ParFormatGetProp(p.Format, ppLineSpacing);
  int32_t pitch = height, lineHeight = height;
  // With rule 1 the spacing is in 240ths of a line and stretches the pitch but not the last line.
  // A height of 280 with spacing 360 gives a pitch of 420, so three lines come to 420 * 2 + 280 =
  // 1120 before the deductions.
  if (rule == 1) {
    if (spacing != 240 && spacing > 0) pitch = std::max(1, height * spacing / 240);
  } else if (spacing < 0 && spacing != UndefinedProp) {
    // A negative spacing is an exact line height, whatever the fonts need; a positive one, below,
    // is a minimum.
    pitch = lineHeight = -spacing;
  } else if (spacing > 0 && spacing != UndefinedProp) {
    pitch = lineHeight = std::max(height, spacing);
  }
  return pitch * (lines - 1) + lineHeight - font->Metrics.tmInternalLeading - font->Descent;
}

// The largest size at which the letters' glyphs stay below the target
// height: the size, the raise (points) and the drop-cap line's height as
// the record keeps it (negative twips).  False when even the smallest size
// reaches it.
bool SizeLetters(TDoc& doc, int32_t par, int32_t letters, TCharFormat& format, int32_t target, int32_t& height) {
  // Tries the sizes upward in half points, from 1 to 1000 points, and keeps the last one that
  // fits. Format and height are written only for a fitting size, so they stay untouched when the
  // result is false.
  std::u16string text;
  {
    TParText chars(*DocCore(doc).GetPar(par));
    text.assign(chars.Text, chars.Text + letters);
  }
  bool found = false;
  TCharFormat measured = format;
  for (int32_t size = 2; size <= 2000; ++size) {
    measured[cpSize] = size;
    TSharedFont* font = MeasuringFont(measured);
    if (!font || !font->Font) break;
    int32_t above = 0, below = 0;
    for (const char16_t c : text) {
      int32_t a = 0, b = 0;
      if (!font->Font->GlyphExtent(c, a, b) || (a == 0 && b == 0)) {
        // A glyph without an outline is measured by its font: the ascent
        // without the internal leading.
        a = font->Metrics.tmAscent - font->Metrics.tmInternalLeading;
        b = 0;
      }
      above = std::max(above, a);
      below = std::max(below, b);
    }
    // Only the glyphs' own extent counts here, not the font's line height. The size that reaches
    // the target is rejected and the one before it stands.
    if (above + below >= target) break;
    const int32_t outer = font->Metrics.tmInternalLeading + above + below + font->Descent / 2;
    format[cpSize] = size;
    // Twips to points. With leading 100, above 900, below 0 and descent 200, outer is 1100, the
    // raise is (0 + 100 - 220) / 20 = -6 and the height becomes -1100.
    format[cpOffset] = (below + font->Descent / 2 - outer / 5) / 20;
    height = -outer;
    found = true;
  }
  return found;
}

// Gives one paragraph its drop cap. An existing one is taken off first and its settings serve as
// the defaults; then the request is merged in, the field made, the size measured and the letters
// formatted. Paragraphs from the footnotes on and paragraphs in tables are left alone.
void ApplyDropCap(TDoc& doc, int32_t par, const TDropCapRequest& request) {
  if (par < 0 || par >= DocCore(doc).StoryStart(stFootnotes)) return;
  TPar& p = *DocCore(doc).GetPar(par);
  const int32_t tableLevel = ParFormatGetProp(p.Format, ppTableLevel);
  if (tableLevel != 0 && tableLevel != UndefinedProp) return;
  TCharFormat letterFormat = FormatOfFirstChar(p);
  if (!request.FontName.empty())
    if (TRegFont* font = FindFontByName(request.FontName, 1)) letterFormat[cpFont] = font->Handle;
  const TDropCapSettings& given = request.Settings;
  TDropCapSettings settings{dcDropped, 3, 0, 0};
  int32_t letters = 1;
  if (TField* existing = DocFormats(doc).GetDropCapField(par)) {
    // Copied before the removal, which takes the field out of the text.
    const TTextRange r = *DocFields(doc).GetFieldRangePtr(existing);
    letters = r.End.Pos.Par == par ? r.End.Pos.Offset - r.Start.Pos.Offset : 1;
    settings = GetDropCapSettings(*existing);
    DocFormats(doc).RemoveDropCap(existing);
    // Read again because RemoveDropCap has just given the letters the format of the text behind
    // them; the earlier copy still held the enlarged size and the raise.
    letterFormat = FormatOfFirstChar(*DocCore(doc).GetPar(par));
    if (!request.FontName.empty())
      if (TRegFont* font = FindFontByName(request.FontName, 1)) letterFormat[cpFont] = font->Handle;
  } else {
    // A paragraph with no more than its mark, or one that starts with a space or control
    // character, gets no drop cap.
    if (p.CharCount <= 1) return;
    {
      TParText chars(p);
      if (chars.Text[0] <= 32) return;
    }
    const int32_t font = letterFormat[cpFont];
    // All but the font is left undefined, so the letters' other properties are not spelled out in
    // the change.
    letterFormat = UndefinedCharFormat();
    letterFormat[cpFont] = font;
    settings.Height = given.Height;
  }
  // Fields the request marks as unchanged keep the value of the old drop cap or the default.
  if (given.Position != dcUnchangedByte) settings.Position = given.Position;
  if (given.Lines != dcUnchangedByte) settings.Lines = given.Lines;
  if (given.Distance != dcUnchangedDistance) settings.Distance = given.Distance;
  settings.Position = settings.Position == dcInMargin ? dcInMargin : dcDropped;
  settings.Lines = static_cast<uint8_t>(std::clamp<int>(settings.Lines, 1, dcMaxLines));
  // Leaves at least one character between the letters and the paragraph mark where it can: a
  // length of 5, mark included, allows 3 letters. One letter is the minimum.
  letters = std::clamp(letters, 1, std::max(DocCore(doc).GetParLength(par) - 2, 1));

  const int32_t target = TargetHeight(doc, par, letters, settings.Lines);
  TField* field = MakeDropCap(doc, par, letters, settings);
  // Measuring needs a full format, and letterFormat may be mostly undefined; its defined
  // properties are laid over the actual format of the first letter.
  TCharFormat measured = FormatOfFirstChar(*DocCore(doc).GetPar(par));
  for (int i = 0; i < CharPropCount; ++i)
    if (letterFormat[i] != UndefinedProp) measured[i] = letterFormat[i];
  int32_t height = settings.Height;
  // When nothing can be measured the drop cap still stands, with the letters' size as it was and
  // the height from the request or the old field.
  if (target > 0 && SizeLetters(doc, par, letters, measured, target, height)) {
    letterFormat[cpSize] = measured[cpSize];
    letterFormat[cpOffset] = measured[cpOffset];
    settings.Height = height;
    SetDropCapSettings(*field, settings);
  }
  TTextRange range{};
  MakeRange(range, par, 0, par, letters);
  FormatLetters(doc, range, letterFormat);
}

}  // namespace

// Without a request this removes drop caps. Otherwise the paragraphs come from the list, else from
// the start of each selected range, else from the caret.
void TDocFormats::ApplyDropCaps(const std::vector<int32_t>* pars, const TDropCapRequest* request) {
  TDoc& doc = Doc();
  if (!request) {
    RemoveSelectedDropCaps();
    return;
  }
  std::vector<int32_t> targets;
  if (pars && !pars->empty()) {
    targets = *pars;
  } else if (DocSelection(doc).HasSelection()) {
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      targets.push_back(DocSelection(doc).Selection->GetItem(i)->Start.Pos.Par);
  } else {
    targets.push_back(DocSelection(doc).Caret.Pos.Par);
  }
  std::sort(targets.begin(), targets.end());
  // A paragraph listed twice would have its new drop cap removed and built again. Ranges starting
  // in paragraphs 4, 2 and 4 become 2 and 4, handled as 4, then 2.
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) ApplyDropCap(doc, *it, *request);
  DocState(doc).SaveSelectionToPostActions();
}

// Takes out the field but keeps its letters, which then get the format of the text behind them.
// Both steps are undoable.
void TDocFormats::RemoveDropCap(TField* dropCap) {
  TDoc& doc = Doc();
  if (!dropCap || dropCap->Kind != fkDropCap) return;
  // The search below needs a current index; a field no longer in the text has no range to work on
  // and is left alone.
  DocFields(doc).RebuildFieldIndex();
  bool inText = false;
  for (int32_t i = 0; i < DocFields(doc).FieldCount() && !inText; ++i) inText = DocFields(doc).GetField(i) == dropCap;
  if (!inText) return;
  const TTextRange range = *DocFields(doc).GetFieldRangePtr(dropCap);
  // The format of the text behind the letters.
  const TCharFormat after = GetParCharFormat(range.End.Pos.Par, range.End.Pos.Offset + 1);
  auto* record = new TInsDelFieldOperation(doc, 1, dropCap);
  record->StartPos = range.Start.Pos;
  record->EndPos = range.End.Pos;
  record->OptionFlags = 2;
  record->ExecuteAndRecord();
  SetMode(mfFieldIndexDirty, true);
  // The range taken before the removal still fits, since the field's marks do not count in
  // character offsets.
  if (!IsEmptyRange(range)) FormatLetters(doc, range, after);
}

void TDocFormats::RemoveSelectedDropCaps() {
  std::vector<TField*> dropCaps;
  if (DocSelection(Doc()).HasSelection()) {
    DocFields(Doc()).CollectFields(DocSelection(Doc()).Selection, nullptr, dropCaps, 255, fkDropCap);
  } else if (TField* f = GetDropCapField(DocSelection(Doc()).Caret.Pos.Par)) {
    dropCaps.push_back(f);
  }
  std::sort(dropCaps.begin(), dropCaps.end(), [this](TField* a, TField* b) {
    return ComparePos(DocFields(Doc()).GetFieldRangePtr(a)->Start.Pos,
                      DocFields(Doc()).GetFieldRangePtr(b)->Start.Pos) < 0;
  });
  for (auto it = dropCaps.rbegin(); it != dropCaps.rend(); ++it) RemoveDropCap(*it);
  DocState(Doc()).SaveSelectionToPostActions();
}

// Removes the drop caps an edit has made impossible: not at the paragraph's start, spanning
// paragraphs, outside the main text, in a table, holding control characters, or doubled.
void TDocFormats::CheckDropCaps(int32_t par) {
  if (par < 0 || par >= ParCount()) return;
  TTextRange whole{};
  MakeRange(whole, par, 0, par, GetParLength(par));
  std::vector<TField*> dropCaps;
  for (TField* f : DocFields(Doc()).GetFieldsInRange(whole))
    if (f->Kind == fkDropCap) dropCaps.push_back(f);
  std::sort(dropCaps.begin(), dropCaps.end(), [this](TField* a, TField* b) {
    return ComparePos(DocFields(Doc()).GetFieldRangePtr(a)->Start.Pos,
                      DocFields(Doc()).GetFieldRangePtr(b)->Start.Pos) < 0;
  });
  for (size_t k = dropCaps.size(); k-- > 0;) {
    TField* f = dropCaps[k];
    const TTextRange r = *DocFields(Doc()).GetFieldRangePtr(f);
    const int32_t p = r.Start.Pos.Par;
    // Letters up to the paragraph mark leave nothing to flow beside them.
    bool invalid = r.End.Pos.Par != p || r.Start.Pos.Offset != 0 || r.End.Pos.Offset >= GetParLength(p) - 1 ||
                   p >= StoryStart(stFootnotes);
    const int32_t tableLevel = ParFormatGetProp(GetPar(p)->Format, ppTableLevel);
    invalid = invalid || (tableLevel != 0 && tableLevel != UndefinedProp);
    // Reached only when the field lies within one paragraph, so its offsets are valid in that
    // paragraph's text. A tab among the letters is accepted.
    if (!invalid) {
      TParText chars(*GetPar(p));
      for (int32_t i = r.Start.Pos.Offset; i < r.End.Pos.Offset && !invalid; ++i) {
        const char16_t c = chars.Text[i];
        invalid = c <= 8 || (c >= 10 && c <= 13);
      }
    }
    // Of several drop caps with the same start the first in order stays: the loop runs from the
    // last, and each one is compared with those before it.
    for (size_t j = 0; j < k && !invalid; ++j)
      invalid = DocFields(Doc()).GetFieldRangePtr(dropCaps[j])->Start.Pos == r.Start.Pos;
    if (invalid) RemoveDropCap(f);
  }
}

// First half of a pair with RestoreDropCapAfterEdit: called before an edit, it takes the drop cap
// off and remembers it, so that the edit works on plain letters.
void TDocFormats::SaveDropCapForEdit(const TTextPos& pos) {
  PendingDropCap.reset();
  if (pos.Par < 0 || pos.Par >= ParCount()) return;
  TField* f = GetDropCapField(pos.Par);
  if (!f) return;
  const TTextRange r = *DocFields(Doc()).GetFieldRangePtr(f);
  // An edit behind the letters does not disturb them. With one letter, offset 0 saves the drop cap
  // and offset 1 leaves it in place.
  if (r.End.Pos.Par != pos.Par || pos.Offset >= r.End.Pos.Offset) return;
  auto pending = std::make_shared<TPendingDropCap>();
  pending->Par = pos.Par;
  pending->Letters = r.End.Pos.Offset - r.Start.Pos.Offset;
  pending->Settings = GetDropCapSettings(*f);
  // Must be read before RemoveDropCap, which overwrites the letters' format.
  pending->Format = FormatOfFirstChar(*GetPar(pos.Par));
  RemoveDropCap(f);
  PendingDropCap = pending;
}

void TDocFormats::RestoreDropCapAfterEdit() {
  // Moved out first, so a saved drop cap is restored at most once.
  const std::shared_ptr<TPendingDropCap> pending = std::move(PendingDropCap);
  PendingDropCap.reset();
  if (!pending || pending->Par >= StoryStart(stFootnotes)) return;
  // Too little text is left to flow beside the letters: with 2 letters, a length of 3 including
  // the mark gives 2 <= 2, and the drop cap stays off.
  if (GetParLength(pending->Par) - 1 <= pending->Letters) return;
  // Covers the same number of letters from the paragraph's start, whatever they are now: after
  // typing X before a one-letter drop cap T, X becomes the drop cap. Size and height are the saved
  // ones, not measured again.
  MakeDropCap(Doc(), pending->Par, pending->Letters, pending->Settings);
  TTextRange range{};
  MakeRange(range, pending->Par, 0, pending->Par, pending->Letters);
  FormatLetters(Doc(), range, pending->Format);
}
