// GStreamer start-up, the audio output device look-up, the check that the
// elements the players need are installed, and error texts.
#include <gst/gst.h>

#include <mutex>

#include "media/player.h"
#include "media/player_impl.h"

namespace media {

void ensureGstInit() {
  static std::once_flag once;
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

std::string firstBusError(GstElement* pipeline, const char* withoutText) {
  GstBus* bus = gst_element_get_bus(pipeline);
  std::string text;
  if (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    GError* err = nullptr;
    gst_message_parse_error(m, &err, nullptr);
    text = err && err->message ? err->message : withoutText;
    if (err) g_error_free(err);
    gst_message_unref(m);
  }
  gst_object_unref(bus);
  return text;
}

std::string limitErrorText(const std::string& text) {
  constexpr std::size_t kMax = 255;
  if (text.size() <= kMax) return text;
  std::size_t cut = kMax;
  // Step back over continuation bytes so that no UTF-8 sequence is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

namespace {

bool elementInstalled(const char* factoryName) {
  GstElementFactory* factory = gst_element_factory_find(factoryName);
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

// Runs `use` on the default audio output device, or on the first one when
// none is marked default; returns false when there is none.
template <typename Use>
bool withDefaultAudioSink(Use use) {
  ensureGstInit();
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
  bool found = false;
  if (gst_device_monitor_start(monitor)) {
    GList* devices = gst_device_monitor_get_devices(monitor);
    GstDevice* chosen = nullptr;
    for (GList* item = devices; item; item = item->next) {
      GstDevice* device = GST_DEVICE(item->data);
      GstStructure* props = gst_device_get_properties(device);
      gboolean isDefault = FALSE;
      if (props) {
        gst_structure_get_boolean(props, "is-default", &isDefault);
        gst_structure_free(props);
      }
      if (!chosen || isDefault) chosen = device;
      if (isDefault) break;
    }
    if (chosen) found = use(chosen);
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
  }
  gst_object_unref(monitor);
  return found;
}

}  // namespace

GstElement* createDefaultAudioRenderer(const char* name) {
  GstElement* element = nullptr;
  withDefaultAudioSink([&](GstDevice* device) {
    element = gst_device_create_element(device, name);
    return element != nullptr;
  });
  return element;
}

bool findDefaultAudioRenderer() {
  return withDefaultAudioSink([](GstDevice*) { return true; });
}

int checkAudioComponents() {
  ensureGstInit();
  if (!elementInstalled("mpg123audiodec") || !elementInstalled("mpegaudioparse")) return -1;
  for (const char* name : {"id3demux", "typefind", "filesrc", "volume", "audiopanorama",
                           "audioconvert", "audioresample"}) {
    if (!elementInstalled(name)) return 0;
  }
  return findDefaultAudioRenderer() ? 1 : 0;
}

}  // namespace media
