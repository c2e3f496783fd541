#pragma once
// The small interfaces through which AppState reaches the user and the
// windows. The Qt layer implements them with real dialogs and widgets; tests
// implement them with recorders, so that AppState runs without modal dialogs.

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace app {

enum class MessageIcon { Error, Question, Information, Warning };
enum class Answer { Yes, No, Ok, Cancel };

// Modal dialogs, the desktop and the clock.
class UiServices {
 public:
  virtual ~UiServices() = default;
  // A message box with `caption`; Yes/No buttons when `yesNo`, else OK.
  virtual Answer showMessage(const QString& caption, const QString& text,
                             MessageIcon icon, bool yesNo) = 0;
  // The open-file chooser for "*.mp3"; empty when cancelled.
  virtual QString chooseMp3File() = 0;
  // The folder chooser with `title`, opened at `startFolder`; empty when
  // cancelled (stand-ins that never browse keep this default).
  virtual QString chooseFolder(const QString& /*title*/, const QString& /*startFolder*/) {
    return {};
  }
  // Runs the repair program with `arguments` under the modal repair dialog
  // and returns when the process has ended (or failed to start).
  virtual void runRepairDialog(const QString& program, const QStringList& arguments) = 0;
  // Starts the error sound and returns at once.
  virtual void playErrorSound() = 0;
  // Opens a web address in the default browser; an empty address does nothing.
  virtual void openUrl(const QString& url) = 0;
  // Opens a text file in the user's default editor.
  virtual void openInTextEditor(const QString& path) = 0;
  // The playback tick (10 ms while playing): calls `onTick` on this thread.
  virtual void startTicker(int periodMs, std::function<void()> onTick) = 0;
  virtual void stopTicker() = 0;
  // Runs `task` soon on the user-interface thread; callable from any thread
  // (the Player's notify callback uses it to reach onGraphEvent).
  virtual void postToUiThread(std::function<void()> task) = 0;
  // The modal new-version dialog for a notice of the update check (32869:
  // this version is withdrawn, 32870: a newer one exists): 1 when the user
  // chose "下载最新版", 2 otherwise. The default shows nothing and answers 2.
  virtual int runNewVersionDialog(int notice) {
    (void)notice;
    return 2;
  }

  // Work that waits on something outside the program (building the Player
  // waits on the sound server, up to seconds when it does not answer). The
  // Qt version runs it on a thread of its own while the windows keep
  // painting and the user's input waits; this default runs it here.
  virtual void runBusy(const std::function<void()>& work) { work(); }

  // Long work with a progress bar and a cancel button. `work` runs on a
  // thread of its own; it reports the share done (0..1, from its thread)
  // through `progress` and should end soon once `cancel` turns true. Returns
  // when `work` has returned; the windows keep painting meanwhile. This
  // default runs `work` here without a dialog, never cancelling.
  using ProgressWork = std::function<void(const std::function<void(double)>& progress,
                                          const std::atomic<bool>& cancel)>;
  virtual void runWithProgress(const QString& label, const ProgressWork& work) {
    (void)label;
    const std::atomic<bool> cancel{false};
    work([](double) {}, cancel);
  }
};

// The windows AppState updates. Every pointer in Views may be null (a test
// that does not look at that window); AppState checks before calling.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  virtual void setTitle(const QString& title) = 0;
  virtual void setTopMost(bool on) = 0;
};

class StatusBarView {
 public:
  virtual ~StatusBarView() = default;
  virtual void setStatusPart(int part, const QString& text) = 0;  // part 0..4
};

class ToolbarView {
 public:
  virtual ~ToolbarView() = default;
  virtual void hideTooltip() = 0;
  // Shows the pause picture when `playing`, else the play picture.
  virtual void updateToolbarImage(bool playing) = 0;
  // Recomputes which buttons are enabled from AppState.
  virtual void updateToolbarStates() = 0;
};

class ListPaneView {
 public:
  virtual ~ListPaneView() = default;
  virtual void fill() = 0;         // rows from the open table
  virtual void clear() = 0;
  virtual void posRefersh() = 0;   // pointer and current sentence into view
  virtual void getColsWidth() = 0; // store the column widths into the settings
  virtual void refresh() = 0;      // renumber and rewrite every row (mode, offset)
};

class SentencePanelView {
 public:
  virtual ~SentencePanelView() = default;
  virtual void refresh() = 0;  // redraw from AppState
};

class ControlPanelView {
 public:
  virtual ~ControlPanelView() = default;
  // The offset label ("提前%d毫秒", "延后%d毫秒" or "0") and its button.
  virtual void setOffsetLabel(const QString& text) = 0;
  virtual void setOffsetButtonEnabled(bool enabled) = 0;
};

struct Views {
  MainWindowView* mainWindow = nullptr;
  StatusBarView* statusBar = nullptr;
  ToolbarView* toolbar = nullptr;
  ListPaneView* listPane = nullptr;
  SentencePanelView* sentencePanel = nullptr;
  SentencePanelView* hintPanel = nullptr;
  SentencePanelView* followStatePanel = nullptr;
  ControlPanelView* controlPanel = nullptr;
};

}  // namespace app
