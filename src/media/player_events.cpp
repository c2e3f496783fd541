// The Player's bus thread: turns pipeline messages into GraphEvents for the
// owner, and carries out region wraps the moment the parser reaches a
// region's end, so that a busy owner thread can never cause a gap.
#include <algorithm>

#include "media/player_impl.h"

namespace media {

namespace {
constexpr GstClockTime kBusPollInterval = 10 * GST_MSECOND;
}

void Player::Impl::startBusThread() {
  busQuit = false;
  busThread = std::thread([this] { busLoop(); });
}

void Player::Impl::stopBusThread() {
  busQuit = true;
  if (busThread.joinable()) busThread.join();
}

void Player::Impl::busLoop() {
  GstBus* bus = gst_element_get_bus(pipeline);
  while (!busQuit) {
    if (GstMessage* message = gst_bus_timed_pop(bus, kBusPollInterval)) {
      handleMessage(message);
      gst_message_unref(message);
    }
    checkWrapHeard();
  }
  gst_object_unref(bus);
}

void Player::Impl::pushEvent(GraphEvent event) {
  {
    std::lock_guard<std::mutex> lock(eventMutex);
    events.push_back(std::move(event));
  }
  if (notify) notify();
}

void Player::Impl::handleMessage(GstMessage* message) {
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
      eosSeen = true;
      pushEvent(GraphEvent{GraphEventCode::Complete, {}});
      break;
    case GST_MESSAGE_APPLICATION: {
      // Posted by the parser probe (player_seek.cpp) for each SEGMENT_DONE.
      const GstStructure* s = gst_message_get_structure(message);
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
}

// Playback runs as a chain of segments, each ending in SEGMENT_DONE: one
// chunk at a time while no region is armed, up to the region's end while one
// is. Each next segment starts with a non-flushing accurate seek, so it
// follows the sound already queued sample for sample. That way a region
// armed while playing can still end exactly at its end: the next segment
// stops there.
constexpr GstClockTime kChunkNs = 500 * GST_MSECOND;

void Player::Impl::startSegment(GstClockTime fromNs, bool flush) {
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
  auto flags = GST_SEEK_FLAG_ACCURATE;
  if (segment) flags = GstSeekFlags(flags | GST_SEEK_FLAG_SEGMENT);
  if (flush) flags = GstSeekFlags(flags | GST_SEEK_FLAG_FLUSH);
  sendSeek(flags, GST_SEEK_TYPE_SET, fromNs, stop, &segmentSeqnum);
  segmentSeekActive = segment;
  segmentStopNs = stop;
}

// The parser has delivered the running segment up to its stop: wrap back to
// the region's start when the stop is the region's end and wraps remain,
// else go on from the stop.
void Player::Impl::onSegmentDone(guint32 seqnum) {
  std::lock_guard<std::mutex> lock(seekMutex);
  if (!segmentSeekActive || seqnum != segmentSeqnum) return;  // stale: a seek came since
  const bool atRegionEnd = region.armed && region.wrapsLeft != 0 &&
                           (GST_CLOCK_TIME_IS_VALID(region.endNs)
                                ? segmentStopNs == region.endNs
                                : !GST_CLOCK_TIME_IS_VALID(segmentStopNs));
  if (atRegionEnd) {
    if (region.wrapsLeft == 1) region.armed = false;  // the last wrap: then on past the end
    if (region.wrapsLeft > 0) --region.wrapsLeft;
    startSegment(region.startNs, false);
    wrapSeqnums.push_back(segmentSeqnum);
    return;
  }
  if (!GST_CLOCK_TIME_IS_VALID(segmentStopNs)) {
    // A region to the end of the stream, dropped meanwhile: that is the end.
    segmentSeekActive = false;
    eosSeen = true;
    pushEvent(GraphEvent{GraphEventCode::Complete, {}});
    return;
  }
  startSegment(segmentStopNs, false);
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
