/*
 * Writes a document's content as plain text in which fields, lists and shapes appear under small
 * numbers given in order of first mention, so handle values do not show up as such in those
 * references. Text() walks the paragraphs of the stories and then the sections; whenever these
 * name an object, a numbering method records it. Only afterwards are the recorded objects printed,
 * so the order of the loops matters: fields come before shapes because a field can name a shape
 * not met before. The output string and the numbering tables are shared by all the methods, and
 * one dump object serves one call.
 */
#include "tests/support/ModelDump.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

class TModelDump {
 public:
  explicit TModelDump(TDoc& doc) : FDoc(doc) {}

  std::string Text() {
    static const char kStories[StoryCount] = {'M', 'F', 'E', 'H'};
    // GetStoryEnd is the last paragraph itself, hence the <=. The number printed is the index
    // GetPar takes, not a count from the start of the story.
    for (int story = 0; story < StoryCount; ++story)
      for (int32_t i = DocCore(FDoc).StoryStart(story); i <= DocCore(FDoc).GetStoryEnd(story); ++i) {
        FOut += kStories[story];
        FOut += std::to_string(i);
        FOut += ' ';
        Paragraph(*DocCore(FDoc).GetPar(i));
        FOut += '\n';
      }
    for (int32_t i = 0; i < DocSections(FDoc).SectionCount(); ++i) Section(*DocSections(FDoc).GetSection(i));
    // The objects the text named, each once, by the number it got there
    // (a field's link may name one more field, so the list grows).
    for (size_t i = 0; i < FFieldOrder.size(); ++i) Field(static_cast<int>(i), *FFieldOrder[i]);
    // The map is keyed by number, so lists come out in order of first mention. A handle that found
    // no list has a number in the text but no line here.
    for (const auto& [number, list] : FListOrder) List(number, *list);
    for (const auto& [number, shape] : FShapeOrder)
      FOut += "S" + std::to_string(number) + " " + shape->Props.ToRtf() + "\n";
    FOut += "tabs " + std::to_string(DocFormats(FDoc).DefaultTabInterval) + " notes ";
    for (const TCharFormat& f : DocNotes(FDoc).NoteReferenceFormats) CharFormat(f);
    FOut += '\n';
    // Moving the string out leaves the object without its text, so Text() is for a single call.
    return std::move(FOut);
  }

 private:
  void Number(int32_t value) {
    FOut += ' ';
    FOut += std::to_string(value);
  }
  // Writes a space and then two hex digits per byte in memory order: the bytes 0a and ff give "
  // 0aff". The string is grown once up front, and out stays valid because nothing is appended
  // while the loop writes through it.
  void Bytes(const void* data, size_t size) {
    static const char kHex[] = "0123456789abcdef";
    const size_t at = FOut.size();
    FOut.resize(at + 1 + 2 * size);
    char* out = FOut.data() + at;
    *out++ = ' ';
    for (size_t i = 0; i < size; ++i) {
      const uint8_t b = static_cast<const uint8_t*>(data)[i];
      *out++ = kHex[b >> 4];
      *out++ = kHex[b & 15];
    }
  }
  // The properties that differ from the default, as "number=value".
  void CharFormat(const TCharFormat& f) {
    static const TCharFormat kDefault = GetDefaultCharFormat();
    FOut += '{';
    for (int n = 0; n < CharPropCount; ++n)
      if (f[n] != kDefault[n]) FOut += std::to_string(n) + "=" + std::to_string(f[n]) + " ";
    FOut += '}';
  }
  void ParFormat(const TParFormat& f) {
    FOut += '[';
    for (int n = 0; n < ParPropCount; ++n) {
      const int32_t value = ParFormatGetProp(f, n);
      // The value is a list handle, so its number is printed instead: the first list met shows as
      // L0 whatever its handle. Zero and UndefinedProp name no list and are printed as they are.
      if (n == ppList && value != 0 && value != UndefinedProp) {
        FOut += " L" + std::to_string(ListNumber(static_cast<uint32_t>(value)));
        continue;
      }
      Number(value);
    }
    FOut += ']';
  }

