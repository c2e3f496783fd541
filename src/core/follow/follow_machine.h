#pragma once
// The follow-read window's state machine: which activity runs (nothing, the
// reference sound, the recording's playback, a recording) and what each
// command, poll tick and failure does to it. The window carries out the
// activities through FollowPort; the decisions live here so that they run
// without sound, widgets or a clock.

#include <array>
#include <cstdint>
#include <string>

namespace core {

enum class FollowState : int {
  Ready = 0,
  Reference = 1,  // playing the current sentence's reference sound
  Playback = 2,   // playing the last recording
  Recording = 3,
};

// Recordings stop by themselves at 15 MiB (15,728,640 bytes).
inline constexpr std::int64_t kRecordingLimitBytes = 15LL * 1024 * 1024;
// Whether a recording file of `bytes` has reached the limit; a size that
// cannot be read (negative) has not.
bool recordingLimitReached(std::int64_t bytes);

// What the state machine asks of the window. Each start returns true on
// success; on failure it has shown its message and released what it built.
class FollowPort {
 public:
  virtual ~FollowPort() = default;
  virtual bool startReference() = 0;  // the current sentence, from its first sample
  virtual void stopReference() = 0;   // the reference player stays built
  virtual bool startPlayback() = 0;   // a fresh player on the recording file
  virtual void stopPlayback() = 0;    // stops and frees that player
  virtual bool startRecording() = 0;
  // Ends the recording with a complete file (the encoder finished and the
  // file written whole) before returning.
  virtual void finishRecording() = 0;
  virtual void hideTooltip() = 0;

  // Polled on every tick of the activity's poll timer.
  virtual bool referenceEnded() = 0;  // at the sentence's end or the file's
  virtual bool playbackEnded() = 0;
  virtual std::int64_t recordingBytes() = 0;  // negative when unreadable

  // Moves the main window's current line by one sentence (-1 back, +1 on).
  virtual void moveSentence(int step) = 0;
  virtual bool autoPlay() = 0;

  // The state changed: apply the toolbar rule, repaint the state panel and
  // run the poll timer exactly while the state is not Ready.
  virtual void stateChanged(FollowState state) = 0;
  // "运行异常：\r\n%s" with `text`.
  virtual void showRuntimeError(const std::string& text) = 0;
};

class FollowMachine {
 public:
  explicit FollowMachine(FollowPort& port) : port_(port) {}

  FollowState state() const { return state_; }

  void playReference();   // 32864
  void playRecording();   // 32865
  void toggleRecording(); // 32866
  void previousSentence();  // 32853
  void nextSentence();      // 32854
  void onTick();            // the 10 ms poll timer
  // An activity failed while running (the pipeline's error); ignored when ready.
  void onRuntimeError(const std::string& text);
  // Ends whatever runs; the window is ready afterwards. Used before the
  // device chooser and on close.
  void stop();

 private:
  void enter(FollowState state);
  void step(int direction);

  FollowPort& port_;
  FollowState state_ = FollowState::Ready;
};

// Which of the follow-read toolbar's buttons are enabled, in toolbar order:
// previous, next, play reference, play recording, record, leave.
std::array<bool, 6> followToolbarEnabled(FollowState state, bool recordingFileExists);

// The status text "%d / %d": the 1-based sentence and the sentence count.
std::string followStatusText(int sentence, int sentenceCount);

}  // namespace core
