/*
 * Fakes stand in for UiServices and the two views, recording each request in public members that
 * tests read back instead of showing anything. ShellTest saves HOME, XDG_CONFIG_HOME and PATH in
 * SetUp, points the first two at a fresh per-test folder, and restores all three in TearDown, so a
 * test may replace PATH freely. Tests reach the fakes through the fixture's ui_ member. whenModal
 * only arms a polling timer, so it must be called before the code that opens the dialog.
 */
#pragma once
// Fakes of the user-facing services and a fixture that gives each test its own
// home and configuration folders (so that saved settings land there) and a
// fresh AppState.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui_services.h"

namespace shell_test {

namespace fs = std::filesystem;

struct ShownMessage {
  QString caption;
  QString text;
  app::MessageIcon icon;
  bool yesNo;
};

class FakeUi : public app::UiServices {
 public:
  std::vector<ShownMessage> messages;
  int errorSounds = 0;
  QStringList urls;
  QStringList editedFiles;

  app::Answer showMessage(const QString& caption, const QString& text, app::MessageIcon icon,
                          bool yesNo) override {
    messages.push_back({caption, text, icon, yesNo});
    // A yes/no question always gets No and a plain message Ok.
    return yesNo ? app::Answer::No : app::Answer::Ok;
  }
  QString chooseMp3File() override { return {}; }
  void runRepairDialog(const QString&, const QStringList&) override {}
  void playErrorSound() override { ++errorSounds; }
  void openUrl(const QString& url) override { urls << url; }
  void openInTextEditor(const QString& path) override { editedFiles << path; }
  void startTicker(int, std::function<void()>) override {}
  void stopTicker() override {}
  // The task runs at once on the calling thread, so its effect is visible as soon as the post
  // returns.
  void postToUiThread(std::function<void()> task) override { task(); }
};

class FakeListPane : public app::ListPaneView {
 public:
  app::AppState* state = nullptr;
  int widthRequests = 0;
  void fill() override {}
  void clear() override {}
  void posRefersh() override {}
  void getColsWidth() override {
    ++widthRequests;
    // The width is written only once a test has set state; the value 777 lets it see that the
    // request reached the list.
    if (state) state->settings.w_text = 777;  // what the real list would store
  }
  void refresh() override {}
};

class FakePanel : public app::SentencePanelView {
 public:
  int refreshes = 0;
  void refresh() override { ++refreshes; }
};

// Runs `action` on the modal dialog as soon as one is up.
inline void whenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  // The timer has no parent; it stops and deletes itself only after a modal widget shows up, so
  // the action runs once, and if no dialog ever opens it keeps polling every 20 ms.
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
}

// HOME and XDG_CONFIG_HOME point at a fresh folder for the test's duration.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    save("HOME", savedHome_);
    save("XDG_CONFIG_HOME", savedXdg_);
    save("PATH", savedPath_);
    // The process id and the test name keep concurrent runs and separate tests out of each other's
    // folders; remove_all clears what an earlier crashed run left behind.
    root_ = fs::temp_directory_path() /
            ("shell_test_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    setenv("HOME", (root_ / "home").c_str(), 1);
    // optionsFile() builds its path under this same config folder.
    setenv("XDG_CONFIG_HOME", (root_ / "home" / "config").c_str(), 1);
  }
  void TearDown() override {
    restore("HOME", savedHome_);
    restore("XDG_CONFIG_HOME", savedXdg_);
    restore("PATH", savedPath_);
    fs::remove_all(root_);
  }

  fs::path optionsFile() const { return root_ / "home" / "config" / "TivranoRepeater" / "options.ini"; }

  fs::path root_;
  FakeUi ui_;

 private:
  static void save(const char* name, std::optional<std::string>& slot) {
    const char* v = std::getenv(name);
    // An unset variable is kept as nullopt so that restore unsets it again rather than leaving it
    // set to an empty value.
    slot = v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) setenv(name, slot->c_str(), 1);
    else unsetenv(name);
  }
  std::optional<std::string> savedHome_, savedXdg_, savedPath_;
};

}  // namespace shell_test
