/*
 * Appends envelopes to the end of a document and prints envelope pages, one page to a sheet.
 * Sizes, positions and feed settings come from the global EnvelopeOptions; small helpers read and
 * write its flag bytes and turn a width and height into a list index and back. Appending first
 * loads the envelope styles into a headless document, then runs one insert operation per address
 * with the caret at the end of the main text. Printing reads the feed settings, sets up the sheet,
 * and shifts each page by a feed offset worked out from the space left over in pixels.
 */
#include "services/envelopes/Envelopes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Printers.h"
#include "services/printing/PrintingView.h"

namespace {

// Envelope rows run from FirstEnvelopeRow to the end of the paper table, so a list index is the
// table row less FirstEnvelopeRow. The count itself, one past the last row, is the index of the
// custom size.
constexpr int32_t kEnvelopeRows = PaperSizeCount - FirstEnvelopeRow;

// Matches by built-in id, not by style name; a paragraph without a style is no envelope paragraph.
bool IsEnvelopePar(TDoc& doc, int32_t par) {
  const TStyle* style = DocCore(doc).GetPar(par)->GetStyle();
  return style && (style->BuiltInId == bsEnvelopeAddress || style->BuiltInId == bsEnvelopeReturn);
}

}  // namespace

// The offset stops one short of the last paragraph's length, so a length of 12 gives 11; the max
// keeps an empty length at 0. Selection and caret are both set to that one position.
void MoveCaretToMainTextEnd(TDoc& doc) {
  const int32_t end = DocCore(doc).GetStoryEnd(stMain);
  const int32_t offset = std::max(0, DocCore(doc).GetParLength(end) - 1);
  DocSelection(doc).SetSelection(end, offset, end, offset, 0);
  DocSelection(doc).RestoreCaret(TCaretPos{MakePos(end, offset), 0, 0}, 0);
}

bool EnvelopeOmitsReturn(const TEnvelopeOptions& options) { return options.Flags[0] != 0; }
// A stored byte above 5 is read as 5, so callers get a method from 0 to 5 even from a damaged
// option.
int32_t EnvelopeFeedMethod(const TEnvelopeOptions& options) { return std::min<int32_t>(options.Flags[1], 5); }
bool EnvelopeFaceUp(const TEnvelopeOptions& options) { return options.Flags[2] != 0; }
void SetEnvelopeOmitsReturn(TEnvelopeOptions& options, bool on) { options.Flags[0] = on ? 1 : 0; }
// The clamp must come before the cast to a byte: -1 becomes 0 here, but cast unclamped it would be
// 255 and read back as method 5.
void SetEnvelopeFeedMethod(TEnvelopeOptions& options, int32_t method) {
  options.Flags[1] = static_cast<uint8_t>(std::clamp(method, 0, 5));
}
void SetEnvelopeFaceUp(TEnvelopeOptions& options, bool on) { options.Flags[2] = on ? 1 : 0; }

int32_t EnvelopeSizeCount() { return kEnvelopeRows; }

// FindEnvelopeSize answers with a row of the whole paper table, negative for no match, so the
// first envelope row becomes index 0.
int32_t EnvelopeSizeIndex(int32_t width, int32_t height) {
  const int row = FindEnvelopeSize(width, height);
  return row < 0 ? kEnvelopeRows : row - FirstEnvelopeRow;
}

// The custom index, like any other out of range, leaves width and height as the caller had them.
void ChooseEnvelopeSize(int32_t index, int32_t& width, int32_t& height) {
  if (index < 0 || index >= kEnvelopeRows) return;
  const TPaperSize& row = PaperSizeRow(FirstEnvelopeRow + index);
  width = std::max(row.Width, row.Height);
  height = std::min(row.Width, row.Height);
}

std::string EnvelopeSizeName(int32_t index) {
  if (index < 0 || index >= kEnvelopeRows) return Txt(txtPaperCustom);
  return GetPaperSizeName(FirstEnvelopeRow + index, true);
}

// With dx = 300, methods 0, 1 and 2 place the page at x = 0, 150 and 300: near edge, centre, far
// edge. Methods 3 to 5 do the same along y, and faceUp swaps the two edges: with dy = 300, method
// 3 gives 300 face up and 0 face down, method 5 the reverse. The centred method 4 ignores faceUp.
TPoint EnvelopeFeedOffset(int32_t method, bool faceUp, int32_t dx, int32_t dy) {
  switch (method) {
    case 1: return TPoint{dx / 2, 0};
    case 2: return TPoint{dx, 0};
    case 3: return faceUp ? TPoint{0, dy} : TPoint{0, 0};
    case 4: return TPoint{0, dy / 2};
    case 5: return faceUp ? TPoint{0, 0} : TPoint{0, dy};
    default: return TPoint{0, 0};
  }
}

