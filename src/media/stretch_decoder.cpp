/*
 * Decodes part of an MP3 into mono float samples by building a throwaway pipeline from a text
 * description, prerolling it paused, seeking to the stretch and then pulling buffers from an
 * appsink as fast as they arrive. decodeStretch tries each parse path in turn with a fresh
 * Decoding, keeps the first that succeeds and clears partial output between tries. The first
 * buffer is placed by its stream time so that sample 0 falls on startMs, and the result is cut to
 * the requested length at the end. Every wait is bounded: each state change, each single pull and
 * the whole decode.
 */
#include "media/stretch_decoder.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <chrono>
#include <cmath>

#include "media/player.h"
#include "media/player_impl.h"

namespace media {

namespace {

// Bounds each wait for a state change to settle. kDecodeTimeout bounds the whole pull loop and
// kPullStep bounds each single pull, so errors and end of stream are checked at least every 200
// ms.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;
constexpr auto kDecodeTimeout = std::chrono::seconds(60);
constexpr GstClockTime kPullStep = 200 * GST_MSECOND;

// The two parse paths of the Player: tags stripped first (a recording
// starts with an ID3v2 tag), and the frame parser alone.
constexpr const char* kParsePaths[] = {"id3demux ! mpegaudioparse", "mpegaudioparse"};

class Decoding {
 public:
  Decoding(const std::filesystem::path& path, const char* parse, int rateHz) {
    // sync=false and max-buffers=0 let the appsink take buffers without a clock and without a
    // limit, so decoding runs at machine speed.
    const std::string description =
        std::string("filesrc name=source ! ") + parse +
        " ! mpg123audiodec ! audioconvert ! audioresample ! "
        "audio/x-raw,format=F32LE,channels=1,layout=interleaved,rate=" +
        std::to_string(rateHz) + " ! appsink name=sink sync=false max-buffers=0";
    GError* err = nullptr;
    pipeline_ = gst_parse_launch(description.c_str(), &err);
    // Any parse error counts as a failure, even when a pipeline came back along with it.
    if (err) {
      error_ = err->message;
      g_error_free(err);
      if (pipeline_) gst_object_unref(pipeline_);
      pipeline_ = nullptr;
      return;
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline_), "source");
    g_object_set(source, "location", path.c_str(), nullptr);
    gst_object_unref(source);
    sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
  }
  ~Decoding() {
    if (sink_) gst_object_unref(sink_);
    if (pipeline_) {
      gst_element_set_state(pipeline_, GST_STATE_NULL);
      gst_object_unref(pipeline_);
    }
  }

  const std::string& error() const { return error_; }

  int run(std::int32_t startMs, std::int32_t endMs, int rateHz, DecodedStretch& out) {
    if (!pipeline_) return kErrMissingElement;
    // The pipeline is prerolled in PAUSED before seeking, because a seek needs a prerolled
    // pipeline. The second settle after the flushing seek waits for the new preroll.
    if (!settle(GST_STATE_PAUSED)) return kErrFormat;
    const gint64 startNs = gint64(std::max(startMs, 0)) * GST_MSECOND;
    // Without a start offset or an end, the whole file is read with no seek. A negative startMs is
    // treated as 0. A stop position, when given, makes the stream end with EOS at endMs.
    if (startNs > 0 || endMs >= 0) {
      const bool seeked = gst_element_seek(
          pipeline_, 1.0, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
          GST_SEEK_TYPE_SET, startNs, endMs >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
          endMs >= 0 ? gint64(endMs) * GST_MSECOND : GST_CLOCK_TIME_NONE);
      if (!seeked || !settle(GST_STATE_PAUSED)) {
        if (error_.empty()) error_ = "The stretch of the file could not be reached.";
        return kErrState;
      }
    }
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      error_ = firstBusError(pipeline_, "");
      return kErrState;
    }
    out.rateHz = rateHz;
    out.samples.clear();
    bool first = true;
    const auto deadline = std::chrono::steady_clock::now() + kDecodeTimeout;
    for (;;) {
      // A null pull is an idle step, not an end. EOS ends the loop, a bus error or the deadline
      // fails it, and otherwise the pull is tried again.
      GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), kPullStep);
      if (!sample) {
        if (gst_app_sink_is_eos(GST_APP_SINK(sink_))) break;
        error_ = firstBusError(pipeline_, "");
        if (!error_.empty()) return kErrFormat;
        if (std::chrono::steady_clock::now() > deadline) {
          error_ = "Decoding did not finish in time.";
          return kErrTimeout;
        }
        continue;
      }
      append(sample, startNs, rateHz, first, out.samples);
      first = false;
      gst_sample_unref(sample);
    }
    // Clips the output to the requested length. For example, startMs 1000 and endMs 3500 at 16000
    // Hz keep 2500 * 16000 / 1000 = 40000 samples, and an endMs before startMs keeps none.
    if (endMs >= 0) {
      const std::size_t wanted = std::size_t(
          std::int64_t(std::max(0, endMs - std::max(startMs, 0))) * rateHz / 1000);
      if (out.samples.size() > wanted) out.samples.resize(wanted);
    }
    return kOk;
  }

 private:
  bool settle(GstState state) {
    if (gst_element_set_state(pipeline_, state) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(pipeline_, nullptr, nullptr, kPrerollTimeout) !=
            GST_STATE_CHANGE_SUCCESS) {
      error_ = firstBusError(pipeline_, "");
      if (error_.empty()) error_ = "The file could not be decoded as MPEG audio.";
      return false;
    }
    return true;
  }

  // Appends a buffer's samples. The first one is placed by its stream time,
  // so the output starts exactly at startNs (silence in front, or the
  // samples before it dropped); the rest follow on without gaps.
  static void append(GstSample* sample, gint64 startNs, int rateHz, bool first,
                     std::vector<float>& samples) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const auto* data = reinterpret_cast<const float*>(map.data);
    const std::size_t count = map.size / sizeof(float);
    std::size_t skip = 0;
    if (first && GST_BUFFER_PTS_IS_VALID(buffer)) {
      const GstSegment* segment = gst_sample_get_segment(sample);
      const guint64 at = segment ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME,
                                                              GST_BUFFER_PTS(buffer))
                                 : GST_BUFFER_PTS(buffer);
      if (at != GST_CLOCK_TIME_NONE) {
        const std::int64_t offset =
            std::llround(double(gint64(at) - startNs) * rateHz / double(GST_SECOND));
        if (offset > 0) samples.assign(std::size_t(offset), 0.0f);
        if (offset < 0) skip = std::min(count, std::size_t(-offset));
      }
    }
    samples.insert(samples.end(), data + skip, data + count);
    gst_buffer_unmap(buffer, &map);
  }

  GstElement* pipeline_ = nullptr;
  GstElement* sink_ = nullptr;
  std::string error_;
};

}  // namespace

int decodeStretch(const std::filesystem::path& path, std::int32_t startMs, std::int32_t endMs,
                  int rateHz, DecodedStretch& out, std::string* error) {
  ensureGstInit();
  int result = kErrFormat;
  std::string text;
  for (const char* parse : kParsePaths) {
    // Each parse path gets a fresh pipeline, and only the last attempt's error text is kept.
    Decoding decoding(path, parse, rateHz);
    result = decoding.run(startMs, endMs, rateHz, out);
    text = decoding.error();
    if (result == kOk) break;
    out.samples.clear();
  }
  if (error) *error = result == kOk ? std::string() : limitErrorText(text);
  return result;
}

}  // namespace media
