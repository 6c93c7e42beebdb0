// The body of an OpenDocument text: paragraphs, spans, lists, notes,
// fields, bookmarks, links, frames, sections, and the content of headers
// and footers.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/ShapeProps.h"
#include "document/model/stories/StoryBuilder.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/odt/OdfKeywords.h"
#include "filters/odt/OdfUnits.h"
#include "filters/odt/internal/OdtReadState.h"
#include "filters/xml/XML.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/files/TempFiles.h"
#include "foundation/files/ZipReader.h"
#include "foundation/settings/Options.h"

namespace {

// A value that carries a unit counts as no integer: "3" gives 3 and "2.6" rounds to 3, but "3cm"
// gives the default. The result may be any 32-bit number, so callers clamp it before they use it
// as an index or a count.
int32_t AttrInt(const TXML* node, std::string_view name, int32_t defaultValue) {
  std::u16string value;
  if (!node->GetAttrW(name, value)) return defaultValue;
  const TOdfLength n = ParseOdfLength(value);
  return n.Valid && n.Unit == ouNone ? RoundOdfNumber(n.Value) : defaultValue;
}

// Copies unit by unit without decoding UTF-8, so it fits ASCII text only, such as the digits of
// std::to_string.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// The characters that collapse into one space. A no-break space is not among them and stays in the
// text as written.
bool IsOdfSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The paragraph mark at the end of a paragraph's text: its byte offset, or
// -1 when the text does not end with one.
int32_t FinalMarkOffset(const TPar& par) {
  const TMemory& text = *par.Text;
  const int32_t length = text.Length();
  // Inline codes have a fixed size, so the last one, if there is one, starts InlineCodeSize bytes
  // before the end. Shorter text cannot hold a code, and reading back from its end would leave the
  // buffer.
  if (length < InlineCodeSize) return -1;
  const uint8_t* code = text.Data() + length - InlineCodeSize;
  if (!IsCodeAt(code) || !CodeEndsAt(text.Data() + length)) return -1;
  if (CodeAt(code) == icSpecialChar && (CodeValueAt(code) & 0xFF) == chParMark) return length - InlineCodeSize;
  // A section break takes the place of the paragraph mark when a paragraph ends a section, so it
  // counts as a final mark too. Callers that want to turn a mark into a section break must
  // therefore check that it is not one already.
  if (CodeAt(code) == icSectionBreak) return length - InlineCodeSize;
  return -1;
}

// "Arabic", "alphabetic", "ALPHABETIC", "roman" or "ROMAN" for a number
// format of the file.
std::u16string NumFormatName(std::u16string_view format) {
  if (format == u"a") return u"alphabetic";
  if (format == u"A") return u"ALPHABETIC";
  if (format == u"i") return u"roman";
  if (format == u"I") return u"ROMAN";
  return u"Arabic";
}

// Whether a frame's text box shows anything: text other than spaces, or
// any element besides paragraphs, spans, sections, lists, tables and
// bookmarks (a picture, a field, a note...).  A box of empty paragraphs (the
// other suite's letters draw their fold marks so) adds only blank lines
// where its text flows in.
bool TextBoxShowsContent(TXML* box) {
  // Each name stands between spaces, and the search is for the name with a space on both sides. So
  // "text:s" matches only itself and not the start of "text:span". A name added here needs the
  // same spaces, at the ends of the string pieces too.
  static constexpr std::string_view kStructure =
      " text:p text:h text:span text:section text:soft-page-break text:list text:list-item text:list-header"
      " text:bookmark text:bookmark-start text:bookmark-end text:s text:tab text:line-break table:table"
      " table:table-column table:table-columns table:table-row table:table-header-rows table:table-cell"
      " table:covered-table-cell ";
  // An explicit stack replaces recursion, so a deeply nested box cannot exhaust the call stack.
  // The order of the visit does not matter, since one visible thing anywhere settles the answer.
  std::vector<std::pair<TXML*, int>> walk{{box, 0}};
  size_t visited = 0;
  while (!walk.empty()) {
    const auto [node, depth] = walk.back();
    walk.pop_back();
    // A box too large or deep to look through counts as showing something.
    if (++visited > 100000 || depth > OdtMaxElementDepth) return true;
    for (char16_t c : node->Text)
      if (!IsOdfSpace(c)) return true;
    if (node != box && node->Name != "content:kdr" && kStructure.find(" " + node->Name + " ") == std::string_view::npos)
      return true;
    for (int i = 0; i < node->Count(); ++i) walk.emplace_back(node->Child(i), depth + 1);
  }
  return false;
}

}  // namespace

// The batch owns the paragraphs still in its list, which covers a story that is given up half way
// or turns out empty. Code that hands the list over clears it afterwards, so that no paragraph is
// deleted here as well.
TOdtParBatch::~TOdtParBatch() {
  for (TPar* par : Pars) delete par;
}

// ---------------------------------------------------------------------------
// Paragraph text

void TOdtReader::FlushSpace() {
  // SpaceState is 0 at the start of a paragraph, where white space is dropped, 1 after something
  // was written, and 2 while a space is owed but not yet written. Whatever is appended after this
  // call follows the owed space.
  if (SpaceState == 2) AppendCharToParagraph(C, u' ');
  SpaceState = 1;
}

// Collapses white space across calls, because the state lives in SpaceState and not in this
// method. From the start of a paragraph, "  a", a line end and " b" become "a b": the leading
// spaces are dropped, the first white space after "a" sets state 2, the rest of it changes
// nothing, and "b" brings the one space with it.
void TOdtReader::AppendText(std::u16string_view text) {
  std::u16string run;
  for (char16_t c : text) {
    if (IsOdfSpace(c)) {
      if (SpaceState == 1) {
        if (!run.empty()) AppendTextToParagraph(C, run);
        run.clear();
        SpaceState = 2;
      }
      continue;
    }
    if (SpaceState == 2) run += u' ';
    SpaceState = 1;
    // A character with an internal code of its own cannot travel in the plain run. The run
    // collected so far goes out first, or the character would land in front of the text it
    // follows.
    if (const char16_t kind = MapCharToInternalCode(c)) {
      if (!run.empty()) AppendTextToParagraph(C, run);
      run.clear();
      AppendSpecialChar(C, kind);
      if (kind == chTab) ParHasTab = true;
      continue;
    }
    run += c;
  }
  if (!run.empty()) AppendTextToParagraph(C, run);
}

void TOdtReader::AppendSpaces(int64_t count) {
  FlushSpace();
  // All repeated spaces of the document draw on the budget SpacesLeft, but each call still writes
  // at least one. With 3 left, a request for 10 writes 3, and a later request for 5 writes 1. The
  // inner max keeps the upper limit from falling below the lower one, which std::clamp requires.
  count = std::clamp<int64_t>(count, 1, std::max<int64_t>(SpacesLeft, 1));
  SpacesLeft -= count;
  AppendTextToParagraph(C, std::u16string(static_cast<size_t>(count), u' '));
}

void TOdtReader::AppendSpecial(char16_t kind) {
  FlushSpace();
  AppendSpecialChar(C, kind);
  if (kind == chTab) ParHasTab = true;
}

void TOdtReader::AppendFieldMark(uint8_t code, TField* field) {
  // A space owed before a field is written in front of the start mark. At the end mark it stays
  // owed, so a space that trails the field's content lands behind the field.
  if (code == icFieldStart) FlushSpace();
  C.CurrentPar->AppendCode(code, static_cast<int32_t>(field->Handle()));
}

// Brings the text stream in line with Run. Undefined properties are first filled from the
// paragraph's defaults, and then only those that differ from Applied, the values last written, get
// a code. Change Run and call this before appending text; writing a property's code elsewhere
// without updating Applied would make later comparisons wrong.
void TOdtReader::WriteRunCodes() {
  TCharFormat effective = Run;
  CharFormatFillUndefined(effective, ParRunDefaults);
  for (int n = CharPropCount - 1; n >= 0; --n) {
    if (effective[n] == Applied[n] || effective[n] == UndefinedProp) continue;
    // The owed space belongs to the text before the change, so it goes out under the old format.
    // The flush resets the state, so it happens once at most in this loop.
    if (SpaceState == 2) FlushSpace();
    C.CurrentPar->AppendCode(static_cast<uint8_t>(n), effective[n]);
    Applied[n] = effective[n];
  }
}

void TOdtReader::NewParagraph() {
  // Without a Target the text goes to the document itself, otherwise to the paragraph list of a
  // note, header or footer. In both cases C.CurrentPar ends up as the new open paragraph, which
  // the append methods write to.
  if (!Target) {
    AppendReaderParagraph(C);
  } else {
    TPar* par = DocCore(Doc).NewPar();
    // The format is taken from the paragraph that is still current, so this must come before
    // C.CurrentPar changes. ReadParagraph clears the copied format before it applies a style.
    par->Format = C.CurrentPar->Format;
    Target->push_back(par);
    C.CurrentPar = par;
  }
  SpaceState = 0;
  ParHasTab = false;
}

void TOdtReader::EndParagraph() {
  // A space that ends a paragraph stays, collapsed to one, as the word
  // processors that write these files read it back.
  if (SpaceState == 2) FlushSpace();
  // Ending a paragraph opens the next one at once, so the last paragraph of a story is an open one
  // without a mark. Notes, headers and footers remove it when it stayed empty.
  AppendSpecialChar(C, chParMark);
  NewParagraph();
}

TPar* TOdtReader::PreviousParagraph() const {
  if (!Target) {
    // The last paragraph is the open one, so the one before it is at the count less two: with 5
    // paragraphs, index 3. With only the open one there is none, and the result is null.
    const int32_t index = DocCore(Doc).ParCount() - 2;
    return index >= 0 ? DocCore(Doc).GetPar(index) : nullptr;
  }
  return Target->size() >= 2 ? (*Target)[Target->size() - 2] : nullptr;
}

TField* TOdtReader::AddField(TField* field) {
  // The document's list of reader objects takes ownership. The pointer returned, and those kept in
  // StyleRefs, OutlineLinks or OpenBookmarks, are only borrowed.
  DocFiles(Doc).ReaderOwnedObjects.emplace_back(field);
  return field;
}

void TOdtReader::EndFieldIn(TPar& par, TField* field) {
  const int32_t mark = FinalMarkOffset(par);
  if (mark < 0) {
    par.AppendCode(icFieldEnd, static_cast<int32_t>(field->Handle()));
    return;
  }
  // The end mark must stand before the paragraph mark to belong to this paragraph. Inserting into
  // the bytes bypasses the paragraph's own append methods, so TextChanged has to be called by
  // hand.
  InsertFormatCode(*par.Text, mark, icFieldEnd, static_cast<int32_t>(field->Handle()));
  par.TextChanged();
}

void TOdtReader::EndFieldAfterResult(TField* field, TPar* startPar, int32_t startCount) {
  // The same paragraph with the same character count means that the content wrote nothing. A space
  // then stands in for the result, so that the start and end marks enclose something.
  if (C.CurrentPar == startPar && C.CurrentPar->CharCount == startCount) {
    FlushSpace();
    AppendCharToParagraph(C, u' ');
  }
  // When the content finished whole paragraphs, the open one is empty and lies after the result.
  // The end mark then goes into the paragraph before it, or the field would reach into text that
  // follows. In the paragraph where the field started, the end always goes behind the start.
  if (C.CurrentPar->CharCount > 0 || C.CurrentPar == startPar) {
    AppendFieldMark(icFieldEnd, field);
  } else if (TPar* previous = PreviousParagraph()) {
    EndFieldIn(*previous, field);
  } else {
    AppendFieldMark(icFieldEnd, field);
  }
}

