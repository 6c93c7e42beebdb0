// Progress display of the main window's status bar, as layout code sees it.
// The main window registers the real service at start-up; until then the
// null service shows nothing.
#pragma once
#include <cstdint>

class TProgressService {
 public:
  virtual ~TProgressService() = default;
  // Moves the progress bar to a position (clamped by the bar).
  virtual void SetProgress(int32_t position) = 0;
};

class NullProgressService final : public TProgressService {
 public:
  void SetProgress(int32_t) override {}
};

// The registered service; nullptr puts the null service back.
void RegisterProgressService(TProgressService* service);
TProgressService& GetProgressService();
