#include "document/files/pipeline/PostLoad.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/PostLoadBookmarks.h"
#include "document/files/pipeline/PostLoadFixes.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

// Settings of the whole document that every section takes from the first.
void FixSections(TDoc& doc) {
  if (DocSections(doc).SectionCount() == 0) return;
  const TSection& first = *DocSections(doc).GetSection(0);
  for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i) {
    TSection& s = *DocSections(doc).GetSection(i);
    s.PageParams.MirrorMargins = first.PageParams.MirrorMargins;
    s.PageParams.OddEvenHeaders = first.PageParams.OddEvenHeaders;
    s.Endnotes.Position = first.Endnotes.Position;
    for (int32_t* margin :
         {&s.PageParams.LeftMargin, &s.PageParams.RightMargin, &s.PageParams.TopMargin, &s.PageParams.BottomMargin})
      *margin = std::max(*margin, 0);
  }
}

// Deletes the section break that ends a paragraph (trailing codes skipped).
void DeleteFinalSectionBreak(TPar& par) {
  TMemory& text = *par.Text;
  int32_t end = text.Length();
  while (end >= InlineCodeSize && CodeEndsAt(text.Data() + end)) {
    const uint8_t* code = text.Data() + end - InlineCodeSize;
    if (CodeAt(code) == icSectionBreak) {
      text.DeleteBytes(end - InlineCodeSize, InlineCodeSize);
      --par.CharCount;
      par.TextChanged();
      return;
    }
    if (IsObjectCode(CodeAt(code))) return;
    end -= InlineCodeSize;
  }
}

}  // namespace

int32_t MapStyleIndexAfterMove(int32_t index, int32_t oldPosition) {
  if (index == oldPosition) return 0;
  if (index >= 0 && index < oldPosition) return index + 1;
  return index;
}

void FixStylesAfterLoad(TReaderContext& context) {
  TDoc& doc = context.Doc;
  TStyleList& styles = *DocFormats(doc).Styles;
  if (styles.Count() == 0 || styles.Style(0)->BuiltInId != bsNormal) {
    const int32_t normal = styles.FindByBuiltInId(bsNormal);
    if (normal > 0) {
      TStyle* moved = styles.Style(normal);
      styles.Delete(normal);
      styles.Insert(0, moved);
      auto remap = [normal](int32_t i) { return i < 0 ? i : MapStyleIndexAfterMove(i, normal); };
      for (int i = 0; i < styles.Count(); ++i) {
        TStyle& s = *styles.Style(i);
        s.BasedOn = remap(s.BasedOn);
        s.Next = remap(s.Next);
        ParFormatSetProp(s.ParFormat, ppStyle, remap(ParFormatGetProp(s.ParFormat, ppStyle)));
      }
      for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
        TParFormat& f = DocCore(doc).GetPar(p)->Format;
        const int32_t style = ParFormatGetProp(f, ppStyle);
        if (style != UndefinedProp) ParFormatSetProp(f, ppStyle, remap(style));
      }
    } else if (normal < 0) {
      styles.InitDefault();
    }
  }
  // Complete style formats become the differences from the based-on style
  // (the defaults for a style based on none); style, list and list level
  // always stay.
  if (!context.StylesRelative) {
    const int count = styles.Count();
    std::vector<TCharFormat> chars(count);
    std::vector<TParFormat> pars(count);
    for (int i = 0; i < count; ++i) ApplyStyleChain(*styles.Style(i), &chars[i], &pars[i], scKeepLanguage);
    for (int i = 0; i < count; ++i) {
      TStyle& s = *styles.Style(i);
      const bool based = styles.IsValidIndex(s.BasedOn) && s.BasedOn != i;
      TParFormat basePar = based ? pars[s.BasedOn] : context.DefaultParFormat;
      for (int prop : {ppStyle, ppList, ppListLevel}) ParFormatClearProp(basePar, prop);
      CharFormatRemoveEqual(s.CharFormat, based ? chars[s.BasedOn] : context.DefaultCharFormat);
      ParFormatRemoveEqual(s.ParFormat, basePar);
    }
  }
  const bool keepLanguage = (DocDispFlags() & ddfKeepStyleLanguage) != 0;
  for (int i = 0; i < styles.Count(); ++i) {
    TStyle& s = *styles.Style(i);
    if (!keepLanguage) s.CharFormat[cpLanguage] = UndefinedProp;
    if (s.IsHeading()) ParFormatSetProp(s.ParFormat, ppOutlineLevel, s.BuiltInId - 1);
    if (ParFormatGetProp(s.ParFormat, ppList) == UndefinedProp) {
      ParFormatSetProp(s.ParFormat, ppList, 0);
      continue;
    }
    if (ParFormatGetProp(s.ParFormat, ppList) != 0) {
      const int32_t level = ParFormatGetProp(s.ParFormat, ppListLevel);
      if (level < 0 || level > 8) ParFormatSetProp(s.ParFormat, ppListLevel, 0);
    } else {
      ParFormatClearProp(s.ParFormat, ppListLevel);
    }
  }
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    par.Index = p;
    TParFormat& f = par.Format;
    const int32_t style = ParFormatGetProp(f, ppStyle);
    if (styles.IsValidIndex(style)) {
      const TStyle& s = *styles.Style(style);
      const int32_t list = ParFormatGetProp(s.ParFormat, ppList);
      if (list != 0 && list != UndefinedProp) {
        ParFormatSetProp(f, ppList, list);
        ParFormatSetProp(f, ppListLevel, ParFormatGetProp(s.ParFormat, ppListLevel));
      }
      if (s.IsHeading()) ParFormatSetProp(f, ppOutlineLevel, s.BuiltInId - 1);
    }
    // A paragraph that holds only a row end gets the row-end format and
    // loses the character formats at its start.
    if (par.CharCount == 1 && GetParEndChar(par) == chRowEnd) {
      par.Format = RowEndParFormat();
      TMemory& text = *par.Text;
      int32_t end = 0;
      while (end + InlineCodeSize <= text.Length() && IsCodeAt(text.Data() + end) &&
             IsFormatCode(CodeAt(text.Data() + end)))
        end += InlineCodeSize;
      if (end > 0) {
        text.DeleteBytes(0, end);
        par.TextChanged();
      }
    }
  }
}