void TOdtReader::CloseOpenBookmarks() {
  // Only bookmarks of the story being read are closed; those with another Target wait for their
  // own end element. A story in a list of its own must do this before the list goes away, since
  // Target is compared by address.
  for (auto it = OpenBookmarks.begin(); it != OpenBookmarks.end();) {
    if (it->Target != Target) {
      ++it;
      continue;
    }
    // Follows the rule for field ends: the open paragraph if it has text or holds the bookmark's
    // start, otherwise the finished one before it.
    TPar* par = C.CurrentPar->CharCount > 0 || C.CurrentPar == it->StartPar ? C.CurrentPar : PreviousParagraph();
    if (!par) par = C.CurrentPar;
    if (par == C.CurrentPar) {
      par->AppendCode(icFieldEnd, static_cast<int32_t>(it->Field->Handle()));
    } else {
      EndFieldIn(*par, it->Field);
    }
    it = OpenBookmarks.erase(it);
  }
}

// Sets the state of the current story aside so that a note, header or footer can be read in the
// middle of it. The values are listed in the order of the members of TOdtSavedBody, so a new
// member needs its place here and a line in RestoreBody.
TOdtSavedBody TOdtReader::SaveBody() {
  TOdtSavedBody s{C.CurrentPar,    Target,     ParRunDefaults, Run,          Applied,
                  InParagraph,     SpaceState, CurrentList,    ListDepth,    ListItemFlag,
                  ListHeaderFlag,  InListItem, ItemLevel,      Phase,        {},
                  RunningDeferred, {},         SavedMarkChars, HasSavedMark, ParHasTab};
  // Swapping leaves the live lists empty, so the inner story neither runs the outer one's deferred
  // paragraphs nor writes its note mark. With RunningDeferred reset it can run deferred paragraphs
  // of its own. The other values keep their outer setting until the caller resets them.
  s.Deferred.swap(Deferred);
  s.SavedMark.swap(SavedMark);
  RunningDeferred = false;
  HasSavedMark = false;
  SavedMarkChars = 0;
  return s;
}

// Puts back what SaveBody took and overwrites whatever the inner story left behind. The two lists
// are swapped out of the saved state, so a saved state serves for one restore. Depth, FrameDepth
// and the table flags are not part of it and carry through into the inner story.
void TOdtReader::RestoreBody(TOdtSavedBody& s) {
  C.CurrentPar = s.CurrentPar;
  Target = s.Target;
  ParRunDefaults = s.ParRunDefaults;
  Run = s.Run;
  Applied = s.Applied;
  InParagraph = s.InParagraph;
  SpaceState = s.SpaceState;
  CurrentList = s.CurrentList;
  ListDepth = s.ListDepth;
  ListItemFlag = s.ListItemFlag;
  ListHeaderFlag = s.ListHeaderFlag;
  InListItem = s.InListItem;
  ItemLevel = s.ItemLevel;
  Phase = s.Phase;
  Deferred.swap(s.Deferred);
  RunningDeferred = s.RunningDeferred;
  SavedMark.swap(s.SavedMark);
  SavedMarkChars = s.SavedMarkChars;
  HasSavedMark = s.HasSavedMark;
  ParHasTab = s.ParHasTab;
}

// ---------------------------------------------------------------------------
// The element reader

void TOdtReader::ReadElement(TXML* element) {
  // Content below the depth limit is dropped, which bounds the recursion through ReadChild and the
  // methods it calls.
  if (Depth >= OdtMaxElementDepth) return;
  ++Depth;
  // The destructor takes the level back on each way out, an exception included.
  struct TDepth {
    int& D;
    ~TDepth() { --D; }
  } depth{Depth};
  for (int i = 0; i < element->Count(); ++i) ReadChild(element->Child(i));
}

void TOdtReader::ReadChild(TXML* child) {
  // Picks the reader for one element by its name. Text arrives as children named "content:kdr",
  // and most methods called here come back through ReadElement for their own children. An element
  // that should at least show its text must be listed, since an unknown name loses its whole
  // content.
  switch (LookupOdfKeyword(child->Name)) {
    case OdfKw("content:kdr"): AppendText(child->Text); return;
    case OdfKw("text:p"): ReadParagraph(child, false); return;
    case OdfKw("text:h"): ReadParagraph(child, true); return;
    case OdfKw("text:span"): ReadSpan(child); return;
    case OdfKw("text:a"):
    case OdfKw("draw:a"): ReadLink(child); return;
    case OdfKw("text:s"): {
      std::u16string count;
      // A missing count means one space. A count that is present but unusable, such as "0", "3cm"
      // or "70000", writes nothing.
      if (!child->GetAttrW("text:c", count)) {
        AppendSpaces(1);
        return;
      }
      const TOdfLength n = ParseOdfLength(count);
      if (n.Valid && n.Unit == ouNone && n.Value >= 1 && n.Value <= 65535) AppendSpaces(static_cast<int64_t>(n.Value));
      return;
    }
    case OdfKw("text:tab"): AppendSpecial(chTab); return;
    case OdfKw("text:line-break"): {
      const TParFormat& f = C.CurrentPar->Format;
      const int32_t tabs = ParFormatGetProp(f, ppTabTable);
      // With alignment 3, no tab stops and no tab so far, a tab goes in before the line break.
      // AppendSpecial records that tab in ParHasTab, so later breaks in the same paragraph get
      // none.
      if (ParFormatGetProp(f, ppAlignment) == 3 && (tabs == 0 || tabs == UndefinedProp) && !ParHasTab)
        AppendSpecial(chTab);
      AppendSpecial(chLineBreak);
      return;
    }
    case OdfKw("text:bookmark"): ReadBookmark(child, 0); return;
    case OdfKw("text:bookmark-start"): ReadBookmark(child, 1); return;
    case OdfKw("text:bookmark-end"): ReadBookmark(child, 2); return;
    case OdfKw("text:note"): {
      const std::u16string noteClass = Attr(child, "text:note-class");
      // A note without a class is skipped with its content; a class other than "footnote" makes an
      // endnote.
      if (noteClass.empty()) return;
      ReadNote(child, noteClass == u"footnote" ? odtFootnote : odtEndnote);
      return;
    }
    case OdfKw("text:list"): ReadList(child); return;
    case OdfKw("text:list-item"): ReadListItem(child); return;
    case OdfKw("text:list-header"): {
      // A header is read like an item, but the flag keeps ReadParagraph from giving it the list
      // and so a number. The old value returns afterwards because headers and items can be nested.
      const bool saved = ListHeaderFlag;
      ListHeaderFlag = true;
      ReadListItem(child);
      ListHeaderFlag = saved;
      return;
    }
    case OdfKw("draw:frame"): ReadFrame(child); return;
    case OdfKw("text:section"): ReadSection(child); return;
    case OdfKw("table:table"):
    case OdfKw("table:table-row"):
    case OdfKw("table:table-cell"):
    case OdfKw("table:table-column"):
    case OdfKw("table:table-header-rows"): ReadTableElement(child); return;
    case OdfKw("text:table-of-content"): ReadToc(child); return;
    case OdfKw("text:chapter"): {
      ChapterSeen = true;
      // Level 2 gives the code STYLEREF "Heading 2". Field type 10 also makes ReadField enter the
      // field in StyleRefs.
      const int32_t level = std::clamp(AttrInt(child, "text:outline-level", 1), 1, 10);
      ReadField(10, u"STYLEREF \"Heading " + Widen(std::to_string(level)) + u"\"", child);
      return;
    }
    case OdfKw("text:page-number"):
    case OdfKw("text:page-count"):
    case OdfKw("text:word-count"):
    case OdfKw("text:character-count"): {
      // Pairs each element with its field type and code. A page number with the format "i" gets
      // the code PAGE \* roman, and without a format attribute the bare PAGE.
      static constexpr std::pair<int, std::pair<uint8_t, std::u16string_view>> kCounts[] = {
          {OdfKw("text:page-number"), {33, u"PAGE"}},
          {OdfKw("text:page-count"), {26, u"NUMPAGES"}},
          {OdfKw("text:word-count"), {27, u"NUMWORDS"}},
          {OdfKw("text:character-count"), {28, u"NUMCHARS"}}};
      const int key = LookupOdfKeyword(child->Name);
      for (const auto& [k, field] : kCounts) {
        if (k != key) continue;
        std::u16string code(field.second);
        std::u16string format;
        if (child->GetAttrW("style:num-format", format)) code += u" \\* " + NumFormatName(format);
        ReadField(field.first, code, child);
      }
      return;
    }
    case OdfKw("text:date"):
    case OdfKw("text:time"):
    case OdfKw("text:creation-date"):
    case OdfKw("text:creation-time"):
    case OdfKw("text:modification-date"):
    case OdfKw("text:modification-time"):
    case OdfKw("text:print-date"):
    case OdfKw("text:print-time"): {
      const int key = LookupOdfKeyword(child->Name);
      // The values set here serve "text:date"; the branches below replace them for the other
      // elements. The date and the time of one event share a field, and the picture from the data
      // style decides which part of it is shown.
      uint8_t type = 31;
      std::u16string code = u"DATE";
      if (key == OdfKw("text:time")) {
        type = 32;
        code = u"TIME";
      } else if (key == OdfKw("text:creation-date") || key == OdfKw("text:creation-time")) {
        type = 21;
        code = u"CREATEDATE";
      } else if (key == OdfKw("text:modification-date") || key == OdfKw("text:modification-time")) {
        type = 22;
        code = u"SAVEDATE";
      } else if (key == OdfKw("text:print-date") || key == OdfKw("text:print-time")) {
        type = 23;
        code = u"PRINTDATE";
      }
      std::u16string dataStyle;
      if (child->GetAttrW("style:data-style-name", dataStyle)) {
        const std::u16string picture = DateFormatPicture(dataStyle);
        // The picture stands in quotes inside the field code, so it goes through EscapeFieldArg
        // first. A style with day, month and year in long form and dots between them gives DATE \@
        // "dd.MM.yyyy".
        if (!picture.empty()) code += u" \\@ \"" + EscapeFieldArg(picture) + u"\"";
      }
      ReadField(type, code, child);
      return;
    }
    case OdfKw("text:title"): ReadField(15, u"TITLE", child); return;
    case OdfKw("text:subject"): ReadField(16, u"SUBJECT", child); return;
    case OdfKw("text:initial-creator"): ReadField(17, u"AUTHOR", child); return;
    case OdfKw("text:keywords"): ReadField(18, u"KEYWORDS", child); return;
    case OdfKw("text:description"): ReadField(19, u"COMMENTS", child); return;
    case OdfKw("text:creator"): ReadField(20, u"LASTSAVEDBY", child); return;
    case OdfKw("text:file-name"):
      ReadField(29, Attr(child, "text:display") == u"full" ? u"FILENAME \\p" : u"FILENAME", child);
      return;
    // No field and no structure is made for the elements from here on: only their children are
    // read, as ordinary text at this place.
    case OdfKw("draw:g"):
    case OdfKw("text:index-body"):
    case OdfKw("text:index-title"):
    case OdfKw("text:sequence"):
    case OdfKw("text:sequence-ref"):
    case OdfKw("text:reference-ref"):
    case OdfKw("text:bookmark-ref"):
    case OdfKw("text:note-ref"):
    case OdfKw("text:numbered-paragraph"):
    case OdfKw("text:conditional-text"):
    case OdfKw("text:drop-down"):
    case OdfKw("text:text-input"):
    case OdfKw("text:user-defined"):
    case OdfKw("text:user-field-get"):
    case OdfKw("text:table-index"):
    case OdfKw("text:bibliography-mark"):
    case OdfKw("text:page-continuation"):
    case OdfKw("text:template-name"):
    case OdfKw("text:editing-cycles"):
    case OdfKw("text:editing-duration"):
    case OdfKw("text:printed-by"):
    case OdfKw("text:author-name"):
    case OdfKw("text:author-initials"):
    case OdfKw("text:sender-city"):
    case OdfKw("text:sender-company"):
    case OdfKw("text:sender-country"):
    case OdfKw("text:sender-email"):
    case OdfKw("text:sender-fax"):
    case OdfKw("text:sender-firstname"):
    case OdfKw("text:sender-initials"):
    case OdfKw("text:sender-lastname"):
    case OdfKw("text:sender-phone-private"):
    case OdfKw("text:sender-phone-work"):
    case OdfKw("text:sender-position"):
    case OdfKw("text:sender-postal-code"):
    case OdfKw("text:sender-state-or-province"):
    case OdfKw("text:sender-street"):
    case OdfKw("text:sender-title"):
    case OdfKw("text:paragraph-count"):
    case OdfKw("text:table-count"):
    case OdfKw("text:image-count"):
    case OdfKw("text:object-count"):
    // Fields whose shown text is their content (the placeholders of
    // templates, variables), annotated text and the base text of ruby.
    case OdfKw("text:placeholder"):
    case OdfKw("text:variable-set"):
    case OdfKw("text:variable-get"):
    case OdfKw("text:variable-input"):
    case OdfKw("text:user-field-input"):
    case OdfKw("text:expression"):
    case OdfKw("text:meta"):
    case OdfKw("text:meta-field"):
    case OdfKw("text:ruby"):
    case OdfKw("text:ruby-base"): ReadElement(child); return;
    default: return;  // annotations, tracked changes, forms, declarations: skipped with their content
  }
}

