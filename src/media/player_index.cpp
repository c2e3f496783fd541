// The frame parser's seek index, filled ahead of the first jump.
//
// Asked for an exact seek, the parser starts from the nearest entry of its
// index before the target, and with none there from the first byte of the
// file: the first jump two hours in parses every frame up to it (about a
// second). A second pipeline with the same front walks the file once in the
// background at a low priority, and every second of stream time the place
// (byte offset) and time of a frame it parsed go into the playing parser's
// index. Both are the same parser on the same bytes, so the entries are the
// very ones the playing parser would make itself on the way.
//
// Most files are one run of frames of one layout from the first byte of sound
// to the end; for them a plain walk over the frame headers finds every
// frame's place in a few hundredths of a second, and frame k starts at k
// frames of time. The parser's walk checks that on its first frames (places
// and times) and then hands the plain walk's entries over whole and stops;
// on any disagreement it walks on alone as before.
#include <gst/audio/audio.h>
#include <gst/base/gstbaseparse.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "media/frame_scan.h"
#include "media/player_impl.h"

namespace media {

namespace {

constexpr GstClockTime kIndexStepNs = GST_SECOND;
constexpr GstClockTime kBusPollNs = 20 * GST_MSECOND;  // how soon a close stops the walk
constexpr std::int64_t kPlainEntryFrames = 32;  // 0.74 s at 44.1 kHz
// A seek to before this needs no index: the parser walks up to it in a few
// milliseconds.
constexpr GstClockTime kNearSeekNs = 60 * GST_SECOND;
// Longest wait of a far seek for the index: the plain walk's entries are in
// within a few hundredths of a second of opening, while the parser's own
// walk to two hours in takes about a second.
constexpr auto kIndexWaitMax = std::chrono::milliseconds(300);

struct IndexFill {
  Player::Impl* owner = nullptr;
  GstElement* target = nullptr;  // the playing parser
  GstClockTime lastNs = GST_CLOCK_TIME_NONE;
  guint64 lastOffset = 0;        // of the last entry added
  bool lowered = false;
  bool first = true;
  // The parser's frames carry times less the encoder's delay (cut off the
  // first frame for gapless playback); its index keeps them without that cut.
  GstClockTime delayNs = 0;
  // The plain walk's frames, when it went through the whole file; checked
  // against the first frames the parser makes, then handed over whole.
  const FrameOffsets* plain = nullptr;
  GstClockTime frameNs = 0;      // length of one frame in the parser's arithmetic
  std::int64_t audioFrames = 0;  // frames with sound seen so far
  bool plainRefused = false;
  std::atomic<bool> finished{false};  // the index is full: the walk may stop
};

// Checks frame `k` of the parser (offset, time without the cut) against the
// plain walk. Once its first frames all agree, the plain walk's entries past
// the last one added go into the index at once: audio frame k starts at
// k frames of time, as the parser counts. Any disagreement leaves the rest
// to this walk.
void checkAgainstPlain(IndexFill& fill, guint64 offset, GstClockTime indexNs) {
  const FrameOffsets& plain = *fill.plain;
  const std::int64_t k = fill.audioFrames++;
  if (guint64(plain.firstOffsets[std::size_t(k)]) != offset ||
      (k > 0 && indexNs != GstClockTime(k) * fill.frameNs)) {
    fill.plainRefused = true;
    return;
  }
  if (k + 1 < std::int64_t(plain.firstOffsets.size())) return;
  for (const auto& [entryOffset, frame] : plain.entries) {
    if (guint64(entryOffset) <= fill.lastOffset) continue;
    gst_base_parse_add_index_entry(GST_BASE_PARSE(fill.target), guint64(entryOffset),
                                   GstClockTime(frame) * fill.frameNs, TRUE, TRUE);
  }
  fill.finished = true;
}

// The delay cut off the start of `buffer` (the first audio frame), in ns.
GstClockTime gaplessDelayNs(GstPad* pad, GstBuffer* buffer) {
  GstAudioClippingMeta* clip = gst_buffer_get_audio_clipping_meta(buffer);
  if (!clip || clip->format != GST_FORMAT_DEFAULT || clip->start == 0) return 0;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  gint rate = 0;
  if (caps) {
    gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate);
    gst_caps_unref(caps);
  }
  return rate > 0 ? gst_util_uint64_scale(clip->start, GST_SECOND, guint64(rate)) : 0;
}

GstPadProbeReturn onWalkedFrame(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto* fill = static_cast<IndexFill*>(data);
  if (!fill->lowered) {
    // The walk must not take the processor from the sound.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 15);
    fill->lowered = true;
  }
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  const guint64 offset = GST_BUFFER_OFFSET(buffer);
  if (!GST_CLOCK_TIME_IS_VALID(pts) || offset == GST_BUFFER_OFFSET_NONE ||
      GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DECODE_ONLY)) {
    return GST_PAD_PROBE_OK;
  }
  if (fill->finished) return GST_PAD_PROBE_OK;
  const bool first = fill->first;
  if (first) {
    fill->delayNs = gaplessDelayNs(pad, buffer);
    fill->first = false;
  }
  if (fill->plain && !fill->plainRefused) {
    checkAgainstPlain(*fill, offset, pts + fill->delayNs);
    // Either way the index now holds what it will soon hold.
    if (fill->finished || fill->plainRefused) fill->owner->settleSeekIndex();
  }
  // The cut first frame keeps its time 0 in the index: no entry for it.
  if (fill->finished || (first && fill->delayNs > 0)) return GST_PAD_PROBE_OK;
  if (GST_CLOCK_TIME_IS_VALID(fill->lastNs) && pts < fill->lastNs + kIndexStepNs) return GST_PAD_PROBE_OK;
  gst_base_parse_add_index_entry(GST_BASE_PARSE(fill->target), offset, pts + fill->delayNs, TRUE, TRUE);
  fill->lastNs = pts;
  fill->lastOffset = offset;
  return GST_PAD_PROBE_OK;
}

}  // namespace

