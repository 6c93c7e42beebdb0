/*
 * Collects the paragraphs of notes, headers and footers while a document is being built and
 * inserts them into their stories in one go. Each text is enclosed in the marks of a field created
 * in the document, and a note's reference and body fields are linked to each other. Paragraphs
 * handed over belong to the builder until Commit, which must come last: it supplies the missing
 * note bodies, inserts the waiting paragraphs and numbers the notes.
 */
#include "document/model/stories/StoryBuilder.h"

#include <algorithm>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// Indexes into FPending; the stories array in Commit has to keep the same order.
constexpr int kFootnotes = 0, kEndnotes = 1, kHeadersFooters = 2;
// The reference flag of an automatically numbered note.
constexpr uint8_t kAutoNumbered = 1;

// The byte of the start mark of the SYMBOL field whose end mark is among
// the codes that end a paragraph's text; -1 when there is none.
int32_t TrailingSymbolFieldStart(const TMemory& text) {
  const uint8_t* data = text.Data();
  int32_t at = text.Length();
  const TField* symbol = nullptr;
  // Stops at the first character or object code from the end, so only a field that closes after
  // the last character is found.
  for (; at >= InlineCodeSize && CodeEndsAt(data + at) && !IsObjectCode(CodeAt(data + at - InlineCodeSize));
       at -= InlineCodeSize) {
    const uint8_t* p = data + at - InlineCodeSize;
    if (CodeAt(p) != icFieldEnd) continue;
    const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
    if (f && f->Kind == fkField && f->TypeId == ftSymbol) {
      symbol = f;
      break;
    }
  }
  if (!symbol) return -1;
  // Its start mark, found walking the text forward.
  int32_t start = -1;
  for (int32_t q = 0; q < at; q += ItemSizeAt(data + q))
    if (IsCodeAt(data + q) && CodeAt(data + q) == icFieldStart &&
        CodeValueAt(data + q) == static_cast<int32_t>(symbol->Handle()))
      start = q;
  return start;
}

}  // namespace

TStoryBuilder::TStoryBuilder(TDoc& doc) : FDoc(doc) {}

// Deletes only paragraphs never committed, since Commit empties each list after inserting it.
TStoryBuilder::~TStoryBuilder() {
  for (auto& pending : FPending)
    for (TPar* par : pending) delete par;
}

// Puts the start mark before the first paragraph's text and the end mark after the last one's
// paragraph mark; a single paragraph gets both. An empty list gains a new paragraph, which the
// caller sees through the reference.
void TStoryBuilder::Wrap(TField& field, std::vector<TPar*>& pars) {
  if (pars.empty()) pars.push_back(DocCore(FDoc).NewPar());
  TPar& first = *pars.front();
  InsertFormatCode(*first.Text, 0, icFieldStart, static_cast<int32_t>(field.Handle()));
  first.TextChanged();
  TPar& last = *pars.back();
  // The text must close with a paragraph mark, so a last paragraph that ends otherwise is given
  // one and table level 0.
  if (GetParEndChar(last) != chParMark) {
    last.AppendCode(icSpecialChar, chParMark);
    ParFormatSetProp(last.Format, ppTableLevel, 0);
  }
  last.AppendCode(icFieldEnd, static_cast<int32_t>(field.Handle()));
}

// Takes over the paragraphs in every case: for a slot out of range they are deleted and the result
// is null. The section points to its container at once, before the text is in the story.
TField* TStoryBuilder::AddHeaderFooter(TSection& section, int slot, std::vector<TPar*> pars) {
  if (slot < 0 || slot >= HeaderFooterCount) {
    for (TPar* par : pars) delete par;
    return nullptr;
  }
  TField* container = DocFields(FDoc).NewStoryField(fkHeaderFooter);
  Wrap(*container, pars);
  auto& pending = FPending[kHeadersFooters];
  pending.insert(pending.end(), pars.begin(), pars.end());
  section.HeadersFooters[slot] = container;
  return container;
}

// Only the body records whether this is an endnote; renumbering reads it through the link. The
// body is listed as lacking text until AddNoteBody supplies some.
TField* TStoryBuilder::NewNote(bool endnote, bool automatic) {
  TField* reference = DocFields(FDoc).NewStoryField(fkNoteReference);
  TField* body = DocFields(FDoc).NewStoryField(fkNoteBody);
  reference->Link = body;
  body->Link = reference;
  body->NoteClass = endnote ? 1 : 0;
  if (automatic) reference->Flags |= kAutoNumbered;
  FBodiesWithoutText.push_back(body);
  return reference;
}

