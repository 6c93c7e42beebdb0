#include "ui/commands/mainwindow/MainCommandHost.h"

#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentHost.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandHost.h"

namespace {

class TMainCommandHost : public TCommandHost {
 public:
  bool IsMainWindowEnabled() override {
    TMainForm* form = GetMainForm();
    return form && form->Enabled();
  }
  int OpenDocumentCount() override { return static_cast<int>(GetOpenDocumentsService().OpenDocuments().size()); }
  bool SomeDocumentNeedsSaving() override {
    for (TDoc* doc : GetOpenDocumentsService().OpenDocuments())
      if (doc->Modified) return true;
    return false;
  }
  bool IsVedovoRuda(const TDoc* doc) override { return doc && GetDocumentHost().IsVedovoRuda(*doc); }
  void MarkUiDirty() override { ::MarkUiDirty(); }
  bool IsFullScreen() override {
    TMainForm* form = GetMainForm();
    return form && form->IsFullScreen();
  }
  int Count(TCommandCount count) override {
    if (count == TCommandCount::ViewStatusBar) return IsStatusBarVisible() ? 1 : 0;
    return 0;
  }
};

TMainCommandHost g_host;

}  // namespace

void RegisterMainCommandHost() { SetCommandHost(&g_host); }

void UnregisterMainCommandHost() {
  if (&GetCommandHost() == &g_host) SetCommandHost(nullptr);
}
