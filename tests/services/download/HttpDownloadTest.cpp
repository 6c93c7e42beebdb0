// Downloads over a fake web server: progress in the shared record, a cut
// transfer resumed after Retry, cancellation by the main thread, questions
// handed from a worker to the main thread, and the addresses refused.
#include "services/download/HttpDownload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "platform/system/HttpStream.h"
#include "platform/testing/TestHttpsServer.h"
#include "platform/testing/TestSeams.h"
#include "services/download/VerifiedDownload.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestSupport.h"

namespace httpdownloadtest {

namespace {

// A web server in memory: it serves one body per open, may refuse to
// open, cut the body once after some bytes, and resume or not.
struct TFakeServer : THttpConnector {
  std::vector<std::string> Bodies;  // the body of each open (the last repeats)
  bool DeclareLength = true;
  int FailOpens = 0;      // the first opens fail
  int64_t CutAfter = -1;  // the first transfer fails after this many bytes
  bool CanResume = true;
  // Upper limit for one read, so that a body arrives in many blocks and progress, cuts and
  // cancellation can happen between them.
  int64_t ReadSize = 8192;  // bytes per read
  // Called with the position reached, on the thread that runs the download.
  std::function<void(int64_t)> AfterRead;
  // Every address asked for, refused opens included, so its size is the number of connection
  // attempts.
  std::vector<std::string> Opened;
  std::vector<int64_t> Positions;

  // Keeps a reference to its server and reads the settings at each call, so a test can change them
  // while a transfer runs. The server must outlive its streams.
  struct TStream : THttpStream {
    TFakeServer& S;
    std::string Body;
    int64_t Pos = 0;
    TStream(TFakeServer& s, std::string body) : S(s), Body(std::move(body)) {}
    // -1 stands for a server that declares no length.
    int64_t ContentLength() override { return S.DeclareLength ? static_cast<int64_t>(Body.size()) : -1; }
    // The offset is recorded before a refusal, so Positions also shows a resume that was asked for
    // in vain.
    bool SetPosition(int64_t offset) override {
      S.Positions.push_back(offset);
      if (!S.CanResume) return false;
      Pos = offset;
      return true;
    }
    int64_t Read(char* buffer, int64_t size) override {
      // The cut clears itself. It lives in the server and not in the stream, so the transfer after
      // a Retry runs to the end whether it resumes or starts again.
      if (S.CutAfter >= 0 && Pos >= S.CutAfter) {
        S.CutAfter = -1;
        return -1;
      }
      // At the end of the body the third term is 0, and a read of 0 bytes tells the caller that
      // the body is over.
      int64_t n = std::min<int64_t>({size, S.ReadSize, static_cast<int64_t>(Body.size()) - Pos});
      // Shortens the last read so that the cut falls on the exact byte. With reads of 8192 and a
      // cut at 102400, twelve reads reach 98304 and the thirteenth gives only 4096.
      if (S.CutAfter >= 0) n = std::min(n, S.CutAfter - Pos);
      std::copy_n(Body.data() + Pos, n, buffer);
      Pos += n;
      // Runs before the block is handed over, so a state set here is already in place when the
      // downloader gets these bytes.
      if (S.AfterRead) S.AfterRead(Pos);
      return n;
    }
  };

