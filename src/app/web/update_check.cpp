#include "app/web/update_check.h"

#include <QSysInfo>

#include "app/web/web_access.h"

namespace app {

namespace {

// Generous for a slow line; the answer needed is a few bytes.
constexpr int kDeadlineMs = 60000;

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

}  // namespace

void checkForUpdate(WebAccess& web, const QString& host, int port,
                    std::function<void(core::UpdateNotice)> onNotice) {
  const core::RequestTarget target = core::updateCheckTarget();
  FetchOptions options;
  options.maxBytes = static_cast<qint64>(core::kUpdateAnswerBytes);
  options.deadlineMs = kDeadlineMs;
  options.enough = [](const QByteArray& soFar) { return core::updateAnswerSettled(view(soFar)); };
  web.get(WebAccess::serverUrl(host, port, target.path, target.query), options,
          [onNotice = std::move(onNotice)](const FetchResult& result) {
            // Whatever arrived is the answer, whatever the status or the way it ended.
            const core::UpdateNotice notice = core::decideUpdateNotice(view(result.body));
            if (notice != core::UpdateNotice::None && onNotice) onNotice(notice);
          });
}

void reportUsage(WebAccess& web, const QString& host, int port, core::OsVersion os) {
  const core::RequestTarget target = core::usageReportTarget(os.major, os.minor);
  FetchOptions options;
  options.maxBytes = 0;  // the answer is not read
  options.deadlineMs = kDeadlineMs;
  web.get(WebAccess::serverUrl(host, port, target.path, target.query), options, {});
}

core::OsVersion runningOsVersion() { return core::parseOsVersion(QSysInfo::kernelVersion().toStdString()); }

}  // namespace app
