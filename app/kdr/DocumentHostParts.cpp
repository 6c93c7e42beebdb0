/*
 * Answers the questions documents put to the program around them, by overriding NullDocumentHost.
 * Most answers are read from the option records at the moment of asking, so a changed option
 * counts from the next call; others come from the clipboard manager, the open-document service or
 * the hot-key service. The view mode and the preview zoom are also written back here. Documents
 * reach the single host object once RegisterDocumentHost has set it.
 */
#include "app/kdr/DocumentHostParts.h"

#include <algorithm>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Desktop.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/viewforms/SpotlightForm.h"
#include "ui/docwindow/reveal/FormatDescription.h"

namespace {

// [General] bits read here.
constexpr uint32_t kUpdateFieldsOnPrint = 1u << 29;   // "Flags"
constexpr uint32_t kLastViewModeFormatted = 1u << 4;  // "FlagsDOn": new documents take the last view mode
constexpr uint32_t kLastViewModePlainText = 1u << 5;
constexpr uint32_t kDimHeadersFooters = 1u << 7;
constexpr uint32_t kAllowEditingReadOnly = 1u << 18;  // "FlagsDOff"
// [View] "Spotlight": the line keeps to the middle of the window.
constexpr uint32_t kSpotlightCentred = 0x40;

class TKdrDocumentHost : public NullDocumentHost {
 public:
  bool AllowEditingReadOnly() override { return (GeneralOptions.FlagsDOff & kAllowEditingReadOnly) != 0; }
  std::u16string UserName() override {
    // A name set in the options wins; the system's user name is only the fallback.
    if (!GeneralOptions.UsrName.empty()) return GeneralOptions.UsrName;
    return Utf8ToUtf16(SystemUserName());
  }
  bool RememberViewModePerKind() override {
    // One of the two bits is enough here; StoreViewModeOfKind then tests the bit of the kind at
    // hand.
    return (GeneralOptions.FlagsDOn & (kLastViewModeFormatted | kLastViewModePlainText)) != 0;
  }
  void StoreViewModeOfKind(bool plainText, uint8_t viewMode) override {
    TGlobalDynamicOptions& options = LiveOptions();
    // Each kind has its own bit and its own field. With only bit 4 set, a call for a plain-text
    // document stores nothing, while one for a formatted document sets NewDocViewMode.
    if (plainText && (GeneralOptions.FlagsDOn & kLastViewModePlainText)) options.NewDocViewModeTxt = viewMode;
    if (!plainText && (GeneralOptions.FlagsDOn & kLastViewModeFormatted)) options.NewDocViewMode = viewMode;
  }
  bool DimHeadersFooters() override { return (GeneralOptions.FlagsDOn & kDimHeadersFooters) != 0; }
  void GetPreviewZoom(int32_t& zoom, uint8_t& fitMode) override {
    const TOptionsHolder* holder = GetOptionsHolder();
    // A stored zoom below 10 counts as not set and leaves the answer to the base class; above that
    // the limit is 500, so 5 gives the base answer and 700 gives 500.
    if (!holder || holder->PreviewZoom < 10) return NullDocumentHost::GetPreviewZoom(zoom, fitMode);
    zoom = std::clamp(holder->PreviewZoom, 10, 500);
    fitMode = static_cast<uint8_t>(holder->PreviewZoomKind);
  }
  void SetPreviewZoom(int32_t zoom, uint8_t fitMode) override {
    if (TOptionsHolder* holder = GetOptionsHolder()) {
      // Stored as given; the limits are applied on reading, in GetPreviewZoom.
      holder->PreviewZoom = zoom;
      holder->PreviewZoomKind = fitMode;
    }
  }
  bool UpdateFieldsForPreview() override { return (GeneralOptions.Flags & kUpdateFieldsOnPrint) != 0; }
  // Clamped before the cast, since a plain cast to eight bits would turn 256 into 0. Here 0
  // becomes 1 and 300 becomes 255; the line break style below may stay 0.
  uint8_t TextEncoding() override { return static_cast<uint8_t>(std::clamp(LoadSaveOptions.TxtEncoding, 1, 255)); }
  uint8_t LineBreakStyle() override { return static_cast<uint8_t>(std::clamp(LoadSaveOptions.TxtLineEnd, 0, 255)); }
  bool SpotlightCentered() override { return (ViewOptions.Spotlight & kSpotlightCentred) != 0; }
  bool SpotlightDialogOpen() override { return TSpotlightForm::Running() != nullptr; }
  std::string TemplatesFolder() override {
    std::string folder = GetTemplatesFolder();
    // An empty folder stays empty, as adding the slash would make it the root folder.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
  }
  bool IsVedovoRuda(const TDoc& doc) override {
    TClipboardManager& clipboard = GetClipboardManager();
    // The loaded test comes first, so asking about a document does not call GetVedovoRuda when
    // nothing is loaded. Identity is by address, not by content.
    return clipboard.VedovoRudaLoaded() && &clipboard.GetVedovoRuda().ClipDoc() == &doc;
  }
  bool IsOpenDocument(const TDoc& doc) override {
    const std::vector<TDoc*> open = GetOpenDocumentsService().OpenDocuments();
    return std::find(open.begin(), open.end(), &doc) != open.end();
  }
  std::string HotKeyText(int32_t hotKey) override {
    return hotKey ? GetHotKeyService().HotKeyToText(static_cast<uint32_t>(hotKey)) : std::string();
  }
  std::string DescribeFormat(const TCharFormat& charFormat, const TParFormat& parFormat,
                             std::string_view separator) override {
    // The leading :: is needed: without it the name would find this method, which takes other
    // arguments.
    return ::DescribeFormat(&charFormat, &parFormat, separator, dfNoBreakSpaces);
  }
  bool GetSentenceAt(TDoc& doc, const TTextPos& pos, TTextRange& sentence) override {
    if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return false;
    DocText(doc).GetSentenceAt(pos, sentence);
    // An empty range is no sentence: offsets 5 to 5 in one paragraph give false, 5 to 9 true.
    // Across paragraphs the offsets are not compared.
    return sentence.Start.Pos.Par != sentence.End.Pos.Par || sentence.Start.Pos.Offset < sentence.End.Pos.Offset;
  }
  void UpdateFieldsForPrintPreview(TDoc& doc, bool mainText) override {
    // Only the field update is skipped for a read-only document or when the main text is not asked
    // for; the page-dependent fields are finished in every case.
    if (mainText && !DocState(doc).IsReadOnly()) {
      TTextRange range{};
      DocText(doc).GetMainTextRange(range);
      UpdateFields(doc, nullptr, &range, UpdatableFieldTypes());
    }
    DocView(doc).FinishPageDependentFields(true);
  }
};

TKdrDocumentHost g_host;

}  // namespace

void RegisterDocumentHost() { SetDocumentHost(&g_host); }
