/*
 * Streams the body of an https GET to a caller that reads it in blocking steps. Opening checks the
 * address and runs Start from offset 0, which follows redirects by hand and records the final
 * address, length and validator; Read then drains the reply, and SetPosition runs Start again with
 * a range request built from those records. Waits run a local event loop bounded by the stall
 * time, so other events are still handled meanwhile. One reply exists at a time, and it is dropped
 * before the next request.
 */
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include "platform/network/ModuleParts.h"

namespace {

constexpr int kMaxRedirects = 5;

bool IsHttps(const QUrl& url, bool loopbackOnly) {
  if (!url.isValid() || url.scheme().toLower() != "https" || url.host().isEmpty()) return false;
  if (!loopbackOnly) return true;
  const QString host = url.host().toLower();
  return host == QStringLiteral("127.0.0.1") || host == QStringLiteral("::1") || host == QStringLiteral("localhost");
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "bytes first-last/total" of a partial answer; false when it is not one.
bool ParseContentRange(const QByteArray& value, int64_t& first, int64_t& total) {
  static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"));
  const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value));
  if (!match.hasMatch()) return false;
  first = match.captured(1).toLongLong();
  total = match.captured(3) == QStringLiteral("*") ? -1 : match.captured(3).toLongLong();
  return match.captured(2).toLongLong() >= first;
}

class TQtHttpStream : public THttpStream {
 public:
  TQtHttpStream(const QUrl& url, const std::string& agent, int32_t stallMs, const TNetworkPolicy& policy)
      : FUrl(url), FAgent(QByteArray::fromStdString(agent)), FStallMs(stallMs), FLoopbackOnly(policy.LoopbackOnly) {
    if (!policy.ExtraAuthorities.empty())
      FExtraAuthorities = QSslCertificate::fromData(QByteArray::fromStdString(policy.ExtraAuthorities), QSsl::Pem);
  }
  ~TQtHttpStream() override { Drop(); }

  // Starts a GET (from offset on when above 0), follows redirects to https
  // addresses and waits for the final answer's headers.  A resumed request
  // carries the first answer's validator, and only a partial answer that
  // starts at the offset of that same body counts; anything else means the
  // caller has to start again from byte 0.
  bool Start(int64_t offset) {
    // Without a validator nothing could prove that the body is unchanged; this return leaves the
    // current reply as it was.
    if (offset > 0 && FValidator.isEmpty()) return false;
    QUrl url = FUrl;
    for (int redirects = 0;; ++redirects) {
      Drop();
      QNetworkRequest request(url);
      request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
      if (!FExtraAuthorities.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Adds to the default authorities instead of replacing them.
        ssl.addCaCertificates(FExtraAuthorities);
        request.setSslConfiguration(ssl);
      }
      if (!FAgent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, FAgent);
      if (offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
        request.setRawHeader("If-Range", FValidator);
      }
      FReply = FManager.get(request);
      if (!WaitFor([this] {
            // A reply that fails before any status line still ends the wait by finishing; its
            // status then reads as 0.
            return FReply->isFinished() || FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
          }))
        return false;
      const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (IsRedirect(status)) {
        const QByteArray location = FReply->rawHeader("Location");
        const QUrl target = url.resolved(QUrl(QString::fromLatin1(location), QUrl::StrictMode));
        // Each hop passes the same address check as the first, so a redirect can't leave https or
        // the loopback restriction. The count starts at 0, so five redirects are followed and the
        // sixth fails.
        if (location.isEmpty() || !IsHttps(target, FLoopbackOnly) || redirects >= kMaxRedirects) return Fail();
        url = target;
        continue;
      }
      // An error with bytes still buffered goes on to the status check; for an accepted status,
      // Read hands out those bytes before it reports the error.
      if (FReply->error() != QNetworkReply::NoError && FReply->bytesAvailable() == 0) return Fail();
      return offset > 0 ? AcceptPartial(status, offset) : AcceptWhole(status, url);
    }
  }

