#include "document/editing/undo/InsDelOperation.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "document/editing/postedit/PostActions.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

constexpr int32_t ParFormatSize = static_cast<int32_t>(sizeof(TParFormat));

// The byte at which character n begins (the codes before it stepped over);
// the text's length when there are not that many characters.
int32_t CharStartByte(const TMemory& text, int32_t n) { return FindCharPlace(text, n).Byte; }

// The byte just behind character n - 1 (0 for n = 0).
int32_t CharEndByte(const TMemory& text, int32_t n) {
  if (n <= 0) return 0;
  const int32_t at = FindCharPlace(text, n - 1).Byte;
  return at < text.Length() ? at + ItemSizeAt(text.Data() + at) : text.Length();
}

// The field marks among the codes from byte from up to byte to.
int32_t MarksBetween(const TMemory& text, int32_t from, int32_t to) {
  int32_t marks = 0;
  for (int32_t at = from; at + InlineCodeSize <= to && IsCodeAt(text.Data() + at); at += InlineCodeSize)
    if (IsFieldMark(CodeAt(text.Data() + at))) ++marks;
  return marks;
}

// The byte behind the first marks field marks that stand between
// character n - 1 and character n (just behind character n - 1 for none).
int32_t ByteBehindMarks(const TMemory& text, int32_t n, int32_t marks) {
  int32_t at = CharEndByte(text, n);
  for (int32_t q = at, seen = 0; seen < marks && q + InlineCodeSize <= text.Length() && IsCodeAt(text.Data() + q) &&
                                 !IsObjectCode(CodeAt(text.Data() + q));
       q += InlineCodeSize)
    if (IsFieldMark(CodeAt(text.Data() + q))) {
      ++seen;
      at = q + InlineCodeSize;
    }
  return at;
}

int32_t CountChars(const uint8_t* p, int32_t length) {
  int32_t chars = 0;
  for (int32_t at = 0; at < length;) {
    if (IsCodeAt(p + at)) {
      if (IsObjectCode(CodeAt(p + at))) ++chars;
      at += InlineCodeSize;
    } else {
      ++chars;
      at += 2;
    }
  }
  return chars;
}

int32_t CountChars(const TMemory& text) { return CountChars(text.Data(), text.Length()); }

// The inline codes (objects aside) that stand together with byte at
// between the characters or objects on either side: those before it
// (ahead), or those from it on, after the number of bytes before it.
std::string CodesBeside(const TMemory& text, int32_t at, bool ahead) {
  const uint8_t* d = text.ConstData();
  const int32_t length = text.Length();
  int32_t begin = 0;
  for (int32_t q = 0; q < at && q < length;) {
    const int32_t size = ItemSizeAt(d + q);
    if (!IsCodeAt(d + q) || IsObjectCode(CodeAt(d + q))) begin = q + size;
    q += size;
  }
  int32_t end = std::clamp(at, begin, length);
  if (!ahead) {
    begin = end;
    while (end + InlineCodeSize <= length && IsCodeAt(d + end) && !IsObjectCode(CodeAt(d + end))) end += InlineCodeSize;
  }
  std::string codes(reinterpret_cast<const char*>(&begin), sizeof begin);
  codes.append(reinterpret_cast<const char*>(d + begin), static_cast<size_t>(end - begin));
  return codes;
}

// Notes a paragraph's text as a record left it: its length, and the codes
// of the text around the stretch beside the byte the record keeps (ahead
// of the stretch's start, behind its end).
void NoteText(const TMemory& text, int32_t at, bool ahead, int32_t& length, std::string& codes) {
  length = text.Length();
  codes = CodesBeside(text, at, ahead);
}

// Byte at stands between items with chars characters before it.
bool AtChar(const TMemory& text, int32_t at, int32_t chars) {
  const uint8_t* d = text.ConstData();
  int32_t q = 0, seen = 0;
  while (q < at && q < text.Length()) {
    if (!IsCodeAt(d + q) || IsObjectCode(CodeAt(d + q))) ++seen;
    q += ItemSizeAt(d + q);
  }
  return q == at && seen == chars;
}

