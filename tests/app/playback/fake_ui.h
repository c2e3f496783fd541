#pragma once
// Recording stand-ins for the dialogs, the clock and the windows AppState
// talks to, so that tests drive it without modal dialogs: messages are
// recorded and answered from a queue, the ticker is stepped by the test, and
// tasks posted to the UI thread wait until the test pumps them.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/ui_services.h"

namespace play_test {

struct Message {
  QString caption;
  QString text;
  app::MessageIcon icon;
  bool yesNo;
};

class FakeUi : public app::UiServices {
 public:
  app::Answer showMessage(const QString& caption, const QString& text, app::MessageIcon icon,
                          bool yesNo) override {
    messages.push_back({caption, text, icon, yesNo});
    if (!yesNo) return app::Answer::Ok;
    if (answers.empty()) return app::Answer::No;
    const app::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  QString chooseMp3File() override {
    ++chooserCalls;
    return chosenFile;
  }
  // Really runs the program, as the repair dialog does, and waits for it.
  void runRepairDialog(const QString& program, const QStringList& arguments) override {
    repairs.push_back(QStringList{program} + arguments);
    QProcess p;
    p.start(program, arguments);
    if (p.waitForStarted(30000)) p.waitForFinished(60000);
    repairExitCodes.push_back(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1);
  }
  void playErrorSound() override { ++errorSounds; }
  void openUrl(const QString& url) override { urls.push_back(url); }
  void openInTextEditor(const QString& path) override { editorPaths.push_back(path); }
  void startTicker(int periodMs, std::function<void()> onTick) override {
    tickerPeriodMs = periodMs;
    tick = std::move(onTick);
    tickerRunning = true;
  }
  void stopTicker() override { tickerRunning = false; }
  void postToUiThread(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(postedMutex);
    posted.push_back(std::move(task));
  }

  // Runs the work on a thread of its own, as the progress dialog does, and
  // waits for it; cancels at the first report when cancelProgress is set.
  void runWithProgress(const QString& label, const ProgressWork& work) override {
    progressLabels.push_back(label);
    std::atomic<bool> cancel{false};
    std::thread worker([&] {
      workThreadDiffered = std::this_thread::get_id() != callerThread;
      work([&](double share) {
             lastProgress = share;
             if (cancelProgress) cancel.store(true);
           },
           cancel);
    });
    worker.join();
  }

  // One tick of the playback timer, when it runs.
  void stepTicker() {
    if (tickerRunning && tick) tick();
  }
  // Runs the tasks posted so far (and those they post). Returns how many ran.
  int pumpPosted() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(postedMutex);
        if (posted.empty()) return ran;
        task = std::move(posted.front());
        posted.pop_front();
      }
      task();
      ++ran;
    }
  }

  std::vector<Message> messages;
  std::deque<app::Answer> answers;  // answers to Yes/No questions, in order
  QString chosenFile;
  int chooserCalls = 0;
  std::vector<QStringList> repairs;  // program, then its arguments
  std::vector<int> repairExitCodes;
  int errorSounds = 0;
  QStringList urls;
  QStringList editorPaths;
  QStringList progressLabels;
  bool cancelProgress = false;
  double lastProgress = 0;
  bool workThreadDiffered = false;
  std::thread::id callerThread = std::this_thread::get_id();
  int tickerPeriodMs = 0;
  bool tickerRunning = false;
  std::function<void()> tick;

 private:
  std::mutex postedMutex;
  std::deque<std::function<void()>> posted;
};

class FakeViews : public app::MainWindowView,
                  public app::StatusBarView,
                  public app::ToolbarView,
                  public app::ListPaneView,
                  public app::SentencePanelView,
                  public app::ControlPanelView {
 public:
  void setTitle(const QString& t) override { title = t; }
  void setTopMost(bool) override {}
  void setStatusPart(int part, const QString& text) override { status[part] = text; }
  void hideTooltip() override {}
  void updateToolbarImage(bool playing) override { toolbarShowsPause = playing; }
  void updateToolbarStates() override { ++toolbarStateUpdates; }
  void fill() override { ++fills; }
  void clear() override { ++clears; }
  void posRefersh() override { ++pointerRefreshes; }
  void getColsWidth() override {}
  void refresh() override { ++panelRefreshes; }
  void setOffsetLabel(const QString& text) override { offsetLabel = text; }
  void setOffsetButtonEnabled(bool enabled) override { offsetButtonEnabled = enabled; }

  app::Views views() {
    app::Views v;
    v.mainWindow = this;
    v.statusBar = this;
    v.toolbar = this;
    v.listPane = this;
    v.sentencePanel = this;
    v.controlPanel = this;
    return v;
  }

  QString title;
  std::map<int, QString> status;
  bool toolbarShowsPause = false;
  int toolbarStateUpdates = 0;
  int fills = 0;
  int clears = 0;
  int pointerRefreshes = 0;
  int panelRefreshes = 0;
  QString offsetLabel;
  bool offsetButtonEnabled = false;
};

}  // namespace play_test
