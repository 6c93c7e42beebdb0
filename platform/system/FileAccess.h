// Opening a document file the way the open pipeline needs it: with a share
// mode (advisory locks between our own running copies, see TFileStream) and,
// when it fails, the reason, so that the caller can ask the right question.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class TFileStream;

enum class TFileOpenResult : uint8_t {
  Opened,
  // Another copy holds the file with a share mode that excludes ours.
  SharingViolation,
  // The permissions (or a read-only or immutable file system) refuse the
  // access asked for.
  AccessDenied,
  // Missing, a folder, or any other failure.
  Failed,
};

// Opens a regular file with a TFileStream mode (fmOpenRead or
// fmOpenReadWrite with a share mode); out holds the stream when the result
// is Opened.
TFileOpenResult OpenFileShared(const std::string& path, uint32_t mode, std::unique_ptr<TFileStream>& out);

// Copies a file's bytes into a file that the caller created (a temporary
// file made exclusively); a link at the target is not followed.  False on
// any failure, the target then emptied.
bool CopyFileInto(const std::string& from, const std::string& to);

// A file that can be read now without waiting: it exists, is a regular file
// (a FIFO, a device or a folder is never opened for reading) and no other
// running copy holds it locked against readers.
bool IsReadableRegularFile(const std::string& path);