// The paragraph's text is still as noted, and byte at still stands behind
// its first chars characters.  Its length alone does not say so: tidying,
// and other records, may leave the codes of the text around the stretch
// and the stretch's own in another order (which of the stretch's own codes
// alone is harmless), or move codes from one side of the stretch to the
// other, so that the byte noted now stands elsewhere in the text.
bool Unchanged(const TMemory& text, int32_t at, bool ahead, int32_t length, const std::string& codes, int32_t chars) {
  return text.Length() == length && CodesBeside(text, at, ahead) == codes && AtChar(text, at, chars);
}

// One paragraph's part of a stored text: its bytes and, when given, its
// format.  The last part is the text behind the last boundary.
struct TPart {
  int32_t From = 0;
  int32_t To = 0;
  bool HasFormat = false;
  TParFormat Format{};
};

std::vector<TPart> SplitStored(const TMemory& stored) {
  std::vector<TPart> parts(1);
  const uint8_t* p = stored.Data();
  const int32_t length = stored.Length();
  int32_t at = 0;
  while (at < length) {
    if (IsCodeAt(p + at)) {
      at += InlineCodeSize;
      continue;
    }
    if (CharAt(p + at) != chParSeparator) {
      at += 2;
      continue;
    }
    TPart& part = parts.back();
    part.To = at;
    at += 2;
    if (at + 2 + ParFormatSize <= length && CharAt(p + at) == chParFormatFollows) {
      part.HasFormat = true;
      std::memcpy(part.Format.Bytes, p + at + 2, ParFormatSize);
      at += 2 + ParFormatSize;
    }
    parts.push_back(TPart{at, at});
  }
  parts.back().To = length;
  return parts;
}

// The sections of the section breaks of a stored text.
std::vector<TSection*> SectionsOfStored(const TMemory& stored) {
  std::vector<TSection*> sections;
  for (const TPart& part : SplitStored(stored))
    for (int32_t at = part.From; at < part.To;) {
      const uint8_t* p = stored.Data() + at;
      if (!IsCodeAt(p)) {
        at += 2;
        continue;
      }
      if (CodeAt(p) == icSectionBreak)
        if (TSection* s = TSection::FromHandle(static_cast<uint32_t>(CodeValueAt(p)))) sections.push_back(s);
      at += InlineCodeSize;
    }
  return sections;
}

// A paragraph's text (as it was laid out) is about to change or changed.
void TouchPar(TPar& par) {
  if (par.Doc && par.IsPlaced()) NoteParsChanged(*par.Doc, par.GetIndex());
  par.TextChanged();
  par.FreeLines();
}

// True when the text holds a page or column break character.
bool HoldsPageOrColumnBreak(const TMemory& text) {
  const uint8_t* p = text.Data();
  for (int32_t at = 0; at < text.Length();) {
    if (IsCodeAt(p + at)) {
      at += InlineCodeSize;
      continue;
    }
    const char16_t c = CharAt(p + at);
    if (c == chPageBreak || c == chColumnBreak) return true;
    at += 2;
  }
  return false;
}

// A paragraph's text changed within it: it is broken again at once, and
// keeps its places on the pages when its lines do not move.  A removed
// break or a note reference in it always lays the pages out again.
void ReformatChangedPar(TDoc& doc, int32_t index, bool breakRemoved) {
  TPar& par = *DocCore(doc).GetPar(index);
  const uint32_t laidOut = par.Flags & pfLaidOut;
  par.TextChanged();
  par.Flags |= laidOut;
  if (breakRemoved || par.HasNoteReference()) {
    if (par.IsPlaced()) DocState(doc).MarkPageDirty(index);
    TouchPar(par);
  } else {
    DocState(doc).ReformatPar(index);
  }
}

// The paragraph from which an edit across paragraphs lays the pages out
// again: its first paragraph, or in the main text the first paragraph of its
// section when the edit takes a section break out or brings one in, since
// the paragraphs before it in the section change their page setup.
int32_t FirstChangedPar(TDoc& doc, int story, int32_t par, bool sectionBreak) {
  if (!sectionBreak || story != stMain) return par;
  const int32_t storyStart = DocCore(doc).StoryStart(story);
  while (par > storyStart && !DocCore(doc).GetPar(par - 1)->GetEndingSection()) --par;
  return par;
}

