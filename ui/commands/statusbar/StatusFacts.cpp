#include "ui/commands/statusbar/StatusFacts.h"

#include <algorithm>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "platform/base/Streams.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/statusbar/WordCounts.h"

namespace {

// The caret's line, nil while its paragraph has no lines.
TLine* CaretLine(TDoc& doc) {
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  if (par < 0 || par >= DocCore(doc).ParCount()) return nullptr;
  const int32_t count = DocCore(doc).GetPar(par)->GetLineCount();
  if (count <= 0) return nullptr;
  return DocCore(doc).GetLine(par, std::clamp(DocSelection(doc).Caret.Line, 0, count - 1));
}

// 1-based number of a section among the document's sections (1 when it is
// not found).
int32_t SectionNumber(TDoc& doc, const TSection* section) {
  for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i)
    if (DocSections(doc).GetSection(i) == section) return i + 1;
  return 1;
}

// The caret's page, 0-based: the page that holds the caret's line as the
// painter places it, else the page the caret last located.
int32_t CaretPage(TDoc& doc, TLine* line) {
  if (DocSections(doc).EditedHeaderFooter) return std::max(0, DocSections(doc).EditedPage);
  if (line) {
    const int32_t page = GetDocViewService().PageOfLine(doc, *line);
    if (page >= 0) return page;
  }
  return std::max(0, DocSelection(doc).Caret.Page);
}

// The line and column of the caret: in print layout the line's top on its
// page and its number among the page's lines, in the draft views its
// number from the start of its story.
void CaretLineFacts(TDoc& doc, TLine* line, TStatusFacts& facts) {
  if (!line) return;
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  facts.Column = DocSelection(doc).Caret.Pos.Offset - line->FirstChar + 1;
  if (facts.Column < 1) facts.Column = 1;
  if (facts.PrintLayout) {
    const TBox* box = static_cast<const TBox*>(line->Box);
    if (!box || !box->Page) {
      facts.Line = facts.Column = 0;
      return;
    }
    const TPoint top = box->GetOriginTwips(TPoint{0, line->Y}, nullptr);
    facts.LineTop = FormatMeasurement(top.Y);
    facts.Line = box->Page->CountLinesBefore(line) + 1;
    return;
  }
  const int32_t storyStart = DocCore(doc).GetStoryStart(DocCore(doc).GetStoryOfPar(par));
  int32_t number = 1;
  for (int32_t p = std::max(0, storyStart); p < par; ++p) number += DocCore(doc).GetPar(p)->GetLineCount();
  const int32_t count = DocCore(doc).GetPar(par)->GetLineCount();
  number += std::clamp(DocSelection(doc).Caret.Line, 0, std::max(0, count - 1));
  facts.Line = number;
}

// The size of the document's file on disk; -1 when it keeps no file open
// or is writing one just now.
int64_t FileSizeOf(TDoc& doc) {
  if (!DocFiles(doc).FileHandle || DocFiles(doc).WritingSafeCopy || DocFiles(doc).WritingBackup ||
      DocCore(doc).Mode(mfSaving))
    return -1;
  return DocFiles(doc).FileHandle->Size();
}

}  // namespace

int32_t ShownPageTotal(TDoc& doc) {
  int32_t total = std::max(1, GetDocViewService().PageCount(doc));
  if (DocView(doc).KeepShownPageTotal && DocView(doc).ShownPageTotal >= total) total = DocView(doc).ShownPageTotal;
  DocView(doc).ShownPageTotal = total;
  return total;
}

uint8_t StatusIcons(TDoc& doc) {
  uint8_t icons = 0;
  if (DocFiles(doc).SafeCopyExists && !DocCore(doc).Mode(mfChangedSinceSafeCopy)) icons |= siSafeCopy;
  if (DocCore(doc).Mode(mfRestoredFromSafeCopy)) icons |= siRestored;
  if (DocFiles(doc).Format == dfEncrypted) icons |= siEncrypted;
  return icons;
}