// Writes the start mark, the element's children as the shown result, and the end mark. The run
// codes go out before the start mark, so the format in force stands outside the field. The
// character count is taken after the start mark, so that EndFieldAfterResult can tell an empty
// result.
void TOdtReader::ReadField(uint8_t type, std::u16string code, TXML* node) {
  TField* field = AddField(NewFieldOfType(type));
  field->Code = std::move(code);
  if (type == 10) StyleRefs.push_back(field);
  WriteRunCodes();
  AppendFieldMark(icFieldStart, field);
  TPar* startPar = C.CurrentPar;
  const int32_t startCount = startPar->CharCount;
  // The field stays in OpenFields, together with the story it belongs to, just while its content
  // is read. The pop must match this push, because content can open further fields.
  OpenFields.emplace_back(field, Target);
  ReadElement(node);
  OpenFields.pop_back();
  EndFieldAfterResult(field, startPar, startCount);
}

std::u16string TOdtReader::DateFormatPicture(std::u16string_view dataStyle) const {
  TXML* style = EmptyXmlNode();
  // The content part is searched before the styles part, and in each the automatic styles before
  // the common ones, so the definition nearest to the text wins. A search without a hit gives an
  // empty node, not null, so the lookups can be chained without checks.
  for (TXML* part : {Content, StylesPart}) {
    TXML* autos = part->FindChild("office:automatic-styles");
    style = autos->FindChildWithAttrW("number:date-style", "style:name", dataStyle);
    if (IsEmptyNode(style)) style = autos->FindChildWithAttrW("number:time-style", "style:name", dataStyle);
    if (IsEmptyNode(style)) {
      TXML* named = part->FindChild("office:styles");
      style = named->FindChildWithAttrW("number:date-style", "style:name", dataStyle);
      if (IsEmptyNode(style)) style = named->FindChildWithAttrW("number:time-style", "style:name", dataStyle);
    }
    if (!IsEmptyNode(style)) break;
  }
  if (IsEmptyNode(style)) return {};
  // Looked up before the loop because the hours usually come before the am/pm part, and their
  // letters depend on it: "hh" with it, "HH" without.
  const bool amPm = !IsEmptyNode(style->FindChild("number:am-pm"));
  std::u16string picture;
  // The length is checked between parts, so a style with very many parts stops soon after 256
  // characters.
  for (int i = 0; i < style->Count() && picture.size() < 256; ++i) {
    TXML* part = style->Child(i);
    const bool longForm = Attr(part, "number:style") != u"short";
    switch (LookupOdfKeyword(part->Name)) {
      case OdfKw("number:year"): picture += longForm ? u"yyyy" : u"yy"; break;
      case OdfKw("number:month"):
        if (Attr(part, "number:textual") == u"true") {
          picture += longForm ? u"MMMM" : u"MMM";
        } else {
          picture += longForm ? u"MM" : u"M";
        }
        break;
      case OdfKw("number:day"): picture += longForm ? u"dd" : u"d"; break;
      case OdfKw("number:day-of-week"): picture += longForm ? u"dddd" : u"ddd"; break;
      case OdfKw("number:hours"): picture += amPm ? (longForm ? u"hh" : u"h") : (longForm ? u"HH" : u"H"); break;
      case OdfKw("number:minutes"): picture += longForm ? u"mm" : u"m"; break;
      case OdfKw("number:seconds"): picture += longForm ? u"ss" : u"s"; break;
      case OdfKw("number:am-pm"): picture += u"tt"; break;
      case OdfKw("number:text"): {
        for (int k = 0; k < part->Count(); ++k)
          if (part->Child(k)->Name == "content:kdr") picture += part->Child(k)->Text;
        // The text normally sits in child nodes; the node's own text is used only when it has no
        // children, so it is not added twice.
        if (part->Count() == 0) picture += part->Text;
        break;
      }
      default: break;
    }
  }
  return picture;
}

// ---------------------------------------------------------------------------
// Paragraphs

void TOdtReader::ReadParagraph(TXML* node, bool heading) {
  // A paragraph inside a paragraph, as a text box in a line of text brings it, cannot be written
  // now without splitting the outer one. It waits in Deferred until the outer one has ended.
  // FrameDepth will have dropped again by then, so FrameContent remembers which nodes came from a
  // frame.
  if (InParagraph) {
    Deferred.push_back(node);
    if (FrameDepth > 0) FrameContent.insert(node);
    ListItemFlag = false;
    return;
  }
  // Levels are stored from 0, and 9 stands for no heading level. An outline level of "3" gives 2,
  // a heading without the attribute 0, and a paragraph without it 9. The attribute also counts on
  // an ordinary paragraph.
  int32_t level = heading ? 0 : 9;
  if (HasAttr(node, "text:outline-level")) level = AttrInt(node, "text:outline-level", 10) - 1;
  level = std::clamp(level, 0, 9);
  std::u16string name;
  const bool named = node->GetAttrW("text:style-name", name);
  if (heading && !named && level < 9) name = u"Heading " + Widen(std::to_string(level + 1));
  const TOdtStyleInfo* style = nullptr;
  int index = FindStyle(ParStyles, false, name);
  if (index < 0 && heading && !named) {
    // The name in its file form, with the space escaped.
    index = FindStyle(ParStyles, false, u"Heading_20_" + Widen(std::to_string(level + 1)));
  }
  // Common styles are tried first, then the automatic ones, and the first common style serves when
  // neither has the name, so ParStyles must hold at least one entry.
  if (index >= 0) {
    style = &ParStyles.Items[static_cast<size_t>(index)];
  } else if ((index = FindStyle(AutoParStyles, true, name)) >= 0) {
    style = &AutoParStyles.Items[static_cast<size_t>(index)];
  } else {
    style = &ParStyles.Items[0];
  }
  // A paragraph right after a table that starts a new page style: the
  // section before it ends at an empty paragraph of its own, since a
  // section cannot end at a row's end.
  if (Phase == odtBody && !BoundForOtherStory() && !Target && !InTableStructure && FirstParagraphSeen &&
      PreviousEndsRow() &&
      (HasPendingMaster || style->HasMasterPage ||
       (ParFormatGetProp(style->EffPar, ppPageBreakBefore) == 1 && SectionHasMaster)))
    EndParagraph();
  // The reference must be taken after the EndParagraph above, which makes another paragraph
  // current. The open paragraph still carries the format copied from the one before, so it is
  // cleared before the style's format goes in.
  TParFormat& format = C.CurrentPar->Format;
  ParFormatClear(format);
  format = style->EffPar;
  // Text of a frame flows into the surrounding text here, so a page break in its style must not
  // split the page.
  if (FrameDepth > 0) ParFormatSetProp(format, ppPageBreakBefore, 0);
  ParFormatSetProp(format, ppOutlineLevel, level);
  ParRunDefaults = style->EffChar;
  // Lists: the item's first paragraph gets the list and the level's
  // indents, its later paragraphs the indents only.
  if (CurrentList && ListDepth >= 0 && (ListItemFlag || InListItem)) {
    // There are nine levels, 0 to 8, so deeper lists use the last one. This also keeps the index
    // into Levels in range.
    const int32_t listLevel = std::min(8, ListDepth);
    if (ListItemFlag && !ListHeaderFlag) {
      // A list without a handle is not known to the document: its paragraphs get the indents but
      // no number. They are still entered in ListedPars, where ReadList looks for a list to
      // continue.
      if (CurrentList->Handle != 0) {
        ParFormatSetProp(format, ppList, CurrentList->Handle);
        ParFormatSetProp(format, ppListLevel, listLevel);
      }
      ListedPars.emplace_back(C.CurrentPar, CurrentList);
    }
    const TOdtListLevel& l = CurrentList->Levels[static_cast<size_t>(listLevel)];
    const int32_t levelLeft = ParFormatGetProp(l.ParFormat, ppLeftIndent);
    // In the older mode the level's indent adds to the paragraph's own: 360 and 720 twips give
    // 1080. Otherwise the level's indents apply only when the paragraph's style sets no left
    // indent itself. The sum is formed in 64 bits and then clamped, so large values cannot
    // overflow.
    if (l.OlderPositionMode) {
      if (levelLeft != UndefinedProp)
        ParFormatSetPropClamped(format, ppLeftIndent, int64_t(ParFormatGetProp(format, ppLeftIndent)) + levelLeft);
    } else if (ParFormatIsUndefined(style->OwnPar, ppLeftIndent)) {
      if (levelLeft != UndefinedProp) ParFormatSetProp(format, ppLeftIndent, levelLeft);
      if (!ParFormatIsUndefined(l.ParFormat, ppFirstIndent)) ParFormatCopyProp(format, l.ParFormat, ppFirstIndent);
    }
    // The flag serves one paragraph, the one that carries the number. InListItem takes over from
    // it, so that later paragraphs of the item get only the indents.
    if (ListItemFlag) InListItem = true;
    ListItemFlag = false;
  }
  // Comes after the list code, because the left indent is final only now.
  ShiftTabsByIndent(format);
  // Each paragraph starts from the default character format, so WriteRunCodes writes the
  // difference between the style and the default here. Setting Applied after that call, or not at
  // all, would leave out codes the paragraph needs.
  Applied = GetDefaultCharFormat();
  Run = ParRunDefaults;
  SpaceState = 0;
  ParHasTab = false;
  WriteRunCodes();
  if (HasSavedMark) {
    // The note's number, prepared by ReadNote, goes in before the paragraph's own text. The bytes
    // are copied as they are, so the character count is added by hand. SpaceState returns to 0 at
    // the end, so that white space after the number is dropped as at any paragraph start.
    C.CurrentPar->Text->AppendBytes(SavedMark.data(), static_cast<int32_t>(SavedMark.size()));
    C.CurrentPar->CharCount += SavedMarkChars;
    C.CurrentPar->TextChanged();
    const int32_t first = ParFormatGetProp(format, ppFirstIndent);
    if (first != 0 && first != UndefinedProp) AppendSpecial(chTab);
    SavedMark.clear();
    SavedMarkChars = 0;
    HasSavedMark = false;
    SpaceState = 0;
  }
  // Master pages (in a table, only before its first paragraph: a section
  // cannot end inside a row).
  const bool tableAllowsMaster = !InTableStructure || !TableParagraphSeen;
  if (InTableStructure) TableParagraphSeen = true;
  if (Phase == odtBody && !BoundForOtherStory() && tableAllowsMaster && FrameDepth == 0) {
    const bool first = !FirstParagraphSeen;
    FirstParagraphSeen = true;
    // A master page that is already pending, from a table's style for example, wins. Next comes
    // the one of the paragraph's style. "Standard" is used for the very first paragraph and for a
    // page break once a section has had a master page.
    if (!HasPendingMaster) {
      if (style->HasMasterPage) {
        PendingMaster = style->MasterPage;
        HasPendingMaster = true;
      } else if ((ParFormatGetProp(format, ppPageBreakBefore) == 1 && SectionHasMaster) || first) {
        PendingMaster = u"Standard";
        HasPendingMaster = true;
      }
    }
    if (HasPendingMaster) {
      if (!first) {
        TPar* previous = PreviousParagraph();
        TSection* last = DocSections(Doc).GetSection(DocSections(Doc).SectionCount() - 1);
        // The paragraph before becomes the end of the last section, and the new section starts
        // with this paragraph. With one section S1, its handle goes into the previous paragraph's
        // mark and S2 is added. If there is no plain mark to replace, no section is added and the
        // master page goes to the last existing one.
        const int32_t mark = previous ? FinalMarkOffset(*previous) : -1;
        if (mark >= 0 && CodeAt(previous->Text->Data() + mark) != icSectionBreak) {
          WriteInlineCode(previous->Text->Data() + mark, icSectionBreak, static_cast<int32_t>(last->Handle()));
          previous->TextChanged();
          TSection* added = DocSections(Doc).AddSection();
          added->Props.BreakKind = sbNextPage;
        }
      }
      const int32_t sectionIndex = DocSections(Doc).SectionCount() - 1;
      TSection& section = *DocSections(Doc).GetSection(sectionIndex);
      SectionHasMaster = true;
      ApplyMasterPage(section, sectionIndex, PendingMaster);
      HasPendingMaster = false;
      PendingMaster.clear();
    }
  }
  CurrentParOutline = level;
  // While the children are read, paragraphs and lists met inside are deferred. The flag must fall
  // before the deferred ones run, or ReadParagraph would only put them back.
  InParagraph = true;
  ReadElement(node);
  InParagraph = false;
  EndParagraph();
  // Only the outermost call runs the list. A paragraph read from within RunDeferred adds its
  // nested ones at the end of Deferred, and the loop already under way reaches them.
  if (!Deferred.empty() && !RunningDeferred) RunDeferred();
}