// True when one of the paragraphs first..last ends with a section break.
bool EndsASection(TDoc& doc, int32_t first, int32_t last) {
  for (int32_t p = first; p <= last; ++p)
    if (DocCore(doc).GetPar(p)->GetEndingSection()) return true;
  return false;
}

// Paragraphs first..end-1 are about to go and take their lines with them.
// The paragraph noted to stand for the change may have no place of its own
// (an earlier record of the operation changed it) while these still stand
// on the pages: the first of them on a page is noted too, while its lines
// still tell the page.
void NoteGoingPars(TDoc& doc, int32_t first, int32_t end) {
  for (int32_t p = first; p < end; ++p)
    if (DocCore(doc).GetPar(p)->IsPlaced()) {
      NoteParsChanged(doc, p);
      return;
    }
}

void AppendWhole(TMemory& stored, const TPar& par) {
  stored.AppendBytes(par.Text->Data(), par.Text->Length());
  AppendParBreakWithFormat(stored, par.Format);
}

// The format wanted where text resumes at byte from, except the
// properties that the codes standing there (before its first character)
// set themselves: those keep the format already reached, so that no code
// is written twice.
TCharFormat UnlessSetAt(const TMemory& text, int32_t from, TCharFormat wanted, const TCharFormat& reached) {
  const uint8_t* d = text.Data();
  for (int32_t q = from; q + InlineCodeSize <= text.Length() && IsCodeAt(d + q) && IsFormatCode(CodeAt(d + q));
       q += InlineCodeSize)
    wanted[CodeAt(d + q)] = reached[CodeAt(d + q)];
  return wanted;
}

void FreePars(TList& pars) {
  for (int i = 0; i < pars.Count(); ++i) delete static_cast<TPar*>(pars.Items(i));
  pars.Clear();
}

}  // namespace

TInsDelOperation::TInsDelOperation(TDoc& doc, int story, const TTextPos& start, const TMemory& text)
    : TSubOperation(doc),
      Story(story),
      InDocument(false),
      Start(start),
      End(start),
      Stored(text.Clone()),
      FWholePars(start.Par == DocCore(doc).StoryStart(story) + DocCore(doc).StoryCounts[story]),
      FFromDocument(false) {
  Breaks = static_cast<int32_t>(SplitStored(*Stored).size()) - 1;
}

TInsDelOperation::TInsDelOperation(TDoc& doc, int story, const TTextPos& start, const TTextPos& end)
    : TSubOperation(doc),
      Story(story),
      InDocument(true),
      Start(start),
      End(end),
      Breaks(end.Par - start.Par),
      Stored(NewMemory()),
      FWholePars(TakesWholeParsToStoryEnd(doc, story, start, end)),
      FFromDocument(true) {}

bool TInsDelOperation::TakesWholeParsToStoryEnd(TDoc& doc, int story, const TTextPos& start, const TTextPos& end) {
  return start.Offset == 0 && end.Offset == 0 &&
         end.Par == DocCore(doc).StoryStart(story) + DocCore(doc).StoryCounts[story] && end.Par > start.Par;
}

TInsDelOperation::~TInsDelOperation() {
  if (!InDocument)
    for (TSection* s : SectionsOfStored(*Stored))
      if (s->Doc == Doc && !DocSections(*Doc).Sections->Contains(s)) delete s;
  delete Stored;
}

void TInsDelOperation::TakeBytes(int32_t startByte, int32_t endByte) {
  FStartByte = startByte;
  FEndByte = endByte;
  NoteText(*DocCore(*Doc).GetPar(Start.Par)->Text, FStartByte, true, FFirstLength, FFirstCodes);
  NoteText(*DocCore(*Doc).GetPar(End.Par)->Text, FEndByte, false, FLastLength, FLastCodes);
}

