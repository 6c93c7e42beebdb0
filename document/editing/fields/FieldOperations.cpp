// Bookmarks, field marks and instructions, and following hyperlinks with
// their history.
#include "document/editing/fields/FieldOperations.h"

#include <algorithm>
#include <climits>

#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/Document.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/files/UrlUtils.h"
#include "platform/base/SysUtils.h"

namespace {

THyperlinkOpener Opener = nullptr;

void OpenTarget(const std::string& target) {
  if (Opener)
    Opener(target);
  else
    OpenHyperlink(target);
}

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
  auto* record = new TInsDelFieldOperation(doc, 0, field);
  record->StartPos = start;
  record->StartMarkIndex = startIndex;
  record->EndPos = end;
  record->EndMarkIndex = endIndex;
  record->ExecuteAndRecord();
  doc.SetMode(mfFieldIndexDirty, true);
}

// The ranges of the selection, or the caret as one empty range.
std::vector<TTextRange> SelectedRanges(TDoc& doc) {
  std::vector<TTextRange> ranges;
  if (doc.Selection)
    for (int32_t i = 0; i < doc.Selection->Count(); ++i)
      if (!IsEmptyRange(*doc.Selection->GetItem(i))) ranges.push_back(*doc.Selection->GetItem(i));
  if (ranges.empty()) {
    TTextRange caret{};
    MakeRangeFromPositions(caret, doc.Caret.Pos, doc.Caret.Pos);
    ranges.push_back(caret);
  }
  return ranges;
}

// The field's marks are in the text.
bool IsInText(TDoc& doc, TField* field) {
  for (int32_t i = 0; i < doc.FieldCount(); ++i)
    if (doc.GetField(i) == field) return true;
  return false;
}

}  // namespace

void SetHyperlinkOpener(THyperlinkOpener opener) { Opener = opener; }

std::string ResolveLinkTarget(const std::string& target, const std::string& documentPath) {
  if (target.empty() || target[0] == '/' || (IsWebAddress(target) && !IsDotRelative(target)) ||
      StartsWithNoCaseAscii(target, "file:") || StartsWithNoCaseAscii(target, "mailto:"))
    return target;
  const size_t slash = documentPath.rfind('/');
  if (slash == std::string::npos) return target;
  std::string relative = target;
  while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
  return documentPath.substr(0, slash + 1) + relative;
}

TField* TDoc::AddBookmark(const std::u16string& name) {
  if (name.empty()) return nullptr;
  if (TField* old = FindBookmark(name)) RemoveField(old);
  TField* first = nullptr;
  int number = 2;
  for (const TTextRange& range : SelectedRanges(*this)) {
    std::u16string fieldName = name;
    if (first) {
      while (BookmarkExists(name + u"_" + Utf8ToUtf16(std::to_string(number)))) ++number;
      fieldName = name + u"_" + Utf8ToUtf16(std::to_string(number++));
    }
    TField* field = NewStoryField(fkBookmark);
    field->Code = fieldName;
    InsertFieldMarks(*this, field, range.Start.Pos, 0, range.End.Pos, INT_MAX);
    if (!first) first = field;
  }
  SaveSelectionToPostActions();
  return first;
}

void TDoc::RemoveField(TField* field) {
  if (!field || !IsInText(*this, field)) return;
  const TTextRange* range = GetFieldRangePtr(field);
  auto* record = new TInsDelFieldOperation(*this, 1, field);
  record->StartPos = range->Start.Pos;
  record->EndPos = range->End.Pos;
  record->ExecuteAndRecord();
  SetMode(mfFieldIndexDirty, true);
  if (CurrentBookmark == field) CurrentBookmark = nullptr;
}

void TDoc::RemoveBookmark(std::u16string_view name) { RemoveField(FindBookmark(name)); }

void TDoc::EditFieldCode(TField* field, const std::u16string& code) {
  if (!field || field->Code == code) return;
  if (field->Kind == fkBookmark) {
    if (code.empty()) return;
    TField* other = FindBookmark(code);
    if (other && other != field) RemoveField(other);
  }
  (new TEditFieldOperation(*this, field, code))->ExecuteAndRecord();
  SetMode(mfFieldIndexDirty, true);
}

