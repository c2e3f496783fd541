/*
 * Decodes an MP3 into one level per core::kLevelFrameMs frame by feeding 16-bit samples from an
 * appsink to a core::LevelMeter. decodeLevels probes the duration, may split the file into time
 * parts and runs decodePart for each on its own thread, polling their atomic fields every 40 ms
 * for progress. After joining, it places each part's levels by the frame of its first sample and
 * fills gaps.
 */
#include "media/level_decoder.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "core/pauses/level_meter.h"
#include "media/player_impl.h"

namespace media {
namespace {

constexpr GstClockTime kStateTimeout = 30 * GST_SECOND;
constexpr std::int64_t kSplitAboveMs = 60000;

struct PipelineDeleter {
  void operator()(GstElement* p) const {
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
  }
};
using Pipeline = std::unique_ptr<GstElement, PipelineDeleter>;

// sync=false lets the appsink take buffers as fast as they decode, not in real time; any parse
// error, even with a pipeline returned, yields null and the message in error.
Pipeline makePipeline(const std::filesystem::path& mp3, std::string& error) {
  GError* err = nullptr;
  GstElement* p = gst_parse_launch(
      "filesrc name=source ! id3demux ! mpegaudioparse ! mpg123audiodec ! audioconvert ! "
      "audioresample ! audio/x-raw,format=S16LE,layout=interleaved ! "
      "appsink name=sink sync=false max-buffers=64",
      &err);
  if (err != nullptr) {
    error = err->message;
    g_error_free(err);
    if (p) gst_object_unref(p);
    return nullptr;
  }
  GstElement* source = gst_bin_get_by_name(GST_BIN(p), "source");
  g_object_set(source, "location", mp3.c_str(), nullptr);
  gst_object_unref(source);
  return Pipeline(p);
}

// Fails unless the change completes within kStateTimeout; the text comes from the first error on
// the bus, or a fixed one when the bus holds none.
bool reachState(GstElement* p, GstState state, std::string& error) {
  if (gst_element_set_state(p, state) == GST_STATE_CHANGE_FAILURE ||
      gst_element_get_state(p, nullptr, nullptr, kStateTimeout) != GST_STATE_CHANGE_SUCCESS) {
    error = firstBusError(p, "decoding failed");
    if (error.empty()) error = "the file could not be decoded";
    return false;
  }
  return true;
}

// One time part [startMs, endMs) (endMs < 0: to the end) of the file.
struct Part {
  std::int64_t startMs = 0;
  std::int64_t endMs = -1;
  // Atomic because the part's thread writes it while decodeLevels reads it for progress.
  std::atomic<std::int64_t> doneMs{0};  // decoded so far, from startMs
  // The file's duration as the pipeline knows it once it has read some
  // frames; -1 while unknown. For files whose length the first preroll
  // does not tell.
  std::atomic<std::int64_t> durationHintMs{-1};
  std::int64_t firstFrame = 0;          // level frame of the first sample
  std::vector<float> levels;
  std::int64_t endOfAudioMs = 0;
  std::string error;
  bool ok = false;
  std::atomic<bool> finished{false};  // set by the part's thread as its last step
};

void decodePart(const std::filesystem::path& mp3, Part& part, const std::atomic<bool>* cancel) {
  Pipeline p = makePipeline(mp3, part.error);
  if (!p || !reachState(p.get(), GST_STATE_PAUSED, part.error)) return;
  // The whole file needs no seek; a bounded seek makes the pipeline end with end-of-stream at
  // endMs, so the part stops at its boundary.
  if (part.startMs > 0 || part.endMs >= 0) {
    const gint64 stop = part.endMs >= 0 ? part.endMs * GST_MSECOND : -1;
    if (!gst_element_seek(p.get(), 1.0, GST_FORMAT_TIME,
                          GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          GST_SEEK_TYPE_SET, part.startMs * GST_MSECOND,
                          part.endMs >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, stop) ||
        !reachState(p.get(), GST_STATE_PAUSED, part.error)) {
      if (part.error.empty()) part.error = "seeking failed";
      return;
    }
  }
  if (!reachState(p.get(), GST_STATE_PLAYING, part.error)) return;

  GstElement* sinkElement = gst_bin_get_by_name(GST_BIN(p.get()), "sink");
  auto* sink = GST_APP_SINK(sinkElement);
  std::unique_ptr<core::LevelMeter> meter;
  int channels = 1;
  for (;;) {
    if (cancel && cancel->load()) break;
    // The 100 ms wait bounds how long a cancel goes unnoticed; a null sample is end-of-stream,
    // which alone sets ok, or a timeout, after which the bus is checked.
    GstSample* sample = gst_app_sink_try_pull_sample(sink, 100 * GST_MSECOND);
    if (!sample) {
      if (gst_app_sink_is_eos(sink)) {
        part.ok = true;
        break;
      }
      if (part.error = firstBusError(p.get(), "decoding failed"); !part.error.empty()) break;
      continue;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // Rate and channel count are known only from the first sample's caps; its timestamp, which
    // after an accurate seek lies near startMs, fixes firstFrame.
    if (!meter) {
      GstAudioInfo info;
      if (!gst_audio_info_from_caps(&info, gst_sample_get_caps(sample))) {
        part.error = "the decoder gave no audio format";
        gst_sample_unref(sample);
        break;
      }
      meter = std::make_unique<core::LevelMeter>(GST_AUDIO_INFO_RATE(&info));
      channels = std::max(1, GST_AUDIO_INFO_CHANNELS(&info));
      const GstClockTime pts = GST_BUFFER_PTS(buffer);
      const std::int64_t startMs =
          GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<std::int64_t>(pts / GST_MSECOND) : part.startMs;
      part.firstFrame = startMs / core::kLevelFrameMs;
    }
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // S16 samples are 2 bytes, so e.g. 4608 bytes in stereo give 1152 sample frames.
      meter->feedInterleaved(reinterpret_cast<const std::int16_t*>(map.data),
                             map.size / (2 * static_cast<std::size_t>(channels)), channels);
      gst_buffer_unmap(buffer, &map);
    }
    // e.g. 44100 samples at 44100 Hz give 1000 ms; doneMs counts from startMs so the parts' values
    // roughly sum to the audio decoded in all.
    const std::int64_t heardMs = meter->sampleCount() * 1000 / meter->sampleRate();
    part.doneMs.store(part.firstFrame * core::kLevelFrameMs + heardMs - part.startMs);
    // Asked once, after at least a second of audio, when the pipeline may know a duration that
    // preroll did not.
    if (part.durationHintMs.load() < 0 && heardMs >= 1000) {
      gint64 duration = -1;
      if (gst_element_query_duration(p.get(), GST_FORMAT_TIME, &duration) && duration > 0) {
        part.durationHintMs.store(duration / static_cast<gint64>(GST_MSECOND));
      }
    }
    gst_sample_unref(sample);
  }
  gst_object_unref(sinkElement);
  // A meter exists only if a sample arrived; levels are kept even when the part ended in error or
  // cancel, though ok stays false.
  if (meter) {
    meter->flush();
    part.endOfAudioMs =
        part.firstFrame * core::kLevelFrameMs + meter->sampleCount() * 1000 / meter->sampleRate();
    part.levels = meter->takeLevels();
  }
}

// The file's duration from a prerolled pipeline; -1 when unknown.
std::int64_t probeDurationMs(const std::filesystem::path& mp3, std::string& error) {
  Pipeline p = makePipeline(mp3, error);
  if (!p || !reachState(p.get(), GST_STATE_PAUSED, error)) return -2;
  gint64 duration = -1;
  if (!gst_element_query_duration(p.get(), GST_FORMAT_TIME, &duration) || duration < 0) return -1;
  return duration / static_cast<gint64>(GST_MSECOND);
}

}  // namespace

LevelDecode decodeLevels(const std::filesystem::path& mp3, const LevelDecodeControl& control) {
  ensureGstInit();
  LevelDecode result;
  std::string error;
  const std::int64_t durationMs = probeDurationMs(mp3, error);
  if (durationMs == -2) {
    result.error = limitErrorText(error);
    return result;
  }
  int parts = control.parts;
  if (parts <= 0) {
    // e.g. 90 000 ms on eight hardware threads gives four parts; a reported count of 0 gives one.
    parts = durationMs > kSplitAboveMs
                ? static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u))
                : 1;
  }
  // Without a known duration no split points exist, so one part reads the whole file.
  if (durationMs <= 0) parts = 1;

  std::vector<std::unique_ptr<Part>> list;
  for (int i = 0; i < parts; ++i) {
    auto part = std::make_unique<Part>();
    if (parts > 1) {
      // e.g. 90 000 ms in four parts start at 0, 22 500, 45 000 and 67 500 ms; the last has no
      // end, so it reads on past a low duration estimate.
      part->startMs = durationMs * i / parts;
      part->endMs = i + 1 < parts ? durationMs * (i + 1) / parts : -1;
    }
    list.push_back(std::move(part));
  }
  std::vector<std::thread> threads;
  for (auto& part : list) {
    // mp3 is captured by reference, which holds because every thread is joined before return;
    // finished is stored after decodePart, so seeing it true orders the part's fields after its
    // writes.
    threads.emplace_back([&mp3, p = part.get(), cancel = control.cancel] {
      decodePart(mp3, *p, cancel);
      p->finished.store(true);
    });
  }
  // Report progress until every part has ended.
  for (;;) {
    const bool running = std::any_of(list.begin(), list.end(),
                                     [](const auto& p) { return !p->finished.load(); });
    const std::int64_t knownMs =
        durationMs > 0 ? durationMs : list.front()->durationHintMs.load();
    if (control.progress) {
      std::int64_t done = 0;
      for (const auto& p : list) done += p->doneMs.load();
      const bool finished = !running && std::all_of(list.begin(), list.end(),
                                                    [](const auto& p) { return p->ok; });
      // Reports 1 only when every part finished with ok, else decoded ms over the known length,
      // e.g. 45 000 of 90 000 gives 0.5, or 0 when unknown.
      control.progress(finished ? 1.0
                       : knownMs > 0
                           ? std::clamp(static_cast<double>(done) / static_cast<double>(knownMs), 0.0, 1.0)
                           : 0.0);
    }
    if (!running) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  for (std::thread& t : threads) t.join();

  if (control.cancel && control.cancel->load()) {
    result.cancelled = true;
    return result;
  }
  for (const auto& part : list) {
    if (!part->ok) {
      result.error = limitErrorText(part->error.empty() ? "decoding failed" : part->error);
      return result;
    }
  }
  // Each part's frames go where its first sample lies, up to where the next
  // part begins; a frame no part covered (a seek that landed late) takes the
  // level before it.
  std::int64_t total = 0;
  for (const auto& part : list) {
    total = std::max(total, part->firstFrame + static_cast<std::int64_t>(part->levels.size()));
    result.durationMs = std::max(result.durationMs, part->endOfAudioMs);
  }
  if (total <= 0) {
    result.error = "the file holds no audio that could be decoded";
    return result;
  }
  std::vector<float>& levels = result.levelsDb;
  levels.assign(static_cast<std::size_t>(total), std::numeric_limits<float>::quiet_NaN());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Part& part = *list[i];
    // A part that heard nothing (a seek past a wrongly guessed end) bounds nothing.
    std::int64_t limit = total;
    // The next part that holds levels bounds this one, so where they overlap the later part wins;
    // e.g. part 1 starting at frame 2250 limits part 0 to frames below it.
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      if (!list[j]->levels.empty()) {
        limit = list[j]->firstFrame;
        break;
      }
    }
    for (std::size_t k = 0; k < part.levels.size(); ++k) {
      const std::int64_t at = part.firstFrame + static_cast<std::int64_t>(k);
      if (at >= limit) break;
      if (at >= 0) levels[static_cast<std::size_t>(at)] = part.levels[k];
    }
  }
  // Frames no part wrote take the level before them, and leading ones kSilenceDb.
  float last = core::kSilenceDb;
  for (float& level : levels) {
    if (std::isnan(level)) level = last;
    last = level;
  }
  result.ok = true;
  return result;
}

}  // namespace media