bool EnvelopeFeedLandscape(int32_t method) { return method >= 3; }

namespace {

// Far more than two styles need; a longer value is not read.
constexpr size_t kMaxEnvelopeStylesBytes = 1 << 20;

// The flags are set before anything is loaded, so they already hold while the RTF is read.
TDocPtr NewStylesDoc() {
  TDocPtr doc(NewHeadlessDoc());
  DocFiles(*doc).WholeDocument = true;
  DocFiles(*doc).NoSharingQuestion = true;
  DocFiles(*doc).NoFormatQuestion = true;
  return doc;
}

// The envelope styles carry every character property of their based-on
// chain, so they look the same in whatever document they are imported into.
void SpellOutEnvelopeStyles(TDoc& doc) {
  // Both styles must exist, as the index found is used unchecked; callers test with
  // HasEnvelopeStyles or assign the built-in styles first. The chain is gathered into an empty
  // format and then replaces the style's own.
  for (const int32_t id : {bsEnvelopeAddress, bsEnvelopeReturn}) {
    TStyle& style = *DocFormats(doc).Styles->Style(DocFormats(doc).Styles->FindByBuiltInId(id));
    TCharFormat full;
    ApplyStyleChain(style, &full, nullptr, 0);
    style.CharFormat = full;
  }
}

bool HasEnvelopeStyles(const TDoc& doc) {
  return DocFormats(doc).Styles && DocFormats(doc).Styles->FindByBuiltInId(bsEnvelopeAddress) >= 0 &&
         DocFormats(doc).Styles->FindByBuiltInId(bsEnvelopeReturn) >= 0;
}

}  // namespace

TDocPtr LoadEnvelopeStyles() {
  const std::string& rtf = EnvelopeOptions.AddrFont;
  if (!rtf.empty()) {
    // Read into a document of its own, so a failed or partial read leaves nothing behind in the
    // fallback document made below.
    TDocPtr doc = NewStylesDoc();
    // A value that does not load is not reported: the built-in styles take over.
    const bool read = LoadDocumentFromRtfText(*doc, rtf, kMaxEnvelopeStylesBytes, "envelope styles");
    if (read && HasEnvelopeStyles(*doc)) {
      SpellOutEnvelopeStyles(*doc);
      return doc;
    }
  }
  // Emptied so that the next call goes straight to the built-in styles instead of reading the same
  // text again. The reference rtf names this very string and is of no use from here on.
  EnvelopeOptions.AddrFont.clear();
  TDocPtr doc = NewStylesDoc();
  DocFormats(*doc).Styles->Assign(*BuiltInEnvelopeStyles());
  SpellOutEnvelopeStyles(*doc);
  return doc;
}

std::string EnvelopeStylesText(TDoc& styles) { return DocumentAsRtfText(styles, true); }

void AddEnvelopes(TDoc& doc, const std::vector<std::u16string>& addresses, const std::u16string& returnAddress,
                  bool freshDocument) {
  const TEnvelopeOptions& o = EnvelopeOptions;
  // Loaded once for the whole batch and held to the end of the loop, because each request takes
  // its styles from this document.
  const TDocPtr styles = LoadEnvelopeStyles();
  for (size_t i = 0; i < addresses.size(); ++i) {
    // Every envelope goes to the end of the main text.
    MoveCaretToMainTextEnd(doc);
    TEnvelopeRequest request;
    request.Addressee = addresses[i];
    request.ReturnAddress = returnAddress;
    // Just the first envelope may take over the empty section of a fresh document; for later ones
    // that section is already filled.
    request.ReuseEmptySection = freshDocument && i == 0;
    request.Width = o.Width;
    request.Height = o.Height;
    request.AddresseeLeft = o.DA_Left;
    request.AddresseeTop = o.DA_Top;
    request.ReturnLeft = o.RA_Left;
    request.ReturnTop = o.RA_Top;
    request.Styles = DocFormats(*styles).Styles;
    DocState(doc).DoDataOperation(ocInsertEnvelope, &request);
  }
}

