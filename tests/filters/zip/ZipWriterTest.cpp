/*
 * Packs small folders and single files into zip archives and checks the bytes that come out.
 * TReadBack opens an archive with the program's reader, Get16 reads header fields at fixed
 * offsets, and RunTool hands the file to python3 and unzip for an independent check. The folder
 * tests call ZipFolder, steered by shared settings such as ZipMimetype and ZipSourceMap that have
 * to be in place before the call; others drive a TZipFile by hand in the order Open, AddFile,
 * Finish. The last test turns to reading and parses members of a TTestZip archive through
 * ExtractXml.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filters/xml/XML.h"
#include "filters/zip/ZipWriter.h"
#include "filters/zip/ZipXml.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/files/ZipReader.h"
#include "platform/base/Streams.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

extern char** environ;

namespace zipwritertest {

namespace fs = std::filesystem;

namespace {

// Runs a program found on the search path with an argument list; its exit
// code, or -1 when it could not be started.
int RunTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 go to /dev/null, so the tool's output does not mix with the test log.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  // A child that cannot run the program may exit with 127 instead of making posix_spawnp fail, so
  // both cases come out as -1.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// The members of an archive file, read back with the program's reader.
struct TReadBack {
  explicit TReadBack(const std::string& path)
      : File(std::make_unique<TFileStream>(path, fmOpenRead)), Zip(std::make_unique<TUnpackedZip>(*File, "/z/")) {}
  std::string Member(const std::string& name) {
    std::string data;
    EXPECT_TRUE(Zip->ExtractToMemory("/z/" + name, data)) << name;
    return data;
  }
  // File is declared before Zip because the reader is built on it: members are constructed in this
  // order and destroyed in reverse.
  std::unique_ptr<TFileStream> File;
  std::unique_ptr<TUnpackedZip> Zip;
};

// Zip header fields are little-endian: the bytes 02 08 give 0x0802. The caller must make sure that
// at + 1 lies within s.
uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// The bytes repeat after 251 steps, since 251 is prime and does not divide 7919; the sequence
// starts 0, 138, 25.
std::string Sample(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7919) % 251));
  return s;
}

// A folder with text, a picture, an empty file, a large member, a
// non-ASCII name and a subfolder.
struct TFolder {
  // Root needs its trailing slash because the relative names are appended to it directly.
  explicit TFolder(const TTempFolders& t) : Root(t.Path("pack/")) {
    fs::create_directories(Root + "word/media");
    Files = {
        {"[Content_Types].xml", "<Types/>"},
        {"word/document.xml", std::string(5000, 'a') + "<w:p/>"},
        {"word/media/image1.png", Sample(3000)},
        {"empty.txt", ""},
        {"big.bin", Sample(200000) + std::string(100000, 'z')},
        {"na\xC3\xAFve.txt", "caf\xC3\xA9"},
    };
    for (const auto& [name, data] : Files) WriteFileBytes(Root + name, data);
  }
  std::string Root;
  std::vector<std::pair<std::string, std::string>> Files;
};

TEST(ZipWriter, FolderMembersReadBackByteIdentical) {
  TTempFolders t;
  TFolder folder(t);
  ZipStoreImages = true;
  const std::string archive = t.Path("out.zip");
  ASSERT_TRUE(ZipFolder(folder.Root, archive));
  TReadBack r(archive);
  EXPECT_TRUE(r.Zip->Complete());
  ASSERT_EQ(r.Zip->Count(), static_cast<int>(folder.Files.size()));
  for (const auto& [name, data] : folder.Files) EXPECT_EQ(r.Member(name), data) << name;
  // The picture is stored, the rest deflated.
  EXPECT_FALSE(r.Zip->Entry(r.Zip->IndexOf("/z/word/media/image1.png"))->Deflated);
  EXPECT_TRUE(r.Zip->Entry(r.Zip->IndexOf("/z/word/document.xml"))->Deflated);
  // Members in the order of their sorted paths; the first one at offset 0.
  const std::string bytes = ReadFileBytes(archive);
  // The fixed part of a local file header is 30 bytes, so the 19 characters of the first name
  // start at offset 30; '[' sorts before the lower-case letters that begin the other names.
  EXPECT_EQ(bytes.substr(30, 19), "[Content_Types].xml");
}

TEST(ZipWriter, ArchivesOpenInOtherZipTools) {
  TTempFolders t;
  TFolder folder(t);
  const std::string archive = t.Path("out.zip");
  ASSERT_TRUE(ZipFolder(folder.Root, archive));
  const std::string script = t.Path("check.py");
  WriteFileBytes(script,
                 "import sys, zipfile\n"
                 "z = zipfile.ZipFile(sys.argv[1])\n"
                 "assert z.testzip() is None\n"
                 "names = sorted(z.namelist())\n"
                 "assert 'na\\u00efve.txt' in names, names\n"
                 "assert z.read('word/document.xml').endswith(b'<w:p/>')\n"
                 "assert len(z.read('big.bin')) == 300000\n"
                 "assert len(names) == int(sys.argv[2]), names\n");
  // The script receives the archive path and the expected member count, here 6; a failed assert
  // makes Python exit with a code other than 0.
  const int python = RunTool({"python3", script, archive, std::to_string(folder.Files.size())});
  if (python == -1) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(python, 0);
  const int unzip = RunTool({"unzip", "-t", archive});
  if (unzip == -1) GTEST_SKIP() << "unzip is not installed; Python's zipfile read the archive";
  EXPECT_EQ(unzip, 0);
}

TEST(ZipWriter, EmptyFolderAndMimetype) {
  TTempFolders t;
  fs::create_directories(t.Path("empty"));
  ASSERT_TRUE(ZipFolder(t.Path("empty/"), t.Path("a.zip")));
  // An archive without members is just the end record, 22 bytes when it has no comment.
  EXPECT_EQ(ReadFileBytes(t.Path("a.zip")).size(), 22u);

  ZipMimetype = "application/epub+zip";
  ASSERT_TRUE(ZipFolder(t.Path("empty"), t.Path("b.epub")));
  const std::string bytes = ReadFileBytes(t.Path("b.epub"));
  // With an 8-character name and no extra field the member's data begins at 30 + 8 = 38, so the
  // stored text can be compared as it stands.
  EXPECT_EQ(bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(Get16(bytes, 8), 0);   // stored
  EXPECT_EQ(Get16(bytes, 28), 0);  // no extra field
  EXPECT_EQ(bytes.substr(38, ZipMimetype.size()), ZipMimetype);
  TReadBack r(t.Path("b.epub"));
  EXPECT_EQ(r.Member("mimetype"), ZipMimetype);
}

TEST(ZipWriter, DuplicateNamesAndNameEncoding) {
  TTempFolders t;
  WriteFileBytes(t.Path("src"), "x");
  TZipFile zip;
  ASSERT_TRUE(zip.Open(t.Path("d.zip")));
  // Names collide without regard to case, so "A.rtf" becomes the second of its kind and the next
  // "a.rtf" the third. The number goes before the extension; the dot in "dir.x" belongs to the
  // folder, so "file" takes its number at the end.
  for (const char* name : {"a.rtf", "A.rtf", "a.rtf", "readme", "readme", "dir.x/file", "dir.x/file", "\xC3\xA9.txt"})
    EXPECT_TRUE(zip.AddFile(t.Path("src"), name));
  ASSERT_TRUE(zip.Finish());
  EXPECT_EQ(zip.Names(), (std::vector<std::string>{"a.rtf", "A (2).rtf", "a (3).rtf", "readme", "readme (2)",
                                                   "dir.x/file", "dir.x/file (2)", "\xC3\xA9.txt"}));
  const std::string bytes = ReadFileBytes(t.Path("d.zip"));
  // Flags: deflated at level 9; UTF-8 only for the non-ASCII name.
  EXPECT_EQ(Get16(bytes, 6), 0x0002);
  // Central directory entries have another signature, so the last match is the local header of the
  // last member added; its flags are 6 bytes in, and 0x0802 is 0x0002 plus the UTF-8 bit 0x0800.
  const size_t last = bytes.rfind(std::string("PK\x03\x04", 4));
  EXPECT_EQ(Get16(bytes, last + 6), 0x0802);
  TReadBack r(t.Path("d.zip"));
  EXPECT_EQ(r.Zip->Count(), 8);
  EXPECT_EQ(r.Member("\xC3\xA9.txt"), "x");
}

TEST(ZipWriter, AMissingSourceFailsAndLeavesTheOldFileAlone) {
  TTempFolders t;
  WriteFileBytes(t.Path("old.zip"), "old contents");
  WriteFileBytes(t.Path("good"), "good");
  TMessageBoxScript::Instance().Begin({1});
  TZipFile zip;
  ASSERT_TRUE(zip.Open(t.Path("old.zip")));
  EXPECT_TRUE(zip.AddFile(t.Path("good"), "good"));
  EXPECT_FALSE(zip.AddFile(t.Path("missing"), "missing"));
  // One failed member marks the whole archive as failed, and Finish then refuses to replace the
  // file at the target path.
  EXPECT_TRUE(zip.Failed);
  EXPECT_FALSE(zip.Finish());
  const auto shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Text.find("Cannot open file"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(t.Path("old.zip")), "old contents");
  // Nothing else is left in the folder.
  int files = 0;
  for (const auto& e : fs::directory_iterator(t.Root())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);

  // ZipFolder stops at the failure and leaves no archive.
  fs::create_directories(t.Path("f"));
  WriteFileBytes(t.Path("f/a"), "a");
  // The source map sends the existing file f/a to a path that does not exist, so the folder can be
  // listed but the member cannot be read.
  ZipSourceMap[t.Path("f/a")] = t.Path("gone");
  TMessageBoxScript::Instance().Begin({1});
  EXPECT_FALSE(ZipFolder(t.Path("f/"), t.Path("new.zip")));
  TMessageBoxScript::Instance().End();
  EXPECT_FALSE(fs::exists(t.Path("new.zip")));
  EXPECT_FALSE(ZipFolder(t.Path("f/"), t.Path("no/such/folder/x.zip")));
}

TEST(ZipWriter, PlaceholdersAndMemoryMembers) {
  TTempFolders t;
  fs::create_directories(t.Path("p/word/media"));
  // The file in the folder is an empty placeholder; the map supplies the 1000 bytes that must
  // appear under its name.
  WriteFileBytes(t.Path("p/word/media/image1.png"), "");
  WriteFileBytes(t.Path("picture.png"), Sample(1000));
  ZipSourceMap[t.Path("p/word/media/image1.png")] = t.Path("picture.png");
  CreateXmlAttributeStore();
  TXML* root = AcquireXmlNode();
  root->Name = "w:document";
  root->FileName = t.Path("p/word/document.xml");
  SaveXmlFile(root, XmlStandaloneHeader, 0, true);
  ReleaseXmlTree(root);
  FreeXmlAttributeStore();
  ASSERT_TRUE(ZipFolder(t.Path("p/"), t.Path("doc.docx")));
  // An empty path after packing shows that no memory member stays behind for the next archive.
  EXPECT_TRUE(ZipMemoryMember.Path.empty());
  TReadBack r(t.Path("doc.docx"));
  EXPECT_EQ(r.Member("word/media/image1.png"), Sample(1000));
  EXPECT_EQ(r.Member("word/document.xml"), std::string(XmlStandaloneHeader) + "<w:document/>");
}

TEST(ZipWriter, ExtractXmlParsesMembersAndGivesTheEmptyNodeOtherwise) {
  TTempFolders t;
  TTestZip z;
  z.Add("word/document.xml", "<w:document><w:body/></w:document>");
  z.Add("empty.xml", "");
  z.Add("text.xml", "no element");
  std::string deep;
  // 5000 opening tags without a closing one; the call must throw EBadInput rather than return a
  // tree.
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  z.Add("nested.xml", deep);
  WriteFileBytes(t.Path("p.zip"), z.Bytes());
  TFileStream f(t.Path("p.zip"), fmOpenRead);
  TUnpackedZip zip(f, "/x/");
  CreateXmlAttributeStore();
  std::vector<TXML*> trees;
  // The lookup ignores case, while FileName carries the spelling of the reader's prefix and the
  // stored member.
  TXML* doc = ExtractXml(zip, "/X/WORD/document.xml", trees);
  ASSERT_NE(doc, EmptyXmlNode());
  EXPECT_EQ(doc->FileName, "/x/word/document.xml");
  EXPECT_NE(doc->FindChild("w:body"), EmptyXmlNode());
  EXPECT_EQ(ExtractXml(zip, "/x/missing.xml", trees), EmptyXmlNode());
  EXPECT_EQ(ExtractXml(zip, "/x/empty.xml", trees), EmptyXmlNode());
  EXPECT_EQ(ExtractXml(zip, "/x/text.xml", trees), EmptyXmlNode());
  EXPECT_THROW(ExtractXml(zip, "/x/nested.xml", trees), EBadInput);
  // Just the first call added a tree: the missing, empty, text-only and nested members leave the
  // list as it was.
  EXPECT_EQ(trees.size(), 1u);
  ReleaseXmlTrees(trees);
  FreeXmlAttributeStore();
}

}  // namespace

}  // namespace zipwritertest
