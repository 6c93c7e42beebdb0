// Shared helpers of the undo tests: running edits as one operation, and a
// byte-for-byte picture of everything an edit may change.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/undo/Operation.h"
#include "document/editing/undo/SubOperation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "tests/support/TestDocBuilder.h"

// Runs edits as one committed operation; returns it (nil when it recorded
// nothing).
inline TOperation* RunOperation(TDoc& whole, const std::function<void()>& edits, uint8_t nameIndex = 0,
                                uint8_t flags = 0) {
  TDocUndo& doc = DocUndo(whole);
  TOperation* operation = doc.BeginOperation(nameIndex);
  edits();
  doc.EndOperation();
  const bool empty = operation->Count() == 0;
  doc.CommitOperation(operation);
  if (empty) return nullptr;
  operation->Flags |= flags;
  return operation;
}

// Executes a record and records it in the open operation.
inline void Record(TSubOperation* record) { record->ExecuteAndRecord(); }

template <typename T>
void AppendRaw(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Paragraph texts, character counts and formats, story counts, the section
// list with every section's settings and its place in the section table,
// the note reference formats, the default tab distance and the caret, as
// bytes.
inline std::string Snapshot(TDoc& whole) {
  const TDocCore& doc = DocCore(whole);
  TDocSections& sections = DocSections(whole);
  std::string out;
  for (int32_t i = 0; i < doc.ParCount(); ++i) {
    TPar& par = *doc.GetPar(i);
    out.append(reinterpret_cast<const char*>(par.Text->Data()), static_cast<size_t>(par.Text->Length()));
    AppendRaw(out, par.CharCount);
    AppendRaw(out, par.Format);
    AppendRaw(out, par.GetIndex());
  }
  for (int32_t count : doc.StoryCounts) AppendRaw(out, count);
  sections.UpdateSectionTable();
  for (int i = 0; i < sections.SectionCount(); ++i) {
    TSection& s = *sections.GetSection(i);
    AppendRaw(out, s.Handle());
    AppendRaw(out, s.Props);
    AppendRaw(out, s.PageParams);
    AppendRaw(out, s.PageNumberFormat);
    AppendRaw(out, s.PageNumberStart);
    AppendRaw(out, s.HeadersFooters);
    AppendRaw(out, s.Footnotes);
    AppendRaw(out, s.Endnotes);
    AppendRaw(out, s.FirstPar);
    AppendRaw(out, s.LastPar);
  }
  AppendRaw(out, DocNotes(whole).NoteReferenceFormats);
  AppendRaw(out, DocFormats(whole).DefaultTabInterval);
  AppendRaw(out, DocSelection(whole).Caret.Pos);
  return out;
}

// A test document in which every "{S}" is the break of a new section of
// the document (listed in text order before the document's own section,
// which takes the rest).
class TUndoTestDoc {
 public:
  explicit TUndoTestDoc(std::string description) {
    std::vector<TSection*> made;
    for (size_t at; (at = description.find("{S}")) != std::string::npos;) {
      made.push_back(new TSection(nullptr));
      description.replace(at, 3, "{sect=" + std::to_string(made.back()->Handle()) + "}");
    }
    Test = std::make_unique<TTestDoc>(description);
    for (size_t i = 0; i < made.size(); ++i) {
      made[i]->Doc = &Doc();
      made[i]->PageParams.PageWidth = 10000 + static_cast<int32_t>(i);
      DocSections(Doc()).Sections->Insert(static_cast<int>(i), made[i]);
    }
    DocCore(Doc()).SetMode(mfSectionTableDirty, true);
    DocView(Doc()).UpdateSectionPixelMetrics();
  }
  TDoc& Doc() { return Test->Doc(); }
  TTestDoc& T() { return *Test; }
  // A text buffer in stored-text form: each line but the last is a whole
  // paragraph (its mark, the boundary, and its format when it has a
  // bracketed prefix); the last line is the text behind the last boundary
  // (nothing when it is empty).
  std::unique_ptr<TMemory> Text(const std::string& description) {
    std::unique_ptr<TMemory> text(NewMemory());
    const size_t lastLine = description.rfind('\n');
    if (lastLine != std::string::npos) Test->BuildBuffer(*text, description.substr(0, lastLine));
    const std::string rest = lastLine == std::string::npos ? description : description.substr(lastLine + 1);
    if (!rest.empty()) Test->AppendItems(*text, rest + "{nopar}");
    return text;
  }
  std::unique_ptr<TTestDoc> Test;
};
