// Telling a document's format from its content, never from its name.  The
// tests look at the input the open pipeline read; the zip tests open the
// file as an archive.  Nothing here writes to the file or changes it.
#pragma once
#include <string>
#include <string_view>

#include "document/files/pipeline/DocFormats.h"

class TReaderContext;

// True when the input is of that format; formats above 5 always pass.
bool CheckDocumentFormat(TDocFormat format, TReaderContext& context);
// The first format in the detection order whose test passes, else HTML
// when the input looks like a page and an HTML reader is registered, else
// plain text.  A file with the signature of a compound file or a zip
// archive whose container cannot be read is never text: dfRefused, with
// the context's Damaged set.
TDocFormat DetectDocumentFormat(TReaderContext& context);
// True (and the context's Damaged set) when the input begins with the
// signature of a compound file or a zip archive and that container is cut
// short or damaged, or a member that tells the package's kind is listed
// but cannot be read.
bool HasDamagedContainer(TReaderContext& context);
// True when a file's first bytes look like an HTML page: after a byte order
// mark and white space, a document type or "<html"; "<head", "<body",
// "<meta" or "<title" when the first 4 KB also close a tag or open the
// page's html or body; a comment or XML declaration with "<html" in the
// first 4 KB; or clipboard "HTML Format" data saved to a file.
bool LooksLikeHtml(std::string_view firstBlock);

// The format of a file on its own (previews, batch lists): the file is
// opened for reading only, without a lock, and never changed.  dfRefused
// when it cannot be opened or read.
TDocFormat DetectFileFormat(const std::string& path);

// A Word binary document (Word 97 and later): a compound file whose
// "WordDocument" stream begins with a FIB of a known identifier and nFib
// 101 or more.  Runs once per load; later calls give the stored answer.
bool IsWordBinaryFile(TReaderContext& context);
// A Windows Write document: the identification words, whole 128-byte
// pages, and a page count; or, when the page count is left 0 (as programs
// other than Write leave it), a text end and paragraph and font pages that
// lie inside the file in their order.
bool IsWriHeader(std::string_view bytes);
// A zip whose "[Content_Types].xml" names the main part of a
// WordprocessingML document or template.
bool IsDocxFile(TReaderContext& context);
// A zip whose "mimetype" member is exactly
// "application/vnd.oasis.opendocument.text".
bool IsOdtFile(TReaderContext& context);

// The signature of encrypted documents.
constexpr std::string_view EncryptedSignature = "987D Ttcad";
// Encrypted documents are at least this long (header, check value and one
// byte).
constexpr size_t MinEncryptedSize = 59;
