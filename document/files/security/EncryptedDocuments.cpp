/*
 * Opens and saves password-protected documents by running the RTF reader and writer behind the
 * encryption manager's cipher. When opening, a remembered or typed password is tried by decrypting
 * the whole file and comparing its trailer, and the plaintext reaches the RTF reader only after
 * that match. When saving, the header goes out first, then a cipher attached to the writer context
 * encrypts the RTF as it is flushed, and the check value follows last. Both directions use the one
 * shared manager, whose state moves with each byte, so the steps must keep this order. Between
 * steps, passwords stay scrambled in the document or in the remembered slots.
 */
#include "document/files/security/EncryptedDocuments.h"

#include <algorithm>
#include <cstring>

#include "document/files/pipeline/FormatDetection.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/files/rtf/RtfWriter.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace {

NullPasswordPrompt gNullPrompt;
// Does not own the prompt, so a registered object must outlive its registration. It is never null,
// because SetPasswordPrompt puts the default back for a null argument.
TPasswordPrompt* gPrompt = &gNullPrompt;

// The remembered passwords, scrambled.
struct TRememberedPasswords {
  // This name is stored as given and compared exactly with the file being opened. In the three
  // password fields an empty string means that nothing is remembered.
  std::string CashFileName;
  std::string CashPassword;
  std::string CommonOpening;
  std::string SuggestedSaving;
};
TRememberedPasswords& Remembered() {
  static TRememberedPasswords remembered;
  return remembered;
}

constexpr uint32_t ReuseCommonOpening = 0x01;
constexpr size_t VerifyChunkSize = 16384;

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. The bytes C3
// A9 therefore count as one character.
size_t CharacterCount(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// The old value is wiped first, so password must not be a view into slot. An empty password leaves
// the slot empty, which turns that memory off.
void StoreScrambled(std::string& slot, std::string_view password) {
  WipeString(slot);
  if (!password.empty()) slot = GetEncryptionManager().Scramble(password);
}

// Encrypts flushed output with the manager's body cipher.
class TBodyCipher : public TOutputCipher {
 public:
  void Encrypt(uint8_t* data, size_t count) override { GetEncryptionManager().EncryptBuffer(data, count); }
};

// Puts the writer context's cipher back and forgets the body keys on every
// path out of a write.
class TCipherScope {
 public:
  TCipherScope(TWriterContext& context, TOutputCipher* cipher, int64_t from) : FContext(context) {
    context.Cipher = cipher;
    context.CipherFrom = from;
  }
  ~TCipherScope() {
    FContext.Cipher = nullptr;
    GetEncryptionManager().WipeState();
  }
  TCipherScope(const TCipherScope&) = delete;
  TCipherScope& operator=(const TCipherScope&) = delete;

 private:
  TWriterContext& FContext;
};

}  // namespace

// ---------------------------------------------------------------------------
// The prompt

void SetPasswordPrompt(TPasswordPrompt* prompt) { gPrompt = prompt ? prompt : &gNullPrompt; }
KST_SEAM("PasswordPrompt", [] { return gPrompt == &gNullPrompt; });
TPasswordPrompt& GetPasswordPrompt() { return *gPrompt; }
// A true result guarantees a non-empty password, since OK with an empty entry counts as a cancel.
// ObtainDocumentPassword relies on this, as an empty password in the document means that none is
// set.
bool AskPasswordForOpening(TSecretText& password) {
  password.Clear();
  return gPrompt->AskPasswordForOpening(password) && !password.Empty();
}
bool AskPasswordForSaving(TSecretText& password) {
  password.Clear();
  return gPrompt->AskPasswordForSaving(password) && !password.Empty();
}

// The first failing test decides the answer: seven characters with a different second entry give
// TooShort, not Mismatch. The length is in characters, while the comparison is byte for byte.
TSavingPasswordProblem CheckSavingPassword(std::string_view first, std::string_view second) {
  if (first.empty()) return TSavingPasswordProblem::Blank;
  if (CharacterCount(first) < MinSavingPasswordLength) return TSavingPasswordProblem::TooShort;
  if (second.empty()) return TSavingPasswordProblem::NotReentered;
  if (first != second) return TSavingPasswordProblem::Mismatch;
  return TSavingPasswordProblem::None;
}

