/*
 * Turns a compact text notation into a live document model and turns the model back into that
 * notation, so that a test can state input and expected result as strings. The constructor splits
 * the description into lines and makes a paragraph of each that is not a story heading:
 * AppendItems writes text and inline codes, ApplyPrefix sets paragraph properties. The Describe
 * methods walk the stored bytes the other way, using the same name tables. Text refers to fields
 * and rows by handle while the TTestDoc object owns the records, so the object has to outlive uses
 * of its document.
 */
#include "tests/support/TestDocBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "document/model/doc/Document.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"

namespace {

// Every operation that a test runs leaves a model that keeps its rules.
const bool ModelCheckInstalled = [] {
  // The lambda runs while the constant is initialised, so the hook is installed with no call from
  // a test. ADD_FAILURE records a non-fatal failure, so the test goes on after a broken rule is
  // reported.
  SetOperationModelCheck([](TDoc&, const TModelCheckReport& report, int code) {
    ADD_FAILURE() << "operation " << code << " broke the model:\n" << report.Describe();
  });
  return true;
}();

// The position in the table is the property number, which is also the inline code, so the order
// has to follow the cp constants. A name missing at the end would leave a null pointer for
// IndexOfName to compare with.
const char* const CharPropNames[CharPropCount] = {
    "font", "size",  "b",       "i",     "strike",    "dstrike", "ul",     "ulcolor",
    "cstyle", "smallcaps", "caps", "shadow", "outline", "emboss", "engrave", "color",
    "highlight", "script", "scale", "spacing", "offset", "kern", "lang"};

// The 0/1 properties written as {b} and {/b}.
bool IsSwitchProp(int n) {
  // The range test relies on the numbers from cpSmallCaps to cpEngrave being consecutive, as the
  // names from "smallcaps" to "engrave" are in the table.
  return n == cpBold || n == cpItalic || n == cpStrike || n == cpDoubleStrike || (n >= cpSmallCaps && n <= cpEngrave);
}

// Indexed by paragraph property number, like the table above; DescribeFormat prints in this order,
// whatever order a description used.
const char* const ParPropNames[ParPropCount] = {
    "first",  "left",    "spacing", "rule",   "right",     "align",  "keepnext", "keeptogether",
    "pagebreak", "widow", "nohyph", "before", "after",     "nospace", "nolinenum", "style",
    "outline", "tabs",   "list",    "listlevel", "table", "collapsed", "border", "shading"};

struct TSpecialName {
  const char* Name;
  char16_t Kind;
};
// Read in both directions: AppendItems looks up the kind by name, Describe the name by kind.
const TSpecialName SpecialNames[] = {
    {"par", chParMark},  {"col", chColumnBreak},   {"br", chLineBreak},       {"page", chPageBreak},
    {"tab", chTab},      {"nbsp", chNonBreakingSpace}, {"nbhy", chNonBreakingHyphen}, {"opthy", chOptionalHyphen},
    {"noteref", chNoteReference}};

// Being noreturn, it lets callers use a checked value right after the test, with no else branch.
[[noreturn]] void Fail(const std::string& what, std::string_view where) {
  throw std::invalid_argument("test document: " + what + " in \"" + std::string(where) + "\"");
}

// Reads a whole piece as a signed decimal or 0x number; the second argument serves the error
// message alone. The accepted magnitude goes up to 0xFFFFFFFF, so that full 32-bit patterns such
// as colours can be written.
int32_t ParseNumber(std::string_view s, std::string_view where) {
  if (s.empty()) Fail("missing number", where);
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // The size test leaves a bare "0x" to the decimal loop, which rejects it at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) Fail("missing number", where);
  int64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      Fail("bad number", where);
    v = v * base + d;
    // Tested after each digit, so the 64-bit value cannot overflow however long the input is.
    if (v > 0xFFFFFFFFll) Fail("number too large", where);
  }
  // The detour through uint32_t keeps the low 32 bits: "0xFF000000" becomes -16777216, and both
  // "-1" and "0xFFFFFFFF" become -1.
  return static_cast<int32_t>(static_cast<uint32_t>(negative ? -v : v));
}

// Finds a property by name, or by number after the given letter, and returns -1 when neither fits.
// With 'p', both "table" and "p20" give 20. Names are tried first, so "caps" or "color" is found
// before its leading c is taken for the numbered form.
int IndexOfName(const char* const* names, int count, std::string_view name, char numbered) {
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  if (name.size() > 1 && name[0] == numbered) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n < count ? n : -1;
  }
  return -1;
}

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}

