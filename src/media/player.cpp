// The Player's operations on the owner's thread. Everything that may wait on
// GStreamer is handed to the worker (player_worker.cpp); these calls change
// bookkeeping, read positions and return.
#include <algorithm>
#include <cmath>
#include <future>

#include "media/player_impl.h"

namespace media {

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;
// How long buildGraph waits for the worker before it gives up on a pipeline
// that does not answer (a hung sound server), and how long close waits for
// the teardown before leaving it to the worker.
constexpr int kBuildWaitMs = 5000;
constexpr int kCloseWaitMs = 50;
// A worker busy this long on one command has hung in GStreamer.
constexpr std::int64_t kStuckMs = 2000;

std::int32_t toMs(std::int64_t ns) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(ns / kNsPerMs, INT32_MIN, INT32_MAX));
}

const char* const kNoAnswerText = "The sound output does not answer.";
}  // namespace

Player::Player() : impl_(std::make_shared<Impl>()) {}

Player::~Player() { close(); }

void Player::setNotify(std::function<void()> notify) {
  std::lock_guard<std::mutex> lock(impl_->eventMutex);
  impl_->notify = std::move(notify);
}

// Leaves the current Impl to its worker and continues with a fresh one that
// keeps the notify callback.
static void replaceImpl(std::shared_ptr<Player::Impl>& impl, int waitMs) {
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> lock(impl->eventMutex);
    notify = impl->notify;
  }
  if (impl->finishWorker(waitMs)) {
    impl->isBuilt = false;
    return;  // ended in time: keep using this one
  }
  impl = std::make_shared<Player::Impl>();
  impl->notify = std::move(notify);
}

int Player::buildGraph(const std::filesystem::path& path, ParserKind kind) {
  close();
  Impl& d = *impl_;
  d.errorText.clear();
  auto result = std::make_shared<std::promise<int>>();
  std::future<int> built = result->get_future();
  d.post([&d, path, kind, result] {
    const int code = d.build(path, kind);
    result->set_value(code);
  });
  if (built.wait_for(std::chrono::milliseconds(kBuildWaitMs)) != std::future_status::ready) {
    // The output answered: the parser is still searching the file for audio.
    const bool fileAtFault = d.rendererOpened;
    replaceImpl(impl_, 0);
    if (fileAtFault) {
      impl_->errorText = "No MPEG audio was found in the file in time.";
      return kErrFormat;
    }
    impl_->errorText = kNoAnswerText;
    return kErrTimeout;
  }
  const int code = built.get();
  if (code != kOk) {
    {
      std::lock_guard<std::mutex> lock(d.queueMutex);
      d.errorText = d.buildErrorText;
    }
    return code;
  }
  d.isBuilt = true;
  d.watchedPositionNs = -1;
  d.stallReported = false;
  return kOk;
}

void Player::close() {
  Impl& d = *impl_;
  bool started = false;
  {
    std::lock_guard<std::mutex> lock(d.queueMutex);
    started = d.worker.joinable();
  }
  if (!started) {
    d.isBuilt = false;
    return;
  }
  std::string keptText = d.errorText;
  replaceImpl(impl_, kCloseWaitMs);
  impl_->errorText = keptText;
}

bool Player::built() const { return impl_->isBuilt; }

static int requestState(Player::Impl& d, GstState state, const char* what) {
  if (!d.isBuilt) {
    d.errorText = "No file is loaded.";
    return kErrNotBuilt;
  }
  if (d.workerStuck(kStuckMs)) {
    d.errorText = std::string(what) + " " + kNoAnswerText;
    return kErrTimeout;
  }
  d.targetPlaying = state == GST_STATE_PLAYING;
  d.post([&d, state] { d.setPipelineState(state); });
  return kOk;
}

int Player::run() { return requestState(*impl_, GST_STATE_PLAYING, "Playback could not be started."); }

int Player::pause() { return requestState(*impl_, GST_STATE_PAUSED, "Playback could not be paused."); }

int Player::stop() {
  clearRegion();
  return requestState(*impl_, GST_STATE_PAUSED, "Playback could not be stopped.");
}

void Player::seekMs(std::int32_t timeMs) {
  Impl& d = *impl_;
  if (!d.isBuilt) return;
  const std::int64_t duration = d.durationNs();
  std::int64_t target = std::max<std::int64_t>(timeMs, 0) * kNsPerMs;
  if (duration > 0) target = std::min(target, duration);
  std::lock_guard<std::mutex> lock(d.seekMutex);
  d.dropRegions();
  d.seekFlushing(GstClockTime(target));
}

std::int32_t Player::positionMs() {
  Impl& d = *impl_;
  if (!d.isBuilt) return 0;
  std::int64_t progress = 0;
  const std::int64_t position = d.heardPosition(nullptr, &progress);
  d.checkStall(progress);
  return toMs(position);
}

std::int32_t Player::durationMs() {
  if (!impl_->isBuilt) return 0;
  return toMs(impl_->durationNs());
}

bool Player::atEnd() {
  Impl& d = *impl_;
  if (!d.isBuilt) return false;
  const std::int64_t duration = d.durationNs();
  if (d.requestedSeeks != d.appliedSeeks) {
    return duration > 0 && d.seekTargetNs >= duration;  // a seek is on its way
  }
  if (d.eosSeen) return true;
  return duration > 0 && d.heardPositionNs() >= duration;
}

