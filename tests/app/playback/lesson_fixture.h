#pragma once
// A fixture that makes study files at test time (an MP3 generated with sox,
// an LRC written beside it), keeps the data folder inside a temporary home,
// and runs an AppState with the recording fakes against the real Player and
// the private sound server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "fake_ui.h"
#include "media/player.h"
#include "media_fixtures.h"

namespace play_test {

// Line start times in ms, written as "[mm:ss.xx]text" lines.
inline QByteArray lrcText(const std::vector<int>& startsMs) {
  QByteArray out = "[ti:lesson]\n";
  for (std::size_t i = 0; i < startsMs.size(); ++i) {
    const int ms = startsMs[i];
    out += QStringLiteral("[%1:%2.%3]line %4\n")
               .arg(ms / 60000, 2, 10, QChar('0'))
               .arg(ms / 1000 % 60, 2, 10, QChar('0'))
               .arg(ms / 10 % 100, 2, 10, QChar('0'))
               .arg(i)
               .toUtf8();
  }
  return out;
}

// Plays silence into the sound server while it lives. An idle null sink
// renders in blocks of two seconds and holds back the first sound played,
// which no real output device does; a running stream keeps it awake.
class SinkAwake {
 public:
  SinkAwake() {
    pacat_.setStandardInputFile(QStringLiteral("/dev/zero"));
    pacat_.start(QStringLiteral("pacat"), {"--playback", "--raw", "--format=s16le", "--rate=44100",
                                           "--channels=2", "--latency-msec=20"});
    pacat_.waitForStarted(10000);
    // Until the sink has left its idle schedule, sound played is held back.
    mediatest::waitSinkAwake("", std::chrono::seconds(10));
  }
  ~SinkAwake() {
    pacat_.terminate();
    if (!pacat_.waitForFinished(5000)) pacat_.kill();
    pacat_.waitForFinished(5000);
  }

 private:
  QProcess pacat_;
};

class LessonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saveEnv("HOME", home_);
    saveEnv("XDG_CONFIG_HOME", xdg_);
    QDir(dir_.path()).mkpath("home/config");
    setenv("HOME", QFile::encodeName(dir_.filePath("home")).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("home/config")).constData(), 1);
    state_ = std::make_unique<app::AppState>(ui_, views_.views());
    state_->settings.totalCount = 1;
    state_->settings.bFileLoopPlay = 0;
    state_->settings.lrcMode = 0;
  }

  void TearDown() override {
    if (state_->loaded) {
      if (state_->table) state_->table->modified = false;
      state_->closeFile();
    }
    state_.reset();
    restoreEnv("HOME", home_);
    restoreEnv("XDG_CONFIG_HOME", xdg_);
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // An MP3 of `seconds` of tones (a new pitch every half second) at `name`.
  QString makeMp3(const QString& name, double seconds) {
    const QString out = path(name);
    QStringList args{"-n", "-r", "44100", "-c", "2", out};
    for (double t = 0; t < seconds - 1e-9; t += 0.5) {
      if (t > 0) args << ":";
      args << "synth" << QString::number(std::min(0.5, seconds - t)) << "sine"
           << QString::number(300 + 50 * static_cast<int>(t * 2) % 600);
    }
    QProcess sox;
    sox.start("sox", args);
    EXPECT_TRUE(sox.waitForFinished(60000)) << "sox did not finish";
    EXPECT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    return out;
  }

  void writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  QByteArray readFile(const QString& name) {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A lesson "<base>.mp3" + "<base>.lrc" with lines at `startsMs`.
  QString makeLesson(const QString& base, double seconds, const std::vector<int>& startsMs) {
    const QString mp3 = makeMp3(base + ".mp3", seconds);
    writeFile(base + ".lrc", lrcText(startsMs));
    return mp3;
  }

  // Runs posted tasks and the ticker until `done` holds or the guard of
  // `guardSeconds` runs out (a failure guard, not a measurement).
  template <typename Done>
  bool driveUntil(Done done, double guardSeconds = 60) {
    const qint64 guardMs = static_cast<qint64>(guardSeconds * 1000);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > guardMs) return false;
      ui_.pumpPosted();
      if (done()) break;
      ui_.stepTicker();
      QCoreApplication::processEvents();
      QThread::msleep(10);  // about the period of the playback tick
    }
    return true;
  }

  QTemporaryDir dir_;
  SinkAwake sinkAwake_;
  FakeUi ui_;
  FakeViews views_;
  std::unique_ptr<app::AppState> state_;

 private:
  static void saveEnv(const char* name, std::optional<std::string>& slot) {
    if (const char* v = std::getenv(name)) slot = v;
  }
  static void restoreEnv(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> home_, xdg_;
};

}  // namespace play_test