bool TDoc::GoToBookmark(std::u16string_view name, bool select, TField* link) {
  TField* bookmark = FindBookmark(name);
  if (!bookmark) return false;
  const TTextRange range = *GetFieldRangePtr(bookmark);
  if (Selection) {
    Selection->Reset();
    if (select) *Selection->GetItem(0) = range;
  }
  Caret = TCaretPos{range.Start.Pos, 0, 0};
  if (link) PushLinkHistory(link);
  CurrentBookmark = bookmark;
  return true;
}

void TDoc::GoToNextBookmark() {
  RebuildFieldIndex();
  const std::vector<TField*>& marks = FieldIndex->Bookmarks;
  if (marks.empty()) return;
  const std::vector<TTextRange> ranges = SelectedRanges(*this);
  const TTextPos from = ranges.front().End.Pos;
  TField* target = marks.front();
  for (TField* mark : marks)
    if (ComparePos(GetFieldRangePtr(mark)->Start.Pos, from) > 0) {
      target = mark;
      break;
    }
  GoToBookmark(target->Code, false, nullptr);
}

void TDoc::GoToPreviousBookmark() {
  RebuildFieldIndex();
  const std::vector<TField*>& marks = FieldIndex->Bookmarks;
  if (marks.empty()) return;
  const std::vector<TTextRange> ranges = SelectedRanges(*this);
  const TTextPos from = ranges.front().Start.Pos;
  TField* target = marks.back();
  for (auto it = marks.rbegin(); it != marks.rend(); ++it)
    if (ComparePos(GetFieldRangePtr(*it)->End.Pos, from) < 0) {
      target = *it;
      break;
    }
  GoToBookmark(target->Code, false, nullptr);
}

void TDoc::FollowHyperlink(TField* field) {
  if (!field) return;
  const THyperlinkParts parts = ParseHyperlinkField(field->Code);
  if (parts.Address.empty()) {
    if (!parts.Bookmark.empty()) GoToBookmark(parts.Bookmark, false, field);
    return;
  }
  const std::string address = Utf16ToUtf8(parts.Address);
  if (!IsWebAddress(address) || IsDotRelative(address) || StartsWithNoCaseAscii(address, "file:")) {
    // Local targets: relative ones against the document's folder, never
    // through the process's current folder.
    OpenTarget(ResolveLinkTarget(address, FilePath));
    return;
  }
  OpenTarget(Utf16ToUtf8(AppendBookmarkAnchor(parts.Address, parts.Bookmark)));
}

void TDoc::PushLinkHistory(TField* field) {
  if (!field || Mode(mfFollowingLinkHistory)) return;
  if (LinkHistoryIndex >= 0 && LinkHistoryIndex < static_cast<int32_t>(LinkHistory.size()) &&
      LinkHistory[LinkHistoryIndex] == field)
    return;
  ++LinkHistoryIndex;
  LinkHistory.resize(LinkHistoryIndex);
  LinkHistory.push_back(field);
}

void TDoc::ForgetField(TField* field) {
  for (int32_t i = static_cast<int32_t>(LinkHistory.size()) - 1; i >= 0; --i)
    if (LinkHistory[i] == field) {
      LinkHistory.erase(LinkHistory.begin() + i);
      if (i <= LinkHistoryIndex) --LinkHistoryIndex;
    }
}

void TDoc::LinkHistoryBack() {
  while (LinkHistoryIndex >= 0 && !IsInText(*this, LinkHistory[LinkHistoryIndex])) --LinkHistoryIndex;
  if (LinkHistoryIndex < 0) return;
  const TTextRange range = *GetFieldRangePtr(LinkHistory[LinkHistoryIndex]);
  if (Selection) Selection->Reset();
  Caret = TCaretPos{range.Start.Pos, 0, 0};
  --LinkHistoryIndex;
}
