// The question what to do with the files of a system folder that moves
// (the user data folder, the backup folder).  The services subsystem
// registers the dialog; until then the question is answered with Cancel.
#pragma once
#include <cstdint>
#include <string>

class TSystemFolderQuestion {
 public:
  virtual ~TSystemFolderQuestion() = default;
  // action in and out: 0 ignore the files, 1 copy them, 2 move them;
  // overwrite: replace files of the same name in the new folder.  False
  // when cancelled (then both stay as they were).
  virtual bool AskSystemFolderMove(int32_t& action, bool& overwrite, const std::string& caption) = 0;
};

class NullSystemFolderQuestion : public TSystemFolderQuestion {
 public:
  bool AskSystemFolderMove(int32_t&, bool&, const std::string&) override { return false; }
};

// Null puts the do-nothing question back.
void RegisterSystemFolderQuestion(TSystemFolderQuestion* question);
TSystemFolderQuestion& GetSystemFolderQuestion();
