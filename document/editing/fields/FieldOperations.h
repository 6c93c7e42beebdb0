// The hyperlink opener that following a link hands its target to: the
// desktop's link opener (which refuses programs and asks before opening
// other local files) unless a test or host installs another.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/text/TextPositions.h"

class TDoc;
class TField;

using THyperlinkOpener = void (*)(const std::string& target);
// Installs an opener; nil puts the desktop's back.
void SetHyperlinkOpener(THyperlinkOpener opener);
// Hands a target to the installed opener (a web address clicked in the
// text goes this way too).
void OpenThroughLinkOpener(const std::string& target);
// A link target made absolute against the document's folder: web, mail and
// file addresses and absolute paths stay as they are, and so does every
// target of a document that has no file yet.
std::string ResolveLinkTarget(const std::string& target, const std::string& documentPath);

// Code 81: with fields given, those locks are taken out; without, every
// selected range that is not locked already gets a lock of its own.  The
// selection goes; the caret stays when it lies in it, else goes to the
// first range's start.
void LockSelection(TDoc& doc, const std::vector<TField*>* unlock);

// The ten fast-navigation slots that span documents: each holds a document
// (not owned, nil when empty) and the mark fields that make up its mark.
// The document dispatcher reads and empties them; code 84 fills them.
constexpr int32_t FastNavSlotCount = 10;
struct TFastNavSlot {
  TDoc* Doc = nullptr;
  std::vector<TField*> Marks;
};
TFastNavSlot& FastNavSlot(int32_t index);
// Where the first jump to a fast-navigation mark came from: the document
// (nil when none) with its serial number, and its caret and selected ranges
// at that moment.  Going to the last edit returns there first.  Every edit
// operation, entering a header or footer and closing that document forget
// it.
struct TFastNavReturn {
  TDoc* Doc = nullptr;
  int32_t Serial = 0;
  TCaretPos Caret{};
  std::vector<TTextRange> Selection;
};
TFastNavReturn& FastNavReturn();
void ClearFastNavReturn();
// The field flags of a navigation mark: the navigation bit and the hidden
// bit.
constexpr uint8_t FastNavMarkFlags = 10;

// Code 84: the slot gets this document and a navigation mark over every
// selected range (an empty one at the caret when nothing is selected),
// each a hidden bookmark "__fastnav<n>" with the smallest free number.  A
// slot outside 0..9 changes nothing.
void SetFastNavMark(TDoc& doc, int32_t slot);