// ---------------------------------------------------------------------------
// Remembered passwords

void SetEncryptionPasswordCash(const std::string& fileName, std::string_view password) {
  Remembered().CashFileName = fileName;
  StoreScrambled(Remembered().CashPassword, password);
}

void ClearEncryptionPasswordCash() {
  Remembered().CashFileName.clear();
  WipeString(Remembered().CashPassword);
}

void SetCommonOpeningPassword(std::string_view password) { StoreScrambled(Remembered().CommonOpening, password); }
void SetSuggestedSavingPassword(std::string_view password) { StoreScrambled(Remembered().SuggestedSaving, password); }

TSecretText SuggestedSavingPassword() {
  if (Remembered().SuggestedSaving.empty()) return TSecretText();
  return GetEncryptionManager().Unscramble(Remembered().SuggestedSaving);
}

void ForgetRememberedPasswords() {
  ClearEncryptionPasswordCash();
  WipeString(Remembered().CommonOpening);
  WipeString(Remembered().SuggestedSaving);
}

// ---------------------------------------------------------------------------
// Opening

bool VerifyEncryptedFile(std::string_view file, std::string_view scrambledPassword, std::string* plain) {
  // Wiped before any early return, so that a failed call cannot leave an earlier document's text
  // with the caller.
  if (plain) WipeString(*plain);
  // Short files must leave here: the unsigned subtractions below need at least 42 + 16 = 58 bytes,
  // or they would wrap around.
  if (file.size() < MinEncryptedSize || file.substr(0, EncryptedSignature.size()) != EncryptedSignature) return false;
  TEncryptionManager& m = GetEncryptionManager();
  TMainWindowService& progress = GetMainWindowService();
  progress.BeginProgress(static_cast<int32_t>(std::min<size_t>(file.size(), INT32_MAX)), Txt(txtEncCrcCheck));
  {
    // The inner block ends the life of the readable password as soon as the body cipher is keyed.
    const TSecretText password = m.Unscramble(scrambledPassword);
    m.ReadEncryptionHeader(reinterpret_cast<const uint8_t*>(file.data()), password.View());
  }
  const size_t bodyEnd = file.size() - EncryptionCheckSize;
  // Reserving the full size keeps the string from growing, which would leave pieces of plaintext
  // behind in released memory.
  if (plain) plain->reserve(bodyEnd - EncryptionHeaderSize);
  uint8_t chunk[VerifyChunkSize];
  // The chunk is a writable copy, because decryption works in place and the file is a read-only
  // view. Chunk borders do not affect the result, as the cipher states run on between calls: a
  // file of 20058 bytes has a body of 20000, decrypted as 16384 and then 3616.
  for (size_t at = EncryptionHeaderSize; at < bodyEnd;) {
    const size_t n = std::min(VerifyChunkSize, bodyEnd - at);
    std::memcpy(chunk, file.data() + at, n);
    m.DecryptBuffer(chunk, n);
    if (plain) plain->append(reinterpret_cast<const char*>(chunk), n);
    at += n;
    progress.SetProgress(static_cast<int32_t>(std::min<size_t>(at, INT32_MAX)));
  }
  WipeBytes(chunk, sizeof chunk);
  // The trailer: the hash of the plaintext's accumulator, encrypted after
  // the body.
  const TDigest expected = m.CheckValue();
  uint8_t check[EncryptionCheckSize];
  std::memcpy(check, file.data() + bodyEnd, EncryptionCheckSize);
  m.DecryptBuffer(check, EncryptionCheckSize);
  const bool ok = std::memcmp(check, expected.data(), EncryptionCheckSize) == 0;
  m.WipeState();
  progress.EndProgress(ok);
  if (!ok && plain) WipeString(*plain);
  return ok;
}

