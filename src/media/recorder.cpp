// The recording graph and the list of capture devices.
#include "media/recorder.h"

#include <gst/gst.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "media/player_impl.h"

namespace media {

namespace {

// Reads one string field from the device's property structure, which is freed here. The result is
// empty when the device has no properties or the key is missing or holds no string.
std::string deviceProperty(GstDevice* device, const char* key) {
  std::string value;
  if (GstStructure* props = gst_device_get_properties(device)) {
    if (const gchar* v = gst_structure_get_string(props, key)) value = v;
    gst_structure_free(props);
  }
  return value;
}

// The lines of the properties dialog: name, class, API and capture formats.
std::string describeDevice(GstDevice* device, const std::string& name) {
  std::string text = "名称: " + name + "\n";
  gchar* klass = gst_device_get_device_class(device);
  text += std::string("类别: ") + (klass ? klass : "") + "\n";
  g_free(klass);
  const std::string api = deviceProperty(device, "device.api");
  if (!api.empty()) text += "接口: " + api + "\n";
  const std::string internal = deviceProperty(device, "device.name");
  if (!internal.empty()) text += "设备: " + internal + "\n";
  // Adds one line per caps structure, so a device offering several formats lists each of them. A
  // device without caps gets no format line.
  if (GstCaps* caps = gst_device_get_caps(device)) {
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
      gchar* s = gst_structure_to_string(gst_caps_get_structure(caps, i));
      text += std::string("格式: ") + s + "\n";
      g_free(s);
    }
    gst_caps_unref(caps);
  }
  return text;
}

// Records only the first factory that fails, so the error text names one element. Every other
// element is still created and later released.
GstElement* makeElement(const char* factory, const char* name, std::string& missing) {
  GstElement* e = gst_element_factory_make(factory, name);
  if (!e && missing.empty()) missing = factory;
  return e;
}

// Length of the MPEG audio Layer III frame whose header starts at `h`; 0
// when `h` is not such a header.
std::size_t layer3FrameBytes(const unsigned char* h) {
  // Rejects anything other than a frame sync with the Layer III bits. The next line also rejects
  // the reserved version, the free-format and invalid bitrate indices and the reserved rate index,
  // which makes the caller stop walking.
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || ((h[1] >> 1) & 3) != 1) return 0;
  const int version = (h[1] >> 3) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
  const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
  if (version == 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
  static const int kMpeg1Kbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kMpeg2Kbps[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kRates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const bool mpeg1 = version == 3;
  const int kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex];
  const int rate = kRates[version == 0 ? 0 : version == 2 ? 1 : 2][rateIndex];
  // Bytes per frame are the slot factor times the bit rate over the sample rate, plus the padding
  // byte. The recorder's 32 kbit/s at 22050 Hz gives 72000 * 32 / 22050 = 104 in integer division,
  // or 105 when padded.
  return std::size_t((mpeg1 ? 144000 : 72000) * kbps / rate + padding);
}

// Cuts a file that a failed write (a full disk) left with part of a frame
// at its end back to its last whole frame, so that it stays a valid MP3.
void trimToWholeFrames(const std::filesystem::path& path) {
  // Reads the whole file into memory. A file that cannot be opened is left as it is.
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  in.close();
  std::size_t at = 0;
  // A leading ID3v2 tag is skipped. The low 7 bits of its four size bytes join into the tag body
  // length, to which are added the 10-byte header and, when flag 0x10 of byte 5 is set, a 10-byte
  // footer.
  if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
    const std::size_t tag = (std::size_t(bytes[6] & 0x7F) << 21) | (std::size_t(bytes[7] & 0x7F) << 14) |
                            (std::size_t(bytes[8] & 0x7F) << 7) | std::size_t(bytes[9] & 0x7F);
    at = 10 + tag + ((bytes[5] & 0x10) ? 10 : 0);
  }
  // Walks whole frames. The first bytes that are not a header, or a frame running past the end,
  // stop the walk, so `at` ends just after the last complete frame.
  while (at + 4 <= bytes.size()) {
    const std::size_t frame = layer3FrameBytes(&bytes[at]);
    if (frame == 0 || at + frame > bytes.size()) break;
    at += frame;
  }
  // A file that already ends on a whole frame is not touched. A resize failure is reported into ec
  // and ignored.
  if (at < bytes.size()) {
    std::error_code ec;
    std::filesystem::resize_file(path, at, ec);
  }
}

}  // namespace

