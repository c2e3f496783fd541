#pragma once
// Inner state of a Player, shared by its source files. Not part of the
// media layer's interface.
//
// Threads:
// - the owner's thread calls the Player. It changes the bookkeeping of
//   regions and segments under seekMutex, reads positions (the pipeline's
//   clock and the segments that reached the renderer) and cached lengths,
//   and hands everything that may wait on GStreamer to the worker. It never
//   waits on the worker except in buildGraph (bounded) and close (~50 ms).
// - the worker runs the owner's commands in order: building, state changes,
//   seeks, volume, teardown. It sleeps on a condition variable when idle.
// - the bus thread turns bus messages into events and, when a segment of
//   the chain ends, decides the next one and hands its seek to the worker.
//   It sleeps on the bus and wakes periodically only while a wrap waits to
//   be heard during playback.
// - GStreamer's streaming threads run the pad probes.
// A worker stuck in GStreamer (a hung sound server) is abandoned by close:
// it keeps this Impl alive through a shared pointer, finishes its queue and
// ends on its own; the Player goes on with a fresh Impl.

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/player.h"

namespace media {

// Initialises GStreamer once per process (thread-safe).
void ensureGstInit();

// The text of the first error waiting on `pipeline`'s bus (taken off it);
// `withoutText` for an error without one; empty when none waits.
std::string firstBusError(GstElement* pipeline, const char* withoutText);

// "id3demux ! mpegaudioparse" as one element (the splitter parse path),
// the parser named "frameParser"; nullptr when an element is missing.
GstElement* makeSplitterBin();

// Cuts an error text to at most 255 bytes without splitting a UTF-8 sequence.
std::string limitErrorText(const std::string& text);

// Milliseconds of a monotonic clock.
std::int64_t monotonicMs();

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
  GstClockTime pauseNs = 0;  // silence heard at each arrival at endNs (0: none)
};

// Silence held after a play (see Player::armRegion's pause): a chain of
// segments whose decoded sound is zeroed before it is stretched or heard,
// then the continuation, a wrap back to the region's start or the run on
// from its end.
struct Hold {
  bool active = false;
  GstClockTime leftNs = 0;       // heard time still to fill
  GstClockTime muteFromNs = 0;   // stream stretch decoded (and zeroed) meanwhile
  GstClockTime muteMaxNs = 0;
  bool wrap = false;             // then wrap to thenFromNs; else run on from it
  GstClockTime thenFromNs = 0;
  std::int64_t positionNs = 0;   // the position reported while it is heard
};

struct Player::Impl : std::enable_shared_from_this<Player::Impl> {
  // --- worker-thread state (the elements are touched by the worker only)
  GstElement* pipeline = nullptr;  // owns every element below
  GstElement* source = nullptr;
  GstElement* parser = nullptr;
  GstElement* frameParser = nullptr;  // the mpegaudioparse of either path (own reference)
  GstElement* decoder = nullptr;
  GstElement* stretch = nullptr;  // scaletempo: speed without a change of pitch (may be absent)
  GstElement* volume = nullptr;
  GstElement* balance = nullptr;
  GstElement* renderer = nullptr;
  std::string buildErrorText;
  GstEvent* deferredChainSeek = nullptr;  // a chain seek held while paused
  // Worker: where the pipeline stands on its start-up delay (see
  // delayBeforeOutputChange).
  enum class StartDelay { NoRunYet, FirstRun, Set } startDelay = StartDelay::NoRunYet;

  // --- owner-thread state
  bool isBuilt = false;
  std::string errorText;
  // Stall watch (see checkStall): the heard position and when it last moved.
  std::int64_t watchedPositionNs = -1;
  std::int64_t watchedSinceMs = 0;
  bool stallReported = false;

