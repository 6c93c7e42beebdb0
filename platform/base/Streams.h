// Byte streams: the abstract stream, files and memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many were read.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes up to count bytes; returns how many were written.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t p) { Seek(p, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size) = 0;
  // Exactly count bytes or EReadError / EWriteError.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
  // Copies count bytes from source (0: all of source from its start).
  int64_t CopyFrom(TStream& source, int64_t count);
};

// File open modes: one access mode, optionally with one share mode.
enum : uint32_t {
  fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000, fmShareExclusive = 0x0010, fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030, fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

// A file.  Share modes become advisory locks between our own running copies:
// exclusive and deny-write take an exclusive lock, others a shared one when
// reading.  A file that cannot be opened raises EFOpenError (EFCreateError
// for fmCreate).
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, uint32_t mode);
  ~TFileStream() override;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  // Pushes written data to the disk.
  bool Flush();
  const std::string& FileName() const { return FFileName; }
  int Descriptor() const { return FFd; }

 private:
  std::string FFileName;
  int FFd = -1;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void Clear();
  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }
  void LoadFromStream(TStream& s);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& s);
  void SaveToFile(const std::string& fileName);

 private:
  std::vector<uint8_t> FData;
  size_t FPos = 0;
};

// A read-only stream over memory it does not own.
class TPointerStream : public TStream {
 public:
  TPointerStream(const void* data, size_t size) : FData(static_cast<const uint8_t*>(data)), FSize(size) {}
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t) override {}
  int64_t Size() override { return static_cast<int64_t>(FSize); }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// Writes a file safely: the data goes to a new temporary file beside the
// target, is flushed, and then renamed over the target, so a failed save
// never damages the old file.  Raises EFCreateError / EWriteError.
void SaveFileAtomically(const std::string& fileName, const void* data, size_t size);
