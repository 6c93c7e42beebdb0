// Shared helpers of the dispatcher, caret and formatting-run tests: a
// window for a test document, the editing layer's table editor, and a view
// service that lays paragraphs out in lines of a fixed number of characters
// on pages of a fixed number of lines.
#pragma once
#include <string>
#include <vector>

#include "document/editing/tables/TableOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestDocBuilder.h"

// Gives a test document a window of its own (freed with the document).
TFakeDocWindow& AttachWindow(TDoc& doc);

// The editing layer's table editor for the life of the object.
class TInstalledTableEditor {
 public:
  TInstalledTableEditor() { InstallTableEditor(); }
  ~TInstalledTableEditor() { SetTableEditor(nullptr); }
};

// Lines of CharsPerLine characters, 240 twips high, 100 twips per
// character; pages of LinesPerPage lines, each page 1000 pixels below the
// one before.  It records the pagination and repaint requests.
class TLineLayoutService : public TFakeViewService {
 public:
  void EnsureParLaidOut(TDoc& doc, int32_t par) override {
    // Every paragraph up to this one, so that pages count from the start.
    for (int32_t p = 0; p <= par && p < DocCore(doc).ParCount(); ++p) LayOut(doc, p);
  }
  int32_t PageOfLine(TDoc&, const TLine& line) override { return line.LineNumber / LinesPerPage; }
  TPoint LineBoxOrigin(TDoc&, const TLine& line) override {
    return TPoint{50, 1000 * (line.LineNumber / LinesPerPage)};
  }
  void Paginate(TDoc&, int32_t first, int32_t last) override {
    Paginations.push_back(std::to_string(first) + "-" + std::to_string(last));
  }
  int32_t LastVisiblePage(TDoc&) override { return 0; }

  // Lays a paragraph out (again).
  void LayOut(TDoc& whole, int32_t par) {
    const TDocCore& doc = DocCore(whole);
    TPar& p = *doc.GetPar(par);
    if (p.IsPlaced()) return;
    p.FreeLines();
    if (!p.Lines) p.Lines = NewList();
    int32_t number = 0;
    for (int32_t q = 0; q < par; ++q) number += doc.GetPar(q)->GetLineCount();
    for (int32_t first = 0; first < p.CharCount || first == 0; first += CharsPerLine) {
      TLine* line = AcquireLine();
      line->Par = &p;
      line->FirstChar = first;
      line->Count = std::min(CharsPerLine, p.CharCount - first);
      line->Index = p.Lines->Count();
      line->LineNumber = number;
      line->Y = 240 * (number % LinesPerPage);
      line->Height = 240;
      line->Ascent = 180;
      line->Descent = 60;
      line->Box = this;
      std::vector<int32_t> xs;
      for (int32_t k = 0; k <= line->Count; ++k) xs.push_back(100 * k);
      line->XArray.Assign(xs.data(), line->Count + 1);
      p.Lines->Add(line);
      ++number;
      if (p.CharCount == 0) break;
    }
    p.Flags |= pfLaidOut;
  }

  int32_t CharsPerLine = 10;
  int32_t LinesPerPage = 4;
  std::vector<std::string> Paginations;
};
