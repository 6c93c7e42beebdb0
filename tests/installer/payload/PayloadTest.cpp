#include <sys/stat.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "installer/payload/AttachedFiles.h"
#include "installer/setup/SetupFolders.h"
#include "installer/setup/SetupState.h"
#include "tests/installer/InstallerFixture.h"

using namespace installer;
namespace fs = std::filesystem;

namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

std::string Record(const std::string& name, const std::string& data, uint32_t sizeField) {
  std::string r = BuildPayloadRecords({{name, 45000.5, data}});
  r.replace(1 + name.size() + 8, 4,
            Bytes({int(sizeField & 0xFF), int(sizeField >> 8 & 0xFF), int(sizeField >> 16 & 0xFF),
                   int(sizeField >> 24 & 0xFF)}));
  return r;
}

std::vector<TPayloadRecord> Split(const std::string& records) {
  return SplitPayloadRecords(reinterpret_cast<const uint8_t*>(records.data()), records.size());
}

std::vector<uint8_t> Exact(const std::string& packed, uint64_t recorded) {
  return InflatePayloadExact(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), recorded);
}

// A zlib stream of about size bytes of zeros, made in a moment: after a
// full flush the deflater starts afresh, so the compressed bytes of every
// further megabyte are the same and are repeated by hand.  Its check value
// is wrong; a reader that gets that far has inflated it all.
std::string ZeroBomb(uint64_t size) {
  const std::string mega(1 << 20, '\0');
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const auto step = [&](int flush) {
    std::string out(compressBound(mega.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mega.data()));
    z.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(mega.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  const std::string first = step(Z_FULL_FLUSH);
  const std::string repeated = step(Z_FULL_FLUSH);
  const std::string last = step(Z_FINISH);
  deflateEnd(&z);
  std::string bomb = first;
  for (uint64_t n = 2; n < size >> 20; ++n) bomb += repeated;
  return bomb + repeated + last;
}

}  // namespace

// The build records the inflated size beside the payload; the installer
// allocates exactly that and takes nothing more or less.
TEST(Payload, RecordedSizeMustMatchExactly) {
  const std::string records = BuildPayloadRecords(TInstallerTest::StandardFiles());
  const std::string packed = DeflatePayload(records);
  EXPECT_EQ(Exact(packed, records.size()).size(), records.size());
  struct TCase {
    const char* What;
    std::string Packed;
    uint64_t Recorded;
  };
  const TCase cases[] = {
      {"one byte more recorded", packed, records.size() + 1},
      {"one byte less recorded", packed, records.size() - 1},
      {"nothing recorded", packed, 0},
      {"more than the limit", packed, uint64_t{kMaxInflatedPayload} + 1},
      {"more than the compressed bytes can hold", packed, uint64_t{packed.size()} * 1100},
      {"cut", packed.substr(0, packed.size() - 7), records.size()},
      {"padded", packed + std::string(16, '\0'), records.size()},
  };
  for (const TCase& c : cases) EXPECT_THROW(Exact(c.Packed, c.Recorded), EBadPayload) << c.What;
  EXPECT_EQ(ReadRecordedPayloadSize(reinterpret_cast<const uint8_t*>(RecordedPayloadSize(records.size()).data()), 8),
            records.size());
  EXPECT_THROW(ReadRecordedPayloadSize(nullptr, 0), EBadPayload);
  EXPECT_THROW(ReadRecordedPayloadSize(reinterpret_cast<const uint8_t*>("1234"), 4), EBadPayload);
}

// A 6 GiB bomb given the real payload's recorded size stops once that much
// is inflated, at once.
TEST(Payload, BombStopsAtTheRecordedSize) {
  const std::string sizeFile = BuildDir() + "/generated/installer/FILESIZE.bin";
  const std::string recordedBytes = ReadFileBytes(sizeFile);
  const uint64_t recorded =
      recordedBytes.size() == 8
          ? ReadRecordedPayloadSize(reinterpret_cast<const uint8_t*>(recordedBytes.data()), recordedBytes.size())
          : uint64_t{8} << 20;
  const std::string bomb = ZeroBomb(uint64_t{6} << 30);
  ASSERT_GT(bomb.size(), 1000000u);
  try {
    Exact(bomb, recorded);
    ADD_FAILURE() << "the bomb was taken";
  } catch (const EBadPayload& e) {
    EXPECT_NE(e.Message.find("more than its recorded size"), std::string::npos) << e.Message;
  }
  // How soon it is refused, and the memory it takes, is measured by
  // bench_payload.
}

// The built payload carries every file of the payload folder, in its
// folder and with its time, and the kdr and web module that were built.
TEST(Payload, BuiltPayloadListsEveryAuthoredFile) {
  const std::string packed = ReadFileBytes(BuildDir() + "/generated/installer/FILES.bin");
  const std::string size = ReadFileBytes(BuildDir() + "/generated/installer/FILESIZE.bin");
  if (packed.empty() || size.size() != 8) GTEST_SKIP() << "the installer's payload is not built";
  const std::vector<uint8_t> data =
      Exact(packed, ReadRecordedPayloadSize(reinterpret_cast<const uint8_t*>(size.data()), size.size()));
  std::map<std::string, const TPayloadRecord*> byName;
  const std::vector<TPayloadRecord> records = SplitPayloadRecords(data.data(), data.size());
  for (const TPayloadRecord& r : records) byName[r.Name] = &r;
  // Compared as a whole: a report of the differences of two programs
  // would be of no use.
  for (const char* built : {kProgramFile, kProgramModuleFile}) {
    ASSERT_TRUE(byName.count(built)) << built;
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(byName[built]->Data), byName[built]->Size) ==
                ReadFileBytes(BuildDir() + "/app/" + built))
        << built;
  }
  const std::string root = SourceDir() + "/resources/installer/payload/";
  size_t authored = 0;
  int templates = 0, clips = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    ++authored;
    std::string name = fs::relative(e.path(), root).string();
    for (char& c : name)
      if (c == '/') c = '\\';
    templates += name.rfind("Templates\\", 0) == 0;
    clips += name.rfind("Clip Library\\", 0) == 0;
    ASSERT_TRUE(byName.count(name)) << name;
    const TPayloadRecord& r = *byName[name];
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(r.Data), r.Size) == ReadFileBytes(e.path().string())) << name;
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_NEAR(LocalDateTimeToUnix(r.Time), static_cast<double>(st.st_mtime), 1.0) << name;
  }
  EXPECT_EQ(templates, 16);
  EXPECT_EQ(clips, 82);
  EXPECT_EQ(records.size(), authored + 2);
}

