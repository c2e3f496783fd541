#pragma once
// The follow-read window's record (`AppState::follow` while it is open):
// the capture device, the recorder, the reference and recording players,
// the state machine and its 10 ms poll timer. Runs on the user-interface
// thread; the players' and the recorder's events are posted to it.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "app/follow/voice_compare.h"
#include "core/follow/follow_machine.h"
#include "media/player.h"
#include "media/recorder.h"

namespace app {

class AppState;
class FollowView;

class FollowSession : public QObject, private core::FollowPort {
 public:
  // Finds the capture device (the saved index, else device 0, which is then
  // saved) and fills the view. Without any device shows "找不到录音设备" and
  // returns null: the window is not opened.
  static std::unique_ptr<FollowSession> open(AppState& state, FollowView& view);
  ~FollowSession() override;  // ends everything as close() does, without the view

  // Commands 32853, 32854, 32864, 32865, 32866 and 32858 (close).
  void command(int id);
  // Ends the activity, releases every graph, enables the main window's keys
  // again (state.follow becomes null) and closes the window.
  void close();

  // The settings panel's buttons.
  void chooseDevice();
  void showDeviceProperties();
  void chooseRecordingFile();
  void setAutoPlay(bool on);

  int state() const { return int(machine_.state()); }
  const media::CaptureDevice& device() const { return device_; }
  // Drains the events of the players and the recorder (posted after a notify).
  void onGraphEvent();
  // The reference and the recording as the state panel draws them.
  const VoiceCompare& comparison() const { return compare_; }

 private:
  FollowSession(AppState& state, FollowView& view);

  // core::FollowPort
  bool startReference() override;
  void stopReference() override;
  bool startPlayback() override;
  void stopPlayback() override;
  bool startRecording() override;
  void finishRecording() override;
  void hideTooltip() override;
  bool referenceEnded() override;
  bool playbackEnded() override;
  std::int64_t recordingBytes() override;
  void moveSentence(int step) override;
  bool autoPlay() override;
  void stateChanged(core::FollowState state) override;
  void showRuntimeError(const std::string& text) override;

  void showError(int stringId, const QString& text = {}, bool warning = false);
  void applyState();
  void updateStatusText();
  void releaseRecorder();
  QString recordingPath() const;
  bool overwritesStudy(const QString& path) const;
  std::function<void()> postedGraphEvent();
  // [start, end) of the current sentence's sound in the lesson, in ms.
  std::pair<std::int32_t, std::int32_t> sentenceSpanMs() const;
  // Analyses the current sentence and the recording file for the state
  // panel (clears the drawing when there is no recording file).
  void compareRecording();
  // Moves the drawing's cursor to what is heard now.
  void updateCursor();
  void showComparison();

  AppState& state_;
  FollowView& view_;
  core::FollowMachine machine_{*this};
  QTimer pollTimer_;
  media::CaptureDevice device_;
  std::unique_ptr<media::Recorder> recorder_;
  std::unique_ptr<media::Player> playback_;   // the recording player, one playback long
  std::unique_ptr<media::Player> reference_;  // built at the first reference, kept
  std::int32_t referenceEndMs_ = 0;
  bool closed_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  VoiceCompare compare_{[this] { showComparison(); }};
};

}  // namespace app