  std::unique_ptr<THttpStream> Open(const std::string& url, const std::string&) override {
    // Recorded before the refusal below, because the choice of the body counts refused opens too:
    // after one refusal the second open gets Bodies[1], if there is one.
    Opened.push_back(url);
    if (FailOpens > 0) {
      --FailOpens;
      return nullptr;
    }
    // Bodies needs at least one entry here; with none, size() - 1 would wrap round to a huge
    // index.
    const size_t i = std::min(Opened.size() - 1, Bodies.size() - 1);
    return std::make_unique<TStream>(*this, Bodies[i]);
  }
};

// The bytes step by 7 modulo 251, so they repeat only every 251 bytes: offsets 0, 1 and 36 add 0,
// 7 and 1 to the seed. Neither the block size 8192 nor the cut at 102400 is a multiple of 251, so
// a block written at the wrong place changes the content. Different seeds tell two bodies apart.
std::string Pattern(size_t size, char seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 % 251);
  return s;
}

// A missing file reads as an empty string, which is why the tests for deleted files ask for
// existence instead.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct DownloadTest : ::testing::Test {
  TTempFolders Folders;
  TFakeServer Server;
  // Taken when the fixture is built, before SetUp changes the host, so that TearDown can put it
  // back.
  std::string OldHost = ProgramWebHost();

  void SetUp() override {
    // The connector is shared by the process and points into this fixture; TearDown has to clear
    // it before the fixture ends.
    SetHttpConnector(&Server);
    SetProgramWebHost("kestrane.test");
    DownloadThreadStatus().State = wsIdle;
  }
  void TearDown() override {
    SetHttpConnector(nullptr);
    SetProgramWebHost(OldHost);
    // Also ends a script that a failed ASSERT left open, so its remaining answers can't reach the
    // next test.
    TMessageBoxScript::Instance().End();
    DownloadThreadStatus().State = wsIdle;
  }
  TDownloadRequest Request(uint32_t flags) const {
    TDownloadRequest r;
    r.Host = "kestrane.test";
    r.Path = "download/file.bin";
    // The folders sub/dir are not created here. A download that succeeds therefore has to create
    // them itself.
    r.Destination = Folders.Path("sub/dir/file.bin");
    r.Flags = flags;
    return r;
  }
  // Runs the download on a worker, answering its questions on this thread.
  bool OnWorker(const TDownloadRequest& r) {
    // Set before the thread starts. If the loop below still saw wsIdle it would end at once,
    // nobody would answer the worker's question and join would wait for ever.
    DownloadThreadStatus().State = wsRunning;
    bool ok = false;
    std::thread worker([&] { ok = DownloadFile(r); });
    // These four states mean that the worker is still busy or waiting. The loop ends once the
    // record shows another one, such as wsDone or wsFailed.
    while (DownloadThreadStatus().State == wsRunning || DownloadThreadStatus().State == wsQuestion ||
           DownloadThreadStatus().State == wsAnswered || DownloadThreadStatus().State == wsPaused) {
      AnswerWorkerQuestion(DownloadThreadStatus());
      std::this_thread::yield();
    }
    // Only after the join may ok be read; until then the worker can still write it.
    worker.join();
    return ok;
  }
};

TEST_F(DownloadTest, WorkerFetchesTheWholeBodyOverHttpsWithProgress) {
  Server.Bodies = {Pattern(200000, 'a')};
  ASSERT_TRUE(OnWorker(Request(dfProgressInRecord)));
  EXPECT_EQ(DownloadThreadStatus().State, wsDone);
  EXPECT_EQ(ReadAll(Folders.Path("sub/dir/file.bin")), Server.Bodies[0]);
  EXPECT_EQ(Server.Opened, std::vector<std::string>{"https://kestrane.test/download/file.bin"});
  // The declared length is the progress range, and position and range agree at the end.
  EXPECT_EQ(DownloadThreadStatus().ProgressMax, 200000);
  EXPECT_EQ(DownloadThreadStatus().ProgressPosition, 200000);
}

TEST_F(DownloadTest, BodyWithoutDeclaredLengthCompletesAgainstTheLargestRange) {
  Server.Bodies = {Pattern(70000, 'b')};
  Server.DeclareLength = false;
  ASSERT_TRUE(OnWorker(Request(dfProgressInRecord)));
  // Without a declared length there is no true range, so the largest 32-bit signed value is used,
  // and reaching the end of the body still counts as complete.
  EXPECT_EQ(DownloadThreadStatus().ProgressMax, 0x7FFFFFFF);
  EXPECT_EQ(ReadAll(Folders.Path("sub/dir/file.bin")), Server.Bodies[0]);
}

