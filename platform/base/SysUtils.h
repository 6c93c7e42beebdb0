// Exceptions and text conversions shared by every layer.
#pragma once
#include <exception>
#include <string>
#include <string_view>

// Base of the program's exceptions; the message is UTF-8 text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  std::string Message;
};

// The silent abort: ends an operation without any message.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};
[[noreturn]] void Abort();

class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EConvertError : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
// A block of memory could not be allocated (or its size is out of range).
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// UTF-8 <-> UTF-16.  Malformed input becomes U+FFFD; nothing throws.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);
// True when every byte is below 0x80.
bool IsAscii(std::string_view s);
// Percent-encodes every byte except ASCII letters, digits and the bytes in
// keep ("%" followed by two capital hex digits).
std::string PercentEncode(std::string_view s, std::string_view keep);
// ASCII case mapping (other bytes are kept).
std::string LowerCaseAscii(std::string_view s);
std::string UpperCaseAscii(std::string_view s);
// True when s begins with prefix, ignoring ASCII case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
// The value of a hexadecimal digit, -1 for any other character.
int HexDigitValue(char c);
// s without the blanks and control bytes (up to 0x20) at both ends.
std::string_view TrimControlChars(std::string_view s);
// ASCII case-insensitive equality.
bool SameText(std::string_view a, std::string_view b);
// Unicode of the Windows-1252 bytes 0x80 to 0x9F (0 for the five unassigned).
extern const char16_t kCp1252High[32];
// Windows-1252 bytes to UTF-8 (the fallback for text files without a mark).
std::string Cp1252ToUtf8(std::string_view s);
