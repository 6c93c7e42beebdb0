// The text of stories in a short notation for the tests of headers,
// footers and notes: characters, "|" a paragraph mark, "#" the note-number
// character, "$" a section break, "<K" and ">K" the marks of a field of
// kind K, paragraphs joined by " / ".
#pragma once
#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

inline std::string ShowPars(TDoc& doc, int32_t first, int32_t last) {
  std::string out;
  for (int32_t i = first; i <= last; ++i) {
    if (i > first) out += " / ";
    const TPar& par = *DocCore(doc).GetPar(i);
    const uint8_t* p = par.Text->Data();
    const uint8_t* end = p + par.Text->Length();
    for (; p < end; p += ItemSizeAt(p)) {
      if (!IsCodeAt(p)) {
        out += static_cast<char>(CharAt(p));
        continue;
      }
      const uint8_t code = CodeAt(p);
      if (IsFieldMark(code)) {
        const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
        out += (code == icFieldStart ? "<" : ">") + std::to_string(f ? f->Kind : 99);
      } else if (code == icSpecialChar) {
        const char16_t kind = ObjectCodeChar(code, CodeValueAt(p));
        out += kind == chParMark ? "|" : kind == chNoteReference ? "#" : "?";
      } else if (code == icSectionBreak) {
        out += "$";
      }
    }
  }
  return out;
}

inline std::string ShowStory(TDoc& doc, int story) {
  return DocCore(doc).StoryCounts[story]
             ? ShowPars(doc, DocCore(doc).StoryStart(story), DocCore(doc).GetStoryEnd(story))
             : "";
}