TEST_F(DownloadTest, CutTransferRetriedResumesOrStartsAgainWhenTheLengthChanged) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Bodies;
    bool CanResume;
    std::vector<int64_t> Positions;  // positions asked of the server
  };
  const std::string body = Pattern(300000, 'c');
  // The second open decides. With the same length of 300000 the file is continued at 102400. With
  // 250000 the partial file is useless, and no position is even asked for. In the last case the
  // position is asked for and refused, and the body is loaded from byte 0.
  const TCase cases[] = {
      {"same length resumes", {body}, true, {102400}},
      {"other length starts again", {body, Pattern(250000, 'd')}, true, {}},
      {"server cannot resume", {body}, false, {102400}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears the recorded opens and positions of the case before. The object stays the same, so
    // the connector set in SetUp remains valid.
    Server = TFakeServer();
    Server.Bodies = c.Bodies;
    Server.CutAfter = 102400;
    Server.CanResume = c.CanResume;
    TMessageBoxScript::Instance().Begin({idRetry});
    // Runs on the test's own thread, so the question is a message box at once, without a detour
    // through the shared record.
    ASSERT_TRUE(DownloadFile(Request(0)));
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("kestrane.test"), std::string::npos);
    EXPECT_EQ(Server.Positions, c.Positions);
    // Compared inside EXPECT_TRUE, so a failure does not print two bodies of up to 300000 bytes.
    EXPECT_TRUE(ReadAll(Folders.Path("sub/dir/file.bin")) == c.Bodies.back());
    TMessageBoxScript::Instance().End();
  }
}

TEST_F(DownloadTest, FailuresDeleteThePartialFileAndNoQuestionsMeansNoWindow) {
  // Without questions a refused connection fails at once.
  Server.Bodies = {Pattern(1000, 'e')};
  Server.FailOpens = 1;
  TMessageBoxScript::Instance().Begin();
  // The only refusal is used up by this call, so the next download in this test does connect and
  // can be cut at byte 500 of 1000.
  EXPECT_FALSE(DownloadFile(Request(dfNoQuestions)));
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_FALSE(std::filesystem::exists(Folders.Path("sub/dir/file.bin")));
  // A cut transfer answered with Abort leaves no partial file.
  Server.CutAfter = 500;
  TMessageBoxScript::Instance().Begin({idAbort});
  EXPECT_FALSE(DownloadFile(Request(0)));
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Folders.Path("sub/dir/file.bin")));
}

TEST_F(DownloadTest, WorkerQuestionGoesThroughTheRecordToTheMainThread) {
  Server.Bodies = {Pattern(5000, 'f')};
  Server.FailOpens = 1;
  TMessageBoxScript::Instance().Begin({idRetry});
  ASSERT_TRUE(OnWorker(Request(0)));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  // The worker asks with Abort and Retry only. The answer Retry leads to the second open counted
  // below, the first one having been refused.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Buttons, uint32_t{mbAbort | mbRetry});
  EXPECT_EQ(DownloadThreadStatus().State, wsDone);
  EXPECT_EQ(Server.Opened.size(), 2u);
}

TEST_F(DownloadTest, MainThreadCancelStopsTheWorkerAfterItsBlockAndDeletesTheFile) {
  Server.Bodies = {Pattern(400000, 'g')};
  int64_t readAfterCancel = -1;
  Server.AfterRead = [&](int64_t pos) {
    // Fires once, after eight reads of 8192 bytes, when most of the 400000 bytes are still to
    // come. A later block must not write the state again.
    if (pos >= 65536 && readAfterCancel < 0) {
      readAfterCancel = pos;
      // The callback runs on the worker, but the effect on the shared record is that of a cancel
      // from outside: OnWorker leaves its loop and joins, and the download has to notice the state
      // by itself.
      DownloadThreadStatus().State = wsFailed;  // the main thread cancels
    }
  };
  EXPECT_FALSE(OnWorker(Request(0)));
  EXPECT_EQ(DownloadThreadStatus().State, wsFailed);
  EXPECT_FALSE(std::filesystem::exists(Folders.Path("sub/dir/file.bin")));
}