void TInsDelOperation::Undo() {
  // A step that records its place forgets its place before the step.
  const bool track = DocCore(*Doc).Mode(mfTrackEditPosition);
  if (track) DocSelection(*Doc).ForgetEditPosition(TCaretPos{ReportedPosition(), 0, 0});
  const bool removing = InDocument;
  // A stretch within one paragraph that carries no field mark moves only
  // the positions of that paragraph's marks: the field index is brought up
  // to date for it alone (a keystroke then costs no walk over the whole
  // document).  Anything else rebuilds the index when next asked.
  const bool withinPar = Breaks == 0 && !FWholePars;
  bool marksMove = withinPar && !removing && CountTextItems(*Stored).FieldMarks > 0;
  if (InDocument)
    Remove();
  else
    Insert();
  InDocument = !InDocument;
  if (withinPar && removing) marksMove = CountTextItems(*Stored).FieldMarks > 0;
  if (withinPar && !marksMove)
    DocFields(*Doc).MarkFieldPositionsDirty(Start.Par, Start.Par);
  else
    DocCore(*Doc).SetMode(mfFieldIndexDirty, true);
  // The remembered places move with the text.
  const TTextRange stretch{TCaretPos{Start, 0, 0}, TCaretPos{End, 0, 0}};
  const TTextRange empty{TCaretPos{Start, 0, 0}, TCaretPos{Start, 0, 0}};
  if (removing)
    DocSelection(*Doc).MoveEditPositions(stretch, empty);
  else
    DocSelection(*Doc).MoveEditPositions(empty, stretch);
  if (track) DocSelection(*Doc).RememberEditPosition(TCaretPos{ReportedPosition(), 0, 0});
}

void TInsDelOperation::Remove() {
  Stored->SetLength(0);
  if (FWholePars)
    RemoveWholePars();
  else if (Breaks == 0)
    RemoveWithinPar();
  else
    RemoveAcrossPars();
}

void TInsDelOperation::Insert() {
  if (FWholePars)
    InsertWholePars();
  else if (Breaks == 0)
    InsertWithinPar();
  else
    InsertAcrossPars();
  Stored->SetLength(0);
}

int32_t TInsDelOperation::InsertionByte() const {
  const TMemory& text = *DocCore(*Doc).GetPar(Start.Par)->Text;
  if (Start.Offset == 0) return CharStartByte(text, 0);
  // Behind the character before the start, over the field marks there.
  int32_t at = CharEndByte(text, Start.Offset);
  while (at + InlineCodeSize <= text.Length() && IsCodeAt(text.Data() + at) && IsFieldMark(CodeAt(text.Data() + at)))
    at += InlineCodeSize;
  return at;
}

int32_t TInsDelOperation::StartByteByMarks(const TMemory& text, int32_t fallback) const {
  return FStartMarks < 0 ? fallback : ByteBehindMarks(text, Start.Offset, FStartMarks);
}

void TInsDelOperation::NoteMarks(const TMemory& first, int32_t from, const TMemory& last, int32_t to) {
  FStartMarks = MarksBetween(first, CharEndByte(first, Start.Offset), from);
  FEndMarks = MarksBetween(last, CharEndByte(last, End.Offset), to);
}

bool TInsDelOperation::HoldsCutCodes(const TMemory& text) const {
  return FCutCodes == 0 || (FStartByte + FCutCodes <= text.Length() &&
                            std::memcmp(text.Data() + FStartByte, FCutBytes.data(), FCutBytes.size()) == 0);
}

int32_t TInsDelOperation::SplitByte() const {
  if (Start.Offset > 0) return InsertionByte();
  // At the paragraph's start the whole text moves on, with the codes that
  // format its first characters; the field marks standing there stay.
  const TMemory& text = *DocCore(*Doc).GetPar(Start.Par)->Text;
  int32_t at = 0;
  while (at + InlineCodeSize <= text.Length() && IsCodeAt(text.Data() + at) && IsFieldMark(CodeAt(text.Data() + at)))
    at += InlineCodeSize;
  return at;
}

