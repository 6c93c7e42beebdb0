// The "Standard" sound scheme, fetched from the program's web host when the
// user wants it.
#pragma once
#include <string>

constexpr const char* StandardSchemeName = "Standard.ksn";

// Without force: nothing when the scheme is installed, or when the update
// list gave no checksum to check it against, or when the user says No.
// The file is kept only when its SHA-256 is the one the update list
// gives; it then becomes the scheme, with every event enabled.  True when
// it was installed.
bool DownloadStandardScheme(bool force);
// A downloaded file and the checksum it must have: true when they match;
// otherwise the file is deleted.
bool KeepVerifiedScheme(const std::string& path, const std::string& expectedSha256);
