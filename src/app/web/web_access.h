#pragma once
// Plain HTTP GET requests with the program's fixed request headers, run
// asynchronously on the event loop of the thread that owns this object (the
// user-interface thread): nothing here blocks or waits. The network manager
// is made on the first request only, so that a deployment without addresses
// never creates one (no socket, no name look-up).
//
// Every request has a deadline and a cap on the bytes it reads. Destroying
// the object aborts whatever is still pending, and no callback runs after.

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace app {

// How a request ended.
enum class FetchEnd {
  Complete,  // the whole body arrived (whatever the HTTP status)
  Enough,    // the caller's test said the bytes so far are enough
  TooLarge,  // more than maxBytes arrived; the body holds the first maxBytes
  Failed,    // no connection, refused, reset, bad answer
  TimedOut,  // the deadline passed first
};

struct FetchResult {
  FetchEnd end = FetchEnd::Failed;
  int httpStatus = 0;   // 0 when no status line arrived
  QByteArray body;      // at most maxBytes
  QByteArray contentType;
};

struct FetchOptions {
  qint64 maxBytes = 0;      // bytes of the body kept; one more ends the request
  int deadlineMs = 30000;   // from the start to the end of the whole exchange
  // Called with the body so far after each arrival; true ends the request.
  std::function<bool(const QByteArray&)> enough;
};

class WebAccess : public QObject {
  Q_OBJECT
 public:
  explicit WebAccess(QObject* parent = nullptr);
  ~WebAccess() override;

  // The address of `target` ("/path", "query") on http://host:port.
  static QUrl serverUrl(const QString& host, int port, const std::string& path, const std::string& query);

  // Starts a GET for `url`. `done` (may be empty) runs once on this object's
  // thread after the request has ended, unless this object is destroyed first.
  void get(const QUrl& url, const FetchOptions& options, std::function<void(const FetchResult&)> done);

  // Requests not yet ended.
  int pendingCount() const { return pending_.size(); }

  // Network managers made by all WebAccess objects so far in this process.
  static int managersCreated();

 private:
  struct Fetch;
  // Reads what has arrived into the body; true when it is more than the cap.
  bool takeArrived(Fetch* fetch);
  void finish(Fetch* fetch, FetchEnd end);

  QNetworkAccessManager* manager_ = nullptr;
  QSet<Fetch*> pending_;
};

}  // namespace app