// Starts a monitor for Audio/Source devices only long enough to take one snapshot. If the monitor
// cannot start, the list comes back empty.
std::vector<CaptureDevice> listCaptureDevices() {
  ensureGstInit();
  std::vector<CaptureDevice> devices;
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
  if (!gst_device_monitor_start(monitor)) {
    gst_object_unref(monitor);
    return devices;
  }
  // The returned list holds a reference to each device, and g_list_free_full below drops them all.
  // Each kept entry therefore takes its own reference first.
  GList* list = gst_device_monitor_get_devices(monitor);
  for (GList* l = list; l; l = l->next) {
    GstDevice* device = GST_DEVICE(l->data);
    // The monitor of an output hears what is played, not a microphone.
    if (deviceProperty(device, "device.class") == "monitor") continue;
    gchar* display = gst_device_get_display_name(device);
    CaptureDevice entry;
    entry.name = display ? display : "";
    g_free(display);
    // Nameless devices are skipped, so they never get an index in the list.
    if (entry.name.empty()) continue;
    entry.properties = describeDevice(device, entry.name);
    // The shared_ptr owns that extra reference and drops it with gst_object_unref when the last
    // copy of the entry goes away.
    entry.device = std::shared_ptr<void>(gst_object_ref(device), [](void* d) {
      gst_object_unref(d);
    });
    devices.push_back(std::move(entry));
  }
  g_list_free_full(list, gst_object_unref);
  gst_device_monitor_stop(monitor);
  gst_object_unref(monitor);
  return devices;
}

Recorder::Recorder() { ensureGstInit(); }

Recorder::~Recorder() { release(); }

void Recorder::setNotify(std::function<void()> notify) { notify_ = std::move(notify); }

// Runs as a sync handler on whatever thread posts the message. Returning GST_BUS_DROP keeps every
// message out of the bus queue, so nothing piles up unread.
int Recorder::onBusMessage(GstBus*, GstMessage* message, void* self) {
  static_cast<Recorder*>(self)->handle(message);
  return GST_BUS_DROP;
}

// On the thread that posts `message` (a streaming thread or the owner's).
void Recorder::handle(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: {
      std::lock_guard<std::mutex> lock(mutex_);
      // Wakes finish(), which waits for this flag after sending end of stream.
      eosReached_ = true;
      ended_.notify_all();
      break;
    }
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_error(message, &error, &debug);
      const std::string text =
          limitErrorText(error && error->message ? error->message : "Recording failed.");
      g_clear_error(&error);
      g_free(debug);
      bool first = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first error of a recording stores its text and queues an event. Later errors
        // only wake finish().
        first = !failed_;
        failed_ = true;
        if (first) {
          busErrorText_ = text;
          events_.push_back(GraphEvent{GraphEventCode::ErrorAbort, text});
        }
        ended_.notify_all();
      }
      // The callback runs after the lock is released, so a notify that calls takeEvent does not
      // block on the non-recursive mutex_.
      if (first && notify_) notify_();
      break;
    }
    default:
      break;
  }
}

