/*
 * Checks how file paths are stored so that they still work after the user data folder or a
 * removable medium has moved. EncodePortablePath writes "%" for the user data folder and "%%" for
 * the medium, DecodePortablePath puts the current locations back, and ExpandDriveLetter repairs a
 * full path that points to an earlier mount point. All three depend on what RunFrom set up, so
 * each test calls it first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/PortablePaths.h"
#include "tests/support/FolderFixture.h"

namespace fs = std::filesystem;

namespace {

struct PortablePathsTest : TFolderFixture {};

TEST_F(PortablePathsTest, PathsInTheUserDataFolderBecomePercentPaths) {
  RunFrom(false);
  const std::string user = GetProgramFolder(4);  // documents/Kestrane/
  struct Case {
    std::string path, text;
  } cases[] = {
      {user + "Templates/Normal.rtf", "%Templates/Normal.rtf"},
      {user, "%"},
      {Folders.Path("documents/Kestrane2/x.rtf"), Folders.Path("documents/Kestrane2/x.rtf")},  // not inside
      {Folders.Path("documents/KESTRANE/x.rtf"), Folders.Path("documents/KESTRANE/x.rtf")},    // names differ by case
      {"/elsewhere/a.rtf", "/elsewhere/a.rtf"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodePortablePath(c.path), c.text) << c.path;
    // The same rows are read backwards: a lone "%" must give the folder again, slash included, and
    // paths left unencoded must come back unchanged.
    EXPECT_EQ(DecodePortablePath(c.text), c.path.empty() ? "" : c.path) << c.text;
  }
  // A percent sign has its special meaning only at the start.
  EXPECT_EQ(DecodePortablePath("a%b"), "a%b");
}

TEST_F(PortablePathsTest, PathsOnTheProgramsRemovableMediumBecomeDoublePercentPaths) {
  const std::string stick = Folders.Path("media/STICK");
  fs::create_directories(stick + "/docs");
  RunFrom(true, true, stick);
  EXPECT_EQ(EncodePortablePath(stick + "/docs/a.rtf"), "%%/docs/a.rtf");
  // "STICKX" begins with the same characters as "STICK", so the comparison must end at a whole
  // folder name.
  EXPECT_EQ(EncodePortablePath(stick + "X/a.rtf"), stick + "X/a.rtf");  // another medium
  EXPECT_EQ(EncodePortablePath(Folders.Path("program/x.rtf")), "%x.rtf");  // the user data folder wins
  // Writing the settings of an installed copy: no "%%".
  SetWritingInstalledCopySettings(true);
  EXPECT_EQ(EncodePortablePath(stick + "/docs/a.rtf"), stick + "/docs/a.rtf");
  // The switch stays on until it is cleared, and would hide the reason for the last check of this
  // test.
  SetWritingInstalledCopySettings(false);
  // The next start mounts the medium elsewhere.
  RunFrom(true, true, Folders.Path("media/other/STICK"));
  EXPECT_EQ(DecodePortablePath("%%/docs/a.rtf"), Folders.Path("media/other/STICK/docs/a.rtf"));
  // Not removable: no "%%".
  RunFrom(true, false, stick);
  EXPECT_EQ(EncodePortablePath(stick + "/docs/a.rtf"), stick + "/docs/a.rtf");
}

TEST_F(PortablePathsTest, MissingFilesOfAnotherMountPointMoveToTheProgramsMedium) {
  const std::string stick = Folders.Path("media/u2/STICK");
  fs::create_directories(stick + "/docs");
  WriteFileBytes(stick + "/docs/a.rtf", "a");
  RunFrom(true, true, stick);
  const std::string old = Folders.Path("media/u1/STICK/docs/a.rtf");
  std::string path = old;
  ExpandDriveLetter(path);
  // Only the mount point changes, from media/u1 to media/u2, and only because docs/a.rtf really
  // exists there.
  EXPECT_EQ(path, stick + "/docs/a.rtf");
  path = Folders.Path("media/u1/STICK/docs/missing.rtf");
  ExpandDriveLetter(path);
  EXPECT_EQ(path, Folders.Path("media/u1/STICK/docs/missing.rtf"));  // not there either: unchanged
  // An existing file stays where it is; an installed copy changes nothing.
  fs::create_directories(Folders.Path("media/u1/STICK/docs"));
  WriteFileBytes(old, "here");
  path = old;
  ExpandDriveLetter(path);
  EXPECT_EQ(path, old);
  // With the old file gone and the copy on the stick still present, a portable copy would change
  // the path; only being installed prevents it here.
  fs::remove(old);
  RunFrom(false, false, stick);
  path = old;
  ExpandDriveLetter(path);
  EXPECT_EQ(path, old);
}

}  // namespace
