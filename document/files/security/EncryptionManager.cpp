/*
 * Derives keys from passwords, encrypts and decrypts document bodies, and scrambles passwords held
 * in memory. Writing or reading a header keys FA and FB twice: with the password's key to process
 * the 32 stored key bytes, then with those bytes for the body. The buffer calls continue from
 * there and XOR the plaintext into an accumulator, which CheckValue hashes. Since each byte
 * changes the state used for the next, data must pass in file order after a header call, and
 * WipeState ends the run. Hashing and scrambling work on local cipher instances and leave FA and
 * FB alone.
 */
#include "document/files/security/EncryptionManager.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "document/files/pipeline/FormatDetection.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"

namespace {

// This count and the extra hash steps below are part of the file format: changing either gives
// different keys, and existing files would no longer open.
constexpr int PasswordKeyRounds = 2048;
constexpr int HashExtraSteps = 160;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make one byte: "1F" gives 1 * 16 + 15 = 31. A bad digit ends the parse with earlier
// bytes already stored, so key is meaningful only when the result is true.
bool ParseHashKey(std::string_view hex, std::array<uint8_t, 16>& key) {
  if (hex.size() != 32) return false;
  for (size_t i = 0; i < 16; ++i) {
    const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

// The password's UTF-8 bytes, cut after MaxPasswordLength characters.
std::string_view CutPassword(std::string_view password) {
  size_t characters = 0;
  for (size_t i = 0; i < password.size(); ++i) {
    if ((static_cast<uint8_t>(password[i]) & 0xC0) == 0x80) continue;
    // The test sees the count before it is raised, so the cut falls at the first byte of character
    // 65. A password of exactly 64 characters passes whole, and no character is split.
    if (characters++ == MaxPasswordLength) return password.substr(0, i);
  }
  return password;
}

}  // namespace

// ---------------------------------------------------------------------------
// Secrets

void WipeBytes(void* data, size_t count) {
  if (data && count) ::explicit_bzero(data, count);
}

void WipeString(std::string& text) {
  // Covers the capacity rather than the size, so that remains of an earlier, longer text are
  // overwritten too.
  WipeBytes(text.data(), text.capacity());
  text.clear();
}

TSecretText& TSecretText::operator=(TSecretText&& other) noexcept {
  // Without this test a self-move would wipe the text it is meant to keep.
  if (this != &other) {
    Clear();
    FText = std::move(other.FText);
  }
  return *this;
}

void TSecretText::Assign(std::string_view text) {
  // The old text is wiped before the new one is read, so text must not be a view into this object.
  Clear();
  // Room for the whole text at once, so no copy is left behind by growth.
  FText.reserve(text.size());
  FText.assign(text);
}

void TSecretText::Clear() { WipeString(FText); }

void FillRandomBytes(void* data, size_t count) {
  auto* p = static_cast<uint8_t*>(data);
  while (count > 0) {
    // The call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // advances by what arrived and retries on EINTR.
    const ssize_t n = ::getrandom(p, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EOutOfResources(std::string("The system's random generator failed: ") + std::strerror(errno));
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
}

// ---------------------------------------------------------------------------
// PC1

void TPc1::SetKey(const uint8_t* key) {
  std::memcpy(Key, key, sizeof Key);
  // Both sides must start from the same running words, or the same key would give different
  // keystreams.
  Sum = 0;
  Multiplier = 0;
}

// Advances Sum and Multiplier but leaves Key alone; the caller mixes a byte into Key afterwards.
// The casts to 16 bits are part of the algorithm, since the sums and products must wrap at 65536.
uint8_t TPc1::NextKeystreamByte() {
  // Eight chained 16-bit words of the key, each mixed into the running
  // words; the XOR of the eight results gives the byte.
  uint16_t words[8];
  uint16_t inter = 0;
  for (int i = 0; i < 8; ++i) {
    const uint16_t word = static_cast<uint16_t>((Key[2 * i] << 8) | Key[2 * i + 1]);
    // From the second word on, this chains with the previous entry after line-by-line mixing has
    // replaced it, not with the raw key word.
    words[i] = i == 0 ? word : static_cast<uint16_t>(words[i - 1] ^ word);
    const uint32_t a = words[i];
    const uint32_t carried = static_cast<uint16_t>((Sum + i) * 0x4E35u);
    const uint16_t cx = static_cast<uint16_t>(carried + static_cast<uint16_t>(0x015Au * a));
    const uint16_t dx = static_cast<uint16_t>(cx + Multiplier);
    // Updated only after dx has used the value from the previous step; swapping the two would
    // change the keystream.
    Multiplier = static_cast<uint16_t>(0x015Au * a);
    words[i] = static_cast<uint16_t>(a * 0x4E35u + 1);
    Sum = dx;
    inter ^= static_cast<uint16_t>(words[i] ^ dx);
  }
  // Folds the two halves into one byte: 0xAB12 gives 0xAB ^ 0x12 = 0xB9.
  return static_cast<uint8_t>((inter >> 8) ^ (inter & 0xFF));
}

uint8_t TPc1::Encrypt(uint8_t plain) {
  // The keystream byte is drawn before the plaintext changes the key. Decrypt keeps the same order
  // and mixes in the recovered plaintext, not the cipher byte, so both sides hold equal keys after
  // each byte.
  const uint8_t k = NextKeystreamByte();
  for (uint8_t& b : Key) b ^= plain;
  return static_cast<uint8_t>(plain ^ k);
}

uint8_t TPc1::Decrypt(uint8_t cipher) {
  const uint8_t plain = static_cast<uint8_t>(cipher ^ NextKeystreamByte());
  for (uint8_t& b : Key) b ^= plain;
  return plain;
}

void TPc1::Wipe() {
  WipeBytes(Key, sizeof Key);
  Sum = Multiplier = 0;
}

// ---------------------------------------------------------------------------
// Hash key

std::array<uint8_t, 16> CurrentEncryptionHashKey() {
  std::array<uint8_t, 16> key{};
  // The fallback starts again at the first byte, over anything a half-read setting left. The hash
  // key enters each password key and check value, so a file must be opened under the hash key it
  // was saved with.
  if (!ParseHashKey(LoadSaveOptions.EncHashKey, key)) ParseHashKey(DefaultEncHashKey, key);
  return key;
}

// ---------------------------------------------------------------------------
// TEncryptionManager

TEncryptionManager::TEncryptionManager() { FillRandomBytes(FRunKey, sizeof FRunKey); }

TEncryptionManager::~TEncryptionManager() {
  WipeState();
  WipeBytes(FRunKey, sizeof FRunKey);
  WipeBytes(FPool, sizeof FPool);
}

void TEncryptionManager::AddEntropy(uint16_t value) {
  // Folds both halves of the value and the low byte of the tick count into one pool byte. For
  // 0x1234 the value's share is 0x34 ^ 0x12 = 0x26.
  FPool[FPoolIndex] ^= static_cast<uint8_t>((value & 0xFF) ^ (value >> 8) ^ (GetTickCount() & 0xFF));
  FPoolIndex = (FPoolIndex + 1) % 32;
  ++FEntropyCount;
}

TDigest TEncryptionManager::HashPassword(const void* data, size_t count) const {
  const std::array<uint8_t, 16> hashKey = CurrentEncryptionHashKey();
  TPc1 a;
  a.SetKey(hashKey.data());
  TDigest out{};
  size_t c = 0;
  // Takes b by value on purpose: in the extra steps it is the old out[c], which the first
  // statement overwrites before b is mixed into the key.
  auto step = [&](uint8_t b) {
    out[c] = a.NextKeystreamByte();
    for (uint8_t& k : a.Key) k ^= b;
    c = (c + 1) % 16;
  };
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < count; ++i) step(bytes[i]);
  // With 160 steps over 16 positions, each digest byte is replaced ten more times after the last
  // input byte. Even empty input gives a full digest.
  for (int i = 0; i < HashExtraSteps; ++i) step(out[c]);
  a.Wipe();
  return out;
}

TDigest TEncryptionManager::PasswordKey(std::string_view password, bool progress) const {
  const std::string_view cut = CutPassword(password);
  if (progress) GetMainWindowService().BeginProgress(PasswordKeyRounds, Txt(txtEncInitializing));
  TDigest digest = HashPassword(cut.data(), cut.size());
  for (int round = 0; round < PasswordKeyRounds; ++round) {
    const TDigest next = HashPassword(digest.data(), digest.size());
    digest = next;
    // Reports after rounds 128, 256 and so on up to 2048, which makes 16 updates.
    if (progress && (round & 127) == 127) GetMainWindowService().SetProgress(round + 1);
  }
  if (progress) GetMainWindowService().EndProgress(false);
  return digest;
}

void TEncryptionManager::ResetAccumulator() {
  WipeBytes(FAccumulator, sizeof FAccumulator);
  FAccumulatorIndex = 0;
}

void TEncryptionManager::WriteEncryptionHeader(uint8_t (&header)[EncryptionHeaderSize], std::string_view password,
                                               bool progress) {
  std::memcpy(header, EncryptedSignature.data(), EncryptedSignature.size());
  // New body keys for every header from the random generator, with the
  // pool of user input folded in (it can only add to the generator's bytes).
  uint8_t keys[32];
  FillRandomBytes(keys, sizeof keys);
  for (size_t i = 0; i < sizeof keys; ++i) keys[i] ^= FPool[i % sizeof FPool];
  TDigest passwordKey = PasswordKey(password, progress);
  FA.SetKey(passwordKey.data());
  FB.SetKey(passwordKey.data());
  WipeBytes(passwordKey.data(), passwordKey.size());
  std::memcpy(header + 10, keys, 32);
  // Encrypts the copy in the header under the password's key; the readable keys are still needed
  // to key the body cipher below.
  EncryptBuffer(header + 10, 32);
  FA.SetKey(keys);
  FB.SetKey(keys + 16);
  WipeBytes(keys, sizeof keys);
  // Encrypting the keys also fed the accumulator. Resetting it makes the check value cover only
  // what follows the header, and ReadEncryptionHeader must do the same.
  ResetAccumulator();
}

// Expects 42 readable bytes and cannot report a wrong password: that merely yields wrong body
// keys, which show up when the check value is compared.
void TEncryptionManager::ReadEncryptionHeader(const uint8_t* header, std::string_view password) {
  TDigest passwordKey = PasswordKey(password, false);
  FA.SetKey(passwordKey.data());
  FB.SetKey(passwordKey.data());
  WipeBytes(passwordKey.data(), passwordKey.size());
  uint8_t keys[32];
  std::memcpy(keys, header + 10, 32);
  DecryptBuffer(keys, 32);
  FA.SetKey(keys);
  FB.SetKey(keys + 16);
  WipeBytes(keys, sizeof keys);
  ResetAccumulator();
}

void TEncryptionManager::EncryptBuffer(uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Must come before the encryption, which overwrites the plaintext in place. Bytes 0, 16, 32
    // and so on of the body share slot 0.
    FAccumulator[FAccumulatorIndex] ^= data[i];
    FAccumulatorIndex = (FAccumulatorIndex + 1) % 16;
    data[i] = FB.Encrypt(FA.Encrypt(data[i]));
  }
}

void TEncryptionManager::DecryptBuffer(uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Undoes the two layers in reverse order, FB first. The accumulator takes the byte afterwards,
    // once it is plaintext again.
    data[i] = FA.Decrypt(FB.Decrypt(data[i]));
    FAccumulator[FAccumulatorIndex] ^= data[i];
    FAccumulatorIndex = (FAccumulatorIndex + 1) % 16;
  }
}

// Leaves the accumulator and both cipher states unchanged, so the caller can continue with the
// trailer.
TDigest TEncryptionManager::CheckValue() const { return HashPassword(FAccumulator, sizeof FAccumulator); }

namespace {

// Runs a text through two instances keyed with the run's keys: the body
// cipher stays as it is, and the keys do not depend on any setting.
std::string RunScrambler(const uint8_t* runKey, std::string_view text, bool scramble) {
  // Starting afresh for each text lets scrambled passwords be recovered in any order. The output
  // has the input's length, so an empty text stays empty and callers can test for that without
  // unscrambling.
  TPc1 a, b;
  a.SetKey(runKey);
  b.SetKey(runKey + 16);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const uint8_t byte = static_cast<uint8_t>(c);
    out.push_back(static_cast<char>(scramble ? b.Encrypt(a.Encrypt(byte)) : a.Decrypt(b.Decrypt(byte))));
  }
  a.Wipe();
  b.Wipe();
  return out;
}

}  // namespace

std::string TEncryptionManager::Scramble(std::string_view text) const { return RunScrambler(FRunKey, text, true); }

TSecretText TEncryptionManager::Unscramble(std::string_view scrambled) const {
  std::string plain = RunScrambler(FRunKey, scrambled, false);
  TSecretText result(plain);
  WipeString(plain);
  return result;
}

// The cipher needs a new header call after this. The run key is kept, so scrambled passwords
// remain readable to the program.
void TEncryptionManager::WipeState() {
  FA.Wipe();
  FB.Wipe();
  ResetAccumulator();
}

TEncryptionManager& GetEncryptionManager() {
  static std::unique_ptr<TEncryptionManager> manager = std::make_unique<TEncryptionManager>();
  return *manager;
}