// Reads the paragraphs and lists that were met inside a paragraph, in their order, after that
// paragraph. They start outside any list, since the item around their anchor should not number or
// indent them; the list state returns afterwards.
void TOdtReader::RunDeferred() {
  RunningDeferred = true;
  TOdtList* list = CurrentList;
  const int depth = ListDepth;
  const bool item = ListItemFlag, header = ListHeaderFlag, inItem = InListItem;
  CurrentList = nullptr;
  ListDepth = -1;
  ListItemFlag = ListHeaderFlag = InListItem = false;
  // The loop goes by index and asks for the size each time, because reading a node can append to
  // Deferred, which would invalidate iterators.
  for (size_t i = 0; i < Deferred.size(); ++i) {
    TXML* node = Deferred[i];
    const int key = LookupOdfKeyword(node->Name);
    // Raises FrameDepth again for a node that came from a frame, so it is treated as it would have
    // been at its place: no page break and no master page.
    const int frame = FrameContent.erase(node) > 0 ? 1 : 0;
    FrameDepth += frame;
    if (key == OdfKw("text:p") || key == OdfKw("text:h")) {
      ReadParagraph(node, key == OdfKw("text:h"));
    } else if (key == OdfKw("text:list")) {
      ReadList(node);
    }
    FrameDepth -= frame;
  }
  Deferred.clear();
  CurrentList = list;
  ListDepth = depth;
  ListItemFlag = item;
  ListHeaderFlag = header;
  InListItem = inItem;
  RunningDeferred = false;
}

// ---------------------------------------------------------------------------
// Runs, links, bookmarks

void TOdtReader::ReadSpan(TXML* node) {
  std::u16string name;
  const TOdtStyleInfo* style = nullptr;
  if (node->GetAttrW("text:style-name", name)) {
    // Automatic styles come before common ones here, the other way round than for paragraphs.
    // Without a known style the content is read in the format already in force.
    int index = FindStyle(AutoTextStyles, true, name);
    if (index >= 0) {
      style = &AutoTextStyles.Items[static_cast<size_t>(index)];
    } else if ((index = FindStyle(TextStyles, false, name)) >= 0) {
      style = &TextStyles.Items[static_cast<size_t>(index)];
    }
  }
  if (!style) {
    ReadElement(node);
    return;
  }
  const TCharFormat saved = Run;
  TCharFormat overlay = style->EffChar;
  // A negative size is a percentage of the size around the span: -50 within text of size 24 gives
  // 12, and never less than 1. It must be worked out before the overlay, which would replace the
  // size it refers to.
  if (overlay[cpSize] < 0 && overlay[cpSize] != UndefinedProp) {
    TCharFormat current = Run;
    CharFormatFillUndefined(current, ParRunDefaults);
    overlay[cpSize] = std::max(1, RoundOdfNumber(current[cpSize] * -double(overlay[cpSize]) / 100.0));
  }
  CharFormatOverlay(Run, overlay);
  WriteRunCodes();
  ReadElement(node);
  // Putting Run back and writing the codes again undoes the span's changes, which also makes
  // nested spans unwind in order. The copy is needed because the children may change Run in
  // between.
  Run = saved;
  WriteRunCodes();
}

void TOdtReader::ReadLink(TXML* node) {
  std::u16string href;
  if (!node->GetAttrW("xlink:href", href)) {
    ReadElement(node);
    return;
  }
  const size_t hash = href.find(u'#');
  // "doc.odt#Intro" gives the address "doc.odt" and the bookmark "Intro". Without "#" the position
  // is npos, so the address is the whole text and the bookmark is empty.
  const std::u16string address = href.substr(0, hash);
  const std::u16string bookmark = hash == std::u16string::npos ? std::u16string() : href.substr(hash + 1);
  TField* field = AddField(NewFieldOfType(ftHyperlink));
  field->Code = BuildHyperlinkField(address, bookmark, u"");
  field->Scratch = TocLevel;
  // The ending itself has 8 characters, so the length check asks for at least one character of a
  // name before it. These links are collected because their bookmark names a heading by its text
  // and not a bookmark element.
  if (bookmark.size() > 8 && bookmark.ends_with(u"|outline")) OutlineLinks.push_back(field);
  const TCharFormat saved = Run;
  WriteRunCodes();
  AppendFieldMark(icFieldStart, field);
  TPar* startPar = C.CurrentPar;
  const int32_t startCount = startPar->CharCount;
  // Links in a table of contents keep the look of their entry; others get the underline and colour
  // from the options. This comes after the start mark, so the codes stand inside the field.
  if (!InToc) {
    Run[cpUnderline] = static_cast<int32_t>(EditOptions.HLinkULine);
    Run[cpColor] = static_cast<int32_t>(EditOptions.HLinkColor & 0xFFFFFF);
    WriteRunCodes();
  }
  OpenFields.emplace_back(field, Target);
  ReadElement(node);
  OpenFields.pop_back();
  Run = saved;
  // The end mark is placed before the codes that take the link's look back. Run is already
  // restored here, but nothing is written for it until WriteRunCodes.
  EndFieldAfterResult(field, startPar, startCount);
  WriteRunCodes();
}

void TOdtReader::ReadBookmark(TXML* node, int which) {
  const std::u16string name = Attr(node, "text:name");
  if (which == 2) {
    // Searches from the latest start backwards, so of two open bookmarks with one name the inner
    // one ends first. The story must match too, since an end mark in another story could not close
    // the range. An end without a start is ignored.
    for (auto it = OpenBookmarks.rbegin(); it != OpenBookmarks.rend(); ++it) {
      if (it->Field->Code != name || it->Target != Target) continue;
      if (C.CurrentPar->CharCount > 0 || C.CurrentPar == it->StartPar) {
        AppendFieldMark(icFieldEnd, it->Field);
      } else if (TPar* previous = PreviousParagraph()) {
        EndFieldIn(*previous, it->Field);
      } else {
        AppendFieldMark(icFieldEnd, it->Field);
      }
      // erase needs a forward iterator. The base of a reverse iterator points one past its
      // element, so the step forward comes first.
      OpenBookmarks.erase(std::next(it).base());
      return;
    }
    return;
  }
  // Headers and footers get no bookmarks. Their end elements then find no start with their Target
  // and do nothing.
  if (Phase == odtHeaderFooter || name.empty()) return;
  TField* field = AddField(NewBookmarkField(name));
  AppendFieldMark(icFieldStart, field);
  // A bookmark for a single place gets both marks at once, and only one with a separate end is
  // entered in OpenBookmarks. The entry keeps the paragraph it started in, which decides later
  // where the end mark may go.
  if (which == 0) {
    AppendFieldMark(icFieldEnd, field);
  } else {
    OpenBookmarks.push_back({field, C.CurrentPar, Target});
  }
}

// ---------------------------------------------------------------------------
// Lists

void TOdtReader::ReadListLevelPosition(TXML* props, TOdtListLevel& level) {
  // The newer way gives the indents outright, and they replace the paragraph's left indent. The
  // older way, below, gives distances that may add to it, which OlderPositionMode passes on to
  // ReadParagraph. An indent that is absent stays undefined, so it cannot be taken for zero.
  if (Attr(props, "text:list-level-position-and-space-mode") == u"label-alignment") {
    TXML* align = props->FindChild("style:list-level-label-alignment");
    const std::u16string follow = Attr(align, "text:label-followed-by");
    // 1 puts a space after the label, 2 nothing, and 0 covers the remaining case, a tab.
    level.FollowChar = follow == u"space" ? 1 : follow == u"nothing" ? 2 : 0;
    const std::u16string labelAlign = Attr(props, "fo:text-align");
    level.LabelAlign = labelAlign == u"center" ? 1 : (labelAlign == u"end" || labelAlign == u"right") ? 2 : 0;
    if (HasAttr(align, "fo:margin-left"))
      ParFormatSetPropClamped(level.ParFormat, ppLeftIndent, OdfLengthToTwips(Attr(align, "fo:margin-left")));
    if (HasAttr(align, "fo:text-indent"))
      ParFormatSetPropClamped(level.ParFormat, ppFirstIndent, OdfLengthToTwips(Attr(align, "fo:text-indent")));
    return;
  }
  int64_t left = OdfLengthToTwips(Attr(props, "text:space-before"));
  if (Attr(props, "fo:text-align") == u"end")
    left += int64_t(OdfLengthToTwips(Attr(props, "text:min-label-width"))) +
            OdfLengthToTwips(Attr(props, "text:min-label-distance"));
  if (left != 0) {
    ParFormatSetPropClamped(level.ParFormat, ppLeftIndent, left);
    level.OlderPositionMode = true;
  }
  // Without an indent, a label that is empty or ends with a space needs no further separator.
  // LevelText must therefore be complete before this method is called.
  const bool endsWithSpace = level.LevelText.empty() || level.LevelText.back() == u' ';
  level.FollowChar = left != 0 ? 1 : endsWithSpace ? 2 : 1;
}

