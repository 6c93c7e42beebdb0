// AutoCorrect as the user types: after a word delimiter the rules look back
// from the caret and correct what was just typed (replacements, two initial
// capitals, the first letter of a sentence, straight quotes, ordinals and
// fractions, Caps Lock, the language's own rules, horizontal lines, and
// in the run over a document the spacing rules), all inside the open "AutoCorrect" operation.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/text/TextPositions.h"

class TDoc;
class TAutocorrectLangOptions;

// Rule numbers (bit n of a rule set is rule n).
enum TAutocorrectRule : int {
  arReplaceText = 0,
  arTwoCapitals = 1,
  arCapsLock = 2,
  arSentenceCapital = 3,
  arQuotes = 4,
  arOrdinals = 8,
  arFractions = 9,
  arRemoveSpaces = 5,
  arAddSpaces = 6,
  arNonBreakingSpaces = 7,
  arHyperlinks = 10,
  arLists = 11,
  arLanguage0 = 12,  // the language's own rules (French, Spanish)
  arLanguage1 = 13,
  arLanguage2 = 14,
  arTables = 15,
  arHorizontalLine = 16,
};
constexpr uint32_t RuleBit(int rule) { return 1u << rule; }

// A character property a replacement's tag sets over part of it.
struct TReplacementTag {
  int32_t Property = 0;  // TCharProp
  int32_t Value = 0;
  int32_t Start = 0;  // in the text without tags
  int32_t Length = 0;
};
// Splits the format tags ("[sup]st[/sup]", "[b]", "[size=12]" ...) out of a
// replacement.  Tags of other names stay in the text; "[[" is one "[".
std::u16string ParseReplacementMarkup(std::u16string_view replacement, std::vector<TReplacementTag>& tags);

// The match of the replacement list that ends at the end of the window
// text: the replacement (tags parsed out, its case following the typed
// text) and where it stands in the window.
struct TReplacementMatch {
  int32_t Start = -1;
  int32_t End = -1;
  std::u16string Replacement;
  std::vector<TReplacementTag> Tags;
  std::u16string Key;  // as the list stores it
};
bool FindReplacementAtCaret(const TAutocorrectLangOptions& options, std::u16string_view window,
                            TReplacementMatch& match);

// What the rules changed: the corrected text's offsets in the position's
// paragraph and, for a replacement, the key of the entry used.
struct TAutocorrectOutcome {
  int32_t Start = -1;
  int32_t End = -1;
  std::u16string Key;
};

// Runs the rules of the set at the position (which they may move), in the
// language's options.  Every edit goes into the open operation.  Typing
// (not the run over a document) corrects Caps Lock words only while the
// key is on, and switches it off.
void AutoCorrectAsYouType(TDoc& doc, TTextPos& pos, uint32_t rules, int32_t language,
                          TAutocorrectOutcome* outcome = nullptr, bool typing = true);

// The typing body of operation 25 with its second pass and caret, and the
// start-up parts: the manager at start-up, the typing rules as the editing
// layer's AutoCorrect service, the sentence exceptions.
void InstallAutocorrect();
