// A seeded editing session: a document read through the open pipeline and
// shown in a window of its own, changed by a stream of edits drawn from a
// source of numbers (typing, deleting, pasting, formatting, joining,
// splitting, sorting and moving paragraphs, case changes, deleting
// everything or many paragraphs at once, copies through the clipboard's
// RTF and HTML writers and readers, every table edit of the table
// commands, undo and redo in between), each laid out at once.  After
// every step the document model passes its check and every page lays
// out, with every paragraph of the main text on a page; an edit's undo
// gives back exactly the document before it and its redo the one after,
// compared on the whole model (ModelDump.h); at the
// end undoing everything gives back the original document and redoing
// everything the edited one.  The random-session tests and
// tools/edit-sessions draw the numbers from a seed; the editsession fuzz
// target from its input.  Needs the filters' clipboard reading and
// writing (RegisterFilterReaders), the table editor and a view service
// that lays documents out.
#pragma once
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/CaseConversion.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/text/EditFlags.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "platform/system/Clipboard.h"
#include "tests/support/ModelDump.h"

// The window of a session's document: a fixed client area, nothing shown.
class TEditSessionWindow : public TOffscreenDocWindow {
 public:
  TEditSessionWindow() : TOffscreenDocWindow(800, 600) {}
};

// Reads a document (RTF, DOC, DOCX, ... by its content) into a new
// document with a session window, laid out; nil when nothing was read.
// A file is read by name when fileName is given, else the bytes.
inline TDocPtr OpenEditSessionDocument(std::string_view bytes, const std::string& fileName = {}) {
  TDocPtr doc(NewHeadlessDoc());
  DocFiles(*doc).WholeDocument = true;
  DocFiles(*doc).NoSharingQuestion = true;
  DocFiles(*doc).NoFormatQuestion = true;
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
    read = DocFiles(*doc).LoadDocument(options);
  } catch (...) {
    read = false;
  }
  if (!read || DocCore(*doc).ParCount() == 0) return nullptr;
  TModelCheckOptions repair;
  repair.Repair = true;
  (void)CheckDocumentModel(*doc, repair);
  DocState(*doc).Window = new TEditSessionWindow;
  DocCore(*doc).SetMode(mfNoWindow, false);
  DocView(*doc).UpdateSectionPixelMetrics();
  DocView(*doc).SetZoom(100);
  PaginateAll(*doc);
  DocView(*doc).ArrangePages();
  return doc;
}

// The document's main text as RTF, the form in which sessions compare it.
inline std::string EditSessionRtf(TDoc& doc) {
  TTextRange range;
  DocText(doc).GetStoryRange(stMain, range);
  return ClipDocumentIo().Write(doc, range, cdRtf, -1, std::string());
}

