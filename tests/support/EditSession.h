// A seeded editing session: a document read through the open pipeline and
// shown in a window of its own, changed by a stream of edits drawn from a
// source of numbers (typing, deleting, pasting, formatting, joining and
// splitting paragraphs, sorting, table edits, undo and redo in between),
// each laid out at once.  After every step the document model passes its
// check; at the end undoing everything gives back the original document
// byte for byte (written as RTF) and redoing everything the edited one.
// The random-session tests draw the numbers from a seed; the editsession
// fuzz target from its input.  Needs the filters' clipboard reading and
// writing (RegisterFilterReaders), the table editor and a view service
// that lays documents out.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/text/EditFlags.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

// The window of a session's document: a fixed client area, nothing shown.
class TEditSessionWindow : public TOffscreenDocWindow {
 public:
  TEditSessionWindow() : TOffscreenDocWindow(800, 600) {}
};

// Reads a document (RTF, DOC, DOCX, ... by its content) into a new
// document with a session window, laid out; nil when nothing was read.
// A file is read by name when fileName is given, else the bytes.
inline std::unique_ptr<TDoc> OpenEditSessionDocument(std::string_view bytes, const std::string& fileName = {}) {
  std::unique_ptr<TDoc> doc(NewHeadlessDoc());
  doc->WholeDocument = true;
  doc->NoSharingQuestion = true;
  doc->NoFormatQuestion = true;
  TDocOpeningOptions options;
  if (fileName.empty()) {
    if (bytes.empty()) return nullptr;
    InitMemoryOpeningOptions(options, bytes.data(), static_cast<int32_t>(bytes.size()), "session");
  } else {
    options.FileName = fileName;
  }
  TDocDispFlagsScope readOnly(ddfOpenReadOnly);
  bool read = false;
  try {
    read = doc->LoadDocument(options);
  } catch (...) {
    read = false;
  }
  if (!read || doc->ParCount() == 0) return nullptr;
  TModelCheckOptions repair;
  repair.Repair = true;
  (void)CheckDocumentModel(*doc, repair);
  doc->Window = new TEditSessionWindow;
  doc->SetMode(mfNoWindow, false);
  doc->UpdateSectionPixelMetrics();
  doc->SetZoom(100);
  PaginateAll(*doc);
  doc->ArrangePages();
  return doc;
}

// The document's main text as RTF, the form in which sessions compare it.
inline std::string EditSessionRtf(TDoc& doc) {
  TTextRange range;
  doc.GetStoryRange(stMain, range);
  return ClipDocumentIo().Write(doc, range, cdRtf, -1, std::string());
}

class TEditSession {
 public:
  // next(n) gives a number below n (n > 0); it reports the end of its
  // numbers through Exhausted.
  TEditSession(TDoc& doc, std::function<uint32_t(uint32_t)> next) : FDoc(doc), FNext(std::move(next)) {}

  // Set by the source of numbers when it has none left.
  bool Exhausted = false;
  // One line per step: what it did.
  std::vector<std::string> Log;
  // Called, when set, after every step and after every undo of the final
  // undoing (step -1), for looking into a failing session.
  std::function<void(int step)> Trace;

