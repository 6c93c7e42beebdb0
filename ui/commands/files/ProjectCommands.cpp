// The document project commands: a new project (named now, written when it
// is saved), opening one, saving it with its documents, saving it under a
// new name, and closing it with or without its documents.
#include <memory>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/projects/DocumentProjects.h"
#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/files/FileCommands.h"
#include "ui/commands/files/internal/FileCommandParts.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// The folder remembered for documents, with its trailing "/".
std::string DocumentsFolder() {
  std::string folder = GetDocumentHost().DocumentsFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The project file's name without folder and extension.
std::string ProjectName(const std::string& path) {
  const std::string name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ProjectFilter() { return std::string(Txt(txtFileTypeDocumentProject)) + " (*.kdpr)|*.kdpr"; }

void UpdateCaption() {
  if (TMainForm* form = GetMainForm()) form->UpdateProjectCaption();
}

// The project save dialog; false when cancelled.
bool ChooseProjectPath(std::string& path) {
  TSaveDialog dialog(nullptr);
  dialog.Filter = ProjectFilter();
  dialog.Options = ofHideReadOnly | ofPathMustExist | ofOverwritePrompt;
  const std::string folder = FolderOf(path).empty() ? DocumentsFolder() : FolderOf(path);
  dialog.InitialDir = Utf8ToUtf16(folder);
  dialog.FileName = Utf8ToUtf16(FileNameOf(path));
  if (!dialog.Execute()) return false;
  path = MakeAbsolutePath(Utf16ToUtf8(dialog.FileName));
  return true;
}

bool IsSpecial(TDoc& doc) { return GetDocumentHost().IsVedovoRuda(doc); }

// Saves the documents that need it, then the project file.
bool SaveProject() {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  for (TDoc* doc : std::vector<TDoc*>(dispatcher.OpenDocuments()))
    if ((DocState(*doc).Modified || DocCore(*doc).Mode(mfNeverSaved)) && !IsSpecial(*doc) &&
        DocFiles(*doc).Save() != scSaved)
      return false;
  return dispatcher.Project && dispatcher.Project->Save(dispatcher.Project->Path);
}

void CloseProject(bool withDocuments) {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  if (!dispatcher.Project) return;
  const std::string path = dispatcher.Project->Path;
  switch (ShowMessageBoxFmt(Txt(txtSaveProjectQuestion), ProjectName(path), mkConfirm, mbYesNoCancel)) {
    case idYes:
      if (!SaveAllDocuments() || !dispatcher.Project || !dispatcher.Project->Save(path)) return;
      break;
    case idNo: break;
    default: return;
  }
  dispatcher.Project.reset();
  if (withDocuments) {
    // The project's documents close without their questions and stay out
    // of the recently closed list.
    const TDocDispFlagsScope quiet(ddfOpeningProject);
    const std::vector<TDoc*> documents = dispatcher.OpenDocuments();
    for (auto it = documents.rbegin(); it != documents.rend(); ++it)
      if (dispatcher.IsOpen(*it) && !IsSpecial(**it)) dispatcher.CloseDocument(*it, true);
  }
  UpdateCaption();
}

// The documents selected on the document bar written as a project file of
// their own; the open project stays as it is.  New documents are saved
// first, and the first that is not saved ends the command with no file.
void SaveSelectedAsProject() {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  std::string path = DocumentsFolder() + Txt(txtNewProjectName);
  if (!ChooseProjectPath(path)) return;
  const std::vector<TDoc*> selected = dispatcher.SelectedDocuments;
  for (TDoc* doc : selected)
    if (DocCore(*doc).Mode(mfNeverSaved) && !IsSpecial(*doc) && DocFiles(*doc).Save() != scSaved) return;
  (void)WriteProjectFile(path, BuildProjectText(selected, GetActiveDoc(), false));
}

class TProjectCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return (id >= cmdNewProject && id <= cmdCloseProjectKeepDocuments) || id == cmdSaveAsProject;
  }
  void Execute(TCommandId id, const void*) override {
    TDocDispatcher& dispatcher = GetDocDispatcher();
    switch (id) {
      case cmdNewProject: {
        std::string path = DocumentsFolder() + Txt(txtNewProjectName);
        if (!ChooseProjectPath(path)) return;
        if (dispatcher.Project) ExecuteCommand(cmdCloseProject);
        // The user kept the old project.
        if (dispatcher.Project) return;
        dispatcher.Project = std::make_unique<TDocProject>(path);
        UpdateCaption();
        break;
      }
      case cmdOpenProject: {
        TOpenDialog dialog(nullptr);
        dialog.Filter = ProjectFilter();
        dialog.Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist;
        dialog.InitialDir = Utf8ToUtf16(DocumentsFolder());
        if (!dialog.Execute()) return;
        (void)dispatcher.OpenPath(MakeAbsolutePath(Utf16ToUtf8(dialog.FileName)));
        UpdateCaption();
        break;
      }
      case cmdSaveProject: (void)SaveProject(); break;
      case cmdSaveProjectAs: {
        if (!dispatcher.Project) return;
        std::string path = dispatcher.Project->Path;
        if (!ChooseProjectPath(path) || SameText(path, dispatcher.Project->Path)) return;
        dispatcher.Project->Path = path;
        (void)SaveProject();
        UpdateCaption();
        break;
      }
      case cmdCloseProject:
      case cmdCloseProjectKeepDocuments: CloseProject(id == cmdCloseProject); break;
      case cmdSaveAsProject: SaveSelectedAsProject(); break;
      default: break;
    }
    MarkUiDirty();
  }
};

TProjectCommands g_projects;

}  // namespace

void AskToCloseProject() {
  TDocDispatcher& dispatcher = GetDocDispatcher();
  if (!dispatcher.Project || !dispatcher.OpenDocuments().empty()) return;
  if (ShowMessageBoxFmt(Txt(txtCloseProjectQuestion), ProjectName(dispatcher.Project->Path), mkConfirm, mbYesNo) ==
      idYes)
    ExecuteCommand(cmdCloseProject);
}

void RegisterProjectCommands() { AddCommandFamilyPart(TCommandFamily::File, &g_projects); }

void UnregisterProjectCommands() { RemoveCommandFamilyPart(TCommandFamily::File, &g_projects); }