// Turns the last character already in the paragraph into a note reference. If that character is
// chNoteReference the note is numbered automatically, otherwise it is a custom mark; a paragraph
// without characters also counts as custom.
TField* TStoryBuilder::MarkNoteReference(TPar& par, bool endnote) {
  // The paragraph's last character, trailing format codes passed over.
  TMemory& text = *par.Text;
  const uint8_t* data = text.Data();
  int32_t at = text.Length();
  while (at >= InlineCodeSize && CodeEndsAt(data + at) && !IsObjectCode(CodeAt(data + at - InlineCodeSize)))
    at -= InlineCodeSize;
  char16_t last = 0;
  if (par.CharCount > 0 && at > 0) {
    // An object code takes InlineCodeSize bytes, a plain character two.
    const bool object = at >= InlineCodeSize && CodeEndsAt(data + at);
    last = object ? ObjectCodeChar(CodeAt(data + at - InlineCodeSize), CodeValueAt(data + at - InlineCodeSize))
                  : CharAt(data + at - 2);
    at -= object ? InlineCodeSize : 2;
  }
  // A mark that is a SYMBOL field (a custom mark in a font of its own)
  // is enclosed whole, so that the fields nest.
  if (const int32_t symbolStart = TrailingSymbolFieldStart(text); symbolStart >= 0) at = symbolStart;
  TField* reference = NewNote(endnote, last == chNoteReference);
  InsertFormatCode(text, at, icFieldStart, static_cast<int32_t>(reference->Handle()));
  par.TextChanged();
  par.AppendCode(icFieldEnd, static_cast<int32_t>(reference->Handle()));
  return reference;
}

// With an empty customMark the text holds just chNoteReference, and renumbering puts the number
// into the field's Result.
TField* TStoryBuilder::AddNoteReference(TPar& par, bool endnote, std::u16string_view customMark) {
  TField* reference = NewNote(endnote, customMark.empty());
  par.AppendCode(icFieldStart, static_cast<int32_t>(reference->Handle()));
  if (customMark.empty())
    par.AppendCode(icSpecialChar, chNoteReference);
  else
    par.AppendText(customMark);
  par.AppendCode(icFieldEnd, static_cast<int32_t>(reference->Handle()));
  return reference;
}

// Takes over the paragraphs. A body accepts text once; on a later call the new paragraphs are
// deleted and the existing body is returned.
TField* TStoryBuilder::AddNoteBody(TField& reference, std::vector<TPar*> pars) {
  TField* body = reference.Link;
  const auto waiting = std::find(FBodiesWithoutText.begin(), FBodiesWithoutText.end(), body);
  if (!body || waiting == FBodiesWithoutText.end()) {
    for (TPar* par : pars) delete par;
    return body;
  }
  FBodiesWithoutText.erase(waiting);
  Wrap(*body, pars);
  auto& pending = FPending[body->NoteClass == 1 ? kEndnotes : kFootnotes];
  pending.insert(pending.end(), pars.begin(), pars.end());
  return body;
}

void TStoryBuilder::Commit() {
  // Loops over a copy because AddNoteBody erases from the list. The empty argument makes Wrap
  // create one paragraph per body.
  for (TField* body : std::vector<TField*>(FBodiesWithoutText)) AddNoteBody(*body->Link, {});
  static constexpr int stories[] = {stFootnotes, stEndnotes, stHeadersFooters};
  for (int i = 0; i < 3; ++i) {
    std::vector<TPar*>& pending = FPending[i];
    if (pending.empty()) continue;
    const int story = stories[i];
    // Appends at the end of the story. The start is looked up anew each time, as the insertion
    // before may have shifted the later stories.
    DocCore(FDoc).InsertPars(DocCore(FDoc).StoryStart(story) + DocCore(FDoc).StoryCounts[story], story, pending.data(),
                             static_cast<int32_t>(pending.size()));
    pending.clear();
  }
  DocCore(FDoc).SetMode(mfFieldIndexDirty, true);
  (void)DocNotes(FDoc).RenumberNotes();
}
