// Closing the main window with open documents, and the end of the program
// that the system asks for.  Nothing the user typed goes without a
// question: the close asks about every modified document, and where no
// question can be asked the changes stay in safe copies for the next
// start.
#include "ui/commands/mainwindow/MainWindowClosing.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "foundation/CommandIds.h"
#include "foundation/startup/Startup.h"
#include "platform/input/App.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"

namespace {

class TExitCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdExit; }
  void Execute(TCommandId, const void*) override {
    if (TMainForm* form = GetMainForm()) form->CloseMainWindow();
  }
};

TExitCommand g_exit;

}  // namespace

void RegisterExitCommand() { AddCommandFamilyPart(TCommandFamily::File, &g_exit); }

void UnregisterExitCommand() { RemoveCommandFamilyPart(TCommandFamily::File, &g_exit); }

bool KeepChangesForNextStart(TDoc& doc) {
  if (!DocState(doc).Modified || GetDocumentHost().IsVedovoRuda(doc)) return true;
  try {
    DocFiles(doc).WriteSafeCopy();
  } catch (const std::exception&) {
    return false;
  }
  if (!DocFiles(doc).SafeCopyExists) return false;
  DocFiles(doc).KeepSafeCopy = true;
  return true;
}

bool CanServePrintRequests() { return FindCommandExecutor(cmdPrintDocument) != nullptr; }

bool TMainForm::QueryCloseDocuments() {
  // Nothing is asked once the program's drive goes (the user agreed, or it
  // is gone and the changes are in safe copies) or the session has ended.
  if (ProgramDriveRemoving() || ProgramDriveGone() || SessionEnded()) return true;
  TOpenDocumentsService& docs = GetOpenDocumentsService();
  // A copy of the list: a question may activate windows, a save rename.
  const std::vector<TDoc*> list = docs.OpenDocuments();
  for (TDoc* doc : list)
    if (IsOpenDocument(doc) && !docs.QueryCloseDocument(*doc)) return false;
  return true;
}

void TMainForm::CloseMainWindow() {
  if (FClosing && Application && Application->Terminated()) return;
  Close();
  // Refused: the end of the session does not count as written.
  if (!Application || !Application->Terminated()) {
    FClosing = false;
    PendingWork(pwSettingsSaved) = 0;
  }
}

void TMainForm::TerminationRequested() {
  if (!Application || Application->Terminated()) return;
  EndSession();
  // A document whose changes could not be kept stays open, and the program
  // with it: ending now would lose them without a word.
  bool allKept = true;
  for (TDoc* doc : GetOpenDocumentsService().OpenDocuments()) {
    if (DocState(*doc).Modified && !GetDocumentHost().IsVedovoRuda(*doc)) {
      std::fprintf(stderr, "kdr: not ending: the changes of \"%s\" could not be kept in a safe copy.\n",
                   DocFiles(*doc).GetFilePath().c_str());
      allKept = false;
    }
  }
  if (!allKept) {
    SetSessionEnded(false);
    return;
  }
  FClosing = true;
  Application->Terminate();
}
