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
    if (segment->format == GST_FORMAT_TIME) impl->recordHeardSegment(*segment, gst_event_get_seqnum(event));
  } else if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
    std::lock_guard<std::mutex> lock(impl->heardMutex);
    impl->heardSegments.clear();
    impl->eosReachedRenderer = false;
  } else if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
    impl->eosReachedRenderer = true;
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

// Zeroes the decoder's output of the segments of held silence, before the
// stretcher: the sound it still holds of the play before is heard whole, and
// nothing of the stretch decoded for the silence comes through.
GstPadProbeReturn onDecodedData(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* impl = static_cast<Player::Impl*>(data);
  if (info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    std::lock_guard<std::mutex> lock(impl->heardMutex);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
      impl->decodedSeqnum = gst_event_get_seqnum(event);
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
      impl->muteSegments.clear();
      impl->decodedSeqnum = 0;
    }
    return GST_PAD_PROBE_OK;
  }
  if (!(info->type & GST_PAD_PROBE_TYPE_BUFFER)) return GST_PAD_PROBE_OK;
  {
    std::lock_guard<std::mutex> lock(impl->heardMutex);
    const guint32 seqnum = impl->decodedSeqnum;
    const auto& mute = impl->muteSegments;
    if (seqnum == 0 || std::none_of(mute.begin(), mute.end(),
                                    [seqnum](const auto& m) { return m.first == seqnum; })) {
      return GST_PAD_PROBE_OK;
    }
  }
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GstMapInfo map;
  if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
    std::fill(map.data, map.data + map.size, guint8(0));  // silence in every raw format used
    gst_buffer_unmap(buffer, &map);
  }
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  return GST_PAD_PROBE_OK;
}

}  // namespace

void Player::Impl::recordHeardSegment(const GstSegment& segment, guint32 seqnum) {
  HeardSegment heard;
  gst_segment_copy_into(&segment, &heard.segment);
  heard.seqnum = seqnum;
  std::lock_guard<std::mutex> lock(heardMutex);
  heardSegments.push_back(heard);
  if (heardSegments.size() > kMaxHeardSegments) heardSegments.erase(heardSegments.begin());
}

void Player::Impl::installMuteProbe() {
  GstPad* pad = gst_element_get_static_pad(decoder, "src");
  if (!pad) return;
  gst_pad_add_probe(pad,
                    GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                    GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                    onDecodedData, this, nullptr);
  gst_object_unref(pad);
}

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

// A reading of the output's clock past this is no real time: the sound
// server's stream reported more latency than was written, and the clock,
// which never goes back, took the negative time for a huge one. It then
// stands still for good unless the output stream is opened afresh (after
// which it runs on from there, still huge).
constexpr GstClockTime kBrokenClockNs = GstClockTime(1) << 62;
// How long such a reading may stand still while playing before the output
// is taken for broken.
constexpr std::int64_t kBrokenClockStandMs = 300;

// Running time of the sample being heard now: the clock (the audio
// output's, which follows the samples actually played) less the base time
// while playing; the stopped running time otherwise. `clockNow` is the
// clock's reading while playing, else NONE.
static GstClockTime heardRunningTime(GstElement* pipeline, GstClockTime& clockNow) {
  clockNow = GST_CLOCK_TIME_NONE;
  GstState state = GST_STATE_NULL;
  gst_element_get_state(pipeline, &state, nullptr, 0);
  if (state == GST_STATE_PLAYING) {
    if (GstClock* clock = gst_element_get_clock(pipeline)) {
      clockNow = gst_clock_get_time(clock);
      gst_object_unref(clock);
      const GstClockTime base = gst_element_get_base_time(pipeline);
      return clockNow > base ? clockNow - base : 0;
    }
  }
  const GstClockTime start = gst_element_get_start_time(pipeline);
  return GST_CLOCK_TIME_IS_VALID(start) ? start : 0;
}

bool Player::Impl::clockBroken(GstClockTime clockNow) {
  if (!GST_CLOCK_TIME_IS_VALID(clockNow) || clockNow < kBrokenClockNs) return false;
  const std::int64_t now = monotonicMs();
  if (clockNow != lastClockNs.exchange(clockNow)) {
    clockStandsSinceMs = now;
    return false;
  }
  return now - clockStandsSinceMs > kBrokenClockStandMs;
}

std::int64_t Player::Impl::heardPosition(guint32* seqnum, std::int64_t* progressNs) {
  std::int64_t progress = -1;  // set only while held silence is heard
  const std::int64_t position = mappedPosition(seqnum, &progress);
  if (progressNs) *progressNs = progress >= 0 ? progress : position;
  return position;
}

