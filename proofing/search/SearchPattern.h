// The pattern language of find and replace.  A find text and a replacement
// text are compiled into a tree of tokens: the root is a group whose
// children are characters, sets, boundaries, group references and (one
// level deep) parenthesised groups.  Without wildcards every character
// stands for itself and only the caret marks ("^p", "^t", ...) and numeric
// codes ("^13", "^u8212", "^x41") are special; with wildcards the operators
// ( ) * < > ? @ [ ] { | } \ add any-character, repetition, sets, groups,
// group references, word and paragraph boundaries and the context split.
//
// Compiling never throws: a bad pattern gives false and the reason in
// PatternError (empty when it has no message of its own).  Groups do not
// nest, and a group that can match nothing may not be repeated without
// bound, so a compiled pattern is at most two levels deep.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/text/TextPositions.h"

enum TTokenKind : uint8_t {
  tkGroup = 0,
  tkChar = 1,
  tkSet = 2,
  tkNotSet = 3,
  tkGroupRef = 4,
  tkWordStart = 5,
  tkWordEnd = 6,
  tkParStart = 7,
};

// Codes below 32 that a compiled pattern holds besides the document's own
// special characters (2 paragraph mark, 3 section break, 6 column break, 7
// line break, 8 page break, 9 tab, 10 picture, 11 non-breaking space, 12
// non-breaking hyphen, 15 optional hyphen, 16 note reference).
constexpr char16_t pcAnyChar = 20;
constexpr char16_t pcAnyDigit = 21;
constexpr char16_t pcAnyLetter = 22;
constexpr char16_t pcAnyUpper = 23;
constexpr char16_t pcAnyLower = 24;
constexpr char16_t pcWhiteSpace = 25;
constexpr char16_t pcFootnoteMark = 26;
constexpr char16_t pcEndnoteMark = 27;
constexpr char16_t pcFoundText = 28;  // replacement only
constexpr char16_t pcClipboard = 29;  // replacement only

constexpr int32_t RepeatUnbounded = 0x7FFFFFFF;
constexpr int32_t NoSplit = INT32_MIN;

// One entry of the table of caret marks: the mark letter, the modes it is
// allowed in (bit 0 find, bit 1 replace) and its code.
struct TSpecialMark {
  uint8_t Mark;
  uint8_t Modes;
  uint16_t Code;
};
static_assert(sizeof(TSpecialMark) == 4);
constexpr int SpecialMarkCount = 23;
extern const TSpecialMark SpecialMarkTable[SpecialMarkCount];

class TToken {
 public:
  uint8_t Kind = tkGroup;
  // Repetitions are taken as many as possible first; else as few.
  bool Greedy = false;
  // Written as a mark or numeric code: always compared exactly.
  bool Exact = false;
  int32_t MinCount = 1;
  int32_t MaxCount = 1;
  // The extent of the token's last match (for a group: from the start of
  // its first repetition to the end of its last).
  TTextPos StartPos{};
  TTextPos EndPos{};
  // The sequence of a group.
  std::vector<std::unique_ptr<TToken>> Children;
  // Root only: the groups in the order of their closing brackets.
  std::vector<TToken*> Groups;
  char16_t CharCode = 0;
  // Set ranges: last code in the high 16 bits, first code in the low 16,
  // and the Exact flag of each range's first character.
  std::vector<uint32_t> Ranges;
  std::vector<uint8_t> RangeExact;
  // Group references: the group, 0-based; -1 the whole found text.
  int32_t GroupIndex = 0;
  // The replacement uses this group (or, on the root, the found text).
  bool Referenced = false;
  // Root only: the children at which the first and second "|" split the
  // pattern (NoSplit when absent).
  int32_t Split1 = NoSplit;
  int32_t Split2 = NoSplit;

  bool IsBoundary() const { return Kind == tkWordStart || Kind == tkWordEnd || Kind == tkParStart; }
  void Reset();
};

// The compiled patterns and what the compiler reads and sets besides them.
struct TSearchPatterns {
  TToken FindToken;
  TToken ReplaceToken;
  std::string PatternError;
  // The find text was empty: the generated pattern looks for formats only.
  bool FormatOnlySearch = false;
  // Optional hyphens in the text are passed over (off when the pattern
  // looks for them).
  bool SkipOptionalHyphens = true;
  // Read by the compiler: the "Whole words" option, and whether the search
  // has paragraph format or style criteria (for the generated pattern).
  bool WholeWords = false;
  bool HasParCriteria = false;
};

// Compiles text from the 1-based position (left behind the last character
// read) into token; mode 0 a find pattern, 1 a replacement; depth 0 the
// whole pattern, 1 the inside of a group (up to its ")").  The compiler
// reads and sets the rest of patterns (the options, the error), and a
// replacement is checked against its compiled find pattern.
[[nodiscard]] bool CompilePattern(TSearchPatterns& patterns, TToken& token, std::u16string_view text, int32_t& position,
                                  bool wildcards, int mode, int depth);
// Compiles a whole text at depth 0.
[[nodiscard]] bool CompileWholePattern(TSearchPatterns& patterns, TToken& token, std::u16string_view text,
                                       bool wildcards, int mode);

// Codes 20 to 24, and codes above 32 that are letters or digits.
bool IsPatternWordChar(char16_t code);
// The captions of the "Add special symbol" menu, by table index.
const char* SpecialMarkCaption(int index);
