#include "document/model/doc/ModelCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CharRuns.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

// The largest cell edge a repair writes: 22 inches.
constexpr int32_t MaxRowEdge = 31680;

TModelCheckHandler& Handler() {
  static TModelCheckHandler handler = nullptr;
  return handler;
}

// The offset of the paragraph's last object code (its end mark), -1 when
// the paragraph does not end with one.
int32_t EndCodeOffset(const TPar& par) {
  const TMemory& text = *par.Text;
  int32_t q = text.Length();
  while (q >= InlineCodeSize) {
    const uint8_t* data = text.Data();
    if (!CodeEndsAt(data + q) || !IsCodeAt(data + q - InlineCodeSize)) return -1;
    const uint8_t* p = data + q - InlineCodeSize;
    if (IsObjectCode(CodeAt(p))) return q - InlineCodeSize;
    q -= InlineCodeSize;
  }
  return -1;
}

// The row record of a row-end paragraph: its one character is the row-end
// mark, which carries the record's handle.
TTableRow* RowOf(const TPar& par) {
  if (par.CharCount != 1) return nullptr;
  const int32_t at = EndCodeOffset(par);
  if (at < 0) return nullptr;
  const uint8_t* p = par.Text->Data() + at;
  if (CodeAt(p) != icRowEnd) return nullptr;
  return TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
}

bool IsTable(const TPar& par) {
  const int32_t level = ParFormatGetProp(par.Format, ppTableLevel);
  return level != 0 && level != UndefinedProp;
}

class TChecker {
 public:
  TChecker(TDoc& doc, const TModelCheckOptions& options) : FDoc(doc), FOptions(options) {}

  // The paragraphs are walked once for their ends, their references and
  // what the table check asks of them (each paragraph's end character and
  // whether it lies in a table, kept in small tables), so that a long
  // document is read from memory once rather than once for each check.
  // The findings keep the order of the checks: ends, tables, styles,
  // references, anchors.
  TModelCheckReport Run() {
    if (!CheckStories()) return FReport;
    bool tablesChanged = CheckParagraphEnds();
    for (int s = 0; s < StoryCount; ++s) tablesChanged = CheckTables(s) || tablesChanged;
    if (tablesChanged) DocTables(FDoc).ClearTableCaches();
    CheckStyles();
    for (std::string& what : FReferences.Repaired) FReport.Repaired.push_back(std::move(what));
    for (std::string& what : FReferences.Faults) FReport.Faults.push_back(std::move(what));
    CheckFieldMarks();
    CheckContainerEnds();
    CheckAnchors();
    if (FOptions.PlacedLines) CheckPlacedLines();
    return FReport;
  }

 private:
  // A finding: mended when repairing and a mend exists, else a fault.
  bool Found(const std::string& what, bool mendable = true) {
    if (FOptions.Repair && mendable) {
      FInto->Repaired.push_back(what);
      return true;
    }
    FInto->Faults.push_back(what);
    return false;
  }
  static std::string At(int32_t par) { return "paragraph " + std::to_string(par) + ": "; }

  bool CheckStories() {
    int64_t sum = 0;
    for (int s = 0; s < StoryCount; ++s) {
      if (DocCore(FDoc).StoryCounts[s] < 0) {
        Found("story " + std::to_string(s) + " has a negative paragraph count", false);
        return false;
      }
      sum += DocCore(FDoc).StoryCounts[s];
    }
    if (sum != DocCore(FDoc).ParCount()) {
      Found("the stories hold " + std::to_string(sum) + " paragraphs, the document " +
                std::to_string(DocCore(FDoc).ParCount()),
            false);
      return false;
    }
    for (int32_t i = 0; i < DocCore(FDoc).ParCount(); ++i)
      if (!DocCore(FDoc).GetPar(i) || !DocCore(FDoc).GetPar(i)->Text) {
        Found(At(i) + "missing", false);
        return false;
      }
    return true;
  }

  static bool IsEndMark(const uint8_t* p) {
    const uint8_t code = CodeAt(p);
    return code == icCellEnd || code == icRowEnd || code == icSectionBreak ||
           (code == icSpecialChar && ObjectCodeChar(code, CodeValueAt(p)) == chParMark);
  }

