// The practice controls on AppState: playback speed and the pause after
// each play, their status bar part and what they mean for the sentence
// being armed. The arithmetic is core/playback/practice.h.
#include <algorithm>

#include "app/app_state.h"
#include "app/playback/playback_view.h"
#include "core/playback/practice.h"

namespace app {

namespace playback {

core::PauseChoice pauseChoiceOf(const core::Settings& s) {
  return {static_cast<core::PauseMode>(s.pauseMode), s.pauseSeconds, s.pauseFactor};
}

QString practiceText(const core::Settings& s) {
  const QString speed = QStringLiteral("速度 %1×").arg(core::speedRate(s.playSpeed), 0, 'f', 1);
  const core::PauseChoice p = pauseChoiceOf(s);
  switch (p.mode) {
    case core::PauseMode::Fixed:
      return speed + QStringLiteral("  停顿 %1秒").arg(p.seconds);
    case core::PauseMode::SentenceLength:
      return speed + QStringLiteral("  停顿 句长×%1").arg(p.factorTenths / 10.0, 0, 'f', 1);
    case core::PauseMode::None:
      break;
  }
  return speed + QStringLiteral("  无停顿");
}

std::int32_t pauseAfterPlayMs(AppState& s, std::int32_t startMs, std::int32_t endMs) {
  if (s.settings.pauseMode == 0) return 0;
  // The last sentence ends with the stream.
  const std::int32_t durationMs = s.player ? s.player->durationMs() : 0;
  if (durationMs > 0) endMs = std::min(endMs, durationMs);
  return core::pauseAfterPlayMs(pauseChoiceOf(s.settings), startMs, endMs, s.settings.playSpeed);
}

}  // namespace playback

using namespace app::playback;

void AppState::setSpeed(int tenths) {
  settings.playSpeed = core::clampSpeedTenths(tenths);
  // Applies from the next stretch of the sound on, without a jump.
  if (loaded && player) player->setRate(core::speedRate(settings.playSpeed));
  showPractice();
}

void AppState::stepSpeed(int delta) { setSpeed(core::stepSpeedTenths(settings.playSpeed, delta)); }

void AppState::setPauseChoice(const core::PauseChoice& choice) {
  const int mode = static_cast<int>(choice.mode);
  settings.pauseMode = mode >= 0 && mode <= 2 ? mode : 0;
  settings.pauseSeconds = std::clamp(choice.seconds, core::kMinPauseSeconds, core::kMaxPauseSeconds);
  if (core::isPauseFactor(choice.factorTenths)) settings.pauseFactor = choice.factorTenths;
  showPractice();
  if (loaded) rearmSentence();
}

void AppState::nextPauseChoice() { setPauseChoice(core::nextPauseChoice(pauseChoiceOf(settings))); }

void AppState::showPractice() { setStatusPart(*this, kPracticeStatusPart, practiceText(settings)); }

}  // namespace app