  int64_t ContentLength() override { return FLength; }
  std::string Validator() override { return FValidator.toStdString(); }
  bool SetPosition(int64_t offset) override { return Start(offset); }

  // Returns the bytes read, 0 at a clean end, and -1 after an error, a stall or a failed restart
  // that left no reply. Buffered data is delivered before the reply's error is looked at.
  int64_t Read(char* buffer, int64_t size) override {
    if (!FReply) return -1;
    if (FReply->bytesAvailable() == 0 && !FReply->isFinished()) {
      if (!WaitFor([this] { return FReply->bytesAvailable() > 0 || FReply->isFinished(); })) return -1;
    }
    if (FReply->bytesAvailable() > 0) return FReply->read(buffer, size);
    return FReply->error() == QNetworkReply::NoError ? 0 : -1;
  }

 private:
  bool Fail() {
    Drop();
    return false;
  }

  bool AcceptWhole(int status, const QUrl& url) {
    if (status < 200 || status > 299) return Fail();
    // A resumed request goes straight to where the redirects led.
    FUrl = url;
    bool known = false;
    const qint64 length = FReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    FLength = known ? length : -1;
    // A strong entity tag, else the modification date, tells a later range
    // request whether the body is still the same.
    const QByteArray tag = FReply->rawHeader("ETag").trimmed();
    // If-Range needs a strong tag, so a weak one (W/ prefix) is passed over for the date. With
    // neither, the validator is empty and resuming is refused.
    FValidator = !tag.isEmpty() && !tag.startsWith("W/") ? tag : FReply->rawHeader("Last-Modified").trimmed();
    // Kept even when weak, for comparison with the tag of a partial answer.
    FTag = tag;
    return true;
  }

  bool AcceptPartial(int status, int64_t offset) {
    int64_t first = -1, total = -1;
    if (status != 206 || !ParseContentRange(FReply->rawHeader("Content-Range"), first, total)) return Fail();
    // After a whole answer of 1000 bytes, resuming at 500 accepts "500-999/1000" but refuses a
    // total of 1200 or "*".
    if (first != offset || (FLength >= 0 && total != FLength)) return Fail();
    const QByteArray tag = FReply->rawHeader("ETag").trimmed();
    if (!FTag.isEmpty() && !tag.isEmpty() && tag != FTag) return Fail();
    return true;
  }

  // Runs events until ready() holds. The timer restarts on each pass, so the limit applies to
  // silence between signals, not to the whole transfer: with 5000 ms, data every 4 seconds never
  // times out. A stopped timer means it fired; ready() is asked once more in case data came at
  // that moment.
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
      if (!timer.isActive()) return ready();
    }
    return true;
  }

  void Drop() {
    if (!FReply) return;
    FReply->abort();
    // Deleted at once, which is possible because this runs outside the reply's own signals:
    // WaitFor's slots merely quit its loop.
    delete FReply;
    FReply = nullptr;
  }

  QNetworkAccessManager FManager;
  QUrl FUrl;
  QByteArray FAgent;
  int32_t FStallMs;
  bool FLoopbackOnly;
  QList<QSslCertificate> FExtraAuthorities;
  QNetworkReply* FReply = nullptr;
  // -1 while the length is unknown, which also turns off the total check in AcceptPartial.
  int64_t FLength = -1;
  QByteArray FValidator;
  QByteArray FTag;
};

}  // namespace

// Returns null for a refused address, a stall time of 0 or less, or a failed first request. A
// returned stream already has its headers accepted and belongs to the caller.
std::unique_ptr<THttpStream> OpenModuleHttpStream(const std::string& url, const std::string& agent, int32_t stallMs,
                                                  const TNetworkPolicy& policy) {
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!IsHttps(address, policy.LoopbackOnly) || stallMs <= 0) return nullptr;
  auto stream = std::make_unique<TQtHttpStream>(address, agent, stallMs, policy);
  if (!stream->Start(0)) return nullptr;
  return stream;
}
