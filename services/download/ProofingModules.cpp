/*
 * Fetches zip archives of proofing files, one language at a time, and unpacks them into a program
 * folder. Languages wait in a shared queue; DownloadNextProofingModule takes them from it, asks
 * the user when told to, and hands each to DownloadOne, which downloads to a temporary file and
 * passes that to InstallProofingModule. The idle step either turns queued languages into
 * notifications or works through the queue itself, depending on whether the question is still
 * enabled. The counter gBusy keeps a second download run from starting while one is waiting for an
 * answer or a transfer.
 */
#include "services/download/ProofingModules.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/files/ZipReader.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/input/App.h"
#include "platform/input/KeyState.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "proofing/spelling/ProofingQueue.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/download/HttpDownload.h"
#include "services/download/VerifiedDownload.h"
#include "services/notifications/Notifications.h"
#include "ui/proofing/ThesaurusDialog.h"
#include "ui/commands/mainwindow/ViewCommands.h"

namespace fs = std::filesystem;

namespace {

// ProofingModuleName indexes this table with the result of ProofingModuleIndex, so the order must
// stay in step with that function and its results must stay below 30.
constexpr const char* kModuleNames[30] = {"bg",        "cz",         "da", "du",    "en_us", "en_uk", "et",    "fr",
                                          "de_new",    "gr",         "hu", "ir",    "it",    "la",    "lv",    "lt",
                                          "no_bokmal", "no_nynorsk", "pl", "pt_br", "pt_pt", "ru",    "sr_cr", "sr_cy",
                                          "sk",        "sl",         "es", "se",    "tr",    "ua"};
// The kinds of file a module may hold.
constexpr const char* kModuleExtensions[] = {".ksc", ".zlx", ".tlx", ".dic", ".aff", ".hyph", ".thes"};
// The largest module fetched and the largest member unpacked.
constexpr int64_t kMaxModuleBytes = 256LL << 20;
// ExtractFile gets this limit for each member separately: 128 << 20 is 134,217,728 bytes, half of
// what the whole archive may measure.
constexpr uint64_t kMaxMemberBytes = 128ull << 20;
constexpr uint8_t kOptMsgDownloadModule = 40, kOptMsgHyphUnsupported = 21;
// The mouse buttons as keys.
constexpr uint16_t kVkLButton = 1, kVkRButton = 2, kVkMButton = 4;

int32_t gBusy = 0;

// Raises the counter for the lifetime of a scope, so that each way out of the download loop, an
// exception included, lowers it again. Copying is ruled out because a copy would lower the counter
// without having raised it.
struct TBusy {
  TBusy() { ++gBusy; }
  ~TBusy() { --gBusy; }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;
};

// Only the part from the last dot counts, and only ASCII letters are lowered: "en_US.DIC" gives
// ".dic". A name that is nothing but ".dic" has no extension for std::filesystem and gives "".
std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

bool ModuleMemberKind(const std::string& path) {
  const std::string ext = LowerExtension(path);
  return std::any_of(std::begin(kModuleExtensions), std::end(kModuleExtensions),
                     [&](const char* allowed) { return ext == allowed; });
}

// An empty folder stays empty; adding the slash would turn it into the root folder.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Spellcheckers, and hyphenation patterns found missing before, are read
// again; every spelling result is stale.
void ReloadProofingData() {
  TSpellcheckManager& spelling = GetSpellcheckManager();
  // Nothing may keep pointing at the spellcheckers that go.
  spelling.Forced = nullptr;
  spelling.WordAtCaret = TMisspeltWordAtCaret();
  spelling.Spellcheckers.clear();
  spelling.LoadSpellcheckers();
  spelling.InvalidateResults();
  THyphManager& hyph = GetHyphManager();
  // Runs backwards because entries are erased inside the loop: removing index i leaves the lower
  // indices, which are still to be visited, unchanged.
  for (size_t i = hyph.Languages.size(); i-- > 0;) {
    if (hyph.Languages[i]->HasPatterns()) continue;
    // Moved out before its slot is erased, since the language and the user's exceptions are still
    // needed for the replacement.
    std::unique_ptr<TLangHyphData> old = std::move(hyph.Languages[i]);
    hyph.Languages.erase(hyph.Languages.begin() + static_cast<std::ptrdiff_t>(i));
    TLangHyphData& fresh = hyph.GetLangData(old->Language);
    fresh.ExceptionKeys = old->ExceptionKeys;
    fresh.Exceptions = old->Exceptions;
  }
  RelayoutDocumentWindows();
}

// The return value tells whether a verified archive arrived; installed tells whether it was also
// unpacked. The caller needs both, because a refused archive ends the run while a failed transfer
// may let it go on to the next language.
bool DownloadOne(int32_t language, bool& installed) {
  installed = false;
  const std::string name = LanguageName(static_cast<uint32_t>(language));
  const std::string temp = MakeTempFileName(0);
  if (temp.empty()) return false;
  GetMainWindowService().BeginProgress(0, Format(Txt(txtDownloadingSpellchecker), {name}).c_str());
  TDownloadRequest request;
  request.Scheme = "https";
  request.Host = ProgramWebHost();
  request.Path = ProofingModuleHostPath(language);
  request.Destination = temp;
  request.Flags = dfProgressInStatusBar;
  request.MaxBytes = kMaxModuleBytes;
  const uint8_t result = DownloadVerifiedFile(request);
  // Progress ends for every result, and before a message box can open.
  GetMainWindowService().EndProgress(false);
  if (result == drMismatch) ShowMessageBoxFmt(Txt(txtProofingModuleBadChecksum), name, mkError, mbOK);
  if (result == drNoChecksum) ShowMessageBoxFmt(Txt(txtProofingModuleNoChecksum), name, mkInformation, mbOK);
  if (result == drDone) {
    installed = InstallProofingModule(temp);
    if (!installed) ShowMessageBoxFmt(Txt(txtProofingModuleRefused), name, mkError, mbOK);
  }
  std::error_code error;
  // The temporary file goes whatever the result was; with an error code, a file that is already
  // gone does not throw.
  fs::remove(temp, error);
  return result == drDone;
}

}  // namespace