TEST(Payload, RecordsReadBackAsBuiltWithTheirTimes) {
  const std::string records = BuildPayloadRecords(TInstallerTest::StandardFiles());
  const std::string packed = DeflatePayload(records);
  const std::vector<uint8_t> inflated = InflatePayload(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
  ASSERT_EQ(std::string(inflated.begin(), inflated.end()), records);
  const auto files = SplitPayloadRecords(inflated.data(), inflated.size());
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(files[3].Name, "Templates\\Letters\\Formal.rtf");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(files[3].Data), files[3].Size), "{\\rtf1 formal}");
  EXPECT_DOUBLE_EQ(files[3].Time, TInstallerTest::BuildTime());
  // An empty file is a record too.
  EXPECT_EQ(Split(BuildPayloadRecords({{"empty.txt", 1.0, ""}})).at(0).Size, 0u);
}

// Every damaged or dangerous payload is refused as a whole, with a reason.
TEST(Payload, DamagedRecordsAndNamesLeavingTheFolderAreRefused) {
  struct TCase {
    const char* What;
    std::string Records;
  };
  const std::string good = BuildPayloadRecords({{"a.txt", 1.0, "abc"}});
  const TCase cases[] = {
      {"name length 0", Bytes({0}) + std::string(12, '\0')},
      {"record cut in its header", good.substr(0, 8)},
      {"size past the end", Record("a.txt", "abc", 4)},
      {"size far past the end", Record("a.txt", "abc", 0xFFFFFFFFu)},
      {"good record then a cut one", good + good.substr(0, good.size() - 1)},
      {"parent folder", BuildPayloadRecords({{"..\\evil.txt", 1.0, "x"}})},
      {"parent inside", BuildPayloadRecords({{"Templates\\..\\..\\evil.txt", 1.0, "x"}})},
      {"absolute", BuildPayloadRecords({{"\\etc\\passwd", 1.0, "x"}})},
      {"slash separator", BuildPayloadRecords({{"a/../../evil", 1.0, "x"}})},
      {"slash absolute", BuildPayloadRecords({{"/tmp/evil", 1.0, "x"}})},
      {"empty part", BuildPayloadRecords({{"a\\\\b", 1.0, "x"}})},
      {"trailing separator", BuildPayloadRecords({{"folder\\", 1.0, "x"}})},
      {"dot", BuildPayloadRecords({{".", 1.0, "x"}})},
      {"control character", BuildPayloadRecords({{"a\nb", 1.0, "x"}})},
      {"bad UTF-8", BuildPayloadRecords({{"a\xC3", 1.0, "x"}})},
  };
  for (const TCase& c : cases) {
    try {
      Split(c.Records);
      ADD_FAILURE() << c.What << " was accepted";
    } catch (const EBadPayload& e) {
      EXPECT_FALSE(e.Message.empty()) << c.What;
    }
  }
  // Dots inside names and four-byte characters are names like others.
  EXPECT_EQ(Split(BuildPayloadRecords({{"a..b\\.hidden\\x\xF0\x9F\x98\x80.txt", 1.0, "x"}})).size(), 1u);
}

