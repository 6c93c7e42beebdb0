// Bookmarks, field marks and instructions, and following hyperlinks with
// their history.
#include "document/editing/fields/FieldOperations.h"

#include <algorithm>
#include <climits>

#include "document/editing/dispatch/ScopedOptionBits.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/files/UrlUtils.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

namespace {

// Shared by the whole process. While it is null, OpenTarget falls back to OpenHyperlink, so
// setting an opener is optional.
THyperlinkOpener Opener = nullptr;

void OpenTarget(const std::string& target) {
  if (Opener)
    Opener(target);
  else
    OpenHyperlink(target);
}

// Only the text is folded to lower case, so the prefix must be given in lower case: "FILE:/a"
// matches "file:", but a prefix of "FILE:" would match nothing. A text shorter than the prefix
// does not match.
bool StartsWithNoCaseAscii(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// "./" and "../" name a path beside the document whatever follows them.
bool IsDotRelative(const std::string& target) { return target.rfind("./", 0) == 0 || target.rfind("../", 0) == 0; }

// Puts a field's marks in: the start mark after startIndex codes at its
// place, the end mark after endIndex codes at its place (INT_MAX: after
// all of them).
void InsertFieldMarks(TDoc& doc, TField* field, const TTextPos& start, int32_t startIndex, const TTextPos& end,
                      int32_t endIndex) {
  // The second argument chooses the direction: 0 puts the marks in here, 1 takes them out in
  // RemoveField.
  auto* record = new TInsDelFieldOperation(doc, 0, field);
  record->StartPos = start;
  record->StartMarkIndex = startIndex;
  record->EndPos = end;
  record->EndMarkIndex = endIndex;
  record->ExecuteAndRecord();
  // FieldIndex no longer matches the text from here on. Code that reads it directly calls
  // RebuildFieldIndex first.
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
}

// The ranges of the selection, or the caret as one empty range.
std::vector<TTextRange> SelectedRanges(TDoc& doc) {
  // Empty ranges are dropped and the caret stands in when nothing is left, so the result has at
  // least one entry and callers may use front() without a check.
  std::vector<TTextRange> ranges;
  if (DocSelection(doc).Selection)
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      if (!IsEmptyRange(*DocSelection(doc).Selection->GetItem(i)))
        ranges.push_back(*DocSelection(doc).Selection->GetItem(i));
  if (ranges.empty()) {
    TTextRange caret{};
    MakeRangeFromPositions(caret, DocSelection(doc).Caret.Pos, DocSelection(doc).Caret.Pos);
    ranges.push_back(caret);
  }
  return ranges;
}

// The field's marks are in the text.
bool IsInText(TDoc& doc, TField* field) {
  // Compares pointers only and never looks into the field, so a field whose marks have been taken
  // out simply yields false.
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i) == field) return true;
  return false;
}

}  // namespace

void SetHyperlinkOpener(THyperlinkOpener opener) { Opener = opener; }

void OpenThroughLinkOpener(const std::string& target) { OpenTarget(target); }

// Turns a relative target into a path beside the document and returns other targets unchanged.
// With the document "/home/u/a.rtf", "./img/b.png" becomes "/home/u/img/b.png", and "../c.txt"
// becomes "/home/u/../c.txt", since a leading "../" is kept as written.
std::string ResolveLinkTarget(const std::string& target, const std::string& documentPath) {
  if (target.empty() || target[0] == '/' || (IsWebAddress(target) && !IsDotRelative(target)) ||
      StartsWithNoCaseAscii(target, "file:") || StartsWithNoCaseAscii(target, "mailto:"))
    return target;
  // A document path without a slash gives no folder to build on, so the target goes back as it
  // came.
  const size_t slash = documentPath.rfind('/');
  if (slash == std::string::npos) return target;
  std::string relative = target;
  while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
  return documentPath.substr(0, slash + 1) + relative;
}

// Puts one bookmark on each selected range, or an empty one at the caret, and returns the first.
// An empty name changes nothing and returns null.
TField* TDocFields::AddBookmark(const std::u16string& name) {
  TDoc& doc = Doc();
  if (name.empty()) return nullptr;
  // The old holder of the name goes first, so that the name does not end up on two bookmarks.
  if (TField* old = FindBookmark(name)) RemoveField(old);
  TField* first = nullptr;
  int number = 2;
  for (const TTextRange& range : SelectedRanges(doc)) {
    std::u16string fieldName = name;
    // The first range takes the plain name and later ones take numbered names that are still free.
    // With "a" on three ranges and "a_2" already in use, the names are "a", "a_3" and "a_4". The
    // counter moves past each name it hands out.
    if (first) {
      while (BookmarkExists(name + u"_" + Utf8ToUtf16(std::to_string(number)))) ++number;
      fieldName = name + u"_" + Utf8ToUtf16(std::to_string(number++));
    }
    TField* field = DocFields(doc).NewStoryField(fkBookmark);
    field->Code = fieldName;
    // Index 0 and INT_MAX put the start mark before, and the end mark behind, all codes at their
    // places, so the bookmark encloses marks already standing there.
    InsertFieldMarks(doc, field, range.Start.Pos, 0, range.End.Pos, INT_MAX);
    if (!first) first = field;
  }
  DocState(doc).SaveSelectionToPostActions();
  return first;
}

