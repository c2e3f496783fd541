#pragma once
// The one record of the running program and its operations. The program's
// entry point owns one instance; tests make their own with fake UiServices
// and Views. Everything runs on the user-interface thread.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "app/ui_services.h"
#include "core/playback/exact_repeat.h"
#include "core/playback/practice.h"
#include "core/settings/settings_store.h"
#include "core/subtitle/subtitle_table.h"
#include "media/player.h"

namespace app {

class FollowSession;

struct PendingDigest;  // app/playback/open_close.cpp

class AppState {
 public:
  AppState(UiServices& ui, Views views = {});
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  UiServices& ui;
  Views views;

  // --- the open file
  QString mp3Path;  // empty when none
  QString lrcPath;
  int loaded = 0;     // 1 while a file is open
  bool opening = false;  // openFile waits for the Player's build (windows still paint)
  int playState = 0;  // 0 stopped, 1 paused, 2 playing
  int currentLine = 0;
  int playCount = 0;
  std::int32_t offsetMs = 0;
  std::array<unsigned char, 16> fileDigest{};
  // Whether fileDigest is that of the open file. The MD5 of a long lesson is
  // made on another thread while the lesson opens; until it arrives the
  // stored offset is neither read nor written and its control is disabled.
  bool digestKnown = false;
  std::shared_ptr<PendingDigest> pendingDigest;  // the open file's digest pass
  void onFileDigest(const std::array<unsigned char, 16>& digest);
  std::unique_ptr<media::Player> player;       // exists while loaded
  std::unique_ptr<core::SubtitleTable> table;  // exists while loaded

  // --- persisted settings (volume in memory: -10000..0) and the channel
  core::Settings settings;
  int topMost = 0;

  // The follow-read window's record while that window is open, else null.
  // Owned by the window; while it exists only the window's keys work.
  FollowSession* follow = nullptr;

  core::SentenceMode mode() const { return static_cast<core::SentenceMode>(settings.lrcMode); }

  // --- start-up and shutdown
  // The last step of every end of the program: stores the list's column
  // widths and saves the settings. Asks nothing.
  void shutdown();

  // --- opening and closing
  void openFile(const QString& path = {});  // empty: ask with the chooser
  void openSampleFile();
  bool closeFile();  // false when saving edits failed and the file stays open

  // --- sentence player
  void playPause();
  void stopPlayback();
  void onPlaybackTick();
  void onGraphEvent();
  void previousSentence();
  void nextSentence();
  void pageUp();
  void pageDown();
  void repeatSentence();
  void firstSentence();
  void lastSentence();
  void jumpToLine(int line);
  void updateStatus();

  // --- exact sentence repeats (app/playback/sentence_player.cpp)
  // Hands the current sentence to the player as a region that repeats
  // exactly for the plays still to go. Call after anything that changes the
  // sentence or its plays without a navigation: sentence mode, offset,
  // totalCount, line times.
  void rearmSentence();
  core::WrapLedger wrapLedger;               // wraps the player owes
  // Head line of the next sentence when its region was armed ahead on the
  // player while the last play of the current sentence was heard; -1 none.
  int armedAheadLine = -1;
  std::deque<media::GraphEvent> heldEvents;  // taken early, handled by onGraphEvent
  // A playback error that arrived while not playing: the next start reports it.
  std::deque<media::GraphEvent> errorsWhileIdle;
  std::shared_ptr<int> aliveToken = std::make_shared<int>(0);  // for posted tasks
  // Whole seconds of position and length the clock in the status bar shows;
  // {-2, -2} when it shows nothing.
  std::pair<std::int32_t, std::int32_t> clockShown{-2, -2};

  // --- commands of the main window and the control panel
  void selectChannel(int channel);
  void selectFontSize(int fs);
  void setSentenceMode(int lrcMode);
  void setVolume(std::int32_t volume);
  void setMute(bool mute);
  void setTotalCount(int totalCount);
  void setFileLoop(bool on);
  void setOffset(std::int32_t offsetMs);
  void toggleTopMost();
  void viewLrcFile();

  // --- practice controls (app/playback/practice_ops.cpp)
  void setSpeed(int tenths);  // 5..15 tenths of normal
  void stepSpeed(int delta);  // one tenth slower (-1) or faster (+1)
  void setPauseChoice(const core::PauseChoice& choice);
  void nextPauseChoice();
  void showPractice();  // the speed and the pause in the status bar

  // --- shell: exit, end of the desktop session, dropped files
  // The user's exit: closes the open file (asking about edited subtitles),
  // then shutdown. False: the file could not be closed; the program stays.
  bool exitProgram();
  // The end that asks nothing, for the end of the desktop session and for
  // termination signals: the follow-read window closed (a recording being
  // written is finished so that it plays), the open file's offset stored,
  // then shutdown. The program's state stays as it is (the session may go
  // on); edited subtitles are not written without the user's answer.
  void onEndSession();
  void onDropFiles(const QStringList& paths);  // the first path only
};

}  // namespace app
