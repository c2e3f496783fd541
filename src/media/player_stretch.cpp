// The stretcher (scaletempo) on the chain of segments. It turns a segment of
// rate r into sound at rate 1, but it holds back a few tens of milliseconds
// of sound that it stamps as if they belonged to the next segment: at each
// segment change of the chain the output would jump in time, and the
// renderer would open a gap there. So while the speed is not 1 the chain
// reaches the stretcher as one open segment: the first segment after a
// flush goes through without its stop, the segments that follow it at the
// same rate are kept from it and their buffers restamped to continue it
// sample for sample. The positions those segments stand for are recorded
// here, as the renderer no longer sees them. At speed 1 nothing is touched.
//
// The stretcher also keeps the sound it holds across a flush (and across a
// stretch at speed 1, which it passes through): at the start of a chain it
// would play what was heard before the jump. Rebuilding its queue smaller
// keeps only the newest sound queued, so the first buffer of such a chain
// is split: its first millisecond goes in while the stretcher runs with a
// stride of 1 ms and no search (the queue shrinks to that millisecond), the
// rest after the stretcher is set back to its normal stride and search.
//
// At the end of the stream the stretcher would keep what it holds (the last
// tens of milliseconds of the sound): silence is fed in behind them first.
#include <gst/audio/audio.h>

#include <algorithm>
#include <cmath>

#include "media/player_impl.h"

