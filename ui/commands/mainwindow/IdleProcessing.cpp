// The idle handler and the timers of the main window: the deferred work of
// the pending-work flags, the background counts, the timed backups and the
// safe copies.  Every step waits for the user to be idle and stays short.
#include <unistd.h>

#include <algorithm>

#include "document/files/backup/BackupCopies.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/managers/FontManager.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/Startup.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/input/App.h"
#include "ui/commands/mainwindow/BackgroundLayout.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/statusbar/WordCounts.h"

namespace {

// The tick of a pass that is running.
constexpr uint32_t kPassRunning = 0x7FFFFFFF;
// Safeguards wait for this much idleness, or run once a pass has waited
// this long.
constexpr uint32_t kSafeguardIdleMs = 5000;
constexpr uint32_t kSafeguardMaxWaitMs = 60000;
// Word counting runs at most this often.
constexpr uint32_t kCountSliceMs = 50;
// The blink of a reached writing target.
constexpr uint32_t kTargetBlinkMs = 500;
// Sound event of a reached writing target.
constexpr uint32_t kTargetReachedSound = 15000;

uint32_t Since(uint32_t tick) { return (GetTickCount31() - tick) & 0x7FFFFFFF; }

// Sets a flag for the life of the object and clears it on every way out.
class TFlagScope {
 public:
  explicit TFlagScope(int flag) : FFlag(flag) { PendingWork(flag) = 1; }
  ~TFlagScope() { PendingWork(FFlag) = 0; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  int FFlag;
};

// The format a backup of the document is written in: its own when it can
// be written, else RTF.
TDocFormat BackupFormat(const TDoc& doc) {
  if (doc.Format == fmtEncrypted) return doc.Password.empty() ? dfRtf : dfEncrypted;
  const bool writable =
      doc.Format == fmtRtf || doc.Format == fmtDoc || doc.Format == fmtDocx || doc.Format == fmtPlainText;
  return writable && IsSaveFormatAvailable(doc.Format) ? static_cast<TDocFormat>(doc.Format) : dfRtf;
}

bool IsEmptyDocument(TDoc& doc) { return doc.ParCount() <= 1 && doc.GetParLength(0) == 0; }

}  // namespace

void TMainForm::AppIdle() {
  if (!Application || Application->Terminated() || Application->MainForm != this || StartingUp() || HandlingException())
    return;
  if (FirstIdleTick == 0) FirstIdleTick = std::max<uint32_t>(1, GetTickCount31());
  // The interface refresh.
  if (PendingWork(pwUiDirty)) UpdateUi();
  if (Enabled()) PendingWork(pwProgressShown) = 0;
  // Word counts for the status bar and the writing target.
  CountWords();
  // A document another step asked to activate.
  if (DocToActivate) {
    TDoc* doc = DocToActivate;
    DocToActivate = nullptr;
    if (IsOpenDocument(doc)) GetOpenDocumentsService().ActivateDocument(*doc);
  }
  // Files of other copies, one per idle call.
  ServeInstanceRequest();
}

void TMainForm::CountWords() {
  TDoc* doc = GetActiveDoc();
  if (!doc) return;
  const bool targetOpen = doc->WritingTargetAmount > 0 && doc->WritingTargetProgress != kTargetReached;
  constexpr uint32_t kCountFields = (1u << sbCharsNoSpaces) | (1u << sbChars) | (1u << sbWords);
  const bool shown = IsStatusBarVisible() && (FStatusBar->FieldSet & kCountFields);
  if (!targetOpen && !shown) return;
  if (FLastCountSlice != 0 && Since(FLastCountSlice) <= kCountSliceMs) return;
  FLastCountSlice = std::max<uint32_t>(1, GetTickCount31());
  if (!RefreshDocumentCounts(*doc)) return;
  if (UpdateWritingTarget(*doc)) FireSoundEvent(kTargetReachedSound);
  MarkUiDirty();
}

void TMainForm::TimerStep(uint32_t id) {
  if ((Application && Application->Terminated()) || HandlingException() || StartingUp()) return;
  switch (id) {
    case mtMain:
      Safeguards();
      if (PendingWork(pwSaveSettings) && Enabled()) {
        PendingWork(pwSaveSettings) = 0;
        if (LoadSaveOptions.AutoSave >= 1) SaveSettingsAndDictionaries();
      }
      FStatusBar->ZoomRepeat();
      if (TDoc* doc = GetActiveDoc()) {
        // The rest of the pages, so that the status bar shows the real total.
        if (BackgroundLayoutStep(*doc)) MarkUiDirty();
        // Page-dependent fields of the active document once the user rests.
        if (IsUserIdleFor(5000)) doc->FinishPageDependentFields(false);
      }
      break;
    case mtFontCache:
      if (TFontManager* fonts = FontManager()) fonts->TrimSharedFonts(128);
      break;
    case mtSpelling:
      BlinkWritingTarget();
      GetSpellcheckService().BackgroundStep();
      break;
    case mtSpellIcon:
      if (TDoc* doc = GetActiveDoc(); doc && (GeneralOptions.SCFlags & 0x80)) {
        SpellFrame = (SpellFrame + 1) % 6;
        // The running indicator turns while the document is being checked.
        if (doc->SpellState == 5) MarkUiDirty();
      }
      break;
    case mtTicker:
      if (TickerHook) TickerHook();
      break;
    default: break;
  }
}

void TMainForm::BlinkWritingTarget() {
  TDoc* doc = GetActiveDoc();
  if (!doc || doc->WritingTargetAmount < 1 || doc->WritingTargetProgress != kTargetReached) return;
  if (!IsStatusBarVisible() || !FStatusBar->FieldVisible(sbTarget)) return;
  if (Since(FStatusBar->LastBlinkTick) < kTargetBlinkMs) return;
  FStatusBar->LastBlinkTick = GetTickCount31();
  FStatusBar->BlinkPhase = !FStatusBar->BlinkPhase;
  FStatusBar->Invalidate();
}

// ---------------------------------------------------------------- safeguards

void TMainForm::Safeguards() {
  const bool waitedLong = DeferredSafeguardStart != 0 && Since(DeferredSafeguardStart) > kSafeguardMaxWaitMs;
  if (IsUserIdleFor(kSafeguardIdleMs) || waitedLong) {
    TimedBackups();
    SafeCopies();
    DeferredSafeguardStart = 0;
  } else if (DeferredSafeguardStart == 0) {
    DeferredSafeguardStart = std::max<uint32_t>(1, GetTickCount31());
  }
}

void TMainForm::TimedBackups() {
  if (!(LoadSaveOptions.Flags & lsBackups) || PendingWork(pwBackupsRunning)) return;
  TFlagScope running(pwBackupsRunning);
  const int64_t interval =
      static_cast<int64_t>(BackupMinimumInterval(std::clamp(LoadSaveOptions.BackupMinDiff, 0, 16))) * 60;
  std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    TDoc& doc = **it;
    const int64_t now = CurrentUnixTime();
    if (now - doc.LastBackupTime <= interval || !doc.Modified || doc.UndoIndex == doc.BackupUndoIndex) continue;
    if (GetDocumentHost().IsVedovoRuda(doc) && IsEmptyDocument(doc)) continue;
    // The last saved file goes first, then the document as it is now.
    if (!doc.FilePath.empty() && FileExists(doc.FilePath) && BackupFormat(doc) == doc.Format)
      (void)CreateBackupCopy(&doc, std::string(), 0);
    std::string temp;
    int result = srFailed;
    try {
      temp = MakeTempFileNameExt(".tmp");
      TDocSavingOptions options;
      options.FileName = temp;
      options.Format = BackupFormat(doc);
      options.Flags = sfCopy;
      options.Range = MainTextRange(doc);
      doc.WritingBackup = true;
      struct TReset {
        TDoc& Doc;
        ~TReset() { Doc.WritingBackup = false; }
      } reset{doc};
      result = doc.SaveDocument(options);
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception&) {
      result = srFailed;
    }
    if (result != 0) {
      // Tried again one interval later; the user learns that it failed.
      doc.LastBackupTime = CurrentUnixTime();
      if (!temp.empty()) ::unlink(temp.c_str());
      ErrorMsg(Format(Txt(txtBackupCreateError), {doc.GetFilePath()}));
      return;
    }
    (void)CreateBackupCopy(&doc, temp, bcIgnoreInterval | bcMove);
    ::unlink(temp.c_str());
  }
}

void TMainForm::SafeCopies() {
  if (LoadSaveOptions.AutoSave < 1 || PendingWork(pwBackupsRunning)) return;
  if (LastSafeguardPass == kPassRunning ||
      Since(LastSafeguardPass) < static_cast<uint32_t>(LoadSaveOptions.AutoSave) * 60000u)
    return;
  PendingWork(pwSaveSettings) = 1;
  LastSafeguardPass = kPassRunning;
  // The pass ends on every way out, so that a failure never stops it for
  // good.
  struct TEnd {
    uint32_t& Pass;
    ~TEnd() { Pass = std::max<uint32_t>(1, GetTickCount31()); }
  } end{LastSafeguardPass};
  for (TDoc* doc : GetOpenDocumentsService().OpenDocuments()) {
    try {
      doc->WriteSafeCopy();
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception&) {
      // The next pass tries again; the other documents still get theirs.
    }
  }
}
