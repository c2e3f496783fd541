/*
 * Records a sound-server monitor source into memory through a GStreamer pulsesrc→appsink pipeline.
 * start builds and plays the pipeline. onSample runs on the streaming thread and appends
 * interleaved S16 stereo samples, an arrival time per buffer, and a count of discontinuities, all
 * under mutex_. It then wakes arrived_ for the waiting calls: waitForFrames, waitForSound and
 * waitForSilence. frames, snapshot, timeOfFrame and discontinuities read the same state under the
 * lock. monitorAvailable and monitorFaithful query pactl so that callers can skip before
 * recording.
 */
#include "capture.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstdio>

#include "decode.h"

namespace audiotest {

bool monitorAvailable(const std::string& device) {
  const std::string cmd = "pactl list short sources 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, p)) {
    // Matching the name between tabs means only a whole source-name field counts, not a name that
    // merely contains `device`.
    if (std::string(line).find("\t" + device + "\t") != std::string::npos) found = true;
  }
  ::pclose(p);
  return found;
}

bool monitorFaithful(const std::string& sink) {
  FILE* p = ::popen("pactl list short modules 2>/dev/null", "r");
  if (!p) return false;
  char line[1024];
  bool faithful = false;
  while (std::fgets(line, sizeof line, p)) {
    const std::string l(line);
    // The space after the sink name keeps a sink whose name only starts with `sink` from counting.
    if (l.find("module-null-sink") != std::string::npos &&
        l.find("sink_name=" + sink + " ") != std::string::npos &&
        l.find("norewinds=1") != std::string::npos)
      faithful = true;
  }
  ::pclose(p);
  return faithful;
}

MonitorCapture::MonitorCapture(std::string device) : device_(std::move(device)) {}

MonitorCapture::~MonitorCapture() { stop(); }

int MonitorCapture::onSample(void* sink, void* self) {
  auto* me = static_cast<MonitorCapture*>(self);
  GstSample* sample = gst_app_sink_pull_sample(static_cast<GstAppSink*>(sink));
  // No sample means the appsink is at its end, so the flow stops.
  if (!sample) return GST_FLOW_EOS;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    const auto now = Clock::now();
    const auto* p = reinterpret_cast<const std::int16_t*>(map.data);
    {
      std::lock_guard<std::mutex> lock(me->mutex_);
      // The first buffer is not counted even when flagged DISCONT; only breaks after data has
      // arrived count.
      if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT) && !me->samples_.empty())
        ++me->discontinuities_;
      // The caps fix S16 samples, so map.size/2 values are appended; two values make one frame.
      me->samples_.insert(me->samples_.end(), p, p + map.size / 2);
      // blocks_ grows in endFrame order, which the binary search in timeOfFrame relies on.
      me->blocks_.push_back(Block{now, me->samples_.size() / 2});
    }
    gst_buffer_unmap(buffer, &map);
    // Notified after the lock is released, so woken waiters do not block on it at once.
    me->arrived_.notify_all();
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

bool MonitorCapture::start(std::string* error) {
  ensureGstreamer();
  // Tears down any earlier pipeline, so start can be called again on the same object.
  stop();
  GError* err = nullptr;
  // The pipeline runs on the source's own clock, so nothing is resampled or
  // dropped to follow another clock; the large buffer rides out a busy machine.
  pipeline_ = gst_parse_launch(
      "pulsesrc name=src buffer-time=2000000 latency-time=10000 slave-method=none ! "
      "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! "
      "appsink name=sink sync=false",
      &err);
  // Any GError, even one that comes with a pipeline, counts as failure, and the pipeline is
  // released.
  if (err) {
    if (error) *error = err->message;
    g_error_free(err);
    if (pipeline_) gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    return false;
  }
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
  g_object_set(src, "device", device_.c_str(), nullptr);
  gst_object_unref(src);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
  GstAppSinkCallbacks callbacks{};
  // A captureless lambda converts to the C callback. `this` is the user data, so the object must
  // outlive the pipeline; the destructor stops it.
  callbacks.new_sample = [](GstAppSink* s, gpointer self) {
    return GstFlowReturn(onSample(s, self));
  };
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
  gst_object_unref(sink);
  {
    // Cleared before PLAYING, so frame numbers start at zero for this recording.
    std::lock_guard<std::mutex> lock(mutex_);
    samples_.clear();
    blocks_.clear();
    discontinuities_ = 0;
  }
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ||
      !waitForFrames(1, std::chrono::seconds(20))) {
    if (error) *error = "the monitor " + device_ + " cannot be recorded";
    stop();
    return false;
  }
  return true;
}

void MonitorCapture::stop() {
  if (!pipeline_) return;
  // The pipeline goes to NULL before it is released. The recorded samples are kept, so snapshot
  // still works after stop.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
}

std::size_t MonitorCapture::frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return samples_.size() / 2;
}

Pcm MonitorCapture::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Pcm pcm;
  pcm.samples = samples_;
  return pcm;
}

bool MonitorCapture::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is rechecked on every wakeup; false means the count was not reached before the
  // timeout.
  return arrived_.wait_for(lock, timeout, [&] { return samples_.size() / 2 >= count; });
}

std::optional<std::size_t> MonitorCapture::waitForSound(std::size_t from,
                                                        std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock<std::mutex> lock(mutex_);
  // `at` persists across wakeups, so frames already scanned are not scanned again. The deadline is
  // fixed, so wakeups do not extend the timeout.
  std::size_t at = from;
  for (;;) {
    for (; at < samples_.size() / 2; ++at) {
      if (samples_[2 * at] != 0 || samples_[2 * at + 1] != 0) return at;
    }
    if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
  }
}

std::optional<std::size_t> MonitorCapture::waitForSilence(std::size_t from, std::size_t silentFrames,
                                                          std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::unique_lock<std::mutex> lock(mutex_);
  std::size_t at = from, run = 0;
  for (;;) {
    for (; at < samples_.size() / 2; ++at) {
      if (samples_[2 * at] == 0 && samples_[2 * at + 1] == 0) {
        // Returns the first frame of the run. With silentFrames 4410 and frames 1000..5409 all
        // zero, it returns 5409 + 1 - 4410 = 1000. `run` carries over between wakeups.
        if (++run >= silentFrames) return at + 1 - run;
      } else {
        run = 0;
      }
    }
    if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
  }
}

std::optional<Clock::time_point> MonitorCapture::timeOfFrame(std::size_t frame) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Finds the first block ending after `frame`, that is, the block holding it; nullopt if the
  // frame has not arrived yet.
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), frame,
                             [](std::size_t f, const Block& b) { return f < b.endFrame; });
  if (it == blocks_.end()) return std::nullopt;
  // Takes back, from the block's arrival, the time the frames from `frame` to the block end would
  // play at kRate.
  const auto after = double(it->endFrame - frame) / kRate;
  return it->arrival - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(after));
}

int MonitorCapture::discontinuities() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return discontinuities_;
}

}  // namespace audiotest