void TOdtReader::ReadListLevel(TXML* node, TOdtListLevel& level, bool bulletOrImage) {
  level.Defined = true;
  level.CharFormat = UndefinedCharFormat();
  level.ParFormat = UndefinedParFormat();
  const int key = LookupOdfKeyword(node->Name);
  std::u16string charStyle;
  if (node->GetAttrW("text:style-name", charStyle)) {
    int index = FindStyle(AutoTextStyles, true, charStyle);
    const TOdtStyleInfo* style = index >= 0 ? &AutoTextStyles.Items[static_cast<size_t>(index)] : nullptr;
    if (!style && (index = FindStyle(TextStyles, false, charStyle)) >= 0)
      style = &TextStyles.Items[static_cast<size_t>(index)];
    if (style) {
      level.CharFormat = style->EffChar;
      if (level.CharFormat[cpHighlight] != UndefinedProp) level.CharFormat[cpColor] = UndefinedProp;
      // A percentage size has no surrounding text to refer to in a label, so it is left undefined.
      // The same is done again below, after the level's own text properties were read.
      if (level.CharFormat[cpSize] < 0) level.CharFormat[cpSize] = UndefinedProp;
    }
  }
  if (key == OdfKw("text:list-level-style-bullet")) {
    level.NumberingType = 23;
    // At most four UTF-16 units of the bullet are kept.
    level.LevelText = Attr(node, "text:bullet-char").substr(0, 4);
  } else if (key == OdfKw("text:list-level-style-image")) {
    level.NumberingType = 23;
    level.LevelText = u"\u00B7";
    std::u16string href;
    if (node->GetAttrW("xlink:href", href)) level.PictureFile = ExtractPicture(href);
    if (TXML* props = node->FindChild("style:list-level-properties"); props && HasAttr(props, "fo:height"))
      level.PictureHeight = std::max(OdfLengthToTwips(Attr(props, "fo:height")), 0);
  } else {
    const std::u16string format = Attr(node, "style:num-format");
    const bool hasFormat = HasAttr(node, "style:num-format") && !format.empty();
    // 255 means that no number is shown, which is also the case for an empty format. Formats not
    // named here fall back to 0.
    level.NumberingType = !hasFormat       ? 255
                          : format == u"I" ? 1
                          : format == u"i" ? 2
                          : format == u"A" ? 3
                          : format == u"a" ? 4
                                           : 0;
    const int32_t self = std::clamp(AttrInt(node, "text:level", 1), 1, 9) - 1;
    // Numbers stand in the text as characters whose code is the level, counted from 0. Level 3
    // with two display levels gives character 1, a dot and character 2, so a suffix ")" shows
    // something like "4.2)". The display count cannot exceed the level, which keeps the lowest
    // code at 0.
    std::u16string text(1, static_cast<char16_t>(self));
    const int32_t display = std::clamp(AttrInt(node, "text:display-levels", 1), 1, self + 1);
    for (int32_t d = 1; d < display; ++d) text = std::u16string(1, static_cast<char16_t>(self - d)) + u"." + text;
    // Without a number the placeholders go, but the prefix and suffix remain as the label.
    if (level.NumberingType == 255) text.clear();
    level.LevelText =
        Attr(node, "style:num-prefix").substr(0, 64) + text + Attr(node, "style:num-suffix").substr(0, 64);
    level.StartAt = std::clamp(AttrInt(node, "text:start-value", 1), 0, 32767);
  }
  (void)bulletOrImage;
  ReadProperties(node->FindChild("style:text-properties"), nullptr, &level.CharFormat);
  if (level.CharFormat[cpSize] < 0) level.CharFormat[cpSize] = UndefinedProp;
  ReadListLevelPosition(node->FindChild("style:list-level-properties"), level);
}

void TOdtReader::ReadListLevels(TXML* listStyle, TOdtList& list) {
  for (int i = 0; i < listStyle->Count(); ++i) {
    TXML* node = listStyle->Child(i);
    const int key = LookupOdfKeyword(node->Name);
    if (key != OdfKw("text:list-level-style-bullet") && key != OdfKw("text:list-level-style-image") &&
        key != OdfKw("text:list-level-style-number") && key != OdfKw("text:outline-level-style"))
      continue;
    // The file counts levels from 1 and the array from 0. A missing level reads as 0 and is
    // skipped with those above 9, so the index stays within 0 to 8.
    const int32_t level = AttrInt(node, "text:level", 0);
    if (level < 1 || level > 9) continue;
    ReadListLevel(node, list.Levels[static_cast<size_t>(level - 1)], key != OdfKw("text:list-level-style-number"));
  }
}

void TOdtReader::ReadList(TXML* node) {
  // Waits like a paragraph would, since its items hold paragraphs.
  if (InParagraph) {
    Deferred.push_back(node);
    if (FrameDepth > 0) FrameContent.insert(node);
    return;
  }
  TOdtList* previous = CurrentList;
  ++ListDepth;
  // Only the outermost list element chooses a list. Those nested in it share CurrentList and
  // merely go one level deeper, so their own style names are not looked at.
  if (ListDepth == 0) {
    const std::u16string styleName = Attr(node, "text:style-name");
    const bool hasStyle = HasAttr(node, "text:style-name");
    TOdtList* chosen = nullptr;
    if (Attr(node, "text:continue-numbering") == u"true" && !Lists.empty()) {
      // Continues the list that numbered a paragraph last, or the last one with the same style
      // when the element names a style. Going by paragraphs leaves out lists that never showed a
      // number.
      for (auto it = ListedPars.rbegin(); it != ListedPars.rend() && !chosen; ++it)
        if (!hasStyle || it->second->StyleName == styleName) chosen = it->second;
    }
    std::u16string continued;
    if (!chosen && node->GetAttrW("text:continue-list", continued)) {
      for (auto& list : Lists)
        if (list->Id == continued) chosen = list.get();
      // The continued list takes the identifier of the element that continues it, so a chain
      // works: "b" continues "a", and a third element that continues "b" finds the same list.
      if (chosen) chosen->Id = Attr(node, "xml:id");
    }
    if (!chosen) {
      auto list = std::make_unique<TOdtList>();
      list->Id = Attr(node, "xml:id");
      list->StyleName = styleName;
      // A list style may be automatic in the content, common in the styles part, or the outline
      // style under that name. If none is found the node is empty, and the list is made without
      // levels of its own.
      TXML* style =
          Content->FindChild("office:automatic-styles")->FindChildWithAttrW("text:list-style", "style:name", styleName);
      if (IsEmptyNode(style))
        style = StylesPart->FindChild("office:styles")->FindChildWithAttrW("text:list-style", "style:name", styleName);
      if (IsEmptyNode(style))
        style =
            StylesPart->FindChild("office:styles")->FindChildWithAttrW("text:outline-style", "style:name", styleName);
      ReadListLevels(style, *list);
      // The list goes to the sink only after its levels are read, because the sink gets it by its
      // finished content.
      if (TOdtListSink* sink = OdtListSink()) list->Handle = sink->AddList(Doc, *list);
      // The raw pointer is taken before the move. The list itself stays where it is on the heap,
      // so CurrentList and ListedPars remain valid while Lists grows.
      chosen = list.get();
      Lists.push_back(std::move(list));
    }
    CurrentList = chosen;
  }
  ReadElement(node);
  --ListDepth;
  CurrentList = previous;
  if (ListDepth < 0) InListItem = false;
}

void TOdtReader::ReadListItem(TXML* node) {
  // Without a list, or below the ninth level, only the content is read.
  if (!CurrentList || ListDepth >= 9) {
    ReadElement(node);
    return;
  }
  const bool savedItem = InListItem;
  const int32_t savedLevel = ItemLevel;
  // The first paragraph read from here takes the number and clears the flag. Saving InListItem
  // lets a paragraph after a nested list get the indents of the outer item again, and clearing the
  // flag at the end keeps an empty item from numbering what follows it.
  ListItemFlag = true;
  InListItem = false;
  ItemLevel = ListDepth;
  ReadElement(node);
  ListItemFlag = false;
  InListItem = savedItem;
  ItemLevel = savedLevel;
}

// ---------------------------------------------------------------------------
// Notes, headers and footers

void TOdtReader::ReadNote(TXML* node, int kind) {
  // Notes are read in the main text only. Phase is changed below before the body is read, so a
  // note within a note is skipped as well.
  if (Phase != odtBody || BoundForOtherStory()) return;
  const bool endnote = kind == odtEndnote;
  // The body's paragraphs must be read at once and not deferred, so the flag falls here. SaveBody
  // runs later and would store the lowered flag, which is why the true value is kept apart and put
  // back last.
  const bool savedInParagraph = InParagraph;
  InParagraph = false;
  // The reference in the text.
  TXML* citation = node->FindChild("text:note-citation");
  std::u16string label;
  const bool autoNumbered = !citation->GetAttrW("text:label", label);
  std::u16string mark;
  // A label means that the mark was chosen by hand. The citation's text is used first, then the
  // label, and "?" if both are empty, so the mark is never empty; it is cut to 64 characters.
  if (!autoNumbered) {
    for (int i = 0; i < citation->Count(); ++i)
      if (citation->Child(i)->Name == "content:kdr") mark += citation->Child(i)->Text;
    if (mark.empty()) mark = label;
    if (mark.empty()) mark = u"?";
    mark = mark.substr(0, 64);
  }
  // Writes the mark raised, by script value 1, and returns to the given script afterwards. Text
  // that is raised already needs neither code.
  auto writeMark = [&](TPar& par, int32_t script) {
    const bool raise = script != 1;
    if (raise) par.AppendCode(cpScript, 1);
    if (autoNumbered) {
      par.AppendCode(icSpecialChar, chNoteReference);
    } else {
      par.AppendText(mark);
    }
    if (raise) par.AppendCode(cpScript, script);
  };
  WriteRunCodes();
  FlushSpace();
  TField* reference = nullptr;
  {
    TPar& par = *C.CurrentPar;
    // Applied holds what was last written to the paragraph. Going back to exactly that value keeps
    // Applied correct, although the two codes bypass WriteRunCodes.
    const int32_t script = Applied[cpScript];
    const bool raise = script != 1;
    if (raise) par.AppendCode(cpScript, 1);
    reference = NoteAndHeaderStories().AddNoteReference(par, endnote, autoNumbered ? std::u16string_view{} : mark);
    if (raise) par.AppendCode(cpScript, script);
  }
  // The body, in a story of its own; the note's number leads its first
  // paragraph.
  TOdtSavedBody saved = SaveBody();
  TOdtParBatch batch;
  Phase = kind;
  Target = &batch.Pars;
  CurrentList = nullptr;
  ListDepth = -1;
  ListItemFlag = ListHeaderFlag = InListItem = false;
  TField* number = DocFields(Doc).NewStoryField(fkNoteNumber);
  number->NoteClass = endnote ? 1 : 0;
  {
    // The number is put together in a scratch paragraph, because the first paragraph of the body
    // has no format yet. ReadParagraph copies the bytes in after the style's codes. The scratch
    // paragraph goes at the end of the block, so the bytes and the count are kept in members.
    TPar scratch(&Doc);
    scratch.AppendCode(icFieldStart, static_cast<int32_t>(number->Handle()));
    writeMark(scratch, 0);
    scratch.AppendCode(icFieldEnd, static_cast<int32_t>(number->Handle()));
    SavedMark.assign(scratch.Text->Data(), scratch.Text->Data() + scratch.Text->Length());
    SavedMarkChars = scratch.CharCount;
    HasSavedMark = true;
  }
  // The append methods write to C.CurrentPar, so the story needs an open paragraph before anything
  // is read.
  TPar* first = DocCore(Doc).NewPar();
  batch.Pars.push_back(first);
  C.CurrentPar = first;
  SpaceState = 0;
  Applied = Run = ParRunDefaults = GetDefaultCharFormat();
  ReadElement(node->FindChild("text:note-body"));
  if (HasSavedMark) {
    // A body without paragraphs keeps its mark in one of its own.
    C.CurrentPar->Text->AppendBytes(SavedMark.data(), static_cast<int32_t>(SavedMark.size()));
    C.CurrentPar->CharCount += SavedMarkChars;
    C.CurrentPar->TextChanged();
    AppendCharToParagraph(C, u' ');
    HasSavedMark = false;
    EndParagraph();
  }
  // Must come while Target still points to this batch and before the trailing paragraph goes, as a
  // bookmark may end in it.
  CloseOpenBookmarks();
  // The trailing empty paragraph goes.
  if (batch.Pars.size() > 1 && C.CurrentPar->CharCount == 0) {
    delete batch.Pars.back();
    batch.Pars.pop_back();
  }
  TPar& last = *batch.Pars.back();
  // Gives a note without any text a space and a mark, so that the body handed over ends like a
  // finished paragraph.
  if (last.CharCount == 0) {
    last.AppendText(u" ");
    last.AppendCode(icSpecialChar, chParMark);
  }
  NoteAndHeaderStories().AddNoteBody(*reference, std::move(batch.Pars));
  // The paragraphs belong to the note now; an emptied list leaves the batch's destructor nothing
  // to delete.
  batch.Pars.clear();
  RestoreBody(saved);
  InParagraph = savedInParagraph;
  // The text goes on right behind the reference, so a space after the note counts and must not be
  // dropped as at a paragraph start.
  SpaceState = 1;
  WriteRunCodes();
}