// Takes the field's marks out as a recorded operation and leaves the text between them. Null and
// fields that are not in the text are ignored, so the result of FindBookmark can be passed
// straight in.
void TDocFields::RemoveField(TField* field) {
  TDoc& doc = Doc();
  if (!field || !IsInText(doc, field)) return;
  // Both ends must be read while the marks are still in the text, because the record needs them to
  // know where the marks stand.
  const TTextRange* range = GetFieldRangePtr(field);
  auto* record = new TInsDelFieldOperation(doc, 1, field);
  record->StartPos = range->Start.Pos;
  record->EndPos = range->End.Pos;
  record->ExecuteAndRecord();
  SetMode(mfFieldIndexDirty, true);
  // Without this the selection would go on pointing at a bookmark that is no longer in the text.
  if (DocSelection(doc).CurrentBookmark == field) DocSelection(doc).CurrentBookmark = nullptr;
}

void TDocFields::RemoveBookmark(std::u16string_view name) { RemoveField(FindBookmark(name)); }

// Changes an instruction, or renames a bookmark, whose name is kept in Code. Unchanged code makes
// no undo record. An empty code is refused for bookmarks but accepted for other fields.
void TDocFields::EditFieldCode(TField* field, const std::u16string& code) {
  if (!field || field->Code == code) return;
  if (field->Kind == fkBookmark) {
    if (code.empty()) return;
    // Another bookmark with the new name gives way, as in AddBookmark. The field itself is exempt,
    // or a lookup that finds it would delete the bookmark being renamed.
    TField* other = FindBookmark(code);
    if (other && other != field) RemoveField(other);
  }
  (new TEditFieldOperation(Doc(), field, code))->ExecuteAndRecord();
  SetMode(mfFieldIndexDirty, true);
}

// Moves the caret to the start of the bookmark, even when select also selects its range. A
// non-null link is the field that led here and goes into the link history; null leaves the history
// alone. Returns false, with nothing changed, when the name is unknown.
bool TDocFields::GoToBookmark(std::u16string_view name, bool select, TField* link) {
  TDoc& doc = Doc();
  TField* bookmark = FindBookmark(name);
  if (!bookmark) return false;
  if (DocSections(doc).EditedHeaderFooter) GetDocViewService().LeaveHeaderFooterEditing(doc);
  // Copied only after header or footer editing has been left, so the positions are those of the
  // document as it stands for the jump.
  const TTextRange range = *GetFieldRangePtr(bookmark);
  if (DocSelection(doc).Selection) {
    DocSelection(doc).Selection->Reset();
    if (select) *DocSelection(doc).Selection->GetItem(0) = range;
  }
  DocSelection(doc).Caret = TCaretPos{range.Start.Pos, 0, 0};
  if (link) PushLinkHistory(link);
  DocSelection(doc).CurrentBookmark = bookmark;
  return true;
}

// Jumps to the first bookmark that starts behind the first selected range, or behind the caret,
// and wraps to the first of the document when there is none. With bookmarks starting at offsets 5
// and 20 of one paragraph, a caret at 5 goes to 20, and a caret at 20 goes back to 5.
void TDocFields::GoToNextBookmark() {
  RebuildFieldIndex();
  const std::vector<TField*>& marks = FieldIndex->Bookmarks;
  if (marks.empty()) return;
  const std::vector<TTextRange> ranges = SelectedRanges(Doc());
  const TTextPos from = ranges.front().End.Pos;
  TField* target = marks.front();
  // Taking the first hit relies on Bookmarks being in text order. The comparison is strict because
  // GoToBookmark leaves the caret on a bookmark's start; with >= a repeated call would stay where
  // it is.
  for (TField* mark : marks)
    if (ComparePos(GetFieldRangePtr(mark)->Start.Pos, from) > 0) {
      target = mark;
      break;
    }
  GoToBookmark(target->Code, false, nullptr);
}

// The mirror of GoToNextBookmark: it looks for the last bookmark that ends before the position and
// wraps to the last one. With bookmarks at 5 to 8 and 20 to 25, a caret at 20 goes to the first,
// and a caret at 5 wraps to the second.
void TDocFields::GoToPreviousBookmark() {
  RebuildFieldIndex();
  const std::vector<TField*>& marks = FieldIndex->Bookmarks;
  if (marks.empty()) return;
  const std::vector<TTextRange> ranges = SelectedRanges(Doc());
  const TTextPos from = ranges.front().Start.Pos;
  TField* target = marks.back();
  // A bookmark that holds the position, or ends exactly on it, does not count as previous.
  for (auto it = marks.rbegin(); it != marks.rend(); ++it)
    if (ComparePos(GetFieldRangePtr(*it)->End.Pos, from) < 0) {
      target = *it;
      break;
    }
  GoToBookmark(target->Code, false, nullptr);
}

