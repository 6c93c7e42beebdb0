// The save pipeline: TDoc::SaveDocument (declared in Document.h) writes a
// document or a range of it, in a format whose writer is registered, to a
// file or to a memory block.  Writers are found by format in a registration
// table; a format without a writer is "not available" and nothing is
// written.  A file is never written in place: the output goes to a new file
// in the target's folder that replaces the target only when everything was
// written and flushed, so a failed or cancelled save leaves the old file as
// it was.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/WriterContext.h"

// Results of TDoc::SaveDocument.
constexpr int srWritten = 0;
constexpr int srFailed = 2;        // a writer or the file failed (the old file is kept)
constexpr int srNotAvailable = 3;  // no writer for the format

// A writer: appends the document of the context in its format to the
// context's output; 0 when written.
using TDocWriter = int (*)(TWriterContext& context);

// Registers (nil: removes) the writer of a format.  RTF is registered at
// start; other formats are registered by the code that builds their writer.
void RegisterDocWriter(TDocFormat format, TDocWriter writer);
TDocWriter FindDocWriter(TDocFormat format);
// True when a writer for the format is registered.
bool IsSaveFormatAvailable(TDocFormat format);

// The message for a format that cannot be saved.
std::string SaveFormatNotAvailableMessage(TDocFormat format);

// The pre-pass of the writers of formats 0 to 5: the fonts and colours the
// range uses, collected into the context.
void PrepareSaveTables(TWriterContext& context);

// True while a document is being read or written: timed document input and
// output (safe copies, backups) waits until it is over.  Loads and saves
// mark themselves with a TDocumentIoScope.
bool IsDocumentIoRunning();
class TDocumentIoScope {
 public:
  TDocumentIoScope();
  ~TDocumentIoScope();
  TDocumentIoScope(const TDocumentIoScope&) = delete;
  TDocumentIoScope& operator=(const TDocumentIoScope&) = delete;
};

class TField;

// True when a header or footer container is one empty paragraph that
// anchors no floating shape.
bool IsOneEmptyParagraph(TDoc& doc, TField* field);
// True when writing the range (nil: the whole document) in the format loses
// formatting: only plain text does, when paragraph or character formats
// vary or the text holds objects, fields or breaks plain text cannot carry.
bool HasFormattingLostInPlainText(TDoc& doc, const TTextRange* range, TDocFormat format);

// The range of the whole main text of a document.
TTextRange MainTextRange(const TDoc& doc);

// Small documents kept in a settings value (the palette, the list gallery,
// the envelope styles): the main text as RTF, on one line when oneLine is
// set (OneLineRtf); empty when it could not be written.
std::string DocumentAsRtfText(TDoc& doc, bool oneLine);
// RTF text on one line that reads as before: a backslash and a line break
// (a paragraph end) become "\par ", a line break that delimits a control
// word a space, any other line break (ignored by RTF) nothing.
std::string OneLineRtf(const std::string& rtf);
// Reads RTF text of such a value into the document (at most maxBytes);
// false when it is empty, too long or does not load.  Nothing is reported:
// the callers fall back on their defaults.
bool LoadDocumentFromRtfText(TDoc& doc, std::string_view rtf, size_t maxBytes, const std::string& name);