void Player::Impl::settleSeekIndex() {
  {
    std::lock_guard<std::mutex> lock(indexMutex);
    if (indexSettled) return;
    indexSettled = true;
  }
  indexCv.notify_all();
}

void Player::Impl::openParserIndex() {
  {
    std::lock_guard<std::mutex> lock(indexMutex);
    parserIndexOpen = true;
  }
  indexCv.notify_all();
}

bool Player::Impl::waitForParserIndex() {
  std::unique_lock<std::mutex> lock(indexMutex);
  indexCv.wait(lock, [this] { return parserIndexOpen || scanCancel; });
  return !scanCancel;
}

void Player::Impl::waitForSeekIndex(GstClockTime targetNs) {
  if (targetNs < kNearSeekNs) return;
  std::unique_lock<std::mutex> lock(indexMutex);
  indexCv.wait_for(lock, kIndexWaitMax, [this] { return indexSettled; });
}

void Player::Impl::walkForSeekIndex(const std::filesystem::path& path, ParserKind kind) {
  // However the walk ends, nothing is left to wait for.
  struct Settle {
    Player::Impl* owner;
    ~Settle() { owner->settleSeekIndex(); }
  } settle{this};
  if (!frameParser || !GST_IS_BASE_PARSE(frameParser)) return;
  GstElement* walk = gst_pipeline_new("indexWalk");
  GstElement* src = gst_element_factory_make("filesrc", nullptr);
  GstElement* front = kind == ParserKind::Mp3Parser ? gst_element_factory_make("mpegaudioparse", nullptr)
                                                    : makeSplitterBin();
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (!walk || !src || !front || !sink) {
    for (GstElement* e : {walk, src, front, sink}) {
      if (e) gst_object_unref(e);
    }
    return;
  }
  gst_bin_add_many(GST_BIN(walk), src, front, sink, nullptr);
  g_object_set(src, "location", path.c_str(), nullptr);
  g_object_set(sink, "sync", FALSE, nullptr);
  IndexFill fill;
  fill.owner = this;
  fill.target = frameParser;
  // A plain walk over the frame headers takes a fraction of the parser's
  // time; its entries are used when the parser agrees with it on the start.
  FrameOffsets plain;
  if (kind == ParserKind::Mp3Parser) {
    plain = scanFrameOffsets(path, kPlainEntryFrames, scanCancel);
    if (plain.whole && plain.rate > 0 && !plain.firstOffsets.empty()) {
      fill.plain = &plain;
      fill.frameNs = gst_util_uint64_scale(plain.samplesPerFrame, GST_SECOND, plain.rate);
    }
  }
  // Without the plain walk's entries the index fills at the parser's pace:
  // no seek waits for it.
  if (!fill.plain) settleSeekIndex();
  if (!waitForParserIndex()) return;
  GstPad* out = gst_element_get_static_pad(front, "src");
  if (gst_element_link_many(src, front, sink, nullptr) && out) {
    gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, onWalkedFrame, &fill, nullptr);
    gst_element_set_state(walk, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(walk);
    while (!scanCancel && !fill.finished) {
      GstMessage* m = gst_bus_timed_pop_filtered(bus, kBusPollNs,
                                                 GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
      if (!m) continue;
      gst_message_unref(m);
      break;
    }
    gst_object_unref(bus);
  }
  if (out) gst_object_unref(out);
  gst_element_set_state(walk, GST_STATE_NULL);
  gst_object_unref(walk);
}

}  // namespace media