  // Runs up to steps edits (fewer when the numbers run out), then undoes
  // and redoes everything.  Empty when every check passed, else what
  // failed, with the steps that led there.
  std::string Run(int steps) {
    const std::string original = EditSessionRtf(FDoc);
    const int32_t firstUndo = FDoc.UndoIndex;
    // The document as each undo index last saw it, and the step that led
    // there: the undo of everything says which step it did not take back.
    std::map<int32_t, std::pair<std::string, int>> seen;
    seen[firstUndo] = {original, -1};
    for (int step = 0; step < steps && !Exhausted; ++step) {
      const std::string before = EditSessionRtf(FDoc);
      const int32_t undoIndex = FDoc.UndoIndex;
      const size_t logged = Log.size();
      Step();
      std::string fault = CheckNow();
      if (!fault.empty()) return Failure("after step " + std::to_string(step) + ": " + fault);
      // A new undo step takes back exactly what the edit did, and brings
      // it again.
      const bool undoRedo = Log.size() > logged && (Log.back() == "undo" || Log.back() == "redo");
      if (FDoc.UndoIndex > undoIndex && !undoRedo) {
        const std::string after = EditSessionRtf(FDoc);
        FDoc.Undo();
        fault = CheckNow();
        if (fault.empty() && EditSessionRtf(FDoc) != before)
          fault = "its undo did not give the document back: " + Difference(before, EditSessionRtf(FDoc));
        if (fault.empty()) FDoc.Redo();
        if (fault.empty()) fault = CheckNow();
        if (fault.empty() && EditSessionRtf(FDoc) != after)
          fault = "its redo did not give the edit back: " + Difference(after, EditSessionRtf(FDoc));
        if (!fault.empty()) return Failure("at step " + std::to_string(step) + ": " + fault);
      }
      seen[FDoc.UndoIndex] = {EditSessionRtf(FDoc), step};
      if (Trace) Trace(step);
    }
    // Undo and redo in the middle may have left a redo tail: it goes, so
    // that the edited document is the one the undo list leads to.
    FDoc.ClearRedoList();
    const std::string edited = EditSessionRtf(FDoc);
    std::string firstMiss;
    while (FDoc.UndoIndex > firstUndo) {
      const int32_t from = FDoc.UndoIndex;
      FDoc.Undo();
      std::string fault = CheckNow();
      if (!fault.empty()) return Failure("undoing: " + fault);
      if (Trace) Trace(-1);
      const auto known = seen.find(FDoc.UndoIndex);
      if (firstMiss.empty() && known != seen.end() && EditSessionRtf(FDoc) != known->second.first) {
        const auto made = seen.find(from);
        firstMiss = ": first at the undo of step " + std::to_string(made == seen.end() ? -1 : made->second.second) +
                    ", " + Difference(known->second.first, EditSessionRtf(FDoc));
      }
    }
    if (EditSessionRtf(FDoc) != original)
      return Failure("undoing everything did not give the original back" + firstMiss);
    while (FDoc.UndoList && FDoc.UndoIndex + 1 < FDoc.UndoList->Count()) {
      FDoc.Redo();
      std::string fault = CheckNow();
      if (!fault.empty()) return Failure("redoing: " + fault);
    }
    if (EditSessionRtf(FDoc) != edited) return Failure("redoing everything did not give the edited document back");
    return {};
  }

