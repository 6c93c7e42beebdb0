/*
 * Turns the bytes of a CSV file into address book entries and works out the layout of the import
 * dialog. ReadCsvRows decodes the text, finds the separator in the header line and splits the
 * rows, giving none when the data cannot serve as a table. A TCsvChoice then says which columns go
 * into an address: Fields holds column indexes in order, and Pattern holds one digit per field,
 * its line in the address. InitialCsvChoice, TickedCsvChoice and MoveCsvField produce or change
 * that choice, and MakeCsvEntries applies it to the rows below the header. The code keeps no state
 * between calls, and row 0 is taken as the header throughout.
 */
#include "services/addressbooks/CsvAddresses.h"

#include <algorithm>
#include <map>

#include "foundation/core/BoundedReader.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr size_t kEnglishPresetCount = 6;
const char16_t* const kEnglishPreset[kEnglishPresetCount] = {u"Name",           u"Home Street",
                                                             u"Home City",      u"Home Postal Code",
                                                             u"Home State",     u"Home Country/Region"};
// All six names must be in the header for the French preset to apply, though the address takes
// just the five in kFrenchPreset, with the postal code before the city.
const char16_t* const kFrenchRequired[6] = {u"Nom",
                                            u"Rue (domicile)",
                                            u"Ville (domicile)",
                                            u"Code postal (domicile)",
                                            u"D\u00e9partement (domicile)",
                                            u"Pays/r\u00e9gion (domicile)"};
const char16_t* const kFrenchPreset[5] = {u"Nom", u"Rue (domicile)", u"Code postal (domicile)", u"Ville (domicile)",
                                          u"Pays/r\u00e9gion (domicile)"};

// The byte order mark must already be cut off. An odd last byte is dropped, since the loop needs
// two bytes for a unit.
std::u16string Utf16Of(std::string_view bytes, bool bigEndian) {
  TBoundedReader reader(bytes);
  std::u16string text;
  text.reserve(bytes.size() / 2);
  while (reader.Has(2)) text += static_cast<char16_t>(bigEndian ? reader.U16BE() : reader.U16LE());
  return text;
}

// The match is exact, case included. When a header repeats a name, the first column wins; -1 means
// not found.
int32_t HeaderIndex(const TCsvRow& header, std::u16string_view name) {
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int32_t>(i);
  return -1;
}

// A usable pattern has one digit from 0 to 5 for each field, and the digits never fall: "0112"
// passes for four fields, "0101" does not.
bool ValidPattern(const std::string& pattern, size_t count) {
  if (pattern.size() != count) return false;
  char last = '0';
  for (char c : pattern) {
    if (c < '0' || c > '5' || c < last) return false;
    last = c;
  }
  return true;
}

int32_t LineOf(const TCsvChoice& choice, size_t i) {
  return i < choice.Pattern.size() ? choice.Pattern[i] - '0' : 0;
}

// Rows may be shorter than the header, so a column that is missing reads as empty. The static
// string keeps the returned reference valid in that case.
const std::u16string& ValueOf(const TCsvRow& row, int32_t field) {
  static const std::u16string empty;
  return field >= 0 && static_cast<size_t>(field) < row.size() ? row[static_cast<size_t>(field)] : empty;
}

// True for a row that has its first chosen value and nothing else. With fewer than four chosen
// fields no row is judged this way.
bool RowWithoutData(const TCsvRow& row, const TCsvChoice& choice) {
  if (choice.Fields.size() < 4 || ValueOf(row, choice.Fields[0]).empty()) return false;
  for (size_t i = 1; i < choice.Fields.size(); ++i)
    if (!ValueOf(row, choice.Fields[i]).empty()) return false;
  return true;
}

char16_t DetectSeparator(std::u16string_view text, char16_t localeSeparator, bool quotes);

}  // namespace

