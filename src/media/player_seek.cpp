// Positions of the sound being heard, the stream's length, and seeking.
//
// The renderer's own position query follows the newest segment that reached
// it, which after a gapless (non-flushing) seek runs ahead of the sound by
// the output buffer. So the Player keeps the segments that reached the
// renderer and maps the running time now playing through the one that holds
// it: the position jumps back exactly when the wrap is heard.
#include <algorithm>

#include "media/player_impl.h"

namespace media {

namespace {

constexpr std::size_t kMaxHeardSegments = 64;

GstPadProbeReturn onRendererEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* impl = static_cast<Player::Impl*>(data);
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    if (segment->format == GST_FORMAT_TIME) {
      HeardSegment heard;
      gst_segment_copy_into(segment, &heard.segment);
      heard.seqnum = gst_event_get_seqnum(event);
      std::lock_guard<std::mutex> lock(impl->heardMutex);
      auto& list = impl->heardSegments;
      list.push_back(heard);
      if (list.size() > kMaxHeardSegments) list.erase(list.begin());
    }
  } else if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
    std::lock_guard<std::mutex> lock(impl->heardMutex);
    impl->heardSegments.clear();
  }
  return GST_PAD_PROBE_OK;
}

// Reports each SEGMENT_DONE leaving the parser to the bus thread, named by
// the seqnum of the segment it ends (that of the seek which made it; events
// keep their order on the pad), so that the end of a segment that a later
// seek replaced is told apart. The pipeline's own bus message carries
// neither.
GstPadProbeReturn onParserEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* impl = static_cast<Player::Impl*>(data);
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
    impl->parserSegmentSeqnum = gst_event_get_seqnum(event);
  } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT_DONE && impl->pipeline) {
    GstStructure* s = gst_structure_new("segment-done", "seqnum", G_TYPE_UINT,
                                        guint(impl->parserSegmentSeqnum.load()), nullptr);
    GstBus* bus = gst_element_get_bus(impl->pipeline);
    gst_bus_post(bus, gst_message_new_application(nullptr, s));
    gst_object_unref(bus);
  }
  return GST_PAD_PROBE_OK;
}

}  // namespace

void Player::Impl::installParserProbe() {
  GstPad* pad = gst_element_get_static_pad(frameParser, "src");
  if (!pad) return;
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onParserEvent, this, nullptr);
  gst_object_unref(pad);
}

void Player::Impl::installRendererProbe() {
  GstPad* pad = gst_element_get_static_pad(renderer, "sink");
  if (!pad) return;
  gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                    onRendererEvent, this, nullptr);
  gst_object_unref(pad);
}

// Running time of the sample being heard now: the clock (the audio
// output's, which follows the samples actually played) less the base time
// while playing; the stopped running time otherwise.
static GstClockTime heardRunningTime(GstElement* pipeline) {
  GstState state = GST_STATE_NULL;
  gst_element_get_state(pipeline, &state, nullptr, 0);
  if (state == GST_STATE_PLAYING) {
    if (GstClock* clock = gst_element_get_clock(pipeline)) {
      const GstClockTime now = gst_clock_get_time(clock);
      gst_object_unref(clock);
      const GstClockTime base = gst_element_get_base_time(pipeline);
      return now > base ? now - base : 0;
    }
  }
  const GstClockTime start = gst_element_get_start_time(pipeline);
  return GST_CLOCK_TIME_IS_VALID(start) ? start : 0;
}

std::int64_t Player::Impl::heardPosition(guint32* seqnum) {
  if (seqnum) *seqnum = 0;
  if (!pipeline) return 0;
  const GstClockTime rt = heardRunningTime(pipeline);
  std::lock_guard<std::mutex> lock(heardMutex);
  if (heardSegments.empty()) return seekTargetNs.load();
  // Segments arrive in running-time order; take the last one begun by now.
  const HeardSegment* heard = &heardSegments.front();
  for (const HeardSegment& s : heardSegments) {
    if (s.segment.base <= rt) heard = &s;
  }
  if (seqnum) *seqnum = heard->seqnum;
  const GstSegment& seg = heard->segment;
  guint64 position = seg.start;
  if (rt > seg.base &&
      gst_segment_position_from_running_time_full(&seg, GST_FORMAT_TIME, rt, &position) <= 0) {
    position = seg.start;
  }
  if (rt <= seg.base) position = seg.start;
  if (GST_CLOCK_TIME_IS_VALID(seg.stop) && position > seg.stop) position = seg.stop;
  const std::int64_t duration = durationNs();
  if (duration > 0 && std::int64_t(position) > duration) position = guint64(duration);
  return std::int64_t(position);
}

std::int64_t Player::Impl::heardPositionNs() { return heardPosition(nullptr); }

std::int64_t Player::Impl::durationNs() {
  if (!pipeline) return 0;
  // Counted frames beat the parser's estimate when the file has no header.
  if (const std::int64_t counted = scannedDurationNs; counted > 0) return counted;
  gint64 duration = -1;
  if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0) {
    lastDurationNs = duration;
  } else if (lastDurationNs < 0 && frameParser) {
    // Without a length header the parser knows the length only after a
    // while; until then convert the audio's byte size at the frames' rate.
    GstPad* sink = gst_element_get_static_pad(frameParser, "sink");
    GstPad* src = gst_element_get_static_pad(frameParser, "src");
    gint64 bytes = -1;
    const bool estimated =
        gst_pad_peer_query_duration(sink, GST_FORMAT_BYTES, &bytes) && bytes > 0 &&
        gst_pad_query_convert(src, GST_FORMAT_BYTES, bytes, GST_FORMAT_TIME, &duration) &&
        duration > 0;
    gst_object_unref(sink);
    gst_object_unref(src);
    if (estimated) return duration;
  }
  return std::max<std::int64_t>(lastDurationNs.load(), 0);
}

bool Player::Impl::sendSeek(GstSeekFlags flags, GstSeekType startType, GstClockTime startNs,
                            GstClockTime stopNs, guint32* seqnum) {
  GstEvent* seek = gst_event_new_seek(1.0, GST_FORMAT_TIME, flags, startType, startNs,
                                      GST_SEEK_TYPE_SET, stopNs);
  if (seqnum) *seqnum = gst_event_get_seqnum(seek);
  return gst_element_send_event(pipeline, seek);
}

}  // namespace media
