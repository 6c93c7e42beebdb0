/*
 * Chooses the function that reads a document format: a reader registered at run time wins over the
 * built-in choice, and removing it brings the built-in one back.
 */
#include "document/files/pipeline/ReaderTable.h"

#include <map>

#include "document/files/plaintext/PlainTextReader.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/files/security/EncryptedDocuments.h"

namespace {

// Created on first use, so it exists whenever a registration comes.
std::map<TDocFormat, TDocumentReader>& Readers() {
  static std::map<TDocFormat, TDocumentReader> readers;
  return readers;
}

bool ReadRtfDocument(TReaderContext& context) {
  // An exception counts as a failed read and does not reach the caller.
  try {
    return ReadRtf(context);
  } catch (...) {
    return false;
  }
}

}  // namespace

void RegisterDocumentReader(TDocFormat format, TDocumentReader reader) {
  if (reader) {
    Readers()[format] = reader;
  } else {
    Readers().erase(format);
  }
}

TDocumentReader DocumentReaderOf(TDocFormat format) {
  if (const auto it = Readers().find(format); it != Readers().end()) return it->second;
  switch (format) {
    case dfRtf: return ReadRtfDocument;
    case dfEncrypted: return ReadEncryptedDocument;
    case dfDoc:
    case dfDocx:
    case dfOdt:
    case dfWri:
    case dfHtml: return nullptr;
    default: return ReadPlainText;
  }
}

void ResetDocumentReaders() { Readers().clear(); }
