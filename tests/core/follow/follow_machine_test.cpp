// The follow-read state machine driven through a fake window whose sound,
// recording and clock are plain numbers: every event in every state, the
// starts that fail, and the poll decisions as the fake clock runs on.
#include "core/follow/follow_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::FollowMachine;
using core::FollowState;

// Records the calls as short words; the clock is advanced by the test.
struct FakePort : core::FollowPort {
  std::vector<std::string> calls;
  bool referenceOk = true, playbackOk = true, recordingOk = true, auto_ = false;
  // The fake clock, in ms since the activity started, and what it means.
  std::int64_t nowMs = 0;
  std::int64_t referenceEndMs = 1000;  // the sentence's length
  std::int64_t playbackEndMs = 3000;   // the recording's length
  std::int64_t bytesPerMs = 4;         // 32 kbit/s
  int line = 5;
  std::vector<FollowState> states;

  bool startReference() override { calls.push_back("startRef"); nowMs = 0; return referenceOk; }
  void stopReference() override { calls.push_back("stopRef"); }
  bool startPlayback() override { calls.push_back("startPlay"); nowMs = 0; return playbackOk; }
  void stopPlayback() override { calls.push_back("stopPlay"); }
  bool startRecording() override { calls.push_back("startRec"); nowMs = 0; return recordingOk; }
  void finishRecording() override { calls.push_back("finishRec"); }
  void hideTooltip() override { calls.push_back("hideTip"); }
  bool referenceEnded() override { return nowMs >= referenceEndMs; }
  bool playbackEnded() override { return nowMs >= playbackEndMs; }
  std::int64_t recordingBytes() override { return nowMs * bytesPerMs; }
  void moveSentence(int step) override { line += step; calls.push_back(step < 0 ? "prev" : "next"); }
  bool autoPlay() override { return auto_; }
  void stateChanged(FollowState s) override { states.push_back(s); }
  void showRuntimeError(const std::string& text) override { calls.push_back("error:" + text); }
};

enum class Ev { Up, Tab, Down, Left, Right, Tick, Error };

void fire(FollowMachine& m, Ev e) {
  switch (e) {
    case Ev::Up: m.playReference(); break;
    case Ev::Tab: m.playRecording(); break;
    case Ev::Down: m.toggleRecording(); break;
    case Ev::Left: m.previousSentence(); break;
    case Ev::Right: m.nextSentence(); break;
    case Ev::Tick: m.onTick(); break;
    case Ev::Error: m.onRuntimeError("gone"); break;
  }
}

// Brings a machine into `s` through the port, then forgets those calls.
void enterState(FollowMachine& m, FakePort& port, FollowState s) {
  if (s == FollowState::Reference) m.playReference();
  if (s == FollowState::Playback) m.playRecording();
  if (s == FollowState::Recording) m.toggleRecording();
  ASSERT_EQ(m.state(), s);
  port.calls.clear();
  port.states.clear();
}

struct Row {
  FollowState from;
  Ev event;
  std::vector<std::string> calls;
  FollowState to;
};

TEST(FollowMachine, EveryEventInEveryState) {
  using S = FollowState;
  const std::vector<Row> rows = {
      // play the reference: stop what runs, then start; ignored while recording
      {S::Ready, Ev::Up, {"startRef"}, S::Reference},
      {S::Reference, Ev::Up, {"stopRef", "startRef"}, S::Reference},
      {S::Playback, Ev::Up, {"stopPlay", "startRef"}, S::Reference},
      {S::Recording, Ev::Up, {}, S::Recording},
      // play the recording
      {S::Ready, Ev::Tab, {"startPlay"}, S::Playback},
      {S::Reference, Ev::Tab, {"stopRef", "startPlay"}, S::Playback},
      {S::Playback, Ev::Tab, {"stopPlay", "startPlay"}, S::Playback},
      {S::Recording, Ev::Tab, {}, S::Recording},
      // record: toggles; the tooltip goes first in every state
      {S::Ready, Ev::Down, {"hideTip", "startRec"}, S::Recording},
      {S::Reference, Ev::Down, {"hideTip", "stopRef", "startRec"}, S::Recording},
      {S::Playback, Ev::Down, {"hideTip", "stopPlay", "startRec"}, S::Recording},
      {S::Recording, Ev::Down, {"hideTip", "finishRec"}, S::Ready},
      // sentence moves (auto-play off)
      {S::Ready, Ev::Left, {"prev"}, S::Ready},
      {S::Reference, Ev::Right, {"stopRef", "next"}, S::Ready},
      {S::Playback, Ev::Left, {"stopPlay", "prev"}, S::Ready},
      {S::Recording, Ev::Left, {}, S::Recording},
      {S::Recording, Ev::Right, {}, S::Recording},
      // a tick before anything ended changes nothing
      {S::Ready, Ev::Tick, {}, S::Ready},
      {S::Reference, Ev::Tick, {}, S::Reference},
      {S::Playback, Ev::Tick, {}, S::Playback},
      {S::Recording, Ev::Tick, {}, S::Recording},
      // a failure while running stops and is reported; ready ignores it
      {S::Ready, Ev::Error, {}, S::Ready},
      {S::Reference, Ev::Error, {"stopRef", "error:gone"}, S::Ready},
      {S::Playback, Ev::Error, {"stopPlay", "error:gone"}, S::Ready},
      {S::Recording, Ev::Error, {"finishRec", "error:gone"}, S::Ready},
  };
  for (const Row& row : rows) {
    FakePort port;
    FollowMachine m(port);
    enterState(m, port, row.from);
    fire(m, row.event);
    SCOPED_TRACE(testing::Message() << "from " << int(row.from) << " event " << int(row.event));
    EXPECT_EQ(port.calls, row.calls);
    EXPECT_EQ(m.state(), row.to);
  }
}

