#include <gtest/gtest.h>

#include <string>

#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// A create that another holder's lock refuses leaves that holder's file as
// it was; once the holder lets go the create empties the file.
TEST(FileStream, ARefusedCreateLeavesTheOtherFilesBytes) {
  TTempFolders folders;
  const std::string path = folders.Path("held.txt");
  WriteFileBytes(path, "the other holder's text");
  {
    TFileStream holder(path, fmOpenReadWrite | fmShareExclusive);
    EXPECT_THROW(TFileStream(path, fmCreate), EFCreateError);
    EXPECT_EQ(ReadFileBytes(path), "the other holder's text");
    char b[3] = {};
    holder.ReadBuffer(b, 3);
    EXPECT_EQ(std::string(b, 3), "the");
  }
  {
    TFileStream created(path, fmCreate);
    EXPECT_EQ(created.Size(), 0);
    created.WriteBuffer("new", 3);
  }
  EXPECT_EQ(ReadFileBytes(path), "new");
}

}  // namespace
