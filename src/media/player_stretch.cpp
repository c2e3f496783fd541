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
#include <cmath>

#include "media/player_impl.h"

namespace media {

namespace {

GstPadProbeReturn onStretchInput(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* impl = static_cast<Player::Impl*>(data);
  Player::Impl::StretchChain& c = impl->stretchChain;
  if (info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
      c = {};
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
    if (segment->rate == 1.0 || segment->rate <= 0) return GST_PAD_PROBE_OK;
    c.open = true;
    gst_segment_copy_into(segment, &c.current);
    gst_segment_copy_into(segment, &c.first);
    c.first.stop = GST_CLOCK_TIME_NONE;  // the chain runs on past it
    GstEvent* open = gst_event_new_segment(&c.first);
    gst_event_set_seqnum(open, seqnum);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = open;
    return GST_PAD_PROBE_OK;
  }
  if (!(info->type & GST_PAD_PROBE_TYPE_BUFFER) || !c.open) return GST_PAD_PROBE_OK;
  if (c.current.base == c.first.base && c.current.start == c.first.start) return GST_PAD_PROBE_OK;
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  if (GST_CLOCK_TIME_IS_VALID(pts) && pts >= c.current.start) {
    // The same running time on the first segment's time line.
    const double ahead = double(c.current.base - c.first.base) * c.first.rate;
    GST_BUFFER_PTS(buffer) = c.first.start + GstClockTime(std::llround(ahead)) + (pts - c.current.start);
  }
  GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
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