// The order matters: byte order marks are tested first, then valid UTF-8, and code page 1252 is
// the fallback because nearly any bytes would pass as that.
std::u16string DecodeCsvText(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToUtf16(bytes.substr(3));
  if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16Of(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16Of(bytes.substr(2), true);
  if (IsValidUtf8(bytes)) return Utf8ToUtf16(bytes);
  return Utf8ToUtf16(Cp1252ToUtf8(bytes));
}

char16_t LocaleListSeparator() { return FormatSettings().DecimalSeparator == "," ? u';' : u','; }

char16_t DetectCsvSeparator(std::u16string_view text, char16_t localeSeparator) {
  return DetectSeparator(text, localeSeparator, true);
}

namespace {

// Counts the candidates outside quotes in the header line. With quotes false a quote is an
// ordinary character, so the second call cannot recurse again. Returns 0 when no candidate occurs.
char16_t DetectSeparator(std::u16string_view text, char16_t localeSeparator, bool quotes) {
  const char16_t candidates[3] = {u',', u';', localeSeparator};
  size_t counts[3] = {};
  bool quoted = false, started = false;
  for (char16_t c : text) {
    if (c == u'"' && quotes) {
      quoted = !quoted;
      started = true;
    } else if (!quoted && (c == u'\r' || c == u'\n')) {
      // The header is the first line that is not empty.
      if (started) break;
      continue;
    } else if (!quoted) {
      started = true;
      for (int i = 0; i < 3; ++i)
        if (c == candidates[i]) ++counts[i];
    }
  }
  // A quote never closed is a plain character.
  if (quoted) return DetectSeparator(text, localeSeparator, false);
  int best = -1;
  // A tie keeps the earlier candidate, so a comma beats a semicolon. A locale separator equal to
  // one of those gets the same count and changes nothing.
  for (int i = 0; i < 3; ++i)
    if (counts[i] > 0 && (best < 0 || counts[i] > counts[best])) best = i;
  return best < 0 ? 0 : candidates[best];
}

}  // namespace

std::vector<TCsvRow> SplitCsvRows(std::u16string_view text, char16_t separator) {
  const size_t n = text.size();
  // closes[i]: quoted text starting at i is closed by a quote somewhere
  // ahead (a doubled quote stands for one quote and closes nothing).
  std::vector<bool> closes(n + 1, false);
  // Runs backwards so that each answer builds on the ones to its right. For the text "a"" the last
  // two quotes form a pair, nothing closes the first one, and it is then read as a plain
  // character. The extra element at n covers the reads at i + 1 and i + 2.
  for (size_t i = n; i-- > 0;) {
    if (text[i] != u'"')
      closes[i] = closes[i + 1];
    else if (i + 1 < n && text[i + 1] == u'"')
      closes[i] = closes[i + 2];
    else
      closes[i] = true;
  }
  std::vector<TCsvRow> rows;
  TCsvRow row;
  std::u16string field;
  bool fieldHasText = false;  // the row holds something (text or quotes)
  bool rowHasText = false;
  // Characters past the length limit are dropped while parsing goes on, so the columns after a
  // huge field stay in place.
  auto addChar = [&](char16_t c) {
    if (field.size() < kMaxCsvFieldLength) field += c;
  };
  auto endField = [&]() {
    // Fields past the limit are dropped too. The clear after the move is needed, as a moved-from
    // string has no defined content.
    if (row.size() < kMaxCsvFields) row.push_back(std::move(field));
    field.clear();
    fieldHasText = false;
  };
  auto endRow = [&]() {
    endField();
    // An empty line gives one empty field and no text, and is skipped. A line holding just a pair
    // of quotes or a separator is kept.
    if (rowHasText || row.size() > 1) rows.push_back(std::move(row));
    row.clear();
    rowHasText = false;
  };
  size_t i = 0;
  while (i < n && rows.size() < kMaxCsvRows) {
    const char16_t c = text[i];
    // A quote opens a quoted field just at the field's start and when a closing one lies ahead.
    // Elsewhere it is kept as text.
    if (c == u'"' && !fieldHasText && closes[i + 1]) {
      // A quoted field: up to the closing quote.
      fieldHasText = rowHasText = true;
      ++i;
      // Needs no end check: closes has shown that a closing quote comes before the end of the
      // text. Separators and line ends in here belong to the field.
      for (;;) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            addChar(u'"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        addChar(text[i++]);
      }
      // The field is not ended yet. Text between the closing quote and the next separator is
      // appended, so "a"b gives ab.
      continue;
    }
    if (c == separator) {
      endField();
      rowHasText = true;
      ++i;
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      ++i;
      endRow();
    } else {
      addChar(c);
      fieldHasText = rowHasText = true;
      ++i;
    }
  }
  // The last row may lack a line end.
  if ((rowHasText || !field.empty() || !row.empty()) && rows.size() < kMaxCsvRows) endRow();
  return rows;
}

std::vector<TCsvRow> ReadCsvRows(std::string_view bytes, char16_t localeSeparator) {
  const std::u16string text = DecodeCsvText(bytes);
  // Binary data is no CSV file.
  if (text.find(u'\0') != std::u16string::npos) return {};
  const char16_t separator = DetectCsvSeparator(text, localeSeparator);
  if (separator == 0) return {};
  std::vector<TCsvRow> rows = SplitCsvRows(text, separator);
  // At least a header with two columns and one further row are needed.
  if (rows.size() < 2 || rows[0].size() < 2) return {};
  return rows;
}

TCsvChoice InitialCsvChoice(const TCsvRow& header, const std::vector<std::u16string>& savedNames,
                            const std::string& savedPattern) {
  TCsvChoice choice;
  auto take = [&](const char16_t* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) choice.Fields.push_back(HeaderIndex(header, names[i]));
  };
  auto hasAll = [&](const char16_t* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (HeaderIndex(header, names[i]) < 0) return false;
    return true;
  };
  // The saved choice counts only if the header has every saved name. The test for empty is needed
  // because all_of is true for an empty list.
  const bool savedFits = !savedNames.empty() && std::all_of(savedNames.begin(), savedNames.end(), [&](auto& name) {
    return HeaderIndex(header, name) >= 0;
  });
  if (savedFits) {
    for (const std::u16string& name : savedNames) choice.Fields.push_back(HeaderIndex(header, name));
    if (ValidPattern(savedPattern, savedNames.size())) {
      choice.Pattern = savedPattern;
    } else {
      // Without a valid saved pattern the fields go two to a line: five fields give "00112".
      for (size_t i = 0; i < savedNames.size(); ++i)
        choice.Pattern += static_cast<char>('0' + std::min<size_t>(5, i / 2));
    }
  } else if (hasAll(kEnglishPreset, kEnglishPresetCount)) {
    take(kEnglishPreset, kEnglishPresetCount);
    choice.Pattern = "011223";
  } else if (hasAll(kFrenchRequired, 6)) {
    take(kFrenchPreset, 5);
    choice.Pattern = "01223";
  }
  // With no match the choice stays empty.
  return choice;
}