// Colours, and values too large to read in decimal, are written in
// hexadecimal.
std::string Number(int32_t v, bool color = false) {
  // Decimal is kept for -65536 to 16777215. Beyond that the bit pattern is printed, so -65537
  // comes out as 0xFFFEFFFF, which ParseNumber reads back to the same value.
  if (color || v < -65536 || v > 0xFFFFFF) return Hex(static_cast<uint32_t>(v));
  return std::to_string(v);
}

// Appends one more piece than there are separators, empty pieces included, so a description that
// ends in a newline gets a last, empty paragraph. The pieces are views into the text, which must
// outlive them.
void Split(std::string_view text, char sep, std::vector<std::string_view>& out) {
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return;
    start = at + 1;
  }
}

// Sets the paragraph properties of a line's bracketed prefix; false when
// the line has none.
bool ApplyPrefix(TParFormat& format, std::string_view line) {
  // A line that starts with an escaped bracket begins with a backslash and so has no prefix. "[]"
  // counts as a prefix that sets nothing, a difference BuildBuffer depends on.
  if (line.empty() || line[0] != '[') return false;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) Fail("unclosed [", line);
  std::vector<std::string_view> props;
  // For "[left=720]" the bracket closes at 9, and the 8 characters from 1 on are "left=720".
  Split(line.substr(1, close - 1), ' ', props);
  for (std::string_view prop : props) {
    if (prop.empty()) continue;
    const size_t eq = prop.find('=');
    if (eq == std::string_view::npos) Fail("property without value", prop);
    const int n = IndexOfName(ParPropNames, ParPropCount, prop.substr(0, eq), 'p');
    if (n < 0) Fail("unknown paragraph property", prop);
    ParFormatSetProp(format, n, ParseNumber(prop.substr(eq + 1), prop));
  }
  return true;
}

}  // namespace

// Builds the paragraphs in order, each at the end of the current story. A story heading makes no
// paragraph, it just moves the insertion point for the lines that follow.
TTestDoc::TTestDoc(std::string_view description) : FDoc(std::make_unique<TDoc>()) {
  TDoc& doc = *FDoc;
  // Clears whatever paragraphs a new document starts with, so that paragraph 0 is the first line
  // of the description.
  doc.DeletePars(0, doc.ParCount());
  int story = stMain;
  std::vector<std::string_view> lines;
  Split(description, '\n', lines);
  for (std::string_view line : lines) {
    if (line == "#footnotes" || line == "#endnotes" || line == "#headers") {
      const int next = line == "#footnotes" ? stFootnotes : line == "#endnotes" ? stEndnotes : stHeadersFooters;
      // Headings may be skipped but not repeated or reversed, as the story number has to grow.
      if (next <= story) Fail("stories out of order", line);
      story = next;
      continue;
    }
    // The unique_ptr frees the paragraph if the line turns out to be unreadable; it lets go after
    // InsertPars has put the paragraph into the document.
    std::unique_ptr<TPar> owned(doc.NewPar());
    TPar* par = owned.get();
    par->CharCount = AppendItems(*par->Text, line);
    // The raw line is searched, before tags are interpreted, because the base format depends on
    // the kind of line.
    const bool rowEnd = line.find("{row") != std::string_view::npos;
    const bool table = rowEnd || line.find("{cell}") != std::string_view::npos;
    // The base format comes first, then the table level, then the prefix, so that an explicit
    // "[table=2]" on a {cell} line wins over the level 1 set here.
    par->Format = rowEnd ? RowEndParFormat() : GetDefaultParFormat();
    if (table && !rowEnd) ParFormatSetProp(par->Format, ppTableLevel, 1);
    ApplyPrefix(par->Format, line);
    // The start of the story plus its count is the index just past its last paragraph.
    doc.InsertPars(doc.StoryStart(story) + doc.StoryCounts[story], story, &par, 1);
    owned.release();
  }
}

TTestDoc::~TTestDoc() {
  // Members are destroyed in reverse order of declaration, which would take the document last. Its
  // text carries handles of the fields and rows, so it is destroyed here before the records they
  // stand for.
  FDoc.reset();
  FFields.clear();
  FRows.clear();
}

TPar& TTestDoc::Par(int index) { return *FDoc->GetPar(index); }

int TTestDoc::ParCount() const { return FDoc->ParCount(); }

