// The Player's operations on the owner's thread.
#include <algorithm>
#include <cmath>

#include "media/player_impl.h"

namespace media {

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;

std::int32_t toMs(std::int64_t ns) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(ns / kNsPerMs, INT32_MIN, INT32_MAX));
}
}  // namespace

Player::Player() : impl_(std::make_unique<Impl>()) {}

Player::~Player() { close(); }

void Player::setNotify(std::function<void()> notify) { impl_->notify = std::move(notify); }

int Player::buildGraph(const std::filesystem::path& path, ParserKind kind) {
  close();
  return impl_->build(path, kind);
}

void Player::close() {
  if (impl_->isBuilt || impl_->pipeline) impl_->teardown();
}

bool Player::built() const { return impl_->isBuilt; }

static int setState(Player::Impl& impl, GstState state, const char* what) {
  if (!impl.isBuilt) {
    impl.errorText = "No file is loaded.";
    return kErrNotBuilt;
  }
  if (gst_element_set_state(impl.pipeline, state) == GST_STATE_CHANGE_FAILURE) {
    impl.errorText = what;
    return kErrState;
  }
  return kOk;
}

int Player::run() { return setState(*impl_, GST_STATE_PLAYING, "Playback could not be started."); }

int Player::pause() { return setState(*impl_, GST_STATE_PAUSED, "Playback could not be paused."); }

int Player::stop() {
  clearRegion();
  return setState(*impl_, GST_STATE_PAUSED, "Playback could not be stopped.");
}

void Player::seekMs(std::int32_t timeMs) {
  Impl& d = *impl_;
  if (!d.isBuilt) return;
  const std::int64_t duration = d.durationNs();
  std::int64_t target = std::max<std::int64_t>(timeMs, 0) * kNsPerMs;
  if (duration > 0) target = std::min(target, duration);
  std::lock_guard<std::mutex> lock(d.seekMutex);
  d.region = Region{};
  d.wrapSeqnums.clear();
  d.eosSeen = false;
  d.seekTargetNs = target;
  d.startSegment(GstClockTime(target), true);
}

std::int32_t Player::positionMs() {
  if (!impl_->isBuilt) return 0;
  return toMs(impl_->heardPositionNs());
}

std::int32_t Player::durationMs() {
  if (!impl_->isBuilt) return 0;
  return toMs(impl_->durationNs());
}

bool Player::atEnd() {
  Impl& d = *impl_;
  if (!d.isBuilt) return false;
  if (d.eosSeen) return true;
  const std::int64_t duration = d.durationNs();
  return duration > 0 && d.heardPositionNs() >= duration;
}

void Player::setVolume(std::int32_t volume) {
  if (!impl_->isBuilt) return;
  // Hundredths of a decibel: gain 10^(v/2000); -10000 and below is silence.
  const double gain = volume <= -10000 ? 0.0 : std::pow(10.0, std::min(volume, 0) / 2000.0);
  g_object_set(impl_->volume, "volume", gain, nullptr);
}

void Player::setChannel(std::int32_t channel) {
  if (!impl_->isBuilt) return;
  const float pan = channel == 1 ? -1.0f : channel == 2 ? 1.0f : 0.0f;
  g_object_set(impl_->balance, "panorama", pan, nullptr);
}

namespace {

// A region's start and end in stream nanoseconds. The start is clamped to
// [0, length]. An end past the stream's end is the end of the stream: its
// length when known (a segment stop clips the decoder's output exactly,
// where running into the end of the stream would not), else no stop.
std::pair<std::int64_t, GstClockTime> regionBoundsNs(Player::Impl& d, std::int32_t startMs,
                                                     std::int32_t endMs) {
  const std::int64_t duration = d.durationNs();
  std::int64_t start = std::max<std::int64_t>(startMs, 0) * kNsPerMs;
  if (duration > 0) start = std::min(start, duration);
  GstClockTime end = GST_CLOCK_TIME_NONE;
  if (duration <= 0 || std::int64_t(endMs) * kNsPerMs < duration) {
    end = GstClockTime(std::max<std::int64_t>(endMs, 0) * kNsPerMs);
  } else {
    end = GstClockTime(duration);
  }
  return {start, end};
}

}  // namespace

void Player::armRegion(std::int32_t startMs, std::int32_t endMs, int wraps) {
  Impl& d = *impl_;
  if (!d.isBuilt) return;
  const auto [start, end] = regionBoundsNs(d, startMs, endMs);
  if (wraps == 0 || (GST_CLOCK_TIME_IS_VALID(end) && std::int64_t(end) <= start)) {
    clearRegion();
    return;
  }
  const std::int64_t heard = d.heardPositionNs();
  std::lock_guard<std::mutex> lock(d.seekMutex);
  d.region = Region{true, GstClockTime(start), end, wraps};
  d.wrapSeqnums.clear();
  const bool inside =
      !d.eosSeen && heard >= start && (!GST_CLOCK_TIME_IS_VALID(end) || heard < std::int64_t(end));
  // Inside the region while the running segment stops at or before its end:
  // the next segment will stop at the end, nothing to do now. Otherwise seek:
  // to the region's start from outside; from the heard sound when the parser
  // may already be past the end (a short break while playing).
  const bool endAhead =
      d.segmentSeekActive && GST_CLOCK_TIME_IS_VALID(d.segmentStopNs) &&
      (!GST_CLOCK_TIME_IS_VALID(end) || d.segmentStopNs <= end);
  if (inside && endAhead) return;
  const std::int64_t from = inside ? heard : start;
  d.eosSeen = false;
  d.seekTargetNs = from;
  d.startSegment(GstClockTime(from), true);
}

bool Player::armRegionAhead(std::int32_t startMs, std::int32_t endMs, int wraps) {
  Impl& d = *impl_;
  if (!d.isBuilt || wraps == 0) return false;
  const auto [start, end] = regionBoundsNs(d, startMs, endMs);
  if (GST_CLOCK_TIME_IS_VALID(end) && std::int64_t(end) <= start) return false;
  const std::int64_t heard = d.heardPositionNs();
  std::lock_guard<std::mutex> lock(d.seekMutex);
  if (d.eosSeen || heard >= start) return false;
  if (d.region.armed && d.region.wrapsLeft != 0) return false;
  // The chain of segments must still be able to stop exactly at the end:
  // the segment being decoded may not run past it.
  if (!d.segmentSeekActive || !GST_CLOCK_TIME_IS_VALID(d.segmentStopNs)) return false;
  if (GST_CLOCK_TIME_IS_VALID(end) && d.segmentStopNs > end) return false;
  d.region = Region{true, GstClockTime(start), end, wraps};
  return true;
}

void Player::clearRegion() {
  std::lock_guard<std::mutex> lock(impl_->seekMutex);
  impl_->region = Region{};
  impl_->wrapSeqnums.clear();
}

bool Player::takeEvent(GraphEvent& event) {
  std::lock_guard<std::mutex> lock(impl_->eventMutex);
  if (impl_->events.empty()) return false;
  event = std::move(impl_->events.front());
  impl_->events.pop_front();
  return true;
}

const std::string& Player::lastErrorText() const { return impl_->errorText; }

}  // namespace media
