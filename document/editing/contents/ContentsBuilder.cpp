/*
 * Composes paragraphs as encoded text with formatting codes and puts them into the document, or
 * takes an earlier generated table out. A paragraph is begun with a style, filled with text, codes
 * and field marks, and then closed, which moves the shared buffer into the list of finished
 * paragraphs. Insertion joins that list into one fragment, and deletion returns a position for the
 * next insertion. Both choose their cut around paragraph marks so that the neighbouring paragraphs
 * keep their own formatting.
 */
#include "document/editing/contents/ContentsBuilder.h"

#include <algorithm>
#include <utility>

#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"

// Must follow a closed paragraph: the buffer is not emptied here, so codes would otherwise be
// added to the unfinished one.
void TGeneratedText::BeginPar(int32_t style) {
  FStyleFormat = GetDefaultCharFormat();
  FParFormat = GetDefaultParFormat();
  // Without a valid style the defaults stay and no style number is set on the paragraph.
  if (DocFormats(FDoc).Styles && DocFormats(FDoc).Styles->IsValidIndex(style)) {
    ApplyStyleChain(*DocFormats(FDoc).Styles->Style(style), &FStyleFormat, &FParFormat, 0);
    ParFormatSetProp(FParFormat, ppStyle, style);
  }
  // FCurrent follows the codes written so far, while FStyleFormat stays as the value that the
  // "off" marks return to.
  FCurrent = FStyleFormat;
  // A paragraph's codes start from the default: only what differs.
  const TCharFormat defaults = GetDefaultCharFormat();
  AppendCharFormatCodes(FBuffer, FCurrent, &defaults);
}

void TGeneratedText::SetProp(int prop, int32_t value) {
  // A value already in force writes no code, which keeps the paragraph free of repeated codes.
  if (FCurrent[prop] == value) return;
  AppendFormatCode(FBuffer, static_cast<uint8_t>(prop), value);
  FCurrent[prop] = value;
}

void TGeneratedText::Text(std::u16string_view text) {
  for (const char16_t c : text) {
    switch (c) {
      case mkBoldOn: SetProp(cpBold, 1); break;
      // "Off" returns to the style's value and not to 0. In a bold style neither mark writes
      // anything, since the value is 1 before, between and after them.
      case mkBoldOff: SetProp(cpBold, FStyleFormat[cpBold]); break;
      case mkItalicOn: SetProp(cpItalic, 1); break;
      case mkItalicOff: SetProp(cpItalic, FStyleFormat[cpItalic]); break;
      case mkRedOn: SetProp(cpColor, DarkRed); break;
      case mkRedOff: SetProp(cpColor, FStyleFormat[cpColor]); break;
      case u'\t': Special(chTab); break;
      // Other characters below 0x20 become spaces, so stray control characters in a heading or
      // entry do not get into the text.
      default: FBuffer.AppendWord(c < 0x20 ? u' ' : c); break;
    }
  }
}

void TGeneratedText::SetCharFormat(const TCharFormat& format) {
  // FStyleFormat is left alone, so a later "off" mark in Text goes back to the paragraph style,
  // not to the format given here.
  for (int prop = 0; prop < CharPropCount; ++prop) SetProp(prop, format[prop]);
}

void TGeneratedText::Special(char16_t kind) { AppendFormatCode(FBuffer, icSpecialChar, kind); }

void TGeneratedText::FieldStart(const TField& field) {
  // The start and end codes carry the same handle, so both calls must be given the same field.
  AppendFormatCode(FBuffer, icFieldStart, static_cast<int32_t>(field.Handle()));
}

void TGeneratedText::FieldEnd(const TField& field) {
  AppendFormatCode(FBuffer, icFieldEnd, static_cast<int32_t>(field.Handle()));
}

void TGeneratedText::EndPar() {
  // The mark must be the last code of the paragraph, because InsertGeneratedPars cuts exactly one
  // code off the end of the last paragraph.
  Special(chParMark);
  Pars.push_back(
      {std::string(reinterpret_cast<const char*>(FBuffer.Data()), static_cast<size_t>(FBuffer.Length())), FParFormat});
  FBuffer.SetLength(0);
}

void TGeneratedText::EndSection(const TSection& section) {
  // The section break takes the place of the paragraph mark, and the flag set below tells
  // InsertGeneratedPars that no existing mark may end this paragraph.
  AppendFormatCode(FBuffer, icSectionBreak, static_cast<int32_t>(section.Handle()));
  Pars.push_back({std::string(reinterpret_cast<const char*>(FBuffer.Data()), static_cast<size_t>(FBuffer.Length())),
                  FParFormat, true});
  FBuffer.SetLength(0);
}