// Looks up without creating, unlike FieldFor, so a misspelt name in a test throws instead of
// giving a new bookmark.
TField& TTestDoc::Field(const std::string& name) {
  auto it = FFields.find(name);
  if (it == FFields.end()) Fail("no field named " + name, name);
  return *it->second;
}

TTableRow& TTestDoc::Row(const std::string& name) {
  auto it = FRowNames.find(name);
  if (it == FRowNames.end()) Fail("no row named " + name, name);
  return *it->second;
}

// Makes the record for a {row ...} tag and keeps it in FRows. "row:A 0 1000+ 2000" gives a row
// named A with left edge 0, a cell to 1000 that starts a vertical merge, and a plain cell to 2000.
TTableRow& TTestDoc::NewRow(const std::string& tag) {
  std::vector<std::string_view> words;
  Split(tag, ' ', words);
  auto row = std::make_unique<TTableRow>();
  TTableRow& result = *row;
  // A name used again refers to the newest row; the earlier record stays in FRows, since text may
  // still hold its handle.
  if (words[0].size() > 4) FRowNames[std::string(words[0].substr(4))] = row.get();
  FRows.push_back(std::move(row));
  TRowDefinition& def = result.Def;
  bool left = true;
  for (size_t k = 1; k < words.size(); ++k) {
    std::string_view word = words[k];
    if (word.empty()) continue;
    int32_t x = UndefinedProp;
    const char mark = word.back();
    // The merge mark is cut off before the number is read; "?+" is therefore an undefined edge
    // that still starts a merge.
    if (mark == '+' || mark == '^') word.remove_suffix(1);
    if (word != "?") x = ParseNumber(word, tag);
    if (left) {
      def.Left = x;
      left = false;
      continue;
    }
    TTableCell cell{};
    cell.RightEdge = x;
    for (int32_t& pad : cell.Padding) pad = UndefinedProp;
    cell.BgColor = int32_t(0xff000000);
    cell.MergeFirst = mark == '+';
    // The first cell of a merge carries both flags, a continuation Merged alone. DescribeRow
    // therefore tests MergeFirst before Merged.
    cell.Merged = mark == '+' || mark == '^';
    if (!def.AddCell(cell)) Fail("more than 63 cells", tag);
  }
  return result;
}

// Rebuilds the tag that NewRow reads. The name is found by comparing addresses, so a row record
// that did not come from a named tag is described without a name.
std::string TTestDoc::DescribeRow(const TTableRow& row) const {
  std::string tag = "row";
  for (const auto& [name, named] : FRowNames)
    if (named == &row) tag += ":" + name;
  const TRowDefinition& def = row.Def;
  if (!ShowRowDefinitions || def.CellCount() == 0) return tag;
  auto edge = [](int32_t x) { return x == UndefinedProp ? std::string("?") : std::to_string(x); };
  tag += " " + edge(def.Left);
  for (int32_t c = 0; c < def.CellCount(); ++c) {
    const TTableCell& cell = def.Cells[c];
    tag += " " + edge(cell.RightEdge);
    if (cell.MergeFirst)
      tag += "+";
    else if (cell.Merged)
      tag += "^";
  }
  return tag;
}

// Takes the text after < or >, such as "F:3:1" for kind 3 and type 1. The first mention creates
// the field and later ones must give the bare name. An end mark comes here too, so it may be the
// first mention.
TField& TTestDoc::FieldFor(const std::string& mark) {
  std::vector<std::string_view> parts;
  Split(mark, ':', parts);
  const std::string name(parts[0]);
  if (name.empty()) Fail("field without name", mark);
  auto it = FFields.find(name);
  if (it != FFields.end()) {
    if (parts.size() > 1) Fail("field kind given twice", mark);
    return *it->second;
  }
  const uint8_t kind = parts.size() > 1 ? static_cast<uint8_t>(ParseNumber(parts[1], mark)) : uint8_t{fkBookmark};
  const uint8_t type = parts.size() > 2 ? static_cast<uint8_t>(ParseNumber(parts[2], mark)) : 0;
  auto field = std::make_unique<TField>(kind, type);
  TField& result = *field;
  FFields.emplace(name, std::move(field));
  return result;
}