// A link without an address is a jump inside the document and enters the link history through
// GoToBookmark. Links with an address go to the opener and leave the history alone.
void TDocFields::FollowHyperlink(TField* field) {
  if (!field) return;
  const THyperlinkParts parts = ParseHyperlinkField(field->Code);
  if (parts.Address.empty()) {
    if (!parts.Bookmark.empty()) GoToBookmark(parts.Bookmark, false, field);
    return;
  }
  const std::string address = Utf16ToUtf8(parts.Address);
  // Addresses not recognised as web addresses come here too. ResolveLinkTarget passes complete
  // ones such as "mailto:" through and joins only relative ones to the folder.
  if (!IsWebAddress(address) || IsDotRelative(address) || StartsWithNoCaseAscii(address, "file:")) {
    // Local targets: relative ones against the document's folder, never
    // through the process's current folder.
    OpenTarget(ResolveLinkTarget(address, DocFiles(Doc()).FilePath));
    return;
  }
  OpenTarget(Utf16ToUtf8(AppendBookmarkAnchor(parts.Address, parts.Bookmark)));
}

// LinkHistoryIndex is -1 or a valid index into LinkHistory, and the entry it names is the one
// LinkHistoryBack returns to next. Nothing is pushed while history is being replayed, or when the
// link is already the current entry.
void TDocFields::PushLinkHistory(TField* field) {
  if (!field || Mode(mfFollowingLinkHistory)) return;
  if (LinkHistoryIndex >= 0 && LinkHistoryIndex < static_cast<int32_t>(LinkHistory.size()) &&
      LinkHistory[LinkHistoryIndex] == field)
    return;
  // A new link discards the entries ahead of the current one. With [A, B, C] and index 0, pushing
  // D makes the index 1, cuts the list to [A] and leaves [A, D]. The raised index is at most the
  // old size, so resize never adds empty entries.
  ++LinkHistoryIndex;
  LinkHistory.resize(LinkHistoryIndex);
  LinkHistory.push_back(field);
}

// Drops every occurrence of the field, so that the history holds no pointer to it.
void TDocFields::ForgetField(TField* field) {
  // Going backwards keeps erase from shifting entries that are still to be checked.
  for (int32_t i = static_cast<int32_t>(LinkHistory.size()) - 1; i >= 0; --i)
    if (LinkHistory[i] == field) {
      LinkHistory.erase(LinkHistory.begin() + i);
      // Keeps the index on the same entry, or on the one before it if the current entry goes.
      // Forgetting A in [A, B, A, C] with index 3 leaves [B, C] with index 1, which is still C.
      if (i <= LinkHistoryIndex) --LinkHistoryIndex;
    }
}

// Returns the caret to the link last followed, then steps the index down so that the next call
// reaches the one before. Links whose marks are no longer in the text are passed over; an index of
// -1 means there is nothing to go back to.
void TDocFields::LinkHistoryBack() {
  TDoc& doc = Doc();
  while (LinkHistoryIndex >= 0 && !IsInText(doc, LinkHistory[LinkHistoryIndex])) --LinkHistoryIndex;
  if (LinkHistoryIndex < 0) return;
  const TTextRange range = *GetFieldRangePtr(LinkHistory[LinkHistoryIndex]);
  if (DocSelection(doc).Selection) DocSelection(doc).Selection->Reset();
  DocSelection(doc).Caret = TCaretPos{range.Start.Pos, 0, 0};
  --LinkHistoryIndex;
}

// Steps to the next entry still in the text. Its target is visited only under
// mfFollowingLinkHistory; without that mode the index moves and the caret stays.
void TDocFields::LinkHistoryForward() {
  TDoc& doc = Doc();
  const int32_t count = static_cast<int32_t>(LinkHistory.size());
  int32_t next = LinkHistoryIndex + 1;
  while (next < count && !IsInText(doc, LinkHistory[next])) ++next;
  if (next >= count) return;
  LinkHistoryIndex = next - 1;
  // The same mode stops PushLinkHistory, which matters because FollowHyperlink passes the entry on
  // as a link to record. With [A, B, C] and index 0, recording B again would cut the list to [A,
  // B] and lose C.
  if (Mode(mfFollowingLinkHistory)) {
    TField* entry = LinkHistory[next];
    if (entry->Kind == fkField && entry->TypeId == ftPageRef && entry->HasHyperlinkSwitch()) {
      GoToBookmark(ParsePageRefSwitches(entry->Code).Bookmark, false, nullptr);
    } else if (entry->Kind == fkField && entry->TypeId == ftNoteRef && entry->HasHyperlinkSwitch()) {
      // When the note is not found, or has no linked field, the caret stays but the index still
      // advances, so the next call can go on to later entries.
      if (TField* reference = FindReferencedNote(doc, *entry); reference && reference->Link) {
        if (DocSections(doc).EditedHeaderFooter) GetDocViewService().LeaveHeaderFooterEditing(doc);
        if (DocSelection(doc).Selection) DocSelection(doc).Selection->Reset();
        DocSelection(doc).Caret = TCaretPos{GetFieldRangePtr(reference->Link)->Start.Pos, 0, 0};
      }
    } else {
      FollowHyperlink(entry);
    }
  }
  LinkHistoryIndex = next;
}