void TInsDelOperation::RemoveWithinPar() {
  TPar& par = *DocCore(*Doc).GetPar(Start.Par);
  TMemory& text = *par.Text;
  const bool noted = FEndByte >= 0;
  // The codes behind the stretch count too: another record's undo may put
  // them in another order (a run of the same length), so that the byte
  // noted no longer ends the stretch's own codes.
  const bool valid = noted && Unchanged(text, FStartByte, true, FFirstLength, FFirstCodes, Start.Offset) &&
                     AtChar(text, FEndByte, End.Offset) && CodesBeside(text, FEndByte, false) == FLastCodes;
  const int32_t from = valid   ? FStartByte
                       : noted ? StartByteByMarks(text, InsertionByte())
                               : CharStartByte(text, Start.Offset);
  const int32_t to = valid || !noted || FEndMarks < 0 ? (valid ? FEndByte : CharEndByte(text, End.Offset))
                                                      : std::max(from, ByteBehindMarks(text, End.Offset, FEndMarks));
  NoteMarks(text, from, text, to);
  FBehindFormat = FindCharPlace(text, End.Offset).Format;
  FHasBehindFormat = true;
  Stored->AppendBytes(text.ConstData() + from, to - from);
  // The formats at both ends.
  TCharFormat at, behind;
  CharFormatsAtBytes(text, from, to, at, behind);
  FStartFormat = at;
  FHasStartFormat = true;
  TMemory* cut = NewMemory();
  if (FFromDocument) {
    AppendCharFormatCodes(*cut, behind, &at);
  } else if (!valid || FTakenFromTidied) {
    // Typed or pasted text taken back from a paragraph tidied since, or
    // brought back as it was taken from one: the tidying may have merged
    // the codes that ended the text before it into the stretch's own, so
    // the text behind keeps its format with codes at the cut.
    FTakenFromTidied = true;
    AppendCharFormatCodes(*cut, UnlessSetAt(text, to, behind, at), &at);
  }
  text.DeleteBytes(from, to - from);
  if (cut->Length()) text.InsertBytes(cut->Data(), from, cut->Length());
  FStartByte = from;
  FEndByte = -1;
  FCutCodes = cut->Length();
  FCutBytes.assign(reinterpret_cast<const char*>(cut->Data()), static_cast<size_t>(cut->Length()));
  NoteText(text, FStartByte, true, FFirstLength, FFirstCodes);
  delete cut;
  const int32_t removed = CountChars(*Stored);
  par.CharCount -= removed;
  SpliceParTextCache(par, Start.Offset, removed, nullptr);
  ReformatChangedPar(*Doc, Start.Par, HoldsPageOrColumnBreak(*Stored));
  DocSections(*Doc).UnlistSectionsOfText(Stored->Data(), Stored->Length(), false);
}

void TInsDelOperation::InsertWithinPar() {
  TPar& par = *DocCore(*Doc).GetPar(Start.Par);
  TMemory& text = *par.Text;
  const bool valid = FStartByte >= 0 && Unchanged(text, FStartByte, true, FFirstLength, FFirstCodes, Start.Offset) &&
                     HoldsCutCodes(text);
  const int32_t at = valid ? FStartByte : StartByteByMarks(text, InsertionByte());
  DocSections(*Doc).ListSectionsOfText(Stored->Data(), Stored->Length(), Start.Par);
  if (valid && FCutCodes) text.DeleteBytes(at, FCutCodes);
  const TCharFormat tail = CharFormatAtByte(text, at);
  // As across paragraphs: a removed stretch, or typed or pasted text that a
  // redo brings back, leaves the text behind it in the format it has here.
  const bool keepTailFormat = !valid && (FFromDocument || FStartByte >= 0);
  int32_t lead = 0;
  if (!valid && FHasStartFormat) {
    // Tidying the paragraph may have dropped the codes that gave the
    // stretch its format: they come back in front of it.
    TMemory* codes = NewMemory();
    AppendCharFormatCodes(*codes, FStartFormat, &tail);
    lead = codes->Length();
    if (lead) text.InsertBytes(codes->Data(), at, lead);
    delete codes;
  }
  if (Stored->Length()) text.InsertBytes(Stored->Data(), at + lead, Stored->Length());
  if (keepTailFormat) {
    // The codes put at the cut, or those that closed the stretch, may be
    // gone: the text behind the stretch gets its own format back.
    // The text before the insertion point is as it was: the walk goes on
    // from there.
    const TCharFormat end = FollowCharFormat(text, tail, at, at + lead + Stored->Length());
    TMemory* fix = NewMemory();
    AppendCharFormatCodes(*fix, tail, &end);
    if (fix->Length()) text.InsertBytes(fix->Data(), at + lead + Stored->Length(), fix->Length());
    delete fix;
  } else if (valid && FHasBehindFormat) {
    // The stretch's bytes come back where they were, but the codes that
    // closed it may have gone since with another record's edit while the
    // cut codes and the codes around them stayed: the character behind
    // the stretch gets the format it had beside it.
    const TCharPlace now = FindCharPlace(text, Start.Offset + CountChars(*Stored));
    if (std::memcmp(&now.Format, &FBehindFormat, sizeof FBehindFormat) != 0) {
      TMemory* fix = NewMemory();
      AppendCharFormatCodes(*fix, FBehindFormat, &now.Format);
      if (fix->Length()) text.InsertBytes(fix->Data(), now.Byte, fix->Length());
      delete fix;
    }
  }
  const int32_t chars = CountChars(*Stored);
  par.CharCount += chars;
  End = MakePos(Start.Par, Start.Offset + chars);
  FStartByte = at;
  FEndByte = at + lead + Stored->Length();
  FCutCodes = 0;
  NoteText(text, FStartByte, true, FFirstLength, FFirstCodes);
  FLastCodes = CodesBeside(text, FEndByte, false);
  NoteMarks(text, FStartByte, text, FEndByte);
  SpliceParTextCache(par, Start.Offset, 0, Stored);
  ReformatChangedPar(*Doc, Start.Par, false);
}

