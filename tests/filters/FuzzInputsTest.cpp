// The RTF, XML and Word binary fuzz targets' seed files and every input that once
// crashed one of those readers, replayed as the targets run them: each
// reads, or fails with the reader's own errors, never with a crash or
// another error.  The seeds are sound and must read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/Document.h"
#include "filters/doc/WordReader.h"
#include "filters/xml/XML.h"
#include "foundation/core/BoundedReader.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

bool ReplayRtf(const std::string& bytes) {
  TDoc doc;
  TReaderContext context(doc, bytes);
  return ReadRtf(context);
}

bool ReplayXml(const std::string& bytes) {
  CreateXmlAttributeStore();
  bool read = false;
  try {
    TXML* root = ParseXml(bytes);
    if (root) {
      std::string written;
      WriteXmlTree(root, written);
      ReleaseXmlTree(root);
    }
    read = true;
  } catch (const EBadInput&) {
  }
  FreeXmlAttributeStore();
  return read;
}

// An encrypted document tells the user; the script answers.
bool ReplayDoc(const std::string& bytes) {
  TDoc doc;
  TReaderContext context(doc, bytes);
  TMessageBoxScript::Instance().Begin();
  const bool read = ReadWordDoc(context);
  TMessageBoxScript::Instance().End();
  return read;
}

struct TReader {
  const char* Name;
  bool (*Replay)(const std::string& bytes);
};
const TReader kReaders[] = {{"rtf", ReplayRtf}, {"xml", ReplayXml}, {"doc", ReplayDoc}};

TEST(FuzzInputs, EverySeedReads) {
  for (const TReader& r : kReaders) {
    const std::vector<std::string> seeds = FilesInFolder(SourceDir() + "/tools/fuzz/seeds/" + r.Name);
    EXPECT_FALSE(seeds.empty()) << "no seeds for " << r.Name;
    for (const std::string& f : seeds) {
      bool read = false;
      EXPECT_NO_THROW(read = r.Replay(ReadFileBytes(f))) << f;
      EXPECT_TRUE(read) << f;
    }
  }
}

TEST(FuzzInputs, InputsThatOnceCrashedAReaderReadOrFailCleanly) {
  for (const TReader& r : kReaders)
    for (const std::string& f : FilesInFolder(SourceDir() + "/tools/fuzz/crashes/" + r.Name))
      EXPECT_NO_THROW(r.Replay(ReadFileBytes(f))) << f;
}

}  // namespace