namespace {

// The instruction keyword of a field type ("?" when it has none).
std::u16string KeywordOfType(uint8_t type) {
  // The first listed name with the type's id wins, except that index entries accept only "XE",
  // whatever other names share that id.
  for (int i = 0; i < FieldNameList.Count(); ++i) {
    if (ListItemId(FieldNameList, i) != type) continue;
    const std::string& name = FieldNameList[i];
    if (type == ftIndexEntry && name != "XE") continue;
    return Utf8ToUtf16(name);
  }
  return u"?";
}

bool IsLetterOrDigit(char16_t c) { return IsCharAlphaNumericW(c); }

// The characters of a paragraph (inline objects as one character each).
std::u16string ParChars(TDoc& doc, int32_t par) {
  std::u16string text;
  TTextRange r{};
  MakeRange(r, par, 0, par, DocCore(doc).GetParLength(par));
  // One character for each position makes a string index equal to a paragraph offset.
  // MarkAllIndexEntries relies on this when it turns a match into a text position.
  DocText(doc).GetMultiParText(r, 0, text);
  return text;
}

// An XE field of the instruction, an INDEX or a TOC field at the position
// already (fields ending there count).
bool IndexEntryBlocked(TDoc& doc, const TTextPos& pos, const std::u16string& instruction) {
  // Stays in force until the function returns, so that the lookup also reports fields ending
  // exactly at the position.
  TPushedMode inclusive(DocCore(doc), mfFieldEndInclusive);
  TTextRange at{};
  MakeRangeFromPositions(at, pos, pos);
  for (TField* f : DocFields(doc).GetFieldsInRange(at)) {
    if (f->Kind != fkField) continue;
    const bool holds = ComparePos(f->Range.Start.Pos, pos) <= 0 && ComparePos(pos, f->Range.End.Pos) <= 0;
    if (!holds) continue;
    // Only an identical instruction blocks an entry, so entries with different instructions can
    // share a place. An INDEX or TOC field blocks any entry.
    if (f->TypeId == ftIndexEntry && f->Code == instruction) return true;
    if (f->TypeId == ftIndex || f->TypeId == ftToc) return true;
  }
  return false;
}

TField* NewIndexEntry(TDoc& doc, const std::u16string& instruction) {
  TField* field = DocFields(doc).NewStoryField(fkField);
  field->TypeId = ftIndexEntry;
  field->Code = instruction;
  return field;
}

}  // namespace

// Puts an entry without any text of its own at the start of each selected range, or at the caret.
// An empty instruction does nothing.
void TDocFields::MarkIndexEntry(const std::u16string& instruction) {
  TDoc& doc = Doc();
  if (instruction.empty()) return;
  const std::vector<TTextRange> ranges = SelectedRanges(doc);
  // From the last range to the first, so that nothing is put in ahead of a range still waiting.
  // Each place needs its own field object.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
    InsertFieldMarks(doc, NewIndexEntry(doc, instruction), it->Start.Pos, 0, it->Start.Pos, INT_MAX);
  DocState(doc).SaveSelectionToPostActions();
}

// Pairs texts[k] with instructions[k] and ignores the surplus of the longer list. In each
// paragraph only the first whole-word, case-sensitive match of a text is considered.
void TDocFields::MarkAllIndexEntries(const std::vector<std::u16string>& texts,
                                     const std::vector<std::u16string>& instructions) {
  TDoc& doc = Doc();
  TTextRange scope{};
  DocText(doc).GetMainAndNotesRange(scope);
  const size_t count = std::min(texts.size(), instructions.size());
  for (size_t k = 0; k < count; ++k) {
    const std::u16string& word = texts[k];
    if (word.empty()) continue;
    const int32_t n = static_cast<int32_t>(word.size());
    // Word boundaries are checked only on a side where the text itself has a letter or digit. For
    // "C++" the character before the C matters, so "AC++" is passed over, but what follows the
    // last plus does not.
    const bool letterFirst = IsLetterOrDigit(word.front()), letterLast = IsLetterOrDigit(word.back());
    for (int32_t par = scope.Start.Pos.Par; par <= scope.End.Pos.Par && par < ParCount(); ++par) {
      const std::u16string text = ParChars(doc, par);
      const int32_t length = static_cast<int32_t>(text.size());
      if (length <= n) continue;
      // The strict bound leaves a character behind every match, so text[i + n] below can be read.
      // A text of 3 in a paragraph of 10 is tried at offsets 0 to 6.
      for (int32_t i = 0; i + n < length; ++i) {
        if (text.compare(i, n, word) != 0) continue;
        if (letterFirst && i > 0 && IsLetterOrDigit(text[i - 1])) continue;
        if (letterLast && IsLetterOrDigit(text[i + n])) continue;
        const TTextPos at = MakePos(par, i);
        if (!IndexEntryBlocked(doc, at, instructions[k]))
          InsertFieldMarks(doc, NewIndexEntry(doc, instructions[k]), at, 0, at, INT_MAX);
        // The first match settles the paragraph even if it was blocked. Running the same lists
        // again therefore does not move on to mark the second occurrence.
        break;
      }
    }
  }
  DocState(doc).SaveSelectionToPostActions();
}

void TDocFields::InsertFieldAtCaret(TField* field) {
  TDoc& doc = Doc();
  if (!field) return;
  // Both marks behind the codes at the caret: the start mark is the last
  // of them, so the end mark follows it at once.
  InsertFieldMarks(doc, field, DocSelection(doc).Caret.Pos, INT_MAX, DocSelection(doc).Caret.Pos, INT_MAX);
  DocState(doc).SaveSelectionToPostActions();
}