  // Format codes only update the running format, which is printed when a character or object
  // follows. Bold switched on and off again with nothing between leaves no trace, so texts that
  // differ only in such codes dump alike. Each paragraph starts from the default format.
  void Paragraph(TPar& par) {
    ParFormat(par.Format);
    const uint8_t* text = par.Text->ConstData();
    const int32_t size = par.Text->Length();
    TCharFormat format = GetDefaultCharFormat(), shown = format;
    // Makes the first character or object print its format even when it is the default, as "{}";
    // comparing with shown alone would print nothing there.
    bool formatShown = false;
    // Items differ in size, so the step must come from the item itself; a fixed step would read
    // the inside of a code as text.
    for (int32_t at = 0; at < size; at += ItemSizeAt(text + at)) {
      const uint8_t* p = text + at;
      if (IsCodeAt(p) && IsFormatCode(CodeAt(p))) {
        format[CodeAt(p)] = CodeValueAt(p);
        continue;
      }
      // Field marks do not print a pending format: a bold code, a field start and "x" give the
      // mark first, then the format, then x.
      if (IsCodeAt(p) && IsFieldMark(CodeAt(p))) {
        FOut += CodeAt(p) == icFieldStart ? "<F" : ">F";
        FOut += std::to_string(FieldNumber(static_cast<uint32_t>(CodeValueAt(p))));
        FOut += ' ';
        continue;
      }
      // A character or an object, in the format in force.
      if (!formatShown || !CharFormatsEqual(format, shown)) {
        CharFormat(format);
        shown = format;
        formatShown = true;
      }
      if (!IsCodeAt(p)) {
        const char16_t c = CharAt(p);
        // Characters that the dump uses as its own markers are escaped as hex, as are the
        // backslash and all outside printable ASCII: "<" becomes "\3c;". Text can then not be
        // mistaken for an object such as "<cell>".
        if (c < 32 || c == '<' || c == '>' || c == '{' || c == '\\' || c >= 127) {
          char escaped[12];
          std::snprintf(escaped, sizeof escaped, "\\%x;", static_cast<unsigned>(c));
          FOut += escaped;
        } else {
          FOut += static_cast<char>(c);
        }
        continue;
      }
      Object(CodeAt(p), CodeValueAt(p));
    }
  }

  void Object(uint8_t code, int32_t value) {
    switch (code) {
      case icSpecialChar: FOut += "<c" + std::to_string(value) + ">"; break;
      case icSectionBreak: FOut += "<sect>"; break;
      case icCellEnd: FOut += "<cell>"; break;
      case icRowEnd:
        FOut += "<row";
        if (const TTableRow* row = TTableRow::FromHandle(static_cast<uint32_t>(value)))
          Row(row->Def);
        else
          FOut += " ?";
        FOut += '>';
        break;
      case icShape: FOut += "<S" + std::to_string(ShapeNumber(static_cast<uint32_t>(value))) + ">"; break;
      default: FOut += "<code " + std::to_string(code) + ">"; break;
    }
  }

  // The definition's words but those that only say which widths the
  // layout last filled the row for; the cells in use.
  void Row(const TRowDefinition& def) {
    // Works on a copy, so clearing the width fields does not touch the document.
    TRowFields fields = def;
    fields.WidthsChanged = 0;
    fields.FillWidth = 0;
    fields.AppliedWidth = 0;
    Bytes(&fields, sizeof fields);
    // Only the cells counted by CellCount() are printed; the two template formats are cleared in a
    // copy of each, so a difference in them does not show.
    for (int32_t c = 0; c < def.CellCount(); ++c) {
      TTableCell cell = def.Cells[c];
      cell.TemplateParFormat = cell.TemplateCharFormat = 0;
      FOut += " |";
      Bytes(&cell, sizeof cell);
    }
  }