namespace {

TTextPos Shifted(const TTextPos& p, int32_t from, int32_t pars) {
  // With from = 5 and pars = 3, paragraph 7 becomes 10 and paragraph 4 stays. The offset never
  // changes, as whole paragraphs are inserted.
  return p.Par >= from ? MakePos(p.Par + pars, p.Offset) : p;
}

void PutMarks(TDoc& doc, TField* field, const TTextPos& start, const TTextPos& end) {
  // Puts an existing field back at new positions. The same object is used, so pointers to the
  // field held elsewhere still mean this field.
  auto* record = new TInsDelFieldOperation(doc, 0, field);
  record->StartPos = start;
  record->StartMarkIndex = 0;
  record->EndPos = end;
  record->EndMarkIndex = INT32_MAX;
  record->ExecuteAndRecord();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
}

}  // namespace

int32_t InsertGeneratedPars(TDoc& doc, const TTextPos& at, TGeneratedText& text) {
  const int32_t n = static_cast<int32_t>(text.Pars.size());
  // With nothing to insert the document is left untouched; not even the split below is made.
  if (n == 0) return at.Par;
  TTextPos pos = at;
  const int story = DocCore(doc).GetStoryOfPar(pos.Par);
  auto insertBreak = [&](const TTextPos& where) {
    TMemory split;
    AppendFormatCode(split, icSpecialChar, chParMark);
    split.AppendWord(chParSeparator);
    DocText(doc).InsertFragment(split, where, 1, story, 0);
  };
  // Inside a paragraph the text is first split: at paragraph 7, offset 12, the rest becomes
  // paragraph 8 and the insertion goes on at its start.
  if (pos.Offset > 0) {
    insertBreak(pos);
    pos = MakePos(pos.Par + 1, 0);
  }
  // At the story's start, or after a table or a section break, there is no
  // paragraph mark to enter behind: the new paragraphs, each with its own
  // mark, go in before the paragraph there, which keeps its text and look.
  // The fields that start there stay with that paragraph.
  bool noMark = pos.Par == DocCore(doc).StoryStart(story) || DocTables(doc).IsTablePar(pos.Par - 1) ||
                text.Pars.back().SectionEnd;
  if (!noMark) {
    TParText previous(*DocCore(doc).GetPar(pos.Par - 1));
    // The paragraph before may end with something other than a plain mark, such as a section
    // break, and that must not be moved behind the new text.
    noMark = previous.Text[DocCore(doc).GetParLength(pos.Par - 1) - 1] != chParMark;
  }
  if (noMark) {
    TTextRange point{};
    MakeRangeFromPositions(point, pos, pos);
    std::vector<std::pair<TField*, TTextRange>> starting;
    for (TField* f : DocFields(doc).GetFieldsInRange(point)) {
      // A copy, because the range is needed again after the field has been removed.
      const TTextRange r = *DocFields(doc).GetFieldRangePtr(f);
      if (r.Start.Pos == pos && f->Kind != fkHeaderFooter && f->Kind != fkNoteBody) starting.emplace_back(f, r);
    }
    // Taken off before the insertion so that the new paragraphs do not end up inside these fields.
    // With 3 new paragraphs a field from (5, 0) to (6, 4) is put back from (8, 0) to (9, 4).
    for (auto it = starting.rbegin(); it != starting.rend(); ++it) DocFields(doc).RemoveField(it->first);
    TMemory fragment;
    for (const TGeneratedText::TParagraph& par : text.Pars) {
      fragment.AppendBytes(par.Bytes.data(), static_cast<int32_t>(par.Bytes.size()));
      AppendParBreakWithFormat(fragment, par.Format);
    }
    DocText(doc).InsertFragment(fragment, pos, n, story, 0);
    for (auto it = starting.rbegin(); it != starting.rend(); ++it)
      PutMarks(doc, it->first, Shifted(it->second.Start.Pos, pos.Par, n), Shifted(it->second.End.Pos, pos.Par, n));
    DocCore(doc).SetMode(mfFieldIndexDirty, true);
    for (const TGeneratedText::TParagraph& par : text.Pars)
      if (par.SectionEnd) {
        // One section end is enough to make the section table out of date, so the loop stops at
        // the first.
        DocCore(doc).SetMode(mfSectionTableDirty, true);
        DocState(doc).MarkPageDirty(pos.Par);
        break;
      }
    return pos.Par;
  }
  // Behind the last character of the paragraph before: its mark, the new
  // paragraphs, and the last one takes that paragraph's mark over.
  const int32_t before = pos.Par - 1;
  TMemory fragment;
  // With "A¶" before and X and Y to insert, the fragment is "¶ X¶ Y", placed in front of A's mark.
  // A gets a new mark with its own format, and its old mark ends Y.
  AppendFormatCode(fragment, icSpecialChar, chParMark);
  AppendParBreakWithFormat(fragment, DocCore(doc).GetPar(before)->Format);
  for (int32_t i = 0; i < n; ++i) {
    const std::string& bytes = text.Pars[static_cast<size_t>(i)].Bytes;
    if (i + 1 < n) {
      fragment.AppendBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
      AppendParBreakWithFormat(fragment, text.Pars[static_cast<size_t>(i)].Format);
    } else {
      // The last paragraph's own mark is left off, as the old mark behind it would otherwise close
      // an additional empty paragraph.
      fragment.AppendBytes(bytes.data(), static_cast<int32_t>(bytes.size()) - InlineCodeSize);
    }
  }
  DocText(doc).InsertFragment(fragment, MakePos(before, DocCore(doc).GetParLength(before) - 1), n, story, 0);
  // The last new paragraph took over the old mark together with the format of the paragraph
  // before, so its own format is set afterwards.
  TFormatParsOperation::ForRange(doc, before + n, before + n, text.Pars.back().Format)->ExecuteAndRecord();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  return before + 1;
}