// Replaces the first selected range with a one-character placeholder, puts the field's marks
// around it and lets UpdateFields work out the result. Returns the new field, with the caret
// behind it.
TField* TDocFields::InsertField(uint8_t typeId, const std::u16string& arguments) {
  TDoc& doc = Doc();
  // Refused before anything is touched, so the selected text is still there when null comes back.
  if (typeId >= 96) return nullptr;
  // Must be exactly one character, because the start position below is taken as the caret offset
  // less one.
  const std::u16string placeholder = typeId == ftNumWords ? u"a" : u"?";
  if (DocSelection(doc).HasSelection())
    DocText(doc).DeleteSelection(nullptr, DocSelection(doc).Selection->GetItem(0)->Start.Pos,
                                 DocSelection(doc).Selection->GetItem(0)->End.Pos, 0);
  DocFormats(doc).GetTypingFormat(DocSelection(doc).Caret.Pos, true);
  DocText(doc).InsertPlainText(placeholder, DocSelection(doc).Caret.Pos, 0);
  if (DocSelection(doc).Selection) DocSelection(doc).Selection->Reset();
  // The insertion leaves the caret behind the placeholder: put in at offset 7, it leaves the caret
  // at 8, so the field covers 7 to 8.
  const TTextPos end = DocSelection(doc).Caret.Pos;
  const TTextPos start = MakePos(end.Par, end.Offset - 1);
  TField* field = DocFields(doc).NewStoryField(fkField);
  field->TypeId = typeId;
  field->Code = KeywordOfType(typeId);
  if (!arguments.empty()) field->Code += u" " + arguments;
  // The reverse of the indexes used for bookmarks: the start mark goes behind the codes at its
  // place and the end mark before those at its place. The field thus sits tightly round the
  // placeholder, inside marks already there.
  InsertFieldMarks(doc, field, start, INT_MAX, end, 0);
  TTextRange range{};
  MakeRangeFromPositions(range, start, end);
  TFieldTypeSet types;
  types.set(typeId);
  // Limited to this range and this type, so fields elsewhere are not updated along with it.
  UpdateFields(doc, nullptr, &range, types);
  // The end is read afresh because the result may differ in length from the placeholder, which
  // makes the earlier end position stale.
  DocSelection(doc).Caret = TCaretPos{GetFieldRangePtr(field)->End.Pos, 0, 0};
  DocState(doc).SaveSelectionToPostActions();
  return field;
}

// Removes the TOC field and the PAGEREF and HYPERLINK fields starting inside it, leaving their
// text in place. Null means the TOC at the caret or selection.
void TDocFields::RemoveTocField(TField* toc) {
  if (!toc) {
    TTextRange unused{};
    toc = FindFieldAtCaret(&unused, ftToc);
  }
  if (!toc || toc->Kind != fkField || toc->TypeId != ftToc || !IsInText(Doc(), toc)) return;
  const TTextRange range = *GetFieldRangePtr(toc);
  // Collected first, because every RemoveField changes the set of fields being walked. The start
  // test leaves out fields that overlap the table but begin before it, such as a link around the
  // whole of it.
  std::vector<TField*> inside;
  for (TField* f : GetFieldsInRange(range))
    if (f->Kind == fkField && (f->TypeId == ftPageRef || f->TypeId == ftHyperlink) &&
        ComparePos(f->Range.Start.Pos, range.Start.Pos) >= 0 && ComparePos(f->Range.Start.Pos, range.End.Pos) < 0)
      inside.push_back(f);
  for (auto it = inside.rbegin(); it != inside.rend(); ++it) RemoveField(*it);
  RemoveField(toc);
  DocState(Doc()).SaveSelectionToPostActions();
}

// Looks at the caret, or at the start of the first selected range when the caret lies outside all
// of them. A caret on the edge of a range counts as inside.
TField* TDocFields::FindFieldAtCaret(TTextRange* range, uint8_t typeId) {
  TDoc& doc = Doc();
  TTextPos pos = DocSelection(doc).Caret.Pos;
  if (DocSelection(doc).Selection && DocSelection(doc).Selection->Count() > 0 &&
      !IsEmptyRange(*DocSelection(doc).Selection->GetItem(0))) {
    bool inside = false;
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count() && !inside; ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      inside = ComparePos(r.Start.Pos, pos) <= 0 && ComparePos(pos, r.End.Pos) <= 0;
    }
    if (!inside) pos = DocSelection(doc).Selection->GetItem(0)->Start.Pos;
  }
  // The plain lookup comes first, so that where two fields meet, the one beginning at the position
  // is preferred to the one ending there.
  TField* field = FindFieldAt(pos, range, nullptr, typeId, fkField);
  if (!field) {
    // A caret right behind a field still finds it.
    TPushedMode inclusive(*this, mfFieldEndInclusive);
    field = FindFieldAt(pos, range, nullptr, typeId, fkField);
  }
  return field;
}

