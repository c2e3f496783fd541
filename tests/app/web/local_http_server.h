#pragma once
// A small HTTP server of the tests' own on 127.0.0.1 (any free port). It
// records the head (request line and header lines) of every request it
// receives and answers each as the test's `answer` function says: at once,
// with its body one byte a second, never, or by closing the connection.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace web_test {

enum class Way { AtOnce, BodyByteBySecond, Never, Close };

struct Answer {
  Way way = Way::AtOnce;
  QByteArray head;  // status line and header lines, without the blank line
  QByteArray body;
};

// "HTTP/1.1 <status>" with a Content-Length for `body`.
inline Answer httpAnswer(const QByteArray& body, const QByteArray& status = "200 OK",
                         const QByteArray& contentType = "text/plain") {
  return {Way::AtOnce,
          "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
              "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close",
          body};
}

class LocalHttpServer {
 public:
  LocalHttpServer() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) accept(socket);
    });
  }

  quint16 port() const { return server_.serverPort(); }

  // How each request is answered, from its request line.
  std::function<Answer(const QByteArray& requestLine)> answer = [](const QByteArray&) {
    return httpAnswer("");
  };

  QList<QByteArray> heads;  // request line and header lines of each request, as received
  int connections = 0;
  int disconnections = 0;   // connections the client (or the server) has closed

  QList<QByteArray> requestLines() const {
    QList<QByteArray> lines;
    for (const QByteArray& head : heads) lines << head.left(head.indexOf("\r\n"));
    return lines;
  }

  // Runs the event loop until `done` or `timeoutMs` have passed; returns `done()`.
  static bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QTest::qWait(10);
    return done();
  }

 private:
  void accept(QTcpSocket* socket) {
    ++connections;
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
      ++disconnections;
      socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      const QByteArray head = buffer->left(end);
      buffer->remove(0, end + 4);
      heads << head;
      respond(socket, answer(head.left(head.indexOf("\r\n"))));
    });
  }

  void respond(QTcpSocket* socket, const Answer& a) {
    switch (a.way) {
      case Way::AtOnce:
        socket->write(a.head + "\r\n\r\n" + a.body);
        socket->disconnectFromHost();  // after everything is written
        break;
      case Way::BodyByteBySecond: {
        socket->write(a.head + "\r\n\r\n");
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = a.body] {
          if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
          }
          socket->write(body.mid((*sent)++, 1));
        });
        timer->start(1000);
        break;
      }
      case Way::Never: break;
      case Way::Close: socket->abort(); break;
    }
  }

  QTcpServer server_;
};

// A loopback port on which nothing listens: connecting to it is refused.
inline quint16 refusedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace web_test
