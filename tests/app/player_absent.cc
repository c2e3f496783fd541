// Linked into the widget tests only while the media layer has no Player of
// its own yet: a Player that never builds a pipeline. The tests here never
// create one; AppState merely refers to it.
#include "media/player.h"

namespace media {

struct Player::Impl {};
Player::Player() = default;
Player::~Player() = default;
void Player::setNotify(std::function<void()>) {}
int Player::buildGraph(const std::filesystem::path&, ParserKind) { return kErrNotBuilt; }
void Player::close() {}
bool Player::built() const { return false; }
int Player::run() { return kErrNotBuilt; }
int Player::pause() { return kErrNotBuilt; }
int Player::stop() { return kErrNotBuilt; }
void Player::seekMs(std::int32_t) {}
std::int32_t Player::positionMs() { return 0; }
std::int32_t Player::durationMs() { return 0; }
bool Player::atEnd() { return false; }
void Player::setVolume(std::int32_t) {}
void Player::setChannel(std::int32_t) {}
void Player::armRegion(std::int32_t, std::int32_t, int) {}
void Player::clearRegion() {}
bool Player::takeEvent(GraphEvent&) { return false; }
const std::string& Player::lastErrorText() const {
  static const std::string none;
  return none;
}

}  // namespace media