TTextPos DeleteGeneratedTable(TDoc& doc, TField* table) {
  // Copied because the table's field is removed below while its range is still needed.
  const TTextRange r = *DocFields(doc).GetFieldRangePtr(table);
  // The table's field and the bookmarks of the table itself go first, so
  // that the deletion cuts no field; the fields inside go with the text.
  std::vector<TField*> inside;
  for (TField* f : DocFields(doc).GetFieldsInRange(r))
    if (f->Kind == fkBookmark && ComparePos(f->Range.Start.Pos, r.Start.Pos) >= 0 &&
        ComparePos(f->Range.End.Pos, r.End.Pos) <= 0)
      inside.push_back(f);
  for (auto it = inside.rbegin(); it != inside.rend(); ++it) DocFields(doc).RemoveField(*it);
  DocFields(doc).RemoveField(table);
  const int32_t first = r.Start.Pos.Par, last = r.End.Pos.Par;
  const int32_t lastMark = DocCore(doc).GetParLength(last) - 1;
  const int story = DocCore(doc).GetStoryOfPar(first);
  // A table that ends with a section break (an index in columns) goes
  // with its break: no paragraph before it takes that break over.
  bool behindMark = r.Start.Pos.Offset == 0 && r.End.Pos.Offset >= lastMark && first > DocCore(doc).StoryStart(story) &&
                    !DocTables(doc).IsTablePar(first - 1) && !DocCore(doc).GetPar(last)->GetEndingSection();
  if (behindMark) {
    // The same test as in InsertGeneratedPars: only a plain paragraph mark may be deleted here and
    // replaced by the table's last one.
    TParText previous(*DocCore(doc).GetPar(first - 1));
    behindMark = previous.Text[DocCore(doc).GetParLength(first - 1) - 1] == chParMark;
  }
  if (behindMark) {
    // From the mark of the paragraph before to the table's last mark: that
    // paragraph keeps its look with the table's last mark.
    const int32_t before = first - 1;
    // Saved before the deletion, which joins this paragraph to the table's last mark and may give
    // it that mark's format.
    const TParFormat format = DocCore(doc).GetPar(before)->Format;
    DocText(doc).DeleteSelection(nullptr, MakePos(before, DocCore(doc).GetParLength(before) - 1),
                                 MakePos(last, lastMark), 0);
    if (!ParFormatsEqual(DocCore(doc).GetPar(before)->Format, format))
      TFormatParsOperation::ForRange(doc, before, before, format)->ExecuteAndRecord();
    return MakePos(first, 0);
  }
  TTextPos start = r.Start.Pos, end = r.End.Pos;
  // When whole paragraphs are covered, the end moves to the start of the next one, so that the
  // last mark goes too and no empty paragraph remains. A table that covers part of a paragraph is
  // cut exactly at its ends.
  if (start.Offset == 0 && end.Offset >= lastMark) end = MakePos(end.Par + 1, 0);
  DocText(doc).DeleteSelection(nullptr, start, end, 0);
  return start;
}

TField* FindGeneratedTable(TDoc& doc, const TTextPos& pos, uint8_t type) {
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* f = DocFields(doc).GetField(i);
    if (f->Kind != fkField || f->TypeId != type) continue;
    const TTextRange& r = *DocFields(doc).GetFieldRangePtr(f);
    // Both ends count as inside, so a position directly at the table's end still finds it. The
    // first match in field order is returned.
    if (ComparePos(r.Start.Pos, pos) <= 0 && ComparePos(pos, r.End.Pos) <= 0) return f;
  }
  return nullptr;
}
