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
    case GST_MESSAGE_SEGMENT_DONE:
      onSegmentDone(message);
      break;
    default:
      break;
  }
}

// The parser has delivered the running segment up to its stop. Start the
// next one without flushing, so that it follows the sound already queued
// sample for sample: back to the region's start while wraps remain (the
// last wrap without a stop, so playback runs on past the region), or on from
// the stop when the region was dropped meanwhile.
void Player::Impl::onSegmentDone(GstMessage* message) {
  std::lock_guard<std::mutex> lock(seekMutex);
  if (!segmentSeekActive) return;
  // The pipeline posts its own seqnum here, so match the segment by its stop.
  GstFormat format = GST_FORMAT_UNDEFINED;
  gint64 position = -1;
  gst_message_parse_segment_done(message, &format, &position);
  if (GST_CLOCK_TIME_IS_VALID(segmentStopNs) && position != gint64(segmentStopNs)) return;
  const auto accurate = GST_SEEK_FLAG_ACCURATE;
  const auto looping = GstSeekFlags(GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE);
  guint32 seqnum = 0;
  if (region.armed && region.wrapsLeft != 0) {
    const bool last = region.wrapsLeft == 1;
    if (last) {
      sendSeek(accurate, GST_SEEK_TYPE_SET, region.startNs, GST_CLOCK_TIME_NONE, &seqnum);
      segmentSeekActive = false;
      region.armed = false;
    } else {
      sendSeek(looping, GST_SEEK_TYPE_SET, region.startNs, region.endNs, &seqnum);
      segmentSeqnum = seqnum;
      if (region.wrapsLeft > 0) --region.wrapsLeft;
    }
    wrapSeqnums.push_back(seqnum);
    return;
  }
  segmentSeekActive = false;
  if (GST_CLOCK_TIME_IS_VALID(segmentStopNs)) {
    sendSeek(accurate, GST_SEEK_TYPE_SET, segmentStopNs, GST_CLOCK_TIME_NONE, &seqnum);
  } else {
    // The dropped region ran to the end of the stream: that is the end.
    eosSeen = true;
    pushEvent(GraphEvent{GraphEventCode::Complete, {}});
  }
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
