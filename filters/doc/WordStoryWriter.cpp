// The Word 97 writer's stories other than the main text (footnotes, headers
// and footers, endnotes) and the tables that place things in the text:
// fields, bookmarks (with the private ones that keep the caret, the picture
// bullets and collapsed headings), note references and texts, and the
// positions of the header and footer texts.
#include <algorithm>
#include <string>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordWriteContext.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"

namespace wordwrite {

namespace {

constexpr uint16_t FldSeparator = 0xFF94, FldEnd = 0x8095;
// A bookmark field that only marks a place (no bookmark of the file).
constexpr uint8_t PlainMarkFlag = 0x02;
constexpr uint8_t AutoNumberFlag = 0x01;

std::string Sprm8(uint16_t sprm, uint32_t value) {
  std::string out;
  Put16(out, sprm);
  Put8(out, value);
  return out;
}

void AddFieldPosition(TWordWriteContext& c, uint16_t fld) {
  const int story = std::clamp(c.Story, 0, 3);
  c.FieldCps[story].push_back(static_cast<uint32_t>(CurrentCp(c) - c.StoryStart));
  c.FieldFlds[story].push_back(fld);
}

void StartOrdinaryField(TWordWriteContext& c, TField& field) {
  const bool entry = field.IsIndexEntry();
  FlushCharRun(c);
  if (!entry) AddFieldPosition(c, static_cast<uint16_t>(0x13 | field.TypeId << 8));
  const TCharFormat saved = c.Running;
  c.Running = c.FieldInside;
  c.FieldFormats[&field] = c.Running;
  const std::string special = Sprm8(0x0855, 1);
  const std::string vanish = Sprm8(0x0802, 1);
  WriteChar(c, 0x13);
  AddCharRunWith(c, c.Running, entry ? vanish + special : special);
  WriteChar(c, u' ');
  WriteChars(c, field.Code);
  WriteChar(c, u' ');
  if (entry) {
    AddCharRunWith(c, c.Running, vanish);
  } else {
    FlushCharRun(c);
    AddFieldPosition(c, FldSeparator);
    WriteChar(c, 0x14);
    AddCharRunWith(c, c.Running, special);
  }
  c.Running = saved;
}

void EndOrdinaryField(TWordWriteContext& c, TField& field) {
  const bool entry = field.IsIndexEntry();
  FlushCharRun(c);
  if (!entry) AddFieldPosition(c, FldEnd);
  WriteChar(c, 0x15);
  const auto at = c.FieldFormats.find(&field);
  const TCharFormat f = at != c.FieldFormats.end() ? at->second : c.Running;
  std::string sprms = Sprm8(0x0855, 1);
  if (entry) sprms += Sprm8(0x0802, 1);
  AddCharRunWith(c, f, sprms);
}

// The last paragraph of a story, nil when the story is empty.
const TPar* LastParOfStory(const TDoc& doc, int story) {
  const int32_t last = DocCore(doc).GetStoryEnd(story);
  return last >= DocCore(doc).StoryStart(story) && last >= 0 && last < DocCore(doc).ParCount()
             ? DocCore(doc).GetPar(last)
             : nullptr;
}

// A bookmark made for the write only (freed with the context).
TField* NewTempBookmark(TWordWriteContext& c, const std::u16string& name) {
  c.TempBookmarks.emplace_back(NewBookmarkField(name));
  return c.TempBookmarks.back().get();
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The range of a field from its marks; false when it has none.
bool FieldRange(TDoc& doc, TField* field, TTextRange& range) {
  const TTextRange* r = DocFields(doc).GetFieldRangePtr(field);
  if (!r || r->Start.Pos.Par < 0 || r->End.Pos.Par >= DocCore(doc).ParCount() || r->Start.Pos.Par > r->End.Pos.Par)
    return false;
  range = *r;
  // An end mark behind a paragraph mark ends the range at that mark.
  if (range.End.Pos.Offset == 0 && range.End.Pos.Par > range.Start.Pos.Par) {
    --range.End.Pos.Par;
    range.End.Pos.Offset = DocCore(doc).GetPar(range.End.Pos.Par)->CharCount;
  }
  return true;
}

// Writes a PLC of CPs followed by data into the table stream.
void WritePlc(TWordWriteContext& c, int pair, const std::vector<uint32_t>& cps, uint32_t lastCp,
              const std::string& data) {
  std::string& t = c.Table;
  const uint32_t at = static_cast<uint32_t>(t.size());
  for (const uint32_t cp : cps) Put32(t, cp);
  Put32(t, lastCp);
  t += data;
  c.SetPair(pair, at, static_cast<uint32_t>(t.size()) - at);
}

}  // namespace

// A SHAPE field is written as its result alone: Word's readers look for a
// drawn object (character 8) in that result and take an inline picture
// (character 1) there for no picture at all.
bool WrittenAsResultOnly(const TField& field) { return field.Kind == fkField && field.TypeId == ftShape; }

void HandleFieldMark(TWordWriteContext& c, TField& field, bool isStart) {
  if (WrittenAsResultOnly(field)) return;
  if (isStart) {
    c.OpenFields.push_back(&field);
    switch (field.Kind) {
      case fkField: StartOrdinaryField(c, field); break;
      case fkBookmark:
        if (field.Flags & PlainMarkFlag) break;
        c.BookmarkStarts.push_back(static_cast<uint32_t>(CurrentCp(c)));
        c.Bookmarks.push_back(&field);
        break;
      case fkNoteReference: {
        // Notes are referred to from the main text only; a reference met in
        // a note's text is not followed (a note cannot contain itself).
        TField* body = field.Link;
        if (!body || body->Kind != fkNoteBody || c.Story != 0) break;
        const int kind = body->NoteClass == 1 ? 1 : 0;
        c.NoteRefCps[kind].push_back(static_cast<uint32_t>(CurrentCp(c)));
        c.NoteRefAuto[kind].push_back((field.Flags & AutoNumberFlag) ? 1 : 0);
        c.NoteBodies[kind].push_back(body);
        FlushCharRun(c);
        c.NoteReference = true;
        c.Endnote = kind == 1;
        break;
      }
      case fkNoteNumber:
        FlushCharRun(c);
        c.NoteReference = true;
        c.Endnote = c.Story == 2;
        break;
      case fkShapeAnchor:
        if (TShape* shape = TShape::FromHandle(field.Object)) WriteShapeAnchor(c, *shape);
        break;
      default: break;
    }
    return;
  }
  const auto open = std::find(c.OpenFields.begin(), c.OpenFields.end(), &field);
  if (open == c.OpenFields.end()) return;
  c.OpenFields.erase(open);
  switch (field.Kind) {
    case fkField: EndOrdinaryField(c, field); break;
    case fkBookmark:
      if (field.Flags & PlainMarkFlag) break;
      c.BookmarkEndIndex[&field] = static_cast<int32_t>(c.BookmarkEnds.size());
      c.BookmarkEnds.push_back(static_cast<uint32_t>(CurrentCp(c)));
      break;
    case fkNoteReference:
    case fkNoteNumber:
      FlushCharRun(c);
      c.NoteReference = false;
      break;
    default: break;
  }
}

void CloseOpenFields(TWordWriteContext& c) {
  while (!c.OpenFields.empty()) HandleFieldMark(c, *c.OpenFields.back(), false);
}

bool WriteNoteStory(TWordWriteContext& c, int kind) {
  // Bodies may hold references of their own: only those met so far count.
  if (c.NoteBodies[kind].empty()) return false;
  TDoc& doc = c.Doc;
  c.Story = kind == 0 ? 1 : 2;
  int32_t total = 0;
  for (size_t n = 0; n < c.NoteBodies[kind].size(); ++n) {
    c.NoteTextCps[kind].push_back(static_cast<uint32_t>(total));
    TTextRange range;
    if (FieldRange(doc, c.NoteBodies[kind][n], range)) total += WriteRange(c, range);
  }
  c.NoteTextCps[kind].push_back(static_cast<uint32_t>(total));
  const TPar* last = LastParOfStory(doc, kind == 0 ? stFootnotes : stEndnotes);
  TPar fallback(&doc);
  WriteParagraphMark(c, last ? *last : fallback);
  c.NoteTextCps[kind].push_back(static_cast<uint32_t>(total + 3));
  c.Ccp[kind == 0 ? 1 : 3] = total + 1;
  c.StoryStart += total + 1;
  return true;
}

bool WriteHeaderStory(TWordWriteContext& c) {
  TDoc& doc = c.Doc;
  if ((c.Save.Options.Flags & sfFragment) && DocSections(doc).EditedHeaderFooter) return false;
  // The sections of the range that end inside it, and the containers of
  // each that are written.
  struct TSlot {
    TField* Container = nullptr;
    TTextRange Range{};
  };
  std::vector<std::array<TSlot, HeaderFooterCount>> sections;
  bool any = false;
  for (int32_t s = 0; s < DocSections(doc).SectionCount(); ++s) {
    const TSection& section = *DocSections(doc).GetSection(s);
    if (section.LastPar < c.Range.Start.Pos.Par || !section.EndsInRange(c.Range)) continue;
    std::array<TSlot, HeaderFooterCount> slots;
    for (int slot = 0; slot < HeaderFooterCount; ++slot) {
      TField* container = section.HeadersFooters[slot];
      TTextRange range;
      if (!container || !FieldRange(doc, container, range)) continue;
      const TPar& first = *DocCore(doc).GetPar(range.Start.Pos.Par);
      const bool empty = range.Start.Pos.Par == range.End.Pos.Par && first.CharCount == 1 && !(first.Flags & pfAnchors);
      if (empty && c.Range.Start.Pos.Par >= section.FirstPar) continue;
      slots[static_cast<size_t>(slot)] = {container, range};
      any = true;
    }
    sections.push_back(slots);
  }
  if (!any && (DocNotes(doc).NoteSeparators & 3) == 3) return false;
  c.Story = 3;
  int32_t total = 0;
  // The separators of the notes: two empty paragraphs where a note kind
  // shows no separator line.
  TPar separator(&doc);
  separator.AppendCode(icSpecialChar, chParMark);
  for (int i = 0; i <= 6; ++i) {
    c.HeaderCps.push_back(static_cast<uint32_t>(total));
    if (i == 6) break;
    if (!(DocNotes(doc).NoteSeparators & (i < 3 ? 1 : 2))) {
      WriteParagraphMark(c, separator);
      WriteParagraphMark(c, separator);
      total += 2;
    }
  }
  for (const auto& slots : sections) {
    for (const TSlot& slot : slots) {
      if (slot.Container) {
        total += WriteRange(c, slot.Range);
        WriteParagraphMark(c, *DocCore(doc).GetPar(slot.Range.End.Pos.Par));
        total += 1;
      }
      c.HeaderCps.push_back(static_cast<uint32_t>(total));
    }
  }
  const TPar* last = LastParOfStory(doc, stHeadersFooters);
  WriteParagraphMark(c, last ? *last : separator);
  c.HeaderCps.push_back(static_cast<uint32_t>(total + 1));
  c.Ccp[2] = total + 1;
  c.StoryStart += total + 1;
  return true;
}

void MarkCollapsedHeading(TWordWriteContext& c, const TPar& par) {
  if (ParFormatGetProp(par.Format, ppCollapsed) <= 0 || EditOptions.ColH != 0) return;
  int32_t level = ParFormatGetProp(par.Format, ppOutlineLevel);
  if (level == UndefinedProp) level = ParFormatGetProp(c.StylePar, ppOutlineLevel);
  if (level == UndefinedProp || level < 0 || level >= 9) return;
  const int32_t table = ParFormatGetProp(par.Format, ppTableLevel);
  if (table != UndefinedProp && table > 0) return;
  std::u16string name;
  do {
    ++c.CollapsedCounter;
    name = Ascii("_collapsedh_" + std::to_string(c.CollapsedCounter));
  } while (DocFields(c.Doc).BookmarkExists(name));
  TField* bookmark = NewTempBookmark(c, name);
  HandleFieldMark(c, *bookmark, true);
  HandleFieldMark(c, *bookmark, false);
}

void InsertPrivateBookmarks(TWordWriteContext& c) {
  TDoc& doc = c.Doc;
  // The field list is current before anything is put into the text.
  DocFields(doc).FieldCount();
  TField* caret = nullptr;
  TField* bullets = nullptr;
  // The caret, when the user keeps it in saved documents (a caret in a
  // header or footer being edited is no place of the main text).
  if ((LoadSaveOptions.Flags & lsKeepCaret) && !(c.Save.Options.Flags & sfCopy) &&
      !DocSections(doc).EditedHeaderFooter) {
    const TTextPos& pos = DocSelection(doc).Caret.Pos;
    if (pos.Par > 0 || pos.Offset > 0) {
      const std::u16string name = Ascii("_CursorPos_" + std::to_string(pos.Par) + "_" + std::to_string(pos.Offset));
      if (!DocFields(doc).BookmarkExists(name)) caret = NewTempBookmark(c, name);
    }
  }
  if (!c.PictureBullets.empty()) bullets = NewTempBookmark(c, u"_PictureBullets");
  if (!caret && !bullets) return;
  // Into the last paragraph written, before its last character or where
  // the range ends in it.
  int32_t p = std::clamp(c.Range.End.Pos.Par, 0, DocCore(doc).ParCount() - 1);
  int32_t endOffset = c.Range.End.Pos.Offset;
  if (p > std::clamp(c.Range.Start.Pos.Par, 0, DocCore(doc).ParCount() - 1) && DocCore(doc).GetPar(p)->CharCount == 0) {
    // The empty paragraph behind the last mark is not written.
    --p;
    endOffset = DocCore(doc).GetPar(p)->CharCount;
  }
  TPar& par = *DocCore(doc).GetPar(p);
  const int32_t o = std::max(0, std::min(par.CharCount - 1, endOffset));
  par.SaveState(c.MarkedParState);
  c.MarkedPar = &par;
  TMemory codes;
  auto code = [&](uint8_t kind, uint32_t handle) { AppendFormatCode(codes, kind, static_cast<int32_t>(handle)); };
  int32_t added = 0;
  if (bullets) {
    code(icFieldStart, bullets->Handle());
    for (TShape* shape : c.PictureBullets) {
      code(icShape, shape->Handle());
      ++added;
    }
    code(icFieldEnd, bullets->Handle());
  }
  if (caret) {
    code(icFieldStart, caret->Handle());
    code(icFieldEnd, caret->Handle());
  }
  const int32_t at = par.CharToOffset(o);
  par.Text->InsertBytes(codes.Data(), at, codes.Length());
  par.CharCount += added;
  par.TextChanged();
  if (c.Range.End.Pos.Par == p) c.Range.End.Pos.Offset += added;
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
}

void RemovePrivateBookmarks(TWordWriteContext& c) {
  if (c.MarkedPar) {
    c.MarkedPar->RestoreState(c.MarkedParState);
    c.MarkedPar = nullptr;
    DocCore(c.Doc).SetMode(mfFieldIndexDirty, true);
  }
}

void WriteHeaderPositions(TWordWriteContext& c) {
  if (c.HeaderCps.empty()) return;
  std::string& t = c.Table;
  const uint32_t at = static_cast<uint32_t>(t.size());
  for (const uint32_t cp : c.HeaderCps) Put32(t, cp);
  c.SetPair(fpPlcfHdd, at, static_cast<uint32_t>(t.size()) - at);
}

void WriteNotePlcs(TWordWriteContext& c) {
  const uint32_t end = static_cast<uint32_t>(c.Ccp[0] + c.Ccp[1] + c.Ccp[2] + 1);
  for (int kind = 0; kind < 2; ++kind) {
    if (c.NoteRefCps[kind].empty()) continue;
    std::string flags;
    for (const uint16_t automatic : c.NoteRefAuto[kind]) Put16(flags, automatic);
    WritePlc(c, kind == 0 ? fpPlcffndRef : fpPlcfendRef, c.NoteRefCps[kind], end, flags);
    std::string& t = c.Table;
    const uint32_t at = static_cast<uint32_t>(t.size());
    for (const uint32_t cp : c.NoteTextCps[kind]) Put32(t, cp);
    c.SetPair(kind == 0 ? fpPlcffndTxt : fpPlcfendTxt, at, static_cast<uint32_t>(t.size()) - at);
  }
}

void WriteBookmarks(TWordWriteContext& c) {
  if (c.Bookmarks.empty()) return;
  std::string& t = c.Table;
  const uint32_t names = static_cast<uint32_t>(t.size());
  Put16(t, 0xFFFF);
  Put16(t, static_cast<uint32_t>(c.Bookmarks.size()));
  Put16(t, 0);
  for (const TField* bookmark : c.Bookmarks) {
    const std::u16string_view name = std::u16string_view(bookmark->Code).substr(0, 255);
    Put16(t, static_cast<uint32_t>(name.size()));
    PutUtf16(t, name);
  }
  c.SetPair(fpSttbfBkmk, names, static_cast<uint32_t>(t.size()) - names);
  const uint32_t end = static_cast<uint32_t>(c.Ccp[0] + c.Ccp[1] + c.Ccp[2] + c.Ccp[3]);
  std::string ends;
  for (const TField* bookmark : c.Bookmarks) {
    const auto at = c.BookmarkEndIndex.find(bookmark);
    // Every bookmark started is ended by the end of the range.
    Put32(ends, at != c.BookmarkEndIndex.end() ? static_cast<uint32_t>(at->second) : 0);
  }
  WritePlc(c, fpPlcfBkf, c.BookmarkStarts, end, ends);
  WritePlc(c, fpPlcfBkl, c.BookmarkEnds, end, {});
}

void WriteFieldPlcs(TWordWriteContext& c) {
  // Main text, headers, footnotes, endnotes: story kinds 0, 3, 1, 2.
  static constexpr int Stories[4] = {0, 3, 1, 2};
  static constexpr int Pairs[4] = {fpPlcfFldMom, fpPlcfFldHdr, fpPlcfFldFtn, fpPlcfFldEdn};
  static constexpr int Lengths[4] = {0, 2, 1, 3};  // index into Ccp
  for (int n = 0; n < 4; ++n) {
    const int story = Stories[n];
    if (c.FieldFlds[story].empty()) continue;
    std::string flds;
    for (const uint16_t fld : c.FieldFlds[story]) Put16(flds, fld);
    WritePlc(c, Pairs[n], c.FieldCps[story], static_cast<uint32_t>(c.Ccp[Lengths[n]]), flds);
  }
}

void EncodeDropCapSprms(const TField& dropCap, std::string& out) {
  const uint32_t kind = dropCap.NoteClass;
  Put16(out, 0x261B);
  Put8(out, kind == 2 ? 0xA0 : 0x20);
  Put16(out, 0x442C);
  Put16(out, kind | static_cast<uint32_t>(dropCap.Number) << 3);
  if (dropCap.Scratch > 0) {
    Put16(out, 0x842F);
    Put16(out, static_cast<uint32_t>(dropCap.Scratch));
  }
}

}  // namespace wordwrite
