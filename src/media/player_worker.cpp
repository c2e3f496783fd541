// The Player's worker thread: runs the owner's commands on the pipeline in
// order, so that a state change or a seek that waits on the sound server
// never holds up the owner's thread. Idle, it sleeps on its queue.
#include <chrono>
#include <future>

#include "media/player_impl.h"

namespace media {

namespace {
// A pipeline whose heard position stands still this long while it should
// play has stopped answering (a sound server that hangs).
constexpr std::int64_t kStallMs = 4000;
}  // namespace

std::int64_t monotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Player::Impl::post(std::function<void()> command) {
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (!worker.joinable()) {
      // Started on first use; it holds this Impl while it runs, so an
      // abandoned worker can finish after its Player moved on.
      workerQuit = false;
      worker = std::thread([self = shared_from_this()] { self->workerLoop(); });
    }
    queue.push_back(std::move(command));
  }
  queueCv.notify_one();
}

void Player::Impl::workerLoop() {
  for (;;) {
    std::function<void()> command;
    {
      std::unique_lock<std::mutex> lock(queueMutex);
      queueCv.wait(lock, [this] { return workerQuit || !queue.empty(); });
      if (queue.empty()) return;  // quit once the queue is done
      command = std::move(queue.front());
      queue.pop_front();
    }
    busySinceMs = monotonicMs();
    command();
    busySinceMs = 0;
  }
}

bool Player::Impl::finishWorker(int waitMs) {
  bool started = false;
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    started = worker.joinable();
  }
  if (!started) {
    teardown();
    return true;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  post([this, done] {
    teardown();
    done->set_value();
  });
  {
    std::lock_guard<std::mutex> lock(queueMutex);
    workerQuit = true;
  }
  queueCv.notify_one();
  if (finished.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready) {
    worker.join();
    return true;
  }
  // Stuck in GStreamer: no events from it any more; it ends on its own.
  {
    std::lock_guard<std::mutex> lock(eventMutex);
    notify = nullptr;
    events.clear();
  }
  worker.detach();
  return false;
}

bool Player::Impl::workerStuck(std::int64_t forMs) const {
  const std::int64_t since = busySinceMs;
  return since != 0 && monotonicMs() - since > forMs;
}

void Player::Impl::checkStall(std::int64_t positionNs) {
  const std::int64_t now = monotonicMs();
  const bool moving = positionNs != watchedPositionNs || !targetPlaying || eosSeen ||
                      requestedSeeks != appliedSeeks;
  if (moving && !workerStuck(kStallMs)) {
    watchedPositionNs = positionNs;
    watchedSinceMs = now;
    stallReported = false;
    return;
  }
  if (stallReported || now - watchedSinceMs < kStallMs) return;
  const std::int64_t duration = durationNs();
  if (duration > 0 && positionNs >= duration) return;  // at the end, not stalled
  stallReported = true;
  pushEvent(GraphEvent{GraphEventCode::ErrorAbort, "The sound output does not answer."});
}

}  // namespace media