namespace {

// The underline kind and colour that a link's text takes when the link
// goes: those of the character before it, else of the one behind it, and
// those of the paragraph style when the link is the whole paragraph.
TCharFormat SurroundingLinkFormat(TDoc& doc, const TTextRange& link) {
  TPushedMode raw(DocCore(doc), mfIgnoreFieldResults);
  const int32_t par = link.Start.Pos.Par;
  // Characters are counted from 1 here while offsets count from 0, so for a link starting at
  // offset 5 character 5 is the one just before it. Behind a link ending at offset 9 the next
  // character is 10, hence the + 1 below.
  if (link.Start.Pos.Offset > 0) return DocFormats(doc).GetParCharFormat(par, link.Start.Pos.Offset);
  const int32_t last = DocCore(doc).GetParLength(link.End.Pos.Par) - 1;
  if (link.End.Pos.Offset < last) return DocFormats(doc).GetParCharFormat(link.End.Pos.Par, link.End.Pos.Offset + 1);
  // Reached when no neighbour is left to copy from. The style chain is laid over the default
  // format, which stands alone if the style index is not valid.
  TCharFormat format = GetDefaultCharFormat();
  const int32_t style = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle);
  if (DocFormats(doc).Styles && DocFormats(doc).Styles->IsValidIndex(style))
    ApplyStyleChain(*DocFormats(doc).Styles->Style(style), &format, nullptr, 0);
  return format;
}

// The hyperlinks that the selection (or the caret) touches.
std::vector<TField*> SelectedHyperlinks(TDoc& doc) {
  std::vector<TField*> links;
  if (DocSelection(doc).HasSelection()) {
    DocFields(doc).CollectFields(DocSelection(doc).Selection, nullptr, links, ftHyperlink, fkField);
  } else {
    TTextRange unused{};
    if (TField* link = DocFields(doc).FindFieldAtCaret(&unused, ftHyperlink)) links.push_back(link);
  }
  // Text order lets callers change the links from the last to the first by walking the list in
  // reverse.
  std::sort(links.begin(), links.end(), [&doc](TField* a, TField* b) {
    return ComparePos(DocFields(doc).GetFieldRangePtr(a)->Start.Pos, DocFields(doc).GetFieldRangePtr(b)->Start.Pos) < 0;
  });
  return links;
}

// Reset leaves one item at index 0, which is overwritten; the other ranges are inserted behind it.
// An empty list leaves the selection as Reset made it.
void RestoreSelection(TDoc& doc, const TCaretPos& caret, const std::vector<TTextRange>& ranges) {
  DocSelection(doc).Caret = caret;
  if (!DocSelection(doc).Selection) return;
  DocSelection(doc).Selection->Reset();
  if (ranges.empty()) return;
  *DocSelection(doc).Selection->GetItem(0) = ranges[0];
  for (size_t i = 1; i < ranges.size(); ++i) DocSelection(doc).Selection->Insert(static_cast<int32_t>(i), ranges[i]);
}

// Unlike SelectedRanges this keeps empty ranges and does not add the caret, so RestoreSelection
// can put back exactly what was there.
std::vector<TTextRange> SelectionRanges(TDoc& doc) {
  std::vector<TTextRange> ranges;
  if (DocSelection(doc).Selection)
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      ranges.push_back(*DocSelection(doc).Selection->GetItem(i));
  return ranges;
}

}  // namespace

// Takes off the link and its look but keeps its text. Null means the link at the caret or
// selection; fields that are not hyperlinks are ignored.
void TDocFields::RemoveHyperlink(TField* link) {
  TDoc& doc = Doc();
  if (!link) {
    TTextRange unused{};
    link = FindFieldAtCaret(&unused, ftHyperlink);
  }
  if (!link || link->Kind != fkField || link->TypeId != ftHyperlink || !IsInText(doc, link)) return;
  // The range and the surrounding format are taken before RemoveField, since they depend on the
  // link's marks, and are used after it.
  const TTextRange range = *GetFieldRangePtr(link);
  const TCharFormat around = SurroundingLinkFormat(doc, range);
  RemoveField(link);
  if (!IsEmptyRange(range)) {
    // Only underline and colour are set; everything else stays undefined, so bold or font size
    // within the link text survives.
    TCharFormat change = UndefinedCharFormat();
    change[cpUnderline] = around[cpUnderline];
    change[cpColor] = around[cpColor];
    // Saved around FormatFont, so that the caret and selection come out as they went in.
    const TCaretPos caret = DocSelection(doc).Caret;
    const std::vector<TTextRange> ranges = SelectionRanges(doc);
    DocFormats(doc).FormatFont(nullptr, &range, change, 0);
    RestoreSelection(doc, caret, ranges);
  }
  DocState(doc).SaveSelectionToPostActions();
}

void TDocFields::RemoveSelectedHyperlinks() {
  // The list is complete before the first removal, so removing one link cannot change which others
  // are found.
  const std::vector<TField*> links = SelectedHyperlinks(Doc());
  for (auto it = links.rbegin(); it != links.rend(); ++it) RemoveHyperlink(*it);
}

