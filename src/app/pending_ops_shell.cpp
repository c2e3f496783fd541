// Stand-ins for operations that other parts of the program supply; this file
// goes away when those parts arrive.
#include "app/app_state.h"

namespace app {
void AppState::setSentenceMode(int) {}
void AppState::setVolume(std::int32_t) {}
void AppState::setMute(bool) {}
void AppState::setTotalCount(int) {}
void AppState::setFileLoop(bool) {}
void AppState::setOffset(std::int32_t) {}
}  // namespace app
