#pragma once
// The two requests of every start to the vendor's server: the update check,
// whose answer may ask for a notice, and the usage report, whose answer is
// not read. Both run through `web` (asynchronous, never waiting) and end by
// themselves; destroying `web` abandons them.

#include <QString>
#include <functional>

#include "core/web/update_answer.h"
#include "core/web/web_request.h"

namespace app {

class WebAccess;

// `onNotice` runs on the owner's thread only for a "_tell" or "_must" answer.
void checkForUpdate(WebAccess& web, const QString& host, int port,
                    std::function<void(core::UpdateNotice)> onNotice);

void reportUsage(WebAccess& web, const QString& host, int port, core::OsVersion os);

// The running system's version for the usage report (the kernel's major and
// minor number).
core::OsVersion runningOsVersion();

}  // namespace app
