// Web addresses: splitting, resolving a relative address against a base,
// and telling whether a text looks like a web or mail address.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The parts of a web address; the marks that separate them are not kept.
struct TURLComponents {
  // "ftp", "http", "https", "mailto" or "file" as written in that list, or
  // the drive letter of a Windows path; empty when none.
  std::string Scheme;
  // After "//" up to the next "/".
  std::string Host;
  // The rest, without its leading "/".
  std::string Path;
  // After ";", "?" and "#".
  std::string Parameters;
  std::string Query;
  std::string Anchor;
  // 1 when the path began with "/".
  uint8_t AbsolutePath = 0;
  // 1 when the scheme is "file".
  uint8_t FileScheme = 0;
};

void ParseUrl(const std::string& text, TURLComponents& components);
// Resolves relative against base; an empty base gives relative, an empty
// relative gives base, a relative address with its own scheme is returned
// as it is.  Dot segments are resolved; parameters and queries inherit as
// in RFC 1808.
void CombineUrl(const std::string& base, const std::string& relative, TURLComponents& components,
                std::string& text);
// Begins with "ftp:", "http:", "https:", "mailto:", "file:" or "www",
// ignoring case.
bool HasUrlScheme(const std::string& text);
// Somewhere before the last character a "." is followed by a digit or by
// two letters.
bool LooksLikeDomain(const std::string& text);
// The part after the last "." is a known top-level domain not written in
// capitals.
bool HasKnownTopLevelDomain(const std::string& text);
bool IsWebAddress(const std::string& text);
// True for an address whose scheme links made from outside data (pasted,
// dropped or read from a page) may keep: http, https, mailto and ftp.
bool IsAllowedLinkAddress(std::string_view address);
// "http://" in front unless the text has a scheme.
std::string EnsureUrlScheme(const std::string& text);
// The text without a leading "file://".
std::string StripFileScheme(const std::string& text);
// The address of an internet shortcut: what follows "URL=" on the first
// line that begins with it; contents are the shortcut's text, or null to
// read the file.  Empty when there is none.
std::string ReadUrlFile(const std::string& path, const std::string* contents = nullptr);
