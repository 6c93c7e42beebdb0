// The recorded changes that the table check and the other table routines of
// the model need: the editing layer registers its implementation (deletion
// of paragraphs and row changes as undoable steps).  Until it does, nothing
// is changed and every request answers false.
#pragma once
#include <cstdint>
#include <vector>

class TDoc;
class TTableRow;
struct TRowDefinition;

class TTableEditor {
 public:
  virtual ~TTableEditor() = default;
  // Deletes the whole paragraphs first to last (paragraph marks, cell and
  // row ends included); false when nothing was deleted.
  [[nodiscard]] virtual bool DeleteParagraphs(TDoc& doc, int32_t first, int32_t last) = 0;
  // Gives each row its new definition (see TRowDefinitionSwap); false when
  // nothing was changed.
  [[nodiscard]] virtual bool SetRowDefinitions(TDoc& doc, const std::vector<TTableRow*>& rows,
                                               const std::vector<TRowDefinition>& defs) = 0;
  // Gives the rows the definitions the layout filled for the width it
  // places them in, as a change that follows from the last edit rather
  // than an edit of its own (TDocUndo::AddFollowUp): undoing the edit takes
  // it back first, so the rows come back as they were, and redoing the edit
  // brings it again.  False when nothing was changed; the caller then
  // changes the rows itself.
  [[nodiscard]] virtual bool SetFilledRowDefinitions(TDoc& /*doc*/, const std::vector<TTableRow*>& /*rows*/,
                                                     const std::vector<TRowDefinition>& /*defs*/) {
    return false;
  }
};

class NullTableEditor : public TTableEditor {
 public:
  bool DeleteParagraphs(TDoc&, int32_t, int32_t) override { return false; }
  bool SetRowDefinitions(TDoc&, const std::vector<TTableRow*>&, const std::vector<TRowDefinition>&) override {
    return false;
  }
};

// Nil puts the null editor back.
void SetTableEditor(TTableEditor* editor);
TTableEditor& GetTableEditor();