void TInsDelOperation::RemoveAcrossPars() {
  TDoc& doc = *Doc;
  NoteParsChanged(doc, FirstChangedPar(doc, Story, Start.Par, EndsASection(doc, Start.Par, End.Par - 1)));
  NoteGoingPars(doc, Start.Par + 1, End.Par + 1);
  TPar& first = *DocCore(doc).GetPar(Start.Par);
  TPar& last = *DocCore(doc).GetPar(End.Par);
  const bool noted = FEndByte >= 0;
  const bool valid = noted && Unchanged(*first.Text, FStartByte, true, FFirstLength, FFirstCodes, Start.Offset) &&
                     Unchanged(*last.Text, FEndByte, false, FLastLength, FLastCodes, End.Offset);
  // Paragraphs this record put in begin at the byte where it split the
  // first paragraph: at its start, before the codes that format the new
  // text's first characters, which go with it.
  const int32_t from = valid   ? FStartByte
                       : noted ? StartByteByMarks(*first.Text, SplitByte())
                               : CharStartByte(*first.Text, Start.Offset);
  const int32_t to = valid || !noted || FEndMarks < 0 ? (valid ? FEndByte : CharEndByte(*last.Text, End.Offset))
                                                      : ByteBehindMarks(*last.Text, End.Offset, FEndMarks);
  NoteMarks(*first.Text, from, *last.Text, to);
  FTailCodesLeft = noted && !valid;
  if (FTailCodesLeft) {
    int32_t q = to;
    while (q + InlineCodeSize <= last.Text->Length() && IsCodeAt(last.Text->Data() + q) &&
           IsFormatCode(CodeAt(last.Text->Data() + q)))
      q += InlineCodeSize;
    FLeftTailFormat = CharFormatAtByte(*last.Text, q);
  }
  // The tail of the first paragraph with its format, the paragraphs
  // between, the head of the last one.
  Stored->AppendBytes(first.Text->Data() + from, first.Text->Length() - from);
  FStartFormat = CharFormatAtByte(*first.Text, from);
  FHasStartFormat = true;
  AppendParBreakWithFormat(*Stored, first.Format);
  for (int32_t p = Start.Par + 1; p < End.Par; ++p) AppendWhole(*Stored, *DocCore(doc).GetPar(p));
  Stored->AppendBytes(last.Text->Data(), to);
  // The first paragraph keeps its head and takes the rest of the last one
  // with its format: the paragraph mark that survives is the last one's.
  TMemory* cut = NewMemory();
  if (FFromDocument) {
    const TCharFormat behind = CharFormatAtByte(*last.Text, to);
    const TCharFormat at = CharFormatAtByte(*first.Text, from);
    AppendCharFormatCodes(*cut, behind, &at);
  } else if (FHasTailFormat) {
    // Typed or pasted paragraphs taken back: the rest gets the format it
    // had before they came, which its paragraph (tidied since) may no
    // longer say behind the head.
    const TCharFormat at = CharFormatAtByte(*first.Text, from);
    AppendCharFormatCodes(*cut, UnlessSetAt(*last.Text, to, FTailFormat, at), &at);
  }
  first.Text->SetLength(from);
  first.Text->AppendMemory(*cut);
  first.Text->AppendBytes(last.Text->Data() + to, last.Text->Length() - to);
  // What the last paragraph held now lies elsewhere: its break's section
  // stays listed.
  last.Text->SetLength(0);
  first.Format = last.Format;
  first.CharCount = CountChars(*first.Text);
  FStartByte = from;
  FEndByte = -1;
  FCutCodes = cut->Length();
  FCutBytes.assign(reinterpret_cast<const char*>(cut->Data()), static_cast<size_t>(cut->Length()));
  NoteText(*first.Text, FStartByte, true, FFirstLength, FFirstCodes);
  delete cut;
  TouchPar(first);
  TList gone;
  DocCore(doc).DeletePars(Start.Par + 1, End.Par - Start.Par, &gone);
  FreePars(gone);
  DocSections(doc).UnlistSectionsOfText(Stored->Data(), Stored->Length(), false);
  Breaks = End.Par - Start.Par;
  DocCore(doc).SetMode(mfListLabelsStale, true);
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
}