TEST(Payload, DamagedCompressedDataIsRefused) {
  const std::string packed = TInstallerTest::Packed(TInstallerTest::StandardFiles());
  auto inflate = [](const std::string& s, size_t limit = kMaxInflatedPayload) {
    return InflatePayload(reinterpret_cast<const uint8_t*>(s.data()), s.size(), limit);
  };
  std::string flipped = packed;
  flipped[packed.size() / 2] ^= 0x5A;
  std::string badCheck = packed;
  badCheck.back() ^= 1;
  for (const std::string& bad : {std::string(), packed.substr(0, packed.size() / 2), flipped, badCheck,
                                 packed + "trailing", std::string("not zlib at all")})
    EXPECT_THROW(inflate(bad), EBadPayload) << bad.size();
  // A payload that inflates beyond the limit stops there.
  const std::string bomb = DeflatePayload(std::string(1 << 20, 'x'));
  EXPECT_THROW(inflate(bomb, 1 << 16), EBadPayload);
  EXPECT_EQ(inflate(bomb, 1 << 20).size(), 1u << 20);
}

// The fuzz target's seeds and every input that once broke the reader read
// without harm: refused with EBadPayload or split within their bounds.
TEST(Payload, FuzzInputsAreReadWithinBounds) {
  std::vector<std::string> files = FilesInFolder(SourceDir() + "/tools/fuzz/seeds/payload");
  for (const std::string& f : FilesInFolder(SourceDir() + "/tools/fuzz/crashes/payload")) files.push_back(f);
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    const std::string bytes = ReadFileBytes(file);
    try {
      const auto data = InflatePayload(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1 << 24);
      for (const TPayloadRecord& r : SplitPayloadRecords(data.data(), data.size())) {
        EXPECT_TRUE(IsSafePayloadName(r.Name)) << file;
        EXPECT_LE(r.Data + r.Size, data.data() + data.size()) << file;
      }
    } catch (const EBadPayload&) {
    }
  }
}