void TOdtReader::ReadHeaderFooter(TXML* element, TSection& section, int32_t sectionIndex, int container) {
  if (IsEmptyNode(element)) {
    // The first section has none before it, and where the previous section has no such header or
    // footer there is nothing to keep from running on.
    if (sectionIndex > 0 && DocSections(Doc).GetSection(sectionIndex - 1)->HeadersFooters[container]) {
      // An empty container, so that the previous section's does not run on.
      NoteAndHeaderStories().AddHeaderFooter(section, container, {});
    }
    return;
  }
  // InParagraph is lowered after the save here, so RestoreBody alone brings it back. The phase set
  // below also keeps notes, bookmarks and master pages out of the story.
  TOdtSavedBody saved = SaveBody();
  TOdtParBatch batch;
  Phase = odtHeaderFooter;
  InParagraph = false;
  Target = &batch.Pars;
  CurrentList = nullptr;
  ListDepth = -1;
  ListItemFlag = ListHeaderFlag = InListItem = false;
  TPar* first = DocCore(Doc).NewPar();
  batch.Pars.push_back(first);
  C.CurrentPar = first;
  SpaceState = 0;
  Applied = Run = ParRunDefaults = GetDefaultCharFormat();
  ReadElement(element);
  if (batch.Pars.size() > 1 && C.CurrentPar->CharCount == 0) {
    delete batch.Pars.back();
    batch.Pars.pop_back();
  }
  // If the last paragraph has no characters nothing is handed over, and the batch deletes its
  // paragraphs when it goes out of scope.
  if (batch.Pars.back()->CharCount > 0) {
    NoteAndHeaderStories().AddHeaderFooter(section, container, std::move(batch.Pars));
    batch.Pars.clear();
  }
  RestoreBody(saved);
}

// ---------------------------------------------------------------------------
// Frames, sections, tables, tables of contents

// A property of a graphic style's "style:graphic-properties", from the
// style or the styles it inherits from (automatic styles of the content
// and the styles part, then the common styles); empty when none gives it.
std::u16string TOdtReader::GraphicProperty(std::u16string_view style, std::string_view name) const {
  std::u16string current(style);
  // Inheritance chains are short; a loop in a damaged file ends here.
  for (int depth = 0; depth < 16 && !current.empty(); ++depth) {
    TXML* found = EmptyXmlNode();
    for (TXML* styles : {Content->FindChild("office:automatic-styles"),
                         StylesPart->FindChild("office:automatic-styles"), StylesPart->FindChild("office:styles")}) {
      for (int i = 0; i < styles->Count() && found == EmptyXmlNode(); ++i) {
        TXML* s = styles->Child(i);
        if (s->Name == "style:style" && s->AttrEquals("style:family", "graphic") && Attr(s, "style:name") == current)
          found = s;
      }
      if (found != EmptyXmlNode()) break;
    }
    if (found == EmptyXmlNode()) break;
    TXML* props = found->FindChild("style:graphic-properties");
    // An attribute that is present ends the search even if its value is empty. Only a style
    // without the attribute passes the question on to its parent.
    if (HasAttr(props, name)) return Attr(props, name);
    current = Attr(found, "style:parent-style-name");
  }
  return {};
}

// The wrap and place of a frame that floats, from its graphic style.
void TOdtReader::ReadFramePlacement(TXML* node, TOdtPicture& picture) const {
  const std::u16string style = Attr(node, "draw:style-name");
  auto prop = [&](std::string_view name) { return GraphicProperty(style, name); };
  const std::u16string wrap = prop("style:wrap");
  // Square is the start value, which also holds for "left", "right" and "dynamic"; those change
  // only the side. The contour then refines a square wrap and no other, and a picture can lie
  // behind the text only when the text runs through it.
  picture.WrapKind = wkSquare;
  if (wrap == u"none") picture.WrapKind = wkTopBottom;
  if (wrap == u"run-through") picture.WrapKind = wkNone;
  if (wrap == u"left") picture.WrapSide = wsLeftOnly;
  if (wrap == u"right") picture.WrapSide = wsRightOnly;
  if (wrap == u"dynamic") picture.WrapSide = wsLarger;
  if (picture.WrapKind == wkSquare && prop("style:wrap-contour") == u"true") picture.WrapKind = wkTight;
  picture.BehindText = wrap == u"run-through" && prop("style:run-through") == u"background";
  const std::u16string anchor = Attr(node, "text:anchor-type");
  static const std::pair<std::u16string_view, int32_t> kAlignH[] = {
      {u"left", 1}, {u"center", 2}, {u"right", 3}, {u"inside", 4}, {u"outside", 5}};
  static const std::pair<std::u16string_view, int32_t> kAlignV[] = {
      {u"top", 1}, {u"middle", 2}, {u"center", 2}, {u"bottom", 3}};
  const std::u16string h = prop("style:horizontal-pos"), v = prop("style:vertical-pos");
  // A position that is not in the tables, such as "from-left", leaves the alignment as it was. The
  // offset from "svg:x" or "svg:y" is read only while the alignment is 0, so a picture is placed
  // either by alignment or by offset in each direction.
  for (const auto& [text, value] : kAlignH)
    if (h == text) picture.AlignH = value;
  for (const auto& [text, value] : kAlignV)
    if (v == text) picture.AlignV = value;
  const std::u16string relH = prop("style:horizontal-rel"), relV = prop("style:vertical-rel");
  picture.RelativeH = relH == u"page" || relH == u"page-start-margin" || relH == u"page-end-margin" ? 1
                      : relH == u"page-content"                                                     ? 0
                      : relH == u"char"                                                             ? 3
                                                                                                    : 2;
  picture.RelativeV = relV == u"page" ? 1 : relV == u"page-content" ? 0 : relV == u"char" || relV == u"line" ? 3 : 2;
  // A frame anchored to the page is measured from the page when its style says nothing else; the
  // fallback above would give 2.
  if (anchor == u"page") {
    if (relH.empty()) picture.RelativeH = 1;
    if (relV.empty()) picture.RelativeV = 1;
  }
  if (picture.AlignH == 0) picture.Left = OdfLengthToTwips(Attr(node, "svg:x"));
  if (picture.AlignV == 0) picture.Top = OdfLengthToTwips(Attr(node, "svg:y"));
  picture.DistLeft = std::max(OdfLengthToTwips(prop("fo:margin-left")), 0);
  picture.DistRight = std::max(OdfLengthToTwips(prop("fo:margin-right")), 0);
  picture.DistTop = std::max(OdfLengthToTwips(prop("fo:margin-top")), 0);
  picture.DistBottom = std::max(OdfLengthToTwips(prop("fo:margin-bottom")), 0);
}

void TOdtReader::ReadFrame(TXML* node) {
  TXML* image = node->FindChild("draw:image");
  std::u16string href;
  // A picture needs both sizes and a file. If it cannot be extracted or no inserter is set it is
  // left out, and a text box in the same frame is still read.
  if (HasAttr(node, "svg:width") && HasAttr(node, "svg:height") && image->GetAttrW("xlink:href", href)) {
    const std::string file = ExtractPicture(href);
    if (!file.empty()) {
      if (TOdtPictureInserter* inserter = OdtPictureInserter()) {
        // The format codes and an owed space must stand before the picture, which the inserter
        // adds at the current place.
        WriteRunCodes();
        FlushSpace();
        TOdtPicture picture;
        picture.File = file;
        picture.WidthTwips = OdfLengthToTwips(Attr(node, "svg:width"));
        picture.HeightTwips = OdfLengthToTwips(Attr(node, "svg:height"));
        // A picture in a note or in a text box (whose text flows in) stays
        // in the line.
        const std::u16string anchor = Attr(node, "text:anchor-type");
        picture.Floating = (anchor == u"paragraph" || anchor == u"char" || anchor == u"page") &&
                           (Phase == odtBody || Phase == odtHeaderFooter) && FrameDepth == 0 &&
                           !DocCore(Doc).Mode(mfPasteIntoNote);
        picture.InHeaderFooter = Phase == odtHeaderFooter;
        if (picture.Floating) ReadFramePlacement(node, picture);
        inserter->InsertPicture(C, picture);
      }
    }
  }
  TXML* box = node->FindChild("draw:text-box");
  if (IsEmptyNode(box) || !TextBoxShowsContent(box)) return;
  // While this is above zero, paragraphs drop their page breaks, master pages stay untouched,
  // pictures remain in the line, and deferred nodes are remembered as frame content.
  ++FrameDepth;
  ReadElement(box);
  --FrameDepth;
}

