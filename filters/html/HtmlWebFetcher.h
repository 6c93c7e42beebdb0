// The HTML reader's fetcher of web pictures: an HTTP(S) GET through the
// platform layer (platform/system/WebFetch.h), with the reader's size and
// time limits.  Whether a page may fetch at all is the reader's decision.
#pragma once

// Lends the reader the fetcher (RegisterFilterReaders calls it).
void RegisterHtmlWebFetcher();
