// Encrypted documents in the open and save pipelines: the password prompt,
// the passwords remembered for the program run, the check of a whole file
// with a password, the reader and the writer of format 4.
//
// A password is never logged, shown or written to the settings file; the
// documents and the remembered passwords keep it scrambled
// (TEncryptionManager::Scramble), valid only while the program runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/files/security/EncryptionManager.h"

class TDoc;
class TReaderContext;
class TWriterContext;

// ---- The password dialogs
// The dialogs that ask for a password belong to a higher layer, which
// registers them here.  The default answers Cancel: without dialogs no
// encrypted document opens and none is created.
class TPasswordPrompt {
 public:
  virtual ~TPasswordPrompt() = default;
  // The opening dialog: true on OK, with the typed password.  The dialog
  // keeps "ReuseEncPass" bit 0 and, when its box is ticked, the common
  // opening password (SetCommonOpeningPassword).
  virtual bool AskPasswordForOpening(TSecretText& password) = 0;
  // The saving dialog (typed twice, checked with CheckSavingPassword): true
  // on OK.  The dialog keeps "ReuseEncPass" bit 1 and, when its box is
  // ticked, the suggested saving password.
  virtual bool AskPasswordForSaving(TSecretText& password) = 0;
};
class NullPasswordPrompt : public TPasswordPrompt {
 public:
  bool AskPasswordForOpening(TSecretText&) override { return false; }
  bool AskPasswordForSaving(TSecretText&) override { return false; }
};
void SetPasswordPrompt(TPasswordPrompt* prompt);
TPasswordPrompt& GetPasswordPrompt();
bool AskPasswordForOpening(TSecretText& password);
bool AskPasswordForSaving(TSecretText& password);

// What the saving dialog says about its two entries, checked in this order.
enum class TSavingPasswordProblem : uint8_t {
  None,
  Blank,         // the first entry is empty: "This value cannot be blank."
  TooShort,      // fewer than MinSavingPasswordLength characters (both entries cleared)
  NotReentered,  // the second entry is empty (focus on it)
  Mismatch,      // the entries differ, case counts (both entries cleared)
};
constexpr size_t MinSavingPasswordLength = 8;
TSavingPasswordProblem CheckSavingPassword(std::string_view first, std::string_view second);

// ---- Passwords remembered for the program run (never stored)
// The password of one file that the next opening of that file takes
// without asking (the save commands, the preview and batch conversion fill
// it; cancelling clears it).
void SetEncryptionPasswordCash(const std::string& fileName, std::string_view password);
void ClearEncryptionPasswordCash();
// The password tried on every encrypted document when "ReuseEncPass" bit 0
// is set, and the one the saving dialog suggests when bit 1 is set.
void SetCommonOpeningPassword(std::string_view password);
void SetSuggestedSavingPassword(std::string_view password);
TSecretText SuggestedSavingPassword();
// Forgets every remembered password.
void ForgetRememberedPasswords();

// ---- Opening
// Checks a whole encrypted file (header, body and check value) with a
// scrambled password; the check is the only test of the password.  With
// plain, the decrypted RTF is put there when the check succeeds (and wiped
// when it fails).  Any input is safe: a file too short or without the
// signature fails.
bool VerifyEncryptedFile(std::string_view file, std::string_view scrambledPassword, std::string* plain = nullptr);
// The password loop of an opening: a remembered password first, then the
// opening dialog until a password opens the file, asking after each typed
// password that fails whether to try another.  True with the password that
// opened the file scrambled in the document and its RTF in plain.
bool ObtainDocumentPassword(TDoc& doc, std::string_view file, const std::string& fileName, std::string& plain);
// The reader of format 4: asks for the password, checks and decrypts the
// file and reads its RTF.  A cancelled or refused password ends the load
// without an error message (TDoc::LoadCancelled).
bool ReadEncryptedDocument(TReaderContext& context);

// ---- Saving
// The writer of format 4 (files only): the header made for the document's
// password, the RTF encrypted as the output is flushed, and the check
// value.  A document without a password is not written (srFailed).
int WriteEncryptedDocument(TWriterContext& context);
