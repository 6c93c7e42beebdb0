// The edit flags that typing, replacing, pasting, moving and deleting pass
// down to the insertion and deletion cores (one 32-bit word: insertion bits
// begin with "if" or "ip", deletion bits with "df", move bits with "mf"),
// and the neighbour classes that smart spacing works with.
#pragma once
#include <cstdint>

#include "foundation/core/List.h"

class TMemory;

constexpr uint32_t ifNoTrailingFormat = 1;       // the inserted text does not restore the format behind it
constexpr uint32_t ifSelectInserted = 2;         // the inserted text ends up selected
constexpr uint32_t ifKeepObjects = 4;            // inline objects keep their registration
constexpr uint32_t dfNoFormatCarry = 8;          // a join keeps the second paragraph's format
constexpr uint32_t dfNoNoteCleanup = 16;         // note texts and header/footer texts are left alone
constexpr uint32_t dfFieldsAtEnd = 32;           // field edges are detached at the end only
constexpr uint32_t ifSmartSpaces = 64;           // smart spacing at the edit point
constexpr uint32_t dfSmartSpacesForWords = 128;  // ifSmartSpaces per range: on for whole words
constexpr uint32_t dfAllowStoryEnd = 256;        // whole trailing paragraphs may go with the last mark
constexpr uint32_t dfExactEnd = 512;             // a range ending at a paragraph's end keeps its mark
constexpr uint32_t mfPlainText = 1024;           // move or copy as plain text
constexpr uint32_t dfListFormatCarry = 2048;     // the format carry also from the start of a list item
constexpr uint32_t dfKeepSections = 4096;        // no header/footer or page-setup carry-over
constexpr uint32_t mfMove = 8192;                // move instead of copy
constexpr uint32_t ipAllowTableBreaks = 16384;   // page and column breaks stay breaks in a table
constexpr uint32_t dfWithShapes = 32768;         // the selected floating shapes go too
constexpr uint32_t ipNoFontFallback = 65536;     // no fallback font for characters the font lacks
// Text the program itself built: the five-byte section-break escape (see
// AppendSectionBreakEscape) is honoured.  Text from outside (typed, pasted,
// replacement text) never carries this bit, so a zero unit in it is dropped
// like any other control character.
constexpr uint32_t ipSectionBreakEscapes = 0x20000;

// Appends the escape that stands for a section break of a kind (sbContinuous
// .. sbOddPage) in plain text: U+000C, U+0000 and one byte with the kind.
void AppendSectionBreakEscape(TMemory& text, uint8_t kind);

// The class of a neighbouring character for smart spacing.
enum TNeighbourClass : uint8_t { ncSpace = 0, ncOpening = 1, ncClosing = 2, ncSymbol = 3, ncWord = 4 };

#pragma pack(push, 1)
struct TPunctuationContext {
  uint8_t Before;  // TNeighbourClass
  uint8_t After;   // TNeighbourClass
  uint8_t AfterOpens;
  uint8_t AfterCloses;
  uint8_t AfterNeutral;
};
#pragma pack(pop)
static_assert(sizeof(TPunctuationContext) == 5);

struct TSpaceFixResult {
  int32_t RemovedBefore = 0;
  int32_t RemovedAfter = 0;
  uint8_t SpaceInserted = 0;
};

// The punctuation rules of a language, from its AutoCorrect options: the
// quote style (0 to 3), the characters after which no space is wanted
// (opening set), those before which no space is wanted (closing set), and
// whether two spaces may follow a sentence.
struct TPunctuationRules {
  uint8_t QuoteStyle = 0;
  TCharSetW Opening;
  TCharSetW Closing;
  bool AllowDoubleSpace = false;
};

// Where the rules of a language come from: the proofing layer registers
// the AutoCorrect options.  Without one no language has rules, and the
// smart-spacing classes then only tell spaces, symbols and words apart.
class TPunctuationRulesSource {
 public:
  virtual ~TPunctuationRulesSource() = default;
  // Nil when the language has no rules.
  virtual const TPunctuationRules* RulesOf(int32_t language) = 0;
};
void SetPunctuationRulesSource(TPunctuationRulesSource* source);  // nil: none
TPunctuationRulesSource* GetPunctuationRulesSource();

// True for U+201E in every style, U+201C unless the style is 2, U+00BB in
// style 3 and U+00AB unless the style is 3.
bool IsOpeningDoubleQuote(char16_t c, uint8_t quoteStyle);

// The overtype switch of the program (1: a typed character replaces the
// one after the caret).
extern uint8_t OvertypeMode;
