// Downloads from the program's web host.  The services subsystem registers
// the real downloader at start-up; until then every download fails.
#pragma once
#include <cstdint>
#include <string>

class TDownloadService {
 public:
  virtual ~TDownloadService() = default;
  // Fetches scheme://host/path into the target file.  flags: 1 no
  // questions, 4 progress on the caller's bar, 8 progress in the main
  // window (2 selects none of these).  True only when the file is complete
  // and checked against the hash the update list gives for it; a partial or
  // unchecked file is deleted.
  virtual bool DownloadFile(const std::string& scheme, const std::string& host, const std::string& path,
                            uint32_t flags, const std::string& targetPath) = 0;
};

// The downloader used until the services subsystem registers its own: it
// fetches nothing and answers false.
class TNullDownloadService : public TDownloadService {
 public:
  bool DownloadFile(const std::string&, const std::string&, const std::string&, uint32_t,
                    const std::string&) override {
    return false;
  }
};

TDownloadService& GetDownloadService();
// Registers the downloader (null: back to TNullDownloadService).  The
// service must outlive its registration.
void SetDownloadService(TDownloadService* service);

// The program's web host (a configuration value).
const std::string& ProgramWebHost();
void SetProgramWebHost(const std::string& host);
