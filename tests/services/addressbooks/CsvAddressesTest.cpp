// CSV contact exports: quoting as RFC 4180 has it, the separators, the
// encodings, the presets and saved choices, building addresses, the rows
// that are imported and the drop positions of the box area.
#include "services/addressbooks/CsvAddresses.h"

#include <gtest/gtest.h>

#include "platform/base/SysUtils.h"

namespace csvaddressestest {

namespace {

// Turns the rows into UTF-8 text, so that a whole file compares against one table literal. The
// locale argument is the regional list separator handed to ReadCsvRows; most cases pass a comma.
std::vector<std::vector<std::string>> Rows(const std::string& bytes, char16_t locale = u',') {
  std::vector<std::vector<std::string>> out;
  for (const TCsvRow& row : ReadCsvRows(bytes, locale)) {
    out.emplace_back();
    for (const std::u16string& f : row) out.back().push_back(Utf16ToUtf8(f));
  }
  return out;
}

using TTable = std::vector<std::vector<std::string>>;

TEST(CsvAddressesTest, FieldsQuotesSeparatorsAndEncodings) {
  struct TCase {
    const char* Name;
    std::string File;
    char16_t Locale;
    TTable Want;
  };
  // The UTF-16 bytes are built with their length, 18: two for the mark and two for each of eight
  // characters. Without it the string would end at the first zero byte, right after "N". The
  // \xC3\xBC cases hold UTF-8, while the lone \xFC is no valid UTF-8 and so has to be read as
  // Windows-1252.
  const TCase cases[] = {
      {"plain commas", "Name,City\nAnn,Oslo\n", u',', {{"Name", "City"}, {"Ann", "Oslo"}}},
      {"a quoted comma stays in its field", "Name,City\n\"Smith, John\",Oslo\n", u',',
       {{"Name", "City"}, {"Smith, John", "Oslo"}}},
      {"doubled quotes", "Name,Note\nAnn,\"say \"\"hi\"\"\"\n", u',', {{"Name", "Note"}, {"Ann", "say \"hi\""}}},
      {"a line break inside quotes", "Name,Street\r\nAnn,\"1 Main St\r\nFlat 2\"\r\nBob,Elm\r\n", u',',
       {{"Name", "Street"}, {"Ann", "1 Main St\r\nFlat 2"}, {"Bob", "Elm"}}},
      {"semicolons", "Name;City\nSmith, John;Oslo\n", u',', {{"Name", "City"}, {"Smith, John", "Oslo"}}},
      {"the header's separator only", "Name;City;Zip\nA,B;C;D\n", u',', {{"Name", "City", "Zip"}, {"A,B", "C", "D"}}},
      {"the locale's separator", "Name;City\nAnn;Oslo\n", u';', {{"Name", "City"}, {"Ann", "Oslo"}}},
      {"empty lines are left out", "\n\nName,City\n\n\nAnn,Oslo\n\n", u',', {{"Name", "City"}, {"Ann", "Oslo"}}},
      {"a row of empty fields stays", "Name,City\n,\nAnn,Oslo", u',', {{"Name", "City"}, {"", ""}, {"Ann", "Oslo"}}},
      {"a quote never closed is a plain character", "Name,City\n\"Ann,Oslo\n", u',',
       {{"Name", "City"}, {"\"Ann", "Oslo"}}},
      {"a quote inside a field is plain", "Name,City\nA\"nn,Oslo\n", u',', {{"Name", "City"}, {"A\"nn", "Oslo"}}},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBFName,Ville\nAnn,Z\xC3\xBCrich\n", u',',
       {{"Name", "Ville"}, {"Ann", "Z\xC3\xBCrich"}}},
      {"UTF-16 with its mark", std::string("\xFF\xFEN\0a\0,\0C\0\n\0x\0,\0y\0", 18), u',',
       {{"Na", "C"}, {"x", "y"}}},
      {"Windows-1252 when not UTF-8", "Name,City\nAnn,Z\xFCrich\n", u',', {{"Name", "City"}, {"Ann", "Z\xC3\xBCrich"}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Rows(c.File, c.Locale), c.Want) << c.Name;
}

TEST(CsvAddressesTest, FilesThatAreNoCsvFiles) {
  // An empty result is the refusal. The binary case has commas on both of its lines, so counting
  // separators and rows would not be enough to refuse it. Its length of 14 is given because the
  // bytes contain zeros.
  const std::pair<const char*, std::string> cases[] = {
      {"one column", "Name\nAnn\nBob\n"},
      {"a header only", "Name,City\n"},
      {"empty", ""},
      {"binary", std::string("PK\x03\x04\0\0,\0\x01,\n\x02,\0", 14)},
  };
  for (const auto& [name, bytes] : cases) EXPECT_TRUE(ReadCsvRows(bytes, u',').empty()) << name;
}

TEST(CsvAddressesTest, LongFieldsAndWideRowsAreBounded) {
  // The second row has an overlong first field and then 1 + kMaxCsvFields + 50 commas, which makes
  // kMaxCsvFields + 52 fields. Both limits cut the surplus; the row itself is kept.
  std::string file = "A,B\n" + std::string(kMaxCsvFieldLength + 100, 'x') + "," + std::string(kMaxCsvFields + 50, ',');
  const std::vector<TCsvRow> rows = ReadCsvRows(file, u',');
  // Must stop the test here if the row is missing, as the next lines index rows[1].
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].size(), kMaxCsvFieldLength);
  EXPECT_EQ(rows[1].size(), kMaxCsvFields);
}

// Makes a row from literals; the tests use it for data rows as well as for header rows.
TCsvRow Header(std::initializer_list<const char16_t*> names) {
  TCsvRow row;
  for (const char16_t* n : names) row.push_back(n);
  return row;
}

TEST(CsvAddressesTest, PresetsAndSavedChoices) {
  const TCsvRow english = Header({u"E-mail", u"Name", u"Home Street", u"Home City", u"Home Postal Code",
                                  u"Home State", u"Home Country/Region"});
  TCsvChoice c = InitialCsvChoice(english, {}, "");
  EXPECT_EQ(c.Fields, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(c.Pattern, "011223");

  const TCsvRow french = Header({u"Nom", u"Rue (domicile)", u"Ville (domicile)", u"Code postal (domicile)",
                                 u"D\u00e9partement (domicile)", u"Pays/r\u00e9gion (domicile)"});
  c = InitialCsvChoice(french, {}, "");
  // The order follows the preset and not the header: the postal code (column 3) comes before the
  // city (column 2), and column 4 is not used.
  EXPECT_EQ(c.Fields, (std::vector<int32_t>{0, 1, 3, 2, 5}));
  EXPECT_EQ(c.Pattern, "01223");

  // A saved choice that fits wins over the preset; a damaged pattern is
  // replaced by two fields a line.
  c = InitialCsvChoice(english, {u"Home City", u"Name"}, "01");
  // The columns come in the saved order, city before name, although the header has them the other
  // way round.
  EXPECT_EQ(c.Fields, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(c.Pattern, "01");
  // Three fields are chosen, so a pattern needs three digits. The replacement gives field i the
  // line i / 2, which for fields 0, 1 and 2 is "001".
  for (const char* damaged : {"10", "0", "09", "0x"})
    EXPECT_EQ(InitialCsvChoice(english, {u"Home City", u"Name", u"E-mail"}, damaged).Pattern, "001") << damaged;
  // A saved name the header lacks: the preset.
  EXPECT_EQ(InitialCsvChoice(english, {u"Company"}, "0").Pattern, "011223");
  // Neither: nothing chosen.
  EXPECT_TRUE(InitialCsvChoice(Header({u"A", u"B"}), {}, "").Fields.empty());
}

TEST(CsvAddressesTest, TickingRebuildsThePattern) {
  const std::pair<std::vector<bool>, std::string> cases[] = {
      {{true}, "0"},
      {{true, true}, "01"},
      {{true, false, true, true}, "012"},
      {{true, true, true, true, true, true}, "011223"},
      {std::vector<bool>(14, true), "01122334455555"},
  };
  for (const auto& [ticked, pattern] : cases) EXPECT_EQ(TickedCsvChoice(ticked).Pattern, pattern);
}

TEST(CsvAddressesTest, BuildingAnAddress) {
  struct TCase {
    TCsvRow Row;
    std::string Pattern;
    std::u16string Want;
  };
  const TCase cases[] = {
      {Header({u"Ann", u"1 Main St", u"Oslo", u"0150", u"OS", u"Norway"}), "011223",
       u"Ann\r\n1 Main St Oslo\r\n0150 OS\r\nNorway"},
      // Empty values leave no blank and no empty line.
      {Header({u"Ann", u"", u"Oslo", u"", u"", u"Norway"}), "011223", u"Ann\r\nOslo\r\nNorway"},
      // A skipped line keeps a line of one blank.
      {Header({u"Ann", u"Norway"}), "03", u"Ann\r\n \r\n \r\nNorway"},
      {Header({u"", u"", u""}), "012", u""},
      {Header({u"Ann ", u"Lee"}), "00", u"Ann Lee"},
  };
  for (const TCase& c : cases) {
    TCsvChoice choice;
    // Field i is column i, so digit i of the pattern applies directly to cell i of the row.
    for (size_t i = 0; i < c.Row.size(); ++i) choice.Fields.push_back(static_cast<int32_t>(i));
    choice.Pattern = c.Pattern;
    EXPECT_EQ(BuildCsvAddress(c.Row, choice), c.Want) << c.Pattern;
  }
}

TEST(CsvAddressesTest, RowsWithoutDataNamesAndRowNumbers) {
  // Row 0 is the header. With four fields chosen, row 1 is dropped because only its first field is
  // filled, yet row 3, which is wholly empty, is kept. Row 4 counts because of its last field.
  const std::vector<TCsvRow> rows = {Header({u"N", u"S", u"C", u"Z"}), Header({u"Only a name", u"", u"", u""}),
                                     Header({u"Ann", u"Elm", u"Oslo", u"0150"}), Header({u"", u"", u"", u""}),
                                     Header({u"Single", u"", u"", u"9"})};
  TCsvChoice four{{0, 1, 2, 3}, "0112"};
  TEnvAddressList entries = MakeCsvEntries(rows, four);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]->Name, u"Ann");
  EXPECT_EQ(entries[0]->Address, u"Ann\r\nElm Oslo\r\n0150");
  // An entry without any text is named by its row, counted with the header as 0: the empty row is
  // rows[3].
  EXPECT_EQ(entries[1]->Name, u"Address 3");
  EXPECT_EQ(entries[1]->Address, u"");
  EXPECT_EQ(entries[2]->Name, u"Single");

  // With fewer than four fields every row counts.
  EXPECT_EQ(CsvRowsToImport(rows, TCsvChoice{{0, 1, 2}, "011"}).size(), 4u);
  // A one-line address is its own name.
  TEnvAddressList one = MakeCsvEntries(rows, TCsvChoice{{0, 1}, "00"});
  EXPECT_EQ(one[0]->Name, u"Only a name");
  EXPECT_EQ(one[0]->Address, u"Only a name");
  // When every row lacks data, all are imported.
  const std::vector<TCsvRow> names = {rows[0], rows[1], Header({u"Bob", u"", u"", u""})};
  // Both data rows have a name only. Dropping them would leave nothing to import, so the rule is
  // not applied.
  EXPECT_EQ(MakeCsvEntries(names, four).size(), 2u);
}

TEST(CsvAddressesTest, BoxesAndDropPositions) {
  // Text 10 high: boxes 12 high, lines 16 apart from y 10.
  TCsvChoice choice{{0, 1, 2, 3}, "0112"};
  // The widths are those of the texts; a box is 4 wider, and 4 separate two boxes on a line. Box 1
  // is 30 + 4 = 34 wide from x 10, so box 2 starts at 48 and is 20 + 4 = 24 wide.
  const std::vector<TCsvBox> boxes = CsvBoxes(choice, {40, 30, 20, 50}, 10);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].Left, 10);
  EXPECT_EQ(boxes[0].Top, 10);
  EXPECT_EQ(boxes[1].Left, 10);
  EXPECT_EQ(boxes[1].Top, 26);
  EXPECT_EQ(boxes[2].Left, 10 + 34 + 4);
  EXPECT_EQ(boxes[2].Width, 24);
  EXPECT_EQ(boxes[3].Top, 42);

  struct TCase {
    int32_t X, Y;
    int32_t Line, After;
  };
  // After is an index into the fields and not a place within the line; -1 means the start of the
  // line. Box 1 spans x 10 to 44 with its centre at 27, and box 2 has its centre at 60. So x 40
  // falls behind field 1, and x 200 behind field 2.
  const TCase drops[] = {
      {5, 27, 1, -1},     // before the first box of line 1
      {40, 27, 1, 1},     // past the first box's centre
      {200, 27, 1, 2},    // after the last box of line 1
      {200, -40, 0, 0},   // above the area: line 0
      {20, 500, 5, -1},   // below the area: the last line
  };
  for (const TCase& d : drops) {
    const TCsvDropTarget t = CsvDropTargetAt(choice, boxes, 10, d.X, d.Y);
    EXPECT_EQ(t.Line, d.Line) << d.X << "," << d.Y;
    EXPECT_EQ(t.After, d.After) << d.X << "," << d.Y;
  }
}

TEST(CsvAddressesTest, MovingAField) {
  struct TCase {
    const char* Name;
    int32_t From;
    TCsvDropTarget To;
    std::vector<int32_t> Fields;
    std::string Pattern;
  };
  const TCase cases[] = {
      {"onto the same line after a later box", 1, {1, 2}, {0, 2, 1, 3}, "0112"},
      {"to the start of a line above", 3, {0, -1}, {3, 0, 1, 2}, "0011"},
      {"below every used line goes to the end", 0, {4, -1}, {1, 2, 3, 0}, "0013"},
      {"the first field leaves line 0: all lines move up", 0, {1, 2}, {1, 2, 0, 3}, "0001"},
  };
  for (const TCase& c : cases) {
    // A new choice for each case, since MoveCsvField changes the one it is given.
    TCsvChoice choice{{0, 1, 2, 3}, "0112"};
    MoveCsvField(choice, c.From, c.To);
    EXPECT_EQ(choice.Fields, c.Fields) << c.Name;
    EXPECT_EQ(choice.Pattern, c.Pattern) << c.Name;
  }
}

}  // namespace

}  // namespace csvaddressestest
