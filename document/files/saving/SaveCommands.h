// The save commands of a document (TDoc::Save, SaveAs, SaveCopyAs and the
// copy writer SaveCopyToPath, declared in Document.h): which file, which
// format and which password; the writing itself is the save pipeline's.
#pragma once
#include <cstdint>
#include <string>

// Results of the save commands.
constexpr int scSaved = 0, scCancelled = 1, scNotCreated = 2;

// Set while the batch conversion runs: saving makes no backup, leaves the
// captions alone and closes the written file at once.
uint8_t& BatchConversionMode();

class TCompoundFragment;
class TDoc;
struct TDocProps;

// The Document Properties dialog on a property record, true on OK; the
// program registers it (nil: no dialog, and saving offers nothing).
using TDocPropertiesEditor = bool (*)(TDocProps& props);
void SetDocPropertiesEditor(TDocPropertiesEditor editor);
// Before a save: when the "offer document properties" option is on and the
// format is not plain text, the dialog runs on the document's properties
// (with force, or for a document never saved), a blank title first taking
// the name suggested from the text.  False only when the user cancelled.
bool OfferDocumentProperties(TDoc& doc, bool force);

// The question of the encoding and line-break style a document is saved in
// as plain text, shown on a sample of its text; false when cancelled.  The
// program registers its dialog (nil: the document's own are kept).
using TSaveEncodingChooser = bool (*)(const std::u16string& sample, int32_t& encoding, uint8_t& lineBreakStyle);
void SetSaveEncodingChooser(TSaveEncodingChooser chooser);
// When the default encoding is "ask", the chooser runs on the text of the
// ranges (nil: the main text) and its answer becomes the document's
// encoding and line-break style; false only when cancelled.
bool ChooseSaveEncoding(TDoc& doc, const TCompoundFragment* ranges = nullptr);

// Save As Template: a copy of the document in the templates folder (or a
// folder below it) through the save dialog; the document keeps its file.
int SaveAsTemplate(TDoc& doc);

// The filter of the document save dialog: the writable formats in the
// order of their filter indexes.
std::string DocumentSaveFilter();
// The path with its extension replaced (or added).
std::string ChangeFileExtension(const std::string& path, const std::string& extension);