// A single selected range decides alone, even when the answer is no. With no selection, or several
// ranges, the main text on the caret's page is searched instead.
bool IsEnvelopeAtCaret(TDoc& doc) {
  if (DocSelection(doc).HasSelection() && DocSelection(doc).Selection->Count() == 1) {
    const TTextRange& range = *DocSelection(doc).Selection->GetItem(0);
    // The ends are put in order first, since a range's start may lie after its end.
    const int32_t from = std::min(range.Start.Pos.Par, range.End.Pos.Par);
    const int32_t to = std::max(range.Start.Pos.Par, range.End.Pos.Par);
    for (int32_t p = from; p <= to; ++p)
      if (IsEnvelopePar(doc, p)) return true;
    return false;
  }
  TDocViewService& view = GetDocViewService();
  const int32_t page = view.PageOfPos(doc, DocSelection(doc).Caret.Pos);
  // Without a page for the caret, its own paragraph is the one thing left to test.
  if (page < 0) return IsEnvelopePar(doc, DocSelection(doc).Caret.Pos.Par);
  bool found = false;
  view.ForEachPageTextArea(doc, [&](int32_t p, int32_t par) {
    // The callback cannot end the walk, so found guards the first hit from being overwritten by
    // later paragraphs.
    if (p == page && !found && DocCore(doc).GetStoryOfPar(par) == stMain) found = IsEnvelopePar(doc, par);
  });
  return found;
}

// Nothing is reported page by page: the first failure aborts the job, shows one message and
// returns false.
bool PrintEnvelopePages(TDoc& doc, const std::vector<int32_t>& pages, const TEnvelopePrintTarget& target) {
  std::unique_ptr<TPrintJob> job = TPrintJob::Create(target.Printer, target.PdfPath);
  if (!job) {
    ErrorMsg(Txt(txtCannotInitPrinter));
    return false;
  }
  TPrintingView view(doc);
  auto fail = [&](bool atStart) {
    job->Abort();
    ErrorMsg(atStart ? Txt(txtCannotInitPrinter) : Txt(txtPrintJobFailed));
    return false;
  };
  if (!job->Begin(Txt(txtEnvelopesJobName))) return fail(true);
  const int32_t method = EnvelopeFeedMethod(EnvelopeOptions);
  const bool faceUp = EnvelopeFaceUp(EnvelopeOptions);
  const int32_t copies = std::max(1, target.Copies);
  std::vector<int32_t> order;
  // For pages 4 and 7 in two copies, collating gives 4, 7, 4, 7 and otherwise 4, 4, 7, 7. Copies
  // below 1 count as 1.
  if (target.Collate) {
    for (int32_t c = 0; c < copies; ++c) order.insert(order.end(), pages.begin(), pages.end());
  } else {
    for (int32_t p : pages) order.insert(order.end(), static_cast<size_t>(copies), p);
  }
  int32_t lastWidth = -1, lastHeight = -1;
  for (int32_t index : order) {
    TPage* page = GetPage(doc, index);
    // An index without a page or section is skipped and the run goes on.
    if (!page || !page->Section) continue;
    const TPageParams& params = page->Section->PageParams;
    // The sheet is set again only when the page size changes; starting from -1 makes the first
    // page set it.
    if (params.PageWidth != lastWidth || params.PageHeight != lastHeight) {
      lastWidth = params.PageWidth;
      lastHeight = params.PageHeight;
      // The sheet is passed with its shorter side first; the landscape flag alone carries the
      // orientation.
      job->SetSheet(std::min(lastWidth, lastHeight), std::max(lastWidth, lastHeight), EnvelopeFeedLandscape(method),
                    std::string());
      // The document is zoomed to the printer's resolution, so page rectangles come out in device
      // pixels and can be compared with the physical sheet.
      const int32_t zoom = PrintingZoom(job->DpiY());
      if (zoom != DocZoom(doc).Zoom) DocView(doc).SetZoom(zoom);
    }
    // Cleared and computed anew, so the size measured below belongs to the zoom just set.
    page->Pixels = TRect{};
    page->UpdatePixelRects();
    const TSize physical = job->PhysicalSize();
    const int32_t dx = physical.cx - (page->Pixels.Right - page->Pixels.Left);
    const int32_t dy = physical.cy - (page->Pixels.Bottom - page->Pixels.Top);
    const TPoint at = EnvelopeFeedOffset(method, faceUp, dx, dy);
    const TPoint offset = job->PhysicalOffset();
    TCanvas* canvas = job->BeginPage();
    if (!canvas) return fail(false);
    canvas->BeginPaintPass();
    // The feed offset counts from the sheet's physical corner, but the canvas starts at the
    // printable area. With at.X = 1300 and a physical offset of 100, the page is painted at x =
    // 1200.
    PaintPageAt(*page, *canvas, at.X - offset.X, at.Y - offset.Y);
    canvas->EndPaintPass();
    if (!job->EndPage()) return fail(false);
  }
  if (!job->End()) return fail(false);
  return true;
}
