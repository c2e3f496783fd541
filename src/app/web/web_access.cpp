/*
 * Runs each GET as a heap-allocated Fetch holding the reply, its deadline timer, options, callback
 * and body so far, kept in pending_ while it is alive. readyRead, finished and the timer all lead
 * to finish. finish removes the Fetch from pending_ first, so whichever event comes first decides
 * the end, and later ones find nothing. It then builds the result, aborts the reply if needed,
 * deletes it later and frees the Fetch. Finally it posts the callback through a zero-delay timer
 * tied to this object. The destructor aborts and deletes whatever is left without calling any
 * callback.
 */
#include "app/web/web_access.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <utility>

#include "core/web/web_request.h"

namespace app {

namespace {

// Counts across every WebAccess in the process, so it is atomic.
std::atomic<int> managerCount{0};

QByteArray bytes(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// The reply's own buffer stays small, so that a huge answer is not read ahead
// of the cap.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// An HTTP error status (404, 500, ...) still delivers its body: the exchange
// itself worked.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
  // Relies on Qt's numbering of content errors and server errors as two contiguous ranges. Such a
  // reply counts as an HTTP status error, and its body is kept.
  return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

}  // namespace

struct WebAccess::Fetch {
  QNetworkReply* reply = nullptr;
  QTimer deadline;
  FetchOptions options;
  std::function<void(const FetchResult&)> done;
  QByteArray body;
};

WebAccess::WebAccess(QObject* parent) : QObject(parent) {}

WebAccess::~WebAccess() {
  for (Fetch* fetch : std::as_const(pending_)) {
    // Disconnects first, so the finished signal from abort() cannot reach finish for a Fetch about
    // to be freed.
    fetch->reply->disconnect(this);
    fetch->reply->abort();
    delete fetch->reply;
    delete fetch;
  }
  pending_.clear();
}

int WebAccess::managersCreated() { return managerCount.load(); }

QUrl WebAccess::serverUrl(const QString& host, int port, const std::string& path, const std::string& query) {
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(host);
  url.setPort(core::serverPortOrDefault(port));
  url.setPath(QString::fromStdString(path));
  url.setQuery(QString::fromStdString(query));
  return url;
}

void WebAccess::get(const QUrl& url, const FetchOptions& options,
                    std::function<void(const FetchResult&)> done) {
  // The manager is made on the first request only, and counted for managersCreated.
  if (!manager_) {
    manager_ = new QNetworkAccessManager(this);
    ++managerCount;
  }
  QNetworkRequest request(url);
  for (const core::HeaderField& field : core::kRequestHeaders) {
    request.setRawHeader(bytes(field.name), bytes(field.value));
  }
  // Every request goes to the network: nothing is read from or saved to a cache, and HTTP/2 is not
  // used.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

  auto* fetch = new Fetch;
  fetch->options = options;
  fetch->done = std::move(done);
  fetch->reply = manager_->get(request);
  // The buffer is capped at 64 KiB, or at maxBytes + 1 when that is smaller. The extra byte
  // detects overflow, and it keeps the size above 0, which Qt takes as unlimited; for maxBytes 0
  // the buffer is 1.
  fetch->reply->setReadBufferSize(std::min(kReadBufferBytes, options.maxBytes + 1));
  pending_.insert(fetch);

  connect(fetch->reply, &QNetworkReply::readyRead, this, [this, fetch] {
    if (takeArrived(fetch)) {
      // Going over the cap is checked before the caller's test, so an overflowing arrival ends as
      // TooLarge.
      finish(fetch, FetchEnd::TooLarge);
    } else if (fetch->options.enough && fetch->options.enough(fetch->body)) {
      finish(fetch, FetchEnd::Enough);
    }
  });
  connect(fetch->reply, &QNetworkReply::finished, this, [this, fetch] {
    const QNetworkReply::NetworkError error = fetch->reply->error();
    // Only failures of the exchange itself end as Failed; an HTTP error status reads the rest of
    // the body like a success.
    if (error != QNetworkReply::NoError && !isHttpStatusError(error)) {
      finish(fetch, FetchEnd::Failed);
    } else {
      finish(fetch, takeArrived(fetch) ? FetchEnd::TooLarge : FetchEnd::Complete);
    }
  });
  fetch->deadline.setSingleShot(true);
  // The deadline counts from here, so it covers connecting, waiting and reading.
  connect(&fetch->deadline, &QTimer::timeout, this, [this, fetch] { finish(fetch, FetchEnd::TimedOut); });
  fetch->deadline.start(options.deadlineMs);
}

bool WebAccess::takeArrived(Fetch* fetch) {
  // Reads at most one byte past the cap. With maxBytes 10 and 4 bytes held, up to 7 are read;
  // reaching 11 means overflow, and the body is cut back to 10.
  const qint64 room = fetch->options.maxBytes + 1 - fetch->body.size();
  fetch->body.append(fetch->reply->read(room));
  if (fetch->body.size() <= fetch->options.maxBytes) return false;
  fetch->body.truncate(fetch->options.maxBytes);
  return true;
}

void WebAccess::finish(Fetch* fetch, FetchEnd end) {
  // A Fetch already finished, or freed by an earlier event, is no longer in pending_, so a second
  // call does nothing.
  if (!pending_.remove(fetch)) return;
  fetch->deadline.stop();
  fetch->reply->disconnect(this);
  FetchResult result;
  result.end = end;
  // Without a status line the attribute is empty and toInt gives 0.
  result.httpStatus = fetch->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.contentType = fetch->reply->rawHeader("Content-Type");
  result.body = std::move(fetch->body);
  // Ends such as Enough, TooLarge and TimedOut leave the reply running, so it is aborted here.
  if (fetch->reply->isRunning()) fetch->reply->abort();
  // deleteLater, because finish may be running inside one of this reply's own signals.
  fetch->reply->deleteLater();
  // The callback is moved out before the Fetch that holds it is freed.
  std::function<void(const FetchResult&)> done = std::move(fetch->done);
  delete fetch;
  // The callback runs from the event loop, not from inside the reply's signal,
  // and not at all once this object is gone.
  if (done) {
    // The result moves into the posted lambda, so it outlives this call and the freed Fetch.
    QTimer::singleShot(0, this, [done = std::move(done), result = std::move(result)] { done(result); });
  }
}

}  // namespace app
