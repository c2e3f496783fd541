/*
 * Decodes an MP3 through one GStreamer chain that always ends in 44100 Hz interleaved stereo
 * S16LE, with the last element supplied by the caller. makePipeline parses the chain plus a sink
 * description and points the element named "src" at the file. runToEnd then plays it until end of
 * stream or an error and returns it to the NULL state. decodeStraight collects every buffer from
 * an appsink into a Pcm, while ensureStraightDecode writes the bytes to a ".part" file through a
 * filesink and renames it into place only after a clean end.
 */
#include "decode.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cstring>
#include <mutex>

namespace audiotest {
namespace {

// The trailing "! " lets a sink description be appended; the caps filter fixes the output to the
// single analysis format, whatever the MP3's own rate or channel count.
constexpr const char* kDecodeChain =
    "filesrc name=src ! mpegaudioparse ! mpg123audiodec ! audioconvert ! audioresample ! "
    "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! ";

// Runs `pipeline` to its end; false with the error text on failure.
bool runToEnd(GstElement* pipeline, std::string* error) {
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Waits with no time limit for the first EOS or error message on the bus.
  GstMessage* msg = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  // Only an EOS counts as success; a null message or an error message gives false.
  bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
  if (msg && !ok && error) {
    GError* err = nullptr;
    gst_message_parse_error(msg, &err, nullptr);
    *error = err ? err->message : "decode failed";
    if (err) g_error_free(err);
  }
  if (msg) gst_message_unref(msg);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  return ok;
}

GstElement* makePipeline(const std::filesystem::path& mp3, const std::string& sink,
                         std::string* error) {
  ensureGstreamer();
  GError* err = nullptr;
  // gst_parse_launch may return a pipeline together with an error; any error is treated as failure
  // and that pipeline is released.
  GstElement* pipeline = gst_parse_launch((std::string(kDecodeChain) + sink).c_str(), &err);
  if (err) {
    if (error) *error = err->message;
    g_error_free(err);
    if (pipeline) gst_object_unref(pipeline);
    return nullptr;
  }
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  // The path is set as a property after parsing rather than written into the description, so
  // spaces or quotes in it need no escaping.
  g_object_set(src, "location", mp3.c_str(), nullptr);
  gst_object_unref(src);
  return pipeline;
}

}  // namespace

void ensureGstreamer() {
  static std::once_flag once;
  // call_once makes concurrent first calls initialise GStreamer exactly once.
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

bool decodeStraight(const std::filesystem::path& mp3, Pcm& out, std::string* error) {
  // sync=false lets the sink take buffers as fast as they decode rather than at playback speed.
  GstElement* pipeline = makePipeline(mp3, "appsink name=sink sync=false", error);
  if (!pipeline) return false;
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  out.samples.clear();
  GstAppSinkCallbacks callbacks{};
  // Runs on the streaming thread and appends map.size / 2 samples per buffer, e.g. 4608 bytes add
  // 2304 samples (1152 frames); a buffer that fails to map is skipped.
  callbacks.new_sample = [](GstAppSink* s, gpointer user) -> GstFlowReturn {
    GstSample* sample = gst_app_sink_pull_sample(s);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      auto* samples = &static_cast<Pcm*>(user)->samples;
      const auto* p = reinterpret_cast<const std::int16_t*>(map.data);
      samples->insert(samples->end(), p, p + map.size / 2);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  };
  // &out is the user pointer passed to the callback, so out must outlive runToEnd.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &out, nullptr);
  gst_object_unref(sink);
  const bool ok = runToEnd(pipeline, error);
  gst_object_unref(pipeline);
  return ok;
}

bool ensureStraightDecode(const std::filesystem::path& mp3, const std::filesystem::path& raw,
                          std::string* error) {
  std::error_code ec;
  // An existing file counts as done; only a clean run is renamed to `raw`, so an interrupted
  // decode stays under the ".part" name.
  if (std::filesystem::exists(raw, ec)) return true;
  const auto partial = std::filesystem::path(raw.string() + ".part");
  GstElement* pipeline = makePipeline(mp3, "filesink name=out", error);
  if (!pipeline) return false;
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(out, "location", partial.c_str(), nullptr);
  gst_object_unref(out);
  const bool ok = runToEnd(pipeline, error);
  gst_object_unref(pipeline);
  // A failed rename sets ec and makes the result false.
  if (ok) std::filesystem::rename(partial, raw, ec);
  return ok && !ec;
}

}  // namespace audiotest
