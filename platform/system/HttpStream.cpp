/*
 * Turns Qt's asynchronous network replies into a blocking HTTPS stream, and hashes files.
 * OpenHttpStream checks the address and starts a GET; once its headers are there, Read hands out
 * the body, and SetPosition replaces the request with a new one from that offset. Each wait runs a
 * local event loop that gives up after a stall time without signals.
 */
#include "platform/system/HttpStream.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kMaxRedirects = 5;

bool IsHttps(const QUrl& url) { return url.isValid() && url.scheme().toLower() == "https" && !url.host().isEmpty(); }

class TQtHttpStream : public THttpStream {
 public:
  TQtHttpStream(const QUrl& url, const std::string& agent, int32_t stallMs)
      : FUrl(url), FAgent(QByteArray::fromStdString(agent)), FStallMs(stallMs) {}
  ~TQtHttpStream() override { Drop(); }

  // Starts a GET (from offset on when above 0) and waits for its headers.
  bool Start(int64_t offset) {
    Drop();
    QNetworkRequest request(FUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    if (!FAgent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, FAgent);
    if (offset > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
    FReply = FManager.get(request);
    QObject::connect(FReply, &QNetworkReply::redirected, FReply, [this](const QUrl& target) {
      // A redirect target may be relative, so it is resolved before the test; one that is not
      // HTTPS ends the request.
      if (!IsHttps(FUrl.resolved(target))) FReply->abort();
    });
    if (!WaitFor([this] {
          return FReply->isFinished() || FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        }))
      return false;
    const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error with bytes already received does not fail the start: Read delivers those first and
    // reports the error afterwards.
    if (FReply->error() != QNetworkReply::NoError && FReply->bytesAvailable() == 0) return false;
    // A request with a range needs status 206, since 200 means that the server sends the file from
    // its first byte.
    if (offset > 0 ? status != 206 : (status < 200 || status > 299)) return false;
    bool known = false;
    const qint64 length = FReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // For a range the header counts only the rest: offset 1000 and length 500 give 1500. -1 stands
    // for an unknown length.
    FLength = known ? length + (offset > 0 ? offset : 0) : -1;
    return true;
  }

  int64_t ContentLength() override { return FLength; }
  bool SetPosition(int64_t offset) override { return Start(offset); }

  int64_t Read(char* buffer, int64_t size) override {
    if (!FReply) return -1;
    if (FReply->bytesAvailable() == 0 && !FReply->isFinished()) {
      if (!WaitFor([this] { return FReply->bytesAvailable() > 0 || FReply->isFinished(); })) return -1;
    }
    if (FReply->bytesAvailable() > 0) return FReply->read(buffer, size);
    // 0 marks the end of a complete body, -1 a transfer that broke off.
    return FReply->error() == QNetworkReply::NoError ? 0 : -1;
  }

 private:
  // Runs the loop until ready holds. The timer restarts after each wake-up, so FStallMs limits the
  // silence between signals and not the whole transfer.
  template <typename Ready>
  bool WaitFor(Ready ready) {
    if (ready()) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(FReply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(FReply, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    QObject::connect(FReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    while (!ready()) {
      timer.start(FStallMs);
      loop.exec(QEventLoop::ExcludeUserInputEvents);
      // A single-shot timer that is no longer active has fired; ready is asked once more in case
      // its condition was met meanwhile.
      if (!timer.isActive()) return ready();
    }
    return true;
  }

  void Drop() {
    if (!FReply) return;
    FReply->abort();
    delete FReply;
    FReply = nullptr;
  }

  QNetworkAccessManager FManager;
  QUrl FUrl;
  QByteArray FAgent;
  int32_t FStallMs;
  // Owned here and deleted by Drop, which the destructor calls while FManager still exists.
  QNetworkReply* FReply = nullptr;
  int64_t FLength = -1;
};

}  // namespace

std::unique_ptr<THttpStream> OpenHttpStream(const std::string& url, const std::string& agent, int32_t stallMs) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!IsHttps(address) || stallMs <= 0) return nullptr;
  auto stream = std::make_unique<TQtHttpStream>(address, agent, stallMs);
  if (!stream->Start(0)) return nullptr;
  return stream;
}

std::string FileSha256Hex(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::string();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // A read error gives the same empty string as a file that cannot be opened; an empty file still
  // has a hash of 64 digits.
  if (!hash.addData(&file)) return std::string();
  return hash.result().toHex().toStdString();
}
