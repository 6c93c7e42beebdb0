/*
 * Exercises the helpers that find, list, measure, delete, wipe and copy folders, working on real
 * files and links below the fixture's folders. Most tests build a small tree with Make, call a
 * helper and then look at the disk instead of relying on the return value alone. RunFrom picks an
 * installed or a portable copy first, because that decides the program folders and whether deleted
 * files go to the trash. After a change to what the program folders depend on, ResetProgramFolders
 * must run before the next GetProgramFolder, or the new state is not what the test checks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/files/FileUtils.h"
#include "platform/base/StringList.h"
#include "platform/system/Folders.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FolderFixture.h"

namespace fs = std::filesystem;

namespace {

// The helpers below join and cut paths as plain strings, so the folders given to them must end in
// a slash.
struct FolderUtilsTest : TFolderFixture {
  // Makes the files (and their folders) of a tree: each "path=contents".
  void Make(const std::string& root, std::initializer_list<std::pair<const char*, const char*>> files) {
    // Each path is glued straight onto root: "tree/" and "z/y.htm" give "tree/z/y.htm", while a
    // root without its slash would give "treez/y.htm".
    for (const auto& [path, contents] : files) {
      const std::string p = root + path;
      fs::create_directories(fs::path(p).parent_path());
      WriteFileBytes(p, contents);
    }
  }
  // Returns the entries relative to folder, in the order ListFiles gave them, so the comparisons
  // check the sorting as well as the selection. With empty set, folders without visible files are
  // listed too.
  std::vector<std::string> Listed(const std::string& folder, const std::string& mask, bool empty = false) {
    TStringList l;
    ListFiles(folder, mask, l, empty);
    std::vector<std::string> out;
    // Cutting folder.size() characters leaves a relative path only when every entry starts with
    // folder exactly as it was passed.
    for (int i = 0; i < l.Count(); ++i) out.push_back(l[i].substr(folder.size()));
    return out;
  }
};

TEST_F(FolderUtilsTest, ProgramFoldersOfAnInstalledCopy) {
  RunFrom(false);
  // Without an installation's folder in the common data folder, the
  // documents folder holds the shared data, as the installer decides too;
  // the word processor never makes the common one.
  EXPECT_EQ(GetProgramFolder(0), Folders.Path("documents/Kestrane/"));
  // The lookup of kind 0 has to fall back without leaving a common folder behind, since the mere
  // existence of that folder changes the answer, as the next lines show.
  EXPECT_FALSE(fs::exists(Folders.Path("common/Kestrane")));
  fs::create_directories(Folders.Path("common/Kestrane"));
  // The folder now exists, but the lookup above already settled on the documents folder; the reset
  // makes it decide again.
  ResetProgramFolders();
  EXPECT_EQ(GetProgramFolder(0), SharedDataFolder(true));
  EXPECT_EQ(GetProgramFolder(0), Folders.Path("common/Kestrane/"));
  EXPECT_EQ(GetProgramFolder(1), Folders.Path("common/Kestrane/Hidden/"));
  EXPECT_EQ(GetProgramFolder(2), Folders.Path("common/Kestrane/Public/"));
  EXPECT_EQ(GetProgramFolder(3), Folders.Path("data/Kestrane/"));
  EXPECT_EQ(GetProgramFolder(4), Folders.Path("documents/Kestrane/"));  // the default user data folder
  EXPECT_EQ(GetProgramFolder(5), Folders.Path("documents/Kestrane/Spellcheck/"));
  // The test itself made only common/Kestrane, so Public is there because one of the lookups
  // created it.
  EXPECT_TRUE(DirectoryExists(Folders.Path("common/Kestrane/Public")));
  // A kind past the last known one gives an empty string instead of some default folder.
  EXPECT_EQ(GetProgramFolder(6), "");
  EXPECT_EQ(UserDataPath("Templates/Normal.rtf"), Folders.Path("documents/Kestrane/Templates/Normal.rtf"));

  // A chosen user data folder counts only while it exists.
  SetUserDataFolder(Folders.Path("elsewhere"));
  // "elsewhere" is chosen but not yet on disk, so kind 4 still answers with the documents folder.
  // Once the folder is made, a second reset lets it count, and the answer gains a trailing slash.
  ResetProgramFolders();
  EXPECT_EQ(GetProgramFolder(4), Folders.Path("documents/Kestrane/"));
  fs::create_directories(Folders.Path("elsewhere"));
  ResetProgramFolders();
  EXPECT_EQ(GetProgramFolder(4), Folders.Path("elsewhere/"));
}

TEST_F(FolderUtilsTest, APortableCopyKeepsItsDataBesideTheProgram) {
  RunFrom(true);
  // Shared, local and user data all fall together in the program's own folder; the kind is
  // streamed so that a failure tells which one differs.
  for (int kind : {0, 3, 4}) EXPECT_EQ(GetProgramFolder(kind), Folders.Path("program/")) << kind;
  EXPECT_EQ(GetProgramFolder(5), Folders.Path("program/Spellcheck/"));
  // Detected from the program file: "Kestrane.ini" beside it.
  WriteFileBytes(Folders.Path("program/Kestrane.ini"), "");
  // The ini file is empty, so its presence alone makes the copy portable. The documents folder has
  // no such file, and the same program name there counts as installed.
  EXPECT_TRUE(DetectProgramLocation(Folders.Path("program/kdr")).Portable);
  EXPECT_FALSE(DetectProgramLocation(Folders.Path("documents/kdr")).Portable);
}

TEST_F(FolderUtilsTest, ListingSkipsHiddenEntriesAndLinksAndMatchesExtensionsExactly) {
  const std::string root = Folders.Path("tree/");
  // The names cover an extension in capitals, a longer extension that merely begins with "htm", a
  // hidden file, a visible file in a hidden folder and a folder whose one file is hidden.
  Make(root, {{"b.htm", ""}, {"a.HTM", ""}, {"c.html", ""}, {"z/y.htm", ""}, {"z/x.txt", ""},
              {".hidden.htm", ""}, {".git/d.htm", ""}, {"empty1/.keep", ""}});
  fs::create_directories(root + "empty2");
  // If links were followed, b.htm would appear again as link.htm, and z/y.htm a second time below
  // linkdir.
  ASSERT_EQ(symlink((root + "b.htm").c_str(), (root + "link.htm").c_str()), 0);
  ASSERT_EQ(symlink((root + "z").c_str(), (root + "linkdir").c_str()), 0);
  // Files of subfolders come before the folder's own files, each group in name order. The case of
  // the extension does not matter, but its length does: a.HTM matches and c.html does not.
  EXPECT_EQ(Listed(root, "*.htm"), (std::vector<std::string>{"z/y.htm", "a.HTM", "b.htm"}));
  // A bare extension works as a mask just like the form with a star, and an empty mask takes every
  // visible file.
  EXPECT_EQ(Listed(root, ".htm"), (std::vector<std::string>{"z/y.htm", "a.HTM", "b.htm"}));
  EXPECT_EQ(Listed(root, ""), (std::vector<std::string>{"z/x.txt", "z/y.htm", "a.HTM", "b.htm", "c.html"}));
  // Folders are told from files by their trailing slash. empty1 counts as empty because .keep is
  // hidden, and z is not listed itself since it holds files.
  EXPECT_EQ(Listed(root, "*.txt", true),
            (std::vector<std::string>{"empty1/", "empty2/", "z/x.txt"}));
  EXPECT_TRUE(FolderIsEmpty(root + "empty1"));  // only a hidden file
  EXPECT_FALSE(FolderIsEmpty(root + "z"));
  EXPECT_TRUE(FolderHasNoFiles(root + "empty1"));
  EXPECT_FALSE(FolderHasNoFiles(root));
  Make(Folders.Path("foldersonly/"), {{"a/b/.x", ""}});
  // foldersonly contains the folder a, yet no visible file at any depth, which is what this check
  // asks about; FolderHasNoFiles looks through the whole tree.
  EXPECT_TRUE(FolderHasNoFiles(Folders.Path("foldersonly")));
}

TEST_F(FolderUtilsTest, PathHelpers) {
  EXPECT_TRUE(DirectoryExists(Folders.Root()));
  EXPECT_FALSE(DirectoryExists(""));
  EXPECT_FALSE(DirectoryExists(Folders.Path("missing")));
  // None of the three levels exists yet, so the call has to make the parents too, and the trailing
  // slash must not disturb it.
  EXPECT_TRUE(CreateDirectoryPath(Folders.Path("n/e/w/")));
  EXPECT_TRUE(DirectoryExists(Folders.Path("n/e/w")));
  EXPECT_EQ(IncludeTrailingBackslash("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingBackslash("/a/"), "/a/");
  // All trailing slashes go, except that the root stays "/" because an empty string would no
  // longer name it.
  EXPECT_EQ(ExcludeTrailingBackslash("/a//"), "/a");
  EXPECT_EQ(ExcludeTrailingBackslash("/"), "/");
  EXPECT_EQ(MakeFileMask("/t", ".rtf"), "/t/*.rtf");
  TStringList parts;
  SplitPathIntoList("/home/u/docs/", parts);
  // The root is a part of its own, and the trailing slash adds no empty part at the end.
  EXPECT_EQ(parts.CommaText(), "/,home,u,docs");
}

TEST_F(FolderUtilsTest, SizeOnDiskRoundsEachFileUpToWholeUnits) {
  const std::string root = Folders.Path("sized/");
  Make(root, {{"one", "x"}, {"sub/two", "xy"}, {"empty", ""}});
  // The unit depends on the file system the test runs on, so it is asked for instead of being
  // written as a number.
  const int64_t unit = ClusterSize(root);
  ASSERT_GT(unit, 0);
  // One byte and two bytes take a whole unit each and the empty file takes none, which makes 1 + 1
  // + 0 = 2 units. The folder sub adds nothing for itself.
  EXPECT_EQ(FolderSizeOnDisk(root), 2 * unit);
  EXPECT_EQ(FolderSizeText(root), FileSizeText(2 * unit));
}

TEST_F(FolderUtilsTest, DeletingATreeLeavesHiddenEntriesAndTheirFolders) {
  const std::string root = Folders.Path("del/");
  Make(root, {{"a.txt", ""}, {"sub/b.txt", ""}, {"keep/.hidden", "h"}, {"keep/c.txt", ""}});
  // A symbolic link may be made before its target exists; the file is written on the next line.
  // Deleting sub must then leave that file alone.
  ASSERT_EQ(symlink(Folders.Path("outside").c_str(), (root + "sub/link").c_str()), 0);
  WriteFileBytes(Folders.Path("outside"), "stays");
  DeleteFolderTree(root, false);
  // The hidden file is passed over, and so its folder cannot go either, while the visible c.txt
  // beside it is deleted.
  EXPECT_TRUE(fs::exists(root + "keep/.hidden"));
  EXPECT_FALSE(fs::exists(root + "keep/c.txt"));
  EXPECT_FALSE(fs::exists(root + "a.txt"));
  EXPECT_FALSE(fs::exists(root + "sub/b.txt"));
  EXPECT_EQ(ReadFileBytes(Folders.Path("outside")), "stays");
  // A link to a folder is not a folder to delete.
  fs::create_directories(Folders.Path("real"));
  WriteFileBytes(Folders.Path("real/r.txt"), "r");
  ASSERT_EQ(symlink(Folders.Path("real").c_str(), Folders.Path("alias").c_str()), 0);
  DeleteFolderTree(Folders.Path("alias"), false);
  EXPECT_TRUE(fs::exists(Folders.Path("real/r.txt")));
}

TEST_F(FolderUtilsTest, DeletedFilesGoToTheTrashUnlessPortableOrPermanent) {
  RunFrom(false);
  WriteFileBytes(Folders.Path("documents/a.txt"), "a");
  DeleteFileToRecycleBin(Folders.Path("documents/a.txt"));
  EXPECT_FALSE(fs::exists(Folders.Path("documents/a.txt")));
  EXPECT_TRUE(fs::exists(Folders.Path("data/Trash/files/a.txt")));
  // This setting is shared by the file helpers, so it is set back below. Otherwise the portable
  // part could pass because of the setting and not because of the portable copy.
  FileHelperSettings().DeletePermanently = true;
  WriteFileBytes(Folders.Path("documents/b.txt"), "b");
  DeleteFileToRecycleBin(Folders.Path("documents/b.txt"));
  EXPECT_FALSE(fs::exists(Folders.Path("data/Trash/files/b.txt")));
  FileHelperSettings().DeletePermanently = false;
  RunFrom(true);
  WriteFileBytes(Folders.Path("documents/c.txt"), "c");
  DeleteFileToRecycleBin(Folders.Path("documents/c.txt"));
  EXPECT_FALSE(fs::exists(Folders.Path("documents/c.txt")));
  EXPECT_FALSE(fs::exists(Folders.Path("data/Trash/files/c.txt")));
  // To the trash with a folder tree.
  RunFrom(false);
  Make(Folders.Path("tree/"), {{"x/d.txt", "d"}});
  DeleteFolderTree(Folders.Path("tree"), true);
  EXPECT_FALSE(fs::exists(Folders.Path("tree")));
  // The file arrives as plain d.txt and not as x/d.txt: the tree is emptied file by file, and its
  // folders are then removed without going to the trash themselves.
  EXPECT_TRUE(fs::exists(Folders.Path("data/Trash/files/d.txt")));
}

TEST_F(FolderUtilsTest, WipingOverwritesTheFileButNeverWritesThroughALink) {
  WriteFileBytes(Folders.Path("secret"), "secret data");
  const std::string keep = Folders.Path("secret-copy");
  // A hard link is a second name for the same data, so it still shows what was written there after
  // the first name is gone.
  ASSERT_EQ(link(Folders.Path("secret").c_str(), keep.c_str()), 0);  // a second name shows the bytes
  WipeAndDeleteFile(Folders.Path("secret"));
  EXPECT_FALSE(fs::exists(Folders.Path("secret")));
  // "secret data" is 11 bytes long, and 11 zero bytes must remain. This fails if the file is
  // merely unlinked, cut short or replaced by a new one.
  EXPECT_EQ(ReadFileBytes(keep), std::string(11, '\0'));
  WriteFileBytes(Folders.Path("target"), "precious");
  ASSERT_EQ(symlink(Folders.Path("target").c_str(), Folders.Path("sym").c_str()), 0);
  // Opening the link for writing would zero the target, so only the link itself may be removed.
  WipeAndDeleteFile(Folders.Path("sym"));
  EXPECT_FALSE(fs::is_symlink(Folders.Path("sym")));
  EXPECT_EQ(ReadFileBytes(Folders.Path("target")), "precious");
}

TEST_F(FolderUtilsTest, RemovingEmptySubfolders) {
  Make(Folders.Path("r/"), {{"full/f", ""}});
  fs::create_directories(Folders.Path("r/empty/"));
  // No file lies anywhere below nested, but it does hold a folder, and that is enough to keep it.
  fs::create_directories(Folders.Path("r/nested/inner"));
  RemoveEmptySubfolders(Folders.Path("r"));
  EXPECT_FALSE(fs::exists(Folders.Path("r/empty")));
  EXPECT_TRUE(fs::exists(Folders.Path("r/full/f")));
  EXPECT_TRUE(fs::exists(Folders.Path("r/nested")));  // not empty itself
}

TEST_F(FolderUtilsTest, CopyingKeepsExistingFilesUnlessOverwriting) {
  const std::string src = Folders.Path("src/"), dst = Folders.Path("dst/");
  Make(src, {{"a.txt", "new a"}, {"sub/b.txt", "new b"}, {".hidden", "h"}});
  fs::create_directories(src + "emptysub");
  Make(dst, {{"a.txt", "old a"}});
  // The third argument allows overwriting and the fourth turns the copy into a move. Skipping the
  // existing a.txt is not a failure, so the result is still true.
  ASSERT_TRUE(CopyFolderTree(src, dst, false, false));
  EXPECT_EQ(ReadFileBytes(dst + "a.txt"), "old a");
  EXPECT_EQ(ReadFileBytes(dst + "sub/b.txt"), "new b");
  // Folders are copied even when nothing is in them; hidden files are left out.
  EXPECT_TRUE(fs::is_directory(dst + "emptysub"));
  EXPECT_FALSE(fs::exists(dst + ".hidden"));
  ASSERT_TRUE(CopyFolderTree(src, dst, true, false));
  EXPECT_EQ(ReadFileBytes(dst + "a.txt"), "new a");
  EXPECT_EQ(ReadFileBytes(src + "a.txt"), "new a");  // copying leaves the source
}

TEST_F(FolderUtilsTest, MovingDeletesOnlyWhatWasCopied) {
  const std::string src = Folders.Path("src/"), dst = Folders.Path("dst/");
  // The tree has a file with a free target, one whose target exists already, and a folder that the
  // move empties completely.
  Make(src, {{"a.txt", "mine"}, {"sub/b.txt", "b"}, {"sub/c.txt", "c"}, {"gone/d.txt", "d"}});
  Make(dst, {{"sub/c.txt", "theirs"}});
  ASSERT_TRUE(CopyFolderTree(src, dst, false, true));
  EXPECT_EQ(ReadFileBytes(dst + "a.txt"), "mine");
  // The file that was there first wins, and the source keeps its own version, so neither content
  // is lost.
  EXPECT_EQ(ReadFileBytes(dst + "sub/c.txt"), "theirs");
  EXPECT_FALSE(fs::exists(src + "a.txt"));
  EXPECT_FALSE(fs::exists(src + "sub/b.txt"));
  EXPECT_EQ(ReadFileBytes(src + "sub/c.txt"), "c");  // skipped, so kept
  EXPECT_FALSE(fs::exists(src + "gone"));            // emptied folders go
  EXPECT_TRUE(fs::is_directory(src));                // the source folder itself stays
}

TEST_F(FolderUtilsTest, ATargetInsideTheSourceIsNotCopiedIntoItself) {
  const std::string src = Folders.Path("src/");
  Make(src, {{"a.txt", "a"}, {"sub/b.txt", "b"}});
  // The target lies in sub, which is itself being copied. Unless the target is left out, the copy
  // would find its own output and nest sub/copy inside itself again.
  ASSERT_TRUE(CopyFolderTree(src, src + "sub/copy/", true, false));
  EXPECT_EQ(ReadFileBytes(src + "sub/copy/a.txt"), "a");
  EXPECT_EQ(ReadFileBytes(src + "sub/copy/sub/b.txt"), "b");
  EXPECT_FALSE(fs::exists(src + "sub/copy/sub/copy"));
}

TEST_F(FolderUtilsTest, AFailedCopyAsksToRetryOrCancel) {
  const std::string src = Folders.Path("src/"), dst = Folders.Path("dst/");
  Make(src, {{"a.txt", "a"}, {"b.txt", "b"}});
  // Overwriting is allowed in this test, but a file cannot replace a folder of the same name, so
  // the copy fails whatever rights the test runs with.
  fs::create_directories(dst + "a.txt");  // a folder where the file should go
  TMessageBoxScript& script = TMessageBoxScript::Instance();
  script.Begin({4, 2});  // Retry, then Cancel
  EXPECT_FALSE(CopyFolderTree(src, dst, true, true));
  // Retry meets the same obstacle and asks a second time, and Cancel then ends it: two boxes, both
  // before b.txt is reached.
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_NE(script.Shown()[0].Text.find(dst + "a.txt"), std::string::npos);
  EXPECT_EQ(script.Shown()[0].Buttons, 40u);
  EXPECT_TRUE(fs::exists(src + "a.txt"));  // a cancelled move deletes nothing
  EXPECT_FALSE(fs::exists(dst + "b.txt"));  // and stops the copy
}

}  // namespace