// Walks the line once, gathering plain text in run and writing codes as tags are met. The result
// counts UTF-16 units and object codes; formatting codes take room in the buffer but do not count.
int32_t TTestDoc::AppendItems(TMemory& text, std::string_view line) {
  std::string_view rest = line;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) Fail("unclosed [", line);
    rest.remove_prefix(close + 1);
  }
  int32_t chars = 0;
  bool hasEnd = false, noPar = false;
  std::string run;
  // Text is collected as UTF-8 bytes and converted in one go, so that multi-byte characters are
  // not cut apart. It has to be written before a code is, or the code would land in front of the
  // text it follows.
  auto flush = [&] {
    if (run.empty()) return;
    const std::u16string wide = Utf8ToUtf16(run);
    text.AppendWideString(wide);
    chars += static_cast<int32_t>(wide.size());
    run.clear();
  };
  auto code = [&](uint8_t c, int32_t v) {
    flush();
    AppendFormatCode(text, c, v);
    if (IsObjectCode(c)) ++chars;
  };
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (noPar) Fail("{nopar} must end the line", line);
    if (c == '\\') {
      if (++i >= rest.size()) Fail("lone backslash", line);
      if (rest[i] == 'u') {
        // Here i stands on the u and four digits must follow. After they are read, i moves to the
        // last one and the loop steps past it.
        if (i + 4 >= rest.size()) Fail("short \\u", line);
        // The unit bypasses run and is appended directly, which lets a test write half of a
        // surrogate pair, something UTF-8 cannot carry.
        flush();
        const char16_t unit = static_cast<char16_t>(ParseNumber("0x" + std::string(rest.substr(i + 1, 4)), line));
        if (unit == 0 || unit == 1) Fail("characters 0 and 1 never occur in text", line);
        text.AppendWideString(std::u16string(1, unit));
        ++chars;
        i += 4;
      } else {
        run += rest[i];
      }
      continue;
    }
    if (c == '}') Fail("stray }", line);
    if (c != '{') {
      run += c;
      continue;
    }
    // The first closing brace ends the tag, so a tag cannot contain one.
    const size_t close = rest.find('}', i);
    if (close == std::string_view::npos) Fail("unclosed {", line);
    const std::string tag(rest.substr(i + 1, close - i - 1));
    i = close;
    if (tag.empty()) Fail("empty tag", line);
    if (tag == "nopar") {
      flush();
      noPar = true;
      continue;
    }
    if (tag[0] == '<' || tag[0] == '>') {
      TField& field = FieldFor(tag.substr(1));
      code(tag[0] == '<' ? icFieldStart : icFieldEnd, static_cast<int32_t>(field.Handle()));
      continue;
    }
    if (tag == "row" || tag.compare(0, 4, "row:") == 0 || tag.compare(0, 4, "row ") == 0) {
      flush();
      TTableRow& row = NewRow(tag);
      code(icRowEnd, static_cast<int32_t>(row.Handle()));
      hasEnd = true;
      continue;
    }
    if (tag[0] == '/') {
      const int n = IndexOfName(CharPropNames, CharPropCount, tag.substr(1), 'c');
      if (n < 0 || !IsSwitchProp(n)) Fail("unknown switch", tag);
      code(static_cast<uint8_t>(n), 0);
      continue;
    }
    const size_t eq = tag.find('=');
    // The name ends at the first = or :, or is the whole tag when neither occurs, since npos is
    // the largest size_t: "code:23=1" gives "code" and "size=20" gives "size".
    const std::string name = tag.substr(0, std::min(eq, tag.find(':')));
    const bool hasValue = eq != std::string::npos;
    const int32_t value = hasValue ? ParseNumber(tag.substr(eq + 1), tag) : 0;
    bool special = false;
    // Special characters match without a value, so a tag of the same name with one goes on to the
    // branches below.
    for (const TSpecialName& s : SpecialNames)
      if (name == s.Name && !hasValue) {
        code(icSpecialChar, s.Kind);
        special = true;
        hasEnd = hasEnd || s.Kind == chParMark;
      }
    if (special) continue;
    if (name == "sect") {
      code(icSectionBreak, value);
      hasEnd = true;
    } else if (name == "cell" && !hasValue) {
      code(icCellEnd, 0);
      hasEnd = true;
    } else if (name == "shape") {
      code(icShape, value);
    } else if (tag.compare(0, 5, "code:") == 0 && hasValue) {
      const int32_t n = ParseNumber(tag.substr(5, eq - 5), tag);
      if (n < 0 || n > 255) Fail("bad code", tag);
      code(static_cast<uint8_t>(n), value);
      // A raw code that ends a paragraph counts like its named tag; otherwise a second paragraph
      // mark would be appended.
      hasEnd = hasEnd || n == icSectionBreak || n == icCellEnd || n == icRowEnd ||
               (n == icSpecialChar && (value & 0xFF) == chParMark);
    } else {
      const int n = IndexOfName(CharPropNames, CharPropCount, name, 'c');
      if (n < 0) Fail("unknown tag", tag);
      if (!hasValue && !IsSwitchProp(n)) Fail("property without value", tag);
      // A bare {b} means 1, and {b=0} has the same effect as {/b}.
      code(static_cast<uint8_t>(n), hasValue ? value : 1);
    }
  }
  flush();
  if (!hasEnd && !noPar) code(icSpecialChar, chParMark);
  return chars;
}

