// What the program knows of each printer's two-sided printing: a 3-byte
// code per printer name, kept in the options as lines (name, then the code
// as three digits) joined by "||", the printer described last first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TTwoSidedCode {
  uint8_t Duplex = 0;   // 1: the printer prints both sides by itself
  uint8_t Binding = 0;  // duplex printers: 0 book (long edge), 1 tablet (short edge)
  // Other printers (the feed code 0..3): bit 0 prints on the front side of
  // the sheets in the input tray, bit 1 delivers them printed side up.
  uint8_t Feed = 0;
  bool operator==(const TTwoSidedCode&) const = default;
};

constexpr uint8_t kFeedPrintsOnFront = 1, kFeedOutputFaceUp = 2;

// "100" and so on; a text that is not three valid digits reads as "000".
TTwoSidedCode DecodeTwoSidedCode(std::string_view text);
std::string EncodeTwoSidedCode(const TTwoSidedCode& code);

// The per-printer codes in their stored order.
class TTwoSidedCodes {
 public:
  // Reads the stored text: a printer without a code line, or with a code
  // that is short, out of range or not digits, reads as "000"; lines with
  // an empty name (or one ending in "|") go, and of a name given twice the
  // first one counts.
  static TTwoSidedCodes Parse(std::string_view stored);
  // The clean stored text.
  std::string Join() const;
  // False for a printer without a code.
  bool Find(const std::string& printer, TTwoSidedCode& code) const;
  // The printer's code goes to the top, replacing any earlier one.
  void Set(const std::string& printer, const TTwoSidedCode& code);
  size_t Count() const { return FItems.size(); }

 private:
  std::vector<std::pair<std::string, TTwoSidedCode>> FItems;
};
