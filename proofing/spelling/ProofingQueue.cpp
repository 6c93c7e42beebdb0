/*
 * Keeps one list of normalised language numbers for the whole program with an index into it,
 * beside a pointer to the function that downloads. A language joins at the end or at the cursor,
 * and taking one moves the cursor past it without erasing it. An entry already taken therefore
 * still counts as present and is not appended again until it is removed.
 */
#include "proofing/spelling/ProofingQueue.h"

#include <algorithm>

#include "foundation/seams/SeamRegistry.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace {

struct TQueue {
  std::vector<int32_t> Languages;
  size_t Cursor = 0;
};

TProofingQueueDownloader gDownloader = nullptr;
KST_SEAM("ProofingQueueDownloader", [] { return gDownloader == nullptr; });

TQueue& Q() {
  static TQueue queue;
  return queue;
}

}  // namespace

void QueueProofingModule(int32_t language) {
  const int32_t n = NormalizeProofingLang(language);
  if (ProofingModuleIndex(n) < 0) return;
  TQueue& q = Q();
  if (std::find(q.Languages.begin(), q.Languages.end(), n) == q.Languages.end()) q.Languages.push_back(n);
}

void RemoveFromProofingDownloadQueue(int32_t language) {
  const int32_t n = NormalizeProofingLang(language);
  TQueue& q = Q();
  const auto it = std::find(q.Languages.begin(), q.Languages.end(), n);
  if (it == q.Languages.end()) return;
  // With A, B, C queued and the cursor at 2, removing A moves the cursor to 1, so C is still next.
  if (static_cast<size_t>(it - q.Languages.begin()) < q.Cursor) --q.Cursor;
  q.Languages.erase(it);
}

void QueueProofingModuleNext(int32_t language) {
  const int32_t n = NormalizeProofingLang(language);
  if (ProofingModuleIndex(n) < 0) return;
  RemoveFromProofingDownloadQueue(n);
  TQueue& q = Q();
  // The cursor is read after the removal, which may have moved it.
  q.Languages.insert(q.Languages.begin() + static_cast<std::ptrdiff_t>(q.Cursor), n);
}

int32_t TakeNextQueuedProofingModule() {
  TQueue& q = Q();
  if (q.Cursor >= q.Languages.size()) return -1;
  return q.Languages[q.Cursor++];
}

const std::vector<int32_t>& ProofingDownloadQueue() { return Q().Languages; }
size_t ProofingDownloadCursor() { return Q().Cursor; }

void ClearProofingDownloadQueue() { Q() = TQueue(); }

void SetProofingQueueDownloader(TProofingQueueDownloader download) { gDownloader = download; }
TProofingQueueDownloader ProofingQueueDownloader() { return gDownloader; }