  // --- the worker and its queue
  std::thread worker;
  std::mutex queueMutex;
  std::condition_variable queueCv;
  std::deque<std::function<void()>> queue;
  bool workerQuit = false;
  GstBus* wakeableBus = nullptr;  // the pipeline's bus while the bus thread runs
  std::atomic<std::int64_t> busySinceMs{0};  // when the running command began; 0 idle
  std::atomic<bool> targetPlaying{false};     // owner: the last state asked for is PLAYING
  std::atomic<bool> pipelinePlaying{false};   // worker: the pipeline was set to PLAYING
  // The renderer reached READY while building: the sound server answered,
  // so a build that takes long is busy with the file.
  std::atomic<bool> rendererOpened{false};

  // --- length count for files without a length header (frame_scan.h)
  std::thread scanThread;
  std::atomic<bool> scanCancel{false};
  std::atomic<std::int64_t> scannedDurationNs{-1};
  // Scan thread to worker: the seek index holds what it will hold soon
  // (player_index.cpp); a far seek asked for before that waits a little.
  std::mutex indexMutex;
  std::condition_variable indexCv;
  bool indexSettled = false;
  // The playing parser has made its index (it does so on its way to PAUSED):
  // entries may go in from then on.
  bool parserIndexOpen = false;
  void openParserIndex();
  bool waitForParserIndex();  // false when the scan is cancelled first
  void settleSeekIndex();
  void waitForSeekIndex(GstClockTime targetNs);

  // --- bus thread
  std::thread busThread;

  // --- shared between the owner, the bus thread and the streaming threads
  std::mutex eventMutex;  // also guards notify
  std::deque<GraphEvent> events;
  std::function<void()> notify;

  // Serialises the bookkeeping of every seek, from the owner and from the
  // bus thread; never held while GStreamer is called.
  std::mutex seekMutex;
  Region region;
  // Regions whose last pass is being played or lies ahead, kept until the
  // pause after that pass begins; in the order of their ends.
  std::vector<Region> pendingEnds;
  Hold hold;
  double rate = 1.0;  // playback speed of the seeks planned from now on
  bool segmentSeekActive = false;  // the running segment ends in SEGMENT_DONE
  GstClockTime segmentStopNs = GST_CLOCK_TIME_NONE;
  guint32 segmentSeqnum = 0;       // seqnum of the seek that made the running segment
  std::atomic<guint32> parserSegmentSeqnum{0};  // last segment out of the parser
  std::vector<guint32> wrapSeqnums;  // seeks that wrapped back to a region's start
  // Flushing seeks asked for by the owner and carried out by the worker;
  // while they differ the position is the target of the newest.
  std::atomic<std::uint64_t> requestedSeeks{0};
  std::atomic<std::uint64_t> appliedSeeks{0};

  std::mutex heardMutex;
  std::vector<HeardSegment> heardSegments;  // in arrival order since the last flush
  // Segments of held silence (seqnum, position reported while one is heard);
  // the decoder's output of these is zeroed.
  std::vector<std::pair<guint32, std::int64_t>> muteSegments;
  guint32 decodedSeqnum = 0;  // streaming thread: segment of the decoder's output

  // Streaming thread, the stretcher's input (player_stretch.cpp): the chain
  // of segments at a speed other than 1, seen by the stretcher as one.
  struct StretchChain {
    bool open = false;
    GstSegment first{};    // the segment the stretcher sees (no stop)
    GstSegment current{};  // the segment the buffers arriving belong to
    bool queueCut = false;     // the next buffer cuts the stretcher's queue
    bool feedingHead = false;  // sound of our own is being fed (passes the probe)
    GstClockTime nextPts = GST_CLOCK_TIME_NONE;  // end of the last buffer, first's time line
  };
  StretchChain stretchChain;
  // The stretcher's queue holds the sound just before (it stretched it).
  bool stretchHoldsRecentSound = false;
  std::atomic<bool> eosSeen{false};
  std::atomic<bool> eosReachedRenderer{false};  // since the last flush
  std::atomic<std::int64_t> knownDurationNs{-1};
  std::atomic<std::int64_t> seekTargetNs{0};  // position until the renderer has a segment

