// Words, web addresses, file names and sentences in paragraph text, and
// paragraph text read as plain text (the TDoc members are declared in
// Document.h).  What the AutoCorrect options of proofing add (the
// abbreviations after which a sentence goes on) comes through a seam.
#pragma once
#include <cstdint>
#include <string_view>

// Flags of TDoc::GetRunText.
constexpr uint8_t rtPlainSpaces = 0x01;   // breaks, objects and controls as spaces
constexpr uint8_t rtFindCodes = 0x02;     // breaks, tabs and objects as "^" codes
constexpr uint8_t rtNoBreakSpace = 0x04;  // non-breaking space as U+00A0
constexpr uint8_t rtHyphens = 0x08;       // non-breaking and optional hyphens as themselves
constexpr uint8_t rtMarkers = 0x10;       // breaks, tabs and objects as marker texts
constexpr uint8_t rtOptionalHyphenAsSpace = 0x20;
constexpr uint8_t rtHideSymbolFonts = 0x40;  // characters in symbol fonts as "*"

// True when the text names a file: a drive part (a drive letter and colon,
// or a server and share), or an extension in the AutoCorrect list of
// supported file extensions.
bool IsFileNameText(std::u16string_view text);

// The sentence-capitalisation exceptions of a language (proofing's
// AutoCorrect lists): true when the word, as typed, is listed for it.
class TSentenceExceptions {
 public:
  virtual ~TSentenceExceptions() = default;
  virtual bool IsException(int32_t language, std::u16string_view word) = 0;
};
// Until proofing registers its lists, no language has exceptions.
class NullSentenceExceptions : public TSentenceExceptions {
 public:
  bool IsException(int32_t, std::u16string_view) override { return false; }
};
void SetSentenceExceptions(TSentenceExceptions* exceptions);
TSentenceExceptions& GetSentenceExceptions();
