// Envelopes: pages of their own at the end of a document, made by the
// Envelope operation from the envelope options, printed placed where the
// printer's envelope feeder expects them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/doc/DocPtr.h"
#include "platform/base/Types.h"

class TDoc;
struct TEnvelopeOptions;

// The bytes of the "Flags" option: omit the return address, the feed
// method (0 to 5), face up.
bool EnvelopeOmitsReturn(const TEnvelopeOptions& options);
int32_t EnvelopeFeedMethod(const TEnvelopeOptions& options);
bool EnvelopeFaceUp(const TEnvelopeOptions& options);
void SetEnvelopeOmitsReturn(TEnvelopeOptions& options, bool on);
void SetEnvelopeFeedMethod(TEnvelopeOptions& options, int32_t method);
void SetEnvelopeFaceUp(TEnvelopeOptions& options, bool on);

// The envelope sizes listed (the envelope rows of the paper table) and the
// index of a size in that list: the row within 20 twips, else the index of
// "custom" (the count of rows).
int32_t EnvelopeSizeCount();
int32_t EnvelopeSizeIndex(int32_t width, int32_t height);
// Choosing a listed size: the width is its larger side, the height its
// smaller.
void ChooseEnvelopeSize(int32_t index, int32_t& width, int32_t& height);
std::string EnvelopeSizeName(int32_t index);

// Where the envelope page goes on the sheet for a feed method: dx and dy are
// the sheet's size less the page's (negative when the sheet is narrower).
TPoint EnvelopeFeedOffset(int32_t method, bool faceUp, int32_t dx, int32_t dy);
// Feed methods 3 to 5 print on landscape sheets, 0 to 2 on portrait ones.
bool EnvelopeFeedLandscape(int32_t method);

// The caret to the end of the main text, without a selection.
void MoveCaretToMainTextEnd(TDoc& doc);

// The envelope styles document: a headless document read from the
// "AddrFont" option when that holds both envelope styles, else one with the
// built-in styles (and the option is emptied).
TDocPtr LoadEnvelopeStyles();
// The styles document as one line of RTF for "AddrFont"; empty when it
// could not be written.
std::string EnvelopeStylesText(TDoc& styles);

// Appends one envelope per delivery address to the document at the end of
// its main text (operation 48), with the return address (empty: none);
// every envelope after the first starts a new page of its own section.
void AddEnvelopes(TDoc& doc, const std::vector<std::u16string>& addresses, const std::u16string& returnAddress,
                  bool freshDocument);
// True when some paragraph of the selection, or else of the caret's page,
// is in one of the envelope styles.
bool IsEnvelopeAtCaret(TDoc& doc);

// What an envelope print run prints on.
struct TEnvelopePrintTarget {
  std::string Printer;  // empty when printing into a file
  std::string PdfPath;
  int32_t Copies = 1;
  bool Collate = false;
};
// Prints pages of a document laid out in print layout, each on a sheet of
// its own placed for the feed method; false after a failure (reported).
bool PrintEnvelopePages(TDoc& doc, const std::vector<int32_t>& pages, const TEnvelopePrintTarget& target);
