// The state facet of a document (see DocumentCore.h): what a command asks
// of the document as a whole before and after it changes it: whether it is
// modified, read-only or active, its window, and the edit dispatcher with
// its post-edit actions (the editing layer: document/editing/dispatch,
// postedit).  A unit that checks the document, runs an operation and needs
// one or two other facets includes this header and those, not Document.h.
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/doc/DocumentCore.h"

class TDocWindow;
class TPostActions;

class TDocState : public virtual TDocCore {
 public:
  // ---- State and queries
  void SetModified(bool modified);
  bool IsActive() const;
  // Editing is refused unless the options allow editing read-only documents.
  bool IsReadOnly() const;
  // When read-only, tells the user so; true when read-only.
  bool CheckReadOnly() const;
  bool IsModifiedOrNew() const;
  // The document window is in one of its drag or selection states, or a
  // ruler is being dragged: layout and background work wait.  The paint
  // test leaves out one of those states.
  bool IsWindowBusy() const;
  bool IsWindowBusyForPaint() const;
  // While a change runs, the document is the one the emergency copy saves
  // (GetEmergencyDoc); scopes nest.
  void EnterEmergencyScope();
  void LeaveEmergencyScope();

  // ---- Data
  uint8_t Modified = 0;
  // The number of documents created so far in this run, this one included.
  int32_t Serial = 0;
  // Window.
  TDocWindow* Window = nullptr;

  // ---- Edit dispatcher and post-edit actions (the editing layer:
  // document/editing/dispatch, postedit)
  // The one entry to change a document: runs the routine of an operation
  // code (0 to 86, document/editing/dispatch/OperationCodes.h) as one named
  // operation, then brings a windowed document up to date once and puts the
  // operation on the undo list.  The argument pointers are the code's
  // records; a nil one reads as zero.
  void DoOperation(uint8_t code, void* data, const void* first, const void* second, const void* third,
                   const void* fourth);
  void DoSimpleOperation(uint8_t code) { DoOperation(code, nullptr, nullptr, nullptr, nullptr, nullptr); }
  void DoDataOperation(uint8_t code, void* data) { DoOperation(code, data, nullptr, nullptr, nullptr, nullptr); }
  void DoRangeOperation(uint8_t code, void* data, const void* first) {
    DoOperation(code, data, first, nullptr, nullptr, nullptr);
  }
  void DoValueRangeOperation(uint8_t code, void* data, const void* first, const void* second) {
    DoOperation(code, data, first, second, nullptr, nullptr);
  }
  void DoFullOperation(uint8_t code, void* data, const void* first, const void* second, const void* third) {
    DoOperation(code, data, first, second, third, nullptr);
  }
  // When not 255 after a routine ran, the name index of its operation.
  uint8_t OperationNameOverride = 255;
  // Post-edit actions: the work an edit queues, done once per operation.
  // The queue in use (the suspended one while recording is suspended).
  TPostActions& GetPostActions();
  void SaveSelectionToPostActions();
  void MarkPageDirty(int32_t par);
  // Re-breaks a paragraph whose text an edit changed (its lines, still in
  // their boxes, not freed): when nothing moves only the paragraph is
  // repainted, else the pages are laid out again from its page.
  void ReformatPar(int32_t par);
  void ApplyPostActions();
  std::shared_ptr<TPostActions> PostActions;
  std::shared_ptr<TPostActions> SuspendedPostActions;
};