TCsvChoice TickedCsvChoice(const std::vector<bool>& ticked) {
  TCsvChoice choice;
  for (size_t i = 0; i < ticked.size(); ++i)
    if (ticked[i]) choice.Fields.push_back(static_cast<int32_t>(i));
  const size_t n = choice.Fields.size();
  int previous = 0;
  for (size_t i = 0; i < n; ++i) {
    int line = 0;
    if (i > 0 && i + 1 < n)
      line = std::min<int>(5, static_cast<int>(i + 1) / 2);
    else if (i > 0)
      line = std::min(5, previous + 1);
    choice.Pattern += static_cast<char>('0' + line);
    previous = line;
  }
  return choice;
}

std::vector<std::u16string> CsvChoiceNames(const TCsvRow& header, const TCsvChoice& choice) {
  std::vector<std::u16string> names;
  for (int32_t field : choice.Fields) names.push_back(ValueOf(header, field));
  return names;
}

std::u16string BuildCsvAddress(const TCsvRow& row, const TCsvChoice& choice) {
  if (choice.Fields.empty()) return {};
  std::u16string text = ValueOf(row, choice.Fields[0]);
  for (size_t i = 1; i < choice.Fields.size(); ++i) {
    const int32_t line = LineOf(choice, i), previous = LineOf(choice, i - 1);
    // One line down adds a plain line break; each further line skipped gets a blank, which keeps
    // it from being removed below. Pattern "02" with A and B gives A, a line of one blank, then B.
    // A line whose values are all empty has no such blank and disappears.
    for (int32_t d = 0; d < line - previous; ++d) text += d == 0 ? u"\n" : u" \n";
    const std::u16string& value = ValueOf(row, choice.Fields[i]);
    if (value.empty()) continue;
    if (!text.empty() && text.back() != u'\n' && text.back() != u' ') text += u' ';
    text += value;
  }
  // The empty lines go; the lines are joined by CR LF.
  std::u16string address, line;
  auto flush = [&]() {
    if (line.empty()) return;
    if (!address.empty()) address += u"\r\n";
    address += line;
    line.clear();
  };
  // Line breaks inside a value also split lines here.
  for (char16_t c : text) {
    if (c == u'\n' || c == u'\r')
      flush();
    else
      line += c;
  }
  flush();
  return address;
}

std::vector<size_t> CsvRowsToImport(const std::vector<TCsvRow>& rows, const TCsvChoice& choice) {
  std::vector<size_t> withData, all;
  for (size_t r = 1; r < rows.size(); ++r) {
    all.push_back(r);
    if (!RowWithoutData(rows[r], choice)) withData.push_back(r);
  }
  // When every row has just its first value, that is all the file offers, so the rows are imported
  // after all.
  return withData.empty() ? all : withData;
}