std::string TOdtReader::ExtractPicture(std::u16string_view href) {
  if (PictureCount >= OdtMaxPictures) return "";
  bool folder = false;
  std::string utf8;
  for (char16_t c : href) utf8 += c < 128 ? static_cast<char>(c) : '_';
  const std::string member = SafeMemberPath(utf8, folder);
  // The archive lists its members under "zip/", so "Pictures/a.png" is looked up as
  // "zip/Pictures/a.png". Characters beyond ASCII were replaced by "_" above.
  const std::string listed = "zip/" + member;
  if (member.empty() || folder || Zip->IndexOf(listed) < 0) return "";
  const std::string file = MakeTempFileNameExt(OdtTempExtension(member));
  // The file is entered in TempFiles, and counted towards the limit, only when it was extracted.
  // An empty result is the only sign of failure.
  if (!Zip->ExtractFile(listed, file, OdtMaxPictureSize)) return "";
  TempFiles.push_back(file);
  ++PictureCount;
  return file;
}

void TOdtReader::ReadSection(TXML* node) {
  // In these places a section cannot be given breaks of its own, so only its content is read. A
  // section inside another is one of them.
  if (InSection || Phase != odtBody || BoundForOtherStory() || InParagraph || InTableStructure || FrameDepth > 0) {
    ReadElement(node);
    return;
  }
  // Columns of the section's style.
  TXML* style = Content->FindChild("office:automatic-styles")
                    ->FindChildWithAttrW("style:style", "style:name", Attr(node, "text:style-name"));
  TXML* columns = style->FindChild("style:section-properties")->FindChild("style:columns");
  const bool multiColumn = !IsEmptyNode(columns) && AttrInt(columns, "fo:column-count", 1) > 1;
  // A section's start and end are marks of paragraphs: right after a
  // table, an empty paragraph carries the start of a section with columns;
  // one without them is read as the text around it.
  if (PreviousEndsRow()) {
    if (!multiColumn) {
      ReadElement(node);
      return;
    }
    EndParagraph();
  }
  // The content starts in the open paragraph. With 6 paragraphs that is index 5; if the content
  // finishes two, there are 8, and the last finished one is index 6.
  const int32_t firstPar = DocCore(Doc).ParCount() - 1;
  const int32_t sectionsBefore = DocSections(Doc).SectionCount();
  // Keeps the layout from before the content, since reading it can change the last section. The
  // text after the section gets this copy.
  TSection before(&Doc);
  before.AssignFormat(*DocSections(Doc).GetSection(sectionsBefore - 1));
  InSection = true;
  ReadElement(node);
  InSection = false;
  // Content with columns ending with a table: an empty paragraph carries
  // the end.
  if (multiColumn && DocCore(Doc).ParCount() - 1 > firstPar && PreviousEndsRow()) EndParagraph();
  const int32_t lastPar = DocCore(Doc).ParCount() - 2;  // the last paragraph the content finished
  // The content finished no paragraph, so there is no mark that could end the section.
  if (lastPar < firstPar) return;
  // The paragraph before the content ends the section before it.
  TSection* holding = DocSections(Doc).GetSection(DocSections(Doc).SectionCount() - 1);
  // A greater section count means that a master page within the content has already started a
  // section, and the paragraph before needs no break then.
  if (firstPar > 0 && DocSections(Doc).SectionCount() == sectionsBefore) {
    TPar& previous = *DocCore(Doc).GetPar(firstPar - 1);
    const int32_t mark = FinalMarkOffset(previous);
    if (mark >= 0 && CodeAt(previous.Text->Data() + mark) != icSectionBreak) {
      holding->Props.BreakKind = sbContinuous;
      WriteInlineCode(previous.Text->Data() + mark, icSectionBreak, static_cast<int32_t>(holding->Handle()));
      previous.TextChanged();
      // The breaks of the content's own paragraphs now name the section
      // that holds it: a copy appended after the one that just ended.
      TSection* content = DocSections(Doc).AddSection(holding);
      holding = content;
    }
  }
  if (!IsEmptyNode(columns)) ReadColumns(columns, *holding);
  // The content's last paragraph ends the section; the text after it
  // continues in the layout from before.
  TPar& last = *DocCore(Doc).GetPar(lastPar);
  const int32_t mark = FinalMarkOffset(last);
  // If the last paragraph already ends a section, that break stays as it is and no section is
  // added after it.
  if (mark >= 0 && CodeAt(last.Text->Data() + mark) != icSectionBreak) {
    holding->Props.BreakKind = sbContinuous;
    WriteInlineCode(last.Text->Data() + mark, icSectionBreak, static_cast<int32_t>(holding->Handle()));
    last.TextChanged();
    TSection* after = DocSections(Doc).AddSection(&before);
    after->Props.BreakKind = sbContinuous;
  }
}

void TOdtReader::ReadTableElement(TXML* node) {
  std::u16string name;
  if (node->GetAttrW("table:style-name", name) && Phase == odtBody && FrameDepth == 0) {
    TXML* style = Content->FindChild("office:automatic-styles")->FindChildWithAttrW("style:style", "style:name", name);
    std::u16string master;
    // The master page is only noted here. The first paragraph read in the table applies it, which
    // ReadParagraph allows just once per table, before TableParagraphSeen is set. A plain page
    // break before the table asks for "Standard" in the same way.
    if (style->GetAttrW("style:master-page-name", master) && !master.empty()) {
      PendingMaster = master;
      HasPendingMaster = true;
    } else if (!IsEmptyNode(style) && Attr(style->FindChild("style:table-properties"), "fo:break-before") == u"page") {
      PendingMaster = u"Standard";
      HasPendingMaster = true;
    }
  }
  if (node->Name == "table:table" && CanReadTableStructure()) {
    ReadTable(node);
    return;
  }
  // Tables that get no structure, and rows and cells reached on their own, give just their
  // paragraphs.
  ReadElement(node);
}

// The widest table edge the reader gives: 22 inches.
constexpr int32_t OdtMaxTableTwips = 31680;

// Tables of the main text outside paragraphs, frames and other tables;
// the others are read as their cells' paragraphs.
bool TOdtReader::CanReadTableStructure() const {
  return Phase == odtBody && !BoundForOtherStory() && !Target && !InParagraph && !InTableStructure &&
         !DocCore(Doc).Mode(mfFlattenTables) && Depth < OdtMaxElementDepth;
}

TXML* TOdtReader::AutomaticStyleProps(TXML* node, const char* props) const {
  std::u16string name;
  // A missing name or style leads to an empty node, whose attributes read as empty text, so
  // callers need no check of their own.
  if (!node->GetAttrW("table:style-name", name)) return EmptyXmlNode();
  return Content->FindChild("office:automatic-styles")
      ->FindChildWithAttrW("style:style", "style:name", name)
      ->FindChild(props);
}

void TOdtReader::ReadTable(TXML* table) {
  // The right edges of the columns, from the columns' widths; columns
  // without one share what the table's width leaves.
  std::vector<int32_t> widths;
  // Relative widths ("18597*"), for columns that give no width of their own.
  std::vector<double> relative;
  std::vector<TXML*> columnParents{table};
  // Column groups are added to the list while it is walked, so the loop goes by index. At most 8
  // parents are read, which bounds the nesting.
  for (size_t k = 0; k < columnParents.size() && k < 8; ++k) {
    TXML* parent = columnParents[k];
    for (int i = 0; i < parent->Count(); ++i) {
      TXML* c = parent->Child(i);
      if (c->Name == "table:table-columns" || c->Name == "table:table-header-columns" ||
          c->Name == "table:table-column-group") {
        columnParents.push_back(c);
        continue;
      }
      if (c->Name != "table:table-column") continue;
      const int32_t repeat = std::clamp(AttrInt(c, "table:number-columns-repeated", 1), 1, MaxRowCells);
      TXML* props = AutomaticStyleProps(c, "style:table-column-properties");
      const int32_t width = OdfLengthToTwips(Attr(props, "style:column-width"));
      std::u16string rel = Attr(props, "style:rel-column-width");
      if (!rel.empty() && rel.back() == u'*') rel.pop_back();
      const TOdfLength n = ParseOdfLength(rel);
      // 0 stands for no relative width, and a width of 0 for a column without one. Both lists grow
      // together, so the same index means the same column.
      const double share = n.Valid && n.Unit == ouNone && n.Value > 0 && n.Value < 1e9 ? n.Value : 0;
      for (int32_t r = 0; r < repeat && static_cast<int32_t>(widths.size()) < MaxRowCells; ++r) {
        widths.push_back(std::clamp(width, 0, OdtMaxTableTwips));
        relative.push_back(share);
      }
    }
  }
  // The text width of its pages.
  int32_t textWidth = 9638;
  // The section has its page size only after the first paragraph applied a master page. A table at
  // the very start therefore uses the value above, as does a section whose text width is out of
  // range.
  if (FirstParagraphSeen) {
    const TPageParams& g = DocSections(Doc).GetSection(DocSections(Doc).SectionCount() - 1)->PageParams;
    const int64_t text = int64_t(g.PageWidth) - g.LeftMargin - g.RightMargin;
    if (text >= 144 && text <= OdtMaxTableTwips) textWidth = static_cast<int32_t>(text);
  }
  TXML* tableProps = AutomaticStyleProps(table, "style:table-properties");
  int32_t tableWidth = OdfLengthToTwips(Attr(tableProps, "style:width"));
  if (tableWidth <= 0 || tableWidth > OdtMaxTableTwips) {
    // No width of its own: a share of the text width ("94%"), or all of it.
    tableWidth = textWidth;
    std::u16string share = Attr(tableProps, "style:rel-width");
    // The sign is removed so that the rest reads as a bare number: "94%" of 9638 twips gives 9059,
    // cut to whole twips.
    if (!share.empty() && share.back() == u'%') share.pop_back();
    const TOdfLength n = ParseOdfLength(share);
    if (n.Valid && n.Unit == ouNone && n.Value > 0 && n.Value <= 100)
      tableWidth = std::max(144, static_cast<int32_t>(textWidth * n.Value / 100));
  }
  // Its place: at the right or in the middle of the text width, or from the
  // left margin by its own left margin.
  const std::u16string align = Attr(tableProps, "table:align");
  // For a table of 6000 twips in 9638, right gives 3638 and center 1819. A table wider than the
  // text would give a negative offset, which the clamp below turns into 0.
  int32_t offset = 0;
  if (align == u"right") {
    offset = textWidth - tableWidth;
  } else if (align == u"center") {
    offset = (textWidth - tableWidth) / 2;
  } else if (align == u"left" || align == u"margins") {
    offset = OdfLengthToTwips(Attr(tableProps, "fo:margin-left"));
  }
  offset = std::clamp(offset, 0, OdtMaxTableTwips / 2);
  if (widths.empty()) widths.push_back(tableWidth);
  // known adds up the given widths, while unknown counts the columns without one.
  int32_t known = 0, unknown = 0;
  double relativeSum = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    (widths[i] > 0 ? known : unknown) += widths[i] > 0 ? widths[i] : 1;
    if (widths[i] <= 0) relativeSum += i < relative.size() ? relative[i] : 0;
  }
  const int32_t left = std::max(tableWidth - known, 0);
  // For a table of 9000 twips and columns of 3000, none and none, 6000 are left and each open
  // column gets 3000. Relative widths of 1 and 3 would make that 1500 and 4500. No open column
  // gets less than 144, even if the table grows wider for it.
  const int32_t share = unknown > 0 ? std::max(144, left / unknown) : 0;
  // Columns without a width share what is left by their relative widths
  // when every one of them has one, else equally.
  bool byRelative = relativeSum > 0;
  for (size_t i = 0; i < widths.size() && byRelative; ++i)
    if (widths[i] <= 0 && (i >= relative.size() || relative[i] <= 0)) byRelative = false;
  // There is one edge more than there are columns: the first is the table's left side, and the
  // edge at index k is the right side of column k counted from 1. The three columns of 3000 give
  // 0, 3000, 6000 and 9000.
  std::vector<int32_t> edges{offset};
  for (size_t i = 0; i < widths.size(); ++i) {
    int32_t w = widths[i];
    if (w <= 0) w = byRelative ? std::max(144, static_cast<int32_t>(left * (relative[i] / relativeSum))) : share;
    edges.push_back(std::min(edges.back() + w, OdtMaxTableTwips));
  }

  const bool savedIn = InTableStructure, savedSeen = TableParagraphSeen;
  // Keeps tables inside the cells from being read as structure and sections from being made.
  // Clearing TableParagraphSeen lets the first paragraph in the table still start a new page
  // style.
  InTableStructure = true;
  TableParagraphSeen = false;
  ++Depth;
  ReadTableRows(table, edges, false, 0);
  --Depth;
  InTableStructure = savedIn;
  TableParagraphSeen = savedSeen;
}

