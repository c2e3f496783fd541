// A stretch of the stream played once, ending exactly at its end.
#include <algorithm>

#include "media/player_impl.h"

namespace media {

void Player::seekSpanMs(std::int32_t startMs, std::int32_t endMs) {
  Impl& d = *impl_;
  if (!d.isBuilt) return;
  constexpr std::int64_t kNsPerMs = 1'000'000;
  const std::int64_t duration = d.durationNs();
  std::int64_t start = std::max<std::int64_t>(startMs, 0) * kNsPerMs;
  std::int64_t end = std::max<std::int64_t>(endMs, 0) * kNsPerMs;
  if (duration > 0) {
    start = std::min(start, duration);
    end = std::min(end, duration);
  }
  std::lock_guard<std::mutex> lock(d.seekMutex);
  d.dropRegions();
  d.eosSeen = false;
  d.seekTargetNs = start;
  // A plain (not segment) seek with a stop: the parser ends the stream at
  // the stop and the decoder's output is clipped there, so the chain of
  // segments that normal playback runs is not resumed.
  GstEvent* seek = gst_event_new_seek(
      d.rate, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
      GST_SEEK_TYPE_SET, GstClockTime(start), GST_SEEK_TYPE_SET,
      end > start ? GstClockTime(end) : GstClockTime(start));
  d.segmentSeqnum = gst_event_get_seqnum(seek);
  d.segmentSeekActive = false;
  d.segmentStopNs = GstClockTime(end);
  const std::uint64_t ticket = ++d.requestedSeeks;
  d.post([&d, seek, ticket] { d.sendFlushingSeek(seek, ticket); });
}

}  // namespace media