std::int64_t Player::Impl::mappedPosition(guint32* seqnum, std::int64_t* progressNs) {
  if (seqnum) *seqnum = 0;
  if (!pipeline) return 0;
  // A seek handed to the worker and not yet made: the sound is about to
  // start at its target.
  if (requestedSeeks != appliedSeeks) return seekTargetNs.load();
  GstClockTime clockNow = GST_CLOCK_TIME_NONE;
  const GstClockTime rt = heardRunningTime(pipeline, clockNow);
  std::int64_t stood = 0;   // the media position the sound has reached
  std::int64_t result = 0;  // the position reported (resting during held silence)
  {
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
    // A stretched segment (speed other than 1) runs at rate 1 over sound made
    // from applied_rate times as much of the media: back to the media's time.
    if (seg.applied_rate != 1.0 && seg.applied_rate > 0 && position > seg.start) {
      position = seg.start + guint64(double(position - seg.start) * seg.applied_rate);
    }
    const std::int64_t duration = durationNs();
    if (duration > 0 && std::int64_t(position) > duration) position = guint64(duration);
    stood = result = std::int64_t(position);
    for (const auto& [muted, restingNs] : muteSegments) {
      if (muted != heard->seqnum) continue;
      // Held silence: the position rests; what it was made of still advances.
      *progressNs = std::int64_t(position);
      result = restingNs;
      break;
    }
  }
  // At the end of the stream the clock stands still anyway.
  if (!eosReachedRenderer && clockBroken(clockNow)) restartOutput(stood);
  return result;
}

std::int64_t Player::Impl::heardPositionNs() { return heardPosition(nullptr); }

std::int64_t Player::Impl::durationNs() const {
  // Counted frames beat the parser's estimate when the file has no header.
  if (const std::int64_t counted = scannedDurationNs; counted > 0) return counted;
  return std::max<std::int64_t>(knownDurationNs.load(), 0);
}

void Player::Impl::refreshDuration() {
  if (!pipeline) return;
  gint64 duration = -1;
  if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0) {
    knownDurationNs = duration;
    return;
  }
  if (knownDurationNs > 0 || !frameParser) return;
  // Without a length header the parser knows the length only after a
  // while; until then convert the audio's byte size at the frames' rate.
  GstPad* sink = gst_element_get_static_pad(frameParser, "sink");
  GstPad* src = gst_element_get_static_pad(frameParser, "src");
  gint64 bytes = -1;
  if (gst_pad_peer_query_duration(sink, GST_FORMAT_BYTES, &bytes) && bytes > 0 &&
      gst_pad_query_convert(src, GST_FORMAT_BYTES, bytes, GST_FORMAT_TIME, &duration) &&
      duration > 0) {
    knownDurationNs = duration;
  }
  gst_object_unref(sink);
  gst_object_unref(src);
}

void Player::Impl::seekFlushing(GstClockTime fromNs) {
  eosSeen = false;
  seekTargetNs = std::int64_t(fromNs);
  GstEvent* seek = planSegment(fromNs, true);
  const std::uint64_t ticket = ++requestedSeeks;
  post([this, seek, ticket] { sendFlushingSeek(seek, ticket); });
}

namespace {

// What a seek event asks for.
struct SeekFields {
  gdouble rate = 1;
  GstFormat format = GST_FORMAT_TIME;
  GstSeekFlags flags = GST_SEEK_FLAG_NONE;
  GstSeekType startType = GST_SEEK_TYPE_SET, stopType = GST_SEEK_TYPE_SET;
  gint64 start = 0, stop = -1;

  static SeekFields of(GstEvent* seek) {
    SeekFields f;
    gst_event_parse_seek(seek, &f.rate, &f.format, &f.flags, &f.startType, &f.start, &f.stopType,
                         &f.stop);
    return f;
  }
};

}  // namespace

void Player::Impl::sendFlushingSeek(GstEvent* seek, std::uint64_t ticket) {
  if (deferredChainSeek) {
    gst_event_unref(deferredChainSeek);
    deferredChainSeek = nullptr;
  }
  if (pipeline && ticket == requestedSeeks) {
    waitForSeekIndex(GstClockTime(std::max<gint64>(SeekFields::of(seek).start, 0)));
  }
  // A later seek is queued behind this one: it replaces this one anyway.
  if (!pipeline || ticket != requestedSeeks) {
    gst_event_unref(seek);
  } else {
    delayBeforeOutputChange();
    gst_element_send_event(pipeline, seek);
  }
  appliedSeeks = ticket;
}

void Player::Impl::sendChainSeek(GstEvent* seek) {
  bool current = false;
  {
    std::lock_guard<std::mutex> lock(seekMutex);
    current = gst_event_get_seqnum(seek) == segmentSeqnum;
  }
  if (!pipeline || !current) {
    gst_event_unref(seek);
    return;
  }
  if (!pipelinePlaying) {
    // Paused: the sink holds the stream until playback resumes, and a
    // non-flushing seek would wait for that. Sent by the next run.
    if (deferredChainSeek) gst_event_unref(deferredChainSeek);
    deferredChainSeek = seek;
    return;
  }
  const SeekFields f = SeekFields::of(seek);
  const guint32 seqnum = gst_event_get_seqnum(seek);
  if (gst_element_send_event(pipeline, seek)) return;
  // The gapless continuation was refused: continue with a flushing one
  // (a short break in the sound) rather than let the sound end unnoticed.
  GstEvent* again = gst_event_new_seek(f.rate, f.format, GstSeekFlags(f.flags | GST_SEEK_FLAG_FLUSH),
                                       f.startType, f.start, f.stopType, f.stop);
  gst_event_set_seqnum(again, seqnum);
  delayBeforeOutputChange();
  if (gst_element_send_event(pipeline, again)) return;
  pushEvent(GraphEvent{GraphEventCode::ErrorAbort, "Playback could not continue."});
}

}  // namespace media