void TDocFields::InsertHyperlink(const std::u16string& instruction, const std::u16string& shownText) {
  TDoc& doc = Doc();
  if (instruction.empty()) return;
  // Links already touched by the selection go first, so that the new ones do not end up nested
  // with them. The ranges are read only afterwards.
  for (TField* link : SelectedHyperlinks(doc)) RemoveField(link);
  std::vector<TTextRange> ranges = SelectedRanges(doc);
  TCharFormat linkFormat = UndefinedCharFormat();
  linkFormat[cpUnderline] = static_cast<int32_t>(EditOptions.HLinkULine);
  // Keeps the low 24 bits, so a value of 0x120000FF is applied as 0x0000FF.
  linkFormat[cpColor] = static_cast<int32_t>(EditOptions.HLinkColor & 0xFFFFFF);
  TTextPos lastEnd{};
  bool first = true;
  // From the last range to the first, because replacing text would shift the positions of ranges
  // behind it.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    TTextRange target = *it;
    // New text is put in when some was given or when there is nothing selected to carry the link,
    // and then the instruction itself is shown. Selected text without a shownText stays as it is.
    if (IsEmptyRange(target) || !shownText.empty()) {
      const std::u16string text = shownText.empty() ? instruction : shownText;
      TPushedMode keepMarks(*this, mfKeepBookmarksOnDelete);
      TScopedOptionBits noAutoFormat(EditOptions.Flags, 0, 0x20);
      DocText(doc).ReplaceRange(target.Start.Pos, target.End.Pos, text, 0);
      // ReplaceRange leaves the caret behind the new text, which gives the link's new end.
      target.End.Pos = DocSelection(doc).Caret.Pos;
    }
    TField* field = DocFields(doc).NewStoryField(fkField);
    field->TypeId = ftHyperlink;
    field->Code = instruction;
    InsertFieldMarks(doc, field, target.Start.Pos, INT_MAX, target.End.Pos, INT_MAX);
    if (!IsEmptyRange(target)) DocFormats(doc).FormatFont(nullptr, &target, linkFormat, 0);
    if (first) lastEnd = GetFieldRangePtr(field)->End.Pos;
    first = false;
  }
  if (DocSelection(doc).Selection) DocSelection(doc).Selection->Reset();
  DocSelection(doc).Caret = TCaretPos{lastEnd, 0, 0};
  DocState(doc).SaveSelectionToPostActions();
}

// Replaces the shown text of each touched link with its address, bookmark included. Links that
// already show it, or have neither part, are passed over.
void TDocFields::ShowLinkAddresses() {
  TDoc& doc = Doc();
  const std::vector<TField*> links = SelectedHyperlinks(doc);
  const TCaretPos caret = DocSelection(doc).Caret;
  const std::vector<TTextRange> ranges = SelectionRanges(doc);
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    TField* link = *it;
    const TTextRange range = *GetFieldRangePtr(link);
    const THyperlinkParts parts = ParseHyperlinkField(link->Code);
    const std::u16string address = AppendBookmarkAnchor(parts.Address, parts.Bookmark);
    std::u16string shown;
    DocText(doc).GetMultiParText(range, 0, shown);
    if (shown == address || address.empty()) continue;
    const int story = GetStoryOfPar(range.End.Pos.Par);
    TField* body =
        story == stFootnotes || story == stEndnotes ? FindFieldOfKindAt(range.Start.Pos, fkNoteBody) : nullptr;
    // A link in a footnote or endnote that runs to the end of the note's last paragraph is not
    // replaced. The user gets a message, and the loop goes on with the other links.
    if (body && range.End.Pos.Par >= GetFieldRangePtr(body)->End.Pos.Par &&
        range.End.Pos.Offset >= GetParLength(range.End.Pos.Par)) {
      ShowMessageBox(Txt(txtLinkHoldsNoteEnd), mkInformation, mbOK);
      continue;
    }
    // These modes end with each pass of the loop, so they cover only the replacement of this one
    // link's result.
    TPushedMode keepLanguage(*this, mfKeepLanguage);
    TPushedMode keepLink(*this, mfKeepHyperlinkOnReplace);
    TPushedMode keepMarks(*this, mfKeepBookmarksOnDelete);
    ReplaceFieldResult(doc, link, address);
  }
  RestoreSelection(doc, caret, ranges);
  DocState(doc).SaveSelectionToPostActions();
}

// Finds links to bookmarks that do not exist and offers to select them. Links with an address are
// not tested. The list is returned whatever the user answers; only a yes changes the selection.
std::vector<TField*> TDocFields::CheckBrokenLinks() {
  TDoc& doc = Doc();
  RebuildFieldIndex();
  std::vector<TField*> broken;
  const int32_t footerStart = StoryStart(stHeadersFooters);
  for (TField* f : FieldIndex->Fields) {
    if (f->Kind != fkField || f->TypeId != ftHyperlink) continue;
    // Skips every link from the first header or footer paragraph on, but only when the document
    // has such paragraphs.
    if (StoryCounts[stHeadersFooters] > 0 && f->Range.Start.Pos.Par >= footerStart) continue;
    const THyperlinkParts parts = ParseHyperlinkField(f->Code);
    if (parts.Address.empty() && !parts.Bookmark.empty() && !BookmarkExists(parts.Bookmark)) broken.push_back(f);
  }
  if (broken.empty()) return broken;
  if (ShowOptionalMessage(Txt(txtOptSelectBrokenHyperlinks), mkConfirm, 31) != idYes) return broken;
  if (DocSections(doc).EditedHeaderFooter) GetDocViewService().LeaveHeaderFooterEditing(doc);
  if (DocSelection(doc).Selection) {
    DocSelection(doc).Selection->Reset();
    // Reset leaves item 0 in place, so the first link overwrites it and only the later ones are
    // added. Normalize then runs once over the complete set.
    for (size_t i = 0; i < broken.size(); ++i) {
      const TTextRange& r = *GetFieldRangePtr(broken[i]);
      if (i == 0)
        *DocSelection(doc).Selection->GetItem(0) = r;
      else
        DocSelection(doc).Selection->Add(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset);
    }
    DocSelection(doc).Selection->Normalize();
  }
  {
    // The braces end this mode before ScrollCaretIntoView, so only the caret assignment runs under
    // it.
    TPushedMode noWindowUpdate(*this, mfNoWindowUpdate);
    DocSelection(doc).Caret = TCaretPos{GetFieldRangePtr(broken.front())->Start.Pos, 0, 0};
  }
  DocSelection(doc).ScrollCaretIntoView(0);
  return broken;
}