namespace media {

namespace {

constexpr guint kStrideMs = 30, kSearchMs = 14;  // the stretcher's own defaults

// Feeds the first millisecond of `buffer` to the stretcher with its queue
// made small, then sets it back; returns the rest of `buffer` (nullptr when
// nothing is left). Runs in the streaming thread, inside the probe.
GstBuffer* cutStretcherQueue(Player::Impl* impl, GstPad* pad, GstBuffer* buffer) {
  GstAudioInfo audio;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  const bool known = caps && gst_audio_info_from_caps(&audio, caps);
  if (caps) gst_caps_unref(caps);
  const gsize size = gst_buffer_get_size(buffer);
  if (!known || audio.bpf == 0 || audio.rate == 0) return buffer;
  const gsize frames = std::max<gsize>(1, gsize(audio.rate) / 1000);
  const gsize headBytes = std::min(size, frames * gsize(audio.bpf));
  GstBuffer* head = gst_buffer_copy_region(buffer, GST_BUFFER_COPY_ALL, 0, headBytes);
  g_object_set(impl->stretch, "stride", 1u, "search", 0u, nullptr);
  impl->stretchChain.feedingHead = true;
  gst_pad_chain(pad, head);  // through this probe untouched, into the stretcher
  impl->stretchChain.feedingHead = false;
  g_object_set(impl->stretch, "stride", kStrideMs, "search", kSearchMs, nullptr);
  if (headBytes >= size) {
    gst_buffer_unref(buffer);
    return nullptr;
  }
  GstBuffer* rest = gst_buffer_copy_region(buffer, GST_BUFFER_COPY_ALL, headBytes, size - headBytes);
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  const GstClockTime headNs = gst_util_uint64_scale(headBytes / audio.bpf, GST_SECOND, audio.rate);
  if (GST_CLOCK_TIME_IS_VALID(pts)) GST_BUFFER_PTS(rest) = pts + headNs;
  if (GST_BUFFER_DURATION_IS_VALID(buffer) && GST_BUFFER_DURATION(buffer) > headNs) {
    GST_BUFFER_DURATION(rest) = GST_BUFFER_DURATION(buffer) - headNs;
  }
  GST_BUFFER_FLAG_UNSET(rest, GST_BUFFER_FLAG_DISCONT);
  gst_buffer_unref(buffer);
  return rest;
}

// Feeds `ms` of silence to the stretcher after the last buffer of the chain.
void feedSilence(Player::Impl* impl, GstPad* pad, int ms) {
  GstAudioInfo audio;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  const bool known = caps && gst_audio_info_from_caps(&audio, caps);
  if (caps) gst_caps_unref(caps);
  Player::Impl::StretchChain& c = impl->stretchChain;
  if (!known || audio.bpf == 0 || audio.rate == 0 || !GST_CLOCK_TIME_IS_VALID(c.nextPts)) return;
  const gsize frames = gsize(audio.rate) * gsize(ms) / 1000;
  GstBuffer* silence = gst_buffer_new_allocate(nullptr, frames * gsize(audio.bpf), nullptr);
  gst_buffer_memset(silence, 0, 0, frames * gsize(audio.bpf));
  GST_BUFFER_PTS(silence) = c.nextPts;
  GST_BUFFER_DURATION(silence) = gst_util_uint64_scale(frames, GST_SECOND, audio.rate);
  c.feedingHead = true;
  gst_pad_chain(pad, silence);
  c.feedingHead = false;
}

GstPadProbeReturn onStretchInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto* impl = static_cast<Player::Impl*>(data);
  Player::Impl::StretchChain& c = impl->stretchChain;
  if (info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
      c = {};
      impl->stretchHoldsRecentSound = false;
      return GST_PAD_PROBE_OK;
    }
    if (GST_EVENT_TYPE(event) == GST_EVENT_EOS && c.open) {
      feedSilence(impl, pad, 150);  // more than the stretcher's queue
      return GST_PAD_PROBE_OK;
    }
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    if (segment->format != GST_FORMAT_TIME) return GST_PAD_PROBE_OK;
    const guint32 seqnum = gst_event_get_seqnum(event);
    if (c.open && segment->rate == c.first.rate) {
      // The chain goes on: kept from the stretcher, recorded for positions.
      gst_segment_copy_into(segment, &c.current);
      impl->recordHeardSegment(*segment, seqnum);
      return GST_PAD_PROBE_DROP;
    }
    c = {};
    if (segment->rate == 1.0 || segment->rate <= 0) {
      impl->stretchHoldsRecentSound = false;
      return GST_PAD_PROBE_OK;
    }
    c.open = true;
    // What the stretcher still holds is cut at the first buffer (see above),
    // unless it is the sound just before, at another speed.
    c.queueCut = !impl->stretchHoldsRecentSound;
    impl->stretchHoldsRecentSound = true;
    gst_segment_copy_into(segment, &c.current);
    gst_segment_copy_into(segment, &c.first);
    c.first.stop = GST_CLOCK_TIME_NONE;  // the chain runs on past it
    GstEvent* open = gst_event_new_segment(&c.first);
    gst_event_set_seqnum(open, seqnum);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = open;
    return GST_PAD_PROBE_OK;
  }
  if (!(info->type & GST_PAD_PROBE_TYPE_BUFFER) || !c.open || c.feedingHead) return GST_PAD_PROBE_OK;
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (c.queueCut) {
    c.queueCut = false;
    buffer = cutStretcherQueue(impl, pad, buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    if (!buffer) return GST_PAD_PROBE_DROP;
  }
  if (c.current.base != c.first.base || c.current.start != c.first.start) {
    buffer = gst_buffer_make_writable(buffer);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (GST_CLOCK_TIME_IS_VALID(pts) && pts >= c.current.start) {
      // The same running time on the first segment's time line.
      const double ahead = double(c.current.base - c.first.base) * c.first.rate;
      GST_BUFFER_PTS(buffer) = c.first.start + GstClockTime(std::llround(ahead)) + (pts - c.current.start);
    }
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
  }
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  c.nextPts = GST_CLOCK_TIME_IS_VALID(pts) && GST_BUFFER_DURATION_IS_VALID(buffer)
                  ? pts + GST_BUFFER_DURATION(buffer)
                  : GST_CLOCK_TIME_NONE;
  return GST_PAD_PROBE_OK;
}

}  // namespace

void Player::Impl::installStretchProbe() {
  if (!stretch) return;
  GstPad* pad = gst_element_get_static_pad(stretch, "sink");
  if (!pad) return;
  gst_pad_add_probe(pad,
                    GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                    GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                    onStretchInput, this, nullptr);
  gst_object_unref(pad);
}

}  // namespace media