  // A mark that ends a paragraph stands only at its end: one inside the
  // text goes (the text stays).
  bool CheckParagraphEnds() {
    bool changed = false;
    const int32_t count = DocCore(FDoc).ParCount();
    FEnds.assign(static_cast<size_t>(count), 0);
    FInTable.assign(static_cast<size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
      // The walk waits on memory (each text is read for the first time
      // since the reader wrote it), not on its few instructions: the next
      // paragraphs' records, text records and texts are asked for, a step
      // each, while this one is walked.
      if (i + 3 < count) __builtin_prefetch(DocCore(FDoc).GetPar(i + 3));
      if (i + 2 < count) __builtin_prefetch(DocCore(FDoc).GetPar(i + 2)->Text);
      if (i + 1 < count) {
        const TMemory& next = *DocCore(FDoc).GetPar(i + 1)->Text;
        for (int32_t at = 0; at < std::min(next.Length(), 2048); at += 64) __builtin_prefetch(next.ConstData() + at);
      }
      TPar& par = *DocCore(FDoc).GetPar(i);
      NoteParagraph(i, par);
      TMemory& text = *par.Text;
      std::vector<int32_t> inner;
      int32_t pendingMark = -1;
      // Read only: the mends below note their own writes.
      const uint8_t* data = text.ConstData();
      const int32_t length = text.Length();
      for (int32_t q = 0; q < length;) {
        const uint8_t* p = data + q;
        const bool code = IsCodeAt(p);
        if (!code) {
          if (pendingMark >= 0) inner.push_back(pendingMark);
          pendingMark = -1;
          // The characters that follow change nothing.
          q = static_cast<int32_t>(SkipCharRun(p, data + length) - data);
          continue;
        }
        if (IsObjectCode(CodeAt(p))) {
          if (pendingMark >= 0) inner.push_back(pendingMark);
          pendingMark = IsEndMark(p) ? q : -1;
        } else if (IsFieldMark(CodeAt(p))) {
          TFieldMarks& marks = FFieldMarks[CodeValueAt(p)];
          const bool start = CodeAt(p) == icFieldStart;
          if (marks.Seen == 0) marks.Par = i;
          if (!start && !(marks.Seen & 1)) marks.EndFirst = true;
          (start ? marks.StartPar : marks.EndPar) = i;
          marks.Seen |= start ? 1 : 2;
        }
        q += InlineCodeSize;
      }
      // Content read to go into another document (not a whole document)
      // ends with its last paragraph open: its text joins the paragraph it
      // is pasted into.
      if (pendingMark < 0 && (DocFiles(FDoc).WholeDocument || i != DocCore(FDoc).GetStoryEnd(stMain)) &&
          Found(At(i) + "a paragraph without its end mark")) {
        // The text stays; a paragraph mark ends it (the table check puts a
        // cell end there when the paragraph is a cell's).
        par.AppendCode(icSpecialChar, chParMark);
        FEnds[static_cast<size_t>(i)] = chParMark;
        changed = true;
      }
      if (inner.empty()) continue;
      if (!Found(At(i) + "a paragraph end inside the paragraph")) continue;
      for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
        text.DeleteBytes(*it, InlineCodeSize);
        --par.CharCount;
      }
      par.TextChanged();
      FEnds[static_cast<size_t>(i)] = GetParEndChar(par);
      changed = true;
    }
    return changed;
  }

  // What the table check asks of a paragraph, and its references checked
  // (their findings are reported after those of the tables and styles).
  void NoteParagraph(int32_t i, TPar& par) {
    FEnds[static_cast<size_t>(i)] = GetParEndChar(par);
    FInTable[static_cast<size_t>(i)] = IsTable(par) ? 1 : 0;
    FInto = &FReferences;
    CheckParagraphReferences(i, par.Format);
    FInto = &FReport;
  }
  char16_t EndOf(int32_t par) const { return FEnds[static_cast<size_t>(par)]; }

  // The paragraph's end mark becomes a paragraph mark (its text stays).
  void EndWithParMark(int32_t par) {
    TPar& p = *DocCore(FDoc).GetPar(par);
    const int32_t at = EndCodeOffset(p);
    if (at < 0) return;
    WriteInlineCode(p.Text->Data() + at, icSpecialChar, chParMark);
    p.TextChanged();
    FEnds[static_cast<size_t>(par)] = GetParEndChar(p);
  }

  void EndWithCellEnd(int32_t par) {
    TPar& p = *DocCore(FDoc).GetPar(par);
    const int32_t at = EndCodeOffset(p);
    if (at < 0) {
      p.AppendCode(icCellEnd, 0);
    } else {
      WriteInlineCode(p.Text->Data() + at, icCellEnd, 0);
    }
    p.TextChanged();
    FEnds[static_cast<size_t>(par)] = GetParEndChar(p);
  }

  // Paragraphs first..last leave the table: ordinary paragraphs.
  void Untable(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
      TPar& p = *DocCore(FDoc).GetPar(i);
      ParFormatSetProp(p.Format, ppTableLevel, 0);
      FInTable[static_cast<size_t>(i)] = 0;
      const char16_t end = EndOf(i);
      if (end == chCellEnd || end == chRowEnd) EndWithParMark(i);
    }
  }

  // One story: every table run is a series of rows, each its cells (each
  // ending with a cell end) and a row-end paragraph.  Answers whether the
  // tables changed.
  bool CheckTables(int story) {
    const int32_t first = DocCore(FDoc).StoryStart(story);
    const int32_t last = first + DocCore(FDoc).StoryCounts[story] - 1;
    bool changed = false;
    int32_t rowStart = -1;
    std::vector<int32_t> cellEnds;
    for (int32_t i = first; i <= last; ++i) {
      const char16_t end = EndOf(i);
      if (!FInTable[static_cast<size_t>(i)]) {
        if (rowStart >= 0) {
          // A row that the table's end left open.
          if (!Found(At(rowStart) + "a table row without a row end")) return changed;
          Untable(rowStart, i - 1);
          changed = true;
          rowStart = -1;
        }
        if (end == chCellEnd || end == chRowEnd) {
          if (!Found(At(i) + "a cell or row end outside a table")) continue;
          EndWithParMark(i);
          changed = true;
        }
        continue;
      }
      if (rowStart < 0) {
        rowStart = i;
        cellEnds.clear();
      }
      if (end == chRowEnd) {
        TTableRow* row = RowOf(*DocCore(FDoc).GetPar(i));
        if (!row) {
          if (!Found(At(i) + "a row end without its row")) return changed;
          // The mark becomes a paragraph mark; the row stays open.
          EndWithParMark(i);
          changed = true;
          continue;
        }
        if (i > rowStart && EndOf(i - 1) != chCellEnd) {
          if (!Found(At(i - 1) + "the last cell of a row is not closed")) return changed;
          EndWithCellEnd(i - 1);
          cellEnds.push_back(i - 1);
          changed = true;
        }
        if (cellEnds.empty()) {
          if (!Found(At(i) + "a table row without cells")) return changed;
          Untable(i, i);
          changed = true;
          rowStart = -1;
          continue;
        }
        if (cellEnds.size() > size_t(MaxRowCells)) {
          if (!Found(At(rowStart) + "a row of " + std::to_string(cellEnds.size()) + " cells")) return changed;
          // The cells past the last one a row may hold join it.
          for (size_t k = MaxRowCells - 1; k + 1 < cellEnds.size(); ++k) EndWithParMark(cellEnds[k]);
          cellEnds.erase(cellEnds.begin() + (MaxRowCells - 1), cellEnds.end() - 1);
          changed = true;
        }
        changed = CheckRowDefinition(i, *row, static_cast<int32_t>(cellEnds.size())) || changed;
        rowStart = -1;
        continue;
      }
      if (end == chCellEnd) cellEnds.push_back(i);
    }
    if (rowStart >= 0 && !(FOptions.OpenFinalRow && story == stMain)) {
      if (Found(At(rowStart) + "a table row without a row end")) {
        Untable(rowStart, last);
        changed = true;
      }
    }
    return changed;
  }

  // The row holds a definition for each of its cells.
  bool CheckRowDefinition(int32_t par, TTableRow& row, int32_t cells) {
    TRowDefinition& def = row.Def;
    if (def.CellCount() == cells) return false;
    if (!Found(At(par) + "a row of " + std::to_string(cells) + " cells with " + std::to_string(def.CellCount()) +
               " cell definitions"))
      return false;
    if (def.CellCount() > cells) return def.SetCellCount(cells);
    // Missing definitions copy the last one (or a plain cell), 720 twips on.
    TTableCell cell{};
    if (def.CellCount() > 0) {
      cell = def.Cells[def.CellCount() - 1];
    } else {
      for (int32_t& padding : cell.Padding) padding = UndefinedProp;
      cell.BgColor = static_cast<int32_t>(0xff000000);
    }
    cell.MergeFirst = cell.Merged = 0;
    while (def.CellCount() < cells) {
      const int32_t before = def.CellCount() > 0 ? def.Cells[def.CellCount() - 1].RightEdge : def.Left;
      cell.RightEdge = before == UndefinedProp ? UndefinedProp : std::min(before, MaxRowEdge - 720) + 720;
      if (!def.AddCell(cell)) break;
    }
    def.WidthsChanged = 1;
    return true;
  }

  void CheckStyles() {
    TStyleList* styles = DocFormats(FDoc).Styles;
    if (!styles) return;
    for (int i = 0; i < styles->Count(); ++i) {
      TStyle& style = *styles->Style(i);
      if (style.BasedOn != NoStyle && !styles->IsValidIndex(style.BasedOn)) {
        if (Found("style " + std::to_string(i) + ": based on a style that does not exist")) style.BasedOn = NoStyle;
      }
      if (!styles->IsValidIndex(style.Next)) {
        if (Found("style " + std::to_string(i) + ": followed by a style that does not exist")) style.Next = i;
      }
    }
  }

  void CheckParagraphReferences(int32_t i, TParFormat& f) {
    const int32_t styleCount = DocFormats(FDoc).Styles ? DocFormats(FDoc).Styles->Count() : 0;
    const int32_t style = ParFormatGetProp(f, ppStyle);
    if (style != UndefinedProp && style != 0 && (style < 0 || style >= styleCount)) {
      if (Found(At(i) + "a style that does not exist")) ParFormatSetProp(f, ppStyle, 0);
    }
    const int32_t list = ParFormatGetProp(f, ppList);
    if (list != UndefinedProp && list != 0) {
      // A handle of no list reads as no list; a list of another document
      // would number this one's paragraphs with that one's labels.
      TAutoList* found = TAutoList::FromHandle(static_cast<uint32_t>(list));
      if (!found) return;
      if (!IsDocumentList(found)) {
        if (Found(At(i) + "a list that is not the document's")) {
          ParFormatSetProp(f, ppList, 0);
          ParFormatClearProp(f, ppListLevel);
        }
        return;
      }
      const int32_t level = ParFormatGetProp(f, ppListLevel);
      if (level != UndefinedProp && (level < 0 || level > 8)) {
        if (Found(At(i) + "a list level out of range")) ParFormatSetProp(f, ppListLevel, std::clamp(level, 0, 8));
      }
    }
  }

  // The document's lists, gathered once (a document may hold many).
  bool IsDocumentList(const TAutoList* list) {
    if (!FListsGathered) {
      for (int32_t i = 0; i < DocLists(FDoc).AutoListCount(); ++i) FLists.insert(DocLists(FDoc).GetAutoList(i));
      FListsGathered = true;
    }
    return FLists.count(list) > 0;
  }

  // Every field stands between its two marks, its start first: one with a
  // single mark (its partner lost), or with its end before its start,
  // loses its marks, and its text stays.  The writers leave an end mark
  // without its start out, and close a field left open at the end of what
  // they write, where it would take in all the text behind it.
  void CheckFieldMarks() {
    bool changed = false;
    std::vector<std::pair<int32_t, int32_t>> faulty;  // paragraph, field handle
    for (const auto& [handle, marks] : FFieldMarks)
      if (marks.Seen != 3 || marks.EndFirst) faulty.emplace_back(marks.Par, handle);
    std::sort(faulty.begin(), faulty.end());
    for (const auto& [par, handle] : faulty) {
      const TFieldMarks& marks = FFieldMarks[handle];
      const std::string what = marks.Seen == 3   ? "a field with its end mark before its start mark"
                               : marks.Seen == 1 ? "a field with only its start mark"
                                                 : "a field with only its end mark";
      if (!Found(At(par) + what)) continue;
      for (int32_t holder : {marks.StartPar, marks.EndPar}) {
        if (holder < 0) continue;
        TPar& p = *DocCore(FDoc).GetPar(holder);
        TMemory& text = *p.Text;
        for (int32_t at = 0; at < text.Length();) {
          const uint8_t* d = text.Data() + at;
          if (IsCodeAt(d) && IsFieldMark(CodeAt(d)) && CodeValueAt(d) == handle) {
            text.DeleteBytes(at, InlineCodeSize);
            continue;
          }
          at += ItemSizeAt(d);
        }
        p.TextChanged();
      }
      changed = true;
    }
    if (changed) DocCore(FDoc).SetMode(mfFieldIndexDirty, true);
  }

  // A header, footer or note text holds whole paragraphs, from its start
  // mark's to its end mark's, so it holds whole rows of a table: one that
  // ends inside a table would leave the rest of the table to no container
  // (the pages lay its rows out with the container and lose their lines).
  // The repair takes the end mark to the table's last row end.
  void CheckContainerEnds() {
    std::vector<std::pair<int32_t, int32_t>> cut;  // end paragraph, field handle
    for (const auto& [handle, marks] : FFieldMarks) {
      if (marks.Seen != 3 || marks.EndFirst || !FInTable[static_cast<size_t>(marks.EndPar)]) continue;
      const TField* field = TField::FromHandle(static_cast<uint32_t>(handle));
      if (field && (field->Kind == fkHeaderFooter || field->Kind == fkNoteBody)) cut.emplace_back(marks.EndPar, handle);
    }
    std::sort(cut.begin(), cut.end());
    for (const auto& [par, handle] : cut) {
      const int story = DocCore(FDoc).GetStoryOfPar(par);
      const int32_t storyLast = DocCore(FDoc).StoryStart(story) + DocCore(FDoc).StoryCounts[story] - 1;
      int32_t tableEnd = par;
      while (tableEnd < storyLast && (EndOf(tableEnd) != chRowEnd || FInTable[static_cast<size_t>(tableEnd) + 1]))
        ++tableEnd;
      if (tableEnd == par && EndOf(par) == chRowEnd) continue;
      if (!Found(At(par) + "a header, footer or note text that ends inside a table")) continue;
      TMemory& from = *DocCore(FDoc).GetPar(par)->Text;
      for (int32_t at = 0; at < from.Length(); at += ItemSizeAt(from.Data() + at)) {
        const uint8_t* d = from.Data() + at;
        if (IsCodeAt(d) && CodeAt(d) == icFieldEnd && CodeValueAt(d) == handle) {
          from.DeleteBytes(at, InlineCodeSize);
          break;
        }
      }
      DocCore(FDoc).GetPar(par)->TextChanged();
      TPar& to = *DocCore(FDoc).GetPar(tableEnd);
      uint8_t mark[InlineCodeSize];
      WriteInlineCode(mark, icFieldEnd, handle);
      to.Text->InsertBytes(mark, std::max(EndCodeOffset(to), 0), InlineCodeSize);
      to.TextChanged();
      DocCore(FDoc).SetMode(mfFieldIndexDirty, true);
    }
  }

  void CheckAnchors() {
    if (DocObjects(FDoc).Shapes.empty() && DocObjects(FDoc).FloatingShapes.empty()) return;
    // Anchors are compared with the document's paragraphs before they are
    // read: a shape whose anchor lies elsewhere (pasted, not yet told its
    // paragraph) is not placed by the layout.
    std::unordered_map<const TPar*, int32_t> pars;
    for (int32_t i = 0; i < DocCore(FDoc).ParCount(); ++i) pars.emplace(DocCore(FDoc).GetPar(i), i);
    // A paragraph lists every shape it told where it stands, and untells
    // them when it goes: one not listed there kept a paragraph that went
    // and another took its place.  The repair has the paragraphs that list
    // the shape tell it again.
    for (const auto& owned : DocObjects(FDoc).Shapes) {
      TShape* shape = owned.get();
      if (!shape || !shape->AnchorPar) continue;
      const auto found = pars.find(shape->AnchorPar);
      if (found == pars.end() || Lists(*shape->AnchorPar, *shape)) continue;
      if (!Found(At(found->second) + "a shape anchored in a paragraph that did not tell it so")) continue;
      shape->AnchorPar = nullptr;
      shape->AnchorField = nullptr;
      for (const auto& [par, index] : pars)
        if (Lists(*par, *shape)) {
          DocCore(FDoc).GetPar(index)->Flags &= ~pfNormalized;
          DocCore(FDoc).GetPar(index)->Normalize();
        }
    }
    for (TShape* shape : DocObjects(FDoc).FloatingShapes) {
      if (!shape || !shape->AnchorPar) continue;
      const auto found = pars.find(shape->AnchorPar);
      if (found == pars.end()) continue;
      const int32_t par = found->second;
      const int32_t count = shape->AnchorPar->CharCount;
      if (shape->AnchorOffset < 0 || shape->AnchorOffset > count) {
        if (Found(At(par) + "a floating shape anchored outside the paragraph"))
          shape->AnchorOffset = std::clamp(shape->AnchorOffset, 0, std::max(count - 1, 0));
      }
    }
  }

  static bool Lists(const TPar& par, const TShape& shape) {
    return par.FloatingShapes && par.FloatingShapes->IndexOfInt(static_cast<int32_t>(shape.Handle())) >= 0;
  }

  // The pages list only lines that their paragraphs hold: a page laid out
  // before its paragraphs changed is laid out again before anything reads
  // it.  The repair lets every page and line go.
  void CheckPlacedLines() {
    TDocViewService& view = GetDocViewService();
    const int32_t page = view.FirstPageWithStaleLine(FDoc);
    if (page < 0) return;
    if (Found("page " + std::to_string(page) + ": a line that no paragraph holds there")) view.DropLinesAndPages(FDoc);
  }

  TDoc& FDoc;
  TModelCheckOptions FOptions;
  TModelCheckReport FReport;
  // The findings of the references, reported after those of the styles.
  TModelCheckReport FReferences;
  TModelCheckReport* FInto = &FReport;
  // Each paragraph's end character and whether it lies in a table.
  std::vector<char16_t> FEnds;
  std::vector<uint8_t> FInTable;
  // The marks met of each field (by handle): 1 its start, 2 its end; the
  // paragraph of the first and of each; whether the end came first.
  struct TFieldMarks {
    uint8_t Seen = 0;
    bool EndFirst = false;
    int32_t Par = 0;
    int32_t StartPar = -1;
    int32_t EndPar = -1;
  };
  std::unordered_map<int32_t, TFieldMarks> FFieldMarks;
  std::unordered_set<const TAutoList*> FLists;
  bool FListsGathered = false;
};

}  // namespace

std::string TModelCheckReport::Describe() const {
  std::string out;
  for (const std::string& line : Faults) out += line + "\n";
  return out;
}

TModelCheckReport CheckDocumentModel(TDoc& doc, const TModelCheckOptions& options) {
  return TChecker(doc, options).Run();
}

void SetOperationModelCheck(TModelCheckHandler handler) { Handler() = handler; }

TModelCheckHandler OperationModelCheck() { return Handler(); }

void CheckModelAfterOperation(TDoc& doc, int operationCode) {
  TModelCheckHandler handler = Handler();
  if (!handler) return;
  TModelCheckOptions options;
  options.PlacedLines = false;
  const TModelCheckReport report = CheckDocumentModel(doc, options);
  if (!report.Sound()) handler(doc, report, operationCode);
}
