/*
 * Sends the sentence player's status texts to the status bar, which may be absent, and shows error
 * boxes; the clock redraws only when the shown second of position or length changes.
 */
#include "app/playback/playback_view.h"

#include <QStringList>
#include <cstring>

#include "app/string_table.h"
#include "core/playback/playback_texts.h"

namespace app::playback {

void setStatusPart(AppState& s, int part, const QString& text) {
  if (s.views.statusBar != nullptr) s.views.statusBar->setStatusPart(part, text);
}

void showClock(AppState& s) { showClock(s, s.player->positionMs()); }

void showClock(AppState& s, std::int32_t positionMs) {
  const std::int32_t durationMs = s.player->durationMs();
  // Negative (unknown) times map to -1; 1000 ms and 1999 ms both give 1, so ticks within one
  // second draw nothing. closeFile sets clockShown to {-2,-2}, which never matches, so the next
  // call always draws.
  auto seconds = [](std::int32_t ms) { return ms < 0 ? -1 : ms / 1000; };
  const std::pair shown{seconds(positionMs), seconds(durationMs)};
  if (shown == s.clockShown) return;
  s.clockShown = shown;
  setStatusPart(s, 2,
                QStringLiteral("%1 / %2")
                    .arg(QString::fromStdString(core::formatClock(positionMs)),
                         QString::fromStdString(core::formatClock(durationMs))));
}

void showError(AppState& s, const QString& text) {
  s.ui.showMessage(stringText(kIdProductTitle), text, MessageIcon::Error, false);
}

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace app::playback
