/*
 * Plays a WAV file once through a wavparse, audioconvert, audioresample and autoaudiosink pipeline
 * and waits for its end; the size check runs before any pipeline is built, and the async form runs
 * the same wait on a detached thread.
 */
#include "media/error_sound.h"

#include <gst/gst.h>

#include <thread>

namespace media {

bool errorSoundPlayable(const std::filesystem::path& wavPath) {
  std::error_code ec;
  // The error_code overloads report a missing or unreadable file through ec instead of throwing,
  // so it reads as not playable.
  if (!std::filesystem::is_regular_file(wavPath, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(wavPath, ec);
  if (ec) return false;
  return size > 0 && size < kMaxErrorSoundBytes;
}

int playSoundFileSync(const std::filesystem::path& wavPath, int timeoutSeconds) {
  if (!errorSoundPlayable(wavPath)) return 0;
  if (!gst_init_check(nullptr, nullptr, nullptr)) return 0;

  // filesrc ! wavparse ! audioconvert ! audioresample ! autoaudiosink
  GstElement* pipeline = gst_pipeline_new("errorSound");
  GstElement* source = gst_element_factory_make("filesrc", "source");
  GstElement* parse = gst_element_factory_make("wavparse", "parse");
  GstElement* convert = gst_element_factory_make("audioconvert", "convert");
  GstElement* resample = gst_element_factory_make("audioresample", "resample");
  GstElement* sink = gst_element_factory_make("autoaudiosink", "renderer");
  if (!pipeline || !source || !parse || !convert || !resample || !sink) {
    for (GstElement* e : {pipeline, source, parse, convert, resample, sink})
      if (e) gst_object_unref(e);
    return 0;
  }
  g_object_set(source, "location", wavPath.c_str(), nullptr);
  // From here the pipeline owns the elements, so the single unref at the end releases them all.
  gst_bin_add_many(GST_BIN(pipeline), source, parse, convert, resample, sink, nullptr);
  int result = 0;
  if (gst_element_link_many(source, parse, convert, resample, sink, nullptr) &&
      gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
    GstBus* bus = gst_element_get_bus(pipeline);
    // Null when neither end-of-stream nor an error arrives within the timeout; only end-of-stream
    // counts as played.
    GstMessage* msg = gst_bus_timed_pop_filtered(
        bus, static_cast<GstClockTime>(timeoutSeconds) * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (msg) {
      if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) result = 1;
      gst_message_unref(msg);
    }
    gst_object_unref(bus);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return result;
}

void playErrorSoundAsync(const std::filesystem::path& wavPath) {
  // The path is captured by value, so the thread keeps its own copy after the caller returns.
  std::thread([wavPath] { playSoundFileSync(wavPath); }).detach();
}

}  // namespace media