int Recorder::buildGraph(const CaptureDevice& device) {
  // Any earlier graph is torn down first, which is why a failed build leaves nothing built.
  release();
  errorText_.clear();
  if (!device.device) {
    errorText_ = "No capture device.";
    return kErrNoRenderer;
  }
  std::string missing;
  GstElement* pipeline = gst_pipeline_new("recorder");
  GstElement* capture = gst_device_create_element(GST_DEVICE(device.device.get()), "capture");
  if (!capture && missing.empty()) missing = "capture device element";
  GstElement* convert = makeElement("audioconvert", "convert", missing);
  GstElement* resample = makeElement("audioresample", "resample", missing);
  GstElement* rate = makeElement("capsfilter", "rate", missing);
  GstElement* lame = makeElement("lamemp3enc", "lame", missing);
  // An (empty) ID3v2 tag in front of the frames: without any tag the
  // repair program reports the file as lacking one.
  GstElement* tagger = makeElement("id3v2mux", "tagger", missing);
  GstElement* writer = makeElement("filesink", "fileWriter", missing);
  GstElement* all[] = {capture, convert, resample, rate, lame, tagger, writer};
  // Elements not yet added to a bin are owned here and unreffed one by one. The null slots are the
  // factories that failed.
  if (!missing.empty()) {
    for (GstElement* e : all) {
      if (e) gst_object_unref(e);
    }
    gst_object_unref(pipeline);
    errorText_ = "Missing GStreamer element: " + missing;
    return kErrMissingElement;
  }
  GstCaps* caps = gst_caps_from_string("audio/x-raw,rate=22050");
  g_object_set(rate, "caps", caps, nullptr);
  gst_caps_unref(caps);
  // Constant bit rate 32 kbit/s (target 1 = bitrate).
  g_object_set(lame, "target", 1, "bitrate", 32, "cbr", TRUE, nullptr);
  // Written as the encoder delivers, so that a lost device or a killed
  // program leaves as much as was encoded.
  g_object_set(writer, "sync", FALSE, "async", FALSE, "buffer-mode", 2, nullptr);
  gst_bin_add_many(GST_BIN(pipeline), capture, convert, resample, rate, lame, tagger, writer,
                   nullptr);
  // After gst_bin_add_many the pipeline owns the elements, so unreffing the pipeline alone frees
  // them all.
  if (!gst_element_link_many(capture, convert, resample, rate, lame, tagger, writer, nullptr)) {
    gst_object_unref(pipeline);
    errorText_ = "The capture device cannot feed the MP3 encoder.";
    return kErrFormat;
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  // A sync handler rather than a watch, so messages reach handle() without a main loop, on the
  // thread that posts them.
  gst_bus_set_sync_handler(
      bus, [](GstBus* b, GstMessage* m, gpointer self) {
        return GstBusSyncReply(onBusMessage(b, m, self));
      },
      this, nullptr);
  gst_object_unref(bus);
  pipeline_ = pipeline;
  // fileWriter_ is borrowed from the pipeline and valid only as long as pipeline_ is.
  fileWriter_ = writer;
  return kOk;
}

int Recorder::run(const std::filesystem::path& path) {
  errorText_.clear();
  if (!pipeline_) {
    errorText_ = "The recording graph is not built.";
    return kErrNotBuilt;
  }
  // A recording still running is closed first. The streaming state is then reset under the lock,
  // because the bus handler may write it from another thread.
  finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    eosReached_ = failed_ = false;
    busErrorText_.clear();
    events_.clear();
  }
  // Each recording starts from an empty file.
  std::error_code ec;
  // Both calls report into ec, and their failures are ignored. A missing file, the usual case on a
  // first recording, is not an error.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove(path, ec);
  path_ = path;
  g_object_set(fileWriter_, "location", path.c_str(), nullptr);
  // The sync handler may already have stored a bus error during this call, so that text is
  // preferred over the generic one.
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    std::lock_guard<std::mutex> lock(mutex_);
    errorText_ = busErrorText_.empty() ? "Recording could not be started." : busErrorText_;
    events_.clear();  // the failure is reported by the result
    failed_ = false;
    return kErrState;
  }
  recording_ = true;
  return kOk;
}

void Recorder::finish(int timeoutMs) {
  // recording_ is cleared before waiting, so a second call, or the one inside release(), returns
  // at once.
  if (!pipeline_ || !recording_) return;
  recording_ = false;
  // End of stream from the source: the encoder flushes its last frames and
  // the file writer gets them before the graph stops.
  gst_element_send_event(pipeline_, gst_event_new_eos());
  bool failed = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits for EOS or an error for at most timeoutMs. On a timeout the graph is stopped anyway.
    ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [this] { return eosReached_ || failed_; });
    failed = failed_;
  }
  gst_element_set_state(pipeline_, GST_STATE_NULL);  // closes the file and the device
  // Only a recording that reported an error is trimmed, and only after the NULL state has closed
  // the file.
  if (failed) trimToWholeFrames(path_);
}

void Recorder::release() {
  if (!pipeline_) return;
  // The order matters: the recording is finished, the graph is stopped and the sync handler is
  // removed before the last reference goes. This keeps any streaming thread from calling handle()
  // on a destroyed Recorder.
  finish();
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
  fileWriter_ = nullptr;
}

// Pops the oldest event under the lock, and returns false when none is queued.
bool Recorder::takeEvent(GraphEvent& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

}  // namespace media
