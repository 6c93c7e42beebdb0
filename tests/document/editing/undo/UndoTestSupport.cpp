/*
 * Runs edits as one undo operation, turns a document's state into bytes, and builds test documents
 * with several sections. A test can take a snapshot, run edits through RunOperation, undo them and
 * compare a second snapshot with the first. Handles and paragraph indices are in the bytes too, so
 * snapshots compare within one document.
 */
#include "tests/document/editing/undo/UndoTestSupport.h"

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"

TOperation* RunOperation(TDoc& whole, const std::function<void()>& edits, uint8_t nameIndex, uint8_t flags) {
  TDocUndo& doc = DocUndo(whole);
  TOperation* operation = doc.BeginOperation(nameIndex);
  edits();
  doc.EndOperation();
  // Counted before the commit, since an operation that recorded nothing is not touched after it.
  const bool empty = operation->Count() == 0;
  doc.CommitOperation(operation);
  if (empty) return nullptr;
  // Added to the flags already set, and only after CommitOperation has run.
  operation->Flags |= flags;
  return operation;
}

std::string Snapshot(TDoc& whole) {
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
  // Refreshed before the loop reads FirstPar and LastPar.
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

TUndoTestDoc::TUndoTestDoc(std::string description) {
  std::vector<TSection*> made;
  // The replacement holds no "{S}", so the search can restart from the beginning and still ends.
  for (size_t at; (at = description.find("{S}")) != std::string::npos;) {
    // The text needs the handle before the document exists, so Doc is filled in later.
    made.push_back(new TSection(nullptr));
    description.replace(at, 3, "{sect=" + std::to_string(made.back()->Handle()) + "}");
  }
  Test = std::make_unique<TTestDoc>(description);
  for (size_t i = 0; i < made.size(); ++i) {
    made[i]->Doc = &Doc();
    // Gives each section distinct settings: two breaks get widths 10000 and 10001.
    made[i]->PageParams.PageWidth = 10000 + static_cast<int32_t>(i);
    // Inserting at 0, 1 and so on pushes the document's own section to the end.
    DocSections(Doc()).Sections->Insert(static_cast<int>(i), made[i]);
  }
  DocCore(Doc()).SetMode(mfSectionTableDirty, true);
  DocView(Doc()).UpdateSectionPixelMetrics();
}
