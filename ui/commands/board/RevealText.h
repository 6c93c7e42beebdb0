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

// The text of a link's parameter without its mark-up (tests and hints).
std::u16string PlainRevealText(const std::u16string& text);