TEST_F(DownloadTest, OnlyHttpsToTheConfiguredHostWithAPlainPath) {
  struct TCase {
    const char* Scheme;
    const char* Host;
    const char* Path;
    bool Allowed;
  };
  // An empty scheme counts as https, and scheme and host ignore case. In paths the escapes of the
  // dot, slash, backslash, blank and percent sign are refused in either case, as are incomplete
  // ones such as %4. Escaped bytes of non-ASCII letters, as in caf%C3%A9, pass.
  const TCase cases[] = {
      {"", "kestrane.test", "update.txt", true},
      {"HTTPS", "Kestrane.Test", "a/b.zip", true},
      {"http", "kestrane.test", "update.txt", false},
      {"ftp", "kestrane.test", "update.txt", false},
      {"", "evil.test", "update.txt", false},
      {"", "kestrane.test", "/update.txt", false},
      {"", "kestrane.test", "a/../../x", false},
      {"", "kestrane.test", "a b", false},
      {"", "kestrane.test", "a%20b", false},
      {"", "kestrane.test", "a/%2e%2e/x", false},
      {"", "kestrane.test", "a/%2E%2e/%2E%2E/x", false},
      {"", "kestrane.test", "a%2f..%2fx", false},
      {"", "kestrane.test", "a%5c..%5cx", false},
      {"", "kestrane.test", "a/%252e%252e/x", false},
      {"", "kestrane.test", "a/%zz", false},
      {"", "kestrane.test", "a/%4", false},
      {"", "kestrane.test", "news/caf%C3%A9.txt", true},
      {"", "kestrane.test", "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Scheme) + " " + c.Host + " " + c.Path);
    TDownloadRequest r = Request(dfNoQuestions);
    r.Scheme = c.Scheme;
    r.Host = c.Host;
    r.Path = c.Path;
    // An empty address is how a refusal is reported.
    EXPECT_EQ(!DownloadAddress(r).empty(), c.Allowed);
  }
  Server.Bodies = {"x"};
  TDownloadRequest r = Request(dfNoQuestions);
  r.Scheme = "http";
  EXPECT_FALSE(DownloadFile(r));
  // The refusal comes before any connection is attempted.
  EXPECT_TRUE(Server.Opened.empty());
}

TEST_F(DownloadTest, RegisteredServiceDownloadsForTheLowerLayers) {
  InstallDownloadService();
  // Checksums kept from an earlier test would spare the fetch of the list, and the first body
  // would then be delivered as the pack.
  ForgetPublishedChecksums();
  // The update list first (it publishes the pack's checksum), then the pack.
  WriteFileBytes(Folders.Path("sample"), "pack");
  // The first open gets the list and the second the pack. The checksum is taken from a sample file
  // with the same four bytes.
  Server.Bodies = {"[General]\n[SHA256]\nlang/fr.zip=" + FileSha256Hex(Folders.Path("sample")) + "\n", "pack"};
  EXPECT_TRUE(GetDownloadService().DownloadFile("https", "kestrane.test", "lang/fr.zip", 2, Folders.Path("fr.zip")));
  EXPECT_EQ(ReadAll(Folders.Path("fr.zip")), "pack");
  EXPECT_EQ(Server.Opened.front(), "https://kestrane.test/update_kestrane_en.txt");
  // The fixture's TearDown does not undo these two, so the test does it itself.
  ForgetPublishedChecksums();
  SetDownloadService(nullptr);
}

TEST_F(DownloadTest, BodyOverTheLimitFails) {
  Server.Bodies = {Pattern(10000, 'h')};
  TDownloadRequest r = Request(dfNoQuestions);
  r.MaxBytes = 4096;
  EXPECT_FALSE(DownloadFile(r));
  // Now the length is unknown beforehand, so the limit of 4096 has to be noticed from the bytes
  // that arrive.
  Server.DeclareLength = false;
  EXPECT_FALSE(DownloadFile(r));
  EXPECT_FALSE(std::filesystem::exists(r.Destination));
}

TEST_F(DownloadTest, RefusedAddressLeavesNoOlderFile) {
  TDownloadRequest r = Request(dfNoQuestions);
  std::filesystem::create_directories(Folders.Path("sub/dir"));
  // The temporary stream closes at the end of the statement, so the file is complete and free
  // before the download is tried.
  std::ofstream(r.Destination) << "an older download";
  r.Path = "a/%2e%2e/x";
  EXPECT_FALSE(DownloadFile(r));
  EXPECT_FALSE(std::filesystem::exists(r.Destination));
  EXPECT_TRUE(Server.Opened.empty());
}

TEST_F(DownloadTest, BodyLongerOrShorterThanDeclaredFails) {
  // A stream that starts from byte 0 again when asked to resume: the file
  // must never grow past the declared length and count as complete.
  struct TLongStream : TFakeServer::TStream {
    using TStream::TStream;
    // The same claim for both bodies: 150000 bytes are 50000 too many and 60000 are 40000 too few.
    int64_t ContentLength() override { return 100000; }
  };
  struct TLiar : TFakeServer {
    std::unique_ptr<THttpStream> Open(const std::string& url, const std::string&) override {
      Opened.push_back(url);
      return std::make_unique<TLongStream>(*this, Bodies[0]);
    }
  } liar;
  // Replaces the fake set in SetUp. This server is local to the test, so no download may start
  // once the test body is left.
  SetHttpConnector(&liar);
  for (size_t size : {150000u, 60000u}) {
    SCOPED_TRACE(size);
    liar.Bodies = {Pattern(size, 'k')};
    EXPECT_FALSE(DownloadFile(Request(dfNoQuestions)));
    EXPECT_FALSE(std::filesystem::exists(Folders.Path("sub/dir/file.bin")));
  }
}

TEST_F(DownloadTest, OwnerStopEndsAPendingQuestionAsAbort) {
  Server.Bodies = {Pattern(1000, 'q')};
  // More refusals than the test could use, so a wrongly repeated attempt would fail too and show
  // up in the count of opens.
  Server.FailOpens = 100;
  DownloadThreadStatus().State = wsRunning;
  bool ok = true;
  std::thread worker([&] { ok = DownloadFile(Request(0)); });
  while (DownloadThreadStatus().State != wsQuestion) std::this_thread::yield();
  // Done only after the worker is seen waiting in wsQuestion; nobody answers here, so this change
  // of state is what ends the wait.
  DownloadThreadStatus().SetState(wsDone);  // the owner stops it
  worker.join();
  EXPECT_FALSE(ok);
  // The owner wrote wsDone, but the worker puts its own result into the record when it gives up.
  EXPECT_EQ(DownloadThreadStatus().State, wsFailed);
  EXPECT_EQ(Server.Opened.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Folders.Path("sub/dir/file.bin")));
}

