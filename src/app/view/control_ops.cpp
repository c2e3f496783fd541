// The control panel's operations on AppState: sentence mode, volume, mute,
// plays per sentence, file loop and subtitle offset.
#include <algorithm>

#include "app/app_state.h"
#include "app/view/offset_text.h"
#include "core/view/dialog_numbers.h"

namespace app {

void AppState::setSentenceMode(int lrcMode) {
  settings.lrcMode = std::clamp(lrcMode, 0, 2);
  if (!loaded) return;
  // The pointer moves to the head of the sentence that now holds currentLine;
  // the line, the play state and playCount stay as they are.
  updateStatus();
  if (views.listPane) views.listPane->refresh();
  rearmSentence();
}

void AppState::setVolume(std::int32_t volume) {
  settings.volume = std::clamp<std::int32_t>(volume, -10000, 0);
  if (loaded && player && settings.bMute == 0) player->setVolume(settings.volume);
}

void AppState::setMute(bool mute) {
  settings.bMute = mute ? 1 : 0;
  if (loaded && player) player->setVolume(mute ? -10000 : settings.volume);
}

void AppState::setTotalCount(int totalCount) {
  settings.totalCount = std::clamp(totalCount, 0, core::kMaxTotalCount);
  if (loaded) rearmSentence();
}

void AppState::setFileLoop(bool on) { settings.bFileLoopPlay = on ? 1 : 0; }

void AppState::setOffset(std::int32_t newOffsetMs) {
  if (!loaded || !table) return;
  offsetMs = core::clampOffsetMs(newOffsetMs);
  table->applyUserOffset(offsetMs);
  if (player) {
    // The line is chosen again on the new time scale.
    const int line = table->findLineAtOrAfter(player->positionMs());
    if (line != currentLine) {
      currentLine = line;
      playCount = 1;
    }
  }
  updateStatus();
  if (views.listPane) views.listPane->refresh();
  if (views.controlPanel) views.controlPanel->setOffsetLabel(offsetLabelText(offsetMs));
  rearmSentence();
}

}  // namespace app