void TInsDelOperation::InsertAcrossPars() {
  TDoc& doc = *Doc;
  NoteParsChanged(doc, FirstChangedPar(doc, Story, Start.Par, !SectionsOfStored(*Stored).empty()));
  TPar& first = *DocCore(doc).GetPar(Start.Par);
  const bool valid = FStartByte >= 0 &&
                     Unchanged(*first.Text, FStartByte, true, FFirstLength, FFirstCodes, Start.Offset) &&
                     HoldsCutCodes(*first.Text);
  const int32_t at = valid ? FStartByte : StartByteByMarks(*first.Text, SplitByte());
  // The sections enter while the section of the insertion point can still
  // be found.
  DocSections(doc).ListSectionsOfText(Stored->Data(), Stored->Length(), Start.Par);
  if (!FFromDocument) {
    // The format of the tail's first character, for taking the stretch out:
    // read behind the codes standing at the cut before the codes that an
    // earlier removal put there go (the tail's format is theirs, not the
    // format of the text before the cut).
    int32_t q = at;
    while (q + InlineCodeSize <= first.Text->Length() && IsCodeAt(first.Text->Data() + q) &&
           IsFormatCode(CodeAt(first.Text->Data() + q)))
      q += InlineCodeSize;
    FTailFormat = CharFormatAtByte(*first.Text, q);
    FHasTailFormat = true;
  }
  // A removed stretch comes back without the cut codes to take back (the
  // paragraph was normalised since): the tail keeps the character format it
  // has here, and since a paragraph's codes start from the default, the last
  // new paragraph gets codes for it.  So does typed or pasted text that a
  // redo brings back.
  const bool keepTailFormat = !valid && (FFromDocument || FStartByte >= 0);
  const TCharFormat tailFormat = keepTailFormat ? CharFormatAtByte(*first.Text, at) : TCharFormat{};
  if (valid && FCutCodes) first.Text->DeleteBytes(at, FCutCodes);
  const std::vector<TPart> parts = SplitStored(*Stored);
  const int32_t breaks = static_cast<int32_t>(parts.size()) - 1;
  assert(breaks > 0);
  const uint8_t* stored = Stored->Data();
  // The first paragraph is cut at the insertion byte; its tail goes to the
  // last new paragraph, which takes its format.
  const TParFormat firstFormat = first.Format;
  TMemory* tail = NewMemory();
  tail->AppendBytes(first.Text->Data() + at, first.Text->Length() - at);
  first.Text->SetLength(at);
  if (!valid && FHasStartFormat) {
    // Tidying the joined paragraph may have dropped the codes that gave the
    // removed text its format: they come back in front of it.
    const TCharFormat reached = CharFormatAtByte(*first.Text, at);
    AppendCharFormatCodes(*first.Text, FStartFormat, &reached);
  }
  first.Text->AppendBytes(stored + parts[0].From, parts[0].To - parts[0].From);
  if (parts[0].HasFormat) first.Format = parts[0].Format;
  first.CharCount = CountChars(*first.Text);
  TouchPar(first);
  std::vector<TPar*> made;
  TParFormat previous = first.Format;
  for (int32_t i = 1; i <= breaks; ++i) {
    TPar* par = DocCore(doc).NewPar();
    const TPart& part = parts[static_cast<size_t>(i)];
    par->Text->AppendBytes(stored + part.From, part.To - part.From);
    if (i < breaks) {
      par->Format = part.HasFormat ? part.Format : previous;
      previous = par->Format;
    } else {
      par->Format = firstFormat;
      FEndByte = par->Text->Length();
      End = MakePos(Start.Par + breaks, CountChars(*par->Text));
      FEndMarks = MarksBetween(*par->Text, CharEndByte(*par->Text, End.Offset), FEndByte);
      if (keepTailFormat || FTailCodesLeft) {
        // A stretch last taken out by its characters left the codes that
        // closed it with the text behind it, and tidying may have dropped
        // them since: the text behind gets the format it had beside it.
        const TCharFormat reached = CharFormatAtByte(*par->Text, par->Text->Length());
        const TCharFormat& wanted = keepTailFormat ? tailFormat : FLeftTailFormat;
        AppendCharFormatCodes(*par->Text, UnlessSetAt(*tail, 0, wanted, reached), &reached);
      }
      par->Text->AppendMemory(*tail);
      NoteText(*par->Text, FEndByte, false, FLastLength, FLastCodes);
    }
    par->CharCount = CountChars(*par->Text);
    made.push_back(par);
  }
  delete tail;
  DocCore(doc).InsertPars(Start.Par + 1, Story, made.data(), breaks);
  Breaks = breaks;
  FStartMarks = MarksBetween(*first.Text, CharEndByte(*first.Text, Start.Offset), at);
  FStartByte = at;
  FCutCodes = 0;
  NoteText(*first.Text, FStartByte, true, FFirstLength, FFirstCodes);
  DocCore(doc).SetMode(mfListLabelsStale, true);
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
}

