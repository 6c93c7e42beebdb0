/*
 * Builds and runs a modal list of the open documents minus one. The constructor gathers the
 * documents, measures their paths, sizes the list and then the form around it, and stores each
 * document pointer as its row's object. Selected reads that pointer back, and ChooseOtherDocument
 * returns it after the dialog closes with OK.
 */
#include "ui/commands/viewforms/DocListForm.h"

#include <algorithm>

#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "platform/controls/ListBox.h"
#include "platform/system/Desktop.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

constexpr int32_t kMinimumWidth = 300, kMinimumRows = 15;

}  // namespace

int32_t DocListWidth(int32_t widestCaption, int32_t frame, int32_t minimum, int32_t screenWidth) {
  // The minimum is applied last and so beats the screen limit: 900 + 24 on a screen of 1000 is cut
  // to 800, but a minimum of 300 on a screen of 300 stays 300, not 240.
  return std::max(minimum, std::min(widestCaption + frame, screenWidth * 4 / 5));
}

int32_t DocListRows(int32_t items, int32_t rowHeight, int32_t screenHeight) {
  // The inner max prevents division by zero and the outer one keeps a row. A height of 1080 with
  // rows of 16 allows 45, so 3 items give 15 rows and 60 items give 45.
  const int32_t most = std::max(1, screenHeight * 2 / 3 / std::max(1, rowHeight));
  return std::min(std::max(items, kMinimumRows), most);
}

TDocListForm::TDocListForm(TComponent* owner, const std::string& caption, TDoc* excluded, uint32_t helpContext)
    : TStdDlgForm(owner, DialogFormChain("TDocListForm")) {
  FList = FormPart<TListBox>(this, "LstBx");
  SetCaption(caption);
  SetHelpContext(helpContext);
  const TRect screen = DesktopScreens().front();
  std::vector<TDoc*> docs;
  for (TDoc* doc : GetOpenDocumentsService().OpenDocuments())
    if (doc != excluded) docs.push_back(doc);
  TCanvas& canvas = Canvas();
  // Measuring and shortening both use this canvas, so it needs the list's font first.
  canvas.Font = FList->Font();
  int32_t widest = 0;
  for (TDoc* doc : docs) widest = std::max(widest, canvas.TextWidth(DocFiles(*doc).FilePath));
  const int32_t frame = 2 * 2 + 20;
  const int32_t width = DocListWidth(widest, frame, ScaleToolbarPixels(kMinimumWidth), screen.Width());
  for (TDoc* doc : docs) FList->AddItem(ShortenPathToWidth(DocFiles(*doc).FilePath, canvas, width - frame, true), doc);
  const auto active = std::find(docs.begin(), docs.end(), GetActiveDoc());
  // When the active document is the excluded one, this sets no selection.
  if (active != docs.end()) FList->SetItemIndex(static_cast<int>(active - docs.begin()));
  FList->OnDblClick = [this](TControl* sender) {
    if (FList->ItemIndex() >= 0) DlgButtonClick(sender);
  };
  const int32_t rows = DocListRows(static_cast<int32_t>(docs.size()), FList->ItemHeight(), screen.Height());
  const int32_t height = rows * FList->ItemHeight() + 4;
  FList->SetBounds(FList->Left(), FList->Top(), width, height);
  SetClientSize(width + 2 * FList->Left(), height + FList->Top() + (ClientHeight() - 250));
  if (DlgButtons()) DlgButtons()->Rebuild();
}

TDocListForm::~TDocListForm() = default;

TDoc* TDocListForm::Selected() const {
  const int i = FList->ItemIndex();
  return i >= 0 && i < FList->Count() ? static_cast<TDoc*>(FList->Items().Objects(i)) : nullptr;
}

TDoc* ChooseOtherDocument(const std::string& caption, TDoc* excluded, uint32_t helpContext) {
  TDocListForm dialog(nullptr, caption, excluded, helpContext);
  const bool ok = dialog.ShowModal() == mrOk;
  TDoc* chosen = ok ? dialog.Selected() : nullptr;
  // The pointer is checked against the open documents once more before it is handed out.
  return chosen && IsOpenDocument(chosen) ? chosen : nullptr;
}