void GatherStatusFacts(TDoc& doc, TStatusFacts& facts) {
  facts.HasDocument = true;
  facts.PrintLayout = DocView(doc).ViewMode == vmPrintLayout;
  facts.ViewMode = DocView(doc).ViewMode;
  facts.PrintPreview = DocView(doc).PrintPreview != 0;
  facts.Modified = DocState(doc).Modified != 0;
  facts.ReadOnly = DocState(doc).IsReadOnly();
  facts.Zoom = DocZoom(doc).Zoom;

  // Caret position: page, total and section.
  TLine* line = CaretLine(doc);
  facts.Page = CaretPage(doc, line) + 1;
  facts.PageTotal = ShownPageTotal(doc);
  facts.PaginationComplete = DocCore(doc).Mode(mfPaginationComplete);
  facts.PageLimitReached = DocView(doc).PageLimitReached;
  facts.SectionCount = std::max(1, DocSections(doc).SectionCount());
  const TSection* section = DocSections(doc).EditedHeaderFooter
                                ? DocSections(doc).GetSectionOfPage(DocSections(doc).EditedPage)
                                : DocSections(doc).GetSectionOfPar(DocSelection(doc).Caret.Pos.Par);
  facts.Section = SectionNumber(doc, section);
  CaretLineFacts(doc, line, facts);

  facts.Overwrite = InsertOverwrite() != 0;
  facts.Icons = StatusIcons(doc);

  facts.HasSelection = DocSelection(doc).HasSelection();
  // The language of what is typed next: the caret's, or the selection's
  // when it has one language.
  int32_t language = DocFormats(doc).CurrentCharFormat[cpLanguage];
  // Before the first caret move of a document that was just opened the
  // current format holds nothing yet: the caret's own format counts.
  if (language == 0 && !facts.HasSelection && DocSelection(doc).Caret.Pos.Par >= 0 &&
      DocSelection(doc).Caret.Pos.Par < DocCore(doc).ParCount())
    language = DocFormats(doc).GetCharFormatAt(DocSelection(doc).Caret.Pos)[cpLanguage];
  facts.Language = language == UndefinedProp ? std::string() : LanguageName(static_cast<uint32_t>(language));

  facts.SpellAsYouType = (GeneralOptions.SCFlags & 0x80) != 0;
  // The spelling of the word at the caret is looked at with every refresh;
  // a document not yet checked (just opened) starts checking here.
  if (facts.SpellAsYouType) GetSpellcheckService().UpdateWordAtCaret();
  facts.SpellState = DocProofing(doc).SpellState;

  // Counts: the selection's while there is one, else the document's
  // counted in the background.
  facts.HasSelection = DocSelection(doc).HasSelection();
  facts.CharsNoSpaces = DocInfo(doc).CountedCharsNoSpaces;
  facts.Chars = DocInfo(doc).CountedChars;
  facts.Words = DocInfo(doc).CountedWords;
  if (facts.HasSelection) {
    const TWordCounts counts = CountSelection(doc);
    facts.CharsNoSpaces = counts.CharsNoSpaces;
    facts.Chars = counts.Chars;
    facts.Words = counts.Words;
  }
  facts.FileSize = FileSizeOf(doc);
  facts.WritingTimeMs = DocInfo(doc).EditingTime;
  facts.TypedChars = DocInfo(doc).KeyStrokes;
  facts.TargetAmount = DocInfo(doc).WritingTargetAmount;
  facts.TargetProgress = DocInfo(doc).WritingTargetProgress;
  facts.TargetUnit = DocInfo(doc).WritingTargetUnit;
  facts.EditingHeaderFooter = DocSections(doc).EditedHeaderFooter != nullptr;
  facts.HasBookmarks = !facts.EditingHeaderFooter && !DocFields(doc).GetBookmarkNames().empty();

  // The highlighting of the instances of the selected text.
  if (DocFormats(doc).FormatRuns) {
    const TFormatRunState& state = *DocFormats(doc).FormatRuns;
    facts.InstanceCursor = state.ScanState;
    facts.InstanceSteps = state.Counter;
    facts.InstanceHits = !state.Occurrences || IsCaretFragment(state.Occurrences) ? 0 : state.Occurrences->Count();
  }
}