std::string ProofingModuleName(int32_t language) {
  const int32_t index = ProofingModuleIndex(language);
  return index < 0 ? std::string() : kModuleNames[index];
}

std::string ProofingModuleHostPath(int32_t language) {
  const std::string name = ProofingModuleName(language);
  return name.empty() ? std::string() : "download/spellcheck/" + name + ".zip";
}

bool ProofingDownloadBusy() { return gBusy != 0; }

bool DownloadNextProofingModule(bool noQuestions) {
  // Checked before the queue is touched, so a nested call takes no entry away from the running
  // one.
  if (gBusy != 0) return false;
  TBusy busy;
  // A negative value from the queue means that it is exhausted. An entry counts as taken from here
  // on, even when the user then declines it.
  for (int32_t language; (language = TakeNextQueuedProofingModule()) >= 0;) {
    WithdrawNotifications(nkProofingMissing, static_cast<uint32_t>(language));
    if (!noQuestions &&
        ShowOptionalMessageFmt(Txt(txtOptDownloadProofingModule), {LanguageName(static_cast<uint32_t>(language))},
                               mkConfirm, kOptMsgDownloadModule) != idYes)
      continue;
    bool installed = false;
    const bool fetched = DownloadOne(language, installed);
    // One arrived archive ends the call, installed or not. After a failed transfer the loop goes
    // on only if questions are allowed, so the user is asked about the next language.
    if (fetched) return installed;
    if (noQuestions) return false;
  }
  return false;
}

bool DownloadProofingModuleFor(uint32_t language) {
  // Both checks come before queueing, so a language without a module never enters the queue from
  // here.
  if (gBusy != 0 || ProofingModuleIndex(static_cast<int32_t>(language)) < 0) return false;
  QueueProofingModuleNext(static_cast<int32_t>(language));
  return DownloadNextProofingModule(true);
}

