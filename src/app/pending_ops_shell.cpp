// Stand-ins for operations that other parts of the program supply; this file
// goes away when those parts arrive.
#include "app/app_state.h"

namespace app {
void AppState::openFile(const QString&) {}
void AppState::openSampleFile() {}
bool AppState::closeFile() { return true; }
void AppState::playPause() {}
void AppState::stopPlayback() {}
void AppState::onPlaybackTick() {}
void AppState::onGraphEvent() {}
void AppState::previousSentence() {}
void AppState::nextSentence() {}
void AppState::pageUp() {}
void AppState::pageDown() {}
void AppState::repeatSentence() {}
void AppState::firstSentence() {}
void AppState::lastSentence() {}
void AppState::jumpToLine(int) {}
void AppState::updateStatus() {}
void AppState::setSentenceMode(int) {}
void AppState::setVolume(std::int32_t) {}
void AppState::setMute(bool) {}
void AppState::setTotalCount(int) {}
void AppState::setFileLoop(bool) {}
void AppState::setOffset(std::int32_t) {}
}  // namespace app
