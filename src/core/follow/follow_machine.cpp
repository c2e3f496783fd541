/*
 * Implements the follow-read state machine. Each command first ends the running activity through
 * the port, then asks the port to start the new one, and enters that state only if the start
 * succeeded. All state changes go through enter(), so the port's stateChanged hears of each one.
 * While recording, only toggleRecording, stop, ticks and runtime errors act.
 */
#include "core/follow/follow_machine.h"

namespace core {

bool recordingLimitReached(std::int64_t bytes) {
  // Worked example: 15,728,640 bytes is exactly 15.0 MiB in the low 32 bits and counts as reached,
  // while 15,728,639 does not. Any size with high bits set (4 GiB or more) counts as reached.
  if (bytes < 0) return false;
  // The high 32 bits set, or the low 32 bits at 15 MiB or more.
  if ((static_cast<std::uint64_t>(bytes) >> 32) != 0) return true;
  const double mib = double(std::uint32_t(bytes)) / 1024.0 / 1024.0;
  return mib >= 15.0;
}

void FollowMachine::enter(FollowState state) {
  state_ = state;
  port_.stateChanged(state);
}

void FollowMachine::stop() {
  switch (state_) {
    // Already Ready: returns without enter(), so stateChanged is not sent again.
    case FollowState::Ready: return;
    case FollowState::Reference: port_.stopReference(); break;
    case FollowState::Playback: port_.stopPlayback(); break;
    case FollowState::Recording: port_.finishRecording(); break;
  }
  enter(FollowState::Ready);
}

void FollowMachine::playReference() {
  if (state_ == FollowState::Recording) return;
  // Stopping first keeps at most one activity running. If the start then fails, the machine stays
  // Ready.
  stop();
  if (port_.startReference()) enter(FollowState::Reference);
}

void FollowMachine::playRecording() {
  if (state_ == FollowState::Recording) return;
  stop();
  if (port_.startPlayback()) enter(FollowState::Playback);
}

void FollowMachine::toggleRecording() {
  port_.hideTooltip();
  // A second press ends the recording through stop(), which finishes the file.
  if (state_ == FollowState::Recording) {
    stop();
    return;
  }
  stop();
  if (port_.startRecording()) enter(FollowState::Recording);
}

void FollowMachine::step(int direction) {
  if (state_ == FollowState::Recording) return;
  stop();
  port_.moveSentence(direction);
  // Because step() has already stopped everything, playReference() only starts the new sentence's
  // reference sound.
  if (port_.autoPlay()) playReference();
}

void FollowMachine::previousSentence() { step(-1); }
void FollowMachine::nextSentence() { step(+1); }

void FollowMachine::onTick() {
  switch (state_) {
    case FollowState::Ready: return;
    case FollowState::Reference:
      if (port_.referenceEnded()) stop();
      return;
    case FollowState::Playback:
      if (port_.playbackEnded()) stop();
      return;
    case FollowState::Recording:
      if (recordingLimitReached(port_.recordingBytes())) stop();
      return;
  }
}

void FollowMachine::onRuntimeError(const std::string& text) {
  // Errors that arrive while Ready are dropped. Otherwise the activity ends before the message
  // appears.
  if (state_ == FollowState::Ready) return;
  stop();
  port_.showRuntimeError(text);
}

std::array<bool, 6> followToolbarEnabled(FollowState state, bool recordingFileExists) {
  // While recording, only record (to end it) and leave stay enabled. Otherwise, playing the
  // recording needs an existing file.
  if (state == FollowState::Recording) return {false, false, false, false, true, true};
  return {true, true, true, recordingFileExists, true, true};
}

std::string followStatusText(int sentence, int sentenceCount) {
  return std::to_string(sentence) + " / " + std::to_string(sentenceCount);
}

}  // namespace core
