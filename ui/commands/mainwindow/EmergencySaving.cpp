// Errors that escape a command, and the ends of a session: a document is
// never closed with changes that are neither saved nor in a recovery copy.
#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentHost.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/Startup.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/input/App.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowClosing.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"

namespace {

// Writes the document's safe copy now; true when one exists afterwards.
bool WriteRecoveryCopy(TDoc& doc) {
  try {
    DocFiles(doc).WriteSafeCopy();
  } catch (const std::exception&) {
    return false;
  }
  return DocFiles(doc).SafeCopyExists;
}

// "Emergency saving Letter.rtf" in the document's own folder.
std::string EmergencyName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "Emergency saving " + name;
}

}  // namespace

std::string EmergencySaveName(const std::string& path) { return EmergencyName(path); }

void TMainForm::AppException(const std::exception& error) {
  TDoc* doc = GetEmergencyDoc();
  if (HandlingException() || !doc) {
    ErrorMsg(error.what());
    return;
  }
  SetHandlingException(true);
  const TWindowState state = WindowState();
  struct TRestore {
    TMainForm& Form;
    TWindowState State;
    ~TRestore() {
      // The change that failed is over; what it left on the status bar is
      // no longer restored by it.
      while (TDoc* d = GetEmergencyDoc()) DocState(*d).LeaveEmergencyScope();
      SetHandlingException(false);
      Form.ResetStatusNesting();
      Form.SetWindowState(State);
    }
  } restore{*this, state};
  try {
    DocView(*doc).FreePages();
  } catch (...) {
  }
  SetWindowState(TWindowState::wsMinimized);
  const std::string path = DocFiles(*doc).GetFilePath();
  const bool vedovoRuda = GetDocumentHost().IsVedovoRuda(*doc);
  // Before anything else the changes go to the recovery copy.
  if (DocState(*doc).Modified && !vedovoRuda) WriteRecoveryCopy(*doc);
  ErrorMsg(Format(Txt(txtEmergencyClosing), {std::string(error.what()), path}));
  TOpenDocumentsService& docs = GetOpenDocumentsService();
  if (DocState(*doc).Modified) {
    const bool offer = ShowMessageBoxFmtW(Txt(txtEmergencySaveOffer), Utf8ToUtf16(path), mkError, mbYesNo) == idYes;
    if (offer) {
      bool saved = false;
      try {
        saved = docs.SaveDocumentAs(*doc, EmergencyName(path));
      } catch (const std::exception&) {
        saved = false;
      }
      if (!saved) {
        // Nothing is lost: the document stays open with its changes.
        ErrorMsg(Format(Txt(txtEmergencyNotSaved), {path}));
        return;
      }
    }
  }
  try {
    docs.CloseDocument(*doc, true);
  } catch (const std::exception&) {
  }
  if (vedovoRuda && !IsOpenDocument(doc)) docs.ForgetVedovoRuda();
}

void TMainForm::EndSession() {
  if (!PendingWork(pwSettingsSaved)) (void)SaveSettings(true);
  PendingWork(pwSettingsSaved) = 1;
  SetSessionEnded(true);
  TOpenDocumentsService& docs = GetOpenDocumentsService();
  std::vector<TDoc*> list = docs.OpenDocuments();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    TDoc& doc = **it;
    // No question can be asked now: a modified document goes only once its
    // changes are in its recovery copy, which stays for the next start.
    if (!KeepChangesForNextStart(doc)) continue;
    docs.CloseDocument(doc, true);
  }
}

bool TMainForm::ProgramDriveRemoval(bool complete) {
  if (!complete) {
    // The user is still there: the normal close asks about every change.
    if (!CloseQuery()) return false;
    SetProgramDriveState(true, false);
    Close();
    return true;
  }
  SetProgramDriveState(true, true);
  // The drive is gone: no file can be saved there, so every change goes to
  // the recovery copies before anything closes.
  for (TDoc* doc : GetOpenDocumentsService().OpenDocuments()) KeepChangesForNextStart(*doc);
  Close();
  return true;
}