  void Section(TSection& s) {
    FOut += "sect";
    Bytes(&s.Props, sizeof s.Props);
    Bytes(&s.PageParams, sizeof s.PageParams);
    Number(s.PageNumberFormat);
    Number(s.PageNumberStart);
    Bytes(&s.Footnotes, sizeof s.Footnotes);
    Bytes(&s.Endnotes, sizeof s.Endnotes);
    // An empty slot prints "-" to keep the positions of the others readable. Numbering a container
    // here also queues it for the field loop, which is why sections are dumped before fields.
    for (const TField* container : s.HeadersFooters)
      FOut += container ? " F" + std::to_string(FieldNumber(container->Handle())) : std::string(" -");
    FOut += '\n';
  }

  void Field(int number, const TField& f) {
    FOut += "F" + std::to_string(number);
    Number(f.Kind);
    Number(f.TypeId);
    Number(f.NoteClass);
    Number(f.Flags);
    // This may append to FFieldOrder while Text() is walking it. That loop goes by index, and f
    // refers to the field rather than to a slot of the vector, so growth does not disturb either.
    // Two fields linking to each other still end, as a handle is queued only once.
    if (f.Link) FOut += " F" + std::to_string(FieldNumber(f.Link->Handle()));
    if (f.Kind == fkShapeAnchor) FOut += " S" + std::to_string(ShapeNumber(f.Object));
    FOut += ' ';
    for (const char16_t c : f.Code) FOut += c < 127 && c >= 32 ? std::string(1, static_cast<char>(c)) : "?";
    FOut += '\n';
  }

  void List(int number, const TAutoList& list) {
    FOut += "L" + std::to_string(number);
    Number(list.Simple);
    for (const TListLevel& level : list.Levels) {
      FOut += " /";
      Number(level.StartNumber);
      Number(level.NumberType);
      Number(level.PictureSize);
      // Only the size of the picture data is shown; -1 tells a level without a picture from one
      // whose picture is empty, which gives 0.
      Number(level.Picture ? static_cast<int32_t>(level.Picture->Data.size()) : -1);
      CharFormat(level.CharFormat);
      Bytes(level.ParFormat.Bytes, sizeof level.ParFormat.Bytes);
      Number(level.Alignment);
      Number(level.Follow);
      Number(level.NoRestart);
      Number(level.Legal);
      Bytes(level.LevelText.data(), level.LevelText.size() * sizeof(char16_t));
    }
    FOut += '\n';
  }

  // The number must equal the field's index in FFieldOrder, because Text() prints by index. Each
  // new handle therefore adds exactly one entry, with a placeholder when the field is not found;
  // skipping it would give the next field the same number.
  int FieldNumber(uint32_t handle) {
    const auto [it, added] = FFields.emplace(handle, static_cast<int>(FFieldOrder.size()));
    if (added) {
      TField* field = TField::FromHandle(handle);
      if (!field) {
        FFieldOrder.push_back(&MissingField());
        return it->second;
      }
      FFieldOrder.push_back(field);
    }
    return it->second;
  }
  // The size is read before the insertion, so the first handle gets 0 and the next new one 1. A
  // handle without a list still uses up a number.
  int ListNumber(uint32_t handle) {
    const auto [it, added] = FLists.emplace(handle, static_cast<int>(FLists.size()));
    if (added)
      if (const TAutoList* list = TAutoList::FromHandle(handle)) FListOrder.emplace(it->second, list);
    return it->second;
  }
  int ShapeNumber(uint32_t handle) {
    const auto [it, added] = FShapes.emplace(handle, static_cast<int>(FShapes.size()));
    if (added)
      if (const TShape* shape = TShape::FromHandle(handle)) FShapeOrder.emplace(it->second, shape);
    return it->second;
  }
  // Stands for a handle whose field is gone.
  static TField& MissingField() {
    // Static because FFieldOrder keeps its address; all handles without a field share it, each
    // under its own number.
    static TField missing(255);
    return missing;
  }

  TDoc& FDoc;
  std::string FOut;
  std::map<uint32_t, int> FFields, FLists, FShapes;
  std::vector<const TField*> FFieldOrder;
  std::map<int, const TAutoList*> FListOrder;
  std::map<int, const TShape*> FShapeOrder;
};

}  // namespace

// A new object for each call starts the numbering at 0 again, which makes the dumps of two
// documents comparable.
std::string DumpModel(TDoc& doc) { return TModelDump(doc).Text(); }
