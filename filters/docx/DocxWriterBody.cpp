// The DOCX writer's body: paragraphs of a range with their properties,
// runs with their properties and content, complex fields, bookmarks,
// footnotes and endnotes.  The same walk fills the document body, header
// and footer parts and notes.
#include <algorithm>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/docx/internal/DocxWriteState.h"
#include "filters/xml/XML.h"
#include "foundation/core/Memory.h"

namespace {

// The body state that a note, header or footer written in the middle of a
// paragraph must leave as it found it.
struct TBodyState {
  // Format codes met in the text update this set, and CurrentRun builds each new run's properties
  // from it.
  TCharFormat Running;
  int32_t ParStyle;
  TXML* CurPar;
  TXML* CurRun;
  TXML* CurContainer;
  std::vector<TField*> OpenFields;
  // Fields whose end mark came after the paragraph mark. The next paragraph closes them before its
  // own text.
  std::vector<TField*> CarriedEnds;
  bool ParEnded;
  bool InFieldChars;
  // Index 0 stands for footnotes and 1 for endnotes. While one is set, CurrentRun gives new runs
  // the matching reference style.
  bool NoteRef[2];
  TField* DropCap;
  // At 0 the walk hands table paragraphs to WriteDocxTable. With -1, when tables are not wanted,
  // they are written as plain paragraphs.
  int32_t TableDepth;
  int Story;
  TXML* MediaPart;
};

// A run with no children, or with its properties only, shows nothing. One is left behind when a
// shape asks for a run and then writes no picture, and the callers take it out again.
bool IsEmptyRun(const TXML* node) {
  if (node->Name != "w:r") return false;
  return node->Count() == 0 || (node->Count() == 1 && node->Child(0)->Name == "w:rPr");
}

// True when the note reference shows the automatic number: a special
// character 16 between its marks, outside fields nested in it.
bool IsAutoNumberedReference(TDoc& doc, TField* field) {
  const TTextRange* r = DocFields(doc).GetFieldRangePtr(field);
  // A reference without a usable range counts as automatic, so WriteNoteReference adds no custom
  // mark attribute for it.
  if (!r || r->Start.Pos.Par < 0 || r->Start.Pos.Par >= DocCore(doc).ParCount()) return true;
  const TMemory& text = *DocCore(doc).GetPar(r->Start.Pos.Par)->Text;
  const uint8_t* p = text.Data();
  const uint8_t* e = p + text.Length();
  int depth = -1;  // -1 before the start mark
  for (; p < e; p += ItemSizeAt(p)) {
    if (!IsCodeAt(p)) continue;
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    const bool own = static_cast<uint32_t>(value) == field->Handle();
    if (code == icFieldStart) {
      if (own)
        depth = 0;
      else if (depth >= 0)
        ++depth;
    } else if (code == icFieldEnd && depth >= 0) {
      // The reference closed before a number character turned up, so its mark is the user's own
      // text. Start, "*", end gives false, while start, number character, end gives true.
      if (own || depth == 0) return false;
      --depth;
    } else if (depth == 0 && code == icSpecialChar && (value & 0xFF) == chNoteReference) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Can be entered again in the middle of a paragraph, as WriteNoteReference does for a note's text.
// It therefore saves the walk's state, starts afresh, writes the paragraphs and tables into the
// container, closes what is still open and restores the state at the end.
void TDocxWriter::WriteDocxRange(const TTextRange& range, TXML* part, TXML* container) {
  TBodyState saved{Running,    ParStyle,    CurPar,   CurRun,       CurContainer,
                   OpenFields, CarriedEnds, ParEnded, InFieldChars, {NoteRef[0], NoteRef[1]},
                   DropCap,    TableDepth,  Story,    MediaPart};
  OpenFields.clear();
  CarriedEnds.clear();
  NoteRef[0] = NoteRef[1] = false;
  InFieldChars = false;
  DropCap = nullptr;
  CurRun = nullptr;
  MediaPart = part;
  // Both ends are brought into the document, and the last paragraph is never before the first, so
  // at least one paragraph is visited.
  const int32_t first = std::clamp(range.Start.Pos.Par, 0, DocCore(D).ParCount() - 1);
  const int32_t last = std::clamp(range.End.Pos.Par, first, DocCore(D).ParCount() - 1);
  Story = DocCore(D).GetStoryOfPar(first);
  TableDepth = Save.WithTables ? 0 : -1;

  CurPar = nullptr;
  CurContainer = nullptr;
  int32_t par = first;
  while (par <= last) {
    const int32_t start = par == first ? range.Start.Pos.Offset : 0;
    if (TableDepth == 0 && DocTables(D).IsTablePar(par)) {
      TTextRange rest = range;
      rest.Start.Pos = {par, start};
      const TTextPos after = WriteDocxTable(rest, container);
      // The walk moves on by at least one paragraph even if the table reports an end at or before
      // its start. Without the maximum the loop could stay on the same paragraph for ever.
      par = std::max(after.Par, par + 1);
      continue;
    }
    // The document's closing paragraph without a mark is not a paragraph
    // of the package: a reader makes one of its own after the body.
    if (par == last && par > first && DocCore(D).GetParLength(par) == 0 && Story == stMain) break;
    // An end of -1 means up to the paragraph's end. Only the last paragraph is cut at the range's
    // offset, and only there are field ends written at once instead of being carried on.
    WriteDocxParagraph(par, start, par == last ? range.End.Pos.Offset : -1, container, par == last);
    ++par;
  }
  // Fields still open when the range ends are closed where it ends.
  if (CurPar && (!OpenFields.empty() || !CarriedEnds.empty())) {
    ParEnded = false;
    // HandleDocxFieldMark ignores the end of a field that is not in OpenFields, so the carried
    // ones go back there first. Each call removes its field, which ends the loop below.
    for (TField* field : CarriedEnds) OpenFields.push_back(field);
    CarriedEnds.clear();
    while (!OpenFields.empty()) HandleDocxFieldMark(OpenFields.back(), false, true);
  }
  // A section break in the last paragraph has already put its section properties into that
  // paragraph, so they must not be written a second time at the end of the body.
  const bool endsWithBreak = DocCore(D).GetPar(last)->GetEndingSection() != nullptr;

  // The main text's last section ends here: its properties close the body.
  if (Story == stMain && !DocCore(D).Mode(mfCopyingToClip) && !endsWithBreak) {
    const TSection* section = DocSections(D).GetSectionOfPar(last);
    // A range that stops before the section's last paragraph, or inside it, gets no section
    // properties here.
    if (section && section->LastPar == last && range.End.Pos.Offset >= DocCore(D).GetParLength(last))
      WriteSectPr(*section, container);
  }

  // Each member saved in TBodyState is put back here. A member added to the walk's state needs a
  // place in the struct, in the saving initialiser and in this list, or a note would change the
  // paragraph around it.
  Running = saved.Running;
  ParStyle = saved.ParStyle;
  CurPar = saved.CurPar;
  CurRun = saved.CurRun;
  CurContainer = saved.CurContainer;
  OpenFields = std::move(saved.OpenFields);
  CarriedEnds = std::move(saved.CarriedEnds);
  ParEnded = saved.ParEnded;
  InFieldChars = saved.InFieldChars;
  NoteRef[0] = saved.NoteRef[0];
  NoteRef[1] = saved.NoteRef[1];
  DropCap = saved.DropCap;
  TableDepth = saved.TableDepth;
  Story = saved.Story;
  MediaPart = saved.MediaPart;
}

// Returns the properties element at the front of the paragraph, inserting an empty one there if
// need be. Section properties and the paragraph mark's run properties are both added through it.
TXML* TDocxWriter::EnsurePPr(TXML* paragraph) {
  if (paragraph->Count() > 0 && paragraph->Child(0)->Name == "w:pPr") return paragraph->Child(0);
  TXML* pPr = AcquireXmlNode();
  pPr->Name = "w:pPr";
  paragraph->Insert(0, pPr);
  return pPr;
}

void TDocxWriter::WriteParagraphFormat(const TParFormat& own, TXML* paragraph, bool dropCap) {
  int32_t style = ParFormatGetProp(own, ppStyle);
  if (style < 0 || style >= static_cast<int32_t>(StylePars.size())) style = 0;
  TParFormat f = own;
  // The paragraph holding a drop cap starts from default properties, not its own. Its line height
  // comes from the field with line rule 0, where the sign decides: -800 is written as exactly 800,
  // and 800 as at least 800.
  if (dropCap && DropCap) {
    f = GetDefaultParFormat();
    ParFormatSetProp(f, ppLineSpacing, static_cast<int32_t>(DropCap->Object));
    ParFormatSetProp(f, ppLineRule, 0);
    ParFormatCopyProp(f, own, ppLeftIndent);
    ParFormatCopyProp(f, own, ppPageBreakBefore);
    ParFormatSetProp(f, ppKeepWithNext, 1);
    ParFormatSetProp(f, ppStyle, style);
  }
  TParFormat written = f;
  // Only differences from the style's computed format stay in the copy, while f keeps the full
  // values for the indents below.
  ParFormatRemoveEqual(written, StylePar(style));
  if (!ParFormatIsUndefined(written, ppFirstIndent) || !ParFormatIsUndefined(written, ppLeftIndent)) {
    ParFormatCopyProp(written, f, ppFirstIndent);
    ParFormatCopyProp(written, f, ppLeftIndent);
  }
  if (dropCap) ParFormatSetProp(written, ppShading, UndefinedProp);
  // Each computed style format carries its own index as its style, so the comparison above finds
  // the two equal. The index is set again so that the paragraph still names its style.
  ParFormatSetProp(written, ppStyle, style);
  ParFormatSetProp(written, ppTableLevel, UndefinedProp);
  TXML* pPr = WriteParagraphProperties(written, paragraph);
  // The properties element opens the paragraph.
  if (pPr && paragraph->Count() > 1 && paragraph->Child(0) != pPr) {
    paragraph->Remove(pPr);
    paragraph->Insert(0, pPr);
  }
}

// Writes characters firstChar up to endChar, or to the end when endChar is negative. The order is
// fixed: paragraph properties, ends carried over from before, the text, fields left open at the
// range's end, and last the mark's properties, which need the format in force after the text.
void TDocxWriter::WriteDocxParagraph(int32_t index, int32_t firstChar, int32_t endChar, TXML* container,
                                     bool lastOfRange) {
  TPar& par = *DocCore(D).GetPar(index);
  par.Normalize();
  CurContainer = container;
  CurPar = container->AddWChild("p");
  CurRun = nullptr;
  ParEnded = false;
  // A paragraph entered in its middle gets no drop cap frame, because the cap at its beginning may
  // lie outside the range.
  if (firstChar == 0) {
    TField* dropCap = DocFormats(D).GetDropCapField(index);
    if (dropCap && dropCap->Kind == fkDropCap) DropCap = dropCap;
  }
  ParStyle = ParFormatGetProp(par.Format, ppStyle);
  if (ParStyle < 0 || ParStyle >= static_cast<int32_t>(StylePars.size())) ParStyle = 0;
  WriteParagraphFormat(par.Format, CurPar, DropCap != nullptr);

  // Ends of fields carried over from the previous paragraph.
  std::vector<TField*> carried;
  carried.swap(CarriedEnds);

  const TMemory& text = *par.Text;
  const uint8_t* p = text.Data();
  const uint8_t* e = p + text.Length();
  int32_t ci = 0;
  Running = GetDefaultCharFormat();
  // The character format at the first character written.
  for (; p < e; p += ItemSizeAt(p)) {
    // Format codes are tested before the count, so those directly in front of the first wanted
    // character still apply. With firstChar 2 and the items a, b, bold, c, the loop stops at c
    // with bold on. Format codes and field marks do not count as characters.
    if (IsCodeAt(p) && IsFormatCode(CodeAt(p))) {
      Running[CodeAt(p)] = CodeValueAt(p);
      continue;
    }
    if (ci >= firstChar) break;
    if (!IsCodeAt(p) || !IsFieldMark(CodeAt(p))) ++ci;
  }
  for (TField* field : carried) {
    // The field left OpenFields when its end was carried over. It has to be back there for the
    // call to write the end, and the true argument keeps the end from being carried again.
    OpenFields.push_back(field);
    HandleDocxFieldMark(field, false, true);
  }

  for (; p < e; p += ItemSizeAt(p)) {
    const bool past = endChar >= 0 && ci >= endChar;
    if (!IsCodeAt(p)) {
      if (past) break;
      const char16_t c = CharAt(p);
      CurrentText()->Text.push_back(c);
      ++ci;
      continue;
    }
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    // Field ends standing exactly at the range's end are still handled, so a field that ends with
    // the range closes there. Other codes at that point belong to what follows.
    if (past && code != icFieldEnd) break;
    if (IsFormatCode(code)) {
      // A code that repeats the value in force does not split the run. A real change only drops
      // the current run, and the next content opens a new one.
      if (Running[code] != value) {
        CurRun = nullptr;
        Running[code] = value;
      }
      continue;
    }
    if (code == icFieldStart || code == icFieldEnd) {
      TField* field = TField::FromHandle(static_cast<uint32_t>(value));
      if (!field) continue;
      if (code == icFieldStart && field->Kind == fkNoteReference) {
        // The formats right after the mark belong to the reference.
        const uint8_t* q = p + InlineCodeSize;
        while (q < e && IsCodeAt(q) && IsFormatCode(CodeAt(q))) {
          Running[CodeAt(q)] = CodeValueAt(q);
          q += InlineCodeSize;
        }
        // The loop's own step moves past one code, so p is left on the last format code taken, or
        // on the field mark itself when none followed it.
        p = q - InlineCodeSize;
      }
      // The end of the drop cap splits one document paragraph into two in the package: the framed
      // one with the cap, and a normal one for the rest. For "Once" with the cap O these hold "O"
      // and "nce".
      if (code == icFieldEnd && field->Kind == fkDropCap && DropCap == field) {
        DropCap = nullptr;
        OpenFields.erase(std::remove(OpenFields.begin(), OpenFields.end(), field), OpenFields.end());
        CurPar = container->AddWChild("p");
        TParFormat rest = par.Format;
        // The framed paragraph already carries the page break. Repeating it would part the text
        // from its cap.
        ParFormatSetProp(rest, ppPageBreakBefore, 0);
        WriteParagraphFormat(rest, CurPar, false);
        CurRun = nullptr;
        continue;
      }
      HandleDocxFieldMark(field, code == icFieldStart, lastOfRange);
      continue;
    }
    ++ci;
    switch (code) {
      case icSpecialChar:
        switch (value & 0xFF) {
          case chParMark:
          case chSectionBreak:
          case chCellEnd:
          // Nothing is written for the end marks, as the paragraph element itself stands for them.
          // The flag makes field ends found after them go to the next paragraph.
          case chRowEnd: ParEnded = true; break;
          case chColumnBreak: CurrentRun()->AddWChild("br")->AddWAttr("type", "column"); break;
          case chLineBreak: CurrentRun()->AddWChild("br")->AddWAttr("type", "textWrapping"); break;
          case chPageBreak: CurrentRun()->AddWChild("br")->AddWAttr("type", "page"); break;
          case chTab: CurrentRun()->AddWChild("tab"); break;
          case chNonBreakingSpace: CurrentText()->Text.push_back(u'\u00A0'); break;
          case chNonBreakingHyphen: CurrentRun()->AddWChild("noBreakHyphen"); break;
          case chOptionalHyphen: CurrentRun()->AddWChild("softHyphen"); break;
          // Only inside a note's own text does the number character become an element. In the main
          // text WriteNoteReference has already written the reference.
          case chNoteReference:
            if (Story == stFootnotes) CurrentRun()->AddWChild("footnoteRef");
            if (Story == stEndnotes) CurrentRun()->AddWChild("endnoteRef");
            break;
          default: break;
        }
        break;
      case icSectionBreak: {
        ParEnded = true;
        if (const TSection* section = TSection::FromHandle(static_cast<uint32_t>(value)))
          WriteSectPr(*section, EnsurePPr(CurPar));
        break;
      }
      case icCellEnd:
      case icRowEnd: ParEnded = true; break;
      case icShape:
        if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(value))) WriteDocxShape(*shape, CurrentRun());
        break;
      default: break;
    }
  }

  if (lastOfRange)
    while (!OpenFields.empty()) HandleDocxFieldMark(OpenFields.back(), false, true);

  // The paragraph mark's own properties.
  TCharFormat mark = Running;
  CharFormatRemoveEqual(mark, StyleChar(ParStyle));
  mark[cpCharStyle] = UndefinedProp;
  if (!CharFormatIsEmpty(mark)) {
    TXML* pPr = EnsurePPr(CurPar);
    WriteRunProperties(mark, pPr);
    // The run properties go before the section properties.
    TXML* rPr = pPr->Child(pPr->Count() - 1);
    for (int i = 0; i < pPr->Count() - 1; ++i)
      if (pPr->Child(i)->Name == "w:sectPr") {
        pPr->Remove(rPr);
        pPr->Insert(i, rPr);
        break;
      }
  }
  if (CurPar->Count() > 0 && IsEmptyRun(CurPar->Child(CurPar->Count() - 1))) {
    TXML* empty = CurPar->Child(CurPar->Count() - 1);
    CurPar->Delete(CurPar->Count() - 1);
    ReleaseXmlTree(empty);
  }
  DropCap = nullptr;
  CurRun = nullptr;
}

// Opens a run lazily, when content needs it, so format changes with no text between them leave no
// runs. An empty run left at the end of the paragraph is removed first.
TXML* TDocxWriter::CurrentRun() {
  if (CurRun) return CurRun;
  if (CurPar->Count() > 0 && IsEmptyRun(CurPar->Child(CurPar->Count() - 1))) {
    TXML* empty = CurPar->Child(CurPar->Count() - 1);
    CurPar->Delete(CurPar->Count() - 1);
    ReleaseXmlTree(empty);
  }
  CurRun = CurPar->AddWChild("r");
  TCharFormat f = Running;
  TCharFormat base = StyleChar(ParStyle);
  const int kind = NoteRef[0] ? 0 : NoteRef[1] ? 1 : -1;
  if (kind >= 0 && RefStyle[kind] >= 0 && RefStyle[kind] < DocFormats(D).Styles->Count()) {
    // Inside a note reference the run is compared with the paragraph style plus the reference
    // style, so what the reference style already gives is not repeated as direct formatting.
    CharFormatOverlay(base, DocFormats(D).Styles->Style(RefStyle[kind])->CharFormat);
    f[cpCharStyle] = RefStyle[kind];
  }
  CharFormatRemoveEqual(f, base);
  // A value of -1 means no character style. As undefined it lets an otherwise empty format count
  // as empty, and no properties element is written.
  if (f[cpCharStyle] == -1) f[cpCharStyle] = UndefinedProp;
  if (InFieldChars) f[cpFont] = UndefinedProp;
  WriteRunProperties(f, CurRun);
  return CurRun;
}

// Text is added to the run's last child only if that is a text element. For a, tab, b the run gets
// a text, a tab and a second text, which keeps the order.
TXML* TDocxWriter::CurrentText() {
  TXML* run = CurrentRun();
  if (run->Count() > 0 && run->Child(run->Count() - 1)->Name == "w:t") return run->Child(run->Count() - 1);
  return run->AddWChild("t");
}

// Writes the start or end of one field and keeps OpenFields in step. Starts are entered there even
// when nothing is written for them, so that their ends are recognised later.
void TDocxWriter::HandleDocxFieldMark(TField* field, bool start, bool lastOfRange) {
  const bool plainMark = field->Kind == fkBookmark && (field->Flags & 0x02) != 0;
  const auto id = [&] {
    const auto at = FieldIds.find(field);
    return at == FieldIds.end() ? 0 : at->second;
  };
  if (start) {
    switch (field->Kind) {
      case fkField: {
        // The begin mark, the field code and the separator share a run of their own. CurRun is
        // dropped before and after, so neither the text in front nor the field's result joins it.
        // Index entries get no separator.
        CurRun = nullptr;
        InFieldChars = true;
        TXML* run = CurrentRun();
        run->AddWChild("fldChar")->AddWAttr("fldCharType", "begin");
        run->AddWChild("instrText")->Text = u" " + field->Code + u" ";
        if (field->TypeId != ftIndexEntry) run->AddWChild("fldChar")->AddWAttr("fldCharType", "separate");
        InFieldChars = false;
        CurRun = nullptr;
        break;
      }
      case fkBookmark:
        if (plainMark) break;
        {
          TXML* mark = CurPar->AddWChild("bookmarkStart");
          mark->AddWAttrInt("id", id());
          mark->AddWAttrW("name", field->Code);
        }
        CurRun = nullptr;
        break;
      case fkNoteReference: WriteNoteReference(field); break;
      case fkNoteNumber:
        CurRun = nullptr;
        if (Story == stFootnotes) NoteRef[0] = true;
        if (Story == stEndnotes) NoteRef[1] = true;
        break;
      case fkShapeAnchor:
        if (TShape* shape = TShape::FromHandle(field->Object)) WriteDocxShape(*shape, CurrentRun());
        break;
      default: break;
    }
    OpenFields.push_back(field);
    return;
  }
  const auto open = std::find(OpenFields.begin(), OpenFields.end(), field);
  // An end whose start was not written is ignored, as when the range begins inside the field. The
  // package thus gets no end without a beginning.
  if (open == OpenFields.end()) return;
  OpenFields.erase(open);
  // The end came after the paragraph mark. A bookmark around a whole paragraph, for instance, gets
  // its end at the front of the next paragraph, unless the range stops here.
  if (ParEnded && !lastOfRange) {
    CarriedEnds.push_back(field);
    return;
  }
  switch (field->Kind) {
    case fkField:
      CurRun = nullptr;
      InFieldChars = true;
      CurrentRun()->AddWChild("fldChar")->AddWAttr("fldCharType", "end");
      InFieldChars = false;
      CurRun = nullptr;
      break;
    case fkBookmark:
      if (plainMark) break;
      CurPar->AddWChild("bookmarkEnd")->AddWAttrInt("id", id());
      CurRun = nullptr;
      break;
    case fkNoteReference:
    case fkNoteNumber:
      NoteRef[0] = NoteRef[1] = false;
      CurRun = nullptr;
      break;
    default: break;
  }
}

void TDocxWriter::WriteNoteReference(TField* field) {
  TField* body = field->Link;
  if (!body || body->Kind != fkNoteBody || body->NoteClass > 1) return;
  const int kind = body->NoteClass;
  // The part has to exist before an id is taken, because creating it sets the next id to 2.
  TXML* part = EnsureNotesPart(kind);
  const int32_t id = NextNoteId[kind]++;
  TXML* note = part->AddWChild(kind == 0 ? "footnote" : "endnote");
  note->AddWAttrInt("id", id);
  if (const TTextRange* r = DocFields(D).GetFieldRangePtr(body)) {
    const TTextRange range = *r;
    if (range.Start.Pos.Par >= 0 && range.End.Pos.Par < DocCore(D).ParCount() &&
        range.Start.Pos.Par <= range.End.Pos.Par)
      WriteDocxRange(range, part, note);
  }
  if (note->Count() == 0) note->AddWChild("p");
  // Writing the note has restored the outer run. Dropping it gives the reference a run of its own,
  // in the reference style, and NoteRef stays set until the field's end so that a custom mark gets
  // the style too.
  CurRun = nullptr;
  NoteRef[kind] = true;
  TXML* ref = CurrentRun()->AddWChild(kind == 0 ? "footnoteReference" : "endnoteReference");
  if (!IsAutoNumberedReference(D, field)) ref->AddWAttr("customMarkFollows", "1");
  ref->AddWAttrInt("id", id);
}

// Creates the part with its content type and relationship at the first note of a kind. Later calls
// return the same part.
TXML* TDocxWriter::EnsureNotesPart(int kind) {
  if (NotesParts[kind]) return NotesParts[kind];
  const char* name = kind == 0 ? "footnotes" : "endnotes";
  TXML* part = AddPart(std::string("word/") + name + ".xml", std::string("w:") + name);
  part->PreserveSpace = 1;
  SetStoryNamespaces(part);
  AddOverride(std::string("/word/") + name + ".xml", BuildWmlContentType(name));
  AddRelationship(Document, BuildRelationshipType(name), std::string(name) + ".xml");
  const bool line = (DocNotes(D).NoteSeparators & (kind == 0 ? 1 : 2)) != 0;
  // Ids 0 and 1 are the separator notes, which the settings part lists by these numbers. They are
  // written even without a line, then as empty paragraphs, and real notes count from 2.
  for (int n = 0; n < 2; ++n) {
    TXML* note = part->AddWChild(kind == 0 ? "footnote" : "endnote");
    note->AddWAttr("type", n == 0 ? "separator" : "continuationSeparator");
    note->AddWAttrInt("id", n);
    TXML* p = note->AddWChild("p");
    TXML* spacing = p->AddWChild("pPr")->AddWChild("spacing");
    spacing->AddWAttr("after", "0");
    spacing->AddWAttr("line", "240");
    spacing->AddWAttr("lineRule", "auto");
    if (line) p->AddWChild("r")->AddWChild(n == 0 ? "separator" : "continuationSeparator");
  }
  NotesParts[kind] = part;
  NextNoteId[kind] = 2;
  return part;
}