// Writes the items between two addresses so that AppendItems can read them back. With
// omitFinalMark, a paragraph mark as the last item is dropped and the lack of a paragraph end is
// shown as {nopar}, mirroring the mark that AppendItems adds by itself.
std::string TTestDoc::Describe(const uint8_t* p, const uint8_t* end, bool omitFinalMark) const {
  std::string out;
  bool hasEnd = false;
  auto fieldName = [&](int32_t handle) {
    for (const auto& [name, field] : FFields)
      if (field->Handle() == static_cast<uint32_t>(handle)) return name;
    // A field that the description did not make has no name here and is shown by its handle.
    return "#" + std::to_string(handle);
  };
  while (p < end) {
    if (!IsCodeAt(p)) {
      const char16_t c = CharAt(p);
      p += 2;
      // An opening bracket is escaped wherever it stands, because at the start of a line it would
      // be read as a prefix.
      if (c == '{' || c == '}' || c == '\\' || c == '[') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) {
        char b[8];
        std::snprintf(b, sizeof b, "\\u%04X", c);
        out += b;
      } else {
        out += Utf16ToUtf8(std::u16string(1, c));
      }
      continue;
    }
    const uint8_t code = CodeAt(p);
    const int32_t value = CodeValueAt(p);
    p += InlineCodeSize;
    // Returning here skips the {nopar} test; a mark with items after it is written as {par}.
    if (code == icSpecialChar && value == chParMark && p == end && omitFinalMark) return out;
    std::string tag;
    if (IsFormatCode(code)) {
      if (IsSwitchProp(code) && (value == 0 || value == 1))
        tag = std::string(value ? "" : "/") + CharPropNames[code];
      else
        tag = std::string(CharPropNames[code]) + "=" +
              Number(value, code == cpUnderlineColor || code == cpColor || code == cpHighlight);
    } else if (code == icSpecialChar) {
      for (const TSpecialName& s : SpecialNames)
        if (value == s.Kind) tag = s.Name;
      // The number in the text has to equal icSpecialChar for the tag to be read back as the same
      // code.
      if (tag.empty()) tag = "code:23=" + Number(value);
      if (value == chParMark) hasEnd = true;
    } else if (code == icSectionBreak) {
      tag = value ? "sect=" + Number(value) : "sect";
      hasEnd = true;
    } else if (code == icCellEnd && value == 0) {
      tag = "cell";
      // A row end whose handle resolves to no record falls through to the raw {code:N=V} form.
      hasEnd = true;
    } else if (code == icRowEnd && TTableRow::FromHandle(static_cast<uint32_t>(value))) {
      tag = DescribeRow(*TTableRow::FromHandle(static_cast<uint32_t>(value)));
      hasEnd = true;
    } else if (code == icShape) {
      tag = value ? "shape=" + Number(value) : "shape";
    } else if (IsFieldMark(code)) {
      tag = (code == icFieldStart ? "<" : ">") + fieldName(value);
    } else {
      tag = "code:" + std::to_string(code) + "=" + Number(value);
      hasEnd = hasEnd || code == icCellEnd || code == icRowEnd;
    }
    out += "{" + tag + "}";
  }
  if (omitFinalMark && !hasEnd) out += "{nopar}";
  return out;
}

std::string TTestDoc::Describe(int par) const {
  const TMemory& text = *FDoc->GetPar(par)->Text;
  return Describe(text.Data(), text.Data() + text.Length(), true);
}

// Story headings are not written. Properties that {cell} and {row} lines receive by themselves
// appear in the prefix where they differ from the default.
std::string TTestDoc::DescribeAll() const {
  std::string out;
  for (int i = 0; i < FDoc->ParCount(); ++i) {
    if (i) out += "\n";
    out += DescribeFormat(FDoc->GetPar(i)->Format) + Describe(i);
  }
  return out;
}

