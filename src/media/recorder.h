#pragma once
// Records from an audio capture device into a plain MP3 file: the device ->
// audioconvert -> audioresample -> "lame" (constant 32 kbit/s, 22050 Hz) ->
// "tagger" (an empty ID3v2 tag) -> "fileWriter". No Qt here. The graph is
// built once and reused for every recording until release(); each recording
// replaces the file.
//
// A recording always ends with a complete file: finish() sends end of
// stream through the graph and waits until the file writer has it (the
// encoder's last frames written) before the graph stops, within a bound.
// After a failed write (a full disk) the file is cut back to its last whole
// frame.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/player.h"

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace media {

// One audio input of the sound server (never the monitor of an output).
struct CaptureDevice {
  std::string name;        // friendly name shown to the user
  std::string properties;  // "key: value" lines for the properties dialog
  std::shared_ptr<void> device;  // the GstDevice (one reference)
};

// The inputs in the device monitor's order (class Audio/Source, monitors of
// outputs left out). An index into this list is the saved device index.
std::vector<CaptureDevice> listCaptureDevices();

class Recorder {
 public:
  Recorder();
  ~Recorder();  // releases
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Called from any thread when an event is queued (see Player::setNotify).
  void setNotify(std::function<void()> notify);

  // Builds the graph for `device`. kOk, or a failure code with
  // lastErrorText(); nothing stays built on failure.
  int buildGraph(const CaptureDevice& device);
  bool built() const { return pipeline_ != nullptr; }
  // Starts recording into `path`, replacing the file. kOk or a failure code
  // with lastErrorText() (the graph stays built).
  int run(const std::filesystem::path& path);
  // Ends a running recording with a complete file; returns once the file is
  // closed (at most `timeoutMs` waiting for the encoder's last frames).
  // Does nothing when not recording.
  void finish(int timeoutMs = 5000);
  bool recording() const { return recording_; }
  // Tears the graph down (finishing a running recording first).
  void release();

  // ErrorAbort events of a running recording (device lost, disk full).
  bool takeEvent(GraphEvent& event);
  const std::string& lastErrorText() const { return errorText_; }

 private:
  static int onBusMessage(GstBus* bus, GstMessage* message, void* self);
  void handle(GstMessage* message);

  GstElement* pipeline_ = nullptr;
  GstElement* fileWriter_ = nullptr;
  std::filesystem::path path_;  // the running or last recording's file
  bool recording_ = false;
  std::string errorText_;
  std::function<void()> notify_;

  std::mutex mutex_;  // guards what the streaming threads report below
  std::condition_variable ended_;
  bool eosReached_ = false;
  bool failed_ = false;
  std::string busErrorText_;
  std::deque<GraphEvent> events_;
};

}  // namespace media