TEST(FollowMachine, FailedStartsLeaveItReady) {
  for (Ev e : {Ev::Up, Ev::Tab, Ev::Down}) {
    FakePort port;
    port.referenceOk = port.playbackOk = port.recordingOk = false;
    FollowMachine m(port);
    fire(m, e);
    EXPECT_EQ(m.state(), FollowState::Ready);
    EXPECT_TRUE(port.states.empty());  // nothing to repaint: it never left ready
  }
  // From a running activity: stopped, and ready after the failed start.
  FakePort port;
  FollowMachine m(port);
  m.playReference();
  port.playbackOk = false;
  m.playRecording();
  EXPECT_EQ(m.state(), FollowState::Ready);
  EXPECT_EQ(port.states.back(), FollowState::Ready);
}

TEST(FollowMachine, AutoPlayStartsTheNewSentence) {
  FakePort port;
  port.auto_ = true;
  FollowMachine m(port);
  m.nextSentence();
  EXPECT_EQ(port.line, 6);
  EXPECT_EQ(port.calls, (std::vector<std::string>{"next", "startRef"}));
  EXPECT_EQ(m.state(), FollowState::Reference);
  m.previousSentence();  // stops the running reference, moves, plays anew
  EXPECT_EQ(port.line, 5);
  EXPECT_EQ(m.state(), FollowState::Reference);
  port.referenceOk = false;
  m.nextSentence();
  EXPECT_EQ(m.state(), FollowState::Ready);
}

// The poll decisions as the fake clock runs on in 10 ms ticks.
TEST(FollowMachine, TicksEndEachActivityAtItsEnd) {
  struct Case {
    Ev start;
    std::int64_t endsAtMs;
  };
  const std::int64_t limitMs = core::kRecordingLimitBytes / 4;  // at 4 bytes a ms
  for (const Case& c : {Case{Ev::Up, 1000}, Case{Ev::Tab, 3000}, Case{Ev::Down, limitMs}}) {
    FakePort port;
    FollowMachine m(port);
    fire(m, c.start);
    std::int64_t endedAt = -1;
    for (port.nowMs = 0; port.nowMs <= limitMs + 20; port.nowMs += 10) {
      m.onTick();
      if (m.state() == FollowState::Ready) {
        endedAt = port.nowMs;
        break;
      }
    }
    EXPECT_EQ(endedAt, c.endsAtMs) << int(c.start);
    EXPECT_EQ(port.states.back(), FollowState::Ready);
  }
}

TEST(FollowMachine, StopAndCloseFinishARecording) {
  FakePort port;
  FollowMachine m(port);
  m.stop();
  EXPECT_TRUE(port.calls.empty());
  m.toggleRecording();
  port.calls.clear();
  m.stop();
  EXPECT_EQ(port.calls, (std::vector<std::string>{"finishRec"}));
  EXPECT_EQ(m.state(), FollowState::Ready);
}

TEST(FollowRules, RecordingLimitAt15MiB) {
  struct Case {
    std::int64_t bytes;
    bool reached;
  };
  for (const Case& c : {Case{-1, false}, Case{0, false}, Case{15728639, false},
                        Case{15728640, true}, Case{20000000, true},
                        Case{(1LL << 32) + 1, true}}) {
    EXPECT_EQ(core::recordingLimitReached(c.bytes), c.reached) << c.bytes;
  }
}

TEST(FollowRules, ToolbarEnabling) {
  using A = std::array<bool, 6>;
  EXPECT_EQ(core::followToolbarEnabled(FollowState::Recording, true), (A{0, 0, 0, 0, 1, 1}));
  for (FollowState s : {FollowState::Ready, FollowState::Reference, FollowState::Playback}) {
    EXPECT_EQ(core::followToolbarEnabled(s, false), (A{1, 1, 1, 0, 1, 1}));
    EXPECT_EQ(core::followToolbarEnabled(s, true), (A{1, 1, 1, 1, 1, 1}));
  }
  EXPECT_EQ(core::followStatusText(3, 14), "3 / 14");
}

}  // namespace