// The real https client against a local server whose certificate a private
// authority signed (trusted only here), with a short stall limit.
struct TLocalConnector : THttpConnector {
  std::unique_ptr<THttpStream> Open(const std::string& url, const std::string& agent) override {
    return OpenHttpStream(url, agent, 400);
  }
};

struct LocalServerTest : DownloadTest {
  TLocalConnector Local;
  void SetUp() override {
    // The base comes first, because it installs the fake server as connector; the real client has
    // to replace it afterwards.
    DownloadTest::SetUp();
    TrustExtraCertificateAuthority(kTestAuthorityPem);
    SetHttpConnector(&Local);
  }
  void TearDown() override {
    TrustExtraCertificateAuthority("");
    DownloadTest::TearDown();
  }
  TDownloadRequest On(const TTestHttpsServer& server, uint32_t flags) {
    // Downloads go only to the configured host, so the address of the local server has to become
    // that host. The base TearDown restores the old one.
    SetProgramWebHost(server.Host());
    TDownloadRequest r = Request(flags);
    r.Host = server.Host();
    return r;
  }
};

// The quotes belong to the entity tag as HTTP writes it. An empty tag leaves the header out.
TTestHttpResponse Ok(const std::string& body, const std::string& tag = "\"a\"") {
  TTestHttpResponse r;
  r.Body = body;
  if (!tag.empty()) r.Headers.push_back({"ETag", tag});
  return r;
}

