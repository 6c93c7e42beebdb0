// Addresses from CSV files (contact exports): the file is read bounded and
// split as RFC 4180 describes it (quoted fields, doubled quotes, line breaks
// inside quotes) at the one separator its header uses; the chosen columns
// are placed on up to six address lines and each row becomes an address
// book entry.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/addressbooks/AddressBook.h"

// Bounds of the reader.
constexpr size_t kMaxCsvBytes = 8u << 20;
constexpr size_t kMaxCsvRows = 100000;
constexpr size_t kMaxCsvFields = 1000;
constexpr size_t kMaxCsvFieldLength = 4096;
constexpr int32_t kCsvLineCount = 6;

using TCsvRow = std::vector<std::u16string>;

// The text of a CSV file: a byte-order mark (UTF-8, UTF-16 LE or BE)
// decides the encoding, else valid UTF-8 is UTF-8 and anything else
// Windows-1252.
std::u16string DecodeCsvText(std::string_view bytes);
// The list separator of the user's locale: ";" where the decimal separator
// is ",", else ",".
char16_t LocaleListSeparator();
// The separator the header line uses: of ",", ";" and the locale's the one
// found most often outside quotes (a tie goes to the earlier); 0 when the
// header holds none.
char16_t DetectCsvSeparator(std::u16string_view text, char16_t localeSeparator);
// The rows of the text split at the separator; rows without any field text
// (empty lines) are left out.  A quote that is never closed is a plain
// character.  At most kMaxCsvRows rows of kMaxCsvFields fields, each cut to
// kMaxCsvFieldLength characters.
std::vector<TCsvRow> SplitCsvRows(std::u16string_view text, char16_t separator);
// The rows of a file's bytes (the header first); empty when the file is no
// valid CSV file: fewer than two rows, a header of one field, or binary
// data.
std::vector<TCsvRow> ReadCsvRows(std::string_view bytes, char16_t localeSeparator);

// The chosen columns: header indexes in their order, each with its line
// (0 to 5, never decreasing along the list).
struct TCsvChoice {
  std::vector<int32_t> Fields;
  std::string Pattern;  // one digit per field
};

// The choice at opening: the saved names when all of them are in the header
// (with the saved pattern when it is valid, else min(5, i div 2)), else the
// English or French preset, else nothing.
TCsvChoice InitialCsvChoice(const TCsvRow& header, const std::vector<std::u16string>& savedNames,
                            const std::string& savedPattern);
// The choice after ticking: the ticked columns in header order, the pattern
// rebuilt (first on line 0, inner fields on min(5, (i + 1) div 2), the last
// one line below the one before it).
TCsvChoice TickedCsvChoice(const std::vector<bool>& ticked);
// The column names of a choice.
std::vector<std::u16string> CsvChoiceNames(const TCsvRow& header, const TCsvChoice& choice);

// One address from a row: the chosen values placed on their lines.
std::u16string BuildCsvAddress(const TCsvRow& row, const TCsvChoice& choice);
// The data rows (indexes into rows, the header being 0) that are imported:
// with four or more chosen fields a row with only its first chosen field is
// left out, unless every row is like that.
std::vector<size_t> CsvRowsToImport(const std::vector<TCsvRow>& rows, const TCsvChoice& choice);
// The entries of the imported rows; an empty name becomes "Address %d" with
// the row's number.
TEnvAddressList MakeCsvEntries(const std::vector<TCsvRow>& rows, const TCsvChoice& choice);

// The box area of the dialog: one box per chosen field.
struct TCsvBox {
  int32_t Left, Top, Width, Height;
};
// The boxes, given each chosen field's text width and the text height.
std::vector<TCsvBox> CsvBoxes(const TCsvChoice& choice, const std::vector<int32_t>& textWidths, int32_t textHeight);
// Where a drop at (x, y) puts a field: the target line and the list index
// of the box the mark follows (-1: the line's start).
struct TCsvDropTarget {
  int32_t Line;
  int32_t After;
};
TCsvDropTarget CsvDropTargetAt(const TCsvChoice& choice, const std::vector<TCsvBox>& boxes, int32_t textHeight,
                               int32_t x, int32_t y);
// Moves field `from` (a list index) to the target; then the lines are
// lowered together until the first field is on line 0.
void MoveCsvField(TCsvChoice& choice, int32_t from, const TCsvDropTarget& target);
