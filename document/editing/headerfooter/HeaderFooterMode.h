// Editing headers and footers in place.  While a header or footer is
// edited (TDoc::EditedHeaderFooter, on page TDoc::EditedPage) the caret
// lives in its container, the page lays that container out in its area
// with the page's own field values, and the body text is drawn dimmed.
// Entering on a page whose section shows no container of the kind makes
// one (one undo step "Header and Footer"); a container made so and still
// empty when the editing ends is taken away again, so that looking at an
// empty header never leaves one behind.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/text/TextPositions.h"

class TDoc;
class TField;
class TOperation;

// What the document keeps while (and between) its headers and footers are
// edited.
struct THeaderFooterSession {
  // The caret of the body text when the editing began.
  TCaretPos SavedCaret{};
  // The containers that entering made in this editing, and the id of the
  // operation that made them.
  std::vector<TField*> Created;
  int32_t CreatedBy = 0;
  // The page last edited (kept for a redo of the entering).
  int32_t LastPage = 0;
};

// The section index and slot whose container page n shows in its header
// (or footer) area; false when the page does not exist.
bool PageHeaderFooterSlot(TDoc& doc, int32_t page, bool footer, int32_t& section, int& slot);
// The container page n shows in its header (or footer) area; nil when its
// section and the ones before it have none.
TField* PageHeaderFooter(TDoc& doc, int32_t page, bool footer);
// The container holds nothing but its paragraph mark.
bool IsHeaderFooterEmpty(TDoc& doc, TField* container);
// Edits the header (or footer) of page n, making its container first when
// the page shows none.  False when the page does not exist.
bool EditPageHeaderFooter(TDoc& doc, int32_t page, bool footer);
// The header or footer of the next (or previous) section that has its own
// container of the edited kind becomes the edited one, on that section's
// first page; false when there is none.
bool ShowNextHeaderFooter(TDoc& doc, bool forward);
// Moves the editing between the header and the footer of the edited page.
bool SwitchHeaderFooter(TDoc& doc);
// The edited container is a footer.
bool EditingFooter(TDoc& doc);
// Page numbers in the headers (position 0) or footers (position 1) of
// every section, aligned left, centred, right, inside or outside (3, 4:
// odd and even pages then differ), on the first page or not (it then
// differs): one undo step "Page Numbers"; the caret stays in the body.
// False, with nothing changed, when a header or footer of that kind holds
// anything but a page number: its text could be lost.
bool HeaderFootersHoldOnlyPageNumbers(TDoc& doc, bool footer);
bool InsertPageNumbers(TDoc& doc, uint8_t position, uint8_t alignment, bool firstPage);
// Inside an open operation: a new empty container in the slot of the
// section, in the slot's style, appended to the header and footer story;
// and the section's container of the slot taken out of the slot and the
// story.
TField* MakeContainer(TDoc& doc, int32_t sectionIndex, int slot);
void RemoveContainer(TDoc& doc, int32_t sectionIndex, int slot);
// Called by redo: the operation that entered the editing and made its
// container brings the editing back with it.
void ResumeHeaderFooterOnRedo(TDoc& doc, const TOperation& operation);
