// The text of the Reveal Formatting pane: the formatting a document's
// analysed fragment carries, in words and in folding sections, as
// hypertext whose links name what they act on.  Each link carries, as its
// second id, the index of its parameter (a fragment, one range of it, a
// style or an expand key) in the text's parameter list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TDoc;
class TCompoundFragment;
class TShape;

// What is described (the scope-dependent sentences are chosen by it).
enum TRevealScope : int32_t { rsDocument = 0, rsHeader = 1, rsFooter = 2, rsSelection = 3, rsCaret = 4 };

// Link ids.
enum TRevealLinkId : int32_t {
  rlSectionFirst = 0,  // 0 to 7: a section's fold box
  rlDirectOnly = 50,
  rlStyle = 60,
  rlEditUnusedStyle = 61,
  rlEditStyleOfChars = 62,
  rlEditStyleOfPars = 63,
  rlDeleteUnusedStyle = 65,
  rlDeleteAllUnusedStyles = 66,
  rlChooseStyle = 70,
  rlChooseStyleRange = 71,
  rlFragment = 200,
  rlObjectFirst = 1000,
  rlFieldFirst = 3000,  // 3000 + a field type: the fields of that type
  rlShapes = 4100,      // the floating pictures, all
  rlShape = 4101,       // one of them (the parameter's value: its index in Shapes)
  rlFontSummary = 4900,
  rlFontFragment = 5000,
  rlFontStylePars = 5100,
  rlRemoveCharDirect = 6000,
  rlRemoveParDirect = 6100,
  rlCharIntoStyle = 6200,
  rlParIntoStyle = 6220,
  rlParSummary = 6250,
  rlParFragment = 6350,
  rlParStylePars = 6400,
  rlExpand = 7000,
  rlCollapse = 7001,
  rlRange = 8000,
  rlFontRange = 9000,
  rlRemoveCharDirectRange = 10000,
  rlParRange = 10100,
  rlRemoveParDirectRange = 10200,
  rlStyleParagraphs = 10500,
  rlLanguageSummary = 11000,
  rlLanguageFragment = 12000,
  rlLanguageRange = 13000,
  rlCompareRecord = 20000,
  rlCompareEnd = 20001,
  rlCompareApply = 20005,
};

// The parameter of a link.
struct TRevealLinkParam {
  TCompoundFragment* Fragment = nullptr;  // owned; null when none
  // A range link: the parameter that holds the fragment, and the range.
  int32_t Of = -1;
  int32_t Range = -1;
  int32_t Style = -1;
  // The language of a language link.
  int32_t Value = 0;
  std::string Key;
};

struct TRevealOptions {
  TRevealScope Scope = rsCaret;
  bool DirectOnly = false;
  uint8_t Sections = 0xff;  // bit n: section n is expanded
  // The fragment lists shown expanded (their keys).
  const std::vector<std::string>* Expanded = nullptr;
};

class TRevealText {
 public:
  TRevealText() = default;
  ~TRevealText();
  TRevealText(const TRevealText&) = delete;
  TRevealText& operator=(const TRevealText&) = delete;
  // Frees the parameters and empties the text.
  void Clear();

  std::u16string Text;
  std::vector<TRevealLinkParam> Params;
  // The fragment a parameter speaks of (a range link: the fragment that
  // holds its range); null when none or out of range.
  const TCompoundFragment* FragmentOf(int32_t param) const;
  // The styles no paragraph of the document uses, in name order.
  std::vector<int32_t> UnusedStyles;
  // The floating pictures the Objects section lists (they may be gone by
  // the time a link is clicked: check them against the document).
  std::vector<TShape*> Shapes;
  // The parameter of the analysed fragment (the summary links act on it).
  int32_t Analysed = -1;
};

// The analysed fragment of a scope: the stories (or the header or footer
// being edited) for the whole document, the selection, or the characters
// either side of the caret in its paragraph.
void BuildRevealFragment(TDoc& doc, TRevealScope scope, TCompoundFragment& fragment);

// Analyses the fragment (the document's formatting runs) and writes the
// description after the direct-only check box.
void BuildRevealText(TDoc& doc, const TCompoundFragment& analysed, const TRevealOptions& options, TRevealText& out);

// Compare Formatting (command 17005): with a selection of one range it is
// recorded as the first fragment and the second is awaited; two ranges are
// compared at once; otherwise the first fragment is awaited.
void StartFormatComparison(TDoc& doc);
// Records the selection as the awaited fragment (the OK button): false,
// with nothing recorded, when it equals the first fragment.
bool RecordComparedFragment(TDoc& doc);
// Gives the formats of one recorded fragment (1 or 2) to the other as one
// undo step; false when nothing changed.
bool ApplyComparedFormatting(TDoc& doc, int32_t from);
// The text of a comparison in progress (states 1 to 3): what to select
// next, or the differences of the two fragments.
void BuildCompareText(TDoc& doc, TRevealText& out);

// The hint of a link that edits a style (60 to 63): what the style gives
// beyond the document defaults (61: the style's own description) and what
// a click does.  The character formatting for 62, the paragraph formatting
// for 63, both for 60.
std::string RevealStyleHint(TDoc& doc, int32_t style, int32_t linkId);

// The text of a link's parameter without its mark-up (tests and hints).
std::u16string PlainRevealText(const std::u16string& text);
