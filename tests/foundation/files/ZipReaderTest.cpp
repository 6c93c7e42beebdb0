/*
 * Checks how TUnpackedZip lists an archive's members and unpacks them to memory or to files.
 * TTestZip builds nearly all the archives in memory, with overrides for wrong sizes, check sums,
 * flags and methods; TOpenZip writes the bytes to a temporary folder and opens a reader on them.
 * Two kinds of failure are kept apart: trouble in the directory shortens the list and makes
 * Complete() false, while trouble in a member's data shows only when that member is extracted. The
 * size and path rules are also tested directly, through ZipMemberSizeAllowed and SafeMemberPath.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <zlib.h>

#include "foundation/files/ZipReader.h"
#include "platform/base/Streams.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestZip.h"

namespace fs = std::filesystem;

namespace {

// An archive file and its reader, listed under "<root>x/".
struct TOpenZip {
  // The archive is always a.zip in the given folder, so two of these must not live at once over
  // the same TTempFolders: the second would write over the archive of the first. That is why the
  // tests open them inside a loop body or a block.
  TOpenZip(const TTempFolders& t, const std::string& bytes) : Prefix(t.Path("x/")) {
    WriteFileBytes(t.Path("a.zip"), bytes);
    File = std::make_unique<TFileStream>(t.Path("a.zip"), fmOpenRead | fmShareDenyWrite);
    Zip = std::make_unique<TUnpackedZip>(*File, Prefix);
  }
  // Cuts the prefix off the listed paths, so that tests can compare plain member names; the order
  // is the reader's own.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int i = 0; i < Zip->Count(); ++i) out.push_back(Zip->Strings(i).substr(Prefix.size()));
    return out;
  }
  // Members are destroyed in reverse order, so the reader goes before the stream it was built on.
  // Prefix must come first because the constructor passes it to the reader.
  std::string Prefix;
  std::unique_ptr<TFileStream> File;
  std::unique_ptr<TUnpackedZip> Zip;
};

using TNames = std::vector<std::string>;

// Gives 76,890 bytes: 35 fixed characters a line plus the digits of its number. That is far more
// than the 100 bytes some tests declare or leave in the file.
std::string LongText() {
  std::string s;
  for (int i = 0; i < 2000; ++i) s += "line " + std::to_string(i) + " of a text that deflates well\n";
  return s;
}

TEST(ZipReader, ListsStoredAndDeflatedMembersSortedUnderThePrefix) {
  TTempFolders t;
  TTestZip z;
  // The third argument false stores the data as it is; without it the member is deflated.
  z.Add("word/document.xml", LongText()).Add("word/", "", false).Add("Readme.txt", "plain", false).Add("empty", "");
  TOpenZip o(t, z.Bytes());
  EXPECT_TRUE(o.Zip->Complete());
  // The folder entry is not listed; the list is sorted without regard to case.
  EXPECT_EQ(o.Names(), (TNames{"empty", "Readme.txt", "word/document.xml"}));
  // Found again whatever the case.
  EXPECT_EQ(o.Zip->IndexOf(o.Prefix + "WORD/Document.XML"), 2);
  EXPECT_EQ(o.Zip->IndexOf(o.Prefix + "word/other.xml"), -1);

  std::string data;
  ASSERT_TRUE(o.Zip->ExtractToMemory(o.Prefix + "word/document.xml", data));
  EXPECT_EQ(data, LongText());
  ASSERT_TRUE(o.Zip->ExtractToMemory(o.Prefix + "readme.txt", data));
  EXPECT_EQ(data, "plain");
  EXPECT_FALSE(o.Zip->ExtractToMemory(o.Prefix + "missing", data));

  // A zero-length member gives an empty file, folders made on the way.
  ASSERT_TRUE(o.Zip->ExtractFile(o.Prefix + "empty"));
  EXPECT_TRUE(fs::is_regular_file(o.Prefix + "empty"));
  EXPECT_EQ(fs::file_size(o.Prefix + "empty"), 0u);
  ASSERT_TRUE(o.Zip->ExtractFile(o.Prefix + "word/document.xml"));
  EXPECT_EQ(ReadFileBytes(o.Prefix + "word/document.xml"), LongText());
}

// Without a target, a second call succeeds but leaves the file already unpacked untouched, so
// changes made to it survive. With a target the member is written anew on each call.
TEST(ZipReader, ExtractsToItsListedPathOnceAndToATargetEveryTime) {
  TTempFolders t;
  TOpenZip o(t, TTestZip().Add("a.txt", "first").Bytes());
  const std::string listed = o.Prefix + "a.txt";
  ASSERT_TRUE(o.Zip->ExtractFile(listed));
  WriteFileBytes(listed, "changed");
  EXPECT_TRUE(o.Zip->ExtractFile(listed));
  EXPECT_EQ(ReadFileBytes(listed), "changed");  // not written again

  const std::string target = t.Path("out/b.txt");
  ASSERT_TRUE(o.Zip->ExtractFile(listed, target));
  WriteFileBytes(target, "changed");
  ASSERT_TRUE(o.Zip->ExtractFile(listed, target));
  EXPECT_EQ(ReadFileBytes(target), "first");
  // An unknown member fails even though the target could be written.
  EXPECT_FALSE(o.Zip->ExtractFile(o.Prefix + "b.txt", target));
}

// Both names come out as UTF-8: the flagged one unchanged, the other converted, so the single byte
// 84 becomes the two bytes C3 A4.
TEST(ZipReader, DecodesNamesAsUtf8WithTheFlagAndAsTheOemCodePageWithout) {
  TTempFolders t;
  TTestZip z;
  TTestZipMember utf8;
  utf8.Name = "caf\xC3\xA9.txt";
  utf8.Flags = 0x0800;
  z.Add(utf8);
  TTestZipMember oem;
  oem.Name = "na\x84ve.txt";  // a with diaeresis in code page 437
  z.Add(oem);
  TOpenZip o(t, z.Bytes());
  EXPECT_EQ(o.Names(), (TNames{"caf\xC3\xA9.txt", "na\xC3\xA4ve.txt"}));
}

TEST(ZipReader, ReadsAnArchiveWithATrailingComment) {
  TTempFolders t;
  TTestZip z;
  // A search from the end of the file meets this false signature first. Taken for an end record,
  // its comment length would be "cc", that is 25443, though only 12 of the 34 comment bytes are
  // left after the 22 fixed ones.
  z.Add("a.txt", "alpha");
  // The comment holds something that looks like an end record.
  z.Comment = std::string("PK\x05\x06", 4) + std::string(30, 'c');
  TOpenZip o(t, z.Bytes());
  EXPECT_TRUE(o.Zip->Complete());
  std::string data;
  ASSERT_TRUE(o.Zip->ExtractToMemory(o.Prefix + "a.txt", data));
  EXPECT_EQ(data, "alpha");
}

TEST(ZipReader, ReadsAnArchiveMadeByAnotherZipTool) {
  // The archive has to come from a tool that shares no code with TTestZip, so without Python there
  // is nothing to test and the test is skipped, not failed.
  if (std::system("python3 -c 'import zipfile' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  TTempFolders t;
  const std::string script = t.Path("make.py");
  WriteFileBytes(script,
                 "import sys, zipfile\n"
                 "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                 "    z.comment = b'made by python'\n"
                 "    z.writestr('docs/one.txt', 'one ' * 500)\n"
                 "    z.writestr('two.txt', 'two', compress_type=zipfile.ZIP_STORED)\n");
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + t.Path("p.zip") + "'").c_str()), 0);
  TFileStream f(t.Path("p.zip"), fmOpenRead);
  // Nothing is written under "/m/": it only goes in front of the listed names, as the members are
  // unpacked to memory.
  TUnpackedZip z(f, "/m/");
  ASSERT_TRUE(z.Complete());
  ASSERT_EQ(z.Count(), 2);
  std::string data;
  ASSERT_TRUE(z.ExtractToMemory("/m/docs/one.txt", data));
  EXPECT_EQ(data.size(), 2000u);
  ASSERT_TRUE(z.ExtractToMemory("/m/two.txt", data));
  EXPECT_EQ(data, "two");
}

TEST(ZipReader, DamagedOrForeignFilesListWhatPrecedesTheDamage) {
  TTempFolders t;
  const std::string good = TTestZip().Add("a", "alpha").Add("b", "beta").Add("c", "gamma").Bytes();
  struct TCase {
    const char* What;
    std::string Bytes;
    TNames Listed;
  };
  // Listing stops at the first entry the reader cannot take; it does not skip it. Here two usable
  // members come before the odd one and are listed.
  TTestZip method12;
  method12.Add("a", "1").Add("b", "2");
  TTestZipMember bad;
  bad.Name = "c";
  bad.Data = "3";
  bad.Method = 12;
  method12.Add(bad);
  // The encrypted member comes first, so the list stays empty although "b" after it is a plain
  // one.
  TTestZip encrypted;
  TTestZipMember enc;
  enc.Name = "a";
  enc.Data = "1";
  enc.Flags = 1;
  encrypted.Add(enc).Add("b", "2");
  // The directory is found through the end record at the tail, so losing that leaves an empty list
  // even where the members' own headers and data are whole.
  const TCase cases[] = {
      {"empty file", "", {}},
      {"not a zip", "Just some text that is not an archive at all.", {}},
      {"cut before the end record", good.substr(0, good.size() - 10), {}},
      {"cut inside the data", good.substr(0, 40), {}},
      {"only the local headers", good.substr(0, good.find("PK\x01\x02")), {}},
      {"third entry uses method 12", method12.Bytes(), {"a", "b"}},
      {"first entry encrypted", encrypted.Bytes(), {}},
  };
  for (const TCase& c : cases) {
    TOpenZip o(t, c.Bytes);
    EXPECT_EQ(o.Names(), c.Listed) << c.What;
    EXPECT_FALSE(o.Zip->Complete()) << c.What;
  }
  // A directory whose entry points past the end of the file.
  std::string pastEnd = good;
  const size_t dir = pastEnd.find("PK\x01\x02");
  // A directory entry has 46 fixed bytes and then its name, one letter here, so the second entry
  // starts 47 bytes after the first; the offset field lies 42 bytes into it. The first entry is
  // untouched and stays listed.
  pastEnd[dir + 42 + 46 + 1] = '\x7F';  // second entry's local header offset
  TOpenZip o(t, pastEnd);
  EXPECT_EQ(o.Names(), TNames{"a"});
  EXPECT_FALSE(o.Zip->Complete());
}

TEST(ZipReader, DamagedMemberDataIsAnErrorAndLeavesNoFile) {
  TTempFolders t;
  TTestZip z;
  TTestZipMember crc;
  crc.Name = "crc.txt";
  crc.Data = LongText();
  crc.CrcOverride = 12345;
  z.Add(crc);
  // The copy takes the wrong check sum along, so the same damage is tried on stored data too.
  TTestZipMember storedCrc = crc;
  storedCrc.Name = "stored.txt";
  storedCrc.Deflate = false;
  z.Add(storedCrc);
  TTestZipMember shortSize;
  shortSize.Name = "size.txt";
  shortSize.Data = LongText();
  shortSize.SizeOverride = 100;  // inflates to more than it claims
  z.Add(shortSize);
  TTestZipMember huge;
  huge.Name = "huge.txt";
  huge.Data = "tiny";
  huge.SizeOverride = 0xFFFFFFF0;  // a claim no deflate stream of this size can meet
  z.Add(huge);
  TOpenZip o(t, z.Bytes());
  // The directory itself is in order: the false claims come to light only when the data is
  // unpacked.
  ASSERT_TRUE(o.Zip->Complete());
  for (const char* name : {"crc.txt", "stored.txt", "size.txt", "huge.txt"}) {
    // Starts with old content to show that a failed extraction empties the string and does not
    // leave stale bytes for the caller.
    std::string data = "old";
    EXPECT_FALSE(o.Zip->ExtractToMemory(o.Prefix + name, data)) << name;
    EXPECT_TRUE(data.empty()) << name;
    EXPECT_FALSE(o.Zip->ExtractFile(o.Prefix + name)) << name;
    EXPECT_FALSE(fs::exists(o.Prefix + name)) << name;
  }
  // A target that already exists keeps its bytes.
  WriteFileBytes(t.Path("keep.txt"), "kept");
  EXPECT_FALSE(o.Zip->ExtractFile(o.Prefix + "crc.txt", t.Path("keep.txt")));
  EXPECT_EQ(ReadFileBytes(t.Path("keep.txt")), "kept");
}

TEST(ZipReader, InflationStopsAtTheDeclaredSize) {
  // The declared size and check sum fit the first 100 bytes: only running
  // the stream to its end shows that it holds more.
  TTestZipMember m;
  m.Name = "more.txt";
  m.Data = LongText();
  m.SizeOverride = 100;
  // This is the sum a reader would reach if it stopped after 100 bytes, so neither the size nor
  // the check sum could give the longer stream away.
  m.CrcOverride = crc32(0, reinterpret_cast<const Bytef*>(m.Data.data()), 100);
  TTestZip z;
  z.Add(m);
  TTempFolders t;
  TOpenZip o(t, z.Bytes());
  std::string data;
  EXPECT_FALSE(o.Zip->ExtractToMemory(o.Prefix + "more.txt", data));
  EXPECT_TRUE(data.empty());
}

// The limit is inclusive: 999 refuses a member of 1000 bytes and 1000 lets it through. It is held
// against the unpacked size, since a thousand equal letters deflate to far fewer than 999 bytes.
TEST(ZipReader, TheCallersMaximumIsCheckedAgainstTheDeclaredSize) {
  TTestZip z;
  z.Add("deflated.txt", std::string(1000, 'a')).Add("stored.txt", std::string(1000, 'b'), false);
  TTempFolders t;
  TOpenZip o(t, z.Bytes());
  for (const char* name : {"deflated.txt", "stored.txt"}) {
    std::string data;
    EXPECT_FALSE(o.Zip->ExtractToMemory(o.Prefix + name, data, 999)) << name;
    EXPECT_FALSE(o.Zip->ExtractFile(o.Prefix + name, t.Path("out.txt"), 999)) << name;
    EXPECT_FALSE(fs::exists(t.Path("out.txt"))) << name;
    EXPECT_TRUE(o.Zip->ExtractToMemory(o.Prefix + name, data, 1000)) << name;
    EXPECT_EQ(data.size(), 1000u) << name;
  }
}

TEST(ZipReader, DeclaredSizesThatMayBeUnpacked) {
  // A deflated member may claim up to 1032 times its packed size plus 1024: 1000 packed bytes
  // allow 1,033,024, and 4 allow 5152, far below the claim in the last row. The caller's maximum
  // applies on top of this, to stored members as well.
  const struct {
    uint32_t Packed, Size;
    bool Deflated;
    uint64_t Max;
    bool Allowed;
  } cases[] = {
      {10, 10, false, kNoZipSizeLimit, true},
      {10, 11, false, kNoZipSizeLimit, false},  // stored: sizes must agree
      {10, 10, false, 9, false},                // above the caller's maximum
      {1000, 1032 * 1000 + 1024, true, kNoZipSizeLimit, true},
      {1000, 1032 * 1000 + 1025, true, kNoZipSizeLimit, false},  // more than deflate can expand to
      {1000, 5000, true, 4999, false},
      {1000, 5000, true, 5000, true},
      {4, 0xFFFFFFF0, true, kNoZipSizeLimit, false},
  };
  for (const auto& c : cases) {
    TZipEntryInfo e;
    e.PackedSize = c.Packed;
    e.Size = c.Size;
    e.Deflated = c.Deflated;
    EXPECT_EQ(ZipMemberSizeAllowed(e, c.Max), c.Allowed) << c.Packed << " " << c.Size << " " << c.Max;
  }
}

TEST(ZipReader, ArchivesWhoseDirectoryTheEndRecordDoesNotDescribeAreNotComplete) {
  TTestZip z;
  z.Add("a", "1").Add("b", "2").Add("c", "3");
  const std::string good = z.Bytes();
  // The end record is the last thing in the archive, hence the search from the back.
  const size_t end = good.rfind("PK\x05\x06");
  TTempFolders t;
  {
    // A member count cut short, as an archive of more than 65,535 members
    // written without ZIP64 has it.
    std::string cut = good;
    // The two member counts are 16-bit fields with the low byte first, so writing 2 over the low
    // bytes turns 3 into 2. In the same way 65,538 members would be written as 2. The listing
    // follows the count, but the third entry still in the directory shows that it is not whole.
    cut[end + 8] = cut[end + 10] = 2;
    TOpenZip o(t, cut);
    EXPECT_EQ(o.Names(), (TNames{"a", "b"}));
    EXPECT_FALSE(o.Zip->Complete());
  }
  {
    // The ZIP64 markers: the count and the directory are elsewhere.
    std::string zip64 = good;
    // Both counts become 0xFFFF, so the real number is not in this record and nothing is listed.
    zip64[end + 8] = zip64[end + 9] = zip64[end + 10] = zip64[end + 11] = '\xFF';
    TOpenZip o(t, zip64);
    EXPECT_EQ(o.Zip->Count(), 0);
    EXPECT_FALSE(o.Zip->Complete());
  }
  {
    // A ZIP64 locator is 20 bytes long and stands right before the end record. The counts stay
    // correct here: its presence alone is enough to make the archive not complete.
    std::string located = good;
    std::string locator("PK\x06\x07", 4);
    locator += std::string(16, '\0');
    located.insert(end, locator);
    TOpenZip o(t, located);
    EXPECT_FALSE(o.Zip->Complete());
  }
}

TEST(ZipReader, AnArchiveCutShortWhileOpenFailsCleanly) {
  TTestZip z;
  z.Add("a.txt", LongText()).Add("b.txt", LongText(), false);
  TTempFolders t;
  TOpenZip o(t, z.Bytes());
  ASSERT_TRUE(o.Zip->Complete());
  // The list was read when the archive was opened and still names both members, but their data is
  // cut off: that of a.txt starts at byte 35, after a 30-byte header and the name, so only 65
  // bytes of it are left. Extraction must return false, not throw.
  fs::resize_file(t.Path("a.zip"), 100);
  for (const char* name : {"a.txt", "b.txt"}) {
    std::string data;
    EXPECT_FALSE(o.Zip->ExtractToMemory(o.Prefix + name, data)) << name;
    EXPECT_FALSE(o.Zip->ExtractFile(o.Prefix + name)) << name;
  }
}

TEST(ZipReader, CorruptDeflatedDataIsAnError) {
  TTestZip z;
  z.Add("a.txt", LongText());
  std::string bytes = z.Bytes();
  // The data starts at byte 35, so bytes 60 to 89 lie inside the deflated stream and the headers
  // stay intact. XOR with a value other than zero changes every byte it touches.
  for (size_t i = 60; i < 90; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  TTempFolders t;
  TOpenZip o(t, bytes);
  std::string data;
  EXPECT_FALSE(o.Zip->ExtractToMemory(o.Prefix + "a.txt", data));
}

// Unlike an unsupported entry, a refused name does not end the listing: good.txt, added last, is
// still found and the archive counts as complete. Backslashes separate folders too, and "ok/../x"
// is refused although it would end up inside the folder.
TEST(ZipReader, MembersThatWouldLandOutsideTheFolderAreRefused) {
  TTempFolders t;
  TTestZip z;
  for (const char* name : {"../x", "/etc/x", "a/../../x", "..\\x", "a\\..\\..\\x", "C:/x", "\\x", "ok/../x"})
    z.Add(name, "evil");
  z.Add("good.txt", "good");
  TOpenZip o(t, z.Bytes());
  EXPECT_EQ(o.Names(), TNames{"good.txt"});
  EXPECT_EQ(o.Zip->RefusedCount(), 8);
  EXPECT_TRUE(o.Zip->Complete());
  // Asking for them by the paths they would have had finds nothing.
  EXPECT_FALSE(o.Zip->ExtractFile(o.Prefix + "../x"));
  // The prefix followed by "../x" leads to this path, which is also the prefix folder itself, so
  // the check shows that not even that folder was made.
  EXPECT_FALSE(fs::exists(t.Path("x")));
}

// An empty path has two meanings, told apart by the folder flag: the empty name gives true, a
// refused one false. Empty and "." segments are dropped, so "a//b/./c" becomes "a/b/c". Only a
// whole ".." segment is refused, which lets "a..b.txt" pass.
TEST(ZipReader, SafeMemberPaths) {
  struct TCase {
    const char* Name;
    const char* Path;  // "" refused
    bool Folder;
  };
  const TCase cases[] = {
      {"a.txt", "a.txt", false},
      {"Dialogs\\Form.txt", "Dialogs/Form.txt", false},
      {"a//b/./c", "a/b/c", false},
      {"word/", "word", true},
      {"word\\", "word", true},
      {"", "", true},
      {"a..b.txt", "a..b.txt", false},
      {"..", "", false},
      {"a/..", "", false},
      {"/abs", "", false},
      {"\\abs", "", false},
      {"c:abs", "", false},
  };
  for (const TCase& c : cases) {
    bool folder = false;
    EXPECT_EQ(SafeMemberPath(c.Name, folder), c.Path) << c.Name;
    EXPECT_EQ(folder, c.Folder) << c.Name;
  }
  bool folder;
  // The length is given because a plain literal would end at the zero byte and arrive as the
  // harmless name "a".
  EXPECT_EQ(SafeMemberPath(std::string("a\0b", 3), folder), "");
}

}  // namespace