void NormalizeBorderSide(TBorderSide& side, const TBorderSide* defaultSide) {
  if (side.Style == 0 && defaultSide) side = *defaultSide;
  if (side.Style == BorderNone) return;
  if (side.Style > 1) side.Style = 1;
  if (side.Style == 1) {
    if (side.Width < 5) side.Width = 10;
    if (side.Width > 120) side.Width = 120;
  }
  if (side.Style == 0) {
    side.Style = BorderNone;
    side.Width = 0;
  }
}

void ClampLoadedCaret(TReaderContext& context, int32_t& par, int32_t& offset) {
  TDoc& doc = context.Doc;
  const int32_t last = std::max(DocCore(doc).GetStoryEnd(stMain), 0);
  par = std::clamp(par, 0, last);
  const int32_t count = DocCore(doc).GetParLength(par);
  if (offset >= count) offset = count - 1;
  if (offset < 0) offset = 0;
}

void NormalizeAfterLoad(TReaderContext& context, TDocFormat format) {
  TDoc& doc = context.Doc;
  FixSections(doc);
  // A trailing empty paragraph gives its codes to the one before it.
  TPar* current = context.CurrentPar;
  int32_t index = current->GetIndex();
  if (current->CharCount == 0 && DocCore(doc).ParCount() > 1 && index > 0) {
    TPar* previous = DocCore(doc).GetPar(index - 1);
    if (GetParEndChar(*previous) != chSectionBreak) {
      // Shapes anchored in the empty paragraph move to the end of the one
      // before it.
      for (TShape* shape : DocObjects(doc).FloatingShapes)
        if (shape && shape->AnchorPar == current) shape->StandAt(*previous, std::max(previous->CharCount - 1, 0));
      previous->Text->AppendMemory(*current->Text);
      previous->TextChanged();
      DocCore(doc).Pars->Delete(index);
      if (DocCore(doc).StoryCounts[stMain] > 0) --DocCore(doc).StoryCounts[stMain];
      delete current;
      current = previous;
      context.CurrentPar = current;
      --index;
      // The paragraphs after it (the other stories) moved up one and took
      // the marks of the removed one: the field positions are read again.
      DocCore(doc).SetMode(mfFieldIndexDirty, true);
    }
  }
  // The main text's paragraphs: the notes, headers and footers a reader
  // read stand behind it and are not counted.
  int32_t others = 0;
  for (int s = stFootnotes; s < StoryCount; ++s) others += DocCore(doc).StoryCounts[s];
  int32_t parCount = DocCore(doc).ParCount() - others;
  // The final mark.
  const char16_t e = GetParEndChar(*current);
  const bool keep = e == chParMark || e == chRowEnd || (e == chCellEnd && DocFiles(doc).KeepFinalCellEnd);
  if (!keep) {
    if (DocFiles(doc).WholeDocument) {
      if (e == chSectionBreak) DeleteFinalSectionBreak(*current);
      current->AppendCode(icSpecialChar, chParMark);
      ParFormatSetProp(current->Format, ppTableLevel, 0);
    } else if (e != chSectionBreak) {
      --parCount;
    }
  }
  // Content that goes into another document loses its final mark.
  if ((DocDispFlags() & ddfInternalPaste) && !(DocDispFlags() & ddfLoadingTemplate) && format < dfPlainText &&
      GetParEndChar(*current) == chParMark) {
    TMemory& text = *current->Text;
    int32_t end = text.Length();
    while (end >= InlineCodeSize && CodeEndsAt(text.Data() + end) &&
           !IsObjectCode(CodeAt(text.Data() + end - InlineCodeSize)))
      end -= InlineCodeSize;
    if (end >= InlineCodeSize && CodeEndsAt(text.Data() + end)) {
      text.DeleteBytes(end - InlineCodeSize, InlineCodeSize);
      --current->CharCount;
      current->TextChanged();
      --parCount;
    }
  }
  if (context.Options) context.Options->ParCount = parCount;
  // Stories: readers append to the main text.
  if (format != dfDoc) DocCore(doc).StoryCounts[stMain] = DocCore(doc).ParCount() - others;
  // The trailing paragraph, the final section break and the story counts
  // changed behind the section table, which a reader may have built while
  // it placed headers and footers: the last section's paragraphs must be
  // counted again, or a save takes it for a section that ends outside the
  // saved text and leaves its headers and footers out.
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  // What other formats keep in private bookmarks, and bookmark names that
  // would clash.
  RestorePictureBullets(context);
  if (format == dfDoc) RestorePrivateBookmarks(context);
  RenameClashingBookmarks(context);
  FixStylesAfterLoad(context);
  if ((format == dfRtf || format == dfDoc || format == dfEncrypted) && !context.ListTableRead &&
      !DocLists(doc).AutoLists.empty())
    FixListsAfterLoad(context);
  ZeroUndefinedListIndents(context);
  FixPictureAndLinkFields(context);
  if (context.RecordedFormat != INT32_MIN && IsDocumentFormat(context.RecordedFormat))
    DocFiles(doc).Format = context.RecordedFormat;
  FixNoteReferenceStyles(context);
  FixShapesAfterLoad(context);
  // The labels of the lists the reader made.
  if (!DocLists(doc).AutoLists.empty()) DocLists(doc).RenumberListLabels();
}