// Works in two ways: with a list it removes the locked fields in it, skipping null and other
// kinds; without one it locks each non-empty range of the selection.
void LockSelection(TDoc& doc, const std::vector<TField*>* unlock) {
  if (unlock) {
    for (TField* field : *unlock)
      if (field && field->Kind == fkLocked) DocFields(doc).RemoveField(field);
    return;
  }
  std::vector<TTextRange> ranges;
  if (DocSelection(doc).Selection)
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
      if (!IsEmptyRange(*DocSelection(doc).Selection->GetItem(i)))
        ranges.push_back(*DocSelection(doc).Selection->GetItem(i));
  if (ranges.empty()) return;
  // Ranges selected backwards are turned round, since the marks and the comparisons below expect
  // the start to come first.
  for (TTextRange& range : ranges)
    if (ComparePos(range.End.Pos, range.Start.Pos) < 0) std::swap(range.Start, range.End);
  // Ranges locked already, exactly as they are.
  std::vector<TTextRange> locked;
  // Taken before any new lock is put in. Only a range with exactly the same ends counts as locked
  // already; one that merely overlaps still gets its own field.
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkLocked)
      locked.push_back(*DocFields(doc).GetFieldRangePtr(DocFields(doc).GetField(i)));
  const TCaretPos caret = DocSelection(doc).Caret;
  bool caretInside = false;
  for (const TTextRange& range : ranges) {
    // Checked before the skip below, so a caret in a range that was locked earlier also stays put.
    if (ComparePos(caret.Pos, range.Start.Pos) >= 0 && ComparePos(caret.Pos, range.End.Pos) <= 0) caretInside = true;
    const bool already = std::any_of(locked.begin(), locked.end(), [&](const TTextRange& r) {
      return r.Start.Pos == range.Start.Pos && r.End.Pos == range.End.Pos;
    });
    if (already) continue;
    TField* field = DocFields(doc).NewStoryField(fkLocked);
    InsertFieldMarks(doc, field, range.Start.Pos, 0, range.End.Pos, INT_MAX);
  }
  TPostActions& post = DocState(doc).GetPostActions();
  // Once locked, the selection collapses to an empty range at the caret, which moves to the start
  // of the first range if it was in none of them.
  post.Caret = caretInside ? caret : TCaretPos{ranges.front().Start.Pos, 0, 0};
  post.Selection->Reset();
  MakeEmptyRange(*post.Selection->GetItem(0), post.Caret.Pos.Par, post.Caret.Pos.Offset);
}

// The slots are shared by all documents. An index out of range is clamped, so -1 gives slot 0;
// callers that must tell such an index apart have to check it first, as SetFastNavMark does.
TFastNavSlot& FastNavSlot(int32_t index) {
  static TFastNavSlot slots[FastNavSlotCount];
  return slots[std::clamp(index, 0, FastNavSlotCount - 1)];
}

TFastNavReturn& FastNavReturn() {
  static TFastNavReturn point;
  return point;
}

void ClearFastNavReturn() { FastNavReturn() = TFastNavReturn{}; }

namespace {

// A bookmark of the document, hidden ones and those just put in included,
// has the name.
bool BookmarkNameTaken(TDoc& doc, const std::u16string& name) {
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkBookmark && DocFields(doc).GetField(i)->Code == name) return true;
  return false;
}

}  // namespace

// Refills the slot with hidden bookmarks, one for each selected range or one at the caret.
// Clearing the slot only empties its list; bookmarks it held before stay in the document. A slot
// number out of range does nothing.
void SetFastNavMark(TDoc& doc, int32_t slot) {
  if (slot < 0 || slot >= FastNavSlotCount) return;
  TPushedMode placing(DocCore(doc), mfNoSpellRestart);
  TFastNavSlot& target = FastNavSlot(slot);
  target.Doc = &doc;
  target.Marks.clear();
  // The number is not raised after use: the mark just put in makes its name taken, so the next
  // search moves on. With "__fastnav1" and "__fastnav2" present, two ranges get 3 and 4.
  int32_t number = 1;
  for (const TTextRange& range : SelectedRanges(doc)) {
    while (BookmarkNameTaken(doc, u"__fastnav" + Utf8ToUtf16(std::to_string(number)))) ++number;
    TField* mark = DocFields(doc).NewStoryField(fkBookmark);
    mark->Code = u"__fastnav" + Utf8ToUtf16(std::to_string(number));
    mark->Flags = FastNavMarkFlags;
    TTextPos start = range.Start.Pos, end = range.End.Pos;
    if (ComparePos(end, start) < 0) std::swap(start, end);
    InsertFieldMarks(doc, mark, start, 0, end, INT_MAX);
    target.Marks.push_back(mark);
  }
  DocState(doc).SaveSelectionToPostActions();
}