void TInsDelOperation::RemoveWholePars() {
  TDoc& doc = *Doc;
  // The paragraph before stays and shows where the pages change.
  const int32_t before = Start.Par > DocCore(doc).StoryStart(Story) ? Start.Par - 1 : Start.Par;
  NoteParsChanged(doc, FirstChangedPar(doc, Story, before, EndsASection(doc, Start.Par, End.Par - 1)));
  NoteGoingPars(doc, Start.Par, End.Par);
  for (int32_t p = Start.Par; p < End.Par; ++p) AppendWhole(*Stored, *DocCore(doc).GetPar(p));
  TList gone;
  DocCore(doc).DeletePars(Start.Par, End.Par - Start.Par, &gone);
  FreePars(gone);
  Breaks = End.Par - Start.Par;
  DocCore(doc).SetMode(mfListLabelsStale, true);
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
}

void TInsDelOperation::InsertWholePars() {
  TDoc& doc = *Doc;
  if (Start.Par > DocCore(doc).StoryStart(Story))
    NoteParsChanged(doc, FirstChangedPar(doc, Story, Start.Par - 1, !SectionsOfStored(*Stored).empty()));
  const std::vector<TPart> parts = SplitStored(*Stored);
  const int32_t count = static_cast<int32_t>(parts.size()) - 1;
  // Text behind the last boundary would make a paragraph without a mark.
  assert(parts.back().From == parts.back().To);
  TParFormat previous =
      Start.Par > DocCore(doc).StoryStart(Story) ? DocCore(doc).GetPar(Start.Par - 1)->Format : GetDefaultParFormat();
  std::vector<TPar*> made;
  for (int32_t i = 0; i < count; ++i) {
    const TPart& part = parts[static_cast<size_t>(i)];
    TPar* par = DocCore(doc).NewPar();
    par->Text->AppendBytes(Stored->Data() + part.From, part.To - part.From);
    par->Format = part.HasFormat ? part.Format : previous;
    previous = par->Format;
    par->CharCount = CountChars(*par->Text);
    made.push_back(par);
  }
  DocCore(doc).InsertPars(Start.Par, Story, made.data(), count);
  Breaks = count;
  End = MakePos(Start.Par + count, 0);
  DocCore(doc).SetMode(mfListLabelsStale, true);
  DocCore(doc).SetMode(mfCollapsedRangesDirty, true);
}