void ZeroUndefinedListIndents(TReaderContext& context) {
  for (const std::unique_ptr<TAutoList>& list : DocLists(context.Doc).AutoLists)
    for (TListLevel& level : list->Levels)
      for (int prop : {ppFirstIndent, ppLeftIndent})
        if (ParFormatGetProp(level.ParFormat, prop) == UndefinedProp) ParFormatSetProp(level.ParFormat, prop, 0);
}

namespace {

constexpr int32_t SolidShading = 10000;

void NormalizeShading(int32_t& background, int32_t pattern, int32_t shading) {
  if (shading == SolidShading && pattern != UndefinedProp) background = pattern;
}

// The cell of a row whose right edge lies within 3 twips of x, or nil.
TTableCell* CellAtEdge(TRowDefinition& row, int32_t x) {
  for (int32_t c = 0; c < row.CellCount(); ++c)
    if (std::abs(row.Cells[c].RightEdge - x) <= 3) return &row.Cells[c];
  return nullptr;
}

void NormalizeTable(std::vector<TTableRow*>& rows) {
  if (rows.empty()) return;
  TRowDefinition& first = rows.front()->Def;
  auto width = [](const TRowDefinition& d) {
    return d.CellCount() ? d.Cells[d.CellCount() - 1].RightEdge - d.Left : 0;
  };
  const int32_t firstWidth = width(first);
  for (size_t r = 0; r < rows.size(); ++r) {
    TRowDefinition& row = rows[r]->Def;
    for (int i = 0; i < 4; ++i) row.Padding[i] = first.Padding[i];
    bool allContinue = row.CellCount() > 0;
    bool continuesOnly = false;
    for (int32_t c = 0; c < row.CellCount(); ++c) {
      const TTableCell& cell = row.Cells[c];
      if (!(cell.Merged && !cell.MergeFirst)) allContinue = false;
      if (cell.Merged && !cell.MergeFirst) continuesOnly = true;
    }
    if (row.Height == 0 && allContinue) row.Height = 180;
    if (r > 0) {
      const bool previousHeader = rows[r - 1]->Def.Header != 0;
      row.Header = previousHeader && (row.Header || continuesOnly) ? 1 : 0;
    }
    NormalizeShading(row.BgColor, row.PatternColor, row.Shading);
    for (int32_t c = 0; c < row.CellCount(); ++c) {
      TTableCell& cell = row.Cells[c];
      NormalizeShading(cell.BgColor, cell.PatternColor, cell.Shading);
      for (TBorderSide& side : cell.Borders) NormalizeBorderSide(side);
    }
    if (r > 0 && firstWidth > 0 && width(row) == firstWidth) {
      row.PreferredWidth = first.PreferredWidth;
      row.PreferredWidthType = first.PreferredWidthType;
    }
  }
  // Vertical merges: the first cell shows the bottom of the last
  // continuation, the continuations show the first cell's sides.
  for (size_t r = 0; r < rows.size(); ++r) {
    TRowDefinition& row = rows[r]->Def;
    for (int32_t c = 0; c < row.CellCount(); ++c) {
      TTableCell& head = row.Cells[c];
      if (!head.MergeFirst) continue;
      std::vector<TTableCell*> continuations;
      for (size_t n = r + 1; n < rows.size(); ++n) {
        TTableCell* below = CellAtEdge(rows[n]->Def, head.RightEdge);
        if (!below || !below->Merged || below->MergeFirst) break;
        continuations.push_back(below);
      }
      if (continuations.empty()) continue;
      head.Borders[bsBottom] = continuations.back()->Borders[bsBottom];
      for (TTableCell* cell : continuations)
        for (int s = 0; s < 4; ++s) cell->Borders[s] = head.Borders[s];
    }
  }
  // Readers fill a row's cells in place; keep only the memory they use.
  for (TTableRow* row : rows) row->Def.Cells.Compact();
}

}  // namespace

