// The fields facet of a document (see DocumentCore.h): the field index
// and its queries, bookmarks, index entries and locked ranges, and the
// bookmark, field and hyperlink operations of the editing layer
// (document/editing/fields/) with the link history.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/doc/DocumentCore.h"
#include "platform/base/Object.h"

class TCompoundFragment;
class TField;
struct TFieldIndexState;

// A set of field type ids (0 to 95).
using TFieldTypeSet = std::bitset<96>;

class TDocFields : public virtual TDocCore {
 public:
  // ---- Field index (document/model/objects/FieldIndex.cpp).  Where the
  // fields are is read from their marks; the index is rebuilt lazily
  // (mfFieldIndexDirty) and every query rebuilds it first.
  void RebuildFieldIndex();
  // Rebuilds only the positions of the paragraphs first..last (last
  // INT32_MAX: to the end) at the next query, when no mark was added or
  // removed.
  void MarkFieldPositionsDirty(int32_t first, int32_t last);
  const TTextRange* GetFieldRangePtr(TField* field);
  void GetFieldRange(TField* field, TTextRange& range);
  int32_t FieldCount();
  TField* GetField(int32_t index);
  // The fields overlapping the range and those open around its ends.
  std::vector<TField*> GetFieldsInRange(const TTextRange& range);
  // The innermost field at the position (kind 255: fields, note marks and
  // anchors; type 255: any type); range, when given, receives its range.
  TField* FindFieldAt(const TTextPos& pos, TTextRange* range, const TFieldTypeSet* excluded, uint8_t typeId,
                      uint8_t kind);
  TField* FindFieldOfTypeAt(const TTextPos& pos, uint8_t typeId);
  TField* FindFieldOfKindAt(const TTextPos& pos, uint8_t kind);
  // Adds each field of the kind and type overlapping any range, once.
  void CollectFields(const TCompoundFragment* fragment, const TTextRange* range, std::vector<TField*>& list,
                     uint8_t typeId, uint8_t kind);
  bool HeaderFooterHasFieldOf(const TFieldTypeSet& types);

  // The XE fields in document order (or sorted by instruction when the
  // general options ask).
  const std::vector<TField*>& GetIndexEntries();
  // Bookmarks: the names in document order (alphabetical when the general
  // options ask), lookups without regard to case.
  std::vector<std::u16string> GetBookmarkNames();
  TField* FindBookmark(std::u16string_view name);
  bool BookmarkExists(std::u16string_view name);
  // A free bookmark name made from the text of the range.
  void SuggestBookmarkName(const TTextRange& range, std::u16string& name);
  // The ranges of the locked fields, normalised.
  const TCompoundFragment& GetLockedRanges();

  std::unique_ptr<TFieldIndexState> FieldIndex;
  // ---- Bookmark, field and hyperlink operations and the link history (the
  // editing layer: document/editing/fields/).  The changes run inside an
  // open operation and record their marks and instructions there.
  // A bookmark of the name over every selected range (a point bookmark at
  // the caret without a selection), after removing the bookmark that bears
  // the name already: the first range takes the name, each further range
  // the name and "_2", "_3", ... (the first free number).  Start marks go
  // before the marks already at their place, end marks after them.
  // Returns the first new bookmark (nil for an empty name).
  TField* AddBookmark(const std::u16string& name);
  // Takes a field's marks out of the text (its text stays).
  void RemoveField(TField* field);
  // Removes the bookmark of the name; nothing for an unknown name.
  void RemoveBookmark(std::u16string_view name);
  // A field's new instruction; for a bookmark a new name, which takes the
  // place of another bookmark that bore it.
  void EditFieldCode(TField* field, const std::u16string& code);
  // Moves the caret to the bookmark's start, selecting its range when
  // asked; a field given is recorded in the link history.  The bookmark
  // becomes the current one.  False for an unknown name.
  bool GoToBookmark(std::u16string_view name, bool select, TField* link);
  // The first bookmark after the selection (or caret), the last before
  // it; both wrap round and do nothing without bookmarks.
  void GoToNextBookmark();
  void GoToPreviousBookmark();
  // A link without an address goes to its bookmark; an address opens
  // through the hyperlink opener, a relative one resolved against the
  // document's folder, a web address with "#" and the bookmark appended.
  void FollowHyperlink(TField* field);
  void PushLinkHistory(TField* field);
  void ForgetField(TField* field);
  void LinkHistoryBack();
  // Steps forward through the history to the next entry that is still in
  // the document; with mfFollowingLinkHistory set it is followed.
  void LinkHistoryForward();
  // Index entries: code 30 puts an empty XE field of the instruction at the
  // start of every selected range (or the caret); code 31 marks the first
  // whole-word occurrence of each text in every paragraph of the main text
  // and the notes with the matching instruction.
  void MarkIndexEntry(const std::u16string& instruction);
  void MarkAllIndexEntries(const std::vector<std::u16string>& texts, const std::vector<std::u16string>& instructions);
  // Code 39: an empty field at the caret, innermost among the marks there.
  void InsertFieldAtCaret(TField* field);
  // Code 40: a field of the type (its keyword, a blank and the arguments
  // when given) around a placeholder typed at the caret, then updated.
  TField* InsertField(uint8_t typeId, const std::u16string& arguments);
  // Code 38: the table of contents field and the PAGEREF and HYPERLINK
  // fields that start inside it lose their marks (their text stays).
  void RemoveTocField(TField* toc);
  // The innermost field of the type at the caret (at the first selected
  // range's start when the caret lies outside the selection).
  TField* FindFieldAtCaret(TTextRange* range, uint8_t typeId);
  // Hyperlinks: code 33 removes one (its text takes the underline and the
  // colour around it), 34 every one of the selection, 35 makes links over
  // the selected ranges (or a typed text), 36 shows their addresses.
  void RemoveHyperlink(TField* link);
  void RemoveSelectedHyperlinks();
  void InsertHyperlink(const std::u16string& instruction, const std::u16string& shownText);
  void ShowLinkAddresses();
  // Links without an address whose bookmark no longer exists; with the
  // user's consent they become the selection.
  std::vector<TField*> CheckBrokenLinks();
  std::vector<TField*> LinkHistory;
  int32_t LinkHistoryIndex = -1;
  // Every field of the list (last first) gets the type and the instruction
  // made of the type's field name, a space and its argument text (the bare
  // name for an empty text).
  void ChangeFieldProps(const std::vector<TField*>& fields, uint8_t type, const std::vector<std::u16string>& arguments);

  // ---- Story fields (document/model/stories/).  Header and footer
  // containers, note references, note bodies and note numbers, bookmarks
  // and the other fields of the text are fields that the document owns
  // from their making to its end, so undo records may keep them while
  // their marks are out of the text.
  TField* NewStoryField(uint8_t kind);
  std::vector<std::unique_ptr<TObject>> StoryFields;

 protected:
  // The index state is the field index unit's (FieldIndex.h).
  TDocFields();
  ~TDocFields();
};