struct AttachedFiles : TInstallerTest {
  static std::string Read(const std::string& path) { return ReadFileBytes(path); }
  static time_t MTime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
  }
  std::vector<std::string> Targets(const TAttachedFiles& files) {
    std::vector<std::string> t;
    for (const TFileToInstall& f : files.Selection()) t.push_back(f.Target.substr(Folders.Root().size()));
    return t;
  }
  void WriteAll(TAttachedFiles& files) {
    for (const TFileToInstall& f : files.Selection()) ASSERT_TRUE(files.WriteFile(f)) << f.Target;
  }
};

TEST_F(AttachedFiles, AWholeNameSelectsExactlyOneRecordAndAPrefixEveryRecordUnderIt) {
  State().Portable = true;
  auto files = Attached();
  files->SelectFiles("license.TXT", Target(), wmAlways);
  files->SelectFiles("templates\\", Target() + "/", wmAlways);
  EXPECT_EQ(Targets(*files),
            (std::vector<std::string>{"apps/writer/License.txt", "apps/writer/Templates/Letters/License.txt",
                                      "apps/writer/Templates/Letters/Formal.rtf"}));
  EXPECT_EQ(files->Selection()[0].File->Size, std::string("The licence text.").size());
}

// A portable re-installation: the program is replaced only when its time
// differs; templates and clips that exist stay untouched.
TEST_F(AttachedFiles, PortableReinstallationKeepsWhatIsCurrentOrTheUsers) {
  State().Portable = true;
  State().MainDir = Target();
  {
    auto first = Attached();
    first->SelectFiles("kdr", Target(), wmIfDifferent);
    first->SelectFiles("Templates\\", Target(), wmIfMissing);
    WriteAll(*first);
  }
  WriteFileBytes(Target() + "/Templates/Letters/Formal.rtf", "edited by the user");
  auto same = Attached();
  same->SelectFiles("kdr", Target(), wmIfDifferent);
  same->SelectFiles("Templates\\", Target(), wmIfMissing);
  EXPECT_TRUE(same->Selection().empty());

  auto files = StandardFiles();
  files[0].Time += 1.0;  // a newer build of the program
  files[0].Data = "#!newer";
  auto newer = Attached(files);
  newer->SelectFiles("kdr", Target(), wmIfDifferent);
  newer->SelectFiles("Templates\\", Target(), wmIfMissing);
  ASSERT_EQ(Targets(*newer), std::vector<std::string>{"apps/writer/kdr"});
  WriteAll(*newer);
  EXPECT_EQ(Read(Target() + "/kdr"), "#!newer");
  EXPECT_EQ(Read(Target() + "/Templates/Letters/Formal.rtf"), "edited by the user");
  EXPECT_TRUE(newer->UpdateLogLines().empty());
}

