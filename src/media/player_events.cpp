// The Player's bus thread: turns pipeline messages into GraphEvents for the
// owner, and carries out region wraps (and the pauses held after a play)
// the moment the parser reaches a region's end, so that a busy owner thread
// can never cause a gap.
#include <algorithm>

#include "media/player_impl.h"

namespace media {

namespace {
// How often a wrap waiting to be heard is looked for during playback.
constexpr GstClockTime kWrapPollInterval = 10 * GST_MSECOND;

GstMessage* controlMessage(const char* name) {
  return gst_message_new_application(nullptr, gst_structure_new_empty(name));
}
}  // namespace

void Player::Impl::startBusThread() {
  busThread = std::thread([this] { busLoop(); });
}

void Player::Impl::stopBusThread() {
  if (!busThread.joinable()) return;
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_post(bus, controlMessage("player-quit"));
  gst_object_unref(bus);
  busThread.join();
}

void Player::Impl::wakeBus() {
  std::lock_guard<std::mutex> lock(queueMutex);
  if (wakeableBus) gst_bus_post(wakeableBus, controlMessage("player-wake"));
}

void Player::Impl::busLoop() {
  GstBus* bus = gst_element_get_bus(pipeline);
  for (;;) {
    bool wrapsPending = false;
    {
      std::lock_guard<std::mutex> lock(seekMutex);
      wrapsPending = !wrapSeqnums.empty();
    }
    // Asleep on the bus unless a wrap is to be heard while playing.
    const GstClockTime timeout =
        wrapsPending && pipelinePlaying ? kWrapPollInterval : GST_CLOCK_TIME_NONE;
    if (GstMessage* message = gst_bus_timed_pop(bus, timeout)) {
      const bool go_on = handleMessage(message);
      gst_message_unref(message);
      if (!go_on) break;
    }
    checkWrapHeard();
  }
  gst_object_unref(bus);
}

void Player::Impl::pushEvent(GraphEvent event) {
  std::function<void()> tell;
  {
    std::lock_guard<std::mutex> lock(eventMutex);
    events.push_back(std::move(event));
    tell = notify;
  }
  if (tell) tell();
}

bool Player::Impl::handleMessage(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_error(message, &error, &debug);
      GraphEvent event;
      event.code = GraphEventCode::ErrorAbort;
      event.errorText = limitErrorText(error && error->message ? error->message : "Playback failed.");
      g_clear_error(&error);
      g_free(debug);
      pushEvent(std::move(event));
      break;
    }
    case GST_MESSAGE_EOS:
      // Only an end that reached the renderer since the last flush, with no
      // seek on its way: an end posted before a seek is stale.
      if (eosReachedRenderer && requestedSeeks == appliedSeeks) {
        eosSeen = true;
        pushEvent(GraphEvent{GraphEventCode::Complete, {}});
      }
      break;
    case GST_MESSAGE_DURATION_CHANGED:
    case GST_MESSAGE_ASYNC_DONE:
      refreshDuration();
      break;
    case GST_MESSAGE_APPLICATION: {
      // Posted by the parser probe (player_seek.cpp) for each SEGMENT_DONE.
      const GstStructure* s = gst_message_get_structure(message);
      if (s && gst_structure_has_name(s, "player-quit")) return false;
      guint seqnum = 0;
      if (s && gst_structure_has_name(s, "segment-done") &&
          gst_structure_get_uint(s, "seqnum", &seqnum)) {
        onSegmentDone(seqnum);
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// Playback runs as a chain of segments, each ending in SEGMENT_DONE: one
// chunk at a time while no region is armed, up to the region's end while one
// is. Each next segment starts with a non-flushing accurate seek, so it
// follows the sound already queued sample for sample. That way a region
// armed while playing can still end exactly at its end: the next segment
// stops there.
constexpr GstClockTime kChunkNs = 500 * GST_MSECOND;

GstEvent* Player::Impl::planSegment(GstClockTime fromNs, bool flush) {
  GstClockTime stop = GST_CLOCK_TIME_NONE;
  bool segment = true;
  if (region.armed && (!GST_CLOCK_TIME_IS_VALID(region.endNs) || region.endNs > fromNs)) {
    // Up to the region's end (which may be the end of the stream).
    if (GST_CLOCK_TIME_IS_VALID(region.endNs)) stop = std::min(region.endNs, fromNs + kChunkNs);
  } else {
    const std::int64_t duration = durationNs();
    stop = fromNs + kChunkNs;
    if (duration > 0 && std::int64_t(stop + kChunkNs / 2) >= duration) {
      // The last stretch plays into a plain end of stream.
      stop = GST_CLOCK_TIME_NONE;
      segment = false;
    }
  }
  // A pause is to follow a play ending ahead: stop exactly there.
  for (const Region& r : pendingEnds) {
    if (r.endNs > fromNs) {
      if (!GST_CLOCK_TIME_IS_VALID(stop) || r.endNs < stop) {
        stop = r.endNs;
        segment = true;
      }
      break;
    }
  }
  auto flags = GST_SEEK_FLAG_ACCURATE;
  if (segment) flags = GstSeekFlags(flags | GST_SEEK_FLAG_SEGMENT);
  if (flush) flags = GstSeekFlags(flags | GST_SEEK_FLAG_FLUSH);
  GstEvent* seek = gst_event_new_seek(rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, fromNs,
                                      GST_SEEK_TYPE_SET, stop);
  segmentSeqnum = gst_event_get_seqnum(seek);
  segmentSeekActive = segment;
  segmentStopNs = stop;
  return seek;
}

void Player::Impl::dropRegions() {
  region = Region{};
  pendingEnds.clear();
  hold = Hold{};
  wrapSeqnums.clear();
  // muteSegments stay until the flush that follows reaches the decoder's
  // output: a segment of silence still on its way stays silent.
}

GstEvent* Player::Impl::startHold(const Region& played, bool wrap, GstClockTime thenFromNs) {
  hold = Hold{};
  hold.wrap = wrap;
  hold.thenFromNs = thenFromNs;
  if (played.pauseNs > 0 && GST_CLOCK_TIME_IS_VALID(played.endNs)) {
    hold.active = true;
    hold.leftNs = played.pauseNs;
    // Any sound of the stream serves, as it is zeroed: from the sentence's
    // start on, or the whole stream when little follows the start.
    const std::int64_t duration = durationNs();
    const GstClockTime tail = duration > 0 && std::int64_t(played.startNs) < duration
                                  ? GstClockTime(duration) - played.startNs
                                  : played.endNs - played.startNs;
    hold.muteFromNs = tail >= GST_SECOND || duration <= 0 ? played.startNs : 0;
    hold.muteMaxNs = hold.muteFromNs == 0 && duration > 0 ? GstClockTime(duration) : tail;
    // While the silence is heard the position rests at the end of the play.
    hold.positionNs = std::int64_t(played.endNs) - 1;
    if (GstEvent* seek = planHoldSegment()) return seek;
    hold = Hold{};
  }
  // No pause: the continuation at once.
  GstEvent* seek = planSegment(thenFromNs, false);
  if (wrap) wrapSeqnums.push_back(segmentSeqnum);
  return seek;
}

// The next segment of held silence: as much of it as the muted stretch
// holds at the running speed. Heard lengths are media lengths / rate.
GstEvent* Player::Impl::planHoldSegment() {
  constexpr GstClockTime kLeast = GST_MSECOND;
  if (hold.leftNs < kLeast || hold.muteMaxNs < kLeast) return nullptr;
  GstClockTime media = GstClockTime(double(hold.leftNs) * rate + 0.5);
  media = std::max(std::min(media, hold.muteMaxNs), kLeast);
  const GstClockTime heard = GstClockTime(double(media) / rate);
  hold.leftNs = heard >= hold.leftNs ? 0 : hold.leftNs - heard;
  GstEvent* seek = gst_event_new_seek(
      rate, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_SEGMENT),
      GST_SEEK_TYPE_SET, hold.muteFromNs, GST_SEEK_TYPE_SET, hold.muteFromNs + media);
  segmentSeqnum = gst_event_get_seqnum(seek);
  segmentSeekActive = true;
  segmentStopNs = hold.muteFromNs + media;
  std::lock_guard<std::mutex> lock(heardMutex);
  muteSegments.emplace_back(segmentSeqnum, hold.positionNs);
  if (muteSegments.size() > 64) muteSegments.erase(muteSegments.begin());
  return seek;
}

// The parser has delivered the running segment up to its stop: wrap back to
// the region's start when the stop is the region's end and wraps remain,
// else go on from the stop.
void Player::Impl::onSegmentDone(guint32 seqnum) {
  refreshDuration();
  GstEvent* seek = nullptr;
  {
    std::lock_guard<std::mutex> lock(seekMutex);
    seek = planNextSegment(seqnum);
  }
  // The seek waits for the sink to take the segment's last sound, and while
  // paused until playback resumes: the worker sends it, no lock held.
  if (seek) post([this, seek] { sendChainSeek(seek); });
}

GstEvent* Player::Impl::planNextSegment(guint32 seqnum) {
  if (!segmentSeekActive || seqnum != segmentSeqnum) return nullptr;  // stale: a seek came since
  if (hold.active) {
    if (GstEvent* seek = planHoldSegment()) return seek;
    // The silence is over: the next play, or on from the end.
    const Hold done = hold;
    hold = Hold{};
    GstEvent* seek = planSegment(done.thenFromNs, false);
    if (done.wrap) wrapSeqnums.push_back(segmentSeqnum);
    return seek;
  }
  // Pauses whose end the sound went past without stopping there (the chain
  // was planned before they were armed) are dropped, so later ones still hold.
  while (!pendingEnds.empty() && GST_CLOCK_TIME_IS_VALID(segmentStopNs) &&
         pendingEnds.front().endNs < segmentStopNs) {
    pendingEnds.erase(pendingEnds.begin());
  }
  if (!pendingEnds.empty() && GST_CLOCK_TIME_IS_VALID(segmentStopNs) &&
      pendingEnds.front().endNs == segmentStopNs) {
    // The last pass of a region ends: its pause, then on past its end.
    const Region played = pendingEnds.front();
    pendingEnds.erase(pendingEnds.begin());
    return startHold(played, false, played.endNs);
  }
  const bool atRegionEnd = region.armed && region.wrapsLeft != 0 &&
                           (GST_CLOCK_TIME_IS_VALID(region.endNs)
                                ? segmentStopNs == region.endNs
                                : !GST_CLOCK_TIME_IS_VALID(segmentStopNs));
  if (atRegionEnd) {
    const Region played = region;
    if (region.wrapsLeft == 1) {
      // The last wrap: then on past the end, after the pause if there is one.
      region.armed = false;
      if (played.pauseNs > 0 && GST_CLOCK_TIME_IS_VALID(played.endNs)) {
        pendingEnds.insert(pendingEnds.begin(), played);
      }
    }
    if (region.wrapsLeft > 0) --region.wrapsLeft;
    return startHold(played, true, played.startNs);
  }
  if (!GST_CLOCK_TIME_IS_VALID(segmentStopNs)) {
    // A region to the end of the stream, dropped meanwhile: that is the end.
    segmentSeekActive = false;
    eosSeen = true;
    pushEvent(GraphEvent{GraphEventCode::Complete, {}});
    return nullptr;
  }
  return planSegment(segmentStopNs, false);
}

// Queues RegionRepeat once the segment of a wrap is the one being heard.
void Player::Impl::checkWrapHeard() {
  {
    std::lock_guard<std::mutex> lock(seekMutex);
    if (wrapSeqnums.empty()) return;
  }
  guint32 heard = 0;
  heardPosition(&heard);
  if (heard == 0) return;
  std::ptrdiff_t heardWraps = 0;
  {
    std::lock_guard<std::mutex> lock(seekMutex);
    auto it = std::find(wrapSeqnums.begin(), wrapSeqnums.end(), heard);
    if (it != wrapSeqnums.end()) {
      // Wraps before this one were heard too (a region shorter than the poll).
      heardWraps = it - wrapSeqnums.begin() + 1;
      wrapSeqnums.erase(wrapSeqnums.begin(), it + 1);
    }
  }
  for (std::ptrdiff_t i = 0; i < heardWraps; ++i) {
    pushEvent(GraphEvent{GraphEventCode::RegionRepeat, {}});
  }
}

}  // namespace media
