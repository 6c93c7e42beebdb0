// The lists facet of a document (see DocumentCore.h): the list
// definitions it owns, the list of each paragraph, the numbering pass of the
// labels, and the list operations of the editing layer
// (document/editing/lists/), which run inside an open operation.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/model/doc/DocumentCore.h"
#include "document/model/lists/AutoList.h"

class TCompoundFragment;

class TDocLists : public virtual TDocCore {
 public:
  // ---- Lists (document/model/lists/): the list definitions of the
  // document, the list of a paragraph and the numbering of list labels.
  // Takes a definition into the document's lists (its document becomes
  // this one); returns it.
  TAutoList* AddAutoList(std::unique_ptr<TAutoList> list);
  int32_t AutoListCount() const { return static_cast<int32_t>(AutoLists.size()); }
  TAutoList* GetAutoList(int32_t index) const;
  // -1 when the definition is not one of this document's.
  int32_t IndexOfAutoList(const TAutoList* list) const;
  // The list a paragraph belongs to (nil: none) and its list level (0 when
  // undefined).
  TAutoList* GetParList(int32_t par) const;
  int32_t GetParListLevel(int32_t par) const;
  // Puts a paragraph into a list at a level, or out of any list (nil), as a
  // reader does: not undoable; the labels become out of date.
  void SetParList(int32_t par, TAutoList* list, int32_t level);
  // The text of one number in a number type, ordinals and words in the
  // language of the paragraph's end.
  std::u16string ListNumberText(int32_t par, int32_t number, int32_t type) const;
  // The sample label of a level (multi-level list) or of row n of a simple
  // list, as the list dialogs draw it; numbers, when given, receives each
  // number text with the level it stands for.
  void ExpandLevelSample(const TAutoList& list, int32_t levelOrRow, std::u16string& text,
                         std::vector<std::pair<std::u16string, int32_t>>* numbers = nullptr) const;
  // Copies of every definition, in order, and their return: each copy is
  // assigned back to the definition at its index.
  std::vector<std::unique_ptr<TAutoList>> SaveAutoLists() const;
  void RestoreAutoLists(std::vector<std::unique_ptr<TAutoList>> saved);
  // The numbering pass of the model: every paragraph of every story gets
  // its label level, label number and label text; label paragraphs whose
  // text or indents changed lose their layout (the layout's
  // UpdateListLabels lays them out again).  Clears mfListLabelsStale.
  void RenumberListLabels();
  // A paragraph's label text as other text shows it: its numbered label
  // without the follow character, and a space when the paragraph holds
  // text; empty for bullets and paragraphs without a list.
  std::u16string GetListLabelText(int32_t par);

  // List operations (the editing layer: document/editing/lists/).  The
  // routines of operation codes 51 to 58 run inside an open operation and
  // change paragraphs, text and definitions only through recorded undo
  // records.  Working sets are the selection, or the caret's paragraph.
  // The paragraphs of a list in index order (scope 3: the header and
  // footer story only; 0: the stories before it; else all): one
  // whole-paragraph range each; no range when it has none.  Acquired:
  // give it back with ReleaseFragment.
  TCompoundFragment* GetListParagraphs(const TAutoList* list, int scope);
  // Some style's paragraph format names the list.
  bool IsStyleList(const TAutoList* list) const;
  // The list has paragraphs and each of them (at the level, unless the list
  // is simple or the level negative) lies in the selection.
  bool IsListSelected(const TAutoList* list, int32_t level);
  bool InSameList(int32_t a, int32_t b) const;
  // For each level: the paragraph format common to the list's paragraphs
  // of that level (style, list and level undefined) and the properties of
  // their paragraph marks that differ from a uniform value of their text.
  void GetListLevelFormats(const TAutoList* list, TParFormat (&parFormats)[ListLevelCount],
                           TCharFormat (&charFormats)[ListLevelCount]);
  // A list near the fragment's paragraphs, equal to the list, that they
  // should join instead; nil when there is none.
  TAutoList* FindListToContinue(const TAutoList* list, const TCompoundFragment& fragment);
  void ApplyList(TAutoList* list);            // code 51
  void RemoveListFromSelection();             // code 52
  void RemoveList(TAutoList* list);           // code 53
  void StartNewList(TAutoList* list);         // code 54
  void ConvertToManualList(TAutoList* list);  // code 55
  // Code 57; true when some selected level's label size would change
  // (recorded only with record).
  bool ChangeLabelSize(bool larger, bool record);
  // Code 58: the list takes the new definition's contents, which receives
  // the old ones.
  void FormatAutoList(TAutoList* list, TAutoList& definition);
  // After a paste: every list the paste added whose paragraphs belong with
  // an equal list near by joins it.
  void MergePastedLists();
  // False, after asking, when the selection's common paragraph style names
  // a list (direct list formatting cannot override it); a Yes lets the
  // style's list format be edited (EditStyleListFormat).  True otherwise.
  bool CheckListNotStyleControlled();
  // Edits the list format of a style in the list format dialog the dialogs
  // register (SetListFormatDialog); on OK the style takes the chosen list
  // and level (or loses its list) as one style-list change.
  void EditStyleListFormat(int32_t style);

  std::vector<std::unique_ptr<TAutoList>> AutoLists;
  // Definitions that the last paste added.
  std::vector<TAutoList*> PastedLists;
  // Some label paragraph lost its layout in the numbering pass.
  bool ListLabelsNeedLayout = false;

 protected:
  TDocLists() = default;
  ~TDocLists() = default;
};