 private:
  uint32_t Next(uint32_t n) { return n ? FNext(n) % n : 0; }
  int32_t ParCount() { return FDoc.GetStoryEnd(stMain) + 1; }
  int32_t AnyPar() { return static_cast<int32_t>(Next(static_cast<uint32_t>(ParCount()))); }
  // An offset before the paragraph's mark.
  int32_t AnyOffset(int32_t par) { return static_cast<int32_t>(Next(static_cast<uint32_t>(FDoc.GetParLength(par)))); }
  TTextPos AnyPos() {
    const int32_t p = AnyPar();
    return MakePos(p, AnyOffset(p));
  }
  // A range of up to three paragraphs.
  TTextRange AnyRange() {
    const TTextPos a = AnyPos();
    const int32_t p2 = std::min(ParCount() - 1, a.Par + static_cast<int32_t>(Next(3)));
    TTextPos b = MakePos(p2, p2 == a.Par ? std::min(FDoc.GetParLength(p2), a.Offset + 1 + static_cast<int32_t>(Next(8)))
                                         : AnyOffset(p2));
    TTextRange r{};
    r.Start.Pos = a;
    r.End.Pos = b;
    return r;
  }
  void PlaceCaret(const TTextPos& pos) {
    FDoc.SetSelection(pos.Par, pos.Offset, pos.Par, pos.Offset, 0);
    FDoc.SetCaret(TCaretPos{pos, 0, 0}, 4);
  }
  void Select(const TTextRange& r) {
    FDoc.SetSelection(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset, 0);
    FDoc.SetCaret(TCaretPos{FDoc.Selection->GetItem(0)->End.Pos, 0, 0}, 0);
  }
  static std::string Where(const TTextPos& p) { return std::to_string(p.Par) + ":" + std::to_string(p.Offset); }
  static std::string Where(const TTextRange& r) { return Where(r.Start.Pos) + "-" + Where(r.End.Pos); }
  static std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (const char16_t c : text)
      out += c == u'\r' ? std::string("\\r") : c == u'\t' ? std::string("\\t") : std::string(1, static_cast<char>(c));
    return out + "\"";
  }

  void Step() {
    static const char16_t* const kTexts[] = {u"x", u" ", u"ab\rcd", u"word ", u"\r", u"\t", u"two\rnew\rlines"};
    switch (Next(16)) {
      case 0:
      case 1: {
        const TTextPos at = AnyPos();
        std::u16string text = kTexts[Next(7)];
        Log.push_back("type " + Quoted(text) + " at " + Where(at));
        PlaceCaret(at);
        FDoc.DoDataOperation(ocTypeText, &text);
        break;
      }
      case 2: {
        const TTextRange r = AnyRange();
        Log.push_back("delete " + Where(r));
        Select(r);
        uint32_t flags = dfAllowStoryEnd;
        FDoc.DoOperation(ocDeleteSelection, FDoc.Selection, nullptr, nullptr, &flags, nullptr);
        break;
      }
      case 3: {
        const TTextRange r = AnyRange();
        std::u16string text = kTexts[Next(7)];
        Log.push_back("replace " + Where(r) + " with " + Quoted(text));
        Select(r);
        FDoc.DoDataOperation(ocTypeText, &text);
        break;
      }
      case 4:
      case 5: {
        // Copy a range as RTF and paste it elsewhere, or over a range.
        const TTextRange source = AnyRange();
        const std::string rtf = ClipDocumentIo().Write(FDoc, source, cdRtf, -1, std::string());
        if (rtf.empty()) break;
        TMemory memory;
        memory.AssignString(rtf);
        TPasteData paste;
        paste.Source = psRtfBlock;
        paste.Memory = &memory;
        if (Next(3) == 0) {
          const TTextRange over = AnyRange();
          Log.push_back("paste " + Where(source) + " over " + Where(over));
          Select(over);
        } else {
          const TTextPos at = AnyPos();
          Log.push_back("paste " + Where(source) + " at " + Where(at));
          PlaceCaret(at);
        }
        FDoc.DoDataOperation(ocPasteData, &paste);
        break;
      }
      case 6: {
        const TTextRange r = AnyRange();
        TCharFormat change = UndefinedCharFormat();
        const uint32_t kind = Next(3);
        if (kind == 0) change[cpBold] = 1;
        if (kind == 1) change[cpSize] = 16 + 4 * static_cast<int32_t>(Next(6));
        if (kind == 2) change[cpItalic] = 1;
        Log.push_back("font format " + Where(r));
        Select(r);
        FDoc.DoOperation(ocFormatFont, nullptr, &r, &change, nullptr, nullptr);
        break;
      }
      case 7: {
        const TTextRange r = AnyRange();
        TParFormat change = UndefinedParFormat();
        if (Next(2))
          ParFormatSetProp(change, ppAlignment, static_cast<int32_t>(Next(4)));
        else
          ParFormatSetProp(change, ppLeftIndent, 360 * static_cast<int32_t>(Next(4)));
        Log.push_back("paragraph format " + Where(r));
        Select(r);
        FDoc.DoOperation(ocFormatParagraphs, nullptr, &r, &change, nullptr, nullptr);
        break;
      }
      case 8: {
        Log.push_back(Next(2) ? "grow font" : "shrink font");
        const bool grow = Log.back() == "grow font";
        Select(AnyRange());
        int32_t property = cpSize, step = grow ? NextLargerSize : NextSmallerSize;
        FDoc.DoOperation(ocShiftCharProperty, &property, &step, nullptr, nullptr, nullptr);
        break;
      }
      case 9: {
        int32_t first = AnyPar(), last = std::min(ParCount() - 1, first + 1 + static_cast<int32_t>(Next(3)));
        const uint8_t code = Next(2) ? ocJoinParagraphs : ocSplitParagraphs;
        Log.push_back(std::string(code == ocJoinParagraphs ? "join " : "split ") + std::to_string(first) + "-" +
                      std::to_string(last));
        Select(TTextRange{{MakePos(first, 0), 0}, {MakePos(last, 0), 0}});
        FDoc.DoOperation(code, &first, &last, nullptr, nullptr, nullptr);
        break;
      }
      case 10: {
        int32_t first = AnyPar(), last = std::min(ParCount() - 1, first + 1 + static_cast<int32_t>(Next(4)));
        uint8_t order = static_cast<uint8_t>(Next(2));
        Log.push_back("sort " + std::to_string(first) + "-" + std::to_string(last));
        Select(TTextRange{{MakePos(first, 0), 0}, {MakePos(last, 0), 0}});
        FDoc.DoOperation(ocSortParagraphs, &first, &last, &order, nullptr, nullptr);
        break;
      }
      case 11:
      case 12: TableStep(); break;
      case 13:
        if (FDoc.UndoIndex >= 0) {
          Log.push_back("undo");
          FDoc.Undo();
        }
        break;
      case 14:
        if (FDoc.UndoList && FDoc.UndoIndex + 1 < FDoc.UndoList->Count()) {
          Log.push_back("redo");
          FDoc.Redo();
        }
        break;
      default: {
        const TTextPos at = AnyPos();
        Log.push_back("Enter and Backspace at " + Where(at));
        PlaceCaret(at);
        std::u16string enter = u"\r";
        FDoc.DoDataOperation(ocTypeText, &enter);
        if (FDoc.Caret.Pos.Offset == 0 && FDoc.Caret.Pos.Par > 0) {
          const TTextPos back = FDoc.GetParEndPos(FDoc.Caret.Pos.Par - 1);
          FDoc.DoOperation(ocDeleteSelection, nullptr, &back, &FDoc.Caret.Pos, nullptr, nullptr);
        }
      }
    }
  }

  // A table edit at a table paragraph, or a new table elsewhere.
  void TableStep() {
    int32_t par = -1;
    for (int tries = 0; tries < 4 && par < 0; ++tries) {
      const int32_t p = AnyPar();
      if (FDoc.IsTablePar(p)) par = p;
    }
    if (par < 0) {
      const TTextPos at = AnyPos();
      TInsertTableRequest request;
      request.Rows = 1 + static_cast<int32_t>(Next(3));
      request.Columns = 1 + static_cast<int32_t>(Next(3));
      Log.push_back("insert table " + std::to_string(request.Rows) + "x" + std::to_string(request.Columns) + " at " +
                    Where(at));
      PlaceCaret(at);
      FDoc.DoDataOperation(ocInsertTable, &request);
      return;
    }
    PlaceCaret(MakePos(par, AnyOffset(par)));
    static const uint8_t kCodes[] = {ocInsertRowsAbove,    ocInsertRowsBelow, ocInsertColumnsLeft,   ocInsertColumnsRight,
                                     ocMergeCells,         ocSplitTable,      ocDeleteCells,         ocInsertCells,
                                     ocConvertTableToText, ocNextCellOrNewRow, ocDistributeRowsEvenly, ocInsertRowAtRowEnd};
    const uint8_t code = kCodes[Next(sizeof kCodes)];
    if (code == ocMergeCells) {
      // The cell and the next one, as a selection of both.
      TTextRange cell, next;
      FDoc.GetCellRange(par, cell);
      FDoc.GetNthCellRange(cell.Start.Pos.Par, 1, next);
      Select(TTextRange{cell.Start, next.End});
    }
    Log.push_back("table code " + std::to_string(code) + " at " + Where(FDoc.Caret.Pos));
    // A whole value: some of the codes read four bytes (the separator of
    // table to text), the others the first.
    int32_t direction = static_cast<int32_t>(Next(2));
    FDoc.DoOperation(code, &direction, nullptr, nullptr, nullptr, nullptr);
  }

  // The model's rules hold and every page lays out.
  std::string CheckNow() {
    const TModelCheckReport report = CheckDocumentModel(FDoc);
    if (!report.Sound()) return report.Describe();
    PaginateAll(FDoc);
    return {};
  }

  // Where two RTF texts part, with some text of each from there.
  static std::string Difference(const std::string& expected, const std::string& actual) {
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    const size_t from = i > 40 ? i - 40 : 0;
    return "expected \"" + expected.substr(from, 120) + "\", got \"" + actual.substr(from, 120) + "\"";
  }

  std::string Failure(const std::string& what) {
    std::string text = what + "\nsteps:";
    for (const std::string& line : Log) text += "\n  " + line;
    return text;
  }

  TDoc& FDoc;
  std::function<uint32_t(uint32_t)> FNext;
};
