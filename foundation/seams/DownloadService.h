// Downloads from the program's web host.  The services subsystem registers
// the real downloader at start-up; until then every download fails.
#pragma once
#include <cstdint>
#include <string>

// What a checked download came to.
enum : uint8_t {
  drDone = 0,        // the file is complete and matches its published checksum
  drFailed = 1,      // the transfer failed or was cancelled
  drNoChecksum = 2,  // no checksum is published for the file: nothing was fetched
  drMismatch = 3,    // the file did not match its checksum and was deleted
};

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
  // The same with the reason of a failure (dr...).  The file is written
  // under a temporary name beside the target and renamed only once it
  // matches, so a failure never touches a file already at the target.
  virtual uint8_t DownloadChecked(const std::string& scheme, const std::string& host, const std::string& path,
                                  uint32_t flags, const std::string& targetPath) {
    return DownloadFile(scheme, host, path, flags, targetPath) ? drDone : drFailed;
  }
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
