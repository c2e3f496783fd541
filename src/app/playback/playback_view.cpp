#include "app/playback/playback_view.h"

#include <QStringList>
#include <cstring>

#include "app/string_table.h"
#include "core/playback/playback_texts.h"

namespace app::playback {

void setStatusPart(AppState& s, int part, const QString& text) {
  if (s.views.statusBar != nullptr) s.views.statusBar->setStatusPart(part, text);
}

QString clockText(AppState& s) { return clockText(s, s.player->positionMs()); }

QString clockText(AppState& s, std::int32_t positionMs) {
  return QStringLiteral("%1 / %2")
      .arg(QString::fromStdString(core::formatClock(positionMs)),
           QString::fromStdString(core::formatClock(s.player->durationMs())));
}

void showError(AppState& s, const QString& text) {
  s.ui.showMessage(stringText(kIdProductTitle), text, MessageIcon::Error, false);
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace app::playback
