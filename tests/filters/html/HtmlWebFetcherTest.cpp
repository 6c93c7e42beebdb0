// Pictures fetched from the web, against a small HTTP server of the test's
// own (python3; the tests are skipped without it).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/text/Paragraph.h"
#include "filters/html/HtmlReader.h"
#include "filters/html/HtmlWebFetcher.h"
#include "foundation/settings/Options.h"
#include "platform/system/Clipboard.h"
#include "platform/system/WebFetch.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestSupport.h"

// POSIX leaves this declaration to the program. SetUp hands it to posix_spawnp, so the server runs
// with the test's own environment.
extern char** environ;

namespace htmlwebfetchertest {

namespace {

// The server: answers by path, on a free port of 127.0.0.1 that it writes
// to the file named by its second argument once it listens.
constexpr const char* ServerScript = R"PY(
import http.server, os, sys, time
picture = open(sys.argv[1], 'rb').read()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args): pass
    def answer(self, status, body=b'', headers=(), length=True):
        self.send_response(status)
        for k, v in headers: self.send_header(k, v)
        if length: self.send_header('Content-Length', str(len(body)))
        else: self.send_header('Connection', 'close'); self.close_connection = True
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        p = self.path
        if p == '/pic.png': self.answer(200, picture, [('Content-Type', 'image/png')])
        elif p == '/big.png': self.answer(200, b'x' * 5000)
        elif p == '/big-unsized.png': self.answer(200, b'x' * 5000, length=False)
        elif p == '/cut.png':
            self.send_response(200); self.send_header('Content-Length', '1000')
            self.send_header('Connection', 'close'); self.close_connection = True; self.end_headers()
            self.wfile.write(picture[:10])
        elif p == '/to-pic': self.answer(302, headers=[('Location', '/pic.png')])
        elif p == '/to-ftp': self.answer(302, headers=[('Location', 'ftp://127.0.0.1/pic.png')])
        elif p == '/to-file': self.answer(302, headers=[('Location', 'file:///etc/hostname')])
        elif p.startswith('/loop'): self.answer(302, headers=[('Location', '/loop' + str(int(p[5:] or 0) + 1))])
        elif p == '/slow.png': time.sleep(5); self.answer(200, picture)
        else: self.answer(404, b'not here')
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
with open(sys.argv[2] + '.part', 'w') as f: f.write(str(server.server_address[1]))
os.rename(sys.argv[2] + '.part', sys.argv[2])
server.serve_forever()
)PY";