bool InstallProofingModule(const std::string& archivePath) {
  const std::string folder = WithSlash(GetProgramFolder(5));
  std::vector<std::string> written;
  bool ok = false;
  try {
    TFileStream file(archivePath, fmOpenRead | fmShareDenyWrite);
    TUnpackedZip zip(file, folder);
    // An archive is taken whole or not at all: a single refused member, or no members, rejects it.
    // The kinds of all members are checked next, before the first one is written.
    ok = zip.Complete() && zip.RefusedCount() == 0 && zip.Count() > 0;
    for (int i = 0; ok && i < zip.Count(); ++i) ok = ModuleMemberKind(zip.Strings(i));
    // From the last to the first; a file already there stays as it is.
    for (int i = zip.Count() - 1; ok && i >= 0; --i) {
      const std::string target = zip.Strings(i);
      std::error_code error;
      // symlink_status does not follow links, so a link whose target is missing also counts as
      // present and is not written through. Skipping leaves ok true: an archive whose files are
      // all there already still counts as installed.
      if (fs::exists(fs::symlink_status(target, error))) continue;
      ok = zip.ExtractFile(target, std::string(), kMaxMemberBytes);
      // Holds only files that this call created, so the cleanup below cannot delete one that was
      // in the folder before.
      if (ok) written.push_back(target);
    }
  } catch (const Exception&) {
    ok = false;
  }
  if (!ok) {
    std::error_code error;
    for (const std::string& path : written) fs::remove(path, error);
  }
  // Runs after a failure as well, once the cleanup has settled what is in the folder.
  ReloadProofingData();
  return ok;
}

void ProofingQueueIdleStep() {
  if (gBusy != 0) return;
  // With the question switched off, each idle step fetches at most one archive, as
  // DownloadNextProofingModule returns after the first that arrives. Later entries wait for the
  // next step.
  if (!IsOptionalMessageEnabled(kOptMsgDownloadModule)) {
    // The question answers itself with the remembered answer: No passes the
    // entries over, Yes fetches them.  Never while a mouse button is down
    // (a drag or a click in progress) or a modal window runs.
    if (ProofingDownloadCursor() >= ProofingDownloadQueue().size()) return;
    if (IsVirtualKeyDown(kVkLButton) || IsVirtualKeyDown(kVkRButton) || IsVirtualKeyDown(kVkMButton)) return;
    if (Application && Application->ModalLevel > 0) return;
    (void)DownloadNextProofingModule(false);
    return;
  }
  // Empties the queue in one step without downloading; the language lives on in the notification.
  for (int32_t language; (language = TakeNextQueuedProofingModule()) >= 0;) {
    if (TNotification* entry = PostNotification(nkProofingMissing, std::string())) {
      // The key is the language, the same value DownloadNextProofingModule passes when it
      // withdraws the notification.
      entry->Key = static_cast<uint32_t>(language);
      entry->OptMsgId = kOptMsgDownloadModule;
    }
  }
}

namespace {

bool DownloadFromLink(uint32_t language) { return DownloadProofingModuleFor(language); }

// The thesaurus's offer: the language comes next and its question shows
// even when the user had it answered for good.
bool OfferModuleForThesaurus(int32_t language) {
  if (gBusy != 0 || ProofingModuleIndex(language) < 0) return false;
  QueueProofingModuleNext(language);
  PlainNextOptionalMessage = 1;
  const bool installed = DownloadNextProofingModule(false);
  // Cleared again in case no question came up to use it; otherwise a later, unrelated message
  // would be affected.
  PlainNextOptionalMessage = 0;
  return installed;
}

// Optional message 21 as a notification.
void HyphenationUnsupported(int32_t language) {
  if (!IsOptionalMessageEnabled(kOptMsgHyphUnsupported)) return;
  const std::string text = Format(Txt(txtOptHyphenationUnsupported), {LanguageName(static_cast<uint32_t>(language))});
  if (TNotification* entry = PostNotification(nkHyphenation, text)) {
    entry->Key = static_cast<uint32_t>(language);
    entry->OptMsgId = kOptMsgHyphUnsupported;
  }
}

}  // namespace

void InstallProofingModuleDownloader() {
  SetProofingModuleDownloader(DownloadFromLink);
  SetProofingQueueDownloader(DownloadNextProofingModule);
  SetHyphUnsupportedNotice(HyphenationUnsupported);
  SetThesaurusModuleOffer(OfferModuleForThesaurus);
}