std::string TTestDoc::DescribeText(const TMemory& text) const {
  return Describe(text.Data(), text.Data() + text.Length(), false);
}

// Compares property by property with the default format; shading is a colour and so is printed in
// hexadecimal.
std::string TTestDoc::DescribeFormat(const TParFormat& format) const {
  const TParFormat base = GetDefaultParFormat();
  std::string out;
  for (int n = 0; n < ParPropCount; ++n) {
    const int32_t v = ParFormatGetProp(format, n);
    if (v == ParFormatGetProp(base, n)) continue;
    out += (out.empty() ? "[" : " ") + std::string(ParPropNames[n]) + "=" + Number(v, n == ppShading);
  }
  return out.empty() ? out : out + "]";
}

void TTestDoc::BuildBuffer(TMemory& buffer, std::string_view description) {
  std::vector<std::string_view> lines;
  Split(description, '\n', lines);
  for (std::string_view line : lines) {
    AppendItems(buffer, line);
    // Here the format starts from the default even for {cell} and {row} lines; unlike the
    // constructor, this adds no table level or row-end format.
    TParFormat format = GetDefaultParFormat();
    if (ApplyPrefix(format, line))
      AppendParBreakWithFormat(buffer, format);
    else
      buffer.AppendWord(chParSeparator);
  }
}

// Finds the separators, describes the items in front of each, and puts the format that follows a
// separator at the head of its line, where BuildBuffer expects it.
std::string TTestDoc::DescribeBuffer(const TMemory& buffer) const {
  std::string out;
  const uint8_t* p = buffer.Data();
  const uint8_t* end = p + buffer.Length();
  const uint8_t* start = p;
  while (p < end) {
    // Codes are stepped over whole, since their value bytes could look like a separator.
    if (IsCodeAt(p)) {
      p += InlineCodeSize;
      continue;
    }
    if (CharAt(p) != chParSeparator) {
      p += 2;
      continue;
    }
    std::string line = Describe(start, p, true);
    p += 2;
    if (p + 2 <= end && CharAt(p) == chParFormatFollows) {
      if (p + 2 + static_cast<int>(sizeof(TParFormat)) > end) throw std::invalid_argument("short paragraph format");
      TParFormat format;
      std::memcpy(format.Bytes, p + 2, sizeof format.Bytes);
      p += 2 + sizeof format.Bytes;
      const std::string prefix = DescribeFormat(format);
      // "[]" tells an explicitly stored default format from no format at all, and BuildBuffer
      // turns it back into a stored one.
      line = (prefix.empty() ? "[]" : prefix) + line;
    }
    // The second test covers an empty first line: out is still empty then, but start has moved on,
    // so the newline is due.
    if (!out.empty() || start != buffer.Data()) out += "\n";
    out += line;
    start = p;
  }
  // Items after the last separator are shown in full, including a final paragraph mark, and
  // flagged.
  if (start != end) out += (out.empty() ? "" : "\n") + Describe(start, end, false) + "{unterminated}";
  return out;
}

std::string DescriptionInFont(const std::string& description, int32_t font) {
  const std::string code = "{font=" + std::to_string(font) + "}";
  std::string text;
  size_t start = 0;
  // Running up to and including the size handles a last empty line; end + 1 then passes the size
  // and stops the loop.
  while (start <= description.size()) {
    size_t end = description.find('\n', start);
    if (end == std::string::npos) end = description.size();
    std::string line = description.substr(start, end - start);
    // With font 3, "[left=720]abc" becomes "[left=720]{font=3}abc". Empty lines stay empty and get
    // no font code.
    if (!line.empty() && line[0] != '#') line.insert(line[0] == '[' ? line.find(']') + 1 : 0, code);
    text += line;
    if (end < description.size()) text += '\n';
    start = end + 1;
  }
  return text;
}

void UseSmallTestPages(TDoc& doc) {
  for (int i = 0; i < doc.SectionCount(); ++i) {
    TPageParams& g = doc.GetSection(i)->PageParams;
    g.PageWidth = g.PageHeight = 3000;
    g.LeftMargin = g.RightMargin = g.TopMargin = g.BottomMargin = 300;
    g.HeaderDistance = g.FooterDistance = 150;
    // Has to agree with the width less both side margins: 3000 - 2 * 300 = 2400.
    g.TextWidth = 2400;
  }
}