// The numbers of a seeded session: a linear congruential sequence started
// from the seed (the tests and tools/edit-sessions share its seeds).
inline std::function<uint32_t(uint32_t)> SeededSessionNumbers(uint32_t seed) {
  uint32_t state = seed * 2654435761u;
  return [state](uint32_t) mutable {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
}

// Where two states part: the line of each there (a paragraph, a field,
// a section, ...), named by its first word and shown from shortly
// before the first difference.
inline std::string ModelDifference(const std::string& expected, const std::string& actual) {
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  const size_t lineStart = i == 0 ? 0 : expected.rfind('\n', i - 1) + 1;
  const std::string name = expected.substr(lineStart, expected.find(' ', lineStart) - lineStart);
  const size_t from = std::max(lineStart, i > 80 ? i - 80 : size_t{0});
  auto excerpt = [&](const std::string& text) {
    const std::string part = text.substr(std::min(from, text.size()), 200);
    return "\"" + part.substr(0, part.find('\n')) + "\"";
  };
  return "in " + name + " expected " + excerpt(expected) + ", got " + excerpt(actual);
}

// What made a session fail.
enum class TSessionFault : uint8_t {
  None,
  ModelCheck,   // the model broke a rule, or its pages did not lay out
  InexactUndo,  // an undo or a redo did not give back exactly what it should
  Exception,    // an edit, undo or redo threw
};

class TEditSession {
 public:
  // next(n) gives a number below n (n > 0); it reports the end of its
  // numbers through Exhausted.
  TEditSession(TDoc& doc, std::function<uint32_t(uint32_t)> next) : FDoc(doc), FNext(std::move(next)) {}

  // Set by the source of numbers when it has none left.
  bool Exhausted = false;
  // One line per step that did something: what it did.
  std::vector<std::string> Log;
  // Called, when set, after every step and after every undo of the final
  // undoing (step -1), for looking into a failing session.
  std::function<void(int step)> Trace;
  // Called, when set, before anything that may fail is done: the step (in
  // the final undoing and redoing the step whose edit is undone or redone,
  // -1 when none is known) and what is done ("type ..." for a step's edit,
  // "undo of step 12: ..." for the check of its undo, "undoing
  // everything: ..."). A session that crashes has told here where it was.
  std::function<void(int step, const std::string& doing)> Doing;

  // After a failed run: what failed, the step whose edit, undo or redo it
  // was (-1 when no step is known) and what that step did.
  TSessionFault Fault = TSessionFault::None;
  int FailedStep = -1;
  std::string FailedOperation;

  // Runs up to steps edits (fewer when the numbers run out), then undoes
  // and redoes everything.  Empty when every check passed, else what
  // failed, with the steps that led there.
  std::string Run(int steps) {
    try {
      return RunSteps(steps);
    } catch (const std::exception& e) {
      return Fail(TSessionFault::Exception, FDoingStep,
                  std::string("threw \"") + e.what() + "\" while doing " + FDoing);
    }
  }

 private:
  // The document as the sessions compare it: the whole model (see
  // ModelDump.h).
  std::string State() { return DumpModel(FDoc); }

  std::string RunSteps(int steps) {
    const std::string original = State();
    const std::string originalRtf = EditSessionRtf(FDoc);
    const int32_t firstUndo = DocUndo(FDoc).UndoIndex;
    // The document as each undo index last saw it, and the step whose edit
    // made each undo record: the undo of everything says which step it did
    // not take back.
    std::map<int32_t, std::string> seen;
    std::map<int32_t, int> recordOf;
    seen[firstUndo] = original;
    std::string current = original;
    for (int step = 0; step < steps && !Exhausted; ++step) {
      const int32_t undoIndex = DocUndo(FDoc).UndoIndex;
      FStep = step;
      FOps.emplace_back("nothing");
      Step();
      const std::string& op = FOps.back();
      const std::string at = "at step " + std::to_string(step) + ": ";
      std::string fault = CheckNow();
      if (!fault.empty())
        return Fail(TSessionFault::ModelCheck, step, "after step " + std::to_string(step) + ": " + fault);
      std::string after = State();
      // What changes the document leaves an undo step for it.
      if (DocUndo(FDoc).UndoIndex == undoIndex && after != current)
        return Fail(TSessionFault::InexactUndo, step,
                    at + "the document changed without an undo step: " + ModelDifference(current, after));
      // A new undo step takes back exactly what the edit did, and brings
      // it again.
      if (DocUndo(FDoc).UndoIndex > undoIndex && op != "undo" && op != "redo") {
        recordOf[DocUndo(FDoc).UndoIndex] = step;
        Announce(step, "undo of step " + std::to_string(step) + ": " + op);
        DocUndo(FDoc).Undo();
        if (!(fault = CheckNow()).empty()) return Fail(TSessionFault::ModelCheck, step, at + "its undo: " + fault);
        if (const std::string undone = State(); undone != current)
          return Fail(TSessionFault::InexactUndo, step,
                      at + "its undo did not give the document back: " + ModelDifference(current, undone));
        Announce(step, "redo of step " + std::to_string(step) + ": " + op);
        DocUndo(FDoc).Redo();
        if (!(fault = CheckNow()).empty()) return Fail(TSessionFault::ModelCheck, step, at + "its redo: " + fault);
        if (const std::string redone = State(); redone != after)
          return Fail(TSessionFault::InexactUndo, step,
                      at + "its redo did not give the edit back: " + ModelDifference(after, redone));
      }
      current = std::move(after);
      seen[DocUndo(FDoc).UndoIndex] = current;
      if (Trace) Trace(step);
    }
    // Undo and redo in the middle may have left a redo tail: it goes, so
    // that the edited document is the one the undo list leads to.
    DocUndo(FDoc).ClearRedoList();
    const std::string edited = State();
    const std::string editedRtf = EditSessionRtf(FDoc);
    std::string firstMiss;
    int missStep = -1;
    while (DocUndo(FDoc).UndoIndex > firstUndo) {
      const int32_t from = DocUndo(FDoc).UndoIndex;
      const int made = StepAt(recordOf, from);
      Announce(made, "undoing everything: the undo of " + StepName(made));
      DocUndo(FDoc).Undo();
      if (DocUndo(FDoc).UndoIndex >= from)
        return Fail(TSessionFault::InexactUndo, made, "undoing everything: an undo did nothing");
      if (const std::string fault = CheckNow(); !fault.empty())
        return Fail(TSessionFault::ModelCheck, made,
                    "undoing everything, the undo of step " + std::to_string(made) + ": " + fault);
      if (Trace) Trace(-1);
      const auto known = seen.find(DocUndo(FDoc).UndoIndex);
      if (firstMiss.empty() && known != seen.end())
        if (const std::string now = State(); now != known->second) {
          firstMiss =
              ": first at the undo of step " + std::to_string(made) + ", " + ModelDifference(known->second, now);
          missStep = made;
        }
    }
    if (const std::string undone = State(); undone != original)
      return Fail(TSessionFault::InexactUndo, missStep,
                  "undoing everything did not give the original back" +
                      (firstMiss.empty() ? ": " + ModelDifference(original, undone) : firstMiss));
    if (const std::string rtf = EditSessionRtf(FDoc); rtf != originalRtf)
      return Fail(TSessionFault::InexactUndo, -1,
                  "undoing everything did not give the original's RTF back: " + ModelDifference(originalRtf, rtf));
    while (DocUndo(FDoc).UndoList && DocUndo(FDoc).UndoIndex + 1 < DocUndo(FDoc).UndoList->Count()) {
      const int32_t from = DocUndo(FDoc).UndoIndex;
      const int made = StepAt(recordOf, from + 1);
      Announce(made, "redoing everything: the redo of " + StepName(made));
      DocUndo(FDoc).Redo();
      if (DocUndo(FDoc).UndoIndex <= from)
        return Fail(TSessionFault::InexactUndo, made, "redoing everything: a redo did nothing");
      if (const std::string fault = CheckNow(); !fault.empty())
        return Fail(TSessionFault::ModelCheck, made,
                    "redoing everything, the redo of step " + std::to_string(made) + ": " + fault);
      const auto known = seen.find(DocUndo(FDoc).UndoIndex);
      if (known != seen.end())
        if (const std::string now = State(); now != known->second)
          return Fail(TSessionFault::InexactUndo, made,
                      "redoing everything: the redo of step " + std::to_string(made) +
                          " did not give the edit back: " + ModelDifference(known->second, now));
    }
    if (const std::string redone = State(); redone != edited)
      return Fail(TSessionFault::InexactUndo, -1,
                  "redoing everything did not give the edited document back: " + ModelDifference(edited, redone));
    if (const std::string rtf = EditSessionRtf(FDoc); rtf != editedRtf)
      return Fail(TSessionFault::InexactUndo, -1,
                  "redoing everything did not give the edited document's RTF back: " + ModelDifference(editedRtf, rtf));
    return {};
  }

  // The step whose edit made the undo record (-1: none known).
  static int StepAt(const std::map<int32_t, int>& recordOf, int32_t undoIndex) {
    const auto it = recordOf.find(undoIndex);
    return it == recordOf.end() ? -1 : it->second;
  }
  std::string StepName(int step) const {
    if (step < 0 || step >= static_cast<int>(FOps.size())) return "an unknown step";
    return "step " + std::to_string(step) + ": " + FOps[static_cast<size_t>(step)];
  }

  void Announce(int step, const std::string& doing) {
    FDoingStep = step;
    FDoing = doing;
    if (Doing) Doing(step, doing);
  }
  // What the step does, said before it is done.
  void Note(std::string line) {
    Announce(FStep, line);
    FOps.back() = line;
    Log.push_back(std::move(line));
  }

  uint32_t Next(uint32_t n) { return n ? FNext(n) % n : 0; }
  int32_t ParCount() { return DocCore(FDoc).GetStoryEnd(stMain) + 1; }
  int32_t AnyPar() { return static_cast<int32_t>(Next(static_cast<uint32_t>(ParCount()))); }
  // An offset before the paragraph's mark.
  int32_t AnyOffset(int32_t par) {
    return static_cast<int32_t>(Next(static_cast<uint32_t>(DocCore(FDoc).GetParLength(par))));
  }
  TTextPos AnyPos() {
    const int32_t p = AnyPar();
    return MakePos(p, AnyOffset(p));
  }
  // A range of up to three paragraphs.
  TTextRange AnyRange() {
    const TTextPos a = AnyPos();
    const int32_t p2 = std::min(ParCount() - 1, a.Par + static_cast<int32_t>(Next(3)));
    TTextPos b =
        MakePos(p2, p2 == a.Par ? std::min(DocCore(FDoc).GetParLength(p2), a.Offset + 1 + static_cast<int32_t>(Next(8)))
                                : AnyOffset(p2));
    return RangeOf(a, b);
  }
  // A range of many paragraphs, whatever tables lie in between.
  TTextRange LargeRange() {
    const TTextPos a = AnyPos();
    const int32_t p2 = std::min(ParCount() - 1, a.Par + 3 + static_cast<int32_t>(Next(40)));
    return RangeOf(a, MakePos(p2, p2 == a.Par ? DocCore(FDoc).GetParLength(p2) : AnyOffset(p2)));
  }
  static TTextRange RangeOf(const TTextPos& a, const TTextPos& b) {
    TTextRange r{};
    r.Start.Pos = a;
    r.End.Pos = b;
    return r;
  }
  void PlaceCaret(const TTextPos& pos) {
    DocSelection(FDoc).SetSelection(pos.Par, pos.Offset, pos.Par, pos.Offset, 0);
    DocSelection(FDoc).SetCaret(TCaretPos{pos, 0, 0}, 4);
  }
  void Select(const TTextRange& r) {
    DocSelection(FDoc).SetSelection(r.Start.Pos.Par, r.Start.Pos.Offset, r.End.Pos.Par, r.End.Pos.Offset, 0);
    DocSelection(FDoc).SetCaret(TCaretPos{DocSelection(FDoc).Selection->GetItem(0)->End.Pos, 0, 0}, 0);
  }
  // The caret somewhere, or a range selected.
  std::string PlaceCaretOrSelect() {
    if (Next(3) == 0) {
      const TTextRange over = AnyRange();
      Select(over);
      return "over " + Where(over);
    }
    const TTextPos at = AnyPos();
    PlaceCaret(at);
    return "at " + Where(at);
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
    switch (Next(24)) {
      case 0:
      case 1: {
        const TTextPos at = AnyPos();
        std::u16string text = kTexts[Next(7)];
        Note("type " + Quoted(text) + " at " + Where(at));
        PlaceCaret(at);
        DocState(FDoc).DoDataOperation(ocTypeText, &text);
        break;
      }
      case 2: Delete(AnyRange()); break;
      case 3: {
        const TTextRange r = AnyRange();
        std::u16string text = kTexts[Next(7)];
        Note("replace " + Where(r) + " with " + Quoted(text));
        Select(r);
        DocState(FDoc).DoDataOperation(ocTypeText, &text);
        break;
      }
      case 4:
      case 5: PasteRtf(AnyRange()); break;
      case 6: {
        const TTextRange r = AnyRange();
        TCharFormat change = UndefinedCharFormat();
        const uint32_t kind = Next(3);
        if (kind == 0) change[cpBold] = 1;
        if (kind == 1) change[cpSize] = 16 + 4 * static_cast<int32_t>(Next(6));
        if (kind == 2) change[cpItalic] = 1;
        Note("font format " + Where(r));
        Select(r);
        DocState(FDoc).DoOperation(ocFormatFont, nullptr, &r, &change, nullptr, nullptr);
        break;
      }
      case 7: {
        const TTextRange r = AnyRange();
        TParFormat change = UndefinedParFormat();
        if (Next(2))
          ParFormatSetProp(change, ppAlignment, static_cast<int32_t>(Next(4)));
        else
          ParFormatSetProp(change, ppLeftIndent, 360 * static_cast<int32_t>(Next(4)));
        Note("paragraph format " + Where(r));
        Select(r);
        DocState(FDoc).DoOperation(ocFormatParagraphs, nullptr, &r, &change, nullptr, nullptr);
        break;
      }
      case 8: {
        const bool grow = Next(2);
        const TTextRange r = AnyRange();
        Note(std::string(grow ? "grow font " : "shrink font ") + Where(r));
        Select(r);
        int32_t property = cpSize, step = grow ? NextLargerSize : NextSmallerSize;
        DocState(FDoc).DoOperation(ocShiftCharProperty, &property, &step, nullptr, nullptr, nullptr);
        break;
      }
      case 9: {
        int32_t first = AnyPar(), last = std::min(ParCount() - 1, first + 1 + static_cast<int32_t>(Next(3)));
        const uint8_t code = Next(2) ? ocJoinParagraphs : ocSplitParagraphs;
        Note(std::string(code == ocJoinParagraphs ? "join " : "split ") + std::to_string(first) + "-" +
             std::to_string(last));
        Select(TTextRange{{MakePos(first, 0), 0}, {MakePos(last, 0), 0}});
        DocState(FDoc).DoOperation(code, &first, &last, nullptr, nullptr, nullptr);
        break;
      }
      case 10: {
        int32_t first = AnyPar(), last = std::min(ParCount() - 1, first + 1 + static_cast<int32_t>(Next(4)));
        uint8_t order = static_cast<uint8_t>(Next(2));
        Note("sort " + std::to_string(first) + "-" + std::to_string(last));
        Select(TTextRange{{MakePos(first, 0), 0}, {MakePos(last, 0), 0}});
        DocState(FDoc).DoOperation(ocSortParagraphs, &first, &last, &order, nullptr, nullptr);
        break;
      }
      case 11:
      case 12:
      case 13:
      case 14: TableStep(); break;
      case 15:
        if (DocUndo(FDoc).UndoIndex >= 0) {
          Note("undo");
          DocUndo(FDoc).Undo();
        }
        break;
      case 16:
        if (DocUndo(FDoc).UndoList && DocUndo(FDoc).UndoIndex + 1 < DocUndo(FDoc).UndoList->Count()) {
          Note("redo");
          DocUndo(FDoc).Redo();
        }
        break;
      case 17: {
        const TTextPos at = AnyPos();
        Note("Enter and Backspace at " + Where(at));
        PlaceCaret(at);
        std::u16string enter = u"\r";
        DocState(FDoc).DoDataOperation(ocTypeText, &enter);
        if (DocSelection(FDoc).Caret.Pos.Offset == 0 && DocSelection(FDoc).Caret.Pos.Par > 0) {
          const TTextPos back = DocText(FDoc).GetParEndPos(DocSelection(FDoc).Caret.Pos.Par - 1);
          DocState(FDoc).DoOperation(ocDeleteSelection, nullptr, &back, &DocSelection(FDoc).Caret.Pos, nullptr,
                                     nullptr);
        }
        break;
      }
      case 18:
        // Many paragraphs at once, once in a long while the whole text
        // (after which a session goes on from the same empty document
        // whatever it started from: rare, so that sessions stay apart).
        if (Next(16) == 0) {
          TTextRange all;
          DocText(FDoc).GetStoryRange(stMain, all);
          Note("select all and delete");
          Select(all);
          uint32_t flags = dfAllowStoryEnd;
          DocState(FDoc).DoOperation(ocDeleteSelection, DocSelection(FDoc).Selection, nullptr, nullptr, &flags,
                                     nullptr);
        } else {
          Delete(LargeRange());
        }
        break;
      case 19: PasteRtf(LargeRange()); break;
      case 20: {
        // Through the clipboard's HTML writer and reader.
        const TTextRange source = Next(3) == 0 ? LargeRange() : AnyRange();
        Select(source);
        CopyAndPaste(HtmlClipFormat(), "HTML copy of " + Where(source));
        break;
      }
      case 21: {
        const TTextRange r = Next(4) == 0 ? LargeRange() : AnyRange();
        uint8_t mode = static_cast<uint8_t>(cmUpper + Next(cmHeading - cmUpper + 1));
        int32_t flags = ccRestoreSelection;
        TLayoutChoice choice{};
        Note("change case " + std::to_string(mode) + " " + Where(r));
        Select(r);
        DocState(FDoc).DoOperation(ocChangeCaseOrLayout, nullptr, nullptr, &mode, &choice, &flags);
        break;
      }
      case 22: {
        // Paragraphs, or the rows of a table, one place up or down.
        const TTextRange r = AnyRange();
        int32_t direction = Next(2) ? 1 : -1;
        Note("move paragraphs " + Where(r) + (direction > 0 ? " down" : " up"));
        Select(r);
        DocState(FDoc).DoOperation(ocMoveParagraphs, &direction, nullptr, nullptr, nullptr, nullptr);
        break;
      }
      default: {
        // Whole rows of a table, copied as RTF or HTML.
        const int32_t par = AnyTablePar();
        if (par < 0) {
          PasteRtf(AnyRange());
          break;
        }
        TTextRange first, last;
        DocTables(FDoc).GetRowRange(par, first);
        DocTables(FDoc).GetRowRange(std::min(DocTables(FDoc).GetTableEndPar(par), par + static_cast<int32_t>(Next(8))),
                                    last);
        const TTextRange rows{first.Start, last.End};
        Select(rows);
        const bool html = Next(2);
        CopyAndPaste(html ? HtmlClipFormat() : RtfClipFormat(),
                     std::string(html ? "HTML" : "RTF") + " copy of rows " + Where(rows));
      }
    }
  }

  void Delete(const TTextRange& r) {
    Note("delete " + Where(r));
    Select(r);
    uint32_t flags = dfAllowStoryEnd;
    DocState(FDoc).DoOperation(ocDeleteSelection, DocSelection(FDoc).Selection, nullptr, nullptr, &flags, nullptr);
  }

  // Copies a range as RTF and pastes it elsewhere, or over a range.
  void PasteRtf(const TTextRange& source) {
    const std::string rtf = ClipDocumentIo().Write(FDoc, source, cdRtf, -1, std::string());
    if (rtf.empty()) return;
    TMemory memory;
    memory.AssignString(rtf);
    TPasteData paste;
    paste.Source = psRtfBlock;
    paste.Memory = &memory;
    Note("paste " + Where(source) + " " + PlaceCaretOrSelect());
    DocState(FDoc).DoDataOperation(ocPasteData, &paste);
  }

  // Copies the selection as the clipboard would hold it in the format (with
  // the program's own flag word) and pastes that at the caret put
  // elsewhere, or over a range.
  void CopyAndPaste(uint32_t format, const std::string& what) {
    TDataObject medium;
    TClipboardManager& clipboard = GetClipboardManager();
    clipboard.Copy(FDoc, format, &medium);
    clipboard.Copy(FDoc, NativeClipFormat(), &medium);
    if (!medium.HasFormat(format)) return;
    Note(what + " pasted " + PlaceCaretOrSelect());
    struct TDropScope {
      explicit TDropScope(const TDataObject& data) { GetClipboardManager().SetDropData(&data); }
      ~TDropScope() { GetClipboardManager().SetDropData(nullptr); }
    } drop(medium);
    TPasteData paste;
    paste.Format = format;
    DocState(FDoc).DoDataOperation(ocPasteData, &paste);
  }

  // A paragraph of a table, when a few tries find one; else -1.
  int32_t AnyTablePar() {
    for (int tries = 0; tries < 4; ++tries)
      if (const int32_t p = AnyPar(); DocTables(FDoc).IsTablePar(p)) return p;
    return -1;
  }

  // A table edit at a table paragraph, or a new table elsewhere.
  void TableStep() {
    const int32_t par = AnyTablePar();
    if (par < 0) {
      if (Next(4) == 0) {
        // Paragraphs become a table: a cell for each paragraph, or for
        // each part between tabs.
        const int32_t first = AnyPar(), last = std::min(ParCount() - 1, first + static_cast<int32_t>(Next(4)));
        TTextToTableRequest request;
        request.Separator = Next(2) ? u'\t' : char16_t{2};
        request.Columns = request.Separator == u'\t' ? 1 + static_cast<int32_t>(Next(3)) : 1;
        request.Rows = last - first + 1;
        const TTextRange r = RangeOf(MakePos(first, 0), MakePos(last, DocCore(FDoc).GetParLength(last)));
        Note("text to table " + std::to_string(request.Columns) + "x" + std::to_string(request.Rows) + " " + Where(r));
        Select(r);
        DocState(FDoc).DoDataOperation(ocConvertTextToTable, &request);
        return;
      }
      const TTextPos at = AnyPos();
      TInsertTableRequest request;
      request.Rows = 1 + static_cast<int32_t>(Next(3));
      request.Columns = 1 + static_cast<int32_t>(Next(3));
      Note("insert table " + std::to_string(request.Rows) + "x" + std::to_string(request.Columns) + " at " + Where(at));
      PlaceCaret(at);
      DocState(FDoc).DoDataOperation(ocInsertTable, &request);
      return;
    }
    static const uint8_t kCodes[] = {
        ocInsertRowsAbove,
        ocInsertRowsBelow,
        ocInsertColumnsLeft,
        ocInsertColumnsRight,
        ocMergeCells,
        ocSplitCells,
        ocSplitTable,
        ocDeleteCells,
        ocInsertCells,
        ocConvertTableToText,
        ocNextCellOrNewRow,
        ocDistributeRowsEvenly,
        ocDistributeColumnsEvenly,
        ocInsertRowAtRowEnd,
        ocFormatTableRows,
        ocAutoCorrectTable,
        ocDeleteSelection,
        ocTypeText,
    };
    const uint8_t code = kCodes[Next(sizeof kCodes)];
    const std::string selection = SelectInTable(par, code == ocMergeCells);
    std::string line = std::string(TableCodeName(code)) + " (" + std::to_string(code) + ") " + selection;
    switch (code) {
      case ocSplitCells: {
        TSplitCellsRequest request;
        request.Columns = 1 + static_cast<int32_t>(Next(3));
        request.Rows = 1 + static_cast<int32_t>(Next(3));
        Note(line + " into " + std::to_string(request.Columns) + "x" + std::to_string(request.Rows));
        DocState(FDoc).DoDataOperation(ocSplitCells, &request);
        return;
      }
      case ocFormatTableRows: FormatRows(line); return;
      case ocDeleteSelection: {
        Note(line + " deleted");
        uint32_t flags = dfAllowStoryEnd;
        DocState(FDoc).DoOperation(ocDeleteSelection, DocSelection(FDoc).Selection, nullptr, nullptr, &flags, nullptr);
        return;
      }
      case ocTypeText: {
        std::u16string text = Next(2) ? u"x" : u"\t";
        Note(line + " typed over with " + Quoted(text));
        DocState(FDoc).DoDataOperation(ocTypeText, &text);
        return;
      }
      default: break;
    }
    // A whole value: the separator of table to text and the paragraph of
    // the table to match read four bytes, the directions of deleting and
    // inserting cells the first.
    static const int32_t kSeparators[] = {2, 9, 44, 59};
    int32_t value = code == ocConvertTableToText ? kSeparators[Next(4)]
                    : code == ocAutoCorrectTable ? par
                                                 : static_cast<int32_t>(Next(2));
    Note(line + " with " + std::to_string(value));
    DocState(FDoc).DoOperation(code, &value, nullptr, nullptr, nullptr, nullptr);
  }

  static const char* TableCodeName(uint8_t code) {
    switch (code) {
      case ocInsertRowsAbove: return "insert rows above";
      case ocInsertRowsBelow: return "insert rows below";
      case ocInsertColumnsLeft: return "insert columns left";
      case ocInsertColumnsRight: return "insert columns right";
      case ocMergeCells: return "merge cells";
      case ocSplitCells: return "split cells";
      case ocSplitTable: return "split table";
      case ocDeleteCells: return "delete cells";
      case ocInsertCells: return "insert cells";
      case ocConvertTableToText: return "table to text";
      case ocNextCellOrNewRow: return "next cell or new row";
      case ocDistributeRowsEvenly: return "distribute rows";
      case ocDistributeColumnsEvenly: return "distribute columns";
      case ocInsertRowAtRowEnd: return "insert row at row end";
      case ocFormatTableRows: return "format rows";
      case ocAutoCorrectTable: return "match previous table";
      case ocDeleteSelection: return "delete in table";
      case ocTypeText: return "type in table";
      default: return "table code";
    }
  }

  // The caret in the table paragraph, or a selection there: a block of
  // cells, whole rows, a whole column or the whole table.  What was
  // chosen, in words.
  std::string SelectInTable(int32_t par, bool cellsWanted) {
    const int32_t other = std::min(DocTables(FDoc).GetTableEndPar(par), par + static_cast<int32_t>(Next(10)));
    switch (cellsWanted ? 1 : Next(6)) {
      case 1: {
        TTextRange a, b;
        DocTables(FDoc).GetCellRange(par, a);
        if (other == par)
          DocTables(FDoc).GetNthCellRange(a.Start.Pos.Par, 1, b);
        else
          DocTables(FDoc).GetCellRange(other, b);
        if (ComparePos(b.End.Pos, a.Start.Pos) <= 0) b = a;
        const TTextRange cells{a.Start, b.End};
        Select(cells);
        return "cells " + Where(cells);
      }
      case 2: {
        TTextRange a, b;
        DocTables(FDoc).GetRowRange(par, a);
        DocTables(FDoc).GetRowRange(other, b);
        const TTextRange rows{a.Start, b.End};
        Select(rows);
        return "rows " + Where(rows);
      }
      case 3: {
        int32_t left = 0, right = 0;
        DocTables(FDoc).GetCellXBounds(par, left, right);
        TTextRange table;
        DocTables(FDoc).GetTableRange(par, table);
        TCompoundFragment* cells = DocTables(FDoc).GetColumnCells(table, UndefinedProp, UndefinedProp, left, right);
        const bool some = !IsCaretFragment(cells);
        if (some) {
          DocSelection(FDoc).Selection->Assign(*cells);
          DocSelection(FDoc).SelectionChanged();
          DocSelection(FDoc).SetCaret(TCaretPos{DocSelection(FDoc).Selection->GetItem(0)->Start.Pos, 0, 0}, 0);
        }
        ReleaseFragment(cells);
        if (some) return "column " + std::to_string(left) + "-" + std::to_string(right) + " of " + Where(table);
        break;
      }
      case 4: {
        TTextRange table;
        DocTables(FDoc).GetTableRange(par, table);
        Select(table);
        return "table " + Where(table);
      }
      default: break;
    }
    const TTextPos at = MakePos(par, AnyOffset(par));
    PlaceCaret(at);
    return "at " + Where(at);
  }

  // New definitions for the selected rows (or the caret's): header rows,
  // the cells' vertical alignment or shading, and now and then the
  // alignment of their paragraphs, as the table commands give them.
  void FormatRows(const std::string& line) {
    TRowsFormatRequest request;
    const TTextRange span = DocSelection(FDoc).Selection->GetSpan();
    for (int32_t p = span.Start.Pos.Par; p <= span.End.Pos.Par && p < ParCount(); ++p) {
      if (!DocTables(FDoc).IsTablePar(p)) continue;
      TTableRow* row = DocTables(FDoc).GetTableRow(p);
      if (!row || std::find(request.Rows.begin(), request.Rows.end(), row) != request.Rows.end()) continue;
      request.Rows.push_back(row);
      request.Defs.push_back(row->Def);
      if (request.Rows.size() == 1) request.Par = DocTables(FDoc).GetRowStartPar(p);
    }
    if (request.Rows.empty()) return;
    const uint32_t kind = Next(3);
    for (TRowDefinition& def : request.Defs) {
      if (kind == 0) def.Header = def.Header ? 0 : 1;
      for (int32_t c = 0; c < def.CellCount(); ++c) {
        if (kind == 1) def.Cells[c].VertAlign = static_cast<uint8_t>(Next(3));
        if (kind == 2) def.Cells[c].BgColor = Next(2) ? AutoColor : 0x00C0FFFF;
      }
    }
    if (Next(3) == 0) request.Alignment = static_cast<int32_t>(Next(3));
    Note(line + " rows formatted " + std::to_string(kind));
    DocState(FDoc).DoDataOperation(ocFormatTableRows, &request);
  }

  // The model's rules hold and every page lays out, showing all the main
  // text.
  std::string CheckNow() {
    const TModelCheckReport report = CheckDocumentModel(FDoc);
    if (!report.Sound()) {
      std::string faults = report.Describe();
      while (!faults.empty() && faults.back() == '\n') faults.pop_back();
      return faults;
    }
    PaginateAll(FDoc);
    return TextOffThePages();
  }

  // Laid out in full, the pages show every paragraph of the main text: one
  // left out is lost from the screen and from the printout.  The text of a
  // cell that continues a vertical merge is not shown (the merge's first
  // cell stands for it).  Pages that place nothing end the pagination
  // before the text does: what is left is lost the same way.
  std::string TextOffThePages() {
    if (!IsPaginationComplete(FDoc))
      return "after laying out every page: the pages end before the text, after page " +
             std::to_string(GetPageCount(FDoc));
    const int32_t last = DocCore(FDoc).GetStoryEnd(stMain);
    for (int32_t p = DocCore(FDoc).StoryStart(stMain); p <= last; ++p)
      if (!DocCore(FDoc).GetPar(p)->IsPlaced() && !DocTables(FDoc).IsMergedCellContinuation(p))
        return "after laying out every page: paragraph " + std::to_string(p) + " is on no page";
    return {};
  }

  std::string Fail(TSessionFault fault, int step, const std::string& what) {
    Fault = fault;
    FailedStep = step;
    FailedOperation =
        step >= 0 && step < static_cast<int>(FOps.size()) ? FOps[static_cast<size_t>(step)] : std::string();
    std::string text = what + "\nsteps:";
    for (size_t i = 0; i < FOps.size(); ++i) text += "\n  " + std::to_string(i) + ": " + FOps[i];
    return text;
  }

  TDoc& FDoc;
  std::function<uint32_t(uint32_t)> FNext;
  // What each step did, and the step and deed being done.
  std::vector<std::string> FOps;
  int FStep = -1;
  int FDoingStep = -1;
  std::string FDoing;
};
