// The streamed web download refuses every address that is not https before
// it connects (so nothing here reaches a network), and files hash as SHA-256.
#include "platform/system/HttpStream.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TestSupport.h"

TEST(HttpStreamTest, OnlyHttpsAddressesOpen) {
  for (const char* url :
       {"http://127.0.0.1:9/file", "ftp://127.0.0.1/file", "file:///etc/passwd", "https://", "not an address", ""})
    EXPECT_EQ(OpenHttpStream(url, "agent", 1000), nullptr) << url;
}

TEST(HttpStreamTest, FileSha256) {
  TTempFolders folders;
  const std::string path = folders.Path("abc");
  std::ofstream(path, std::ios::binary) << "abc";
  EXPECT_EQ(FileSha256Hex(path), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(FileSha256Hex(folders.Path("missing")), "");
}