  // worker (player_worker.cpp)
  void post(std::function<void()> command);
  void workerLoop();
  // Asks the worker to tear down and end; joins it within `waitMs` or
  // leaves it to end on its own. True when it ended in time.
  bool finishWorker(int waitMs);
  bool workerStuck(std::int64_t forMs) const;
  // Owner thread, while playing: reports a pipeline that stopped answering.
  void checkStall(std::int64_t positionNs);

  // pipeline helpers (player_pipeline.cpp), worker thread
  int build(const std::filesystem::path& path, ParserKind kind);
  void teardown();
  int waitPreroll();
  int failWith(int code, const std::string& text);
  void setPipelineState(GstState state);
  // Before a state change or a flushing seek: once a run has been asked for,
  // the output may be running, so the pipeline gets its start-up delay.
  void delayBeforeOutputChange();
  // Scan thread: fills frameParser's seek index from a walk over `path`
  // with a parse front like the playing one's.
  void walkForSeekIndex(const std::filesystem::path& path, ParserKind kind);
  // Any thread: the output's clock broke (it reads no time and stands
  // still for good). The worker takes the pipeline down to READY and back,
  // which opens a fresh output stream and resets its clock, and plays on
  // from `fromNs` (the heard position) with the armed region kept. Once
  // per breakdown.
  void restartOutput(std::int64_t fromNs);
  std::atomic<bool> outputRestarting{false};
  // Any thread: whether `clockNow` (the output clock's reading while
  // playing) shows the output broken: no real time, standing still.
  bool clockBroken(GstClockTime clockNow);
  std::atomic<GstClockTime> lastClockNs{GST_CLOCK_TIME_NONE};
  std::atomic<std::int64_t> clockStandsSinceMs{0};

  // events (player_events.cpp)
  void startBusThread();
  void stopBusThread();
  void busLoop();
  // False when the bus thread must end.
  bool handleMessage(GstMessage* message);
  void pushEvent(GraphEvent event);
  void onSegmentDone(guint32 seqnum);
  // Plans the segment that plays from `fromNs` (seekMutex held): up to the
  // armed region's end, or one chunk, or on to the end of the stream. The
  // seek is returned for the caller to hand to the worker.
  GstEvent* planSegment(GstClockTime fromNs, bool flush);
  // The seek that follows the segment of `seqnum` (seekMutex held); nullptr
  // when there is none or that segment is stale.
  GstEvent* planNextSegment(guint32 seqnum);
  // The pause after a play of `played` (seekMutex held): starts the held
  // silence and returns its first seek; without a pause, the continuation.
  GstEvent* startHold(const Region& played, bool wrap, GstClockTime thenFromNs);
  GstEvent* planHoldSegment();
  // Drops armed regions, pauses still ahead and a held silence (seekMutex held).
  void dropRegions();
  void installMuteProbe();
  // Owner thread: a flushing seek to `fromNs` (seekMutex held).
  void seekFlushing(GstClockTime fromNs);
  void installParserProbe();
  void checkWrapHeard();
  void wakeBus();

  // positions and seeking (player_seek.cpp)
  std::int64_t heardPositionNs();
  // Also gives the seqnum of the segment being heard (0 when none).
  // And how far the sound has got (for the stall watch): the position,
  // except while held silence is heard, when the position rests.
  std::int64_t heardPosition(guint32* seqnum, std::int64_t* progressNs = nullptr);
  std::int64_t mappedPosition(guint32* seqnum, std::int64_t* progressNs);
  std::int64_t durationNs() const;
  void refreshDuration();  // worker and bus thread
  // Worker: sends a seek of the chain unless a later seek replaced it.
  void sendChainSeek(GstEvent* seek);
  void sendFlushingSeek(GstEvent* seek, std::uint64_t ticket);
  void installRendererProbe();
  void installStretchProbe();
  // Adds a segment to heardSegments (any thread; takes heardMutex).
  void recordHeardSegment(const GstSegment& segment, guint32 seqnum);
};

}  // namespace media

namespace media {
// The sound server's default output (or, without a marked default, the first
// audio output) made into an element named `name`; nullptr when none exists.
// The caller owns the result (floating reference).
GstElement* createDefaultAudioRenderer(const char* name);
}  // namespace media
