// The languages whose proofing module is missing, in the order they were
// met, with a cursor: entries before it have been offered to the user,
// entries from it on have not.  The queue lives until the program ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the normalised language unless it is present; a language without
// a proofing module is never queued.
void QueueProofingModule(int32_t language);
// Takes the language out of the queue; when it stood before the cursor the
// cursor moves back by one.
void RemoveFromProofingDownloadQueue(int32_t language);
// Puts the language at the cursor (taken out first), so that it is the
// next one offered.
void QueueProofingModuleNext(int32_t language);
// The language at the cursor, the cursor moved past it; -1 at the end.
int32_t TakeNextQueuedProofingModule();
// The queue and the cursor's index.
const std::vector<int32_t>& ProofingDownloadQueue();
size_t ProofingDownloadCursor();
// Empties the queue (tests).
void ClearProofingDownloadQueue();

// The download of queued modules, which lives in the windows above: with
// noQuestions every entry is taken without asking, otherwise the user is
// asked for each.  True when a module was installed.  None registered:
// modules are never fetched.
using TProofingQueueDownloader = bool (*)(bool noQuestions);
void SetProofingQueueDownloader(TProofingQueueDownloader download);
TProofingQueueDownloader ProofingQueueDownloader();
