// Downloads that are kept only when they match the checksum the update
// list publishes for them (its "[SHA256]" section): language packs and
// proofing modules.  The file arrives under a temporary name beside its
// target and is renamed over the target only once it matches.
#pragma once
#include <cstdint>
#include <string>

#include "services/download/HttpDownload.h"

// The published SHA-256 of a file on the program's web host (its path, as
// the request names it), "" when there is none.  The update list read in
// this run answers; before one was read the list is fetched now (on the
// calling thread, without questions), and its checksums are kept for the
// rest of the run.  listRead, when given, tells whether a list was read
// at all (false: the host could not be reached or sent a damaged list);
// flags: the question flags of DownloadFile for that fetch.
std::string PublishedSha256(const std::string& hostPath, bool* listRead = nullptr, uint32_t flags = dfNoQuestions);
// Forgets the checksums fetched for PublishedSha256 (tests, a new host).
void ForgetPublishedChecksums();

// Fetches the request's file and keeps it at its destination only when it
// matches its published checksum.  Returns drDone, drFailed (also when
// the update list could not be fetched: the host was not reached, and the
// request's questions were asked), drNoChecksum (the list names no
// checksum for the file: nothing was fetched) or drMismatch (the file was
// deleted); on any failure nothing is left at the destination that was not
// there before.
uint8_t DownloadVerifiedFile(const TDownloadRequest& request);