void FitParagraphTexts(TDoc& doc) {
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) FitParagraphText(*DocCore(doc).GetPar(p));
}

namespace {

// A table wider than its page cannot show its text (another word
// processor writes the edges of its relative tables in 65535ths of the
// width, which read as twips): without a preferred width of its own it
// takes the whole width the layout has for it, its cells keeping their
// proportions.
void FitTableWiderThanPage(TDoc& doc, int32_t par, const std::vector<TTableRow*>& rows) {
  const TSection* section = DocSections(doc).GetSectionOfPar(par);
  if (!section || rows.empty() || section->PageParams.PageWidth <= 0) return;
  int32_t left = INT32_MAX, right = INT32_MIN;
  for (const TTableRow* row : rows) {
    const TRowDefinition& d = row->Def;
    if (d.PreferredWidth != 0) return;
    if (d.Left != UndefinedProp) left = std::min(left, d.Left);
    for (int32_t c = 0; c < d.CellCount(); ++c)
      if (d.Cells[c].RightEdge != UndefinedProp) right = std::max(right, d.Cells[c].RightEdge);
  }
  if (left == INT32_MAX) left = 0;
  if (right == INT32_MIN || int64_t(right) - left <= section->PageParams.PageWidth) return;
  for (TTableRow* row : rows) {
    SetRowPreferredWidth(row->Def, 5000);
    row->Def.WidthsChanged = 1;
  }
}

}  // namespace

void NormalizeTablesAfterLoad(TReaderContext& context) {
  TDoc& doc = context.Doc;
  TPushedMode suspended(DocCore(doc), mfTableCheckSuspended);
  TPushedMode checking(DocCore(doc), mfCheckingTable);
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
    if (!DocTables(doc).IsTablePar(p)) continue;
    std::vector<TTableRow*> rows;
    TTextRange range;
    DocTables(doc).GetTableRows(p, rows, range);
    NormalizeTable(rows);
    FitTableWiderThanPage(doc, p, rows);
    p = std::max(p, range.End.Pos.Par);
  }
}
