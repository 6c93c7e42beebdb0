// The writing side of reopening the documents of the last run: before the
// settings are written, the open documents, the active one and the places
// of their windows go into the load/save options, which the next start
// reads (StartupDocuments.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/clipboard/VedovoRuda.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/projects/DocumentProjects.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/CommandLine.h"
#include "platform/base/SysUtils.h"

namespace {

// "LoadSave" flag: reopen the documents of the last run.
constexpr uint32_t lsReloadDocuments = 0x40;

// A document the next start reopens: one with a file of its own that is
// still there.  The Vedovo Ruda keeps its own file and comes back by its
// own setting; a path with ";" would read as two entries.
bool ReopenedAtNextStart(const TDoc& doc) {
  if (DocCore(doc).Mode(mfNeverSaved) || DocFiles(doc).FilePath.empty()) return false;
  if (GetDocumentHost().IsVedovoRuda(doc) || IsVedovoRudaDocument(doc)) return false;
  if (DocFiles(doc).FilePath.find(';') != std::string::npos) return false;
  return FileExists(DocFiles(doc).FilePath);
}

// The settings are written during a print run or while the start-up
// documents are still being opened: what was read at start stays.
bool KeepReadReloadSettings() { return StartMode() == smPrint || (DocDispFlags() & ddfStartupDocuments); }

}  // namespace

void TDocDispatcher::StoreReloadSettings() {
  if (KeepReadReloadSettings()) return;
  TLoadSaveOptions& l = LoadSaveOptions;
  l.DocsToReload.clear();
  l.ReloadDocToActivate.clear();
  l.DocWndPlacement.Clear();
  if (!(l.Flags & lsReloadDocuments)) return;
  std::vector<TDoc*> listed;
  for (TDoc* doc : FOpen)
    if (ReopenedAtNextStart(*doc)) listed.push_back(doc);
  std::string docs;
  // An open project brings its documents back itself.
  if (Project && !Project->Path.empty() && !listed.empty()) {
    docs = EncodePortablePath(Project->Path) + ";";
  } else {
    for (const TDoc* doc : listed) {
      docs += EncodePortablePath(DocFiles(*doc).FilePath);
      if (DocCore(*doc).Mode(mfReadOnly) && DocFiles(*doc).ReadOnlyByChoice) docs += "!r";
      docs += ";";
    }
  }
  l.DocsToReload = Utf8ToUtf16(docs);
  TDoc* active = GetActiveDoc();
  if (active && std::find(listed.begin(), listed.end(), active) != listed.end())
    l.ReloadDocToActivate = DocFiles(*active).FilePath;
  // The places of the windows count only while each window has one of its
  // own.
  TDocDispatcherHost& host = GetDocDispatcherHost();
  if (host.SideBySideOn()) return;
  for (TDoc* doc : FOpen)
    if (host.IsWindowMaximized(*doc)) return;
  for (TDoc* doc : FOpen) {
    if (DocCore(*doc).Mode(mfNeverSaved) || DocFiles(*doc).FilePath.empty() ||
        DocFiles(*doc).FilePath.find("||") != std::string::npos)
      continue;
    int32_t bounds[4] = {};
    if (!host.GetWindowBounds(*doc, bounds[0], bounds[1], bounds[2], bounds[3])) continue;
    l.DocWndPlacement.Add(DocFiles(*doc).FilePath);
    for (const int32_t value : bounds) l.DocWndPlacement.Add(std::to_string(value));
  }
}

void TDocDispatcher::StoreNewDocumentWindowState() {
  if (KeepReadReloadSettings()) return;
  TDoc* active = GetActiveDoc();
  if (active && IsOpen(active))
    LiveOptions().NewDocMaximize = GetDocDispatcherHost().IsWindowMaximized(*active) ? 1 : 0;
}

namespace {

// The dispatcher takes the documents to reopen once the settings were read
// (it is made before they are); each time the settings are written, the
// open documents and the state of the windows go into the records first.
class TReloadSettingsClient : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage&) override {
    if (DocDispatcherExists()) GetDocDispatcher().TakeReloadSettings();
  }
  void BeforeSettingsSaved(const std::string&, bool) override {
    if (!DocDispatcherExists()) return;
    TDocDispatcher& dispatcher = GetDocDispatcher();
    dispatcher.StoreNewDocumentWindowState();
    dispatcher.StoreReloadSettings();
  }
};

TReloadSettingsClient g_reloadSettings;

}  // namespace

void RegisterReloadSettings() {
  UnregisterSettingsClient(&g_reloadSettings);
  RegisterSettingsClient(TSettingsSlot::LoadSave, &g_reloadSettings);
}

void UnregisterReloadSettings() { UnregisterSettingsClient(&g_reloadSettings); }