TEST_F(AttachedFiles, WrittenFilesKeepTheirTimeAndOnlyTheProgramMayRun) {
  State().Portable = true;
  auto files = Attached();
  files->SelectFiles("kdr", Target(), wmAlways);
  files->SelectFiles("License.txt", Target(), wmAlways);
  WriteAll(*files);
  EXPECT_EQ(MTime(Target() + "/kdr"), static_cast<time_t>(LocalDateTimeToUnix(BuildTime())));
  struct stat st {};
  ASSERT_EQ(::stat((Target() + "/kdr").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  ASSERT_EQ(::stat((Target() + "/License.txt").c_str(), &st), 0);
  EXPECT_FALSE(st.st_mode & S_IXUSR);
  // Folders made for the files are logged, parents first, then the files.
  const auto& log = State().InstallLog.Lines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "Made Dir: " + Target());
  EXPECT_EQ(log[log.size() - 2], "File Copy: " + Target() + "/kdr");
  EXPECT_EQ(log.back(), "File Copy: " + Target() + "/License.txt");
}

// A normal installation writes every selected file whatever exists and
// lists every public file, the templates and clips marked to be copied only
// to users who have none.
TEST_F(AttachedFiles, NormalInstallationWritesAlwaysAndListsPublicFiles) {
  State().MainDir = Target();
  fs::create_directories(Target());
  WriteFileBytes(Target() + "/kdr", "#!old");
  auto files = Attached();
  files->SelectFiles("kdr", Target(), wmIfDifferent);
  files->SelectFiles("Templates\\", GetFolder(2), wmIfMissing);
  files->SelectFiles("Clip Library\\", GetFolder(2), wmIfMissing);
  ASSERT_EQ(files->Selection().size(), 4u);
  const std::string pub = Path("common/Kestrane/Public/");
  EXPECT_EQ(files->PublicFolder(), pub);
  EXPECT_EQ(files->UpdateLogLines(),
            (std::vector<std::string>{pub + "Templates/Letters/License.txt\t!", pub + "Templates/Letters/Formal.rtf\t!",
                                      pub + "Clip Library/Images/Signs/Ok.png\t!"}));
}

// A link planted in the installation folder is replaced, never written
// through.
TEST_F(AttachedFiles, LinksInTheTargetAreNotFollowed) {
  State().Portable = true;
  fs::create_directories(Target() + "/Templates");
  fs::create_directories(Path("victim"));
  WriteFileBytes(Path("victim/kept.txt"), "keep");
  fs::create_symlink(Path("victim/kept.txt"), Target() + "/License.txt");
  fs::create_directory_symlink(Path("victim"), Target() + "/Templates/Letters");
  auto files = Attached();
  files->SelectFiles("License.txt", Target(), wmAlways);
  files->SelectFiles("Templates\\", Target(), wmAlways);
  Boxes().Begin({sbaIgnore, sbaIgnore});
  for (const TFileToInstall& f : files->Selection()) files->WriteFile(f);
  EXPECT_EQ(Read(Path("victim/kept.txt")), "keep");
  EXPECT_EQ(FilesInFolder(Path("victim")), std::vector<std::string>{Path("victim/kept.txt")});
  EXPECT_FALSE(fs::is_symlink(Target() + "/License.txt"));
  EXPECT_EQ(Read(Target() + "/License.txt"), "The licence text.");
  // The two files under the linked folder could not be written.
  EXPECT_EQ(Boxes().Shown().size(), 2u);
}

// A file that cannot be written: Retry tries again, Ignore goes on without
// logging it, Abort stops; silent mode stops at once with exit code 2.
TEST_F(AttachedFiles, AFileThatCannotBeWrittenAsksWhatToDo) {
  State().Portable = true;
  fs::create_directories(Target() + "/License.txt/blocked");  // a folder where the file goes
  auto files = Attached();
  files->SelectFiles("License.txt", Target(), wmAlways);
  const TFileToInstall& f = files->Selection().at(0);

  Boxes().Begin({sbaRetry, sbaIgnore});
  EXPECT_TRUE(files->WriteFile(f));
  ASSERT_EQ(Boxes().Shown().size(), 2u);
  EXPECT_EQ(Boxes().Shown()[0].Text, FormatInstallerText(InstallerText(TInstallerText::FileError), {f.Target}));
  EXPECT_EQ(Boxes().Shown()[0].Caption, "Kestrane Word Processor - Setup");
  EXPECT_EQ(Boxes().Shown()[0].Buttons, static_cast<uint32_t>(TSystemBoxButtons::sbbAbortRetryIgnore));
  for (const std::string& line : State().InstallLog.Lines()) EXPECT_EQ(line.find("License.txt"), std::string::npos);

  Boxes().Begin({sbaAbort});
  EXPECT_FALSE(files->WriteFile(f));
  EXPECT_EQ(State().ExitCode, ecDone);

  Boxes().Begin();
  State().Silent = true;
  EXPECT_FALSE(files->WriteFile(f));
  EXPECT_EQ(State().ExitCode, ecFileError);
  EXPECT_TRUE(Boxes().Shown().empty());
}
