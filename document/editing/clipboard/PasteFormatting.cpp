// The after-paste formatting of content the program composed itself
// (Insert Clip, built RTF): the pasted text takes the target's paragraph
// and character formats where the content only holds defaults, its size
// and language always, and the target's font unless the content keeps its
// own.
#include <algorithm>
#include <memory>

#include "document/editing/clipboard/PasteInternal.h"
#include "document/editing/clipboard/PasteSwitches.h"
#include "document/editing/postedit/PostActions.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "platform/base/Types.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/CompoundFragment.h"

namespace {

// Tested before each read or copy of a paragraph property, so that an undefined value is neither
// compared nor passed on.
bool Defined(const TParFormat& f, int n) { return !ParFormatIsUndefined(f, n); }

// Both properties of a pair take the target's values when the content's
// value of either differs from the default.
void AdjustPair(TParFormat& change, const TParFormat& content, const TParFormat& target, const TParFormat& defaults,
                int a, int b) {
  bool differs = false;
  for (int n : {a, b})
    if (Defined(content, n) && ParFormatGetProp(content, n) != ParFormatGetProp(defaults, n)) differs = true;
  if (!differs) return;
  for (int n : {a, b})
    if (Defined(target, n)) ParFormatCopyProp(change, target, n);
}

}  // namespace

// Starts from a wholly undefined format and fills in only what shall change; a property not copied
// stays undefined in the result. The pairs go first because their two values only make sense
// together.
TParFormat PasteParFormatChange(const TParFormat& content, const TParFormat& target) {
  const TParFormat defaults = GetDefaultParFormat();
  TParFormat change = UndefinedParFormat();
  AdjustPair(change, content, target, defaults, ppFirstIndent, ppLeftIndent);
  AdjustPair(change, content, target, defaults, ppLineSpacing, ppLineRule);
  for (int n = 0; n < ParPropCount; ++n) {
    // The pairs are settled above. Style, tab table, table level and collapsed state never enter
    // the change.
    switch (n) {
      case ppFirstIndent:
      case ppLeftIndent:
      case ppLineSpacing:
      case ppLineRule:
      case ppStyle:
      case ppTabTable:
      case ppTableLevel:
      case ppCollapsed: continue;
      default: break;
    }
    // With a default of 0, content 0 and target 2 put 2 into the change; content 1 differs from
    // the default and leaves the property undefined.
    if (Defined(content, n) && Defined(target, n) && ParFormatGetProp(content, n) == ParFormatGetProp(defaults, n))
      ParFormatCopyProp(change, target, n);
  }
  return change;
}

TCharFormat PasteCharFormatChange(const TCharFormat& content, const TCharFormat& target, bool keepFont) {
  const TCharFormat defaults = GetDefaultCharFormat();
  TCharFormat change = UndefinedCharFormat();
  for (int n = 0; n < CharPropCount; ++n)
    if (content[n] != UndefinedProp && target[n] != UndefinedProp && content[n] == defaults[n]) change[n] = target[n];
  // These two follow the loop and overwrite its result, whatever size and language the content
  // has.
  change[cpSize] = target[cpSize];
  change[cpLanguage] = target[cpLanguage];
  // The handle is looked up only when defined; an undefined one is no font handle.
  const TRegFont* font = target[cpFont] != UndefinedProp ? RegFontFromHandle(target[cpFont]) : nullptr;
  // A symbol font at the insertion point is not passed on either, since it would show the pasted
  // letters as its symbols. Undefined also overwrites a font the loop may have copied.
  change[cpFont] = keepFont || (font && font->Symbol) ? UndefinedProp : target[cpFont];
  return change;
}

// Has to run before the carrier is merged, while its main text is still whole. The range reaches
// from the start of the text to the end of the main story's last paragraph; the lower bound of 0
// keeps the index valid.
void TPasteState::ReadContentFormats() {
  TDoc& c = *Carrier;
  const int32_t last = std::max(0, DocCore(c).GetStoryEnd(stMain));
  TTextRange all{};
  all.End.Pos = MakePos(last, DocCore(c).GetParLength(last));
  DocFormats(c).GetSelParFormat(nullptr, all, ContentParFormat);
  DocFormats(c).GetSelCharFormat(nullptr, all, ContentCharFormat);
}

void TPasteState::AfterPasteFormatting(const TTextPos& start, const TParFormat& targetPar,
                                       const TCharFormat& targetChar) {
  // Keeping the paragraph format skips the character formatting too, not just the paragraph part.
  const TPasteSwitches switches = CurrentPasteSwitches();
  if (!switches.InternalPaste || switches.KeepParFormat) return;
  TTextRange range{};
  range.Start.Pos = start;
  // Relies on the caret standing behind the inserted text; if it is not past the start, there is
  // nothing to format.
  range.End.Pos = DocSelection(Target).Caret.Pos;
  if (ComparePos(range.End.Pos, range.Start.Pos) <= 0) return;
  // The formatting leaves the selection the paste made.
  TPostActions& post = DocState(Target).GetPostActions();
  const TCaretPos caret = post.Caret;
  // A clone, because the selection object itself stays in place and is assigned back below.
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> selection(CloneFragment(*post.Selection),
                                                                             ReleaseFragment);
  // A paste within one paragraph leaves that paragraph's format alone: from paragraph 4 to 4 only
  // the font changes, from 4 to 6 both do.
  if (range.End.Pos.Par != range.Start.Pos.Par)
    DocFormats(Target).FormatParagraphs(nullptr, &range, PasteParFormatChange(ContentParFormat, targetPar));
  DocFormats(Target).FormatFont(nullptr, &range,
                                PasteCharFormatChange(ContentCharFormat, targetChar, switches.KeepFont), 0);
  post.Caret = caret;
  post.Selection->Assign(*selection);
}
