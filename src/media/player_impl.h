#pragma once
// Inner state of a Player, shared by its source files. Not part of the
// media layer's interface.

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <filesystem>

#include "media/player.h"

namespace media {

// Initialises GStreamer once per process (thread-safe).
void ensureGstInit();

// Cuts an error text to at most 255 bytes without splitting a UTF-8 sequence.
std::string limitErrorText(const std::string& text);

// One segment as it reached the renderer: maps running time to stream
// position. `seqnum` is that of the seek that made it.
struct HeardSegment {
  GstSegment segment;
  guint32 seqnum = 0;
};

// An armed exact repeat (see Player::armRegion).
struct Region {
  bool armed = false;
  GstClockTime startNs = 0;
  GstClockTime endNs = GST_CLOCK_TIME_NONE;  // NONE: the end of the stream
  int wrapsLeft = 0;                         // -1 without end
};

struct Player::Impl {
  // --- owner-thread state
  GstElement* pipeline = nullptr;  // owns every element below
  GstElement* source = nullptr;
  GstElement* parser = nullptr;
  GstElement* frameParser = nullptr;  // the mpegaudioparse of either path (own reference)
  GstElement* decoder = nullptr;
  GstElement* volume = nullptr;
  GstElement* balance = nullptr;
  GstElement* renderer = nullptr;
  bool isBuilt = false;
  std::string errorText;
  std::function<void()> notify;

  // --- length count for files without a length header (frame_scan.h)
  std::thread scanThread;
  std::atomic<bool> scanCancel{false};
  std::atomic<std::int64_t> scannedDurationNs{-1};

  // --- bus thread
  std::thread busThread;
  std::atomic<bool> busQuit{false};

  // --- shared between the owner, the bus thread and the streaming threads
  std::mutex eventMutex;
  std::deque<GraphEvent> events;

  // Serialises every seek, from the owner and from the bus thread, and
  // guards the region and segment bookkeeping.
  std::mutex seekMutex;
  Region region;
  bool segmentSeekActive = false;  // the running segment ends in SEGMENT_DONE
  GstClockTime segmentStopNs = GST_CLOCK_TIME_NONE;
  guint32 segmentSeqnum = 0;       // seqnum of the seek that made the running segment
  std::atomic<guint32> parserSegmentSeqnum{0};  // last segment out of the parser
  std::vector<guint32> wrapSeqnums;  // seeks that wrapped back to a region's start

  std::mutex heardMutex;
  std::vector<HeardSegment> heardSegments;  // in arrival order since the last flush
  std::atomic<bool> eosSeen{false};
  std::atomic<std::int64_t> lastDurationNs{-1};
  std::atomic<std::int64_t> seekTargetNs{0};  // position until the renderer has a segment

  // pipeline helpers (player_pipeline.cpp)
  int build(const std::filesystem::path& path, ParserKind kind);
  void teardown();
  int waitPreroll();
  int failWith(int code, const std::string& text);

  // events (player_events.cpp)
  void startBusThread();
  void stopBusThread();
  void busLoop();
  void handleMessage(GstMessage* message);
  void pushEvent(GraphEvent event);
  void onSegmentDone(guint32 seqnum);
  // Starts the segment that plays from `fromNs` (seekMutex held): up to the
  // armed region's end, or one chunk, or on to the end of the stream.
  void startSegment(GstClockTime fromNs, bool flush);
  void installParserProbe();
  void checkWrapHeard();

  // positions and seeking (player_seek.cpp)
  std::int64_t heardPositionNs();
  // Also gives the seqnum of the segment being heard (0 when none).
  std::int64_t heardPosition(guint32* seqnum);
  std::int64_t durationNs();
  // Seeks the pipeline at rate 1 in time; a stop of GST_CLOCK_TIME_NONE
  // means the end of the stream.
  bool sendSeek(GstSeekFlags flags, GstSeekType startType, GstClockTime startNs,
                GstClockTime stopNs, guint32* seqnum);
  void installRendererProbe();
};

}  // namespace media

namespace media {
// The sound server's default output (or, without a marked default, the first
// audio output) made into an element named `name`; nullptr when none exists.
// The caller owns the result (floating reference).
GstElement* createDefaultAudioRenderer(const char* name);
}  // namespace media
