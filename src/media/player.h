#pragma once
// Plays one MP3 file through a GStreamer pipeline: run, pause, stop, exact
// seeks, positions in milliseconds, volume and balance, and exact repeats of
// a region. No Qt here; the owner is notified of pipeline events through a
// callback and drains them on its own (user-interface) thread.
//
// Times are signed 32-bit milliseconds on the media time line. All calls
// except the notify callback happen on the owner's thread.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace media {

// The two parse paths. A file that one rejects may still build with the other.
enum class ParserKind {
  Mp3Parser,      // the MPEG audio frame parser alone
  Mpeg1Splitter,  // type finding and ID3 tag handling in front of the parser
};

// Results of buildGraph, run, pause and stop: 0 success, a negative code on
// failure; lastErrorText() then describes it.
inline constexpr int kOk = 0;
inline constexpr int kErrNotBuilt = -1;       // operation needs a built graph
inline constexpr int kErrNoRenderer = -2;     // no audio output device
inline constexpr int kErrMissingElement = -3; // a GStreamer element is not installed
inline constexpr int kErrOpen = -4;           // the file cannot be read
inline constexpr int kErrFormat = -5;         // not an MP3 the parse path accepts
inline constexpr int kErrState = -6;          // a state change failed
inline constexpr int kErrTimeout = -7;        // the pipeline did not answer in time

enum class GraphEventCode {
  Complete,     // end of stream heard
  ErrorAbort,   // playback failed; errorText says why
  RegionRepeat, // an armed region wrapped back to its start (the wrap is being heard now)
};

struct GraphEvent {
  GraphEventCode code = GraphEventCode::Complete;
  std::string errorText;  // ErrorAbort only, at most 255 characters
};

class Player {
 public:
  Player();
  ~Player();  // closes
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Called from any thread whenever an event is queued; the owner posts
  // something to its own thread there and calls takeEvent from it. Set it
  // before buildGraph.
  void setNotify(std::function<void()> notify);

  // Builds and prerolls (paused) the pipeline "source" -> "mp3Parser" ->
  // "decoder" -> "renderer" for `path`. Returns only when the pipeline is
  // known to play or known to fail. On failure nothing stays built,
  // lastErrorText() says why, and the object may be built again.
  int buildGraph(const std::filesystem::path& path, ParserKind kind);
  // Tears the pipeline down; does nothing when not built.
  void close();
  bool built() const;

  int run();
  int pause();
  int stop();  // back to paused at the current position, as a stopped graph

  // Exact seek: the first sound played afterwards is the audio at timeMs.
  // Clamped to [0, durationMs()]. Cancels an armed region.
  void seekMs(std::int32_t timeMs);
  // Position of the sound being heard now, truncated toward zero.
  std::int32_t positionMs();
  // Length of the stream (the upper bound of seeking).
  std::int32_t durationMs();
  // True at or past the stop position, and after the end of the stream.
  bool atEnd();
  // positionMs() and atEnd() from one reading of the output's clock, for a
  // caller that asks both many times a second.
  struct Heard {
    std::int32_t positionMs = 0;
    bool atEnd = false;
  };
  Heard heard();

  // Hundredths of a decibel, -10000 (exactly silent) .. 0.
  void setVolume(std::int32_t volume);
  // 1 left only, 2 right only, anything else stereo.
  void setChannel(std::int32_t channel);

  // Exact repeat: when the sound reaches endMs it continues, without gap and
  // with the first sample exact, at startMs; this happens `wraps` times
  // (-1 without end), then playback runs on past endMs. Each wrap queues a
  // RegionRepeat event when the wrap is heard. endMs past the stream's end
  // means the end of the stream. The region is kept across pause and run and
  // dropped by seekMs, stop, clearRegion and another armRegion. If the
  // position is not inside [startMs, endMs) it first seeks to startMs.
  // With pauseMs > 0, each arrival at endMs (before every wrap and after the
  // last pass) is followed by that much silence, heard in full whatever the
  // speed, before the wrap or the run on; while it is heard the position
  // rests just before endMs, and the wrap is reported when the play after
  // it is heard. wraps 0 with a pause: one play, its pause, then on.
  // Returns false when nothing was armed (wraps 0 without pause, or no sound
  // between the bounds once clamped to the stream, e.g. a start at or past
  // its end): then no region is armed and no wrap will be reported.
  bool armRegion(std::int32_t startMs, std::int32_t endMs, int wraps, std::int32_t pauseMs = 0);
  // Drops the armed region and pauses ahead; silence being held ends at once
  // where it would have led (the region's start or end).
  void clearRegion();
  // Arms a region that lies ahead of the sound being heard without any seek,
  // so that playback flows into it and wraps exactly at its end: for the
  // next sentence while the last play of the current one is heard. Only
  // possible while no armed region has wraps left and the segment being
  // decoded stops at or before endMs; returns false (and changes nothing)
  // otherwise, and the caller arms the region once playback is inside it.
  // A pause after the current region's last pass is kept.
  bool armRegionAhead(std::int32_t startMs, std::int32_t endMs, int wraps,
                      std::int32_t pauseMs = 0);

  // Playback speed (clamped to 0.25..4; 1 normal), the pitch kept. Applies
  // from the next segment of the playback chain on (at most half a second
  // of decoded sound later), so the sound goes on without a jump; seeks made
  // afterwards play at it at once. Positions stay positions in the media.
  void setRate(double rate);
  double rate() const;

  // Takes the oldest queued event; false when none is queued.
  bool takeEvent(GraphEvent& event);

  // Text of the last failure, at most 255 characters.
  const std::string& lastErrorText() const;

  // Plays [startMs, endMs) once and stops there: an exact seek to startMs
  // whose stream ends at endMs, so the last sound heard is the sample just
  // before endMs and nothing after it is decoded. The end of the stream
  // follows as for a whole file (Complete, atEnd()). endMs past the
  // stream's end means its end. Drops an armed region. Then run().
  void seekSpanMs(std::int32_t startMs, std::int32_t endMs);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// Whether an audio output device exists (the sound server's default sink,
// found with a device monitor of class Audio/Sink).
bool findDefaultAudioRenderer();

// -1: the MP3 parser or decoder plugin is missing; 0: the second parse path,
// the file source or every audio output device is missing; 1: all present.
int checkAudioComponents();

}  // namespace media