TEnvAddressList MakeCsvEntries(const std::vector<TCsvRow>& rows, const TCsvChoice& choice) {
  TEnvAddressList entries;
  for (size_t r : CsvRowsToImport(rows, choice)) {
    auto entry = std::make_unique<TEnvAddress>();
    entry->Address = BuildCsvAddress(rows[r], choice).substr(0, kMaxAddressLength);
    // The name is the first line of the address; without a CR, find gives npos and substr takes
    // the whole text.
    entry->Name = entry->Address.substr(0, entry->Address.find(u'\r')).substr(0, kMaxAddressNameLength);
    // The number counts from the header as 0, so the first data row is 1.
    if (entry->Name.empty()) entry->Name = Utf8ToUtf16(::Format(Txt(txtCsvAddressName), {static_cast<int32_t>(r)}));
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<TCsvBox> CsvBoxes(const TCsvChoice& choice, const std::vector<int32_t>& textWidths, int32_t textHeight) {
  std::vector<TCsvBox> boxes;
  const int32_t h = textHeight + 2;
  for (size_t i = 0; i < choice.Fields.size(); ++i) {
    const int32_t line = LineOf(choice, i);
    int32_t left = 10;
    if (i > 0 && LineOf(choice, i - 1) == line) left = boxes.back().Left + boxes.back().Width + 4;
    const int32_t width = (i < textWidths.size() ? textWidths[i] : 0) + 4;
    boxes.push_back(TCsvBox{left, line * (h + 4) + 10, width, h});
  }
  return boxes;
}

// Uses the geometry of CsvBoxes, so both need the same text height. After is the last field on the
// line whose middle lies left of x, or -1 for the line's start.
TCsvDropTarget CsvDropTargetAt(const TCsvChoice& choice, const std::vector<TCsvBox>& boxes, int32_t textHeight,
                               int32_t x, int32_t y) {
  const int32_t h = textHeight + 2;
  // Rounded towards minus infinity, so a point above the first line is line 0.
  const int32_t raw = y - 10 >= 0 ? (y - 10) / (h + 4) : -1;
  TCsvDropTarget target{std::clamp(raw, 0, kCsvLineCount - 1), -1};
  for (size_t i = 0; i < boxes.size() && i < choice.Fields.size(); ++i)
    if (LineOf(choice, i) == target.Line && boxes[i].Left + boxes[i].Width / 2 < x)
      target.After = static_cast<int32_t>(i);
  return target;
}

void MoveCsvField(TCsvChoice& choice, int32_t from, const TCsvDropTarget& target) {
  const int32_t n = static_cast<int32_t>(choice.Fields.size());
  if (from < 0 || from >= n) return;
  const int32_t line = std::clamp(target.Line, 0, kCsvLineCount - 1);
  // The highest line the other fields use; a target below it always means the end of the list.
  int32_t usedMax = -1;
  for (int32_t i = 0; i < n; ++i)
    if (i != from) usedMax = std::max(usedMax, LineOf(choice, static_cast<size_t>(i)));
  int32_t position;
  if (target.After >= 0 && target.After < n) {
    position = target.After + 1;
  } else {
    // The line's start: before the first field on that line or below it.
    position = n;
    for (int32_t i = 0; i < n; ++i)
      if (i != from && LineOf(choice, static_cast<size_t>(i)) >= line) {
        position = i;
        break;
      }
  }
  std::vector<int32_t> lines;
  for (int32_t i = 0; i < n; ++i) lines.push_back(LineOf(choice, static_cast<size_t>(i)));
  const int32_t field = choice.Fields[static_cast<size_t>(from)];
  choice.Fields.erase(choice.Fields.begin() + from);
  lines.erase(lines.begin() + from);
  // The position was found with the field still in the list, so taking it out shifts later places
  // down by one.
  if (from < position) --position;
  if (line > usedMax) position = n - 1;
  position = std::clamp(position, 0, n - 1);
  choice.Fields.insert(choice.Fields.begin() + position, field);
  lines.insert(lines.begin() + position, line);
  // The lines never decrease along the list.
  for (size_t i = 1; i < lines.size(); ++i) lines[i] = std::max(lines[i], lines[i - 1]);
  const int32_t lowest = lines.empty() ? 0 : lines.front();
  choice.Pattern.clear();
  for (int32_t l : lines) choice.Pattern += static_cast<char>('0' + (l - lowest));
}
