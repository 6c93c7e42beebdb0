/*
 * Downloads a web address into a file, holding the body in memory until it is complete.
 * FetchModuleWebFile loops over redirects and calls GetOnce for each hop; GetOnce runs a local
 * event loop until the reply finishes or is aborted for size or time. One clock covers the whole
 * chain of hops, and the target file is touched only after a final successful answer.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "platform/network/ModuleParts.h"

namespace {

// Unlike the stream's check, this one takes plain http too, for the first address and for redirect
// targets.
bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

struct TReplyDeleter {
  void operator()(QNetworkReply* reply) const { delete reply; }
};

// One GET without following redirects: the body (at most maxBytes) in
// body, the status in status; wfOk also for a redirect.
TWebFetchResult GetOnce(QNetworkAccessManager& manager, const QUrl& address, size_t maxBytes, qint64 timeoutMs,
                        QByteArray& body, int& status, QUrl& redirect) {
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  std::unique_ptr<QNetworkReply, TReplyDeleter> owner(manager.get(request));
  QNetworkReply* reply = owner.get();

  TWebFetchResult result = TWebFetchResult::wfOk;
  QEventLoop loop;
  // Keeps the first reason, since aborting makes the reply emit further signals. The abort also
  // emits finished, which is what ends the loop.
  const auto fail = [&](TWebFetchResult why) {
    if (result == TWebFetchResult::wfOk) result = why;
    reply->abort();
  };
  const auto take = [&] {
    const QByteArray chunk = reply->readAll();
    // Checked before appending, so body never exceeds the limit: with maxBytes 1000 and 900 held,
    // a chunk of 100 fits and one of 200 fails.
    if (static_cast<size_t>(body.size()) + static_cast<size_t>(chunk.size()) > maxBytes)
      fail(TWebFetchResult::wfTooLarge);
    else
      body += chunk;
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
    // A declared length over the limit ends the transfer before the body.
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > 0 && static_cast<quint64>(length) > maxBytes) fail(TWebFetchResult::wfTooLarge);
  });
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    // After a failure the remaining data is ignored.
    if (result == TWebFetchResult::wfOk) take();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, reply, [&] { fail(TWebFetchResult::wfTimedOut); });
  timer.start(static_cast<int>(timeoutMs));
  // A reply that has already finished won't signal again, so entering the loop then would leave
  // nothing but the timer to end it.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  timer.stop();
  if (result != TWebFetchResult::wfOk) return result;
  // Collects what arrived without a readyRead of its own; this can still exceed the limit, hence
  // the second check of result.
  if (reply->bytesAvailable() > 0) take();
  if (result != TWebFetchResult::wfOk) return result;

  status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status >= 300 && status <= 399) {
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // A 3xx without a target, such as 304, counts as an HTTP error.
    if (target.isEmpty()) return TWebFetchResult::wfHttpError;
    redirect = address.resolved(target);
    return TWebFetchResult::wfOk;
  }
  // Tested before the reply's error, because the toolkit also reports an error for statuses like
  // 404, which would otherwise come back as wfFailed. Status 0 means no HTTP answer came.
  if (status != 0 && (status < 200 || status > 299)) return TWebFetchResult::wfHttpError;
  if (reply->error() != QNetworkReply::NoError || status == 0) return TWebFetchResult::wfFailed;
  // A body shorter than its declared length was cut short (a decoded body
  // has another length than the one declared).
  bool known = false;
  const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
  // With 500 declared and 320 received the fetch fails; without a declared length there is nothing
  // to compare.
  if (known && reply->rawHeader("Content-Encoding").isEmpty() && length != body.size())
    return TWebFetchResult::wfFailed;
  return TWebFetchResult::wfOk;
}

}  // namespace

TWebFetchResult FetchModuleWebFile(const std::string& url, const std::string& targetPath, size_t maxBytes,
                                   int32_t timeoutMs) {
  QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (!IsWebAddress(address)) return TWebFetchResult::wfBadAddress;
  // The event loop in GetOnce needs an application object.
  if (!QCoreApplication::instance() || timeoutMs <= 0) return TWebFetchResult::wfFailed;

  QNetworkAccessManager manager;
  QElapsedTimer clock;
  clock.start();
  QByteArray body;
  for (int redirects = 0;; ++redirects) {
    // Each hop gets what the earlier ones left: of 10000 ms, a first hop taking 3000 leaves 7000.
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) return TWebFetchResult::wfTimedOut;
    // Discards the redirect answer's own body, so the size limit applies to each answer
    // separately.
    body.clear();
    int status = 0;
    QUrl redirect;
    const TWebFetchResult result = GetOnce(manager, address, maxBytes, left, body, status, redirect);
    if (result != TWebFetchResult::wfOk) return result;
    if (redirect.isEmpty()) break;
    // Redirects lead only to other web addresses, and only a few times.
    if (!IsWebAddress(redirect) || redirects >= WebFetchMaxRedirects) return TWebFetchResult::wfBadRedirect;
    address = redirect;
  }

  QSaveFile file(QString::fromStdString(targetPath));
  // QSaveFile writes to a temporary file and replaces the target on commit. A failed or short
  // write skips the commit, and an existing target stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
    return TWebFetchResult::wfCannotWrite;
  return TWebFetchResult::wfOk;
}