bool ObtainDocumentPassword(TDoc& doc, std::string_view file, const std::string& fileName, std::string& plain) {
  TRememberedPasswords& r = Remembered();
  bool remembered = false;
  // A password already in the document is tried first and is treated like a typed one if it fails.
  // Otherwise the password kept for this file name wins over the common one, and only one of the
  // two is tried. Whenever this function returns false, the document's password is empty.
  if (DocFiles(doc).Password.empty()) {
    if (!r.CashPassword.empty() && !fileName.empty() && fileName == r.CashFileName) {
      DocFiles(doc).Password = r.CashPassword;
      remembered = true;
    } else if ((LoadSaveOptions.ReuseEncPass & ReuseCommonOpening) && !r.CommonOpening.empty()) {
      DocFiles(doc).Password = r.CommonOpening;
      remembered = true;
    }
  }
  for (;;) {
    if (DocFiles(doc).Password.empty()) {
      TSecretText typed;
      if (!AskPasswordForOpening(typed)) return false;
      DocFiles(doc).Password = GetEncryptionManager().Scramble(typed.View());
      remembered = false;
    }
    if (VerifyEncryptedFile(file, DocFiles(doc).Password, &plain)) return true;
    // A remembered password that fails leads straight to the dialog.
    if (!remembered && ShowMessageBox(Txt(txtEncIncorrectPassword), mkConfirm, mbYesNo) != idYes) {
      WipeString(DocFiles(doc).Password);
      return false;
    }
    // Emptying the password is what sends the next pass to the dialog; otherwise the same one
    // would be tried again.
    WipeString(DocFiles(doc).Password);
    remembered = false;
  }
}

bool ReadEncryptedDocument(TReaderContext& context) {
  TDoc& doc = context.Doc;
  // Without options the name is empty, and the password kept for a single file is then not
  // considered.
  const std::string name = context.Options ? context.Options->FileName : std::string();
  std::string plain;
  if (!ObtainDocumentPassword(doc, context.Input(), name, plain)) {
    DocFiles(doc).LoadCancelled = true;
    return false;
  }
  context.ReplaceInput(plain);
  WipeString(plain);
  try {
    return ReadRtf(context);
  } catch (...) {
    // An exception while reading the RTF becomes a plain failure. LoadCancelled is not set here,
    // which keeps it apart from a refused password.
    return false;
  }
}

// ---------------------------------------------------------------------------
// Saving

int WriteEncryptedDocument(TWriterContext& context) {
  TDoc& doc = context.Doc;
  if (context.Options.Destination != sdFile || DocFiles(doc).Password.empty()) return srFailed;
  TEncryptionManager& m = GetEncryptionManager();
  uint8_t header[EncryptionHeaderSize];
  try {
    const TSecretText password = m.Unscramble(DocFiles(doc).Password);
    m.WriteEncryptionHeader(header, password.View(), !DocFiles(doc).WritingSafeCopy);
  } catch (const Exception&) {
    // No output has been written by this function at this point.
    return srFailed;
  }
  // The pictures of an encrypted document never stay readable on disk.
  DocObjects(doc).MakePicturesPrivate();
  // Written before the cipher is attached: the keys inside are already encrypted, and the
  // signature must stay readable.
  context.OutputWriteBytes(header, sizeof header);
  TBodyCipher cipher;
  // Encryption starts after the bytes already written plus those still buffered, so a header
  // waiting in the buffer is not encrypted again. The scope is declared after the cipher and so
  // ends first, detaching the pointer before the cipher object goes away.
  const TCipherScope scope(context, &cipher, context.Written + static_cast<int64_t>(context.Pending));
  const int result = WriteRtf(context);
  if (result != srWritten) return result;
  try {
    // This flush sends the last RTF bytes through the cipher, and so into the accumulator, before
    // the check value is computed. The second flush must also happen while the scope lives,
    // because the trailer has to be encrypted with the continuing states.
    context.OutputFlush();
    const TDigest check = m.CheckValue();
    context.OutputWriteBytes(check.data(), check.size());
    context.OutputFlush();
  } catch (const Exception&) {
    return srFailed;
  }
  return srWritten;
}
