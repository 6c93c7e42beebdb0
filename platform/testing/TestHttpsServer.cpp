/*
 * Runs a TLS server on its own thread, whose event loop accepts connections, gathers each
 * request's head, records it and writes the handler's answer. The constructor fills in the
 * settings, starts the thread and waits until the port is known. The list of served requests is
 * shared between the threads under a mutex. The destructor stops the loop and joins the thread.
 */
#include "platform/testing/TestHttpsServer.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <future>
#include <mutex>

// Certificate, Key and Handler are set before the thread starts and are only read by it, so they
// need no lock; Served changes while the test runs and does.
struct TTestHttpsServer::TImpl : QThread {
  std::string Certificate, Key;
  THandler Handler;
  std::promise<uint16_t> Listening;
  uint16_t PortNumber = 0;
  mutable std::mutex Lock;
  std::vector<TTestHttpRequest> Served;

  // The server is created here, not in the constructor, so that it and its sockets belong to this
  // thread and their signals are handled by its event loop.
  void run() override {
    QSslServer server;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(Certificate), QSsl::Pem));
    ssl.setPrivateKey(QSslKey(QByteArray::fromStdString(Key), QSsl::Rsa, QSsl::Pem));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    server.setSslConfiguration(ssl);
    const bool listening = server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [this, &server] {
      while (QTcpSocket* socket = server.nextPendingConnection()) Serve(socket);
    });
    // Must be set on failure too, because the constructor is blocked on it; 0 then stands for the
    // port and the loop is not entered.
    Listening.set_value(listening ? server.serverPort() : 0);
    if (listening) exec();
  }

  // The buffer lives as long as the socket: a disconnect schedules the socket's deletion, and its
  // destruction frees the buffer.
  void Serve(QTcpSocket* socket) {
    auto* buffer = new QByteArray;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      // The head may arrive in several pieces; wait for the blank line that ends it.
      if (end < 0) return;
      TTestHttpRequest request;
      const QList<QByteArray> lines = buffer->left(end).split('\n');
      buffer->clear();
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      request.Method = first.value(0).toStdString();
      request.Path = first.value(1).toStdString();
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
          request.Headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
              lines[i].mid(colon + 1).trimmed().toStdString();
      }
      {
        // Recorded before the answer, so a client holding its response finds the request listed.
        // The lock ends before the handler runs, so the handler may call Requests().
        std::lock_guard<std::mutex> lock(Lock);
        Served.push_back(request);
      }
      Respond(socket, Handler(request));
    });
  }

  static void Respond(QTcpSocket* socket, const TTestHttpResponse& r) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.Status) + " Test\r\nConnection: close\r\n";
    for (const auto& [name, value] : r.Headers)
      head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    const int64_t size = static_cast<int64_t>(r.Body.size());
    if (r.DeclaredLength != -2)
      head += "Content-Length: " + QByteArray::number(r.DeclaredLength >= 0 ? r.DeclaredLength : size) + "\r\n";
    head += "\r\n";
    socket->write(head);
    // The declared and the sent length are independent: a 10-byte body with DeclaredLength 100 and
    // SendBytes 4 announces 100 bytes and sends 4.
    const int64_t send = r.SendBytes >= 0 ? std::min(r.SendBytes, size) : size;
    socket->write(r.Body.data(), send);
    socket->flush();
    // The socket closes only after its pending bytes are written.
    if (!r.Stall) socket->disconnectFromHost();
  }
};

TTestHttpsServer::TTestHttpsServer(const std::string& certificatePem, const std::string& keyPem, THandler handler)
    : FImpl(std::make_unique<TImpl>()) {
  FImpl->Certificate = certificatePem;
  FImpl->Key = keyPem;
  FImpl->Handler = std::move(handler);
  std::future<uint16_t> port = FImpl->Listening.get_future();
  FImpl->start();
  FImpl->PortNumber = port.get();
}

TTestHttpsServer::~TTestHttpsServer() {
  // quit ends the event loop; wait is needed because a QThread must not be destroyed while it
  // runs.
  FImpl->quit();
  FImpl->wait();
}

uint16_t TTestHttpsServer::Port() const { return FImpl->PortNumber; }

std::string TTestHttpsServer::Host() const { return "127.0.0.1:" + std::to_string(FImpl->PortNumber); }

std::vector<TTestHttpRequest> TTestHttpsServer::Requests() const {
  std::lock_guard<std::mutex> lock(FImpl->Lock);
  return FImpl->Served;
}