// Whether the paragraph before the open one (of the main text) is a row's
// end.
bool TOdtReader::PreviousEndsRow() const {
  const int32_t count = DocCore(Doc).ParCount();
  return !Target && count >= 2 && GetParEndChar(*DocCore(Doc).GetPar(count - 2)) == chRowEnd;
}

bool TOdtReader::TakeRepeat(TXML* element) {
  // The element's weight: itself and what it holds, counted up to the
  // budget that is left.
  int64_t weight = 0;
  std::vector<TXML*> walk{element};
  // Stops as soon as the weight passes the budget, so an enormous element is not walked to its
  // end. A row with three cells of one empty paragraph each weighs 7.
  while (!walk.empty() && weight <= TableRepeatsLeft) {
    TXML* node = walk.back();
    walk.pop_back();
    ++weight;
    for (int i = 0; i < node->Count(); ++i) walk.push_back(node->Child(i));
  }
  if (weight > TableRepeatsLeft) {
    // The budget is spent for good, so that each later repeat in the document is refused as well.
    TableRepeatsLeft = 0;
    return false;
  }
  TableRepeatsLeft -= weight;
  return true;
}

void TOdtReader::ReadTableRows(TXML* parent, const std::vector<int32_t>& edges, bool header, int depth) {
  for (int i = 0; i < parent->Count(); ++i) {
    TXML* c = parent->Child(i);
    if (c->Name == "table:table-row") {
      // Repeated rows (the other program writes runs of empty rows so),
      // a bounded number of times.
      const int32_t repeat = std::clamp(AttrInt(c, "table:number-rows-repeated", 1), 1, 64);
      // The first copy is real content and is read without asking; only the further ones are
      // charged to the budget.
      for (int32_t r = 0; r < repeat && (r == 0 || TakeRepeat(c)); ++r) ReadTableRow(c, edges, header);
    } else if (depth < 8 && (c->Name == "table:table-header-rows" || c->Name == "table:table-rows" ||
                             c->Name == "table:table-row-group")) {
      // Rows within a header group stay header rows however deep they are grouped.
      ReadTableRows(c, edges, header || c->Name == "table:table-header-rows", depth + 1);
    }
  }
}

void TOdtReader::ReadTableRow(TXML* row, const std::vector<int32_t>& edges, bool header) {
  auto made = std::make_unique<TTableRow>();
  TRowDefinition& def = made->Def;
  def.BgColor = AutoColor;
  def.PatternColor = UndefinedProp;
  def.Shading = UndefinedProp;
  def.Header = header ? 1 : 0;
  def.Left = edges.front();
  // Gives the left side of a column counted from 0. Beyond the known columns each one adds 1440:
  // with a last edge of 9000 at index 3, column 5 is at 11880, limited to the widest table edge.
  auto edge = [&](int32_t column) {
    const int32_t last = static_cast<int32_t>(edges.size()) - 1;
    if (column <= last) return edges[static_cast<size_t>(column)];
    return std::min(edges.back() + (column - last) * 1440, OdtMaxTableTwips);
  };
  // column is the grid column where the next cell starts, and covered counts the covered cells
  // that still belong to the last spanning cell. A cell that spans 3 moves column on by 3 and sets
  // covered to 2, so the next two covered cells are skipped.
  int32_t column = 0, covered = 0;
  for (int i = 0; i < row->Count(); ++i) {
    TXML* c = row->Child(i);
    const bool isCovered = c->Name == "table:covered-table-cell";
    if (!isCovered && c->Name != "table:table-cell") continue;
    const int32_t repeat = std::clamp(AttrInt(c, "table:number-columns-repeated", 1), 1, MaxRowCells);
    for (int32_t r = 0; r < repeat && (r == 0 || TakeRepeat(c)); ++r) {
      // Covered cells of a cell that spans columns are part of it.
      if (isCovered && covered > 0) {
        --covered;
        continue;
      }
      if (def.CellCount() >= MaxRowCells) {
        // Beyond the cells a row can hold: the text as paragraphs.
        if (!isCovered) ReadElement(c);
        continue;
      }
      const int32_t span = isCovered ? 1 : std::clamp(AttrInt(c, "table:number-columns-spanned", 1), 1, MaxRowCells);
      TTableCell cell;
      ResetCellDefinition(cell);
      // Wide tables run into the edge limit, where several columns share one edge. A cell then
      // still ends at least one twip after its left side.
      cell.RightEdge = std::max(edge(column + span), edge(column) + 1);
      if (isCovered) {
        cell.Merged = 1;  // below a cell that spans rows
      } else if (AttrInt(c, "table:number-rows-spanned", 1) > 1) {
        // The first cell of a vertical merge carries both flags; the covered cells in the rows
        // below carry Merged alone.
        cell.MergeFirst = cell.Merged = 1;
      }
      TXML* props = AutomaticStyleProps(c, "style:table-cell-properties");
      const std::u16string background = Attr(props, "fo:background-color");
      if (!background.empty() && background != u"transparent") cell.BgColor = ReadOdfColor(background);
      static const char* const kSides[4] = {"fo:border-left", "fo:border-top", "fo:border-right", "fo:border-bottom"};
      for (int side = 0; side < 4; ++side) {
        std::u16string border = Attr(props, kSides[side]);
        // The border of a single side wins over the common one.
        if (border.empty()) border = Attr(props, "fo:border");
        if (border.empty() || border.find(u"none") != std::u16string::npos ||
            border.find(u"hidden") != std::u16string::npos)
          continue;
        const size_t space = border.find(u' ');
        // The width is the first word: "0.5pt solid #ff0000" gives 10 twips and the colour
        // 0x0000FF. A border whose first word is no length has width 0 and is skipped.
        const int32_t width = OdfLengthToTwips(border.substr(0, space));
        if (width <= 0) continue;
        cell.Borders[side].Style = BorderSingle;
        cell.Borders[side].Width = std::clamp(width, 1, 120);
        const size_t hash = border.find(u'#');
        cell.Borders[side].Color = hash == std::u16string::npos ? 0 : ReadOdfColor(border.substr(hash));
      }
      // Padding (the cell's top, left, right, bottom) and the vertical
      // alignment of its text.
      static const char* const kPadding[4] = {"fo:padding-top", "fo:padding-left", "fo:padding-right",
                                              "fo:padding-bottom"};
      for (int side = 0; side < 4; ++side) {
        std::u16string padding = Attr(props, kPadding[side]);
        if (padding.empty()) padding = Attr(props, "fo:padding");
        if (padding.empty()) continue;
        const int32_t twips = OdfLengthToTwips(padding);
        if (twips >= 0) cell.Padding[side] = std::min(twips, 1440);
      }
      const std::u16string valign = Attr(props, "style:vertical-align");
      if (valign == u"middle") cell.VertAlign = 1;
      if (valign == u"bottom") cell.VertAlign = 2;
      // The cell is entered in the row before its text is written, so a cell the row refuses
      // writes no cell end, and definition and text keep the same number of cells.
      if (!def.AddCell(cell)) break;
      ReadTableCell(isCovered ? nullptr : c);
      column += span;
      covered = span - 1;
    }
  }
  // A row without cells wrote nothing, so it gets no row end either.
  if (def.CellCount() == 0) return;
  // The row-end paragraph.
  TPar& par = *C.CurrentPar;
  par.Text->SetLength(0);
  par.CharCount = 0;
  par.TextChanged();
  ParFormatSetProp(par.Format, ppTableLevel, 1);
  par.AppendCode(icRowEnd, static_cast<int32_t>(made->Handle()));
  // The row's handle was written just above, before ownership passes to the document.
  DocFiles(Doc).ReaderOwnedObjects.push_back(std::move(made));
  C.Settings.HasTables = true;
  NewParagraph();
  // The new paragraph copied the format of the row end and with it the table level. Without this
  // reset the text after the table would count as part of it.
  ParFormatSetProp(C.CurrentPar->Format, ppTableLevel, 0);
}

// A cell's content (none for a covered cell): its paragraphs, the last
// ending with a cell end; tables nested in it give their cells'
// paragraphs.
void TOdtReader::ReadTableCell(TXML* cell) {
  const int32_t first = DocCore(Doc).ParCount() - 1;  // the open paragraph
  if (cell) ReadElement(cell);
  const int32_t open = DocCore(Doc).ParCount() - 1;
  // Each finished paragraph opens another one, so an unchanged index means that the cell finished
  // none.
  if (open == first) {
    // Nothing ended in the cell: the open paragraph is the empty cell.
    TPar& par = *C.CurrentPar;
    par.Text->SetLength(0);
    par.CharCount = 0;
    par.TextChanged();
    par.AppendCode(icCellEnd, 0);
    ParFormatSetProp(par.Format, ppTableLevel, 1);
    NewParagraph();
    return;
  }
  // With the open paragraph at 9 before and 11 after the content, paragraphs 9 and 10 belong to
  // the cell, and the mark of 10 becomes the cell end. The open one is left for the next cell or
  // the row end.
  for (int32_t i = first; i < open; ++i) ParFormatSetProp(DocCore(Doc).GetPar(i)->Format, ppTableLevel, 1);
  TPar& last = *DocCore(Doc).GetPar(open - 1);
  const int32_t mark = FinalMarkOffset(last);
  if (mark >= 0) {
    WriteInlineCode(last.Text->Data() + mark, icCellEnd, 0);
    last.TextChanged();
  }
}

void TOdtReader::ReadToc(TXML* node) {
  TField* field = AddField(NewFieldOfType(13));
  field->Code = u"TOC \\h \\o \"1-9\"";
  // Both values are for ReadLink, which stores the level in each link's Scratch and leaves the
  // look of the links alone while InToc is set. They are saved because the content is read through
  // the common path.
  const int32_t savedLevel = TocLevel;
  const bool savedInToc = InToc;
  // The level comes from the source element and is 9, the deepest, when that element or its
  // attribute is missing.
  TocLevel = std::clamp(AttrInt(node->FindChild("text:table-of-content-source"), "text:outline-level", 9), 1, 9);
  InToc = true;
  WriteRunCodes();
  AppendFieldMark(icFieldStart, field);
  TPar* startPar = C.CurrentPar;
  const int32_t startCount = startPar->CharCount;
  OpenFields.emplace_back(field, Target);
  ReadElement(node);
  OpenFields.pop_back();
  // The entries usually finish paragraphs of their own, so the end mark normally goes into the
  // last entry and not into the empty paragraph after it.
  EndFieldAfterResult(field, startPar, startCount);
  TocLevel = savedLevel;
  InToc = savedInToc;
}
