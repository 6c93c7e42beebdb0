// What the document model asks of the program around it: the options that
// steer documents, the folders documents are named in, and services of the
// editing, window and command layers.  Start-up registers the real host
// once those layers exist; until then the null host answers with the
// built-in defaults and does nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"

class TDoc;

class TDocumentHost {
 public:
  virtual ~TDocumentHost() = default;

  // General options.
  // The user may edit documents opened read-only.
  virtual bool AllowEditingReadOnly() = 0;
  // The user name, the author of new documents.
  virtual std::u16string UserName() = 0;
  // The view mode is remembered per kind of document (plain text or other).
  virtual bool RememberViewModePerKind() = 0;
  virtual void StoreViewModeOfKind(bool plainText, uint8_t viewMode) = 0;
  // Headers and footers are drawn dimmed while the body is edited, and the
  // body while a header or footer is edited.
  virtual bool DimHeadersFooters() = 0;
  // The zoom percentage and fit mode of print preview.
  virtual void GetPreviewZoom(int32_t& zoom, uint8_t& fitMode) = 0;
  virtual void SetPreviewZoom(int32_t zoom, uint8_t fitMode) = 0;
  // Print preview refreshes the layout even when the view mode stays.
  virtual bool RefreshLayoutForPreview() = 0;
  // The fields of the main text are updated when print preview starts.
  virtual bool UpdateFieldsForPreview() = 0;
  // The plain-text encoding (at least 1) and line-break style of the load
  // and save options.
  virtual uint8_t TextEncoding() = 0;
  virtual uint8_t LineBreakStyle() = 0;
  // Spotlight keeps the current line centred.
  virtual bool SpotlightCentered() = 0;
  // The Spotlight settings dialog is open (Spotlight is then off).
  virtual bool SpotlightDialogOpen() = 0;

  // Folders and files, UTF-8 with a trailing "/".
  virtual std::string DocumentsFolder() = 0;
  virtual std::string TemplatesFolder() = 0;
  // The file of the Vedovo Ruda document, and whether a document is it.
  virtual std::string VedovoRudaFileName() = 0;
  virtual bool IsVedovoRuda(const TDoc& doc) = 0;

  // The document is in the list of open documents.
  virtual bool IsOpenDocument(const TDoc& doc) = 0;
  // The current date and time (days since 30 December 1899).
  virtual double Now() = 0;

  // Services of the layers above the model.
  // The text of a packed hot key ("Ctrl+Shift+N"); empty for 0.
  virtual std::string HotKeyText(int32_t hotKey) = 0;
  // The descriptions of the defined properties of the two records, joined
  // by the separator.
  virtual std::string DescribeFormat(const TCharFormat& charFormat, const TParFormat& parFormat,
                                     std::string_view separator) = 0;
  // The sentence that holds a position, trailing spaces trimmed; false when
  // there is none.
  virtual bool GetSentenceAt(TDoc& doc, const TTextPos& pos, TTextRange& sentence) = 0;
  // Brings the page-dependent fields up to date (before print preview), and
  // updates every field of the main text first when asked.
  virtual void UpdateFieldsForPrintPreview(TDoc& doc, bool mainText) = 0;
};

// Defaults as the options hold them at first; no services.
class NullDocumentHost : public TDocumentHost {
 public:
  bool AllowEditingReadOnly() override { return false; }
  std::u16string UserName() override { return {}; }
  bool RememberViewModePerKind() override { return false; }
  void StoreViewModeOfKind(bool, uint8_t) override {}
  bool DimHeadersFooters() override { return true; }
  void GetPreviewZoom(int32_t& zoom, uint8_t& fitMode) override;
  void SetPreviewZoom(int32_t, uint8_t) override {}
  bool RefreshLayoutForPreview() override { return false; }
  bool UpdateFieldsForPreview() override { return false; }
  uint8_t TextEncoding() override { return 1; }
  uint8_t LineBreakStyle() override { return 0; }
  bool SpotlightCentered() override { return false; }
  bool SpotlightDialogOpen() override { return false; }
  // The user's documents folder of the desktop.
  std::string DocumentsFolder() override;
  std::string TemplatesFolder() override { return {}; }
  std::string VedovoRudaFileName() override { return {}; }
  bool IsVedovoRuda(const TDoc&) override { return false; }
  bool IsOpenDocument(const TDoc&) override { return false; }
  // The system clock in local time.
  double Now() override;
  std::string HotKeyText(int32_t) override { return {}; }
  std::string DescribeFormat(const TCharFormat&, const TParFormat&, std::string_view) override { return {}; }
  bool GetSentenceAt(TDoc&, const TTextPos&, TTextRange&) override { return false; }
  void UpdateFieldsForPrintPreview(TDoc&, bool) override {}
};

void SetDocumentHost(TDocumentHost* host);
TDocumentHost& GetDocumentHost();
