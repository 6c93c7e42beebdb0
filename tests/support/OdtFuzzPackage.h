// The package the OpenDocument fuzz target reads: its input split at the
// first "<!--styles-->" into "content.xml" and "styles.xml", stored with
// the "mimetype" member.  The replay test of the fuzz inputs builds the
// same package.
#pragma once
#include <string>
#include <string_view>

#include "tests/support/TestZip.h"

inline std::string OdtFuzzPackage(std::string_view input) {
  static constexpr std::string_view kSplit = "<!--styles-->";
  const size_t split = input.find(kSplit);
  TTestZip zip;
  zip.Add("mimetype", "application/vnd.oasis.opendocument.text", false);
  zip.Add("content.xml", std::string(input.substr(0, split)), false);
  if (split != std::string_view::npos) zip.Add("styles.xml", std::string(input.substr(split + kSplit.size())), false);
  return zip.Bytes();
}