Player::Heard Player::heard() {
  Impl& d = *impl_;
  if (!d.isBuilt) return {};
  // The same pending-seek test as atEnd(), made before the clock is read.
  const bool seekPending = d.requestedSeeks != d.appliedSeeks;
  std::int64_t progress = 0;
  const std::int64_t position = d.heardPosition(nullptr, &progress);
  d.checkStall(progress);
  const std::int64_t duration = d.durationNs();
  const bool end = seekPending ? duration > 0 && d.seekTargetNs >= duration
                               : d.eosSeen || (duration > 0 && position >= duration);
  return {toMs(position), end};
}

void Player::setVolume(std::int32_t volume) {
  Impl& d = *impl_;
  if (!d.isBuilt) return;
  // Hundredths of a decibel: gain 10^(v/2000); -10000 and below is silence.
  const double gain = volume <= -10000 ? 0.0 : std::pow(10.0, std::min(volume, 0) / 2000.0);
  d.post([&d, gain] {
    if (d.volume) g_object_set(d.volume, "volume", gain, nullptr);
  });
}

void Player::setChannel(std::int32_t channel) {
  Impl& d = *impl_;
  if (!d.isBuilt) return;
  const float pan = channel == 1 ? -1.0f : channel == 2 ? 1.0f : 0.0f;
  d.post([&d, pan] {
    if (d.balance) g_object_set(d.balance, "panorama", pan, nullptr);
  });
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

namespace {
GstClockTime pauseNsOf(std::int32_t pauseMs) {
  return GstClockTime(std::max<std::int32_t>(pauseMs, 0)) * GST_MSECOND;
}
}  // namespace

bool Player::armRegion(std::int32_t startMs, std::int32_t endMs, int wraps, std::int32_t pauseMs) {
  Impl& d = *impl_;
  if (!d.isBuilt) return false;
  const auto [start, end] = regionBoundsNs(d, startMs, endMs);
  const GstClockTime pause = GST_CLOCK_TIME_IS_VALID(end) ? pauseNsOf(pauseMs) : 0;
  if ((wraps == 0 && pause == 0) || (GST_CLOCK_TIME_IS_VALID(end) && std::int64_t(end) <= start)) {
    clearRegion();
    return false;
  }
  const std::int64_t heard = d.heardPositionNs();
  std::lock_guard<std::mutex> lock(d.seekMutex);
  const bool holding = d.hold.active;
  d.dropRegions();
  const Region armed{true, GstClockTime(start), end, wraps, pause};
  if (wraps != 0) {
    d.region = armed;
  } else {
    d.pendingEnds.push_back(armed);  // one play, then its pause
  }
  const bool inside = !holding && !d.eosSeen && heard >= start &&
                      (!GST_CLOCK_TIME_IS_VALID(end) || heard < std::int64_t(end));
  // Inside the region while the running segment stops at or before its end:
  // the next segment will stop at the end, nothing to do now. Otherwise seek:
  // to the region's start from outside (or from a held silence); from the
  // heard sound when the parser may already be past the end (a short break
  // while playing).
  const bool endAhead =
      d.segmentSeekActive && GST_CLOCK_TIME_IS_VALID(d.segmentStopNs) &&
      (!GST_CLOCK_TIME_IS_VALID(end) || d.segmentStopNs <= end);
  if (!(inside && endAhead)) d.seekFlushing(GstClockTime(inside ? heard : start));
  return true;
}

bool Player::armRegionAhead(std::int32_t startMs, std::int32_t endMs, int wraps, std::int32_t pauseMs) {
  Impl& d = *impl_;
  if (!d.isBuilt) return false;
  const auto [start, end] = regionBoundsNs(d, startMs, endMs);
  const GstClockTime pause = GST_CLOCK_TIME_IS_VALID(end) ? pauseNsOf(pauseMs) : 0;
  if (wraps == 0 && pause == 0) return false;
  if (GST_CLOCK_TIME_IS_VALID(end) && std::int64_t(end) <= start) return false;
  const std::int64_t heard = d.heardPositionNs();
  std::lock_guard<std::mutex> lock(d.seekMutex);
  if (d.eosSeen || heard >= start) return false;
  if (d.region.armed && d.region.wrapsLeft != 0) return false;
  // The chain of segments must still be able to stop exactly at the end:
  // the segment being decoded may not run past it.
  if (!d.segmentSeekActive || !GST_CLOCK_TIME_IS_VALID(d.segmentStopNs)) return false;
  if (GST_CLOCK_TIME_IS_VALID(end) && d.segmentStopNs > end) return false;
  // Pauses ahead keep the order of their ends: this one must end after them.
  if (!d.pendingEnds.empty() && GST_CLOCK_TIME_IS_VALID(end) && end <= d.pendingEnds.back().endNs) {
    return false;
  }
  const Region armed{true, GstClockTime(start), end, wraps, pause};
  if (wraps != 0) {
    d.region = armed;
  } else {
    d.region = Region{};
    d.pendingEnds.push_back(armed);
  }
  return true;
}

void Player::clearRegion() {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.seekMutex);
  const Hold hold = d.hold;
  d.dropRegions();
  // Silence being held is ended where it would have led.
  if (hold.active && d.isBuilt) d.seekFlushing(hold.thenFromNs);
}

void Player::setRate(double rate) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.seekMutex);
  d.rate = std::clamp(rate, 0.25, 4.0);
}

double Player::rate() const {
  std::lock_guard<std::mutex> lock(impl_->seekMutex);
  return impl_->rate;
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
