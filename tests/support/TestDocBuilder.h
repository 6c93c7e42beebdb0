// Documents for tests, built from a compact text description.
//
// One line per paragraph.  A line may begin with paragraph properties in
// brackets, "[left=720 first=-360 align=1]" (names in ParPropNames of the
// source, or pN=value).  Then text and tags in braces:
//   {b} {/b} {i} {/i} ...   a 0/1 character property on or off (b i strike
//                           dstrike smallcaps caps shadow outline emboss
//                           engrave)
//   {size=20} {font=3} ...  any character property by name, or {cN=value}
//   {par} {tab} {br} {page} {col} {nbsp} {nbhy} {opthy} {noteref}
//                           special characters (paragraph mark, tab, line,
//                           page and column break, ...)
//   {sect} {sect=H}         section break (H: a section handle)
//   {cell}                  cell end
//   {row} {row:NAME}        row end carrying a new table row record
//   {row L E1 E2+ E3^}      ... whose row starts at x L (twips) and whose
//   {row:NAME L E1 ...}     cells end at E1, E2, ...; "+" marks the first
//                           cell of a vertical merge, "^" a continuation
//                           cell, "?" an undefined edge (at most 63 cells)
//   {shape} {shape=H}       inline shape (H: a shape handle)
//   {<NAME:K} {<NAME:K:T}   start mark of a new field NAME of kind K (and
//                           type T); {<NAME} for a field met before (a new
//                           name without a kind makes a bookmark)
//   {>NAME}                 end mark of field NAME
//   {code:N=V}              any inline code
//   \{ \} \\ \[             the character itself; \uXXXX one UTF-16 unit
// A paragraph mark is appended unless the line holds {par}, {sect}, {cell}
// or {row}, or ends with {nopar}.  Lines holding {cell} or {row} are table
// paragraphs, and a {row} line has the row-end paragraph format.  The lines
// "#footnotes", "#endnotes" and "#headers" begin the next story.
// Numbers are decimal (with a sign) or hexadecimal after "0x".  A
// description that cannot be read throws std::invalid_argument.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/objects/Field.h"
#include "document/model/text/Paragraph.h"
#include "document/model/formats/TableRow.h"

class TDoc;
class TMemory;

class TTestDoc {
 public:
  explicit TTestDoc(std::string_view description);
  ~TTestDoc();
  TTestDoc(const TTestDoc&) = delete;
  TTestDoc& operator=(const TTestDoc&) = delete;

  TDoc& Doc() { return *FDoc; }
  TPar& Par(int index);
  int ParCount() const;
  // Fields and named rows made by the description (or later by Build).
  TField& Field(const std::string& name);
  TTableRow& Row(const std::string& name);

  // A paragraph's text in the notation of the description (its paragraph
  // mark left out when it is the last item, "{nopar}" when it has none).
  std::string Describe(int par) const;
  // The whole document, lines joined by "\n".
  std::string DescribeAll() const;
  // The paragraph properties that differ from the default, as "[...]";
  // empty when none differ.
  std::string DescribeFormat(const TParFormat& format) const;
  // Appends the items of one described line to a text buffer; returns the
  // number of characters.
  int32_t AppendItems(TMemory& text, std::string_view line);
  std::string DescribeText(const TMemory& text) const;
  // A fragment buffer: each line's items followed by 0x1D, and, when the
  // line has a bracketed prefix, 0x1E with the paragraph format.
  void BuildBuffer(TMemory& buffer, std::string_view description);
  std::string DescribeBuffer(const TMemory& buffer) const;

  // Row ends are described with their definitions ({row L E1 E2+ ...}) when
  // set and the row has cells; as {row} or {row:NAME} otherwise.
  bool ShowRowDefinitions = false;

 private:
  TField& FieldFor(const std::string& mark);
  // A row record from a {row ...} tag, and the tag of a row.
  TTableRow& NewRow(const std::string& tag);
  std::string DescribeRow(const TTableRow& row) const;
  std::string Describe(const uint8_t* p, const uint8_t* end, bool omitFinalMark) const;

  std::unique_ptr<TDoc> FDoc;
  std::map<std::string, std::unique_ptr<TField>> FFields;
  std::vector<std::unique_ptr<TTableRow>> FRows;
  std::map<std::string, TTableRow*> FRowNames;
};

// The description with every line that is not a comment ("#") starting in
// the font (after a leading "[...]" paragraph format).
std::string DescriptionInFont(const std::string& description, int32_t font);
// Every section gets square pages of 3000 twips with margins of 300 and
// headers and footers 150 from the edges: small pages for layout tests.
void UseSmallTestPages(TDoc& doc);
