// Small working forms of the sentence player's operations that the list,
// the control panel and the sentence panel call; the sentence player
// replaces them.
#include "app/app_state.h"
#include "core/view/list_rows.h"

namespace app {

void AppState::playPause() {
  if (!loaded) return;
  playState = playState == 2 ? 1 : 2;
  if (views.sentencePanel) views.sentencePanel->refresh();
}

void AppState::jumpToLine(int line) {
  if (!table || line < 0 || line >= table->lineCount()) return;
  currentLine = core::sentenceLinesOf(*table, mode(), line).first;
  playCount = 1;
  if (player) player->seekMs(table->lineAt(currentLine).startMs);
  updateStatus();
}

void AppState::updateStatus() {
  if (!loaded) return;
  if (views.sentencePanel) views.sentencePanel->refresh();
  if (views.listPane) views.listPane->posRefersh();
}

void AppState::rearmSentence() {}

}  // namespace app