// The shell exits with 0 when it finds python3 on the PATH, and std::system waits for that answer.
// All output is thrown away.
bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// A port nothing listens on: one the system just handed out and took back.
int RefusedPort() {
  // The result is 0 when no port could be had, since port is set only after both calls below
  // succeed.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  // The braces zero the port as well, and binding to port 0 makes the system choose a free one.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  // The chosen number is known only to the system, so getsockname writes it back into a. There is
  // no listen call, so a connection to this port is refused.
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// Each test runs against a server process and temporary folders of its own. The tests change
// process-wide settings, which TearDown puts back.
class HtmlWebFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp here and the test body does not run, but TearDown still does, with
    // Server at 0.
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    // Kept in memory as well as on disk, so that what arrives can be compared byte for byte.
    Picture = pngtest::Build(pngtest::Noise(3, 2, 8, 2), false);
    WriteFileBytes(Folders.Path("pic.png"), Picture);
    WriteFileBytes(Folders.Path("server.py"), ServerScript);
    const std::string portFile = Folders.Path("port");
    std::vector<std::string> args = {"python3", Folders.Path("server.py"), Folders.Path("pic.png"), portFile};
    // The pointers lead into the strings of args, which must stay alive and unchanged until
    // posix_spawnp returns. The null pointer marks the end.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are the server's standard output and error, kept out of the test's own
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The call returns an error number instead of setting errno. On success Server holds the
    // process id that TearDown needs.
    ASSERT_EQ(posix_spawnp(&Server, "python3", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // A guard against a server that never starts, not a speed check: a
    // loaded machine may take many seconds to start python.
    for (int i = 0; i < 1200 && !std::filesystem::exists(portFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait ends after 1200 rounds of 50 ms, about a minute, or as soon as the file is there;
    // this tells the two apart.
    ASSERT_TRUE(std::filesystem::exists(portFile)) << "the test server did not start";
    // The server writes the number under another name and then renames the file, so a file that
    // exists is complete. It holds digits without a line break and can be appended as it is.
    Base = "http://127.0.0.1:" + ReadFileBytes(portFile);
  }
  void TearDown() override {
    // After a skip Server is still 0, and kill with 0 would signal the whole process group, the
    // test included.
    if (Server > 0) {
      kill(Server, SIGKILL);
      // Collects the ended process, which would otherwise stay behind as a zombie.
      waitpid(Server, nullptr, 0);
    }
    // The flags, the fetcher and the sink are global, so a leftover would reach the tests that run
    // later in this process.
    LoadSaveOptions.Flags = SavedFlags;
    SetHtmlWebFetcher(nullptr);
    SetHtmlObjectSink(nullptr);
  }

  TTempFolders Folders;
  pid_t Server = 0;
  std::string Base;  // "http://127.0.0.1:<port>"
  std::string Picture;
  // Read when the fixture is constructed, thus before a test body changes the flags.
  const uint32_t SavedFlags = LoadSaveOptions.Flags;
};

TEST_F(HtmlWebFetch, SavesTheWholeBodyOrNothing) {
  struct TCase {
    std::string Url;
    size_t MaxBytes;
    int32_t TimeoutMs;
    TWebFetchResult Expected;
  };
  const std::string refused = "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/pic.png";
  // The big bodies are 5000 bytes: a limit of 1000 refuses them, while 5000 lets them through, so
  // the limit itself is allowed. The cut picture declares 1000 bytes and sends 10. The slow one
  // waits 5 s against 300 ms. Each loop address leads to a new one, so no address repeats.
  const TCase cases[] = {
      {Base + "/pic.png", 4096, 10000, TWebFetchResult::wfOk},
      {Base + "/to-pic", 4096, 10000, TWebFetchResult::wfOk},  // a redirect to http is followed
      // The limit: declared, or noticed while the body arrives.
      {Base + "/big.png", 1000, 10000, TWebFetchResult::wfTooLarge},
      {Base + "/big-unsized.png", 1000, 10000, TWebFetchResult::wfTooLarge},
      {Base + "/big-unsized.png", 5000, 10000, TWebFetchResult::wfOk},
      {Base + "/cut.png", 4096, 10000, TWebFetchResult::wfFailed},
      {Base + "/missing.png", 4096, 10000, TWebFetchResult::wfHttpError},
      {refused, 4096, 10000, TWebFetchResult::wfFailed},
      {Base + "/slow.png", 4096, 300, TWebFetchResult::wfTimedOut},
      // Other schemes: neither asked for nor reached through a redirect.
      {"ftp://127.0.0.1/pic.png", 4096, 10000, TWebFetchResult::wfBadAddress},
      {"file:///etc/hostname", 4096, 10000, TWebFetchResult::wfBadAddress},
      {"http:///pic.png", 4096, 10000, TWebFetchResult::wfBadAddress},
      {Base + "/to-ftp", 4096, 10000, TWebFetchResult::wfBadRedirect},
      {Base + "/to-file", 4096, 10000, TWebFetchResult::wfBadRedirect},
      {Base + "/loop", 4096, 10000, TWebFetchResult::wfBadRedirect},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Url);
    // A new name for each case, so that a file left by an earlier one cannot pass for this one's
    // result.
    const std::string target = Folders.Path("got" + std::to_string(n++));
    EXPECT_EQ(int(FetchWebFile(c.Url, target, c.MaxBytes, c.TimeoutMs)), int(c.Expected));
    // No file may appear after a failure, not even a partial one such as the 10 bytes of the cut
    // picture.
    if (c.Expected != TWebFetchResult::wfOk) {
      EXPECT_FALSE(std::filesystem::exists(target));
    } else if (c.Url.find("unsized") == std::string::npos) {
      EXPECT_EQ(ReadFileBytes(target), Picture);
    } else {
      EXPECT_EQ(ReadFileBytes(target), std::string(5000, 'x'));
    }
  }
  // A failed fetch leaves a file that was there untouched.
  const std::string existing = Folders.Path("existing");
  WriteFileBytes(existing, "before");
  EXPECT_EQ(FetchWebFile(Base + "/big.png", existing, 1000, 10000), TWebFetchResult::wfTooLarge);
  EXPECT_EQ(ReadFileBytes(existing), "before");
}

// Takes the pictures the reader hands over.
class TPictureSink : public THtmlObjectSink {
 public:
  bool InsertPicture(TReaderContext&, const THtmlPicture& picture) override {
    // The bytes are copied, as the test compares them after the read has ended.
    Pictures.push_back(picture.Data);
    return true;
  }
  void InsertHorizontalLine(TReaderContext&, const THtmlRule&) override {}
  std::vector<std::string> Pictures;
};

TEST_F(HtmlWebFetch, PagesGetWebPicturesOnlyWhenTheOptionAllows) {
  TPictureSink sink;
  // The sink is a local registered by address; TearDown withdraws it.
  SetHtmlObjectSink(&sink);
  RegisterHtmlWebFetcher();
  // Four pictures: one that is served, one answered with 404, one on a refused port and one
  // redirected to ftp.
  const std::string page = "<p>a<img src=\"" + Base + "/pic.png\">b<img src=\"" + Base +
                           "/missing.png\"><img src=\"http://127.0.0.1:" + std::to_string(RefusedPort()) +
                           "/pic.png\"><img src=\"" + Base + "/to-ftp\"></p>";
  const auto read = [&] {
    sink.Pictures.clear();
    TDocPtr doc(NewHeadlessDoc());
    TReaderContext context(*doc, HtmlFormatFromHtml(page));
    EXPECT_TRUE(ReadHtml(context));
  };
  // Just this one flag is cleared or set; the others keep their saved values.
  LoadSaveOptions.Flags = SavedFlags & ~LoadSaveWebPictures;
  read();
  EXPECT_TRUE(sink.Pictures.empty());
  LoadSaveOptions.Flags = SavedFlags | LoadSaveWebPictures;
  read();
  // Exactly one entry: the three failed fetches hand nothing over, and they do not make ReadHtml
  // fail either.
  EXPECT_EQ(sink.Pictures, std::vector<std::string>{Picture});
}

}  // namespace

}  // namespace htmlwebfetchertest