TTestHttpResponse Redirect(int32_t status, const std::string& location) {
  TTestHttpResponse r;
  r.Status = status;
  r.Headers.push_back({"Location", location});
  return r;
}

TEST_F(LocalServerTest, RedirectsFollowedOnlyToHttpsAndWithinTheLimit) {
  const std::string body = Pattern(90000, 'r');
  struct TCase {
    const char* Name;
    std::function<TTestHttpResponse(const TTestHttpRequest&, const std::string& host)> Answer;
    bool Ok;
  };
  const TCase cases[] = {
      {"302 to the same host",
       [&](const TTestHttpRequest& q, const std::string& host) {
         return q.Path == "/final.bin" ? Ok(body) : Redirect(302, "https://" + host + "/final.bin");
       },
       true},
      {"relative 301",
       [&](const TTestHttpRequest& q, const std::string&) {
         // A relative target is resolved against the address that answered: other.bin seen from
         // /download/file.bin is /download/other.bin.
         return q.Path == "/download/other.bin" ? Ok(body) : Redirect(301, "other.bin");
       },
       true},
      {"to http",
       [&](const TTestHttpRequest& q, const std::string& host) {
         return q.Path == "/final.bin" ? Ok(body) : Redirect(302, "http://" + host + "/final.bin");
       },
       false},
      {"to a file", [&](const TTestHttpRequest&, const std::string&) { return Redirect(307, "file:///etc/passwd"); },
       false},
      {"loop", [&](const TTestHttpRequest& q, const std::string&) { return Redirect(302, q.Path); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The host is known only when the server has started, yet the handler needs it for its
    // redirects. It is captured by reference and filled in before the first request is made.
    std::string host;
    TTestHttpsServer server(kTestServerCertificatePem, kTestServerKeyPem,
                            [&](const TTestHttpRequest& q) { return c.Answer(q, host); });
    host = server.Host();
    ASSERT_NE(server.Port(), 0);
    const TDownloadRequest r = On(server, dfNoQuestions);
    EXPECT_EQ(DownloadFile(r), c.Ok);
    if (c.Ok) {
      EXPECT_TRUE(ReadAll(r.Destination) == body);
    } else {
      EXPECT_FALSE(std::filesystem::exists(r.Destination));
      // Holds for the loop as well: it has to be given up after a few hops and not run until
      // something else fails.
      EXPECT_LE(server.Requests().size(), 6u);
    }
  }
}

TEST_F(LocalServerTest, ResumeOnlyOnAMatchingPartialAnswerElseStartAgain) {
  const std::string first = Pattern(300000, 'A');
  const std::string second = Pattern(300000, 'B');
  constexpr int64_t kCut = 100000;
  struct TCase {
    const char* Name;
    std::string SecondTag;  // the validator of the body on the second opening
    std::function<TTestHttpResponse(const TTestHttpRequest&)> RangeAnswer;
    bool Resumed;
  };
  const TCase cases[] = {
      {"matching 206", "\"a\"",
       [&](const TTestHttpRequest&) {
         // The remaining 200000 bytes of the first body, labelled with exactly the range that was
         // asked for. Only this answer may be appended to the partial file.
         TTestHttpResponse r = Ok(first.substr(kCut));
         r.Status = 206;
         r.Headers.push_back({"Content-Range", "bytes 100000-299999/300000"});
         return r;
       },
       true},
      {"200 to the range", "\"a\"", [&](const TTestHttpRequest&) { return Ok(second); }, false},
      {"206 from elsewhere", "\"a\"",
       [&](const TTestHttpRequest&) {
         TTestHttpResponse r = Ok(second.substr(0, 200000));
         r.Status = 206;
         r.Headers.push_back({"Content-Range", "bytes 0-199999/300000"});
         return r;
       },
       false},
      {"changed entity tag", "\"b\"", [&](const TTestHttpRequest&) { return Ok(second, "\"b\""); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The handler is called by the server and not by the test's code, so the count is atomic.
    std::atomic<int> opens{0};
    TTestHttpsServer server(kTestServerCertificatePem, kTestServerKeyPem, [&](const TTestHttpRequest& q) {
      // Range requests are answered first and not counted; opens therefore numbers only the plain
      // requests for the whole file.
      if (q.Headers.count("range")) return c.RangeAnswer(q);
      if (opens++ == 0) {
        TTestHttpResponse cut = Ok(first);
        cut.SendBytes = kCut;
        return cut;
      }
      // The second plain answer tells the client what the host has now. With the tag "a" a resume
      // is worth asking for; with "b" the partial file belongs to another body.
      return c.Resumed ? Ok(first) : Ok(second, c.SecondTag);
    });
    const TDownloadRequest r = On(server, 0);
    TMessageBoxScript::Instance().Begin({idRetry});
    ASSERT_TRUE(DownloadFile(r));
    // One question for the cut transfer. Starting again after an unusable range answer must not
    // ask a second time.
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    TMessageBoxScript::Instance().End();
    const std::string got = ReadAll(r.Destination);
    EXPECT_EQ(got.size(), 300000u);
    // Both bodies have 300000 bytes, so the size can't show a mixture of the two; comparing the
    // content does.
    EXPECT_TRUE(got == (c.Resumed ? first : second));
    bool ranged = false;
    for (const TTestHttpRequest& q : server.Requests())
      if (q.Headers.count("range")) {
        ranged = true;
        EXPECT_EQ(q.Headers.at("range"), "bytes=100000-");
        // If-Range carries the tag of the first answer, so that a host whose file has changed can
        // send the whole file instead of a part.
        EXPECT_EQ(q.Headers.count("if-range") ? q.Headers.at("if-range") : "", "\"a\"");
      }
    // With a changed tag no range is requested at all, since the second opening already shows that
    // the partial file is out of date.
    EXPECT_EQ(ranged, std::string(c.Name) != "changed entity tag");
  }
}

TEST_F(LocalServerTest, LengthLieAndStallFailWithNoFile) {
  const std::string body = Pattern(50000, 'L');
  for (bool stall : {false, true}) {
    SCOPED_TRACE(stall ? "stall" : "length lie");
    TTestHttpsServer server(kTestServerCertificatePem, kTestServerKeyPem, [&](const TTestHttpRequest&) {
      // 80000 bytes are declared and 30000 sent in both rounds. Without the stall the transfer
      // ends too early; with it the connection goes silent, and the connector's stall limit has to
      // end the download.
      TTestHttpResponse r = Ok(body);
      r.DeclaredLength = 80000;
      r.SendBytes = 30000;
      r.Stall = stall;
      return r;
    });
    const TDownloadRequest r = On(server, dfNoQuestions);
    TMessageBoxScript::Instance().Begin();
    EXPECT_FALSE(DownloadFile(r));
    EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
    TMessageBoxScript::Instance().End();
    EXPECT_FALSE(std::filesystem::exists(r.Destination));
  }
}

}  // namespace

}  // namespace httpdownloadtest
