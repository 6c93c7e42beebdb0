// The cipher of encrypted documents.  An encrypted file holds a 42-byte
// header (a 10-byte signature in the clear and two 16-byte body keys
// encrypted with a key made from the password), the document's RTF
// encrypted with the body keys, and a 16-byte check value: the password
// hash of the XOR of all plaintext bytes, encrypted after the RTF.  The
// cipher is PC1 with a 128-bit key, two instances chained; the password
// hash is built on PC1 and stretched over 2048 rounds.
//
// Every body key and every in-memory scrambling key comes from the
// operating system's random generator, so two saves never share a key
// stream.  Passwords live in TSecretText, which wipes its bytes when it
// changes or goes away; the documents keep them only scrambled.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t EncryptionHeaderSize = 42;
constexpr size_t EncryptionCheckSize = 16;
// Passwords longer than this (in characters) are cut.
constexpr size_t MaxPasswordLength = 64;

using TDigest = std::array<uint8_t, 16>;

// Overwrites memory with zero bytes in a way the compiler keeps.
void WipeBytes(void* data, size_t count);

// A password or other secret text: its bytes are wiped when it is cleared,
// assigned or destroyed.  It is never copied implicitly.
class TSecretText {
 public:
  TSecretText() = default;
  explicit TSecretText(std::string_view text) { Assign(text); }
  ~TSecretText() { Clear(); }
  TSecretText(const TSecretText&) = delete;
  TSecretText& operator=(const TSecretText&) = delete;
  TSecretText(TSecretText&& other) noexcept : FText(std::move(other.FText)) {}
  TSecretText& operator=(TSecretText&& other) noexcept;
  void Assign(std::string_view text);
  void Clear();
  bool Empty() const { return FText.empty(); }
  size_t Size() const { return FText.size(); }
  std::string_view View() const { return FText; }

 private:
  std::string FText;
};

// Wipes a string's bytes and empties it.
void WipeString(std::string& text);

// Fills the bytes from the operating system's random generator; throws
// EOutOfResources when it cannot.
void FillRandomBytes(void* data, size_t count);

// One PC1 instance: a 16-byte key and the two running words of its
// keystream step.
struct TPc1 {
  uint8_t Key[16] = {};
  uint16_t Sum = 0;         // the sum word
  uint16_t Multiplier = 0;  // the carried multiplier word
  void SetKey(const uint8_t* key);
  uint8_t NextKeystreamByte();
  uint8_t Encrypt(uint8_t plain);
  uint8_t Decrypt(uint8_t cipher);
  void Wipe();
};

class TEncryptionManager {
 public:
  TEncryptionManager();
  ~TEncryptionManager();
  TEncryptionManager(const TEncryptionManager&) = delete;
  TEncryptionManager& operator=(const TEncryptionManager&) = delete;

  // Mixes a value of user input (a key, a pointer position) into the
  // entropy pool.  The keys do not depend on the pool alone: new body keys
  // are the random generator's bytes with the pool folded in, so it only
  // adds to what the generator gives.
  void AddEntropy(uint16_t value);
  // How many values were mixed in so far (for the tests of the input that
  // feeds the pool).
  uint32_t EntropyCount() const { return FEntropyCount; }

  // The password hash of some bytes (with the hash key of the settings).
  TDigest HashPassword(const void* data, size_t count) const;
  // The key made from a password: its hash, then 2048 hashes of the hash.
  // With progress the status bar shows the rounds.
  TDigest PasswordKey(std::string_view password, bool progress) const;

  // Makes a new header for the password, with new random body keys, and
  // keys the body cipher with them.
  void WriteEncryptionHeader(uint8_t (&header)[EncryptionHeaderSize], std::string_view password, bool progress);
  // Keys the body cipher from a header read from a file and the password.
  // The header's signature is not checked here (detection did).
  void ReadEncryptionHeader(const uint8_t* header, std::string_view password);
  // In place, continuing the running states; the plaintext goes into the
  // check accumulator.
  void EncryptBuffer(uint8_t* data, size_t count);
  void DecryptBuffer(uint8_t* data, size_t count);
  // The check value of the plaintext so far (the hash of the accumulator).
  TDigest CheckValue() const;

  // Scrambling of passwords kept in memory, with a key that exists only
  // while the program runs.  It does not touch the body cipher.
  std::string Scramble(std::string_view text) const;
  TSecretText Unscramble(std::string_view scrambled) const;

  // Forgets the body keys and states (after a load or save).
  void WipeState();

 private:
  void ResetAccumulator();
  TPc1 FA, FB;
  uint8_t FAccumulator[16] = {};
  int32_t FAccumulatorIndex = 0;
  uint8_t FPool[32] = {};
  int32_t FPoolIndex = 0;
  uint32_t FEntropyCount = 0;
  // The scrambling keys of this run (one for each instance).
  uint8_t FRunKey[32] = {};
};

// The single manager, created on first use.
TEncryptionManager& GetEncryptionManager();

// The hash key in use: the setting "EncHashKey" when it holds 32
// hexadecimal digits, else its default.
std::array<uint8_t, 16> CurrentEncryptionHashKey();
